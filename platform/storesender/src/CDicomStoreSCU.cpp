// The DICOM store service user over DCMTK's DcmSCU.
#include <storesender/CDicomStoreSCU.h>

#include <storesender/StoreAnonymiser.h>

#include "NoDelayTransport.h"

#include <win32/messages.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcrleerg.h>
#include <dcmtk/dcmdata/dcrledrg.h>
#include <dcmtk/dcmdata/dcrlerp.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcxfer.h>
#include <dcmtk/dcmjpeg/djdecode.h>
#include <dcmtk/dcmjpeg/djencode.h>
#include <dcmtk/dcmjpeg/djrplol.h>
#include <dcmtk/dcmjpls/djdecode.h>
#include <dcmtk/dcmjpls/djencode.h>
#include <dcmtk/dcmjpls/djrparam.h>
#include <dcmtk/dcmnet/diutil.h>
#include <dcmtk/dcmnet/scu.h>
#include <dcmtk/dcmtls/tlslayer.h>
#include <dcmtk/oflog/oflog.h>

#include <map>
#include <cstdlib>
#include <memory>
#include <set>

namespace {

// Convert relies on the toolkit's process-wide codec list, which this fills. The once_flag makes
// it run one time however many CDicomStoreSCU objects are made and from whichever thread, so a
// second object costs nothing and the cleanup is queued once.
void RegisterCodecs() {
  static std::once_flag once;
  std::call_once(once, [] {
    // The toolkit's own messages stay out of the program's console.
    OFLog::configure(OFLogger::FATAL_LOG_LEVEL);
    DJDecoderRegistration::registerCodecs();
    DJEncoderRegistration::registerCodecs();
    DJLSDecoderRegistration::registerCodecs();
    DJLSEncoderRegistration::registerCodecs();
    DcmRLEDecoderRegistration::registerCodecs();
    DcmRLEEncoderRegistration::registerCodecs();
    // Handed back before the toolkit's own list of codecs is destroyed at exit (registered
    // after it was made, so run before it goes): its entries would otherwise be lost with it.
    std::atexit([] {
      DcmRLEEncoderRegistration::cleanup();
      DcmRLEDecoderRegistration::cleanup();
      DJLSEncoderRegistration::cleanup();
      DJLSDecoderRegistration::cleanup();
      DJEncoderRegistration::cleanup();
      DJDecoderRegistration::cleanup();
    });
  });
}

// Callers use this to tell a real compression from a plain encoding. Anything not listed counts as
// compressed, the deflated syntax included, and so is proposed in a context of its own.
bool Uncompressed(const std::string& ts) {
  return ts == UID_LittleEndianExplicitTransferSyntax || ts == UID_LittleEndianImplicitTransferSyntax ||
         ts == UID_BigEndianExplicitTransferSyntax;
}

// Converts the dataset to a transfer syntax; false when no codec can.
bool Convert(DcmDataset& dataset, const std::string& ts) {
  // A UID the toolkit does not know gives EXS_Unknown, which ends the conversion before the
  // dataset is touched.
  const E_TransferSyntax target = DcmXfer(ts.c_str()).getXfer();
  if (target == EXS_Unknown) return false;
  if (dataset.getOriginalXfer() == target) return true;
  const DJ_RPLossless jpegLossless;
  // OFTrue selects the lossless process. The 2 is a deviation bound for the near-lossless process
  // and has no effect here.
  const DJLSRepresentationParameter jpegLsLossless(2, OFTrue);
  const DcmRLERepresentationParameter rle;
  // Stays null for an uncompressed target, where decoding needs no representation parameter.
  const DcmRepresentationParameter* parameters = nullptr;
  if (target == EXS_JPEGProcess14SV1 || target == EXS_JPEGProcess14) parameters = &jpegLossless;
  if (target == EXS_JPEGLSLossless) parameters = &jpegLsLossless;
  if (target == EXS_RLELossless) parameters = &rle;
  // This step does the encoding or decoding of the pixel data, and canWriteXfer then confirms that
  // the whole dataset can be written in the target. The caller must not send on the target's
  // context when either says no.
  if (dataset.chooseRepresentation(target, parameters).bad()) return false;
  return dataset.canWriteXfer(target);
}

// The association, with the transport layer reachable.
class StoreScu : public DcmSCU {
 public:
  using DcmSCU::useSecureConnection;
};

// Separates a peer that refused the association from one that accepted it but none of its
// contexts. Any other failure, such as a timeout or a refused connection, becomes
// kStoreRequestFailed.
int NegotiationResult(const OFCondition& cond) {
  if (cond == DUL_ASSOCIATIONREJECTED) return kStoreRejected;
  if (cond == NET_EC_NoAcceptablePresentationContexts) return kStoreNoContextAccepted;
  return kStoreRequestFailed;
}

// Status codes come in ranges, so the low digits are masked off before comparing: 0xB007 & 0xF000
// is 0xB000, a warning, and 0xA701 & 0xFF00 is 0xA700, out of resources. A code outside the
// ranges, such as 0x0122, is plainly "refused".
const char* StatusText(uint16_t status) {
  if (status == STATUS_Success) return "stored";
  if ((status & 0xF000) == 0xB000) return "stored with a warning";
  if ((status & 0xFF00) == 0xA700) return "refused: out of resources";
  if ((status & 0xFF00) == 0xA900) return "refused: data set does not match SOP class";
  if ((status & 0xF000) == 0xC000) return "refused: cannot understand";
  return "refused";
}

std::string Hex(uint16_t status) {
  static const char* digits = "0123456789ABCDEF";
  std::string text = "0x";
  // Takes four bits at a time from the top, so leading zeros are kept: 0x0122 gives the digits 0,
  // 1, 2, 2 and the text "0x0122".
  for (int shift = 12; shift >= 0; shift -= 4) text += digits[(status >> shift) & 0xF];
  return text;
}

}  // namespace

