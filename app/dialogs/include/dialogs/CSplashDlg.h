// The splash screen: a picture composed from "splash.xml" of the program folder (logo,
// title, message, frame) shown over a point for a number of seconds or until clicked.
#pragma once

#include <domkit/CGXML.h>
#include <imagebank/CGBitmap.h>
#include <mfcui/afxwin.h>

#include <string>

class CSplashDlg : public CDialog {
 public:
  explicit CSplashDlg(CWnd* parent = nullptr);
  ~CSplashDlg() override;

  // The folder that holds "splash.xml" (the program folder).
  void SetProgramFolder(const std::string& folder) { m_folder = folder; }
  // Creates the window from its template (modeless); composes the picture.
  BOOL Create(CWnd* parent = nullptr);
  BOOL OnInitDialog() override;
  // Centres the window on (x, y), shows it and starts its timer.
  void ShowCentred(int x, int y);
  bool LoadSplashFile(const std::string& path);
  void ComposeBitmap();

  int GetPictureWidth() const { return m_width; }
  int GetPictureHeight() const { return m_height; }
  // The display time the timer runs for, in seconds, once shown.
  int GetDisplayTime() const { return m_displayTime; }
  std::string GetTitleFace() const { return m_titleFace; }

 protected:
  // The tick count in milliseconds (a test may give its own clock).
  virtual DWORD Ticks() const;
  afx_msg void OnPaint();
  afx_msg void OnTimer(UINT_PTR id);
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  DECLARE_MESSAGE_MAP()

 private:
  bool OnBackground(XML::DOMNode*, std::string, std::string, std::string* attributes, void*);
  bool OnSize(XML::DOMNode*, std::string, std::string, std::string* attributes, void*);
  bool OnTitle(XML::DOMNode* node, std::string, std::string, std::string*, void*);
  bool OnMessage(XML::DOMNode* node, std::string, std::string, std::string*, void*);
  bool OnFont(XML::DOMNode*, std::string, std::string, std::string* attributes, void* target);
  bool OnText(XML::DOMNode*, std::string, std::string text, std::string*, void* target);
  bool OnTimerElement(XML::DOMNode*, std::string, std::string text, std::string*, void*);
  void DrawTextBlock(HDC dc, const std::string& text, const std::string& face, int size, COLORREF colour, int weight,
                     RECT rect, UINT flags);

  struct TextStyle {
    std::string text;
    std::string face = "Arial";
    int size = 10;
    COLORREF colour = 0;
  };
  std::string m_folder;
  CGBitmap m_picture;
  int m_width = 0, m_height = 0;
  COLORREF m_background = 0;
  TextStyle m_title, m_message;
  std::string m_titleFace;
  int m_displayTime = 2;
  UINT_PTR m_timer = 0;
  DWORD m_shownAt = 0, m_lastClick = 0;
  int m_logoWidth = 0, m_logoHeight = 0;
};
