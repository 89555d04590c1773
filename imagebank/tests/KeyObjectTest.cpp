// Key object selection documents: written as the viewer writes them, checked with
// dciodvfy, read back with dsrdump and dcmdump, indexed by dcmmkdir and read again through
// the DICOMDIR tree's key-object records.
#include <imagebank/CDicomDir.h>
#include <imagebank/CVARNKO.h>
#include "DicomToolkit.h"

#include <testsupport/Process.h>
#include <testsupport/TempDir.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

namespace {

namespace fs = std::filesystem;

// Builds key object documents with CVARNKO, saves them into a temporary folder and judges them
// from the written file, not from the builder's state. The DCMTK command-line tools supply text
// dumps that are searched for expected or unwanted values, while DcmFileFormat reloads the file so
// that sequences can be counted item by item. One test goes further and indexes the document in a
// DICOMDIR, then reads its image references back through CDicomDir. Calls on a builder add up or
// replace each other before the save, so their order matters in several tests.
std::string RunTool(const std::vector<std::string>& args) {
  std::string out;
  EXPECT_EQ(0, kxtest::RunProgram(args, &out, true)) << args[0];
  return out;
}

// Joins the validator's error lines into one string, so that comparing with an empty string both
// tests for no errors and prints them all on a failure.
std::string IodErrors(const std::string& path) {
  std::string errors;
  for (const std::string& line : kxtest::DciodvfyErrors(path)) errors += line + "\n";
  return errors;
}

// The search resumes one character after each match, so overlapping matches count: "aa" is found
// twice in "aaa".
size_t Count(const std::string& text, const std::string& what) {
  size_t n = 0;
  for (size_t p = text.find(what); p != std::string::npos; p = text.find(what, p + 1)) ++n;
  return n;
}

class KeyObject : public ::testing::Test {
 protected:
  void SetUp() override {
    // Finding dsrdump stands for the whole toolkit: dcmdump and dcmmkdir are run later without a
    // check of their own. A skip here keeps the test body from running.
    if (!kxtest::OnPath("dsrdump")) GTEST_SKIP() << "DCMTK tools missing";
  }
  kxtest::TempDir dir_{"ib-ko"};
};

// No setter is called before the save, so each value checked here was supplied by the builder
// itself.
TEST_F(KeyObject, BareBuilderWritesItsOwnIdentity) {
  CVARNKO ko;
  const std::string path = dir_.File("bare.dcm");
  ASSERT_TRUE(ko.o_vSaveDatasetIntoFile(path.c_str()));
  const std::string dump = RunTool({"dsrdump", path});
  EXPECT_NE(std::string::npos, dump.find("VARN Key Object Selection")) << dump;
  DcmFileFormat f;
  ASSERT_TRUE(f.loadFile(path.c_str()).good());
  DcmDataset* ds = f.getDataset();
  OFString v;
  ds->findAndGetOFString(DCM_SpecificCharacterSet, v);
  EXPECT_EQ("ISO_IR 100", v);
  ds->findAndGetOFString(DCM_Modality, v);
  EXPECT_EQ("KO", v);
  ds->findAndGetOFString(DCM_SOPClassUID, v);
  EXPECT_EQ("1.2.840.10008.5.1.4.1.1.88.59", v);
  struct Uid {
    DcmTagKey tag;
    std::string prefix;
  };
  for (const Uid& u : {Uid{DCM_StudyInstanceUID, ibdcm::StudyUIDPrefix()}, Uid{DCM_SeriesInstanceUID, ibdcm::SeriesUIDPrefix()},
                       Uid{DCM_SOPInstanceUID, ibdcm::InstanceUIDPrefix()}}) {
    ASSERT_TRUE(ds->findAndGetOFString(u.tag, v).good());
    // The dot is part of the match: with a prefix of 1.2.3, a UID starting 1.2.34 must not pass.
    // Position 0 means the UID begins with it.
    EXPECT_EQ(0u, v.find((u.prefix + ".").c_str())) << v;
  }
  // A second save writes the same identity.
  const std::string again = dir_.File("again.dcm");
  ASSERT_TRUE(ko.o_vSaveDatasetIntoFile(again.c_str()));
  DcmFileFormat g;
  ASSERT_TRUE(g.loadFile(again.c_str()).good());
  OFString a, b;
  // ds still points into f, the first file, so f has to stay alive until this comparison.
  ds->findAndGetOFString(DCM_SOPInstanceUID, a);
  g.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, b);
  EXPECT_EQ(a, b);
}

