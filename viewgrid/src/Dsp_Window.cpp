/*
 * Shows a picture through two pipelines, a quick one at index 0 and a full-quality one at index 1,
 * and passes mouse and key input on to the elements, the manager and the menus. A background pass
 * reads the same elements and pipelines, so code that changes them stops that pass first, then
 * invalidates stages and lets the root draw again. Pass 0 of Draw paints through a message that is
 * waited for; pass 1 prepares the full picture and posts a message, so that the device part runs
 * on the window's own thread.
 */
#include <viewgrid/Dsp_DataStruct.h>
#include <viewgrid/Dsp_MenuFactory.h>
#include <viewgrid/Dsp_MouseMode.h>
#include <viewgrid/Dsp_ParameterSet.h>
#include <viewgrid/Dsp_Params.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <viewgrid/Dsp_WndManager.h>

#include <foundation/GColor.h>
#include <imagebank/CDICOMImage.h>
#include <gdi/cursor.h>
#include <mfc/ModuleState.h>
#include <mfcui/WindowDC.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Manager.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Windowing.h>
#include <widgetkit/ZRMFC_GAFactory.h>
#include <widgetkit/ZRMFC_GE_InteractivePropertyDlg.h>
#include <widgetkit/ZRMFC_MenuXP.h>
#include <win32/diagnostics.h>

#include <cstdlib>

namespace {
// Call-site numbers of the background stops, as the trace output names them.
constexpr int kSiteWheel = 3861;
constexpr int kSiteSize = 3;
constexpr int kSiteButtonDown = 4;
constexpr int kSiteButtonUp = 5;
constexpr int kSitePaint = 6;
constexpr int kSiteDrag = 5272;
constexpr int kSiteDestroy = 7;
// A change of the window's elements, stages or raster from outside its input handlers.
constexpr int kSiteChange = 10;
constexpr UINT kButtonsHeld = MK_LBUTTON | MK_MBUTTON | MK_RBUTTON;  // 0x13
// The last handled mouse move of any window (a move to the same point is nothing new).
CPoint s_lastMovePoint(-1, -1);

// Runs a modal dialog of widgetkit with its resources selected.
struct WidgetkitResources {
  WidgetkitResources() : previous(AfxGetResourceHandle()) {
    // If the module is not loaded the current handle stays in use; the destructor restores the
    // previous one either way.
    if (HMODULE module = GetModuleHandleA("widgetkit")) AfxSetResourceHandle(module);
  }
  ~WidgetkitResources() { AfxSetResourceHandle(previous); }
  HINSTANCE previous;
};

// In a button-up message the flags no longer hold the released button, so a non-zero value means
// that another button or a modifier key is still down.
bool ShiftOrButtons(UINT flags) { return flags != 0; }
}  // namespace

IMPLEMENT_DYNAMIC(Dsp_Window, CWnd)

BEGIN_MESSAGE_MAP(Dsp_Window, CWnd)
ON_WM_SIZE()
ON_WM_PAINT()
ON_WM_ERASEBKGND()
ON_WM_MOUSEMOVE()
ON_WM_LBUTTONDOWN()
ON_WM_LBUTTONUP()
ON_WM_LBUTTONDBLCLK()
ON_WM_KEYDOWN()
ON_WM_MBUTTONDOWN()
ON_WM_MBUTTONUP()
ON_WM_RBUTTONDOWN()
ON_WM_RBUTTONUP()
ON_WM_RBUTTONDBLCLK()
ON_MESSAGE(DSP_WM_PAINT_NOW, MyPaint)
ON_MESSAGE(DSP_WM_FINISH_FULL, MySlowPaint)
ON_MESSAGE(DSP_WM_PROGRESS, ProgressBarUpdate)
END_MESSAGE_MAP()

