// The film composer of the real program under a private Xvfb, driven through the X
// server's input as a user drives it: F3 (with its "Series Print" dialog), F2 and F1 send
// the image of the view to the composer, whose window appears above the frame (the frame
// keeping the keyboard) and shows the image on its page; its "Print" button, clicked with
// the mouse after the 2 x 2 layout button, prints the page of four images on the default
// paper printer (a private CUPS scheduler's PDF queue, whose page is read back and compared
// with the composer's page on the screen) and the composer empties itself and closes; a
// DICOM film printer in the settings prints the same page on DCMTK's print server.
// Pictures in test-output/: koltoxu_film_program_sent.png, koltoxu_film_program_composer_2x2.png,
// koltoxu_film_program_after_print.png, koltoxu_film_program_printed_page.png (read back).
#include <testsupport/ChildProcess.h>
#include <testsupport/PrintServer.h>
#include <testsupport/CtSeries.h>
#include <testsupport/PrivateCups.h>
#include <testsupport/Process.h>
#include <testsupport/StorePeer.h>
#include <testsupport/TempDir.h>
#include <testsupport/XScreen.h>
#include <testsupport/XvfbMonitors.h>
#include <win32/registry.h>

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include <sys/stat.h>
#include <sys/wait.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcuid.h>

#include "ProgramFixture.h"

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 1024, kHeight = 768;
const char kQueue[] = "KxFilmProgram";

