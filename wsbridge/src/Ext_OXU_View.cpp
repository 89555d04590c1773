/*
 * Turns workspace commands into layouts, toolbar states, messages to the caller's window and
 * snapshots. Opening the workspace and choosing a layout pass through the same selection step,
 * which builds the layout, shows the mode's toolbar section and may store the choice under the
 * number of loaded series. The next opening reads that choice back, so storing and reading must
 * group the number in the same way. Drawing is not part of the selection: whoever asked for the
 * layout draws it afterwards.
 */
#include <wsbridge/Ext_OXU_View.h>
#include <win32/cnumbers.h>
#include <win32/codepage.h>

#include <libintl.h>

#include <mfc/ModuleState.h>
#include <viewgrid/Dsp_RootManager.h>
#include <win32/posixcalls.h>
#include <wsbridge/Ext_Messages.h>
#include <wsbridge/Ext_OXU_Doc.h>
#include <wsbridge/Ext_OXU_Frame.h>
#include <wsbridge/Ext_Snapshot.h>
#include <viewgrid/Dsp_WndManager.h>

#include <foundation/GParameterSet.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <sstream>
#include <thread>
#include <vector>


IMPLEMENT_DYNCREATE(Ext_OXU_View, OXU_View)

namespace {
// Posted by the vessel analysis' wizard panel when the user asks for the analysis step.
constexpr UINT kVesselNextStepMessage = 34692;
}  // namespace

BEGIN_MESSAGE_MAP(Ext_OXU_View, OXU_View)
  ON_COMMAND_RANGE(32773, 32806, OnLayoutCommand)
  ON_COMMAND(13000, OnExit)
  ON_COMMAND_RANGE(13001, 13002, OnCallerCommand)
  ON_COMMAND_RANGE(13018, 13018, OnCallerCommand)
  ON_COMMAND(13011, OnAddToFilmComposer)
  ON_COMMAND(32807, OnArchivingQueue)
  ON_COMMAND_RANGE(49999, 51000, OnToolbarCommand)
  ON_UPDATE_COMMAND_UI_RANGE(49999, 51000, OnUpdateToolbarCommand)
  ON_UPDATE_COMMAND_UI_RANGE(13012, 13013, OnUpdateToolbarCommand)
  ON_UPDATE_COMMAND_UI_RANGE(13015, 13015, OnUpdateToolbarCommand)
  ON_COMMAND_RANGE(13003, 13010, OnNothing)
  ON_COMMAND(13013, OnVesselNextStep)
  ON_COMMAND(13012, OnVesselPreviousStep)
  ON_MESSAGE(kVesselNextStepMessage, OnVesselNextStepMessage)
  ON_COMMAND_RANGE(13016, 13017, OnSectionButton)
  ON_UPDATE_COMMAND_UI_RANGE(13017, 13017, OnUpdateSectionOption)
  ON_UPDATE_COMMAND_UI_RANGE(13018, 13018, OnUpdateDictation)
END_MESSAGE_MAP()

namespace {

constexpr const char* kModeGroup = "Section dependent on the active mode";
constexpr int kThicknessText = 13014;
constexpr int kCurrentStepText = 13015;
constexpr UINT kSectionMore = 13016;
// This id is also compared in OnSectionButton, where the other button of the pair counts as "not
// the option".
constexpr UINT kSectionOption = 13017;

// The modes whose own section the "Section Option" button shows.
bool HasModeSection(E_OXU_MODE mode) {
  // Modes missing here have their option button disabled and fall back to "mode undefined", so
  // this list and the cases of ModeSection must be changed together.
  return mode == OXU_MODE_CURVILINEAR || mode == OXU_MODE_COMPARE || mode == OXU_MODE_MPR_3D || mode == OXU_MODE_VA;
}

}  // namespace

Ext_OXU_View::Ext_OXU_View() = default;

Ext_OXU_View::~Ext_OXU_View() = default;

// One setting is kept for each group of series counts: 1 gives "ExtDisplayLayoutFor1Study", 2
// gives "ExtDisplayLayoutFor2Studies", and 3 or 7 both give "ExtDisplayLayoutFor4Studies".
std::string Ext_OXU_View::RememberedLayoutValue(unsigned int n) {
  if (n >= 3) n = 4;
  char name[64];
  std::snprintf(name, sizeof name, "ExtDisplayLayoutFor%uStud%s", n, n <= 1 ? "y" : "ies");
  return name;
}

// With no series the result is "undefined layout", a marker and not a layout's name; Init also
// treats a stored marker as no choice at all.
std::string Ext_OXU_View::DefaultLayout(unsigned int n) {
  if (n >= 3) n = 4;
  switch (n) {
    case 1: return "MPR3+1_Landscape_Root";
    case 2: return "MPR3+1_Compare2_Root";
    case 4: return "MPR3+1_Compare4_Root";
    default: return "undefined layout";
  }
}

