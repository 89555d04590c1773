// The vessel analysis of the real program under a private Xvfb, driven through the X
// server's mouse as a user does: the CT-angiography phantoms (a stenosed S-shaped tube, a
// bifurcation) as folder studies, the workspace opened by F7 and turned to the vessel
// analysis by its menu, the points clicked on the tube in the main window (the wheel moves
// its plane between them), the wizard's proceed button, and what the analysis step shows
// read from the screen: the centre line over the tube in the main window, the table's
// values, the graph's narrowing at the stenosis and the percentages of the stenosis. Each
// step leaves a PNG of the screen.
#include <testsupport/CtAngioPhantom.h>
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
#include <vector>

#include "ProgramFixture.h"
#include "ProgramScreens.h"
#include "ScreenText.h"

namespace {

using namespace programtest;
using kxtest::CtAngioBifurcation;
using kxtest::CtAngioPhantom;

void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

int Grey(QRgb p) { return qRed(p) == qGreen(p) && qGreen(p) == qBlue(p) ? qRed(p) : -1; }

// The bright blobs of a rectangle (the contrast-filled lumen, white in the definition step's
// windowing): their pixels joined by rows and columns, largest first.
struct Blob {
  int n = 0;
  double x = 0, y = 0;
};
std::vector<Blob> BrightBlobs(const QImage& s, const QRect& r, int level = 200) {
  std::vector<int> label(static_cast<size_t>(r.width() * r.height()), -1);
  std::vector<Blob> blobs;
  const auto bright = [&](int x, int y) {
    const QRgb p = s.pixel(x, y);
    return qRed(p) > level && qGreen(p) > level && qBlue(p) > level;
  };
  for (int y = 0; y < r.height(); ++y)
    for (int x = 0; x < r.width(); ++x) {
      if (label[static_cast<size_t>(y * r.width() + x)] >= 0 || !bright(r.left() + x, r.top() + y)) continue;
      Blob b;
      std::vector<QPoint> stack{QPoint(x, y)};
      label[static_cast<size_t>(y * r.width() + x)] = static_cast<int>(blobs.size());
      while (!stack.empty()) {
        const QPoint p = stack.back();
        stack.pop_back();
        ++b.n;
        b.x += p.x();
        b.y += p.y();
        for (const QPoint d : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
          const QPoint q = p + d;
          if (q.x() < 0 || q.y() < 0 || q.x() >= r.width() || q.y() >= r.height()) continue;
          int& l = label[static_cast<size_t>(q.y() * r.width() + q.x())];
          if (l >= 0 || !bright(r.left() + q.x(), r.top() + q.y())) continue;
          l = static_cast<int>(blobs.size());
          stack.push_back(q);
        }
      }
      b.x = r.left() + b.x / b.n;
      b.y = r.top() + b.y / b.n;
      blobs.push_back(b);
    }
  std::sort(blobs.begin(), blobs.end(), [](const Blob& a, const Blob& b) { return a.n > b.n; });
  return blobs;
}

// The centre line drawn over the tube in the analysis step's main window, row by row: the
// line's column (its stroke has a black shadow on each side, pure black nowhere else inside
// the tube) and the lumen's band around it, whose edges lie where the grey passes half-way
// between the tissue's and the lumen's (the partial volume of the wall), interpolated.
struct Row {
  int y = 0;
  double line = 0, left = 0, right = 0;
  double Middle() const { return (left + right) / 2.0; }
  double Width() const { return right - left; }
};
std::vector<Row> CentreLineRows(const QImage& s, const QRect& r) {
  // The tissue's and the lumen's grey: the darker and the brighter tenth of the area's greys.
  std::vector<int> greys;
  for (int y = r.top(); y <= r.bottom(); y += 3)
    for (int x = r.left(); x <= r.right(); x += 3)
      if (const int g = Grey(s.pixel(x, y)); g > 10) greys.push_back(g);
  if (greys.size() < 100) return {};
  std::sort(greys.begin(), greys.end());
  const double tissue = greys[greys.size() / 10], lumen = greys[greys.size() * 9 / 10];
  const double half = (tissue + lumen) / 2.0;
  const auto inside = [&](int x, int y) {
    const int g = Grey(s.pixel(x, y));
    return g == 0 || g >= half;  // the line's stroke and shadow count as inside
  };
  const auto value = [&](int x, int y) { return static_cast<double>(Grey(s.pixel(x, y))); };
  std::vector<Row> rows;
  for (int y = r.top(); y <= r.bottom(); ++y) {
    // Rows that a section's marker or a text crosses (coloured, not grey) are left out.
    bool coloured = false;
    for (int x = r.left(); x <= r.right() && !coloured; ++x) coloured = Grey(s.pixel(x, y)) < 0;
    if (coloured) continue;
    std::vector<int> black;
    for (int x = r.left(); x <= r.right(); ++x)
      if (Grey(s.pixel(x, y)) == 0) black.push_back(x);
    // The stroke: one or two black runs a few pixels apart, lumen on both sides.
    if (black.empty() || black.back() - black.front() > 6) continue;
    const int x0 = black.front(), x1 = black.back();
    if (x0 - 4 < r.left() || x1 + 4 > r.right() || !(value(x0 - 3, y) >= half) || !(value(x1 + 3, y) >= half)) continue;
    int a = x0, b = x1;
    while (a > r.left() && inside(a - 1, y)) --a;
    while (b < r.right() && inside(b + 1, y)) ++b;
    if (a == r.left() || b == r.right()) continue;
    Row row;
    row.y = y;
    row.line = (x0 + x1) / 2.0;
    // Where the grey crosses the half level between the last pixel inside and the first out.
    row.left = a - (value(a, y) - half) / std::max(1.0, value(a, y) - value(a - 1, y));
    row.right = b + (value(b, y) - half) / std::max(1.0, value(b, y) - value(b + 1, y));
    rows.push_back(row);
  }
  return rows;
}

// The vessel analysis of the real program on a phantom: the workspace's rectangle and its
// views' places. The definition step: the MPR windows in the left two thirds (the main
// window the right half of them), the wizard's panel at the top right. The analysis step
// (in layout units of 360): the MPR group at the left (192), the sectional window over the
// main window in its left 225 and the panorama beside them; the graph (48), the table over
// the 3D view at the right (120).
class ProgramVessel : public Program {
 protected:
  std::unique_ptr<FolderStudy> folder;
  std::vector<int> g;
  int top = 0, bottom = 0;

