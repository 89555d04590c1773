// The MPR export engine on the ball phantom: parallel stacks (axial, sagittal, coronal and
// a 30-degree oblique, thin and thick) and a radial fan, rendered through a clone of a
// view's pipeline; every image's geometry (position, directions, spacing, thickness)
// places the ball's section where the ball really is, within half a voxel. The order of
// the planes, the reference images, cancelling and failing, and the states observers see.
#include "Volumes.h"

#include <reslicer/MPR_Export.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_RPL_Stage.h>

#include <foundation/GSubject.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolData.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>

#include <gtest/gtest.h>
#include <QImage>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace {

using mprtest::BallCentre;
using mprtest::kBallRadius;

// The view an export starts from: a main window's pipeline (reslice stage, then the
// output) rendered once on its plane.
struct View {
  std::unique_ptr<TI_VolData> vol = mprtest::Ball();
  std::shared_ptr<MPR_Params> params = std::make_shared<MPR_Params>();
  RPL_Pipeline pipeline;
  MPR_RPL_Stage* stage = new MPR_RPL_Stage(nullptr);
  TI_Raster screen;

  View(TI_3Vec normal, TI_3Vec ref, float thickness, int role = MPR_Role_StackMain,
       Vol_ExportProtocol* protocol = nullptr, float mmpp = 0.8f, std::unique_ptr<TI_VolData> volume = nullptr) {
    if (volume) vol = std::move(volume);
    params->SetRole(role);
    params->SetExportProtocol(protocol);
    *params->GetNormal() = normal;
    *params->GetRefPoint() = ref;
    params->SetZoom1MMPP(mmpp);
    params->SetThickness(thickness);
    stage->SetParams(params);
    stage->SetVolData(vol.get());
    // The element stage of an MPR window, with its element manager.
    auto* ge = new RPL_GE(stage);
    auto gem = std::make_shared<MPR_GE_Manager>();
    gem->SetParams(params);
    gem->SetBox(vol->GetBox());
    gem->SetPixelSize(1.0f, 1.0f);
    ge->SetGEMs(gem, nullptr, nullptr, nullptr);
    auto* blt = new RPL_Blt(ge);
    pipeline.AddAllPreviousStages(blt, nullptr);
    pipeline.SetQuality(1);
    screen.bitsPerPixel = 16;
    screen.isSigned = true;
    screen.width = 200;
    screen.height = 180;
    screen.Allocate();
    pipeline.SetOutputRaster(&screen);
    pipeline.Render(false);
  }

  // An export of this view with the protocol.
  std::unique_ptr<MPR_Export> Export(MPR_ExportProtocol* protocol, float thickness) {
    auto e = std::make_unique<MPR_Export>();
    e->SetPipeline(pipeline.Clone());
    e->SetVolData(vol->Clone());
    e->SetPlaneMatrix(stage->GetPhys2Plane());
    e->SetSliceThickness(thickness);
    e->SetAngular(protocol->IsKindOf("MPR_ExportRadialProtocol"));
    if (e->GetParams()) e->GetParams()->SetExportProtocol(protocol);
    return e;
  }
};

// What one image shows of the ball: the centroid of its section in physical space and
// the section's area.
struct Image {
  bool reference = false;
  int index = 0;
  MPR_ExportImageGeometry g;
  bool found = false;
  TI_3Vec centroid;
  float area = 0.0f;
  std::vector<int> brightAtEdge;  // rows of the brightest value in column 4, away from the ball
  QImage picture;                 // the raster, 0..1000 as black to white
  std::vector<short> pixels;      // the raster, row by row
};

// The rows of the brightest value in the image's column nearest to a physical point.
std::vector<int> BrightRowsAt(const Image& im, TI_3Vec p) {
  const int u = static_cast<int>(std::lround((p - im.g.position) * im.g.rowDirection / im.g.columnSpacing));
  std::vector<int> rows;
  if (u < 0 || u >= im.g.columns) return rows;
  for (int v = 0; v < im.g.rows; ++v)
    if (im.pixels[static_cast<size_t>(v) * static_cast<size_t>(im.g.columns) + static_cast<size_t>(u)] == 1000) rows.push_back(v);
  return rows;
}

