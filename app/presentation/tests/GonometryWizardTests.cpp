// The gonometry wizard driven through the real input path: the six points clicked on a
// view in any order, the Adjust buttons with the circle, knee-centre and ankle-line
// constructions made by clicks, OK building the two-angle element, reopening and
// cancelling; the wizard's messages in English and French; the knee-centre element's
// geometry and control-key snapping.
#include <testsupport/DialogFixture.h>

#include <presentation/CGonometryDlg.h>
#include <presentation/GonometryElements.h>
#include <presentation/GonometryIds.h>

#include <viewer/ViewerDisplayContext.h>
#include <viewer/Vwr_GE_Manager.h>

#include <mfcui/WindowDC.h>
#include <shapekit/GE_Angle.h>
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Line.h>
#include <widgetkit/ZRMFC_Graphics.h>

#include <cmath>

namespace {

using namespace kxdlgtest;

// The viewer's measure manager: it serves the wizard's interface itself.
using TestMeasures = Vwr_GE_Manager;

// The program's adapter: the viewer's manager makes the wizard's elements through it.
class Maker : public IVwrGonometryElementFactory {
 public:
  GE_Interactive* CreateKneeCenter(GE_Container* c) override { return m_maker.CreateKneeCenter(c); }
  GE_Interactive* CreateGonometry(GE_Container* c, const std::vector<TI_3Vec>& p) override {
    return m_maker.CreateGonometry(c, p);
  }

 private:
  CGonometryElementMaker m_maker;
};

// A view showing one image (a schematic long-leg radiograph) and its measure manager; the
// mouse goes to the manager, the interaction code sets the manager's tool as the viewer
// does.
class LegView : public CWnd, public IGonometryView, public IViewerApplication {
 public:
  static constexpr int kWidth = 600, kHeight = 700;

  bool Open() {
    LPCSTR cls = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), nullptr);
    if (!CreateEx(0, cls, "View", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr)) return false;
    TI_Mat identity;
    manager.SetI2SMat(identity);
    return true;
  }

  int GetInteractionMode() const override { return mode; }
  void SetInteractionMode(int code) override {
    mode = code;
    manager.SetMode(code == 44                 ? GE_MODE_CROSS
                    : code == 45 || code == 46 ? Vwr_GE_Manager::kModeKneeCenter
                    : code == 47 || code == 48 ? GE_MODE_3POINTCIRCLE
                    : code == 49 || code == 50 ? GE_MODE_LINECENTER
                                               : GE_MODE_NONE);
  }
  GE_Manager* GetMeasureManager() override { return withManager ? &manager : nullptr; }
  void InvalidateView() override { Invalidate(FALSE); }
  void RefreshCasesAfterChange() override { ++refreshes; }
  void RenderActiveImage() override { ++renders; }
  void ZoomOnImageCorners(const TI_3Vec& a, const TI_3Vec& b) override {
    corners[0] = a;
    corners[1] = b;
    ++zooms;
  }
  void FitZoom() override { ++fits; }
  int GetDisplayMode() const override { return 0; }
  int GetWorkingMode() const override { return mode; }
  int GetMammoSyncMode() const override { return 0; }

  LRESULT WindowProc(UINT msg, WPARAM w, LPARAM l) override {
    const POINT p{static_cast<short>(LOWORD(l)), static_cast<short>(HIWORD(l))};
    switch (msg) {
      case WM_LBUTTONDOWN:
        manager.SetCtrlState((w & MK_CONTROL) != 0);
        manager.LButtonDown(p);
        Invalidate(FALSE);
        return 0;
      case WM_LBUTTONUP:
        manager.LButtonUp(p);
        Invalidate(FALSE);
        return 0;
      case WM_MOUSEMOVE:
        manager.SetCtrlState((w & MK_CONTROL) != 0);
        if (manager.MouseMove(p)) Invalidate(FALSE);
        return 0;
      case WM_PAINT: {
        CPaintDC dc(this);
        dc.FillSolidRect(0, 0, kWidth, kHeight, RGB(20, 20, 20));
        // Two legs: femur and tibia as grey bands.
        CPen bone(PS_SOLID, 26, RGB(110, 110, 110));
        CPen* old = dc.SelectObject(&bone);
        for (const POINT* leg : {kRightLeg, kLeftLeg}) dc.Polyline(leg, 3);
        dc.SelectObject(old);
        ZRMFC_Graphics graphics(&dc);
        manager.SetDC(&dc);
        manager.Draw(&graphics);
        manager.SetDC(nullptr);
        return 0;
      }
      default:
        return CWnd::WindowProc(msg, w, l);
    }
  }

  static constexpr POINT kRightLeg[3] = {{150, 100}, {170, 380}, {180, 640}};
  static constexpr POINT kLeftLeg[3] = {{450, 110}, {430, 370}, {420, 650}};

  TestMeasures manager;
  bool withManager = true;
  int mode = 12;
  int refreshes = 0, renders = 0, zooms = 0, fits = 0;
  TI_3Vec corners[2];
};