  // The program on the phantom's study, the workspace opened and turned to the vessel
  // analysis by its menu bar ("Vessel Analysis", its one entry "Aorta"). Fails (fatally) or
  // skips when it does not show; the caller returns then.
  void OpenVesselAnalysis(const std::vector<kxtest::CtSliceGeometry>& slices) {
    folder = std::make_unique<FolderStudy>(setUp, slices, "1x1");
    ASSERT_TRUE(folder->Ready());
    if (!Run({folder->study})) return;
    if (!x->HasInput()) GTEST_SKIP() << "the X server takes no input from clients (XTEST)";
    g = OpenWorkspace();
    ASSERT_EQ(g.size(), 4u) << "F7 opened no workspace";
    top = g[1] + 24;
    bottom = g[1] + g[3] - 110;
    // Its popup holds the one entry, under the title's left part.
    ASSERT_TRUE(OpenWorkspaceMenu(QPoint(g[0] + kVesselMenuX, g[1] + 9), QRect(g[0] + kVesselMenuX - 44, g[1] + 22, 55, 16),
                                  Views(), "koltoxu_program_vessel_menu.png"))
        << "the Vessel Analysis menu shows no popup";
    x->Key("Down");
    x->Key("Return");
    ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return !BrightBlobs(s, Main1()).empty(); }, Views(), 60,
                             "koltoxu_program_vessel_definition.png"))
        << "the definition step's main window shows no vessel";
  }
  QRect Views() const { return QRect(g[0], top, g[2], bottom - top); }
  int Col(int units) const { return g[0] + g[2] * units / 360; }
  // The definition step's main window and the wizard's panel (a margin kept off the borders).
  QRect Main1() const { return QRect(Col(120) + 8, top + 8, Col(240) - Col(120) - 16, bottom - top - 16); }
  QRect Panel() const { return QRect(Col(240), top, g[0] + g[2] - Col(240), (bottom - top) / 3); }
  // The analysis step's windows.
  int Split() const { return g[0] + (Col(192) - g[0]) * 225 / 360; }
  QRect Sectional() const { return QRect(g[0], top, Split() - g[0], (bottom - top) / 2); }
  QRect Main2() const {
    return QRect(g[0] + 8, top + (bottom - top) / 2 + 8, Split() - g[0] - 16, (bottom - top) / 2 - 16);
  }
  // The analysis step's main window right of its column of controls (the algorithm, Reset,
  // Axial, Coronal and Sagittal, shown at its left edge): the tube's rows to measure.
  QRect Main2Lumen() const {
    const QRect m = Main2();
    return QRect(m.left() + 70, m.top(), m.width() - 70, m.height());
  }
  QRect Panorama() const { return QRect(Split(), top, Col(192) - Split(), bottom - top); }
  QRect Graph() const { return QRect(Col(192), top, Col(240) - Col(192), bottom - top); }
  QRect Table() const { return Panel(); }

  // Wheel notches over the definition step's main window (button 4 one way, 5 the other),
  // then proof that the program has handled them all: a loaded machine's program can be
  // many notches behind while its screen holds still (a window is drawn only when its
  // thread's queue is empty), so a still screen alone does not say the plane has arrived.
  void Wheel(int notches, unsigned button) {
    const QRect m = Main1();
    x->MoveTo(m.center().x(), m.top() + 30);
    Pause(200);
    for (int i = 0; i < notches; ++i) {
      x->Button(button, true);
      x->Button(button, false);
      Pause(40);
    }
    ASSERT_TRUE(InputHandled()) << "the program did not handle the wheel";
  }
  // The pixels of the reference lines (the blue and green strokes where the other planes
  // cut it) in the axial reference window (top left of the definition step), right of its
  // blue texts and below its blue maximise box.
  int ReferenceLinePixels(const QImage& s) const {
    const QRect r(g[0] + 95, top + 16, Col(80) - g[0] - 115, (bottom - top) / 3 - 32);
    int n = 0;
    for (int yy = r.top(); yy <= r.bottom(); ++yy)
      for (int xx = r.left(); xx <= r.right(); ++xx) {
        const QRgb p = s.pixel(xx, yy);
        // Either colour of each line: the window's lines are brighter while it is active.
        n += (qBlue(p) > 140 && qRed(p) < 40 && qGreen(p) < 150) || (qGreen(p) > 120 && qRed(p) < 60 && qBlue(p) < 60);
      }
    return n;
  }
  // Input is handled in the order it comes: the reference window's "Show Lines" box (at its
  // left, a fifth down) clicked off, its lines seen gone, clicked on again and the lines seen
  // back, says that everything sent before was handled; the window ends as it was.
  bool InputHandled() {
    const int shown = ReferenceLinePixels(x->Screen());
    if (shown < 100) return false;
    const QPoint box(g[0] + 15, top + (bottom - top) / 3 * 19 / 100 + 5);
    x->Click(box.x(), box.y());
    if (!WaitFor([&] { return ReferenceLinePixels(x->Screen()) < shown / 4; }, 60)) return false;
    Pause(800);  // the second click is no double click
    x->Click(box.x(), box.y());
    return WaitFor([&] { return ReferenceLinePixels(x->Screen()) >= shown * 3 / 4; }, 60);
  }
  void ClickAt(double px, double py, int clicks = 1) {
    const int cx = static_cast<int>(std::lround(px)), cy = static_cast<int>(std::lround(py));
    x->MoveTo(cx, cy);
    Pause(200);
    x->Click(cx, cy, clicks);
    Pause(600);
  }
  // The wizard panel's proceed button (its text at a tenth of the panel's width, 82 % down),
  // then the analysis step: the graph's bars (blue) and the table (its grid where the panel
  // was). The progress dialog shows meanwhile. False when it does not come (a message box
  // that came instead is answered).
  bool Analyse() {
    const size_t windows = x->WindowsOf(program->Pid()).size();
    const QRect p = Panel();
    ClickAt(p.left() + p.width() / 10 + 12, p.top() + p.height() * 82 / 100 + 6);
    return AnalysisShows(windows);
  }
  bool AnalysisShows(size_t windows) {
    if (Shows(
            [&](const QImage& s) {
              return GraphBars(s) > 2000 && TableGrid(s).size() == 6 && x->WindowsOf(program->Pid()).size() == windows;
            },
            120))
      return ShowsSettled([](const QImage&) { return true; }, Views(), 60);
    Save(x->Screen(), "koltoxu_program_vessel_no_analysis.png");
    if (x->WindowsOf(program->Pid()).size() > windows) {
      x->Key("Return");
      Pause(500);
    }
    return false;
  }
  // The graph's bars: the short axis dark blue, the maximum diameter light blue beyond it.
  static bool Bar(QRgb p) { return p == qRgb(6, 130, 190) || p == qRgb(6, 222, 244); }
  int GraphBars(const QImage& s) const {
    int n = 0;
    const QRect r = Graph();
    for (int y = r.top(); y <= r.bottom(); y += 2)
      for (int x = r.left(); x <= r.right(); ++x) n += Bar(s.pixel(x, y)) ? 1 : 0;
    return n;
  }
  // The bars' extent (pixels) in a row of the graph: the last bar pixel from its left side;
  // -1 on a row that a section's line (red or yellow, with its shadow) crosses.
  int BarEnd(const QImage& s, int y) const {
    const QRect r = Graph();
    int end = 0;
    for (int dy = -2; dy <= 2; ++dy)
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = s.pixel(x, y + dy);
        if (qRed(p) > 150 && qBlue(p) < 100) return -1;
      }
    for (int x = r.left(); x <= r.right(); ++x)
      if (Bar(s.pixel(x, y))) end = x - r.left();
    return end;
  }
  // The table's grid lines (grey 170) across its rectangle: the rows where they run.
  std::vector<int> TableGrid(const QImage& s) const {
    const QRect r = Table();
    std::vector<int> rows;
    for (int y = r.top(); y <= r.bottom(); ++y) {
      int n = 0;
      for (int x = r.left(); x <= r.right(); ++x) n += s.pixel(x, y) == qRgb(170, 170, 170) ? 1 : 0;
      if (n > r.width() / 2 && (rows.empty() || y > rows.back() + 2)) rows.push_back(y);
    }
    return rows;
  }
  std::vector<int> TableColumns(const QImage& s) const {
    const QRect r = Table();
    const std::vector<int> rows = TableGrid(s);
    std::vector<int> cols;
    if (rows.size() < 2) return cols;
    for (int x = r.left(); x <= r.right(); ++x) {
      int n = 0;
      for (int y = rows.front(); y <= rows.back(); ++y) n += s.pixel(x, y) == qRgb(170, 170, 170) ? 1 : 0;
      if (n > (rows.back() - rows.front()) * 3 / 4 && (cols.empty() || x > cols.back() + 2)) cols.push_back(x);
    }
    return cols;
  }
  // A cell's text (rows: 0 the titles, 1 the stenosis beginning, 2 the key point, 3 the
  // stenosis end, 4 the percentages; columns: 0 the row titles, 1 short axis, 2 maximum
  // diameter, 3 area, 4 distance): its glyphs left to right (the unit's letters and the
  // percent sign among them, the superscript two left out), in the font that draws its
  // unit's "m" or its "%" exactly.
  std::string Cell(const QImage& s, int row, int column, const ScreenText::Ink& ink) {
    const std::vector<int> rows = TableGrid(s), cols = TableColumns(s);
    if (rows.size() != 6 || cols.size() != 6) return "(no table)";
    const QRect cell(cols[column] + 2, rows[row] + 2, cols[column + 1] - cols[column] - 4,
                     rows[row + 1] - rows[row] - 4);
    std::optional<ScreenText> font;
    // (Found from one glyph: the table draws its texts with space between the characters.)
    for (const char* unit : {"m", "%"})
      if (!font) font = ScreenText::Calibrate(s, cell, unit, ink);
    if (!font) return "";
    // Each glyph where its drawing covers the screen's ink exactly, the wider first where
    // two would fit the same place.
    std::string alphabet = "0123456789.m%";
    std::sort(alphabet.begin(), alphabet.end(),
              [&](char a, char b) { return font->Render(std::string(1, a)).w > font->Render(std::string(1, b)).w; });
    struct Hit {
      int x, w;
      char c;
    };
    std::vector<Hit> hits;
    for (char c : alphabet) {
      const ScreenText::Mask& m = font->Render(std::string(1, c));
      for (int y = cell.top(); y + m.h <= cell.bottom() + 1; ++y)
        for (int x0 = cell.left(); x0 + m.w <= cell.right() + 1; ++x0) {
          if (font->Mismatch(s, m, x0, y, ink, 0) != 0) continue;
          bool taken = false;
          for (const Hit& h : hits) taken = taken || (x0 < h.x + h.w && h.x < x0 + m.w);
          if (!taken) hits.push_back({x0, m.w, c});
        }
    }
    std::sort(hits.begin(), hits.end(), [](const Hit& a, const Hit& b) { return a.x < b.x; });
    std::string text;
    for (const Hit& h : hits) text += h.c;
    return text;
  }
  // The number a cell's text begins with (NaN without one).
  double Number(const QImage& s, int row, int column, const ScreenText::Ink& ink) {
    const std::string text = Cell(s, row, column, ink);
    char* end = nullptr;
    const double v = KxStrtodC(text.c_str(), &end);
    return end == text.c_str() ? std::nan("") : v;
  }
  // The key point's line in the panorama: the row where the red runs across it.
  int KeyRow(const QImage& s) const {
    const QRect r = Panorama();
    int best = -1, most = 0;
    for (int y = r.top() + 4; y <= r.bottom() - 4; ++y) {
      int n = 0;
      for (int x = r.left(); x <= r.right(); ++x) {
        const QRgb p = s.pixel(x, y);
        n += qRed(p) > 150 && qRed(p) - qGreen(p) > 60 && qRed(p) - qBlue(p) > 60 ? 1 : 0;
      }
      if (n > most) {
        most = n;
        best = y;
      }
    }
    return most > r.width() / 3 ? best : -1;
  }
  // The row of a section's line in the panorama: where its colour runs across. Yellow (lighter
  // while active): the stenosis ends, the one above or below the key point's (red) line.
  int LineRow(const QImage& s, const std::function<bool(QRgb)>& colour, const std::function<bool(int)>& where) const {
    const QRect r = Panorama();
    int best = -1, most = 0;
    for (int y = r.top() + 4; y <= r.bottom() - 4; ++y) {
      if (!where(y)) continue;
      int n = 0;
      for (int x = r.left(); x <= r.right(); ++x) n += colour(s.pixel(x, y)) ? 1 : 0;
      if (n > most) {
        most = n;
        best = y;
      }
    }
    return most > r.width() / 3 ? best : -1;
  }
  int YellowRow(const QImage& s, bool above) const {
    const int key = KeyRow(s);
    return LineRow(
        s,
        [](QRgb p) {
          return qRed(p) > 140 && qGreen(p) > 110 && qBlue(p) < qGreen(p) - 60 && qRed(p) - qGreen(p) < 60;
        },
        [&](int y) { return key < 0 || (above ? y < key - 3 : y > key + 3); });
  }
  // A press on the panorama's line at `from`, dragged to `to` and released there.
  void DragInPanorama(int from, int to) {
    const QRect pan = Panorama();
    const int cx = pan.left() + pan.width() / 4;
    x->MoveTo(cx, from + 30);
    Pause(200);
    x->MoveTo(cx, from);
    Pause(200);
    x->Button(1, true);
    for (int step = 1; step <= 8; ++step) {
      x->MoveTo(cx, from + (to - from) * step / 8);
      Pause(40);
    }
    x->Button(1, false);
    Pause(300);
  }
  // The stenosis button of the toolbar's vessel section (22 % of the width from 74 %, two
  // rows of six square cells): the one with the green cross, last of its upper row.
  std::optional<QPoint> StenosisButton(const QImage& s) const {
    int n = 0;
    double sx = 0, sy = 0;
    for (int y = g[1] + g[3] - 94; y < g[1] + g[3] - 50; ++y)
      for (int x = g[0] + g[2] * 74 / 100; x < g[0] + g[2] * 96 / 100; ++x) {
        const QRgb p = s.pixel(x, y);
        if (qGreen(p) > 110 && qGreen(p) - qRed(p) > 40 && qGreen(p) - qBlue(p) > 35) {
          ++n;
          sx += x;
          sy += y;
        }
      }
    if (n < 3) return std::nullopt;
    return QPoint(static_cast<int>(sx / n) - 4, static_cast<int>(sy / n) + 4);
  }

  // The menu bar's "Vessel Analysis" (after "MPR", "Curvilinear", "3D", "Compare", "Series"),
  // the sixth title of the workspace's menu bar (372 to 496 pixels in the
  // program's menu font, Verdana 10).
  static constexpr int kVesselMenuX = 434;
  // The vessel section's cells, one after the other: a sixth of the section's width less
  // its margin, square (37 pixels on the 1024-pixel screen).
  int ButtonPitch() const { return (g[2] * 22 / 100 - 2) / 6; }
};

