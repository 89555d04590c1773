// The film orientation dialog of a DICOM film printer.
#include <film/CDicomPrinterConfDlg.h>

#include <film/FilmIds.h>

#include "FilmSupport.h"

// Asks for the film orientation in a modal dialog: the resource guard spans the whole modal run,
// and the data exchange carries the chosen radio button's zero-based position in m_orientation.
CDicomPrinterConfDlg::CDicomPrinterConfDlg(CWnd* parent) : ZRMFC_Dialog(IDD_DICOM_PRINTER_CONF, parent) {}

CDicomPrinterConfDlg::~CDicomPrinterConfDlg() = default;

INT_PTR CDicomPrinterConfDlg::DoModal() {
  kxfilm::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

void CDicomPrinterConfDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Radio(pDX, IDC_CONF_PORTRAIT, m_orientation);
}
