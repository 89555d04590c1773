// Images of an opened study sent on from the running program under a private Xvfb, through
// the X server's mouse and keys as a user does: a DICOMDIR series opened from the tree bar,
// its displayed cells sent to the film composer (F2), the composer's Archive, the choice of
// the destination (a DICOM store, DCMTK's storescp, or a gateway of the image server) with
// anonymisation and a new series description, and the store dialog's progress, outcome and
// Cancel. What arrived is read back from storescp's folder and from a private Orthanc's REST
// API (which also refuses a called AE title it does not know); a gateway choice leaves its
// task file in the spooler's exchange directory; the last choice is offered again after a
// restart. Pictures: test-output/koltoxu_program_store_*.png.
#include "ProgramFixture.h"

#include <testsupport/HostileHttpServer.h>
#include <testsupport/StorePeer.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>

#include <QFile>
#include <QImage>
#include <QXmlStreamReader>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <set>
#include <string>
#include <vector>

namespace {

using namespace programtest;

// The original patient of the CD's images, which an anonymised send must not carry.
constexpr const char* kPatientName = "STORE^ORIGINAL";
constexpr const char* kPatientId = "ORIG-4711";

// The place on the screen of a point of a dialog template (dialog units) in the dialog's
// window: the base units of the dialog font and the caption's height under this X server.
std::pair<int, int> DialogPoint(const std::vector<int>& window, double x, double y) {
  return {window[0] + static_cast<int>(4 + 1.742 * x), window[1] + static_cast<int>(24 + 1.615 * y)};
}

// Reads a task file back with Qt's XML reader (not the writer's code): the transfer's
// destination, its flags, its description and its file entries.
struct TaskFile {
  std::string descriptor, server, https, deleteAfter, post;
  std::vector<std::vector<std::string>> files;  // source folder, source name, destination folder, name
  bool read = false;
  std::string error;
};
TaskFile ReadTaskFile(const std::string& path) {
  TaskFile task;
  QFile file(QString::fromStdString(path));
  if (!file.open(QIODevice::ReadOnly)) return task;
  QXmlStreamReader xml(&file);
  std::vector<std::string> entry;
  const auto text = [&] { return xml.readElementText(QXmlStreamReader::IncludeChildElements).toStdString(); };
  while (!xml.atEnd()) {
    if (xml.readNext() != QXmlStreamReader::StartElement) continue;
    const QString name = xml.name().toString();
    if (name == "Descriptor") task.descriptor = text();
    else if (name == "destinationServerName") task.server = text();
    else if (name == "https") task.https = text();
    else if (name == "deleteAfterTransfert") task.deleteAfter = text();
    else if (name == "destination_http_Post") task.post = text();
    else if (name == "sourceDirName" || name == "sourceFileName" || name == "destinationDirName" ||
             name == "destinationFileName") {
      entry.push_back(text());
      if (entry.size() == 4) {
        task.files.push_back(entry);
        entry.clear();
      }
    }
  }
  task.read = !xml.hasError();
  task.error = xml.errorString().toStdString();
  return task;
}

class ProgramStore : public OnXvfb {
 protected:
  // spooler.conf lies in the "conf" folder beside the program: a gateway test points its
  // exchange directory into the test's own folder, and what was there is put back after.
  void PointTheSpoolerHere() {
    conf = fs::path(KX_KOLTOXU).parent_path() / "conf" / "spooler.conf";
    fs::create_directories(conf.parent_path());
    hadConf = fs::exists(conf);
    if (hadConf) previousConf = kxtest::TempDir::Read(conf.string());
    exchange = setUp.data + "/exchange";
    std::ofstream(conf) << "Exchange directory root path=" << exchange << "\r\nExport path=/ImportationGateway\r\n";
  }
  void TearDown() override {
    if (conf.empty()) return;
    if (hadConf)
      std::ofstream(conf) << previousConf;
    else
      fs::remove(conf);
  }

