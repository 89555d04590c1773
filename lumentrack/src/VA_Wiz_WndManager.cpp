/*
 * Shows an instruction panel with one button and passes a click on it to the surrounding view.
 * Initialize creates the panel's message window once, and InitializeGEM fills the element manager
 * with a table of translated text and the button. The button calls ProceedCallback, which posts
 * UM_VA_NEXT_STEP to the parent of the active window. Commands, refreshes and view toggles have
 * empty handlers, as the panel shows no image.
 */
#include <lumentrack/VA_Wiz_WndManager.h>

#include <foundation/GFont.h>
#include <foundation/GPen.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Table.h>
#include <viewgrid/Dsp_MsgWindow.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_WndApplier.h>
#include <win32/textmark.h>

#include <cstring>

#include <libintl.h>

namespace {

const char* Tr(const char* text) { return dgettext("KoltOXU", text); }

// The wizard's colour (blue-green), with its grey for grey-level monitors.
GE_Color WizardColour() {
  // The grey value is derived from the colour just set, so CalcGrayscale has to follow the
  // constructor.
  GE_Color colour(0xC3A306u);
  colour.CalcGrayscale();
  return colour;
}

// Identifiers of the child windows the panels create.
unsigned s_panelId = 0xE800;

}  // namespace

VA_Wiz_WndManager::VA_Wiz_WndManager() : Vol_WndManager(nullptr) { m_applier = std::make_shared<Dsp_WndApplier>(this); }

VA_Wiz_WndManager::~VA_Wiz_WndManager() = default;

bool VA_Wiz_WndManager::IsKindOf(const char* name) const {
  // Base class names match too, through the call to the parent.
  return std::strcmp(name, "VA_Wiz_WndManager") == 0 || Vol_WndManager::IsKindOf(name);
}

const char* VA_Wiz_WndManager::GClassName() const { return "VA_Wiz_WndManager"; }

void VA_Wiz_WndManager::Initialize() {
  // An existing window ends the call, so repeated calls neither create a second one nor use up an
  // identifier.
  if (GetWindow()) return;
  auto* window = new Dsp_MsgWindow(this);
  SetCWnd(window);
  const unsigned id = ++s_panelId;
  // RECT wants edges, not sizes: x 10 with width 200 gives a right edge of 210.
  RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
  CWnd* host = GetRootManager() ? GetRootManager()->GetCWnd() : nullptr;
  window->MyCreate(nullptr, "1", WS_VISIBLE, r, host, id);
  window->SetColor(WizardColour());
}

void VA_Wiz_WndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager*) {
  // The flag set below makes a second call return here, so the table and button are not added
  // twice.
  if (AreStandardElementsAdded() || !elements) return;
  // Only the instructions: the panel shows no image, so neither the single-window button
  // nor the no-data text of an image window.
  m_standardAdded = true;
  m_instructions = new GE_Table(nullptr);
  elements->AddElement(m_instructions);

  FWK::GFont title("Tahoma", 35, WizardColour(), FWK::GFont::BOLD);
  FWK::GFont step("Tahoma", 22, WizardColour(), FWK::GFont::BOLD);
  FWK::GFont text("Tahoma", 18, FWK::GFont().GetColor(), 0);
  const char* lines[] = {N_("Vessel Analysis: Aorta"),
                         " ",
                         N_("Step 1: Vessel Definition"),
                         " ",
                         N_("Please click on the MPR image at 2 or 3 points"),
                         N_("to define the segment end points."),
                         " ",
                         " "};
  // Row 0 gets the title font, row 2 the step font and rows 3 to 7 the text font with alignment 0;
  // row 1 is a spacer and keeps the defaults. The bound must match the length of the array, and
  // moving a line means adapting these indices.
  for (int i = 0; i < 8; ++i) {
    GE_TableRow row;
    // N_ merely marks the strings for extraction; the lookup happens here, in the language current
    // when the panel is filled.
    row.m_cells.emplace_back(Tr(lines[i]));
    if (i == 0) {
      row.SetFont(&title, false);
    } else if (i == 2) {
      row.SetFont(&step, false);
    } else if (i >= 3) {
      row.SetFont(&text, false);
      row.m_cells[0].m_alignment = 0;
    }
    m_instructions->AddRow(&row);
  }
  FWK::GPen black(FWK::GPen::SOLID, 1, 0);
  m_instructions->SetPen(black, -1);

  m_proceed = new GE_TextButton(nullptr, static_cast<GE_Mode>(39));
  m_proceed->SetRelativeXPos(0.1f);
  m_proceed->SetRelativeYPos(0.82f);
  m_proceed->SetTextFont(text, -1);
  m_proceed->SetText(0, Tr("Then click here to proceed to the Analysis step."), -1);
  // The callback is static and gets this manager back as a bare pointer, so the manager must live
  // as long as the button can be clicked.
  m_proceed->SetCallback(&VA_Wiz_WndManager::ProceedCallback, this, 0);
  elements->AddElement(m_proceed);
}

bool VA_Wiz_WndManager::ProceedCallback(void* user, GE_Base*) {
  auto* self = static_cast<VA_Wiz_WndManager*>(user);
  Dsp_RootManager* root = self ? self->GetRootManager() : nullptr;
  Dsp_WndManager* active = root ? root->GetActiveSubWndManager() : nullptr;
  Dsp_Window* window = active ? active->GetWindow() : nullptr;
  // When there is no active window, or it has no handle yet, the panel's own window serves to find
  // the parent.
  if (!window || !window->GetSafeHwnd()) window = self ? self->GetWindow() : nullptr;
  CWnd* view = window && window->GetSafeHwnd() ? window->GetParent() : nullptr;
  // Posting queues the message, so the step change runs after this callback has returned and not
  // in the middle of the button's click handling. Without a valid parent the click has no effect.
  if (view && view->GetSafeHwnd()) view->PostMessage(UM_VA_NEXT_STEP, 0, 0);
  return false;
}

bool VA_Wiz_WndManager::InterpretCommand(Dsp_Command*, bool) { return false; }

void VA_Wiz_WndManager::RefreshData(unsigned int) {}

void VA_Wiz_WndManager::ToggleSingleWindow() {}

void VA_Wiz_WndManager::GUIResetDir(int) {}