CDicomStoreSCU::CDicomStoreSCU() { RegisterCodecs(); }
CDicomStoreSCU::~CDicomStoreSCU() = default;

// The file is not opened here, so a missing or foreign file shows up later as an Unreadable
// outcome. The same path added twice is kept twice and gets two outcomes.
bool CDicomStoreSCU::o_bAddFileToList(const std::string& path, const std::string& note) {
  if (path.empty()) return false;
  m_files.push_back(Entry{path, note});
  return true;
}

void CDicomStoreSCU::o_vEmptyFileList() { m_files.clear(); }
size_t CDicomStoreSCU::o_nFileCount() const { return m_files.size(); }

// A null window is accepted and turns the progress messages off. A handle that is no window is
// refused and the former one stays.
bool CDicomStoreSCU::o_bSetStoreParentWindow(HWND window) {
  if (window && !IsWindow(window)) return false;
  std::lock_guard<std::mutex> guard(m_lock);
  m_window = window;
  return true;
}

// Sets a flag that Send looks at before it starts and between files, so a file already on its way
// is finished first.
void CDicomStoreSCU::o_vCancelStore() { m_cancel = true; }

// Returns a copy taken under the lock, so another thread can ask while a send is still changing
// the outcomes.
std::vector<CDicomStoreSCU::FileOutcome> CDicomStoreSCU::o_vOutcomes() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_outcomes;
}

std::string CDicomStoreSCU::o_sLastError() const {
  std::lock_guard<std::mutex> guard(m_lock);
  return m_lastError;
}

// The handle is copied under the lock and the message posted after it is released. Posting does
// not wait for the window's thread, so a busy window cannot hold up the send.
void CDicomStoreSCU::Progress(size_t sent) {
  HWND window;
  {
    std::lock_guard<std::mutex> guard(m_lock);
    window = m_window;
  }
  if (window) PostMessageA(window, KX_WM_STORE_PROGRESS, static_cast<WPARAM>(sent), 0);
}

