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

#include <win32/files.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcuid.h>
#include <dcmtk/dcmdata/dcstack.h>

#include <imagebank/DicomTypes.h>
#include <storesender/StoreAnonymiser.h>

#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <functional>
#include <iterator>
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

// A received file's text value ("" when missing).
std::string Text(DcmItem* item, const DcmTagKey& tag) {
  OFString value;
  return item->findAndGetOFStringArray(tag, value).good() ? std::string(value.c_str()) : std::string();
}

// Reads a task file back with the spooler format's independent reader (Python's own XML
// parser, which also checks the archive's framing and bookkeeping attributes): the task as
// a JSON object, null when the reader refused the file.
QJsonObject ReadTaskFile(const std::string& path, std::string& output) {
  output.clear();
  if (kxtest::RunProgram({"python3", KX_SOURCE_DIR "/spoolkit/tests/read_task.py", path}, &output, true) != 0)
    return {};
  return QJsonDocument::fromJson(QByteArray::fromStdString(output)).object();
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

  // A CD folder with a DICOMDIR: one series of four CT images of one patient (pydicom's
  // CT_small, which carries its scanner's private data), given identifying attributes of
  // every kind besides: names, identifiers, dates, addresses, descriptions and comments,
  // and a reference to another image inside a sequence.
  std::string MakeCd() {
    const std::string cd = setUp.data + "/cd";
    fs::create_directories(cd);
    std::vector<std::string> args{"dcmmkdir", "--input-directory", cd, "+D", cd + "/DICOMDIR", "-Pgp"};
    for (int i = 0; i < 4; ++i) {
      const std::string name = "CT" + std::to_string(i + 1);
      fs::copy_file(kxtest::PydicomTestFiles() + "/CT_small.dcm", cd + "/" + name);
      std::vector<std::string> modify{"dcmodify", "-nb", "-m", std::string("(0010,0010)=") + kPatientName, "-m",
                                      std::string("(0010,0020)=") + kPatientId, "-m",
                                      "(0008,0018)=1.2.826.0.1.3680043.9.7433.62." + std::to_string(i), "-m",
                                      "(0020,0013)=" + std::to_string(i + 1)};
      for (const char* value : {"(0010,1000)=ORIG-OTHER-9", "(0010,0030)=19500101", "(0010,1010)=071Y",
                                "(0010,1040)=1 Original Road", "(0008,0081)=2 Hospital Street",
                                "(0008,0090)=Referrer^Original", "(0008,1070)=Operator^Original",
                                "(0008,1050)=Performer^Original", "(0008,0050)=ACC-ORIG-62", "(0018,1000)=SN-ORIG-42",
                                "(0008,1030)=Head of STORE ORIGINAL", "(0008,103E)=Original series",
                                "(0018,1030)=Original protocol", "(0020,4000)=Original follow-up",
                                "(0010,4000)=Original patient comment",
                                "(0008,1140)[0].(0008,1150)=1.2.840.10008.5.1.4.1.1.2",
                                "(0008,1140)[0].(0008,1155)=1.2.826.0.1.3680043.9.7433.62.0"}) {
        modify.push_back("-i");
        modify.push_back(value);
      }
      modify.push_back(cd + "/" + name);
      EXPECT_EQ(kxtest::RunProgram(modify), 0);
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
  // cells to the film composer (F2) once the given number of cells shows the image (a file
  // that cannot be read shows the error picture instead); answers the composer's window.
  unsigned long ComposerWithTheSeries(const std::string& cd, int imagesShown = 4) {
    if (!Run({"/dicomdir:" + cd + "/DICOMDIR"})) return 0;
    if (!WaitFor([&] { return x->Screen().pixel(4, 300) != qRgb(0, 0, 0); }, 60)) return 0;
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Save(x->Screen(), "koltoxu_program_store_tree.png");
    x->Click(110, 73, 2);
    Shows([&](const QImage& s) { return GridShowing(s, 2, 2, 565) == imagesShown; }, 60, "koltoxu_program_store_grid.png");
    const std::set<unsigned long> before = Windows();
    x->MoveTo(kTreeBarWidth + kViewWidth / 4, kViewHeight / 4);
    x->Key("F2");
    const unsigned long composer = NewWindow(before);
    std::this_thread::sleep_for(std::chrono::seconds(2));
    Save(x->Screen(), "koltoxu_program_store_composer.png");
    return composer;
  }

  // The program's settings with the store row ("description host port AE [options]") and
  // the 2 x 2 grid, then the CD's series sent to the composer: answers the composer's window
  // (0 when it did not show).
  unsigned long ComposerSendingTo(const std::string& cd, const std::string& storeRow, int imagesShown = 4) {
    WriteProgramDatabase(setUp, {{"KX_PROGRAM_DB_STORE", storeRow}, {"KX_PROGRAM_DB_IMAGE_LAYOUT", "2x2"}});
    if (HasFatalFailure()) return 0;
    return ComposerWithTheSeries(cd, imagesShown);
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
  // spooler's upload folder and still there, to the gateway's import folder, deleted after
  // the transfer, over HTTP, with the description; a new task (state 1) without history.
  void CheckTask(const std::string& path, const std::string& host, const std::string& description) {
    std::string output;
    const QJsonObject task = ReadTaskFile(path, output);
    ASSERT_FALSE(task.isEmpty()) << path << ": " << output << "\n" << kxtest::TempDir::Read(path);
    QStringList keys = task.keys();
    keys.sort();
    EXPECT_EQ(keys.join(",").toStdString(),
              "Descriptor,deleteAfterTransfert,destinationServerName,destination_http_Post,exportKey,files,"
              "historyCount,https,id,state");
    EXPECT_EQ(task["exportKey"].toString().toStdString(), "export_::TransferTask");
    EXPECT_EQ(task["Descriptor"].toString().toStdString(), "Store - " + description);
    EXPECT_EQ(task["destinationServerName"].toString().toStdString(), host);
    EXPECT_EQ(task["https"].toInt(-1), 0);
    EXPECT_EQ(task["deleteAfterTransfert"].toInt(-1), 1);
    EXPECT_EQ(task["destination_http_Post"].toInt(-1), 0);
    EXPECT_EQ(task["state"].toInt(-1), 1) << "a new task";
    EXPECT_EQ(task["historyCount"].toInt(-1), 0);
    // The file is named after the task's id.
    const QJsonObject id = task["id"].toObject();
    EXPECT_NE(QString::fromStdString(fs::path(path).stem().string()).toLower().indexOf(QString::number(id["Data1"].toInteger(), 16)),
              -1)
        << fs::path(path).stem() << " " << output;
    const QJsonArray files = task["files"].toArray();
    ASSERT_EQ(files.size(), 4);
    std::set<std::string> names;
    const std::string folder = files[0].toObject()["sourceDirName"].toString().toStdString();
    EXPECT_EQ(fs::path(folder).filename(), "VARN_SPOOLER");
    for (const QJsonValue& value : files) {
      const QJsonObject entry = value.toObject();
      const std::string name = entry["sourceFileName"].toString().toStdString();
      EXPECT_EQ(entry["sourceDirName"].toString().toStdString(), folder);
      EXPECT_EQ(entry["destinationFileName"].toString().toStdString(), name);
      EXPECT_EQ(entry["destinationDirName"].toString().toStdString(), "ImportationGateway");
      names.insert(name);
      DcmFileFormat file;
      const std::string written = (fs::path(folder) / name).string();
      ASSERT_TRUE(file.loadFile(written.c_str()).good()) << written;
      EXPECT_EQ(name, Text(file.getDataset(), DCM_SOPInstanceUID) + ".dic");
      EXPECT_EQ(Text(file.getDataset(), DCM_SeriesDescription), description);
    }
    EXPECT_EQ(names.size(), 4u) << "four files";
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
  // With it SendAnonymised ticks "Allow anonymization" and types nothing.
  bool m_boxOnly = false;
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
  if (m_boxOnly) {
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    Save(x->Screen(), "koltoxu_program_store_choice_box_only.png");
    const std::set<unsigned long> before = Windows();
    ClickDialog(select, 213, 199);  // OK
    return NewWindow(before);
  }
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
  const unsigned long composer = ComposerSendingTo(cd, row);
  EXPECT_NE(composer, 0u) << "no film composer";
  if (!composer) return {};
  const unsigned long store = anonymised ? SendAnonymised(composer) : SendAsItIs(composer);
  EXPECT_NE(store, 0u) << "no store dialog";
  if (!store) return {};
  EXPECT_TRUE(WaitFor([&] { return received().size() >= 4u; }, 60)) << "not every file arrived";
  std::this_thread::sleep_for(std::chrono::seconds(1));
  Save(x->Screen(), picture);
  CloseStoreDialog(store);
  // Sent, the archived files ("<instance UID>.dic") leave the program's private temporary
  // folder (they stayed there, a few more after each archive).
  const std::vector<std::string> got = received();
  char temp[MAX_PATH] = "";
  EXPECT_GT(GetTempPathA(MAX_PATH, temp), 0u);
  for (const std::string& path : got) {
    DcmFileFormat file;
    if (file.loadFile(path.c_str()).bad()) continue;
    const std::string left = (fs::path(temp) / "VARN_SPOOLER" / (Text(file.getDataset(), DCM_SOPInstanceUID) + ".dic")).string();
    EXPECT_TRUE(WaitFor([&] { return !fs::exists(left); }, 10)) << left << " was left behind";
  }
  return got;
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

// The texts of a data set that may identify, sequences included, with their tags (private
// ones too).
void CollectTexts(DcmItem* item, std::vector<std::pair<DcmTagKey, std::string>>& texts) {
  DcmStack stack;
  while (item->nextObject(stack, OFTrue).good()) {
    auto* element = dynamic_cast<DcmElement*>(stack.top());
    if (!element || element->ident() == EVR_SQ || element->ident() == EVR_item) continue;
    // Texts, names, identifiers, UIDs, dates and ages (numbers may recur by chance).
    static const std::set<DcmEVR> kinds{EVR_LO, EVR_SH, EVR_LT, EVR_ST, EVR_UT, EVR_PN,
                                        EVR_UI, EVR_DA, EVR_DT, EVR_TM, EVR_AS};
    OFString value;
    if (kinds.count(element->ident()) && element->getOFStringArray(value).good() && value.length() > 3)
      texts.emplace_back(element->getTag(), value.c_str());
  }
}

// What a peer received of the CD's four images sent anonymised: the values typed; each
// instance checked against its own source (found by its instance number) attribute by
// attribute over the profile's table (the test's own list beside the table the sender
// applies): none keeps its source's value; no private attribute and no overlay group left
// anywhere, sequences included; none of the source's identifying texts (names, identifiers,
// UIDs, dates, descriptions, the private data's texts) anywhere in the file, its meta
// information included; one new study and one new series of four new instances; the
// source's pixels byte for byte (no compression was asked).
// typed: the values typed into the destination choice, else none (the profile's own).
void ExpectAnonymisedCopies(const std::vector<std::string>& received, const std::string& cd, bool typed = true) {
  ASSERT_EQ(received.size(), 4u);
  std::vector<DcmTagKey> table(std::begin(kProfileTags), std::end(kProfileTags));
  for (const StoreAnonymiser::Rule& rule : StoreAnonymiser::Rules()) table.emplace_back(rule.group, rule.element);
  std::set<std::string> sops, studies, series;
  for (const std::string& path : received) {
    SCOPED_TRACE(path);
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    DcmDataset* data = file.getDataset();
    const int number = std::atoi(Text(data, DCM_InstanceNumber).c_str());
    ASSERT_TRUE(number >= 1 && number <= 4) << "instance number " << number;
    DcmFileFormat original;
    ASSERT_TRUE(original.loadFile((cd + "/CT" + std::to_string(number)).c_str()).good());
    DcmDataset* source = original.getDataset();
    EXPECT_EQ(Text(data, DCM_PatientName), typed ? "ANONYMOUS" : "");
    EXPECT_EQ(Text(data, DCM_PatientID), typed ? "ANON-62" : "");
    if (typed) {
      EXPECT_EQ(Text(data, DCM_InstitutionName), "Elsewhere");
    }
    EXPECT_EQ(Text(data, DCM_SeriesDescription), typed ? "Sent on" : "");
    EXPECT_EQ(Text(data, DCM_PatientIdentityRemoved), "YES");
    for (const DcmTagKey& tag : table) {
      const std::string was = Text(source, tag);
      if (!was.empty()) {
        EXPECT_NE(Text(data, tag), was) << DcmTag(tag).getTagName() << " " << tag.toString() << " kept its value";
      }
      DcmElement* sequence = nullptr;
      if (tag != DCM_ReferencedImageSequence && tag != DCM_SourceImageSequence &&
          source->findAndGetElement(tag, sequence).good() && sequence->ident() == EVR_SQ) {
        EXPECT_FALSE(data->tagExists(tag)) << "sequence " << tag.toString() << " kept";
      }
    }
    // Nothing private and no overlay group, at any depth, nor in the file meta information.
    DcmStack stack;
    while (data->nextObject(stack, OFTrue).good()) {
      const DcmTag& tag = static_cast<DcmObject*>(stack.top())->getTag();
      EXPECT_FALSE(tag.isPrivate()) << "private " << tag.toString();
      EXPECT_NE(tag.getGTag() & 0xFF00, 0x6000) << "overlay " << tag.toString();
    }
    // None of the source's identifying texts anywhere in the received bytes.
    std::vector<std::pair<DcmTagKey, std::string>> texts;
    CollectTexts(source, texts);
    CollectTexts(original.getMetaInfo(), texts);
    const std::string bytes = kxtest::TempDir::Read(path);
    EXPECT_EQ(bytes.find("GEMS_IDEN_01"), std::string::npos) << "the source's private creator";
    for (const auto& [tag, value] : texts) {
      const bool identifying = tag.isPrivate() || std::find(table.begin(), table.end(), tag) != table.end() ||
                               tag == DCM_MediaStorageSOPInstanceUID || tag == DCM_ReferencedSOPInstanceUID;
      if (identifying) {
        EXPECT_EQ(bytes.find(value), std::string::npos) << tag.toString() << " \"" << value << "\" is in the file";
      }
    }
    EXPECT_EQ(Text(file.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), Text(data, DCM_SOPInstanceUID));
    sops.insert(Text(data, DCM_SOPInstanceUID));
    studies.insert(Text(data, DCM_StudyInstanceUID));
    series.insert(Text(data, DCM_SeriesInstanceUID));
    EXPECT_NE(Text(data, DCM_StudyInstanceUID), Text(source, DCM_StudyInstanceUID));
    const Uint8* sent = nullptr;
    const Uint8* had = nullptr;
    unsigned long sentLength = 0, hadLength = 0;
    ASSERT_TRUE(data->findAndGetUint8Array(DCM_PixelData, sent, &sentLength).good());
    ASSERT_TRUE(source->findAndGetUint8Array(DCM_PixelData, had, &hadLength).good());
    ASSERT_EQ(sentLength, hadLength);
    EXPECT_EQ(std::memcmp(sent, had, sentLength), 0) << "pixel data changed";
  }
  EXPECT_EQ(sops.size(), 4u) << "every instance its own UID";
  EXPECT_EQ(studies.size(), 1u) << "one study";
  EXPECT_EQ(series.size(), 1u) << "one series";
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

// "Allow anonymization" ticked and nothing typed: the profile's own values, no identity
// (it sent the whole identity), new UIDs under the site's UID root.
TEST_F(ProgramStore, AnonymisationWithTheFieldsLeftEmptySendsNoIdentity) {
  const std::string cd = MakeCd();
  kxtest::StoreScp scp({});
  ASSERT_TRUE(scp.Ready());
  m_boxOnly = true;
  const std::vector<std::string> received = SendTheSeries(cd, "PACS 127.0.0.1 " + std::to_string(scp.Port()) + " KXSCP",
                                                          true, [&] { return FilesIn(scp.Folder()); },
                                                          "koltoxu_program_store_sent_box_only.png");
  ExpectAnonymisedCopies(received, cd, false);
  for (const std::string& path : received) {
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(path.c_str()).good());
    for (const DcmTagKey& tag : {DCM_StudyInstanceUID, DCM_SeriesInstanceUID, DCM_SOPInstanceUID})
      EXPECT_EQ(Text(file.getDataset(), tag).rfind(ibdcm::SiteUIDRoot() + ".", 0), 0u) << Text(file.getDataset(), tag);
  }
  Close();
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
  const unsigned long composer =
      ComposerSendingTo(cd, "PACS 127.0.0.1 " + std::to_string(orthanc.DicomPort()) + " NOSUCHAE");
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

// A CD image that cannot be read (its file cut short after the DICOMDIR was made) shows the
// viewer's error picture in its cell; F2 sends it to the composer with the three others.
// Archive refuses the film before the destination choice opens, with a message box naming
// the file (a few lines: far smaller than the destination choice); nothing reaches the
// peer, and the film stays. The archive used to store the error picture under the
// patient's identity and report the transfer successful.
TEST_F(ProgramStore, AFilmHoldingTheErrorPictureIsRefusedByArchiveAndKeptAndNothingIsSent) {
  const std::string cd = MakeCd();
  {
    const std::string whole = kxtest::TempDir::Read(cd + "/CT2");
    std::ofstream(cd + "/CT2", std::ios::binary | std::ios::trunc) << whole.substr(0, whole.size() / 2);
  }
  kxtest::StoreScp scp({});
  ASSERT_TRUE(scp.Ready());
  // Three cells show the image, the fourth the error picture.
  const unsigned long composer = ComposerSendingTo(cd, "PACS 127.0.0.1 " + std::to_string(scp.Port()) + " KXSCP", 3);
  ASSERT_NE(composer, 0u) << "no film composer";
  const std::vector<int> g = x->Geometry(composer);
  for (int attempt = 0; attempt < 2; ++attempt) {
    SCOPED_TRACE(attempt == 0 ? "first Archive" : "Archive again");
    const std::set<unsigned long> before = Windows();
    const auto archive = DialogPoint(g, 42, 407);
    x->Click(archive.first, archive.second);
    const unsigned long box = NewWindow(before);
    ASSERT_NE(box, 0u) << "no message";
    std::this_thread::sleep_for(std::chrono::milliseconds(800));
    if (attempt == 0) Save(x->Screen(), "koltoxu_program_store_error_picture_refused.png");
    // A box of a few lines (the destination choice is some 330 pixels tall).
    const std::vector<int> boxGeometry = x->Geometry(box);
    ASSERT_EQ(boxGeometry.size(), 4u);
    EXPECT_LT(boxGeometry[3], 250);
    ASSERT_TRUE(ClickTheBoxAway(box)) << "the message box did not close";
    std::this_thread::sleep_for(std::chrono::seconds(2));
    EXPECT_EQ(Windows(), before) << "a window opened after the message (a destination choice?)";
  }
  EXPECT_TRUE(FilesIn(scp.Folder()).empty()) << "the peer received images";
  EXPECT_EQ(scp.Log().find("Received Store Request"), std::string::npos) << scp.Log();
  EXPECT_TRUE(TheFilmIsKept(composer)) << "the film was dropped";
  Close();
}

// A peer that takes two seconds per image: Cancel during the send ends it with what was
// sent, the association released, and the film kept for another try.
TEST_F(ProgramStore, CancelDuringTheSendStopsItAndReleasesTheAssociation) {
  const std::string cd = MakeCd();
  kxtest::StoreScp scp({"--sleep-during", "2"});
  ASSERT_TRUE(scp.Ready());
  const unsigned long composer = ComposerSendingTo(cd, "PACS 127.0.0.1 " + std::to_string(scp.Port()) + " KXSCP");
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
  const unsigned long composer = ComposerSendingTo(cd, "PACS 127.0.0.1 " + std::to_string(port) + " KXSCP " + options);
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
