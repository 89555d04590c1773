/*
 * Drives the export dialog, which edits the protocol held by the manager's parameters. A control's
 * handler writes to the protocol, then Refresh reloads the controls from it, copies its geometry
 * into the parameters and asks for a redraw. Commands and slider moves are bracketed by StopPasses
 * and RestartPasses, whose depth counter holds redraws back until the outermost handler ends. The
 * protocol form reports selection, saving and deletion through notifications and supplies the list
 * that is written to the configuration. Archiving and filming end in one call to the manager's
 * Export.
 */
#include <reslicer/MPR_ExportDlg.h>

#include <reslicer/MPR_Commands.h>
#include <reslicer/MPR_ExportDlgManager.h>
#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_ExportXMLSerializer.h>
#include <reslicer/MPR_GrpManager.h>

#include <foundation/GColor.h>
#include <mfc/ModuleState.h>
#include <raycaster/Vol_ProtocolForm.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_VolData.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_RootManager.h>
#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_GE_InteractivePropertyDlg.h>
#include <win32/cnumbers.h>

#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <list>

namespace {

std::string Tr(const char* text) { return dgettext("KoltOXU", text); }

// The library's module is the resource handle while the dialog is made.
class LibraryResources {
 public:
  // The previous handle is remembered and put back by the destructor, so it is restored however
  // the scope is left.
  LibraryResources() : m_previous(AfxGetResourceHandle()) {
    // GetModuleHandleA finds only a module that is already loaded; otherwise the current resource
    // handle stays in use.
    if (HMODULE module = GetModuleHandleA("reslicer")) AfxSetResourceHandle(module);
  }
  ~LibraryResources() { AfxSetResourceHandle(m_previous); }
  // A copy would restore the handle a second time, possibly after someone else had set it.
  LibraryResources(const LibraryResources&) = delete;
  LibraryResources& operator=(const LibraryResources&) = delete;

 private:
  HINSTANCE m_previous;
};

bool IsRadial(const Vol_ExportProtocol* p) { return p && p->IsKindOf("MPR_ExportRadialProtocol"); }
bool IsParallel(const Vol_ExportProtocol* p) { return p && p->IsKindOf("MPR_ExportParallelProtocol"); }

std::string Format(const char* format, double value) {
  char text[64];
  KxSnprintfC(text, sizeof text, format, value);
  return text;
}

// Changes an ASCII first letter only: "no list" becomes "No list", while an empty text or another
// first character comes back as it was.
std::string Capitalised(std::string text) {
  if (!text.empty() && text[0] >= 'a' && text[0] <= 'z') text[0] = static_cast<char>(text[0] - 'a' + 'A');
  return text;
}

// A slider position; a value beyond the sliders' range (a protocol of no spacing has an
// infinite or undefined one) is held to it rather than converted out of range.
int Thousandths(float value) {
  const float t = value * 1000.0f;
  // The negated test also catches NaN, which fails both comparisons and gives the lower limit.
  // Positive infinity passes here and is held by the last line; an ordinary 2.5 gives 2500.
  if (!(t > -1.0e9f)) return t > 0.0f ? 1000000000 : -1000000000;
  return t < 1.0e9f ? static_cast<int>(t) : 1000000000;
}

constexpr UINT kStatusMessage = 1034;
// The site the dialog names when it stops the views' background passes.
constexpr int kPassesSite = 13000;

}  // namespace

IMPLEMENT_DYNAMIC(MPR_ExportDlg, Dsp_DialogBox)

BEGIN_MESSAGE_MAP(MPR_ExportDlg, Dsp_DialogBox)
ON_BN_CLICKED(MPR_ExportDlg::kContiguous, OnContiguous)
ON_BN_CLICKED(MPR_ExportDlg::kParallel, OnStackMode)
ON_BN_CLICKED(MPR_ExportDlg::kRadial, OnStackMode)
ON_BN_CLICKED(MPR_ExportDlg::kInvert, OnInvert)
ON_BN_CLICKED(MPR_ExportDlg::kArchive, OnArchive)
ON_BN_CLICKED(MPR_ExportDlg::kArchiveAndFilm, OnArchiveAndPrint)
ON_BN_CLICKED(MPR_ExportDlg::kFilming, OnPrint)
ON_BN_CLICKED(MPR_ExportDlg::kConstant, OnConstant)
ON_BN_CLICKED(MPR_ExportDlg::kReference, OnAddImageRef)
ON_BN_CLICKED(MPR_ExportDlg::kMpr, OnAlgorithm)
ON_BN_CLICKED(MPR_ExportDlg::kMip, OnAlgorithm)
ON_BN_CLICKED(MPR_ExportDlg::kMinIp, OnAlgorithm)
ON_EN_KILLFOCUS(MPR_ExportDlg::kSpacingEdit, OnKillFocusSpacing)
ON_EN_KILLFOCUS(MPR_ExportDlg::kCountEdit, OnKillFocusCount)
ON_EN_KILLFOCUS(MPR_ExportDlg::kThicknessEdit, OnKillFocusThickness)
ON_EN_KILLFOCUS(MPR_ExportDlg::kDescription, OnKillFocusDescription)
ON_WM_HSCROLL()
ON_MESSAGE(kStatusMessage, OnUpdateIHM)
END_MESSAGE_MAP()

