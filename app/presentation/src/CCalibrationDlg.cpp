// The calibration dialog: presets and inputs, the result in millimetres per pixel, the
// checks of the inputs and of OK.
#include <presentation/CCalibrationDlg.h>

#include <presentation/CalibrationIds.h>

#include "ModuleResources.h"

#include <imagebank/DicomTextHelpers.h>
#include <mfc/ModuleState.h>
#include <win32/cnumbers.h>
#include <win32/messagebox.h>

#include <libintl.h>

namespace {

// Turns a length measured in pixels into millimetres per pixel, using a known size the user
// enters. A change in either edit goes through CheckInput, which reads the controls, runs
// ComputeResult and marks the matching preset; a preset button fills in the size text and runs
// ComputeResult directly. The mode decides which input counts: the catheter size at 37, the length
// at 38 and 39. While the shared guard m_bChecking is set, change notices caused by the dialog's
// own writes to the edits are ignored.
struct Preset {
  int id;
  const char* text;
  float value;
};
const Preset kPresets[] = {{IDC_CAL_PRESET_4, "4.0", 4.0f},   {IDC_CAL_PRESET_5, "5.0", 5.0f},
                           {IDC_CAL_PRESET_5_2, "5.2", 5.2f}, {IDC_CAL_PRESET_5_5, "5.5", 5.5f},
                           {IDC_CAL_PRESET_6, "6.0", 6.0f},   {IDC_CAL_PRESET_6_5, "6.5", 6.5f},
                           {IDC_CAL_PRESET_7, "7.0", 7.0f}};

std::string Tr(const char* text) { return dgettext("KoltOXU", text); }

}  // namespace

BEGIN_MESSAGE_MAP(CCalibrationDlg, ZRMFC_Dialog)
ON_COMMAND_RANGE(IDC_CAL_PRESET_5, IDC_CAL_PRESET_7, OnPreset)
ON_COMMAND_RANGE(IDC_CAL_PRESET_4, IDC_CAL_PRESET_4, OnPreset)
ON_COMMAND_RANGE(IDC_CAL_PRESET_5_2, IDC_CAL_PRESET_5_2, OnPreset)
ON_EN_CHANGE(IDC_CAL_CATHETER_SIZE, OnChangeCatheterSize)
ON_EN_CHANGE(IDC_CAL_LENGTH, OnChangeLength)
ON_BN_CLICKED(IDC_CAL_APPLY_ALL, OnApplyAll)
ON_BN_CLICKED(IDC_CAL_APPLY_PREVIOUS, OnApplyPrevious)
END_MESSAGE_MAP()

CCalibrationDlg::CCalibrationDlg(CWnd* parent) : ZRMFC_Dialog(IDD_CALIBRATION, parent) {}

CCalibrationDlg::~CCalibrationDlg() = default;

void CCalibrationDlg::SetMeasuredSize(float pixels) {
  m_fMeasuredSize = pixels;
  m_strCatheterSize = "0.0";
  m_fCatheterSize = 0.0f;
  m_fLength = 0.0f;
  m_fResult = 0.0f;
}

// Leaves the measured size alone: OnInitDialog runs this, and ComputeResult still has to divide by
// that size.
void CCalibrationDlg::ResetValues() {
  m_strCatheterSize = "0.0";
  m_fCatheterSize = 0.0f;
  m_fLength = 0.0f;
  m_fResult = 0.0f;
}

INT_PTR CCalibrationDlg::DoModal() {
  ModuleResources resources;
  return ZRMFC_Dialog::DoModal();
}

void CCalibrationDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Check(pDX, IDC_CAL_APPLY_ALL, m_nApplyToAll);
  DDX_Text(pDX, IDC_CAL_RESULT, m_fResult);
  DDX_Text(pDX, IDC_CAL_CATHETER_SIZE, m_strCatheterSize);
  DDX_Text(pDX, IDC_CAL_LENGTH, m_strLength);
}

BOOL CCalibrationDlg::OnInitDialog() {
  m_bChecking = true;  // the first exchange fills the edits: no check of those changes
  ZRMFC_Dialog::OnInitDialog();
  ResetValues();
  EnableControls();
  m_strIncorrectValue = Tr("Incorrect value");
  m_strEnterNumber = Tr("Please enter a number");
  if (CWnd* label = GetDlgItem(IDC_CAL_LENGTH_LABEL))
    label->SetWindowText((m_nMode == 38 ? Tr("Diameter") : Tr("Length")).c_str());
  if (CWnd* presets = GetDlgItem(IDC_CAL_PRESETS_GROUP)) presets->ShowWindow(SW_HIDE);
  UpdateData(FALSE);
  m_bChecking = false;
  return TRUE;
}

