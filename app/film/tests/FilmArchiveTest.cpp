// The composer's Archive and "Add to report": the archived series (new UIDs, the series
// number, the new identity and nothing of the old one, valid for dciodvfy), the gateway
// task read back by an independent reader, and the pages posted to a local image server
// that checks what it receives, a failed post reported as failed.
#include <film/CFilmComposeurDlg.h>

#include "FilmCellFixture.h"

#include <film/FilmCells.h>

#include <imagebank/DicomTypes.h>

#include <settings/ServerSettings.h>
#include <spoolkit/Config.h>
#include <testsupport/Angiogram.h>
#include <testsupport/HttpServer.h>
#include <testsupport/SettingsFixture.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <QImage>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcmetinf.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <sstream>

namespace {

using kxfilmtest::Errors;
using kxfilmtest::Text;
using kxfilmtest::CellOf;
using kxfilmtest::Sample;
namespace fs = std::filesystem;


// Fixture for archive tests on a throwaway database. Members are destroyed in reverse order: first
// the temporary folder, then the composer, then m_rasters, so whatever CellOf stores in m_rasters
// outlives the cells held by the composer. Keep m_rasters declared ahead of m_composer.
class FilmArchiveTest : public SettingsTest {
 protected:
  void SetUp() override {
    // GTEST_SKIP returns from this function at once, so without the samples neither the settings
    // nor the database is set up. A derived SetUp carries on after this return and has to ask
    // IsSkipped itself.
    if (!fs::exists(Sample("CT_small.dcm"))) GTEST_SKIP() << "no pydicom samples";
    SettingsTest::SetUp();
    MakeCurrentDatabase();
    // Temporary files that follow TMPDIR land inside m_files. The upload tests depend on this:
    // Left() searches that folder to see what a post left behind.
    setenv("TMPDIR", m_files.Path().c_str(), 1);
  }
  void TearDown() override {
    unsetenv("TMPDIR");
    // The configuration path is shared by the whole process, and several tests point it at a file
    // inside m_files. It is replaced here because that folder disappears together with the
    // fixture.
    config::setConfigurationFilePath("");
    SettingsTest::TearDown();
  }
  // Each cell is built anew from the same CT file, so the cells share one source instance UID. A
  // failed ASSERT leaves just this helper and not the calling test, which is why callers go on to
  // check how many files or posts came out.
  void AddCells(int count) {
    for (int i = 0; i < count; ++i) {
      CImageBox* cell = CellOf(Sample("CT_small.dcm"), m_rasters);
      ASSERT_NE(cell, nullptr);
      m_composer.AddImage(cell);
    }
  }
  std::vector<std::unique_ptr<TI_Raster>> m_rasters;
  CFilmComposeurDlg m_composer;
  kxtest::TempDir m_files{"kx-filmarchive"};
};

// Keeps a loaded file and its dataset together. The pointer from d() belongs to the file object,
// so it must not be used after the Loaded it came from has gone.
struct Loaded {
  DcmFileFormat file;
  DcmDataset* d() { return file.getDataset(); }
};

// Writes two archives from one film and compares each with the source file: the study and patient
// must match it, while the series, instance and frame of reference UIDs must differ.
TEST_F(FilmArchiveTest, ASeriesWithoutNewIdentityKeepsTheStudyAndGetsNewSeriesAndInstances) {
  AddCells(3);
  // With 4 passed here the first archive is expected to carry series number 5 and the second 6.
  // There is no second call to this setter, so the number has to advance from one archive to the
  // next.
  m_composer.SetStudyOrigin(4, "");
  DcmFileFormat source;
  ASSERT_TRUE(source.loadFile(Sample("CT_small.dcm").c_str()).good());
  DcmDataset* s = source.getDataset();

  const std::string folder = m_files.File("first");
  fs::create_directories(folder);
  CFilmComposeurDlg::ArchiveRequest request;
  request.seriesDescription = "Film selection";
  const std::vector<std::string> files = m_composer.WriteArchiveSeries(request, folder);
  ASSERT_EQ(files.size(), 3u);
  std::set<std::string> sops;
  std::string series;
  // The checker's errors on the source serve as a baseline. The sample may have errors of its own,
  // and an archived file may repeat those but must not add another.
  const std::set<std::string> before = kxtest::DciodvfyErrors(Sample("CT_small.dcm"));
  for (size_t i = 0; i < files.size(); ++i) {
    Loaded f;
    ASSERT_TRUE(f.file.loadFile(files[i].c_str()).good());
    const std::string sop = Text(f.d(), DCM_SOPInstanceUID);
    // The file name is the instance UID plus ".dic", so three cells from one source cannot
    // overwrite each other.
    EXPECT_EQ(fs::path(files[i]).filename().string(), sop + ".dic");
    EXPECT_NE(sop, Text(s, DCM_SOPInstanceUID));
    // The instance UID stands both in the file's meta header and in its dataset. Changing one
    // without the other would give a file that contradicts itself.
    EXPECT_EQ(Text(f.file.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), sop);
    sops.insert(sop);
    EXPECT_EQ(Text(f.d(), DCM_StudyInstanceUID), Text(s, DCM_StudyInstanceUID));
    EXPECT_NE(Text(f.d(), DCM_SeriesInstanceUID), Text(s, DCM_SeriesInstanceUID));
    // The first file's series UID becomes the reference that the following files are compared
    // with, and later the value the second archive must not reuse.
    if (i == 0) series = Text(f.d(), DCM_SeriesInstanceUID);
    EXPECT_EQ(Text(f.d(), DCM_SeriesInstanceUID), series);
    // Instance numbers start at 1 and follow the order of the returned paths: files[0] holds "1"
    // and files[2] holds "3".
    EXPECT_EQ(Text(f.d(), DCM_InstanceNumber), std::to_string(i + 1));
    EXPECT_EQ(Text(f.d(), DCM_SeriesNumber), "5") << "after the study's four series";
    EXPECT_EQ(Text(f.d(), DCM_SeriesDescription), "Film selection");
    EXPECT_EQ(Text(f.d(), DCM_PatientName), Text(s, DCM_PatientName));
    if (Text(s, DCM_FrameOfReferenceUID) != "<none>") {
      EXPECT_NE(Text(f.d(), DCM_FrameOfReferenceUID), Text(s, DCM_FrameOfReferenceUID));
    }
    for (const std::string& e : kxtest::DciodvfyErrors(files[i])) EXPECT_TRUE(before.count(e)) << e;
  }
  // A set drops duplicates, so a size of 3 proves that three cells of the same source image
  // received three different instance UIDs.
  EXPECT_EQ(sops.size(), 3u);

  // A second archive: the next series number and another series.
  const std::string again = m_files.File("second");
  fs::create_directories(again);
  // The same request is used again on purpose: the new series UID and number must come from the
  // call itself, not from anything changed in the request.
  const std::vector<std::string> next = m_composer.WriteArchiveSeries(request, again);
  ASSERT_EQ(next.size(), 3u);
  Loaded f;
  ASSERT_TRUE(f.file.loadFile(next[0].c_str()).good());
  EXPECT_EQ(Text(f.d(), DCM_SeriesNumber), "6");
  EXPECT_NE(Text(f.d(), DCM_SeriesInstanceUID), series);
}

// Collects the source's identifying texts first, then looks for each of them in the raw bytes of
// the archived files, so a value that survives in an unexpected element is found too.
TEST_F(FilmArchiveTest, AnAnonymisedSeriesHoldsTheNewIdentityAndNothingOfTheOld) {
  AddCells(2);
  DcmFileFormat source;
  ASSERT_TRUE(source.loadFile(Sample("CT_small.dcm").c_str()).good());
  DcmDataset* s = source.getDataset();
  // Every text of the source that identifies the patient, the study or its instances.
  std::vector<std::string> old;
  for (const DcmTagKey& tag : {DCM_PatientName, DCM_PatientID, DCM_InstitutionName, DCM_StudyInstanceUID,
                               DCM_SeriesInstanceUID, DCM_SOPInstanceUID, DCM_PatientBirthDate,
                               DCM_AccessionNumber, DCM_ReferringPhysicianName, DCM_FrameOfReferenceUID,
                               DCM_InstitutionAddress, DCM_StudyID}) {
    const std::string v = Text(s, tag);
    // Texts of one or two characters are left out because they would turn up by chance in the
    // binary pixel data. A study ID of "1", for example, would make the byte search fail on nearly
    // any file.
    if (v != "<none>" && v.size() > 2) old.push_back(v);
  }
  // Guards the search below from proving nothing: with an empty list no old value could ever be
  // found.
  ASSERT_GE(old.size(), 4u);

  const std::string folder = m_files.File("anon");
  fs::create_directories(folder);
  // The four texts fill the request's members in declaration order. If those members were
  // reordered, this line could still compile with the texts in other places; the name, number and
  // institution checks below would then fail.
  CFilmComposeurDlg::ArchiveRequest request{"Anon^Patient", "ANON-7", "Teaching", "Teaching file"};
  const std::vector<std::string> files = m_composer.WriteArchiveSeries(request, folder);
  ASSERT_EQ(files.size(), 2u);
  const std::set<std::string> before = kxtest::DciodvfyErrors(Sample("CT_small.dcm"));
  std::string study;
  for (const std::string& path : files) {
    Loaded f;
    ASSERT_TRUE(f.file.loadFile(path.c_str()).good());
    EXPECT_EQ(Text(f.d(), DCM_PatientName), "Anon^Patient");
    EXPECT_EQ(Text(f.d(), DCM_PatientID), "ANON-7");
    EXPECT_EQ(Text(f.d(), DCM_InstitutionName), "Teaching");
    const std::string newStudy = Text(f.d(), DCM_StudyInstanceUID);
    EXPECT_NE(newStudy, Text(s, DCM_StudyInstanceUID));
    // The first file sets the expected study UID and the next one is compared with it, so a fresh
    // UID made for each file would be caught.
    if (study.empty()) study = newStudy;
    EXPECT_EQ(newStudy, study) << "one new study for the whole series";
    // No old identifying value anywhere in the file, sequences and private data included.
    std::ifstream in(path, std::ios::binary);
    // The file is taken as plain bytes, not through DCMTK. The extra parentheses around the first
    // iterator keep the compiler from reading this line as a function declaration.
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (const std::string& v : old) EXPECT_EQ(bytes.find(v), std::string::npos) << "old value " << v;
    for (const std::string& e : kxtest::DciodvfyErrors(path)) EXPECT_TRUE(before.count(e)) << e;
  }
}

// CT_small as a hospital's file would carry the patient into it: a text overlay (a block
// standing for "JANE ROE / MRN 998877"), the name and number, a preamble and a trailing
// padding holding them.
std::string WriteIdentifyingOverlayImage(const std::string& path) {
  DcmFileFormat file;
  // An empty path reports failure here and at the save below; the calling test asserts that the
  // result is not empty before using it.
  if (file.loadFile(Sample("CT_small.dcm").c_str()).bad()) return "";
  DcmDataset* ds = file.getDataset();
  Uint16 rows = 0, columns = 0;
  ds->findAndGetUint16(DCM_Rows, rows);
  ds->findAndGetUint16(DCM_Columns, columns);
  // An overlay holds one bit per pixel, rounded up to whole 16-bit words. For 128 x 128 pixels
  // that is 16384 bits, or 1024 words, all clear at first.
  std::vector<Uint16> bits((static_cast<size_t>(rows) * columns + 15) / 16, 0);
  // The pattern is a checkerboard of 4 x 4 pixel squares near the top of the image. At 128 x 128
  // it covers rows 16 to 31 and columns 16 to 111, and half of those 1536 pixels, 768, are set.
  for (int y = rows / 8; y < rows / 4; ++y)
    for (int x = columns / 8; x < columns * 7 / 8; ++x)
      if ((x / 4 + y / 4) % 2 == 0) {
        // Pixels are numbered row by row and packed with the lowest bit first. Row 16, column 16
        // of a 128-wide image is pixel 2064, which is bit 0 of word 129.
        const size_t i = static_cast<size_t>(y) * columns + static_cast<size_t>(x);
        bits[i / 16] = static_cast<Uint16>(bits[i / 16] | (1u << (i % 16)));
      }
  ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0010), rows);
  ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0011), columns);
  ds->putAndInsertString(DcmTagKey(0x6000, 0x0040), "G");
  // Overlay origins count from 1, so {1, 1} lays the overlay's first pixel exactly on the image's
  // first pixel.
  const Sint16 origin[2] = {1, 1};
  ds->putAndInsertSint16Array(DcmTagKey(0x6000, 0x0050), origin, 2);
  ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0100), 1);
  ds->putAndInsertUint16(DcmTagKey(0x6000, 0x0102), 0);
  ds->putAndInsertString(DcmTagKey(0x6000, 0x0022), "JANE ROE / MRN 998877");
  ds->putAndInsertUint16Array(DcmTag(0x6000, 0x3000, EVR_OW), bits.data(), static_cast<unsigned long>(bits.size()));
  ds->putAndInsertString(DCM_PatientName, "ROE^JANE");
  ds->putAndInsertString(DCM_PatientID, "MRN998877");
  // This text is exactly 16 bytes long, which meets DICOM's rule that element values have an even
  // length.
  const std::string padding = "JANE ROE PADDING";
  ds->putAndInsertUint8Array(DcmTag(0xFFFC, 0xFFFC, EVR_OB), reinterpret_cast<const Uint8*>(padding.data()),
                             padding.size());
  if (file.saveFile(path.c_str(), EXS_LittleEndianExplicit).bad()) return "";
  // The preamble is patched after saving, since saveFile writes the start of the file itself.
  // Opening for both input and output keeps the existing contents; output alone would truncate the
  // file.
  std::fstream patch(path, std::ios::in | std::ios::out | std::ios::binary);
  // The text has 17 characters and 111 spaces bring it to 128, the exact length of a DICOM
  // preamble. One byte more would overwrite the "DICM" mark that follows it.
  const std::string preamble = "JANE ROE PREAMBLE" + std::string(111, ' ');
  patch.write(preamble.data(), 128);
  return patch ? path : "";
}