// The number of runs of consecutive rows.
int Runs(const std::vector<int>& rows) {
  int runs = 0;
  for (size_t k = 0; k < rows.size(); ++k) runs += k == 0 || rows[k] != rows[k - 1] + 1;
  return runs;
}

struct Collector : MPR_ExportSink {
  std::vector<Image> images;
  std::function<bool(int)> after;  // called with the count so far; false fails the export
  bool TakeImage(bool reference, int index, const TI_Raster& r, const MPR_ExportImageGeometry& g) override {
    Image im;
    im.reference = reference;
    im.index = index;
    im.g = g;
    EXPECT_EQ(r.width, g.columns);
    EXPECT_EQ(r.height, g.rows);
    EXPECT_EQ(r.bitsPerPixel, 16);
    double su = 0, sv = 0;
    long n = 0;
    const int line = r.GetLineBytes() / 2;
    for (int v = 0; v < r.height && r.width > 4; ++v)
      if (static_cast<const short*>(r.data)[v * line + 4] == 1000) im.brightAtEdge.push_back(v);
    for (int v = 0; v < r.height; ++v)
      for (int u = 0; u < r.width; ++u) im.pixels.push_back(static_cast<const short*>(r.data)[v * line + u]);
    im.picture = QImage(r.width, r.height, QImage::Format_Grayscale8);
    for (int v = 0; v < r.height; ++v)
      for (int u = 0; u < r.width; ++u)
        im.picture.scanLine(v)[u] =
            static_cast<uchar>(std::clamp(static_cast<const short*>(r.data)[v * line + u] * 255 / 1000, 0, 255));
    // Rows crossed by a drawn line (bright at the image's edge) are left out of the ball.
    std::vector<bool> drawn(static_cast<size_t>(r.height), false);
    for (int v : im.brightAtEdge) drawn[static_cast<size_t>(v)] = true;
    for (int v = 0; v < r.height; ++v)
      for (int u = 0; u < r.width; ++u)
        if (!drawn[static_cast<size_t>(v)] && static_cast<const short*>(r.data)[v * line + u] >= 500) {
          su += u;
          sv += v;
          ++n;
        }
    if (n > 0) {
      const float u = static_cast<float>(su / n), v = static_cast<float>(sv / n);
      im.found = true;
      im.centroid = g.position + g.rowDirection * (u * g.columnSpacing) + g.columnDirection * (v * g.rowSpacing);
      im.area = static_cast<float>(n) * g.columnSpacing * g.rowSpacing;
    }
    images.push_back(im);
    return after ? after(static_cast<int>(images.size())) : true;
  }
};

// The centre of the ball's section by the image's plane, and the plane's distance to the
// ball's centre.
TI_3Vec SectionCentre(const MPR_ExportImageGeometry& g, float* distance) {
  const TI_3Vec c = BallCentre();
  *distance = (c - g.position) * g.normal;
  return c - g.normal * *distance;
}

float Length(TI_3Vec v) { return std::sqrt(v * v); }

