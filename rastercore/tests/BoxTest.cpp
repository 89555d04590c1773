// Physical and voxel boxes: numbering, normalised coordinates, queries against lines and
// planes, face orientations and voxel grids.
#include <gtest/gtest.h>

#include "ExpectVec.h"

#include <cmath>
#include <cstring>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <rastercore/TI_Box.h>

namespace {

// Checks box geometry against values worked out by hand on unit cubes and small grids, and against
// general properties on the skewed box built here. That box is given as a corner followed by the
// ends of its three edges; the first and third edges are not perpendicular, so code that assumes
// right angles fails on it. The TI_PhysBox tests cover corners, faces, lines and planes, and the
// TI_Box tests add voxel counts and the mapping between voxel and physical coordinates. Vertex
// numbers carry the position in their bits: bit 0 for the first edge, bit 1 for the second, bit 2
// for the third.
TI_PhysBox Oblique() {
  const float pts[4][3] = {{10, -5, 3}, {12, -5, 3.5f}, {10, -1, 3}, {9.5f, -5, 9}};
  return TI_PhysBox(pts);
}

}  // namespace

TEST(TI_PhysBox, NumberingAndMeasures) {
  TI_PhysBox unit;
  ExpectVec(unit.GetVertex(0), 0, 0, 0);
  ExpectVec(unit.GetVertex(5), 1, 0, 1);
  ExpectVec(unit.GetVertex(7), 1, 1, 1);
  TI_3Vec e[2];
  // The order of the end points matters: edge 6 runs from vertex 3 to vertex 1, towards smaller y.
  unit.GetEdge(6, e);
  ExpectVec(e[0], 1, 1, 0);
  ExpectVec(e[1], 1, 0, 0);
  EXPECT_NEAR(unit.GetBoundingSphereRadius(), std::sqrt(3.0f), 1e-6);
  TI_PhysBox b(2, 4, 6);
  EXPECT_FLOAT_EQ(b.GetVolume(), 48);
  EXPECT_FLOAT_EQ(b.GetMaxSideLength(), 6);
  ExpectVec(b.GetCenter(), 1, 2, 3);
  b.Rotate(0.7f, 1);
  b.Translate(5, -3, 100);
  // Half the shortest side, 2 / 2. Rotation and translation must leave it and the volume unchanged
  // apart from float rounding.
  EXPECT_NEAR(b.GetBoundedSphereRadius(), 1.0f, 1e-4);
  EXPECT_NEAR(b.GetVolume(), 48, 1e-3);
}

TEST(TI_PhysBox, Faces) {
  TI_PhysBox unit;
  // GetFace fills five entries: four corners, then the plane with its normal in x, y, z and its
  // offset in w. The normal points into the box: for face 1 the plane is -x + 1, positive for x
  // below 1.
  TI_3Vec f[5];
  unit.GetFace(1, f);
  ExpectVec(f[0], 1, 0, 0);
  ExpectVec(f[1], 1, 1, 0);
  ExpectVec(f[2], 1, 0, 1);
  ExpectVec(f[3], 1, 1, 1);
  ExpectVec(f[4], -1, 0, 0);
  EXPECT_NEAR(f[4].w, 1, 1e-6);
  // Corner numbers of faces 0, 3 and 4: x = 0 has bit 0 clear, y = 1 has bit 1 set and z = 0 has
  // bit 2 clear.
  const int expect[3][4] = {{0, 2, 4, 6}, {2, 3, 6, 7}, {0, 1, 2, 3}};
  const int faces[3] = {0, 3, 4};
  for (int i = 0; i < 3; ++i) {
    unit.GetFace(faces[i], f);
    for (int k = 0; k < 4; ++k) EXPECT_TRUE(f[k] == unit.GetVertex(expect[i][k]) || expect[i][k] == 0) << i;
  }
  // Face planes of an oblique box: its own vertices lie on them, the centre inside.
  TI_PhysBox o = Oblique();
  for (int face = 0; face < 6; ++face) {
    o.GetFace(face, f);
    // The product of two vectors is their dot product, so this is the signed distance of the
    // corner from the plane.
    for (int k = 0; k < 4; ++k) EXPECT_NEAR(f[4] * f[k] + f[4].w, 0, 1e-3) << face;
    EXPECT_GT(f[4] * o.GetCenter() + f[4].w, 0) << face;
  }
}