void Pause(int milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::string OutputPath(const std::string& name) {
  const std::string dir = std::string(KX_BINARY_DIR) + "/test-output";
  fs::create_directories(dir);
  return dir + "/" + name;
}

// The program started on its own X server with fresh folders (registry, data, settings).
class FilmComposerProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    xvfb = std::make_unique<kxtest::XvfbMonitors>(
        std::vector<kxtest::TestMonitor>{{"LEFT", 0, 0, kWidth, kHeight, 340, 270, true}});
    if (!xvfb->Ready()) GTEST_SKIP() << xvfb->Why();
    x = std::make_unique<kxtest::XScreen>();
    ASSERT_TRUE(x->Open()) << "no connection to the X server";
    if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
  }
  void TearDown() override {
    if (process && process->Started() && !ended) process->Kill();
  }

  // Starts the program with the file and waits for its frame; the frame's rectangle gives
  // the thickness of the borders and of the caption (its client area covers the monitor).
  bool Start(const std::string& file) {
    // The program's folders, and in sanitizer builds this test's options with the
    // suppressions of outside libraries.
    std::vector<std::string> env = setUp.Env();
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    process = std::make_unique<kxtest::ChildProcess>(KX_KOLTOXU, std::vector<std::string>{file}, env);
    ended = false;
    if (!process->Started()) return false;
    if (!programtest::WaitFor([&] { return (frame = x->FrameOf(process->Pid())) != 0; }, 90)) return false;
    const std::vector<int> g = x->Geometry(frame);
    // The frame's client area covers the monitor: its borders and caption lie outside.
    border = -g[0];
    caption = -g[1];
    // The image shows in the view (its grey body at the middle of the view).
    return programtest::WaitFor(
        [&] {
          const QRgb p = x->Screen().pixel(kWidth * 2 / 3, kHeight / 3);
          return qRed(p) > 40 && qRed(p) == qGreen(p);
        },
        90);
  }
  // The program started on one CT slice, the frame given the keyboard by a click on the view.
  void StartOnOneSlice() {
    const std::vector<std::string> slice = kxtest::WriteCtSeries(data + "/one", 1, 256);
    ASSERT_EQ(slice.size(), 1u);
    ASSERT_TRUE(Start(slice[0])) << "the program did not show its image";
    x->Click(kWidth * 2 / 3, kHeight / 3);
    ASSERT_TRUE(FrameHasTheKeyboard()) << "the click on the view did not give the frame the keyboard";
  }
  // The keys go to the frame (a click on its view gave it the keyboard, or a dialog gave it
  // back): what the keys sent next need.
  bool FrameHasTheKeyboard(int seconds = 60) {
    return programtest::WaitFor([&] { return x->FocusWindow() == frame; }, seconds);
  }
  void Close() {
    x->AskToClose(frame);
    const int status = process->Wait();
    ended = true;
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
  }
  // The composer: the program's top-level window other than the frame; its client area,
  // read once the window is drawn (the edge of its title bar found). A window whose edge is
  // not found in the time keeps the frame's caption height.
  bool FindComposer(int seconds) {
    bool seen = false;
    const bool drawn = programtest::WaitFor(
        [&] {
          for (unsigned long w : x->WindowsOf(process->Pid()))
            if (w != frame) {
              const std::vector<int> g = x->Geometry(w);
              if (g[2] < 400) continue;  // a message box or the series dialog
              composer = w;
              seen = true;
              client = {g[0] + border, g[1] + caption, g[0] + g[2] - border, g[1] + g[3] - border};
              // The client area starts below the title bar, where the dialog's background
              // (the colour at its bottom-left corner) begins.
              const QImage shot = x->Screen();
              const QRgb background = shot.pixel(client[0] + 2, client[3] - 2);
              for (int y = g[1] + 8; y < g[1] + g[3] / 4; ++y)
                if (shot.pixel(client[0] + 2, y) == background && shot.pixel(client[0] + 2, y - 1) != background &&
                    shot.pixel(g[0] + g[2] / 2, y) == background) {
                  client[1] = y;
                  return true;
                }
              return false;
            }
          return false;
        },
        seconds);
    return drawn || seen;
  }
  // The composer shows an image on its page (the phantom's grey body in the middle of the
  // preview).
  // The shown image sent to the composer by F2, the composer showing it.
  void SendTheShownImageByF2() {
    KeyOnView("F2");
    ASSERT_TRUE(FindComposer(60)) << "F2 showed no composer";
    ASSERT_TRUE(programtest::WaitFor([&] { return ComposerShowsImage(x->Screen()); }, 60))
        << "the composer does not show the image";
    ASSERT_TRUE(FindComposer(10));
  }
  // The dialog a command opened once it holds the keyboard (0 when none does within a
  // minute), the screen then kept as the named picture.
  unsigned long DialogWithTheKeyboard(const char* png) {
    unsigned long dialog = 0;
    if (!programtest::WaitFor([&] { return (dialog = OtherWindow()) != 0 && x->FocusWindow() == dialog; }, 60))
      dialog = 0;
    QImage shot = ScreenShowing([](const QImage&) { return true; });
    if (shot.isNull()) shot = x->Screen();
    shot.save(QString::fromStdString(OutputPath(png)));
    return dialog;
  }
  // Waits up to 60 s for the screen to show the composer's image, then keeps the last
  // screen as the named picture: whether it showed.
  bool ScreenShowsComposerImage(const char* png) {
    QImage shot;
    const bool shows = programtest::WaitFor(
        [&] {
          shot = x->Screen();
          return ComposerShowsImage(shot);
        },
        60);
    shot.save(QString::fromStdString(OutputPath(png)));
    return shows;
  }
  bool ComposerShowsImage(const QImage& shot) {
    const std::vector<int> g = x->Geometry(composer);
    const QRgb p = shot.pixel(g[0] + g[2] * 36 / 100, g[1] + g[3] * 41 / 100);
    return qRed(p) > 90 && qRed(p) < 170 && qRed(p) == qGreen(p) && qGreen(p) == qBlue(p);
  }
  bool ComposerShown() {
    for (unsigned long w : x->WindowsOf(process->Pid()))
      if (w == composer) return true;
    return false;
  }
  // A key on the view with the mouse over its image.
  void KeyOnView(const char* key, const std::vector<const char*>& modifiers = {}) {
    x->MoveTo(kWidth * 2 / 3, kHeight / 3);
    Pause(200);
    x->Key(key, modifiers);
    Pause(800);
  }
  // A point of the composer's dialog template, in dialog units, on the screen: the window
  // opens at the template's size, whose client area is 333 x 438 units of the dialog font.
  QPoint Units(int x, int y) const {
    const double unitX = (client[2] - client[0]) / 333.0, unitY = (client[3] - client[1]) / 438.0;
    return QPoint(client[0] + static_cast<int>(x * unitX), client[1] + static_cast<int>(y * unitY));
  }
  void ClickUnits(int x, int y) {
    const QPoint p = Units(x, y);
    this->x->Click(p.x(), p.y());
  }
  // The round mark of a radio button of the template whose 10-unit row starts at `top`
  // units, with a margin around it (the mark lies at about 242 to 250 units).
  QImage RadioMark(const QImage& shot, int top) const {
    return shot.copy(QRect(Units(242, top - 1), Units(256, top + 12))).convertToFormat(QImage::Format_Grayscale8);
  }
  static bool Alike(const QImage& a, const QImage& b) {
    if (a.size() != b.size() || a.isNull()) return false;
    double sum = 0;
    for (int y = 0; y < a.height(); ++y)
      for (int x = 0; x < a.width(); ++x) sum += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
    return sum / (a.width() * a.height()) < 2.0;
  }
  // Clicks the radio button whose row starts at `top` units, the one of its group checked
  // before starting at `checkedTop`, and waits until the composer took the choice: the
  // radio buttons are drawn after the composer has handled the click, both marks changed
  // (the one checked before lost its dot; the pointer resting on the clicked one alone
  // changes that one only).
  bool ChooseRadio(int top, int checkedTop, int seconds = 60) {
    const QImage before = x->Screen();
    const QImage clicked = RadioMark(before, top), checked = RadioMark(before, checkedTop);
    ClickUnits(250, top + 4);
    return programtest::WaitFor(
        [&] {
          const QImage now = x->Screen();
          return !Alike(RadioMark(now, checkedTop), checked) && !Alike(RadioMark(now, top), clicked);
        },
        seconds);
  }
  void ClickPrint() { ClickUnits(42, 385); }
  void ClickSaveAs() { ClickUnits(119, 385); }
  // The composer's page on a screen picture: the part of its preview area (7, 7 to 229, 337
  // units) that is not the grey bands around the page.
  QRect PageOnScreen(const QImage& shot) const {
    const double unitX = (client[2] - client[0]) / 333.0, unitY = (client[3] - client[1]) / 438.0;
    const QRect area(QPoint(client[0] + static_cast<int>(9 * unitX), client[1] + static_cast<int>(9 * unitY)),
                     QPoint(client[0] + static_cast<int>(227 * unitX), client[1] + static_cast<int>(335 * unitY)));
    // The bands lie on two sides of the page: the area's corner is one of them.
    const int band = qGray(shot.pixel(area.left() + 1, area.top() + 1));
    QRect page;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (std::abs(qGray(shot.pixel(x, y)) - band) > 6) page |= QRect(x, y, 1, 1);
    return page;
  }
  // A top-level window of the program other than the frame and the composer (a message
  // box or a dialog); 0 when none.
  unsigned long OtherWindow() {
    for (unsigned long w : x->WindowsOf(process->Pid()))
      if (w != frame && w != composer) return w;
    return 0;
  }
  // The composer's page shows the 2 x 2 layout with an image in each place: the bright
  // one-pixel lines of its grid across the middle of the page, and each place shows the
  // phantom (its grey body in the middle of the place, the black in its bottom-right corner,
  // which no information text reaches).
  bool ShowsFourImages(const QImage& shot) const {
    const QRect page = PageOnScreen(shot);
    if (page.width() < 200 || page.height() < 200) return false;
    const int w = page.width(), h = page.height(), cx = page.left() + w / 2, cy = page.top() + h / 2;
    const auto bright = [&](int x, int y) { return qGray(shot.pixel(x, y)) > 150; };
    bool column = false, row = false;
    for (int d = -6; d <= 6; ++d) {
      column = column || (bright(cx + d, page.top() + h / 4) && bright(cx + d, page.top() + h * 3 / 4));
      row = row || (bright(page.left() + w / 4, cy + d) && bright(page.left() + w * 3 / 4, cy + d));
    }
    if (!column || !row) return false;
    for (int place = 0; place < 4; ++place) {
      const int left = page.left() + (place % 2) * w / 2, top = page.top() + (place / 2) * h / 2;
      const int body = qGray(shot.pixel(left + w / 4, top + h / 4));
      if (body <= 60 || body >= 200 || qGray(shot.pixel(left + w / 2 - 8, top + h / 2 - 8)) >= 30) return false;
    }
    return true;
  }
  // The screen once the composer shows `state` and has stopped drawing (two pictures a
  // moment apart alike); a null picture when it does not within the time.
  QImage ScreenShowing(const std::function<bool(const QImage&)>& state, int seconds = 60) {
    QImage last, now;
    const bool shown = programtest::WaitFor(
        [&] {
          last = now;
          Pause(200);
          now = x->Screen();
          return last == now && state(now);
        },
        seconds);
    return shown ? now : QImage();
  }

  // A point of a dialog's template (dialog units) on the screen: the base units of the
  // dialog font and the caption's height under this X server (the frame's border added).
  QPoint DialogPoint(unsigned long dialog, double dx, double dy) {
    const std::vector<int> g = x->Geometry(dialog);
    return QPoint(g[0] + static_cast<int>(4 + 1.742 * dx), g[1] + static_cast<int>(24 + 1.615 * dy));
  }
  void ClickDialog(unsigned long dialog, double dx, double dy) {
    const QPoint p = DialogPoint(dialog, dx, dy);
    x->Click(p.x(), p.y());
    Pause(250);
  }
  // Types into the edit of the template whose middle lies there, replacing what it holds.
  void TypeInto(unsigned long dialog, double dx, double dy, const std::string& text) {
    ClickDialog(dialog, dx, dy);
    x->Key("End");
    for (int i = 0; i < 8; ++i) x->Key("BackSpace");
    x->Type(text);
    Pause(150);
  }
  // Chooses the first entry of a drop-down list of the template: a click opens it, Home
  // takes its first entry, Return closes it on that entry.
  void FirstOfList(unsigned long dialog, double dx, double dy) {
    ClickDialog(dialog, dx, dy);
    x->Key("Home");
    Pause(150);
    x->Key("Return");
    Pause(250);
  }
  // The program's top-level window that was not among `before` (0 when none shows in the
  // time): a dialog the last click opened, wider than a tooltip, once it holds still.
  unsigned long NewDialog(const std::vector<unsigned long>& before, int seconds = 60) {
    unsigned long found = 0;
    programtest::WaitFor(
        [&] {
          for (unsigned long w : x->WindowsOf(process->Pid()))
            if (std::find(before.begin(), before.end(), w) == before.end() && x->Geometry(w)[2] > 200) found = w;
          return found != 0;
        },
        seconds);
    if (found) ScreenShowing([](const QImage&) { return true; }, 10);
    return found;
  }
  bool Gone(unsigned long window, int seconds = 30) {
    return programtest::WaitFor(
        [&] {
          const std::vector<unsigned long> all = x->WindowsOf(process->Pid());
          return std::find(all.begin(), all.end(), window) == all.end();
        },
        seconds);
  }
  // A button of the toolbar's "Config." tab (its first row), clicked after the tab: the
  // dialog it opens.
  unsigned long ConfigurationButton(int column, const std::string& picture) {
    x->Click(190, kHeight - 20);  // the "Config." tab: third row, fourth column
    Pause(600);
    x->Screen().save(QString::fromStdString(OutputPath(picture)));
    const std::vector<unsigned long> before = x->WindowsOf(process->Pid());
    x->Click(397 + 34 * column, kHeight - 78);
    return NewDialog(before);
  }

  // The program's folders and registry values (made when the fixture is).
  programtest::ProgramSetUp setUp;
  kxtest::TempDir& dir = setUp.dir;
  const std::string& data = setUp.data;
  std::unique_ptr<kxtest::XvfbMonitors> xvfb;
  std::unique_ptr<kxtest::XScreen> x;
  std::unique_ptr<kxtest::ChildProcess> process;
  std::vector<std::string> extraEnv;  // the program's environment besides the set-up's
  bool ended = true;
  unsigned long frame = 0, composer = 0;
  int border = 0, caption = 0;
  std::vector<int> client;  // left, top, right, bottom
};

