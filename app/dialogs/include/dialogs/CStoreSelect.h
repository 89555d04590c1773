// The destination of an images transfer: a DICOM store server of the intranet or a gateway
// of the image server on the extranet, with optional anonymisation values and a new
// series description. The destinations are the rows of the tables store and gateway; the
// last choice is kept in derniere_config and offered again at the next opening.
#pragma once

#include <settings/ServerSettings.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <string>

class CStoreSelect : public ZRMFC_Dialog {
 public:
  explicit CStoreSelect(CWnd* parent = nullptr);
  ~CStoreSelect() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Current texts of the two lists.
  CString m_storeDescription, m_gatewayDescription;
  // Anonymisation values and the new series description.
  CString m_newPatientName, m_newPatientId, m_newSite;
  CString m_newSeriesDescription;
  // 0 intranet store, 1 extranet gateway.
  int m_destinationKind = 0;
  int m_allowAnonymization = 0;
  // Set by the caller before DoModal: enables the series description.
  int m_seriesDescriptionEnabled = 0;
  int m_lossyCompression = 0;
  int m_compressionRate = 0;
  // The chosen store row (the port as text) and the chosen gateway's host.
  CString m_storeHost, m_storePort, m_storeAeTitle;
  CString m_gatewayHost;
  // The whole chosen store row: with its compression, TLS and time-outs.
  StoreSettings m_store;
  // Set by the caller before DoModal: the image server host of the open study (empty when
  // the study was not opened from a link file); its gateway is preferred.
  std::string m_imageServerHost;

 protected:
  void OnOK() override;
  afx_msg void OnIntranet();
  afx_msg void OnExtranet();
  afx_msg void OnAllowAnonymization();
  afx_msg void OnLossyCompression();
  afx_msg void OnRateChange();
  afx_msg void OnStoreChange();
  afx_msg void OnGatewayChange();
  DECLARE_MESSAGE_MAP()

 private:
  void FillLists();
  void RestoreLastChoice();
  void IntranetMode();
  void ExtranetMode();
  void ReadStore();
  void ReadGateway();
  void ReadAnonymizationFields();
  void EnableAnonymizationFields();
  void CheckKind(int kind);
  CComboBox m_stores, m_gateways;
  bool m_opened = false;
};