MPR_ExportDlg::MPR_ExportDlg(MPR_ExportDlgManager* manager) : Dsp_DialogBox(IDD, manager), m_manager(manager) {}

MPR_ExportDlg::~MPR_ExportDlg() {
  // The window is destroyed while the form object still exists, since the member itself is
  // released only after this body.
  if (m_form && m_form->GetSafeHwnd()) m_form->DestroyWindow();
}

BOOL MPR_ExportDlg::MyCreate(CWnd* parent) {
  BOOL created = FALSE;
  {
    // The inner scope ends right after Create, so the application's own resource handle is back
    // before the dialog is shown.
    LibraryResources resources;
    created = Create(IDD, parent);
  }
  if (created) ShowWindow(SW_SHOW);
  return created;
}

// Runs in both directions: UpdateData(TRUE) fills the members from the controls and
// UpdateData(FALSE) does the reverse. Handlers that read a member must therefore call
// UpdateData(TRUE) first.
void MPR_ExportDlg::DoDataExchange(CDataExchange* exchange) {
  Dsp_DialogBox::DoDataExchange(exchange);
  DDX_Control(exchange, kInvert, m_invert);
  DDX_Control(exchange, kThicknessSlider, m_thicknessSlider);
  DDX_Control(exchange, kSpacingSlider, m_spacingSlider);
  DDX_Control(exchange, kCountSlider, m_countSlider);
  DDX_Text(exchange, kDescription, m_description);
  DDX_Text(exchange, kStatus, m_status);
  // DDX_Radio stores the position within the button group, counted from the first button, so
  // m_algorithm is 0, 1 or 2, or -1 when none is checked.
  DDX_Radio(exchange, kMpr, m_algorithm);
  DDX_Check(exchange, kConstant, m_constant);
  // 0 stands for parallel and 1 for radial; the stack mode code tests these values.
  DDX_Radio(exchange, kParallel, m_kind);
  DDX_Check(exchange, kReference, m_reference);
}

