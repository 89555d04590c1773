/*
 * Shows the analysis results as one table element in a message window. Initialize creates the
 * window, InitializeGEM adds the table, and a stenosis change marks the table and the window's
 * elements for redrawing.
 */
#include <lumentrack/VA_GraphWndManager.h>

#include <lumentrack/VA_GE_Graph.h>
#include <lumentrack/VA_MPR_GrpManager.h>

#include "VA_WndCommon.h"

#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_MsgWindow.h>

#include <cstring>

using va::CreateChild;
using va::HideNoDataMessage;

// ---- VA_TableWndManager -------------------------------------------------------------

VA_TableWndManager::VA_TableWndManager() = default;

VA_TableWndManager::~VA_TableWndManager() = default;

bool VA_TableWndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "VA_TableWndManager") == 0 || Dsp_WndManager::IsKindOf(name);
}
const char* VA_TableWndManager::GClassName() const { return "VA_TableWndManager"; }

std::shared_ptr<VA_BaseParams> VA_TableWndManager::GetVACommonParams() { return VA_CommonParamsOf(this); }

void VA_TableWndManager::Initialize() {
  // A second call keeps the existing window.
  if (m_window) return;
  auto* window = new Dsp_MsgWindow(this);
  SetCWnd(window);
  CreateChild(this, window, m_rect);
}

void VA_TableWndManager::InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) {
  if (!elements || AreStandardElementsAdded()) return;
  Dsp_WndManager::InitializeGEM(elements, window);
  // Runs after the base class's set-up, so that the table is not covered by the notice that there
  // is no data.
  HideNoDataMessage(elements);
  m_table = new VA_GE_Table(nullptr);
  m_table->SetVACommonParams(GetVACommonParams());
  elements->AddElement(m_table);
}

bool VA_TableWndManager::InterpretVACommand(Dsp_Command* command, bool) {
  if (!command || command->GetType() != VA_CmdStenosisChanged) return false;
  // The command can arrive before InitializeGEM has created the table, hence the test.
  if (m_table) m_table->Invalidate();
  if (Dsp_Window* window = GetWindow()) window->InvalidateGEMs();
  return true;
}

// A stenosis change is consumed here; other commands go to the base class.
bool VA_TableWndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  if (command && command->GetFamily() == Dsp_FamilyVessel && command->GetType() == VA_CmdStenosisChanged)
    return InterpretVACommand(command, onPath);
  return Dsp_WndManager::InterpretCommand(command, onPath);
}
