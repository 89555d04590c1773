// The child window of an image window that shows the numeric results of the image's
// cardiac analysis: stenosis percentages, lengths, diameters and areas of a QCA, or the
// volumes, ejection fraction and patient data of a ventriculography. It builds the
// lines into the image's CTextResult and shows them through a rendering pipeline with the
// image's text-result element. The parent window provides the image through
// ICardioResultHost.
#pragma once

#include <presentation/CardioResultHost.h>

#include <imagebank/CGBitmap.h>
#include <mfc/CDC.h>
#include <mfcui/CWnd.h>
#include <widgetkit/ZRMFC_GAFactory.h>

#include <memory>
#include <string>

class RPL_Pipeline;

class CGTextWnd : public CWnd {
 public:
  // Sent or posted by the image window to have the texts updated (parameters ignored).
  static constexpr UINT kRedrawMessage = WM_USER + 343;

  // The labels of the result lines, translated when the window is made.
  struct Labels {
    std::string globalContraction, endSystolicVolume, endDiastolicVolume, indexedEndSystolicVolume,
        indexedEndDiastolicVolume, ejectionFraction, information, size, weight, bodySurface, minimalDiameter,
        densitometricAreaStenosis, circularAreaStenosis, referenceDiameter, diameterStenosis, sectionLength,
        densitometricMinimalArea, circularMinimalArea, densitometricReferenceArea, circularReferenceArea;
  };

  CGTextWnd();
  ~CGTextWnd() override;

  // Records the parent as the owning image window (and its ICardioResultHost, when it
  // implements it), then creates the window.
  BOOL Create(LPCSTR className, LPCSTR windowName, DWORD style, const RECT& rect, CWnd* parent, UINT id,
              CCreateContext* context = nullptr) override;
  void SetHost(ICardioResultHost* host) { m_host = host; }
  CWnd* GetOwnerWindow() const { return m_owner; }

  // Border lines drawn by the background: 20 top and right, 6 right only, 16 top and a
  // black right line; others none.
  void SetBorderStyle(int style) { m_borderStyle = style; }
  int GetBorderStyle() const { return m_borderStyle; }
  const Labels& GetLabels() const { return m_labels; }

  // Width in pixels of the cell's widest sample result line in the cell's text font;
  // 0 without a cell.
  int GetTextWidth();
  // Builds the lines of the image into its CTextResult and its text-result element and
  // draws them into the window's bitmap.
  void UpdateContents();
  // The result lines of a ventriculography or of a QCA into the image's CTextResult (and
  // into its text-result element); false when they cannot be built.
  bool BuildVGLines(ICardioResultImage& image);
  bool BuildQCALines(ICardioResultImage& image);

  CGBitmap& GetBitmap() { return m_bitmap; }
  RPL_Pipeline* GetPipeline() const { return m_pipeline.get(); }

 protected:
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnPaint();
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg LRESULT OnRedraw(WPARAM wParam, LPARAM lParam);
  DECLARE_MESSAGE_MAP()

 private:
  ICardioResultImage* Image() const;
  void BuildPipeline();
  // Gives the image's text-result element a copy of the lines; false when the manager
  // exists but holds no such element.
  bool PublishLines(ICardioResultImage& image);

  CWnd* m_owner = nullptr;
  ICardioResultHost* m_host = nullptr;
  CGBitmap m_bitmap;
  CDC m_bitmapDC;
  std::unique_ptr<RPL_Pipeline> m_pipeline;
  ZRMFC_GAFactory m_factory;
  int m_borderStyle = 20;
  Labels m_labels;
};