BOOL MPR_ExportDlg::OnInitDialog() {
  // The image buttons of this dialog and of its form draw on the application's button
  // backgrounds (normal, pushed, focused; small and big) from the image module, as the
  // toolbars do; the dialog may open before any toolbar has read its configuration.
  ZRMFC_ConfigIDTagXML::o_SetButtonModuleRC("artpack.dll");
  ZRMFC_ConfigIDTagXML::o_SetRepRc(ZRMFC_IMAGE_SMALL, "PNG42X42");
  ZRMFC_ConfigIDTagXML::o_SetRepRc(ZRMFC_IMAGE_BIG, "PNG128X128");
  ZRMFC_ConfigIDTagXML::o_SetButtonIDNorm(ZRMFC_IMAGE_SMALL, 12017);
  ZRMFC_ConfigIDTagXML::o_SetButtonIDNorm(ZRMFC_IMAGE_BIG, 12009);
  ZRMFC_ConfigIDTagXML::o_SetButtonIDPushed(ZRMFC_IMAGE_SMALL, 12019);
  ZRMFC_ConfigIDTagXML::o_SetButtonIDPushed(ZRMFC_IMAGE_BIG, 12011);
  ZRMFC_ConfigIDTagXML::o_SetButtonIDFocused(ZRMFC_IMAGE_SMALL, 12018);
  ZRMFC_ConfigIDTagXML::o_SetButtonIDFocused(ZRMFC_IMAGE_BIG, 12010);
  // The form (already holding the stored protocols) selects its first entry while it is
  // made: the protocol the manager put in use stays until the user chooses another.
  if (!m_form) m_form = std::make_unique<Vol_ProtocolForm>(this);
  // If the form cannot be created it is dropped, and the later uses of m_form test for that.
  if (!m_form->Create(POINT{10, 23}, kForm, this)) m_form.reset();
  // The base call runs the first data exchange, which attaches the sliders and the invert button
  // to their windows. They cannot be used before it.
  Dsp_DialogBox::OnInitDialog();
  // The controls keep their places relative to the template's own size when the cell
  // resizes the dialog.
  CRect client;
  GetClientRect(&client);
  m_previousWidth = client.Width();
  m_previousHeight = client.Height();
  if (m_form)
    if (CWnd* group = GetDlgItem(kProtocolGroup)) {
      CRect r;
      group->GetWindowRect(&r);
      // GetWindowRect answers in screen coordinates, but a child window is positioned in its
      // parent's client coordinates.
      ScreenToClient(&r);
      // Above the group box that frames it.
      m_form->SetWindowPos(&CWnd::wndTop, r.left + 10, r.top + 15, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
    }
  m_status.Empty();
  SendDlgItemMessage(kSpacingEdit, EM_LIMITTEXT, 5);
  m_invert.ModifyStyle(0, BS_OWNERDRAW);
  m_invert.o_UpdateRectInterne();
  m_invert.o_SetBkColor(FWK::GAppColor::Get(FWK::GAppColor::Add("cBtnFace")));
  m_invert.o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_SMALL, 12093);
  m_invert.o_GetbuttonRcManager()->SetIDRcNorm(ZRMFC_IMAGE_BIG, 12084);
  // Called for its effect: when the parameters have no protocol yet, the form's selection is
  // adopted, and the protocol is linked to the group.
  GetExportProtocol();
  // These are starting ranges. UpdateProtocolData sets the count's range from the protocol, and
  // UpdateCurrentStackMode replaces the two below.
  m_countSlider.SetRange(1, 300);
  // Spacing and thickness sliders count in thousandths, so 100 to 30000 covers 0.1 to 30.
  m_spacingSlider.SetRange(100, 30000);
  m_thicknessSlider.SetRange(100, 30000);
  m_tooltip = std::make_unique<CToolTipCtrl>();
  if (m_tooltip->Create(this)) {
    const std::string tip = Tr("Invert image order");
    m_invert.o_SetTooltipText(ZRMFC_ToWide(tip));
    m_tooltip->AddTool(&m_invert, tip.c_str());
    m_tooltip->Activate(TRUE);
  } else {
    // Without a tooltip window the member is cleared, and PreTranslateMessage skips the relay.
    m_tooltip.reset();
  }
  // Until this is set, OnCommand ignores the form's notifications. Setting it earlier would let
  // the form's own first selection replace the protocol in use.
  m_ready = true;
  UpdateProtocolData();
  // UpdateProtocolData makes this call only when the kind changes. A protocol whose kind matches
  // the initial m_kind still needs its ranges and labels set.
  UpdateCurrentStackMode();
  // Without a protocol the dialog's fields stay empty: the status line says why.
  if (!(Params() && Params()->GetExportProtocol()) && m_manager && !m_manager->GetConfigurationProblem().empty()) {
    m_status = (Tr("No export protocol.") + " " + Capitalised(m_manager->GetConfigurationProblem()) + ".").c_str();
    SetDlgItemText(kStatus, m_status);
  }
  return TRUE;
}

BOOL MPR_ExportDlg::PreTranslateMessage(MSG* message) {
  if (m_tooltip && m_tooltip->m_hWnd) m_tooltip->RelayEvent(message);
  return Dsp_DialogBox::PreTranslateMessage(message);
}

void MPR_ExportDlg::SetProtocols(const std::vector<Vol_ExportProtocol*>& protocols) {
  // The list may arrive before the dialog has a window; the form object is then made here and
  // OnInitDialog creates its window later.
  if (!m_form) m_form = std::make_unique<Vol_ProtocolForm>(this);
  m_form->SetProtocols(std::list<Vol_ExportProtocol*>(protocols.begin(), protocols.end()));
}

// The dialog only borrows the parameters. The result is null without a manager, so a non-null
// result also tells callers that m_manager can be used.
MPR_Params* MPR_ExportDlg::Params() const { return m_manager ? m_manager->GetMPRParams().get() : nullptr; }

float MPR_ExportDlg::VolumeThickness() const {
  MPR_GrpManager* group = m_manager ? m_manager->GetMPRGroup() : nullptr;
  TI_VolData* volume = group ? group->GetVolData() : nullptr;
  // Without a volume, 0.1 stands in as the lower limit for thickness.
  return volume ? volume->GetThickness() : 0.1f;
}

Vol_ExportProtocol* MPR_ExportDlg::GetExportProtocol() {
  MPR_Params* params = Params();
  if (!params) return nullptr;
  Vol_ExportProtocol* protocol = params->GetExportProtocol();
  // The form is asked only when the parameters hold no protocol, and only once it has a window to
  // receive the message.
  if (!protocol && m_form && m_form->GetSafeHwnd()) {
    Vol_ExportProtocol* fetched = nullptr;
    // The form writes its answer through the pointer passed as WPARAM, so both the message result
    // and the pointer are tested.
    if (m_form->SendMessage(Vol_ProtocolForm::kGetProtocols, reinterpret_cast<WPARAM>(&fetched)) && fetched)
      protocol = m_manager->Adopt(fetched);
  }
  if (protocol)
    if (MPR_GrpManager* group = m_manager->GetMPRGroup()) group->LinkExportProtocol(protocol);
  return protocol;
}

