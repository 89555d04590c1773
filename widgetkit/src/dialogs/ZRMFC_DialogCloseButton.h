// The close button of a skinned dialog's own title bar: an owner-drawn button showing a
// button-library image (small or big type by its size) over a background colour.
#pragma once

#include <widgetkit/ZRMFC_ButtonRcManager.h>

#include <mfcui/afxwin.h>

class ZRMFC_DialogCloseButton : public CButton {
 public:
  ZRMFC_DialogCloseButton();
  ~ZRMFC_DialogCloseButton() override;
  void o_SetBkColor(COLORREF colour) { m_bk = colour; }
  void SetImages(int smallId, int bigId);
  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;

 private:
  ZRMFC_ButtonRcManager m_images;
  COLORREF m_bk;
};
