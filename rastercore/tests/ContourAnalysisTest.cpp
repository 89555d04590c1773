// 2D contour analysis (vessel walls, left ventricle), circle and breast-rectangle
// finding, and rigid registration, on synthetic images and volumes.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <memory>
#include <vector>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_CircleFinding.h>
#include <rastercore/TI_FastRegistration.h>
#include <rastercore/TI_LeftVentricle.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VesselWalls.h>
#include <rastercore/TI_VolData.h>
#include "VesselImageFixture.h"
#include <testsupport/Diagnostics.h>

namespace {

// A wall-tracing block on the synthetic angiogram, with its six lists.
struct Walls {
  SyntheticVessel img;
  TI_List walls[2], disks[2], landmarks[2];
  unsigned ends[4];
  TI_DijkstraParams p;

  Walls(unsigned x1, unsigned x2) {
    ends[0] = x1;
    ends[1] = static_cast<unsigned>(std::lround(SyntheticVessel::Centre(x1)));
    ends[2] = x2;
    ends[3] = static_cast<unsigned>(std::lround(SyntheticVessel::Centre(x2)));
    p.endPoints = ends;
    p.image = img.pixels.data();
    p.width = SyntheticVessel::kWidth;
    p.height = SyntheticVessel::kHeight;
    p.depth = 8;
    for (int w = 0; w < 2; ++w) {
      p.walls[w] = &walls[w];
      p.exclusionDisks[w] = &disks[w];
      p.landmarks[w] = &landmarks[w];
    }
  }
};

TI_List Closed(int n, std::function<std::pair<int, int>(int)> f) {
  TI_List l;
  for (int i = 0; i < n; ++i) {
    const auto p = f(i);
    l.EndAdd(static_cast<short>(p.first));
    l.EndAdd(static_cast<short>(p.second));
  }
  return l;
}

TI_List Circle(int n, double cx, double cy, double r, double from, double to) {
  return Closed(n, [=](int i) {
    const double a = from + (to - from) * i / (n - 1);
    return std::make_pair(static_cast<int>(std::lround(cx + r * std::cos(a))), static_cast<int>(std::lround(cy + r * std::sin(a))));
  });
}

}  // namespace

TEST(VesselWalls, TracesBothWallsOfASyntheticVessel) {
  Walls w(40, 200);
  ASSERT_TRUE(TI_VesselContours(&w.p));
  for (int k = 0; k < 2; ++k) {
    const TI_List& wall = w.walls[k];
    ASSERT_GT(wall.VertexCount(), 100) << k;
    int onSide = 0;
    for (int i = 0; i < wall.VertexCount(); ++i) {
      const double a = SyntheticVessel::Across(wall.X(i) + 0.5, wall.Y(i) + 0.5);
      // Wall 0 above the vessel (rows grow downwards), wall 1 below, each at the edge.
      if ((k == 0 ? -a : a) > 4.0 && (k == 0 ? -a : a) < 8.5) ++onSide;
    }
    EXPECT_GT(onSide, wall.VertexCount() * 95 / 100) << k;
    EXPECT_GT(w.p.wallCost[k], 0.0f);
    // Landmarks are the wall's ends; both walls run left to right.
    ASSERT_EQ(w.landmarks[k].VertexCount(), 2);
    EXPECT_EQ(w.landmarks[k].X(0), wall.X(0));
    EXPECT_EQ(w.landmarks[k].X(1), wall.X(wall.VertexCount() - 1));
    EXPECT_LT(wall.X(0), wall.X(wall.VertexCount() - 1));
  }
  // An exclude click near a landmark is ignored; elsewhere it adds three disks of radius
  // 2 (walls 12 pixels apart) and recomputes that wall.
  short nearLandmark[2] = {static_cast<short>(w.landmarks[0].X(0) + 3), w.landmarks[0].Y(0)};
  TI_VesselExcludePos(&w.p, nearLandmark);
  EXPECT_EQ(w.disks[0].GetLen(), 0);
  const int mid = w.walls[0].VertexCount() / 2;
  short click[2] = {w.walls[0].X(mid), static_cast<short>(w.walls[0].Y(mid) - 1)};
  TI_VesselExcludePos(&w.p, click);
  ASSERT_EQ(w.disks[0].GetLen(), 9);
  EXPECT_GE(w.disks[0].GetFirst()[2], 1);  // walls about 12 pixels apart: radius 1 or 2
  EXPECT_LE(w.disks[0].GetFirst()[2], 2);
  EXPECT_GT(w.walls[0].VertexCount(), 0);
  // An include click near wall 1 becomes its second landmark and the wall passes it.
  const int m1 = w.walls[1].VertexCount() / 2;
  short inc[2] = {w.walls[1].X(m1), static_cast<short>(w.walls[1].Y(m1) + 1)};
  TI_VesselIncludePos(&w.p, inc);
  ASSERT_EQ(w.landmarks[1].VertexCount(), 3);
  EXPECT_EQ(w.landmarks[1].X(1), inc[0]);
  EXPECT_EQ(w.landmarks[1].Y(1), inc[1]);
  short at[2] = {inc[0], inc[1]};
  EXPECT_LE(w.walls[1].FindNearestVertex(2, at, nullptr), 2);
}