// Copies from the protocol into the parameters: projection mode, normal and orientation.
// SetDlgState goes the other way.
void MPR_ExportDlg::GetDlgState() {
  MPR_Params* params = Params();
  Vol_ExportProtocol* protocol = params ? params->GetExportProtocol() : nullptr;
  if (!protocol) return;
  if (GetSafeHwnd()) UpdateData(TRUE);
  params->SetAlgorithm(protocol->GetProjectionMode());
  TI_3Vec n = protocol->GetNormal();
  const float length = std::sqrt(n * n);
  // A normal of zero length cannot be normalised and leaves the view's plane as it is.
  if (length > 0.0f) {
    n = n * (1.0f / length);
    TI_3Vec r = params->GetRefPoint()->Vec();
    // The fourth component makes the plane pass through the reference point: normal (0, 0, 1) and
    // point (10, 20, 30) give -30, and n·p + w is 0 at that point.
    n.w = -(n.x * r.x + n.y * r.y + n.z * r.z);
    *params->GetNormal() = n;
  }
  *params->GetOrientation() = protocol->GetOrientation();
  params->SetRecenter(0);
}

void MPR_ExportDlg::SetDlgState() {
  MPR_Params* params = Params();
  Vol_ExportProtocol* protocol = params ? params->GetExportProtocol() : nullptr;
  if (!protocol) return;
  protocol->SetProjectionMode(params->GetAlgorithm());
  protocol->SetOrientation(params->GetOrientation()->Vec());
  protocol->SetNormal(params->GetNormal()->Vec());
  if (m_form && m_form->GetSafeHwnd()) m_form->SendMessage(Vol_ProtocolForm::kSetProtocols, reinterpret_cast<WPARAM>(protocol), 0);
  // The stamp is read after the setters above, so it covers their changes. The controls are
  // reloaded only when it differs from the one seen last.
  const unsigned int stamp = protocol->GetID(0xFFFF);
  if (stamp != m_seenStamp) UpdateProtocolData();
  m_seenStamp = stamp;
}

// Writes the form's whole list, not just the current protocol, so the form must already hold any
// change. Returns false when the form, configuration or document is missing.
bool MPR_ExportDlg::SaveModification() {
  if (!m_form || !m_mprConfig || !m_document) return false;
  std::list<Vol_ExportProtocol*> list;
  m_form->GetProtocols(list);
  return MPR_ExportXMLSerializer().Write(m_mprConfig, std::vector<Vol_ExportProtocol*>(list.begin(), list.end()), *m_document);
}

bool MPR_ExportDlg::IsImgRefAdded() {
  MPR_Params* params = Params();
  Vol_ExportProtocol* protocol = params ? params->GetExportProtocol() : nullptr;
  return protocol && protocol->GetAddRefImage();
}

bool MPR_ExportDlg::CheckNoEmptyDescriptor() {
  // Tests the member and not the edit control, so callers run UpdateData(TRUE) beforehand.
  if (!m_description.IsEmpty()) return true;
  ::MessageBoxA(GetSafeHwnd(), Tr("Please, give a description before doing this operation.").c_str(), "", MB_OK | MB_ICONINFORMATION);
  if (CWnd* edit = GetDlgItem(kDescription)) edit->SetFocus();
  return false;
}

float MPR_ExportDlg::EditNumber(int id) const {
  CString text;
  GetDlgItemText(id, text);
  return static_cast<float>(KxStrtodC(text.GetString(), nullptr));
}

void MPR_ExportDlg::UpdateAllEdit() {
  MPR_Params* params = Params();
  auto* protocol = params ? dynamic_cast<MPR_ExportProtocol*>(params->GetExportProtocol()) : nullptr;
  if (!protocol || !GetSafeHwnd()) return;
  SetDlgItemText(kSpacingEdit, Format("%.2f", protocol->GetMesureBetweenSlice()).c_str());
  // The count is converted to double by Format's parameter, which is what the %.0f conversion
  // requires.
  SetDlgItemText(kCountEdit, Format("%.0f", protocol->GetNbSlices()).c_str());
  SetDlgItemText(kThicknessEdit, Format("%.2f", protocol->GetSliceThickness()).c_str());
}

