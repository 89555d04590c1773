// The calibration dialog: the user gives the real size of an object measured in pixels
// (a catheter in French units, a sphere's diameter or a distance in millimetres) and the
// dialog computes the pixel size in millimetres per pixel.
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>

#include <string>

class CCalibrationDlg : public ZRMFC_Dialog {
 public:
  explicit CCalibrationDlg(CWnd* parent = nullptr);
  ~CCalibrationDlg() override;

  // 37 catheter, 38 sphere, 39 distance; any other value disables the inputs.
  void SetCalibrationMode(int mode) { m_nMode = mode; }
  // The measured size in pixels; resets the inputs.
  void SetMeasuredSize(float pixels);
  void SetPreviousResult(float result) { m_fPreviousResult = result; }
  float GetResult() const { return m_fResult; }
  bool GetApplyToAll() const { return m_nApplyToAll != 0; }

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  void OnOK() override;

  void ResetValues();
  void EnableControls();
  void ComputeResult();

  // Exchanged with the controls.
  int m_nApplyToAll = 0;
  float m_fResult = 0.0f;
  CString m_strCatheterSize;
  CString m_strLength;

 protected:
  afx_msg void OnPreset(UINT id);
  afx_msg void OnChangeCatheterSize();
  afx_msg void OnChangeLength();
  afx_msg void OnApplyAll();
  afx_msg void OnApplyPrevious();
  DECLARE_MESSAGE_MAP()

 private:
  void CheckInput(CString& field, bool emptyAllowed);
  void MarkPreset();

  float m_fPreviousResult = -1.0f;
  int m_nMode = 0;
  float m_fCatheterSize = 0.0f;
  float m_fLength = 0.0f;
  float m_fMeasuredSize = 0.0f;
  std::string m_strIncorrectValue;
  std::string m_strEnterNumber;
  bool m_bChecking = false;  // the checks' own text changes are not checked again
};
