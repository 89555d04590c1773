// The MPR workspace of the real program under a private Xvfb, on a ball phantom of known
// geometry, driven through the X server's mouse and keys as a user would: the planes turn,
// move and thicken where the geometry says, the reference lines' bullets move their planes,
// landmarks, the mode menu, the voxel probe, RECIST around the ball, and the curve drawn in
// the main view with its panoramic and sectional views. Each step leaves a PNG of the screen.
#include <testsupport/CtSeries.h>

#include <QImage>
#include <QPoint>
#include <QRect>
#include <win32/cnumbers.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ProgramFixture.h"
#include "ProgramScreens.h"
#include "ScreenText.h"

namespace {

using namespace programtest;

// ---- the MPR workspace's planes under the X mouse, measured on a phantom of known geometry

// A phantom whose reformats can be computed: 128 axial slices of 256 x 256 pixels of 1 mm,
// 1 mm apart; a body cylinder of 100 mm radius (40 HU) along z around the volume's axis
// and a ball of 12 mm radius (1000 HU) 60 mm right of the axis and 34.64 mm above the
// middle slice, where a plane through the volume's centre turned by 30 degrees about the
// y axis passes through it (60 x tan 30 degrees).
constexpr int kBallSlices = 128, kBallSize = 256;
constexpr double kBodyRadius = 100.0, kBallRadius = 12.0, kBallX = 60.0, kBallZ = 34.64;

std::vector<kxtest::CtSliceGeometry> BallPhantom() {
  std::vector<kxtest::CtSliceGeometry> slices(kBallSlices);
  const double middle = (kBallSlices - 1) / 2.0;
  for (int s = 0; s < kBallSlices; ++s) {
    kxtest::CtSliceGeometry& g = slices[static_cast<size_t>(s)];
    g.size = kBallSize;
    g.spacing = 1.0;
    g.position[0] = g.position[1] = -(kBallSize - 1) / 2.0;  // pixel centres symmetric about 0
    g.position[2] = s - middle;
    g.pixels.resize(static_cast<size_t>(kBallSize) * kBallSize);
    for (int j = 0; j < kBallSize; ++j)
      for (int i = 0; i < kBallSize; ++i) {
        const double x = g.position[0] + i, y = g.position[1] + j, z = g.position[2];
        int hu = std::hypot(x, y) < kBodyRadius ? 40 : -1000;
        if (std::hypot(x - kBallX, y, z - kBallZ) < kBallRadius) hu = 1000;
        g.pixels[static_cast<size_t>(j) * kBallSize + i] = static_cast<uint16_t>(hu + 1024);
      }
  }
  return slices;
}

// What a reformat of the phantom shows in a rectangle of the screen (window 40 / 400: the
// body mid-grey, the ball white): the body's ellipse (its centre, where the cylinder's axis
// pierces the plane; its half-axes across and along the screen) and the white disc of
// the ball inside it.
struct Reformat {
  double cx = 0, cy = 0, halfWidth = 0, halfHeight = 0;  // the body, pixels
  int ball = 0;                                           // white pixels inside the body
  double bx = 0, by = 0;                                  // their centroid
  double pxPerMm() const { return halfHeight / kBodyRadius; }
  double ballRadiusMm() const { return std::sqrt(ball / 3.14159265358979) / pxPerMm(); }
};

bool Grey(QRgb p, int low) {
  const int r = qRed(p), g = qGreen(p), b = qBlue(p);
  return std::abs(r - g) < 12 && std::abs(g - b) < 12 && r > low;
}

Reformat Measure(const QImage& s, int left, int top, int right, int bottom) {
  Reformat m;
  long n = 0;
  double sx = 0, sy = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (Grey(s.pixel(x, y), 60)) {
        ++n;
        sx += x;
        sy += y;
      }
  if (n < 100) return m;
  m.cx = sx / n;
  m.cy = sy / n;
  // The body's height along a column beside the centre (the reference lines cross there):
  // from the centre outwards until 8 pixels in a row are not the body's.
  const auto reach = [&](int x, int step) {
    int y = static_cast<int>(m.cy), last = y, gap = 0;
    for (; y > top && y < bottom - 1 && gap < 8; y += step) {
      if (Grey(s.pixel(x, y), 60)) {
        last = y;
        gap = 0;
      } else {
        ++gap;
      }
    }
    return last;
  };
  const int column = static_cast<int>(m.cx) + 12;
  m.halfHeight = (reach(column, 1) - reach(column, -1) + 1) / 2.0;
  // The width from the area of the ellipse: pi a b.
  m.halfWidth = m.halfHeight > 0 ? n / (3.14159265358979 * m.halfHeight) : 0;
  // The ball: white inside the ellipse (the corner texts lie outside it).
  double bx = 0, by = 0;
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) {
      const double u = (x - m.cx) / m.halfWidth, v = (y - m.cy) / m.halfHeight;
      if (u * u + v * v < 0.85 && Grey(s.pixel(x, y), 230)) {
        ++m.ball;
        bx += x;
        by += y;
      }
    }
  if (m.ball) {
    m.bx = bx / m.ball;
    m.by = by / m.ball;
  }
  return m;
}

// The radius (mm) of the ball's white disc on a plane `depth` mm from the ball's centre
// through a slab of `thickness` mm: a maximum slab (the workspace's first algorithm) shows
// the largest section the slab holds; white from -160 + 400 x 230 / 255 HU on.
double WhiteDiscRadius(double depth, double thickness) {
  const double nearest = std::max(0.0, std::fabs(depth) - thickness / 2.0);
  if (nearest >= kBallRadius) return 0.0;
  return std::sqrt(kBallRadius * kBallRadius - nearest * nearest);
}

// A picture of grey (the body) with white (the ball) in a rectangle: the columns where the
// body lies (more than a fifth of the rows grey), the middle of the grey rows in the column
// a tenth in from the left, and the white pixels with their centroid.
struct Band {
  int left = 0, right = -1;
  double middle = 0;
  long grey = 0;
  int ball = 0;
  double bx = 0, by = 0;
};

Band GreyBand(const QImage& s, int left, int top, int right, int bottom) {
  Band b;
  b.left = right;
  for (int x = left; x < right; ++x) {
    int n = 0;
    for (int y = top; y < bottom; ++y) {
      const QRgb p = s.pixel(x, y);
      if (Grey(p, 60)) ++n;
      if (Grey(p, 230)) {
        ++b.ball;
        b.bx += x;
        b.by += y;
      }
    }
    b.grey += n;
    if (n > (bottom - top) / 5) {
      b.left = std::min(b.left, x);
      b.right = std::max(b.right, x);
    }
  }
  if (b.ball) {
    b.bx /= b.ball;
    b.by /= b.ball;
  }
  const int column = b.left + (b.right - b.left) / 10;
  int first = bottom, last = top;
  for (int y = top; y < bottom; ++y)
    if (Grey(s.pixel(column, y), 60)) {
      first = std::min(first, y);
      last = std::max(last, y);
    }
  b.middle = (first + last) / 2.0;
  return b;
}

// The MPR workspace of the real program on the ball phantom, driven by the X server's mouse
// in the 3 + 1 layout. The main plane starts axial through the volume's centre: the body a
// circle, no ball. The main plane's line in the coronal window, dragged up at its right,
// turns the plane about the y axis: the body becomes an ellipse whose half-axes give the
// angle, the ball appears where the turned plane cuts it (its distance from the axis, its
// radius from the plane's distance to its centre) and the axial window shows the turned
// plane's line. Eight wheel notches move the plane 8 mm along its normal: the ball's disc
// shrinks as the sphere's section does; six more and the plane misses the ball. The
// middle-button drag thickens the maximum slab until it reaches into the ball again: the
// disc is the section the slab's thickness says. Each step leaves a PNG.
// The MPR workspace of the real program on the ball phantom in its 3 + 1 layout, which the
// tests of its planes and elements share: the axial, coronal and sagittal windows in the
// left third between the menu bar and the toolbar, the main window in the rest (a margin
// kept off the borders). `OpenOnBall` opens it and waits for the main window's axial
// picture (in `main`); the corner texts are read in the font found from the main window's
// first thickness text ("Th. 1.00 mm.", the phantom's slices being 1 mm thick).
class ProgramMpr : public Program {
 protected:
  std::unique_ptr<FolderStudy> folder;
  std::vector<int> g;
  int top = 0, bottom = 0, third = 0, refHeight = 0, mainL = 0, mainR = 0, mainT = 0, mainB = 0;
  QRect views;
  Reformat main;
  std::optional<ScreenText> font;

