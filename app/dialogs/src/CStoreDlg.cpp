// The DICOM store image export.
#include <dialogs/CStoreDlg.h>

#include <dialogs/DialogIds.h>

#include "DialogSupport.h"

#include <imagebank/DicomTypes.h>

#include <filesystem>

using kxdlg::Tr;

BEGIN_MESSAGE_MAP(CStoreDlg, ZRMFC_Dialog)
ON_MESSAGE(KX_WM_STORE_PROGRESS, OnProgress)
ON_MESSAGE(KX_WM_STORE_CANCELLED, OnCancelled)
ON_MESSAGE(KX_WM_STORE_ENDED, OnEnded)
ON_WM_DESTROY()
END_MESSAGE_MAP()

CStoreDlg::CStoreDlg(CWnd* parent) : ZRMFC_Dialog(IDD_STORE_DLG, parent) {}

CStoreDlg::~CStoreDlg() { Join(); }

void CStoreDlg::Join() {
  if (m_worker.joinable()) {
    if (m_store) m_store->o_vCancelStore();
    m_worker.join();
  }
}

INT_PTR CStoreDlg::DoModal() {
  kxdlg::LibraryResources resources;
  return ZRMFC_Dialog::DoModal();
}

int CStoreDlg::AddFile(const std::string& path) {
  if (!m_store) {
    m_store = std::make_unique<CDicomStoreSCU>();
    m_store->o_vEmptyFileList();
    m_fileCount = 0;
  }
  m_store->o_bAddFileToList(path, std::string());
  ++m_fileCount;
  return 1;
}

StoreSenderSettings CStoreDlg::SenderSettings(const StoreSettings& destination) {
  StoreSenderSettings settings;
  settings.compressionTransferSyntax = destination.transferSyntax;
  settings.tls = destination.tls;
  settings.tlsPrivateKeyFile = destination.tlsPrivateKeyFile;
  settings.tlsCertificateFile = destination.tlsCertificateFile;
  settings.tlsTrustedCertificateFile = destination.tlsTrustedCertificatesFile;
  // A time-out of 0 or less would wait for ever (or not at all): the defaults stand then.
  if (destination.connectTimeout > 0) settings.connectTimeoutSeconds = destination.connectTimeout;
  if (destination.responseTimeout > 0) {
    settings.acseTimeoutSeconds = destination.responseTimeout;
    settings.dimseTimeoutSeconds = destination.responseTimeout;
  }
  return settings;
}

void CStoreDlg::SetDestination(const StoreSettings& destination) {
  m_destinationHost = destination.hostName.c_str();
  m_destinationPort = static_cast<uint32_t>(destination.port);
  m_destinationAeTitle = destination.aeTitle.c_str();
  m_settings = SenderSettings(destination);
}

std::string CStoreDlg::ErrorText(int result) {
  switch (result) {
    case 1: return Tr("Network error");
    case 2: return Tr("Association parameters error");
    case 3: return Tr("Transport layer type error");
    case 4: return Tr("Storage presentation contexts error");
    case 5: return Tr("Association rejected error");
    case 6: return Tr("Association request failed error");
    case 7: return Tr("No pres context accepted error");
    case 9: return Tr("Association release error");
    case 10: return Tr("Association destroy error");
    case 11: return Tr("Network drop error");
    case 13: return Tr("Commitment error");
    default: return std::string();
  }
}

void CStoreDlg::DoDataExchange(CDataExchange* pDX) {
  ZRMFC_Dialog::DoDataExchange(pDX);
  DDX_Control(pDX, IDC_SD_PROGRESS, m_progress);
  DDX_Text(pDX, IDC_SD_COUNTER, m_status);
}

void CStoreDlg::SetStatusLine(const std::string& text) {
  if (CWnd* line = GetDlgItem(IDC_SD_STATUS)) line->SetWindowText(text.c_str());
}

BOOL CStoreDlg::OnInitDialog() {
  ZRMFC_Dialog::OnInitDialog();
  GetDlgItem(IDOK)->EnableWindow(FALSE);
  m_cancelRequested = false;
  m_progress.SetRange(0, 100);
  if (!m_store) {
    // Nothing was added: nothing to send.
    SetStatusLine(Tr("No image to send"));
    m_ended = true;
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    return TRUE;
  }
  // Without a progress window the dialog stays open without sending.
  if (!m_store->o_bSetStoreParentWindow(GetSafeHwnd())) return TRUE;
  m_store->m_bOption = m_storeOption ? 1 : 0;
  m_store->o_vSetSettings(m_settings);
  // New UIDs of an anonymised send go under the site's UID root.
  StoreAnonymisation anonymisation = m_anonymisation;
  if (anonymisation.uidRoot.empty()) anonymisation.uidRoot = ibdcm::AnonymisedUIDPrefix();
  m_store->o_vSetAnonymisation(anonymisation);
  SetStatusLine(Tr("Image export"));
  m_worker = std::thread(&CStoreDlg::Worker, this, GetSafeHwnd());
  return TRUE;
}

