// The MPR parameters: sharing between the windows of a group, backups, clones, the stack
// protocols and the enumerations' names.
#include <reslicer/MPR_Params.h>

#include <raycaster/Vol_ExportProtocol.h>

#include <foundation/GObject.h>
#include <rastercore/TI_Spline.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <vector>
#include <memory>
#include <string>

namespace {

// Protocols of the two stack kinds as the export names them.
template <const char* Name>
class KindProtocol : public Vol_ExportProtocol {
 public:
  bool IsKindOf(const char* name) const override {
    // The kind is matched by name against the template argument first, and any other name falls
    // through to the base class, so the double still passes for a plain Vol_ExportProtocol as
    // well.
    return FWK::GObject::SameClassName(name, Name) || Vol_ExportProtocol::IsKindOf(name);
  }
};
// A template argument of type const char* must point to an object with static storage; a string
// literal is not allowed there, hence the named arrays.
constexpr char kParallel[] = "MPR_ExportParallelProtocol";
constexpr char kRadial[] = "MPR_ExportRadialProtocol";
using ParallelProtocol = KindProtocol<kParallel>;
using RadialProtocol = KindProtocol<kRadial>;

TEST(MprParams, ResetGivesTheDefaults) {
  MPR_Params p;
  // Thickness, algorithm, recentring and a flag are moved off their defaults first, so that for
  // these four the checks below show a real return and not just the constructor's values.
  p.SetThickness(5.0f);
  p.SetAlgorithm(MPR_Algorithm_MinIP);
  p.SetRecenter(2);
  p.ModifyFlag(0, MPR_Flag_ExportRendering);
  p.Reset();
  EXPECT_FLOAT_EQ(p.GetThickness(), -0.001f);
  EXPECT_EQ(p.GetAlgorithm(), MPR_Algorithm_MIP);
  EXPECT_EQ(p.GetRecenter(), 0);
  EXPECT_EQ(p.GetFixedOrientation(), 0);
  EXPECT_FLOAT_EQ(p.MainImageFrac(), 0.5f);
  EXPECT_FLOAT_EQ(p.SectionalPos(), 0.5f);
  EXPECT_FLOAT_EQ(p.SectionalWidth(), -1.0f);
  EXPECT_FLOAT_EQ(p.GetCurveThickness(), 0.0f);
  EXPECT_EQ(p.GetFlags(), 0u);
  EXPECT_EQ(p.GetNormal()->Vec(), TI_3Vec(0, 0, 1));
  EXPECT_EQ(p.GetExportProtocol(), nullptr);
}

TEST(MprParams, AssignedWindowsShareTheGroupsValuesUntilLocalised) {
  MPR_Params group;
  MPR_Params window;
  // This has to be an assignment to an existing object: it links window to group's values, whereas
  // the copy constructor used for copy further down makes a separate set that shares the curve
  // object.
  window = group;
  // The values are written after the assignment, so window can show them only by reading group's
  // storage, not from a copy taken at the time.
  group.SetThickness(3.0f);
  group.SetAlgorithm(MPR_Algorithm_Average);
  group.SectionalPos() = 0.25f;
  *group.GetRefPoint() = TI_3Vec(1, 2, 3);
  EXPECT_FLOAT_EQ(window.GetThickness(), 3.0f);
  EXPECT_EQ(window.GetAlgorithm(), MPR_Algorithm_Average);
  EXPECT_FLOAT_EQ(window.SectionalPos(), 0.25f);
  EXPECT_EQ(window.GetRefPoint()->Vec(), TI_3Vec(1, 2, 3));
  // A write through the window reaches the group.
  window.SetRecenter(2);
  EXPECT_EQ(group.GetRecenter(), 2);
  // A private thickness: the own slot holds the last shared value.
  window.LocalizeValues(&window);
  // Once the pointers are local the link is cut: the 9 written next stays in group, and window
  // goes on reading 3.
  window.LocalizePointers();
  group.SetThickness(9.0f);
  EXPECT_FLOAT_EQ(window.GetThickness(), 3.0f);
  // The curve object itself is shared by copies.
  group.SetCurve(std::make_shared<TI_Spline>());
  MPR_Params copy(group);
  EXPECT_EQ(copy.GetCurve(), group.GetCurve());
  EXPECT_FLOAT_EQ(copy.GetThickness(), 9.0f);
}

TEST(MprParams, BackupIsPrivateAndRecoveryWritesThroughTheSharedValues) {
  MPR_Params group;
  group.SetRole(MPR_Role_Main);
  group.SetThickness(4.0f);
  group.SetAlgorithm(MPR_Algorithm_MinIP);
  group.SetRecenter(2);
  *group.GetNormal() = TI_3Vec(0, 1, 0);
  *group.GetOrientation() = TI_3Vec(1, 0, 0);
  MPR_Params backup;
  backup.Backup(&group);
  EXPECT_EQ(backup.GetRole(), MPR_Role_Main);
  // Recentring is not part of a backup: group holds 2, yet the backup still reads its own default
  // of 0.
  EXPECT_EQ(backup.GetRecenter(), 0);
  group.SetThickness(8.0f);
  EXPECT_FLOAT_EQ(backup.GetThickness(), 4.0f);

  MPR_Params window;
  // Joining the window to the group is what lets a recovery called on the window be checked on
  // group below.
  window = group;
  *group.GetNormal() = TI_3Vec(1, 0, 0);
  *group.GetOrientation() = TI_3Vec(0, 0, 1);
  // The stamp is read after the normal was changed by hand and before the recovery, so a different
  // ID afterwards can come only from the recovery's own write. Code that compares IDs thereby
  // notices the restored plane.
  const unsigned stamp = group.GetNormal()->GetID();
  window.RecoverFromBackup(&backup);
  EXPECT_FLOAT_EQ(group.GetThickness(), 4.0f);
  EXPECT_EQ(group.GetAlgorithm(), MPR_Algorithm_MinIP);
  EXPECT_EQ(group.GetNormal()->Vec(), TI_3Vec(0, 1, 0));
  EXPECT_NE(group.GetNormal()->GetID(), stamp);
  // The in-plane first axis is not restored.
  EXPECT_EQ(group.GetOrientation()->Vec(), TI_3Vec(0, 0, 1));
}

TEST(MprParams, CloneIsIndependentWithItsOwnCurve) {
  MPR_Params p;
  auto curve = std::make_shared<TI_Spline>();
  p.SetCurve(curve);
  p.SetThickness(2.5f);
  p.SetZoom1MMPP(0.7f);
  p.SetPanoramicZoomType(1);
  ParallelProtocol parallel;
  p.SetExportProtocol(&parallel);
  // Clone returns a pointer that the caller must cast and own; the unique_ptr frees it.
  std::unique_ptr<MPR_Params> c(static_cast<MPR_Params*>(p.Clone(0)));
  ASSERT_TRUE(c->GetCurve());
  // Unlike the copy constructor, which shares the curve, a clone gets a curve object of its own,
  // so later edits to one do not reach the other.
  EXPECT_NE(c->GetCurve(), curve);
  EXPECT_FLOAT_EQ(c->GetThickness(), 2.5f);
  EXPECT_FLOAT_EQ(c->GetZoom1MMPP(), 0.7f);
  EXPECT_EQ(c->GetPanoramicZoomType(), 1);
  // A protocol set from outside is passed on as the same pointer. Only the parameters' own
  // protocols are duplicated, as the test of own protocols shows.
  EXPECT_EQ(c->GetExportProtocol(), &parallel);
  p.SetThickness(6.0f);
  EXPECT_FLOAT_EQ(c->GetThickness(), 2.5f);
}

TEST(MprParams, ExportProtocolsOfEachKind) {
  MPR_Params p;
  ParallelProtocol parallel;
  RadialProtocol radial;
  Vol_ExportProtocol other;
  p.SetExportProtocol(&parallel);
  EXPECT_TRUE(p.IsStackType(MPR_StackType_Parallel));
  EXPECT_FALSE(p.IsStackType(MPR_StackType_Radial));
  p.SetExportProtocol(&radial);
  EXPECT_TRUE(p.IsStackType(MPR_StackType_Radial));
  // Making the radial protocol current does not drop the parallel one: each kind keeps its last
  // protocol, and SetStackType later picks from these.
  EXPECT_EQ(p.GetParallelProtocol(), &parallel);
  EXPECT_EQ(p.GetRadialProtocol(), &radial);
  // A protocol of another kind changes nothing.
  p.SetExportProtocol(&other);
  EXPECT_EQ(p.GetExportProtocol(), &radial);
  EXPECT_EQ(p.GetParallelProtocol(), &parallel);
  // Switching the stack type carries the descriptor over.
  radial.SetDescriptor("Radial 12");
  radial.SetPermanent(true);
  p.SetStackType(MPR_StackType_Parallel);
  EXPECT_EQ(p.GetExportProtocol(), &parallel);
  EXPECT_EQ(parallel.GetDescriptor(), "Radial 12");
  EXPECT_TRUE(parallel.IsPermanent());
  // Type 0 means no stack: the current protocol becomes null and no stack type matches.
  p.SetStackType(0);
  EXPECT_EQ(p.GetExportProtocol(), nullptr);
  EXPECT_FALSE(p.IsStackType(MPR_StackType_Parallel));
  p.SetExportProtocol(nullptr);
  EXPECT_EQ(p.GetExportProtocol(), nullptr);
}

TEST(MprParams, OwnProtocolsOfEachKind) {
  MPR_Params p;
  // After a reset the own protocols are those in use; none is current.
  ASSERT_NE(p.GetParallelProtocol(), nullptr);
  ASSERT_NE(p.GetRadialProtocol(), nullptr);
  EXPECT_TRUE(p.GetParallelProtocol()->IsKindOf("MPR_ExportParallelProtocol"));
  EXPECT_TRUE(p.GetRadialProtocol()->IsKindOf("MPR_ExportRadialProtocol"));
  EXPECT_EQ(p.GetExportProtocol(), nullptr);
  p.SetStackType(MPR_StackType_Radial);
  // No protocol was set from outside, so choosing the type makes p's own radial protocol current.
  EXPECT_EQ(p.GetExportProtocol(), p.GetOwnRadialProtocol());
  p.GetOwnRadialProtocol()->SetNbSlices(7);
  // A copy keeps its own copies of the own protocols; an assignment shares the source's.
  auto copy = std::make_unique<MPR_Params>(p);
  // The copy's current pointer must lead to its own protocol; one still leading into p would
  // dangle once p is gone.
  EXPECT_EQ(copy->GetExportProtocol(), copy->GetOwnRadialProtocol());
  EXPECT_EQ(copy->GetRadialProtocol(), copy->GetOwnRadialProtocol());
  EXPECT_EQ(copy->GetOwnRadialProtocol()->GetNbSlices(), 7u);
  // A clone (an export's) takes a copy of an own protocol in use, not a pointer into p.
  std::unique_ptr<MPR_Params> clone(static_cast<MPR_Params*>(p.Clone(0)));
  EXPECT_EQ(clone->GetExportProtocol(), clone->GetOwnRadialProtocol());
  EXPECT_EQ(clone->GetOwnRadialProtocol()->GetNbSlices(), 7u);
  MPR_Params window;
  window = p;
  // After an assignment window points into p, so p has to outlive that link; the Reset below ends
  // it.
  EXPECT_EQ(window.GetRadialProtocol(), p.GetOwnRadialProtocol());
  window.Reset();
  EXPECT_EQ(window.GetRadialProtocol(), window.GetOwnRadialProtocol());
}

TEST(MprParams, StackMainImageStaysInTheStack) {
  MPR_Params p;
  EXPECT_FALSE(p.MoveParallel(MPR_Role_StackMain, 1.0f)) << "no protocol";
  ParallelProtocol parallel;
  parallel.Init(100.0f, true, 0.0f, 11);
  p.SetExportProtocol(&parallel);
  // Eleven images are numbered 0 to 10. The default fraction 0.5 gives 0.5 * 10.999 = 5.4995,
  // which truncates to image 5.
  EXPECT_EQ(p.GetMainImageNum(), 5);
  p.SetMainImageNum(5);
  // Setting a number stores the middle of that image's share, (5 + 0.5) / 10.999, so reading it
  // back does not fall on a boundary between two images.
  EXPECT_FLOAT_EQ(p.MainImageFrac(), 5.5f / 10.999f);
  struct Move {
    float steps;
    bool moved;
    int image;
  };
  // The moves run in sequence, each from where the last one ended. A fraction of a step still
  // moves a whole image (0.2 takes 6 to 7), and the sign counts even for zero: -0.0 goes back from
  // 7 to 6. Overlong moves stop at 10 or 0 and still count as moved; a move that starts at the end
  // it heads for returns false.
  for (Move m : {Move{1, true, 6}, Move{0.2f, true, 7}, Move{-0.0f, true, 6}, Move{20, true, 10}, Move{3, false, 10},
                 Move{-40, true, 0}, Move{-1, false, 0}}) {
    SCOPED_TRACE(m.steps);
    EXPECT_EQ(p.MoveParallel(MPR_Role_StackMain, m.steps), m.moved);
    EXPECT_EQ(p.GetMainImageNum(), m.image);
  }
}

TEST(MprParams, VoiModeOrthoCoordsAndNames) {
  MPR_Params p;
  p.SetMode(MPR_Mode_VOIMinus);
  EXPECT_EQ(p.GetVOIMode(), 1);
  p.SetMode(MPR_Mode_VOIPlus);
  EXPECT_EQ(p.GetVOIMode(), 0);
  p.SetMode(MPR_Mode_Pan);
  EXPECT_EQ(p.GetVOIMode(), 2);

  const TI_3Vec x0(1, 0, 0), y0(0, 0, -1), n0(0, 1, 0);
  for (int role : {MPR_Role_Main, MPR_Role_MainHorizontal, MPR_Role_MainVertical, MPR_Role_Reference}) {
    SCOPED_TRACE(role);
    p.SetRole(role);
    TI_3Vec x = x0, y = y0, n = n0;
    // The three axes are changed in place, so each role starts from fresh copies.
    p.CalcOrthoCoords(&x, &y, &n);
    if (role == MPR_Role_MainHorizontal) {
      // The turned plane's normal lies along the old y axis; the absolute value leaves its
      // direction open.
      EXPECT_NEAR(std::abs(n * y0), 1.0f, 1e-6f);
    } else if (role == MPR_Role_MainVertical) {
      EXPECT_NEAR(std::abs(n * x0), 1.0f, 1e-6f);
    } else {
      // For the other roles the axes must come back untouched, hence exact comparison without a
      // tolerance.
      EXPECT_EQ(n, n0);
      EXPECT_EQ(x, x0);
      continue;
    }
    EXPECT_NEAR(x * n, 0.0f, 1e-6f);
    EXPECT_NEAR(y * n, 0.0f, 1e-6f);
  }

  EXPECT_STREQ(MPR_ModeActionName(MPR_Mode_Neutral), "ACTION_NEUTRAL");
  EXPECT_STREQ(MPR_ModeActionName(MPR_Mode_Rotation3D), "ACTION_ROTATION_3D");
  EXPECT_STREQ(MPR_ModeActionName(MPR_Mode_VOIPlus), "ACTION_VOI_PLUS");
  // A mode or algorithm without an action name gives null, so callers must check before using the
  // string.
  EXPECT_EQ(MPR_ModeActionName(19), nullptr);
  EXPECT_STREQ(MPR_AlgorithmActionName(MPR_Algorithm_Average), "ACTION_MOY");
  EXPECT_STREQ(MPR_AlgorithmActionName(MPR_Algorithm_MinIP), "ACTION_MINIP");
  EXPECT_EQ(MPR_AlgorithmActionName(MPR_Algorithm_Radiograph), nullptr);
  EXPECT_EQ(MPR_MajorRole(MPR_Role_StackLast), MPR_Role_Main);
  EXPECT_EQ(MPR_MinorRole(MPR_Role_StackFirst), MPR_Role_AnyStack);
  EXPECT_EQ(MPR_MinorRole(MPR_Role_Curve), MPR_Role_Curve);
  EXPECT_TRUE(MPR_IsRoleMain(MPR_Role_StackMain));
  EXPECT_FALSE(MPR_IsRoleMain(MPR_Role_StackFirst));
  TI_3Vec n;
  ASSERT_TRUE(MPR_ReferenceNormal(MPR_Type_Sagittal, &n));
  EXPECT_EQ(n, TI_3Vec(-1, 0, 0));
  // Only a type with a fixed direction yields a normal; the main window's type is refused.
  EXPECT_FALSE(MPR_ReferenceNormal(MPR_Type_Main, &n));
}

}  // namespace

