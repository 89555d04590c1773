// The gonometry wizard: the six points, their refinement by construction elements, the
// wizard's messages and the making of the two-angle element.
#include <presentation/CGonometryDlg.h>

#include <presentation/GonometryElements.h>
#include <presentation/GonometryIds.h>

#include "ModuleResources.h"

#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Manager.h>

#include <libintl.h>

#include <cmath>
#include <iterator>
#include <vector>

namespace {

std::string Tr(const char* text) { return dgettext("KoltOXU", text); }

// Ties a dialog button to the interaction mode in which its point is refined.
struct Adjust {
  int id;
  int code;
};
// Right leg on the left of the dialog, as on the image.
const Adjust kAdjust[] = {{IDC_GON_RIGHT_FEMUR, 47}, {IDC_GON_LEFT_FEMUR, 48}, {IDC_GON_RIGHT_KNEE, 46},
                          {IDC_GON_LEFT_KNEE, 45},   {IDC_GON_RIGHT_ANKLE, 50}, {IDC_GON_LEFT_ANKLE, 49}};

// Returns 0 for a control that is not one of the six buttons; callers take 0 as "no code".
int CodeOfButton(UINT id) {
  for (const Adjust& a : kAdjust)
    if (static_cast<UINT>(a.id) == id) return a.code;
  return 0;
}

// Gives null for an index outside the list, which covers both the -1 of PointIndex and a list with
// fewer than six points. The element still belongs to the measures.
GE_Interactive* PointAt(std::list<GE_Interactive*>& points, int index) {
  if (index < 0 || index >= static_cast<int>(points.size())) return nullptr;
  return *std::next(points.begin(), index);
}

}  // namespace

BEGIN_MESSAGE_MAP(CGonometryDlg, ZRMFC_Dialog)
ON_COMMAND_RANGE(IDC_GON_LEFT_FEMUR, IDC_GON_RIGHT_ANKLE, OnAdjust)
ON_UPDATE_COMMAND_UI(IDOK, OnUpdateOK)
ON_UPDATE_COMMAND_UI_RANGE(IDC_GON_LEFT_FEMUR, IDC_GON_RIGHT_ANKLE, OnUpdateAdjust)
ON_UPDATE_COMMAND_UI(IDC_GON_MESSAGE, OnUpdateMessage)
ON_MESSAGE(WM_UPDATEUISTATE, OnUpdateUIState)
END_MESSAGE_MAP()

CGonometryDlg::CGonometryDlg(CWnd* parent) : ZRMFC_Dialog(IDD_GONOMETRY, parent) {}

CGonometryDlg::~CGonometryDlg() = default;

BOOL CGonometryDlg::Create(UINT nIDTemplate, CWnd* pParentWnd) {
  // Stays alive until the return, so it spans the whole creation of the dialog from its template.
  ModuleResources resources;
  return ZRMFC_Dialog::Create(nIDTemplate, pParentWnd);
}

BOOL CGonometryDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  return TRUE;
}

BOOL CGonometryDlg::PreTranslateMessage(MSG* pMsg) {
  // MFC does not update the child controls of a dialog like this by itself, so each message
  // passing through refreshes the buttons and the text. The update handlers therefore run very
  // often and must stay cheap.
  UpdateControls();
  return ZRMFC_Dialog::PreTranslateMessage(pMsg);
}

void CGonometryDlg::UpdateControls() {
  // FALSE keeps controls that have no update handler from being disabled.
  if (GetSafeHwnd()) UpdateDialogControls(this, FALSE);
}

// Gives the place of a code's point in the sorted list: femur heads at 0 and 1, knees at 2 and 3,
// ankles at 4 and 5, the one further left in the image first. It holds after SortPoints has run on
// six points.
int CGonometryDlg::PointIndex(int code) {
  switch (code) {
    case 45:
      return 3;
    case 46:
      return 2;
    case 47:
      return 0;
    case 48:
      return 1;
    case 49:
      return 5;
    case 50:
      return 4;
    default:
      return -1;
  }
}

// Puts the points in the order that PointIndex expects, whatever order they were placed in. They
// are sorted by height, then each neighbouring pair by x. Femur heads at (400, 100) and (150, 104)
// come out of the first step in that order and are then swapped, so x = 150 gets index 0. With any
// other number than six the list is left alone.
void CGonometryDlg::SortPoints(std::list<GE_Interactive*>& points) {
  if (points.size() != 6) return;
  std::vector<GE_Interactive*> p(points.begin(), points.end());
  auto y = [](GE_Interactive* e) { return e->GetImageCoords(0).y; };
  auto x = [](GE_Interactive* e) { return e->GetImageCoords(0).x; };
  for (int i = 0; i < 5; ++i)
    for (int j = i + 1; j < 6; ++j)
      if (y(p[j]) < y(p[i])) std::swap(p[i], p[j]);
  for (int k = 0; k < 6; k += 2)
    if (x(p[k + 1]) < x(p[k])) std::swap(p[k], p[k + 1]);
  points.assign(p.begin(), p.end());
}

