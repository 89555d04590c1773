// Parameters over the manager tree: a group hands its windowing down to the children
// that have parameters (a width of 0 or less as centre 500, width 1000), skipping a
// child without them with its subtree, and every manager teaches its parameters to a model.
#include "TreeFixture.h"

#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_ParamsModel.h>

#include <gtest/gtest.h>

using namespace vgtest;

namespace {

// Parameters whose stored width may be set as is (0 or less included).
struct RawParams : Dsp_Params {
  void Store(int centre, int width, bool inverted) {
    m_centre = centre;
    m_width = width;
    m_inverted = inverted;
  }
};

// A group or a leaf that may carry parameters of a type.
template <class Base>
class WithParams : public Base {
 public:
  template <class... Args>
  explicit WithParams(bool has, int type, Args&&... args) : Base(std::forward<Args>(args)...) {
    if (has) {
      params = std::make_shared<RawParams>();
      params->SetType(type);
    }
  }
  std::shared_ptr<Dsp_Params> GetParams() override { return params; }
  std::shared_ptr<RawParams> params;
};

TEST(ParamsTree, AGroupHandsItsWindowingDownToChildrenWithParameters) {
  WithParams<Dsp_GrpManager> top(true, 1);
  auto inner = std::make_shared<WithParams<Dsp_GrpManager>>(false, 2);
  auto leaf = std::make_shared<WithParams<Leaf>>(true, 3, "L", nullptr);
  auto hidden = std::make_shared<WithParams<Leaf>>(true, 3, "H", nullptr);  // below the group without
  auto plain = std::make_shared<WithParams<Leaf>>(false, 3, "P", nullptr);
  top.AddManager(inner);
  top.AddManager(leaf);
  top.AddManager(plain);
  inner->AddManager(hidden);
  hidden->params->SetWindowing(7, 9, false);

  struct Case {
    int centre, width;
    bool inverted;
    int expectCentre, expectWidth;
  } cases[] = {{40, 400, true, 40, 400}, {-20, 1, false, -20, 1}, {40, 0, true, 500, 1000}, {40, -5, false, 500, 1000}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.width);
    top.params->Store(c.centre, c.width, c.inverted);
    top.DownCopyParams();
    EXPECT_EQ(leaf->params->GetWindowCentre(), c.expectCentre);
    EXPECT_EQ(leaf->params->GetWindowWidth(), c.expectWidth);
    EXPECT_EQ(leaf->params->IsInverted(), c.inverted);
    EXPECT_EQ(hidden->params->GetWindowCentre(), 7);  // skipped with its group
  }
  // A group without parameters hands nothing down.
  inner->DownCopyParams();
  EXPECT_EQ(hidden->params->GetWindowCentre(), 7);
}

TEST(ParamsTree, EveryManagerTeachesItsParametersToTheModel) {
  Dsp_ParamsModel model;
  model.SetType(1);
  auto* sub = new Dsp_ParamsModel;
  sub->SetType(3);
  model.AddSubPM(sub);
  Dsp_RootManager root;
  auto leaf = std::make_shared<WithParams<Leaf>>(true, 3, "L", nullptr);
  leaf->params->SetWindowing(60, 120, false);
  root.AddManager(leaf);
  root.RecursivelyFillParamsModels(&model);
  ASSERT_NE(sub->GetParams(), nullptr);
  EXPECT_EQ(sub->GetParams()->GetWindowCentre(), 60);
  EXPECT_EQ(model.GetParams(), nullptr);  // the root has no parameters
  root.RecursivelyFillParamsModels(nullptr);  // nothing to teach
}

}  // namespace
