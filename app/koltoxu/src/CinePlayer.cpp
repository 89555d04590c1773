// The main view's cine: the shown series played in the active cell (a timer posts a tick to
// the view, which moves the cell one image on, looping or not), or the active multi-frame
// image played by its own window; the stop lays the page out around the image the cine
// reached; the rate, the loop and the speed reset; the state of the cine commands. The
// view's entries forward here (at the end of this file).
#include <koltoxu/CinePlayer.h>

#include <koltoxu/VARNViewerDoc.h>
#include <koltoxu/VARNViewerView.h>
#include <koltoxu/ViewInput.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>

#include <algorithm>
#include <vector>

namespace {
constexpr UINT kCineTick = WM_USER + 221;  // 1245, posted by the cine timer
}  // namespace

CinePlayer::CinePlayer(CVARNViewerView& view) : m_view(view) {}

CinePlayer::~CinePlayer() = default;

// Gives 0 without an active image, which differs from the 1 of a single-frame image; UpdateLoop
// depends on that difference.
int CinePlayer::ActiveFrameCount() const {
  CViewerImage* image = m_view.GetActiveImage(true);
  return image ? image->GetFrameCount() : 0;
}

// Either the active image has several frames, or the series has several images and none of them is
// multi-frame. A series of 20 single-frame images can play; if one of the 20 is multi-frame, it
// can play only while an image with several frames is active.
bool CinePlayer::IsPossible() const {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  CViewerImage* image = m_view.GetActiveImage(true);
  if (!serie || !image) return false;
  return image->GetFrameCount() > 1 || (serie->GetImageCountExpected() > 1 && serie->GetMultiFrameCount() == 0);
}

// The sources are asked in a fixed order: the active window's own cine, the cine played by this
// object, then the one linked through the document. The first one running gives the direction, and
// 0 means none.
int CinePlayer::State() const {
  if (!IsPossible()) return 0;
  if (CGWnd* wnd = m_view.GetActiveWnd(); wnd && wnd->IsCineRunning()) return wnd->GetCineDirection();
  if (m_direction != 0) return m_direction;
  CVARNViewerDoc* doc = m_view.GetDocument();
  return doc ? doc->GetLinkedCineDirection(const_cast<CVARNViewerView*>(&m_view)) : 0;
}

// Takes 0 to stop and 1 or -1 to play; any other direction changes nothing and gives 0.
int CinePlayer::Set(int direction, bool option) {
  bool result = false;
  if (direction == 0)
    result = StopNow();
  else if (direction == 1 || direction == -1)
    result = Start(direction, option);
  // A stop withdraws a pending request even if there was nothing to stop. A start that fails
  // leaves the request standing.
  if (direction == 0 || result) m_requested = false;
  return result ? 1 : 0;
}

// Chooses between two ways of playing: the window plays a multi-frame image itself, while a series
// of single images is played by the timer here. The option matters to the first way alone.
bool CinePlayer::Start(int direction, bool option) {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  if (!serie || !m_view.HasCells()) return false;
  const int cell = m_view.GetActiveCaseIndex();
  if (serie->HasMultiFrameImage()) {
    CViewerImage* image = m_view.GetCaseImage(cell);
    CGWnd* wnd = m_view.GetActiveWnd();
    // The timer, the cell and the direction kept here stay untouched, since the window runs this
    // cine.
    if (image && image->GetFrameCount() > 1 && wnd) return wnd->SetCine(direction, option);
    return false;
  }
  // The cell is fixed at the start, so the ticks go on in it even if another cell becomes active.
  m_case = cell;
  // An interval of 83 ms, about 12 images per second, stands in when none is set.
  const int interval = m_interval > 0 ? m_interval : 83;
  if (m_view.m_hWnd && m_timer.SetTimerCallback(m_view.m_hWnd, kCineTick, 0, static_cast<unsigned>(interval), nullptr)) {
    m_direction = direction;
    return true;
  }
  // Without a timer the direction must be 0, or State would report a cine that is not running.
  m_direction = 0;
  return false;
}