// The modality values of a file's 16-bit pixels, from its stored values and rescale (the
// archive writes the image's modality values with the rescale that says so).
std::vector<double> StoredPixels(DcmDataset* ds) {
  // This pointer refers to memory owned by the dataset. The values are copied into doubles below,
  // so the result stays valid after the file object has gone.
  const Uint16* words = nullptr;
  unsigned long n = 0;
  Uint16 representation = 0;
  ds->findAndGetUint16(DCM_PixelRepresentation, representation);
  Float64 slope = 1.0, intercept = 0.0;
  // DCMTK sets the output to 0 when the element cannot be read, so the default has to be put back.
  // A slope left at 0 would turn each pixel into the intercept and hide real differences.
  if (ds->findAndGetFloat64(DCM_RescaleSlope, slope).bad()) slope = 1.0;
  if (ds->findAndGetFloat64(DCM_RescaleIntercept, intercept).bad()) intercept = 0.0;
  // Failure gives an empty vector. Two such vectors would compare as equal, so the test first
  // asserts that the source's values are not empty.
  if (ds->findAndGetUint16Array(DCM_PixelData, words, &n).bad() || !words) return {};
  std::vector<double> values;
  // The same word means different values depending on the representation: 0xFFFF is -1 when signed
  // and 65535 when not. Both branches are widened to int before the rescale, so neither loses its
  // sign or range.
  for (unsigned long i = 0; i < n; ++i)
    values.push_back((representation ? static_cast<Sint16>(words[i]) : words[i]) * slope + intercept);
  return values;
}