  // A CD folder with a DICOMDIR: one series of four CT images of one patient.
  std::string MakeCd() {
    const std::string cd = setUp.data + "/cd";
    fs::create_directories(cd);
    std::vector<std::string> args{"dcmmkdir", "--input-directory", cd, "+D", cd + "/DICOMDIR", "-Pgp"};
    for (int i = 0; i < 4; ++i) {
      const std::string name = "CT" + std::to_string(i + 1);
      fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", cd + "/" + name);
      EXPECT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-m", std::string("(0010,0010)=") + kPatientName, "-m",
                                    std::string("(0010,0020)=") + kPatientId, "-m",
                                    "(0008,0018)=1.2.826.0.1.3680043.9.7433.62." + std::to_string(i), "-m",
                                    "(0020,0013)=" + std::to_string(i + 1), cd + "/" + name}),
                0);
      args.push_back(name);
    }
    EXPECT_EQ(kxtest::RunProgram(args), 0);
    return cd;
  }

  // The program's windows that were not there before.
  unsigned long NewWindow(const std::set<unsigned long>& before, int seconds = 30) {
    unsigned long found = 0;
    WaitFor(
        [&] {
          for (unsigned long w : x->WindowsOf(program->Pid()))
            if (!before.count(w)) found = w;
          return found != 0;
        },
        seconds);
    return found;
  }
  std::set<unsigned long> Windows() {
    const std::vector<unsigned long> all = x->WindowsOf(program->Pid());
    return {all.begin(), all.end()};
  }

  // Opens the CD's series from the tree bar into the 2 x 2 grid and sends the displayed
  // cells to the film composer (F2); answers the composer's window.
  unsigned long ComposerWithTheSeries(const std::string& cd) {
    if (!Run({"/dicomdir:" + cd + "/DICOMDIR"})) return 0;
    if (!WaitFor([&] { return x->Screen().pixel(4, 300) != qRgb(0, 0, 0); }, 60)) return 0;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Save(x->Screen(), "koltoxu_program_store_tree.png");
    x->Click(110, 73, 2);
    Shows([&](const QImage& s) { return GridShowing(s, 2, 2, 565) == 4; }, 60, "koltoxu_program_store_grid.png");
    const std::set<unsigned long> before = Windows();
    x->MoveTo(kTreeBarWidth + kViewWidth / 4, kViewHeight / 4);
    x->Key("F2");
    const unsigned long composer = NewWindow(before);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Save(x->Screen(), "koltoxu_program_store_composer.png");
    return composer;
  }

  // Clicks Archive in the composer (its template's button at 7, 399, 70 x 16 dialog units)
  // and answers the destination choice's window geometry (empty when it did not show).
  std::vector<int> OpenDestinationChoice(unsigned long composer) {
    const std::vector<int> g = x->Geometry(composer);
    const std::set<unsigned long> before = Windows();
    const QImage under = x->Screen();
    const auto archive = DialogPoint(g, 42, 407);
    x->Click(archive.first, archive.second);
    const unsigned long select = NewWindow(before);
    if (!select) return {};
    // The dialog's area no longer shows what lay under it and holds still: its first paint
    // is done (a loaded machine delays it).
    const std::vector<int> d = x->Geometry(select);
    const QRect area(d[0], d[1], d[2], d[3]);
    ShowsSettled([&](const QImage& shot) { return shot.copy(area) != under.copy(area); }, area, 60);
    return x->Geometry(select);
  }
  void ClickDialog(const std::vector<int>& window, double x0, double y0) {
    const auto p = DialogPoint(window, x0, y0);
    x->Click(p.first, p.second);
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  // Clicks the store dialog's OK until it has closed (OK is enabled once the send ended).
  // Clicks the message box's OK, at its bottom right, until the box is gone.
  bool ClickTheBoxAway(unsigned long box) {
    const std::vector<int> g = x->Geometry(box);
    return WaitFor(
        [&] {
          const std::vector<unsigned long> all = x->WindowsOf(program->Pid());
          if (std::find(all.begin(), all.end(), box) == all.end()) return true;
          x->Click(g[0] + g[2] - 52, g[1] + g[3] - 23);
          std::this_thread::sleep_for(std::chrono::milliseconds(500));
          return false;
        },
        30);
  }
  // Whether the film composer is still open (a failed or cancelled send keeps the film).
  bool TheFilmIsKept(unsigned long composer) {
    const std::vector<unsigned long> left = x->WindowsOf(program->Pid());
    return std::find(left.begin(), left.end(), composer) != left.end();
  }
  void CloseStoreDialog(unsigned long store) {
    const std::vector<int> g = x->Geometry(store);
    const auto ok = DialogPoint(g, 145, 65);
    EXPECT_TRUE(WaitFor(
        [&] {
          const std::vector<unsigned long> all = x->WindowsOf(program->Pid());
          if (std::find(all.begin(), all.end(), store) == all.end()) return true;
          x->Click(ok.first, ok.second);
          std::this_thread::sleep_for(std::chrono::milliseconds(300));
          return false;
        },
        60))
        << "the store dialog did not close";
  }

  // The task file holds exactly the transfer asked: the four archived files, written in the
  // spooler's upload folder and still there, to the gateway's import folder.
  void CheckTask(const std::string& path, const std::string& host, const std::string& description) {
    const TaskFile task = ReadTaskFile(path);
    ASSERT_TRUE(task.read) << path << ": " << task.error << "\n" << kxtest::TempDir::Read(path);
    EXPECT_EQ(task.descriptor, "Store - " + description);
    EXPECT_EQ(task.server, host);
    EXPECT_EQ(task.https, "0");
    EXPECT_EQ(task.deleteAfter, "1");
    ASSERT_EQ(task.files.size(), 4u);
    for (const auto& entry : task.files) {
      EXPECT_EQ(entry[1], entry[3]);
      EXPECT_EQ(entry[2], "ImportationGateway");
      DcmFileFormat file;
      const std::string written = (fs::path(entry[0]) / entry[1]).string();
      ASSERT_TRUE(file.loadFile(written.c_str()).good()) << written;
      std::string value;
      OFString text;
      if (file.getDataset()->findAndGetOFString(DCM_SeriesDescription, text).good()) value = text.c_str();
      EXPECT_EQ(value, description);
    }
  }

  // Sends the film to a storescp started with the option: the failure is reported in a
  // message box over the store dialog and the film stays.
  void ExpectTheFailureReported(const char* option);
  // Sends the film to the destination on that port (with the row's options after the AE
  // title): a message box over the store dialog reports the failure within `seconds`,
  // listing every file when `everyFile`; nothing or not all arrived (`arrived`), and the
  // film stays.
  void ExpectTheFailureReported(int port, const std::string& options, const std::string& picture,
                                const std::function<size_t()>& arrived, bool everyFile, int seconds = 60);
  // Sends the film with the destination choice as it opens (no anonymisation): answers the
  // store dialog's window (0 when none showed).
  unsigned long SendAsItIs(unsigned long composer);
  unsigned long SendAnonymised(unsigned long composer);
  // The CD's series sent from the composer to the store row ("description host port AE
  // [options]"), anonymised or as it is; waits until `received` lists four files, leaves the
  // picture, closes the store dialog and answers what `received` lists then.
  std::vector<std::string> SendTheSeries(const std::string& cd, const std::string& row, bool anonymised,
                                         const std::function<std::vector<std::string>()>& received,
                                         const std::string& picture);

  fs::path conf;
  std::string previousConf, exchange;
  bool hadConf = false;
};

