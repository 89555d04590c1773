// What the windowed toolbar controls share: finding their toolbar, the colour fallbacks
// and narrow window texts.
#pragma once

#include <widgetkit/ZRMFC_CVarnToolBar.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>
#include <widgetkit/ZRMFC_ControlBase.h>

#include <mfcui/afxwin.h>

#include <cstdint>
#include <vector>

#include <string>

class RPL_Pipeline;
class RPL_GE;

namespace zrmfc_wnd {

// The toolbar a window handle belongs to, or null.
inline ZRMFC_CVarnToolBar* ToolbarFromHandle(HWND hWnd) {
  return hWnd ? dynamic_cast<ZRMFC_CVarnToolBar*>(CWnd::FromHandlePermanent(hWnd)) : nullptr;
}
// The toolbar that is the control window's parent, or null.
inline ZRMFC_CVarnToolBar* ParentToolbar(const CWnd* control) {
  return control && control->m_hWnd ? ToolbarFromHandle(::GetParent(control->m_hWnd)) : nullptr;
}

inline COLORREF ButtonFace() { return static_cast<COLORREF>(::GetSysColor(COLOR_BTNFACE)); }

// Own colour, else the container's background, else the button face.
inline COLORREF Background(bool has, COLORREF own, const ZRMFC_ControlBase& control) {
  if (has) return own;
  if (control.o_GetParent()) return control.o_GetParent()->o_GetBgColor();
  return ButtonFace();
}
// Own colour, else the parent toolbar's text colour, else the button face.
inline COLORREF TextColour(bool has, COLORREF own, const CWnd* control) {
  if (has) return own;
  if (ZRMFC_CVarnToolBar* toolbar = ParentToolbar(control)) return toolbar->o_GetColorText();
  return ButtonFace();
}

// Moves an existing window to rect (toolbar client coordinates) and repaints it.
inline void MoveTo(CWnd* window, const RECT& rect) {
  if (window->m_hWnd) window->MoveWindow(&rect, TRUE);
}

inline int RectWidth(const RECT& r) { return r.right - r.left; }
inline int RectHeight(const RECT& r) { return r.bottom - r.top; }

// A font of cell height size (negative LOGFONT height) and that face.
inline bool MakeFont(CFont& font, int size, const std::string& face) {
  font.DeleteObject();
  return font.CreateFont(-size, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS,
                         CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, DEFAULT_PITCH, face.c_str()) != FALSE;
}

// The ToolTip element of a language entry: its text, and its "FontName" (when not empty)
// and "FontSize" attributes.
// Renders a pipeline ending in a blit stage at (width, height) and draws its output on dc.
void ZRMFC_RenderToDC(RPL_Pipeline& pipeline, RPL_GE* ge, CDC* dc, int width, int height);
// The same render's pixels (width x height, 32 bits, rows bottom-up as a DIB holds them),
// and their drawing on dc.
std::vector<uint32_t> ZRMFC_RenderPixels(RPL_Pipeline& pipeline, RPL_GE* ge, int width, int height);
void ZRMFC_DrawPixels(CDC* dc, const std::vector<uint32_t>& pixels, int width, int height);

void ReadTooltip(XML::DOMNode* entry, std::wstring& text, std::string& fontName, int& fontSize);

}  // namespace zrmfc_wnd