TEST_F(FilmComposerProgram, ImagesSentByTheKeysShowInTheComposerAboveTheFrameAndItsPrintButtonPrintsThem) {
  // The scheduler's folder of its own: its PDF writer reaches it as another user.
  kxtest::TempDir cupsDir("kx-film-program-cups");
  kxtest::PrivateCups cups(cupsDir.Path(), kQueue);
  if (!cups.Ready()) GTEST_SKIP() << cups.Error();
  ASSERT_NO_FATAL_FAILURE(StartOnOneSlice());

  // F3 (every N-th image, the step asked by "Series Print": Return takes 1) shows the
  // composer beside the frame; F2 (the displayed cells) and F1 (the image under the mouse)
  // add to it, the frame keeping the keyboard.
  KeyOnView("F3");
  unsigned long seriesPrint = 0;
  ASSERT_TRUE(programtest::WaitFor(
      [&] { return (seriesPrint = OtherWindow()) != 0 && x->FocusWindow() == seriesPrint; }, 60))
      << "F3 showed no \"Series Print\" dialog with the keyboard";
  x->Key("Return");
  ASSERT_TRUE(FindComposer(60)) << "F3 showed no composer";
  ASSERT_TRUE(FrameHasTheKeyboard()) << "the dialog did not give the keyboard back to the frame";
  KeyOnView("F2");
  KeyOnView("F1");
  KeyOnView("F2");
  // The frame had the keys, the composer stays above it and shows the image on its page
  // (the phantom's grey body in the middle of the preview).
  EXPECT_TRUE(ScreenShowsComposerImage("koltoxu_film_program_sent.png")) << "the composer does not show the image above the frame";
  // The 2 x 2 layout button (the template's 242, 35 units, 24 x 18): the four images on
  // one page. The composer's place is read again: it has settled since it first showed.
  ASSERT_TRUE(FindComposer(10));
  ClickUnits(254, 44);
  QImage composerShot = ScreenShowing([&](const QImage& now) { return ShowsFourImages(now); });
  const bool fourShown = !composerShot.isNull();
  if (!fourShown) composerShot = x->Screen();
  composerShot.save(QString::fromStdString(OutputPath("koltoxu_film_program_composer_2x2.png")));
  ASSERT_TRUE(fourShown) << "the 2 x 2 layout does not show the four images on the page";

  // "Print" by the mouse prints the film on the default printer; printed without "Keep
  // film", the composer empties itself and closes (a failed print keeps it open with a
  // message).
  ClickPrint();
  EXPECT_TRUE(programtest::WaitFor([&] { return !ComposerShown(); }, 120)) << "the print did not end the command";
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_after_print.png")));
  // The queue's PDF: one page of the 2 x 2 layout, read back by pdftoppm: the four cells
  // (black with the phantom's grey body in the middle of each) inside the white margins of
  // the paper.
  const std::string pdf = cups.WaitForPdf(120);
  ASSERT_FALSE(pdf.empty()) << "the queue received no page";
  ASSERT_EQ(kxtest::RunProgram({"pdftoppm", "-png", "-r", "40", "-singlefile", pdf, dir.File("page")}), 0);
  const QImage page(QString::fromStdString(dir.File("page.png")));
  ASSERT_FALSE(page.isNull());
  page.save(QString::fromStdString(OutputPath("koltoxu_film_program_printed_page.png")));
  const int w = page.width(), h = page.height();
  EXPECT_LT(w, h) << "portrait paper";
  EXPECT_GT(qGray(page.pixel(w / 2, 1)), 240) << "the top margin is white";
  EXPECT_GT(qGray(page.pixel(1, h / 2)), 240) << "the left margin is white";
  // The printed part: the box of the pixels that are not the paper's white.
  const auto bounds = [](const QImage& image, const QRect& area, const std::function<bool(QRgb)>& inside) {
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (inside(image.pixel(x, y))) box |= QRect(x, y, 1, 1);
    return box;
  };
  const QRect printed = bounds(page, page.rect(), [](QRgb p) { return qGray(p) < 200; });
  ASSERT_GT(printed.width(), w / 2) << "the page holds the film";
  for (int cell = 0; cell < 4; ++cell) {
    const int cx = printed.left() + printed.width() * (1 + 2 * (cell % 2)) / 4;
    const int cy = printed.top() + printed.height() * (1 + 2 * (cell / 2)) / 4;
    const int body = qGray(page.pixel(cx, cy));
    EXPECT_TRUE(body > 60 && body < 200) << "cell " << cell << ": the phantom's body in its middle: " << body;
  }
  // The composer's page on the screen (inside its preview area, 7, 7 to 229, 337 units,
  // between grey bands) against the printed one, both brought to 40 x 50 pixels: the same
  // picture within a few grey levels on average.
  const double unitX = (client[2] - client[0]) / 333.0, unitY = (client[3] - client[1]) / 438.0;
  const QRect area(QPoint(client[0] + static_cast<int>(9 * unitX), client[1] + static_cast<int>(9 * unitY)),
                   QPoint(client[0] + static_cast<int>(227 * unitX), client[1] + static_cast<int>(335 * unitY)));
  const QRgb band = composerShot.pixel(area.left() + 1, area.center().y());
  const QRect shown = bounds(composerShot, area, [band](QRgb p) { return std::abs(qGray(p) - qGray(band)) > 6; });
  ASSERT_GT(shown.height(), area.height() / 2) << "the composer shows its page";
  const QImage a = composerShot.copy(shown).convertToFormat(QImage::Format_Grayscale8).scaled(
      40, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  const QImage b = page.copy(printed).convertToFormat(QImage::Format_Grayscale8).scaled(
      40, 50, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
  double difference = 0;
  for (int y = 0; y < 50; ++y)
    for (int x = 0; x < 40; ++x) difference += std::abs(int(a.constScanLine(y)[x]) - int(b.constScanLine(y)[x]));
  difference /= 40.0 * 50.0;
  EXPECT_LT(difference, 20.0) << "the printed page differs from the composer's";
  EXPECT_NEAR(double(shown.width()) / shown.height(), double(printed.width()) / printed.height(), 0.05)
      << "the page's proportions";
  std::string info;
  kxtest::RunProgram({"pdfinfo", pdf}, &info, true);
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
  Close();
}

// A desktop without any print service queue: "Print" prints on "Print to PDF", which asks
// for its file with a save dialog; the page written there reads back by pdftoppm with the
// composer's image inside the white margins, and the print ends the command. Pictures:
// koltoxu_film_program_pdf_dialog.png, koltoxu_film_program_pdf_page.png (read back).
TEST_F(FilmComposerProgram, WithoutAnyPrintQueuePrintGoesToAPdfFileTheUserChooses) {
  // The print service's client finds no scheduler at this socket: no queue at all.
  extraEnv = {"CUPS_SERVER=" + dir.File("no-print-service.sock")};
  ASSERT_NO_FATAL_FAILURE(StartOnOneSlice());
  ASSERT_NO_FATAL_FAILURE(SendTheShownImageByF2());
  ClickPrint();
  const unsigned long dialog = DialogWithTheKeyboard("koltoxu_film_program_pdf_dialog.png");
  ASSERT_NE(dialog, 0u) << "Print asked for no PDF file (\"No printer is installed\"?)";
  const std::string pdf = dir.File("printed film.pdf");
  x->Key("a", {"Control_L"});
  x->Type(pdf);
  x->Key("Return");
  ASSERT_TRUE(programtest::WaitFor(
      [&] {
        std::error_code ec;
        return fs::exists(pdf, ec) && fs::file_size(pdf, ec) > 1000 && !ComposerShown();
      },
      120))
      << "no PDF written, or the print did not end the command";
  ASSERT_EQ(kxtest::RunProgram({"pdftoppm", "-png", "-r", "40", "-singlefile", pdf, dir.File("pdfpage")}), 0);
  const QImage page(QString::fromStdString(dir.File("pdfpage.png")));
  ASSERT_FALSE(page.isNull()) << "the PDF's page reads back";
  page.save(QString::fromStdString(OutputPath("koltoxu_film_program_pdf_page.png")));
  const int w = page.width(), h = page.height();
  EXPECT_LT(w, h) << "portrait paper";
  EXPECT_GT(qGray(page.pixel(w / 2, 1)), 240) << "the top margin is white";
  EXPECT_GT(qGray(page.pixel(1, h / 2)), 240) << "the left margin is white";
  // The film (the black around the image) fills the printable area; the phantom's grey body
  // lies in its middle.
  QRect printed;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      if (qGray(page.pixel(x, y)) < 200) printed |= QRect(x, y, 1, 1);
  ASSERT_GT(printed.width(), w / 2) << "the page holds the film";
  ASSERT_GT(printed.height(), h / 2) << "the page holds the film";
  const int body = qGray(page.pixel(printed.center().x(), printed.center().y() - printed.width() / 8));
  EXPECT_TRUE(body > 60 && body < 200) << "the phantom's grey body: " << body;
  std::string info;
  kxtest::RunProgram({"pdfinfo", pdf}, &info, true);
  const size_t pages = info.find("Pages:");
  ASSERT_NE(pages, std::string::npos) << info;
  EXPECT_EQ(std::atoi(info.c_str() + pages + 6), 1) << info;
  Close();
}

// A DICOM film printer in the settings: "DICOM printers" shows in the composer, the mouse
// chooses it, the 2 x 2 layout and the information "none", and "Print" sends one film of
// four image boxes to DCMTK's print server, each the composer's rendering of the cell at
// the film's cell size (400 x 500 pixels in 2 x 2: 200 x 250). The four cells hold the same
// image, so the four stored images are equal, and each shows the phantom: its grey body in
// the middle, the black around it; each equals the composer's own drawing of its place on
// the screen (both brought to the screen cell's size, within the few grey levels of the two
// resamplings). Pictures: koltoxu_film_program_dicom_composer.png (the composer before the
// print), koltoxu_film_program_dicom_printed.png (the first stored image beside the
// composer's cell).
TEST_F(FilmComposerProgram, ATwoByTwoFilmChosenByTheMousePrintsOnTheDicomFilmPrinter) {
  if (!kxtest::OnPath("dcmprscp")) GTEST_SKIP() << "dcmprscp is not installed";
  kxtest::PrintServer server(fs::path(dir.Path()) / "printer");
  ASSERT_TRUE(server.Start()) << server.Error();
  programtest::WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_PRINTER", std::to_string(server.Port())}});
  ASSERT_NO_FATAL_FAILURE(StartOnOneSlice());
  // F2 four times: four cells of the displayed image.
  KeyOnView("F2");
  ASSERT_TRUE(FindComposer(60)) << "F2 showed no composer";
  for (int i = 0; i < 3; ++i) KeyOnView("F2");
  // Each step waits for the state the next one needs: a click is taken in its turn however
  // slowly the composer draws. "DICOM printers" (the template's radio button at 242, 196
  // units, 78 x 10; "Windows printers", checked at first, at 242, 184)...
  ASSERT_TRUE(FindComposer(10));
  ASSERT_TRUE(ChooseRadio(196, 184)) << "the composer did not take \"DICOM printers\"";
  // ... then the 2 x 2 layout button (242, 35, 24 x 18): the four images on the page ...
  ClickUnits(254, 44);
  ASSERT_FALSE(ScreenShowing([&](const QImage& now) { return ShowsFourImages(now); }).isNull())
      << "the 2 x 2 layout does not show the four images on the page";
  // ... and "none" in the "Information" group (242, 130; the printer's choice "printer" at
  // 242, 142 checked before): the cells without their texts, which the film's resolution
  // (under 30 dots per inch) would not carry readably.
  ASSERT_TRUE(ChooseRadio(130, 142)) << "the composer did not take the information \"none\"";
  QImage before = ScreenShowing([&](const QImage& now) { return ShowsFourImages(now); });
  if (before.isNull()) before = x->Screen();
  before.save(QString::fromStdString(OutputPath("koltoxu_film_program_dicom_composer.png")));
  const QRect page = PageOnScreen(before);
  ASSERT_GT(page.width(), 200) << "the composer shows its page";
  ASSERT_TRUE(ShowsFourImages(before)) << "the page shows the four images";
  ClickPrint();
  EXPECT_TRUE(programtest::WaitFor([&] { return !ComposerShown(); }, 120)) << "the print did not end the command";
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_dicom_after_print.png")));
  // The job's files at the server: the film and its four image boxes.
  programtest::WaitFor(
      [&] { return !server.StoredFiles("SP_").empty() && server.StoredFiles("HG_").size() >= 4; }, 60);
  EXPECT_EQ(server.StoredFiles("SP_").size(), 1u) << "one film";
  const auto images = server.StoredFiles("HG_");
  ASSERT_EQ(images.size(), 4u) << "four image boxes: the 2 x 2 layout";
  std::vector<std::vector<unsigned char>> printed;
  for (const fs::path& image : images) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(image.c_str()).good()) << image;
    Uint16 rows = 0, columns = 0, bits = 0;
    file.getDataset()->findAndGetUint16(DCM_Rows, rows);
    file.getDataset()->findAndGetUint16(DCM_Columns, columns);
    file.getDataset()->findAndGetUint16(DCM_BitsAllocated, bits);
    EXPECT_EQ(rows, 250);
    EXPECT_EQ(columns, 200);
    EXPECT_EQ(bits, 8);
    const Uint8* pixels = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(file.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &count).good()) << image;
    ASSERT_EQ(count, 200u * 250u) << image;
    printed.emplace_back(pixels, pixels + count);
  }
  for (size_t i = 1; i < printed.size(); ++i) EXPECT_TRUE(printed[i] == printed[0]) << "cell " << i;
  QImage first(200, 250, QImage::Format_Grayscale8);
  for (int y = 0; y < 250; ++y) std::copy_n(printed[0].data() + y * 200, 200, first.scanLine(y));
  // Each place of the page on the screen (between the one-pixel lines of its grid) against
  // the stored box.
  const int cw = (page.width() - 3) / 2, ch = (page.height() - 3) / 2;
  QImage both(200 + 10 + cw, std::max(250, ch), QImage::Format_Grayscale8);
  both.fill(128);
  for (int place = 0; place < 4; ++place) {
    const QImage shown = before.copy(page.left() + 1 + (place % 2) * (cw + 1), page.top() + 1 + (place / 2) * (ch + 1), cw, ch)
                             .convertToFormat(QImage::Format_Grayscale8);
    const QImage stored = first.scaled(shown.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The page view may place a cell's picture a pixel off its grid: the best of the shifts
    // of up to two pixels.
    double difference = 255.0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int dx = -2; dx <= 2; ++dx) {
        double sum = 0;
        int count = 0;
        for (int y = 2; y < shown.height() - 2; ++y)
          for (int x = 2; x < shown.width() - 2; ++x) {
            sum += std::abs(int(shown.constScanLine(y + dy)[x + dx]) - int(stored.constScanLine(y)[x]));
            ++count;
          }
        difference = std::min(difference, sum / count);
      }
    EXPECT_LT(difference, 6.0) << "place " << place << ": the stored box is not the composer's drawing of it";
    if (place == 0)
      for (int y = 0; y < shown.height(); ++y) std::copy_n(shown.constScanLine(y), shown.width(), both.scanLine(y) + 210);
  }
  for (int y = 0; y < 250; ++y) std::copy_n(first.constScanLine(y), 200, both.scanLine(y));
  both.save(QString::fromStdString(OutputPath("koltoxu_film_program_dicom_printed.png")));
  const int body = printed[0][125 * 200 + 100];
  EXPECT_TRUE(body > 60 && body < 200) << "the phantom's grey body in the middle: " << body;
  EXPECT_LT(printed[0][125 * 200 + 3], 30) << "black left of the body";
  Close();
}