// The mean grey of a rectangle of the screen.
double MeanGrey(const QImage& screen, int left, int top, int right, int bottom) {
  double sum = 0;
  int n = 0;
  for (int y = top; y < bottom; ++y)
    for (int px = left; px < right; ++px, ++n) sum += qGray(screen.pixel(px, y));
  return n ? sum / n : 0;
}

// A received file's text value ("" when missing).
std::string Text(DcmItem* item, const DcmTagKey& tag) {
  OFString value;
  return item->findAndGetOFStringArray(tag, value).good() ? std::string(value.c_str()) : std::string();
}

// The files in a folder.
std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> files;
  std::error_code error;
  for (const auto& entry : fs::recursive_directory_iterator(folder, error))
    if (entry.is_regular_file()) files.push_back(entry.path().string());
  std::sort(files.begin(), files.end());
  return files;
}

// Attributes of the basic confidentiality profile of DICOM's de-identification that
// CT_small carries, or that the workstation could add: none may keep the source's value.
const DcmTagKey kProfileTags[] = {
    DCM_PatientName, DCM_PatientID, DCM_PatientBirthDate, DCM_PatientSex, DCM_PatientAge, DCM_PatientWeight,
    DCM_PatientSize, DCM_RETIRED_OtherPatientIDs, DCM_OtherPatientNames, DCM_PatientAddress,
    DCM_InstitutionName, DCM_InstitutionAddress, DCM_ReferringPhysicianName, DCM_StationName,
    DCM_OperatorsName, DCM_PerformingPhysicianName, DCM_NameOfPhysiciansReadingStudy, DCM_AccessionNumber,
    DCM_StudyID, DCM_StudyInstanceUID, DCM_SeriesInstanceUID, DCM_SOPInstanceUID, DCM_FrameOfReferenceUID,
    DCM_StudyDescription, DCM_SeriesDescription, DCM_ProtocolName, DCM_DeviceSerialNumber,
    DCM_InstitutionalDepartmentName, DCM_PhysiciansOfRecord, DCM_RequestingPhysician, DCM_ImageComments,
    DCM_AdditionalPatientHistory, DCM_PatientComments, DCM_StudyDate, DCM_SeriesDate, DCM_AcquisitionDate,
    DCM_ContentDate, DCM_StudyTime, DCM_SeriesTime, DCM_AcquisitionTime, DCM_ContentTime,
    DCM_AcquisitionDateTime, DCM_InstanceCreationDate, DCM_InstanceCreationTime, DCM_InstanceCreatorUID,
    DCM_StorageMediaFileSetUID, DCM_IrradiationEventUID, DCM_RequestAttributesSequence,
    DCM_ReferencedImageSequence, DCM_SourceImageSequence, DCM_ReferencedStudySequence,
    DCM_ReferencedPatientSequence, DCM_ReferencedPerformedProcedureStepSequence};

