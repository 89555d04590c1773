#include <catalog/Dat_ImageData.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGLUT.h>
#include <imagebank/DicomTypes.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <win32/messages.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// An image leaf whose file is named by its path, as the local series of the viewer do.
struct Image : Dat_ImageData {
  explicit Image(Dat_Data* parent, const std::string& path = "", std::atomic<int>* deleted = nullptr)
      : Dat_ImageData(parent), deleted(deleted) {
    SetFilePath(path.c_str());
  }
  ~Image() override {
    if (deleted) ++*deleted;
  }
  std::string GetFileName() override { return fs::path(GetFilePath()).filename().string(); }
  using Dat_ImageData::Load;
  // A derived class that manages the image itself: here, none at all.
  void DropImage() {
    delete m_image;
    m_image = nullptr;
    m_ownsImage = false;
  }
  // A derived class that fills the image itself, without a load job.
  void FillImage(const std::string& path) { m_image->o_bLoadDICOM(path.c_str(), false); }
  std::atomic<int>* deleted;
};

// The group of a display: its series' objects, loaded from the middle outwards with a
// progress message every 20 jobs.
struct DisplayGroup : Dat_GrpData {
  using Dat_GrpData::Dat_GrpData;
  bool SetData(Dat_SeriesData* series, HWND window, unsigned int message, unsigned int extra) override {
    for (Dat_Data* child : series->GetData()) AddObjectData(static_cast<Dat_ObjectData*>(child));
    return LoadData(LO_LOAD_FROM_MIDDLE, nullptr, window, message, extra, 20);
  }
  bool SetObjectLoaded(unsigned int index) override { return GetData(index) != nullptr; }
  bool SetObjectLoaded(Dat_Data* object) override { return object != nullptr; }
  Dat_Data* GetTypicalObject() override { return GetData(GetCount() / 2); }
};

// Asked once: finding the samples starts an interpreter.
std::string Sample(const char* name) {
  static const std::string folder = kxtest::PydicomTestFiles();
  return (fs::path(folder) / name).string();
}

bool HaveSamples() { return fs::exists(Sample("CT_small.dcm")) && fs::exists(Sample("MR_small.dcm")); }

// The text of an attribute: "<absent>" when the set lacks it, empty when it is not filled.
std::string Text(const DE_AttributeSet& set, E_DE_ATTRIBUTE_NAME tag) {
  const char* text = nullptr;
  const E_DE_ERROR_CODE code = set.getAttributeValue(DE_Tag(tag), text);
  if (code == DE_ERR_NOT_FILLED) return "";
  if (code != DE_OK || !text) return "<absent>";
  return text;
}

// A new UID: under the site root's branch, or UUID-derived under 2.25 when the entity
// model's generator refuses the root; digits and dots, at most 64 characters.
void ExpectNewUid(const std::string& uid, const char* branch) {
  EXPECT_TRUE(uid.rfind(ibdcm::SiteUIDRoot() + branch + ".", 0) == 0 || uid.rfind("2.25.", 0) == 0) << uid;
  EXPECT_LE(uid.size(), 64u);
  EXPECT_EQ(uid.find_first_not_of("0123456789."), std::string::npos) << uid;
  EXPECT_EQ(uid.find(".0"), std::string::npos) << uid;
}

// A copy of a sample changed by dcmodify (-m tag=value, -e tag).
std::string Modified(const kxtest::TempDir& dir, const char* sample, const std::string& name,
                     const std::vector<std::string>& edits) {
  std::string path = dir.File(name);
  fs::copy_file(Sample(sample), path, fs::copy_options::overwrite_existing);
  std::vector<std::string> args = {"dcmodify", "-nb", "-imt"};
  args.insert(args.end(), edits.begin(), edits.end());
  args.push_back(path);
  return kxtest::RunProgram(args) == 0 ? path : std::string();
}

