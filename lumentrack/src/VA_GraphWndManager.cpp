/*
 * Runs the window that shows the vessel graph. The window builds a rendering chain with a black
 * source as background, and its manager fills the overlay with the graph, two rulers, a scale and
 * the section lines. Wheel and double-click input goes from the window to the manager, which moves
 * the shared position or the active line through helpers in namespace va. A stenosis command
 * updates the lines. The line helpers work on m_lines, so lines should be added and removed
 * through the manager's methods.
 */
#include <lumentrack/VA_GraphWndManager.h>

#include <lumentrack/VA_GE_Graph.h>
#include <lumentrack/VA_GrpManager.h>

#include "VA_WndCommon.h"

#include <reslicer/MPR_GE.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Windowing.h>
#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_MsgWindow.h>
#include <viewgrid/Dsp_RootManager.h>

#include <algorithm>
#include <cstring>

namespace {

using va::CreateChild;
using va::HideNoDataMessage;

constexpr GE_Mode kNoTool = static_cast<GE_Mode>(56);
constexpr GE_Mode kGraphMode = static_cast<GE_Mode>(202);

// Everything but the bit 32 shown; then the graph's own layers (4 to 64) hidden.
constexpr int kAllLayers = 0x3FFFFFDF;
constexpr int kGraphHidden = 0x3FFFFF83;

}  // namespace

// ---- VA_GraphApplier ----------------------------------------------------------------

VA_GraphApplier::~VA_GraphApplier() = default;

bool VA_GraphApplier::IsFunctionalityAvailable(std::string) const { return false; }

bool VA_GraphApplier::ApplyFunctionality(std::string action) {
  if (action != "ACTION_SHOW_HIDE_OVERLAY") return false;
  auto* manager = dynamic_cast<Dsp_WndManager*>(GetManager());
  Dsp_Window* window = manager ? manager->GetWindow() : nullptr;
  if (!window) return false;
  const int mask = window->GetDisplayedLayers();
  // Successive calls step through three states: everything, graph layers hidden, nothing, then
  // everything again. Any other non-zero mask goes to nothing first.
  window->SetDisplayedLayers(mask == kAllLayers ? kGraphHidden : mask != 0 ? 0 : kAllLayers);
  window->InvalidateGEMs();
  return true;
}

// ---- VA_GraphWindow -----------------------------------------------------------------

VA_GraphWindow::VA_GraphWindow(Dsp_WndManager* manager) : Dsp_Window(manager) {}
VA_GraphWindow::~VA_GraphWindow() = default;

void VA_GraphWindow::CreatePipeline(int index) {
  // Nothing is built or replaced when the reset refuses this index.
  if (!ResetPipeline(index)) return;

  // The stages are chained by their constructors: the black source feeds the windowing, which
  // feeds the overlay stage given to FinishPipeline.
  auto* black = new RPL_Black();
  black->SetColorBlack();
  auto* windowing = new RPL_Windowing(black);
  windowing->SetFrom(200);
  windowing->SetTo(300);
  m_windowingStages[index] = windowing;
  auto* ge = new RPL_GE(windowing);

  // The element manager is made once and kept when a pipeline is rebuilt, so the overlay elements
  // are not created again.
  if (!m_gem) {
    auto elements = std::make_shared<MPR_GE_Manager>();
    elements->SetWindowActive(m_active);
    elements->SetMode(kNoTool);
    elements->SetPixelSize(1.0f, 1.0f);
    // The graph's manager is a plain window manager: it holds no MPR parameters.
    elements->SetParams(nullptr);
    m_gem = elements;
    if (m_manager) m_manager->InitializeGEM(m_gem.get(), nullptr);
  }
  FinishPipeline(index, ge);
}

bool VA_GraphWindow::MyMouseWheel(UINT flags, short delta, CPoint) {
  // With the left button or Ctrl held, the wheel does not move the position, yet the event still
  // returns true.
  if (flags & (MK_LBUTTON | MK_CONTROL)) return true;
  // The manager's move redraws the tree.
  if (auto* manager = dynamic_cast<VA_GraphWndManager*>(m_manager)) manager->MoveParallel(delta);
  return true;
}