namespace {

TEST(MprParamsModel, TreeOfWindowTypesAndReferenceNormals) {
  MPR_ParamsModel root;
  root.SetType(MPR_Type_Group);
  // The type is set before the sub-models are created, because the tree is built for a group here.
  root.CreateSubMPs();
  // Depth first: the types in the tree.
  std::vector<int> types;
  // The lambda calls itself, which needs a named std::function captured by reference.
  std::function<void(Dsp_ParamsModel*)> walk = [&](Dsp_ParamsModel* m) {
    types.push_back(m->GetType());
    for (auto* sub : m->GetSubModels()) walk(sub);
  };
  walk(&root);
  // A node is recorded before its sub-models, so the list checks the order of the tree and not
  // only which types occur.
  EXPECT_EQ(types, (std::vector<int>{100, 101, 102, 103, 105, 106, 107, 104, 108, 109}));
  EXPECT_EQ(root.GetTypeOfSon(5), MPR_Type_Node102);

  // A coronal window taught with a turned plane comes back looking along its axis, with
  // its zoom kept.
  MPR_Params coronal;
  coronal.SetType(MPR_Type_Coronal);
  coronal.SetZoom(2.5f);
  *coronal.GetNormal() = TI_3Vec(0.6f, 0.8f, 0.0f);
  ASSERT_TRUE(root.TeachExample(&coronal));
  std::shared_ptr<Dsp_Params> back = root.SeekType(MPR_Type_Coronal);
  auto* p = dynamic_cast<MPR_Params*>(back.get());
  ASSERT_NE(p, nullptr);
  EXPECT_EQ(p->GetNormal()->Vec(), TI_3Vec(0, 1, 0));
  EXPECT_FLOAT_EQ(p->GetZoom(), 2.5f);
  // Nothing was taught for this type, and the search answers with null.
  EXPECT_EQ(root.SeekType(MPR_Type_Sectional), nullptr);
}

}  // namespace