// How many values differ ("size" when the sizes differ), and where the first does.
std::string Differences(const std::vector<double>& a, const std::vector<double>& b) {
  // Sizes are compared first because the loop below indexes b with a's positions and would
  // otherwise read past a shorter b.
  if (a.size() != b.size()) return "sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  size_t count = 0, first = 0;
  // The counter rises just for differing values, and its old value of 0 marks the first of them.
  // For {1, 2, 3} against {1, 5, 6} the result is a count of 2 with the first at index 1.
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i] && count++ == 0) first = i;
  // An empty text means identical, which lets the tests compare with "" and have the count and
  // position printed when that fails.
  if (count == 0) return "";
  return std::to_string(count) + " values, the first at " + std::to_string(first) + ": " + std::to_string(a[first]) +
         " for " + std::to_string(b[first]);
}

// "Allow anonymization" ticked with its three fields empty, two cells of an image whose
// overlay spells the patient: the files (those the store dialog sends and the spooler
// uploads) hold the stored pixels as they are, nothing drawn over them, the profile's empty
// and dummy values, UIDs under the site's root (one study and series, the files named by
// their instance), a preamble of zeros and no padding, and nothing of the patient anywhere.
// The same film archived without anonymisation shows the overlay in its pixels.
TEST_F(FilmArchiveTest, AnAnonymisedArchiveWithEmptyFieldsDrawsNothingOverThePixelsAndSendsNoIdentity) {
  const std::string source = WriteIdentifyingOverlayImage(m_files.File("overlay.dcm"));
  ASSERT_FALSE(source.empty());
  {
    // The braces end the viewer's series before anything is archived, so the composer has to work
    // from its cells alone, as when the series has been closed in the viewer.
    CVARNDefaultSerie series(nsModality::CT);
    for (int i = 0; i < 2; ++i) {
      CViewerImage* image = kxfilmtest::ViewerImageOf(series, source, 0);
      ASSERT_NE(image, nullptr);
      CImageBox* cell = film::NewCellAtFullSize(image);
      ASSERT_NE(cell, nullptr);
      m_composer.AddImage(cell);
    }
  }
  DcmFileFormat original;
  ASSERT_TRUE(original.loadFile(source.c_str()).good());
  // The expected values are taken with the source's own rescale applied. The archive may store
  // other raw words with another rescale and still match.
  const std::vector<double> stored = StoredPixels(original.getDataset());
  ASSERT_FALSE(stored.empty());
  const std::string sourceStudy = Text(original.getDataset(), DCM_StudyInstanceUID);
  const std::string sourceSop = Text(original.getDataset(), DCM_SOPInstanceUID);

  const std::string plainFolder = m_files.File("plain");
  fs::create_directories(plainFolder);
  // This archive without anonymisation is the control: it shows that the overlay really does reach
  // the pixels. Without it, unchanged pixels in the anonymised files could simply mean that the
  // overlay is never drawn.
  const std::vector<std::string> plain = m_composer.WriteArchiveSeries(CFilmComposeurDlg::ArchiveRequest{}, plainFolder);
  ASSERT_EQ(plain.size(), 2u);
  Loaded shown;
  ASSERT_TRUE(shown.file.loadFile(plain[0].c_str()).good());
  // The sizes are checked on their own because Differences also returns a text when they differ,
  // which would satisfy the next line without any overlay having been drawn.
  ASSERT_EQ(StoredPixels(shown.d()).size(), stored.size());
  EXPECT_NE(Differences(StoredPixels(shown.d()), stored), "") << "the film as composed shows the overlay";

  const std::string folder = m_files.File("VARN_SPOOLER");
  fs::create_directories(folder);
  CFilmComposeurDlg::ArchiveRequest request;
  // The flag alone has to trigger the anonymisation: the name, number, institution and description
  // all stay empty in this request.
  request.anonymise = true;
  const std::vector<std::string> files = m_composer.WriteArchiveSeries(request, folder);
  ASSERT_EQ(files.size(), 2u);
  // The added dot makes the prefix test stop at a whole UID component. A root of "1.2.3" would
  // otherwise accept a UID beginning with "1.2.34".
  const std::string root = ibdcm::SiteUIDRoot() + ".";
  std::set<std::string> studies, series;
  for (const std::string& path : files) {
    SCOPED_TRACE(path);
    Loaded f;
    ASSERT_TRUE(f.file.loadFile(path.c_str()).good());
    EXPECT_EQ(Differences(StoredPixels(f.d()), stored), "") << "the stored pixels, nothing drawn over them";
    EXPECT_EQ(Text(f.d(), DCM_PatientName), "");
    EXPECT_EQ(Text(f.d(), DCM_PatientID), "");
    EXPECT_EQ(Text(f.d(), DCM_PatientIdentityRemoved), "YES");
    EXPECT_EQ(Text(f.d(), DCM_SeriesDate), "19000101") << "the table's dummy";
    EXPECT_EQ(Text(f.d(), DCM_SeriesTime), "000000") << "the table's dummy";
    const std::string sop = Text(f.d(), DCM_SOPInstanceUID);
    EXPECT_EQ(fs::path(path).filename().string(), sop + ".dic");
    EXPECT_EQ(Text(f.file.getMetaInfo(), DCM_MediaStorageSOPInstanceUID), sop);
    // rfind with position 0 can match at the start alone, so each of these four UIDs must begin
    // with the site's root and not merely contain it.
    for (const DcmTagKey& tag : {DCM_StudyInstanceUID, DCM_SeriesInstanceUID, DCM_SOPInstanceUID, DCM_FrameOfReferenceUID})
      EXPECT_EQ(Text(f.d(), tag).rfind(root, 0), 0u) << DcmTag(tag).getTagName() << " " << Text(f.d(), tag);
    studies.insert(Text(f.d(), DCM_StudyInstanceUID));
    series.insert(Text(f.d(), DCM_SeriesInstanceUID));
    const std::string bytes = kxtest::TempDir::Read(path);
    EXPECT_EQ(bytes.substr(0, 128), std::string(128, '\0')) << "the preamble";
    // The fragments are chosen to cover several spellings at once: "998877" occurs in the
    // overlay's "MRN 998877" and in the patient number "MRN998877", and "JANE" also in the
    // preamble and the padding.
    for (const std::string& v : {std::string("JANE"), std::string("ROE^"), std::string("998877"), sourceStudy, sourceSop})
      EXPECT_EQ(bytes.find(v), std::string::npos) << v;
    EXPECT_FALSE(f.d()->tagExists(DcmTagKey(0xFFFC, 0xFFFC)));
  }
  // The files are written one by one, so a single entry in each set shows that the new study and
  // series UIDs are shared across the archive.
  EXPECT_EQ(studies.size(), 1u);
  EXPECT_EQ(series.size(), 1u);
  // The spooler's task uploads those very files.
  const std::string conf = m_files.File("conf/spooler.conf");
  fs::create_directories(m_files.File("conf"));
  // The unnamed stream is closed at the end of this statement, so the text is on disk before the
  // next line makes it the active configuration.
  std::ofstream(conf, std::ios::binary) << "Exchange directory root path = " << m_files.File("exchange") << "\n";
  config::setConfigurationFilePath(conf);
  std::string error;
  const std::string task = CFilmComposeurDlg::SubmitGatewayTask("gw.example", false, folder, files, "", error);
  ASSERT_FALSE(task.empty()) << error;
  // The task must name the files just checked, so what the spooler uploads is the anonymised
  // output and not another set of files.
  const std::string taskText = kxtest::TempDir::Read(task);
  for (const std::string& path : files)
    EXPECT_NE(taskText.find(fs::path(path).filename().string()), std::string::npos);
}

