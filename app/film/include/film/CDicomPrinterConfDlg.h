// "Configuration" of a DICOM film printer in the film composer: the film orientation,
// portrait (0) or landscape (1).
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>

class CDicomPrinterConfDlg : public ZRMFC_Dialog {
 public:
  explicit CDicomPrinterConfDlg(CWnd* parent = nullptr);
  ~CDicomPrinterConfDlg() override;

  INT_PTR DoModal() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_orientation = 0;
};