// The destination choice with anonymisation on, its three values and the series description
// typed in, then OK: answers the store dialog's window (0 when none showed).
unsigned long ProgramStore::SendAnonymised(unsigned long composer) {
  const std::vector<int> select = OpenDestinationChoice(composer);
  EXPECT_EQ(select.size(), 4u) << "no destination choice";
  if (select.size() != 4u) return 0;
  ClickDialog(select, 40, 80);  // "Allow anonymization"
  ClickDialog(select, 221, 97);
  x->Type("ANONYMOUS");
  ClickDialog(select, 221, 115);
  x->Type("ANON-62");
  ClickDialog(select, 221, 133);
  x->Type("Elsewhere");
  ClickDialog(select, 155, 171);
  x->Type("Sent on");
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Save(x->Screen(), "koltoxu_program_store_choice.png");
  const std::set<unsigned long> before = Windows();
  ClickDialog(select, 213, 199);  // OK
  return NewWindow(before);
}

unsigned long ProgramStore::SendAsItIs(unsigned long composer) {
  const std::vector<int> select = OpenDestinationChoice(composer);
  EXPECT_EQ(select.size(), 4u) << "no destination choice";
  if (select.size() != 4u) return 0;
  const std::set<unsigned long> before = Windows();
  ClickDialog(select, 213, 199);  // OK
  return NewWindow(before);
}

std::vector<std::string> ProgramStore::SendTheSeries(const std::string& cd, const std::string& row, bool anonymised,
                                                   const std::function<std::vector<std::string>()>& received,
                                                   const std::string& picture) {
  WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_STORE", row}, {"KX_PROGRAM_DB_IMAGE_LAYOUT", "2x2"}});
  if (HasFatalFailure()) return {};
  const unsigned long composer = ComposerWithTheSeries(cd);
  EXPECT_NE(composer, 0u) << "no film composer";
  if (!composer) return {};
  const unsigned long store = anonymised ? SendAnonymised(composer) : SendAsItIs(composer);
  EXPECT_NE(store, 0u) << "no store dialog";
  if (!store) return {};
  EXPECT_TRUE(WaitFor([&] { return received().size() >= 4u; }, 60)) << "not every file arrived";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Save(x->Screen(), picture);
  CloseStoreDialog(store);
  return received();
}

// The files Orthanc holds, fetched through its REST API (none when the fetch failed).
std::vector<std::string> HeldBy(kxtest::OrthancPeer& orthanc) {
  const std::string folder = orthanc.Fetch();
  return folder.empty() ? std::vector<std::string>() : FilesIn(folder);
}

// The CD's pixel data.
std::vector<Uint8> OriginalPixels(const std::string& cd) {
  DcmFileFormat original;
  const Uint8* pixels = nullptr;
  unsigned long length = 0;
  if (original.loadFile((cd + "/CT1").c_str()).bad() ||
      original.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &length).bad())
    return {};
  return std::vector<Uint8>(pixels, pixels + length);
}

// What a peer received of the CD's four images: each in the transfer syntax asked for (empty:
// uncompressed as written), and, decoded by DCMTK's own tool for that syntax, the very pixels
// of the CD's images.
void ExpectCopiesInSyntax(const std::vector<std::string>& received, const std::string& cd,
                          const std::string& syntax, const kxtest::TempDir& scratch) {
  ASSERT_EQ(received.size(), 4u);
  const std::vector<Uint8> had = OriginalPixels(cd);
  ASSERT_FALSE(had.empty());
  int n = 0;
  for (const std::string& path : received) {
    SCOPED_TRACE(path);
    std::string plain = path;
    if (!syntax.empty()) {
      DcmFileFormat file;
      ASSERT_TRUE(file.loadFile(path.c_str()).good());
      EXPECT_EQ(Text(file.getMetaInfo(), DCM_TransferSyntaxUID), syntax);
      const char* decoder = syntax == UID_RLELosslessTransferSyntax ? "dcmdrle"
                            : syntax == UID_JPEGLSLosslessTransferSyntax ? "dcmdjpls"
                                                                         : "dcmdjpeg";
      plain = scratch.File("decoded" + std::to_string(n++) + ".dcm");
      ASSERT_EQ(kxtest::RunProgram({decoder, path, plain}), 0) << decoder << " cannot decode it";
    }
    DcmFileFormat decoded;
    ASSERT_TRUE(decoded.loadFile(plain.c_str()).good());
    const Uint8* pixels = nullptr;
    unsigned long length = 0;
    ASSERT_TRUE(decoded.getDataset()->findAndGetUint8Array(DCM_PixelData, pixels, &length).good());
    ASSERT_EQ(length, had.size());
    EXPECT_EQ(std::memcmp(pixels, had.data(), length), 0) << "pixels changed";
  }
}

