/*
 * Leaf of the manager tree that owns one native window and keeps it on the rectangle the layout
 * assigns. Both layout passes compute the rectangle first and then call PlaceWindow, which does
 * nothing while the window has no handle. The remaining tree operations answer null, false or
 * nothing, and subclasses override those they need.
 */
#include <viewgrid/Dsp_CWndManager.h>

#include <mfcui/CWnd.h>

namespace {
// Call-site number of the stop before a hosted window is replaced.
constexpr int kSiteWindowReplaced = 356;
}  // namespace

Dsp_CWndManager::Dsp_CWndManager(Dsp_Layout* layout) : Dsp_Manager(layout), m_window(nullptr) {}

// The copy starts without a window: the pointer is owned, and two managers holding it would both
// delete it.
Dsp_CWndManager::Dsp_CWndManager(const Dsp_CWndManager& other) : Dsp_Manager(other), m_window(nullptr) {}

// Only the base part is assigned; this manager keeps the window it already owns.
Dsp_CWndManager& Dsp_CWndManager::operator=(const Dsp_CWndManager& other) {
  Dsp_Manager::operator=(other);
  return *this;
}

Dsp_CWndManager::~Dsp_CWndManager() {
  delete m_window;
  m_window = nullptr;
}

bool Dsp_CWndManager::IsKindOf(const char* name) const {
  return SameClassName(name, "Dsp_CWndManager") || Dsp_Manager::IsKindOf(name);
}

const char* Dsp_CWndManager::GClassName() const { return "Dsp_CWndManager"; }

void Dsp_CWndManager::Accept(Dsp_Visitor& visitor) { visitor.Visit(*this); }

void Dsp_CWndManager::SetCWnd(CWnd* window) {
  // Without this return, setting the current window again would delete it and keep a dangling
  // pointer.
  if (window == m_window) return;
  // A background pass may be drawing the old window: it ends before any part of the
  // window (its subclass's members go first) is destroyed.
  if (m_window) m_background.StopBackgroundWait(kSiteWindowReplaced);
  delete m_window;
  m_window = window;
}

void Dsp_CWndManager::PlaceWindow() {
  if (m_window && m_window->GetSafeHwnd())
    m_window->MoveWindow(m_rect.x, m_rect.y, m_rect.width, m_rect.height, TRUE);
}

void Dsp_CWndManager::CalcAbsRect(TI_Rect parent) {
  if (m_layout) m_rect = CalcSubRect(parent, m_layout->GetRelativeRect());
  PlaceWindow();
}

void Dsp_CWndManager::CalculateRect(TI_Rect parent) {
  CalcClientRect(parent);
  PlaceWindow();
}

void Dsp_CWndManager::DataStructUpdate() {}
TI_3Vec* Dsp_CWndManager::GetRelatePos() { return nullptr; }
Dsp_Window* Dsp_CWndManager::GetWindowUnderCursor(int, int) { return nullptr; }
void Dsp_CWndManager::CreatePipelines(int) {}

void Dsp_CWndManager::InvalidateSubManagers() {
  if (m_window && m_window->GetSafeHwnd()) m_window->Invalidate(TRUE);
}

// A split is refused when columns position and position + 1 both lie inside the window: with x 100
// and width 50, positions 100 to 148 are refused, 99 and 149 accepted.
bool Dsp_CWndManager::IsCompatibleWithHorizontalSplit(int position) {
  return !(m_rect.x <= position && position + 1 < m_rect.x + m_rect.width);
}

bool Dsp_CWndManager::MouseLeave() { return false; }
void* Dsp_CWndManager::PullVariable(Dsp_VarType, bool) { return nullptr; }
void Dsp_CWndManager::RedrawAllFrames() {}
void Dsp_CWndManager::SetAllWindowsInactive() {}
void Dsp_CWndManager::UnfocusAll() {}
Dsp_WndManager* Dsp_CWndManager::GetInitiallyActiveSubManager() { return nullptr; }
void Dsp_CWndManager::SetWindowActive() {}