// Follows a film from its cells to the spooler's task: the cells are written as files, the files
// are named in one task, and a separate Python reader parses that task, so a mistake shared by the
// writer and its own parser cannot pass.
TEST_F(FilmArchiveTest, AGatewayArchiveWritesOneTaskThatTheIndependentReaderParses) {
  AddCells(2);
  const std::string conf = m_files.File("conf/spooler.conf");
  fs::create_directories(m_files.File("conf"));
  const std::string root = m_files.File("exchange");
  std::ofstream(conf, std::ios::binary) << "Exchange directory root path = " << root << "\nExport path = /x\n";
  config::setConfigurationFilePath(conf);

  const std::string folder = m_files.File("VARN_SPOOLER");
  fs::create_directories(folder);
  CFilmComposeurDlg::ArchiveRequest request;
  request.seriesDescription = "Key images";
  const std::vector<std::string> files = m_composer.WriteArchiveSeries(request, folder);
  ASSERT_EQ(files.size(), 2u);
  std::string error;
  // The second argument is what the reader reports as "https": true here gives 1. The description
  // passed here reappears in the task as "Store - Key images".
  const std::string task = CFilmComposeurDlg::SubmitGatewayTask("gw.example", true, folder, files, "Key images", error);
  ASSERT_FALSE(task.empty()) << error;
  // The task belongs in the "scheduling" folder under the exchange root, so the root in the
  // configuration written above decides where it goes.
  EXPECT_EQ(fs::path(task).parent_path(), fs::path(root) / "scheduling");

  std::string out;
  ASSERT_EQ(kxtest::RunProgram({"python3", KX_SOURCE_DIR "/spoolkit/tests/read_task.py", task}, &out, true), 0) << out;
  EXPECT_NE(out.find("\"destinationServerName\": \"gw.example\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"https\": 1"), std::string::npos) << out;
  // The task asks for the files to be deleted after the transfer, so the folder given to it should
  // hold copies made for the upload and nothing that must be kept.
  EXPECT_NE(out.find("\"deleteAfterTransfert\": 1"), std::string::npos) << out;
  EXPECT_NE(out.find("Store - Key images"), std::string::npos) << out;
  for (const std::string& file : files) {
    const std::string name = fs::path(file).filename().string();
    EXPECT_NE(out.find("\"" + name + "\""), std::string::npos) << name << " in " << out;
  }
  size_t entries = 0;
  // Counts the occurrences in the reader's output by restarting one character after each match.
  // Two archived files must give two entries.
  for (size_t at = out.find("ImportationGateway"); at != std::string::npos; at = out.find("ImportationGateway", at + 1))
    ++entries;
  EXPECT_EQ(entries, 2u) << out;
}

// The four numbers are joined as they are: day 34 at 17:05:09 gives "34", "17", "5" and "9", so
// "341759". Midnight on day 1 gives "1000", and a day of 366 shows that days are counted through
// the year.
TEST(FilmUploadStamp, TheStampIsDayHourMinuteSecondWithoutLeadingZeros) {
  struct Case {
    int day, hour, minute, second;
    const char* expected;
  } cases[] = {{34, 17, 5, 9, "341759"}, {1, 0, 0, 0, "1000"}, {366, 23, 59, 59, "366235959"}};
  for (const Case& c : cases)
    EXPECT_EQ(CFilmComposeurDlg::UploadTimeStamp(c.day, c.hour, c.minute, c.second), c.expected);
}

// Adds a local HTTP server in place of the image server. A test prepares its pages, starts the
// server and then calls FromTheServer, because the host text needs the port the server received.
class FilmUploadTest : public FilmArchiveTest {
 protected:
  void Prepare(int pages) {
    // One place per page makes the number of cells equal to the number of pages.
    m_composer.SetLayout(1, 1);
    AddCells(pages);
    // These values come back in what is posted: link files are named "ATT_12_ST42_..." and their
    // text holds CU=12 and CE=345.
    m_composer.SetStudy("ST42", 12, 345);
  }
  // Lists bare file names from all levels below m_files, which includes TMPDIR. Configuration
  // files are listed as well, so callers look for name patterns and not for an empty list.
  std::vector<std::string> Left() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::recursive_directory_iterator(m_files.Path()))
      if (entry.is_regular_file()) left.push_back(entry.path().filename().string());
    return left;
  }
  // The image server's upload page, answering status and text, on a folder of the test's.
  std::unique_ptr<kxtest::HttpServer> UploadServer(int status, const std::string& text) {
    // The folder is handed to the server as its working place, so it is made before the server is
    // constructed.
    fs::create_directories(m_files.File("www"));
    return std::make_unique<kxtest::HttpServer>(
        std::map<std::string, kxtest::HttpServer::Answer>{{"/kolt4/upload_file.php", {status, text}}},
        m_files.File("www"));
  }
  // The study came from the image server's destination 1 at the server, a configured gateway
  // unless told otherwise.
  void FromTheServer(const kxtest::HttpServer& server, bool aGateway = true) {
    const std::string host = "127.0.0.1:" + std::to_string(server.Port());
    // The gateway row in the database is what allows this host to be posted to. Leaving it out
    // produces the refusal checked by AHostThatIsNoConfiguredGatewayPostsNothing.
    if (aGateway) DbInsertGateway("Local gateway", host, 0);
    m_composer.SetStudyOrigin(1, host);
  }
};