// Every image with a real section of the ball shows it where the geometry says.
void ExpectBallPlaced(const std::vector<Image>& images, bool thin, int least = 3, bool sized = true) {
  int checked = 0;
  for (const Image& im : images) {
    SCOPED_TRACE("image " + std::to_string(im.index) + (im.reference ? " (reference)" : ""));
    EXPECT_NEAR(Length(im.g.rowDirection), 1.0f, 1e-4);
    EXPECT_NEAR(im.g.rowDirection * im.g.columnDirection, 0.0f, 1e-4);
    float d = 0.0f;
    const TI_3Vec want = SectionCentre(im.g, &d);
    const float r2 = kBallRadius * kBallRadius - d * d;
    if (!thin || r2 < 36.0f) continue;  // sections smaller than 6 mm in radius are too coarse
    ASSERT_TRUE(im.found);
    // Half a voxel (the ball's voxels are 1 x 1 x 2 mm).
    EXPECT_LT(Length(im.centroid - want), 0.5f) << "centroid off by " << Length(im.centroid - want);
    // The section's size tells the plane's depth: its radius is that of a plane within half
    // a voxel (1 mm, half the thickest voxel side) of the plane the geometry gives, give
    // or take half a voxel in the plane.
    ++checked;
    if (!sized) continue;
    const float rEst = std::sqrt(im.area / 3.14159265f), ad = std::fabs(d);
    const float rMin = std::sqrt(std::max(0.0f, kBallRadius * kBallRadius - (ad + 1.0f) * (ad + 1.0f))) - 0.5f;
    const float rMax = std::sqrt(kBallRadius * kBallRadius - std::max(0.0f, ad - 1.0f) * std::max(0.0f, ad - 1.0f)) + 0.5f;
    EXPECT_GE(rEst, rMin) << "area " << im.area << " at " << d << " mm from the centre";
    EXPECT_LE(rEst, rMax) << "area " << im.area << " at " << d << " mm from the centre";
  }
  if (thin) {
    EXPECT_GE(checked, least);
  }
}

}  // namespace

