/*
 * Maps a slider's linear positions onto a value scale of three straight pieces, exchanges that
 * value with dialog data, and paints a trackbar channel with its selection filled in colour.
 * PosToValue and ValueToPos rebuild the pieces through Compute on every call, so they follow the
 * position and value ranges in force. The DDX functions carry the value between a dialog variable
 * and the control. The selection slider derives its frame shades from one primary colour through
 * ZRMFC_ColorAdjustLuma, and its custom-draw handler paints over the channel once the control has
 * drawn it.
 */
#include <widgetkit/ZRMFC_Slider.h>

#include "SkinDraw.h"

#include <algorithm>
#include <cmath>

ZRMFC_SliderNoLinearCtrl::ZRMFC_SliderNoLinearCtrl() : m_min(0.f), m_max(100.f) {}

// Stores the limits and leaves the thumb where it is, so the same position may then read as
// another value. Set the range before SetValue, since ValueToPos uses the limits of that moment.
void ZRMFC_SliderNoLinearCtrl::SetValueRange(float minimum, float maximum) {
  m_min = minimum;
  m_max = maximum;
}

// Positions 0..100 with values 0..100 give the corners (0, 0), (70, 10), (90, 50) and (100, 100),
// hence slopes of 1/7, 2 and 5 and intercepts of 0, -130 and -400. The first 70 positions thus
// cover a tenth of the values, which makes the low end fine-grained.
ZRMFC_SliderNoLinearCtrl::Pieces ZRMFC_SliderNoLinearCtrl::Compute() {
  Pieces p{};
  p.pmin = GetRangeMin();
  p.pmax = GetRangeMax();
  p.p70 = (p.pmax - p.pmin) * 70 / 100;
  p.p90 = (p.pmax - p.pmin) * 90 / 100;
  p.v10 = (m_max - m_min) * 10.f / 100.f;
  p.v50 = (m_max - m_min) * 50.f / 100.f;
  const int px[4] = {p.pmin, p.p70, p.p90, p.pmax};
  const float vy[4] = {m_min, p.v10, p.v50, m_max};
  for (int i = 0; i < 3; ++i) {
    const int dp = px[i + 1] - px[i];
    // An empty piece (a range too short to split) is flat at its start value.
    p.slope[i] = dp != 0 ? (vy[i + 1] - vy[i]) / static_cast<float>(dp) : 0.f;
    p.intercept[i] = vy[i] - static_cast<float>(px[i]) * p.slope[i];
  }
  return p;
}

float ZRMFC_SliderNoLinearCtrl::PosToValue() { return PosToValue(GetPos()); }

// A corner position belongs to the piece on its left. With 0..100 on both scales, position 80 lies
// in the middle piece and gives 80 * 2 - 130 = 30.
float ZRMFC_SliderNoLinearCtrl::PosToValue(int position) {
  const Pieces p = Compute();
  int piece = 1;
  if (position >= p.pmin && position <= p.p70)
    piece = 0;
  else if (position > p.p90)
    piece = 2;
  return static_cast<float>(position) * p.slope[piece] + p.intercept[piece];
}

// Inverts PosToValue, choosing the piece by value: on the same scales, 30 lies between 10 and 50
// and gives (30 + 130) / 2 = 80.
int ZRMFC_SliderNoLinearCtrl::ValueToPos(float value) {
  const Pieces p = Compute();
  int piece = 1;
  if (value >= m_min && value <= p.v10)
    piece = 0;
  else if (value > p.v50)
    piece = 2;
  // A flat piece cannot be inverted: its start position.
  if (p.slope[piece] == 0.f) return piece == 0 ? p.pmin : piece == 1 ? p.p70 : p.p90;
  // The quotient is taken at double precision before truncation: with the single-precision
  // slope just above 1/7, the value 10 gives 69.99999..., hence position 69.
  const double pos = (static_cast<double>(value) - p.intercept[piece]) / static_cast<double>(p.slope[piece]);
  return static_cast<int>(pos);  // truncated toward zero
}

void ZRMFC_SliderNoLinearCtrl::SetValue(float value) { SendMessage(TBM_SETPOS, TRUE, ValueToPos(value)); }
float ZRMFC_SliderNoLinearCtrl::GetValue() { return PosToValue(); }

namespace {
// FromHandlePermanent creates no temporary wrapper, so the result is null until a C++ object is
// attached to the control. Subclassing, by DDX_Control for instance, must therefore come before
// the exchange.
ZRMFC_SliderNoLinearCtrl* SliderOf(CDataExchange* pDX, int nIDC) {
  HWND hwnd = pDX->PrepareCtrl(nIDC);
  return dynamic_cast<ZRMFC_SliderNoLinearCtrl*>(CWnd::FromHandlePermanent(hwnd));
}
}  // namespace

