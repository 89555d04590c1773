// The movie export dialog: writes the images of the active view's series (one frame each)
// or the frames of its current multi-frame image as an AVI movie through clipwriter. A
// slider with a selection chooses the first and last image or frame. Modeless, made once by
// the main frame and shown or hidden by the view's movie export command.
#pragma once

#include <koltoxu/MainFrm.h>

#include <mfcui/Controls.h>
#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_Slider.h>

#include <memory>
#include <string>

namespace namespaceVARNGestionMpeg {
class VARNGestionMpegGlobal;
}
class CVARNViewerView;
class CViewerImage;
class CVARNSerie;

inline constexpr UINT IDD_AVI_EXPORT = 1939;
inline constexpr UINT IDC_AVI_SLIDER = 16085;
inline constexpr UINT IDC_AVI_BEGINNING = 16086;
inline constexpr UINT IDC_AVI_END = 16087;
inline constexpr UINT IDC_AVI_EXPORT = 16088;
inline constexpr UINT IDC_AVI_STATUS = 16089;
inline constexpr UINT IDC_AVI_POSITION = 16090;
inline constexpr UINT IDC_AVI_PROGRESS = 16092;
// Posted to the dialog once the output file was chosen: runs the export.
inline constexpr UINT UM_AVI_EXPORT_RUN = 0x0400 + 353;

class CDialogExportAvi : public ZRMFC_Dialog, public IAviExportDialog {
 public:
  explicit CDialogExportAvi(CMainFrame* parent);
  ~CDialogExportAvi() override;

  // IAviExportDialog
  bool IsVisible() const override;
  void Show() override;
  void Hide() override;
  void ApplyCineRange() override;
  bool SetSliderRange(int first, int last) override;
  bool SetSliderPosition(int position) override;

  // The output file of the next export (what the save dialog gave).
  void SetOutputPath(const std::string& path) { m_path = path; }
  // The file name proposed for a current image (documents folder, patient name, ".avi").
  static std::string ProposedFileName(CViewerImage* image);
  // The failure text of an export error number.
  static std::string FailureReason(int number);
  // The selection as the slider holds it (first, last).
  void GetSelection(int& first, int& last) const;

 protected:
  BOOL OnInitDialog() override;
  void OnOK() override;
  void OnCancel() override;
  afx_msg void OnHScroll(UINT code, UINT position, CScrollBar* bar);
  afx_msg void OnBeginning();
  afx_msg void OnEnd();
  afx_msg void OnExport();
  afx_msg LRESULT OnRunExport(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  CVARNViewerView* ActiveView() const;
  CViewerImage* CurrentImage() const;
  static bool IsMultiFrame(CViewerImage* image);
  void RefreshPositionText();
  void StoreSelection(int first, int last);
  void SetStatus(const std::string& text);
  void RefreshSeriesCounters();
  static void Progress(void* context);

  CMainFrame* m_frame;
  CZRMFC_SliderSelection m_slider;
  CProgressCtrl m_progress;
  std::string m_path;
  int m_frameCount = 0;
  namespaceVARNGestionMpeg::VARNGestionMpegGlobal* m_export = nullptr;  // while an export runs
  std::string m_texts[6];  // the translated texts of the export's outcomes
};

// The frame's maker of the dialog (the default one).
std::unique_ptr<IAviExportDialog> MakeAviExportDialog(CMainFrame* parent);
