// The transfer destinations: DICOM store servers (description, AE title, host, port) and
// gateway servers (description, host, HTTP or HTTPS), each change stored when its button
// is pressed.
#pragma once

#include <widgetkit/ZRMFC_Dialog.h>

#include <string>
#include <vector>

class CStoreConfiguration : public ZRMFC_Dialog {
 public:
  struct StoreRow {
    std::string description, aeTitle, hostName, port;
    int code = 0;
  };
  struct GatewayRow {
    std::string description, hostName;
    int mode = 0;  // 0 HTTP, 1 HTTPS
    int code = 0;
  };

  explicit CStoreConfiguration(CWnd* parent = nullptr);
  ~CStoreConfiguration() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  CString m_storeDescription, m_aeTitle, m_storeHost, m_port;
  CString m_gatewayDescription, m_gatewayHost;
  int m_gatewayMode = 0;

 protected:
  afx_msg void OnStoreAdd();
  afx_msg void OnStoreSet();
  afx_msg void OnStoreDelete();
  afx_msg void OnGatewayAdd();
  afx_msg void OnGatewaySet();
  afx_msg void OnGatewayDelete();
  afx_msg void OnStoreColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnGatewayColumnClick(NMHDR* header, LRESULT* result);
  afx_msg void OnStoreItemChanged(NMHDR* header, LRESULT* result);
  afx_msg void OnGatewayItemChanged(NMHDR* header, LRESULT* result);
  DECLARE_MESSAGE_MAP()

 private:
  void LoadStores();
  void LoadGateways();
  void ShowStores();
  void ShowGateways();
  void ShowStoreRow(int row);
  void ShowGatewayRow(int row);
  bool PortIsValid();
  CListCtrl m_stores, m_gateways;
  CComboBox m_modes;
  std::vector<StoreRow> m_storeRows;
  std::vector<GatewayRow> m_gatewayRows;
  int m_storeSort = 0, m_gatewaySort = 0;
  bool m_storeAscending = true, m_gatewayAscending = true;
};