TEST_F(KeyObject, TheViewersDocumentValidatesAndReadsBack) {
  CVARNKO ko;
  ko.o_vSetKOTitle("Of Interest", "113000", "DCM");
  ko.o_vAddObserverNameSequence("Doe^Jane");
  ko.o_vAddObserverTypeSequence("121006", "DCM", "Person");
  ko.o_vAddKODescriptionSequence("two key images");
  ko.o_vAddContentTemplateSequence("DCMR", "9999");
  ko.o_vAddContentTemplateSequence("DCMR", "2010");  // only the last template is written
  ko.o_vSetPatientsName("CompressedSamples^CT1");
  ko.o_vSetPatientID("1CT1");
  ko.o_vSetPatientsBirthDate("19700101");
  ko.o_vSetPatientsSex("O");
  ko.o_vSetStudyInstanceUID("1.2.3.4.1");
  ko.o_vSetStudyDate("20040119");
  ko.o_vSetAccessionNumber("A1");
  ko.o_vSetStudyDescription("key images");
  ko.o_vSetInstitutionName("Hospital");
  ko.o_vSetObservationDateTime("20260101120000");
  // The two arrays run in parallel: classes[i] is the SOP class of instances[i], here CT Image
  // Storage for both.
  CStringArray instances, classes;
  instances.Add("1.2.3.4.100.1");
  instances.Add("1.2.3.4.100.2");
  classes.Add("1.2.840.10008.5.1.4.1.1.2");
  classes.Add("1.2.840.10008.5.1.4.1.1.2");
  ko.o_vAddCurrentRequestedProcedureEvidenceSequence("1.2.3.4.1", "1.2.3.4.2", &instances, &classes);
  // The evidence call above does not create content items, so each image is also referenced here
  // for the document's content tree.
  for (int i = 0; i < 2; ++i) ko.o_vAddImageReferenceSequence(classes[i], instances[i]);
  ko.o_vSetKOTitle("Of Interest", "113000", "DCM");  // after the items: renames, adds nothing
  const std::string path = dir_.File("ko.dcm");
  ASSERT_TRUE(ko.o_vSaveDatasetIntoFile(path.c_str()));

  if (kxtest::OnPath("dciodvfy")) {
    EXPECT_EQ("", IodErrors(path));
  }
  // With +Pu dsrdump prints the SOP Instance UIDs of referenced objects, which the search for
  // 1.2.3.4.100.2 depends on.
  const std::string sr = RunTool({"dsrdump", "+Pu", path});
  EXPECT_NE(std::string::npos, sr.find("Of Interest")) << sr;
  EXPECT_NE(std::string::npos, sr.find("1.2.3.4.100.2"));
  EXPECT_EQ(2u, Count(sr, "IMAGE"));
  EXPECT_NE(std::string::npos, sr.find("Doe^Jane"));
  const std::string dump = RunTool({"dcmdump", path});
  EXPECT_EQ(std::string::npos, dump.find("9999"));
  EXPECT_NE(std::string::npos, dump.find("[2010]"));
  EXPECT_NE(std::string::npos, dump.find("[Hospital]"));
  // Only the institution's name was set, yet the address element is expected in the file as well.
  EXPECT_NE(std::string::npos, dump.find("InstitutionAddress"));
  // The observation date and time was set above but must not reach the file.
  EXPECT_EQ(std::string::npos, dump.find("20260101120000"));
  DcmFileFormat f;
  ASSERT_TRUE(f.loadFile(path.c_str()).good());
  DcmItem* study = nullptr;
  ASSERT_TRUE(f.getDataset()->findAndGetSequenceItem(DCM_CurrentRequestedProcedureEvidenceSequence, study, 0).good());
  OFString uid;
  study->findAndGetOFString(DCM_StudyInstanceUID, uid);
  EXPECT_EQ("1.2.3.4.1", uid);  // the second study UID is not used
  DcmSequenceOfItems* series = nullptr;
  ASSERT_TRUE(study->findAndGetSequence(DCM_ReferencedSeriesSequence, series).good());
  // Both instances came in one evidence call, so they share one series item.
  ASSERT_EQ(1u, series->card());
  DcmSequenceOfItems* content = nullptr;
  ASSERT_TRUE(f.getDataset()->findAndGetSequence(DCM_ContentSequence, content).good());
  // Observer name, observer type, description and two image references make five. A title call
  // that appended an item would make it six.
  EXPECT_EQ(5u, content->card());

  // Indexed on a medium: the DICOMDIR's key-object record reads the document's images.
  fs::create_directories(dir_.File("KO"));
  // File IDs on a DICOM medium allow no dot and at most eight characters a component, so ko.dcm is
  // copied under a name that dcmmkdir accepts.
  fs::copy_file(path, dir_.File("KO/KO1"));
  std::string mk;
  ASSERT_EQ(0, kxtest::RunProgram({"dcmmkdir", "+I", "+r", "+id", dir_.Path(), "+D", dir_.File("DICOMDIR"), "KO"}, &mk, true))
      << mk;
  CDicomDir dd(dir_.File("DICOMDIR").c_str());
  ASSERT_EQ(1u, dd.o_uiGetNbPatients()) << dd.o_GetError();
  CDicomDirSerie s = dd.o_GetPatient(0).o_GetExamen(0).o_GetSerie(0);
  // The one entry counted is the key object document itself, not the two images it refers to.
  ASSERT_EQ(1u, s.o_uiGetNbImages());
  CDicomDirKODoc doc = s.o_GetKODoc(0);
  CStringArray uids;
  // An entry already in the array shows that the fill appends: one kept plus two read makes three,
  // and the document's UIDs start at index 1.
  uids.Add("kept");
  EXPECT_EQ(0, doc.o_iFillInstanceUIDArray(CString(dir_.Path().c_str()) + "/", uids));
  ASSERT_EQ(3, uids.GetSize());
  EXPECT_EQ(CString("1.2.3.4.100.1"), uids[1]);
  EXPECT_EQ(CString("1.2.3.4.100.2"), uids[2]);
}