Dsp_Window::Dsp_Window(Dsp_WndManager* manager)
    : m_active(false),
      m_choice(nullptr),
      m_popupMenu(nullptr),
      m_mouseMode(std::make_shared<Dsp_MouseMode>()),
      m_pipelines{nullptr, nullptr},
      m_border(2),
      m_margin(0),
      m_enabled(true),
      m_inactiveColour(0x7F7F7F),
      m_activeColour(0xFFFFFF),
      m_geStages{nullptr, nullptr},
      m_windowingStages{nullptr, nullptr},
      m_bltStages{nullptr, nullptr},
      m_focused(false),
      m_dataStruct(nullptr),
      m_manager(manager),
      m_lastMove(-1, -1),
      m_buttonDown(0, 0),
      m_skipNextMove(false),
      m_dicomTextAdded(false),
      m_progressDialog(nullptr),
      m_actionMenuFactory(nullptr) {
  // The window works on its own clone, which SetDataStruct replaces and the destructor deletes.
  if (manager && manager->GetDataStruct(0)) m_dataStruct = manager->GetDataStruct(0)->Clone();
}

Dsp_Window::~Dsp_Window() {
  // A background pass may be preparing this window's full-quality pipeline: it ends
  // before anything of the window goes, and its pending completion messages are dropped.
  m_background.StopBackgroundWait(kSiteDestroy);
  // The window handle goes while the members still exist, so that no message reaches a handler
  // whose pipelines are already deleted.
  if (GetSafeHwnd()) DestroyWindow();
  delete m_dataStruct;
  for (auto*& pipeline : m_pipelines) {
    delete pipeline;
    pipeline = nullptr;
  }
  DestroyPopupMenu();
  delete m_actionMenuFactory;
  m_gem.reset();
  m_mouseMode.reset();
}

int Dsp_Window::MyCreate(const char* className, const char* windowName, DWORD style, const RECT& rect, CWnd* parent,
                         UINT id, CCreateContext* context) {
  // Filled in before Create, because size messages can arrive while the window is being made;
  // SetWinRasterSize then replaces the dimensions.
  m_raster.width = rect.right - rect.left;
  m_raster.height = rect.bottom - rect.top;
  m_raster.bitsPerPixel = 24;
  m_raster.interleaved = true;
  const int created = Create(className, windowName, style, rect, parent, id, context);
  SetActionMenuFactory();
  return created;
}

void Dsp_Window::SetDataStruct(Dsp_DataStruct* data) {
  m_background.StopBackgroundWait(kSiteChange);
  // Cloned before the old structure is deleted, so that passing the window's own structure works
  // as well.
  Dsp_DataStruct* copy = data ? data->Clone() : nullptr;
  delete m_dataStruct;
  m_dataStruct = copy;
}

void Dsp_Window::SetWinRasterSize(int cx, int cy) {
  m_background.StopBackgroundWait(kSiteChange);
  if (m_enabled) {
    // The border counts on both sides, the margin once: with border 2 and margin 0 a width of 200
    // leaves 196. A window smaller than its frame gets 0 instead of a negative size.
    m_raster.width = std::max(0, cx - m_margin - 2 * m_border);
    m_raster.height = std::max(0, cy - m_margin - 2 * m_border);
  } else {
    m_raster.width = m_raster.height = 0;
  }
  for (auto* pipeline : m_pipelines)
    if (pipeline) pipeline->SetOutputRaster(&m_raster);
}

void Dsp_Window::DataStructUpdate() {
  m_background.StopBackgroundWait(kSiteChange);
  // Marks the source as changed in both pipelines; nothing is drawn until the next Draw.
  for (auto* pipeline : m_pipelines)
    if (pipeline) pipeline->SetSourceChange(true);
}

bool Dsp_Window::Draw(int pass) {
  // The overlay is built on the user-interface thread only (pass 0): it reads the XML
  // configuration and adds elements, neither of which the background pass may do.
  if (pass == 0 && !m_dicomTextAdded && m_gem && m_manager) {
    CDICOMImage* image = m_manager->GetDicomImage();
    // Without a usable pixel size the flag stays false, so a later pass 0 tries again.
    if (image && image->GetXPixelSize() > 0.00001f) {
      m_manager->AddDicomText(image);
      m_dicomTextAdded = true;
    }
  }
  // FinishPipeline sets these stages, so until both pipelines are finished there is nothing to
  // draw.
  if (!m_geStages[0] || !m_geStages[1]) return false;
  const unsigned id = m_gem ? m_gem->GetID() : 0;
  for (auto* stage : m_geStages) stage->SetParamsID(static_cast<int>(id));
  // Pass 1 posts its message and goes on. If it waited for the answer, it could block against a
  // user-interface thread that is itself waiting in StopBackgroundWait for the pass to end.
  if (pass == 1) {
    RPL_Pipeline* full = m_pipelines[1];
    // The background part of the full-quality picture; its device-bound end runs on the
    // user-interface thread when the message arrives.
    if (full && !full->IsUpToDateUpToStage(nullptr, false) && full->PreRender(true) && GetSafeHwnd())
      PostMessage(DSP_WM_FINISH_FULL, 1, 0);
  } else if (GetSafeHwnd()) {
    // Sent rather than posted: MyPaint has finished when this call returns.
    SendMessage(DSP_WM_PAINT_NOW, static_cast<WPARAM>(pass), 1);
  }
  return true;
}