TEST(ImageData, LoadsARealCtFileAndAnswersItsValues) {
  if (!HaveSamples()) GTEST_SKIP() << "the pydicom samples are not installed";
  Image* image = new Image(nullptr, Sample("CT_small.dcm"));
  EXPECT_FALSE(image->IsLoaded());
  EXPECT_EQ(image->GetDicomImage(), nullptr);
  EXPECT_EQ(image->GetPixelData(0), nullptr);
  ASSERT_TRUE(Dat_ObjectData::Load_CB(image));
  ASSERT_TRUE(image->IsLoaded());
  ASSERT_NE(image->GetDicomImage(), nullptr);
  EXPECT_NE(image->GetPixelData(0), nullptr);
  image->ReleasePixelData(0);
  EXPECT_EQ(image->GetDicomImageValue(DE_PatientName, 0), "CompressedSamples^CT1");
  EXPECT_EQ(image->GetDicomImageValue(DE_Kvp, 0), "120");
  EXPECT_EQ(image->GetDicomImageValue(DE_AccessionNumber, 0), "");  // present, empty
  EXPECT_EQ(image->GetDicomImageValue(DE_PatientWeight, 0), "0.000000");
  EXPECT_EQ(image->GetDicomImageValue(DE_InstitutionAddress, 0), "");  // absent
  // Without the display-LUT path the toolkit applies the rescale: the image answers none.
  EXPECT_FLOAT_EQ(image->GetRescaleIntercept(), 0.0f);
  EXPECT_FLOAT_EQ(image->GetRescaleSlope(), 1.0f);
  image->Release();

  // With it, the image keeps stored values and answers the file's rescale.
  const bool newDrawing = CGLUT::IsNewDrawing();
  CGLUT::InitNewDrawing(true);
  image = new Image(nullptr, Sample("CT_small.dcm"));
  ASSERT_TRUE(Dat_ObjectData::Load_CB(image));
  EXPECT_FLOAT_EQ(image->GetRescaleIntercept(), -1024.0f);
  EXPECT_FLOAT_EQ(image->GetRescaleSlope(), 1.0f);
  CGLUT::InitNewDrawing(newDrawing);
  // The stored values of the sample lie well inside the untouched defaults.
  EXPECT_GT(image->GetMinPixelValue(), -32766);
  EXPECT_LT(image->GetMaxPixelValue(), 32766);
  EXPECT_LT(image->GetMinPixelValue(), image->GetMaxPixelValue());
  image->Release();
}

TEST(ImageData, AnUnreadableFileLeavesTheObjectUnloadedWithItsDiagnostic) {
  kxtest::TempDir dir("catalog-image");
  for (const std::string& path : {dir.File("missing.dcm"), dir.Write("garbage.dcm", std::string(400, '\x7f'))}) {
    Image* image = new Image(nullptr, path);
    kxtest::DiagnosticCapture capture;
    EXPECT_FALSE(Dat_ObjectData::Load_CB(image));
    // The image library may say why first; the tree's own line closes the report.
    const std::string said = capture.Text(), line = "Impossible to load image : " + path + " \n\n";
    EXPECT_TRUE(said.size() >= line.size() && said.compare(said.size() - line.size(), line.size(), line) == 0) << said;
    EXPECT_FALSE(image->IsLoaded());
    EXPECT_EQ(image->GetDicomImage(), nullptr);
    EXPECT_EQ(image->GetPixelData(0), nullptr);
    image->ReleasePixelData(0);  // nothing to give back
    image->Release();
  }
}

TEST(ImageData, AnImageFilledByADerivedClassIsLoaded) {
  if (!HaveSamples()) GTEST_SKIP() << "the pydicom samples are not installed";
  Image* image = new Image(nullptr);
  image->FillImage(Sample("CT_small.dcm"));
  EXPECT_TRUE(image->IsLoaded());
  ASSERT_NE(image->GetDicomImage(), nullptr);
  EXPECT_EQ(image->GetDicomImageValue(DE_Modality, 0), "CT");
  image->Release();
}

TEST(ImageData, AnObjectWithoutAnImageAnswersTheDefaults) {
  Image* image = new Image(nullptr, Sample("CT_small.dcm"));
  image->DropImage();
  EXPECT_FLOAT_EQ(image->GetRescaleIntercept(), -1024.0f);
  EXPECT_FLOAT_EQ(image->GetRescaleSlope(), 1.0f);
  EXPECT_EQ(image->GetMinPixelValue(), -32766);
  EXPECT_EQ(image->GetMaxPixelValue(), 32766);
  EXPECT_EQ(image->GetDicomImageValue(DE_PatientName, 0), "");
  EXPECT_FALSE(image->Load());
  EXPECT_FALSE(image->IsLoaded());
  image->Release();  // the destructor leaves the image it does not own alone
}