// A store destination and a DICOM film printer that the user sets up through the
// toolbar's "Config." tab, with the mouse and the keys as a user does (the transfers'
// dialog of command 1116, the printers' list and editor of command 1037; nothing written
// into the settings by the test), are the ones the composer then uses: its "DICOM printers"
// print four image boxes on DCMTK's print server under the printer's called AE title, and
// its Archive sends the film's cell to storescp, the store's peer. Pictures:
// koltoxu_film_program_config_{tab,store,printer,printers}.png,
// koltoxu_film_program_configured_{print,archive}.png.
TEST_F(FilmComposerProgram, AStoreAndAPrinterSetUpInTheirDialogsAreTheOnesArchiveAndPrintUse) {
  if (!kxtest::OnPath("dcmprscp") || !kxtest::OnPath("storescp")) GTEST_SKIP() << "DCMTK's servers are not installed";
  kxtest::PrintServer printer(fs::path(dir.Path()) / "printer");
  ASSERT_TRUE(printer.Start()) << printer.Error();
  kxtest::StoreScp store({}, "KXSCP");
  ASSERT_TRUE(store.Ready());
  ASSERT_NO_FATAL_FAILURE(StartOnOneSlice());

  // Command 1116, the third button of the tab: a destination typed in, Add, OK.
  const unsigned long transfers = ConfigurationButton(2, "koltoxu_film_program_config_tab.png");
  ASSERT_NE(transfers, 0u) << "the transfers button opened no dialog";
  TypeInto(transfers, 365, 23, "Film archive");
  TypeInto(transfers, 365, 41, "KXSCP");
  TypeInto(transfers, 365, 61, "127.0.0.1");
  TypeInto(transfers, 329, 79, std::to_string(store.Port()));
  ClickDialog(transfers, 266, 225);  // Add
  Pause(500);
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_config_store.png")));
  ClickDialog(transfers, 331, 392);  // OK
  ASSERT_TRUE(Gone(transfers)) << "the transfers dialog stays";

  // Command 1037, the second button: Add opens the editor; the printer on the print
  // server's port, its 8 x 10 inch film of 400 x 500 pixels at 50 dpi, 8 bits, the 1 x 1
  // and 2 x 2 layouts; OK, then Close.
  const unsigned long printers = ConfigurationButton(1, "koltoxu_film_program_config_tab2.png");
  ASSERT_NE(printers, 0u) << "the printers button opened no dialog";
  std::vector<unsigned long> before = x->WindowsOf(process->Pid());
  ClickDialog(printers, 37, 199);  // Add
  const unsigned long editor = NewDialog(before);
  ASSERT_NE(editor, 0u) << "Add opened no printer editor";
  TypeInto(editor, 166, 23, "Film room");
  TypeInto(editor, 166, 43, "127.0.0.1");
  TypeInto(editor, 166, 61, "KOLTOXU");
  TypeInto(editor, 131, 79, std::to_string(printer.Port()));
  TypeInto(editor, 166, 97, "TESTPRINTER");
  FirstOfList(editor, 166, 131);  // film format: 8INX10IN
  FirstOfList(editor, 166, 149);  // number of bits: 8
  TypeInto(editor, 134, 221, "400");
  TypeInto(editor, 198, 221, "500");
  TypeInto(editor, 134, 239, "50");
  ClickDialog(editor, 251, 129);  // 1 x 1
  ClickDialog(editor, 251, 165);  // 2 x 2
  Pause(500);
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_config_printer.png")));
  ClickDialog(editor, 368, 355);  // OK
  ASSERT_TRUE(Gone(editor)) << "the editor stays (a message about its fields?)";
  Pause(500);
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_config_printers.png")));
  ClickDialog(printers, 403, 199);  // Close
  ASSERT_TRUE(Gone(printers)) << "the printers' list stays";

  // Print: four cells on the 2 x 2 film of the DICOM printer.
  x->Click(kWidth * 2 / 3, kHeight / 3);
  ASSERT_TRUE(FrameHasTheKeyboard());
  KeyOnView("F2");
  ASSERT_TRUE(FindComposer(60)) << "F2 showed no composer";
  for (int i = 0; i < 3; ++i) KeyOnView("F2");
  ASSERT_TRUE(FindComposer(10));
  ASSERT_TRUE(ChooseRadio(196, 184)) << "the composer offers no \"DICOM printers\": the printer is not in the settings";
  ClickUnits(254, 44);
  ASSERT_FALSE(ScreenShowing([&](const QImage& now) { return ShowsFourImages(now); }).isNull())
      << "the 2 x 2 layout does not show the four images on the page";
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_configured_print.png")));
  ClickPrint();
  EXPECT_TRUE(programtest::WaitFor([&] { return !ComposerShown(); }, 120)) << "the print did not end the command";
  programtest::WaitFor([&] { return !printer.StoredFiles("SP_").empty() && printer.StoredFiles("HG_").size() >= 4; },
                       60);
  const auto sessions = printer.StoredFiles("SP_");
  ASSERT_EQ(sessions.size(), 1u) << "one film session";
  // The film box of the session: the film size and the layout of the editor.
  DcmFileFormat session;
  ASSERT_TRUE(session.loadFile(sessions.front().c_str()).good());
  OFString filmSize, displayFormat;
  session.getDataset()->findAndGetOFString(DCM_FilmSizeID, filmSize, 0, OFTrue);
  session.getDataset()->findAndGetOFString(DCM_ImageDisplayFormat, displayFormat, 0, OFTrue);
  EXPECT_EQ(std::string(filmSize.c_str()), "8INX10IN");
  EXPECT_EQ(std::string(displayFormat.c_str()), "STANDARD\\2,2");
  const auto boxes = printer.StoredFiles("HG_");
  ASSERT_EQ(boxes.size(), 4u) << "four image boxes: the 2 x 2 layout";
  for (const fs::path& box : boxes) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(box.c_str()).good()) << box;
    Uint16 rows = 0, columns = 0, bits = 0;
    file.getDataset()->findAndGetUint16(DCM_Rows, rows);
    file.getDataset()->findAndGetUint16(DCM_Columns, columns);
    file.getDataset()->findAndGetUint16(DCM_BitsAllocated, bits);
    EXPECT_EQ(rows, 250) << "the half of the film's 500 rows";
    EXPECT_EQ(columns, 200);
    EXPECT_EQ(bits, 8) << "the printer's 8 bits";
    const Uint8* pixels = nullptr;
    unsigned long count = 0;
    ASSERT_TRUE(file.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &count).good()) << box;
    ASSERT_EQ(count, 200u * 250u);
    const int body = pixels[125 * 200 + 100];
    EXPECT_TRUE(body > 60 && body < 200) << "the phantom's grey body in the middle: " << body;
  }

  // Archive: one cell sent to the destination of the transfers' dialog.
  x->Click(kWidth * 2 / 3, kHeight / 3);
  ASSERT_TRUE(FrameHasTheKeyboard());
  KeyOnView("F2");
  ASSERT_TRUE(FindComposer(60)) << "F2 showed no composer after the print";
  ASSERT_TRUE(FindComposer(10));
  ClickUnits(254, 23);  // the 1 x 1 layout (the composer kept the 2 x 2 one)
  ASSERT_TRUE(programtest::WaitFor([&] { return ComposerShowsImage(x->Screen()); }, 60))
      << "the composer does not show the image";
  before = x->WindowsOf(process->Pid());
  ClickUnits(42, 407);  // Archive
  const unsigned long choice = NewDialog(before);
  ASSERT_NE(choice, 0u) << "Archive showed no destination choice: the store is not in the settings";
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_configured_archive.png")));
  before = x->WindowsOf(process->Pid());
  ClickDialog(choice, 213, 199);  // OK on the destination chosen (the only one)
  const unsigned long sending = NewDialog(before);
  ASSERT_NE(sending, 0u) << "no store dialog";
  std::vector<fs::path> received;
  EXPECT_TRUE(programtest::WaitFor(
      [&] {
        received.clear();
        std::error_code error;
        for (const auto& entry : fs::recursive_directory_iterator(store.Folder(), error))
          if (entry.is_regular_file()) received.push_back(entry.path());
        return !received.empty();
      },
      60))
      << "storescp received nothing\n" << store.Log();
  ASSERT_EQ(received.size(), 1u) << "the film's one cell";
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(received.front().c_str()).good());
  OFString sopClass;
  file.getDataset()->findAndGetOFString(DCM_SOPClassUID, sopClass);
  EXPECT_FALSE(sopClass.empty());
  Uint16 rows = 0;
  file.getDataset()->findAndGetUint16(DCM_Rows, rows);
  EXPECT_GT(rows, 0) << "the cell's picture";
  EXPECT_TRUE(file.getDataset()->tagExists(DCM_PixelData));
  OFString patient;
  file.getDataset()->findAndGetOFString(DCM_PatientName, patient);
  EXPECT_EQ(std::string(patient.c_str()), "Test^Series") << "the sent image's patient";
  // The store dialog's OK once the send ended.
  const QPoint ok = DialogPoint(sending, 145, 65);
  EXPECT_TRUE(programtest::WaitFor(
      [&] {
        const std::vector<unsigned long> all = x->WindowsOf(process->Pid());
        if (std::find(all.begin(), all.end(), sending) == all.end()) return true;
        x->Click(ok.x(), ok.y());
        Pause(300);
        return false;
      },
      60))
      << "the store dialog did not close";
  Close();
}