  // The workspace opened on the phantom, its rectangle in `g`. Fails (fatally) or skips
  // when the workspace does not show; the caller returns then.
  void OpenBallWorkspace() {
    folder = std::make_unique<FolderStudy>(setUp, BallPhantom(), "1x1");
    ASSERT_TRUE(folder->Ready());
    if (!Run({folder->study})) return;
    if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
    g = OpenWorkspace();
    ASSERT_EQ(g.size(), 4u) << "F7 opened no workspace";
  }
  // The workspace in its 3 + 1 layout once its main window shows the axial plane.
  void OpenOnBall() {
    OpenBallWorkspace();
    if (HasFailure() || IsSkipped()) return;
    top = g[1] + 24;
    bottom = g[1] + g[3] - 110;
    third = g[0] + g[2] / 3;
    refHeight = (bottom - top) / 3;
    mainL = third + 8;
    mainR = g[0] + g[2] - 8;
    mainT = top + 8;
    mainB = bottom - 8;
    views = QRect(g[0], top, g[2], bottom - top);
    ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return (main = Measure(s, mainL, mainT, mainR, mainB)).halfHeight > 50; },
                             views, 60, "koltoxu_program_mpr_ball_axial.png"))
        << "the main window shows no body";
    font = ScreenText::Calibrate(screen, MainCorner(), "Th. 1.00 mm.");
    ASSERT_TRUE(font.has_value()) << "no font of the program draws the main window's thickness text";
  }
  // The reference windows: 0 axial, 1 coronal, 2 sagittal (a margin kept off the borders).
  QRect Reference(int k) const { return QRect(g[0] + 6, top + k * refHeight + 6, third - 6 - (g[0] + 6), refHeight - 12); }
  // The lower left corners, where the thickness texts are.
  QRect MainCorner() const { return QRect(third, bottom - 30, 260, 45); }
  QRect ReferenceCorner(int k) const { return QRect(g[0], top + (k + 1) * refHeight - 30, 200, 44); }
  // The main window's orientation letters: above the middle and at the left edge's middle.
  QRect MainTopLetters() const { return QRect((mainL + mainR) / 2 - 50, top, 100, 32); }
  QRect MainLeftLetters() const { return QRect(third, (top + bottom) / 2 - 30, 60, 60); }
  // The same letters of the reference windows (0 axial, 1 coronal, 2 sagittal).
  QRect ReferenceTopLetters(int k) const { return QRect((g[0] + third) / 2 - 40, top + k * refHeight, 80, 30); }
  QRect ReferenceLeftLetters(int k) const { return QRect(g[0], top + k * refHeight + refHeight / 2 - 25, 45, 50); }
  // The text of the screen in the area (in the program's font), read from its first letter.
  std::string Text(const QRect& area, const std::string& alphabet = kCornerAlphabet,
                   const ScreenText::Ink& ink = LightInk, ScreenText::Place* where = nullptr) const {
    return font ? font->ReadIn(screen, area, alphabet, ink, where) : std::string();
  }
  // The one orientation letter drawn in the area of a window, where the plane lines may run
  // through it: the letter whose drawing the screen shows exactly, the lines' rows and
  // columns (lit across or down most of the window) left out, seven tenths of its ink at
  // least in sight; empty when none or more than one letter does.
  std::string Letter(const QRect& area, const QRect& window) const {
    if (!font) return std::string();
    const auto lit = [](QRgb p) { return LightInk(p) || ColouredInk(p); };
    std::vector<bool> lineRow(static_cast<size_t>(screen.height()), false), lineColumn(static_cast<size_t>(screen.width()), false);
    for (int y = area.top(); y <= area.bottom(); ++y) {
      int n = 0;
      for (int x = window.left(); x <= window.right(); ++x) n += lit(screen.pixel(x, y)) ? 1 : 0;
      lineRow[static_cast<size_t>(y)] = n > window.width() / 2;
    }
    for (int x = area.left(); x <= area.right(); ++x) {
      int n = 0;
      for (int y = window.top(); y <= window.bottom(); ++y) n += lit(screen.pixel(x, y)) ? 1 : 0;
      lineColumn[static_cast<size_t>(x)] = n > window.height() / 2;
    }
    const QRgb kLine = qRgb(255, 0, 255);
    QImage marked = screen;
    for (int y = area.top(); y <= area.bottom(); ++y)
      for (int x = area.left(); x <= area.right(); ++x)
        if (lineRow[static_cast<size_t>(y)] || lineColumn[static_cast<size_t>(x)]) marked.setPixel(x, y, kLine);
    std::string found;
    for (char c : std::string("AHRLPF")) {
      const std::string one(1, c);
      const ScreenText::Place at = font->Find(marked, area, one, LightInk, [&](QRgb p) { return p == kLine; });
      if (at.mismatch != 0) continue;
      // Most of the letter must be seen: one lying in the lines' pixels fits anywhere.
      const ScreenText::Mask& m = font->Render(one);
      int ink = 0, seen = 0;
      for (int j = 0; j < m.h; ++j)
        for (int i = 0; i < m.w; ++i)
          if (m.At(i, j)) {
            ++ink;
            seen += marked.pixel(at.x + i, at.y + j) != kLine ? 1 : 0;
          }
      if (seen * 10 >= ink * 7) found += c;
    }
    return found.size() == 1 ? found : std::string();
  }
  // Where a text is drawn exactly in the area, in the elements' colours or light.
  std::optional<QPoint> Drawn(const QRect& area, const std::string& text) const {
    if (!font) return std::nullopt;
    for (const ScreenText::Ink& ink : {ScreenText::Ink(ColouredInk), ScreenText::Ink(LightInk)}) {
      const ScreenText::Place p = font->Find(screen, area, text, ink);
      if (p.mismatch == 0) return QPoint(p.x, p.y);
    }
    return std::nullopt;
  }
  // Wheel notches over the main window (button 5 one way, 4 the other); each moves the
  // plane by the largest voxel size (1 mm) along its normal.
  void Wheel(int notches, unsigned button = 5) {
    x->MoveTo((mainL + mainR) / 2, mainT + 40);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    for (int i = 0; i < notches; ++i) {
      x->Button(button, true);
      x->Button(button, false);
      std::this_thread::sleep_for(std::chrono::milliseconds(60));
    }
  }
  // The wheel brings the main (axial) plane to the ball's centre as a user does, by counting
  // notches: the plane starts through the volume's centre along the slices' stacking
  // direction (+z), each notch away from the user (button 4, a positive delta) moves it 1 mm
  // (the largest voxel size) along that normal, so 35 notches take it to z = 35 mm, 0.36 mm
  // from the ball's centre: a disc of the ball's radius (11.99 mm). The wait ends once the
  // picture holds still and shows that disc, however long the program takes to get the
  // notches (a picture taken before it has is never measured as the answer); `main` then
  // shows the disc.
  void PlaneToBall() {
    const int notches = static_cast<int>(std::lround(kBallZ));
    const double expected = WhiteDiscRadius(kBallZ - notches, 1.0);
    Wheel(notches, 4);
    const bool shown = ShowsSettled(
        [&](const QImage& s) {
          main = Measure(s, mainL, mainT, mainR, mainB);
          return main.ball > 50 && std::fabs(main.ballRadiusMm() - expected) < 1.0;
        },
        views, 90, "koltoxu_program_mpr_plane_at_ball.png");
    if (!shown)
      ADD_FAILURE() << notches << " wheel notches did not bring the plane to the ball's centre: a disc of "
                    << main.ballRadiusMm() << " mm (" << main.ball << " pixels) instead of " << expected << " mm";
  }
  // The Curvilinear menu's first entry: the layout of the curve, its main (axial) window at
  // the lower left below the reference windows (the main rectangle then that one's, `main`
  // its picture). The menu opened (OpenWorkspaceMenu), its first entry is chosen by the
  // keys; the wait ends when the
  // layout shows: the curved views at the right, empty until a curve is drawn, where the
  // 3 + 1 layout's main window showed the body. Fails when it does not show.
  void ChooseCurveLayout() {
    ASSERT_TRUE(OpenWorkspaceMenu(QPoint(g[0] + 78, g[1] + 9), QRect(g[0] + 50, g[1] + 20, 180, 40), views,
                                  "koltoxu_program_mpr_curvilinear_menu.png"))
        << "the Curvilinear menu shows no popup";
    x->Key("Down");
    x->Key("Return");
    top = g[1] + 24;
    bottom = g[1] + g[3] - 110;
    views = QRect(g[0], top, g[2], bottom - top);
    const int half = g[0] + g[2] / 2, row = top + (bottom - top) / 3;
    mainL = g[0] + 14;
    mainR = half - 10;
    mainT = row + 20;
    mainB = bottom - 14;
    ASSERT_TRUE(ShowsSettled(
        [&](const QImage& s) {
          main = Measure(s, mainL, mainT, mainR, mainB);
          return main.halfHeight > 50 && std::fabs(main.halfWidth / main.halfHeight - 1.0) < 0.05 &&
                 Measure(s, half + 6, top + 3, g[0] + g[2] - 50, bottom - 4).halfHeight < 20;
        },
        views, 60, "koltoxu_program_mpr_curve_layout.png"))
        << "the curve layout shows no main window beside empty curved views";
  }
  // A button of the toolbar's curvilinear section (its lower half, from 66 % of the
  // toolbar's width, twelve columns over 22 % of it): 0 the curve tool, 2 the landmarks.
  // The centre of a cell of a container of the one-screen toolbar (96 pixels high at the
  // workspace's bottom): the container at `left` % of the width, `width` % wide, its grid
  // rows x columns; square cells from its left edge unless `spread` (cells spread over its
  // width).
  QPoint ToolbarCell(int left, int width, int rows, int columns, int row, int column, int gap = 1,
                     bool spread = false) const {
    const int top = g[1] + g[3] - 96;
    const int L = g[0] + g[2] * left / 100 + 1, W = g[2] * width / 100 - 1, H = 96 - 1;
    const int cellH = (H - gap) / rows;
    const int cellW = spread ? (W - gap) / columns : std::min((W - gap) / columns, cellH);
    return QPoint(L + gap + column * cellW + cellW / 2, top + 1 + gap + row * cellH + cellH / 2);
  }
  void ClickAt(const QPoint& p) {
    x->Click(p.x(), p.y());
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
  }
  // A tool of the curvilinear mode's section (one row of six from 74 %: curve, the three
  // paraxial planes, fit to the curve, fit all).
  void ClickCurveTool(int column) { ClickAt(ToolbarCell(74, 22, 1, 6, 0, column)); }
  // A tool of the "more buttons" section (two rows of six from 74 %, its second row ending
  // with the landmark tool), shown by the "Section Boutons supp" button (69 %, first row).
  void ClickMoreButtonsTool(int row, int column) {
    ClickAt(ToolbarCell(69, 5, 2, 1, 0, 0, 3, true));
    ClickAt(ToolbarCell(74, 22, 2, 6, row, column));
  }
  // A button of the MPR window's measurements (19 % from 50 %, two rows: HU and RECIST,
  // then angle and RECIST contour): its tool for the active window.
  void ClickMeasurementTool(int row, int column) { ClickAt(ToolbarCell(50, 19, 2, 5, row, column)); }
  // The slab thickness a "Th. %.2f mm." text in the area gives (NaN when there is none).
  double Thickness(const QRect& area) const {
    const std::string text = Text(area);
    double value = std::nan("");
    if (text.rfind("Th. ", 0) == 0 && text.size() > 8 && text.compare(text.size() - 4, 4, " mm.") == 0)
      value = KxStrtodC(text.substr(4, text.size() - 8).c_str(), nullptr);
    return value;
  }
  // The strip along the main window's top edge, where its mode menu's label is.
  QRect MainTopStrip() const { return QRect(third, top, g[0] + g[2] - third, 40); }
  // The mode menu's popup opened by a click on its label at `label`, and its entry `index`
  // (0 "Neutral" .. 9 "Landmarks", one row of 20 pixels each below the click) chosen by the
  // mouse or by the arrow keys and Return.
  // The keys and the entry's click wait for the popup to show below the label (keys sent
  // before it has the keyboard would go to the workspace).
  void ChooseMode(const QPoint& label, int index, bool byKeys) {
    x->MoveTo(label.x(), label.y());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    const QImage before = x->Screen();
    x->Click(label.x(), label.y());
    const QRect popup(label.x(), label.y() + 12, 100, 180);
    EXPECT_TRUE(Shows([&](const QImage& s) { return Changed(before, s, popup.left(), popup.top(), popup.right(), popup.bottom()) > 1000; },
                      30, "koltoxu_program_mpr_mode_menu.png"))
        << "the mode menu shows no popup";
    if (byKeys) {
      for (int i = 0; i <= index; ++i) x->Key("Down");
      x->Key("Return");
    } else {
      const QPoint entry(label.x() + 40, label.y() + 10 + 20 * index);
      x->MoveTo(entry.x(), entry.y());
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      x->Click(entry.x(), entry.y());
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
  }
  static constexpr const char* kCornerAlphabet = "0123456789.-= ThmLWRAPFHU";
  static constexpr const char* kModeAlphabet = "NeutralDistanceArowTxHUVZmPnSLdk ";
};

