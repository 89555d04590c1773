/*
 * Draws two overlays sized from the view: a cine bar with play, step and track symbols, and a
 * progress bar. The cine bar stores its playback state in SetParams and works out all its
 * rectangles anew on each drawing, so it follows a resized view. The progress bar fires its
 * callback both when drawn and when its ID is read, which lets the value be refreshed at those
 * moments.
 */
#include <shapekit/GE_Bars.h>
#include <shapekit/GE_Container.h>

#include "GE_Internal.h"

#include <cmath>

namespace {

// The sizes of one layout of the cine bar.
struct CineLayout {
  // Sizes in pixels. The button value also serves as the gap between controls, margin is the
  // distance from the view's bottom to the top of the controls, and overhang is how far the range
  // ticks reach beyond the track.
  int button, margin, height, play, track, overhang, tick, frame;
};
constexpr CineLayout kBig{20, 22, 12, 10, 5, 8, 3, 10};
constexpr CineLayout kSmall{14, 14, 8, 6, 3, 5, 2, 6};

// The layout for a view width; null when the view is too narrow for a cine bar.
const CineLayout* ChooseLayout(int width) {
  // Integer division sets the limits: 450 pixels or more take the big layout, 300 to 449 the small
  // one, and less gets no bar.
  if (width / 3 >= 150) return &kBig;
  if (width / 3 >= 100) return &kSmall;
  return nullptr;
}

void ViewSizeInt(const GE_Container* container, int& w, int& h) {
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(container, W, H);
  w = ge::Trunc(W);
  h = ge::Trunc(H);
}

FWK::GPen SolidPen(unsigned int width, const GE_Color& color) {
  FWK::GPen pen(FWK::GPen::SOLID, width, color);
  pen.SetGrayscale(color.GetGrayscale());
  return pen;
}

}  // namespace

// ---- GE_CineBar -------------------------------------------------------------------

GE_CineBar::GE_CineBar(GE_Container* container)
    : GE_Base(container, GE_MODE_NONE), m_bPlaying(false), m_rangeStart(0), m_currentFrame(0), m_count(0), m_rangeEnd(0) {
  GE_Color white(0xFFFFFFu);
  white.SetGrayscale(255);
  SetColor(white);
}

GE_CineBar::~GE_CineBar() = default;

bool GE_CineBar::IsResettable() const { return false; }

// Copies the base part alone; the clone's frame count stays 0, so it draws nothing until SetParams
// is called.
GE_Base* GE_CineBar::Clone() const {
  auto* clone = new GE_CineBar(m_container);
  clone->GE_Base::Copy(this);
  return clone;
}

void GE_CineBar::SetParams(int current, int rangeStart, int rangeEnd, int count, bool playing) {
  m_currentFrame = current;
  m_rangeStart = rangeStart;
  m_rangeEnd = rangeEnd;
  m_count = count;
  m_bPlaying = playing;
}

bool GE_CineBar::CalcRects() {
  // At least two frames are needed, since the positions below divide by m_count - 1.
  if (m_count <= 1) return false;
  int W = 0, H = 0;
  ViewSizeInt(m_container, W, H);
  const CineLayout* l = ChooseLayout(W);
  if (l == nullptr) return false;
  const int y0 = H - l->margin;
  const int y1 = y0 + l->height;
  const int x0 = W / 4;
  const int b = l->button, g = l->play, t = l->track;
  m_play = CRect(x0, y0, x0 + g, y1);
  m_back = CRect(x0 + g + b, y0, x0 + g + 2 * b, y1);
  m_forward = CRect(x0 + g + 3 * b, y0, x0 + g + 4 * b, y1);
  const int left = x0 + g + 5 * b;
  const int top = y0 + l->height / 2 - t / 2;
  // In an 800 by 600 view the big layout puts the controls at y 578 to 590, the play symbol at x
  // 200 to 210 and the track at x 310 to 600.
  m_track = CRect(left, top, 3 * W / 4, top + t);
  const long long L = m_track.right - left;
  // Maps frame 0 to the track's left edge and the last frame to its right edge. On a track from
  // 310 to 600 with 11 frames, frame 5 lands at 310 + 290 * 5 / 10 = 455. The 64-bit length keeps
  // the product from overflowing with large frame numbers.
  auto X = [&](int f) { return static_cast<int>(left + L * f / (m_count - 1)); };
  const int xc = X(m_currentFrame) - t / 2;
  m_current = CRect(xc, y0, xc + t, y1);
  const int k = l->tick;
  const int xs = X(m_rangeStart) - k / 2;
  m_startTick = CRect(xs, top - l->overhang, xs + k, top + t + l->overhang);
  const int shift = X(m_rangeEnd) - X(m_rangeStart);
  m_endTick = CRect(m_startTick.left + shift, m_startTick.top, m_startTick.right + shift, m_startTick.bottom);
  return true;
}

// Does not depend on the frame count or on CalcRects. On failure the output rectangle is left
// untouched.
bool GE_CineBar::GetCineBarRect(CRect* frame) const {
  int W = 0, H = 0;
  ViewSizeInt(m_container, W, H);
  const CineLayout* l = ChooseLayout(W);
  if (l == nullptr || frame == nullptr) return false;
  const int d = l->frame;
  *frame = CRect(W / 4 - d, H - 22 - 2 * (d / 2), W - W / 4 + d, H);
  return true;
}