void MPR_ExportDlg::UpdateProtocolData() {
  MPR_Params* params = Params();
  auto* protocol = params ? dynamic_cast<MPR_ExportProtocol*>(params->GetExportProtocol()) : nullptr;
  if (!protocol || !GetSafeHwnd()) return;
  m_spacingSlider.SetPos(Thousandths(protocol->GetMesureBetweenSlice()));
  // Initial values for the range, which the protocol receives by reference.
  unsigned int lo = 2, hi = 100;
  protocol->GetNbImageRange(lo, hi);
  m_countSlider.SetValueRange(static_cast<float>(lo), static_cast<float>(hi));
  m_countSlider.SetValue(static_cast<float>(protocol->GetNbSlices()));
  m_thicknessSlider.SetPos(Thousandths(protocol->GetSliceThickness()));
  // Held to 0 to 2 because the value selects one of three radio buttons.
  m_algorithm = std::clamp(protocol->GetProjectionMode(), 0, 2);
  m_constant = protocol->IsConstantNbImage() ? 1 : 0;
  m_description = protocol->GetDescriptor().c_str();
  m_reference = protocol->GetAddRefImage() ? 1 : 0;
  // The old kind is remembered so that a switch between parallel and radial can be detected at the
  // end.
  const int kind = m_kind;
  if (auto* parallel = dynamic_cast<MPR_ExportParallelProtocol*>(protocol)) {
    CheckDlgButton(kContiguous, parallel->IsContiguous() ? BST_CHECKED : BST_UNCHECKED);
    m_kind = 0;
  } else if (IsRadial(protocol)) {
    m_kind = 1;
  }
  // The members are pushed to the controls once all are set. This replaces whatever the controls
  // showed, so input not yet taken into the protocol is lost here.
  UpdateData(FALSE);
  UpdateAllEdit();
  // A new kind brings other ranges, units and labels.
  if (kind != m_kind) UpdateCurrentStackMode();
}

// Sets everything that depends on the kind and the volume rather than on the current values:
// slider ranges, the figures at their ends, captions and units.
void MPR_ExportDlg::UpdateCurrentStackMode() {
  MPR_Params* params = Params();
  Vol_ExportProtocol* protocol = params ? params->GetExportProtocol() : nullptr;
  if (!protocol || !GetSafeHwnd()) return;
  float lo = 1, hi = 30;
  protocol->GetMesureBetweenSliceRange(lo, hi);
  // A protocol range of 1 to 30 becomes slider positions 1000 to 30000.
  m_spacingSlider.SetRange(Thousandths(lo), Thousandths(hi), TRUE);
  SetDlgItemText(13036, Format("%.0f", lo).c_str());
  SetDlgItemText(13037, Format("%.0f", hi).c_str());
  const float thin = VolumeThickness();
  // The lower end is the volume's slice thickness, so slices of 1.25 give a range of 1250 to
  // 30000.
  m_thicknessSlider.SetRange(Thousandths(thin), 30000, TRUE);
  SetDlgItemText(13048, Format("%.0f", thin).c_str());
  SetDlgItemText(13061, "30");
  unsigned int nlo = 2, nhi = 100;
  protocol->GetNbImageRange(nlo, nhi);
  SetDlgItemText(13041, Format("%.0f", nlo).c_str());
  SetDlgItemText(13042, Format("%.0f", nhi).c_str());
  SetDlgItemText(13046, Tr("Slice thickness :").c_str());
  SetDlgItemText(kParallel, Tr("Parallel").c_str());
  const bool parallel = m_kind == 0;
  // Only parallel protocols have the contiguous setting, so its box is hidden for radial ones.
  if (CWnd* contiguous = GetDlgItem(kContiguous)) contiguous->ShowWindow(parallel ? SW_SHOW : SW_HIDE);
  SetDlgItemText(13081, (parallel ? Tr("Distance between slices") : Tr("Angle between slices")).c_str());
  SetDlgItemText(13035, (parallel ? Tr("mm.") : Tr("deg.")).c_str());
}

void MPR_ExportDlg::Redraw() {
  // Inside a handler the drawing waits for its end: a pass started now would read what the
  // rest of the handler still changes.
  if (m_handlerDepth > 0) return;
  if (Dsp_RootManager* root = m_manager ? m_manager->GetRootManager() : nullptr) root->Draw();
}

void MPR_ExportDlg::StopPasses() {
  // Only the outermost handler stops the passes; nested calls just raise the depth.
  if (m_handlerDepth++ == 0) TI_Multithread().StopBackgroundWait(kPassesSite);
}

void MPR_ExportDlg::RestartPasses() {
  // The depth drops to zero before Redraw tests it, so the outermost handler draws once, however
  // many redraws were held back inside it.
  if (m_handlerDepth > 0 && --m_handlerDepth == 0) Redraw();
}

void MPR_ExportDlg::Refresh() {
  // The controls must show the protocol before GetDlgState runs, because that call reads them back
  // into the members.
  UpdateProtocolData();
  GetDlgState();
  Redraw();
}

// Announces a new thickness with the manager as sender. Callers store the value in the parameters
// first.
void MPR_ExportDlg::SendThickness() {
  Dsp_Command command(Dsp_FamilyMPR, MPR_CmdThickness);
  command.SetPointer(m_manager);
  if (m_manager) Dsp_CommandQueue::GetInstance()->AddCommand(m_manager, &command);
}