// The worker sends and reports the end to the dialog's thread, which owns the controls.
void CStoreDlg::Worker(HWND window) {
  if (m_cancelRequested) {
    m_store->o_vCancelStore();  // each file marked as not sent
    m_store->o_nSendFiles(m_destinationHost.GetString(), m_destinationPort, m_destinationAeTitle.GetString());
    ::PostMessageA(window, KX_WM_STORE_ENDED, 0, 1);
    return;
  }
  const int result = m_store->o_nSendFiles(m_destinationHost.GetString(), m_destinationPort,
                                           m_destinationAeTitle.GetString());
  m_workerResult = result;
  ::PostMessageA(window, KX_WM_STORE_ENDED, static_cast<WPARAM>(result), 0);
}

LRESULT CStoreDlg::OnProgress(WPARAM sent, LPARAM) {
  if (m_fileCount <= 0) return 0;
  m_status.Format("%d / %d", static_cast<int>(sent), m_fileCount);
  UpdateData(FALSE);
  ShowArrived(static_cast<int>(sent));
  return 0;
}

void CStoreDlg::ShowArrived(int arrived) {
  if (m_fileCount <= 0) return;
  const float percent = static_cast<float>(arrived) / static_cast<float>(m_fileCount) * 100.0f;
  m_progress.SetPos(static_cast<int>(percent));
}

void CStoreDlg::Collect(int result) {
  m_result = result;
  if (m_store) m_outcomes = m_store->o_vOutcomes();
  m_store.reset();
  m_ended = true;
}

bool CStoreDlg::EverythingSent() const {
  if (m_result != 0 || m_outcomes.empty()) return false;
  for (const auto& o : m_outcomes)
    if (o.status != CDicomStoreSCU::FileOutcome::Stored && o.status != CDicomStoreSCU::FileOutcome::Warning)
      return false;
  return true;
}

LRESULT CStoreDlg::OnEnded(WPARAM result, LPARAM cancelledBefore) {
  if (m_worker.joinable()) m_worker.join();
  Collect(cancelledBefore ? -1 : static_cast<int>(result));
  // The bar ends on what arrived, whatever the messages said on the way.
  int arrived = 0;
  for (const auto& o : m_outcomes)
    arrived += o.status == CDicomStoreSCU::FileOutcome::Stored || o.status == CDicomStoreSCU::FileOutcome::Warning;
  ShowArrived(arrived);
  if (cancelledBefore) {
    m_status.Empty();
    UpdateData(FALSE);
    SetStatusLine(Tr("Transfer cancelled"));
  } else if (result == 0) {
    SetStatusLine(m_cancelRequested ? Tr("Transfer cancelled") : Tr("Transfer successful"));
  } else {
    SetStatusLine(Tr("Transfer failure"));
    m_status.Empty();
    UpdateData(FALSE);
    // The reason, then what happened to each file that did not arrive.
    std::string text = Tr("Transfer failure") + " : " + ErrorText(static_cast<int>(result));
    int listed = 0;
    for (const auto& o : m_outcomes) {
      if (o.status == CDicomStoreSCU::FileOutcome::Stored || o.status == CDicomStoreSCU::FileOutcome::Warning) continue;
      if (++listed > 10) {
        text += "\n...";
        break;
      }
      text.append(1, '\n').append(std::filesystem::path(o.path).filename().string()).append(" : ").append(o.text);
    }
    GetDlgItem(IDOK)->EnableWindow(TRUE);
    GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
    // A send that fails at once ends before the modal loop first shows the dialog: shown
    // now, so that the box stands over the dialog it speaks of rather than alone.
    if (!IsWindowVisible()) ShowWindow(SW_SHOW);
    kxdlg::Message(this, text, MB_OK | MB_ICONERROR);
    return 0;
  }
  GetDlgItem(IDOK)->EnableWindow(TRUE);
  GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
  return 0;
}

void CStoreDlg::OnCancel() {
  if (m_ended) {
    // Closing the window after the end (its close box) closes it like OK.
    ZRMFC_Dialog::OnCancel();
    return;
  }
  if (m_store) m_store->o_vCancelStore();
  m_cancelRequested = true;
  PostMessage(KX_WM_STORE_CANCELLED, 0, 0);
}

LRESULT CStoreDlg::OnCancelled(WPARAM, LPARAM) {
  GetDlgItem(IDOK)->EnableWindow(TRUE);
  GetDlgItem(IDCANCEL)->EnableWindow(FALSE);
  return 0;
}

void CStoreDlg::OnOK() {
  // OK closes once the send ended (or was cancelled: the worker is then stopping).
  if (!GetDlgItem(IDOK)->IsWindowEnabled()) return;
  Join();
  // Closed after Cancel before the worker's end was handled: what was sent is kept all the same.
  if (!m_ended && m_store) Collect(m_workerResult);
  ZRMFC_Dialog::OnOK();
}

void CStoreDlg::OnDestroy() {
  Join();
  ZRMFC_Dialog::OnDestroy();
}