// The ids are those of the frame's menus. An id inside the message map's range but absent here
// gives an empty string, which OnLayoutCommand ignores; the result is never null, so its first
// character can be tested directly.
const char* Ext_OXU_View::LayoutOfCommand(UINT id) {
  switch (id) {
    case 32774: return "MPR3+1_Landscape_Root";
    case 32788: return "MPR3+1_Portrait_Root";
    case 32773: return "MPR2x2_Root";
    case 32777: return "MPR_Curve_Complete_Root";
    case 32781: return "MPR_Curve_Root";
    case 32778: return "MPR3+1_Compare2_Root";
    case 32799: return "MPR2x2_Compare2_Root";
    case 32780: return "MPR3+1_Compare4_Root";
    case 32783: return "MPR2x2_Compare4_Root";
    case 32797: return "Compare2_VolR_Root";
    case 32798: return "Compare4_VolR_Root";
    case 32776: return "MPR_Export_Root";
    case 32805: return "DDD_Export_Root";
    case 32806: return "DDD_Export_Portrait_Root";
    case 32803: return "Main_3D_VolR_Root";
    case 32800: return "Main_3D_MIP_Root";
    case 32804: return "Main_3D_Sum_Root";
    case 32801: return "MPR+MIP_Root";
    case 32802: return "MPR+MIP_Root";
    case 32796: return "VA_Root";
    default: return "";
  }
}

// Yields 0, 1, 2 or 4: three series already need the four-part layouts, and five are still counted
// as 4. SelectLayout compares against these values, so a test for 3 would never match.
unsigned int Ext_OXU_View::CountedSeries() {
  auto* doc = dynamic_cast<Ext_OXU_Doc*>(GetDocument());
  unsigned int n = doc ? doc->GetSeriesCount() : 0;
  return n >= 3 ? 4 : n;
}

// Tries the remembered layout, then the default for the series count if none is remembered, then
// the fallbacks. With no series nothing is tried and the result is false, upon which
// Ext_Interface::Show hides the frame.
bool Ext_OXU_View::Init() {
  if (!OXU_View::Init()) return false;
  unsigned int n = CountedSeries();
  std::string name;
  ReadSetting(RememberedLayoutValue(n).c_str(), name);
  if (name.empty() || name == "undefined layout") name = DefaultLayout(n);
  bool selected = n > 0 && SelectLayout(name);
  // A layout that does not build never leaves an empty workspace: the built-in layouts
  // whose libraries this program has are tried in turn.
  for (const char* fallback : kFallbackLayouts) {
    if (selected || n == 0) break;
    // The first choice has just failed, so building it a second time is spared.
    if (name == fallback) continue;
    // This goes through the class's own SelectLayout, so a fallback that meets its conditions also
    // replaces the remembered layout.
    selected = SelectLayout(fallback);
  }
  if (selected && m_root) m_root->Draw();
  return selected;
}

const char* Ext_OXU_View::ModeSection(E_OXU_MODE mode) {
  switch (static_cast<int>(mode)) {
    case OXU_MODE_CURVILINEAR: return "mode MPR curviligne";
    case OXU_MODE_COMPARE: return "mode Compare";
    case OXU_MODE_MPR_3D: return "mode MPR+3D";
    case OXU_MODE_VA: return "mode VA";
    default: return "mode undefined";
  }
}

// Called after whatever may have changed the mode. The two section buttons are kept opposite: in a
// mode with its own section the option button is pushed and the other released, otherwise the
// reverse.
void Ext_OXU_View::ShowModeSection() {
  ZRMFC_VarnToolBarSection* toolbar = o_GetToolbar();
  if (!toolbar || !toolbar->GetSafeHwnd()) return;
  const E_OXU_MODE mode = GetMode();
  toolbar->o_SetSection(kModeGroup, ModeSection(mode));
  const bool own = HasModeSection(mode);
  toolbar->o_LockPushButton(kSectionMore, !own);
  toolbar->o_LockPushButton(kSectionOption, own);
}

// A failed build returns before the toolbar and the stored choice are touched, so a layout that
// cannot be shown is not remembered.
bool Ext_OXU_View::SelectLayout(const std::string& rootName) {
  if (!OXU_View::SelectLayout(rootName)) return false;
  ShowModeSection();
  unsigned int n = CountedSeries();
  E_OXU_MODE mode = GetMode();
  // Only layouts that suit the series count are stored. With two series "MPR2x2_Compare2_Root" is
  // kept for the next opening, while "Compare2_VolR_Root" is shown but leaves the earlier choice
  // in place; with one series the mode decides, not the name.
  bool remember = (n == 1 && mode == OXU_MODE_MPR) ||
                  (n == 2 && (rootName == "MPR3+1_Compare2_Root" || rootName == "MPR2x2_Compare2_Root")) ||
                  (n == 4 && (rootName == "MPR3+1_Compare4_Root" || rootName == "MPR2x2_Compare4_Root"));
  if (remember) WriteSetting(RememberedLayoutValue(n).c_str(), rootName);
  return true;
}

