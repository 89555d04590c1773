#include <advworkspace/OXU_View.h>

#include <advworkspace/OXU_Doc.h>
#include <advworkspace/OXU_ManagerTreeFactory.h>
#include <catalog/Dat_Data.h>
#include <corekit/XB_XmlFile.h>
#include <domkit/CGXML.h>
#include <mfc/ModuleState.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>
#include <viewgrid/Dsp_ParamsModel.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_Layout.h>
#include <viewgrid/Dsp_WndManager.h>
#include <widgetkit/ZRMFC_ToolbarControls.h>
#include <widgetkit/ZRMFC_VARNButton.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>
#include <advworkspace/OXU_Frame.h>
#include <win32/cnumbers.h>

#include <libintl.h>

#include <cstring>

#ifdef OXU_HAVE_VA
#include <lumentrack/VA_GrpManager.h>
#endif
#ifdef OXU_HAVE_MPR
#include <reslicer/MPR_Params.h>
#endif

IMPLEMENT_DYNAMIC(OXU_View, CView)

BEGIN_MESSAGE_MAP(OXU_View, CView)
  ON_WM_SIZE()
  ON_WM_MOUSEWHEEL()
  ON_WM_ERASEBKGND()
END_MESSAGE_MAP()

OXU_View::OXU_View() = default;

OXU_View::~OXU_View() = default;

E_OXU_MODE OXU_View::ModeOf(const std::string& name) {
  static const struct {
    const char* name;
    E_OXU_MODE mode;
  } kModes[] = {{"MPR3+1_Landscape_Root", OXU_MODE_MPR},     {"MPR3+1_Portrait_Root", OXU_MODE_MPR},
                {"MPR2x2_Root", OXU_MODE_MPR},               {"MPR_Curve_Complete_Root", OXU_MODE_CURVILINEAR},
                {"MPR_Curve_Root", OXU_MODE_CURVILINEAR},    {"MPR_Export_Root", OXU_MODE_EXPORT},
                {"MPR3+1_Compare2_Root", OXU_MODE_COMPARE},  {"MPR2x2_Compare2_Root", OXU_MODE_COMPARE},
                {"MPR3+1_Compare4_Root", OXU_MODE_COMPARE},  {"MPR2x2_Compare4_Root", OXU_MODE_COMPARE},
                {"Compare2_VolR_Root", OXU_MODE_COMPARE},    {"Compare4_VolR_Root", OXU_MODE_COMPARE},
                {"MPR+MIP_Root", OXU_MODE_MPR_3D},           {"VA_Root", OXU_MODE_VA}};
  for (const auto& entry : kModes)
    if (name == entry.name) return entry.mode;
  return OXU_MODE_UNDEFINED;
}

OXU_Doc* OXU_View::GetOxuDocument() const { return dynamic_cast<OXU_Doc*>(GetDocument()); }

Dat_Manager* OXU_View::GetDataManager() {
  OXU_Doc* doc = GetOxuDocument();
  return doc ? doc->GetDataManager() : nullptr;
}

CFrameWnd* OXU_View::GetWorkspaceFrame() const {
  CWnd* owner = GetOwner();
  if (!owner) owner = GetParent();
  return dynamic_cast<CFrameWnd*>(owner);
}