TEST(VesselWalls, EndPointRules) {
  {
    // Clicked right to left: exchanged in the caller's block first.
    Walls w(200, 40);
    ASSERT_TRUE(TI_VesselContours(&w.p));
    EXPECT_EQ(w.ends[0], 40u);
    EXPECT_EQ(w.ends[2], 200u);
  }
  {
    Walls w(40, 50);  // 10 pixels apart on one row: too close
    w.ends[1] = w.ends[3] = 70;
    EXPECT_FALSE(TI_VesselContours(&w.p));
  }
  {
    Walls w(0, 0);
    w.ends[0] = 0;
    w.ends[1] = 0;
    w.ends[2] = SyntheticVessel::kWidth - 1;
    w.ends[3] = SyntheticVessel::kHeight - 1;
    TI_VesselContours(&w.p);
    EXPECT_EQ(w.ends[0], 1u);
    EXPECT_EQ(w.ends[1], 1u);
    EXPECT_EQ(w.ends[2], static_cast<unsigned>(SyntheticVessel::kWidth - 2));
    EXPECT_EQ(w.ends[3], static_cast<unsigned>(SyntheticVessel::kHeight - 2));
    w.ends[2] = SyntheticVessel::kWidth;
    EXPECT_FALSE(TI_VesselContours(&w.p));
  }
  // Include and exclude on empty walls do nothing.
  Walls w(40, 200);
  short pos[2] = {100, 70};
  TI_VesselIncludePos(&w.p, pos);
  TI_VesselExcludePos(&w.p, pos);
  EXPECT_EQ(w.landmarks[0].GetLen() + w.disks[0].GetLen(), 0);
}