// What a peer received of the CD's four images sent anonymised: the values typed, none of the
// profile's attributes with its source value, nothing private, one series of four instances,
// the source's pixels byte for byte (no compression was asked).
void ExpectAnonymisedCopies(const std::vector<std::string>& received, const std::string& cd) {
  ASSERT_EQ(received.size(), 4u);
  DcmFileFormat original;
  ASSERT_TRUE(original.loadFile((cd + "/CT1").c_str()).good());
  DcmDataset* source = original.getDataset();
  std::set<std::string> sops;
  std::string series;
  for (const std::string& path : received) {
    SCOPED_TRACE(path);
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    DcmDataset* data = file.getDataset();
    EXPECT_EQ(Text(data, DCM_PatientName), "ANONYMOUS");
    EXPECT_EQ(Text(data, DCM_PatientID), "ANON-62");
    EXPECT_EQ(Text(data, DCM_SeriesDescription), "Sent on");
    for (const DcmTagKey& tag : kProfileTags) {
      const std::string was = Text(source, tag);
      if (!was.empty()) {
        EXPECT_NE(Text(data, tag), was) << DcmTag(tag).getTagName() << " kept its value";
      }
    }
    // Nothing private, in the data set or the file meta information.
    for (unsigned long i = 0; i < data->card(); ++i)
      EXPECT_FALSE(data->getElement(i)->getTag().isPrivate()) << data->getElement(i)->getTag().toString();
    const std::string meta = Text(file.getMetaInfo(), DCM_SourceApplicationEntityTitle);
    EXPECT_EQ(meta.find("ORIG"), std::string::npos);
    sops.insert(Text(data, DCM_SOPInstanceUID));
    if (series.empty()) series = Text(data, DCM_SeriesInstanceUID);
    EXPECT_EQ(Text(data, DCM_SeriesInstanceUID), series) << "one series";
    EXPECT_EQ(Text(file.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), Text(data, DCM_SOPInstanceUID));
    const Uint8* sent = nullptr;
    const Uint8* had = nullptr;
    unsigned long sentLength = 0, hadLength = 0;
    ASSERT_TRUE(data->findAndGetUint8Array(DCM_PixelData, sent, &sentLength).good());
    ASSERT_TRUE(source->findAndGetUint8Array(DCM_PixelData, had, &hadLength).good());
    ASSERT_EQ(sentLength, hadLength);
    EXPECT_EQ(std::memcmp(sent, had, sentLength), 0) << "pixel data changed";
  }
  EXPECT_EQ(sops.size(), 4u) << "every instance its own UID";
}

// Stores through the running program: the anonymisation values and the description typed
// into the destination choice, the store dialog's outcome, what storescp received.
TEST_F(ProgramStore, AnAnonymisedSeriesWithANewDescriptionReachesStoreScpWhole) {
  const std::string cd = MakeCd();
  kxtest::StoreScp scp({});
  ASSERT_TRUE(scp.Ready());
  ExpectAnonymisedCopies(SendTheSeries(cd, "PACS 127.0.0.1 " + std::to_string(scp.Port()) + " KXSCP", true,
                                       [&] { return FilesIn(scp.Folder()); }, "koltoxu_program_store_sent.png"),
                         cd);
  EXPECT_NE(scp.Log().find("Association Release"), std::string::npos) << scp.Log();
  Close();
  // Ordinary use, a send included, prints nothing on the terminal.
  EXPECT_EQ(program->process->Line(), "");
}

// The same send to a private Orthanc, read back through its REST API.
TEST_F(ProgramStore, AnAnonymisedSeriesReachesOrthancWhole) {
  if (!kxtest::OrthancPeer::Installed()) GTEST_SKIP() << "Orthanc is not installed (scripts/packages.txt)";
  const std::string cd = MakeCd();
  kxtest::OrthancPeer orthanc;
  ASSERT_TRUE(orthanc.Ready()) << orthanc.Log();
  ExpectAnonymisedCopies(SendTheSeries(cd,
                                       "PACS 127.0.0.1 " + std::to_string(orthanc.DicomPort()) + " " +
                                           kxtest::OrthancPeer::kAeTitle,
                                       true, [&] { return HeldBy(orthanc); }, "koltoxu_program_store_orthanc.png"),
                         cd);
  if (HasFailure()) ADD_FAILURE() << orthanc.Log();
  Close();
}

