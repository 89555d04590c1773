#include <reslicer/MPR_WndManager.h>

#include <reslicer/MPR_Applier.h>
#include <reslicer/MPR_GE.h>
#include <reslicer/MPR_GE_Fan.h>
#include <reslicer/MPR_GE_Frame.h>
#include <reslicer/MPR_GE_SectionalOnOblique.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_ImageInfoFactory.h>
#include <reslicer/MPR_RPL_Stage.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_ExportProtocol.h>
#include <raycaster/Vol_GE.h>

#include <foundation/AppColorsVolume.h>
#include <foundation/GParameterSet.h>
#include <rastercore/TI_Align.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_Geometry.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Spline.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_TextBox.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_ParamsModel.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <win32/cnumbers.h>
#include <win32/textmark.h>

#include <libintl.h>


#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <set>

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// The volume command that tells the tree the clipping sphere changed.
constexpr int kVolCmdClippingSphere = 5;
// Call-site tag of the background stop before a reset changes the parameters.
constexpr int kStopReset = 15;
// Call-site tag of the background stop before a mode change redraws the mode controls.
constexpr int kStopModeChange = 17;
// Call-site tag of the background stop before a saved state changes what the views draw.
constexpr int kStopRestore = 18;

struct TypeRole {
  const char* type;
  int role;
  int orientation;
};
constexpr TypeRole kTypeRoles[] = {
    {"Main", MPR_Role_Main, MPR_OrientationAxial},
    {"Main_Horizontal", MPR_Role_MainHorizontal, MPR_OrientationAxial},
    {"Main_Vertical", MPR_Role_MainVertical, MPR_OrientationAxial},
    {"Stack_Main", MPR_Role_StackMain, MPR_OrientationAxial},
    {"Stack_First", MPR_Role_StackFirst, MPR_OrientationAxial},
    {"Stack_Last", MPR_Role_StackLast, MPR_OrientationAxial},
    {"Axial", MPR_Role_Reference, MPR_OrientationAxial},
    {"Coronal", MPR_Role_Reference, MPR_OrientationCoronal},
    {"Sagittal", MPR_Role_Reference, MPR_OrientationSagittal},
};

const TypeRole* FindType(const std::string& type) {
  for (const TypeRole& t : kTypeRoles)
    if (type == t.type) return &t;
  return nullptr;
}

MPR_WndLayout* LayoutFor(const std::string& type) {
  auto* layout = new MPR_WndLayout();
  if (const TypeRole* t = FindType(type)) {
    layout->SetRole(t->role);
    if (t->role == MPR_Role_Reference) layout->SetOrientation(t->orientation);
  }
  return layout;
}

// Every processor this builds for has the vector instructions the MPR windows need: on
// x86 the processor says so (MMX is part of x86-64), elsewhere the build's own stand in.
bool ProcessorHasVectorUnit() {
#if defined(__x86_64__) || defined(__i386__)
  return (TI_CPU_ID() & 1) != 0;
#else
  return true;
#endif
}

// The first window gets 5018: identifiers only need to be unique among the workspace's.
std::atomic<unsigned> s_childId{5017};



// A tool mode of the display parameters for the MPR modes that are display tools.
struct ToolMode {
  int mode;
  int tool;
};
constexpr ToolMode kToolModes[] = {{MPR_Mode_Distance, 1},      {MPR_Mode_Arrow, 3},         {MPR_Mode_Text, 4},
                                   {MPR_Mode_Angle, 2},         {MPR_Mode_RecistManual, 6},  {MPR_Mode_RecistContour, 7},
                                   {MPR_Mode_HUValue, 5},       {MPR_Mode_Zoom, 8},          {MPR_Mode_Pan, 10},
                                   {MPR_Mode_Windowing, 9}};

std::string LeftButtonDefault() {
  FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
  std::shared_ptr<FWK::GParameterSet> set = Dsp_ParameterSet::Instance().GetParameterSetValue("MOUSE_MODE", 0, &error);
  if (error != FWK::EPS_OK || !set) return {};
  const char* value = set->GetStringValue("MPR_LEFT_BUTTON", 0, &error);
  return (error == FWK::EPS_OK && value) ? value : std::string();
}

}  // namespace

// ---- construction ----------------------------------------------------------------------------

MPR_WndManager::MPR_WndManager(const std::string& type)
    : Vol_WndManager(LayoutFor(type)), m_params(std::make_shared<MPR_Params>()) {
  if (type == "Main" || type == "Main_Horizontal" || type == "Main_Vertical" || type == "Stack_Main")
    SetInitiallyActivePriority(1000);
  SetFlipNormal(true);
}

MPR_WndManager::MPR_WndManager(const MPR_WndManager& other)
    : Vol_WndManager(other),
      m_translation(other.m_translation),
      m_params(other.m_params),
      m_backup(other.m_backup),
      m_backupValid(other.m_backupValid),
      m_modeMenu(other.m_modeMenu),
      m_algorithmMenu(other.m_algorithmMenu),
      m_syncMenu(other.m_syncMenu),
      m_refPoint(other.m_refPoint),
      m_curveRefPoint(other.m_curveRefPoint),
      m_showLines(other.m_showLines),
      m_nearestSplinePoint(other.m_nearestSplinePoint) {}

MPR_WndManager& MPR_WndManager::operator=(const MPR_WndManager& other) {
  if (this == &other) return *this;
  Vol_WndManager::operator=(other);
  m_translation = other.m_translation;
  m_params = other.m_params;
  m_backup = other.m_backup;
  m_backupValid = other.m_backupValid;
  m_modeMenu = other.m_modeMenu;
  m_algorithmMenu = other.m_algorithmMenu;
  m_syncMenu = other.m_syncMenu;
  m_refPoint = other.m_refPoint;
  m_curveRefPoint = other.m_curveRefPoint;
  m_showLines = other.m_showLines;
  m_nearestSplinePoint = other.m_nearestSplinePoint;
  return *this;
}