bool Dsp_Window::MouseEnter() { return false; }

bool Dsp_Window::MouseLeave() {
  if (m_gem) m_gem->MouseLeave();
  if (m_mouseMode) m_mouseMode->MouseLeave();
  return true;
}

bool Dsp_Window::MyMouseWheel(UINT flags, short, CPoint) {
  // While a button is held a drag is in progress, so the turn counts as handled and the pass keeps
  // running.
  if (flags & kButtonsHeld) return true;
  m_background.StopBackgroundWait(kSiteWheel);
  return false;
}

void Dsp_Window::SetWindowing(int centre, int width, bool inverted) {
  m_background.StopBackgroundWait(kSiteChange);
  for (auto* stage : m_windowingStages) {
    if (!stage) continue;
    // The upper bound is derived from the lower one, so that an odd width is not shortened by the
    // division: centre 40 and width 401 give -160 and 241, which are again 401 apart.
    const int from = centre - width / 2;
    stage->SetFrom(from);
    stage->SetTo(from + width);
    stage->SetInversion(inverted);
  }
  if (m_manager)
    if (auto params = m_manager->GetParams()) params->SetWindowing(centre, width, inverted);
}

void Dsp_Window::CalcZoom1MMPP() {}
void Dsp_Window::InvalidateEntirePipeline() {}

// The context menus are built by the menu factories of the workspaces.

TI_Raster* Dsp_Window::CreateRaster() {
  m_background.StopBackgroundWait(kSitePaint);
  auto* raster = new TI_Raster();
  raster->width = m_raster.width;
  raster->height = m_raster.height;
  raster->bitsPerPixel = m_raster.bitsPerPixel;
  raster->interleaved = m_raster.interleaved;
  raster->Allocate();
  // The picture is rendered on a clone, so the window's own pipeline keeps its output raster and
  // graphics. Without a full pipeline the raster is returned allocated but with no picture
  // rendered into it. Nothing here keeps the raster; the caller holds the only pointer.
  if (m_pipelines[1]) {
    RPL_Pipeline* clone = m_pipelines[1]->Clone();
    clone->SetOutputRaster(raster);
    ZRMFC_GAFactory factory;
    if (RPL_Stage* ge = clone->GetStageByType(RPL_TYPE_GE)) ge->SetGraphics(&factory);
    clone->Render(false);
    // The clone's drawing stage points to the factory on the stack, so the clone is deleted before
    // the factory goes out of scope.
    delete clone;
  }
  return raster;
}

bool Dsp_Window::IsInWindow(CPoint point) {
  if (!GetSafeHwnd()) return false;
  RECT r;
  GetClientRect(&r);
  // The right and bottom edges are exclusive: a client area 200 wide accepts x from 0 to 199.
  return point.x >= 0 && point.x < r.right && point.y >= 0 && point.y < r.bottom;
}

void Dsp_Window::SetColor(COLORREF colour) {
  m_activeColour = colour;
  // Halves the three colour channels in one step. The shift pushes the lowest bit of a channel
  // into the top of its neighbour, and the mask removes it there: 0xFFFFFF becomes 0x7F7F7F, the
  // same pair as in the constructor.
  m_inactiveColour = (colour >> 1) & 0x7F7F7F;
}