// Checks the order and content of the posts. Each page sends its picture first and then the small
// text file that links that picture to the study.
TEST_F(FilmUploadTest, AddToReportPostsEachPagePictureAndItsLinkFile) {
  Prepare(2);
  const std::unique_ptr<kxtest::HttpServer> server = UploadServer(200, "OK");
  ASSERT_TRUE(server->Started());
  FromTheServer(*server);
  ASSERT_TRUE(m_composer.SendPagesToServer()) << (Messages().empty() ? "" : Messages().front());
  EXPECT_TRUE(Messages().empty());

  const std::vector<std::string> bodies = server->PostedBodies();
  ASSERT_EQ(bodies.size(), 4u) << "a picture and a link file for each of the two pages";
  for (int page = 1; page <= 2; ++page) {
    // Posts alternate between picture and link, so page 1 is found at positions 0 and 1 and page 2
    // at positions 2 and 3.
    const std::string& picture = bodies[static_cast<size_t>(2 * (page - 1))];
    const std::string& link = bodies[static_cast<size_t>(2 * (page - 1) + 1)];
    const std::string suffix = "_" + std::to_string(page);
    EXPECT_NE(picture.find("filename=\"Selection"), std::string::npos);
    EXPECT_NE(picture.find(suffix + ".jpg\""), std::string::npos);
    // FF D8 FF are the first bytes of a JPEG stream; searching for them skips the form's headers
    // in front of the picture.
    EXPECT_NE(picture.find("\xFF\xD8\xFF"), std::string::npos) << "a JPEG picture";
    EXPECT_NE(link.find("filename=\"ATT_12_ST42_"), std::string::npos);
    EXPECT_NE(link.find(suffix + ".txt\""), std::string::npos);
    // The link file uses CRLF line ends and names the picture it belongs to in FN. A changed order
    // of these lines fails here because the whole block is compared as one text.
    EXPECT_NE(link.find("[GEN]\r\nType=Image\r\nCE=345\r\nCU=12\r\nFN=Selection"), std::string::npos) << link;
    EXPECT_NE(link.find(suffix + ".jpg\r\nDate="), std::string::npos);
    // The accented letter is the single byte E9, as in Latin-1; UTF-8 would write two bytes and
    // not match. The escape ends there because the next letter, "l", is not a hexadecimal digit.
    EXPECT_NE(link.find("[CR]\r\nDesc=S\xE9lection\r\n"), std::string::npos);
    // The form names the image server's destination 1.
    EXPECT_NE(picture.find("name=\"destination\"\r\n\r\n1\r\n"), std::string::npos);
  }
  // Sent files are removed and the composer empties itself.
  for (const std::string& name : Left()) {
    EXPECT_EQ(name.find("Selection"), std::string::npos) << name;
    EXPECT_EQ(name.find("ATT_"), std::string::npos) << name;
  }
  // This film does not set m_keepFilm, so a successful send clears it. The failure tests expect
  // the opposite.
  EXPECT_EQ(m_composer.GetImageCount(), 0);
}

// The server does answer, but with status 500, so this covers a refusal by the page and not a lost
// connection.
TEST_F(FilmUploadTest, AFailedPostIsReportedAsFailedAndKeepsThePagesAndFiles) {
  Prepare(1);
  const std::unique_ptr<kxtest::HttpServer> server = UploadServer(500, "broken");
  ASSERT_TRUE(server->Started());
  FromTheServer(*server);
  EXPECT_FALSE(m_composer.SendPagesToServer());
  ASSERT_EQ(Messages().size(), 1u);
  // Pages are counted from 0 in this message, while the posted file names and the CARE export's
  // messages count from 1.
  EXPECT_EQ(Messages().front(), "Unable to send jpeg file for page 0");
  EXPECT_EQ(m_composer.GetImageCount(), 1) << "the pages stay for another try";
  bool pictureKept = false;
  // The picture is looked for by its "Selection" prefix, since the rest of the name changes from
  // one run to the next.
  for (const std::string& name : Left()) pictureKept = pictureKept || name.rfind("Selection", 0) == 0;
  EXPECT_TRUE(pictureKept);
}

// The server would accept the post with status 200, so an empty list of bodies proves that the
// composer stopped before sending and not that the sending failed.
TEST_F(FilmUploadTest, AHostThatIsNoConfiguredGatewayPostsNothing) {
  Prepare(1);
  const std::unique_ptr<kxtest::HttpServer> server = UploadServer(200, "OK");
  ASSERT_TRUE(server->Started());
  FromTheServer(*server, false);
  EXPECT_FALSE(m_composer.SendPagesToServer());
  EXPECT_TRUE(server->PostedBodies().empty());
  EXPECT_EQ(Messages().size(), 1u);
  EXPECT_EQ(m_composer.GetImageCount(), 1);
}