TEST(LeftVentricle, VolumeZonesAndMovement) {
  // A circle open at the base: the disk method gives the sphere's volume.
  const TI_List sphere = Circle(400, 200, 200, 60, 0.01, 2 * M_PI - 0.01);
  TI_List s(sphere);
  const float v = TI_LVVolume(&s);
  EXPECT_NEAR(v, 4.0 / 3.0 * M_PI * 60 * 60 * 60, 0.03 * 4.0 / 3.0 * M_PI * 60 * 60 * 60);
  TI_List one = Closed(1, [](int) { return std::make_pair(3, 4); });
  EXPECT_EQ(TI_LVVolume(&one), 0.0f);

  TI_List vee = Closed(100, [](int i) { return std::make_pair(i, 50 - std::abs(i - 50)); });
  TI_List marks;
  TI_InterpretLVZones(&vee, &marks);
  ASSERT_EQ(marks.GetLen(), 15);
  const int idx[5] = {10, 30, 50, 70, 90};
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(marks.GetFirst()[3 * k], idx[k] * 10);
    EXPECT_EQ(marks.GetFirst()[3 * k + 1], vee.X(idx[k]));
    EXPECT_EQ(marks.GetFirst()[3 * k + 2], vee.Y(idx[k]));
  }

  TI_List outer = Circle(200, 200, 200, 60, 0.0, 2 * M_PI), inner = Circle(160, 200, 200, 45, 0.0, 2 * M_PI);
  TI_List p1, p2, areas;
  EXPECT_TRUE(TI_LVMovementRadial(&outer, &inner, 50, &p1, &p2, &areas));
  ASSERT_EQ(p1.VertexCount(), 50);
  ASSERT_EQ(p2.VertexCount(), 50);
  ASSERT_EQ(areas.GetLen(), 50);
  EXPECT_EQ(areas.GetFirst()[49], 0);
  long sum = 0;
  for (int i = 0; i < 49; ++i) {
    EXPECT_GT(areas.GetFirst()[i] * areas.GetFirst()[0], 0) << i;
    sum += areas.GetFirst()[i];
  }
  // Twice the swept ring area, less the last stretch.
  EXPECT_NEAR(std::abs(sum), 2.0 * M_PI * (60 * 60 - 45 * 45) * 49 / 50, 0.05 * 2.0 * M_PI * (60 * 60 - 45 * 45));
}

TEST(LeftVentricle, SortPlacesTheClickedPoint) {
  TI_Spline s;
  for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) s.AddVertex(x, 0.0f, 0.0f);
  s.Update();
  s.AddVertex(15.0f, 0.2f, 0.0f);  // on the curve, between the second and third points
  TI_LVSort(&s);
  ASSERT_EQ(s.GetNVertices(), 5);
  EXPECT_FLOAT_EQ(s.GetVertex(2)[0], 15.0f);
  EXPECT_FLOAT_EQ(s.GetVertex(3)[0], 20.0f);
  EXPECT_FLOAT_EQ(s.GetVertex(4)[0], 30.0f);
  TI_Spline t;
  for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) t.AddVertex(x, 0.0f, 0.0f);
  t.Update();
  t.AddVertex(40.0f, 5.0f, 0.0f);  // continues the contour: stays last
  TI_LVSort(&t);
  EXPECT_FLOAT_EQ(t.GetVertex(4)[0], 40.0f);
  // The same click on a spline whose curve was already brought up to date with it: the
  // point is still placed against the contour without it.
  TI_Spline u;
  for (float x : {0.0f, 10.0f, 20.0f, 30.0f}) u.AddVertex(x, 0.0f, 0.0f);
  u.AddVertex(15.0f, 0.2f, 0.0f);
  u.Update();
  TI_LVSort(&u);
  EXPECT_FLOAT_EQ(u.GetVertex(2)[0], 15.0f);
  EXPECT_FLOAT_EQ(u.GetVertex(4)[0], 30.0f);
  TI_Spline two;
  two.AddVertex(0.0f, 0.0f, 0.0f);
  two.AddVertex(5.0f, 5.0f, 0.0f);
  TI_LVSort(&two);
  EXPECT_FLOAT_EQ(two.GetVertex(1)[0], 5.0f);
}