void Dsp_Window::DrawFrame(CDC* dc) {
  if (!GetSafeHwnd()) return;
  std::unique_ptr<CClientDC> own;
  // Outside a paint message, as from OnSize, there is no device context to pass in, so one for the
  // client area is made for the length of the call.
  if (!dc) {
    own = std::make_unique<CClientDC>(this);
    dc = own.get();
  }
  const int W = m_raster.width, H = m_raster.height, B = m_border;
  if (m_margin > 0) {
    CPen black;
    black.CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* old = dc->SelectObject(&black);
    // The margin lies outside the frame at the right and bottom only, so each step draws one black
    // line down and one back to the left.
    for (int i = 0; i < m_margin; ++i) {
      dc->MoveTo(W + 2 * B + i, -1);
      dc->LineTo(W + 2 * B + i, H + 2 * B + i);
      dc->LineTo(-1, H + 2 * B + i);
    }
    // The old pen goes back before the black one is destroyed, since a GDI object should not be
    // deleted while it is selected.
    dc->SelectObject(old);
  }
  CBrush brush(m_active ? m_activeColour : m_inactiveColour);
  for (int i = 0; i < B; ++i) {
    // Nested one-pixel frames make up the border. For a raster of 196 by 196 and border 2 they run
    // from 0 to 200 and from 1 to 199, which leaves the raster's area untouched.
    RECT r{i, i, W + 2 * B - i, H + 2 * B - i};
    dc->FrameRect(&r, &brush);
  }
}

void Dsp_Window::InvalidateGEMs() {
  m_background.StopBackgroundWait(kSiteButtonDown);
  for (auto* stage : m_geStages)
    if (stage) stage->Invalidate();
}

void Dsp_Window::SetActive(bool active) {
  // Repeated calls with the same state end here, so the host hears of an activation only when
  // there is a change.
  if (active == m_active) return;
  m_background.StopBackgroundWait(kSiteChange);
  if (m_gem) m_gem->SetWindowActive(active);
  if (active && m_manager)
    if (Dsp_RootManager* root = m_manager->GetRootManager()) root->NotifyActiveWindow(*this);
  m_active = active;
}

void Dsp_Window::ResetDicomAnnotations() {
  m_background.StopBackgroundWait(kSiteChange);
  // With the flag cleared, the next pass 0 of Draw adds the text again from the current image.
  // Without this the deleted text would not come back.
  m_dicomTextAdded = false;
  if (m_gem) m_gem->DeleteAllOfType(GE_MODE_STATICTEXT);
}

void Dsp_Window::DeleteUserGEs() {
  m_background.StopBackgroundWait(kSiteChange);
  if (m_gem) m_gem->Reset();
}

void Dsp_Window::SetDisplayedLayers(int mask) {
  m_background.StopBackgroundWait(kSiteChange);
  if (m_gem) m_gem->SetDisplayedLayers(mask);
}

int Dsp_Window::GetDisplayedLayers() { return m_gem ? m_gem->GetDisplayedLayers() : 0; }

void Dsp_Window::GetAutoWindowing(int& from, int& to) {
  // Without a windowing stage both arguments keep the values the caller put in.
  if (m_windowingStages[0]) m_windowingStages[0]->GetAuto(&from, &to);
}

TI_Mat Dsp_Window::GetScreenToImageTrans() {
  if (m_gem && m_gem->GetContainer()) return m_gem->GetContainer()->GetS2IMat();
  return TI_Mat();
}

void Dsp_Window::SetDefaultColor() {
  if (!m_gem || !m_gem->GetContainer() || !m_gem->GetContainer()->GetProperties()) return;
  GE_Properties* properties = m_gem->GetContainer()->GetProperties();
  const int interactive = FWK::GAppColor::Add("cInteractiveElement");
  const int fixed = FWK::GAppColor::Add("cStaticElement");
  properties->SetColor(FWK::GAppColor::Get(interactive), GE_COLOR_INTERACTIVE);
  properties->SetColor(FWK::GAppColor::Get(fixed), GE_COLOR_STATIC);
}

void Dsp_Window::DestroyPopupMenu() {
  delete m_popupMenu;
  m_popupMenu = nullptr;
}

// Gives an empty pipeline in place of the old one, or null for an index other than 0 and 1.
// FinishPipeline has to follow for the same index, because it sets the stage pointers and the
// output raster anew.
RPL_Pipeline* Dsp_Window::ResetPipeline(int index) {
  if (index != 0 && index != 1) return nullptr;
  delete m_pipelines[index];
  m_pipelines[index] = new RPL_Pipeline();
  return m_pipelines[index];
}