// Wraps Send so that no outcome is still Pending on return. Outcome i belongs to file i
// throughout, so the file list must not change while a send runs.
int CDicomStoreSCU::o_nSendFiles(const std::string& host, uint32_t port, const std::string& calledAETitle) {
  {
    // The lock ends with this block: Send's helpers take the same non-recursive mutex and would
    // deadlock if it were still held.
    std::lock_guard<std::mutex> guard(m_lock);
    m_outcomes.clear();
    for (const Entry& e : m_files) m_outcomes.push_back(FileOutcome{e.path, FileOutcome::Pending, 0, e.note});
    m_lastError.clear();
  }
  const int result = Send(host, port, calledAETitle);
  // A send that ended before reaching a file (TLS or network unusable, no contexts) says
  // so for every file it did not reach, with the reason.
  std::lock_guard<std::mutex> guard(m_lock);
  // Outcomes that Send settled keep their own text. After a bad key file, for example, the
  // remaining ones read "not sent: TLS: private key: " and the toolkit's reason.
  for (FileOutcome& o : m_outcomes)
    if (o.status == FileOutcome::Pending) {
      o.status = FileOutcome::NotSent;
      o.text = "not sent: " + (m_lastError.empty() ? std::string("the send ended before it") : m_lastError);
    }
  return result;
}

