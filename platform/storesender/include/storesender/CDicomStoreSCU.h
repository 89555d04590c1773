// The DICOM store service user: files are added to a list, then sent to a host, port and
// AE title over one association; every file gets its own outcome. Progress (the number of
// files that arrived so far) is posted to a registered window as message 1327; o_vCancelStore,
// callable from another thread, stops the send and aborts the association.
#pragma once

#include <win32/types.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

// The progress message posted to the registered window after each file (WPARAM: the
// files that arrived so far, stored or stored with a warning).
constexpr UINT KX_WM_STORE_PROGRESS = 0x0400 + 303;

// The overall results of o_nSendFiles.
enum StoreResult : int {
  kStoreDone = 0,              // every file stored, or the send was cancelled
  kStoreNetworkError = 1,      // the network could not be initialised
  kStoreParametersError = 2,   // no file to send, or a file the sender cannot read
  kStoreTransportError = 3,    // TLS asked for but unusable (keys, certificates)
  kStoreContextsError = 4,     // the presentation contexts could not be proposed
  kStoreRejected = 5,          // the peer rejected the association (e.g. unknown called AE title)
  kStoreRequestFailed = 6,     // no association: connection refused, timed out, host unknown
  kStoreNoContextAccepted = 7, // the peer accepted none of the proposed contexts
  kStoreSomeFilesFailed = 8,   // the association went through but some file was not stored
  kStoreReleaseError = 9,
  kStoreDestroyError = 10,
  kStoreNetworkDrop = 11,      // the peer stopped answering or closed the connection mid-series
};

// Where and how to send (the destination's row and the program's settings).
struct StoreSenderSettings {
  std::string callingAETitle = "KOLTOXU";
  int connectTimeoutSeconds = 15;
  int acseTimeoutSeconds = 30;
  int dimseTimeoutSeconds = 60;
  // A transfer syntax UID the destination asks for (JPEG lossless, JPEG-LS lossless, RLE,
  // JPEG 2000 is not encoded here): proposed first, files compressed to it when accepted;
  // empty: the files' own syntax, with an uncompressed fallback.
  std::string compressionTransferSyntax;
  // TLS (the destination's row says so): our key and certificate (PEM), the peer's CA
  // certificate(s) to trust; the peer's certificate is verified.
  bool tls = false;
  std::string tlsPrivateKeyFile, tlsCertificateFile, tlsTrustedCertificateFile;
};

// Anonymisation asked for by the user: DICOM's basic confidentiality profile, with new UIDs
// kept consistent across everything sent in one send, and the values the user typed.
struct StoreAnonymisation {
  bool enabled = false;
  std::string patientName, patientId, site;
  // A new series description (also applied without anonymisation when not empty).
  std::string seriesDescription;
  // The site's UID root and branch under which the new UIDs are made (the program's
  // setting; empty: the UUID-derived root 2.25).
  std::string uidRoot;
};

class CDicomStoreSCU {
 public:
  // One file's outcome.
  struct FileOutcome {
    enum Status { Pending, Stored, Warning, Refused, Unreadable, NoContext, NotSent, Cancelled };
    std::string path;
    Status status = Pending;
    uint16_t dimseStatus = 0;  // the peer's C-STORE response status
    std::string text;          // what happened, for people
  };

  CDicomStoreSCU();
  ~CDicomStoreSCU();
  CDicomStoreSCU(const CDicomStoreSCU&) = delete;
  CDicomStoreSCU& operator=(const CDicomStoreSCU&) = delete;

  // Adds a file; the second text is a per-file note kept with its outcome. False for an
  // empty path.
  bool o_bAddFileToList(const std::string& path, const std::string& note);
  void o_vEmptyFileList();
  size_t o_nFileCount() const;
  // The window that receives the progress messages (null: none). False for a window that
  // does not exist.
  bool o_bSetStoreParentWindow(HWND window);
  // Sends every file to the peer; a StoreResult. Blocks until done (run it on a worker).
  int o_nSendFiles(const std::string& host, uint32_t port, const std::string& calledAETitle);
  // Stops the send from any thread: no further file is sent and the association is aborted.
  void o_vCancelStore();

  void o_vSetSettings(const StoreSenderSettings& settings) { m_settings = settings; }
  void o_vSetAnonymisation(const StoreAnonymisation& anonymisation) { m_anonymisation = anonymisation; }

  // The outcome of each file of the last send, in list order.
  std::vector<FileOutcome> o_vOutcomes() const;
  // The last error of the association (for people).
  std::string o_sLastError() const;
  bool o_bCancelled() const { return m_cancel.load(); }

  // Option switch: when set, a failed file does not stop the others; when clear, the send
  // stops at the first failed file and the rest are reported not sent.
  uint8_t m_bOption = 0;

 private:
  struct Entry {
    std::string path, note;
  };
  int Send(const std::string& host, uint32_t port, const std::string& calledAETitle);
  void Progress(size_t sent);

  StoreSenderSettings m_settings;
  StoreAnonymisation m_anonymisation;
  std::vector<Entry> m_files;
  mutable std::mutex m_lock;  // outcomes, last error, the live association
  std::vector<FileOutcome> m_outcomes;
  std::string m_lastError;
  HWND m_window = nullptr;
  std::atomic<bool> m_cancel{false};
  void* m_live = nullptr;  // the association being used (DcmSCU), under m_lock
};