TEST(LeftVentricle, TraceFollowsTheBorderThroughTheClickedPoints) {
  // A bright ventricle (a disc) on a dark frame; points clicked on its border, the last
  // one given first among equals of angle order.
  const int W = 160, H = 160;
  std::vector<unsigned char> img(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) img[y * W + x] = std::hypot(x - 80.0, y - 80.0) < 40.0 ? 200 : 60;
  TI_List clicked;
  for (double a : {0.3, 1.6, 2.9, 4.2, 5.5}) {
    clicked.EndAdd(static_cast<short>(std::lround(80 + 40 * std::cos(a))));
    clicked.EndAdd(static_cast<short>(std::lround(80 + 40 * std::sin(a))));
  }
  TI_List border;
  int size[2] = {W, H};
  TI_LVTrace(img.data(), size, 8, &clicked, &border);
  ASSERT_GT(border.VertexCount(), 100);
  EXPECT_EQ(border.X(0), clicked.X(0));
  EXPECT_EQ(border.Y(0), clicked.Y(0));
  for (int i = 0; i < border.VertexCount(); ++i)
    EXPECT_NEAR(std::hypot(border.X(i) - 80.0, border.Y(i) - 80.0), 40.0, 4.0) << i;
  // Many points at two equal angles from the centre of the points: the order among equals
  // is free, nothing is lost, the first clicked point leads, and the border runs unbroken
  // through all of them.
  TI_List ray;
  for (int k = 0; k < 40; ++k) {
    ray.EndAdd(static_cast<short>(80 + (k % 2 ? 20 : 30)));
    ray.EndAdd(80);
  }
  ray.EndAdd(80);
  ray.EndAdd(120);
  TI_List out;
  kxtest::CaptureDiagnostics();
  TI_LVTrace(img.data(), size, 8, &ray, &out);
  const std::string report = kxtest::GetCapturedDiagnostics();
  // Decreasing angle about the centre (104.4, 81), from the first point, (110, 80), on.
  std::string order;
  for (int k = 0; k < 20; ++k) order += "110 80 \n";
  order += "80 120 \n";
  for (int k = 0; k < 20; ++k) order += "100 80 \n";
  const std::string marker = "\n array after qsort:\n";
  const size_t after = report.find(marker);
  ASSERT_NE(after, std::string::npos) << report;
  EXPECT_EQ(report.substr(after + marker.size()), order);
  ASSERT_GT(out.VertexCount(), 40);
  EXPECT_EQ(out.X(0), 110);
  EXPECT_EQ(out.Y(0), 80);
  EXPECT_EQ(out.X(out.VertexCount() - 1), 100);
  EXPECT_EQ(out.Y(out.VertexCount() - 1), 80);
  bool passesBelow = false;
  for (int i = 0; i < out.VertexCount(); ++i) {
    passesBelow = passesBelow || (out.X(i) == 80 && out.Y(i) == 120);
    if (i > 0) {
      EXPECT_LE(std::abs(out.X(i) - out.X(i - 1)), 1) << i;
      EXPECT_LE(std::abs(out.Y(i) - out.Y(i - 1)), 1) << i;
    }
  }
  EXPECT_TRUE(passesBelow);
}

TEST(LeftVentricle, RadialSection) {
  TI_List outer = Circle(200, 100, 100, 50, 0.0, 2 * M_PI), inner = Circle(150, 100, 100, 30, 0.0, 2 * M_PI);
  TI_List runs;
  int x, y, w, h;
  // The sector between the rays at 0 and 40 degrees, from inside the inner circle to
  // beyond the outer one.
  auto ray = [](double deg, double r) {
    return TI_3Vec(static_cast<float>(100 + r * std::cos(deg * M_PI / 180)),
                   static_cast<float>(100 + r * std::sin(deg * M_PI / 180)), 0.0f);
  };
  ASSERT_TRUE(TI_LVRadialSection(&outer, &inner, ray(0, 20), ray(40, 20), ray(0, 60), ray(40, 60), &x, &y, &w, &h,
                                 &runs));
  long area = 0;
  for (int i = 0; i + 2 < runs.GetLen(); i += 3) area += runs.GetFirst()[i + 2];
  const double expected = M_PI * (50 * 50 - 30 * 30) * 40.0 / 360.0;
  EXPECT_NEAR(area, expected, 0.25 * expected);
  EXPECT_NEAR(x, 100 + 30 * std::cos(40 * M_PI / 180), 4.0);
  EXPECT_NEAR(y, 100, 3.0);
  EXPECT_GT(w, 20);
  EXPECT_GT(h, 20);
  // Degenerate or opposed lines are refused.
  EXPECT_FALSE(TI_LVRadialSection(&outer, &inner, ray(0, 20), ray(40, 20), ray(0, 20), ray(40, 60), &x, &y, &w, &h,
                                  &runs));
  EXPECT_FALSE(TI_LVRadialSection(&outer, &inner, ray(0, 20), ray(180, 20), ray(0, 60), ray(180, 60), &x, &y, &w,
                                  &h, &runs));
}