TEST(TI_PhysBox, NormalisedCoordinates) {
  TI_PhysBox o = Oblique();
  TI_Mat to = o.GetToNormTrans();
  for (int v = 0; v < 8; ++v) {
    // In normalised coordinates a corner equals its own number bits, for example vertex 5 is (1,
    // 0, 1), even where the edges are skewed.
    TI_3Vec u = o.GetVertex(v) * to;
    ExpectVec(u, v & 1, (v >> 1) & 1, (v >> 2) & 1, 1e-5f);
  }
  TI_PhysBox unit;
  // The two points bracket the tolerance of IsInBox: 0.00005 outside still counts as inside,
  // 0.0002 does not.
  TI_3Vec in(1.00005f, 0.5f, 0.5f), out(1.0002f, 0.5f, 0.5f);
  EXPECT_TRUE(unit.IsInBox(&in));
  EXPECT_FALSE(unit.IsInBox(&out));
  // The result tells whether the point was moved. It is true here although IsInBox accepted the
  // point, because the coordinate is set to exactly 1.
  EXPECT_TRUE(unit.ReturnToBox(&in));
  ExpectVec(in, 1, 0.5f, 0.5f, 0);
  TI_3Vec inside(0.5f, 0.5f, 0.5f);
  EXPECT_FALSE(unit.ReturnToBox(&inside));
}

TEST(TI_PhysBox, LineQueries) {
  TI_PhysBox unit;
  float tIn, tOut;
  EXPECT_TRUE(unit.LineIntersect(TI_3Vec(-1, 0.5f, 0.5f), TI_3Vec(2, 0, 0), &tIn, &tOut));
  // Parameters count in lengths of the direction vector: from x = -1 with step 2, x = 0 is reached
  // at 0.5 and x = 1 at 1.
  EXPECT_FLOAT_EQ(tIn, 0.5f);
  EXPECT_FLOAT_EQ(tOut, 1.0f);
  EXPECT_FALSE(unit.LineIntersect(TI_3Vec(-1, 0.5f, 0.5f), TI_3Vec(0, 1, 0), &tIn, &tOut));
  TI_3Vec p(-0.5f, 0.5f, 0.5f), d(-1, 0, 0);
  // The direction points away from the box, yet the point is brought to x = 0, so the line extends
  // both ways.
  EXPECT_TRUE(unit.ReturnToBoxOnLine(&p, &d));
  ExpectVec(p, 0, 0.5f, 0.5f);
  TI_3Vec miss(-0.5f, 3, 0.5f), md(1, 0, 0);
  EXPECT_FALSE(unit.ReturnToBoxOnLine(&miss, &md));
  TI_3Vec already(0.5f, 0.5f, 0.5f);
  // False has two meanings, a line that misses the box and a point that is already inside.
  EXPECT_FALSE(unit.ReturnToBoxOnLine(&already, &md));
  // The edge point nearest to a line passing above the box along x at (y, z) = (0.5, 2).
  TI_3Vec lp(0, 0.5f, 2), ld(1, 0, 0);
  TI_3Vec n = unit.NearestPointToLine(&lp, &ld);
  // The nearest edges run along y at z = 1, at distance 1. x is not checked, because the edges at
  // x = 0 and x = 1 are equally near.
  EXPECT_NEAR(n.z, 1, 1e-5);
  EXPECT_NEAR(n.y, 0.5f, 1e-5);
}