TEST_F(ProgramMpr, TheMPRPlanesTurnMoveAndThickenUnderTheMouseWhereTheGeometrySays) {
  OpenOnBall();
  if (HasFailure() || IsSkipped()) return;
  const int corT = top + refHeight + 6, corB = top + 2 * refHeight - 6;
  // Axial through the centre: a circle, the ball 34.64 mm above the plane is not cut.
  EXPECT_NEAR(main.halfWidth / main.halfHeight, 1.0, 0.03);
  EXPECT_LT(main.ball, 20);
  // The corner texts of the axial plane: its slab and the reference windows' are the slices'
  // 1 mm; screen right is the patient's left (+x), screen up anterior (-y).
  for (int k = 0; k < 3; ++k) EXPECT_EQ(Text(ReferenceCorner(k)), "Th. 1.00 mm.") << "reference window " << k;
  EXPECT_EQ(Text(MainTopLetters()), "A");
  EXPECT_EQ(Text(MainLeftLetters()), "R");
  // The reference windows' letters name the patient's directions of their screen's up and
  // left: axial anterior (-y) and right (-x), coronal head (+z) and right, sagittal head
  // and anterior (screen left is -y there).
  const char* const referenceTop[] = {"A", "H", "H"};
  const char* const referenceLeft[] = {"R", "R", "A"};
  const auto referenceLetters = [&](const char* when) {
    for (int k = 0; k < 3; ++k) {
      EXPECT_EQ(Letter(ReferenceTopLetters(k), Reference(k)), referenceTop[k]) << "reference window " << k << " " << when;
      EXPECT_EQ(Letter(ReferenceLeftLetters(k), Reference(k)), referenceLeft[k]) << "reference window " << k << " " << when;
    }
  };
  referenceLetters("at the start");

  // The coronal window: the body a rectangle (x across, z up) centred on the reference
  // point, where the lines cross.
  const Reformat coronal = Measure(screen, g[0] + 6, corT, third - 6, corB);
  ASSERT_GT(coronal.halfHeight, 20) << "the coronal window shows no body";
  const int rx = static_cast<int>(std::lround(coronal.cx));
  // The main plane's line grabbed 60 pixels right of the reference point (on the row of
  // the coloured line nearest the body's centre) and dragged 35 pixels up: about 30 degrees.
  const int grabX = rx + 60;
  int ry = static_cast<int>(std::lround(coronal.cy));
  for (int d = 0; d <= 8; ++d) {
    const auto coloured = [&](int y) {
      const QRgb p = screen.pixel(grabX, y);
      return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60;
    };
    if (coloured(ry + d)) { ry += d; break; }
    if (coloured(ry - d)) { ry -= d; break; }
  }
  const QImage beforeTurn = screen;
  x->MoveTo(grabX, ry);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x->Button(1, true);
  for (int step = 1; step <= 10; ++step) {
    x->MoveTo(grabX, ry - 35 * step / 10);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  x->Button(1, false);
  ASSERT_TRUE(ShowsSettled(
      [&](const QImage& s) {
        main = Measure(s, mainL, mainT, mainR, mainB);
        return main.halfWidth > 1.05 * main.halfHeight;
      },
      views, 60, "koltoxu_program_mpr_ball_turned.png"))
      << "the drag of the plane's line turned no plane: " << main.halfWidth << " x " << main.halfHeight;
  const double angle = std::acos(std::min(1.0, main.halfHeight / main.halfWidth));
  EXPECT_NEAR(angle * 180.0 / 3.14159265358979, std::atan(35.0 / 60.0) * 180.0 / 3.14159265358979, 5.0);
  // The ball's centre seen from the turned plane: along the plane's x axis and its depth.
  const double along = kBallX * std::cos(angle) + kBallZ * std::sin(angle);
  const double depth = std::fabs(kBallZ * std::cos(angle) - kBallX * std::sin(angle));
  ASSERT_LT(depth, kBallRadius - 3.0) << "the plane turned too little to cut the ball";
  ASSERT_GT(main.ball, 50) << "the turned plane shows no ball";
  const double s = main.pxPerMm();
  EXPECT_NEAR(std::fabs(main.bx - main.cx) / s, along, 3.0) << "the ball is not where the plane cuts it";
  EXPECT_NEAR((main.by - main.cy) / s, 0.0, 2.0);
  EXPECT_NEAR(main.ballRadiusMm(), WhiteDiscRadius(depth, 1.0), 1.5);
  // Every window follows: the axial window now shows the turned plane's line.
  EXPECT_GT(Changed(beforeTurn, screen, g[0] + 6, top + 6, third - 6, top + refHeight - 6), 100)
      << "the axial window did not follow the turned plane";
  // The orientation letters of the turned plane: the line went up (towards the head) to the
  // right (the patient's left) in the coronal window, so the plane's screen right, where the
  // ball lies, is (cos a, 0, sin a) and its left (-cos a, 0, -sin a): right, then feet once
  // the turn's sine passes 0.3; screen up stays anterior (the turn is about y). The slab
  // text keeps the slices' thickness.
  ASSERT_GT(main.bx, main.cx) << "the ball is not at the screen's right";
  EXPECT_EQ(Text(MainLeftLetters()), std::sin(angle) > 0.3 ? "RF" : "R");
  EXPECT_EQ(Text(MainTopLetters()), "A");
  EXPECT_NEAR(Thickness(MainCorner()), 1.0, 1e-9);
  referenceLetters("after the turn");  // the reference planes did not turn

  // Wheel notches over the main window: each moves the plane 1 mm (the largest voxel
  // size) along its normal.
  // The picture is measured once it holds still and shows what the notches must give (a wait
  // that ends at the limit when they do not, the checks below then saying what is wrong).
  const auto wheel = [&](int notches, const std::function<bool(const Reformat&)>& expected, const std::string& png) {
    Wheel(notches);
    Reformat m;
    ShowsSettled([&](const QImage& s) { return expected(m = Measure(s, mainL, mainT, mainR, mainB)); }, views, 60, png);
    return m;
  };
  // Eight notches: the disc is the section 8 mm from the first plane, one way or the other.
  const double towards = std::fabs(depth - 8.0), away = depth + 8.0;
  const double radius = wheel(8,
                              [&](const Reformat& m) {
                                return std::fabs(m.ballRadiusMm() - WhiteDiscRadius(towards, 1.0)) < 1.0 ||
                                       std::fabs(m.ballRadiusMm() - WhiteDiscRadius(away, 1.0)) < 1.0;
                              },
                              "koltoxu_program_mpr_ball_wheel.png")
                            .ballRadiusMm();
  const bool closer = std::fabs(radius - WhiteDiscRadius(towards, 1.0)) < std::fabs(radius - WhiteDiscRadius(away, 1.0));
  EXPECT_NEAR(radius, WhiteDiscRadius(closer ? towards : away, 1.0), 1.0)
      << "the disc is not the section 8 mm away (" << WhiteDiscRadius(towards, 1.0) << " or "
      << WhiteDiscRadius(away, 1.0) << " mm)";
  EXPECT_LT(radius, main.ballRadiusMm() - 1.0) << "the wheel did not move the plane";
  // Six more: 14 mm from the first plane, the thin slice misses the ball.
  const double far = closer ? std::fabs(depth - 14.0) : depth + 14.0;
  ASSERT_GT(far, kBallRadius + 1.0);
  EXPECT_LT(wheel(6, [](const Reformat& m) { return m.ball < 20; }, "koltoxu_program_mpr_ball_wheel_past.png").ball, 20)
      << "the plane 14 mm away still cuts the ball";
  // Moving the plane changes neither its slab nor its letters.
  EXPECT_NEAR(Thickness(MainCorner()), 1.0, 1e-9);
  EXPECT_EQ(Text(MainLeftLetters()), std::sin(angle) > 0.3 ? "RF" : "R");

  // The middle button dragged 180 pixels right and 180 up thickens the maximum slab: the
  // drag multiplies the thickness by 1 + d / 1000 and adds d / 30 at each move the program
  // sees (d = dx - dy), from 1 mm to between 13.4 mm (one move) and 15.9 mm (the continuous
  // limit). The slab reaches into the ball again: its disc is the largest section within
  // half the slab of the plane.
  const int tx = (mainL + mainR) / 2 - 150, ty = mainB - 60;
  x->MoveTo(tx, ty);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  x->Button(2, true);
  for (int step = 1; step <= 12; ++step) {
    x->MoveTo(tx + 180 * step / 12, ty - 180 * step / 12);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  x->Button(2, false);
  Reformat thick;
  ShowsSettled(
      [&](const QImage& s) {
        return (thick = Measure(s, mainL, mainT, mainR, mainB)).ballRadiusMm() > WhiteDiscRadius(far, 13.4) - 1.0;
      },
      views, 60, "koltoxu_program_mpr_ball_slab.png");
  const double thickRadius = thick.ballRadiusMm();
  EXPECT_GT(thickRadius, WhiteDiscRadius(far, 13.4) - 1.0) << "the slab did not thicken";
  EXPECT_LT(thickRadius, WhiteDiscRadius(far, 15.9) + 1.0) << "the slab is thicker than the drag makes it";
  // The main window's slab text says the thickness the drag's rule gives, the one whose
  // largest section of the ball is the disc shown; the reference windows keep their own.
  const double said = Thickness(MainCorner());
  EXPECT_GE(said, 13.4);
  EXPECT_LE(said, 15.9);
  EXPECT_NEAR(thickRadius, WhiteDiscRadius(far, said), 1.0) << "the slab shown is not the " << said << " mm the text says";
  // (The turned plane's slab lines now cross the coronal window's corner over its text.)
  for (int k : {0, 2}) EXPECT_EQ(Text(ReferenceCorner(k)), "Th. 1.00 mm.") << "reference window " << k;
  std::fputs(KxFormatC("MPR under the mouse: turned %.1f degrees, ball %.1f mm along the plane (expected %.1f), disc %.1f mm "
              "(expected %.1f); after 8 notches %.1f mm; slab disc %.1f mm (expected %.1f to %.1f), its text %.2f mm\n",
              angle * 180.0 / 3.14159265358979, std::fabs(main.bx - main.cx) / s, along, main.ballRadiusMm(),
              WhiteDiscRadius(depth, 1.0), radius, thickRadius, WhiteDiscRadius(far, 13.4), WhiteDiscRadius(far, 15.9), said)
                 .c_str(),
             stdout);
  Close();
}

// The toolbar's slab thickness slider (the MPR window's section: "Thickness" over its slider,
// 0.1 to 100 mm in thousandths, 10 mm a page) acts on the active window, the main one. The wheel takes the
// main (axial) plane 20 mm towards the head, 14.64 mm below the ball's centre: the thin slice
// misses the ball. A click on the slider's channel right of its thumb pages it once: the main
// plane's maximum slab becomes 11 mm (the slider stood at the main window's 1 mm), its text
// says so and it shows the largest section of the ball within 5.5 mm of the plane; a second
// click makes it 21 mm. The reference windows keep their 1 mm slices.
TEST_F(ProgramMpr, TheToolbarsThicknessSliderThickensTheMainPlanesSlab) {
  OpenOnBall();
  if (HasFailure() || IsSkipped()) return;
  const double depth = kBallZ - 20.0;
  Wheel(20, 4);
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return (main = Measure(s, mainL, mainT, mainR, mainB)).ball < 20; }, views, 60));
  EXPECT_NEAR(Thickness(MainCorner()), 1.0, 1e-9);
  // The slider's thumb: the light column block on the slider's row, under its label. The
  // one-screen toolbar (96 pixels high) holds the thickness in 11 % of its width from 58 %,
  // the label in the top quarter, the slider in the two quarters under it (its thumb from
  // 62 to 41 pixels above the bottom edge).
  const int row = g[1] + g[3] - 54;
  const int sliderLeft = g[0] + g[2] * 58 / 100 + 2, sliderRight = g[0] + g[2] * 69 / 100 - 2;
  int thumbLeft = -1, thumbRight = -1;
  Shows(
      [&](const QImage& sc) {
        thumbLeft = thumbRight = -1;
        for (int xx = sliderLeft; xx < sliderRight; ++xx)
          if (LightInk(sc.pixel(xx, row)) && LightInk(sc.pixel(xx, row - 7)) && LightInk(sc.pixel(xx, row + 7))) {
            if (thumbLeft < 0) thumbLeft = xx;
            thumbRight = xx;
          }
        return thumbLeft >= 0;
      },
      30);
  ASSERT_GE(thumbLeft, 0) << "no slider thumb on the toolbar's thickness row " << row;
  ASSERT_LT(thumbRight - thumbLeft, 20) << "the thickness slider's thumb is not where its row is";
  for (const double slab : {11.0, 21.0}) {
    SCOPED_TRACE(slab);
    const int click = std::min(thumbRight + 20, sliderRight - 10);
    x->MoveTo(click, row);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    x->Click(click, row);
    Reformat thick;
    double said = std::nan("");
    // The thumb's left edge on a picture of the screen, -1 when none is drawn.
    const auto thumbAt = [&](const QImage& sc) {
      for (int xx = sliderLeft; xx < sliderRight; ++xx)
        if (LightInk(sc.pixel(xx, row)) && LightInk(sc.pixel(xx, row - 7)) && LightInk(sc.pixel(xx, row + 7))) return xx;
      return -1;
    };
    int nowLeft = -1;
    // The views hold still with the slab and the toolbar has redrawn the slider (the thread
    // checker's build draws the toolbar after the views).
    ShowsSettled(
        [&](const QImage& sc) {
          thick = Measure(sc, mainL, mainT, mainR, mainB);
          said = Thickness(MainCorner());
          nowLeft = thumbAt(sc);
          return said == slab && std::fabs(thick.ballRadiusMm() - WhiteDiscRadius(depth, slab)) < 1.0 &&
                 nowLeft > thumbLeft;
        },
        views, 60, KxFormatC("koltoxu_program_mpr_slider_slab_%.0f.png", slab));
    EXPECT_EQ(said, slab) << "the main window's slab text after the slider's page";
    EXPECT_NEAR(thick.ballRadiusMm(), WhiteDiscRadius(depth, slab), 1.0)
        << "the disc is not the largest section within the " << slab << " mm slab";
    for (int k : {0, 2}) EXPECT_EQ(Text(ReferenceCorner(k)), "Th. 1.00 mm.") << "reference window " << k;
    // The thumb moved right with the page.
    EXPECT_GT(nowLeft, thumbLeft) << "the slider's thumb did not move";
    thumbRight += nowLeft - thumbLeft;
    thumbLeft = nowLeft;
    std::fputs(KxFormatC("thickness slider: slab text %.2f mm, disc %.2f mm (expected %.2f), thumb at %d\n", said,
                         thick.ballRadiusMm(), WhiteDiscRadius(depth, slab), nowLeft)
                   .c_str(),
               stdout);
  }
  Close();
}