TEST(CircleFinding, FindsADarkDisc) {
  const int W = 100, H = 80;
  std::vector<unsigned char> px(W * H);
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) px[y * W + x] = std::hypot(x - 50.0, y - 40.0) <= 15.0 ? 50 : 200;
  TI_Raster r;
  r.width = W;
  r.height = H;
  r.bitsPerPixel = 8;
  r.data = px.data();
  TI_3Vec centre;
  float radius = 0.0f;
  TI_FindCircle(&r, TI_3Vec(53.7f, 42.2f, 0.0f), &centre, &radius);
  EXPECT_NEAR(centre.x, 50.0f, 2.5f);
  EXPECT_NEAR(centre.y, 40.0f, 2.5f);
  EXPECT_EQ(centre.z, 0.0f);
  EXPECT_NEAR(radius, 15.0f, 2.5f);
  // A uniform image has no edge: centre (0, 0), radius √((x0² + y0²)/2).
  std::vector<unsigned char> flat(W * H, 90);
  r.data = flat.data();
  TI_FindCircle(&r, TI_3Vec(30.0f, 40.0f, 0.0f), &centre, &radius);
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_EQ(centre.y, 0.0f);
  EXPECT_FLOAT_EQ(radius, std::sqrt((30.0f * 30.0f + 40.0f * 40.0f) / 2.0f));
  // A 4-pixel-wide image skips the row scan; a seed outside reads nothing outside.
  r.width = 4;
  r.data = px.data();
  TI_FindCircle(&r, TI_3Vec(2.0f, 40.0f, 0.0f), &centre, &radius);
  EXPECT_EQ(centre.x, 0.0f);
  r.width = W;
  TI_FindCircle(&r, TI_3Vec(500.0f, -20.0f, 0.0f), &centre, &radius);
  EXPECT_EQ(centre.x, 0.0f);
  EXPECT_EQ(centre.y, 0.0f);
}

TEST(CircleFinding, BreastRectangleAndItsHoles) {
  const int W = 200, H = 160;
  TI_BitVol mask(W, H, 1);
  mask.Clear();
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      if (x * x + (y - 80) * (y - 80) <= 70 * 70) mask.SetBitOn(x, y, 0);
  for (int y = 78; y < 83; ++y) mask.SetLineOff(28, y, 0, 32);  // a 5 x 5 hole
  for (int y = 20; y < 24; ++y) mask.SetLineOn(150, y, 0, 153);  // a separate speck
  const TI_Rect r = TI_BoundingRectMammo(&mask);
  EXPECT_NEAR(r.x, 0, 1);
  EXPECT_NEAR(r.y, 10, 2);
  EXPECT_NEAR(r.x + r.width, 71, 2);
  EXPECT_NEAR(r.y + r.height, 151, 2);
  // The mask now holds the holes of the breast region only.
  EXPECT_EQ(mask.CountBits(), 25u);
  EXPECT_EQ(mask.GetBit(30, 80, 0), 1);
  // An empty mask gives the whole image.
  TI_BitVol empty(W, H, 1);
  empty.Clear();
  const TI_Rect e = TI_BoundingRectMammo(&empty);
  EXPECT_EQ(e.x, 0);
  EXPECT_EQ(e.width, W);
  EXPECT_EQ(e.height, H);
}