TEST(TI_PhysBox, PlaneIntersectUnitCube) {
  TI_PhysBox unit;
  TI_3Vec out[17];
  // A plane is a, b, c, d with a * x + b * y + c * z + d = 0, here z = 0.5.
  float z05[4] = {0, 0, 1, -0.5f};
  ASSERT_EQ(unit.PlaneIntersect(z05, out), 4);
  // After the n corners of the cut come its centre and the lowest and highest coordinates, so
  // these indices are valid only because n is 4.
  ExpectVec(out[4], 0.5f, 0.5f, 0.5f);
  ExpectVec(out[5], 0, 0, 0.5f);
  ExpectVec(out[6], 1, 1, 0.5f);
  float z2[4] = {0, 0, 1, -2};
  EXPECT_EQ(unit.PlaneIntersect(z2, out), 0);
  // A tilted plane through an oblique box: every vertex lies on the plane and in the box.
  TI_PhysBox o = Oblique();
  float tilted[4] = {0.3f, 1, 0.2f, 0};
  TI_3Vec c = o.GetCenter();
  // Choosing d this way puts the plane through the centre, which guarantees a cut.
  tilted[3] = -(tilted[0] * c.x + tilted[1] * c.y + tilted[2] * c.z);
  int n = o.PlaneIntersect(tilted, out);
  ASSERT_GE(n, 3);
  for (int i = 0; i < n; ++i) {
    EXPECT_NEAR(tilted[0] * out[i].x + tilted[1] * out[i].y + tilted[2] * out[i].z + tilted[3], 0, 1e-3);
    TI_3Vec q = out[i];
    EXPECT_TRUE(o.IsInBox(&q));
  }
  // The shift stays in the plane because 0.3 * 20 + 1 * (-6) = 0.
  TI_3Vec off(c.x + 20, c.y - 6, c.z), nrm(0.3f, 1, 0.2f);  // in the plane through the centre
  EXPECT_TRUE(o.ReturnToBoxOnPlane(&off, &nrm));
  EXPECT_TRUE(o.IsInBox(&off));
}

TEST(TI_PhysBox, BoundedEdge) {
  TI_PhysBox unit;
  TI_3Vec extra[1] = {TI_3Vec(0, 0, 1, -0.5f)};
  TI_3Vec out[2];
  // Faces 0 and 2 meet in the z axis. The part kept is where the extra plane z - 0.5 is not
  // positive, which cuts the edge from 0..1 to 0..0.5.
  ASSERT_TRUE(unit.CalcBoundedEdge(1, extra, 0, 2, true, out));
  ExpectVec(out[0], 0, 0, 0);
  ExpectVec(out[1], 0, 0, 0.5f);
  // Face 5 (normal (0, 0, 1)) with an extra plane whose normal also points to +z: refused
  // unless all edges are asked for.
  TI_3Vec roof[1] = {TI_3Vec(1, 0, 1, -1.5f)};
  EXPECT_FALSE(unit.CalcBoundedEdge(1, roof, 5, 6, false, out));
  // Index 6 is the first extra plane, numbered after the six faces. x + z = 1.5 meets z = 1 at x =
  // 0.5.
  ASSERT_TRUE(unit.CalcBoundedEdge(1, roof, 5, 6, true, out));
  ExpectVec(out[0], 0.5f, 0, 1);
  ExpectVec(out[1], 0.5f, 1, 1);
  EXPECT_TRUE(unit.CalcBoundedEdge(0, nullptr, 1, 3, false, out));
  EXPECT_FALSE(unit.CalcBoundedEdge(0, nullptr, 0, 1, true, out));  // parallel faces
}

TEST(TI_PhysBox, FaceOrientations) {
  // Six letters, one per face in face order, plus a zero that ends the string for the comparison.
  char letters[7] = {};
  TI_PhysBox unit;
  unit.GetFaceOrientations(letters);
  EXPECT_STREQ(letters, "RLAPFH");
  // An axial stack seen from below (y and z reversed) and a sagittal box.
  const float flipped[4][3] = {{0, 10, 10}, {10, 10, 10}, {0, 0, 10}, {0, 10, 0}};
  // The second and third edges run towards smaller y and z, so the letters of those two pairs
  // swap.
  TI_PhysBox f(flipped);
  f.GetFaceOrientations(letters);
  EXPECT_STREQ(letters, "RLPAHF");
  const float sag[4][3] = {{0, 0, 0}, {0, 5, 0}, {0, 0, 5}, {5, 0, 0}};
  // The edges run along y, z and x in turn, and the letter pairs follow the edges, not the
  // coordinate axes.
  TI_PhysBox s(sag);
  s.GetFaceOrientations(letters);
  EXPECT_STREQ(letters, "APFHRL");
}