// The number of placed points decides first; the code matters once all six are there. Four placed
// points give "2 points remain to be placed" in any mode.
std::string CGonometryDlg::WizardText(int placed, int code) {
  const std::string arrow = "\t-> ";
  if (placed == 0)
    return Tr("For each one of the two legs, please place the following 3 points:") + "\n\n" + arrow +
           Tr("A point at the center of the femur head") + "\n" + arrow + Tr("A point at the center of the knee") +
           "\n" + arrow + Tr("A point at the center of the ankle") + "\n";
  if (placed < 6) return std::to_string(6 - placed) + " " + Tr("points remain to be placed");
  if (code == 47 || code == 48)
    return Tr("CENTER OF THE FEMUR HEAD") + "\n\n" + Tr("Please place 3 points on the perimeter of the femur head") +
           "\n";
  if (code == 45 || code == 46)
    return Tr("KNEE CENTER") + "\n\n" + Tr("Please place 4 points in order to find the center of the joint") + "\n" +
           arrow + Tr("First, one point at the tip of each femur condyle") + "\n" + arrow +
           Tr("Then a point on each tibial spine") + "\n";
  if (code == 49 || code == 50)
    return Tr("ANKLE CENTER") + "\n\n" +
           Tr("You have to place 2 points in order to define the tangent inter-malleolaire distance ") +
           Tr("at the astragale superior edge") + "\n";
  return Tr("The 6 points have been placed") + "\n\n" +
         Tr("The 6 buttons below allow to refine the position of each point according to the DUPARC and MASARE "
            "method") +
         "\n";
}

GE_Manager* CGonometryDlg::Manager() const { return m_view ? m_view->GetMeasureManager() : nullptr; }

// Null when there is no view, no manager, or a manager without this interface. Callers test for
// it.
IGonometryMeasures* CGonometryDlg::Measures() const { return dynamic_cast<IGonometryMeasures*>(Manager()); }

int CGonometryDlg::PlacedPoints() const {
  IGonometryMeasures* measures = Measures();
  return measures ? static_cast<int>(measures->GetTemporaryElements().size()) : 0;
}

// Opens a session on a view: it remembers the view's mode, switches to mode 44, removes a finished
// gonometry and shows the crosses still kept from it, so that they can be refined again.
void CGonometryDlg::Start(IGonometryView* view) {
  // No refinement is open yet, so the first CommitRefinement finds no point for code 0 and changes
  // nothing.
  m_adjustCode = 0;
  m_view = view;
  if (!view) return;
  // Read before the mode changes; Close would otherwise put back 44 instead of the user's mode.
  m_savedMode = view->GetInteractionMode();
  view->SetInteractionMode(44);
  IGonometryMeasures* measures = Measures();
  if (!measures) return;
  measures->DeleteGonometry();
  for (GE_Interactive* cross : measures->GetTemporaryElements()) cross->SetDisplayedFlag(true);
  view->InvalidateView();
  if (GetSafeHwnd()) {
    ShowWindow(SW_SHOW);
    UpdateControls();
  }
}

// Centres a square on the point, scaled by the femur-to-knee distance of one leg (indices 0 and
// 2), so the view suits the size of the patient in the image. A distance of 1000 pixels shows 180
// to each side, 360 x 360 in all. The list must be sorted beforehand.
void CGonometryDlg::ZoomOnPoint(int index) {
  IGonometryMeasures* measures = Measures();
  if (!measures || !m_view) return;
  std::list<GE_Interactive*>& points = measures->GetTemporaryElements();
  GE_Interactive* p = PointAt(points, index);
  GE_Interactive* femur = PointAt(points, 0);
  GE_Interactive* knee = PointAt(points, 2);
  if (!p || !femur || !knee) return;
  const TI_3Vec a = femur->GetImageCoords(0), b = knee->GetImageCoords(0);
  const float d = std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y));
  const TI_3Vec v(0.18f * d, 0.18f * d, 0.0f, 0.0f);
  const TI_3Vec c = p->GetImageCoords(0);
  m_view->ZoomOnImageCorners(c - v, c + v);
}

// Returns false when the view is already in this mode. OnAdjust uses that to make a second press
// of the same button leave the refinement.
bool CGonometryDlg::SelectCode(int code) {
  bool selected = false;
  if (m_view && code != m_view->GetInteractionMode()) {
    // Sorting comes before ZoomOnPoint, which looks up the point by its place in the list.
    if (IGonometryMeasures* measures = Measures()) SortPoints(measures->GetTemporaryElements());
    m_adjustCode = code;
    ZoomOnPoint(PointIndex(code));
    m_view->SetInteractionMode(code);
    selected = true;
  }
  if (m_view) m_view->RefreshCasesAfterChange();
  return selected;
}