MPR_WndManager::~MPR_WndManager() = default;

bool MPR_WndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "MPR_WndManager") == 0 || Vol_WndManager::IsKindOf(name);
}

const char* MPR_WndManager::GClassName() const { return "MPR_WndManager"; }

MPR_GrpManager* MPR_WndManager::GetMPRGroup() const { return dynamic_cast<MPR_GrpManager*>(m_parent); }

MPR_WndLayout* MPR_WndManager::GetMPRLayout() const { return dynamic_cast<MPR_WndLayout*>(GetLayout()); }

int MPR_WndManager::GetOrientation() const {
  MPR_WndLayout* layout = GetMPRLayout();
  return layout ? layout->GetOrientation() : MPR_OrientationNone;
}

int MPR_WndManager::GetRole() const { return MPR_LayoutRole(const_cast<MPR_WndManager*>(this)); }

TI_Box* MPR_WndManager::GetVolumeBox() const {
  TI_VolData* volume = GetVolData(0);
  return volume ? volume->GetBox() : nullptr;
}

void MPR_WndManager::Send(int family, int type, void* pointer, int value) {
  Dsp_Command command(family, type);
  command.SetPointer(pointer);
  command.SetValue(value);
  Dsp_CommandQueue::GetInstance()->AddCommand(this, &command);
}

void MPR_WndManager::RedrawRoot() {
  if (Dsp_RootManager* root = GetRootManager()) root->Draw();
}

// ---- the MPR window ---------------------------------------------------------------------------

Dsp_Window* MPR_WndManager::CreateWindowObject() { return new MPR_Window(this); }

MPR_Window* MPR_WndManager::GetMPRWindow() { return dynamic_cast<MPR_Window*>(GetWindow()); }

void MPR_WndManager::Initialize() {
  if (!m_applier) m_applier = std::make_shared<MPR_Applier>(this);
  if (!ProcessorHasVectorUnit()) {
    std::string text = Tr("Functionality unavailable on this machine");
    text += "\n";
    text += Tr("due to lack of MMX CPU capabilities");
    text += ".\n";
    CreateErrorWindow(text.c_str());
    return;
  }
  const int role = GetRole();
  MPR_GrpManager* group = GetMPRGroup();
  if (group) *m_params = *group->GetMPRParams();
  m_params->SetLayoutObject(GetLayout());

  // The parameter type by which the layout's model keeps this window's set.
  switch (role) {
    case MPR_Role_Main:
    case MPR_Role_StackMain:
      m_params->SetType(MPR_Type_Main);
      break;
    case MPR_Role_StackFirst:
    case MPR_Role_StackLast:
      m_params->LocalizeRecenter();
      m_params->SetType(MPR_Type_Main);
      break;
    case MPR_Role_Reference:
      m_params->SetType(GetOrientation() == MPR_OrientationSagittal  ? MPR_Type_Sagittal
                        : GetOrientation() == MPR_OrientationCoronal ? MPR_Type_Coronal
                                                                  : MPR_Type_Axial);
      break;
    case MPR_Role_Curve:
      m_params->SetType(MPR_Type_Curve);
      break;
    case MPR_Role_Sectional:
      m_params->SetType(MPR_Type_Sectional);
      break;
    default:
      break;
  }
  if (role == MPR_Role_Reference) {
    // Its own normal, first axis and thickness; the reference point stays the group's.
    const TI_3Vec axis = m_params->GetOrientation()->Vec();
    m_params->SetNormalPointer(&m_params->GetOwnNormal());
    *m_params->GetNormal() = GetOrientation() == MPR_OrientationSagittal  ? TI_3Vec(-1.0f, 0.0f, 0.0f)
                             : GetOrientation() == MPR_OrientationCoronal ? TI_3Vec(0.0f, 1.0f, 0.0f)
                                                                       : TI_3Vec(0.0f, 0.0f, 1.0f);
    m_params->SetOrientationPointer(&m_params->GetOwnOrientation());
    *m_params->GetOrientation() = axis;
    m_params->LocalizeThickness();
  }
  TI_IDVec* normal = m_params->GetNormal();
  normal->w = -(normal->Vec() * m_params->GetRefPoint()->Vec());
  if (group) SetDataStruct(0, group->GetDataStruct(0));

  if (Dsp_Window* window = CreateWindowObject()) {
    SetCWnd(window);
    RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
    CWnd* host = GetRootManager() ? GetRootManager()->GetCWnd() : nullptr;
    window->MyCreate(nullptr, "1", WS_CHILD | WS_VISIBLE, r, host, ++s_childId);
  }
  m_params->SetZoom(1.0f);
  m_params->SetRole(role);

  Dsp_Window* window = GetWindow();
  if (MPR_MajorRole(role) == MPR_Role_Main) {
    if (window) window->SetColor(m_params->GetColOblique());
    GUIResetDir(Vol_Orientation_Acquisition);
  } else if (role == MPR_Role_MainHorizontal || role == MPR_Role_MainVertical) {
    if (window) window->SetColor(0x33FFFF);
    GUIResetDir(Vol_Orientation_Acquisition);
  } else if (role == MPR_Role_Reference && window) {
    window->SetColor(GetOrientation() == MPR_OrientationAxial      ? m_params->GetColAxial()
                     : GetOrientation() == MPR_OrientationSagittal ? m_params->GetColSagittal()
                     : GetOrientation() == MPR_OrientationCoronal  ? m_params->GetColCoronal()
                                                                : 0);
  }
  if (Dsp_RootManager* root = GetRootManager())
    if (Dsp_ParamsModel* model = root->GetParamsModel())
      if (std::shared_ptr<Dsp_Params> stored = model->SeekType(m_params->GetType())) m_params->RecoverFromBackup(stored.get());
  if (MPR_MinorRole(role) == MPR_Role_AnyStack) m_params->SetOwnThickness(0.0f);
  ResetMode();
}