// "Save as..." clicked with the mouse opens the save dialog; the path typed into it (the
// JPEG type, pages) writes the page as a JPEG picture, which is read back: the page's
// proportions (8.17 x 11.55 inches) and the phantom's grey body in its middle. The command
// then ends like Print: the composer closes. Pictures: koltoxu_film_program_save_dialog.png,
// koltoxu_film_program_saved_page.png (read back).
TEST_F(FilmComposerProgram, SaveAsThroughItsDialogWritesThePageThatReadsBack) {
  ASSERT_NO_FATAL_FAILURE(StartOnOneSlice());
  ASSERT_NO_FATAL_FAILURE(SendTheShownImageByF2());
  ClickSaveAs();
  // The keys typed next go to the dialog once it holds the keyboard.
  const unsigned long dialog = DialogWithTheKeyboard("koltoxu_film_program_save_dialog.png");
  ASSERT_NE(dialog, 0u) << "no save dialog with the keyboard";
  const std::string folder = dir.File("saved");
  fs::create_directories(folder);
  // The proposed name is replaced by the whole path.
  x->Key("a", {"Control_L"});
  x->Type(folder + "/film");
  x->Key("Return");
  std::vector<fs::path> written;
  ASSERT_TRUE(programtest::WaitFor(
      [&] {
        written.clear();
        for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path());
        return !written.empty() && fs::file_size(written.front()) > 1000;
      },
      60))
      << "nothing written in " << folder;
  // The command ends like Print once the pages are written: the composer closes; what the
  // folder holds then is all that was written.
  EXPECT_TRUE(programtest::WaitFor([&] { return !ComposerShown(); }, 60)) << "the save did not end the command";
  written.clear();
  for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path());
  ASSERT_EQ(written.size(), 1u) << "one page";
  EXPECT_EQ(written.front().filename().string().rfind("film_0_SE", 0), 0u) << written.front();
  EXPECT_EQ(written.front().extension(), ".jpg");
  const QImage saved(QString::fromStdString(written.front().string()));
  ASSERT_FALSE(saved.isNull()) << "the page reads back";
  saved.scaled(saved.width() / 4, saved.height() / 4).save(QString::fromStdString(OutputPath("koltoxu_film_program_saved_page.png")));
  EXPECT_NEAR(double(saved.width()) / saved.height(), 8.17 / 11.55, 0.01) << saved.width() << " x " << saved.height();
  const int body = qGray(saved.pixel(saved.width() / 2, saved.height() / 2 - saved.width() / 8));
  EXPECT_TRUE(body > 60 && body < 200) << "the phantom's grey body: " << body;
  EXPECT_LT(qGray(saved.pixel(saved.width() / 2, 3)), 30) << "the film's black above the image";
  // Sent to again after the save closed it, the composer shows above the frame (it came
  // back below it, out of sight).
  KeyOnView("F2");
  ASSERT_TRUE(FindComposer(60)) << "F2 showed no composer after the save";
  EXPECT_TRUE(ScreenShowsComposerImage("koltoxu_film_program_shown_again.png")) << "the composer came back below the frame";
  Close();
}

