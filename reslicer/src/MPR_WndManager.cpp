// The manager of a planar MPR window: its construction and layout, the MPR window, the
// in-image elements and their callbacks, the corner texts and the parameters shared with
// the framework. Its modes and commands are in MPR_WndManagerCommands.cpp, the moves and
// turns of its plane in MPR_WndManagerGeometry.cpp.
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

// dgettext returns the text itself when the domain has no translation, so the English wording is
// the fallback. Texts in tables are marked with N_ and pass through here when they are used.
const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// The volume command that tells the tree the clipping sphere changed.
constexpr int kVolCmdClippingSphere = 5;

// One row ties a window type string to its layout. The orientation is read for the reference role
// alone; in the other rows it has no effect.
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

// The match is exact and case-sensitive, and an unknown type gives null, which LayoutFor takes as
// a layout with its default role.
const TypeRole* FindType(const std::string& type) {
  for (const TypeRole& t : kTypeRoles)
    if (type == t.type) return &t;
  return nullptr;
}

// Runs while the base class is being constructed, before any member of the manager exists, which
// is why it is a free function working from the type string alone.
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

}  // namespace

// ---- construction ----------------------------------------------------------------------------

MPR_WndManager::MPR_WndManager(const std::string& type)
    : Vol_WndManager(LayoutFor(type)), m_params(std::make_shared<MPR_Params>()) {
  // These four types ask for a raised priority to be the active window at the start; the stack's
  // end windows and the reference windows keep the inherited one.
  if (type == "Main" || type == "Main_Horizontal" || type == "Main_Vertical" || type == "Stack_Main")
    SetInitiallyActivePriority(1000);
  SetFlipNormal(true);
}

// The copy holds the same MPR_Params object as the original, not a duplicate, so a parameter
// changed through one manager is seen by the other.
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

// The name must not be null, since strcmp reads it at once.
bool MPR_WndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "MPR_WndManager") == 0 || Vol_WndManager::IsKindOf(name);
}

const char* MPR_WndManager::GClassName() const { return "MPR_WndManager"; }

// Null when the manager has no parent or a parent of another class; callers test it before they
// reach for the group's parameters.
MPR_GrpManager* MPR_WndManager::GetMPRGroup() const { return dynamic_cast<MPR_GrpManager*>(m_parent); }

MPR_WndLayout* MPR_WndManager::GetMPRLayout() const { return dynamic_cast<MPR_WndLayout*>(GetLayout()); }

int MPR_WndManager::GetOrientation() const {
  MPR_WndLayout* layout = GetMPRLayout();
  return layout ? layout->GetOrientation() : MPR_OrientationNone;
}

// The const_cast is there because the role is looked up by a function that takes a non-const
// manager.
int MPR_WndManager::GetRole() const { return MPR_LayoutRole(const_cast<MPR_WndManager*>(this)); }

// Null as long as there is no volume, so callers have to test it before they use the extents.
TI_Box* MPR_WndManager::GetVolumeBox() const {
  TI_VolData* volume = GetVolData(0);
  return volume ? volume->GetBox() : nullptr;
}

