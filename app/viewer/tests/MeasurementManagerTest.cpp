// The viewer's measurement manager driven through its mouse calls under the gonometry
// working modes: the six crosses, the knee centre, circle and centre line, the gonometry
// composite made from the crosses, and their deletion and reset.
#include "DisplayFixture.h"

#include <viewer/Vwr_GE_Manager.h>

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Line.h>

#include <vector>

using displaytest::ViewerTest;

namespace {

// Stands for the wizard's knee-centre and gonometry elements: an interactive element of
// the given type and vertex count.
class WizardElement : public GE_Interactive {
 public:
  WizardElement(GE_Container* container, int vertices, GE_Mode mode) : GE_Interactive(container, vertices, mode) {}
  GE_Base* Clone() const override { return new WizardElement(*this); }
};

// Neither method keeps a pointer to the element it makes, so ownership passes to the manager that
// asked for it. The two fields record the requests for the tests to check.
class RecordingFactory : public IVwrGonometryElementFactory {
 public:
  GE_Interactive* CreateKneeCenter(GE_Container* container) override {
    ++kneeCenters;
    return new WizardElement(container, 5, Vwr_GE_Manager::kModeKneeCenter);
  }
  GE_Interactive* CreateGonometry(GE_Container* container, const std::vector<TI_3Vec>& p) override {
    // A copy, since the vector belongs to the caller. As long as points is empty, the tests take
    // it that no gonometry was asked for.
    points = p;
    return new WizardElement(container, 6, Vwr_GE_Manager::kModeGonometry);
  }
  int kneeCenters = 0;
  std::vector<TI_3Vec> points;
};

class MeasurementManagerTest : public ViewerTest {
 protected:
  void SetUp() override {
    ViewerTest::SetUp();
    SetView(manager, 800, 600);
    // The factory is set through a static call, so it also serves managers that a test makes for
    // itself, not only the fixture's.
    Vwr_GE_Manager::SetGonometryElementFactory(&factory);
  }
  void TearDown() override {
    // The static pointer refers to a member of this fixture. It must be cleared before the fixture
    // is destroyed, or the next test would start with a dangling factory.
    Vwr_GE_Manager::SetGonometryElementFactory(nullptr);
    ViewerTest::TearDown();
  }
  // Press and release at the same point, with no move between. Tests that need an element still
  // under creation call LButtonDown alone.
  void Click(int x, int y) {
    manager.LButtonDown(POINT{x, y});
    manager.LButtonUp(POINT{x, y});
  }
  // The six points of the legs: femur heads, knees, ankles.
  void PlaceSixCrosses() {
    // In working mode 44 the cross tool feeds the temporary list. In mode 0 the same tool makes a
    // plain cross that is not listed.
    app.workingMode = 44;
    manager.SetMode(GE_MODE_CROSS);
    for (const POINT& p : kPoints) Click(p.x, p.y);
  }
  bool Holds(GE_Base* e) { return manager.GetContainer()->Holds(e); }

