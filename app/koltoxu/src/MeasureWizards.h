// The main view's measuring dialogs: the gonometry wizard on the active image (made on
// first use, brought forward while under way, told when the elements change) and the
// calibration dialog on what the calibration mode measured, with the pixel size it gave
// last for the whole program. User-interface thread only.
#pragma once

#include <memory>

class CCalibrationDlg;
class CGonometryDlg;
class CVARNViewerView;

class MeasureWizards {
 public:
  explicit MeasureWizards(CVARNViewerView& view);
  ~MeasureWizards();
  MeasureWizards(const MeasureWizards&) = delete;
  MeasureWizards& operator=(const MeasureWizards&) = delete;

  void OnGonometry();
  // Tells an open gonometry wizard that the elements changed.
  void NotifyGonometryWizard();
  void OnValidateCalibration();
  bool RunCalibrationDialog(float value);
  CGonometryDlg* GetGonometryDlg() const { return m_pGonometryDlg.get(); }
  CCalibrationDlg* GetCalibrationDlg() const { return m_pCalibrationDlg.get(); }
  static float GetLastCalibration() { return s_fLastCalibration; }

 private:
  class CGonometryLink;
  CVARNViewerView& m_view;
  std::shared_ptr<CGonometryLink> m_pGonometryLink;
  std::shared_ptr<CGonometryDlg> m_pGonometryDlg;
  // The calibration dialog and the pixel size it gave last (for the whole program).
  std::shared_ptr<CCalibrationDlg> m_pCalibrationDlg;
  static float s_fLastCalibration;
};