BOOL MPR_ExportDlg::OnCommand(WPARAM wParam, LPARAM lParam) {
  // WM_COMMAND carries the control id in the low word and the window handle in lParam; both must
  // match for the message to count as the form's.
  const bool form = LOWORD(wParam) == kForm && m_form && lParam == reinterpret_cast<LPARAM>(m_form->GetSafeHwnd());
  // The notifications the handlers act on (typing into an edit changes nothing until the
  // focus leaves it).
  const UINT code = HIWORD(wParam);
  // Messages received while the dialog is still being set up do not touch the passes. Of the
  // others, only those that can change the protocol are bracketed.
  const bool acts = m_ready && (form || code == BN_CLICKED || code == EN_KILLFOCUS);
  if (acts) StopPasses();
  BOOL result = TRUE;
  if (form) {
    // HIWORD yields an unsigned value, and the cast to short restores the sign of a negative code:
    // 65534 becomes -2.
    if (m_ready) OnFormNotification(static_cast<short>(code));
  } else {
    result = Dsp_DialogBox::OnCommand(wParam, lParam);
  }
  if (acts) RestartPasses();
  return result;
}

void MPR_ExportDlg::OnFormNotification(int code) {
  switch (code) {
    case Vol_ProtocolForm::kResetPressed:
    // A reset and a new selection are treated alike: the form's current protocol is fetched again.
    case Vol_ProtocolForm::kSelectionChanged: OnSelChangeProto(); break;
    case Vol_ProtocolForm::kSavePressed: OnSaveProto(); break;
    case Vol_ProtocolForm::kNewPressed: OnNewProto(); break;
    // Deletion needs nothing but writing out the form's remaining list.
    case Vol_ProtocolForm::kDeleted: SaveModification(); break;
    default: break;
  }
}

void MPR_ExportDlg::OnSelChangeProto() {
  MPR_Params* params = Params();
  Vol_ExportProtocol* fetched = nullptr;
  if (params && m_form &&
      m_form->SendMessage(Vol_ProtocolForm::kGetProtocols, reinterpret_cast<WPARAM>(&fetched)) && fetched) {
    m_manager->Adopt(fetched);
    if (MPR_GrpManager* group = m_manager->GetMPRGroup()) group->LinkExportProtocol(fetched);
    params->SetExportProtocol(fetched);
    // GetDlgState reads the protocol from the parameters, so it has to follow SetExportProtocol.
    GetDlgState();
    // GetDlgState does not copy the thickness, and only an MPR_ExportProtocol offers one, hence
    // the separate step and the cast.
    if (auto* mpr = dynamic_cast<MPR_ExportProtocol*>(fetched)) params->SetThickness(mpr->GetSliceThickness());
    fetched->Invalidate(0xFFFF);
  }
  // Runs even when no protocol was fetched, so the controls again show the one still in use.
  Refresh();
  UpdateCurrentStackMode();
  // The parameters are complete by now; passing them down before Refresh would miss what
  // GetDlgState puts into them.
  if (MPR_GrpManager* group = m_manager->GetMPRGroup()) group->DownCopyParams();
  Redraw();
}

void MPR_ExportDlg::OnSaveProto() {
  // The controls are reloaded from the protocol first, so the description saved is the protocol's
  // own, which OnKillFocusDescription updates when the edit loses the focus.
  UpdateProtocolData();
  UpdateData(TRUE);
  if (!CheckNoEmptyDescriptor()) return;
  Vol_ExportProtocol* protocol = Params() ? Params()->GetExportProtocol() : nullptr;
  if (!protocol || !m_form) return;
  protocol->SetDescriptor(m_description.GetString());
  // The form has to receive the changed protocol before SaveModification, which writes the form's
  // list.
  m_form->SendMessage(Vol_ProtocolForm::kSetProtocols, reinterpret_cast<WPARAM>(protocol), 1);
  m_form->SelectProto(protocol);
  SaveModification();
}

void MPR_ExportDlg::OnNewProto() {
  UpdateData(TRUE);
  if (!CheckNoEmptyDescriptor()) return;
  Vol_ExportProtocol* protocol = Params() ? Params()->GetExportProtocol() : nullptr;
  if (!protocol || !m_form) return;
  // The copy is owned locally, so cancelling, an empty name or a name already taken frees it and
  // leaves the list unchanged.
  std::unique_ptr<Vol_ExportProtocol> clone(static_cast<Vol_ExportProtocol*>(protocol->Clone()));
  ZRMFC_NameDialog ask(Tr("Protocol name definition"), m_description.GetString(), this);
  if (ask.DoModal() != IDOK) return;
  const std::string name = ask.GetVal();
  if (name.empty()) return;
  if (m_form->HaveProtoNamed(name)) {
    ::MessageBoxA(GetSafeHwnd(), Tr("This name is already used, please choise one other.").c_str(), "", MB_OK | MB_ICONINFORMATION);
    return;
  }
  clone->SetName(name);
  clone->SetDescriptor(m_description.GetString());
  clone->SetPermanent(false);
  m_form->AddNewProto(clone.get());
  Refresh();
  SaveModification();
}