TEST(ImageData, ModulesOfADerivedImageComeFromARealCtFile) {
  if (!HaveSamples()) GTEST_SKIP() << "the pydicom samples are not installed";
  auto* study = new Dat_StudyData(nullptr);
  auto* series = new Dat_SeriesData(study);
  study->AddData(series);
  Image* image = new Image(series, Sample("CT_small.dcm"));
  series->AddData(image);
  ASSERT_TRUE(Dat_ObjectData::Load_CB(image));

  DE_ModuleImage pixels;
  image->InitializeDEModule(pixels);
  EXPECT_EQ(Text(pixels, static_cast<E_DE_ATTRIBUTE_NAME>(0x00180010u)), "ISOVUE300/100");
  EXPECT_EQ(Text(pixels, DE_Kvp), "120");
  EXPECT_EQ(Text(pixels, static_cast<E_DE_ATTRIBUTE_NAME>(0x00181120u)), "0.000000");
  EXPECT_EQ(Text(pixels, DE_Exposure), "170");
  EXPECT_EQ(Text(pixels, DE_RepetitionTime), "<absent>");  // an MR value is not asked of a CT

  DE_Patient patient;
  image->InitializeDEModule(patient);
  EXPECT_EQ(Text(patient, DE_PatientId), "1CT1");
  EXPECT_EQ(Text(patient, DE_PatientName), "CompressedSamples^CT1");
  EXPECT_EQ(Text(patient, DE_PatientSex), "O");

  DE_GeneralStudy general;
  image->InitializeDEModule(general);
  EXPECT_EQ(Text(general, DE_StudyInstanceUid), "1.3.6.1.4.1.5962.1.2.1.20040119072730.12322");
  EXPECT_EQ(Text(general, DE_StudyDate), "20040119");
  EXPECT_EQ(Text(general, DE_StudyTime), "072730");
  EXPECT_EQ(Text(general, DE_StudyDescription), "e+1");
  EXPECT_EQ(Text(general, DE_StudyId), "1CT1");

  DE_GeneralSeries own;
  image->InitializeDEModule(own, false);
  EXPECT_EQ(Text(own, DE_Modality), "CT");
  EXPECT_EQ(Text(own, DE_FrameOfReferenceUid), "1.3.6.1.4.1.5962.1.4.1.1.20040119072730.12322");
  EXPECT_EQ(Text(own, DE_PatientPosition), "FFS");
  EXPECT_EQ(Text(own, DE_SeriesNumber), "1");
  const std::string seriesUid = Text(own, DE_SeriesInstanceUid);
  ExpectNewUid(seriesUid, ".1.3");
  EXPECT_EQ(Text(own, DE_SeriesDate).size(), 8u);
  EXPECT_EQ(Text(own, DE_SeriesTime).size(), 6u);

  // A derived series takes its number from the study: 100 while the study has none.
  DE_GeneralSeries derived;
  image->InitializeDEModule(derived, true);
  EXPECT_EQ(Text(derived, DE_SeriesNumber), "100");
  ExpectNewUid(Text(derived, DE_SeriesInstanceUid), ".1.3");
  EXPECT_NE(Text(derived, DE_SeriesInstanceUid), seriesUid);
  series->SetSeriesNumber(7);
  study->InitializeMaxSeriesNumber();
  image->InitializeDEModule(derived, true);
  EXPECT_EQ(Text(derived, DE_SeriesNumber), "7");

  DE_SopCommon sop;
  const char ctImage[65] = "1.2.840.10008.5.1.4.1.1.2";
  image->InitializeSOPCommonModule(sop, ctImage);
  EXPECT_EQ(Text(sop, DE_SopClassUid), ctImage);
  ExpectNewUid(Text(sop, DE_SopInstanceUid), ".1.4");
  study->Release();
}