// "Add to report" of a multi-frame image: two pages of one cell each, the angiogram's
// second frame and then its first (as the viewer showed them), posted to the local server.
// Each posted page picture shows its own frame: where the two frames differ (the
// ventricle), the picture's pixels follow DCMTK's rendering of that frame (DicomImage,
// through the cell's window), sampled at the centre of each image pixel as the page fits
// the image (1634 pixels wide, centred on the 2310 pixels of the page's height).
// Pictures: test-output/film_report_frame_<n>.png.
TEST_F(FilmUploadTest, AddToReportPostsThePictureOfTheFrameEachCellShows) {
  const std::string path = m_files.File("angiogram.dcm");
  ASSERT_TRUE(kxtest::Angiogram::Write(path, "1.2.826.0.1.3680043.9.7433.61.8"));
  // The frames are placed in reverse order, so page 1 must show frame 1 and page 2 frame 0. Taking
  // the first frame each time, or the page's index as the frame, would fail.
  const int frames[] = {1, 0};
  double centre = 0.0, width = 0.0;
  {
    // The viewer's series ends with this block, before the pages are drawn, so each cell has to
    // keep track of its own frame.
    CVARNDefaultSerie series(nsModality::XA);
    for (const int frame : frames) {
      CViewerImage* image = kxfilmtest::ViewerImageOf(series, path, frame);
      ASSERT_NE(image, nullptr);
      CImageBox* cell = film::NewCellAtFullSize(image);
      ASSERT_NE(cell, nullptr);
      ASSERT_EQ(cell->GetFrame(), frame);
      // The window kept after the loop is that of the last cell, and it is applied to both
      // reference frames below. This relies on the two cells of the one file having the same
      // window.
      centre = cell->GetDisplayState().GetWindowCenter();
      width = cell->GetDisplayState().GetWindowWidth();
      m_composer.AddImage(cell);
    }
  }
  m_composer.SetLayout(1, 1);
  m_composer.m_information = 0;
  m_composer.SetStudy("ST42", 12, 345);
  const std::unique_ptr<kxtest::HttpServer> server = UploadServer(200, "OK");
  ASSERT_TRUE(server->Started());
  FromTheServer(*server);
  ASSERT_TRUE(m_composer.SendPagesToServer()) << (Messages().empty() ? "" : Messages().front());
  const std::vector<std::string> bodies = server->PostedBodies();
  ASSERT_EQ(bodies.size(), 4u);

  // This array is indexed by frame number and not by page; frames[page] makes the translation
  // further down.
  const kxfilmtest::Picture dcmtk[2] = {kxfilmtest::DcmtkFrame(path, 0, centre, width),
                                        kxfilmtest::DcmtkFrame(path, 1, centre, width)};
  ASSERT_EQ(dcmtk[0].width, kxtest::Angiogram::kSize);
  ASSERT_EQ(dcmtk[1].values.size(), dcmtk[0].values.size());
  for (int page = 0; page < 2; ++page) {
    SCOPED_TRACE("page " + std::to_string(page + 1));
    const std::string& body = bodies[static_cast<size_t>(2 * page)];
    const size_t start = body.find("\xFF\xD8\xFF");
    ASSERT_NE(start, std::string::npos);
    QImage picture;
    // The data handed to the decoder runs to the end of the post and so includes the form's
    // closing text. JPEG decoding stops at the picture's own end mark.
    ASSERT_TRUE(picture.loadFromData(reinterpret_cast<const uchar*>(body.data() + start),
                                     static_cast<int>(body.size() - start), "JPG"));
    ASSERT_EQ(picture.width(), 1634);
    ASSERT_EQ(picture.height(), 2310);
    picture.save(QString::fromStdString(KX_TEST_OUTPUT_DIR + "/film_report_frame_" + std::to_string(page + 1) + ".png"));
    const kxfilmtest::Picture& own = dcmtk[frames[page]];
    const kxfilmtest::Picture& other = dcmtk[1 - frames[page]];
    // The image fills the page's width and is centred in its height. A square image becomes 1634 x
    // 1634, leaving (2310 - 1634) / 2 = 338 rows above it.
    const double scale = 1634.0 / own.width, top = (2310.0 - own.height * scale) / 2.0;
    int differing = 0;
    double toOwn = 0.0, toOther = 0.0;
    for (int y = 0; y < own.height; ++y)
      for (int x = 0; x < own.width; ++x) {
        // Pixels that look alike in both frames cannot tell which one was drawn and would pull the
        // two averages together, so just those more than 16 grey levels apart are counted.
        if (std::abs(own.At(x, y, 0) - other.At(x, y, 0)) <= 16) continue;
        // Adding 0.5 samples the middle of the area an image pixel covers on the page, away from
        // the blended edges. One channel is enough for a grey picture, and the last column still
        // falls inside the 1634 pixels.
        const int v = qGreen(picture.pixel(static_cast<int>((x + 0.5) * scale), static_cast<int>(top + (y + 0.5) * scale)));
        ++differing;
        toOwn += std::abs(v - own.At(x, y, 0));
        toOther += std::abs(v - other.At(x, y, 0));
      }
    // A minimum number of samples keeps the averages meaningful and rules out the division by zero
    // that two identical frames would cause.
    ASSERT_GT(differing, 1000) << "the two frames differ at the ventricle";
    EXPECT_LT(toOwn / differing, 6.0) << "the page shows frame " << frames[page];
    // The wrong frame must be clearly worse, not just slightly: with an average error of 5 against
    // the right frame, the other must exceed 4 x 5 + 8 = 28. The added 8 keeps a margin even when
    // the right frame matches exactly.
    EXPECT_GT(toOther / differing, 4.0 * (toOwn / differing) + 8.0);
  }
}

// Width and height of the first JPEG picture in a posted body (its start-of-frame segment).
bool JpegSize(const std::string& body, int& width, int& height) {
  size_t at = body.find("\xFF\xD8\xFF");
  if (at == std::string::npos) return false;
  // Steps over the two bytes that open the picture and lands on the FF of the first segment's
  // marker.
  at += 2;
  // The bound covers the furthest byte read below, at + 8, so a picture cut short ends the loop
  // and gives false. A position that does not hold FF ends it as well.
  while (at + 9 < body.size() && static_cast<unsigned char>(body[at]) == 0xFF) {
    const unsigned char marker = static_cast<unsigned char>(body[at + 1]);
    // Lengths are stored with the high byte first, so 00 10 means 16. They include their own two
    // bytes but not the marker, which is why the step to the next segment adds 2 more.
    const size_t length = (static_cast<unsigned char>(body[at + 2]) << 8) | static_cast<unsigned char>(body[at + 3]);
    // C0 to C2 are the baseline, extended and progressive frame headers; the size is read from
    // whichever comes first.
    if (marker >= 0xC0 && marker <= 0xC2) {
      // Height comes before width in this header, after one byte of sample precision at offset 4.
      // Bytes 00 C8 give a height of 200 and 01 2C a width of 300.
      height = (static_cast<unsigned char>(body[at + 5]) << 8) | static_cast<unsigned char>(body[at + 6]);
      width = (static_cast<unsigned char>(body[at + 7]) << 8) | static_cast<unsigned char>(body[at + 8]);
      return true;
    }
    at += 2 + length;
  }
  return false;
}

// Sets up the export that sends each cell as its own picture instead of sending whole pages. Both
// cells share one page, so four posts instead of two show which of the two ways was taken.
class CareExportTest : public FilmUploadTest {
 protected:
  // Two cells on one page of a composer that keeps its film, uploaded to a local server.
  void PrepareCare(int width, int height, int status) {
    m_composer.SetLayout(2, 1);
    AddCells(2);
    m_composer.SetStudy("ST42", 12, 345);
    // The film is marked to be kept so that the test can show that this export clears the composer
    // all the same.
    m_composer.m_keepFilm = true;
    fs::create_directories(m_files.File("www"));
    m_server = std::make_unique<kxtest::HttpServer>(
        std::map<std::string, kxtest::HttpServer::Answer>{{"/kolt4/upload_file.php", {status, "reply"}}},
        m_files.File("www"));
    // A failure here leaves just this helper, and the origin and the export mode then remain unset
    // in the calling test.
    ASSERT_TRUE(m_server->Started());
    const std::string host = "127.0.0.1:" + std::to_string(m_server->Port());
    DbInsertGateway("Local gateway", host, 0);
    m_composer.SetStudyOrigin(1, host);
    m_composer.SetCareExport(true, width, height);
  }
  std::unique_ptr<kxtest::HttpServer> m_server;
};