// A called AE title Orthanc does not know: it refuses the association, the store dialog
// reports the failure with each file that did not arrive (one line each in its message box),
// nothing arrives, and the film stays in the composer for another try.
TEST_F(ProgramStore, AnUnknownCalledAETitleIsReportedFileByFileAndKeepsTheFilm) {
  if (!kxtest::OrthancPeer::Installed()) GTEST_SKIP() << "Orthanc is not installed (scripts/packages.txt)";
  const std::string cd = MakeCd();
  kxtest::OrthancPeer orthanc;
  ASSERT_TRUE(orthanc.Ready()) << orthanc.Log();
  WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_STORE", "PACS 127.0.0.1 " + std::to_string(orthanc.DicomPort()) + " NOSUCHAE"},
                               {"KX_PROGRAM_DB_IMAGE_LAYOUT", "2x2"}});
  ASSERT_FALSE(HasFatalFailure());
  const unsigned long composer = ComposerWithTheSeries(cd);
  ASSERT_NE(composer, 0u) << "no film composer";
  const std::vector<int> select = OpenDestinationChoice(composer);
  ASSERT_EQ(select.size(), 4u) << "no destination choice";
  const std::set<unsigned long> before = Windows();
  ClickDialog(select, 213, 199);  // OK
  // The failure's message box: the reason and two lines per file that did not arrive (the
  // name whole, then why), so far taller than a one-line box (about 110 pixels) or the store
  // dialog (150): about 180 for the four files. A refusal
  // can come before the store dialog is mapped: the box is then the first new window.
  unsigned long box = 0;
  if (!WaitFor(
          [&] {
            for (unsigned long w : x->WindowsOf(program->Pid())) {
              const std::vector<int> geometry = before.count(w) ? std::vector<int>() : x->Geometry(w);
              if (geometry.size() == 4 && geometry[3] >= 170) box = w;
            }
            return box != 0;
          },
          60)) {
    Save(x->Screen(), "koltoxu_program_store_unknown_ae_missing.png");
    FAIL() << "no message box listing the files\n" << orthanc.Log();
  }
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Save(x->Screen(), "koltoxu_program_store_unknown_ae.png");
  std::string why;
  const std::string folder = orthanc.Fetch(&why);
  ASSERT_FALSE(folder.empty()) << why;
  EXPECT_TRUE(FilesIn(folder).empty()) << "Orthanc took images for a title it does not know";
  ASSERT_TRUE(ClickTheBoxAway(box)) << "the message box did not close";
  // The store dialog, with its OK enabled once the send ended.
  unsigned long store = 0;
  ASSERT_TRUE(WaitFor(
      [&] {
        for (unsigned long w : x->WindowsOf(program->Pid()))
          if (!before.count(w) && w != box) store = w;
        return store != 0;
      },
      30))
      << "no store dialog";
  CloseStoreDialog(store);
  EXPECT_TRUE(TheFilmIsKept(composer)) << "the film was dropped";
  Close();
}

// A peer that takes two seconds per image: Cancel during the send ends it with what was
// sent, the association released, and the film kept for another try.
TEST_F(ProgramStore, CancelDuringTheSendStopsItAndReleasesTheAssociation) {
  const std::string cd = MakeCd();
  kxtest::StoreScp scp({"--sleep-during", "2"});
  ASSERT_TRUE(scp.Ready());
  WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_STORE", "PACS 127.0.0.1 " + std::to_string(scp.Port()) + " KXSCP"},
                               {"KX_PROGRAM_DB_IMAGE_LAYOUT", "2x2"}});
  ASSERT_FALSE(HasFatalFailure());
  const unsigned long composer = ComposerWithTheSeries(cd);
  ASSERT_NE(composer, 0u) << "no film composer";
  const std::vector<int> select = OpenDestinationChoice(composer);
  ASSERT_EQ(select.size(), 4u) << "no destination choice";
  const std::set<unsigned long> before = Windows();
  ClickDialog(select, 213, 199);  // OK
  const unsigned long store = NewWindow(before);
  ASSERT_NE(store, 0u) << "no store dialog";
  ASSERT_TRUE(WaitFor([&] { return scp.Log().find("Received Store Request") != std::string::npos; }, 60))
      << scp.Log();
  const std::vector<int> g = x->Geometry(store);
  const auto cancel = DialogPoint(g, 202, 65);
  x->Click(cancel.first, cancel.second);
  ASSERT_TRUE(WaitFor([&] { return scp.Log().find("Association Release") != std::string::npos ||
                                   scp.Log().find("Association Aborted") != std::string::npos; },
                      30))
      << "the association stays open\n" << scp.Log();
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Save(x->Screen(), "koltoxu_program_store_cancelled.png");
  EXPECT_LT(FilesIn(scp.Folder()).size(), 4u) << "the send went on after Cancel";
  CloseStoreDialog(store);
  // The film stays in the composer for another try.
  EXPECT_TRUE(TheFilmIsKept(composer)) << "the film was dropped after Cancel";
  Close();
}

// A peer that refuses the association, or that stops after the first image: the store
// dialog says the transfer failed in a message box, not every file arrived, and the film
// stays in the composer for another try.
void ProgramStore::ExpectTheFailureReported(const char* option) {
  SCOPED_TRACE(option);
  kxtest::StoreScp scp({option});
  ASSERT_TRUE(scp.Ready());
  ExpectTheFailureReported(
      scp.Port(), "", std::string("koltoxu_program_store_failed") + option + ".png",
      [&] { return FilesIn(scp.Folder()).size(); }, false);
  if (HasFailure()) ADD_FAILURE() << scp.Log();
}

