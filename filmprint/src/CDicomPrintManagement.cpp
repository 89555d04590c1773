/*
 * Prints a job of film pages on a DICOM printer over one association. Print first proves that the
 * cell files can be read, then RunPrintSteps puts attributes into a stored print and has it send
 * the requests through the message handler: film session, film box, images, print action. The
 * order is binding, since later requests build on objects the printer made for earlier ones. The
 * watch is the state shared with a thread that calls Cancel; the connection obeys its flags and
 * records in it why reading ended, which Print puts ahead of the failed step's error text.
 */
#include <filmprint/CDicomPrintManagement.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmimgle/dcmimage.h>
#include <dcmtk/dcmnet/dcmlayer.h>
#include <dcmtk/dcmnet/dcmtrans.h>
#include <dcmtk/dcmnet/dul.h>
#include <dcmtk/dcmpstat/dvpspr.h>
#include <dcmtk/dcmpstat/dvpssp.h>
#include <dcmtk/oflog/appender.h>
#include <dcmtk/oflog/layout.h>
#include <dcmtk/oflog/logger.h>
#include <dcmtk/oflog/oflog.h>
#include <dcmtk/ofstd/ofconsol.h>
#include <win32/diagnostics.h>

namespace DPt {

// One switch for all jobs: a job writes a log only when this is on and it has a log file name of
// its own.
bool CDicomPrintManagement::m_bEnableLog = false;

// What the job's connection and the thread that may cancel it share.
struct PrintWatch {
  // Raised by Cancel and lowered when Print returns, not when it starts, so a cancel that arrives
  // just before Print still stops the job.
  std::atomic<bool> cancelled{false};
  // Raised by the connection alone and kept until the next Print, so that TimedOut can be asked
  // after a failure.
  std::atomic<bool> timedOut{false};
  std::atomic<int> responseSeconds{60};
  // Films whose print request the printer accepted; the count outlives a failed job and tells how
  // far it got.
  std::atomic<unsigned> printedFilms{0};
  // What the printer itself sent last: an A-ABORT, or the end of the connection.
  std::atomic<bool> peerAborted{false};
  std::atomic<bool> peerClosed{false};
};

namespace {

// The printer's connection, whose every wait for bytes goes by seconds: a cancel ends it
// within a second, and a printer silent for the response time-out ends it as timed out
// (the toolkit's own waits are half a minute and more, with no way to stop them).
class WatchedConnection : public DcmTCPConnection {
 public:
  WatchedConnection(DcmNativeSocketType socket, std::shared_ptr<PrintWatch> watch)
      : DcmTCPConnection(socket), m_watch(std::move(watch)) {}

  // Once cancelled or timed out the answer is yes: the read that follows fails, so that no
  // caller waits on.
  OFBool networkDataAvailable(int timeout) override {
    // A time-out of 0 is a poll: it must not block, and it does not count as silence.
    if (timeout <= 0) return Ended() || DcmTCPConnection::networkDataAvailable(0);
    // A long wait is cut into slices of a second: a time-out of 30 makes at most 30 of them, and
    // the flags are looked at before each.
    for (int waited = 0; waited < timeout; ++waited)
      if (Ended() || WaitASecond()) return OFTrue;
    // The last slice may be the one that reached the response time-out, so the flags are asked
    // once more.
    return Ended();
  }

  ssize_t read(void* buffer, size_t bytes) override {
    // Blocks until bytes are there or a flag is raised. WaitASecond raises the time-out flag
    // itself, so the loop ends even with a silent printer.
    while (!Ended() && !WaitASecond()) {
    }
    // Tested even when bytes have come: a cancel wins over data, and -1 makes the toolkit treat
    // the connection as failed.
    if (m_watch->cancelled) {
      errno = ECANCELED;
      return -1;
    }
    if (m_watch->timedOut) {
      errno = ETIMEDOUT;
      return -1;
    }
    const ssize_t n = DcmTCPConnection::read(buffer, bytes);
    // Zero bytes from a TCP read mean that the other side ended the connection in an orderly way.
    if (n == 0) m_watch->peerClosed = true;
    if (n > 0) Follow(static_cast<const unsigned char*>(buffer), static_cast<size_t>(n));
    return n;
  }