// The stenosed tube by the real mouse: a point clicked on the tube's disc in the axial main
// window, the plane moved 40 mm up by the wheel, a second point on the disc there, the
// proceed button: the analysis step finds the tube. Its main window shows the centre line
// within a voxel of the tube's middle; the key section dragged into the healthy tube reads
// its short axis, maximum diameter and area in the table within 0.5 mm and 5 % of the
// tube's; the graph narrows where the stenosis is (within 2 mm of its place); a double click
// there and the stenosis button give the percentage of the 50 % stenosis within 5 points.
// The toolbar's previous-step button goes back to the definition with the two points, its
// next-step button finds the same tube again.
TEST_F(ProgramVessel, TwoClicksFindTheTubeAndTheAnalysisMeasuresItsLumenAndStenosis) {
  CtAngioPhantom phantom(5.0f, 17, true);
  OpenVesselAnalysis(
      kxtest::CtAngioSlices(*phantom.vol, CtAngioPhantom::kNx, CtAngioPhantom::kNy, CtAngioPhantom::kNz));
  if (HasFailure() || IsSkipped()) return;
  const Blob first = BrightBlobs(screen, Main1()).front();
  ClickAt(first.x, first.y);
  // The definition step's plane lies at a fifth of the volume's height (14.4 mm): 40 notches
  // up (a millimetre each) take it to 54.4 mm, where the bend has moved the tube sideways.
  ASSERT_NO_FATAL_FAILURE(Wheel(40, 4));
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return !BrightBlobs(s, Main1()).empty(); }, Views(), 60,
                           "koltoxu_program_vessel_second_plane.png"))
      << "no tube 40 mm further up";
  const Blob second = BrightBlobs(screen, Main1()).front();
  EXPECT_GT(std::fabs(second.x - first.x), 10.0) << "the plane did not move along the tube";
  ClickAt(second.x, second.y);
  Save(x->Screen(), "koltoxu_program_vessel_points.png");
  ASSERT_TRUE(Analyse()) << "the analysis step did not come\n" << ErrorOutput();
  Save(screen, "koltoxu_program_vessel_analysis.png");

  // The centre line over the tube in the main window, through the points: within a voxel of
  // the lumen's middle, row by row; the scale from the lumen's width where the bend holds
  // the tube upright (its middle furthest to one side), 8 mm across there.
  std::vector<Row> rows = CentreLineRows(screen, Main2Lumen());
  ASSERT_GT(rows.size(), 60u) << "no centre line over the tube in the main window";
  const auto apex = [&](bool left) {
    return *std::min_element(rows.begin(), rows.end(), [&](const Row& a, const Row& b) {
      return left ? a.Middle() < b.Middle() : a.Middle() > b.Middle();
    });
  };
  const Row l = apex(true), r = apex(false);
  const double pxPerMm = (l.Width() + r.Width()) / 2.0 / (2.0 * CtAngioPhantom::kRadius);
  double worst = 0.0;
  int worstRow = 0, checked = 0;
  // The ends of the line (where the search starts and stops) left out: 3 mm. So are the
  // rows where the lumen narrows or widens (the stenosis's ramps): there a row crosses the
  // oblique tube at two radii and its middle is not the axis.
  const int first_y = rows.front().y + static_cast<int>(3 * pxPerMm),
            last_y = rows.back().y - static_cast<int>(3 * pxPerMm);
  const auto widthAt = [&](int y) {
    for (const Row& row : rows)
      if (row.y == y) return row.Width();
    return std::nan("");
  };
  for (const Row& row : rows) {
    if (row.y < first_y || row.y > last_y) continue;
    const double change = std::fabs(widthAt(row.y + 4) - widthAt(row.y - 4));
    if (!(change < 0.5 * pxPerMm)) continue;
    ++checked;
    const double off = std::fabs(row.line - row.Middle()) / pxPerMm;
    if (off > worst) {
      worst = off;
      worstRow = row.y;
    }
  }
  EXPECT_LT(worst, 1.0) << "the centre line is " << worst << " mm off the lumen's middle at row " << worstRow;
  EXPECT_GT(checked, 100) << "too few rows of the tube to check the centre line";
  KxPrintfC("centre line: %d rows of %zu checked, %.2f px/mm, at most %.2f mm off the lumen's middle (row %d)\n",
              checked, rows.size(), pxPerMm, worst, worstRow);

  // The table's key point as the analysis starts, for the return below.
  const std::string keyAtStart = Cell(screen, 2, 1, ColouredInk);
  ASSERT_NE(keyAtStart.find("mm"), std::string::npos) << "\"" << keyAtStart << "\"";

  // The key section dragged up the panorama to a quarter of the vessel (the healthy tube).
  const int keyRow = KeyRow(screen);
  ASSERT_GT(keyRow, 0) << "no key line in the panorama";
  const QRect pan = Panorama();
  const int to = pan.top() + pan.height() / 4;
  DragInPanorama(keyRow, to);
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return std::abs(KeyRow(s) - to) <= 3; }, Views(), 60,
                           "koltoxu_program_vessel_key_in_healthy_tube.png"))
      << "the key line did not follow the drag";
  const double shortAxis = Number(screen, 2, 1, ColouredInk), maxDiameter = Number(screen, 2, 2, ColouredInk),
               area = Number(screen, 2, 3, ColouredInk);
  const double d = 2.0 * CtAngioPhantom::kRadius, a = 3.14159265 * CtAngioPhantom::kRadius * CtAngioPhantom::kRadius;
  EXPECT_NEAR(shortAxis, d, 0.5) << Cell(screen, 2, 1, ColouredInk);
  EXPECT_NEAR(maxDiameter, d, 0.5) << Cell(screen, 2, 2, ColouredInk);
  EXPECT_NEAR(area, a, 0.05 * a) << Cell(screen, 2, 3, ColouredInk);
  KxPrintfC(
      "healthy tube in the table: short axis %.2f mm, maximum diameter %.2f mm, area %.0f mm2 "
      "(truth %.2f mm, %.1f mm2)\n",
      shortAxis, maxDiameter, area, d, a);

  // The graph along the vessel (its top the first point, 14.4 mm up the volume; its bottom
  // the second, 54.4 mm): the bars narrow where the stenosis is, its middle at 37 mm (the
  // narrowing's half-depth rows, 33 and 41 mm).
  const QRect gr = Graph();
  const int inner0 = gr.top() + gr.height() / 10, inner1 = gr.bottom() - gr.height() / 10;
  std::vector<int> extent;
  for (int y = inner0; y <= inner1; ++y) extent.push_back(BarEnd(screen, y));
  const int healthy = *std::max_element(extent.begin(), extent.end());
  int narrowest = 0, from = -1, till = -1;
  while (extent[static_cast<size_t>(narrowest)] < 0) ++narrowest;
  for (size_t i = 0; i < extent.size(); ++i) {
    if (extent[i] < 0) continue;
    if (extent[i] < extent[static_cast<size_t>(narrowest)]) narrowest = static_cast<int>(i);
    if (extent[i] < healthy * 3 / 4) {
      if (from < 0) from = static_cast<int>(i);
      till = static_cast<int>(i);
    }
  }
  ASSERT_GE(from, 0) << "the graph shows no narrowing";
  const float z0 = 14.4f, z1 = 54.4f;
  const float length = CtAngioPhantom::PathLength(z0, z1);
  const auto alongOfRow = [&](double y) { return (y - gr.top()) / gr.height() * length; };
  const double middle = alongOfRow(inner0 + (from + till) / 2.0);
  const double truth =
      CtAngioPhantom::PathLength(z0, 0.5f * (CtAngioPhantom::kStenosisZ0 + CtAngioPhantom::kStenosisZ1));
  EXPECT_NEAR(middle, truth, 2.0) << "the narrowing's middle is not where the stenosis is";
  const double narrowestAlong = alongOfRow(inner0 + narrowest);
  EXPECT_GE(narrowestAlong, CtAngioPhantom::PathLength(z0, CtAngioPhantom::kStenosisZ0) - 2.0);
  EXPECT_LE(narrowestAlong, CtAngioPhantom::PathLength(z0, CtAngioPhantom::kStenosisZ1) + 2.0);
  KxPrintfC("stenosis in the graph: narrowing %.1f mm along the vessel (truth %.1f), narrowest %.1f mm\n", middle,
              truth, narrowestAlong);

  // A double click on the graph's narrowest row takes the key section there; the stenosis
  // button marks its ends; the table gives the percentages.
  ClickAt(gr.left() + 20, inner0 + narrowest, 2);
  screen = x->Screen();
  Save(screen, "koltoxu_program_vessel_key_at_stenosis.png");
  const std::optional<QPoint> button = StenosisButton(screen);
  ASSERT_TRUE(button.has_value()) << "no stenosis button on the toolbar";
  ClickAt(button->x(), button->y());
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return Cell(s, 4, 1, LightInk).find('%') != std::string::npos; },
                           Views(), 60, "koltoxu_program_vessel_stenosis_marked.png"))
      << "the table shows no percentage of stenosis: " << Cell(screen, 4, 1, LightInk);
  // The stenosis ends come a tenth of the vessel around the key point: on this short vessel
  // the end lies on the stenosis's ramp. The user drags both lines of the panorama into the
  // healthy tube, 2 mm beyond the narrowing.
  const double rowsPerMm = gr.height() / length;
  const int beginTo = inner0 + from - static_cast<int>(2.0 * rowsPerMm),
            endTo = inner0 + till + static_cast<int>(2.0 * rowsPerMm);
  for (const auto& [fromRow, toRow] :
       {std::make_pair(YellowRow(screen, true), beginTo), std::make_pair(YellowRow(screen, false), endTo)}) {
    ASSERT_GT(fromRow, 0) << "no stenosis line in the panorama";
    DragInPanorama(fromRow, toRow);
    ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return std::abs(YellowRow(s, toRow < KeyRow(s)) - toRow) <= 3; },
                             Views(), 60))
        << "the stenosis line did not follow the drag";
  }
  Save(screen, "koltoxu_program_vessel_stenosis.png");
  const double percent = Number(screen, 4, 1, LightInk);
  EXPECT_NEAR(percent, 50.0, 5.0) << Cell(screen, 4, 1, LightInk);
  EXPECT_NEAR(Number(screen, 2, 1, ColouredInk), 2.0 * CtAngioPhantom::kStenosisRadius, 0.5)
      << Cell(screen, 2, 1, ColouredInk);
  KxPrintfC("stenosis: %s of the diameter, key point %s\n", Cell(screen, 4, 1, LightInk).c_str(),
              Cell(screen, 2, 1, ColouredInk).c_str());

  // The previous-step button (first of the row, five cells left of the stenosis button): the
  // definition step again with its two points (the landmarks' list in the main window's
  // lower left).
  const QPoint previous(button->x() - 5 * ButtonPitch(), button->y());
  ClickAt(previous.x(), previous.y());
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return TableGrid(s).size() != 6 && GraphBars(s) < 100; }, Views(), 60,
                           "koltoxu_program_vessel_back_to_definition.png"))
      << "the previous-step button did not go back";
  // And on by the next-step button: the same tube, the same key point.
  const size_t windows = x->WindowsOf(program->Pid()).size();
  ClickAt(previous.x() + ButtonPitch(), previous.y());
  ASSERT_TRUE(AnalysisShows(windows)) << "the next-step button found no vessel with the points kept";
  Save(screen, "koltoxu_program_vessel_analysis_again.png");
  EXPECT_EQ(Cell(screen, 2, 1, ColouredInk), keyAtStart);
  Close();
}

