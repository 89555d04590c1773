// The volume parameters: the plane held by shared vectors, its matrices, backups, clones,
// localisation and the current export protocol; the data structure's refusal of a
// manager that is not its parent's child.
#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_ExportProtocol.h>
#include <raycaster/Vol_Managers.h>
#include <raycaster/Vol_Params.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

void ExpectVec(const TI_3Vec& v, float x, float y, float z) {
  EXPECT_NEAR(v.x, x, 1e-5);
  EXPECT_NEAR(v.y, y, 1e-5);
  EXPECT_NEAR(v.z, z, 1e-5);
}

TEST(VolParams, ConstructionAndPlaneMatrices) {
  Vol_Params p;
  ExpectVec(*p.GetNormal(), 0, 0, 1);
  ExpectVec(*p.GetOrientation(), 1, 0, 0);
  ExpectVec(*p.GetRefPoint(), 0, 0, 0);
  EXPECT_EQ(p.GetExportProtocol(), nullptr);
  EXPECT_EQ(p.GetExportProtocolID(), 0u);
  EXPECT_EQ(p.GetLandmarkCount(), 0);
  EXPECT_EQ(p.GetVOIMode(), Vol_VOIMode_Default);

  *p.GetRefPoint() = TI_3Vec(10, 20, 30, 0);
  const TI_Mat m = p.GetPlane2Phys();
  ExpectVec(TI_3Vec(1, 0, 0, 0) * m, 11, 20, 30);
  ExpectVec(TI_3Vec(0, 1, 0, 0) * m, 10, 21, 30);
  ExpectVec(TI_3Vec(0, 0, 1, 0) * m, 10, 20, 31);
  ExpectVec(TI_3Vec(0, 0, 0, 0) * p.GetPhys2Plane(), -10, -20, -30);

  Vol_Params q;
  q.SetPlane2Phys(m);
  ExpectVec(*q.GetNormal(), 0, 0, 1);
  ExpectVec(*q.GetOrientation(), 1, 0, 0);
  ExpectVec(*q.GetRefPoint(), 10, 20, 30);

  // An orientation not perpendicular to the normal: its perpendicular part, not normalised.
  *p.GetOrientation() = TI_3Vec(2, 0, 1, 0);
  const TI_Mat tilted = p.GetPlane2Phys();
  ExpectVec(TI_3Vec(1, 0, 0, 0) * tilted - TI_3Vec(10, 20, 30, 0), 2, 0, 0);
}

TEST(VolParams, SharedVectorsFollowTheGroupUntilLocalised) {
  Vol_Params group;
  Vol_Params window;
  window = group;  // shares the group's vectors
  EXPECT_EQ(window.GetNormal(), group.GetNormal());
  *group.GetNormal() = TI_3Vec(0, 1, 0, 0);
  window.Reset();  // resets the shared normal for both
  ExpectVec(*group.GetNormal(), 0, 0, 1);

  const unsigned before = group.GetOrientationID();
  *window.GetOrientation() = TI_3Vec(0, 1, 0, 0);
  EXPECT_NE(group.GetOrientationID(), before);

  *group.GetRefPoint() = TI_3Vec(5, 6, 7, 0);
  window.LocalizeValues(&window);  // the own storage takes the values in use
  window.LocalizePointers();
  EXPECT_NE(window.GetRefPoint(), group.GetRefPoint());
  ExpectVec(*window.GetRefPoint(), 5, 6, 7);
  *group.GetRefPoint() = TI_3Vec(1, 1, 1, 0);
  ExpectVec(*window.GetRefPoint(), 5, 6, 7);
}

TEST(VolParams, BackupRecoverAndClone) {
  Vol_Params live;
  *live.GetRefPoint() = TI_3Vec(1, 2, 3, 0);
  live.SetZoom(2.5f);
  Vol_Params backup;
  backup.Backup(&live);
  *live.GetRefPoint() = TI_3Vec(9, 9, 9, 0);
  *live.GetNormal() = TI_3Vec(1, 0, 0, 0);
  live.SetZoom(1.0f);
  const unsigned stamp = live.GetRefPoint()->GetID();
  live.RecoverFromBackup(&backup);
  ExpectVec(*live.GetRefPoint(), 1, 2, 3);
  ExpectVec(*live.GetNormal(), 0, 0, 1);
  EXPECT_FLOAT_EQ(live.GetZoom(), 2.5f);
  EXPECT_NE(live.GetRefPoint()->GetID(), stamp);

  std::unique_ptr<Dsp_Params> clone(live.Clone(0));
  auto* c = dynamic_cast<Vol_Params*>(clone.get());
  ASSERT_NE(c, nullptr);
  EXPECT_TRUE(c->IsClone());
  EXPECT_NE(c->GetRefPoint(), live.GetRefPoint());
  ExpectVec(*c->GetRefPoint(), 1, 2, 3);
  EXPECT_FLOAT_EQ(c->GetZoom(), 1.0f);  // default zoom, not a copy
}

TEST(VolParams, ExportProtocolIsCountedOncePerChange) {
  Vol_Params p;
  Vol_ExportProtocol protocol;
  p.SetExportProtocol(&protocol);
  p.SetExportProtocol(&protocol);
  EXPECT_EQ(p.GetExportProtocolID(), 1u);
  EXPECT_EQ(p.GetExportProtocol(), &protocol);
  Vol_Params copy;
  copy = p;
  EXPECT_EQ(copy.GetExportProtocol(), &protocol);
  p.LocalizePointers();
  EXPECT_EQ(p.GetExportProtocol(), nullptr);
  EXPECT_EQ(p.GetExportProtocolID(), 2u);
}

TEST(VolDataStruct, ManagerOutsideItsParentIsRefused) {
  auto group = std::make_shared<Vol_GrpManager>();
  auto stray = std::make_shared<Vol_GrpManager>();
  stray->SetParent(group.get());  // names the parent but is not among its children
  Vol_DataStruct data;
  EXPECT_FALSE(data.Init(stray.get(), nullptr));
  EXPECT_EQ(stray->GetGrpData(), nullptr);
  EXPECT_FLOAT_EQ(data.GetRescaleSlope(), 1.0f);
  EXPECT_FLOAT_EQ(data.GetRescaleIntercept(), 0.0f);
}

}  // namespace