// Moves the code's point to the centre found by its construction, then deletes the construction. A
// missing or unfinished one leaves both the point and the construction as they are.
void CGonometryDlg::CommitRefinement(int code) {
  IGonometryMeasures* measures = Measures();
  if (!measures) return;
  std::list<GE_Interactive*>& points = measures->GetTemporaryElements();
  SortPoints(points);
  GE_Interactive* point = PointAt(points, PointIndex(code));
  if (!point) return;
  TI_3Vec at;
  if (code == 45 || code == 46) {
    GE_Interactive* knee = measures->GetKneeCenter();
    if (!knee || knee->GetType() != Vwr_GE_KneeCenter_DM::kMode) return;
    // An unfinished construction has no centre yet: nothing to take.
    if (auto* k = dynamic_cast<Vwr_GE_KneeCenter_DM*>(knee); k && k->GetStepsLeft() != 0) return;
    // The centre follows the four placed points, 0 to 3. It is copied before the construction is
    // deleted, as in the other two branches.
    at = knee->GetImageCoords(4);
    measures->DeleteKneeCenter();
  } else if (code == 47 || code == 48) {
    GE_3PointCircle* circle = measures->GetCircle();
    // A circle has no usable centre until its three points are placed.
    if (!circle || circle->GetType() != GE_MODE_3POINTCIRCLE || circle->GetPointsToPlace() != 0) return;
    at = circle->GetCenter();
    measures->DeleteCircle();
  } else if (code == 49 || code == 50) {
    GE_LineCenter* line = measures->GetLineCenter();
    if (!line || line->GetType() != GE_MODE_LINECENTER) return;
    at = line->GetCenter();
    measures->DeleteLineCenter();
  } else {
    return;
  }
  point->SetImageCoords(0, at);
  point->Invalidate();
}

void CGonometryDlg::OnAdjust(UINT id) {
  const int code = CodeOfButton(id);
  if (code == 0) return;
  // The refinement in progress is taken over before the next one starts, while m_adjustCode still
  // names its point.
  CommitRefinement(m_adjustCode);
  // Mode 44 is the state in which no point is being refined.
  if (!SelectCode(code) && m_view) m_view->SetInteractionMode(44);
  UpdateControls();
}

void CGonometryDlg::Close() {
  if (IGonometryMeasures* measures = Measures()) {
    measures->DeleteConstructionElements();
    // The crosses are dropped if no gonometry was made. Otherwise they are kept, since Start shows
    // them again when the measurement is reopened.
    if (!measures->GetGonometry()) measures->DeleteTemporaryElements();
  }
  ShowWindow(SW_HIDE);
  if (m_view) {
    m_view->SetInteractionMode(m_savedMode);
    m_view->FitZoom();
    m_view->InvalidateView();
  }
}

void CGonometryDlg::OnCancel() { Close(); }

void CGonometryDlg::OnOK() {
  // Takes over a refinement still open, so the new element is built from the final points.
  CommitRefinement(m_adjustCode);
  if (m_view) {
    m_view->SetInteractionMode(51);
    IGonometryMeasures* measures = Measures();
    GE_Manager* manager = Manager();
    // The element is created before Close, which looks for a gonometry to decide whether the
    // crosses are kept. Close also replaces mode 51 with the saved one.
    if (measures && manager)
      if (GE_Interactive* element = measures->CreateNewElement()) manager->AddElement(element);
  }
  Close();
  if (m_view) {
    m_view->FitZoom();
    m_view->RenderActiveImage();
  }
}

LRESULT CGonometryDlg::OnUpdateUIState(WPARAM, LPARAM) {
  // The view sends it after the points changed: the controls follow at once.
  UpdateControls();
  return Default();
}

void CGonometryDlg::OnUpdateOK(CCmdUI* pCmdUI) { pCmdUI->Enable(PlacedPoints() == 6); }

void CGonometryDlg::OnUpdateAdjust(CCmdUI* pCmdUI) {
  pCmdUI->Enable(PlacedPoints() == 6);
  const int code = CodeOfButton(pCmdUI->m_nID);
  // A button looks pressed while the view is in its mode, also when the mode was changed from
  // elsewhere.
  pCmdUI->SetCheck(m_view && code != 0 && m_view->GetInteractionMode() == code ? 1 : 0);
}

void CGonometryDlg::OnUpdateMessage(CCmdUI* pCmdUI) {
  const std::string text = WizardText(PlacedPoints(), m_view ? m_view->GetInteractionMode() : 0);
  CString current;
  if (CWnd* message = GetDlgItem(IDC_GON_MESSAGE)) message->GetWindowText(current);
  // This handler runs for nearly every message, so the text is set when it differs; setting it
  // each time would repaint the control and make it flicker.
  if (current != CString(text.c_str())) pCmdUI->SetText(text.c_str());
}