// Serves the menu entries as well as any other sender of these ids, so it checks the conditions
// itself and does not rely on the menu's state.
void Ext_OXU_View::OnLayoutCommand(UINT id) {
  const char* name = LayoutOfCommand(id);
  if (!*name) return;
  // The frame greys this entry under the same condition when it builds its menus; here the command
  // itself is refused.
  if (id == 32776 && !Ext_OXU_Frame::MprExportEnabled()) return;
  bool selected = SelectLayout(name);
  // Commands 32801 and 32802 open the same layout and differ only in this step, which needs the
  // layout to be in place.
  if (selected && id == 32802) StartClippingSphereZoom();
  // A failure that leaves a root manager in place skips the message and the return to another
  // layout; the present one is just drawn again below.
  if (!selected && !m_root) {
    // The command's layout did not build: say why and go back to one that does.
    AfxMessageBox(
        KxFormatC(dgettext("KoltOXU", "The layout \"%s\" cannot be shown: %s"), name, GetLayoutError().c_str()).c_str(),
        MB_OK | MB_ICONWARNING);
    // Init builds a new first choice from the stored setting, which the failed command has not
    // changed.
    Init();
  }
  if (m_root) m_root->Draw();
}

void Ext_OXU_View::OnExit() {
  // Closing is refused during an export, which still works with this layout.
  if (m_root && m_root->IsCurrentlyExporting()) return;
  // Posted, not sent: the close destroys the frame and this view with it, so it must wait until
  // this handler has returned.
  if (CFrameWnd* frame = GetWorkspaceFrame()) frame->PostMessage(WM_CLOSE);
}

// The caller's window receives the frame as the message's LPARAM. SendToCaller waits for the
// answer, so the caller handles the request before this command ends.
void Ext_OXU_View::OnCallerCommand(UINT id) {
  auto* frame = dynamic_cast<Ext_OXU_Frame*>(GetWorkspaceFrame());
  if (!frame) return;
  if (id == 13001) frame->SendToCaller(UM_WS_SHOW_HELP, 0, reinterpret_cast<LPARAM>(frame));
  if (id == 13002) frame->SendToCaller(UM_WS_SHOW_FILM_COMPOSER, 0, reinterpret_cast<LPARAM>(frame));
  // A disabled dictation is refused whatever sent the command (a context menu built
  // before the switch changed, a key).
  if (id == 13018 && Dsp_ParameterSet::DictationEnabled())
    frame->SendToCaller(UM_WS_LAUNCH_DICTATION, 0, reinterpret_cast<LPARAM>(frame));
}

// Takes the active window, not the one under the cursor, and always asks for grey levels; the
// frame's SnapshotWindowUnder chooses colour by the window.
void Ext_OXU_View::OnAddToFilmComposer() {
  auto* frame = dynamic_cast<Ext_OXU_Frame*>(GetWorkspaceFrame());
  // The shared pointer is held for the whole method because the active manager is a plain pointer
  // obtained from the root.
  const std::shared_ptr<Dsp_RootManager> root = GetRootManager();
  Dsp_WndManager* active = root ? root->GetActiveSubWndManager() : nullptr;
  if (!frame || !active) return;
  // A volume rendering or a protocol window has no grey levels to give.
  if (const std::string* type = active->GetType(); type && (*type == "VolR" || *type == "Protocol")) return;
  if (Dsp_Window* window = active->GetWindow()) frame->SendWindowSnapshot(window, false);
}

void Ext_OXU_View::StartClippingSphereZoom() {
  Dsp_ActionModeChanger action("ACTION_CLIPPING_SPHERE_ZOOM");
  sendVisitor(action, "global");
}

void Ext_OXU_View::UpdateTextNextToSlider(const std::string& action, Dsp_QueryIntValue* query) {
  ZRMFC_VarnToolBarSection* toolbar = o_GetToolbar();
  if (action != "ACTION_THICKNESS" || !toolbar || !query) return;
  // The availability is passed on before the early return, so the text is disabled even when there
  // is no value to show.
  toolbar->EnableWindow(kThicknessText, query->GetIsAvailable());
  if (!query->GetIsAvailable()) return;
  // The slider works in thousandths of a millimetre.
  char text[32];
  // A value of 2500 is shown as "2.50 mm"; dividing by 1000.0 keeps the fraction.
  KxSnprintfC(text, sizeof text, "%.2f mm", query->GetValue() / 1000.0);
  toolbar->o_SetStaticText(kThicknessText, KxLatin9ToWide(text));
}

