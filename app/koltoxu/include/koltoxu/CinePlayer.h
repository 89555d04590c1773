// The main view's cine: the shown series played in the active cell by a multimedia timer
// whose ticks the view hands on (a display that cannot keep up drops ticks), or the active
// multi-frame image played by its own window; the stop lays the page out around the image
// the cine reached. It keeps the direction, the cell, the interval and rate, the loop flag
// and the tick counts; the view keeps the cells. User-interface thread only.
#pragma once

#include <imagebank/CMultimediaTimer.h>

class CCmdUI;
class CVARNViewerView;

class CinePlayer {
 public:
  explicit CinePlayer(CVARNViewerView& view);
  ~CinePlayer();
  CinePlayer(const CinePlayer&) = delete;
  CinePlayer& operator=(const CinePlayer&) = delete;

  // 0 stops, 1 or -1 plays; 1 when the state changed.
  int Set(int direction, bool option = true);
  // Cine of the shown series in the active cell, or of the active multi-frame image.
  bool Start(int direction, bool option);
  bool StopNow();
  // Stops the series' cine, or every cell's multi-frame cine.
  void Stop();
  bool IsPossible() const;
  // 0 without cine, else the direction of the running cine (the active window's, this
  // view's, or a synchronised view's).
  int State() const;
  // One timer tick: the cine cell shows the next image.
  void OnTick();

  int GetDirection() const { return m_direction; }
  int GetCase() const { return m_case; }
  // A new grid: a cine cell beyond it goes back to the first cell.
  void ClampCase(int cells) {
    if (m_case >= cells) m_case = 0;
  }
  int GetFrameRate() const { return m_rate; }
  void SetFrameRate(int fps);
  bool GetLoop() const { return m_loop; }
  void SetLoop(bool loop) { m_loop = loop; }
  int GetInterval() const { return m_interval; }
  void SetInterval(int ms) { m_interval = ms > 0 ? ms : 83; }
  bool IsAtDisplay() const { return m_atDisplay; }
  void SetAtDisplay(bool on) { m_atDisplay = on; }
  // A cine asked for before the images came (the cells' status shows it).
  bool IsRequested() const { return m_requested; }
  void SetRequest(bool on) { m_requested = on; }
  void ClearRequest() { m_requested = false; }
  int GetTicksHandled() const { return m_ticks; }
  int GetTicksDropped() const { return m_ticksDropped; }

  // The commands: the loop flag, the speed reset, and their enabled and checked state.
  void ToggleLoop();
  void ResetSpeed();
  void UpdatePlay(CCmdUI* pCmdUI);
  void UpdateStop(CCmdUI* pCmdUI);
  void UpdateLoop(CCmdUI* pCmdUI);
  void UpdateSpeedReset(CCmdUI* pCmdUI);

 private:
  // Lays the page out around the image the cine reached in cell `cell`.
  void LayOutPageAround(int cell);
  void ApplyInterval();
  int ActiveFrameCount() const;

  CVARNViewerView& m_view;
  CMultimediaTimer m_timer;
  int m_direction = 0;
  int m_case = -1;
  int m_interval = 83;
  int m_rate = 12;
  bool m_loop = false;
  bool m_atDisplay = false;
  bool m_requested = false;
  int m_ticks = 0, m_ticksDropped = 0;
};