bool OXU_View::SelectLayout(const std::string& rootName) {
  OXU_Doc* doc = GetOxuDocument();
  if (!doc) return false;
  // The series of the data tree under the numbers by which the root finds them:
  // patients, studies and series counted together, depth first, from 1.
  std::vector<unsigned int> seriesNumbers;
  if (Dat_Manager* data = doc->GetDataManager()) {
    unsigned int number = 0;
    for (Dat_Data* patient : data->GetData()) {
      ++number;
      for (Dat_Data* study : patient->GetData()) {
        ++number;
        for (size_t i = 0; i < study->GetCount(); ++i) seriesNumbers.push_back(++number);
      }
    }
  }
  // The managers' parameters travel from the old layout to the new one through a model.
  // The MPR windows' slots (type 100 and its tree) first, then the display framework's own.
  // Into and out of the vessel analysis the MPR windows' parameters are not carried: its
  // steps build their windows afresh (carried over, the analysis found after a step back
  // and forth another key point on the same vessel).
  Dsp_ParamsModel model;
#ifdef OXU_HAVE_MPR
  if (ModeOf(rootName) != OXU_MODE_VA && ModeOf(m_layoutName) != OXU_MODE_VA) {
    auto* mpr = new MPR_ParamsModel();
    mpr->SetType(MPR_Type_Group);
    mpr->CreateSubMPs();
    model.AddSubPM(mpr);
  }
#endif
  auto* display = new Dsp_ParamsModel();
  display->SetType(200);
  display->CreateSubMPs();
  model.AddSubPM(display);
  Dsp_ManagerTreeFactory* factory = nullptr;
  if (m_root) {
    m_root->LayoutIsAboutToChange();
    m_root->RecursivelyFillParamsModels(&model);
    factory = m_root->GetMetaFactory();
  }
  model.FillSubtree();
  if (!factory) factory = &OXU_ManagerTreeFactory::Instance();

  std::shared_ptr<Dsp_Manager> tree = OXU_BuildLayout(*factory, GetLayoutFilePath(), rootName, &m_layoutError);
  m_root.reset();  // the old tree goes even when the new one did not build
  m_root = std::dynamic_pointer_cast<Dsp_RootManager>(tree);
  if (tree && !m_root) m_layoutError = "the layout \"" + rootName + "\" has no root manager at its top";
  if (!m_root) return false;
  m_layoutError.clear();

  if (CFrameWnd* frame = GetWorkspaceFrame())
    if (auto* notifier = dynamic_cast<Dsp_IClientNotifier*>(frame)) m_root->SetClientNotifier(notifier);
  std::string unreadable;
  if (VARN_Utils::XB_XmlFile* config = doc->GetConfigFile()) {
    if (XML::CGXML* xml = config->GetXml()) {
      m_root->o_setNodeConfig(xml, config->GetFirstNode("DSPConfig"));
    } else if (!m_configurationReported) {
      // A damaged file leaves the layouts without their stored settings and the export
      // without its protocols: the user learns which file and why (the file is left as it
      // is, never saved over).
      m_configurationReported = true;
      XML::CGXML probe;
      std::string reason;
      if (!probe.Load(config->GetFilePath().c_str(), false) && probe.GetErrors())
        reason = probe.GetErrors()->GetFirstErrorString();
      if (reason.empty()) reason = dgettext("KoltOXU", "it is no XML document");
      unreadable = KxFormatC(dgettext("KoltOXU",
                                      "The workspace configuration %s cannot be read: %s. The stored export "
                                      "protocols and settings are not available."),
                             config->GetFilePath().c_str(), reason.c_str());
    }
  }
  m_root->SetParamsModel(&model);
  m_root->SetCWnd(this);
  m_root->SetDataManager(doc->GetDataManager());
  m_root->SetDataResponsibility(false);
  CalculateRect();

  bool placed = false;
  for (size_t group = 0; group < seriesNumbers.size() && group < 4; ++group)
    placed = m_root->SelectData(static_cast<unsigned int>(group), seriesNumbers[group]) || placed;
  if (placed) m_layoutName = rootName;
  m_root->Initialize();
  m_root->SetParamsModel(nullptr);
  // Told once the new tree stands (the message's own loop may draw it).
  if (!unreadable.empty()) AfxMessageBox(unreadable.c_str(), MB_OK | MB_ICONWARNING);
  return placed;
}

// ---------------------------------------------------------------- vessel analysis steps

namespace {

#ifdef OXU_HAVE_VA
VA_GrpManager* VesselGroup(const std::shared_ptr<Dsp_RootManager>& root) {
  std::string type = "VA_Grp";
  return root ? dynamic_cast<VA_GrpManager*>(root->SeekSubManagerByType(&type)) : nullptr;
}
#endif

}  // namespace