// Runs two sizes through one composer. The second round relies on the first having emptied it:
// leftover cells would add to the two new ones and produce more than four posts.
TEST_F(CareExportTest, EachCellIsPostedAsOnePictureOfTheCareSizeWithItsLinkFile) {
  struct Case {
    int width, height, expectedWidth, expectedHeight;
  } cases[] = {{300, 200, 300, 200}, {-1, -1, 128, 128}};  // -1: the image's own size
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.width) + " x " + std::to_string(c.height));
    PrepareCare(c.width, c.height, 200);
    ASSERT_TRUE(m_composer.SendPagesToServer()) << (Messages().empty() ? "" : Messages().front());
    EXPECT_TRUE(Messages().empty());
    const std::vector<std::string> bodies = m_server->PostedBodies();
    ASSERT_EQ(bodies.size(), 4u) << "a picture and a link file for each of the two cells, not one page";
    for (int u = 1; u <= 2; ++u) {
      const std::string& picture = bodies[static_cast<size_t>(2 * (u - 1))];
      const std::string& link = bodies[static_cast<size_t>(2 * (u - 1) + 1)];
      const std::string number = std::to_string(u);
      // Pictures are numbered by cell from 1, so the names begin with "Im1_" and "Im2_", and the
      // link file's name ends in the same number.
      EXPECT_NE(picture.find("filename=\"Im" + number + "_"), std::string::npos);
      int width = 0, height = 0;
      ASSERT_TRUE(JpegSize(picture, width, height)) << "a JPEG picture";
      EXPECT_EQ(width, c.expectedWidth);
      EXPECT_EQ(height, c.expectedHeight);
      EXPECT_NE(picture.find("name=\"destination\"\r\n\r\n1\r\n"), std::string::npos);
      EXPECT_NE(link.find("filename=\"ATT_12_ST42_"), std::string::npos);
      EXPECT_NE(link.find("_" + number + ".txt\""), std::string::npos);
      EXPECT_NE(link.find("[GEN]\r\nType=Image\r\nCE=345\r\nCU=12\r\nFN=Im" + number + "_"), std::string::npos) << link;
      EXPECT_NE(link.find(".jpg\r\nDate="), std::string::npos);
      EXPECT_NE(link.find("[CR]\r\nDesc=S\xE9lection\r\n"), std::string::npos);
    }
    for (const std::string& name : Left()) {
      // Just names that start with "Im" count as leftover pictures; those letters elsewhere in a
      // name do no harm.
      EXPECT_NE(name.rfind("Im", 0), 0u) << name;
      EXPECT_EQ(name.find("ATT_"), std::string::npos) << name;
    }
    EXPECT_EQ(m_composer.GetImageCount(), 0) << "the CARE export empties the composer even when it keeps its film";
    // Stops this round's server before PrepareCare starts the next one and registers its address
    // as another gateway.
    m_server.reset();
  }
}

TEST_F(CareExportTest, AFailedPostNamesThePictureAndKeepsTheImagesAndFiles) {
  PrepareCare(64, 64, 500);
  EXPECT_FALSE(m_composer.SendPagesToServer());
  const std::vector<std::string> expected = {"Unable to send jpeg file for page 1", "Unable to send jpeg file for page 2"};
  EXPECT_EQ(Messages(), expected) << "each failure shown, the next picture still tried";
  // Two posts and not four: when a picture fails its link file is not sent, so the server never
  // receives a link to a picture it does not hold.
  EXPECT_EQ(m_server->PostedBodies().size(), 2u);
  EXPECT_EQ(m_composer.GetImageCount(), 2);
  int pictures = 0;
  for (const std::string& name : Left()) pictures += name.rfind("Im", 0) == 0 ? 1 : 0;
  // Both picture files are still on disk after the failure, in contrast to the successful export,
  // which removes them.
  EXPECT_EQ(pictures, 2);
}

// A film holding the error picture: the viewer loads a CD series whose second file is cut
// short (pydicom's truncated MR) and shows the built-in error picture for it; both images go
// to the composer. The error picture is no image of the patient: it is never written as a
// DICOM cell (save, print, archive) nor exported, and every command that sends the film on
// refuses the whole film with one message naming the file, before anything is written or
// sent; the pages stay.
class ErrorImageFilmTest : public FilmUploadTest {
 protected:
  void SetUp() override {
    FilmUploadTest::SetUp();
    // The skip in the base class returned from the base SetUp alone. Without this line the copying
    // and loading below would go on without the samples or the database.
    if (IsSkipped()) return;
    // The copy has no file extension on purpose: DicomFilesLeft looks for .dic, .dcm and .jpg, and
    // would otherwise count this input as something a command had written.
    m_damaged = m_files.File("cd/MR_truncated");
    fs::create_directories(m_files.File("cd"));
    fs::copy_file(Sample("MR_truncated.dcm"), m_damaged);
    m_series = std::make_unique<CVARNDefaultSerie>(nsModality::CT);
    m_series->SetSourceKind(viewer::KIND_CD);
    for (const std::string& path : {Sample("CT_small.dcm"), m_damaged}) {
      // The image is created for this series and handed over by InsertImage, so nothing here
      // deletes it.
      auto* image = new CViewerImage(m_series.get());
      // The number of images inserted so far serves as the new image's position: 0 for the
      // readable file and 1 for the truncated one.
      ASSERT_TRUE(image->SetLocalFile(path, m_series->GetImageCount()));
      m_series->InsertImage(image);
      m_series->SetImageCount(m_series->GetImageCount());
      // As the series' loader does: an image that cannot be read shows the error picture.
      if (!image->LoadLocalFile()) {
        ASSERT_TRUE(image->LoadErrorImage());
      }
      image->OnImageLoaded();
      image->SetLoaded(true);
    }
    // The other tests depend on image 0 being readable and image 1 showing the error picture.
    // Checking it here makes a change in loading fail in this place and not as a puzzling result
    // later.
    ASSERT_FALSE(m_series->GetImage(0)->IsErrorImage());
    ASSERT_TRUE(m_series->GetImage(1)->IsErrorImage());
  }
  // Makes a new cell at each call, and the caller has to take it over: one test holds it in a
  // unique_ptr, the others hand it to a composer.
  CImageBox* Cell(int index) { return film::NewCellAtFullSize(m_series->GetImage(index)); }
  // The composer of the two cells on one page.
  void Compose() {
    m_composer.SetLayout(2, 1);
    for (int i = 0; i < 2; ++i) {
      CImageBox* cell = Cell(i);
      ASSERT_NE(cell, nullptr);
      m_composer.AddImage(cell);
    }
    m_composer.SetStudy("ST42", 12, 345);
  }
  // Finds files that a refused command might have produced, by extension and at any depth,
  // including the temporary folder. An empty list means that nothing was written.
  std::vector<std::string> DicomFilesLeft() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(m_files.Path()))
      if (entry.is_regular_file() && (entry.path().extension() == ".dic" || entry.path().extension() == ".dcm" ||
                                      entry.path().extension() == ".jpg"))
        files.push_back(entry.path().string());
    return files;
  }
  std::string m_damaged;
  std::unique_ptr<CVARNDefaultSerie> m_series;
};