// ---- elements ---------------------------------------------------------------------------------

void MPR_WndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager*) {
  if (AreStandardElementsAdded() || !m_parent || !elements) return;
  Dsp_WndManager::InitializeGEM(elements, nullptr);
  GE_Container* container = elements->GetContainer();
  const int role = GetRole();
  auto* mprElements = dynamic_cast<MPR_GE_Manager*>(elements);
  if (mprElements) {
    mprElements->SetLineModifCB(&MPR_WndManager::LineModifiedCallback, this);
    mprElements->SetSplineModifCB(&MPR_WndManager::CurveEditedCallback);
    mprElements->SetLandmarkCB(&MPR_WndManager::LandmarkCallback, this);
  }
  if (role != MPR_Role_StackFirst && role != MPR_Role_StackLast) AddGERefPoint(elements);
  if (role != MPR_Role_Curve) {
    auto* letters = new Vol_GE_Directions(container);
    letters->SetPriority(400);
    elements->AddElement(letters);
  }
  if (MPR_MinorRole(role) == MPR_Role_AnyStack) {
    auto* number = new MPR_GE_StackInfo(container);
    number->SetFirst(role == MPR_Role_StackFirst);
    number->SetLast(role == MPR_Role_StackLast);
    elements->AddElement(number);
  }
  if (MPR_MajorRole(role) == MPR_Role_Main || role == MPR_Role_Reference) {
    MPR_GrpManager* group = GetMPRGroup();
    auto* sphere = new MPR_GE_ClippingSphere(container);
    if (group) sphere->SetRefPoint(group->GetMPRParams()->GetRefPoint());
    sphere->SetCOM(static_cast<TI_ClippingObjectManager*>(PullVariable(Dsp_VarClippingObjectManager, true)));
    sphere->SetModifyCallback(&MPR_WndManager::ClippingSphereCallback, this);
    elements->AddElement(sphere);
  }
  if (MPR_IsRoleMain(role)) {
    if (mprElements && IsSplineInteractive() && m_params->GetCurve() && !m_params->GetCurve()->IsEmpty())
      mprElements->SetSpline();
    AddNearestSplineGERefPoint(elements);
    if (mprElements) CreateSectionalOnOblique(mprElements, 0);
    elements->AddElement(new MPR_GE_Fan(container));
    elements->AddElement(new MPR_GE_3DFrame(container));

    m_algorithmMenu = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
    m_algorithmMenu->SetXPos(6);
    m_algorithmMenu->SetRelativeYPos(0.1f);
    m_algorithmMenu->SetText(MPR_Algorithm_Average, Tr("MPR"), -1);
    m_algorithmMenu->SetText(MPR_Algorithm_MIP, Tr("MIP"), -1);
    m_algorithmMenu->SetText(MPR_Algorithm_MinIP, Tr("MinIP"), -1);
    m_algorithmMenu->SetState(m_params->GetAlgorithm());
    m_algorithmMenu->SetCallback(&MPR_WndManager::AlgorithmMenuCallback, this, 0);
    elements->AddElement(m_algorithmMenu);

    struct Entry {
      int mode;
      const char* text;
    };
    const Entry modes[] = {
        {MPR_Mode_Neutral, N_("Neutral")}, {MPR_Mode_Distance, N_("Distance")}, {MPR_Mode_Arrow, N_("Arrow")},
        {MPR_Mode_Text, N_("Text")},       {MPR_Mode_HUValue, N_("HU Value")},  {MPR_Mode_Zoom, N_("Zoom")},
        {MPR_Mode_Pan, N_("Pan")},         {MPR_Mode_Rotation3D, N_("Turn")},   {MPR_Mode_Scroll, N_("Scroll")}};
    m_modeMenu = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
    m_modeMenu->SetRelativeXPos(0.6f);
    m_modeMenu->SetYPos(17);
    for (const Entry& e : modes) m_modeMenu->SetText(e.mode, Tr(e.text), -1);
    std::string curve = "Curve", sectional = "Sectional";
    if (m_parent->SeekSubManagerByType(&curve) || m_parent->SeekSubManagerByType(&sectional))
      m_modeMenu->SetText(MPR_Mode_Curve, Tr("Curve"), -1);
    m_modeMenu->SetText(MPR_Mode_Landmark, Tr("Landmarks"), -1);
    m_modeMenu->SetState(GetMode());
    m_modeMenu->SetCallback(&MPR_WndManager::ModeMenuCallback, this, 0);
    elements->AddElement(m_modeMenu);

    if (ComparativeConfiguration() && MPR_MinorRole(role) != MPR_Role_AnyStack) {
      m_syncMenu = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
      m_syncMenu->SetXPos(190);
      m_syncMenu->SetYPos(-17);
      const char* shortTexts[] = {N_("No Synchro."), N_("Manual Synchro."), N_("Auto. Synchro.")};
      const char* longTexts[] = {N_("No Synchronization"), N_("Manual Synchronization"),
                                 N_("Automatic Synchronization")};
      for (int i = 0; i < 3; ++i) {
        m_syncMenu->SetText(i, Tr(shortTexts[i]), -1);
        m_syncMenu->SetActiveText(i, Tr(longTexts[i]));
      }
      m_syncMenu->SetCallback(&MPR_WndManager::SyncMenuCallback, this, 0);
      elements->AddElement(m_syncMenu);
    }

    const Entry directions[] = {{Vol_Orientation_Axial, N_("Axial")},
                                {Vol_Orientation_Coronal, N_("Coronal")},
                                {Vol_Orientation_Sagittal, N_("Sagittal")}};
    float y = 0.21f;
    for (const Entry& d : directions) {
      auto* button = new GE_TextButton(container, GE_MODE_TEXTBUTTON);
      button->SetXPos(6);
      button->SetRelativeYPos(y);
      button->SetText(0, nullptr, 0);
      button->SetActiveText(0, Tr(d.text));
      button->SetCallback(&MPR_WndManager::DirectionButtonCallback, this, d.mode);
      elements->AddElement(button);
      y += 0.03f;
    }
  } else {
    MPR_GrpManager* group = GetMPRGroup();
    if (role == MPR_Role_Reference && mprElements && group) {
      // Where the other planes cut this one; the main plane's line only when a main
      // window shows that plane.
      const std::shared_ptr<Vol_Params> groupParams = group->GetMPRParams();
      const int orientation = GetOrientation();
      if (orientation != Vol_Orientation_Axial) mprElements->AddLine(MPR_GE_Line_Axial, groupParams);
      if (orientation != Vol_Orientation_Coronal) mprElements->AddLine(MPR_GE_Line_Coronal, groupParams);
      if (orientation != Vol_Orientation_Sagittal) mprElements->AddLine(MPR_GE_Line_Sagittal, groupParams);
      if (group->GetSubManagerByRole(MPR_Role_Main) || group->GetSubManagerByRole(MPR_Role_StackMain))
        mprElements->AddLine(MPR_GE_Line_Oblique, groupParams);
    }
    m_showLines = new GE_CheckBox(container, GE_MODE_CHECKBOX);
    m_showLines->SetXPos(6);
    m_showLines->SetRelativeYPos(0.19f);
    m_showLines->SetText(0, Tr("Show Lines"), -1);
    m_showLines->SetText(1, Tr("Show Lines"), -1);
    m_showLines->SetState(1);
    m_showLines->SetCallback(&MPR_WndManager::ShowLinesCallback, this, 0);
    elements->AddElement(m_showLines);
  }
  auto* reset = new GE_TextButton(container, GE_MODE_TEXTBUTTON);
  reset->SetXPos(6);
  reset->SetRelativeYPos(0.15f);
  reset->SetText(0, nullptr, 0);
  reset->SetActiveText(0, Tr("Reset"));
  reset->SetCallback(&MPR_WndManager::ResetButtonCallback, this, 0);
  elements->AddElement(reset);

  // A bullet moves the shared reference point: every window follows.
  for (int i = 0; i < container->GetElementsNumber(); ++i)
    if (auto* bullets = dynamic_cast<MPR_GE_LineBullets*>(container->GetElement(i)))
      bullets->SetModifyCallback(&MPR_WndManager::RefPointMovedCallback, this);

  MPR_GrpManager* group = GetMPRGroup();
  if (GetModality() == nsModality::CT && !(group && group->IsLossyCompressed()))
    elements->SetPointStringFormat(CString("%d H.U."));
}