// Works in stages: read the headers, propose contexts from what they hold, connect, then load,
// anonymise, convert and send one file at a time. An early return may leave outcomes Pending,
// since o_nSendFiles fills those in.
int CDicomStoreSCU::Send(const std::string& host, uint32_t port, const std::string& calledAETitle) {
  auto setOutcome = [this](size_t i, FileOutcome::Status status, uint16_t dimse, const std::string& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_outcomes[i].status = status;
    m_outcomes[i].dimseStatus = dimse;
    m_outcomes[i].text = text;
  };
  auto setError = [this](const std::string& text) {
    std::lock_guard<std::mutex> guard(m_lock);
    m_lastError = text;
  };
  // Changes Pending entries alone, so a stored, refused or unreadable file keeps its result. It
  // must be called without the lock, which setOutcome takes for each entry.
  auto markRest = [&](size_t from, FileOutcome::Status status, const std::string& text) {
    for (size_t i = from; i < m_files.size(); ++i)
      if (m_outcomes[i].status == FileOutcome::Pending) setOutcome(i, status, 0, text);
  };

  if (m_cancel) {
    markRest(0, FileOutcome::Cancelled, "cancelled before sending");
    return kStoreDone;
  }
  if (m_files.empty()) {
    setError("no file to send");
    return kStoreParametersError;
  }

  // What each file is (read up to its pixel data): its SOP class and transfer syntax.
  std::vector<std::pair<std::string, std::string>> kinds(m_files.size());
  std::map<std::string, std::set<std::string>> syntaxesByClass;
  // An unreadable file leaves its kinds entry empty. The send loop recognises it by that and does
  // not try it again.
  for (size_t i = 0; i < m_files.size(); ++i) {
    DcmFileFormat header;
    OFString sopClass, sopInstance;
    // Stopping at the pixel data keeps this first pass cheap for large images. Both UIDs must be
    // present and not empty, because a store request names the object by them.
    if (header.loadFileUntilTag(m_files[i].path.c_str(), EXS_Unknown, EGL_noChange, DCM_MaxReadLength,
                                ERM_autoDetect, DCM_PixelData).bad() ||
        header.getDataset()->findAndGetOFString(DCM_SOPClassUID, sopClass).bad() || sopClass.empty() ||
        header.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, sopInstance).bad() || sopInstance.empty()) {
      setOutcome(i, FileOutcome::Unreadable, 0, "not a DICOM instance that can be sent");
      continue;
    }
    const std::string ts = DcmXfer(header.getDataset()->getOriginalXfer()).getXferID();
    kinds[i] = {sopClass.c_str(), ts};
    // The set folds repeats: a hundred files of one class and syntax still lead to one entry,
    // which keeps the number of contexts small.
    syntaxesByClass[sopClass.c_str()].insert(ts);
  }
  if (syntaxesByClass.empty()) {
    setError("none of the files can be sent");
    return kStoreParametersError;
  }

  StoreScu scu;
  scu.setAETitle(m_settings.callingAETitle.c_str());
  scu.setPeerHostName(host.c_str());
  scu.setPeerPort(static_cast<Uint16>(port));
  scu.setPeerAETitle(calledAETitle.c_str());
  scu.setConnectionTimeout(m_settings.connectTimeoutSeconds);
  scu.setACSETimeout(static_cast<Uint32>(m_settings.acseTimeoutSeconds));
  scu.setDIMSETimeout(static_cast<Uint32>(m_settings.dimseTimeoutSeconds));
  // The DIMSE timeout set above takes effect in non-blocking mode; in blocking mode the wait for
  // an answer would have no limit.
  scu.setDIMSEBlockingMode(DIMSE_NONBLOCKING);
  // Lets the toolkit convert a dataset to its context's syntax while sending. The uncompressed
  // fallback below needs it when the peer chose implicit little endian.
  scu.setDatasetConversionMode(OFTrue);

  // Per SOP class: the asked-for compression first, each compressed syntax of the files
  // as it is, and the uncompressed pair as the fallback every file can be converted to.
  size_t contexts = 0;
  // A peer accepts one transfer syntax per context, so syntaxes that may be needed side by side
  // get separate contexts. With RLE asked for and files in JPEG lossless and explicit little
  // endian, the class gets three: RLE, JPEG lossless and the uncompressed list.
  for (const auto& [sopClass, syntaxes] : syntaxesByClass) {
    std::vector<OFList<OFString>> lists;
    const std::string& compression = m_settings.compressionTransferSyntax;
    if (!compression.empty() && !Uncompressed(compression)) lists.push_back(OFList<OFString>(1, compression.c_str()));
    for (const std::string& ts : syntaxes)
      if (!Uncompressed(ts) && ts != compression) lists.push_back(OFList<OFString>(1, ts.c_str()));
    OFList<OFString> plain;
    plain.push_back(UID_LittleEndianExplicitTransferSyntax);
    plain.push_back(UID_LittleEndianImplicitTransferSyntax);
    if (syntaxes.count(UID_BigEndianExplicitTransferSyntax)) plain.push_back(UID_BigEndianExplicitTransferSyntax);
    lists.push_back(plain);
    for (const auto& list : lists) {
      // Context IDs are the odd numbers from 1 to 255, which allows 128. With three lists per
      // class, 42 classes make 126 and fit, while the 43rd reaches 129 and ends the send before
      // any connection is made.
      if (++contexts > 128 || scu.addPresentationContext(sopClass.c_str(), list).bad()) {
        setError("too many kinds of files for one association");
        return kStoreContextsError;
      }
    }
  }

  // Declared outside the block because the NoDelayLayer below keeps a bare pointer to it and uses
  // it during negotiation. Null means a plain connection.
  std::unique_ptr<DcmTLSTransportLayer> tls;
  if (m_settings.tls) {
    tls = std::make_unique<DcmTLSTransportLayer>(NET_REQUESTOR, nullptr, OFTrue);
    auto refuse = [&](const char* step, const OFCondition& c) {
      setError(std::string("TLS: ") + step + ": " + c.text());
      return kStoreTransportError;
    };
    OFCondition c = tls->setTLSProfile(TSP_Profile_BCP195);
    if (c.bad()) return refuse("profile", c);
    // The profile above merely selects the suites; this call puts them into effect.
    c = tls->activateCipherSuites();
    if (c.bad()) return refuse("cipher suites", c);
    // Without a key file no client certificate is offered. With one, the certificate file must be
    // set too and must belong to the key.
    if (!m_settings.tlsPrivateKeyFile.empty()) {
      c = tls->setPrivateKeyFile(m_settings.tlsPrivateKeyFile.c_str(), DCF_Filetype_PEM);
      if (c.bad()) return refuse("private key", c);
      c = tls->setCertificateFile(m_settings.tlsCertificateFile.c_str(), DCF_Filetype_PEM);
      if (c.bad()) return refuse("certificate", c);
      if (!tls->checkPrivateKeyMatchesCertificate()) return refuse("key and certificate", EC_IllegalCall);
    }
    if (!m_settings.tlsTrustedCertificateFile.empty()) {
      c = tls->addTrustedCertificateFile(m_settings.tlsTrustedCertificateFile.c_str(), DCF_Filetype_PEM);
      if (c.bad()) return refuse("trusted certificate", c);
    }
    // A peer whose certificate does not verify fails the handshake, which comes back as a bad
    // condition from negotiateAssociation.
    tls->setCertificateVerification(DCV_requireCertificate);
  }

  // Builds the association's parameters from the titles, address and contexts set so far, so those
  // have to be in place before this call.
  OFCondition cond = scu.initNetwork();
  if (cond.bad()) {
    setError(cond.text());
    return kStoreNetworkError;
  }
  // The layer goes onto the network made above, which does not own it and uses it only to
  // make the association's connection (in negotiateAssociation), as with the TLS layer.
  storesender::NoDelayLayer layer(tls.get());
  cond = scu.useSecureConnection(&layer);
  if (cond.bad()) {
    setError(std::string(tls ? "TLS: " : "") + cond.text());
    return kStoreTransportError;
  }
  cond = scu.negotiateAssociation();
  if (cond.bad()) {
    setError(cond.text());
    // Gives the waiting files this more exact reason before o_nSendFiles would add its general
    // one.
    markRest(0, FileOutcome::NotSent, std::string("not sent: no association (") + cond.text() + ")");
    return NegotiationResult(cond);
  }

  // One object serves the whole loop because it holds the map from old to new UIDs. An object per
  // file would give two images of one series different series UIDs.
  std::unique_ptr<StoreAnonymiser> anonymiser;
  if (m_anonymisation.enabled)
    anonymiser = std::make_unique<StoreAnonymiser>(m_anonymisation.patientName, m_anonymisation.patientId,
                                                   m_anonymisation.site, m_anonymisation.seriesDescription,
                                                   m_anonymisation.uidRoot);

  // failed records that some file did not go through and decides the result; dropped means the
  // association itself broke. m_bOption decides whether the loop goes on after a failed file.
  bool failed = false, dropped = false;
  // Progress counts the files that arrived: a refused file moves nothing.
  size_t arrived = 0;
  for (size_t i = 0; i < m_files.size(); ++i) {
    if (m_cancel) break;
    if (kinds[i].first.empty()) {  // unreadable, already reported
      failed = true;
      Progress(arrived);
      if (!m_bOption) break;
      continue;
    }
    // Made anew in each round, so one full image is in memory at a time.
    DcmFileFormat file;
    if (file.loadFile(m_files[i].path.c_str()).bad()) {
      setOutcome(i, FileOutcome::Unreadable, 0, "cannot be read");
      failed = true;
      Progress(arrived);
      if (!m_bOption) break;
      continue;
    }
    DcmDataset* dataset = file.getDataset();
    std::string error;
    // Runs before any conversion, because overlay bits inside the pixel data can be cleared only
    // while it is uncompressed. When it fails the file is not sent at all, so a partly anonymised
    // dataset does not leave.
    if (anonymiser && !anonymiser->Apply(*dataset, file.getMetaInfo(), error)) {
      setOutcome(i, FileOutcome::NotSent, 0, "not sent: " + error);
      failed = true;
      Progress(arrived);
      if (!m_bOption) break;
      continue;
    } else if (!anonymiser && !m_anonymisation.seriesDescription.empty()) {
      dataset->putAndInsertString(DCM_SeriesDescription, m_anonymisation.seriesDescription.c_str());
    }

    // The context: the asked-for compression, else the file's own syntax, else uncompressed.
    const std::string& sopClass = kinds[i].first;
    const std::string& fileTs = kinds[i].second;
    T_ASC_PresentationContextID pc = 0;
    const std::string& compression = m_settings.compressionTransferSyntax;
    if (!compression.empty() && !Uncompressed(compression)) {
      // Zero means that the peer accepted no such context, which is unambiguous because real IDs
      // are odd. A failed conversion sets it back to zero so that the next choice is tried.
      pc = scu.findPresentationContextID(sopClass.c_str(), compression.c_str());
      if (pc && !Convert(*dataset, compression)) pc = 0;
    }
    if (!pc) pc = scu.findPresentationContextID(sopClass.c_str(), fileTs.c_str());
    if (!pc) {
      // Reached, for example, by an implicit little endian file when the peer chose explicit from
      // the uncompressed list. Both rounds convert to explicit, which also decodes compressed
      // pixels; on an implicit context the toolkit does the rest while sending.
      for (const char* plain : {UID_LittleEndianExplicitTransferSyntax, UID_LittleEndianImplicitTransferSyntax}) {
        pc = scu.findPresentationContextID(sopClass.c_str(), plain);
        if (pc && !Convert(*dataset, UID_LittleEndianExplicitTransferSyntax)) pc = 0;
        if (pc) break;
      }
    }
    if (!pc) {
      setOutcome(i, FileOutcome::NoContext, 0, "not sent: the peer accepts neither its kind nor its transfer syntax");
      failed = true;
      Progress(arrived);
      if (!m_bOption) break;
      continue;
    }

    Uint16 status = 0;
    // The empty file name makes the toolkit send the dataset given. The condition tells whether
    // the exchange worked, and status holds the peer's answer, which can be a refusal although the
    // condition is good.
    cond = scu.sendSTORERequest(pc, OFFilename(), dataset, status);
    if (cond.bad()) {
      setOutcome(i, FileOutcome::NotSent, 0, std::string("not stored: ") + cond.text());
      setError(cond.text());
      failed = dropped = true;
      Progress(arrived);
      break;  // the association is gone
    }
    if (status == STATUS_Success) {
      setOutcome(i, FileOutcome::Stored, status, "stored");
      ++arrived;
    } else if ((status & 0xF000) == 0xB000) {
      setOutcome(i, FileOutcome::Warning, status, std::string(StatusText(status)) + " (" + Hex(status) + ")");
      // A warning still means the peer kept the object, so it counts as arrived and does not set
      // failed.
      ++arrived;
    } else {
      setOutcome(i, FileOutcome::Refused, status, std::string(StatusText(status)) + " (" + Hex(status) + ")");
      failed = true;
    }
    Progress(arrived);
    if (failed && !m_bOption) break;
  }

  // Tested before the other endings, so a cancelled send returns kStoreDone even if some files
  // failed; the outcomes tell which.
  if (m_cancel) {
    // Cancel: nothing more goes, and the association does not stay open.
    scu.abortAssociation();
    markRest(0, FileOutcome::Cancelled, "not sent: cancelled");
    return kStoreDone;
  }
  if (dropped) {
    scu.abortAssociation();
    markRest(0, FileOutcome::NotSent, "not sent: the peer stopped the association");
    return kStoreNetworkDrop;
  }
  // Changes nothing after a full run, since every file then has its outcome. Pending entries
  // remain here when a failure ended the loop early.
  markRest(0, FileOutcome::NotSent, "not sent: the send stopped at the first failed file");
  cond = scu.releaseAssociation();
  if (cond.bad()) {
    setError(cond.text());
    scu.abortAssociation();
    // Failed files outrank a failed release, so kStoreReleaseError tells the caller that no file
    // failed and just the orderly close went wrong.
    return failed ? kStoreSomeFilesFailed : kStoreReleaseError;
  }
  return failed ? kStoreSomeFilesFailed : kStoreDone;
}
