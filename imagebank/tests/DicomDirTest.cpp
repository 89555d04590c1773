// The DICOMDIR tree on real media: one made by dcmmkdir over copies of real images and
// pydicom's own DICOMDIRs; navigation, accessors, the file list, and the refusal of
// references that leave the medium and of overlong values.
#include <imagebank/CDICOMImage.h>
#include <imagebank/CDicomDir.h>
#include <imagebank/CImage.h>

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <win32/files.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcdicdir.h>
#include <dcmtk/dcmdata/dcdirrec.h>

#include <gtest/gtest.h>

#include <zlib.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

std::string Samples() {
  static const std::string dir = kxtest::PydicomTestFiles();
  return dir;
}

bool Exists(const std::string& windowsPath) {
  std::string posix;
  return KxToPosixPath(windowsPath.c_str(), posix) && fs::is_regular_file(posix);
}

// A medium: three CT images of one series and one MR image, indexed by dcmmkdir.
class DicomDirMedium : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(fs::path(Samples()) / "CT_small.dcm")) GTEST_SKIP() << "pydicom samples missing";
    if (!kxtest::OnPath("dcmmkdir") || !kxtest::OnPath("dcmodify")) GTEST_SKIP() << "DCMTK tools missing";
    fs::create_directories(dir_.File("DIR1/DIR2"));
    fs::create_directories(dir_.File("DIR3"));
    for (int i = 1; i <= 3; ++i) {
      const std::string f = dir_.File("DIR1/DIR2/IM000" + std::to_string(i));
      fs::copy_file(fs::path(Samples()) / "CT_small.dcm", f);
      ASSERT_EQ(0, kxtest::RunProgram({"dcmodify", "-nb", "-m", "SOPInstanceUID=1.2.3.4.100." + std::to_string(i), "-m",
                                       "InstanceNumber=" + std::to_string(i), f}));
    }
    fs::copy_file(fs::path(Samples()) / "MR_small.dcm", dir_.File("DIR3/MR1"));
    std::string out;
    ASSERT_EQ(0, kxtest::RunProgram({"dcmmkdir", "-I", "+r", "+id", dir_.Path(), "+D", dir_.File("DICOMDIR"), "DIR1", "DIR3"},
                                    &out, true))
        << out;
  }
  kxtest::TempDir dir_{"ib-dicomdir"};
};