void Dsp_Window::FinishPipeline(int index, RPL_GE* ge) {
  m_geStages[index] = ge;
  ge->SetGEMs(m_gem, nullptr, nullptr, nullptr);
  auto* blt = new RPL_Blt(ge);
  // The picture is shifted by the border so that it lies inside the frame. ElementPoint subtracts
  // the same amount, and the two must stay in step.
  blt->SetOffset(m_border);
  m_bltStages[index] = blt;
  // Only the last stage is passed in; the pipeline collects the ones before it from there.
  m_pipelines[index]->AddAllPreviousStages(blt, nullptr);
  m_pipelines[index]->SetOutputRaster(&m_raster);
}

// Runs the part of a pipeline that needs a device. PreRender has to come first, in MyPaint or in
// pass 1 of Draw.
void Dsp_Window::PostRender(int index) {
  RPL_Pipeline* pipeline = GetPipeline(index);
  if (!pipeline || !GetSafeHwnd()) return;
  CClientDC dc(this);
  RPL_GMFCProperties target(&dc);
  ZRMFC_GAFactory factory;
  factory.SetProperties(&target);
  if (m_geStages[index]) m_geStages[index]->SetGraphics(&factory);
  for (auto* p : m_pipelines)
    if (p) p->SetOutputDC(&dc);
  pipeline->PostRender();
  // The device context, its properties and the factory live only as long as this call, so the
  // pipelines and the stage must let go of them before it returns.
  for (auto* p : m_pipelines)
    if (p) p->SetOutputDC(nullptr);
  if (m_geStages[index]) m_geStages[index]->SetGraphics(nullptr);
}

void Dsp_Window::DrawRoot() {
  if (!m_manager) return;
  if (Dsp_RootManager* root = m_manager->GetRootManager()) root->Draw();
}

// Allows two pixels in each direction: after a press at (100, 100) a release at (102, 98) is a
// click, one at (103, 100) is a drag.
bool Dsp_Window::IsClick(CPoint point) const {
  return std::abs(point.x - m_buttonDown.x) < 3 && std::abs(point.y - m_buttonDown.y) < 3;
}

// Elements count from the corner of the picture, not of the window: with border 2 the client point
// (10, 10) becomes (8, 8).
POINT Dsp_Window::ElementPoint(CPoint point) const { return POINT{point.x - m_border, point.y - m_border}; }

// ---- messages

void Dsp_Window::OnSize(UINT, int cx, int cy) {
  m_background.StopBackgroundWait(kSiteSize);
  KxDiagnosticAt(KxLevel::Trace, "%p OnSize (%d, %d)\n", static_cast<void*>(this), cx, cy);
  SetWinRasterSize(cx, cy);
  Default();
  DrawFrame(nullptr);
  CalcZoom1MMPP();
}

void Dsp_Window::OnPaint() {
  // Constructed even when the window is disabled, because it validates the update region;
  // otherwise Windows would keep sending paint messages.
  CPaintDC dc(this);
  m_background.StopBackgroundWait(kSitePaint);
  if (!m_enabled) return;
  // The pipelines are built on the first paint rather than with the window.
  if (!m_pipelines[0] && !m_pipelines[1]) {
    CreatePipeline(0);
    CreatePipeline(1);
    // Comes after the pipelines because it needs the element manager, which CreatePipeline may be
    // the one to create.
    SetDefaultColor();
  }
  DrawFrame(&dc);
  // A paint message means that pixels on the screen were lost even if the picture itself has not
  // changed. With the output stages still valid, MyPaint could find nothing outdated and leave the
  // area empty.
  for (auto* blt : m_bltStages)
    if (blt) reinterpret_cast<RPL_Stage*>(blt)->Invalidate();
  DrawRoot();
}

// Reports the background as erased, which avoids a flash before the picture covers it.
BOOL Dsp_Window::OnEraseBkgnd(CDC*) { return TRUE; }

// Draws at most one pipeline. The full one is chosen if it is outdated and either PreRender(false)
// succeeds or its heavy stages are current. Otherwise an outdated quick one fills the time until
// pass 1 has prepared the full picture.
LRESULT Dsp_Window::MyPaint(WPARAM, LPARAM) {
  m_background.Report();
  RPL_Pipeline* quick = m_pipelines[0];
  RPL_Pipeline* full = m_pipelines[1];
  if (full && (full->PreRender(false) || full->AreHeavyStagesUpToDate()) && !full->IsUpToDateUpToStage(nullptr, false)) {
    full->PreRender(true);
    PostRender(1);
  } else if (quick && !quick->IsUpToDateUpToStage(nullptr, false)) {
    quick->PreRender(true);
    PostRender(0);
  }
  return 0;
}

