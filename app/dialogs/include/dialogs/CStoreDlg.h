// The DICOM store image export: sends the added files to a store destination on a worker
// thread, showing the files sent, the outcome, and offering Cancel (which stops the send
// and aborts the association without closing the dialog; OK closes it once the send ended).
#pragma once

#include <settings/ServerSettings.h>
#include <storesender/CDicomStoreSCU.h>
#include <widgetkit/ZRMFC_Dialog.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <thread>
#include <vector>

// Posted to the dialog by Cancel: the send is over for the user.
constexpr UINT KX_WM_STORE_CANCELLED = 0x0400 + 304;
// Posted by the worker when the send ended (WPARAM: the sender's result; LPARAM: 1 when
// nothing was sent because of a cancel before the start).
constexpr UINT KX_WM_STORE_ENDED = 0x0400 + 305;

class CStoreDlg : public ZRMFC_Dialog {
 public:
  explicit CStoreDlg(CWnd* parent = nullptr);
  ~CStoreDlg() override;

  INT_PTR DoModal() override;
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;

  // Adds a file to send (creating the store object at the first one); -1 when the store
  // object cannot be made, else 1.
  int AddFile(const std::string& path);

  // The counter text ("sent / count").
  CString m_status;
  CString m_destinationHost, m_destinationAeTitle;
  uint32_t m_destinationPort = 0;
  // Copied into the store object's option switch before sending.
  BOOL m_storeOption = FALSE;
  // Time-outs, compression and TLS of the destination, and the anonymisation the user asked
  // for, handed to the store object before sending.
  StoreSenderSettings m_settings;
  StoreAnonymisation m_anonymisation;

  // After the dialog: the sender's result (-1: nothing was sent) and each file's outcome.
  int Result() const { return m_result; }
  const std::vector<CDicomStoreSCU::FileOutcome>& Outcomes() const { return m_outcomes; }
  // Whether every file reached the destination: a cancelled send also ends with the
  // result 0, but with files not sent.
  bool EverythingSent() const;

  // What the sender is given for a store destination's row: its compression, its TLS with
  // the files it names, its connect time-out and its response time-out (for the
  // association's answer and for each image's).
  static StoreSenderSettings SenderSettings(const StoreSettings& destination);
  // Sets the destination (host, port, AE title) and the sender's settings from a row.
  void SetDestination(const StoreSettings& destination);

  // The reason shown for a result of the sender ("" for an unlisted one).
  static std::string ErrorText(int result);

 protected:
  void OnOK() override;
  void OnCancel() override;
  afx_msg LRESULT OnProgress(WPARAM sent, LPARAM);
  afx_msg LRESULT OnCancelled(WPARAM, LPARAM);
  afx_msg LRESULT OnEnded(WPARAM result, LPARAM cancelledBefore);
  afx_msg void OnDestroy();
  DECLARE_MESSAGE_MAP()

 private:
  void Worker(HWND window);
  void SetStatusLine(const std::string& text);
  // The bar at the share of the files that arrived.
  void ShowArrived(int arrived);
  void Join();
  // Keeps the sender's result and each file's outcome, and drops the store object.
  void Collect(int result);

  std::unique_ptr<CDicomStoreSCU> m_store;
  int32_t m_fileCount = 0;
  std::atomic<bool> m_cancelRequested{false};
  std::thread m_worker;
  bool m_ended = false;
  int m_result = -1;
  // The worker's result, read once it has been joined (-1: cancelled before sending).
  int m_workerResult = -1;
  std::vector<CDicomStoreSCU::FileOutcome> m_outcomes;
  CProgressCtrl m_progress;
};