TEST_F(DicomDirMedium, WalksTheTreeAndFindsEveryFile) {
  CDicomDir dd;
  ASSERT_EQ(1, dd.o_bSetFichier(dir_.File("DICOMDIR").c_str())) << dd.o_GetError();
  EXPECT_EQ(dir_.File("DICOMDIR"), std::string(dd.o_GetDicomDirName()));
  ASSERT_EQ(2u, dd.o_uiGetNbPatients());
  // Find the CT patient whatever the order dcmmkdir chose.
  CDicomDirPatient ct;
  for (unsigned p = 0; p < 2; ++p) {
    char id[kDicomDirTextMax];
    CDicomDirPatient patient = dd.o_GetPatient(p);
    char last[kDicomDirTextMax] = "", first[kDicomDirTextMax] = "";
    ASSERT_EQ(1, patient.o_bGetPatientLastNameFirstName(last, first));
    if (std::string(first) == "CT1") ct = patient;
    EXPECT_EQ(1, patient.o_bGetPatientID(id));
  }
  ASSERT_NE(nullptr, ct.GetDicomDirRecord());
  EXPECT_EQ(static_cast<int>(ERT_Patient), ct.GetDicomDirType());
  char name[kDicomDirTextMax];
  ASSERT_EQ(1, ct.o_bGetPatientsName(name));
  EXPECT_STREQ("CT1 CompressedSamples", name);
  ASSERT_EQ(1u, ct.o_uiGetNbExamens());
  CDicomDirExamen study = ct.o_GetExamen(0);
  char text[kDicomDirTextMax];
  EXPECT_EQ(1, study.o_bGetStudyInstanceUID(text));
  ASSERT_EQ(1u, study.o_uiGetNbSeries());
  CDicomDirSerie series = study.o_GetSerie(0);
  EXPECT_EQ(1, series.o_bGetModality(text));
  EXPECT_STREQ("CT", text);
  ASSERT_EQ(3u, series.o_uiGetNbImages());
  EXPECT_EQ(3, series.o_iGetObjectCount());
  std::vector<std::string> ids;
  for (unsigned i = 0; i < 3; ++i) {
    CDicomDirImage image = series.o_GetImage(i);
    ASSERT_EQ(1, image.o_bGetReferencedFileID(text));
    ids.push_back(text);
    EXPECT_EQ(1, image.o_bGetInstanceNumber(text));
  }
  EXPECT_NE(ids.end(), std::find(ids.begin(), ids.end(), "DIR1\\DIR2\\IM0002"));
  // Beyond the children: an empty wrapper that answers nothing.
  CDicomDirImage none = series.o_GetImage(3);
  EXPECT_EQ(nullptr, none.GetDicomDirRecord());
  strcpy(text, "unchanged");
  EXPECT_EQ(0, none.o_bGetReferencedFileID(text));
  EXPECT_STREQ("unchanged", text);
  EXPECT_EQ(0u, none.o_uiGetNbSousElements());
  EXPECT_EQ(nullptr, series.o_pGetSousElement(3));
  // A missing attribute: 0 and an empty text.
  CDicomDirImage first = series.o_GetImage(0);
  strcpy(text, "x");
  EXPECT_EQ(0, first.o_bGetReferencedSOPInstanceUIDInFile(text, 2));  // longer than the buffer
  EXPECT_STREQ("", text);

  std::vector<std::string> files{"kept"};
  dd.o_GetFiles(files, true);
  ASSERT_EQ(5u, files.size());
  EXPECT_EQ("kept", files[0]);
  for (size_t i = 1; i < files.size(); ++i) EXPECT_TRUE(Exists(files[i])) << files[i];
  std::vector<std::string> relative;
  dd.o_GetFiles(relative, false);
  ASSERT_EQ(4u, relative.size());
  EXPECT_NE(relative.end(), std::find(relative.begin(), relative.end(), "DIR3\\MR1"));
}