TEST_F(KeyObject, FailuresAreReported) {
  CVARNKO ko;
  // A save that cannot be written says so.
  EXPECT_FALSE(ko.o_vSaveDatasetIntoFile(dir_.File("no/such/folder/ko.dcm").c_str()));
  EXPECT_FALSE(ko.o_vSaveDatasetIntoFile(""));
  // A class array shorter than the instance array: the exception, and no series added.
  CStringArray instances, classes;
  instances.Add("1.2.3");
  // There is one instance and no class, so the lookup of the first instance's class is out of
  // range.
  EXPECT_THROW(ko.o_vAddCurrentRequestedProcedureEvidenceSequence("1.2", "1.2.1", &instances, &classes),
               std::out_of_range);
  const std::string path = dir_.File("ko.dcm");
  // The same builder is saved after two failed saves and an exception, which shows that none of
  // them leaves it unusable.
  ASSERT_TRUE(ko.o_vSaveDatasetIntoFile(path.c_str()));
  DcmFileFormat f;
  ASSERT_TRUE(f.loadFile(path.c_str()).good());
  DcmItem* study = nullptr;
  ASSERT_TRUE(f.getDataset()->findAndGetSequenceItem(DCM_CurrentRequestedProcedureEvidenceSequence, study, 0).good());
  DcmSequenceOfItems* series = nullptr;
  ASSERT_TRUE(study->findAndGetSequence(DCM_ReferencedSeriesSequence, series).good());
  // The study item exists and its series sequence is present but empty: the call that threw left
  // no half-filled series behind.
  EXPECT_EQ(0u, series->card());
}

