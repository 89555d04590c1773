// The per-image blocks of the cardiac analyses: the QCA block's reset, cross-sections and
// search wiring, the ventriculography block's seed and vertex editing and approximation,
// and the stenosis colours read from an application-colour file.
#include <presentation/CardioParams.h>

#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

void AddPoint(TI_List& list, int x, int y) {
  list.EndAdd(static_cast<short>(x));
  list.EndAdd(static_cast<short>(y));
}

// A straight horizontal vessel: walls at y = 10 and y = 20, centre line at y = 15.
void StraightVessel(CQCAParam& qca) {
  for (int x = 0; x <= 40; ++x) {
    AddPoint(qca.wall1, x, 10);
    AddPoint(qca.wall2, x, 20);
    AddPoint(qca.centreLine, x, 15);
  }
}

TEST(QCAParam, ConstructionWiresTheSearchToTheBlock) {
  CQCAParam qca;
  EXPECT_EQ(qca.state, 0);
  EXPECT_EQ(qca.contourFrame, -1);
  EXPECT_EQ(qca.search.invertPolarity, 0);
  EXPECT_EQ(qca.search.endPoints, reinterpret_cast<unsigned int*>(qca.endPoints));
  EXPECT_EQ(qca.search.walls[0], &qca.wall1);
  EXPECT_EQ(qca.search.walls[1], &qca.wall2);
  EXPECT_EQ(qca.search.exclusionDisks[0], &qca.searchList3);
  EXPECT_EQ(qca.search.exclusionDisks[1], &qca.searchList4);
  EXPECT_EQ(qca.search.landmarks[0], &qca.searchList1);
  EXPECT_EQ(qca.search.landmarks[1], &qca.searchList2);
  for (int p : qca.positions) EXPECT_EQ(p, 0);

  // A copy searches with its own lists, not with those of the original.
  StraightVessel(qca);
  qca.search.width = 64;
  CQCAParam copy(qca);
  EXPECT_EQ(copy.search.walls[0], &copy.wall1);
  EXPECT_EQ(copy.search.endPoints, reinterpret_cast<unsigned int*>(copy.endPoints));
  EXPECT_EQ(copy.search.width, 64);
  EXPECT_EQ(copy.wall1.VertexCount(), 41);
  CQCAParam assigned;
  assigned = qca;
  EXPECT_EQ(assigned.search.landmarks[1], &assigned.searchList2);
  EXPECT_EQ(assigned.centreLine.VertexCount(), 41);
}

TEST(QCAParam, ResetKeepsPositionsAuxPointAndReferenceWalls) {
  CQCAParam qca;
  StraightVessel(qca);
  qca.state = 2;
  qca.startPoint = CG2DPoint(3, 4);
  qca.auxPoint = CG2DPoint(7, 8);
  qca.endPoints[2] = 9;
  AddPoint(qca.searchList3, 1, 1);
  AddPoint(qca.profile, 100, 90);
  AddPoint(qca.referenceWall1, 5, 5);
  AddPoint(qca.spareList1, 6, 6);
  qca.positions[3] = 17;
  qca.contourFrame = 4;
  qca.contourDisplay = 2;
  qca.calibrationHighlight = 1;
  qca.stenosisSegment.m_start = CG2DPoint(1, 1);
  qca.Reset();
  EXPECT_EQ(qca.state, 0);
  EXPECT_EQ(qca.startPoint.x, 0);
  EXPECT_EQ(qca.endPoints[2], 0);
  EXPECT_EQ(qca.wall1.GetLen(), 0);
  EXPECT_EQ(qca.searchList3.GetLen(), 0);
  EXPECT_EQ(qca.profile.GetLen(), 0);
  EXPECT_EQ(qca.centreLine.GetLen(), 0);
  EXPECT_EQ(qca.contourFrame, -1);
  EXPECT_EQ(qca.contourDisplay, 0);
  EXPECT_EQ(qca.calibrationHighlight, 0);
  EXPECT_EQ(qca.stenosisSegment.m_start.x, 0);
  EXPECT_EQ(qca.auxPoint.x, 7);
  EXPECT_EQ(qca.positions[3], 17);
  EXPECT_EQ(qca.referenceWall1.VertexCount(), 1);
  EXPECT_EQ(qca.spareList1.VertexCount(), 1);
  // The search record still points at the block's (emptied) lists.
  EXPECT_EQ(qca.search.walls[0], &qca.wall1);
}