void DDX_SliderNoLinearCtrl(CDataExchange* pDX, int nIDC, float& value) {
  ZRMFC_SliderNoLinearCtrl* slider = SliderOf(pDX, nIDC);
  if (!slider) return;  // not one of ours: nothing to exchange
  if (pDX->m_bSaveAndValidate)
    value = slider->GetValue();
  else
    slider->SetValue(value);
}

void DDX_SliderNoLinearCtrl(CDataExchange* pDX, int nIDC, int& value) {
  ZRMFC_SliderNoLinearCtrl* slider = SliderOf(pDX, nIDC);
  if (!slider) return;
  // Saving drops the fraction: 30.9 is stored as 30.
  if (pDX->m_bSaveAndValidate)
    value = static_cast<int>(slider->GetValue());
  else
    slider->SetValue(static_cast<float>(value));
}

// ---- luminance adjustment (hue, luminance, saturation on 0..240) ----------------------
namespace {
constexpr int kHlsMax = 240;
constexpr int kRgbMax = 255;

// Pure green has mx = 255 and mn = 0, which gives l = 120, s = 240 and h = 80. Neither saturation
// divisor can be zero, because equal channels have already returned.
void RgbToHls(COLORREF c, int& h, int& l, int& s) {
  const int r = GetRValue(c), g = GetGValue(c), b = GetBValue(c);
  const int mx = std::max({r, g, b}), mn = std::min({r, g, b});
  l = ((mx + mn) * kHlsMax + kRgbMax) / (2 * kRgbMax);
  if (mx == mn) {
    s = 0;
    h = kHlsMax * 2 / 3;  // undefined hue
    return;
  }
  const int d = mx - mn;
  if (l <= kHlsMax / 2)
    s = (d * kHlsMax + (mx + mn) / 2) / (mx + mn);
  else
    s = (d * kHlsMax + (2 * kRgbMax - mx - mn) / 2) / (2 * kRgbMax - mx - mn);
  const int rd = ((mx - r) * (kHlsMax / 6) + d / 2) / d;
  const int gd = ((mx - g) * (kHlsMax / 6) + d / 2) / d;
  const int bd = ((mx - b) * (kHlsMax / 6) + d / 2) / d;
  if (r == mx)
    h = bd - gd;
  else if (g == mx)
    h = kHlsMax / 3 + rd - bd;
  else
    h = 2 * kHlsMax / 3 + gd - rd;
  if (h < 0) h += kHlsMax;
  if (h > kHlsMax) h -= kHlsMax;
}

// Wraps the hue by one turn at most, which is enough for the h + 80 and h - 80 that HlsToRgb
// passes.
int HueToRgb(int n1, int n2, int hue) {
  if (hue < 0) hue += kHlsMax;
  if (hue > kHlsMax) hue -= kHlsMax;
  if (hue < kHlsMax / 6) return n1 + ((n2 - n1) * hue + kHlsMax / 12) / (kHlsMax / 6);
  if (hue < kHlsMax / 2) return n2;
  if (hue < kHlsMax * 2 / 3) return n1 + ((n2 - n1) * (kHlsMax * 2 / 3 - hue) + kHlsMax / 12) / (kHlsMax / 6);
  return n1;
}

COLORREF HlsToRgb(int h, int l, int s) {
  // Grey ignores the hue, so the placeholder RgbToHls stores for it has no effect.
  if (s == 0) {
    const int v = l * kRgbMax / kHlsMax;
    return RGB(v, v, v);
  }
  const int m2 = l <= kHlsMax / 2 ? (l * (kHlsMax + s) + kHlsMax / 2) / kHlsMax : l + s - (l * s + kHlsMax / 2) / kHlsMax;
  const int m1 = 2 * l - m2;
  auto ch = [&](int hue) { return std::clamp((HueToRgb(m1, m2, hue) * kRgbMax + kHlsMax / 2) / kHlsMax, 0, 255); };
  return RGB(ch(h + kHlsMax / 3), ch(h), ch(h - kHlsMax / 3));
}
}  // namespace

// RGB(0, 255, 0) has l = 120: with scale, n = 500 raises it to 120 + 120 * 500 / 1000 = 180, which
// gives RGB(128, 255, 128). Without scale, n counts thousandths of the whole 0..240 range, so 500
// adds 120 whatever l was, and the clamp catches any overshoot.
COLORREF ZRMFC_ColorAdjustLuma(COLORREF colour, int n, bool scale) {
  if (n == 0) return colour;
  int h = 0, l = 0, s = 0;
  RgbToHls(colour, h, l, s);
  if (scale) {
    // n in thousandths of the room toward white (positive) or black (negative).
    l = n > 0 ? l + (kHlsMax - l) * n / 1000 : l + l * n / 1000;
  } else {
    l += n * kHlsMax / 1000;
  }
  l = std::clamp(l, 0, kHlsMax);
  return HlsToRgb(h, l, s);
}