bool GE_CineBar::Draw(FWK::IGraphics* graphics) {
  if (m_count <= 1 || graphics == nullptr || !CalcRects()) return true;
  int W = 0, H = 0;
  ViewSizeInt(m_container, W, H);
  // Cannot be null here: CalcRects has just succeeded with the same view width.
  const CineLayout* l = ChooseLayout(W);
  const int t = l->track, k = l->tick;
  CRect frame;
  if (GetCineBarRect(&frame)) {
    FWK::GPen framePen = SolidPen(1, GE_Color(0xDEDEDEu));
    graphics->DrawRectangle(frame.left, frame.top, frame.right, frame.bottom, &framePen, nullptr);
  }
  const GE_Color color = m_ownColor;
  const float s = 0.7f * static_cast<float>(m_play.right - m_play.left);
  // While playing, the symbol is two upright strokes for pause; otherwise it is an arrow for play.
  if (m_bPlaying) {
    FWK::GPen pen = SolidPen(static_cast<unsigned int>(t), color);
    graphics->DrawLineShadow(m_play.left, m_play.top, m_play.left, m_play.bottom, &pen);
    graphics->DrawLineShadow(m_play.right, m_play.top, m_play.right, m_play.bottom, &pen);
  } else {
    FWK::GPen pen = SolidPen(5, color);
    const int ym = (m_play.top + m_play.bottom) / 2;
    graphics->DrawArrowShadow(m_play.left, ym, m_play.right, ym, FWK::FULL, s, &pen);
  }
  FWK::GPen pen = SolidPen(5, color);
  {
    // Two arrows of half the width each, drawn from right to left so that their heads point
    // backwards.
    const int half = (m_back.right - m_back.left) / 2, ym = (m_back.top + m_back.bottom) / 2;
    graphics->DrawArrowShadow(m_back.left + 2 * half, ym, m_back.left + half, ym, FWK::FULL, s, &pen);
    graphics->DrawArrowShadow(m_back.left + half, ym, m_back.left, ym, FWK::FULL, s, &pen);
  }
  {
    const int half = (m_forward.right - m_forward.left) / 2, ym = (m_forward.top + m_forward.bottom) / 2;
    graphics->DrawArrowShadow(m_forward.left, ym, m_forward.left + half, ym, FWK::FULL, s, &pen);
    graphics->DrawArrowShadow(m_forward.left + half, ym, m_forward.left + 2 * half, ym, FWK::FULL, s, &pen);
  }
  pen.SetSize(static_cast<unsigned int>(t));
  const int ty = m_track.top + (m_track.bottom - m_track.top) / 2;
  graphics->DrawLineShadow(m_track.left, ty, m_track.right, ty, &pen);
  pen.SetSize(static_cast<unsigned int>(k));
  for (const CRect* tick : {&m_startTick, &m_endTick}) {
    const int x = tick->left + k / 2;
    const int hh = (tick->bottom - tick->top) / 2;
    // Each tick is drawn in two pieces that leave the track free. In the big layout it is 21 high,
    // so hh is 10 and t is 5, and the strokes cover offsets 0 to 5 and 15 to 20.
    graphics->DrawLineShadow(x, tick->top, x, tick->top + hh - t, &pen);
    graphics->DrawLineShadow(x, tick->top + hh + t, x, tick->top + 2 * hh, &pen);
  }
  pen.SetSize(static_cast<unsigned int>(t));
  const int x = m_current.left + t / 2;
  graphics->DrawLineShadow(x, m_current.top, x, m_current.bottom, &pen);
  return true;
}

// ---- GE_ProgressBar ---------------------------------------------------------------

GE_ProgressBar::GE_ProgressBar(GE_Container* container)
    : GE_Base(container, GE_MODE_NONE), m_value(-1.0f), m_drawnValue(-1.0f) {
  GE_Color white(0xFFFFFFu);
  white.SetGrayscale(255);
  SetColor(white);
}

GE_ProgressBar::~GE_ProgressBar() = default;

bool GE_ProgressBar::IsResettable() const { return false; }

GE_Base* GE_ProgressBar::Clone() const {
  auto* clone = new GE_ProgressBar(m_container);
  clone->GE_Base::Copy(this);
  return clone;
}

// A finished job becomes -1, the value for which Draw shows no bar.
void GE_ProgressBar::SetParam(float fraction) { m_value = fraction > 0.999f ? -1.0f : fraction; }

// Reading the ID has side effects: the callback may change the value, and a difference of more
// than 0.05 from the drawn one invalidates the element. Going from 0.40 to 0.43 does not, going to
// 0.46 does.
unsigned int GE_ProgressBar::GetID() {
  FireCallback();
  if (std::fabs(m_drawnValue - m_value) > 0.05f) Invalidate();
  return TI_ID::GetID();
}

bool GE_ProgressBar::Draw(FWK::IGraphics* graphics) {
  FireCallback();
  // Tested after the callback, so a job that has just ended is no longer drawn.
  if (m_value < -0.5f) return true;
  float W = 0.0f, H = 0.0f;
  ge::ViewSize(m_container, W, H);
  DrawBar(graphics, m_value, ge::Trunc(0.3 * W), 8, ge::Trunc(0.7 * W), 16);
  m_drawnValue = m_value;
  return true;
}

void GE_ProgressBar::DrawBar(FWK::IGraphics* graphics, float fraction, int x1, int y1, int x2, int y2) {
  if (graphics == nullptr || fraction < -0.1f) return;
  FWK::GBrush brush(0xD2B12D, FWK::GBrush::NORMAL);
  // The fill comes first so that the outline stays visible on top. A fraction of 0.25 between x
  // 300 and 700 fills up to 400.
  graphics->DrawRectangle(x1, y1, x1 + ge::Trunc(static_cast<double>(fraction) * (x2 - x1)), y2, nullptr, &brush);
  FWK::GPen outline = SolidPen(1, GE_Color(0xFFFFFFu));
  graphics->DrawRectangle(x1, y1, x2, y2, &outline, nullptr);
}