void CCalibrationDlg::EnableControls() {
  const bool catheter = m_nMode == 37;
  const bool length = m_nMode == 38 || m_nMode == 39;
  for (const Preset& p : kPresets)
    if (CWnd* w = GetDlgItem(p.id)) w->EnableWindow(catheter);
  if (CWnd* w = GetDlgItem(IDC_CAL_CATHETER_SIZE)) w->EnableWindow(catheter);
  if (CWnd* w = GetDlgItem(IDC_CAL_LENGTH)) w->EnableWindow(length);
  if (CWnd* w = GetDlgItem(IDC_CAL_APPLY_PREVIOUS)) w->EnableWindow(m_fPreviousResult > 0.0f);
}

// For a catheter, 6 French over 40 pixels gives 0.15, then 0.05 mm per pixel. For a length, 50 mm
// over 200 pixels gives 0.25. Other modes leave the result and the controls unchanged.
void CCalibrationDlg::ComputeResult() {
  if (m_nMode == 37) {
    m_fCatheterSize = static_cast<float>(KxAtofC(m_strCatheterSize.GetString()));
    const float perPixel = m_fCatheterSize / m_fMeasuredSize;
    m_fResult = perPixel / 3.0f;  // one French is a third of a millimetre
  } else if (m_nMode == 38 || m_nMode == 39) {
    m_fLength = static_cast<float>(KxAtofC(m_strLength.GetString()));
    m_fResult = m_fLength / m_fMeasuredSize;
  } else {
    return;
  }
  // Writing the edits raises their change notices. The former guard value is put back rather than
  // false, because CheckInput calls this with the guard already set.
  const bool was = m_bChecking;
  m_bChecking = true;
  UpdateData(FALSE);
  m_bChecking = was;
}

void CCalibrationDlg::OnPreset(UINT id) {
  for (const Preset& p : kPresets)
    if (static_cast<int>(id) == p.id) {
      // Reads the other controls first, so that the write-back in ComputeResult does not undo a
      // tick of the apply-to-all box.
      UpdateData(TRUE);
      m_strCatheterSize = p.text;
      ComputeResult();
      return;
    }
}

void CCalibrationDlg::MarkPreset() {
  for (const Preset& p : kPresets) CheckDlgButton(p.id, BST_UNCHECKED);
  // Exact comparison: a typed 5.20 marks the 5.2 preset, while 5.21 leaves all of them unmarked.
  for (const Preset& p : kPresets)
    if (m_fCatheterSize == p.value) CheckDlgButton(p.id, BST_CHECKED);
}

void CCalibrationDlg::CheckInput(CString& field, bool emptyAllowed) {
  if (m_bChecking || m_fMeasuredSize <= 0.0f) return;
  m_bChecking = true;
  // UpdateData overwrites the field with the typed text, so the last accepted text is saved here
  // and put back when the input is refused.
  const CString kept = field;
  UpdateData(TRUE);
  if ((emptyAllowed && field.IsEmpty()) || IsANumber(field)) {
    ComputeResult();
    MarkPreset();
  } else {
    ::MessageBoxA(GetSafeHwnd(), m_strEnterNumber.c_str(), "KOLT OXU", MB_OK);
    field = kept;
    UpdateData(FALSE);
  }
  m_bChecking = false;
}

void CCalibrationDlg::OnChangeCatheterSize() { CheckInput(m_strCatheterSize, false); }

void CCalibrationDlg::OnChangeLength() { CheckInput(m_strLength, true); }

// Reads the box at each click, since OnApplyPrevious closes the dialog without reading the
// controls.
void CCalibrationDlg::OnApplyAll() { UpdateData(TRUE); }

void CCalibrationDlg::OnApplyPrevious() {
  m_fResult = m_fPreviousResult;
  m_bChecking = true;
  UpdateData(FALSE);
  m_bChecking = false;
  // Closes without passing through OnOK, whose test would refuse a dialog with no size or length
  // entered.
  EndDialog(IDOK);
}

void CCalibrationDlg::OnOK() {
  // Tests the numbers of the last ComputeResult, not the edit texts; with both at zero the dialog
  // stays open.
  if (m_fCatheterSize != 0.0f || m_fLength != 0.0f) {
    m_bChecking = true;
    ZRMFC_Dialog::OnOK();
    m_bChecking = false;
    return;
  }
  ::MessageBoxA(GetSafeHwnd(), m_strIncorrectValue.c_str(), "KOLT OXU", MB_OK);
}