// ---- the MPR elements under the X mouse, one test per family, on the ball phantom

// The reference lines' bullets: in the axial window the sagittal plane's line runs up and
// down through the reference point from border to border, its bullet 0.8 of the way from
// the point to the top border. Dragged 52 mm to the right it moves the sagittal plane there
// (the reference point with it): the sagittal window shows the body's chord there
// (2 sqrt(100² - 52²) = 170.8 mm instead of 200, which gives the plane's place) and the
// ball's section at that place (about 8 mm from its centre: radius sqrt(12² - 8²) = 8.94 mm)
// 34.64 mm above the middle slice; the main (axial) plane stays below the ball.
TEST_F(ProgramMpr, TheReferenceLinesBulletsMoveTheirPlanesWhereTheGeometrySays) {
  OpenOnBall();
  if (HasFailure() || IsSkipped()) return;
  const QRect ax = Reference(0), sag = Reference(2);
  const Reformat axial = Measure(screen, ax.left(), ax.top(), ax.right(), ax.bottom());
  ASSERT_GT(axial.halfHeight, 20) << "the axial window shows no body";
  const double s = axial.pxPerMm();
  const int ry = static_cast<int>(std::lround(axial.cy));
  // The line's column (the most coloured one beside the body's centre) and its top end.
  const auto coloured = [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60; };
  int lineX = static_cast<int>(std::lround(axial.cx)), most = 0;
  for (int cx = lineX - 4; cx <= lineX + 4; ++cx) {
    int n = 0;
    for (int y = ax.top(); y < ry - 20; ++y) n += coloured(screen.pixel(cx, y)) ? 1 : 0;
    if (n > most) most = n, lineX = cx;
  }
  ASSERT_GT(most, 20) << "no line above the reference point in the axial window";
  int topEnd = ry - 20;
  for (int y = ry - 20; y >= top; --y)
    if (coloured(screen.pixel(lineX, y))) topEnd = y;
  const Band before = GreyBand(screen, sag.left(), sag.top(), sag.right(), sag.bottom());
  const int bulletY = static_cast<int>(std::lround(ry - 0.8 * (ry - topEnd)));
  const int toX = lineX + static_cast<int>(std::lround(52.0 * s));
  x->MoveTo(lineX, bulletY + 6);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  x->MoveTo(lineX, bulletY);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x->Button(1, true);
  for (int step = 1; step <= 10; ++step) {
    x->MoveTo(lineX + (toX - lineX) * step / 10, bulletY);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  x->Button(1, false);
  Band moved;
  // The picture is measured once it holds still and shows the ball's section where the
  // body's chord puts the plane (the full-quality pass drawn: a loaded machine draws it
  // late, and the quick pass's picture held still meanwhile); the wait ends at its limit
  // when it does not, the checks below then saying what is wrong.
  const auto sectionShown = [&](const QImage& sc) {
    moved = GreyBand(sc, sag.left(), sag.top(), sag.right(), sag.bottom());
    if (moved.ball <= 30) return false;
    const double scale = Measure(sc, sag.left(), sag.top(), sag.right(), sag.bottom()).halfHeight / 64.0;
    if (scale <= 0.3) return false;
    const double across = (moved.right - moved.left + 1) / scale;
    const double off = std::sqrt(std::max(0.0, 100.0 * 100.0 - across * across / 4.0));
    const double expected = std::sqrt(std::max(0.0, kBallRadius * kBallRadius - (kBallX - off) * (kBallX - off)));
    return std::fabs(std::sqrt(moved.ball / 3.14159265358979) / scale - expected) <= 1.0;
  };
  ShowsSettled(sectionShown, views, 60, "koltoxu_program_mpr_bullet_moved.png");
  ASSERT_GT(moved.ball, 30) << "the bullet's drag brought no ball into the sagittal window (bullet at " << lineX << ", "
                            << bulletY << ")";
  // The sagittal window's scale from the body's height (the volume's 128 mm), measured in the
  // body's middle column.
  const Reformat sagittal = Measure(screen, sag.left(), sag.top(), sag.right(), sag.bottom());
  const double k = sagittal.halfHeight / 64.0;
  ASSERT_GT(k, 0.3);
  const double chordBefore = (before.right - before.left + 1) / k, chord = (moved.right - moved.left + 1) / k;
  EXPECT_NEAR(chordBefore, 200.0, 4.0) << "the sagittal plane did not start through the axis";
  // Where the plane went, from the body's chord: 52 mm within the drag's precision in the
  // small window (under a pixel, 1.2 mm, at each end); the ball's section is the one there.
  const double planeX = std::sqrt(std::max(0.0, 100.0 * 100.0 - chord * chord / 4.0));
  EXPECT_NEAR(planeX, 52.0, 3.0) << "the sagittal plane is not 52 mm off the axis";
  const double section = std::sqrt(std::max(0.0, kBallRadius * kBallRadius - (kBallX - planeX) * (kBallX - planeX)));
  EXPECT_NEAR(std::sqrt(moved.ball / 3.14159265358979) / k, section, 1.0)
      << "the ball's section is not the one " << planeX << " mm off the axis";
  EXPECT_NEAR((sagittal.cy - moved.by) / k, kBallZ, 2.0) << "the ball is not at its height";
  // The main plane is still the axial one through the volume's centre.
  EXPECT_LT(Measure(screen, mainL, mainT, mainR, mainB).ball, 20);
  std::fputs(KxFormatC("bullet: chord %.1f mm (expected 200) then %.1f mm: plane %.1f mm off the axis (dragged 52), ball "
                       "section %.1f mm (expected %.2f there)\n",
                       chordBefore, chord, planeX, std::sqrt(moved.ball / 3.14159265358979) / k, section)
                 .c_str(),
             stdout);
  Close();
}

// Landmarks, in the layout of the curve (the Curvilinear menu) whose toolbar section holds
// the landmark tool: two clicks in the main window place landmarks 1 and 2, each drawn with
// its number, and their buttons "1" and "2" at the window's left edge, "2" one line above
// "1". The wheel moves the plane 10 mm away (the landmarks are no longer drawn); the button
// "1" clicked brings the views onto landmark 1: the plane back through it and the main view
// centred on it (the body's centre 40 mm right of and 30 mm above the view's centre).
TEST_F(ProgramMpr, LandmarksArePlacedNumberedAndJumpedToUnderTheMouse) {
  OpenOnBall();
  if (HasFailure() || IsSkipped()) return;
  ChooseCurveLayout();
  if (HasFailure()) return;
  ClickMoreButtonsTool(1, 5);  // the landmark tool
  const double s = main.pxPerMm();
  const QPoint centre(static_cast<int>(std::lround(main.cx)), static_cast<int>(std::lround(main.cy)));
  const auto at = [&](double mmX, double mmY) {
    return QPoint(static_cast<int>(std::lround(main.cx + mmX * s)), static_cast<int>(std::lround(main.cy + mmY * s)));
  };
  const QPoint one = at(-40, 30), two = at(30, -45);
  for (const QPoint& p : {one, two}) {
    x->MoveTo(p.x(), p.y());
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    x->Click(p.x(), p.y());
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
  }
  const auto near = [](const QPoint& p) { return QRect(p.x() - 45, p.y() - 45, 90, 90); };
  const QRect buttons(mainL - 14, (mainT + mainB) / 2, 90, mainB - 16 - (mainT + mainB) / 2);
  std::optional<QPoint> b1, b2;
  ShowsSettled([&](const QImage&) { return (b1 = Drawn(buttons, "1")) && (b2 = Drawn(buttons, "2")); }, views, 30,
               "koltoxu_program_mpr_landmarks.png");
  ASSERT_TRUE(b1 && b2) << "no landmark buttons 1 and 2 at the main window's left edge";
  EXPECT_LT(b2->y(), b1->y()) << "button 2 is not above button 1";
  EXPECT_NEAR(b2->x(), b1->x(), 3);
  // The landmarks' marks (a cross over the number) where they were clicked.
  const auto marked = [&](const QPoint& p) {
    int n = 0;
    const QRect r = near(p);
    for (int y = r.top(); y <= r.bottom(); ++y)
      for (int xx = r.left(); xx <= r.right(); ++xx) n += ColouredInk(screen.pixel(xx, y)) ? 1 : 0;
    return n;
  };
  EXPECT_GT(marked(one), 15) << "landmark 1 is not drawn";
  EXPECT_GT(marked(two), 15) << "landmark 2 is not drawn";

  // Away from the landmarks' plane, then the button "1".
  Wheel(10);
  ShowsSettled([&](const QImage&) { return marked(one) < 5; }, views, 30);
  EXPECT_LT(marked(one), 5) << "landmark 1 is drawn 10 mm from its plane";
  x->MoveTo(b1->x() + 3, b1->y() + 6);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x->Click(b1->x() + 3, b1->y() + 6);
  Reformat jumped;
  ShowsSettled([&](const QImage& sc) { return std::fabs((jumped = Measure(sc, mainL, mainT, mainR, mainB)).cx - main.cx) > 20.0 * s; },
               views, 30, "koltoxu_program_mpr_landmark_jumped.png");
  // The body's centre: across from its width along the middle row (its top may now be cut
  // by the window's edge), up and down from its lowest row and its radius.
  int left = mainR, right = mainL, lowest = mainT;
  for (int xx = mainL; xx < mainR; ++xx)
    if (Grey(screen.pixel(xx, static_cast<int>(jumped.cy)), 60)) left = std::min(left, xx), right = std::max(right, xx);
  for (int y = mainT; y < mainB; ++y)
    if (Grey(screen.pixel((left + right) / 2, y), 60)) lowest = y;
  const double bodyX = (left + right) / 2.0, bodyY = lowest - main.halfHeight;
  EXPECT_NEAR((bodyX - centre.x()) / s, 40.0, 2.0) << "the view is not centred on landmark 1";
  EXPECT_NEAR((bodyY - centre.y()) / s, -30.0, 2.0) << "the view is not centred on landmark 1";
  EXPECT_GT(marked(centre), 15) << "landmark 1 is not drawn at the view's centre";
  std::fputs(KxFormatC("landmarks: buttons at (%d, %d) and (%d, %d); after the jump the body's centre %.1f, %.1f mm from "
                       "the view's (expected 40, -30)\n",
                       b1->x(), b1->y(), b2->x(), b2->y(), (bodyX - centre.x()) / s, (bodyY - centre.y()) / s)
                 .c_str(),
             stdout);
  Close();
}

// The main window's in-image mode menu: it starts on "Scroll"; "Zoom" chosen by the mouse
// and "Turn" by the keys stay on its label, and the mode chosen is the left button's: in
// "Turn" a left drag across the main window turns its plane (the body's round section
// becomes an ellipse), where "Scroll" would only move it.
TEST_F(ProgramMpr, AModeChosenInTheMainWindowsMenuStaysAndDrivesTheLeftButton) {
  OpenOnBall();
  if (HasFailure() || IsSkipped()) return;
  std::optional<QPoint> label = Drawn(MainTopStrip(), "Scroll");
  ASSERT_TRUE(label) << "the main window's mode menu does not show \"Scroll\"";
  const QPoint click(label->x() + 12, label->y() + 5);
  const QRect labelArea(label->x() - 30, label->y() - 8, 160, 26);
  struct Choice {
    const char* name;
    int index;
    bool byKeys;
  };
  const Choice choices[] = {{"Zoom", 5, false}, {"Turn", 7, true}};
  for (const Choice& c : choices) {
    SCOPED_TRACE(c.name);
    ChooseMode(click, c.index, c.byKeys);
    std::string shown;
    ShowsSettled([&](const QImage&) { return (shown = Text(labelArea, kModeAlphabet, ColouredInk)) == c.name; }, views, 20,
                 std::string("koltoxu_program_mpr_mode_") + c.name + ".png");
    EXPECT_EQ(shown, c.name) << "the mode menu shows \"" << shown << "\" after " << c.name << " was chosen "
                             << (c.byKeys ? "by the keys" : "by the mouse");
  }
  // In "Turn", a left drag right across the main window (away from the reference point)
  // turns the plane about its vertical axis: the body's section narrows or widens.
  const Reformat before = main;
  const int sx = (mainL + mainR) / 2 + 60, sy = mainT + 60;
  x->MoveTo(sx, sy);
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  x->Button(1, true);
  for (int step = 1; step <= 10; ++step) {
    x->MoveTo(sx + 6 * step, sy);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  x->Button(1, false);
  Reformat turned;
  ShowsSettled([&](const QImage& sc) {
    turned = Measure(sc, mainL, mainT, mainR, mainB);
    return std::fabs(turned.halfWidth / turned.halfHeight - before.halfWidth / before.halfHeight) > 0.05;
  }, views, 30, "koltoxu_program_mpr_mode_turned.png");
  EXPECT_GT(std::fabs(turned.halfWidth / turned.halfHeight - before.halfWidth / before.halfHeight), 0.05)
      << "the left drag in \"Turn\" turned no plane: the body's half-axes " << turned.halfWidth << " x "
      << turned.halfHeight << " (before " << before.halfWidth << " x " << before.halfHeight << ")";
  EXPECT_EQ(Text(labelArea, kModeAlphabet, ColouredInk), "Turn") << "the drag changed the mode menu";
  Close();
}

// The voxel probe: the wheel brings the main (axial) plane to the ball's height (35 notches
// of 1 mm towards the head), the toolbar's "HU" tool is chosen, and the
// mouse over the ball, the body and the air outside shows the phantom's Hounsfield values
// ("1000 H.U.", "40 H.U.", "-1000 H.U.": the series is CT), read whole from the screen
// beside the pointer.
TEST_F(ProgramMpr, TheVoxelProbeShowsThePhantomsHounsfieldValuesUnderTheMouse) {
  OpenOnBall();
  if (HasFailure() || IsSkipped()) return;
  PlaneToBall();
  if (HasFailure()) return;
  ClickMeasurementTool(0, 0);  // "HU"
  const double s = main.pxPerMm();
  struct Probe {
    const char* tissue;
    QPoint at;
    int hu;
  };
  const Probe probes[] = {
      {"ball", QPoint(static_cast<int>(std::lround(main.bx)), static_cast<int>(std::lround(main.by))), 1000},
      {"body", QPoint(static_cast<int>(std::lround(main.cx - 50 * s)), static_cast<int>(std::lround(main.cy + 20 * s))), 40},
      {"air", QPoint(static_cast<int>(std::lround(main.cx - 76 * s)), static_cast<int>(std::lround(main.cy + 76 * s))), -1000},
  };
  for (const Probe& p : probes) {
    SCOPED_TRACE(p.tissue);
    x->MoveTo(p.at.x() + 5, p.at.y() + 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    x->MoveTo(p.at.x(), p.at.y());
    const QRect beside(p.at.x() - 170, p.at.y() - 30, 175, 60);
    std::string shown;
    ShowsSettled(
        [&](const QImage& sc) {
          // The probe's cross at the pointer crosses the text's end: its arms (the column
          // coloured above the text, the row coloured right of it) blacked out.
          QImage clean = sc;
          int armX = p.at.x(), armY = p.at.y(), mostX = 0, mostY = 0;
          for (int w = -2; w <= 2; ++w) {
            int nx = 0, ny = 0;
            for (int d = 2; d <= 6; ++d) {
              nx += ColouredInk(sc.pixel(p.at.x() + w, p.at.y() - d)) ? 1 : 0;
              ny += ColouredInk(sc.pixel(p.at.x() + d, p.at.y() + w)) ? 1 : 0;
            }
            if (nx > mostX) mostX = nx, armX = p.at.x() + w;
            if (ny > mostY) mostY = ny, armY = p.at.y() + w;
          }
          for (int d = -14; d <= 14; ++d) {
            clean.setPixel(p.at.x() + d, armY, qRgb(0, 0, 0));
            clean.setPixel(armX, p.at.y() + d, qRgb(0, 0, 0));
          }
          for (const ScreenText::Ink& ink : {ScreenText::Ink(ColouredInk), ScreenText::Ink(LightInk)}) {
            shown = font->ReadIn(clean, beside, "-0123456789 H.U", ink);
            if (!shown.empty() && shown.back() != '?') break;
          }
          return shown == KxFormatC("%d H.U.", p.hu);
        },
        views, 60, std::string("koltoxu_program_mpr_probe_") + p.tissue + ".png");
    EXPECT_EQ(shown, KxFormatC("%d H.U.", p.hu)) << "the probe shows \"" << shown << "\" at " << p.at.x() << ", " << p.at.y() << " in "
                           << font->Face() << " " << font->Pixels();
    std::fputs(KxFormatC("probe on the %s: \"%s\" (expected \"%d H.U.\")\n", p.tissue, shown.c_str(), p.hu).c_str(), stdout);
  }
  Close();
}

// RECIST on the reformat: the plane brought to the ball's centre, the toolbar's RECIST
// contour tool (the measurements' second row, third button), and the ball's rim traced by
// the mouse around its white disc: the long axis the tool writes beside the contour reads
// the ball's diameter, 24 mm, within one voxel (1 mm).
TEST_F(ProgramMpr, RecistTracedAroundTheBallMeasuresItsDiameter) {
  OpenOnBall();
  if (HasFailure() || IsSkipped()) return;
  PlaneToBall();
  if (HasFailure()) return;
  const QImage before = screen;
  ClickMeasurementTool(1, 1);  // RECIST contour
  // The ball's rim, 12 mm at the screen's scale around the white disc's centroid. (The disc
  // the window shows is a third of a voxel wider: white starts at 200 HU, a sixth of the way
  // from the body's 40 to the ball's 1000 HU, so a trace along what is white would measure
  // the ball 0.7 mm too wide.)
  const double rim = kBallRadius * main.pxPerMm();
  const auto point = [&](int degrees) {
    const double a = degrees * 3.14159265358979 / 180.0;
    return QPoint(static_cast<int>(std::lround(main.bx + rim * std::cos(a))), static_cast<int>(std::lround(main.by + rim * std::sin(a))));
  };
  x->MoveTo(point(0).x(), point(0).y());
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x->Button(1, true);
  for (int a = 6; a <= 360; a += 6) {
    x->MoveTo(point(a).x(), point(a).y());
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
  }
  x->Button(1, false);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x->MoveTo(mainL + 30, mainT + 60);  // the pointer away from the texts
  const int reach = static_cast<int>(rim) + 110;
  const QRect around =
      QRect(static_cast<int>(main.bx) - reach, static_cast<int>(main.by) - reach, 2 * reach, 2 * reach) & views;
  std::vector<double> lengths;
  ShowsSettled(
      [&](const QImage& sc) {
        lengths.clear();
        for (const ScreenText::Ink& ink : {ScreenText::Ink(ColouredInk), ScreenText::Ink(LightInk)})
          for (const ScreenText::Line& l : font->ReadAll(sc, around, "0123456789", "0123456789. m", ink))
            if (l.text.size() > 3 && l.text.compare(l.text.size() - 3, 3, " mm") == 0)
              lengths.push_back(KxStrtodC(l.text.c_str(), nullptr));
        return !lengths.empty();
      },
      views, 30, "koltoxu_program_mpr_recist.png");
  ASSERT_FALSE(lengths.empty()) << "no length written beside the contour";
  const double longAxis = *std::max_element(lengths.begin(), lengths.end());
  EXPECT_NEAR(longAxis, 2.0 * kBallRadius, 1.0) << "the long axis is not the ball's diameter";
  EXPECT_GT(Changed(before, screen, around.left(), around.top(), around.right(), around.bottom()), 100) << "no contour drawn";
  std::fputs(KxFormatC("RECIST: rim traced at %.1f px (%.2f mm; the white disc's radius %.2f mm), long axis %.1f mm (expected 24)\n", rim,
                       rim / main.pxPerMm(), main.ballRadiusMm(), longAxis)
                 .c_str(),
             stdout);
  Close();
}

// The curved views of the real program on the ball phantom, driven by the X server's mouse:
// the workspace's Curvilinear menu gives the layout of the curve (the three reference
// windows above the main window, the sectional view and the panorama at the right); the
// curve tool of the toolbar's curvilinear section, then clicks in the main (axial) window
// through the body along y = 0, from x = -80 mm to x = +80 mm, ended by a double click. The
// panorama shows the body's curtain along the curve with the ball where the curve passes
// under it (x = 60 mm, 34.64 mm above the middle slice); the sectional view across the
// curve at its middle shows the body's section (a band as wide as the body, without the
// ball). Each step leaves a PNG.
TEST_F(ProgramMpr, TheCurveDrawnInTheMainViewShowsItsPanoramicAndSectionalViews) {
  OpenBallWorkspace();
  if (HasFailure() || IsSkipped()) return;
  ChooseCurveLayout();
  if (HasFailure()) return;
  // The sectional view at the top right, the panorama below it.
  const int half = g[0] + g[2] / 2, middle = (top + bottom) / 2;
  EXPECT_NEAR(main.halfWidth / main.halfHeight, 1.0, 0.03) << "the main plane is not axial";
  ClickCurveTool(0);
  const double s = main.pxPerMm();
  const auto at = [&](double mmX, double mmY) {
    return std::pair<int, int>(static_cast<int>(std::lround(main.cx + mmX * s)), static_cast<int>(std::lround(main.cy + mmY * s)));
  };
  const std::pair<int, int> points[] = {at(-80, 0), at(-30, 0), at(30, 0), at(80, 0)};
  for (const auto& p : points) {
    x->MoveTo(p.first, p.second);
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    x->Click(p.first, p.second);
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  x->Click(points[3].first, points[3].second, 2);
  std::this_thread::sleep_for(std::chrono::milliseconds(2500));
  // The panorama: the curtain of the body along the curve's 160 mm, the volume's middle
  // slice across the window's middle, the ball 140 mm along the curve (20 mm from its end)
  // and 34.64 mm off the middle, a disc of its radius (the curve passes through its centre).
  // (The scale bar at the window's right edge left out.)
  const int panL = half + 6, panR = g[0] + g[2] - 50, panT = middle + 10, panB = bottom - 4;
  Band curtain;
  ASSERT_TRUE(Shows([&](const QImage& s) { return (curtain = GreyBand(s, panL, panT, panR, panB)).ball > 100; }, 30,
                    "koltoxu_program_mpr_curve_drawn.png"))
      << "the panorama shows no ball";
  // The full-quality pictures: measured once the views hold still and the panorama shows
  // the ball again (a slow build draws the full pass long after the quick one); the wait
  // ends at its limit otherwise, the checks below then saying what is wrong.
  ShowsSettled([&](const QImage& s) { return (curtain = GreyBand(s, panL, panT, panR, panB)).ball > 100; }, views, 90,
               "koltoxu_program_mpr_curve_drawn.png");
  curtain = GreyBand(screen, panL, panT, panR, panB);
  const double ps = (curtain.right - curtain.left + 1) / 160.0;
  const double along = (curtain.bx - curtain.left) / ps;
  EXPECT_NEAR(std::min(along, 160.0 - along), 20.0, 3.0) << "the ball is not under the curve where it passes";
  EXPECT_NEAR(std::fabs(curtain.by - curtain.middle) / ps, kBallZ, 3.0) << "the ball is not at its height";
  EXPECT_NEAR(std::sqrt(curtain.ball / 3.14159265358979) / ps, kBallRadius, 1.5);
  // The sectional view across the curve at its middle (x = 0): the body, no ball. The
  // view (above the window's middle, the scale bar at its right left out) is centred on
  // the curve's point, the volume's middle slice across its middle.
  const int secL = half + 6, secR = g[0] + g[2] - 50, secT = top + 3, secB = middle - 3;
  const double secX = (half + g[0] + g[2]) / 2.0, secY = (top + middle) / 2.0;
  const int quarter = (secR - secL) / 4;
  Band section = GreyBand(screen, secL, secT, secR, secB);
  EXPECT_GT(section.grey, static_cast<long>(secR - secL) * (secB - secT) / 2) << "the sectional view shows no body";
  EXPECT_LT(GreyBand(screen, static_cast<int>(secX) - quarter, secT, static_cast<int>(secX) + quarter, secB).ball, 20)
      << "the section at the curve's middle cuts the ball";
  // The sectional marker (the segment across the curve in the main window) dragged to the
  // curve's point at x = 60 mm: the section crosses the ball's centre. Its disc of 12 mm
  // lies 34.64 mm above the curve, centred across: its lowest row gives the view's scale
  // (22.64 mm above the middle), with which the widest chord the view shows is that of
  // the sphere.
  const auto from = at(0, -25), to = at(60, -25);
  x->MoveTo(from.first, from.second);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  x->Button(1, true);
  for (int step = 1; step <= 10; ++step) {
    x->MoveTo(from.first + (to.first - from.first) * step / 10, from.second);
    std::this_thread::sleep_for(std::chrono::milliseconds(40));
  }
  x->Button(1, false);
  const int discL = static_cast<int>(secX) - quarter, discR = static_cast<int>(secX) + quarter;
  ASSERT_TRUE(Shows([&](const QImage& s) { return (section = GreyBand(s, discL, secT, discR, secB)).ball > 100; }, 90,
                    "koltoxu_program_mpr_curve_sectional.png"))
      << "the section moved along the curve shows no ball";
  std::this_thread::sleep_for(std::chrono::milliseconds(1000));
  section = GreyBand(screen = x->Screen(), discL, secT, discR, secB);
  Save(screen, "koltoxu_program_mpr_curve_sectional.png");
  int lowest = secT, widest = 0;
  for (int y = secT; y < secB; ++y) {
    int first = discR, last = discL - 1;
    for (int xx = discL; xx < discR; ++xx)
      if (Grey(screen.pixel(xx, y), 230)) {
        first = std::min(first, xx);
        last = std::max(last, xx);
      }
    if (last >= first && last - first > 10) {
      lowest = y;
      widest = std::max(widest, last - first + 1);
    }
  }
  const double k = (secY - lowest) / (kBallZ - kBallRadius);  // pixels per mm
  ASSERT_GT(k, 0.5);
  const double centreY = secY - kBallZ * k;  // the ball's centre, maybe above the view
  const double nearestRow = std::clamp(centreY, static_cast<double>(secT), static_cast<double>(secB));
  const double chord = 2.0 * std::sqrt(std::max(0.0, kBallRadius * kBallRadius - std::pow((nearestRow - centreY) / k, 2)));
  EXPECT_NEAR(widest / k, chord, 2.0) << "the section's disc is not the sphere's";
  EXPECT_NEAR((section.bx - secX) / k, 0.0, 1.5) << "the disc is not centred on the curve";
  std::fputs(KxFormatC("curved views: panorama %.1f px/mm, ball %.1f mm along, %.1f mm off the middle, radius %.1f mm; "
              "section %.1f px/mm, widest chord %.1f mm (expected %.1f), disc %.1f mm across from the curve\n",
              ps, along, std::fabs(curtain.by - curtain.middle) / ps, std::sqrt(curtain.ball / 3.14159265358979) / ps,
              k, widest / k, chord, (section.bx - secX) / k)
                 .c_str(),
             stdout);
  Close();
}

}  // namespace