TEST(QCAParam, SegmentsCrossTheVesselAtTheFourPositions) {
  CQCAParam qca;
  StraightVessel(qca);
  qca.positions[0] = 5;
  qca.positions[1] = 35;
  qca.positions[2] = 10;
  qca.positions[3] = 20;
  EXPECT_EQ(qca.ComputeSegments(), 0);
  struct Expected {
    const CGSegment* segment;
    double x;
  };
  for (const Expected& e : {Expected{&qca.limitSegment1, 5}, Expected{&qca.limitSegment2, 35},
                            Expected{&qca.referenceSegment, 10}, Expected{&qca.stenosisSegment, 20}}) {
    EXPECT_DOUBLE_EQ(e.segment->m_start.x, e.x);
    EXPECT_DOUBLE_EQ(e.segment->m_end.x, e.x);
    // Half the wall distance plus 5 on each side of the centre line.
    EXPECT_DOUBLE_EQ(e.segment->m_start.y, 5);
    EXPECT_DOUBLE_EQ(e.segment->m_end.y, 25);
  }
  // A position beyond the centre line, or no walls, leaves the segment reset.
  qca.positions[3] = 41;
  qca.ComputeSegments();
  EXPECT_DOUBLE_EQ(qca.stenosisSegment.m_start.y, 0);
  EXPECT_DOUBLE_EQ(qca.referenceSegment.m_start.y, 5);
  CQCAParam empty;
  empty.positions[3] = 2;
  EXPECT_EQ(empty.ComputeSegments(), 0);
  EXPECT_DOUBLE_EQ(empty.stenosisSegment.m_end.x, 0);
}

TEST(QCAParam, EdgesBoundingRectSpansTheWallEnds) {
  CQCAParam qca;
  AddPoint(qca.wall1, 30, 12);
  AddPoint(qca.wall1, 99, 99);  // inner points do not count
  AddPoint(qca.wall1, 10, 14);
  AddPoint(qca.wall2, 32, 25);
  AddPoint(qca.wall2, 12, 20);
  TI_Rect rect;
  qca.GetEdgesBoundingRect(rect);
  EXPECT_EQ(rect, TI_Rect(10, 12, 22, 13));
  CQCAParam none;
  none.GetEdgesBoundingRect(rect);
  EXPECT_EQ(rect, TI_Rect());
}

TEST(VGParam, ConstructionAndResetGiveTheEmptyState) {
  CVGParam vg;
  EXPECT_EQ(vg.systoleMode, 2);
  EXPECT_EQ(vg.diastoleMode, 2);
  EXPECT_EQ(vg.selectedVertex, -1);
  EXPECT_EQ(vg.selectedSection, -1);
  EXPECT_FLOAT_EQ(vg.systoleVolume, -1.0f);
  vg.AddSystolicSeedPoint(5, 6, 3);
  vg.AddDiastolicVertex(1, 2, 7);
  vg.systoleState = 4;
  vg.systoleVolume = 100;
  vg.diastoleVolume = 200;
  vg.ejectionFraction = 0.5f;
  vg.sectionCount = 50;
  AddPoint(vg.contraction, 1, 2);
  vg.ResetSystole();
  EXPECT_EQ(vg.systoleState, 0);
  EXPECT_EQ(vg.systoleSeeds.GetLen(), 0);
  EXPECT_EQ(vg.systoleSeedFrame, -1);
  EXPECT_EQ(vg.systoleMode, 0);
  EXPECT_FLOAT_EQ(vg.systoleVolume, -1.0f);
  EXPECT_FLOAT_EQ(vg.ejectionFraction, 0.0f);
  EXPECT_EQ(vg.diastoleSpline.GetNVertices(), 1);  // the other phase stays
  vg.Reset();
  EXPECT_EQ(vg.diastoleSpline.GetNVertices(), 0);
  EXPECT_EQ(vg.diastoleSplineFrame, -1);
  EXPECT_EQ(vg.contraction.GetLen(), 0);
  EXPECT_EQ(vg.sectionCount, 0);
  EXPECT_EQ(vg.systoleMode, 2);
  EXPECT_EQ(vg.diastoleMode, 2);
}