// The film composer sent to from the workspace (F1 over its main window after the two
// points: the window's snapshot) shows above the workspace; the workspace's next step (the
// analysis, after its progress dialog) then shows its views over the composer: the
// composer does not rise with the workspace's frame (it was the frame's window then, and
// came back over the sectional view at every step change), and the next send brings it
// back on top. Pictures: koltoxu_program_vessel_composer_{sent,after_step,sent_again}.png.
TEST_F(ProgramVessel, TheComposerSentToFromTheWorkspaceShowsAboveItAndTheNextStepDoesNotRaiseIt) {
  CtAngioPhantom phantom(5.0f, 17, true);
  OpenVesselAnalysis(
      kxtest::CtAngioSlices(*phantom.vol, CtAngioPhantom::kNx, CtAngioPhantom::kNy, CtAngioPhantom::kNz));
  if (HasFailure() || IsSkipped()) return;
  const unsigned long workspace = [&] {
    for (unsigned long w : x->WindowsOf(program->Pid()))
      if (w != frame) return w;
    return 0ul;
  }();
  ASSERT_NE(workspace, 0ul);
  const Blob first = BrightBlobs(screen, Main1()).front();
  ClickAt(first.x, first.y);
  ASSERT_NO_FATAL_FAILURE(Wheel(40, 4));
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return !BrightBlobs(s, Main1()).empty(); }, Views(), 60))
      << "no tube 40 mm further up";
  const Blob second = BrightBlobs(screen, Main1()).front();
  ClickAt(second.x, second.y);
  const QImage before = x->Screen();

  // F1 over the main window: the composer shows, above the workspace.
  const QRect m = Main1();
  x->MoveTo(m.center().x(), m.center().y());
  Pause(200);
  x->Key("F1");
  unsigned long composer = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (unsigned long w : x->WindowsOf(program->Pid()))
          if (w != frame && w != workspace && x->Geometry(w)[2] > 400) composer = w;
        return composer != 0;
      },
      60))
      << "F1 in the workspace showed no composer";
  const std::vector<int> c = x->Geometry(composer);
  // The right part of its title bar (no text there, left of the close button).
  const QRect caption(c[0] + c[2] - 170, c[1] + 6, 100, 10);
  const QRect shown(c[0], c[1], c[2], c[3]);
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return s.copy(caption) != before.copy(caption); }, shown, 60,
                           "koltoxu_program_vessel_composer_sent.png"))
      << "the composer does not show above the workspace";
  const QImage onTop = screen.copy(caption);

  // The next step: the workspace's views over the composer, none of its title bar showing.
  ASSERT_TRUE(Analyse()) << "the analysis step did not come\n" << ErrorOutput();
  Save(screen, "koltoxu_program_vessel_composer_after_step.png");
  EXPECT_TRUE(screen.copy(caption) != onTop) << "the step change raised the composer over the workspace's views";
  const QRect overlap = Sectional() & shown;
  ASSERT_FALSE(overlap.isEmpty());
  EXPECT_GT(NonBlackShare(screen, overlap.left(), overlap.top(), overlap.right(), overlap.bottom()), 0.0);
  const std::vector<unsigned long> windows = x->WindowsOf(program->Pid());
  EXPECT_NE(std::find(windows.begin(), windows.end(), composer), windows.end()) << "the composer is still open, below";

  // Sent to again (F1 over the analysis step's main window), it is on top once more.
  const QRect m2 = Main2();
  x->MoveTo(m2.right() - 20, m2.center().y());
  Pause(200);
  x->Key("F1");
  EXPECT_TRUE(ShowsSettled([&](const QImage& s) { return s.copy(caption) == onTop; }, shown, 60,
                           "koltoxu_program_vessel_composer_sent_again.png"))
      << "the second send did not bring the composer back on top";
  Close();
}

