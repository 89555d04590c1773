// "Series Print": the image sampling step of a series sent to the film composer (every
// N-th image), 1 to 32767.
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_Edit.h>

class CFilmCFGImpressionSerie : public ZRMFC_Dialog {
 public:
  static constexpr int kMinStep = 1;
  static constexpr int kMaxStep = 32767;

  explicit CFilmCFGImpressionSerie(CWnd* parent = nullptr);
  ~CFilmCFGImpressionSerie() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  int m_step = 1;

 private:
  ZRMFC_Edit m_edit;
  CSpinButtonCtrl m_spin;
};