bool OXU_View::NextVesselStep() {
#ifdef OXU_HAVE_VA
  VA_GrpManager* group = VesselGroup(m_root);
  Dsp_GrpManager* parent = group ? group->GetParent() : nullptr;
  std::shared_ptr<VA_BaseParams> params = group ? group->GetVACommonParams() : nullptr;
  if (!parent || !params || params->m_step != 1) return false;
  if (!group->PrepareNextStep()) return false;
  // The analysis step is built before the definition step goes, so that a layout file
  // without it leaves the user where he was, with his points.
  Dsp_ManagerTreeFactory* factory = m_root->GetMetaFactory();
  if (!factory) factory = &OXU_ManagerTreeFactory::Instance();
  std::string why;
  auto next = std::dynamic_pointer_cast<VA_GrpManager>(
      OXU_BuildLayout(*factory, GetLayoutFilePath(), "VA_Grp_Step3", &why));
  if (!next) {
    const std::string reason = why.empty() ? dgettext("KoltOXU", "it is no vessel-analysis group") : why;
    AfxMessageBox(KxFormatC(dgettext("KoltOXU", "The analysis step cannot be shown: %s"), reason.c_str()).c_str(),
                  MB_OK | MB_ICONWARNING);
    return false;
  }
  // It takes the place the definition step had in its parent.
  next->GetLayout()->SetRelativeRect(group->GetLayout()->GetRelativeRect());
  std::shared_ptr<Dsp_Manager> previous = parent->GetSubManagerSharedPointer(group);
  parent->RemoveSubTree(group);
  parent->AddManager(next);
  next->SetVACommonParams(params);
  ++params->m_step;
  parent->CalcAbsRect(m_root->GetRect());
  if (GetDataManager()) {
    const int current = m_root->GetCurSeriesIndex();
    for (unsigned int i = 0; i < 4; ++i) {
      if (current < 0)
        m_root->SelectData(i, 0, 0, i);
      else
        m_root->SelectData(i, i + static_cast<unsigned int>(current));
    }
  }
  next->Initialize();
  if (Dsp_WndManager* active = next->GetInitiallyActiveSubManager()) active->SetWindowActive();
  previous.reset();  // the definition step's windows go only now that the analysis shows
  m_root->Draw();
  return true;
#else
  return false;
#endif
}

bool OXU_View::RestartVesselAnalysis() {
#ifdef OXU_HAVE_VA
  VA_GrpManager* group = VesselGroup(m_root);
  std::shared_ptr<VA_BaseParams> earlier = group ? group->GetVACommonParams() : nullptr;
  if (!SelectLayout("VA_Root")) return false;
  if (VA_GrpManager* restarted = VesselGroup(m_root); restarted && earlier) restarted->RestorePoints(*earlier);
  m_root->Draw();
  return true;
#else
  return false;
#endif
}

void OXU_View::CalculateRect() {
  if (!m_root || !GetSafeHwnd()) return;
  CRect client;
  GetClientRect(&client);
  m_root->CalcAbsRect(TI_Rect(0, 0, client.Width(), client.Height()));
}

void OXU_View::OnInitialUpdate() {
  CView::OnInitialUpdate();
  ModifyStyleEx(WS_EX_CLIENTEDGE, 0);
  // The toolbar's visibility toggled twice (hidden and shown again, or the reverse), so that
  // the frame lays its bars out once more with the view in place.
  if (auto* frame = dynamic_cast<OXU_Frame*>(GetWorkspaceFrame())) {
    frame->ChangeVisibilityToolbar();
    frame->ChangeVisibilityToolbar();
  }
}

void OXU_View::OnSize(UINT type, int cx, int cy) {
  CView::OnSize(type, cx, cy);
  CalculateRect();
}

BOOL OXU_View::OnMouseWheel(UINT flags, short delta, CPoint point) {
  if (m_root) {
    // A fast turn reaches the window as one call with the summed delta.
    int sum = delta;
    MSG pending;
    while (::PeekMessageA(&pending, GetSafeHwnd(), WM_MOUSEWHEEL, WM_MOUSEWHEEL, PM_REMOVE))
      sum += static_cast<short>(HIWORD(pending.wParam));
    CPoint client = point;
    ScreenToClient(&client);
    if (Dsp_Window* window = m_root->GetWindowUnderCursor(client.x, client.y)) {
      // The window takes the point in its own coordinates, as the framework's windows do.
      CPoint inWindow = client;
      MapWindowPoints(window, &inWindow, 1);
      window->MyMouseWheel(flags, static_cast<short>(sum), inWindow);
    }
    return TRUE;
  }
  return CView::OnMouseWheel(flags, delta, point);
}