LRESULT Dsp_Window::MySlowPaint(WPARAM, LPARAM) {
  // Pass 1 of Draw has already done the pre-rendering before it posted this message.
  PostRender(1);
  return 0;
}

void Dsp_Window::OnLButtonDown(UINT flags, CPoint point) {
  // A press refused during a running drag must not move the press point or restart the capture.
  if (!m_mouseMode->ButtonDown(1, point, flags)) return;
  SetCapture();
  SetFocus();
  m_background.StopBackgroundWait(kSiteButtonDown);
  // IsClick measures from m_buttonDown on release; OnKeyDown uses m_lastMove as the pointer
  // position.
  m_lastMove = m_buttonDown = point;
  if (m_manager) m_manager->MyMouseButton(Dsp_WndManager::kLeft, true, point);
  if (m_gem) {
    m_gem->SetCtrlState((flags & MK_CONTROL) != 0);
    if (m_gem->LButtonDown(ElementPoint(point))) InvalidateGEMs();
  }
  DrawRoot();
}

void Dsp_Window::OnLButtonUp(UINT flags, CPoint point) {
  (void)flags;
  if (!m_mouseMode->ButtonUp(1, point)) return;
  ::ReleaseCapture();
  // The cursor display count comes back to 0.
  int count = ::ShowCursor(TRUE);
  while (count > 0) count = ::ShowCursor(FALSE);
  while (count < 0) count = ::ShowCursor(TRUE);
  m_background.StopBackgroundWait(kSiteButtonUp);
  if (m_gem) {
    GE_Interactive* active = m_gem->GetActive();
    if (active && active->GetType() == GE_MODE_MULTICHOICEMENU) {
      if (auto* menu = dynamic_cast<GE_MultiChoiceMenu*>(active)) {
        // Set before LButtonUp below, so that the callback is in place when the element handles
        // the release.
        menu->SetCallbackMenu(&Dsp_Window::ShowChoiceMenu, this);
        SetGEMenu(menu);
        // Makes the next mouse move take the entering branch of OnMouseMove, which fetches the
        // focus back after the menu.
        m_focused = false;
      }
    }
    if (m_gem->LButtonUp(ElementPoint(point))) InvalidateGEMs();
    if (m_gem->GetTextNeeded()) {
      // Cleared before the dialog opens: DoModal runs its own message loop, and the request is to
      // be answered once.
      m_gem->SetTextNeeded(false);
      GE_Interactive* element = m_gem->GetActive();
      if (element) {
        GE_InteractiveProperties properties = element->GetProperties();
        if (properties.m_validity != 0) {
          INT_PTR answer;
          ZRMFC_GE_InteractivePropertyDlg* dialog;
          {
            WidgetkitResources resources;
            // Allocated outside the scope of the resource switch, because the chosen properties
            // are read after the former handle is back.
            dialog = new ZRMFC_GE_InteractivePropertyDlg(properties, this);
            answer = dialog->DoModal();
          }
          if (answer == IDOK) {
            GE_InteractiveProperties chosen = dialog->GetProperties();
            element->SetProperties(chosen);
          } else {
            // Any answer but OK removes the element instead of keeping it with its former
            // properties.
            m_gem->DeleteActive(true);
          }
          delete dialog;
        }
      }
    }
  }
  if (m_manager) m_manager->MyMouseButton(Dsp_WndManager::kLeft, false, point);
  DrawRoot();
}

void Dsp_Window::OnMButtonDown(UINT flags, CPoint point) {
  m_background.StopBackgroundWait(kSiteButtonDown);
  m_mouseMode->ButtonDown(2, point, flags);
  if (m_manager) m_manager->MyMouseButton(Dsp_WndManager::kMiddle, true, point);
  // With a context menu present the press is offered to the menu code first, in screen
  // coordinates. If it is taken there, capture, focus and press point stay as they are.
  if (m_popupMenu) {
    DestroyPopupMenu();
    CPoint screen = point;
    ClientToScreen(&screen);
    if (ZRMFC_MenuXP::ManageMButtonDown(screen, this)) return;
  }
  m_buttonDown = point;
  SetCapture();
  SetFocus();
  if (m_manager) m_manager->SetWindowActive();
}