  // View pixels, in the order right and left of each pair as they are clicked. The closest two lie
  // 160 pixels apart (320 and 480 at y = 540), so a click makes a new cross instead of touching an
  // earlier one.
  static constexpr POINT kPoints[6] = {{300, 60}, {500, 60}, {310, 300}, {490, 300}, {320, 540}, {480, 540}};
  RecordingFactory factory;
  Vwr_GE_Manager manager;
};

TEST_F(MeasurementManagerTest, SixCrossesAreMadeAndASeventhIsRefused) {
  app.workingMode = 44;
  manager.SetMode(GE_MODE_CROSS);
  for (int i = 0; i < 5; ++i) Click(kPoints[i].x, kPoints[i].y);
  ASSERT_EQ(manager.GetTemporaryElements().size(), 5u);
  Click(kPoints[5].x, kPoints[5].y);
  ASSERT_EQ(manager.GetTemporaryElements().size(), 6u);
  EXPECT_EQ(manager.GetElementsNumber(), 6);
  // i counts along with the list, so the n-th listed cross has to sit at the n-th clicked point.
  int i = 0;
  for (GE_Interactive* cross : manager.GetTemporaryElements()) {
    EXPECT_EQ(cross->GetType(), GE_MODE_CROSS);
    EXPECT_TRUE(cross->IsDeletable()) << "created interactively";
    EXPECT_TRUE(Holds(cross));
    // A click counts at the centre of its pixel and the view maps pixels to the image one to one:
    // a click at x = 300 gives 300.5.
    EXPECT_NEAR(cross->GetImageCoords(0).x, kPoints[i].x + 0.5f, 1e-3f) << "creation order";
    ++i;
  }
  // A seventh click far from every cross makes nothing.
  Click(700, 300);
  EXPECT_EQ(manager.GetTemporaryElements().size(), 6u);
  EXPECT_EQ(manager.GetElementsNumber(), 6);
}

TEST_F(MeasurementManagerTest, TheGonometryJoinsTheSixCrossesAndHidesThem) {
  PlaceSixCrosses();
  // Working mode 51 alone turns the request into a gonometry. The tool mode is still the cross
  // that PlaceSixCrosses left.
  app.workingMode = 51;
  GE_Interactive* gonometry = manager.CreateNewElement();
  ASSERT_NE(gonometry, nullptr);
  manager.AddElement(gonometry);
  EXPECT_EQ(gonometry->GetType(), Vwr_GE_Manager::kModeGonometry);
  EXPECT_EQ(manager.GetGonometry(), gonometry);
  EXPECT_TRUE(gonometry->IsDeletable());
  // The composite is complete as soon as it is made, so nothing stays under creation as it does
  // with the knee centre.
  EXPECT_FALSE(manager.IsSpecialMode());
  ASSERT_EQ(factory.points.size(), 6u);
  for (int i = 0; i < 6; ++i) {
    EXPECT_NEAR(factory.points[i].x, kPoints[i].x + 0.5f, 1e-3f) << i;
    EXPECT_NEAR(factory.points[i].y, kPoints[i].y + 0.5f, 1e-3f) << i;
  }
  // The crosses are hidden, not deleted: the list still holds them, and they go with the gonometry
  // below.
  for (GE_Interactive* cross : manager.GetTemporaryElements()) EXPECT_FALSE(cross->GetDisplayedFlag());

  // Deleting the active gonometry also removes the crosses.
  manager.SetActiveSpecialElement(gonometry);
  ASSERT_EQ(manager.GetActive(), gonometry);
  manager.DeleteActive(true);
  EXPECT_EQ(manager.GetGonometry(), nullptr);
  EXPECT_TRUE(manager.GetTemporaryElements().empty());
  // Seven elements leave the container in one call: the gonometry and its six crosses.
  EXPECT_EQ(manager.GetElementsNumber(), 0);
}

TEST_F(MeasurementManagerTest, NoGonometryWithoutSixCrossesOrWithoutItsMaker) {
  app.workingMode = 44;
  manager.SetMode(GE_MODE_CROSS);
  for (int i = 0; i < 4; ++i) Click(kPoints[i].x, kPoints[i].y);
  app.workingMode = 51;
  // Four crosses are two short. The refusal must come before the factory is asked and before the
  // crosses are hidden, which the next two checks show.
  EXPECT_EQ(manager.CreateNewElement(), nullptr);
  EXPECT_TRUE(factory.points.empty());
  for (GE_Interactive* cross : manager.GetTemporaryElements()) EXPECT_TRUE(cross->GetDisplayedFlag());

  // Back in mode 44 the list is continued, 4 + 2 = 6, so the refusal that follows can only come
  // from the missing factory.
  app.workingMode = 44;
  manager.SetMode(GE_MODE_CROSS);
  for (int i = 4; i < 6; ++i) Click(kPoints[i].x, kPoints[i].y);
  Vwr_GE_Manager::SetGonometryElementFactory(nullptr);
  app.workingMode = 51;
  EXPECT_EQ(manager.CreateNewElement(), nullptr);
  EXPECT_EQ(manager.GetGonometry(), nullptr);
}

// Each construction step replaces its previous element: knee centre, circle, centre line.
TEST_F(MeasurementManagerTest, ConstructionElementsReplaceTheirPredecessor) {
  // One row for each working mode: the tool, the getter of the pointer that the mode fills, and
  // whether the first press leaves the element under creation.
  struct Case {
    int working;
    GE_Mode mode;
    GE_Interactive* (*field)(const Vwr_GE_Manager&);
    bool creating;
  };
  // The modes go in pairs that share a tool and a pointer. Lambdas without captures convert to the
  // plain function pointer, and the casts bring the getters to one return type.
  const Case cases[] = {
      {45, Vwr_GE_Manager::kModeKneeCenter, [](const Vwr_GE_Manager& m) { return m.GetKneeCenter(); }, true},
      {46, Vwr_GE_Manager::kModeKneeCenter, [](const Vwr_GE_Manager& m) { return m.GetKneeCenter(); }, true},
      {47, GE_MODE_3POINTCIRCLE,
       [](const Vwr_GE_Manager& m) { return static_cast<GE_Interactive*>(m.GetCircle()); }, true},
      {48, GE_MODE_3POINTCIRCLE,
       [](const Vwr_GE_Manager& m) { return static_cast<GE_Interactive*>(m.GetCircle()); }, true},
      {49, GE_MODE_LINECENTER,
       [](const Vwr_GE_Manager& m) { return static_cast<GE_Interactive*>(m.GetLineCenter()); }, false},
      {50, GE_MODE_LINECENTER,
       [](const Vwr_GE_Manager& m) { return static_cast<GE_Interactive*>(m.GetLineCenter()); }, false},
  };
  for (const Case& c : cases) {
    // A new manager for each row, so the element counts start from zero and no predecessor comes
    // from another row.
    Vwr_GE_Manager m;
    SetView(m, 800, 600);
    app.workingMode = c.working;
    m.SetMode(c.mode);
    // There is no release, so that a tool which needs more points is seen while its element is
    // still under creation.
    ASSERT_TRUE(m.LButtonDown(POINT{100, 100})) << c.working;
    GE_Interactive* first = c.field(m);
    ASSERT_NE(first, nullptr) << c.working;
    EXPECT_EQ(first->GetType(), c.mode);
    EXPECT_TRUE(first->IsDeletable());
    EXPECT_EQ(m.GetActive(), first);
    EXPECT_EQ(m.IsSpecialMode(), c.creating) << c.working;
    if (c.creating) {
      EXPECT_EQ(m.GetSpecialElement(), first) << "the element under creation";
    }
    EXPECT_EQ(m.GetElementsNumber(), 1);
    // A new element made directly replaces the first one in the container.
    GE_Interactive* second = m.CreateNewElement();
    ASSERT_NE(second, nullptr);
    m.AddElement(second);
    // From here first is not used any more, because the replacement has taken it out of the
    // container.
    EXPECT_EQ(c.field(m), second) << c.working;
    EXPECT_EQ(m.GetElementsNumber(), 1) << c.working << ": the first one was removed";
  }
  // Two rows use the knee centre (45 and 46), and each makes one element by the press and one by
  // CreateNewElement: 2 x 2 = 4.
  EXPECT_EQ(factory.kneeCenters, 4);
}

TEST_F(MeasurementManagerTest, OtherModesGetTheBaseTools) {
  app.workingMode = 0;
  manager.SetMode(GE_MODE_CROSS);
  Click(100, 100);
  EXPECT_EQ(manager.GetElementsNumber(), 1) << "a plain cross";
  EXPECT_TRUE(manager.GetTemporaryElements().empty());
  // The knee-centre tool outside its working mode makes nothing: the base has no such tool.
  app.workingMode = 44;
  manager.SetMode(Vwr_GE_Manager::kModeKneeCenter);
  manager.LButtonDown(POINT{400, 400});
  // The one element is the plain cross from the first click.
  EXPECT_EQ(manager.GetElementsNumber(), 1);
  EXPECT_EQ(factory.kneeCenters, 0);
}

TEST_F(MeasurementManagerTest, DeletingConstructionElementsInOrderAndOnlyWhenHeld) {
  app.workingMode = 47;
  manager.SetMode(GE_MODE_3POINTCIRCLE);
  manager.LButtonDown(POINT{100, 100});
  GE_3PointCircle* circle = manager.GetCircle();
  app.workingMode = 49;
  manager.SetMode(GE_MODE_LINECENTER);
  manager.AddElement(manager.CreateNewElement());
  app.workingMode = 45;
  manager.SetMode(Vwr_GE_Manager::kModeKneeCenter);
  manager.AddElement(manager.CreateNewElement());
  ASSERT_NE(circle, nullptr);
  ASSERT_NE(manager.GetLineCenter(), nullptr);
  ASSERT_NE(manager.GetKneeCenter(), nullptr);
  // Circle, centre line and knee centre are held side by side: a change of working mode does not
  // drop what another mode made.
  EXPECT_EQ(manager.GetElementsNumber(), 3);

  // The returned pointer is only compared with the one kept above, never dereferenced, as its
  // element has left the container.
  EXPECT_EQ(manager.DeleteCircle(), circle) << "the pointer it held";
  EXPECT_EQ(manager.GetCircle(), nullptr);
  EXPECT_EQ(manager.GetElementsNumber(), 2);
  // The first call cleared the pointer, so a second one finds nothing to delete.
  EXPECT_EQ(manager.DeleteCircle(), nullptr);
  manager.DeleteConstructionElements();
  EXPECT_EQ(manager.GetElementsNumber(), 0);
  EXPECT_EQ(manager.GetLineCenter(), nullptr);
  EXPECT_EQ(manager.GetKneeCenter(), nullptr);
}

TEST_F(MeasurementManagerTest, DeletingAnActiveCrossTakesItOutOfTheList) {
  PlaceSixCrosses();
  // The list has no index, so two steps from the start reach the third cross, the one made at
  // kPoints[2].
  GE_Interactive* third = *std::next(manager.GetTemporaryElements().begin(), 2);
  ASSERT_TRUE(manager.SetActiveElement(kPoints[2]));
  ASSERT_EQ(manager.GetActive(), third);
  manager.DeleteActive(true);
  EXPECT_EQ(manager.GetTemporaryElements().size(), 5u);
  EXPECT_EQ(manager.GetElementsNumber(), 5);
  // With five crosses left, working mode 44 makes a sixth again.
  app.workingMode = 44;
  manager.SetMode(GE_MODE_CROSS);
  Click(kPoints[2].x, kPoints[2].y);
  EXPECT_EQ(manager.GetTemporaryElements().size(), 6u);
}

TEST_F(MeasurementManagerTest, AnElementTheBaseKeepsStaysListed) {
  PlaceSixCrosses();
  GE_Interactive* first = manager.GetTemporaryElements().front();
  first->SetDeletable(false);
  ASSERT_TRUE(manager.SetActiveElement(kPoints[0]));
  manager.DeleteActive(true);  // refused by the base: not created here
  EXPECT_TRUE(Holds(first));
  // List and container have to agree: a cross that the container keeps must not vanish from the
  // list.
  EXPECT_EQ(manager.GetTemporaryElements().size(), 6u);
  // Unlike DeleteActive, this also removes the cross marked as not deletable: 6 elements become 0.
  manager.DeleteTemporaryElements();
  EXPECT_EQ(manager.GetElementsNumber(), 0);
}

TEST_F(MeasurementManagerTest, ResetForgetsTheListAndWhatItRemoved) {
  PlaceSixCrosses();
  app.workingMode = 49;
  manager.SetMode(GE_MODE_LINECENTER);
  manager.AddElement(manager.CreateNewElement());
  manager.Reset();
  EXPECT_TRUE(manager.GetTemporaryElements().empty());
  // Reset may keep the centre line or remove it. Both are accepted, but a pointer to an element
  // that the container no longer holds is not.
  if (!manager.GetContainer()->Holds(manager.GetLineCenter())) {
    EXPECT_EQ(manager.GetLineCenter(), nullptr);
  }
  // Deleting what may be gone touches nothing freed (checked under the address sanitizer).
  manager.DeleteConstructionElements();
  manager.DeleteTemporaryElements();
  EXPECT_EQ(manager.GetLineCenter(), nullptr);
}

}  // namespace