TEST(VGParam, SeedPointsAreFoundFromTheFourthOn) {
  TI_List three;
  for (int i = 0; i < 3; ++i) AddPoint(three, 10 * i, 10 * i);
  int offset = 0;
  EXPECT_FALSE(CVGParam::FindListPoint(three, 0, 0, offset, 3));
  EXPECT_EQ(offset, -1);

  TI_List seeds;
  for (int i = 0; i < 5; ++i) AddPoint(seeds, 10 * i, 10 * i);
  AddPoint(seeds, 31, 31);
  struct Case {
    int x, y;
    bool found;
    int offset;
  };
  for (const Case& c : {Case{0, 0, false, -1}, Case{20, 20, false, -1}, Case{30, 30, true, 6}, Case{33, 27, true, 6},
                        Case{36, 30, false, -1}, Case{31, 31, true, 6}, Case{43, 43, true, 8}}) {
    EXPECT_EQ(CVGParam::FindListPoint(seeds, c.x, c.y, offset, 3), c.found) << c.x << "," << c.y;
    EXPECT_EQ(offset, c.offset) << c.x << "," << c.y;
  }
  EXPECT_FALSE(CVGParam::RemoveSeedPoint(6, seeds));
  EXPECT_EQ(seeds.VertexCount(), 5);
  EXPECT_EQ(seeds.X(3), 40);
  CVGParam::RemoveSeedPoint(10, seeds);  // beyond the list: nothing removed
  EXPECT_EQ(seeds.VertexCount(), 5);

  CVGParam vg;
  vg.AddDiastolicSeedPoint(3, 4, 2);
  vg.AddDiastolicSeedPoint(5, 6, 9);
  EXPECT_EQ(vg.diastoleSeeds.VertexCount(), 2);
  EXPECT_EQ(vg.diastoleSeedFrame, 9);
}

TEST(VGParam, SplineVerticesAreAddedFoundMovedAndRemoved) {
  CVGParam vg;
  vg.AddSystolicVertex(0, 0, 4);
  vg.AddSystolicVertex(100, 0, 5);
  vg.AddSystolicVertex(100, 100, 6);
  vg.AddSystolicVertex(0, 100, 6);
  EXPECT_EQ(vg.systoleSplineFrame, 4);  // the frame of the first vertex
  // Adding a vertex to a spline of several re-sorts it (the spline's lengths are brought
  // up to date first, which the sort reads).
  vg.AddSystolicVertex(50, -5, 8);
  ASSERT_EQ(vg.systoleSpline.GetNVertices(), 5);
  // Each click is placed against the contour traced before it: (0, 100), as far from the
  // first corner as from the last, goes before the nearest stretch, the start; the click
  // beside the side from (0, 0) to (100, 0) takes its place between those two corners.
  const float order[5][2] = {{0, 100}, {0, 0}, {50, -5}, {100, 0}, {100, 100}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_FLOAT_EQ(vg.systoleSpline.GetVertex(i)[0], order[i][0]) << i;
    EXPECT_FLOAT_EQ(vg.systoleSpline.GetVertex(i)[1], order[i][1]) << i;
  }
  int index = -1;
  ASSERT_TRUE(CVGParam::FindSplineVertex(vg.systoleSpline, 50, -5, index, 5));
  EXPECT_TRUE(CVGParam::FindSplineVertex(vg.systoleSpline, 105, 95, index, 5));
  EXPECT_FALSE(CVGParam::FindSplineVertex(vg.systoleSpline, 106, 95, index, 5));
  EXPECT_EQ(index, -1);

  ASSERT_TRUE(CVGParam::FindSplineVertex(vg.systoleSpline, 100, 100, index, 0));
  EXPECT_FALSE(CVGParam::MoveSplineVertex(vg.systoleSpline, index, 100, 100));
  EXPECT_TRUE(CVGParam::MoveSplineVertex(vg.systoleSpline, index, 110, 100));
  EXPECT_FLOAT_EQ(vg.systoleSpline.GetVertex(index)[0], 110.0f);
  EXPECT_FALSE(CVGParam::MoveSplineVertex(vg.systoleSpline, 17, 1, 1));

  vg.systoleMode = 1;
  vg.systoleState = 1;
  vg.UpdateSystolicContour();
  EXPECT_GT(vg.systoleContour.VertexCount(), 300);  // one point per unit of its length
  EXPECT_TRUE(vg.IsSystoleComplete());
  vg.selectedVertex = 2;
  vg.RemoveSystolicVertex(2);
  EXPECT_EQ(vg.systoleSpline.GetNVertices(), 4);
  EXPECT_EQ(vg.selectedVertex, -1);
  vg.RemoveSystolicVertex(40);  // no such vertex
  EXPECT_EQ(vg.systoleSpline.GetNVertices(), 4);
}