TEST(ImageData, MrValuesAndEditedFiles) {
  if (!HaveSamples() || !kxtest::OnPath("dcmodify")) GTEST_SKIP() << "needs the pydicom samples and dcmodify";
  kxtest::TempDir dir("catalog-modules");
  {
    Image* mr = new Image(nullptr, Sample("MR_small.dcm"));
    ASSERT_TRUE(Dat_ObjectData::Load_CB(mr));
    DE_ModuleImage pixels;
    mr->InitializeDEModule(pixels);
    EXPECT_EQ(Text(pixels, DE_RepetitionTime), mr->GetDicomImageValue(DE_RepetitionTime, 0));
    EXPECT_NE(Text(pixels, DE_RepetitionTime), "<absent>");
    EXPECT_NE(Text(pixels, DE_EchoTime), "<absent>");
    // Every value asked of an MR is set, an empty one too.
    EXPECT_NE(Text(pixels, static_cast<E_DE_ATTRIBUTE_NAME>(0x00181060u)), "<absent>");
    EXPECT_EQ(Text(pixels, DE_Kvp), "<absent>");
    mr->Release();
  }
  struct Case {
    std::vector<std::string> edits;
    std::string sex;
    std::string seriesNumber;
  };
  const Case cases[] = {
      {{"-m", "(0010,0040)=M", "-m", "(0020,0011)=12"}, "M", "12"},
      {{"-m", "(0010,0040)=m"}, "M", "1"},
      {{"-m", "(0010,0040)=F"}, "F", "1"},
      {{"-m", "(0010,0040)=f"}, "F", "1"},
      {{"-m", "(0010,0040)=", "-e", "(0020,0011)"}, "O", "1"},  // empty sex, no series number
  };
  int n = 0;
  for (const Case& c : cases) {
    std::string path = Modified(dir, "CT_small.dcm", "ct" + std::to_string(n++) + ".dcm", c.edits);
    ASSERT_FALSE(path.empty());
    Image* image = new Image(nullptr, path);
    ASSERT_TRUE(Dat_ObjectData::Load_CB(image)) << path;
    DE_Patient patient;
    image->InitializeDEModule(patient);
    EXPECT_EQ(Text(patient, DE_PatientSex), c.sex) << c.edits[1];
    DE_GeneralSeries series;
    image->InitializeDEModule(series, false);
    EXPECT_EQ(Text(series, DE_SeriesNumber), c.seriesNumber) << c.edits[1];
    image->Release();
  }
}

struct Report {
  unsigned int message;
  unsigned int index;
  long extra;
};