// A named pipe, a device and a folder in place of the images of a series: each is refused
// with its reason before any open (a pipe with no writer held the toolkit's open for ever),
// and the series' other files read as before; a DICOMDIR that is a pipe is refused too.
TEST_F(DicomDirMedium, APipeADeviceAndAFolderInPlaceOfImagesAreRefusedWithoutBlocking) {
  if (!kxtest::OnPath("mkfifo")) GTEST_SKIP() << "mkfifo missing";
  const std::string images = dir_.File("DIR1/DIR2/");
  fs::remove(images + "IM0001");
  ASSERT_EQ(0, kxtest::RunProgram({"mkfifo", images + "IM0001"}));
  fs::remove(images + "IM0002");
  fs::create_symlink("/dev/zero", images + "IM0002");
  fs::remove(images + "IM0003");
  fs::create_directories(images + "IM0003");
  CDicomDir dd;
  ASSERT_EQ(1, dd.o_bSetFichier(dir_.File("DICOMDIR").c_str())) << dd.o_GetError();
  std::vector<std::string> files;
  dd.o_GetFiles(files, true);
  ASSERT_EQ(4u, files.size());
  const struct {
    const char* name;
    const char* why;  // empty: it loads
  } cases[] = {{"DIR1/DIR2/IM0001", "a named pipe"},
               {"DIR1/DIR2/IM0002", "a device"},
               {"DIR1/DIR2/IM0003", "a folder"},
               {"DIR3/MR1", ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string path = dir_.File(c.name);
    CDICOMImage image;
    const int loaded = image.o_bLoadDICOM(path.c_str(), false);
    if (*c.why) {
      EXPECT_EQ(loaded, 0);
      EXPECT_NE(image.GetLoadError().find(c.why), std::string::npos) << image.GetLoadError();
      CImage raw;
      EXPECT_EQ(raw.o_bLoadFile(path.c_str()), 0);
    } else {
      EXPECT_EQ(loaded, 1) << image.GetLoadError();
    }
  }
  // The DICOMDIR itself a pipe.
  fs::remove(dir_.File("DICOMDIR"));
  ASSERT_EQ(0, kxtest::RunProgram({"mkfifo", dir_.File("DICOMDIR")}));
  CDicomDir pipe;
  EXPECT_EQ(0, pipe.o_bSetFichier(dir_.File("DICOMDIR").c_str()));
  EXPECT_NE(std::string(pipe.o_GetError()).find("named pipe"), std::string::npos) << pipe.o_GetError();
}

TEST_F(DicomDirMedium, CopiesReopenTheFileAndWrappersShareRecords) {
  CDicomDir dd(dir_.File("DICOMDIR").c_str());
  ASSERT_EQ(2u, dd.o_uiGetNbPatients());
  CDicomDirPatient p = dd.o_GetPatient(0);
  CDicomDirPatient q(p);
  EXPECT_EQ(p.GetDicomDirRecord(), q.GetDicomDirRecord());
  CDicomDirSerie s = p.o_GetExamen(0).o_GetSerie(0), t;
  t = s;
  EXPECT_EQ(s.GetDicomDirRecord(), t.GetDicomDirRecord());
  // The DICOMDIR is replaced on disk: a copy of the reader shows the new tree.
  fs::remove_all(dir_.File("DIR3"));
  fs::remove(dir_.File("DICOMDIR"));
  ASSERT_EQ(0, kxtest::RunProgram({"dcmmkdir", "-I", "+r", "+id", dir_.Path(), "+D", dir_.File("DICOMDIR"), "DIR1"}));
  CDicomDir copy(dd);
  EXPECT_EQ(1u, copy.o_uiGetNbPatients());
  EXPECT_EQ(2u, dd.o_uiGetNbPatients());
  dd.o_Clean();
  EXPECT_EQ(0u, dd.o_uiGetNbPatients());
  EXPECT_TRUE(std::string(dd.o_GetDicomDirName()).empty());
  EXPECT_EQ(nullptr, dd.o_GetPatient(0).GetDicomDirRecord());
}

// The bad DICOMDIRs are edited through the toolkit so that their offsets stay right.
TEST_F(DicomDirMedium, RefusesReferencesOutsideTheMediumAndOverlongValues) {
  struct Case {
    const char* what;
    DcmTagKey tag;
    std::string value;
    const char* reason;  // part of the error
  };
  const char* const kOutside = "leaves the DICOMDIR's folder";
  const std::vector<Case> cases = {
      {"climbs out", DCM_ReferencedFileID, "..\\..\\ETC\\PASSWD", kOutside},
      {"climbs out in the middle", DCM_ReferencedFileID, "DIR1\\..\\..\\X", kOutside},
      {"absolute", DCM_ReferencedFileID, "\\ETC\\PASSWD", kOutside},
      {"slash inside a component", DCM_ReferencedFileID, "DIR1\\../X", kOutside},
      {"overlong value", DCM_InstanceNumber, std::string(300, '7'), "longer than 259 characters"},
      // The toolkit throws on this record type (a zero byte in an over-long value).
      {"damaged record type", DCM_DirectoryRecordType, std::string("IMAGE\0", 6) + std::string(40, 'X'),
       "Directory Record Type is damaged"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string bad = dir_.File("BAD");
    fs::copy_file(dir_.File("DICOMDIR"), bad, fs::copy_options::overwrite_existing);
    {
      DcmDicomDir edit(bad.c_str());
      DcmDirectoryRecord* image = edit.getRootRecord().getSub(0)->getSub(0)->getSub(0)->getSub(0);
      ASSERT_NE(nullptr, image);
      ASSERT_TRUE(image->putAndInsertString(c.tag, c.value.data(), static_cast<Uint32>(c.value.size())).good());
      ASSERT_TRUE(edit.write().good());
    }
    CDicomDir dd;
    EXPECT_EQ(0, dd.o_bSetFichier(bad.c_str()));
    EXPECT_EQ(0u, dd.o_uiGetNbPatients());
    EXPECT_NE(std::string::npos, dd.o_GetError().find(c.reason)) << dd.o_GetError();
    std::vector<std::string> files;
    dd.o_GetFiles(files, true);
    EXPECT_TRUE(files.empty());
  }
  // A missing file is not created.
  CDicomDir dd;
  EXPECT_EQ(0, dd.o_bSetFichier(dir_.File("NOWHERE/DICOMDIR").c_str()));
  EXPECT_FALSE(fs::exists(dir_.File("NOWHERE")));
}

TEST(DicomDirPydicom, ReadsTheSampleDicomdirsWithEveryFileFound) {
  const fs::path base = fs::path(Samples()) / "dicomdirtests";
  if (!fs::exists(base / "DICOMDIR")) GTEST_SKIP() << "pydicom samples missing";
  for (const char* name : {"DICOMDIR", "DICOMDIR-implicit", "DICOMDIR-bigEnd"}) {
    SCOPED_TRACE(name);
    CDicomDir dd((base / name).string().c_str());
    ASSERT_EQ(2u, dd.o_uiGetNbPatients()) << dd.o_GetError();
    std::vector<std::string> files;
    dd.o_GetFiles(files, true);
    EXPECT_EQ(31u, files.size());
    for (const std::string& f : files) EXPECT_TRUE(Exists(f)) << f;
  }
}

// A damaged record on which the toolkit throws while building the tree (found by fuzzing):
// the open fails with a reason before the toolkit reads the file (its half-built tree would
// never be released).
TEST(DicomDirDamaged, ARecordTheToolkitThrowsOnIsRefused) {
  static const char kBytes[] =
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x12\x12\x02\x00"
    "\x00\x00\x00\x00\x04\x00\x20\x12\xe0\x29\x00\x00\xfe\xff\x00\xe0\x6a\x00\x00\x00\x04\x00\x00\x14\x04\x00\x00\x00"
    "\x30\x0c\x00\x00\x04\x00\x10\x14\x02\x00\x00\x00\xff\xff\x04\x00\x20\x14\x04\x00\x00\x00\xf8\x01\x00\x00\x04\x00"
    "\x30\x14\x08\x00\x00\x00\x50\x41\x54\x49\x45\x4e\x54\x20\x08\x00\x05\x00\x0a\x00\x00\x00\x49\x53\x4f\x5f\x49\x52"
    "\x20\x31\x30\x30\x10\x00\x10\x00\x0e\x00\x00\x00\x44\x6f\x65\x5e\x41\x72\x63\x68\x69\x62\x61\x6c\x64\x20\x10\x00"
    "\x20\x00\x08\x00\x00\x00\x37\x37\x36\x35\x34\x30\x33\x33\xfe\xff\x00\xe0\xce\x00\x00\x00\x04\x00\x00\x14\x04\x00"
    "\x00\x00\x10\x07\x00\x00\x04\x00\x10\x14\x02\x00\x00\x00\xff\xff\x04\x00\x30\x14\x35\x02\x00\x00\x00\x37\x20\x5c"
    "\xff\xff\xff\xff\xff\xff\xff\x1b\x4f\x4e\x20\x49\x4d\x41\x47\x45\x20\x00\x13\x00\x02\x00\x00\x00\x37\x20\x15\x14"
    "\x00\x00\x00\x39\x38\x38\x39\x32\x30\x30\x33\x5c\x4d\x52\x37\x30\x30\x5c\x34\x36\x37\x38\x20\x04\x00\x10\x15\x1a"
    "\x00\x00\x00\x31\x2e\x32\x2e\x38\x34\x30\x2e\x31\x30\x30\x30\x38\x2e\x35\x2e\x31\x2e\x34\x2e\x31\x2e\x31\x2e\x34"
    "\x00\x04\x00\x11\x15\x32\x00\x00\x00\x31\x2e\x33\x2e\x36\x2e\x31\x2e\x34\x2e\x31\x2e\x35\x39\x36\x32\x2e\x31\x2e"
    "\x31\x2e\x30\x2e\x30\x2e\x30\x2e\x31\x31\x39\x36\x35\x33\x33\x38\x38\x35\x2e\x31\x38\x31\x34\x38\x2e\x30\x2e\x31"
    "\x32\x35\x00\x04\x00\x12\x15\x14\x00\x00\x00\x31\x2e\x32\x2e\x38\x34\x30\x2e\x31\x30\x30\x30\x38\x2e\x31\x2e\x32"
    "\x2e\x31\x00\x08\x00\x70\x78\x22\x00\x00\x00\x44\x45\x52\x49\x56\x45\x43\x4f\x4e\x44\x41\x52\x59\x5c\x50\x52\x4f"
    "\x4a\x45\x43\x54\x49\x4f\x4e\x20\x49\x4d\x41\x47\x45\x20\x00\x13\x00\x02\x00\x00\x00\x37\x20\xff\x04\x00\x20\x14"
    "\x04\x00\x00\x00\x00\x00\x00\x00\x04\x00\x30\x14\x06\x00\x00\x00\x49\x4d\x41\x47\x45\x20\x04\x00\x00\x15\x14\x00"
    "\x00\x00\x39\x38\x38\x39\x32\x30\x30\x33\x5c\x4d\x52\x37\x30\x30\x5c\x34\x36\x34\x38\x20\x04\x00\x10\x15\x1a\x00"
    "\x00\x00\x31\x2e\x32\x2e\x38\x34\x30\x2e\x31\x30\x30\xff\xff\x5f\x40\x00\x06\x99\xb1\x38\x35\x2e\x31\x38\x31\x34"
    "\x38\x2e\x30\x2e\x31\x32\x34\x00\x04\x00\x12\x15\x14\x00\x00\x00\x31\x2e\x32\x2e\x38\x34\x30\x2e\x31\x30\x30\x30"
    "\x38\x2e\x31\x2e\x32\x2e\x31\x00\x08\x00\x08\x00\x22\x00\x00\x00\x44\x45\x52\x49\x56\x45\x44\x5c\x53\x45\x43\x4f"
    "\x4e\x44\x41\x52\x59\x5c\x50\x52\x4f\x4a\x45\x43\x54\x49\x4f\x4e\x20\x49\x4d\x41\x47\x45\x20\x00\x13\x00\x02\x00"
    "\x00\x00\x37\x20\x32\x2e\x31\x2e\x31\x2e\x30\x33\x38\x38\x35\x2e\x31\x38\x31\x34\x38\x2e\x30\x2e\x31\x32\x34\x00"
    "\x04\x00\x12\x15\x14\x00\x00\x00\x31\x2e\x32\x2e\x38\x34\x30\x2e\x31\x30\x30\x30\x38\x2e\x31\x2e\x32\x2e\x31\x00"
    "\x08\x00\x08\x00\x22\x00\x00\x00\x44\x45\x52\x49\x56\x45\x44\x5c\x53\x45\x43\x4f\x4e\x44\x41\x52\x59\x5c\xff\xff"
    "\xff\xff\xff\xff\xff\x1b\x4f\x4e\x20\x49\x4d\x41\x47\x45\x20\x00\x13\x00\x02\x00\x00\x00\x37\x20\x30\x38\x2e\x31"
    "\x2e\x32\x2e\x31\x00\x08\x00\x08\x00\x22\x00\x00\x00\x44\x45\x52\x49\x56\x45\x44\x5c\x53\x45\x43\x4f\x4e\x44\x41"
    "\x52\x59\x5c\xff\xff\xff\xff\xff\xff\xff\x1b\x4f\x4e\x20\x49\x4d\x41\x47\x45\x20\x00\x13\x00\x02\x00\x00\x00\x37"
    "\x20";
  kxtest::TempDir dir("ib-dicomdir-damaged");
  const std::string path = dir.Write("DICOMDIR", std::string(kBytes, sizeof kBytes - 1));
  CDicomDir d;
  EXPECT_EQ(d.o_bSetFichier(path.c_str()), 0);
  EXPECT_EQ(d.o_GetError(),
            "the DICOMDIR is refused: a Directory Record Type is damaged (a zero byte in a value longer than 16 characters)");
  EXPECT_EQ(d.o_uiGetNbPatients(), 0u);
}

enum class Header { GarbleSyntax, MoveLastElement, Deflate };

const char* const kDeflatedRefusal =
    "the DICOMDIR is refused: it is written in the deflated transfer syntax (1.2.840.10008.1.2.1.99), which is not "
    "supported for DICOMDIRs";

// The file with its explicit little-endian data set deflated (raw deflate, as the
// deflated syntax asks) and the meta header naming that syntax.
std::string DeflatedCopy(const std::string& bytes) {
  std::string meta;
  size_t pos = 132;
  const auto u16 = [&](size_t at) {
    return static_cast<unsigned>(static_cast<unsigned char>(bytes[at]) | static_cast<unsigned char>(bytes[at + 1]) << 8);
  };
  const auto le16 = [](unsigned v) { return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8 & 0xFF)}; };
  const auto le32 = [&](uint32_t v) { return le16(v & 0xFFFF) + le16(v >> 16); };
  while (pos + 8 <= bytes.size() && u16(pos) == 0x0002) {
    const unsigned element = u16(pos + 2);
    const std::string vr = bytes.substr(pos + 4, 2);
    const bool longForm = vr == "OB" || vr == "UN" || vr == "UT" || vr == "SQ";
    const size_t header = longForm ? 12 : 8;
    const size_t length = longForm ? (u16(pos + 8) | static_cast<size_t>(u16(pos + 10)) << 16) : u16(pos + 6);
    std::string value = bytes.substr(pos + header, length);
    if (element == 0x0010) value = "1.2.840.10008.1.2.1.99";
    if (element != 0x0000) {
      meta += le16(0x0002) + le16(element) + vr + (longForm ? le16(0) + le32(static_cast<uint32_t>(value.size()))
                                                             : le16(static_cast<unsigned>(value.size())));
      meta += value;
    }
    pos += header + length;
  }
  std::string deflated(compressBound(static_cast<uLong>(bytes.size() - pos)) + 64, '\0');
  z_stream z{};
  EXPECT_EQ(Z_OK, deflateInit2(&z, 6, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY));
  z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.data() + pos));
  z.avail_in = static_cast<uInt>(bytes.size() - pos);
  z.next_out = reinterpret_cast<Bytef*>(deflated.data());
  z.avail_out = static_cast<uInt>(deflated.size());
  EXPECT_EQ(Z_STREAM_END, deflate(&z, Z_FINISH));
  deflated.resize(z.total_out);
  deflateEnd(&z);
  const std::string groupLength = le16(0x0002) + le16(0x0000) + "UL" + le16(4) + le32(static_cast<uint32_t>(meta.size()));
  return bytes.substr(0, 132) + groupLength + meta + deflated;
}