void MPR_WndManager::AddGERefPoint(GE_Manager* elements) {
  MPR_GrpManager* group = GetMPRGroup();
  if (!elements || !group) return;
  auto* point = new MPR_GE_RefPoint(elements->GetContainer());
  point->SetRefPoint(group->GetMPRParams()->GetRefPoint());
  point->SetPriority(200);
  point->SetCallback(&MPR_WndManager::RefPointMovedCallback, this, 0);
  elements->AddElement(point);
  m_refPoint = point;
}

MPR_GE_SectionalOnOblique* MPR_WndManager::CreateSectionalOnOblique(MPR_GE_Manager* elements, int) {
  if (!elements) return nullptr;
  auto* marker = new MPR_GE_SectionalOnOblique(elements->GetContainer());
  marker->SetPriority(190);
  elements->AddElement(marker);
  return marker;
}

void MPR_WndManager::AddNearestSplineGERefPoint(GE_Manager* elements) {
  if (!elements) return;
  auto* point = new MPR_GE_RefPoint(elements->GetContainer());
  point->SetRefPoint(&m_nearestSplinePoint);
  point->SetPriority(190);
  GE_Color colour(static_cast<unsigned int>(FWK::GAppColor::Get(FWK::AppColors::cCurviligneRefPoint)));
  colour.CalcGrayscale();
  point->SetColor(colour);
  point->SetInteractive(false);
  point->SetDisplayedFlag(false);
  elements->AddElement(point);
  m_curveRefPoint = point;
}

bool MPR_WndManager::AreRefLinesDisplayed() const { return m_showLines && m_showLines->GetCurState() != 0; }

// ---- element callbacks ------------------------------------------------------------------------

bool MPR_WndManager::AlgorithmMenuCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* menu = dynamic_cast<GE_MultiChoice*>(element);
  if (!self || !menu) return false;
  self->SetAlgorithm(menu->GetCurState());
  return true;
}

bool MPR_WndManager::ModeMenuCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* menu = dynamic_cast<GE_MultiChoice*>(element);
  if (!self || !menu) return false;
  self->SetMode(menu->GetCurState());
  return true;
}

bool MPR_WndManager::SyncMenuCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* menu = dynamic_cast<GE_MultiChoice*>(element);
  if (!self || !menu) return false;
  self->SetSyncMode(menu->GetCurState());
  return true;
}

bool MPR_WndManager::DirectionButtonCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  if (!self || !element) return false;
  self->GUIResetDir(element->GetCBParam());
  return true;
}

bool MPR_WndManager::ResetButtonCallback(void* user, GE_Base*) {
  auto* self = static_cast<MPR_WndManager*>(user);
  if (!self) return false;
  if (MPR_IsRoleMain(self->GetRole()))
    self->GUIResetOblique();
  else
    self->GUIResetRef();
  return true;
}

bool MPR_WndManager::ShowLinesCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* box = dynamic_cast<GE_MultiChoice*>(element);
  if (!self || !box) return false;
  self->Send(Dsp_FamilyMPR, MPR_CmdShowLines, nullptr, box->GetCurState());
  return true;
}