BOOL OXU_View::OnEraseBkgnd(CDC* dc) {
  if (!m_root || !dc) return TRUE;
  // What the layout does not cover is black.
  CRect client;
  GetClientRect(&client);
  TI_Rect area = m_root->GetRect();
  CBrush black(RGB(0, 0, 0));
  CRect parts[] = {CRect(client.left, client.top, client.right, area.y),
                   CRect(client.left, area.y + area.height, client.right, client.bottom),
                   CRect(client.left, area.y, area.x, area.y + area.height),
                   CRect(area.x + area.width, area.y, client.right, area.y + area.height)};
  for (CRect& part : parts)
    if (part.Width() > 0 && part.Height() > 0) dc->FillRect(&part, &black);
  return TRUE;
}

// ---------------------------------------------------------------- toolbar commands

ZRMFC_VarnToolBarSection* OXU_View::o_GetToolbar() const {
  auto* frame = dynamic_cast<OXU_Frame*>(GetWorkspaceFrame());
  return frame ? frame->GetToolbar() : nullptr;
}

bool OXU_View::o_GetInfosCmd(int id, TAG_sINFOS_CMD& infos) const {
  ZRMFC_VarnToolBarSection* toolbar = o_GetToolbar();
  return toolbar && toolbar->o_GetInfosCmd(id, infos);
}

void OXU_View::sendVisitor(Dsp_Interaction& interaction, const std::string& spreading) {
  std::unique_ptr<Dsp_InteractionSpread> spread(
      Dsp_InteractionSpreadFactory::CreateNew(&interaction, spreading.empty() ? "global" : spreading.c_str()));
  if (spread && m_root) m_root->Accept(*spread);
}

void OXU_View::TreatCmd(UINT id) {
  TAG_sINFOS_CMD infos;
  if (!o_GetInfosCmd(static_cast<int>(id), infos)) return;
  Dsp_ActionModeChanger action(infos.name);
  sendVisitor(action, infos.actionType);
  if (m_root) m_root->Draw();
}

void OXU_View::TreatCmd(UINT id, int value) {
  TAG_sINFOS_CMD infos;
  if (!o_GetInfosCmd(static_cast<int>(id), infos)) return;
  Dsp_ActionValueChanger action;
  action.SetActionName(infos.name);
  action.SetValue(value);
  sendVisitor(action, infos.actionType);
  if (m_root) m_root->Draw();
}

void OXU_View::UpdateCmd(CCmdUI* cmdUI) {
  if (!cmdUI) return;
  const int id = static_cast<int>(cmdUI->m_nID);
  TAG_sINFOS_CMD infos;
  if (!o_GetInfosCmd(id, infos)) return;
  ZRMFC_VarnToolBarSection* toolbar = o_GetToolbar();
  // The kind of control of that id decides the query.
  CWnd* control = nullptr;
  if (toolbar)
    if (CWndID* entry = toolbar->o_GetCtrlArray().o_Find(id))
      if (entry->m_windows.GetSize() > 0) control = entry->m_windows[0];
  if (dynamic_cast<CSliderCtrl*>(control)) {
    Dsp_QueryIntValue query(infos.name);
    sendVisitor(query, infos.actionType);
    toolbar->o_EnableSlider(id, query.GetIsAvailable() ? 1 : 0);
    if (query.GetIsAvailable()) toolbar->o_SetValueSlider(id, query.GetValue());
    UpdateTextNextToSlider(infos.name, &query);
  } else if (dynamic_cast<ZRMFC_VARNButton*>(control)) {
    Dsp_QueryModeInfo query(infos.name);
    sendVisitor(query, infos.actionType);
    toolbar->o_EnableButton(id, query.GetIsAvailable() ? 1 : 0);
    toolbar->o_LockPushButton(id, query.GetIsActive());
  } else if (dynamic_cast<CStatic*>(control)) {
    Dsp_QueryStringValue query(infos.name);
    sendVisitor(query, infos.actionType);
    UpdateStaticText(infos.name, &query);
  }
}