 private:
  // Follows the PDUs in the bytes read (a 6-byte header: type, reserved, big-endian
  // length; then the body), so that an A-ABORT of the printer is named as the failure.
  void Follow(const unsigned char* data, size_t n) {
    // A PDU can be split over several reads, and one read can hold several PDUs, so the position
    // is kept in the members. With a length field of 4, a PDU of 10 bytes read as 4 and then 6
    // leaves four header bytes stored; the second read completes the header with two bytes and
    // skips the body's four.
    while (n > 0) {
      if (m_bodyLeft > 0) {
        // Body bytes are skipped unread, otherwise a 7 inside image or message data could pass for
        // an A-ABORT.
        const size_t skipped = static_cast<size_t>(std::min<uint64_t>(m_bodyLeft, n));
        m_bodyLeft -= skipped;
        data += skipped;
        n -= skipped;
        continue;
      }
      m_header[m_headerBytes++] = *data++;
      --n;
      if (m_headerBytes < 6) continue;
      m_headerBytes = 0;
      if (m_header[0] == 0x07) m_watch->peerAborted = true;
      // Bytes 2 to 5 form the length: 00 00 40 00 gives 16384. Widening before the shift keeps a
      // high first byte from reaching a sign bit. A length of 0 makes the next byte start a new
      // header.
      m_bodyLeft = (uint64_t{m_header[2]} << 24) | (uint64_t{m_header[3]} << 16) | (uint64_t{m_header[4]} << 8) |
                   m_header[5];
    }
  }

  bool Ended() const { return m_watch->cancelled || m_watch->timedOut; }
  // True when bytes came within a second; the printer's silence is counted.
  bool WaitASecond() {
    // Any byte restarts the count. It runs on over separate calls: with a limit of 60, two silent
    // waits of 30 seconds in a row end the connection as timed out.
    if (DcmTCPConnection::networkDataAvailable(1)) {
      m_silentSeconds = 0;
      return true;
    }
    if (++m_silentSeconds >= m_watch->responseSeconds) m_watch->timedOut = true;
    return false;
  }

  std::shared_ptr<PrintWatch> m_watch;
  // Seconds of unbroken silence, not the length of the current wait.
  int m_silentSeconds = 0;
  unsigned char m_header[6] = {};
  size_t m_headerBytes = 0;
  // Bytes of the current PDU's body still to come; 0 while a header is being collected.
  uint64_t m_bodyLeft = 0;
};

}  // namespace

// Makes the association's connection a watched one.
class WatchedTransportLayer : public DcmTransportLayer {
 public:
  explicit WatchedTransportLayer(std::shared_ptr<PrintWatch> watch) : m_watch(std::move(watch)) {}
  // Called by the toolkit once the socket exists. The flag for a secure connection is ignored: the
  // result is plain TCP. Every connection made here shares the job's watch.
  DcmTransportConnection* createConnection(DcmNativeSocketType socket, OFBool) override {
    return new WatchedConnection(socket, m_watch);
  }

 private:
  std::shared_ptr<PrintWatch> m_watch;
};

namespace {

// Writes DCMTK's log events into the job's log file.
class StreamAppender : public dcmtk::log4cplus::Appender {
 public:
  // Keeps only a reference: the stream must stay open until the appender is taken off the logger,
  // which JobLog's destructor sees to.
  explicit StreamAppender(std::ostream& out) : m_out(out) {}
  // The log4cplus base class wants this call from the most derived destructor, because it closes
  // the appender through a virtual call.
  ~StreamAppender() override { destructorImpl(); }
  void close() override {}

 protected:
  void append(const dcmtk::log4cplus::spi::InternalLoggingEvent& event) override {
    layout->formatAndAppend(m_out, event);
    // Flushed after each event, so the file already shows the last message while a job still waits
    // for the printer.
    m_out.flush();
  }

 private:
  std::ostream& m_out;
};

// While a job has a log file, DCMTK's console (cout with cerr joined to it) and its log
// events go to that file, verbose with every DIMSE message; the destructor puts both
// back whatever way the job ends.
class JobLog {
 public:
  // The file is opened first: if that fails, nothing of the toolkit's logging has been touched and
  // the destructor has nothing to undo. Each old setting is saved before it is replaced.
  bool open(const std::string& path) {
    m_file.open(path, std::ios::out | std::ios::trunc);
    if (!m_file) return false;
    m_oldCout = ofConsole.setCout(&m_file);
    m_wasJoined = ofConsole.isJoined();
    ofConsole.join();
    dcmtk::log4cplus::Logger root = dcmtk::log4cplus::Logger::getRoot();
    m_oldAppenders = root.getAllAppenders();
    m_oldLevel = root.getLogLevel();
    root.removeAllAppenders();
    m_appender = dcmtk::log4cplus::SharedAppenderPtr(new StreamAppender(m_file));
    root.addAppender(m_appender);
    root.setLogLevel(dcmtk::log4cplus::DEBUG_LOG_LEVEL);
    m_active = true;
    return true;
  }