// The film of a study that another file replaced: three images sent by F2, another file
// opened by File > Open (the study they came from closes, its images freed), then "Save
// as..." by the mouse: the page is written whole and reads back with the images (the cells
// drew from the freed images: the program died, 3 times out of 3). The program ends
// cleanly; in the sanitizer build it runs under AddressSanitizer, which ends it at the
// first bad access. Pictures: koltoxu_film_program_replaced_{composer,saved_page}.png.
TEST_F(FilmComposerProgram, AFilmWhoseStudyAnotherFileReplacedSavesWhole) {
  ASSERT_NO_FATAL_FAILURE(StartOnOneSlice());
  programtest::ExpectSanitizedAsThisTest(*process);
  for (int i = 0; i < 3; ++i) KeyOnView("F2");
  ASSERT_TRUE(FindComposer(60)) << "F2 showed no composer";
  ASSERT_TRUE(programtest::WaitFor([&] { return ComposerShowsImage(x->Screen()); }, 60));
  // Another file in place of the study: a smaller slice of another series.
  const std::vector<std::string> other =
      kxtest::WriteCtSeries(data + "/other", 1, 128, "1.2.826.0.1.3680043.9.7433.72");
  ASSERT_EQ(other.size(), 1u);
  ASSERT_TRUE(programtest::OpenByTheFileMenu(*x, other[0], "koltoxu_film_program_replaced_open"));
  ASSERT_TRUE(programtest::WaitFor([&] { return OtherWindow() == 0; }, 60)) << "the file dialog stays";
  // The file dialog leaves no window with the keyboard, and the composer takes no click
  // until it has had a first one (a click on "Save as..." did nothing then): a click on its
  // title bar first.
  Pause(1000);
  {
    const std::vector<int> g = x->Geometry(composer);
    x->Click(g[0] + g[2] / 2, g[1] + 10);
    Pause(500);
  }
  ASSERT_TRUE(FindComposer(10)) << "the composer went with the study";
  EXPECT_TRUE(ScreenShowsComposerImage("koltoxu_film_program_replaced_composer.png")) << "the composer no longer shows the images";
  ClickSaveAs();
  unsigned long dialog = 0;
  const bool asked = programtest::WaitFor([&] { return (dialog = OtherWindow()) != 0 && x->FocusWindow() == dialog; }, 60);
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_replaced_save_dialog.png")));
  ASSERT_TRUE(asked) << "no save dialog with the keyboard; the program's windows: " << x->WindowsOf(process->Pid()).size();
  ScreenShowing([](const QImage&) { return true; }, 10);
  const std::string folder = dir.File("replaced");
  fs::create_directories(folder);
  x->Key("a", {"Control_L"});
  x->Type(folder + "/film");
  x->Key("Return");
  EXPECT_TRUE(programtest::WaitFor([&] { return !ComposerShown(); }, 60)) << "the save did not end the command";
  std::vector<fs::path> written;
  for (const auto& entry : fs::directory_iterator(folder)) written.push_back(entry.path());
  ASSERT_EQ(written.size(), 3u) << "three pages, one image each";
  for (const fs::path& page : written) {
    const QImage saved(QString::fromStdString(page.string()));
    ASSERT_FALSE(saved.isNull()) << page;
    const int body = qGray(saved.pixel(saved.width() / 2, saved.height() / 2 - saved.width() / 8));
    EXPECT_TRUE(body > 60 && body < 200) << page << ": the phantom's grey body: " << body;
    if (page == written.front())
      saved.scaled(saved.width() / 4, saved.height() / 4)
          .save(QString::fromStdString(OutputPath("koltoxu_film_program_replaced_saved_page.png")));
  }
  Close();
}