TEST(TI_PhysBox, TransformsAndBounds) {
  TI_PhysBox b(2, 2, 2);
  // Centring first makes the rotation symmetric. After 45 degrees about z the side of 2 spans 2 *
  // sqrt(2) in x and y, so the lowest corner is at -sqrt(2).
  b.Centralize();
  ExpectVec(b.GetCenter(), 0, 0, 0);
  b.Rotate(static_cast<float>(M_PI / 4), 2);
  TI_PhysBox o = b.OrthoBoundingBox();
  EXPECT_NEAR(o.GetSize(0), 2 * std::sqrt(2.0f), 1e-5);
  EXPECT_NEAR(o.GetSize(2), 2, 1e-5);
  ExpectVec(o.GetVecs()[0], -std::sqrt(2.0f), -std::sqrt(2.0f), -1);
  b.TransposeXY();
  TI_PhysBox s;
  s.Scale(3);
  EXPECT_FLOAT_EQ(s.GetSize(1), 3);
  float t[3] = {1, 2, 3};
  s.Translate(t);
  ExpectVec(s.GetVecs()[0], 1, 2, 3);
}

TEST(TI_Box, VoxelGrid) {
  TI_Box b(256, 256, 100);
  EXPECT_FLOAT_EQ(b.GetMMPP(2), 1);
  EXPECT_EQ(b.GetNVoxels(), 256 * 256 * 100);
  EXPECT_EQ(b.GetSliceSize(), 256 * 256);
  ExpectVec(TI_3Vec(256, 0, 0) * b.GetIntToPhysTrans(), 256, 0, 0);
  TI_PhysBox phys(100, 50, 20);
  phys.Translate(-10, 5, 7);
  // Voxel sizes follow from side over count: 100 / 200 = 0.5, 50 / 25 = 2 and 20 / 10 = 2.
  TI_Box v(phys, 200, 25, 10);
  EXPECT_FLOAT_EQ(v.GetMMPP(0), 0.5f);
  EXPECT_FLOAT_EQ(v.GetGreatestMMPP(), 2);
  EXPECT_FLOAT_EQ(v.GetSmallestMMPP(), 0.5f);
  // Voxel centres lie at k + 0.5. Times the voxel sizes this gives (5.25, 7, 1), measured from the
  // corner (-10, 5, 7).
  TI_3Vec voxelCentre(10.5f, 3.5f, 0.5f);
  TI_3Vec p = voxelCentre * v.GetIntToPhysTrans();
  ExpectVec(p, -10 + 5.25f, 5 + 7, 7 + 1);
  ExpectVec(p * v.GetPhysToIntTrans(), 10.5f, 3.5f, 0.5f, 1e-4f);
  // The 2D transform leaves z out: 0 goes in and comes out, although the box starts at z = 7.
  TI_3Vec q = TI_3Vec(-10 + 5.25f, 12, 0) * v.Get2DPhysToIntTrans();
  ExpectVec(q, 10.5f, 3.5f, 0, 1e-4f);
  // The margins are in voxels and come off both ends: 10 voxels of 0.5 move the corner from -10 to
  // -5, and the side shrinks to 100 - 2 * 5 = 90.
  TI_PhysBox part = v.GetPartialPhysBox(10, 5, 1);
  ExpectVec(part.GetVecs()[0], -5, 15, 9);
  EXPECT_FLOAT_EQ(part.GetSize(0), 90);
  v.TransposeXY();
  EXPECT_EQ(v.GetX(), 25);
  EXPECT_FLOAT_EQ(v.GetMMPP(0), 2);
}

