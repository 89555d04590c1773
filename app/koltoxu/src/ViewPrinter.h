// The main view's printing: the preferences' last printer (made the program's printer when
// the view is made, stored again when the print dialog names one) and the print run, which
// lays the view's cells out on the page less its right 154 pixels, draws each cell's image
// anew for its page rectangle on a black ground, and puts the screen's layout back at the
// end. The view keeps the cells and its layout rectangle; this object borrows the rectangle
// for the page. User-interface thread only.
#pragma once

#include <win32/types.h>

#include <string>
#include <vector>

class CDC;
class CPrintInfo;
class CVARNViewerView;

class ViewPrinter {
 public:
  explicit ViewPrinter(CVARNViewerView& view) : m_view(view) {}

  static std::string GetLastPrinter();
  static void SaveLastPrinter(const std::string& name);
  // The preferences' last printer made the program's printer (when it exists).
  void SelectLastPrinter();
  // After the print dialog: a printer chosen by name is remembered.
  void RememberPrinter(const CPrintInfo& info);
  void Begin(CDC* pDC);
  void Print(CDC* pDC);
  void End();
  // The cells' rectangles on the page being printed (empty when not printing).
  std::vector<RECT> GetCaseRects() const;

 private:
  CVARNViewerView& m_view;
  bool m_printing = false;
  RECT m_screenLayout{};
};