void MPR_WndManager::LineModifiedCallback(void* user) {
  auto* self = static_cast<MPR_WndManager*>(user);
  MPR_GrpManager* group = self ? self->GetMPRGroup() : nullptr;
  if (!group) return;
  self->Send(Dsp_FamilyVolume, MPR_VolCmdOrientation, static_cast<Dsp_Params*>(group->GetMPRParams().get()), 0);
}

void MPR_WndManager::AddThicknessButton(GE_Manager* elements) {
  if (!elements) return;
  auto* button = new MPR_GE_Thickness(elements->GetContainer());
  button->SetXPos(10);
  button->SetYPos(-15);
  button->SetText(0, Tr("Th."), -1);
  button->SetActiveText(0, Tr("Th."));
  button->SetThickness(m_params->GetThicknessSlot());
  elements->AddElement(button);
}

void MPR_WndManager::CurveEditedCallback(void* user) {
  auto* self = static_cast<MPR_WndManager*>(user);
  if (!self) return;
  if (MPR_Window* window = self->GetMPRWindow()) window->CalcCurveNearestPoint(&self->m_nearestSplinePoint);
  self->Send(Dsp_FamilyMPR, MPR_CmdCurveNearest, self, 0);
}

bool MPR_WndManager::ClippingSphereCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* circle = dynamic_cast<MPR_GE_ClippingSphere*>(element);
  if (!self || !circle) return false;
  auto* clipping = static_cast<TI_ClippingObjectManager*>(self->PullVariable(Dsp_VarClippingObjectManager, true));
  if (clipping && clipping->GetClippingSphere()) clipping->GetClippingSphere()->SetCenter(circle->GetCenter());
  self->Send(Dsp_FamilyVolume, kVolCmdClippingSphere, self, 0);
  return true;
}

bool MPR_WndManager::LandmarkCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* button = dynamic_cast<MPR_GE_LandmarkButton*>(element);
  return self && button ? self->LandmarkPushButton(button) : false;
}

bool MPR_WndManager::LandmarkPushButton(MPR_GE_LandmarkButton* button) {
  MPR_GE_Landmark* landmark = button ? button->GetLandmark() : nullptr;
  MPR_GrpManager* group = GetMPRGroup();
  TI_IDVec* ref = group ? group->GetMPRParams()->GetRefPoint() : m_params->GetRefPoint();
  if (!landmark || !ref) return false;
  const char* text = button->GetText(0);
  if (!text || KxStrtodC(text, nullptr) == 0.0) {
    // The ">>" button: the landmark comes to the reference point.
    landmark->SetImageCoords(0, ref->Vec());
    landmark->Invalidate();
  } else {
    // A numbered button: every window centres on the landmark.
    TI_3Vec target = landmark->GetImageCoords(0);
    target.w = 0.0f;
    *ref = target;
    ref->Invalidate();
    m_params->SetRecenter(0);
    if (group) group->GetMPRParams()->SetRecenter(0);
  }
  RedrawRoot();
  return true;
}

bool MPR_WndManager::RefPointMovedCallback(void* user, GE_Base*) {
  auto* self = static_cast<MPR_WndManager*>(user);
  if (!self) return false;
  self->Send(Dsp_FamilyFramework, Dsp_CmdReferencePoint, self, 0);
  return true;
}

// ---- corner texts -------------------------------------------------------------------------------

bool MPR_WndManager::ThicknessTextCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (!self || !text) return false;
  Dsp_QueryIntValue query("ACTION_THICKNESS");
  Dsp_InteractionSpreadActiveManagers spread(query);
  self->Accept(spread);
  char buffer[512];
  KxSnprintfC(buffer, sizeof buffer, "%s %0.2f mm.", Tr("Th."), static_cast<double>(query.GetValue()) / 1000.0);
  text->SetText(buffer);
  return true;
}

bool MPR_WndManager::WidthTextCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (!self || !text) return false;
  char buffer[80];
  KxSnprintfC(buffer, sizeof buffer, "W = %d", self->m_params->GetWindowWidth());
  text->SetText(buffer);
  return true;
}

bool MPR_WndManager::LevelTextCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (!self || !text) return false;
  char buffer[80];
  KxSnprintfC(buffer, sizeof buffer, "L = %d", self->m_params->GetWindowCentre());
  text->SetText(buffer);
  return true;
}

void MPR_WndManager::AddDicomText(CDICOMImage* image) {
  const int role = GetRole();
  if (MPR_IsRoleMain(role)) Dsp_WndManager::AddDicomText(image);
  Dsp_Window* window = GetWindow();
  std::shared_ptr<GE_Manager> elements = window ? window->GetGEM() : nullptr;
  if (!elements) return;
  auto addLive = [&](GE_Dir corner, GE_Base::Callback callback) {
    auto* text = new GE_StaticText(elements->GetContainer(), corner, false);
    text->SetCallback(callback, this, 0);
    text->SetFireCallbackWhenDrawn(true);
    callback(this, text);
    elements->AddElement(text);
  };
  if (role == MPR_Role_Reference) addLive(GE_DIR_BOTTOMLEFT, &MPR_WndManager::ThicknessTextCallback);
  addLive(GE_DIR_BOTTOMRIGHT, &MPR_WndManager::WidthTextCallback);
  addLive(GE_DIR_BOTTOMRIGHT, &MPR_WndManager::LevelTextCallback);
}

std::shared_ptr<Dsp_ImageInfoFactory> MPR_WndManager::CreateImageInfoFactory() const {
  return std::make_shared<MPR_ImageInfoFactory>(const_cast<MPR_WndManager*>(this));
}

// ---- parameters shared with the framework ----------------------------------------------------

// The landmarks are elements of the window's MPR element manager.
bool MPR_WndManager::GetLandmark(int n, TI_3Vec* point) {
  Dsp_Window* window = GetWindow();
  auto* elements = window ? dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get()) : nullptr;
  return elements ? elements->GetLandmark(n, point) : false;
}

int MPR_WndManager::GetNLandmarks() { return m_params->GetLandmarkCount(); }