class GonometryWizard : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    Vwr_GE_Manager::SetGonometryElementFactory(&maker);
    IViewerApplication::SetCurrent(&view);
    ASSERT_TRUE(view.Open());
    // Made after the skin is set up: the dialog takes its brushes from it.
    dialog = std::make_unique<CGonometryDlg>();
    ASSERT_TRUE(dialog->Create(IDD_GONOMETRY, &view));
    // Beside the view, as a user would put it, so that clicks on either reach it.
    RECT r;
    dialog->GetWindowRect(&r);
    dialog->MoveWindow(LegView::kWidth + 10, 0, r.right - r.left, r.bottom - r.top);
    // The program's loop pre-translates every message: the wizard's controls follow.
    kxtest::SetPumpFilter([this](MSG& m) { return dialog->PreTranslateMessage(&m) != FALSE; });
  }
  void TearDown() override {
    kxtest::SetPumpFilter(nullptr);
    dialog->DestroyWindow();
    dialog.reset();
    view.DestroyWindow();
    IViewerApplication::SetCurrent(nullptr);
    Vwr_GE_Manager::SetGonometryElementFactory(nullptr);
    SetLanguage("EN");  // the tests after these read the catalogue in English
    DialogTest::TearDown();
  }
  void ClickView(POINT p) {
    kxtest::MouseMove(view.m_hWnd, p);
    kxtest::Click(view.m_hWnd, p);
  }
  void DragView(POINT from, POINT to, Qt::KeyboardModifiers mods = {}) {
    kxtest::MouseMove(view.m_hWnd, from, mods);
    kxtest::MousePress(view.m_hWnd, from, Qt::LeftButton, mods);
    kxtest::MouseMove(view.m_hWnd, POINT{(from.x + to.x) / 2, (from.y + to.y) / 2}, mods);
    kxtest::MouseMove(view.m_hWnd, to, mods);
    kxtest::MouseRelease(view.m_hWnd, to, Qt::LeftButton, mods);
  }
  void ClickButton(int id) {
    ClickItem(dialog->m_hWnd, id);
    kxtest::PumpMessages();
  }
  std::string Message() {
    kxtest::PumpMessages();
    dialog->UpdateControls();
    return ItemText(dialog->m_hWnd, IDC_GON_MESSAGE);
  }
  bool Enabled(int id) {
    dialog->UpdateControls();
    return IsEnabled(dialog->m_hWnd, id);
  }
  bool Pressed(int id) {
    dialog->UpdateControls();
    return IsChecked(dialog->m_hWnd, id);
  }
  TI_3Vec Point(int i) { return (*std::next(view.manager.GetTemporaryElements().begin(), i))->GetImageCoords(0); }
  void SaveView(const std::string& name) {
    RedrawWindow(view.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    kxtest::PumpMessages();
    kxtest::SaveWindowPng(view.m_hWnd, KX_TEST_OUTPUT_DIR, name);
  }
  // The six points, the left ankle first and then in no order.
  void PlaceSixPoints() {
    const POINT order[6] = {LegView::kLeftLeg[2],  LegView::kRightLeg[1], LegView::kLeftLeg[0],
                            LegView::kRightLeg[2], LegView::kLeftLeg[1],  LegView::kRightLeg[0]};
    for (const POINT& p : order) ClickView(p);
  }

  Maker maker;
  LegView view;
  std::unique_ptr<CGonometryDlg> dialog;
};