void ProgramStore::ExpectTheFailureReported(int port, const std::string& options, const std::string& picture,
                                            const std::function<size_t()>& arrived, bool everyFile, int seconds) {
  const std::string cd = MakeCd();
  WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_STORE", "PACS 127.0.0.1 " + std::to_string(port) + " KXSCP " + options},
                               {"KX_PROGRAM_DB_IMAGE_LAYOUT", "2x2"}});
  ASSERT_FALSE(HasFatalFailure());
  const unsigned long composer = ComposerWithTheSeries(cd);
  ASSERT_NE(composer, 0u) << "no film composer";
  const std::vector<int> select = OpenDestinationChoice(composer);
  ASSERT_EQ(select.size(), 4u) << "no destination choice";
  const std::set<unsigned long> before = Windows();
  ClickDialog(select, 213, 199);  // OK
  // The store dialog, and the failure's message box over it (the top window).
  std::vector<unsigned long> added;
  ASSERT_TRUE(WaitFor(
      [&] {
        added.clear();
        for (unsigned long w : x->WindowsOf(program->Pid()))
          if (!before.count(w)) added.push_back(w);
        return added.size() >= 2;
      },
      seconds))
      << "no store dialog with a failure message";
  const unsigned long box = added.back(), store = added.front();
  std::this_thread::sleep_for(std::chrono::milliseconds(500));
  Save(x->Screen(), picture);
  // Two lines for each of the four files that did not arrive: far taller than a one-line
  // box (about 110 pixels) or the store dialog (150).
  if (everyFile) {
    EXPECT_GE(x->Geometry(box).at(3), 170) << "the message box does not list the files";
  }
  EXPECT_LT(arrived(), 4u);
  ASSERT_TRUE(ClickTheBoxAway(box)) << "the message box did not close";
  CloseStoreDialog(store);
  EXPECT_TRUE(TheFilmIsKept(composer)) << "the film was dropped";
  Close();
}

TEST_F(ProgramStore, ARefusedAssociationIsReportedFileByFileAndKeepsTheFilm) { ExpectTheFailureReported("--refuse"); }
TEST_F(ProgramStore, APeerThatStopsAfterTheFirstImageIsReportedAndKeepsTheFilm) {
  ExpectTheFailureReported("--abort-after");
}

// The gateway: the task file in the spooler's exchange directory names the files written
// beside it, the gateway's host and the description; after a restart the destination
// choice offers the gateway again.
TEST_F(ProgramStore, AGatewayChoiceLeavesItsTaskFileAndIsOfferedAgainAfterARestart) {
  PointTheSpoolerHere();
  const std::string cd = MakeCd();
  WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_STORE", "PACS 127.0.0.1 9 KXSCP"},
                               {"KX_PROGRAM_DB_GATEWAY", "Gateway gateway.invalid:8080"},
                               {"KX_PROGRAM_DB_IMAGE_LAYOUT", "2x2"}});
  ASSERT_FALSE(HasFatalFailure());
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start == 0 ? "first start" : "after a restart");
    const unsigned long composer = ComposerWithTheSeries(cd);
    ASSERT_NE(composer, 0u) << "no film composer";
    const std::vector<int> select = OpenDestinationChoice(composer);
    ASSERT_EQ(select.size(), 4u) << "no destination choice";
    // The enabled list is the light one: the store list at the first start, the gateway
    // list, remembered, after the restart.
    const auto storeList = DialogPoint(select, 160, 21), gatewayList = DialogPoint(select, 160, 39);
    const QImage shown = x->Screen();
    Save(shown, start == 0 ? "koltoxu_program_store_gateway_choice.png" : "koltoxu_program_store_restart_choice.png");
    const double storeGrey = MeanGrey(shown, storeList.first, storeList.second - 4, storeList.first + 100, storeList.second + 4);
    const double gatewayGrey = MeanGrey(shown, gatewayList.first, gatewayList.second - 4, gatewayList.first + 100, gatewayList.second + 4);
    if (start == 0) {
      EXPECT_GT(storeGrey, gatewayGrey + 20) << "the store list is the one chosen at first";
      ClickDialog(select, 20, 42);  // "Extranet (KOLT4 Gateway)"
      ClickDialog(select, 155, 171);
      x->Type("To the gateway");
      const std::set<unsigned long> before = Windows();
      ClickDialog(select, 213, 199);  // OK
      std::vector<std::string> tasks;
      ASSERT_TRUE(WaitFor([&] { return !(tasks = FilesIn(exchange + "/scheduling")).empty(); }, 60))
          << "no task file";
      ASSERT_EQ(tasks.size(), 1u);
      CheckTask(tasks[0], "gateway.invalid:8080", "To the gateway");
      // No store dialog: the spooler carries the task out.
      std::this_thread::sleep_for(std::chrono::seconds(1));
      for (unsigned long w : x->WindowsOf(program->Pid())) EXPECT_TRUE(before.count(w) || w == 0);
    } else {
      EXPECT_GT(gatewayGrey, storeGrey + 20) << "the gateway is offered again";
      ClickDialog(select, 275, 199);  // Cancel
    }
    Close();
  }
}