void MPR_WndManager::DownCopyParams() {
  if (m_algorithmMenu) m_algorithmMenu->SetState(m_params->GetAlgorithm());
  Dsp_WndManager::DownCopyParams();
}

void MPR_WndManager::InvalidateSubManagers() {
  if (Dsp_Window* window = GetWindow()) window->InvalidateEntirePipeline();
}

TI_3Vec* MPR_WndManager::GetRelatePos() { return m_params->GetRefPoint(); }

void* MPR_WndManager::PullVariable(Dsp_VarType type, bool upward) {
  if (type == Dsp_VarMPRParams) return m_params->GetRefPoint();
  return Dsp_WndManager::PullVariable(type, upward);
}

// ---- modes --------------------------------------------------------------------------------------

void MPR_WndManager::SetMode(int mode) {
  // Modes come from the toolbar, the menus and the tree's spread of an action to every
  // window, outside the image windows' input handlers that stop the passes: a full pass may
  // still be reading the in-image elements that the mode menu's state changes.
  TI_Multithread().StopBackgroundWait(kStopModeChange);
  if (m_modeMenu) m_modeMenu->SetState(mode);
  Dsp_Command command;
  command.SetPointer(static_cast<Dsp_Params*>(m_params.get()));
  int tool = 0;
  bool display = false;
  for (const ToolMode& t : kToolModes)
    if (t.mode == mode) {
      tool = t.tool;
      display = true;
    }
  m_params->SetMouseMode(tool);
  if (display) {
    command.SetFamily(Dsp_FamilyFramework);
    command.SetType(Dsp_CmdMouseMode);
  } else {
    if (mode == MPR_Mode_VOIMinus || mode == MPR_Mode_VOIPlus)
      if (m_voiButton) m_voiButton->SetDisplayedFlag(true);
    m_params->SetMode(mode);
    command.SetFamily(Dsp_FamilyMPR);
    command.SetType(MPR_CmdMode);
  }
  InterpretCommand(&command, true);
}

int MPR_WndManager::GetMode() {
  switch (m_params->GetMouseMode()) {
    case 0:
      return m_params->GetMode();
    case 1:
      return MPR_Mode_Distance;
    case 2:
      return MPR_Mode_Angle;
    case 3:
      return MPR_Mode_Arrow;
    case 4:
      return MPR_Mode_Text;
    case 5:
      return MPR_Mode_HUValue;
    case 6:
      return MPR_Mode_RecistManual;
    case 7:
      return MPR_Mode_RecistContour;
    case 8:
      return MPR_Mode_Zoom;
    case 9:
      return MPR_Mode_Windowing;
    case 10:
      return MPR_Mode_Pan;
    default:
      return MPR_Mode_Neutral;
  }
}

void MPR_WndManager::ResetMode() {
  const std::string choice = LeftButtonDefault();
  SetMode(choice == "swivel" ? MPR_Mode_Rotation3D : choice == "pan" ? MPR_Mode_Pan : MPR_Mode_Scroll);
}

void MPR_WndManager::SetAlgorithm(int algorithm) {
  if (algorithm == m_params->GetAlgorithm()) return;
  if (MPR_Window* window = GetMPRWindow()) window->SetRadioMode(algorithm == MPR_Algorithm_Radiograph);
  if (m_algorithmMenu) m_algorithmMenu->SetState(algorithm);
  m_params->SetAlgorithm(algorithm);
  m_params->GetRefPoint()->Invalidate();
  if (Dsp_Window* window = GetWindow()) window->InvalidateEntirePipeline();
  RedrawRoot();
}

// ---- commands -----------------------------------------------------------------------------------

bool MPR_WndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  if (!command) return false;
  switch (command->GetFamily()) {
    case Dsp_FamilyFramework:
      if (InterpretDspCommand(command)) return true;
      break;
    case Dsp_FamilyMPR:
      if (InterpretMPRCommand(command)) return true;
      break;
    case Dsp_FamilyVolume:
      if (command->GetType() == MPR_VolCmdResetDir) {
        if (MPR_IsRoleMain(GetRole())) ResetDir(command->GetValue());
        return true;
      }
      break;
    default:
      break;
  }
  return Dsp_WndManager::InterpretCommand(command, onPath);
}

namespace {

// The recentring state that synchronised MPR windows share (user-interface thread).
int s_syncedRecenter = 0;

void SetLeftButtonDefault(const char* value) {
  auto set = std::make_shared<FWK::GParameterSet>();
  set->AddStringValue("MPR_LEFT_BUTTON", value);
  FWK::GParameterSet& global = Dsp_ParameterSet::Instance();
  if (global.SetParameterSetValue("MOUSE_MODE", set, 0) != FWK::EPS_OK) global.AddParameterSetValue("MOUSE_MODE", set);
}

bool IsRadialProtocol(const Vol_ExportProtocol* p) { return p && p->IsKindOf("MPR_ExportRadialProtocol"); }

// Shows or hides every element of the type.
void ShowElements(GE_Container* container, int type, bool shown) {
  if (!container) return;
  for (int i = 0; i < container->GetElementsNumber(); ++i)
    if (GE_Base* e = container->GetElement(i))
      if (e->GetType() == static_cast<GE_Mode>(type)) e->SetDisplayedFlag(shown);
}

}  // namespace