// Puts a command into the application-wide queue with this manager as its sender. The pointer
// travels untyped, so it must be handed over as the type that the receiver casts it back to: the
// framework's mouse mode, zoom and pan commands expect a Dsp_Params pointer, which is why callers
// cast m_params.get() first.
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
  // Made once and kept if Initialize runs again. It exists even when the processor check below
  // ends the set-up early.
  if (!m_applier) m_applier = std::make_shared<MPR_Applier>(this);
  if (!ProcessorHasVectorUnit()) {
    std::string text = Tr("Functionality unavailable on this machine");
    text += "\n";
    text += Tr("due to lack of MMX CPU capabilities");
    text += ".\n";
    // The error window takes the place of the image window. Returning here leaves the parameters,
    // the mode and the directions as they were.
    CreateErrorWindow(text.c_str());
    return;
  }
  const int role = GetRole();
  MPR_GrpManager* group = GetMPRGroup();
  // Starts from the group's values, including the pointers to the vectors and numbers that the
  // parameters reach indirectly. The role's branches below then detach what this window must own.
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
      // The end windows of a stack get a recentring state of their own, so that setting it here
      // does not change the one they took over from the group. Their type is still the main one,
      // shared with the stack's main window.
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
    // Roles not named above keep the type that came with the group's parameters.
    default:
      break;
  }
  if (role == MPR_Role_Reference) {
    // Its own normal, first axis and thickness; the reference point stays the group's.
    const TI_3Vec axis = m_params->GetOrientation()->Vec();
    // The pointer is switched before the normal is written. In the reverse order the fixed
    // direction would land in the vector taken over from the group and turn the plane of the other
    // windows that use it.
    m_params->SetNormalPointer(&m_params->GetOwnNormal());
    *m_params->GetNormal() = GetOrientation() == MPR_OrientationSagittal  ? TI_3Vec(-1.0f, 0.0f, 0.0f)
                             : GetOrientation() == MPR_OrientationCoronal ? TI_3Vec(0.0f, 1.0f, 0.0f)
                                                                       : TI_3Vec(0.0f, 0.0f, 1.0f);
    // The first axis was read before this switch, because afterwards GetOrientation refers to the
    // window's own vector, which has not been filled yet.
    m_params->SetOrientationPointer(&m_params->GetOwnOrientation());
    *m_params->GetOrientation() = axis;
    m_params->LocalizeThickness();
  }
  TI_IDVec* normal = m_params->GetNormal();
  // Completes the plane equation n.x + w = 0 so that the plane passes through the reference point.
  // With normal (0, 0, 1) and point (10, 20, 30), w is -30 and the plane is z = 30. It has to
  // follow the choice of the normal above.
  normal->w = -(normal->Vec() * m_params->GetRefPoint()->Vec());
  if (group) SetDataStruct(0, group->GetDataStruct(0));

  if (Dsp_Window* window = CreateWindowObject()) {
    SetCWnd(window);
    // A RECT holds right and bottom edges, not sizes: x = 100 with a width of 400 gives right =
    // 500.
    RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
    CWnd* host = GetRootManager() ? GetRootManager()->GetCWnd() : nullptr;
    window->MyCreate(nullptr, "1", WS_CHILD | WS_VISIBLE, r, host, ++s_childId);
  }
  // Set ahead of the recovery from the stored set further down, so a stored value can replace this
  // default.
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
  // A set stored by the layout's model is looked up by parameter type, so this has to come after
  // SetType. It also comes after the defaults, which would otherwise overwrite the recovered
  // values. Without a root, a model or a stored set the defaults stand.
  if (Dsp_RootManager* root = GetRootManager())
    if (Dsp_ParamsModel* model = root->GetParamsModel())
      if (std::shared_ptr<Dsp_Params> stored = model->SeekType(m_params->GetType())) m_params->RecoverFromBackup(stored.get());
  // After the recovery on purpose: a stack window starts with an own thickness of zero whatever
  // the stored set held.
  if (MPR_MinorRole(role) == MPR_Role_AnyStack) m_params->SetOwnThickness(0.0f);
  // Comes last, so the configured left-button choice decides the starting mode rather than the
  // mode in a recovered set.
  ResetMode();
}

// ---- elements ---------------------------------------------------------------------------------