TEST(VGParam, ApproximationTurnsATraceIntoATwelveVertexSpline) {
  CVGParam vg;
  for (int i = 0; i < 240; ++i) {
    const double a = 2 * M_PI * i / 240;
    AddPoint(vg.diastoleContour, static_cast<int>(std::lround(100 + 60 * std::cos(a))),
             static_cast<int>(std::lround(100 + 40 * std::sin(a))));
  }
  vg.diastoleMode = 0;
  vg.diastoleState = 3;
  EXPECT_TRUE(vg.IsDiastoleComplete());
  vg.ApproximateDiastole();
  EXPECT_EQ(vg.diastoleSpline.GetNVertices(), 12);
  EXPECT_EQ(vg.diastoleState, 1);
  EXPECT_EQ(vg.diastoleMode, 1);
  EXPECT_TRUE(vg.IsDiastoleComplete());
  // The vertices lie on the traced ellipse.
  for (int i = 0; i < 12; ++i) {
    const float* v = vg.diastoleSpline.GetVertex(i);
    const double r = std::pow((v[0] - 100) / 60.0, 2) + std::pow((v[1] - 100) / 40.0, 2);
    EXPECT_NEAR(r, 1.0, 0.15) << i;
  }

  // A trace of fewer than three seeds is reset instead.
  vg.systoleState = 2;
  vg.AddSystolicSeedPoint(1, 1, 0);
  vg.ApproximateSystole();
  EXPECT_EQ(vg.systoleState, 0);
  EXPECT_EQ(vg.systoleSeeds.GetLen(), 0);
  EXPECT_EQ(vg.systoleMode, 1);
  EXPECT_FALSE(vg.IsSystoleComplete());
}

TEST(StenosisColors, ReadFromTheCardioGroupOfTheColourFile) {
  kxtest::TempDir dir("kx-cardio-colors");
  const uint32_t center = GetStenosisCenterColor();
  const uint32_t reference = GetStenosisReferenceColor();
  const uint32_t limit = GetStenosisLimitColor();
  LoadQCAStenosisColors(dir.File("absent.xml"));
  EXPECT_EQ(GetStenosisCenterColor(), center);
  EXPECT_EQ(GetStenosisReferenceColor(), reference);
  EXPECT_EQ(GetStenosisLimitColor(), limit);

  const std::string path = dir.Write("AppColors.xml", R"(<?xml version="1.0" encoding="UTF-8"?>
<root><Colors>
  <ColorsGroup name="Principal"><AppColor name="cStenosisLimitSegments" Color="00123456"/></ColorsGroup>
  <ColorsGroup name="Cardio">
    <AppColor name="cStenosisCenterSegment" Color="000a0b0c"><i18n>Stenosis center segment</i18n></AppColor>
    <AppColor name="cStenosisReferenceSegment" Color="00010203"/>
    <AppColor name="cCardioCross" Color="004080ff"/>
  </ColorsGroup>
</Colors></root>)");
  LoadQCAStenosisColors(path);
  EXPECT_EQ(GetStenosisCenterColor(), 0x000a0b0cu);
  EXPECT_EQ(GetStenosisReferenceColor(), 0x00010203u);
  EXPECT_EQ(GetStenosisLimitColor(), limit);  // only the Cardio group counts

  LoadQCAStenosisColors(dir.Write("broken.xml", "<root><Colors>"));
  EXPECT_EQ(GetStenosisCenterColor(), 0x000a0b0cu);
}

TEST(RectFromOriginAndSize, SetsTheFourEdges) {
  RECT rect{};
  RECT& result = SetRectFromOriginAndSize(rect, 10, 20, 30, 40);
  EXPECT_EQ(&result, &rect);
  EXPECT_EQ(rect.left, 10);
  EXPECT_EQ(rect.top, 20);
  EXPECT_EQ(rect.right, 40);
  EXPECT_EQ(rect.bottom, 60);
}

}  // namespace