bool MPR_WndManager::InterpretDspCommand(Dsp_Command* command) {
  const int role = GetRole();
  const bool panRoles = MPR_MajorRole(role) == MPR_Role_Main && role != MPR_Role_MainHorizontal &&
                        role != MPR_Role_MainVertical;  // roles 1, 7, 8, 9
  const bool radial = IsRadialProtocol(m_params->GetExportProtocol());
  // Types 0 to 3 carry the sender's parameters; the others a manager or a point.
  const int type = command->GetType();
  MPR_Params* sender = type >= Dsp_CmdMouseMode && type <= Dsp_CmdPan
                           ? dynamic_cast<MPR_Params*>(static_cast<Dsp_Params*>(command->GetPointer()))
                           : nullptr;
  MPR_Window* window = GetMPRWindow();
  switch (type) {
    case Dsp_CmdMouseMode: {
      // The mode menu follows the display tool chosen elsewhere.
      static const int kMenuOfTool[][2] = {{1, MPR_Mode_Distance}, {3, MPR_Mode_Arrow}, {4, MPR_Mode_Text},
                                           {5, MPR_Mode_HUValue},  {8, MPR_Mode_Zoom},  {10, MPR_Mode_Pan}};
      const int tool = sender ? sender->GetMouseMode() : -1;
      for (const auto& t : kMenuOfTool)
        if (t[0] == tool && m_modeMenu) m_modeMenu->SetState(t[1]);
      if (tool == 8) m_params->SetRecenter(1);
      if (tool == 10 && role == MPR_Role_Main) SetLeftButtonDefault("pan");
      return false;
    }
    case Dsp_CmdZoom: {
      if (!panRoles || !sender) return true;
      if (command->GetValue() == 0) m_params->SetRecenter(1);
      const float senderZoom = sender->GetZoom();
      if (senderZoom > 0.0f && sender->GetZoom1MMPP() > 0.0f && m_params->GetZoom1MMPP() > 0.0f) {
        // Every main and stack window shows the sender's millimetres per pixel.
        const float mmpp = sender->GetZoom1MMPP() / senderZoom;
        m_params->SetZoom(m_params->GetZoom1MMPP() / mmpp);
      }
      InvalidateSubManagers();
      if (sender == m_params.get() && !radial) SynchronizePanOfOtherWindows();
      return true;
    }
    case Dsp_CmdPan:
      if (role == MPR_Role_Reference) {
        m_params->SetRecenter(2);
        return true;
      }
      if (sender == m_params.get()) {
        m_params->Invalidate();
        if (window) window->DoNotResetPan();
        if (panRoles && !radial) SynchronizePanOfOtherWindows();
        if ((role == MPR_Role_StackFirst || role == MPR_Role_StackLast) && radial) {
          m_params->SetRecenter(0);
          return true;
        }
      }
      m_params->SetRecenter(2);
      return true;
    case Dsp_CmdSyncMode:
      if (m_syncMenu) m_syncMenu->SetState(command->GetValue());
      if (command->GetValue() != 0) {
        s_syncedRecenter = 0;
        m_params->SetRecenterPointer(&s_syncedRecenter);
      } else {
        m_params->LocalizeRecenter();
        if (TI_Mat* r = m_params->GetMatrixPointer()) {
          *m_params->GetRefPoint() = m_params->GetRefPoint()->Vec() * r->Inv();
          *r = TI_Mat();
        }
        if (window) window->DoNotResetPan();
      }
      return true;
    case Dsp_CmdSyncApplied:
      if (role == MPR_Role_Main)
        if (auto* elements = window ? dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get()) : nullptr)
          elements->ResetLandmarks();
      return true;
    case Dsp_CmdDataChanged:
      GUIReset();
      return true;
    case Dsp_CmdResetInteraction:
      ResetMode();
      return true;
    case Dsp_CmdReferencePoint: {
      TI_3Vec plane = m_params->GetNormal()->Vec();
      plane.w = -(plane * m_params->GetRefPoint()->Vec());
      if (window && window->GetGEM()) window->GetGEM()->ProjectOnPlane(&plane);
      TranslateSplineToRefPoint();
      MPR_GrpManager* group = GetMPRGroup();
      const auto& curve = group ? group->GetMPRParams()->GetCurve() : m_params->GetCurve();
      const bool curveShown = curve && !curve->IsEmpty();
      if (m_curveRefPoint) m_curveRefPoint->SetDisplayedFlag(curveShown);
      if (curveShown && window) window->CalcCurveNearestPoint(&m_nearestSplinePoint);
      if (command->GetPointer() == this) {
        if (window) window->LocalRefPointModif();
      } else {
        DeleteGEsAfterRotation();
      }
      return true;
    }
    case Dsp_CmdPanSyncPoint: {
      if ((role == MPR_Role_StackFirst || role == MPR_Role_StackLast) && radial) return true;
      const auto* point = static_cast<const TI_3Vec*>(command->GetPointer());
      if (point && GetVolData(0) && panRoles) {
        const TI_3Vec q = *point * CalcPhysToPlane();
        m_params->SetPan(-q.x, -q.y);
        m_params->Invalidate();
        if (window) window->DoNotResetPan();
      }
      m_params->SetRecenter(2);
      return true;
    }
    default:
      return false;
  }
}