// The bifurcation by the real mouse: the trunk's disc clicked in the axial main window, the
// plane moved 45 mm up by the wheel into the two branches, their two discs clicked: the
// analysis of two vessels sharing the trunk. The main window (the plane through the three
// points) shows the centre line along the trunk and the first branch, within a voxel of
// each tube's middle; the toolbar's iliac switch takes it to the other branch.
TEST_F(ProgramVessel, ThreeClicksFindTheBifurcationAndTheSwitchTakesTheOtherBranch) {
  CtAngioBifurcation phantom;
  OpenVesselAnalysis(kxtest::CtAngioSlices(*phantom.vol, CtAngioBifurcation::kNx, CtAngioBifurcation::kNy,
                                           CtAngioBifurcation::kNz));
  if (HasFailure() || IsSkipped()) return;
  const Blob trunk = BrightBlobs(screen, Main1()).front();
  ClickAt(trunk.x, trunk.y);
  ASSERT_NO_FATAL_FAILURE(Wheel(45, 4));
  std::vector<Blob> branches;
  ASSERT_TRUE(ShowsSettled(
      [&](const QImage& s) {
        branches = BrightBlobs(s, Main1());
        return branches.size() >= 2 && branches[1].n > branches[0].n / 2;
      },
      Views(), 60, "koltoxu_program_vessel_branches_plane.png"))
      << "no two branches 45 mm further up";
  std::sort(branches.begin(), branches.begin() + 2, [](const Blob& a, const Blob& b) { return a.x < b.x; });
  ClickAt(branches[0].x, branches[0].y);
  ClickAt(branches[1].x, branches[1].y);
  Save(x->Screen(), "koltoxu_program_vessel_three_points.png");
  ASSERT_TRUE(Analyse()) << "the analysis step did not come\n" << ErrorOutput();
  Save(screen, "koltoxu_program_vessel_bifurcation.png");

  // The centre line over the Y in the main window: the trunk below, the branches above.
  struct Branch {
    double side = 0;   // mean column of the line over the branches, against the junction's
    double worst = 0;  // largest distance from the tube's middle, millimetres
    int rows = 0;
  };
  const auto measure = [&](const char* png) {
    Branch b;
    const std::vector<Row> rows = CentreLineRows(screen, Main2Lumen());
    EXPECT_GT(rows.size(), 60u) << png << ": no centre line over the Y";
    if (rows.size() < 60) return b;
    // The trunk's rows (the lowest third of the line): its width, 8 mm, gives the scale;
    // its column the junction's.
    std::vector<double> widths, columns;
    for (size_t i = rows.size() * 2 / 3; i < rows.size(); ++i) {
      widths.push_back(rows[i].Width());
      columns.push_back(rows[i].line);
    }
    std::sort(widths.begin(), widths.end());
    std::sort(columns.begin(), columns.end());
    const double pxPerMm = widths[widths.size() / 2] / (2.0 * CtAngioBifurcation::kTrunkRadius);
    const double junctionColumn = columns[columns.size() / 2];
    // Rows away from the ends (3 mm) and from the junction (two trunk radii above and below
    // the rows where the line starts to leave the trunk's column) are checked.
    int junctionRow = rows.back().y;
    for (const Row& r : rows)
      if (std::fabs(r.line - junctionColumn) > 1.5 * pxPerMm)
        junctionRow = std::max(junctionRow == rows.back().y ? 0 : junctionRow, r.y);
    const double skip = 2.0 * CtAngioBifurcation::kTrunkRadius * pxPerMm;
    double side = 0;
    int above = 0;
    for (const Row& r : rows) {
      if (r.y < rows.front().y + 3 * pxPerMm || r.y > rows.back().y - 3 * pxPerMm) continue;
      if (std::fabs(r.y - junctionRow) < skip) continue;
      b.worst = std::max(b.worst, std::fabs(r.line - r.Middle()) / pxPerMm);
      ++b.rows;
      if (r.y < junctionRow) {
        side += r.line - junctionColumn;
        ++above;
      }
    }
    b.side = above ? side / above : 0;
    KxPrintfC(
        "%s: %d rows checked, %.2f px/mm, at most %.2f mm off the tube's middle, branch %.1f px from the trunk\n", png,
        b.rows, pxPerMm, b.worst, b.side);
    return b;
  };
  const Branch first = measure("first branch");
  EXPECT_GT(first.rows, 60);
  EXPECT_LT(first.worst, 1.0);
  EXPECT_GT(std::fabs(first.side), 20.0) << "the line does not go into a branch";

  // The iliac switch (the cell before the stenosis button): the other branch.
  const std::optional<QPoint> stenosis = StenosisButton(screen);
  ASSERT_TRUE(stenosis.has_value()) << "no vessel section on the toolbar";
  ClickAt(stenosis->x() - ButtonPitch(), stenosis->y());
  ASSERT_TRUE(ShowsSettled([&](const QImage& s) { return !CentreLineRows(s, Main2Lumen()).empty(); }, Views(), 60,
                           "koltoxu_program_vessel_other_branch.png"));
  const Branch second = measure("second branch");
  EXPECT_GT(second.rows, 60);
  EXPECT_LT(second.worst, 1.0);
  EXPECT_LT(first.side * second.side, 0.0) << "the switch did not take the other branch";
  Close();
}

}  // namespace
