// The transfer destinations: DICOM store servers (description, AE title, host, port, and
// how they are reached: compression, TLS with its files, time-outs) and gateway servers
// (description, host, HTTP or HTTPS), each change stored when its button is pressed.
#pragma once

#include <settings/ServerSettings.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <string>
#include <vector>

class CStoreConfiguration : public ZRMFC_Dialog {
 public:
  struct StoreRow {
    StoreSettings settings;
    std::string port;  // as shown
  };
  // The compressions a destination may ask for: the name shown and the transfer syntax UID
  // (the first, empty: the images as they are).
  struct Compression {
    const char* name;
    const char* transferSyntax;
  };
  static const std::vector<Compression>& Compressions();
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
  // How the store destination is reached: the compression's entry, TLS and its files, the
  // time-outs in seconds.
  int m_compression = 0;
  BOOL m_tls = FALSE;
  CString m_tlsKey, m_tlsCertificate, m_tlsTrusted;
  CString m_connectTimeout, m_responseTimeout;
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
  // The edits as a row (false, with a message, when they do not make a usable one).
  bool StoreFromEdits(StoreSettings& store);
  void ShowCompression(const std::string& transferSyntax);
  CListCtrl m_stores, m_gateways;
  CComboBox m_modes, m_compressions;
  std::vector<StoreRow> m_storeRows;
  std::vector<GatewayRow> m_gatewayRows;
  int m_storeSort = 0, m_gatewaySort = 0;
  bool m_storeAscending = true, m_gatewayAscending = true;
};