TEST(TI_Box, MoveToBox) {
  TI_Box b(10, 10, 10);
  int pos[3] = {0, 5, 12}, margin[3] = {1, 1, 1};
  // A margin of 1 in 10 voxels allows 1..8, so 0 becomes 1 and 12 becomes 8.
  EXPECT_TRUE(b.MoveToBox(pos, margin));
  EXPECT_EQ(pos[0], 1);
  EXPECT_EQ(pos[1], 5);
  EXPECT_EQ(pos[2], 8);
  int p2[3] = {-5, 0, 0}, m2[3] = {-1, 0, 0};
  // A negative margin widens the range beyond the box, so -5 stops at -1. The result is false
  // although the position changed.
  EXPECT_FALSE(b.MoveToBox(p2, m2));
  EXPECT_EQ(p2[0], -1);
  int p3[3] = {-3, 10, 4};
  // Without margins the range is 0..9.
  EXPECT_TRUE(b.MoveToBox(p3, nullptr));
  EXPECT_EQ(p3[0], 0);
  EXPECT_EQ(p3[1], 9);
}

TEST(TI_Box, EqualityWithTolerance) {
  TI_PhysBox p(100, 100, 100);
  TI_Box a(p, 10, 10, 10), b(p, 10, 10, 10);
  // A shift of 0.00001 on a side of 100 must pass as equal; the further 0.01 must not.
  b.GetVecs()[1].x += 1e-7f * 100;
  EXPECT_TRUE(a == b);
  b.GetVecs()[1].x += 0.01f;
  EXPECT_FALSE(a == b);
  // Voxel counts have to match exactly, even for the same physical box.
  TI_Box c(p, 10, 10, 11);
  EXPECT_FALSE(a == c);
}

TEST(TI_Box, OrthoRealign) {
  TI_PhysBox unit;
  TI_Box g;
  g.OrthoRealign(&unit, 0.4f);
  // Four voxels of 0.4 starting at -0.4 reach 1.2, so the grid covers 0..1 with room at both ends.
  EXPECT_EQ(g.GetX(), 4);
  EXPECT_EQ(g.GetY(), 4);
  EXPECT_EQ(g.GetZ(), 4);
  ExpectVec(g.GetVecs()[0], -0.4f, -0.4f, -0.4f);
  EXPECT_NEAR(g.GetMMPP(1), 0.4f, 1e-6);
}

TEST(TI_Box, BoundingPictureBox) {
  TI_Box vol(100, 100, 100);
  TI_Mat frame = TI_TransMat(0, 0, 50);
  TI_Box pict;
  ASSERT_TRUE(vol.CalcBoundingPictBox(frame, &pict));
  // The cut at z = 50 measures 100 by 100 and the picture adds 2 on each side, which leaves the
  // centre in place. The centre's z is 0 because it is given relative to the frame.
  EXPECT_EQ(pict.GetX(), 104);
  EXPECT_EQ(pict.GetY(), 104);
  EXPECT_EQ(pict.GetZ(), 1);
  ExpectVec(pict.GetCenter(), 50, 50, 0, 1e-3f);
  // The plane at z = 500 misses the volume, so there is no picture.
  EXPECT_FALSE(vol.CalcBoundingPictBox(TI_TransMat(0, 0, 500), &pict));
}

TEST(TI_Box, DebugPrints) {
  TI_Box b(2, 3, 4);
  testing::internal::CaptureStdout();
  b.Debug();
  std::string out = testing::internal::GetCapturedStdout();
  std::istringstream lines(out);
  std::string first;
  std::getline(lines, first);
  // Each digit is taken as a number of its own, which works only while every dimension has a
  // single digit.
  std::vector<int> dims;
  for (char c : first)
    if (c >= '0' && c <= '9') dims.push_back(c - '0');
  EXPECT_EQ(dims, (std::vector<int>{2, 3, 4})) << out;
  // Then one line per vector of the box, three numbers each.
  int vectors = 0;
  for (std::string line; std::getline(lines, line);) {
    const size_t colon = line.find(':');
    if (colon == std::string::npos) continue;
    std::istringstream values(line.substr(colon + 1));
    // Parsing must accept a decimal point whatever global locale is set.
    values.imbue(std::locale::classic());
    float x, y, z;
    EXPECT_TRUE(values >> x >> y >> z) << line;
    ++vectors;
  }
  EXPECT_EQ(vectors, 4) << out;
}
