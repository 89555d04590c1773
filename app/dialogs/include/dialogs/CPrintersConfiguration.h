// The DICOM printers: the list (Add, Set, Clone, Delete, the print log switch) and the
// editor of one printer (network address and AE titles, film, depth, zoom percentages,
// layouts and advanced print parameters). Everything is stored when the editor ends with
// OK (a new zoom percentage when it is added).
#pragma once

#include <filmprint/DPtRecords.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

// Asks for one value.
class CSimpleInputDlg : public ZRMFC_Dialog {
 public:
  CSimpleInputDlg(const std::string& prompt, CWnd* parent = nullptr);
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  CString m_value;

 private:
  std::string m_prompt;
};

class CPrintersConfigurationDlg : public ZRMFC_Dialog {
 public:
  explicit CPrintersConfigurationDlg(CWnd* parent = nullptr);
  ~CPrintersConfigurationDlg() override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Filled by the caller before DoModal, read after IDOK.
  DPt::CPrinterParams m_printer;
  DPt::CFilmDesc m_film;
  std::list<int> m_zooms;
  std::list<std::pair<int, int>> m_formats;  // (columns, rows)

  // The film sizes offered, in order, and the layout boxes (id, columns, rows).
  static const char* const kFilmSizes[12];
  struct Layout {
    int id, columns, rows;
  };
  static const Layout kLayouts[17];

 protected:
  void OnOK() override;
  afx_msg void OnSelectAllZooms();
  afx_msg void OnAddZoom();
  afx_msg void OnSelectAllLayouts();
  afx_msg void OnLandscape() { EnableDependents(); }
  afx_msg void OnAdvanced() { EnableDependents(); }
  DECLARE_MESSAGE_MAP()

 private:
  void EnableDependents();
  void FillZooms(const std::list<int>& ticked);
  std::list<int> TickedZooms() const;
  CListBox m_zoomList;
  CComboBox m_filmSize, m_bits, m_filmType, m_border, m_session, m_lut;
  CString m_description, m_host, m_localAe, m_remoteAe;
  UINT m_port = 0, m_width = 0, m_height = 0, m_landscapeWidth = 0, m_landscapeHeight = 0, m_dpi = 0;
  UINT m_illumination = 0, m_ambient = 0, m_copies = 1;
  double m_minDensity = 0.2, m_maxDensity = 3.2;
  int m_landscape = 0, m_advanced = 0, m_requestedSize = 0;
};

class CPrintersConfiguration : public ZRMFC_Dialog {
 public:
  explicit CPrintersConfiguration(CWnd* parent = nullptr);
  ~CPrintersConfiguration() override;
  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // One list row's printer as stored.
  struct Record {
    DPt::CPrinterParams printer;
    DPt::CFilmDesc film;
    std::list<int> zooms;
    std::list<std::pair<int, int>> formats;
  };
  // Runs the editor on a record; IDOK or IDCANCEL (tests replace it).
  std::function<INT_PTR(CPrintersConfigurationDlg& editor)> m_runEditor;

 protected:
  afx_msg void OnAdd();
  afx_msg void OnSet();
  afx_msg void OnClone();
  afx_msg void OnDelete();
  afx_msg void OnLog();
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnDoubleClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadList();
  void ShowRows();
  void EnableRowButtons(bool on);
  int Selected() const;
  // Runs the editor until its description is unique among the rows (except `except`);
  // false when it is cancelled.
  bool Edit(Record& record, int except);
  void Store(Record& record, bool update);
  CListCtrl m_list;
  std::vector<std::unique_ptr<Record>> m_records;
  int m_sortColumn = 0;
  bool m_ascending = true;
  int m_log = 0;
};