TEST_F(GonometryWizard, SixPointsRefinedAndJoinedIntoTwoAngles) {
  dialog->Start(&view);
  kxtest::PumpMessages();
  EXPECT_TRUE(dialog->IsWindowVisible());
  EXPECT_EQ(44, view.mode);
  EXPECT_EQ(12, dialog->GetSavedMode());
  EXPECT_EQ(
      "For each one of the two legs, please place the following 3 points:\n\n\t-> A point at the center of the femur "
      "head\n\t-> A point at the center of the knee\n\t-> A point at the center of the ankle\n",
      Message());
  SavePicture(dialog->m_hWnd, "gonometry_start");

  // Five points: OK and the Adjust buttons stay disabled.
  const POINT order[6] = {LegView::kLeftLeg[2],  LegView::kRightLeg[1], LegView::kLeftLeg[0],
                          LegView::kRightLeg[2], LegView::kLeftLeg[1],  LegView::kRightLeg[0]};
  for (int i = 0; i < 5; ++i) ClickView(order[i]);
  EXPECT_EQ("1 points remain to be placed", Message());
  EXPECT_FALSE(Enabled(IDOK));
  EXPECT_FALSE(Enabled(IDC_GON_RIGHT_FEMUR));
  ClickView(order[5]);
  ClickView(POINT{300, 300});  // a seventh point is not placed
  EXPECT_EQ(6u, view.manager.GetTemporaryElements().size());
  EXPECT_TRUE(Enabled(IDOK));
  EXPECT_TRUE(Enabled(IDC_GON_LEFT_ANKLE));
  EXPECT_EQ(
      "The 6 points have been placed\n\nThe 6 buttons below allow to refine the position of each point according to "
      "the DUPARC and MASARE method\n",
      Message());
  SavePicture(dialog->m_hWnd, "gonometry_six_points");

  // Right femur head: the points are sorted (the left ankle, clicked first, is point 5),
  // the image zooms on point 0 and the circle tool is on.
  ClickButton(IDC_GON_RIGHT_FEMUR);
  EXPECT_EQ(47, view.mode);
  EXPECT_EQ(47, dialog->GetAdjustCode());
  EXPECT_TRUE(Pressed(IDC_GON_RIGHT_FEMUR));
  EXPECT_FALSE(Pressed(IDC_GON_LEFT_FEMUR));
  const POINT expected[6] = {LegView::kRightLeg[0], LegView::kLeftLeg[0], LegView::kRightLeg[1],
                             LegView::kLeftLeg[1],  LegView::kRightLeg[2], LegView::kLeftLeg[2]};
  for (int i = 0; i < 6; ++i) {
    EXPECT_FLOAT_EQ(Point(i).x, expected[i].x + 0.5f) << i;
    EXPECT_FLOAT_EQ(Point(i).y, expected[i].y + 0.5f) << i;
  }
  const float d = std::hypot(Point(0).x - Point(2).x, Point(0).y - Point(2).y);
  EXPECT_EQ(1, view.zooms);
  EXPECT_NEAR(view.corners[0].x, Point(0).x - 0.18f * d, 1e-3);
  EXPECT_NEAR(view.corners[1].y, Point(0).y + 0.18f * d, 1e-3);
  EXPECT_EQ("CENTER OF THE FEMUR HEAD\n\nPlease place 3 points on the perimeter of the femur head\n", Message());
  for (POINT p : {POINT{120, 110}, POINT{160, 70}, POINT{200, 110}}) ClickView(p);
  ASSERT_NE(view.manager.GetCircle(), nullptr);
  const TI_3Vec circleCentre = view.manager.GetCircle()->GetCenter();
  EXPECT_NEAR(circleCentre.x, 160.5f, 0.5f);
  EXPECT_NEAR(circleCentre.y, 110.5f, 0.5f);
  SaveView("gonometry_view_circle");

  // Right knee: the circle's centre becomes point 0; then the knee-centre construction.
  ClickButton(IDC_GON_RIGHT_KNEE);
  EXPECT_EQ(nullptr, view.manager.GetCircle());
  EXPECT_FLOAT_EQ(circleCentre.x, Point(0).x);
  EXPECT_FLOAT_EQ(circleCentre.y, Point(0).y);
  EXPECT_EQ(46, view.mode);
  EXPECT_EQ(
      "KNEE CENTER\n\nPlease place 4 points in order to find the center of the joint\n\t-> First, one point at the tip "
      "of each femur condyle\n\t-> Then a point on each tibial spine\n",
      Message());
  DragView(POINT{130, 360}, POINT{210, 370});
  ClickView(POINT{150, 400});
  ClickView(POINT{190, 404});
  auto* knee = dynamic_cast<Vwr_GE_KneeCenter_DM*>(view.manager.GetKneeCenter());
  ASSERT_NE(knee, nullptr);
  EXPECT_EQ(0, knee->GetStepsLeft());
  const TI_3Vec kneeCentre = knee->GetImageCoords(4);
  SaveView("gonometry_view_knee");
  // Clicking the pressed button again commits and returns to placing.
  ClickButton(IDC_GON_RIGHT_KNEE);
  EXPECT_EQ(44, view.mode);
  EXPECT_FALSE(Pressed(IDC_GON_RIGHT_KNEE));
  EXPECT_EQ(nullptr, view.manager.GetKneeCenter());
  EXPECT_FLOAT_EQ(kneeCentre.x, Point(2).x);
  EXPECT_FLOAT_EQ(kneeCentre.y, Point(2).y);

  // Right ankle: the line's centre; OK commits it and builds the element.
  ClickButton(IDC_GON_RIGHT_ANKLE);
  EXPECT_EQ(50, view.mode);
  EXPECT_EQ(
      "ANKLE CENTER\n\nYou have to place 2 points in order to define the tangent inter-malleolaire distance at the "
      "astragale superior edge\n",
      Message());
  DragView(POINT{150, 630}, POINT{214, 652});
  ASSERT_NE(view.manager.GetLineCenter(), nullptr);
  SavePicture(dialog->m_hWnd, "gonometry_ankle");
  const int renders = view.renders;
  ClickButton(IDOK);
  EXPECT_NEAR(Point(4).x, 182.5f, 0.5f);
  EXPECT_NEAR(Point(4).y, 641.5f, 0.5f);
  EXPECT_FALSE(dialog->IsWindowVisible());
  EXPECT_EQ(12, view.mode) << "the code before the wizard";
  EXPECT_EQ(renders + 1, view.renders);
  EXPECT_GE(view.fits, 2);
  auto* gonometry = dynamic_cast<Vwr_GE_Gonometry*>(view.manager.GetGonometry());
  ASSERT_NE(gonometry, nullptr);
  EXPECT_EQ(Vwr_GE_Gonometry::kMode, gonometry->GetType());
  for (GE_Interactive* cross : view.manager.GetTemporaryElements()) EXPECT_FALSE(cross->IsDisplayed());
  // Right angle through points 0, 2, 4; left through 1, 3, 5; the middle handle hidden.
  for (int leg = 0; leg < 2; ++leg) {
    GE_AngleSupplementary* angle = leg == 0 ? gonometry->GetRightAngle() : gonometry->GetLeftAngle();
    ASSERT_NE(angle, nullptr);
    for (int k = 0; k < 3; ++k) {
      EXPECT_FLOAT_EQ(angle->GetImageCoords(k).x, Point(2 * k + leg).x);
      EXPECT_FLOAT_EQ(angle->GetImageCoords(k).y, Point(2 * k + leg).y);
    }
    EXPECT_FALSE(angle->GetVertex(3).IsVisible());
    EXPECT_NE(angle->GetAngleText().find('.'), std::string::npos) << "one decimal";
  }
  SaveView("gonometry_view_angles");

  // Opening again removes the element and shows the crosses; Cancel then removes them.
  dialog->Start(&view);
  EXPECT_EQ(nullptr, view.manager.GetGonometry());
  for (GE_Interactive* cross : view.manager.GetTemporaryElements()) EXPECT_TRUE(cross->IsDisplayed());
  ClickButton(IDCANCEL);
  EXPECT_TRUE(view.manager.GetTemporaryElements().empty());
  EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(GonometryWizard, CancelKeepsNothingAndAnUnfinishedConstructionIsNotTaken) {
  dialog->Start(&view);
  PlaceSixPoints();
  ClickButton(IDC_GON_LEFT_KNEE);  // sorts the points
  const TI_3Vec before = Point(3);
  EXPECT_EQ(45, view.mode);
  // Only the condyle tips: the knee centre is not known yet.
  DragView(POINT{390, 350}, POINT{470, 352});
  ASSERT_NE(view.manager.GetKneeCenter(), nullptr);
  ClickButton(IDC_GON_LEFT_ANKLE);
  EXPECT_FLOAT_EQ(before.x, Point(3).x);
  EXPECT_FLOAT_EQ(before.y, Point(3).y);
  EXPECT_EQ(49, view.mode);
  // A condyle line of two pixels is not kept.
  ClickButton(IDC_GON_LEFT_KNEE);
  view.manager.DeleteKneeCenter();
  DragView(POINT{390, 350}, POINT{391, 351});
  EXPECT_EQ(nullptr, view.manager.GetKneeCenter());
  ClickButton(IDCANCEL);
  EXPECT_TRUE(view.manager.GetTemporaryElements().empty());
  EXPECT_EQ(nullptr, view.manager.GetGonometry());
  EXPECT_EQ(12, view.mode);
}

TEST_F(GonometryWizard, TheViewsUiStateMessageRefreshesTheControls) {
  kxtest::SetPumpFilter(nullptr);  // no pre-translation: only the message refreshes them
  dialog->Start(&view);
  PlaceSixPoints();
  EXPECT_FALSE(IsEnabled(dialog->m_hWnd, IDOK));
  dialog->SendMessage(WM_UPDATEUISTATE, 0, 0);
  EXPECT_TRUE(IsEnabled(dialog->m_hWnd, IDOK));
  EXPECT_EQ(0u, ItemText(dialog->m_hWnd, IDC_GON_MESSAGE).find("The 6 points have been placed"));
}

TEST_F(GonometryWizard, WithoutMeasureManagerTheWizardOnlySwitchesToPlacing) {
  view.withManager = false;
  dialog->Start(&view);
  EXPECT_EQ(44, view.mode);
  EXPECT_FALSE(dialog->IsWindowVisible());
}

TEST_F(GonometryWizard, MessagesInFrench) {
  SetLanguage("FR");
  EXPECT_EQ("3 points restent \xe0 placer", CGonometryDlg::WizardText(3, 44));
  EXPECT_EQ("CENTRE DU GENOU\n\nVeuillez placer 4 points pour trouver le centre de l'articulation\n\t-> D'abord un "
            "point au sommet de chaque condyle f\xe9moral\n\t-> Puis un point sur chaque \xe9pine tibiale\n",
            CGonometryDlg::WizardText(6, 45));
  CGonometryDlg french;
  ASSERT_TRUE(french.Create(IDD_GONOMETRY, &view));
  french.Start(&view);
  kxtest::PumpMessages();
  EXPECT_EQ("Gonom\xe9trie", Text(french.m_hWnd));
  EXPECT_EQ("Ajuster", ItemText(french.m_hWnd, IDC_GON_LEFT_KNEE));
  SavePicture(french.m_hWnd, "gonometry_start");
  french.DestroyWindow();
}

TEST(GonometrySort, PointsGoByRowThenFromLeftToRight) {
  GE_Manager manager;
  auto make = [&](float x, float y) {
    auto* c = new GE_Cross(manager.GetContainer());
    c->SetImageCoords(0, TI_3Vec(x, y, 0, 0));
    manager.AddElement(c);
    return static_cast<GE_Interactive*>(c);
  };
  // Equal y values keep their order in the y pass; the x pass orders each pair.
  std::list<GE_Interactive*> points = {make(420, 650), make(450, 100), make(150, 100),
                                       make(180, 640), make(170, 380), make(430, 370)};
  CGonometryDlg::SortPoints(points);
  const float xs[6] = {150, 450, 170, 430, 180, 420};
  int i = 0;
  for (GE_Interactive* p : points) EXPECT_FLOAT_EQ(xs[i++], p->GetImageCoords(0).x);
  std::list<GE_Interactive*> five(points.begin(), std::prev(points.end()));
  std::reverse(five.begin(), five.end());
  const GE_Interactive* first = five.front();
  CGonometryDlg::SortPoints(five);  // only six points are sorted
  EXPECT_EQ(first, five.front());
  EXPECT_EQ(-1, CGonometryDlg::PointIndex(44));
  EXPECT_EQ(3, CGonometryDlg::PointIndex(45));
  EXPECT_EQ(5, CGonometryDlg::PointIndex(49));
}

TEST(KneeCenter, LiesOnTheCondyleLineUnderTheSpines) {
  // The spines' midpoint far from the condyle line: the centre is still on the line.
  const TI_3Vec c0(100, 200, 0, 0), c1(300, 240, 0, 0), s2(150, 400, 0, 0), s3(190, 420, 0, 0);
  const TI_3Vec k = Vwr_GE_KneeCenter_DM::KneeCenter(c0, c1, s2, s3);
  const TI_3Vec u = c1 - c0;
  const float cross = (k.x - c0.x) * u.y - (k.y - c0.y) * u.x;
  EXPECT_NEAR(cross / std::hypot(u.x, u.y), 0.0f, 1e-3) << "on the condyle line";
  const TI_3Vec m = (s2 + s3) * 0.5f;
  EXPECT_NEAR((m.x - k.x) * u.x + (m.y - k.y) * u.y, 0.0f, 1e-2) << "the perpendicular from the midpoint";
}

TEST(KneeCenter, ControlSnapsTheCondyleLineAndTheCentreFollows) {
  GE_Manager manager;
  TI_Mat identity;
  manager.SetI2SMat(identity);
  auto* knee = new Vwr_GE_KneeCenter_DM(manager.GetContainer());
  manager.AddElement(knee);
  GE_Vertex press(TI_3Vec(100, 100, 0, 0), GE_COORDS_IMAGE);
  knee->Init(press);
  EXPECT_EQ(1, knee->GetActiveVertexIndex());
  EXPECT_EQ(3, knee->GetStepsLeft());
  EXPECT_FALSE(knee->TestViability()) << "a condyle line of no length";
  struct Case {
    TI_3Vec to;
    TI_3Vec snapped;
  };
  manager.SetCtrlState(true);
  for (const Case& k : {Case{TI_3Vec(180, 112, 0, 0), TI_3Vec(180, 100, 0, 0)},
                        Case{TI_3Vec(110, 190, 0, 0), TI_3Vec(100, 190, 0, 0)}}) {
    knee->Modify(GE_Vertex(k.to, GE_COORDS_IMAGE));
    EXPECT_NEAR(knee->GetImageCoords(1).x, k.snapped.x, 1e-3);
    EXPECT_NEAR(knee->GetImageCoords(1).y, k.snapped.y, 1e-3);
  }
  manager.SetCtrlState(false);
  knee->Modify(GE_Vertex(TI_3Vec(180, 110, 0, 0), GE_COORDS_IMAGE));
  EXPECT_TRUE(knee->TestViability());
  EXPECT_FALSE(knee->SetDefMode());
  EXPECT_EQ(2, knee->GetActiveVertexIndex());
  knee->Modify(GE_Vertex(TI_3Vec(120, 150, 0, 0), GE_COORDS_IMAGE));
  EXPECT_FALSE(knee->SetDefMode());
  EXPECT_EQ(3, knee->GetActiveVertexIndex());
  knee->Modify(GE_Vertex(TI_3Vec(160, 150, 0, 0), GE_COORDS_IMAGE));
  EXPECT_TRUE(knee->SetDefMode());
  EXPECT_EQ(0, knee->GetStepsLeft());
  const TI_3Vec centre = knee->GetImageCoords(4);
  // The centre cannot be dragged; moving a spine moves it.
  knee->SetActiveVertexIndex(4);
  knee->Modify(GE_Vertex(TI_3Vec(10, 10, 0, 0), GE_COORDS_IMAGE));
  EXPECT_FLOAT_EQ(centre.x, knee->GetImageCoords(4).x);
  knee->SetActiveVertexIndex(3);
  knee->Modify(GE_Vertex(TI_3Vec(200, 150, 0, 0), GE_COORDS_IMAGE));
  EXPECT_GT(knee->GetImageCoords(4).x, centre.x);
  std::unique_ptr<GE_Base> clone(knee->Clone());
  auto* copy = dynamic_cast<Vwr_GE_KneeCenter_DM*>(clone.get());
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(0, copy->GetStepsLeft());
  EXPECT_EQ(nullptr, copy->GetContainer());
  EXPECT_EQ(Vwr_GE_KneeCenter_DM::kMode, copy->GetType());
}

}  // namespace