void Ext_OXU_View::UpdateStaticText(const std::string& action, Dsp_QueryStringValue* query) {
  ZRMFC_VarnToolBarSection* toolbar = o_GetToolbar();
  if (action != "TEXT_CURRENT_STEP" || !toolbar || !query) return;
  toolbar->EnableWindow(kCurrentStepText, query->GetIsAvailable());
  // While the step is unavailable no new text is written; the field is only disabled.
  if (query->GetIsAvailable()) toolbar->o_SetStaticText(kCurrentStepText, KxLatin9ToWide(query->GetValue()));
}

void Ext_OXU_View::OnToolbarCommand(UINT id) { TreatCmd(id); }

void Ext_OXU_View::OnUpdateToolbarCommand(CCmdUI* cmdUI) { UpdateCmd(cmdUI); }

// An MFC command without a handler is shown disabled, so this empty one keeps ids 13003 to 13010
// enabled.
void Ext_OXU_View::OnNothing(UINT) {}

void Ext_OXU_View::OnVesselNextStep() {
  // The toolbar section is renewed only if the step was taken, as it may have changed the mode.
  if (NextVesselStep()) ShowModeSection();
}

void Ext_OXU_View::OnVesselPreviousStep() {
  if (RestartVesselAnalysis()) ShowModeSection();
}

LRESULT Ext_OXU_View::OnVesselNextStepMessage(WPARAM, LPARAM) {
  OnVesselNextStep();
  return 0;
}

// Switches only the toolbar's section and leaves the mode alone. The next ShowModeSection, for
// instance after a layout change, overrides what the user chose here.
void Ext_OXU_View::OnSectionButton(UINT id) {
  ZRMFC_VarnToolBarSection* toolbar = o_GetToolbar();
  if (!toolbar || !toolbar->GetSafeHwnd()) return;
  const bool option = id == kSectionOption;
  toolbar->o_SetSection(kModeGroup, option ? ModeSection(GetMode()) : "mode undefined");
  toolbar->o_LockPushButton(kSectionMore, !option);
  toolbar->o_LockPushButton(kSectionOption, option);
}

void Ext_OXU_View::OnUpdateSectionOption(CCmdUI* cmdUI) {
  const bool enable = HasModeSection(GetMode());
  // The toolbar's button and the MFC command state are set separately and must receive the same
  // answer.
  if (ZRMFC_VarnToolBarSection* toolbar = o_GetToolbar()) toolbar->o_EnableButton(kSectionOption, enable ? 1 : 0);
  cmdUI->Enable(enable);
}

void Ext_OXU_View::OnUpdateDictation(CCmdUI* cmdUI) {
  // The switch is read at each update, so a change of the setting shows without rebuilding the
  // toolbar; OnCallerCommand tests it again when the command arrives.
  const bool enable = Dsp_ParameterSet::DictationEnabled();
  if (ZRMFC_VarnToolBarSection* toolbar = o_GetToolbar()) toolbar->o_EnableButton(13018, enable ? 1 : 0);
  cmdUI->Enable(enable);
}

// Splits the stored line at white space into program and arguments. For example
// "D:\apps\client.exe -q" gives the program "D:/apps/client.exe", the argument "-q" and the folder
// "D:/apps".
void Ext_OXU_View::OnArchivingQueue() {
  // The spooler client's command line, run without a shell, in its program's folder.
  std::string commandLine;
  if (!ReadRegistryString("SOFTWARE\\Varnworks\\Spooler", "Client", commandLine) || commandLine.empty()) return;
  std::string folder = commandLine;
  for (char& c : folder)
    if (c == '\\') c = '/';
  size_t cut = folder.find_first_of(" \t");
  if (cut != std::string::npos) folder.erase(cut);
  size_t slash = folder.rfind('/');
  // A program given without a folder is started in the current one.
  folder = slash == std::string::npos ? std::string(".") : folder.substr(0, slash);
  std::vector<std::string> words;
  std::istringstream in(commandLine);
  for (std::string word; in >> word;) {
    // Arguments are converted as well as the program, so a backslash in any word becomes a slash.
    for (char& c : word)
      if (c == '\\') c = '/';
    words.push_back(word);
  }
  // A line of blanks passes the empty test above but yields no word, and front() on an empty
  // vector is undefined.
  if (words.empty()) return;
  const std::string program = words.front();
  words.erase(words.begin());
  // The client runs on its own, in its own folder; its end is collected so that no zombie stays.
  int err = 0;
  (void)KxStartProgramIn(program, words, folder, &err);
}
