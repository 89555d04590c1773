// Passive bars of the view: the cine bar of a multi-frame image (play or pause symbol,
// step arrows, a track with the current frame and the play range) and the thin progress
// bar of a series being loaded.
#pragma once

#include <shapekit/GE_Base.h>

#include <mfc/CRect.h>

class GE_CineBar : public GE_Base {
 public:
  explicit GE_CineBar(GE_Container* container);
  GE_CineBar(const GE_CineBar&) = default;
  GE_CineBar& operator=(const GE_CineBar&) = default;
  ~GE_CineBar() override;

  // Nothing while there is at most one frame or the view is too narrow; true.
  bool Draw(FWK::IGraphics* graphics) override;
  // The clone has no frames until its owner sets the parameters.
  GE_Base* Clone() const override;
  bool IsResettable() const override;

  void SetParams(int current, int rangeStart, int rangeEnd, int count, bool playing);
  const CRect& GetPlayRect() const { return m_play; }
  const CRect& GetBackRect() const { return m_back; }
  const CRect& GetForwardRect() const { return m_forward; }
  const CRect& GetTrackRect() const { return m_track; }
  const CRect& GetCurrentMarker() const { return m_current; }
  const CRect& GetStartTick() const { return m_startTick; }
  const CRect& GetEndTick() const { return m_endTick; }

 protected:
  // The layout of the symbols for the view size; false when nothing is shown.
  bool CalcRects();
  // The frame around the bar; false when nothing is shown.
  bool GetCineBarRect(CRect* frame) const;

  bool m_bPlaying;
  int32_t m_rangeStart;
  int32_t m_currentFrame;
  int32_t m_count;
  int32_t m_rangeEnd;
  CRect m_play, m_back, m_forward, m_track, m_current, m_startTick, m_endTick;
};

class GE_ProgressBar : public GE_Base {
 public:
  explicit GE_ProgressBar(GE_Container* container);
  GE_ProgressBar(const GE_ProgressBar&) = default;
  GE_ProgressBar& operator=(const GE_ProgressBar&) = default;
  ~GE_ProgressBar() override;

  // Asks the callback for a fresh value, then draws the bar unless hidden; true.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override;
  // Asks the callback for a fresh value and moves the stamp when the bar moved by more
  // than 5 % since it was drawn.
  unsigned int GetID() override;

  // Above 0.999 the bar is hidden.
  void SetParam(float fraction);
  float GetParam() const { return m_value; }

 protected:
  void DrawBar(FWK::IGraphics* graphics, float fraction, int x1, int y1, int x2, int y2);

  float m_value;
  float m_drawnValue;
};