// Evidence: every series under the first study, an empty series kept as it is.
TEST_F(KeyObject, EvidenceGathersSeriesUnderTheFirstStudy) {
  CVARNKO ko;
  CStringArray instances, classes, none;
  instances.Add("1.2.3.4.100.1");
  classes.Add("1.2.840.10008.5.1.4.1.1.2");
  ko.o_vAddCurrentRequestedProcedureEvidenceSequence("1.2.3.4.1", "1.2.3.4.2", &instances, &classes);
  // Its series still becomes the second item under 1.2.3.4.1, although this call names another
  // study and passes no instances.
  ko.o_vAddCurrentRequestedProcedureEvidenceSequence("9.9.9", "1.2.3.4.3", &none, &none);
  const std::string path = dir_.File("ko.dcm");
  ASSERT_TRUE(ko.o_vSaveDatasetIntoFile(path.c_str()));
  DcmFileFormat f;
  ASSERT_TRUE(f.loadFile(path.c_str()).good());
  DcmItem* study = nullptr;
  ASSERT_TRUE(f.getDataset()->findAndGetSequenceItem(DCM_CurrentRequestedProcedureEvidenceSequence, study, 0).good());
  OFString uid;
  study->findAndGetOFString(DCM_StudyInstanceUID, uid);
  EXPECT_EQ("1.2.3.4.1", uid);
  DcmSequenceOfItems* series = nullptr;
  ASSERT_TRUE(study->findAndGetSequence(DCM_ReferencedSeriesSequence, series).good());
  ASSERT_EQ(2u, series->card());
  DcmSequenceOfItems* sops = nullptr;
  ASSERT_TRUE(series->getItem(0)->findAndGetSequence(DCM_ReferencedSOPSequence, sops).good());
  EXPECT_EQ(1u, sops->card());
  // The lookup has to succeed even with nothing to list: an empty series keeps its SOP sequence
  // with zero items instead of leaving it out. Series items stay in call order, so item 1 is the
  // empty one.
  ASSERT_TRUE(series->getItem(1)->findAndGetSequence(DCM_ReferencedSOPSequence, sops).good());
  EXPECT_EQ(0u, sops->card());
}

// The two calls differ in their first three arguments, so the accession number tells which one
// survived: one item holding ACC2 means the later call replaced the earlier instead of adding to
// it.
TEST_F(KeyObject, ReferencedRequestIsReplacedByALaterCall) {
  CVARNKO ko;
  ko.o_vAddReferencedRequestSequence("1.2.3", "ACC1", "RP1", "a", "b", "c", "d");
  ko.o_vAddReferencedRequestSequence("1.2.4", "ACC2", "RP2", "a", "b", "c", "d");
  const std::string path = dir_.File("ko.dcm");
  ASSERT_TRUE(ko.o_vSaveDatasetIntoFile(path.c_str()));
  DcmFileFormat f;
  ASSERT_TRUE(f.loadFile(path.c_str()).good());
  DcmSequenceOfItems* seq = nullptr;
  ASSERT_TRUE(f.getDataset()->findAndGetSequence(DCM_ReferencedRequestSequence, seq).good());
  ASSERT_EQ(1u, seq->card());
  OFString v;
  seq->getItem(0)->findAndGetOFString(DCM_AccessionNumber, v);
  EXPECT_EQ("ACC2", v);
  DcmItem* code = nullptr;
  EXPECT_TRUE(seq->getItem(0)->findAndGetSequenceItem(DCM_RequestedProcedureCodeSequence, code, 0).good());
}

}  // namespace