std::vector<Report> Collect(HWND window, size_t count) {
  std::vector<Report> reports;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (reports.size() < count && std::chrono::steady_clock::now() < deadline) {
    MSG msg;
    if (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
      reports.push_back({msg.message, static_cast<unsigned int>(msg.wParam), static_cast<long>(msg.lParam)});
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return reports;
}

// A series of real files: copies of the CT and MR samples in three transfer syntaxes, and
// one file that is not DICOM at all.
std::vector<std::string> SeriesFiles(const kxtest::TempDir& dir, int count) {
  const char* samples[] = {"CT_small.dcm", "MR_small.dcm", "MR_small_bigendian.dcm", "MR_small_implicit.dcm"};
  std::vector<std::string> files;
  for (int i = 0; i < count; ++i) {
    std::string path = dir.File("im" + std::to_string(i) + ".dcm");
    if (i == count / 3) {
      dir.Write("im" + std::to_string(i) + ".dcm", "not a DICOM file\n");
    } else {
      fs::copy_file(Sample(samples[i % 4]), path);
    }
    files.push_back(path);
  }
  return files;
}

TEST(ImageData, AGroupOfRealFilesLoadsOnTheWorkerAndReportsToTheWindow) {
  if (!HaveSamples()) GTEST_SKIP() << "the pydicom samples are not installed";
  kxtest::TempDir dir("catalog-group");
  const int count = 45;
  std::vector<std::string> files = SeriesFiles(dir, count);
  KxEnsureMessageQueue();
  HWND window = KxCreateWindowHandle(nullptr);
  auto* series = new Dat_SeriesData(nullptr);
  for (const std::string& file : files) series->AddData(new Image(series, file));
  auto* group = new DisplayGroup(nullptr);
  kxtest::DiagnosticCapture capture;
  ASSERT_TRUE(group->SetData(series, window, 1500, 77));
  ASSERT_NE(group->GetLoader(), nullptr);

  // From the middle outwards: 22, 23, 21, 24, ... 0, 44. The steps k = 20 and k = 0 (and
  // the step that reaches the last index) carry 1026, both jobs of a step alike.
  std::vector<Report> reports = Collect(window, count);
  ASSERT_EQ(reports.size(), static_cast<size_t>(count));
  std::set<unsigned int> seen;
  for (size_t j = 0; j < reports.size(); ++j) {
    const unsigned int k = 22 - static_cast<unsigned int>(j / 2);
    const unsigned int expected = (j % 2 == 0) ? k : 45 - k;
    EXPECT_EQ(reports[j].index, expected) << "job " << j;
    EXPECT_EQ(reports[j].extra, 77);
    const bool progress = k == 20 || k == 0 || 45 - k == 44;
    EXPECT_EQ(reports[j].message, progress ? 1026u : 1500u) << "job " << j << ", object " << reports[j].index;
    seen.insert(reports[j].index);
    // Once reported, an object may be read on this thread.
    auto* image = static_cast<Image*>(group->GetData(reports[j].index));
    if (reports[j].index == count / 3) {
      EXPECT_FALSE(image->IsLoaded());
    } else {
      ASSERT_TRUE(image->IsLoaded()) << files[reports[j].index];
      EXPECT_NE(image->GetPixelData(0), nullptr);
      image->ReleasePixelData(0);
      EXPECT_FALSE(image->GetDicomImageValue(DE_Modality, 0).empty());
    }
  }
  EXPECT_EQ(seen.size(), static_cast<size_t>(count));
  // The image library may say why first; the tree's own line closes the report.
  const std::string said = capture.Text(), line = "Impossible to load image : " + files[count / 3] + " \n\n";
  EXPECT_TRUE(said.size() >= line.size() && said.compare(said.size() - line.size(), line.size(), line) == 0) << said;

  // Another display of the series offers only what is not loaded yet: the file that failed.
  auto* second = new DisplayGroup(nullptr);
  ASSERT_TRUE(second->SetData(series, window, 1500, 78));
  std::vector<Report> again = Collect(window, 1);
  ASSERT_EQ(again.size(), 1u);
  EXPECT_EQ(again[0].index, static_cast<unsigned int>(count / 3));
  EXPECT_EQ(again[0].message, 1500u);  // the message of its step (k = 15)
  second->Release();
  group->Release();
  series->Release();
  DestroyWindow(window);
}

// The display asks its images while their jobs wait or run on the loader's thread: the
// answer comes from the loader's own flag, never from the image the loader is writing
// (ThreadSanitizer saw that read race before).
TEST(ImageData, ImagesAskedWhileTheirJobsAreQueuedAnswerWithoutTouchingTheImage) {
  if (!HaveSamples()) GTEST_SKIP() << "the pydicom samples are not installed";
  kxtest::TempDir dir("catalog-asked");
  const int count = 30;
  std::vector<std::string> files = SeriesFiles(dir, count);
  KxEnsureMessageQueue();
  HWND window = KxCreateWindowHandle(nullptr);
  auto* series = new Dat_SeriesData(nullptr);
  for (const std::string& file : files) series->AddData(new Image(series, file));
  // One image its owner filled before any job: it stays loaded whether its job runs or not.
  auto* filled = static_cast<Image*>(series->GetData(0));
  filled->FillImage(Sample("CT_small.dcm"));
  auto* group = new DisplayGroup(nullptr);
  kxtest::DiagnosticCapture capture;
  ASSERT_TRUE(group->SetData(series, window, 1500, 0));
  std::vector<bool> loadedWhileRunning;
  for (int i = 0; i < count; ++i) loadedWhileRunning.push_back(static_cast<Image*>(group->GetData(i))->IsLoaded());
  EXPECT_TRUE(loadedWhileRunning[0]);
  std::vector<Report> reports = Collect(window, static_cast<size_t>(count - 1));  // the filled one is not queued
  EXPECT_EQ(reports.size(), static_cast<size_t>(count - 1));
  for (int i = 0; i < count; ++i) {
    const bool loaded = static_cast<Image*>(group->GetData(i))->IsLoaded();
    EXPECT_EQ(loaded, i != count / 3) << files[i];
    if (loadedWhileRunning[i]) {
      EXPECT_TRUE(loaded) << "an answer of loaded was taken back: " << files[i];
    }
  }
  group->Release();
  series->Release();
  DestroyWindow(window);
}

TEST(ImageData, AGroupDestroyedWhileLoadingRealFilesStopsItsLoaderFirst) {
  if (!HaveSamples()) GTEST_SKIP() << "the pydicom samples are not installed";
  kxtest::TempDir dir("catalog-stop");
  std::vector<std::string> files = SeriesFiles(dir, 60);
  KxEnsureMessageQueue();
  HWND window = KxCreateWindowHandle(nullptr);
  for (int round = 0; round < 3; ++round) {
    std::atomic<int> deleted{0};
    auto* series = new Dat_SeriesData(nullptr);
    for (const std::string& file : files) series->AddData(new Image(series, file, &deleted));
    auto* group = new DisplayGroup(nullptr);
    kxtest::DiagnosticCapture capture;
    ASSERT_TRUE(group->SetData(series, window, 1500, 0));
    series->Release();  // only the group holds the objects now
    std::vector<Report> first = Collect(window, static_cast<size_t>(round));  // let some jobs run
    EXPECT_EQ(deleted.load(), 0);
    group->Release();  // stops the loader, then releases and deletes every object
    EXPECT_EQ(deleted.load(), 60);
    MSG msg;
    while (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
    }
  }
  DestroyWindow(window);
}

}  // namespace