bool MPR_WndManager::InterpretMPRCommand(Dsp_Command* command) {
  MPR_Window* window = GetMPRWindow();
  if (!GetVolData(0) || !window || command->GetType() > MPR_CmdLast) return false;
  const int role = GetRole();
  std::shared_ptr<GE_Manager> elements = window->GetGEM();
  switch (command->GetType()) {
    case MPR_CmdResetDirection:
    case MPR_CmdResetAll:
    case MPR_CmdResetOblique:
    case MPR_CmdResetReference:
    case MPR_CmdResetStack:
      // The resets come from buttons, menus and the toolbar, outside the image windows'
      // input handlers that stop the passes: a full pass may still be drawing from these
      // parameters (the redraw that shows the reset starts the passes again).
      TI_Multithread().StopBackgroundWait(kStopReset);
      break;
    default:
      break;
  }
  switch (command->GetType()) {
    case MPR_CmdMode: {
      auto* sender = dynamic_cast<MPR_Params*>(static_cast<Dsp_Params*>(command->GetPointer()));
      if (!sender) return true;
      const int mode = sender->GetMode();
      if (m_modeMenu) m_modeMenu->SetState(mode);
      m_params->SetMode(mode);
      m_params->SetMouseMode(sender->GetMouseMode());
      if (m_refPoint) m_refPoint->SetDisplayedFlag(true);
      int elementMode = 56;
      if (mode == MPR_Mode_RecistManual) elementMode = 16;
      else if (mode == MPR_Mode_RecistContour) elementMode = 17;
      else if (mode == MPR_Mode_Landmark) {
        elementMode = 101;
        if (role == MPR_Role_Main && m_refPoint) m_refPoint->SetDisplayedFlag(false);
      } else if (mode == MPR_Mode_VOIMinus || mode == MPR_Mode_VOIPlus) {
        elementMode = GetVOIElementMode();
      } else if (role == MPR_Role_Main) {
        if (mode == MPR_Mode_Rotation3D || mode == MPR_Mode_RotationX || mode == MPR_Mode_RotationY) m_params->SetRecenter(0);
        if (mode == MPR_Mode_Curve) elementMode = 25;
      }
      if (elements) elements->SetMode(static_cast<GE_Mode>(elementMode));
      if (role == MPR_Role_Main && mode == MPR_Mode_Rotation3D) SetLeftButtonDefault("swivel");
      if (role == MPR_Role_Main && mode == MPR_Mode_Scroll) SetLeftButtonDefault("scroll");
      return true;
    }
    case MPR_CmdCurveNearest:
      window->CalcCurveNearestPoint(&m_nearestSplinePoint);
      if (role == MPR_Role_Curve) InvalidateSubManagers();
      return true;
    case MPR_CmdResetDirection:
      if (MPR_IsRoleMain(role)) ResetDir(command->GetValue());
      return true;
    case MPR_CmdResetAll:
    case MPR_CmdResetOblique:
      if (MPR_IsRoleMain(role)) {
        ResetOblique();
        ResetWindowing();
        Send(Dsp_FamilyMPR, MPR_CmdResetReference, nullptr, 0);
        Send(Dsp_FamilyFramework, Dsp_CmdReferencePoint, this, 0);
      }
      return true;
    case MPR_CmdResetReference:
      if (role == MPR_Role_Reference) {
        ResetSliceThickness();
        ResetZoomPan();
        ResetWindowing();
      }
      return true;
    case MPR_CmdResetStack:
      if (MPR_MinorRole(role) == MPR_Role_AnyStack) {
        ResetZoomPan();
        ResetWindowing();
      }
      return true;
    case MPR_CmdShowLines: {
      const bool shown = command->GetValue() == 1;
      GE_Container* container = elements ? elements->GetContainer() : nullptr;
      ShowElements(container, 104, shown);
      ShowElements(container, 103, shown);
      if (m_showLines) m_showLines->SetState(shown ? 1 : 0);
      return true;
    }
    case MPR_CmdThickness: {
      auto* sender = static_cast<Dsp_Manager*>(command->GetPointer());
      auto* params = sender ? dynamic_cast<MPR_Params*>(sender->GetParams().get()) : nullptr;
      if (params && params != m_params.get()) m_params->SetThickness(params->GetThickness());
      return true;
    }
    default:
      return true;
  }
}

void MPR_WndManager::GUIResetDir(int direction) {
  Send(Dsp_FamilyVolume, MPR_VolCmdResetDir, nullptr, direction);
  Send(Dsp_FamilyFramework, Dsp_CmdZoom, static_cast<Dsp_Params*>(m_params.get()), 1);
}

void MPR_WndManager::ResetAll() {
  // The windowing changes here, before the commands (whose handlers stop the passes).
  TI_Multithread().StopBackgroundWait(kStopReset);
  Dsp_WndManager::ResetAll();
  Send(Dsp_FamilyMPR, MPR_CmdResetAll, nullptr, 0);
  Send(Dsp_FamilyFramework, Dsp_CmdZoom, static_cast<Dsp_Params*>(m_params.get()), 1);
}

void MPR_WndManager::GUIReset() {
  const int role = GetRole();
  if (MPR_IsRoleMain(role))
    GUIResetOblique();
  else if (role == MPR_Role_Reference)
    GUIResetRef();
  else if (role == MPR_Role_StackFirst || role == MPR_Role_StackLast)
    GUIResetStack();
}

void MPR_WndManager::GUIResetOblique() {
  Send(Dsp_FamilyMPR, MPR_CmdResetOblique, nullptr, 0);
  Send(Dsp_FamilyMPR, MPR_CmdThickness, this, 0);
}

void MPR_WndManager::GUIResetRef() { Send(Dsp_FamilyMPR, MPR_CmdResetReference, nullptr, 0); }

void MPR_WndManager::GUIResetStack() { Send(Dsp_FamilyMPR, MPR_CmdResetStack, nullptr, 0); }

void MPR_WndManager::SetSyncMode(int mode) {
  if (GetRole() == MPR_Role_Reference)
    if (MPR_GrpManager* group = GetMPRGroup())
      if (auto main = std::dynamic_pointer_cast<MPR_WndManager>(group->GetSubManagerByRole(MPR_Role_Main))) {
        main->SetSyncMode(mode);
        return;
      }
  if (mode != 0) m_params->SetFixedOrientation(0);
  Vol_WndManager::SetSyncMode(mode);
}

void MPR_WndManager::BackupParams(bool save) {
  if (save) {
    m_backup.Backup(m_params.get());
    m_backupValid = true;
    return;
  }
  if (!m_backupValid) return;
  TI_Multithread().StopBackgroundWait(kStopRestore);  // the restore rewrites what the passes draw
  int centre = 0, width = 0;
  bool inverted = false;
  m_params->GetWindowing(centre, width, inverted);
  m_params->RecoverFromBackup(&m_backup);
  m_params->SetWindowing(centre, width, inverted);
  if (Dsp_Window* window = GetWindow()) {
    window->SetWindowing(centre, width, inverted);
    // The curve element shows the restored curve.
    if (auto* elements = dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get())) elements->SetSpline();
  }
}