void Dsp_Window::OnMButtonUp(UINT flags, CPoint point) {
  m_mouseMode->ButtonUp(2, point);
  ::ReleaseCapture();
  // A menu opens only after a plain click: no drag, no active element, and no key or other button
  // held.
  if (!m_gem || !IsClick(point) || m_gem->GetActive() || ShiftOrButtons(flags)) return;
  // The setting swaps the two menus between the middle and the right button; OnRButtonUp holds the
  // opposite choice.
  if (Dsp_ParameterSet::Instance().GetBoolValue("INVERT_MENU")) {
    if (m_manager && m_manager->AllowSeriesChange()) ShowStudiesMenu(point);
  } else {
    ShowActionMenu(point);
  }
}

void Dsp_Window::OnRButtonDown(UINT flags, CPoint point) {
  m_background.StopBackgroundWait(kSiteButtonDown);
  m_mouseMode->ButtonDown(4, point, flags);
  SetCapture();
  SetFocus();
  m_buttonDown = point;
  if (m_manager) {
    m_manager->MyMouseButton(Dsp_WndManager::kRight, true, point);
    m_manager->SetWindowActive();
  }
  if (m_gem) {
    m_gem->SetCtrlState((flags & MK_CONTROL) != 0);
    if (m_gem->RButtonDown(ElementPoint(point))) InvalidateGEMs();
  }
  DrawRoot();
}

void Dsp_Window::OnRButtonUp(UINT, CPoint point) {
  m_mouseMode->ButtonUp(4, point);
  ::ReleaseCapture();
  m_background.StopBackgroundWait(kSiteButtonUp);
  DrawRoot();
  if (!m_gem) return;
  // The elements handle the release before GetActive is asked, so the choice of menu below rests
  // on the element that is active afterwards.
  m_gem->RButtonUp(ElementPoint(point));
  if (!IsClick(point)) return;
  GE_Interactive* active = m_gem->GetActive();
  // A click beside the elements opens a general menu. On an active element it opens that element's
  // menu, provided the element can be deleted.
  if (!active) {
    if (Dsp_ParameterSet::Instance().GetBoolValue("INVERT_MENU"))
      ShowActionMenu(point);
    else if (m_manager && m_manager->AllowSeriesChange())
      ShowStudiesMenu(point);
  } else if (active->IsDeletable()) {
    ShowInteractiveGeMenu(point);
  }
}

void Dsp_Window::OnLButtonDblClk(UINT flags, CPoint point) {
  if (!m_gem) return;
  m_background.StopBackgroundWait(kSiteButtonDown);
  // Windows sends the double-click message in place of the second button-down, so an active
  // element gets it as an ordinary press. Only without one does the double click switch the
  // layout.
  if (m_gem->GetActive()) {
    m_gem->SetCtrlState((flags & MK_CONTROL) != 0);
    if (m_gem->LButtonDown(ElementPoint(point))) InvalidateGEMs();
    return;
  }
  // A change of layout can place another window area under a resting pointer and so produce a move
  // that nobody made. The next move is therefore dropped.
  m_skipNextMove = true;
  if (m_manager) m_manager->ToggleSingleWindow();
  DrawRoot();
}

void Dsp_Window::OnRButtonDblClk(UINT flags, CPoint point) {
  if (!m_gem) return;
  m_background.StopBackgroundWait(kSiteButtonDown);
  // Without an active element a right double click has no effect beyond ending the pass.
  if (!m_gem->GetActive()) return;
  m_gem->SetCtrlState((flags & MK_CONTROL) != 0);
  if (m_gem->RButtonDown(ElementPoint(point))) InvalidateGEMs();
}