void VA_GraphWindow::OnLButtonDblClk(UINT, CPoint point) {
  // The border is taken off so that the point counts from the picture's corner: x = 120 with a
  // border of 2 becomes 118.
  if (m_manager)
    m_manager->MoveToPoint(TI_3Vec(static_cast<float>(point.x - m_border), static_cast<float>(point.y - m_border), 0.0f));
}

// ---- VA_GraphWndManager -------------------------------------------------------------

VA_GraphWndManager::VA_GraphWndManager() = default;

VA_GraphWndManager::~VA_GraphWndManager() = default;

bool VA_GraphWndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_GraphWndManager") == 0 || Dsp_WndManager::IsKindOf(name);
}
const char* VA_GraphWndManager::GClassName() const { return "VA_GraphWndManager"; }

std::shared_ptr<VA_BaseParams> VA_GraphWndManager::GetVACommonParams() { return VA_CommonParamsOf(this); }

void VA_GraphWndManager::Initialize() {
  // Window and applier are created only if absent, so a repeated call keeps the present ones. The
  // window must exist before CreateChild receives it.
  if (!m_window) SetCWnd(new VA_GraphWindow(this));
  if (!m_applier) {
    auto applier = std::make_shared<VA_GraphApplier>();
    applier->SetManager(this);
    m_applier = applier;
  }
  CreateChild(this, GetWindow(), m_rect);
}

void VA_GraphWndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) {
  // The guard on the standard elements keeps a second call from adding another graph and more
  // rulers.
  if (!elements || AreStandardElementsAdded()) return;
  Dsp_WndManager::InitializeGEM(elements, window);
  HideNoDataMessage(elements);
  std::shared_ptr<VA_BaseParams> params = GetVACommonParams();
  GE_Container* c = elements->GetContainer();

  auto* graph = new VA_GE_Graph(c, kGraphMode);
  // Graph, rulers and lines get the same shared parameters, so they follow one current vessel. The
  // parameters are set before the element is handed to the manager.
  graph->SetVACommonParams(params);
  elements->AddElement(graph);
  // The key point's line is there from the start. The cast gives null if the manager is of another
  // type.
  AddHorizontalLine(dynamic_cast<MPR_GE_Manager*>(elements), VA_KEY_POINT, false);
  for (VA_Ruler_Type type : {VA_RULER_DIAMETER, VA_RULER_AREA}) {
    auto* ruler = new VA_GE_Ruler(c);
    ruler->SetVACommonParams(params);
    ruler->SetVARulerType(type);
    elements->AddElement(ruler);
  }
  elements->AddElement(new GE_Scale(c));
}

void VA_GraphWndManager::AddHorizontalLine(MPR_GE_Manager* elements, VA_Point_Type type, bool semiDashed) {
  va::AddSectionLine(elements, GetVACommonParams(), type, semiDashed, m_lines);
}

void VA_GraphWndManager::RemoveHorizontalLine(MPR_GE_Manager* elements, VA_Point_Type type) {
  va::RemoveSectionLine(elements, type, m_lines);
}

void VA_GraphWndManager::UpdateStenosisMode() {
  Dsp_Window* window = GetWindow();
  if (!window) return;
  // The lines are brought in step with the mode first; the invalidation after it makes the window
  // show them.
  va::UpdateStenosisLines(window->GetGEM().get(), GetVACommonParams(), m_lines);
  window->InvalidateGEMs();
}

bool VA_GraphWndManager::InterpretVACommand(Dsp_Command* command, bool) {
  if (!command || command->GetType() != VA_CmdStenosisChanged) return false;
  UpdateStenosisMode();
  return true;
}

bool VA_GraphWndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  // Family and type are both compared before the command is taken here; others go on to the base
  // class.
  if (command && command->GetFamily() == Dsp_FamilyVessel && command->GetType() == VA_CmdStenosisChanged)
    return InterpretVACommand(command, onPath);
  return Dsp_WndManager::InterpretCommand(command, onPath);
}

void VA_GraphWndManager::MoveToPoint(TI_3Vec point) {
  va::MoveActiveLine(GetVACommonParams().get(), m_lines, point);
  // The redraw starts at the root, because the section that moved may be shown in other windows
  // too.
  if (Dsp_RootManager* root = GetRootManager()) root->Draw();
}

void VA_GraphWndManager::MoveParallel(int step) { va::MoveSharedPosition(this, GetVACommonParams().get(), step); }

