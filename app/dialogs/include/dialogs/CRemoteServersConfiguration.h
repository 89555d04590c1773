// The remote servers configuration: the image servers studies are read from (web servers
// over HTTP or HTTPS, UNC shares, local folders), each with its address, connection mode,
// optional HTTP login, share fetching, series loading, download threads and study update
// interval; every change is stored when its button is pressed. It also tests a web
// server's login page.
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>

#include <string>
#include <vector>

class CRemoteServersConfiguration : public ZRMFC_Dialog {
 public:
  explicit CRemoteServersConfiguration(CWnd* parent = nullptr);
  ~CRemoteServersConfiguration() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // The form.
  CString m_description, m_address, m_login, m_password, m_confirm;
  int m_apacheAuth = 0;
  int m_uncType = 0;  // 0 original, 1 compressed, 2 original beyond the threshold
  int m_threshold = 1000;
  int m_loadAllSeries = 0;
  int m_threads = 2;
  int m_updateDelay = 2;
  int m_selected = -1;  // the selected list row

 protected:
  afx_msg void OnAdd();
  afx_msg void OnSet();
  afx_msg void OnDelete();
  afx_msg void OnHttpTest() { TestConnection(false); }
  afx_msg void OnHttpsTest() { TestConnection(true); }
  afx_msg void OnModeChange();
  afx_msg void OnApacheAuth();
  afx_msg void OnUncType();
  afx_msg void OnItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnColumnClick(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  std::string Mode() const;
  void ApplyModeRules();
  void LoadList();
  void ClearForm();
  void ShowRow(int row);
  bool ValidateCredentials();
  bool Validate();
  int FindListedDescription(const std::string& description) const;
  void SelectAfterDelete(int position);
  void TestConnection(bool https);
  CListCtrl m_list;
  CComboBox m_mode;
  std::vector<int> m_codes;  // CodeRemoteServer per list row
  std::string m_fillAll, m_emptyLogin, m_emptyPassword, m_wrongPassword, m_negativeThreads;
};