void CinePlayer::OnTick() {
  // A display that cannot keep up drops images rather than queueing ticks.
  MSG waiting;
  // PM_NOREMOVE leaves the waiting message in the queue for the normal message loop.
  if (::PeekMessageA(&waiting, nullptr, 0, 0, PM_NOREMOVE)) {
    // The position does not move on a dropped tick, so the next accepted one continues from the
    // image on show.
    ++m_ticksDropped;
    return;
  }
  CVARNSerie* serie = m_view.GetCurrentSerie();
  const int m = m_case;
  // A tick already posted can still arrive after the stop. The cleared cell and direction make it
  // end here.
  if (!serie || m < 0 || m >= m_view.GetCaseCount() || m_direction == 0) return;
  CUneImage* cell = m_view.GetCase(m);
  const int n = serie->GetImageCountExpected();
  int p = m_view.GetCasePosition(m);
  if (!cell || n <= 0 || p < 0) return;
  CViewerImage* shown = m_view.ImageAtPosition(serie, p);
  // Playing waits on this image until it is loaded, so a slow load holds the cine back instead of
  // letting it run ahead.
  if (!shown || !shown->IsLoaded() || shown->IsReloading()) return;
  ++m_ticks;
  p = koltoxu::NextCinePosition(p, n, m_direction, m_loop);
  // The new position and the refill mark must be in place before the cell's update, which shows
  // them.
  m_view.SetCasePosition(m, p);
  cell->SetRefillPending(true);
  cell->UpdateWindow(true);
  m_view.RefreshFrameCounters();
  m_view.UpdateAviExportDialog();
}

// A series cine is recognised by its direction or by a live timer, and is ended first. Otherwise
// the active image's own cine is stopped; true then means that there was an active image, not that
// something was playing.
bool CinePlayer::StopNow() {
  if (m_direction != 0 || m_timer.GetID() != 0) {
    // Must run before the cell is cleared, since the page is built around that cell.
    if (m_case >= 0) LayOutPageAround(m_case);
    m_case = -1;
    m_direction = 0;
    m_timer.DestroyTimer();
    return true;
  }
  CViewerImage* image = m_view.GetActiveImage(true);
  if (!image) return false;
  image->UpdateCineBar(false);
  CGWnd* wnd = m_view.GetActiveWnd();
  if (image->GetFrameCount() > 1 && wnd) {
    wnd->StopCine();
    m_view.RenderCase(image, true);
  }
  return true;
}

// Asks for one position per cell so that the image reached stays in its cell, then applies them
// all before updating.
void CinePlayer::LayOutPageAround(int m) {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  const int cells = m_view.GetCaseCount();
  if (!serie || !m_view.HasCells() || m < 0 || m >= cells) return;
  const std::vector<int> page =
      koltoxu::PageAroundCineImage(m, m_view.GetCasePosition(m), cells, serie->GetImageCountExpected());
  if (page.empty()) return;
  for (int k = 0; k < cells; ++k) {
    m_view.SetCasePosition(k, page[static_cast<size_t>(k)]);
    // A negative position is stored too, but asks for no refill.
    if (page[static_cast<size_t>(k)] >= 0) m_view.GetCase(k)->SetRefillPending(true);
  }
  // The series then starts at the image in the first cell, if that cell has one.
  if (page[0] >= 0) serie->SetFirstImage(page[0]);
  m_view.UpdateAllCases();
  if (m_view.m_hWnd) {
    m_view.Invalidate(FALSE);
    m_view.UpdateWindow();
  }
}

// Stops a series cine through Set, which also withdraws the request. For a multi-frame series it
// goes through every cell with a window, where StopNow deals with the active one alone.
void CinePlayer::Stop() {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  if (!serie) return;
  if (m_direction != 0) {
    Set(0);
    return;
  }
  if (!serie->HasMultiFrameImage()) return;
  for (int i = 0; i < m_view.GetCaseCount(); ++i) {
    CUneImage* cell = m_view.GetCase(i);
    if (!cell || !cell->GetWnd()) continue;
    if (CViewerImage* image = cell->GetImage(false)) image->UpdateCineBar(false);
    cell->GetWnd()->StopCine();
  }
}

void CinePlayer::SetFrameRate(int fps) {
  if (fps <= 0) fps = 1;
  // Whole milliseconds, at least 1: 30 images per second give 33 ms, and 2000 would give 0 and are
  // held at 1.
  const int interval = std::max(1, 1000 / fps);
  CViewerImage* image = m_view.GetActiveImage(true);
  // A multi-frame image keeps the delay in its own display state, leaving the interval of the
  // series cine unchanged.
  if (image && image->GetFrameCount() > 1) {
    if (CParametresImage* state = image->GetDisplayState()) state->SetCineFrameDelay(interval);
  } else {
    m_interval = interval;
  }
  // Worked back from the rounded interval, so it can differ from the request: 60 gives 16 ms,
  // which is reported as 62.
  m_rate = 1000 / interval;
  ApplyInterval();
}

