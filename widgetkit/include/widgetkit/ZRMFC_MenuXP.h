// ZRMFC_MenuXP: the owner-drawn popup menu of the system. Every entry is an item object of
// the ZRMFC_MenuXPItem family that the menu owns and passes as the entry's item data; the
// menu measures and paints them in the application colours, with an icon column, check
// marks, accelerator texts aligned right, and button images of the button library.
#pragma once

#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <widgetkit/ZRMFC_ButtonStage.h>

#include <foundation/GFont.h>
#include <mfcui/afxwin.h>

#include <memory>
#include <string>
#include <vector>

class RC_ButtonDesc;

enum MENUSTYLE { STYLE_OFFICE = 0, STYLE_STARTMENU = 1, STYLE_XP = 2 };

class ZRMFC_MenuXPItem : public CObject {
 public:
  static constexpr uint32_t kMarker = 0x0505A0A0;
  ZRMFC_MenuXPItem();
  ~ZRMFC_MenuXPItem() override;
  bool IsMyData() const { return m_marker == kMarker; }
  // Both image ids set: the item shows a button image instead of an icon.
  bool IconVarn() const { return m_smallImageId != 0 && m_bigImageId != 0; }
  // Brings the button stage to the state and colour (the images are set up once).
  void CreatePipeline(COLORREF colour, BOOL selected, BOOL grayed, BOOL checked, int buttonSize, const FWK::GFont& font);
  // Paints the stage's picture stretched into rect, and the caption over it.
  void Render(const RECT& rect, CDC* dc);

  uint32_t m_marker;
  bool m_separator;
  bool m_iconOnly;
  std::string m_text;
  int m_subMenuMark;
  COLORREF m_colour;
  HICON m_icon;
  int m_iconSize;
  std::string m_caption;
  int m_smallImageId;
  int m_bigImageId;
  bool m_stageReady;
  FWK::GFont m_font;
  std::unique_ptr<ZRMFC_ButtonStage> m_stage;
  ZRMFC_ButtonRcManager m_images;
};

class ZRMFC_MenuXPText : public ZRMFC_MenuXPItem {
 public:
  explicit ZRMFC_MenuXPText(const std::string& text = "");
};
class ZRMFC_MenuXPSeparator : public ZRMFC_MenuXPItem {
 public:
  ZRMFC_MenuXPSeparator();
};

// The text of an accelerator: "Ctrl+", "Shift+", "Alt+" and the key's name.
class CBCGKeyHelper {
 public:
  explicit CBCGKeyHelper(const ACCEL* accel) : m_accel(accel) {}
  std::string Format() const;

 private:
  const ACCEL* m_accel;
};

class ZRMFC_MenuXP : public CMenu {
 public:
  ZRMFC_MenuXP();
  ~ZRMFC_MenuXP() override;

  ZRMFC_MenuXP* CreateSubMenu();
  BOOL AppendMenuString(UINT flags, UINT id, const std::string& text, int smallId = 0, int bigId = 0,
                        const ACCEL* accel = nullptr);
  BOOL AppendMenuString(UINT flags, UINT id, COLORREF colour, const std::string& text, int smallId = 0,
                        int bigId = 0, const ACCEL* accel = nullptr);
  BOOL AppendMenuHiconString(UINT flags, UINT id, COLORREF colour, const std::string& text, HICON icon,
                             const ACCEL* accel = nullptr);
  BOOL AppendButton(UINT flags, const RC_ButtonDesc& button, const ACCEL* accel = nullptr);
  BOOL AppendSeparator();
  BOOL AppendPopup(UINT flags, ZRMFC_MenuXP* subMenu, const std::string& text);

  void SetMenuFont(const FWK::GFont& font);
  void SetSelectedBarColor(COLORREF c) { m_selectedBar = c; }
  void SetTextColor(COLORREF c) { m_textColour = c; }
  void SetSelectedTextColor(COLORREF c) { m_selectedText = c; }
  void SetDisabledTextColor(COLORREF c) { m_disabledText = c; }
  void SetSideBarStartColor(COLORREF c) { m_sideStart = c; }
  void SetSideBarEndColor(COLORREF c) { m_sideEnd = c; }
  void SetIconAreaColor(COLORREF c) { m_iconArea = c; }
  void SetMenuStyle(MENUSTYLE style) { m_style = style; }
  void SetVarnButtonSize(int size) { m_buttonSize = size; }
  int GetVarnButtonSize() const { return m_buttonSize; }
  void SetMenuBar(bool on) { m_menuBar = on; }
  void SetBackBitmap(HBITMAP bitmap);
  void Clear();
  ZRMFC_MenuXP* FindSubMenuFromID(UINT id);

  static bool ManageMButtonDown(POINT screenPoint, CWnd* window);
  static LRESULT OnMenuChar(UINT nChar, UINT nFlags, CMenu* pMenu);
  static HBITMAP CreateGradientBMP(HDC dc, COLORREF a, COLORREF b, int width, int height, int type, int steps);

  void DrawItem(LPDRAWITEMSTRUCT lpDrawItemStruct) override;
  void MeasureItem(LPMEASUREITEMSTRUCT lpMeasureItemStruct) override;

  virtual void OnDraw(CDC* dc);
  virtual void DrawBackGround(CDC* dc, RECT rect, BOOL selected, BOOL grayed, COLORREF colour);
  virtual void DrawBackGround(CDC* dc, RECT rect, BOOL selected, BOOL grayed);
  virtual void DrawButton(CDC* dc, RECT rect, BOOL selected, BOOL grayed, BOOL checked, COLORREF colour);
  virtual void DrawIcon(CDC* dc, RECT rect, HICON icon, BOOL selected, BOOL grayed, BOOL checked);
  virtual void DrawSubMenuIcon(CDC* dc, RECT rect);
  virtual void DrawSideBar(CDC* dc, RECT rect, HICON icon, const std::string& title);
  virtual void DrawTextA(CDC* dc, RECT rect, const std::string& text, BOOL selected, BOOL grayed, BOOL bold);
  virtual void DrawCheckMark(CDC* dc, RECT rect, BOOL selected);
  virtual void DrawMenuText(CDC& dc, RECT rect, const std::string& text, COLORREF colour);
  virtual void DrawIconArea(CDC* dc, RECT rect, BOOL selected, BOOL grayed, BOOL checked);

  static void FillRect(CDC* dc, const RECT& rect, COLORREF colour);
  static void DrawEmbossed(CDC* dc, HICON icon, const RECT& rect, BOOL colour, BOOL shadow);

 private:
  BOOL AppendItem(UINT flags, UINT_PTR id, ZRMFC_MenuXPItem* item);
  void InitializeColors();

  FWK::GFont m_fontDesc;
  bool m_hasFontDesc;
  CFont m_font;
  COLORREF m_selectedBar;
  COLORREF m_textColour;
  COLORREF m_selectedText;
  COLORREF m_disabledText;
  COLORREF m_sideStart;
  COLORREF m_sideEnd;
  COLORREF m_iconArea;
  HBITMAP m_backBitmap;
  HDC m_backDC;
  HGDIOBJ m_backOld;
  MENUSTYLE m_style;
  int m_buttonSize;
  bool m_menuBar;
  std::vector<ZRMFC_MenuXPItem*> m_items;
  std::vector<ZRMFC_MenuXP*> m_subMenus;
  ZRMFC_ButtonRcManager m_images;
};