void MPR_ExportDlg::OnContiguous() {
  auto* parallel = Params() ? dynamic_cast<MPR_ExportParallelProtocol*>(Params()->GetExportProtocol()) : nullptr;
  if (!parallel) return;
  parallel->SetContiguous(IsDlgButtonChecked(kContiguous) == BST_CHECKED);
  Refresh();
}

void MPR_ExportDlg::OnStackMode() {
  MPR_Params* params = Params();
  if (!params) return;
  // Brings the radio button just clicked into m_kind, which the branches below compare with the
  // protocol's actual class.
  UpdateData(TRUE);
  Vol_ExportProtocol* current = params->GetExportProtocol();
  MPR_GrpManager* group = m_manager->GetMPRGroup();
  if (m_kind == 1 && !IsRadial(current)) {
    Vol_ExportProtocol* radial = params->GetRadialProtocol();
    // A radial protocol already set in the parameters is preferred; their own one serves
    // otherwise.
    if (!radial) radial = params->GetOwnRadialProtocol();
    if (current) {
      // The permanent flag and the description carry over, so changing the kind does not empty the
      // description field.
      radial->SetPermanent(current->IsPermanent());
      radial->SetDescriptor(current->GetDescriptor());
    }
    params->SetExportProtocol(radial);
    radial->Invalidate(0xFFFF);
    if (group) group->LinkExportProtocol(radial);
  } else if (m_kind == 0 && !IsParallel(current)) {
    params->SetStackType(MPR_StackType_Parallel);
    // The protocol is read again after SetStackType, because the one in current is not parallel
    // and must not be linked.
    if (group) group->LinkExportProtocol(params->GetExportProtocol());
  }
  GetDlgState();
  UpdateProtocolData();
  // The second call reads the controls back after UpdateProtocolData has refreshed them.
  GetDlgState();
  Redraw();
  // Called explicitly because UpdateData has already changed m_kind, so UpdateProtocolData sees no
  // difference and skips it.
  UpdateCurrentStackMode();
}

void MPR_ExportDlg::OnInvert() {
  if (Vol_ExportProtocol* p = Params() ? Params()->GetExportProtocol() : nullptr) p->InverseOrder();
  Refresh();
}

// The first flag asks for archiving, the second for filming.
void MPR_ExportDlg::OnArchive() { ArchiveAndPrint(true, false); }
void MPR_ExportDlg::OnArchiveAndPrint() { ArchiveAndPrint(true, true); }
void MPR_ExportDlg::OnPrint() { ArchiveAndPrint(false, true); }

void MPR_ExportDlg::OnConstant() {
  if (Vol_ExportProtocol* p = Params() ? Params()->GetExportProtocol() : nullptr)
    p->SetContantNbImage(IsDlgButtonChecked(kConstant) == BST_CHECKED);
  Refresh();
}

void MPR_ExportDlg::OnAddImageRef() {
  if (Vol_ExportProtocol* p = Params() ? Params()->GetExportProtocol() : nullptr)
    p->SetAddRefImage(IsDlgButtonChecked(kReference) == BST_CHECKED);
  Refresh();
}

void MPR_ExportDlg::OnAlgorithm() {
  UpdateData(TRUE);
  // The radio position is used directly as the projection mode, the reverse of the clamp in
  // UpdateProtocolData.
  if (Vol_ExportProtocol* p = Params() ? Params()->GetExportProtocol() : nullptr) p->SetProjectionMode(m_algorithm);
  Refresh();
  if (MPR_GrpManager* group = m_manager->GetMPRGroup()) group->DownCopyParams();
  Redraw();
}

void MPR_ExportDlg::OnKillFocusSpacing() {
  if (Vol_ExportProtocol* p = Params() ? Params()->GetExportProtocol() : nullptr) p->SetMesureBetweenSlice(EditNumber(kSpacingEdit));
  // The refresh shows the value the protocol now holds, which need not be the one typed.
  Refresh();
}

void MPR_ExportDlg::OnKillFocusCount() {
  // The bounds are checked before the conversion to unsigned, which is undefined for negative or
  // huge values. 12.7 becomes 12, while 0.5 is ignored and the refresh puts the old count back.
  const float n = EditNumber(kCountEdit);
  if (Vol_ExportProtocol* p = Params() ? Params()->GetExportProtocol() : nullptr)
    if (n >= 1.0f && n < 1e6f) p->SetNbSlices(static_cast<unsigned int>(n));
  Refresh();
}

void MPR_ExportDlg::OnKillFocusThickness() {
  if (auto* p = Params() ? dynamic_cast<MPR_ExportProtocol*>(Params()->GetExportProtocol()) : nullptr)
    p->SetSliceThickness(EditNumber(kThicknessEdit));
  Refresh();
}