void CinePlayer::ApplyInterval() {
  CVARNSerie* serie = m_view.GetCurrentSerie();
  if (!serie || !serie->HasMultiFrameImage()) {
    // Changes a running timer only. A stopped cine takes up the stored interval at its next start.
    if (m_timer.GetID() != 0) m_timer.UpdateDelay(static_cast<unsigned>(m_interval));
    return;
  }
  CViewerImage* image = m_view.GetActiveImage(true);
  CGWnd* wnd = m_view.GetActiveWnd();
  CParametresImage* state = image ? image->GetDisplayState() : nullptr;
  // A delay that is zero or negative is not passed to the window.
  if (wnd && state && state->GetCineFrameDelay() > 0) wnd->SetCineDelay(state->GetCineFrameDelay());
}

void CinePlayer::ToggleLoop() { m_loop = !m_loop; }

void CinePlayer::ResetSpeed() {
  CViewerImage* image = m_view.GetActiveImage(true);
  if (image && image->GetFrameCount() > 1) {
    CVARNImage* object = image->GetImageObject();
    CParametresImage* state = image->GetDisplayState();
    const double frameTime = object ? object->GetFrameTime() : 0.0;
    // The cast drops the fraction, so a frame time of 33.3 becomes 33. Without a positive frame
    // time the default delay is used.
    if (state) state->SetCineFrameDelay(frameTime > 0 ? static_cast<int>(frameTime) : CParametresImage::kDefaultCineFrameDelay);
  }
  // The series interval is reset in both cases, also when the active image is multi-frame.
  m_interval = 83;
  m_rate = 1000 / 83;
  if (CUneImage* active = m_view.GetActiveCase()) active->UpdateWindow(true);
  ApplyInterval();
}

void CinePlayer::UpdatePlay(CCmdUI* pCmdUI) {
  const bool possible = IsPossible() && m_view.GetActiveWnd();
  pCmdUI->Enable(possible);
  const int state = State();
  // The two play buttons share this handler: id 1239 is checked for direction -1, any other id for
  // 1.
  pCmdUI->SetCheck(pCmdUI->m_nID == 1239 ? state == -1 : state == 1);
}

// State includes a cine linked through the document, so the stop is enabled for that one too.
void CinePlayer::UpdateStop(CCmdUI* pCmdUI) { pCmdUI->Enable(State() != 0); }

void CinePlayer::UpdateLoop(CCmdUI* pCmdUI) {
  // The loop setting is used by the tick, which steps from image to image. It is therefore offered
  // only when the active image has exactly one frame.
  pCmdUI->Enable(IsPossible() && ActiveFrameCount() == 1);
  pCmdUI->SetCheck(m_loop);
}

void CinePlayer::UpdateSpeedReset(CCmdUI* pCmdUI) { pCmdUI->Enable(IsPossible()); }

// ---------------------------------------------------------------- the view's entries

int CVARNViewerView::SetCine(int direction, bool option) { return m_cine->Set(direction, option); }
int CVARNViewerView::GetCineDirection() const { return m_cine->GetDirection(); }
CinePlayer& CVARNViewerView::Cine() const { return *m_cine; }
void CVARNViewerView::RequestCineIfCineSerie() { m_cine->SetRequest(IsCurrentSerieCine()); }
bool CVARNViewerView::IsCineRequested() const { return m_cine->IsRequested(); }
int CVARNViewerView::GetCineFrameRate() const { return m_cine->GetFrameRate(); }
void CVARNViewerView::SetCineFrameRate(int fps) { m_cine->SetFrameRate(fps); }
int CVARNViewerView::GetCineInterval() const { return m_cine->GetInterval(); }
void CVARNViewerView::SetCineInterval(int ms) { m_cine->SetInterval(ms); }
bool CVARNViewerView::StartCine(int direction, bool option) { return m_cine->Start(direction, option); }
bool CVARNViewerView::StopCineNow() { return m_cine->StopNow(); }
void CVARNViewerView::StopCine() { m_cine->Stop(); }
int CVARNViewerView::GetCineState() const { return m_cine->State(); }

LRESULT CVARNViewerView::OnCineTick(WPARAM, LPARAM) {
  m_cine->OnTick();
  return 0;
}

void CVARNViewerView::OnCineLoopCommand() { m_cine->ToggleLoop(); }
void CVARNViewerView::OnCineSpeedResetCommand() { m_cine->ResetSpeed(); }
void CVARNViewerView::OnUpdateCinePlay(CCmdUI* pCmdUI) { m_cine->UpdatePlay(pCmdUI); }
void CVARNViewerView::OnUpdateCineStop(CCmdUI* pCmdUI) { m_cine->UpdateStop(pCmdUI); }
void CVARNViewerView::OnUpdateCineLoop(CCmdUI* pCmdUI) { m_cine->UpdateLoop(pCmdUI); }
void CVARNViewerView::OnUpdateCineSpeedReset(CCmdUI* pCmdUI) { m_cine->UpdateSpeedReset(pCmdUI); }