TEST(MprExport, ParallelStacksPlaceTheBall) {
  const float c30 = std::cos(3.14159265f / 6.0f), s30 = std::sin(3.14159265f / 6.0f);
  struct Case {
    const char* name;
    TI_3Vec normal;
    float thickness;
    int algorithm;
  };
  const Case cases[] = {
      {"axial thin", {0, 0, 1}, 0.0f, 0},
      {"sagittal thin", {-1, 0, 0}, 0.0f, 0},
      {"coronal thin", {0, 1, 0}, 0.0f, 0},
      {"oblique 30 thin", {0, s30, c30}, 0.0f, 0},
      {"axial thick average", {0, 0, 1}, 4.0f, 0},
      {"oblique 30 thick MIP", {0, s30, c30}, 6.0f, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The reference point beside the ball so that the stack crosses it off centre.
    View view(c.normal, BallCentre() + TI_3Vec(-6.0f, 4.0f, 3.0f), c.thickness);
    MPR_ExportParallelProtocol protocol;
    protocol.SetProjectionMode(c.algorithm);
    protocol.Init(36.0f, true, 0.0f, 13);  // -18 to +18 mm in 3 mm steps
    auto e = view.Export(&protocol, c.thickness);
    Collector sink;
    e->Run(sink);
    ASSERT_EQ(e->GetOutcome(), MPR_ExportOutcome::Completed);
    ASSERT_EQ(sink.images.size(), 13u);
    // Image 0 lies at +18 mm along the main normal, the last at -18 (the rake's side).
    const TI_3Vec ref = *view.params->GetRefPoint();
    for (const Image& im : sink.images) {
      const float along = (im.g.position - ref) * c.normal;
      EXPECT_NEAR(along, 18.0f - 3.0f * static_cast<float>(im.index), 0.01f) << im.index;
      EXPECT_NEAR(std::fabs(im.g.normal * c.normal), 1.0f, 1e-4);
      EXPECT_FLOAT_EQ(im.g.sliceThickness, c.thickness > 0.0f ? c.thickness : 2.0f) << "thin: the 2 mm slices";
      // The volume's finest spacing, columns and rows in fours.
      EXPECT_NEAR(im.g.columnSpacing, 1.0f, 1e-4);
      EXPECT_NEAR(im.g.rowSpacing, 1.0f, 1e-4);
      EXPECT_EQ(im.g.columns % 4, 0);
      EXPECT_EQ(im.g.rows % 4, 0);
    }
    ExpectBallPlaced(sink.images, c.thickness == 0.0f);
    if (c.thickness > 0.0f) {
      // A thick slab still centres the ball where the plane crosses it.
      for (const Image& im : sink.images) {
        float d = 0.0f;
        const TI_3Vec want = SectionCentre(im.g, &d);
        if (std::fabs(d) > 8.0f || !im.found) continue;
        EXPECT_LT(Length(im.centroid - want), 0.5f) << im.index;
      }
    }
  }
}

// The ball's section on the screen of a view, in square millimetres.
float ScreenArea(View& v) {
  long n = 0;
  const int line = v.screen.GetLineBytes() / 2;
  for (int j = 0; j < v.screen.height; ++j)
    for (int i = 0; i < v.screen.width; ++i) n += static_cast<const short*>(v.screen.data)[j * line + i] >= 500;
  return static_cast<float>(n) * 0.8f * 0.8f;
}

TEST(MprExport, StackWindowsPreviewTheExportedEnds) {
  // From 12 mm above the ball's centre to 6 mm below it, seen from 3 mm above it.
  MPR_ExportParallelProtocol parallel;
  parallel.SetMesureExtremValues(-9.0f, 9.0f);
  parallel.SetNbSlices(7);
  const TI_3Vec ref = BallCentre() + TI_3Vec(0.0f, 0.0f, 3.0f);
  View main(TI_3Vec(0, 0, 1), ref, 0.0f, MPR_Role_StackMain, &parallel);
  auto e = main.Export(&parallel, 0.0f);
  Collector sink;
  e->Run(sink);
  ASSERT_EQ(sink.images.size(), 7u);
  View first(TI_3Vec(0, 0, 1), ref, 0.0f, MPR_Role_StackFirst, &parallel);
  View last(TI_3Vec(0, 0, 1), ref, 0.0f, MPR_Role_StackLast, &parallel);
  EXPECT_NEAR(ScreenArea(first), sink.images.front().area, 40.0f);  // other pixel grids
  EXPECT_NEAR(ScreenArea(last), sink.images.back().area, 40.0f);
  EXPECT_LT(sink.images.front().area, sink.images.back().area - 100.0f);
  // The radial ends show the fan's first and last planes through the reference point.
  MPR_ExportRadialProtocol radial;
  radial.SetMesureExtremValues(-30.0f, 60.0f);
  View fanFirst(TI_3Vec(0, 0, 1), ref, 0.0f, MPR_Role_StackFirst, &radial);
  View fanLast(TI_3Vec(0, 0, 1), ref, 0.0f, MPR_Role_StackLast, &radial);
  for (View* v : {&fanFirst, &fanLast}) {
    const TI_Mat toPhys = v->stage->GetPhys2Plane().Inv();
    const TI_3Vec n(toPhys.m[8], toPhys.m[9], toPhys.m[10]);
    EXPECT_NEAR(n.z, 0.0f, 1e-4) << "the plane contains the view normal";
    // The plane passes through the ball's centre line: its section is a great circle.
    EXPECT_NEAR(ScreenArea(*v), 3.14159265f * (kBallRadius * kBallRadius - 9.0f), 40.0f);
  }
  const TI_Mat a = fanFirst.stage->GetPhys2Plane().Inv(), b = fanLast.stage->GetPhys2Plane().Inv();
  const float cosTurn = std::fabs(a.m[8] * b.m[8] + a.m[9] * b.m[9]);
  EXPECT_NEAR(std::acos(std::min(1.0f, cosTurn)) * 180.0f / 3.14159265f, 90.0f, 0.1f);
}

TEST(MprExport, RadialFanTurnsAboutTheViewNormalThroughTheReferencePoint) {
  const TI_3Vec ref = BallCentre() + TI_3Vec(3.0f, -2.0f, 0.0f);
  View view(TI_3Vec(0, 0, 1), ref, 0.0f);
  MPR_ExportRadialProtocol protocol;
  protocol.Init(180.0f, true, 0.0f, 7);  // -90 to +90 degrees in 30-degree steps
  auto e = view.Export(&protocol, 0.0f);
  Collector sink;
  e->Run(sink);
  ASSERT_EQ(e->GetOutcome(), MPR_ExportOutcome::Completed);
  ASSERT_EQ(sink.images.size(), 7u);
  TI_3Vec first;
  for (const Image& im : sink.images) {
    SCOPED_TRACE(im.index);
    // Every plane contains the axis: the reference point and the view normal lie in it.
    EXPECT_NEAR((ref - im.g.position) * im.g.normal, 0.0f, 1e-3);
    EXPECT_NEAR(im.g.normal.z, 0.0f, 1e-4);
    if (im.index == 0) first = im.g.normal;
    // Turned by 30 degrees an image.
    const float turn = std::acos(std::min(1.0f, std::fabs(first * im.g.normal))) * 180.0f / 3.14159265f;
    const float want = std::fmod(30.0f * static_cast<float>(im.index), 180.0f);
    EXPECT_NEAR(turn, want > 90.0f ? 180.0f - want : want, 0.05f);
  }
  ExpectBallPlaced(sink.images, true);
}

TEST(MprExport, ReferenceImagesComeFirstAndShowTheBall) {
  View view(TI_3Vec(0, 0, 1), BallCentre(), 0.0f);
  MPR_ExportParallelProtocol protocol;
  protocol.Init(20.0f, true, 0.0f, 3);  // 10 mm apart: every slice line is drawn
  auto e = view.Export(&protocol, 0.0f);
  e->SetAddRefImages(true);
  Collector sink;
  e->Run(sink);
  ASSERT_EQ(e->GetOutcome(), MPR_ExportOutcome::Completed);
  ASSERT_EQ(sink.images.size(), 5u);
  EXPECT_TRUE(sink.images[0].reference);
  EXPECT_TRUE(sink.images[1].reference);
  EXPECT_FALSE(sink.images[2].reference);
  // Across the view's first and second axes through the reference point: the ball's
  // greatest section, and the whole volume in view.
  EXPECT_NEAR(std::fabs(sink.images[0].g.normal.x), 1.0f, 1e-4);
  EXPECT_NEAR(std::fabs(sink.images[1].g.normal.y), 1.0f, 1e-4);
  // (Their rake lines cover a few rows: the ball's size is not measured on them.)
  ExpectBallPlaced({sink.images[0], sink.images[1]}, true, 2, false);
  // Both reference images (across the view's first and second axes) show the rake: the
  // three slice lines across the image, in the volume's brightest value, also where the
  // ball is not; the series images carry no such line there.
  EXPECT_GE(Runs(sink.images[0].brightAtEdge), 3) << "rake lines in reference image 0";
  EXPECT_GE(Runs(sink.images[1].brightAtEdge), 3) << "rake lines in reference image 1";
  sink.images[1].picture.save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/reslicer_export_reference_1.png"));
  for (int k : {0, 2})
    sink.images[static_cast<size_t>(k)].picture.save(
        QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/reslicer_export_" + (k ? "series_0" : "reference_0") + ".png"));
  for (int k = 2; k < 5; ++k) EXPECT_EQ(Runs(sink.images[k].brightAtEdge), 0) << "series image " << k;
  // The series keeps its own grid after the reference images.
  EXPECT_EQ(sink.images[2].g.columns, sink.images[4].g.columns);
  EXPECT_EQ(sink.images[2].g.rows, sink.images[4].g.rows);
  ExpectBallPlaced({sink.images.begin() + 2, sink.images.end()}, true, 3);
  EXPECT_EQ(e->GetImagesDone(), 5);
  EXPECT_EQ(e->GetImagesTotal(), 5);
}

// The radial series' reference image lies in the view's plane and shows the fan: its
// planes as lines through the reference point in the volume's brightest value, so a circle
// about the reference point crosses two lines a plane; the series images carry none.
TEST(MprExport, RadialReferenceImageShowsTheFan) {
  View view(TI_3Vec(0, 0, 1), BallCentre(), 0.0f);
  MPR_ExportRadialProtocol protocol;
  protocol.Init(120.0f, true, 0.0f, 5);  // -60 to +60 degrees, 30 degrees apart
  auto e = view.Export(&protocol, 0.0f);
  e->SetAddRefImages(true);
  Collector sink;
  e->Run(sink);
  ASSERT_EQ(e->GetOutcome(), MPR_ExportOutcome::Completed);
  ASSERT_EQ(sink.images.size(), 6u);
  const Image& ref = sink.images[0];
  ASSERT_TRUE(ref.reference);
  EXPECT_NEAR(std::fabs(ref.g.normal.z), 1.0f, 1e-4);  // the view's plane
  ref.picture.save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/reslicer_export_radial_reference.png"));
  // Bright runs along a circle of 30 mm about the reference point (outside the ball).
  auto crossings = [](const Image& im) {
    float d = 0.0f;
    const TI_3Vec c = SectionCentre(im.g, &d);
    const float u0 = (c - im.g.position) * im.g.rowDirection / im.g.columnSpacing;
    const float v0 = (c - im.g.position) * im.g.columnDirection / im.g.rowSpacing;
    int runs = 0;
    bool inside = false, first = false;
    for (int k = 0; k < 3600; ++k) {
      const float a = static_cast<float>(k) * 3.14159265f / 1800.0f;
      const int u = static_cast<int>(std::lround(u0 + 30.0f / im.g.columnSpacing * std::cos(a)));
      const int v = static_cast<int>(std::lround(v0 + 30.0f / im.g.rowSpacing * std::sin(a)));
      bool bright = false;
      for (int du = -1; du <= 1 && !bright; ++du)
        for (int dv = -1; dv <= 1 && !bright; ++dv) {
          const int x = u + du, y = v + dv;
          if (x >= 0 && y >= 0 && x < im.g.columns && y < im.g.rows)
            bright = im.pixels[static_cast<size_t>(y) * static_cast<size_t>(im.g.columns) + static_cast<size_t>(x)] == 1000;
        }
      if (k == 0) first = bright;
      if (bright && !inside) ++runs;
      inside = bright;
    }
    if (first && inside && runs > 0) --runs;  // a run across the start counts once
    return runs;
  };
  EXPECT_GE(crossings(ref), 10) << "five planes, two arms each";
  for (size_t k = 1; k < sink.images.size(); ++k) EXPECT_EQ(crossings(sink.images[k]), 0) << "series image " << k;
}

TEST(MprExport, ReferenceLinesStayWithinTheViewOfTheExport) {
  // A view 60 x 54 mm about the ball (0.3 mm a pixel): the reference image shows the whole
  // volume (96 mm across), the rake only where the view, so the series, is.
  View view(TI_3Vec(0, 0, 1), BallCentre(), 0.0f, MPR_Role_StackMain, nullptr, 0.3f);
  MPR_ExportParallelProtocol protocol;
  protocol.Init(20.0f, true, 0.0f, 3);
  auto e = view.Export(&protocol, 0.0f);
  e->SetAddRefImages(true);
  Collector sink;
  e->Run(sink);
  ASSERT_EQ(e->GetOutcome(), MPR_ExportOutcome::Completed);
  ASSERT_GE(sink.images.size(), 2u);
  const Image& ref = sink.images[0];
  ASSERT_TRUE(ref.reference);
  EXPECT_GE(ref.g.columns * ref.g.columnSpacing, 95.0f) << "the whole volume";
  // Inside the view (20 mm beside the ball's centre, outside the ball): three lines.
  EXPECT_EQ(Runs(BrightRowsAt(ref, BallCentre() + TI_3Vec(0.0f, 20.0f, 0.0f))), 3);
  EXPECT_EQ(Runs(BrightRowsAt(ref, BallCentre() + TI_3Vec(0.0f, -20.0f, 0.0f))), 3);
  // Beyond the view's edges (30 mm away; the view reaches 27): none.
  EXPECT_EQ(Runs(BrightRowsAt(ref, BallCentre() + TI_3Vec(0.0f, 32.0f, 0.0f))), 0);
  EXPECT_EQ(Runs(BrightRowsAt(ref, BallCentre() + TI_3Vec(0.0f, -32.0f, 0.0f))), 0);
  sink.images[0].picture.save(QString::fromStdString(std::string(KX_BINARY_DIR) + "/test-output/reslicer_export_reference_clipped.png"));
}

// The export is framed from the view as the user sees it, on an oblique, tilted, reverse-
// ordered acquisition of unequal voxel sides: each extent of the view (or of the volume's
// section within it) gives trunc(L / s + 1) pixels of the finest spacing s raised to a
// multiple of 4; a parallel image is centred on the view, a radial one on the reference point.
TEST(MprExport, TheImagesAreFramedAsTheViewShowsIt) {
  struct Case {
    const char* name;
    TI_3Vec spacing;
    float mmpp;  // of the 200 x 180 view
    bool radial;
    int columns, rows;
  };
  const Case cases[] = {
      // A view 300 mm wide over voxels of 0.7 mm: 429 raised to 432 columns (302.4 mm).
      {"radial, 300 mm over 0.7 mm", {0.7f, 0.9f, 1.25f}, 1.5f, true, 432, 388},
      {"radial, 206.4 mm over 0.78 mm", {0.78f, 0.78f, 1.25f}, 1.032f, true, 268, 240},
      {"parallel zoomed to 82.55 mm over 0.78 mm", {0.78f, 0.78f, 1.25f}, 0.41275f, false, 108, 96},
  };
  const float c30 = std::cos(3.14159265f / 6.0f), s30 = std::sin(3.14159265f / 6.0f);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const TI_3Vec normal = c.radial ? TI_3Vec(0, 0, 1) : TI_3Vec(0, s30, c30);
    const TI_3Vec ref = BallCentre() + TI_3Vec(2.0f, -1.5f, 0.5f);
    View view(normal, ref, 0.0f, MPR_Role_StackMain, nullptr, c.mmpp,
              mprtest::ObliqueBall(c.spacing.x, c.spacing.y, c.spacing.z));
    MPR_ExportParallelProtocol parallel;
    parallel.Init(12.0f, true, 0.0f, 5);  // -6 to +6 mm, 3 mm apart
    MPR_ExportRadialProtocol radial;
    radial.Init(180.0f, true, 0.0f, 7);  // -90 to +90 degrees
    MPR_ExportProtocol* protocol = c.radial ? static_cast<MPR_ExportProtocol*>(&radial) : &parallel;
    auto e = view.Export(protocol, 0.0f);
    Collector sink;
    e->Run(sink);
    ASSERT_EQ(e->GetOutcome(), MPR_ExportOutcome::Completed);
    ASSERT_EQ(sink.images.size(), static_cast<size_t>(protocol->GetNbSlices()));
    const float s = std::min(c.spacing.x, c.spacing.y);
    // The view's centre on its plane, in patient space.
    const TI_Box viewBox = view.stage->GetViewBox();
    EXPECT_EQ(viewBox.GetX(), 200);
    const TI_Mat toPhys = view.stage->GetPhys2Plane().Inv();
    const TI_3Vec a = TI_3Vec(viewBox.GetVertex(0).x, viewBox.GetVertex(0).y, 0.0f) * toPhys;
    const TI_3Vec viewCentre = a + TI_3Vec(toPhys.m[0], toPhys.m[1], toPhys.m[2]) * (100.0f * c.mmpp) +
                               TI_3Vec(toPhys.m[4], toPhys.m[5], toPhys.m[6]) * (90.0f * c.mmpp);
    for (const Image& im : sink.images) {
      SCOPED_TRACE(im.index);
      EXPECT_EQ(im.g.columns, c.columns);
      EXPECT_EQ(im.g.rows, c.rows);
      EXPECT_NEAR(im.g.columnSpacing, s, 1e-4);
      EXPECT_NEAR(im.g.rowSpacing, s, 1e-4);
      // The image's centre (between its middle pixels).
      const TI_3Vec centre = im.g.position + im.g.rowDirection * ((0.5f * im.g.columns - 0.5f) * s) +
                             im.g.columnDirection * ((0.5f * im.g.rows - 0.5f) * s);
      if (c.radial) {
        // Every plane turns about the line through the reference point along the view normal.
        const TI_3Vec off = centre - ref;
        EXPECT_LT(Length(off - normal * (off * normal)), 0.01f) << "centred on the reference point";
      } else {
        // In the view's plane moved along its normal: centred on the view.
        const TI_3Vec off = centre - viewCentre;
        EXPECT_LT(Length(off - normal * (off * normal)), 0.01f) << "off the view's centre by " << Length(off - normal * (off * normal));
      }
    }
    ExpectBallPlaced(sink.images, true, c.radial ? 3 : 4);
  }
}

namespace {

struct StateLog : FWK::GObserver {
  std::mutex lock;
  std::vector<int> states;
  void Update(FWK::GSubject* s) override {
    std::lock_guard<std::mutex> g(lock);
    states.push_back(static_cast<MPR_Export*>(static_cast<Dsp_Exporter*>(s))->GetState());
  }
};

}  // namespace

TEST(MprExport, CancelStopsAWorkerAndFailuresAreNotReportedAsDone) {
  View view(TI_3Vec(0, 0, 1), BallCentre(), 0.0f);
  MPR_ExportParallelProtocol protocol;
  protocol.Init(60.0f, true, 0.0f, 30);
  {
    auto e = view.Export(&protocol, 0.0f);
    EXPECT_TRUE(Dsp_Exporter::IsCurrentlyExporting());
    StateLog log;
    e->Attach(&log);
    Collector sink;
    MPR_Export* engine = e.get();
    sink.after = [engine](int n) {
      if (n == 3) engine->Cancel();
      return true;
    };
    ASSERT_TRUE(e->Start(sink));
    EXPECT_FALSE(e->Start(sink)) << "one generation at a time";
    e->Wait();
    EXPECT_EQ(e->GetOutcome(), MPR_ExportOutcome::Cancelled);
    EXPECT_EQ(sink.images.size(), 3u);
    EXPECT_EQ(e->GetImagesDone(), 3);
    EXPECT_EQ(e->GetState(), ExportState_Finished);
    EXPECT_EQ(log.states, (std::vector<int>{ExportState_Started, ExportState_Finished}));
    e->Detach(&log);
  }
  EXPECT_FALSE(Dsp_Exporter::IsCurrentlyExporting());
  // A sink that cannot take an image fails the export there.
  {
    auto e = view.Export(&protocol, 0.0f);
    Collector sink;
    sink.after = [](int n) { return n < 2; };
    e->Run(sink);
    EXPECT_EQ(e->GetOutcome(), MPR_ExportOutcome::Failed);
    EXPECT_EQ(sink.images.size(), 2u);
  }
  // A stack that misses the volume (the reference point 200 mm above it) makes nothing.
  {
    View far(TI_3Vec(0, 0, 1), TI_3Vec(0, 0, 300), 0.0f);
    auto e = far.Export(&protocol, 0.0f);
    Collector sink;
    e->Run(sink);
    EXPECT_EQ(e->GetOutcome(), MPR_ExportOutcome::Failed);
    EXPECT_TRUE(sink.images.empty());
  }
  // An export deleted while its worker runs stops it first.
  {
    auto e = view.Export(&protocol, 0.0f);
    Collector sink;
    ASSERT_TRUE(e->Start(sink));
    e.reset();
    EXPECT_LE(sink.images.size(), 30u);
  }
}
