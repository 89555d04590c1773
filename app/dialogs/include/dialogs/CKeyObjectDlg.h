// The title, author and description of a key object selection document: the title is one
// of eleven coded concepts of the "DCM" coding scheme, offered in a drop list.
#pragma once

#include <imagebank/KeyObjectTitles.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <cstdint>
#include <string>

class CKeyObjectDlg : public ZRMFC_Dialog {
 public:
  // The rows of the image library's title table (kKeyObjectTitles).
  static constexpr int kTitleCount = kKeyObjectTitleCount;

  // One row of the title table.
  struct Title {
    std::string index, designator, value, meaning;
  };

  explicit CKeyObjectDlg(CWnd* parent = nullptr);
  ~CKeyObjectDlg() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The coding scheme designator, code value and code meaning (in the interface language)
  // of a row; an index outside the table stands for row 0.
  void GetTitle(int32_t index, std::string& designator, std::string& value, std::string& meaning) const;
  Title GetTitle(int32_t index) const;

  CString m_author;
  CString m_description;
  // The title's row; set by the caller before DoModal: any row but 0 fixes the title.
  int32_t m_titleIndex = 0;

 protected:
  afx_msg void OnTitleChange();
  DECLARE_MESSAGE_MAP()

 private:
  void FillTitles();
  CComboBox m_titles;
  Title m_table[kTitleCount];
};