  // Reached only when all films have been printed; a log without this line belongs to a job that
  // stopped early.
  void finish() {
    if (m_active) m_file << "\nterminating\n";
  }

  ~JobLog() {
    if (!m_active) return;
    dcmtk::log4cplus::Logger root = dcmtk::log4cplus::Logger::getRoot();
    // The appender goes first, since it writes to the file closed at the end. The saved appenders
    // then return, and the console is split only if it was not joined before the job.
    root.removeAppender(m_appender);
    for (auto& a : m_oldAppenders) root.addAppender(a);
    root.setLogLevel(m_oldLevel);
    if (!m_wasJoined) ofConsole.split();
    ofConsole.setCout(m_oldCout);
    m_file.close();
  }

 private:
  std::ofstream m_file;
  bool m_active = false;
  bool m_wasJoined = false;
  std::ostream* m_oldCout = nullptr;
  dcmtk::log4cplus::SharedAppenderPtrList m_oldAppenders;
  dcmtk::log4cplus::LogLevel m_oldLevel = dcmtk::log4cplus::NOT_SET_LOG_LEVEL;
  dcmtk::log4cplus::SharedAppenderPtr m_appender;
};

// In any letter case, DEFAULT stands for an attribute that is left out of the request, so that the
// printer applies its own setting.
bool IsDefault(const std::string& text) { return strcasecmp(text.c_str(), "DEFAULT") == 0; }

}  // namespace

// One cell for each place on each film: 2 films of 3 columns and 4 rows give 24 cells, all without
// a file at first. The cast widens the product before it is multiplied out.
CDicomPrintManagement::CDicomPrintManagement(unsigned int films, unsigned int columns, unsigned int rows)
    : m_nbFilms(films), m_nbColumns(columns), m_nbRows(rows),
      m_cells(static_cast<size_t>(films) * columns * rows), m_watch(std::make_shared<PrintWatch>()) {}

// Copies settings, cells and last error, but not the stored print, association or transport layer:
// these belong to one running job. The new watch keeps a Cancel on one object from stopping the
// other.
CDicomPrintManagement::CDicomPrintManagement(const CDicomPrintManagement& other)
    : FWK::GObject(other),
      m_nbFilms(other.m_nbFilms), m_nbColumns(other.m_nbColumns), m_nbRows(other.m_nbRows),
      m_nbCopies(other.m_nbCopies), m_orientation(other.m_orientation), m_printer(other.m_printer),
      m_film(other.m_film), m_cells(other.m_cells), m_filmSessionLabel(other.m_filmSessionLabel),
      m_borderDensity(other.m_borderDensity), m_emptyImageDensity(other.m_emptyImageDensity),
      m_printInRealSize(other.m_printInRealSize), m_deleteCellsAfterPrint(other.m_deleteCellsAfterPrint),
      m_logFile(other.m_logFile), m_lastError(other.m_lastError), m_connectTimeout(other.m_connectTimeout),
      m_responseTimeout(other.m_responseTimeout), m_watch(std::make_shared<PrintWatch>()) {}

CDicomPrintManagement& CDicomPrintManagement::operator=(const CDicomPrintManagement& other) {
  if (this != &other) {
    // The full copy is made before anything is released, so an exception while copying leaves this
    // object as it was. The watch is not taken over: whoever cancels this object still reaches it.
    CDicomPrintManagement copy(other);
    releaseToolkitObjects();
    m_nbFilms = copy.m_nbFilms;
    m_nbColumns = copy.m_nbColumns;
    m_nbRows = copy.m_nbRows;
    m_nbCopies = copy.m_nbCopies;
    m_orientation = copy.m_orientation;
    m_printer = copy.m_printer;
    m_film = copy.m_film;
    m_cells = std::move(copy.m_cells);
    m_filmSessionLabel = copy.m_filmSessionLabel;
    m_borderDensity = copy.m_borderDensity;
    m_emptyImageDensity = copy.m_emptyImageDensity;
    m_printInRealSize = copy.m_printInRealSize;
    m_deleteCellsAfterPrint = copy.m_deleteCellsAfterPrint;
    m_logFile = copy.m_logFile;
    m_lastError = copy.m_lastError;
    m_connectTimeout = copy.m_connectTimeout;
    m_responseTimeout = copy.m_responseTimeout;
  }
  return *this;
}

CDicomPrintManagement::~CDicomPrintManagement() { releaseToolkitObjects(); }

// Works at any moment and any number of times, as the pointers are reset to null. Print calls it
// before a job and after a failed one; after a successful job the objects stay until the next
// Print, an assignment or the destructor.
void CDicomPrintManagement::releaseToolkitObjects() {
  delete m_storedPrint;
  m_storedPrint = nullptr;
  if (m_association) {
    // An association left open by a failed job is aborted.
    m_association->abortAssociation();
    delete m_association;
    m_association = nullptr;
  }
  // The association's network named the layer: it goes after them.
  m_transport.reset();
}

// Zero or a negative number selects the default. Set the times before Print, which hands the
// response time-out to the watch as it starts.
void CDicomPrintManagement::SetTimeouts(int connectSeconds, int responseSeconds) {
  m_connectTimeout = connectSeconds > 0 ? connectSeconds : 15;
  m_responseTimeout = responseSeconds > 0 ? responseSeconds : 60;
}

// Only raises a flag, so another thread can call it while Print runs. Print stops before its next
// request, or within about a second when it is waiting for the printer. The flag is lowered as
// Print returns; the error text then tells of the cancel.
void CDicomPrintManagement::Cancel() { m_watch->cancelled = true; }
bool CDicomPrintManagement::WasCancelled() const { return m_watch->cancelled; }
bool CDicomPrintManagement::TimedOut() const { return m_watch->timedOut; }
unsigned CDicomPrintManagement::GetPrintedFilms() const { return m_watch->printedFilms; }

bool CDicomPrintManagement::IsKindOf(const char* name) const {
  return SameClassName(name, "CDicomPrintManagement") || FWK::GObject::IsKindOf(name);
}

const char* CDicomPrintManagement::GClassName() const { return "CDicomPrintManagement"; }

// The copy count comes along with the printer and replaces one set earlier. The time-outs in the
// printer record are not applied here; the job uses those given to SetTimeouts.
void CDicomPrintManagement::SelectPrinter(const PrinterParams& printer) {
  m_printer = printer;
  m_nbCopies = static_cast<uint32_t>(printer.nbCopies);
}

void CDicomPrintManagement::SelectFilm(const FilmDesc& film) { m_film = film; }

bool CDicomPrintManagement::GetFilmSelected(FilmDesc& film) const {
  film = m_film;
  return true;
}

void CDicomPrintManagement::EnableLog(bool enable) { m_bEnableLog = enable; }
bool CDicomPrintManagement::IsLogEnable() { return m_bEnableLog; }

// Indices count from 0, and a cell set twice keeps the later content. On an index out of range no
// cell changes and the last error says which index it was.
bool CDicomPrintManagement::SetFilmBox(unsigned int page, unsigned int row, unsigned int column, const CFilmBox& cell) {
  if (page >= m_nbFilms) {
    BuildLastErrorMessage("printer: Can't set up film box cause page number is out of range.\n", nullptr);
    return false;
  }
  if (row >= m_nbRows) {
    BuildLastErrorMessage("printer: Can't set up film box cause row number is out of range.\n", nullptr);
    return false;
  }
  if (column >= m_nbColumns) {
    BuildLastErrorMessage("printer: Can't set up film box cause column number is out of range.\n", nullptr);
    return false;
  }
  m_cells[FilmBoxIdx(page, row, column)] = cell;
  return true;
}

// Replaces the previous error text and logs it. A toolkit condition adds a second line with its
// code and text. The text is logged through "%s" because it can hold a file path with percent
// signs.
void CDicomPrintManagement::BuildLastErrorMessage(const std::string& text, const OFCondition* condition) {
  m_lastError = text;
  if (condition) {
    m_lastError += "\nERROR [" + std::to_string(condition->code()) + "] : " + condition->text();
  }
  KxDiagnosticAt(KxLevel::Error, "%s", m_lastError.c_str());
}

// Loads each named cell file before the printer is contacted, so that an unreadable one costs no
// film. Stops at the first failure; the message counts from 1, so indices 0, 0, 2 read as page 1,
// row 1, column 3. Cells without a file are passed over.
bool CDicomPrintManagement::CheckCellFiles() {
  for (unsigned int page = 0; page < m_nbFilms; ++page)
    for (unsigned int row = 0; row < m_nbRows; ++row)
      for (unsigned int column = 0; column < m_nbColumns; ++column) {
        const std::string file = m_cells[FilmBoxIdx(page, row, column)].GetDcmFile();
        if (file.empty()) continue;
        DicomImage image(file.c_str(), 0, 0, 0);
        if (image.getStatus() != EIS_Normal) {
          BuildLastErrorMessage("printer: can't read the image of page " + std::to_string(page + 1) + ", row " +
                                    std::to_string(row + 1) + ", column " + std::to_string(column + 1) + " (\"" +
                                    file + "\"): " + DicomImage::getString(image.getStatus()) + "\n",
                                nullptr);
          return false;
        }
      }
  return true;
}

// Runs the whole job and blocks until it ends. False means that the last error holds the reason,
// with some films possibly printed already.
bool CDicomPrintManagement::Print() {
  // A previous job's association, if still held, is ended before the new one begins.
  releaseToolkitObjects();
  m_lastError.clear();
  m_watch->timedOut = false;
  m_watch->printedFilms = 0;
  m_watch->peerAborted = false;
  m_watch->peerClosed = false;
  m_watch->responseSeconds = m_responseTimeout;
  // Its destructor lowers the cancel flag on each way out, so a cancel never carries over into the
  // following job.
  struct EndCancel {
    PrintWatch& watch;
    ~EndCancel() { watch.cancelled = false; }
  } endCancel{*m_watch};
  if (m_printer.bitDepth == 24) {
    // The toolkit's print classes speak grayscale only.
    BuildLastErrorMessage("printer: colour printing is not available: the printer is set for 24-bit images.\n",
                          nullptr);
    return false;
  }
  if (!CheckCellFiles()) return false;
  if (RunPrintSteps()) return true;
  // What really failed: the step's text says where, the cancel or the silence why; the
  // association does not stay open.
  if (m_watch->cancelled) {
    m_lastError = "printer: the print was cancelled.\n" + m_lastError;
  } else if (m_watch->timedOut) {
    m_lastError = "printer communication failed: the printer did not answer within " +
                  std::to_string(m_responseTimeout) + " s.\n" + m_lastError;
  } else if (m_watch->peerAborted) {
    m_lastError = "printer communication failed: the printer aborted the association.\n" + m_lastError;
  } else if (m_watch->peerClosed) {
    m_lastError = "printer communication failed: the printer closed the connection.\n" + m_lastError;
  }
  KxDiagnosticAt(KxLevel::Error, "%s", m_lastError.c_str());
  // Aborts the association, so the printer is not left holding a session for a job that has ended.
  releaseToolkitObjects();
  return false;
}

// Sends the job step by step and returns false at the first failure that matters. It leaves the
// toolkit objects to Print, which needs the watch's findings first; the local log is closed before
// Print goes on.
bool CDicomPrintManagement::RunPrintSteps() {
  const auto cancelled = [this] {
    if (!m_watch->cancelled) return false;
    // A step that failed has already written its text, and that text is kept.
    if (m_lastError.empty()) m_lastError = "printer: stopped before the next request.";
    return true;
  };
  if (cancelled()) return false;
  // 1. Stored print and association.
  const bool extra = m_printer.enableExtraConfiguration;
  // Without the extra configuration the standard viewing conditions of 2000 and 10 cd/m2 are used,
  // whatever the printer record holds.
  m_storedPrint = new DVPSStoredPrint(static_cast<Uint16>(extra ? m_printer.illumination : 2000),
                                      static_cast<Uint16>(extra ? m_printer.reflectedAmbientLight : 10), nullptr);
  m_association = new DVPSPrintMessageHandler();
  // 2. Film size (result not used: an empty ID leaves the attribute out).
  if (!m_film.filmSizeId.empty()) m_storedPrint->setFilmSizeID(m_film.filmSizeId.c_str());

  // 3. Logging into the job's file, undone on every way out of Print.
  JobLog log;
  // A log file that cannot be opened does not stop the print. Its name is cleared, so later prints
  // of this object do not try it again.
  if (!m_logFile.empty() && m_bEnableLog && !log.open(m_logFile)) m_logFile.clear();

  if (!OpenCommunicationWithPrinter()) return false;
  // The printer's answer to the printer N-GET: a printer that aborts, stays silent or
  // answers garbage ends the job here, named, rather than at the film session on a dead
  // association.
  if (!DumpPrinterProperty() || cancelled()) return false;
  SetImageDisplayFormat();
  SetFilmOrientation();
  // Filled once and used again for the session of each further film, so medium, copies and label
  // are the same on all of them.
  DcmDataset session;
  SetTypeOfPaper(session);
  SetNumberOfCopies(session);
  SetFilmSessionLabel(session);
  if (!CreateFilmSession(session) || cancelled()) return false;
  // The shape has to be in the stored print before CreatePresentationLUT sends it.
  if (!SetPresentationLUT()) return false;
  if (!CreatePresentationLUT() || cancelled()) return false;
  if (!SetBorderDensity()) return false;
  if (!SetEmptyImageDensity()) return false;
  if (extra && !SetMinAndMaxDensity()) return false;
  for (unsigned int page = 0; page < m_nbFilms; ++page) {
    // The toolkit keeps one film box at a time in the printer: each further film goes into a
    // session of its own, made once the printed film's objects are deleted.
    if (page > 0 && !(DeletePrintObjects() && CreateFilmSession(session) && CreatePresentationLUT())) return false;
    if (cancelled()) return false;
    // Local image boxes come first, then the film box at the printer, then the pixels into its
    // image boxes, then the print action.
    if (!AddImageBox(page)) return false;
    if (!CreateFilmBox() || cancelled()) return false;
    if (!SetFilmBox(page) || cancelled()) return false;
    // No cancel test stands between this and the count: a film the printer has accepted is counted
    // even if the user cancels at that moment.
    if (!DoPrint()) return false;
    ++m_watch->printedFilms;
  }
  // All films are printed by now, so trouble while closing does not turn the job into a failure.
  ReleaseAssociation();
  // Comes after the last film only: a job that failed keeps its cell files and can be printed
  // again.
  DeleteTemporyFile();
  log.finish();
  return true;
}

bool CDicomPrintManagement::OpenCommunicationWithPrinter() {
  const bool lut = m_film.lut != LUT_NONE;
  KxDiagnosticAt(KxLevel::Trace, "Negociate association with printer %s @ %s,%d\n", m_printer.aeTitle.c_str(),
              m_printer.hostName.c_str(), m_printer.port);
  KxDiagnosticAt(KxLevel::Trace, "MyAETitle is %s,\nNegociateLut = %s,\nNegociateAnnotationBox = %s,\ncolor = %s\n",
              m_printer.myAETitle.c_str(), lut ? "true" : "false", "false",
              m_printer.bitDepth == 24 ? "true" : "false");
  // The Basic Annotation Box class is proposed on every association. The connection is
  // the job's watched one; the connection time-out holds for this association's connect.
  m_transport = std::make_unique<WatchedTransportLayer>(m_watch);
  // The toolkit keeps the connection time-out in a global variable, so the old value is put back
  // right after the attempt, successful or not.
  const Sint32 connectTimeout = dcmConnectionTimeout.get();
  dcmConnectionTimeout.set(m_connectTimeout);
  // Non-blocking mode is what makes the toolkit honour the response time-out; in blocking mode it
  // would wait without limit.
  m_association->setTimeout(DIMSE_NONBLOCKING, m_responseTimeout);
  // 16384 is the largest PDU in bytes offered to the printer. The presentation LUT class is
  // proposed only when the film has a LUT.
  const OFCondition cond = m_association->negotiateAssociation(
      m_transport.get(), m_printer.myAETitle.c_str(), m_printer.aeTitle.c_str(), m_printer.hostName.c_str(),
      m_printer.port, 16384, lut, OFTrue, OFFalse);
  dcmConnectionTimeout.set(connectTimeout);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to negociate association.", &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::DumpPrinterProperty() {
  const OFCondition cond = m_storedPrint->printSCUgetPrinterInstance(*m_association);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to request printer settings.", &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::SetImageDisplayFormat() {
  // Columns come before rows, as in the DICOM format text: 3 columns and 4 rows become
  // STANDARD\3,4.
  const OFCondition cond = m_storedPrint->setImageDisplayFormat(m_nbColumns, m_nbRows);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to transmit display image format box.\n", &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::SetFilmOrientation() {
  const OFCondition cond =
      m_storedPrint->setFilmOrientation(m_orientation == LANDSCAPE ? DVPSF_landscape : DVPSF_portrait);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to set Film Orientation.\n", &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::SetTypeOfPaper(DcmDataset& dataset) {
  const std::string medium = Utils::TypeFilmToString(m_film.filmType);
  if (IsDefault(medium)) return true;
  return dataset.putAndInsertString(DCM_MediumType, medium.c_str()).good();
}

bool CDicomPrintManagement::SetNumberOfCopies(DcmDataset& dataset) {
  // Number of Copies is an integer string in DICOM, so the count goes in as decimal text.
  return dataset.putAndInsertString(DCM_NumberOfCopies, std::to_string(m_nbCopies).c_str()).good();
}

bool CDicomPrintManagement::SetFilmSessionLabel(DcmDataset& dataset) {
  if (IsDefault(m_filmSessionLabel)) return true;
  return dataset.putAndInsertString(DCM_FilmSessionLabel, m_filmSessionLabel.c_str()).good();
}

bool CDicomPrintManagement::CreateFilmSession(DcmDataset& dataset) {
  // OFFalse says that the presentation LUT is referenced by the film box, not by the session;
  // CreateFilmBox has to pass the same value.
  const OFCondition cond = m_storedPrint->printSCUcreateBasicFilmSession(*m_association, dataset, OFFalse);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to create basic film session.", &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::SetPresentationLUT() {
  if (m_film.lut == LUT_NONE) return true;
  const OFCondition cond =
      m_storedPrint->setPresentationLUTShape(m_film.lut == LUT_IDENTITY ? DVPSP_identity : DVPSP_lin_od);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to set presentation LUT Shape.", &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::CreatePresentationLUT() {
  // The last argument allows 12-bit output and is true only for a bit depth of exactly 12; a
  // printer set to 8 is sent 8-bit images.
  const OFCondition cond =
      m_storedPrint->printSCUpreparePresentationLUT(*m_association, OFTrue, OFTrue, m_printer.bitDepth == 12);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to transmit presentation LUT.", &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::SetBorderDensity() {
  // BLACK sends nothing new to the stored print, which keeps its own value.
  if (m_borderDensity == "BLACK") return true;
  const OFCondition cond = m_storedPrint->setBorderDensity(m_borderDensity.c_str());
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to set Border Density \"" + m_borderDensity, &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::SetEmptyImageDensity() {
  if (m_emptyImageDensity == "BLACK" || m_emptyImageDensity.empty()) return true;
  const OFCondition cond = m_storedPrint->setEmtpyImageDensity(m_emptyImageDensity.c_str());
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to set empty image Density \"" + m_emptyImageDensity,
                          &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::SetMinAndMaxDensity() {
  // Densities are hundredths written as whole numbers: 320 goes out as "320" and means an optical
  // density of 3.20.
  const std::string minimum = std::to_string(m_film.minDensity), maximum = std::to_string(m_film.maxDensity);
  OFCondition cond = m_storedPrint->setMinDensity(minimum.c_str());
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to set min Density \"" + minimum, &cond);
    return false;
  }
  cond = m_storedPrint->setMaxDensity(maximum.c_str());
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to set max Density \"" + maximum, &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::AddImageBox(unsigned int page) {
  SetPresentationLUT();
  // The stored print still holds the previous page's images; left there, they would shift the box
  // index of each new one.
  m_storedPrint->deleteMultipleImages(m_storedPrint->getNumberOfImages());
  DVPSPresentationLUT* lut = m_film.lut != LUT_NONE ? m_storedPrint->getPresentationLUT() : nullptr;
  for (unsigned int row = 0; row < m_nbRows; ++row)
    for (unsigned int column = 0; column < m_nbColumns; ++column) {
      const CFilmBox& cell = m_cells[FilmBoxIdx(page, row, column)];
      const char* size = IsRequestedImageSize() ? cell.GetRequestedImageSize() : nullptr;
      // A box is added for an empty cell too, so that box numbers keep matching the places on the
      // page. A null size or LUT leaves that attribute out.
      const OFCondition cond = m_storedPrint->addImageBox("VARN", "Print", size, nullptr, lut, OFFalse);
      if (cond.bad()) {
        BuildLastErrorMessage("printer communication failed, unable to add image box.", &cond);
        return false;
      }
    }
  DefaultImageBoxValues();
  return true;
}

void CDicomPrintManagement::DefaultImageBoxValues() {
  // Writing the stored print gives its image boxes their defaults, positions numbered
  // from 1; the written dataset itself is not used.
  DcmDataset scratch;
  m_storedPrint->write(scratch, OFFalse, OFTrue, OFFalse, OFFalse);
}

// The printer's answer names the image boxes it made for the film, and SetFilmBox fills those.
bool CDicomPrintManagement::CreateFilmBox() {
  const OFCondition cond = m_storedPrint->printSCUcreateBasicFilmBox(*m_association, OFFalse);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to create basic film box.", &cond);
    return false;
  }
  return true;
}

// Sends the page's images one cell after another. Each file is loaded again here, so that only one
// image is in memory at a time.
bool CDicomPrintManagement::SetFilmBox(unsigned int page) {
  const unsigned int perPage = m_nbColumns * m_nbRows;
  DefaultImageBoxValues();
  for (unsigned int row = 0; row < m_nbRows; ++row)
    for (unsigned int column = 0; column < m_nbColumns; ++column) {
      const unsigned int index = FilmBoxIdx(page, row, column);
      const std::string file = m_cells[index].GetDcmFile();
      if (file.empty()) continue;  // an empty cell stays an empty box
      DicomImage image(file.c_str(), 0, 0, 0);
      if (image.getStatus() != EIS_Normal) {
        // Checked before printing; a file gone since is a failure, never an empty box.
        BuildLastErrorMessage("printer: can't read the image of page " + std::to_string(page + 1) + ", row " +
                                  std::to_string(row + 1) + ", column " + std::to_string(column + 1) + " (\"" + file +
                                  "\"): " + DicomImage::getString(image.getStatus()) + "\n",
                              nullptr);
        return false;
      }
      // The cell index runs over all films, the box index over one: with 4 cells a page, cell 5
      // goes into box 1, the second on its page.
      const OFCondition cond = m_storedPrint->printSCUsetBasicImageBox(*m_association, index % perPage, image, OFFalse);
      if (cond.bad()) {
        BuildLastErrorMessage("printer communication failed, unable to transmit basic grayscale image box.\n", &cond);
        return false;
      }
    }
  return true;
}

bool CDicomPrintManagement::DoPrint() {
  const OFCondition cond = m_storedPrint->printSCUprintBasicFilmBox(*m_association);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to print.\n", &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::DeletePrintObjects() {
  const OFCondition cond = m_storedPrint->printSCUdelete(*m_association);
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to delete print objects.\n", &cond);
    return false;
  }
  return true;
}

bool CDicomPrintManagement::ReleaseAssociation() {
  // Deleting needs an open association, so it comes before the release. If it fails, the release
  // is skipped and the association is left to releaseToolkitObjects.
  if (!DeletePrintObjects()) return false;
  const OFCondition cond = m_association->releaseAssociation();
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to release association.\n", &cond);
    return false;
  }
  return true;
}

void CDicomPrintManagement::DeleteTemporyFile() {
  if (!m_deleteCellsAfterPrint) return;
  // Cells without a file are skipped, and a file that cannot be removed gives only a warning, as
  // the films are already printed.
  for (const CFilmBox& cell : m_cells) {
    const std::string file = cell.GetDcmFile();
    if (!file.empty() && std::remove(file.c_str()) != 0)
      KxDiagnosticAt(KxLevel::Warning, "Warning : can't remove file \"%s\".\n", file.c_str());
  }
}

bool CDicomPrintManagement::SelectFilm() {
  const OFCondition cond = m_storedPrint->setFilmSizeID(m_film.filmSizeId.c_str());
  if (cond.bad()) {
    BuildLastErrorMessage("printer communication failed, unable to transmit film size ID : " + m_film.filmSizeId,
                          &cond);
    return false;
  }
  return true;
}

}  // namespace DPt