void MPR_ExportDlg::OnKillFocusDescription() {
  UpdateData(TRUE);
  if (Vol_ExportProtocol* p = Params() ? Params()->GetExportProtocol() : nullptr) p->SetDescriptor(m_description.GetString());
  Refresh();
}

void MPR_ExportDlg::OnHScroll(UINT code, UINT position, CScrollBar* bar) {
  // Slider moves arrive as WM_HSCROLL and not through OnCommand, so they need their own bracket
  // around the work.
  StopPasses();
  Scroll(code, position, bar);
  RestartPasses();
}

void MPR_ExportDlg::Scroll(UINT code, UINT position, CScrollBar* bar) {
  MPR_Params* params = Params();
  auto* protocol = params ? dynamic_cast<MPR_ExportProtocol*>(params->GetExportProtocol()) : nullptr;
  const HWND control = bar ? bar->GetSafeHwnd() : nullptr;
  if (protocol && control) {
    if (control == m_countSlider.GetSafeHwnd()) {
      // The count follows the thumb only while it is dragged, and is rounded to the nearest whole
      // image: 12.6 gives 13.
      if (code == TB_THUMBTRACK) protocol->SetNbSlices(static_cast<unsigned int>(std::lround(m_countSlider.GetValue())));
    } else if (control == m_thicknessSlider.GetSafeHwnd()) {
      // The thickness: never thinner than the volume's slices; the other views follow.
      const float t = std::max(VolumeThickness(), static_cast<float>(m_thicknessSlider.GetPos()) / 1000.0f);
      protocol->SetSliceThickness(t);
      // The value is read back from the protocol, so the views use the thickness it actually
      // holds.
      params->SetThickness(protocol->GetSliceThickness());
      Refresh();
      SendThickness();
    } else if (control == m_spacingSlider.GetSafeHwnd()) {
      float v = static_cast<float>(m_spacingSlider.GetPos()) / 1000.0f;
      auto* parallel = dynamic_cast<MPR_ExportParallelProtocol*>(protocol);
      // Contiguous slices touch, so the spacing may not fall below the volume's slice thickness:
      // position 500 with slices of 1.25 gives 1.25. The thickness is then taken from the protocol
      // and announced to the other views.
      if (parallel && parallel->IsContiguous()) {
        v = std::max(v, VolumeThickness());
        protocol->SetMesureBetweenSlice(v);
        params->SetThickness(protocol->GetSliceThickness());
        Refresh();
        SendThickness();
      } else {
        // With gaps or overlap allowed, or for angles, the spacing changes alone and the thickness
        // stays.
        protocol->SetMesureBetweenSlice(v);
      }
    }
    UpdateAllEdit();
    Redraw();
  }
  Dsp_DialogBox::OnHScroll(code, position, bar);
}

// The message carries no text; the handler fetches the manager's current output message, so
// several queued messages all show the latest one.
LRESULT MPR_ExportDlg::OnUpdateIHM(WPARAM, LPARAM) {
  m_status = m_manager ? m_manager->GetOutputMessage().c_str() : "";
  SetDlgItemText(kStatus, m_status);
  return 0;
}

void MPR_ExportDlg::ArchiveAndPrint(bool archive, bool film) {
  BeginWaitCursor();
  UpdateData(TRUE);
  Vol_ExportProtocol* protocol = Params() ? Params()->GetExportProtocol() : nullptr;
  if (!protocol) {
    // Nothing to export with: said, with the reason the stored list gave.
    const std::string problem = m_manager ? m_manager->GetConfigurationProblem() : std::string();
    std::string text = Tr("No export protocol.");
    if (!problem.empty()) text.append(" ").append(Capitalised(problem)).append(".");
    m_status = text.c_str();
    SetDlgItemText(kStatus, m_status);
    // Each early return gives back the wait cursor, here before the message box opens.
    EndWaitCursor();
    ::MessageBoxA(GetSafeHwnd(), text.c_str(), "", MB_OK | MB_ICONWARNING);
    return;
  }
  std::string description = protocol->GetDescriptor();
  // Only archiving requires a description; filming alone goes ahead with an empty one.
  if (archive && description.empty()) {
    // The description of this export only: the protocol keeps its own.
    ZRMFC_NameDialog ask(Tr("Description"), "", this);
    if (ask.DoModal() != IDOK) {
      EndWaitCursor();
      return;
    }
    description = ask.GetVal();
  }
  m_status = Tr("Exporting ...").c_str();
  SetDlgItemText(kStatus, m_status);
  std::string error;
  // Only a failure is reported here. After a successful call the line keeps its "Exporting ..."
  // text until OnUpdateIHM replaces it.
  if (!m_manager->Export(description, archive, film, &error)) {
    m_status = (Tr("Export failed.") + " " + error).c_str();
    SetDlgItemText(kStatus, m_status);
  }
  EndWaitCursor();
}