TEST_F(ErrorImageFilmTest, TheCellKnowsItsFileAndItsErrorPictureIsNeverWrittenOrExported) {
  // These two cells never go into the composer, so the test owns and deletes them.
  std::unique_ptr<CImageBox> good(Cell(0)), error(Cell(1));
  ASSERT_NE(good, nullptr);
  ASSERT_NE(error, nullptr);
  EXPECT_FALSE(good->ShowsErrorImage());
  EXPECT_EQ(good->GetSourceName(), Sample("CT_small.dcm"));
  EXPECT_TRUE(error->ShowsErrorImage());
  EXPECT_EQ(error->GetSourceName(), m_damaged);
  EXPECT_TRUE(error->HasDrawableImage()) << "the page still shows it";
  CFilmComposeurDlg::CellIdentity identity;
  identity.texts[1] = "1.2.826.0.1.3680043.9.7433.63.1";
  struct Case {
    const char* name;
    int purpose;
    const CFilmComposeurDlg::CellIdentity* identity;
    int bits;
  } cases[] = {{"saved", CFilmComposeurDlg::kSave, nullptr, 0},
               {"printed", CFilmComposeurDlg::kDicomPrint, nullptr, 8},
               {"archived", CFilmComposeurDlg::kArchive, &identity, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = m_files.File(std::string(c.name) + ".dcm");
    // The readable cell goes through the same purpose, identity and bit depth first. Its success
    // shows that the refusal two lines below comes from the error picture and not from the
    // arguments.
    EXPECT_TRUE(m_composer.WriteCellDicomFile(good.get(), path, c.purpose, 128, 128, c.identity, c.bits));
    // The good cell's file is removed because the same path is used for the error cell; otherwise
    // the check that no file exists would find the wrong one.
    fs::remove(path);
    EXPECT_FALSE(m_composer.WriteCellDicomFile(error.get(), path, c.purpose, 256, 256, c.identity, c.bits));
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_TRUE(m_composer.ExportCellAsJpeg(good.get(), m_files.File("good.jpg"), false, -1, -1));
  EXPECT_FALSE(m_composer.ExportCellAsJpeg(error.get(), m_files.File("error.jpg"), false, -1, -1));
  EXPECT_FALSE(fs::exists(m_files.File("error.jpg")));
}

// Before this, the archive wrote the error picture (256 x 256, 65,536 bytes of pixels) under
// the patient's identity and the store reported the transfer done; a cell that could not be
// written was left out without a word, and the rest sent.
TEST_F(ErrorImageFilmTest, AnArchiveWithACellThatCannotBeWrittenWritesNoFileAndNamesIt) {
  Compose();
  // A second readable cell puts the error picture in the middle of the film. Files for cells both
  // before and after it have to be absent, not just those that would follow the failure.
  m_composer.AddImage(Cell(0));
  const std::string folder = m_files.File("archive");
  fs::create_directories(folder);
  std::vector<std::string> unwritten;
  CFilmComposeurDlg::ArchiveRequest request;
  request.seriesDescription = "Film";
  EXPECT_TRUE(m_composer.WriteArchiveSeries(request, folder, &unwritten).empty());
  // Just the damaged file is listed; the readable cells, although not archived either, are not
  // reported as unwritten.
  EXPECT_EQ(unwritten, std::vector<std::string>{m_damaged});
  EXPECT_TRUE(fs::is_empty(folder)) << "no file of the series is left to be sent";
  // A film of readable images only archives whole.
  CFilmComposeurDlg readable;
  readable.AddImage(Cell(0));
  readable.AddImage(Cell(0));
  // The list still holds the damaged file's path from the first call, so the check that follows
  // also proves that WriteArchiveSeries clears it at the start.
  EXPECT_EQ(readable.WriteArchiveSeries(request, folder, &unwritten).size(), 2u);
  EXPECT_TRUE(unwritten.empty());
}

TEST_F(ErrorImageFilmTest, EveryCommandThatSendsTheFilmOnRefusesItWholeNamingTheFile) {
  Compose();
  const std::unique_ptr<kxtest::HttpServer> server = UploadServer(200, "OK");
  // The server works and its host is a registered gateway, so the sending commands have no reason
  // to refuse other than the error picture.
  ASSERT_TRUE(server->Started());
  FromTheServer(*server);
  struct Case {
    const char* outcome;
    std::function<bool()> command;  // its answer when it answers one: false, nothing done
  } cases[] = {
      {"The film was not printed.", [&] { m_composer.m_printerKind = 0; return m_composer.PrintFilm(); }},
      {"The film was not printed.", [&] { m_composer.m_printerKind = 1; return m_composer.PrintFilm(); }},
      {"The film was not saved.", [&] { m_composer.SaveAs(); return false; }},
      {"The film was not archived.", [&] { m_composer.Archive(); return false; }},
      {"Nothing was added to the report.", [&] { return m_composer.SendPagesToServer(); }},
      {"Nothing was exported to CARE.", [&] {
         // The export mode is turned on for this command alone and turned off again before its
         // answer is returned, leaving the shared composer as it was.
         m_composer.SetCareExport(true, -1, -1);
         const bool sent = m_composer.SendPagesToServer();
         m_composer.SetCareExport(false, -1, -1);
         return sent;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.outcome);
    // Messages pile up across commands, so they are cleared to make the count of one below apply
    // to the current command.
    ClearMessages();
    // SaveAs and Archive give no answer of their own, so their entries return false themselves and
    // this line says nothing about them; the checks on the message and the files do.
    EXPECT_FALSE(c.command());
    ASSERT_EQ(Messages().size(), 1u) << "one message, and no dialog opened";
    const std::string message = Messages().front();
    EXPECT_EQ(message.rfind(c.outcome, 0), 0u) << message;
    EXPECT_NE(message.find(m_damaged), std::string::npos) << message;
    EXPECT_EQ(message.find(Sample("CT_small.dcm")), std::string::npos) << "only the unreadable file: " << message;
    // The same composer serves all the commands, so a command that dropped a page would also
    // change the conditions for the next one.
    EXPECT_EQ(m_composer.GetImageCount(), 2) << "the pages stay";
    EXPECT_TRUE(server->PostedBodies().empty());
    EXPECT_TRUE(DicomFilesLeft().empty());
  }
}

// A spooler.conf the site wrote but that does not parse: the gateway archive writes no
// task, its error names the file and why, and the file keeps the site's values.
TEST_F(FilmArchiveTest, AGatewayArchiveWithAnUnreadableSpoolerConfigurationSaysWhyAndKeepsTheFile) {
  AddCells(1);
  const std::string conf = m_files.File("conf/spooler.conf");
  fs::create_directories(m_files.File("conf"));
  // The first two settings are known; "Colour" is the line that makes the file unreadable. The
  // full text is kept in a variable so that it can be compared byte for byte afterwards.
  const std::string site = "Exchange directory root path = " + m_files.File("exchange") + "\nExport path = /x\nColour = 1\n";
  std::ofstream(conf, std::ios::binary) << site;
  config::setConfigurationFilePath(conf);
  const std::string folder = m_files.File("VARN_SPOOLER");
  fs::create_directories(folder);
  const std::vector<std::string> files = m_composer.WriteArchiveSeries(CFilmComposeurDlg::ArchiveRequest{}, folder);
  // Writing the series does not depend on the spooler's configuration, so the file is made and
  // just the task submission below fails.
  ASSERT_EQ(files.size(), 1u);
  std::string error;
  // An empty result means that no task was made, and the reason arrives through the last argument.
  EXPECT_EQ(CFilmComposeurDlg::SubmitGatewayTask("gw.example", false, folder, files, "", error), "");
  EXPECT_NE(error.find(conf), std::string::npos) << error;
  EXPECT_NE(error.find("\"Colour\" is unknown"), std::string::npos) << error;
  EXPECT_EQ(kxtest::TempDir::Read(conf), site);
  // The exchange folder named in the file must not appear: the configuration is rejected before
  // anything is created from its values.
  EXPECT_FALSE(fs::exists(m_files.File("exchange")));
}

}  // namespace
