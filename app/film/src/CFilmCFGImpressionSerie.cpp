// The series print dialog.
#include <film/CFilmCFGImpressionSerie.h>

#include <film/FilmIds.h>

#include "FilmSupport.h"

// Asks for one whole number, the step, in a modal dialog; the edit controller, the spin range and
// the final check all use the same two limits.
CFilmCFGImpressionSerie::CFilmCFGImpressionSerie(CWnd* parent) : ZRMFC_Dialog(IDD_SERIES_PRINT, parent) {}

CFilmCFGImpressionSerie::~CFilmCFGImpressionSerie() = default;

INT_PTR CFilmCFGImpressionSerie::DoModal() {
  kxfilm::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

BOOL CFilmCFGImpressionSerie::OnInitDialog() {
  // Runs the first data exchange, which attaches m_edit and m_spin to their windows, so it must
  // precede their use below.
  ZRMFC_Dialog::OnInitDialog();
  m_edit.SetEditControler(new CIntegerEditControler(kMinStep, kMaxStep));
  m_spin.SetRange32(kMinStep, kMaxStep);
  m_spin.SetBuddy(&m_edit);
  UpdateData(FALSE);
  return TRUE;
}

void CFilmCFGImpressionSerie::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SERIES_PRINT_STEP, m_edit);
  DDX_Control(pDX, IDC_SERIES_PRINT_SPIN, m_spin);
  DDX_Text(pDX, IDC_SERIES_PRINT_STEP, m_step);
  DDV_MinMaxInt(pDX, m_step, kMinStep, kMaxStep);
}