// The same damage in each syntax of pydicom's DICOMDIRs, with the meta header damaged as
// the fuzzer did: its syntax garbled, so that the toolkit guesses one, or its last element
// moved out of the header's group, so that only the header's group length tells where the
// data set starts. The first record's type takes in the elements after it and becomes a
// zero byte among 45 letters, on which the toolkit throws. The open is refused with the
// reason before the toolkit reads the file; so is a deflated copy, whatever
// it holds.
TEST(DicomDirDamaged, ARecordTypeTheToolkitThrowsOnIsRefusedInEverySyntax) {
  const fs::path base = fs::path(Samples()) / "dicomdirtests";
  if (!fs::exists(base / "DICOMDIR")) GTEST_SKIP() << "pydicom samples missing";
  struct Case {
    const char* name;
    bool implicitVr;
    bool big;
    Header header;
  };
  kxtest::TempDir dir("ib-dicomdir-syntaxes");
  for (const Case& c : {Case{"DICOMDIR", false, false, Header::GarbleSyntax},
                        Case{"DICOMDIR-implicit", true, false, Header::GarbleSyntax},
                        Case{"DICOMDIR-bigEnd", false, true, Header::GarbleSyntax},
                        Case{"DICOMDIR-bigEnd", false, true, Header::MoveLastElement},
                        Case{"DICOMDIR", false, false, Header::Deflate}}) {
    const bool garbleSyntax = c.header == Header::GarbleSyntax;
    SCOPED_TRACE(std::string(c.name) + (garbleSyntax                         ? ", syntax garbled"
                                        : c.header == Header::MoveLastElement ? ", header element moved"
                                                                              : ", deflated"));
    std::ifstream in(base / c.name, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const size_t at = bytes.find(c.big ? std::string("\x00\x04\x14\x30", 4) : std::string("\x04\x00\x30\x14", 4));
    ASSERT_NE(std::string::npos, at);
    if (garbleSyntax) {
      const size_t syntax = bytes.find("1.2.840.10008.1.2");
      ASSERT_NE(std::string::npos, syntax);
      bytes.replace(syntax + 11, 2, "80");  // 1.2.840.10080...: no syntax the toolkit knows
    } else if (c.header == Header::MoveLastElement) {
      const size_t last = bytes.find(std::string("\x02\x00\x13\x00SH", 6));  // Implementation Version Name
      ASSERT_NE(std::string::npos, last);
      bytes[last + 1] = '\x01';  // group 0102
    }
    const auto byte = [&](size_t i) { return static_cast<size_t>(static_cast<unsigned char>(bytes[i])); };
    const size_t lengthAt = c.implicitVr ? 4 : 6;  // short-form VRs only in these records
    const auto lengthOf = [&](size_t element) {
      const size_t p = element + lengthAt;
      return c.big ? byte(p) << 8 | byte(p + 1) : byte(p) | byte(p + 1) << 8;
    };
    size_t length = lengthOf(at);
    while (length < 48) length += 8 + lengthOf(at + 8 + length);
    ASSERT_LT(length, 0x10000u);
    bytes[at + lengthAt + (c.big ? 1 : 0)] = static_cast<char>(length & 0xFF);
    bytes[at + lengthAt + (c.big ? 0 : 1)] = static_cast<char>(length >> 8);
    bytes.replace(at + 8, length, std::string("PA\0", 3) + std::string(length - 3, 'X'));
    if (c.header == Header::Deflate) bytes = DeflatedCopy(bytes);
    const std::string path = dir.Write("DICOMDIR", bytes);
    CDicomDir d;
    EXPECT_EQ(0, d.o_bSetFichier(path.c_str()));
    EXPECT_EQ(d.o_GetError(), c.header == Header::Deflate ? kDeflatedRefusal
                              : "the DICOMDIR is refused: a Directory Record Type is damaged (a zero byte in a value "
                                "longer than 16 characters)");
    EXPECT_EQ(0u, d.o_uiGetNbPatients());
  }
}

// The toolkit reads a deflated DICOMDIR without its records' links (no patient at all)
// and throws on damaged ones: an intact deflated copy is refused with the reason too.
TEST(DicomDirDamaged, AnIntactDeflatedDicomdirIsRefusedWithItsReason) {
  const fs::path base = fs::path(Samples()) / "dicomdirtests";
  if (!fs::exists(base / "DICOMDIR")) GTEST_SKIP() << "pydicom samples missing";
  std::ifstream in(base / "DICOMDIR", std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  kxtest::TempDir dir("ib-dicomdir-deflated");
  CDicomDir plain, deflated;
  ASSERT_EQ(1, plain.o_bSetFichier(dir.Write("PLAIN", bytes).c_str())) << plain.o_GetError();
  EXPECT_GT(plain.o_uiGetNbPatients(), 0u);
  EXPECT_EQ(0, deflated.o_bSetFichier(dir.Write("DICOMDIR", DeflatedCopy(bytes)).c_str()));
  EXPECT_EQ(deflated.o_GetError(), kDeflatedRefusal);
  EXPECT_EQ(0u, deflated.o_uiGetNbPatients());
}

TEST(DicomDirIds, SafeReferences) {
  struct Case {
    const char* id;
    bool safe;
  };
  for (const Case& c : {Case{"DIR1\\DIR2\\IM0001", true}, Case{"IM1", true}, Case{"", false}, Case{"..", false},
                        Case{"A\\.\\B", false}, Case{"A\\\\B", false}, Case{"A\\", false}, Case{"A/B", false}}) {
    EXPECT_EQ(c.safe, IsSafeReferencedFileID(c.id)) << c.id;
  }
}

}  // namespace

namespace {

// A key-object record's own Content Sequence: IMAGE items counted up to the first item
// without a Value Type; the instance UID of one item.
TEST(DicomDirKeyObjectRecord, CountsAndReadsImageItems) {
  DcmDirectoryRecord record;
  struct Item {
    const char* type;  // null: no Value Type
    const char* uid;
  };
  const Item items[] = {{"IMAGE", "1.2.3"}, {"TEXT", nullptr}, {"IMAGE", "1.2.4"}, {nullptr, nullptr}, {"IMAGE", "1.2.5"}};
  for (int i = 0; i < 5; ++i) {
    DcmItem* item = nullptr;
    ASSERT_TRUE(record.findOrCreateSequenceItem(DCM_ContentSequence, item, i).good());
    if (items[i].type) item->putAndInsertString(DCM_ValueType, items[i].type);
    if (items[i].uid) {
      DcmItem* ref = nullptr;
      item->findOrCreateSequenceItem(DCM_ReferencedSOPSequence, ref, 0);
      ref->putAndInsertString(DCM_ReferencedSOPInstanceUID, items[i].uid);
    }
  }
  CDicomDirKODoc doc;
  EXPECT_EQ(0, doc.o_nGetImagenumber());
  doc.o_vSetDcmDirectoryRecord(&record);
  EXPECT_EQ(2, doc.o_nGetImagenumber());
  CString uid = "stale";
  EXPECT_EQ(1, doc.o_bGetReferencedInstanceUID(uid, 2));
  EXPECT_EQ(CString("1.2.4"), uid);
  EXPECT_EQ(0, doc.o_bGetReferencedInstanceUID(uid, 1));  // a TEXT item
  EXPECT_TRUE(uid.IsEmpty());
  EXPECT_EQ(0, doc.o_bGetReferencedInstanceUID(uid, 9));
  // A record without Referenced File ID leaves the UID array alone.
  CStringArray uids;
  EXPECT_EQ(0, doc.o_iFillInstanceUIDArray("/tmp/", uids));
  EXPECT_EQ(0, uids.GetSize());
}

}  // namespace