// ---- selection slider ----------------------------------------------------------------
BEGIN_MESSAGE_MAP(CZRMFC_SliderSelection, CSliderCtrl)
ON_NOTIFY_REFLECT(NM_CUSTOMDRAW, OnReflectedCustomDraw)
END_MESSAGE_MAP()

CZRMFC_SliderSelection::CZRMFC_SliderSelection() : CZRMFC_SliderSelection(RGB(0, 255, 0)) {}
CZRMFC_SliderSelection::CZRMFC_SliderSelection(COLORREF primary) { SetPrimaryColor(primary); }
CZRMFC_SliderSelection::~CZRMFC_SliderSelection() = default;

void CZRMFC_SliderSelection::SetPrimaryColor(COLORREF colour) {
  m_primary = colour;
  m_light = ZRMFC_ColorAdjustLuma(colour, 500, true);
  m_shadow = ZRMFC_ColorAdjustLuma(colour, -333, true);
  m_middle = ZRMFC_ColorAdjustLuma(colour, -210, true);
  m_dark = ZRMFC_ColorAdjustLuma(colour, -500, true);
  // A GDI wrapper holds one handle at a time, so the old object has to go before a new one is
  // created.
  m_primaryBrush.DeleteObject();
  m_primaryBrush.CreateSolidBrush(colour);
  // A checkerboard: rows alternate 0x55 and 0xAA.
  static const WORD rows[8] = {0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA};
  m_patternBrush.DeleteObject();
  m_patternBitmap.DeleteObject();
  m_patternBitmap.CreateBitmap(8, 8, 1, 1, rows);
  m_patternBrush.CreatePatternBrush(&m_patternBitmap);
}

void CZRMFC_SliderSelection::OnReflectedCustomDraw(NMHDR* pNMHDR, LRESULT* pResult) {
  auto* cd = reinterpret_cast<NMCUSTOMDRAW*>(pNMHDR);
  *pResult = CDRF_DODEFAULT;
  switch (cd->dwDrawStage) {
    // Without this request the control sends no item stages, and DrawChannel would never run.
    case CDDS_PREPAINT:
      *pResult = CDRF_NOTIFYITEMDRAW | CDRF_NOTIFYPOSTPAINT;
      break;
    case CDDS_ITEMPREPAINT:
      if (cd->dwItemSpec == TBCD_CHANNEL)
        *pResult = CDRF_NOTIFYPOSTPAINT;
      else if (cd->dwItemSpec == TBCD_TICS || cd->dwItemSpec == TBCD_THUMB)
        *pResult = CDRF_DODEFAULT;
      break;
    case CDDS_ITEMPOSTPAINT:
      if (cd->dwItemSpec == TBCD_CHANNEL) {
        DrawChannel(CDC::FromHandle(cd->hdc), cd->rc);
        *pResult = CDRF_SKIPDEFAULT;
      }
      break;
    default:
      break;
  }
}

void CZRMFC_SliderSelection::DrawChannel(CDC* dc, const RECT& channel) {
  const RECT inner = skin::Deflate(channel, 1, 1);
  // 3D frame: middle shade top and left, light shade bottom and right.
  skin::Draw3dRect(dc, inner, m_middle, m_light);
  if (!(GetStyle() & TBS_ENABLESELRANGE)) return;
  const int s = static_cast<int>(SendMessage(TBM_GETSELSTART));
  const int e = static_cast<int>(SendMessage(TBM_GETSELEND));
  const int rmin = GetRangeMin(), rmax = GetRangeMax();
  // An empty range would divide by zero below.
  if (rmax == rmin) return;
  CRect thumb;
  GetThumbRect(&thumb);
  // The thumb's centre stops half a thumb short of either channel end, so the selection is laid
  // out on that shorter span. A channel from 0 to 200 with a thumb 20 wide leaves u = 180;
  // selecting 25..75 out of 0..100 then fills x from 55 to 145.
  const int h = thumb.Width() / 2;
  const double fs = static_cast<double>(s - rmin) / (rmax - rmin);
  const double fe = static_cast<double>(e - rmin) / (rmax - rmin);
  const int u = (channel.right - channel.left) - 2 * h;
  const int x0 = channel.left + h + static_cast<int>(u * fs);
  const int x1 = channel.left + h + static_cast<int>(u * fe);
  if (x1 <= x0) return;
  CRect fill(x0, inner.top, x1, inner.bottom);
  dc->FillRect(&fill, &m_primaryBrush);
}
