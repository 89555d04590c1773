// Trackbars of the library: ZRMFC_SliderNoLinearCtrl maps its integer thumb position onto
// a float value through three linear pieces (70 % of the track for the low tenth of the
// values); CZRMFC_SliderSelection paints its channel in 3D shades of one colour and fills
// the selected range with it.
#pragma once

#include <mfcui/afxwin.h>

class ZRMFC_SliderNoLinearCtrl : public CSliderCtrl {
 public:
  ZRMFC_SliderNoLinearCtrl();
  void SetValueRange(float minimum, float maximum);
  void SetValue(float value);
  float GetValue();
  // The mapping over the current trackbar range.
  float PosToValue();
  float PosToValue(int position);
  int ValueToPos(float value);

 private:
  struct Pieces {
    int pmin, pmax, p70, p90;
    float v10, v50;
    float slope[3];
    float intercept[3];
  };
  Pieces Compute();
  float m_min;
  float m_max;
};

void DDX_SliderNoLinearCtrl(CDataExchange* pDX, int nIDC, float& value);
void DDX_SliderNoLinearCtrl(CDataExchange* pDX, int nIDC, int& value);

class CZRMFC_SliderSelection : public CSliderCtrl {
 public:
  CZRMFC_SliderSelection();
  explicit CZRMFC_SliderSelection(COLORREF primary);
  ~CZRMFC_SliderSelection() override;
  void SetPrimaryColor(COLORREF colour);
  COLORREF GetPrimaryColor() const { return m_primary; }
  COLORREF GetHiliteColor() const { return m_light; }
  COLORREF GetShadowColor() const { return m_shadow; }

 protected:
  afx_msg void OnReflectedCustomDraw(NMHDR* pNMHDR, LRESULT* pResult);
  DECLARE_MESSAGE_MAP()

 private:
  void DrawChannel(CDC* dc, const RECT& channel);
  COLORREF m_primary;
  COLORREF m_light;
  COLORREF m_shadow;
  COLORREF m_middle;
  COLORREF m_dark;
  CBrush m_primaryBrush;
  CBrush m_patternBrush;
  CBitmap m_patternBitmap;
};

// The luminance of colour moved by n on a 0..1000 scale (hue and saturation kept), when
// scale is true; by n on the 0..240 scale otherwise.
COLORREF ZRMFC_ColorAdjustLuma(COLORREF colour, int n, bool scale);