TEST(Registration, PointSetsRegisterBack) {
  const TI_Mat motion = TI_RotMat(0.4f, 0) * TI_RotMat(-0.7f, 1) * TI_RotMat(1.1f, 2);
  const float shift[3] = {12.5f, -30.0f, 7.25f};
  std::vector<TI_3Vec> src, dst;
  const float pts[10][3] = {{10, 20, 30},  {-40, 5, 12},  {33, -27, 8},  {0, 0, 0},    {-15, -60, 44},
                            {70, 10, -25}, {-5, 45, -33}, {22, 22, 90},  {-80, -8, 3}, {48, -70, -60}};
  for (const auto& p : pts) {
    TI_3Vec a(p[0], p[1], p[2]);
    TI_3Vec b = a * motion;
    b = TI_3Vec(b.x + shift[0], b.y + shift[1], b.z + shift[2]);
    src.push_back(a);
    dst.push_back(b);
  }
  const TI_Mat m = TI_CalcRegistrationTrans(src.data(), dst.data(), 10);
  for (int i = 0; i < 10; ++i) {
    const TI_3Vec q = src[static_cast<size_t>(i)] * m;
    EXPECT_NEAR((q - dst[static_cast<size_t>(i)]).Abs(), 0.0f, 0.02f) << i;
  }
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(m.m[(k / 3) * 4 + k % 3], motion.m[(k / 3) * 4 + k % 3], 1e-4) << k;
  EXPECT_EQ(m.m15, 0.0f);
  // Identical sets: identity and no translation.
  const TI_Mat id = TI_CalcRegistrationTrans(src.data(), src.data(), 10);
  for (int k = 0; k < 9; ++k) EXPECT_NEAR(id.m[(k / 3) * 4 + k % 3], k % 4 == 0 ? 1.0f : 0.0f, 1e-5);
  EXPECT_NEAR(id.m12, 0.0f, 1e-3);
  // No points: the default matrix; one or two: the centroids' translation alone.
  const TI_Mat none = TI_CalcRegistrationTrans(nullptr, nullptr, 0);
  EXPECT_EQ(none.m0, 1.0f);
  EXPECT_EQ(none.m12, 0.0f);
  const TI_Mat two = TI_CalcRegistrationTrans(src.data(), dst.data(), 2);
  EXPECT_EQ(two.m1, 0.0f);
  EXPECT_NEAR(two.m12, (dst[0].x + dst[1].x - src[0].x - src[1].x) / 2, 1e-4);
  // Planar landmarks still give a rotation, never a mirror image.
  std::vector<TI_3Vec> flatSrc, flatDst;
  for (int i = 0; i < 6; ++i) {
    TI_3Vec a(static_cast<float>(10 * i), static_cast<float>((i * 37) % 23), 0.0f);
    TI_3Vec b = a * motion;
    flatSrc.push_back(a);
    flatDst.push_back(b);
  }
  const TI_Mat f = TI_CalcRegistrationTrans(flatSrc.data(), flatDst.data(), 6);
  EXPECT_GT(TI_Det(f), 0.0f);
  for (int i = 0; i < 6; ++i) EXPECT_NEAR((flatSrc[static_cast<size_t>(i)] * f - flatDst[static_cast<size_t>(i)]).Abs(), 0.0f, 0.02f);
}

TEST(Registration, VolumesRegisterBack) {
  TI_Box box(64, 64, 48);
  const float shift[3] = {4.0f, -2.0f, 2.0f};
  auto fill = [&](TI_VolData& v, const float* s) {
    v.Allocate();
    v.SetRescaleIntercept(-1024.0f);
    for (int z = 0; z < 48; ++z)
      for (int y = 0; y < 64; ++y)
        for (int x = 0; x < 64; ++x) {
          const float px = x + 0.5f - s[0], py = y + 0.5f - s[1], pz = z + 0.5f - s[2];
          const bool ball = std::hypot(std::hypot(px - 26.0f, py - 30.0f), pz - 22.0f) < 10.0f;
          const bool block = px > 38 && px < 52 && py > 18 && py < 28 && pz > 10 && pz < 30;
          v.GetSlices()[z][y * 64 + x] = static_cast<int16_t>((ball || block ? 1000 : -1000) + 1024);
        }
  };
  const float none[3] = {0, 0, 0};
  TI_VolData a(&box), b(&box);
  fill(a, none);
  fill(b, shift);
  TI_3Vec t;
  EXPECT_TRUE(TI_FastRegister(&a, &b, &t, 400, 2.0f));
  EXPECT_NEAR(t.x, shift[0], 0.5f);
  EXPECT_NEAR(t.y, shift[1], 0.5f);
  EXPECT_NEAR(t.z, shift[2], 0.5f);
}