void Dsp_Window::OnMouseMove(UINT flags, CPoint point) {
  bool modeChanged = false;
  // False while a button is held and the pointer is still close to the press point, so the small
  // jitter of a click does not reach the elements.
  if (!m_mouseMode->MouseMove(point, &modeChanged, flags)) return;
  if (point == s_lastMovePoint) return;
  // A pass reads the elements and the pipelines: it ends before the move touches them.
  // Without a button held it is started again afterwards, so that the picture it was
  // finishing is not lost.
  bool restart = false;
  if (flags & kButtonsHeld) {
    m_background.StopBackgroundWait(kSiteDrag);
  } else if (m_gem) {
    m_background.StopBackgroundWait(kSiteDrag);
    restart = true;
  }
  if (m_skipNextMove) {
    m_skipNextMove = false;
    // The pass stopped above has to be started again even though the move itself is ignored.
    if (restart) DrawRoot();
    return;
  }
  bool handled = false;
  if (m_gem) {
    // Elements follow the pointer only in the modes "null" and "user". When a drag turns into
    // another mode, modeChanged is true for that one move, and TidyUp runs once.
    if (m_mouseMode->IsModeCompatibleWithGE()) {
      m_gem->SetCtrlState((flags & MK_CONTROL) != 0);
      if (m_gem->MouseMove(ElementPoint(point))) {
        InvalidateGEMs();
        handled = true;
      }
    } else if (modeChanged) {
      m_gem->TidyUp();
    }
  }
  CWnd* focus = CWnd::GetFocus();
  // Entered on the first move into the window or when another window has the focus. The root
  // handles the leaving before this window takes over, and the move is not passed to the manager.
  if (!m_focused || (focus && focus->GetSafeHwnd() != GetSafeHwnd())) {
    if (m_manager)
      if (Dsp_RootManager* root = m_manager->GetRootManager()) root->MouseLeave();
    m_focused = true;
    SetFocus();
    if (MouseEnter()) InvalidateGEMs();
  } else if (IsInWindow(point) || (flags & kButtonsHeld)) {
    // Reached outside the client area too while a button is held, since the captured mouse lets a
    // drag continue there.
    const bool onlyLeft = (flags & kButtonsHeld) == MK_LBUTTON;
    // A left drag on an active element belongs to that element and is kept from the manager. In
    // other cases the manager is called even if an element has already handled the move, because
    // its call stands first in the expression.
    if (m_manager && m_gem && !(m_gem->GetActive() && onlyLeft))
      handled = m_manager->MyMouseMove(*m_mouseMode, point) || handled;
    if (!handled) {
      // Nothing changed, so drawing is needed only to resume a pass that was stopped above.
      if (restart) DrawRoot();
      Default();
      m_lastMove = s_lastMovePoint = point;
      return;
    }
  } else {
    // Lets the next move back into the window count as entering again.
    m_focused = false;
    if (MouseLeave()) InvalidateGEMs();
  }
  DrawRoot();
  Default();
  m_lastMove = s_lastMovePoint = point;
}

void Dsp_Window::OnKeyDown(UINT key, UINT, UINT) {
  // A key message carries no pointer position, so the point of the last handled move stands in.
  const CPoint point = m_lastMove;
  // The arrow keys are missing here because MyMouseWheel, as defined above, stops the pass itself.
  // For unlisted keys the pass keeps running, since they return without the DrawRoot that would
  // start it again.
  if (key == VK_DELETE || (key >= VK_NUMPAD0 && key <= VK_NUMPAD6) || key == VK_MULTIPLY)
    m_background.StopBackgroundWait(kSiteButtonDown);
  switch (key) {
    // Arrow keys act as wheel turns without modifier flags, left and right with a larger step than
    // up and down.
    case VK_LEFT: MyMouseWheel(0, 155, point); break;
    case VK_UP: MyMouseWheel(0, 55, point); break;
    case VK_RIGHT: MyMouseWheel(0, -155, point); break;
    case VK_DOWN: MyMouseWheel(0, -55, point); break;
    case VK_DELETE:
      if (m_gem) m_gem->DeleteActive(true);
      break;
    case VK_NUMPAD0: case VK_NUMPAD1: case VK_NUMPAD2: case VK_NUMPAD3:
    case VK_NUMPAD4: case VK_NUMPAD5: case VK_NUMPAD6:
      // The keypad codes are consecutive, so keys 0 to 6 give the indexes 0 to 6.
      if (m_manager) m_manager->SetDefaultWindowing(key - VK_NUMPAD0);
      break;
    case VK_MULTIPLY:
      if (m_manager) m_manager->AutoWindowing();
      break;
    default: return;
  }
  DrawRoot();
}