// A destination that asks for compression: storescp (accepting every syntax) receives the
// series JPEG lossless, Orthanc RLE lossless; decoded, every image has the CD's pixels.
TEST_F(ProgramStore, ASeriesSentToADestinationAskingForJpegLosslessReachesStoreScpDecodable) {
  const std::string cd = MakeCd();
  kxtest::StoreScp scp({"+xa"});
  ASSERT_TRUE(scp.Ready());
  const std::string row =
      "PACS 127.0.0.1 " + std::to_string(scp.Port()) + " KXSCP syntax=" + UID_JPEGProcess14SV1TransferSyntax;
  const std::vector<std::string> received = SendTheSeries(
      cd, row, false, [&] { return FilesIn(scp.Folder()); }, "koltoxu_program_store_jpeg_lossless.png");
  kxtest::TempDir scratch("store-decoded");
  ExpectCopiesInSyntax(received, cd, UID_JPEGProcess14SV1TransferSyntax, scratch);
  if (HasFailure()) ADD_FAILURE() << scp.Log();
  Close();
}

TEST_F(ProgramStore, ASeriesSentToADestinationAskingForRleReachesOrthancDecodable) {
  if (!kxtest::OrthancPeer::Installed()) GTEST_SKIP() << "Orthanc is not installed (scripts/packages.txt)";
  const std::string cd = MakeCd();
  kxtest::OrthancPeer orthanc;
  ASSERT_TRUE(orthanc.Ready()) << orthanc.Log();
  const std::string row = "PACS 127.0.0.1 " + std::to_string(orthanc.DicomPort()) + " " +
                          kxtest::OrthancPeer::kAeTitle + " syntax=" + UID_RLELosslessTransferSyntax;
  const std::vector<std::string> received =
      SendTheSeries(cd, row, false, [&] { return HeldBy(orthanc); }, "koltoxu_program_store_rle_orthanc.png");
  kxtest::TempDir scratch("store-decoded");
  ExpectCopiesInSyntax(received, cd, UID_RLELosslessTransferSyntax, scratch);
  if (HasFailure()) ADD_FAILURE() << orthanc.Log();
  Close();
}

// TLS: a storescp that speaks only TLS and trusts only our certificate; the destination's
// row names our key and certificate and the peer's certificate to trust.
class ProgramStoreTls : public ProgramStore {
 protected:
  void SetUp() override {
    ProgramStore::SetUp();
    if (HasFatalFailure() || IsSkipped()) return;
    for (const char* who : {"server", "client", "stranger"}) {
      ASSERT_TRUE(kxtest::MakeSelfSignedCertificate(keys.File(std::string(who) + ".pem"),
                                                    keys.File(std::string(who) + ".key")))
          << "openssl missing";
    }
    scp = std::make_unique<kxtest::StoreScp>(std::vector<std::string>{
        "+xa", "+tls", keys.File("server.key"), keys.File("server.pem"), "-pw", "+cf", keys.File("client.pem")});
    ASSERT_TRUE(scp->Ready());
  }
  std::string Row(const std::string& trusted) {
    return "tls=YES key=" + keys.File("client.key") + " certificate=" + keys.File("client.pem") +
           " trusted=" + keys.File(trusted) + " connect=5 response=10";
  }
  kxtest::TempDir keys{"store-tls"};
  std::unique_ptr<kxtest::StoreScp> scp;
};

TEST_F(ProgramStoreTls, ASeriesReachesAStoreScpThatSpeaksOnlyTls) {
  const std::string cd = MakeCd();
  const std::vector<std::string> received =
      SendTheSeries(cd, "PACS 127.0.0.1 " + std::to_string(scp->Port()) + " KXSCP " + Row("server.pem"), false,
                    [&] { return FilesIn(scp->Folder()); }, "koltoxu_program_store_tls.png");
  kxtest::TempDir scratch("store-decoded");
  ExpectCopiesInSyntax(received, cd, "", scratch);
  EXPECT_NE(scp->Log().find("Association Release"), std::string::npos) << scp->Log();
  Close();
}

// The peer's certificate is not the one the row trusts: no association, every file reported
// not sent, the film kept.
TEST_F(ProgramStoreTls, APeerWithAnotherCertificateIsRefusedFileByFileAndKeepsTheFilm) {
  ExpectTheFailureReported(
      scp->Port(), Row("stranger.pem"), "koltoxu_program_store_tls_refused.png",
      [&] { return FilesIn(scp->Folder()).size(); }, true);
  EXPECT_TRUE(FilesIn(scp->Folder()).empty()) << scp->Log();
}

// A peer that takes the connection and never answers: the row's response time-out of two
// seconds ends the send (long before the default minute), every file is reported not sent,
// and the film stays.
TEST_F(ProgramStore, ASilentPeerEndsAtTheResponseTimeOutFileByFileAndKeepsTheFilm) {
  kxtest::HostileHttpServer silent(kxtest::HostileHttpServer::Mode::Silent);
  ASSERT_TRUE(silent.Started());
  ExpectTheFailureReported(
      silent.Port(), "connect=5 response=2", "koltoxu_program_store_silent_peer.png", [] { return size_t{0}; }, true,
      40);
  EXPECT_GE(silent.Connections(), 1);
}

}  // namespace