void MPR_WndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager*) {
  // The first test keeps a second call from adding every menu and marker twice. Without a parent
  // there is no group to take shared parameters from.
  if (AreStandardElementsAdded() || !m_parent || !elements) return;
  Dsp_WndManager::InitializeGEM(elements, nullptr);
  GE_Container* container = elements->GetContainer();
  const int role = GetRole();
  // Null for a plain element manager. The window then still gets its menus and buttons, but no
  // line, spline or landmark callbacks and no intersection lines.
  auto* mprElements = dynamic_cast<MPR_GE_Manager*>(elements);
  if (mprElements) {
    // The callbacks are static functions that get this manager back as an untyped pointer, so the
    // manager has to live as long as the elements can call it.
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
    // The flags tell the two ends of the stack apart; the stack's main window gets the element
    // with both flags false.
    auto* number = new MPR_GE_StackInfo(container);
    number->SetFirst(role == MPR_Role_StackFirst);
    number->SetLast(role == MPR_Role_StackLast);
    elements->AddElement(number);
  }
  if (MPR_MajorRole(role) == MPR_Role_Main || role == MPR_Role_Reference) {
    MPR_GrpManager* group = GetMPRGroup();
    auto* sphere = new MPR_GE_ClippingSphere(container);
    if (group) sphere->SetRefPoint(group->GetMPRParams()->GetRefPoint());
    // PullVariable returns an untyped pointer, so the cast is right only for this variable type.
    // The result may be null, as ClippingSphereCallback allows for.
    sphere->SetCOM(static_cast<TI_ClippingObjectManager*>(PullVariable(Dsp_VarClippingObjectManager, true)));
    sphere->SetModifyCallback(&MPR_WndManager::ClippingSphereCallback, this);
    elements->AddElement(sphere);
  }
  if (MPR_IsRoleMain(role)) {
    // An empty curve gets no spline element here; BackupParams calls SetSpline again after a
    // restore.
    if (mprElements && IsSplineInteractive() && m_params->GetCurve() && !m_params->GetCurve()->IsEmpty())
      mprElements->SetSpline();
    AddNearestSplineGERefPoint(elements);
    if (mprElements) CreateSectionalOnOblique(mprElements, 0);
    elements->AddElement(new MPR_GE_Fan(container));
    elements->AddElement(new MPR_GE_3DFrame(container));

    // The pointer is kept so that SetAlgorithm and DownCopyParams can bring the menu into line
    // when the algorithm changes elsewhere.
    m_algorithmMenu = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
    m_algorithmMenu->SetXPos(6);
    m_algorithmMenu->SetRelativeYPos(0.1f);
    // The entries are numbered by the algorithm constants themselves, which lets
    // AlgorithmMenuCallback pass the menu state straight to SetAlgorithm.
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
    // As with the algorithms, the entry number is the mode constant, so SetMode and the command
    // handlers can set the menu state without a conversion table.
    for (const Entry& e : modes) m_modeMenu->SetText(e.mode, Tr(e.text), -1);
    // The curve mode is offered only if the parent has a curve or a sectional window to show its
    // result.
    std::string curve = "Curve", sectional = "Sectional";
    if (m_parent->SeekSubManagerByType(&curve) || m_parent->SeekSubManagerByType(&sectional))
      m_modeMenu->SetText(MPR_Mode_Curve, Tr("Curve"), -1);
    m_modeMenu->SetText(MPR_Mode_Landmark, Tr("Landmarks"), -1);
    m_modeMenu->SetState(GetMode());
    m_modeMenu->SetCallback(&MPR_WndManager::ModeMenuCallback, this, 0);
    elements->AddElement(m_modeMenu);

    // Offered in a comparative configuration, and not in stack windows; m_syncMenu stays unset
    // otherwise, so its users test it first.
    if (ComparativeConfiguration() && MPR_MinorRole(role) != MPR_Role_AnyStack) {
      m_syncMenu = new GE_MultiChoiceMenu(container, GE_MODE_MULTICHOICEMENU);
      m_syncMenu->SetXPos(190);
      m_syncMenu->SetYPos(-17);
      const char* shortTexts[] = {N_("No Synchro."), N_("Manual Synchro."), N_("Auto. Synchro.")};
      const char* longTexts[] = {N_("No Synchronization"), N_("Manual Synchronization"),
                                 N_("Automatic Synchronization")};
      // The index is the sync mode that SyncMenuCallback hands on: 0 none, 1 manual, 2 automatic.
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
    // The three buttons stand below one another at 0.21, 0.24 and 0.27 of the height, under the
    // reset button at 0.15.
    float y = 0.21f;
    for (const Entry& d : directions) {
      auto* button = new GE_TextButton(container, GE_MODE_TEXTBUTTON);
      button->SetXPos(6);
      button->SetRelativeYPos(y);
      // Shown whole, not only under the pointer.
      button->SetText(0, Tr(d.text), -1);
      button->SetActiveText(0, Tr(d.text));
      // The direction travels as the callback parameter, so one callback serves all three buttons
      // and reads it back with GetCBParam.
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
    // Windows without a main role get this box. Both of its states carry the same text, so the
    // mark alone tells them apart.
    m_showLines = new GE_CheckBox(container, GE_MODE_CHECKBOX);
    m_showLines->SetXPos(6);
    m_showLines->SetRelativeYPos(0.19f);
    m_showLines->SetText(0, Tr("Show Lines"), -1);
    m_showLines->SetText(1, Tr("Show Lines"), -1);
    // Starts checked, so AreRefLinesDisplayed answers true from the beginning.
    m_showLines->SetState(1);
    m_showLines->SetCallback(&MPR_WndManager::ShowLinesCallback, this, 0);
    elements->AddElement(m_showLines);
  }
  auto* reset = new GE_TextButton(container, GE_MODE_TEXTBUTTON);
  reset->SetXPos(6);
  reset->SetRelativeYPos(0.15f);
  reset->SetText(0, Tr("Reset"), -1);
  reset->SetActiveText(0, Tr("Reset"));
  reset->SetCallback(&MPR_WndManager::ResetButtonCallback, this, 0);
  elements->AddElement(reset);

  // A bullet moves the shared reference point: every window follows.
  for (int i = 0; i < container->GetElementsNumber(); ++i)
    if (auto* bullets = dynamic_cast<MPR_GE_LineBullets*>(container->GetElement(i)))
      bullets->SetModifyCallback(&MPR_WndManager::RefPointMovedCallback, this);

  MPR_GrpManager* group = GetMPRGroup();
  // Values are labelled as Hounsfield units for CT data, unless the group reports lossy
  // compression; elsewhere the element manager keeps its own format.
  if (GetModality() == nsModality::CT && !(group && group->IsLossyCompressed()))
    elements->SetPointStringFormat(CString("%d H.U."));
}

// The marker is given the address of the group's reference point rather than of a local one,
// because that point is shared by the windows. Without a group nothing is added and m_refPoint
// stays unset.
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

// Its priority of 190 equals that of the nearest-curve-point marker and is lower than the 200 of
// the reference point. The second argument is not used.
MPR_GE_SectionalOnOblique* MPR_WndManager::CreateSectionalOnOblique(MPR_GE_Manager* elements, int) {
  if (!elements) return nullptr;
  auto* marker = new MPR_GE_SectionalOnOblique(elements->GetContainer());
  marker->SetPriority(190);
  elements->AddElement(marker);
  return marker;
}

// Adds the marker of the curve point that CalcCurveNearestPoint writes into m_nearestSplinePoint.
// The user cannot drag it, as its place is computed, and it stays hidden until a reference point
// command finds a curve that is not empty.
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

// False in windows that never got the box, such as the main ones, and before the elements are
// created.
bool MPR_WndManager::AreRefLinesDisplayed() const { return m_showLines && m_showLines->GetCurState() != 0; }

// ---- element callbacks ------------------------------------------------------------------------

bool MPR_WndManager::AlgorithmMenuCallback(void* user, GE_Base* element) {
  // The user pointer is the manager given to SetCallback. The dynamic_cast turns a null or foreign
  // element into null, and the callback then reports false without touching anything.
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
  // The box does not hide the lines itself: it sends its state as a command, and the handler sets
  // both the lines and the box, which keeps several windows alike.
  self->Send(Dsp_FamilyMPR, MPR_CmdShowLines, nullptr, box->GetCurState());
  return true;
}

void MPR_WndManager::LineModifiedCallback(void* user) {
  auto* self = static_cast<MPR_WndManager*>(user);
  MPR_GrpManager* group = self ? self->GetMPRGroup() : nullptr;
  if (!group) return;
  // The group's parameters are sent, not the window's, because the lines were created on the
  // group's. The cast to Dsp_Params comes before the pointer loses its type.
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
  // This window's nearest point is brought up to date at once; the command then makes the windows
  // that receive it recompute theirs.
  if (MPR_Window* window = self->GetMPRWindow()) window->CalcCurveNearestPoint(&self->m_nearestSplinePoint);
  self->Send(Dsp_FamilyMPR, MPR_CmdCurveNearest, self, 0);
}

bool MPR_WndManager::ClippingSphereCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* circle = dynamic_cast<MPR_GE_ClippingSphere*>(element);
  if (!self || !circle) return false;
  auto* clipping = static_cast<TI_ClippingObjectManager*>(self->PullVariable(Dsp_VarClippingObjectManager, true));
  // A clipping manager may exist without a sphere, so both are tested. The command below goes out
  // in either case.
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
  // Without a group the window's own reference point is used, so the buttons also work in a window
  // that stands alone.
  TI_IDVec* ref = group ? group->GetMPRParams()->GetRefPoint() : m_params->GetRefPoint();
  if (!landmark || !ref) return false;
  const char* text = button->GetText(0);
  // The label decides the direction of the move. ">>" is no number and converts to 0, so the
  // landmark is moved; "3" converts to 3 and the reference point is moved instead. A missing text
  // counts as the first case.
  if (!text || KxStrtodC(text, nullptr) == 0.0) {
    // The ">>" button: the landmark comes to the reference point.
    landmark->SetImageCoords(0, ref->Vec());
    landmark->Invalidate();
  } else {
    // A numbered button: every window centres on the landmark.
    TI_3Vec target = landmark->GetImageCoords(0);
    // The whole vector is copied into the reference point, so the landmark's fourth component is
    // cleared first to keep it from travelling along.
    target.w = 0.0f;
    *ref = target;
    ref->Invalidate();
    // Set in the window's and in the group's parameters, because a window with a localized
    // recentring state no longer follows the group's.
    m_params->SetRecenter(0);
    if (group) group->GetMPRParams()->SetRecenter(0);
  }
  RedrawRoot();
  return true;
}

bool MPR_WndManager::RefPointMovedCallback(void* user, GE_Base*) {
  auto* self = static_cast<MPR_WndManager*>(user);
  if (!self) return false;
  // The sender's own address goes with the command, so that the handler can tell the window where
  // the point was moved from the windows that merely follow.
  self->Send(Dsp_FamilyFramework, Dsp_CmdReferencePoint, self, 0);
  return true;
}

// ---- corner texts -------------------------------------------------------------------------------

bool MPR_WndManager::ThicknessTextCallback(void* user, GE_Base* element) {
  auto* self = static_cast<MPR_WndManager*>(user);
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (!self || !text) return false;
  // The value is not read from m_params: a query is spread to the active managers starting at this
  // one, and whoever answers sets it.
  Dsp_QueryIntValue query("ACTION_THICKNESS");
  Dsp_InteractionSpreadActiveManagers spread(query);
  self->Accept(spread);
  char buffer[512];
  // The query counts in thousandths of a millimetre, so 2500 is shown as 2.50.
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
  // The image's own texts are added in main windows alone; the live window width and level below
  // are added for every role.
  if (MPR_IsRoleMain(role)) Dsp_WndManager::AddDicomText(image);
  Dsp_Window* window = GetWindow();
  std::shared_ptr<GE_Manager> elements = window ? window->GetGEM() : nullptr;
  if (!elements) return;
  auto addLive = [&](GE_Dir corner, GE_Base::Callback callback) {
    auto* text = new GE_StaticText(elements->GetContainer(), corner, false);
    text->SetCallback(callback, this, 0);
    // The text is computed anew whenever it is drawn, so no code that changes the width, level or
    // thickness has to notify it. The direct call that follows fills it before it joins the other
    // elements.
    text->SetFireCallbackWhenDrawn(true);
    callback(this, text);
    elements->AddElement(text);
  };
  if (role == MPR_Role_Reference) addLive(GE_DIR_BOTTOMLEFT, &MPR_WndManager::ThicknessTextCallback);
  addLive(GE_DIR_BOTTOMRIGHT, &MPR_WndManager::WidthTextCallback);
  addLive(GE_DIR_BOTTOMRIGHT, &MPR_WndManager::LevelTextCallback);
}

std::shared_ptr<Dsp_ImageInfoFactory> MPR_WndManager::CreateImageInfoFactory() const {
  // The factory takes a non-const manager, hence the cast in a const method.
  return std::make_shared<MPR_ImageInfoFactory>(const_cast<MPR_WndManager*>(this));
}

// ---- parameters shared with the framework ----------------------------------------------------

// The landmarks are elements of the window's MPR element manager.
bool MPR_WndManager::GetLandmark(int n, TI_3Vec* point) {
  // Without a window, or with a plain element manager, the result is false and the point is left
  // unwritten.
  Dsp_Window* window = GetWindow();
  auto* elements = window ? dynamic_cast<MPR_GE_Manager*>(window->GetGEM().get()) : nullptr;
  return elements ? elements->GetLandmark(n, point) : false;
}

int MPR_WndManager::GetNLandmarks() { return m_params->GetLandmarkCount(); }

void MPR_WndManager::DownCopyParams() {
  // Parameters copied down from above bypass SetAlgorithm, so the menu is set here before the base
  // class carries on.
  if (m_algorithmMenu) m_algorithmMenu->SetState(m_params->GetAlgorithm());
  Dsp_WndManager::DownCopyParams();
}

void MPR_WndManager::InvalidateSubManagers() {
  // A window manager renders through its window, so it is the window's pipeline that is
  // invalidated. Before the window exists the call does nothing.
  if (Dsp_Window* window = GetWindow()) window->InvalidateEntirePipeline();
}

// Hands out the live reference point, not a copy, so a caller that writes through it moves the
// point.
TI_3Vec* MPR_WndManager::GetRelatePos() { return m_params->GetRefPoint(); }

void* MPR_WndManager::PullVariable(Dsp_VarType type, bool upward) {
  // For this variable the result is the reference point, not the parameter object, and callers
  // must cast accordingly. It is answered here without asking the parents, even when upward is
  // set.
  if (type == Dsp_VarMPRParams) return m_params->GetRefPoint();
  return Dsp_WndManager::PullVariable(type, upward);
}