// The marked images by the real keys: Return marks the active image, and Shift+F4 then shows
// the composer with it on its page and clears the marks, so that a second Shift+F4 finds
// none and tells the user to select images. Pictures: koltoxu_film_program_marked.png,
// koltoxu_film_program_marked_sent.png, koltoxu_film_program_nothing_marked.png.
TEST_F(FilmComposerProgram, ShiftF4SendsTheImageMarkedByReturn) {
  ASSERT_NO_FATAL_FAILURE(StartOnOneSlice());
  const auto nothingMarked = [&](const std::string& picture) {
    KeyOnView("F4", {"Shift_L"});
    unsigned long box = 0;
    EXPECT_TRUE(programtest::WaitFor([&] { return (box = OtherWindow()) != 0; }, 60)) << "no message";
    if (!box) return;
    const std::vector<int> g = x->Geometry(box);
    EXPECT_LT(g[3], 300) << "a message box, not the composer";
    x->Screen().save(QString::fromStdString(OutputPath(picture)));
    x->Click(g[0] + g[2] - 52, g[1] + g[3] - 24);  // its OK button
    EXPECT_TRUE(programtest::WaitFor([&] { return OtherWindow() == 0; }, 60)) << "the message stays";
  };
  KeyOnView("Return");  // marks the active image
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_marked.png")));
  KeyOnView("F4", {"Shift_L"});
  const bool shown = FindComposer(60);
  x->Screen().save(QString::fromStdString(OutputPath("koltoxu_film_program_marked_sent.png")));
  ASSERT_TRUE(shown) << "Shift+F4 showed no composer";
  ASSERT_TRUE(FindComposer(10));
  // The page once it shows the image (drawn after the window shows).
  QImage shot = ScreenShowing([&](const QImage& now) {
    const QRect shown = PageOnScreen(now);
    if (shown.width() <= 100) return false;
    const int grey = qGray(now.pixel(shown.center().x(), shown.top() + shown.height() * 36 / 100));
    return grey > 60 && grey < 200;
  });
  if (shot.isNull()) shot = x->Screen();
  shot.save(QString::fromStdString(OutputPath("koltoxu_film_program_marked_sent.png")));
  const QRect page = PageOnScreen(shot);
  ASSERT_GT(page.width(), 100) << "the composer shows its page";
  const int body = qGray(shot.pixel(page.center().x(), page.top() + page.height() * 36 / 100));
  EXPECT_TRUE(body > 60 && body < 200) << "the phantom on the page: " << body;
  // The marks went with the images: the frame gets the keyboard back, and Shift+F4 tells
  // the user to select images.
  x->Click(kWidth * 2 / 3 + 150, kHeight / 3);
  ASSERT_TRUE(FrameHasTheKeyboard()) << "the click on the view did not give the frame the keyboard";
  nothingMarked("koltoxu_film_program_nothing_marked.png");
  Close();
}

}  // namespace
