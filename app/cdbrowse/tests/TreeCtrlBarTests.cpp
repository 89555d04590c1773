// The DICOMDIR tree bar on media made by DCMTK's tools: the tree it fills, the selection,
// merging, replacing a loaded folder, damaged DICOMDIRs, and opening items by scripted
// double clicks and keys into a recording document.
#include <testsupport/CdTestData.h>

#include <cdbrowse/TreeCtrlBar.h>

#include <testsupport/ShippedDocs.h>

#include <foundation/GColor.h>
#include <settings/Internationalization.h>
#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <rastercore/TI_Raster.h>

#include <testsupport/TempDir.h>
#include <win32/messagebox.h>
#include <win32/volumes.h>
#include <testsupport/WindowDriver.h>

#include <QImage>

#include <gtest/gtest.h>

#include <functional>
#include <algorithm>
#include <cctype>
#include <fstream>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

using cdbrowse::CdStudy;
using cdbrowse::CTreeCtrlBar;

class RecordingDocument : public cdbrowse::ICdBrowseDocument {
 public:
  std::vector<CdStudy> studies;
  struct Display {
    int study, series;
    bool whole, studyOnly;
  };
  std::vector<Display> displays;
  std::vector<int> layouts;
  std::string path;
  int refreshes = 0;
  bool refuse = false;
  std::set<std::string> merged;

  int FindExamenByStudyUID(const std::string& uid) override {
    for (size_t i = 0; i < studies.size(); ++i)
      if (studies[i].instanceUID == uid) return static_cast<int>(i);
    return -1;
  }
  int AddExamen(const CdStudy& study) override {
    if (refuse) return -1;
    studies.push_back(study);
    return static_cast<int>(studies.size()) - 1;
  }
  void PostStudyLayout(int study) override { layouts.push_back(study); }
  void DisplayExamen(int study, int series, bool whole, bool studyOnly) override {
    displays.push_back({study, series, whole, studyOnly});
  }
  void SetPathName(const std::string& p) override { path = p; }
  void RefreshAllViews() override { ++refreshes; }
  std::vector<cdbrowse::CdServerStudy> server;
  std::vector<cdbrowse::CdServerStudy> GetServerStudies() override { return server; }
  bool IsMergedModality(const std::string& modality) override { return merged.count(modality) != 0; }
};

cdtest::File F(const std::string& sample, const std::string& rel, const std::string& patient, const std::string& study,
               const std::string& series, const std::string& sop, const std::string& modality, const std::string& inst,
               const std::string& desc = "Chest") {
  return cdtest::File{sample, rel, patient, study, series, sop, modality, inst, desc};
}

// One patient, one study, a CT series of two images and an MR series of one.
std::vector<cdtest::File> OnePatient(const std::string& prefix = "1.2.826.0.1.3680043.9.7001") {
  return {F("CT_small.dcm", "P1/IM0001", "Doe^John", prefix + ".1", prefix + ".1.1", prefix + ".1.1.1", "CT", "1"),
          F("CT_small.dcm", "P1/IM0002", "Doe^John", prefix + ".1", prefix + ".1.1", prefix + ".1.1.2", "CT", "2"),
          F("MR_small.dcm", "P1/IM0003", "Doe^John", prefix + ".1", prefix + ".1.2", prefix + ".1.2.1", "MR", "1")};
}

class TreeBarTest : public ::testing::Test {
 protected:
  void SetUp() override {
    LPCSTR cls = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
    ASSERT_TRUE(frame.CreateEx(0, cls, "Frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, 420, 520, nullptr, nullptr));
    bar = std::make_unique<CTreeCtrlBar>(&doc);
    const RECT r{0, 0, 400, 500};
    ASSERT_TRUE(bar->Create(&frame, r));
    bar->Show(true);
    SetForegroundWindow(frame.m_hWnd);
    kxtest::PumpMessages();
  }
  void TearDown() override {
    bar.reset();
    frame.DestroyWindow();
  }
  CTreeCtrl& tree() { return bar->Tree(); }
  std::vector<HTREEITEM> Children(HTREEITEM parent) {
    std::vector<HTREEITEM> out;
    HTREEITEM first = parent == TVI_ROOT ? tree().GetRootItem() : tree().GetChildItem(parent);
    for (HTREEITEM i = first; i; i = tree().GetNextSiblingItem(i)) out.push_back(i);
    return out;
  }
  std::string Text(HTREEITEM i) { return static_cast<const char*>(tree().GetItemText(i)); }
  int Image(HTREEITEM i) {
    TVITEMA item{};
    item.mask = TVIF_IMAGE;
    item.hItem = i;
    tree().GetItem(&item);
    return item.iImage;
  }
  void Shot(const std::string& name) { kxtest::SaveWindowPng(frame.m_hWnd, KX_TEST_OUTPUT_DIR, name); }
  // Double-clicks an item's label through the real input path.
  void DoubleClickItem(HTREEITEM item) {
    RECT label{};
    std::memcpy(&label, &item, sizeof(item));
    ASSERT_TRUE(tree().SendMessage(TVM_GETITEMRECT, TRUE, reinterpret_cast<LPARAM>(&label)));
    kxtest::DoubleClick(tree().m_hWnd, POINT{label.left + 4, (label.top + label.bottom) / 2});
  }

  kxtest::TempDir tmp{"kx-cdbrowse"};
  RecordingDocument doc;
  CWnd frame;
  std::unique_ptr<CTreeCtrlBar> bar;
};

TEST_F(TreeBarTest, FillsPatientsStudiesSeriesAndImagesAndSelectsTheFirstSeries) {
  const std::string cd = tmp.File("CD");
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient()));
  ASSERT_EQ(bar->LoadFolder(cd), 1) << bar->LastError();
  ASSERT_EQ(bar->Roots().size(), 1u);
  HTREEITEM root = bar->Roots()[0]->item;
  EXPECT_EQ(Text(root), cd + "/");
  EXPECT_EQ(Image(root), 5) << "a chosen folder";
  const auto patients = Children(root);
  ASSERT_EQ(patients.size(), 1u);
  EXPECT_EQ(tree().GetItemData(patients[0]), cdbrowse::kPatientNotOpened);
  EXPECT_EQ(Image(patients[0]), 1);
  const auto studies = Children(patients[0]);
  ASSERT_EQ(studies.size(), 1u);
  EXPECT_EQ(Text(studies[0]), "15/03/2024 Chest");
  const auto series = Children(studies[0]);
  ASSERT_EQ(series.size(), 2u);
  EXPECT_EQ(Text(series[0]), "[CT] 1:  (2 Im)");
  EXPECT_EQ(Text(series[1]), "[MR] 2:  (1 Im)");
  EXPECT_EQ(Image(series[0]), 3);
  const auto images = Children(series[0]);
  ASSERT_EQ(images.size(), 2u);
  EXPECT_EQ(Text(images[0]), "[1] IM0001");
  EXPECT_EQ(Text(images[1]), "[2] IM0002");
  EXPECT_EQ(Image(images[0]), 4);
  // One patient: the first series is selected and the root is open.
  EXPECT_EQ(tree().GetSelectedItem(), series[0]);
  EXPECT_TRUE(tree().GetItemState(root, TVIS_EXPANDED) & TVIS_EXPANDED);
  // Keys: Right on a series does not open it (series never expand), Down goes on.
  tree().Expand(patients[0], TVE_EXPAND);
  tree().Expand(studies[0], TVE_EXPAND);
  kxtest::KeyClick(tree().m_hWnd, Qt::Key_Right);
  EXPECT_FALSE(tree().GetItemState(series[0], TVIS_EXPANDED) & TVIS_EXPANDED);
  kxtest::KeyClick(tree().m_hWnd, Qt::Key_Down);
  EXPECT_EQ(tree().GetSelectedItem(), series[1]);
  // The selected row is drawn in the highlight colour on mid grey.
  ::InvalidateRect(tree().m_hWnd, nullptr, TRUE);
  kxtest::PumpMessages();
  const QImage shown = kxtest::WindowImage(tree().m_hWnd);
  int grey = 0;
  for (int y = 0; y < shown.height(); ++y)
    for (int x = 0; x < shown.width(); ++x) grey += (shown.pixel(x, y) & 0xFFFFFF) == 0x808080;
  EXPECT_GT(grey, 100);
  Shot("CdBrowse_TreeBar");
}

TEST_F(TreeBarTest, FourPatientsSelectTheRootAndANamelessPatientIsShownByItsId) {
  const std::string cd = tmp.File("CD");
  const std::string p = "1.2.826.0.1.3680043.9.7002";
  ASSERT_TRUE(cdtest::MakeMedium(cd, {F("CT_small.dcm", "A/IM1", "Alpha^Ann", p + ".1", p + ".1.1", p + ".1.1.1", "CT", "1"),
                                      F("CT_small.dcm", "B/IM1", "Beta^Bob", p + ".2", p + ".2.1", p + ".2.1.1", "CT", "1"),
                                      F("MR_small.dcm", "C/IM1", "Gamma^Cy", p + ".3", p + ".3.1", p + ".3.1.1", "MR", "1"),
                                      [&] {
                                        // Anonymised: no name, an ID only (a DICOMDIR requires the ID).
                                        cdtest::File f = F("MR_small.dcm", "D/IM1", "", p + ".4", p + ".4.1", p + ".4.1.1", "MR", "1");
                                        f.patientId = "ANON-D";
                                        return f;
                                      }()}));
  ASSERT_TRUE(bar->AddDicomDir(cd)) << bar->LastError();
  bar->FillDicomDirRoot(*bar->Roots()[0], 0);
  HTREEITEM root = bar->Roots()[0]->item;
  const auto patients = Children(root);
  ASSERT_EQ(patients.size(), 4u) << "every patient record has its item";
  EXPECT_EQ(Text(patients[0]), "Ann Alpha");
  EXPECT_EQ(Text(patients[3]), "ANON-D") << "no name: the patient ID";
  EXPECT_EQ(Children(patients[3]).size(), 1u) << "its study";
  EXPECT_EQ(tree().GetSelectedItem(), root);
}

// An anonymised CD (empty patient names) with its files in an IMAGES sub-folder: each
// patient shows by its ID with its study and series, and a double click on a series opens
// it with its images.
TEST_F(TreeBarTest, AnAnonymisedCdShowsItsPatientsByIdAndOpensTheirSeries) {
  const std::string cd = tmp.File("CD");
  const std::string p = "1.2.826.0.1.3680043.9.7009";
  auto anonymous = [&](const char* sample, const char* rel, const std::string& id, const std::string& study,
                       const std::string& series, const std::string& sop, const char* modality, const char* number) {
    cdtest::File f = F(sample, rel, "", study, series, sop, modality, number);
    f.patientId = id;
    return f;
  };
  ASSERT_TRUE(cdtest::MakeMedium(
      cd, {anonymous("CT_small.dcm", "IMAGES/IM00001", "ANON0001", p + ".1", p + ".1.1", p + ".1.1.1", "CT", "1"),
           anonymous("CT_small.dcm", "IMAGES/IM00002", "ANON0001", p + ".1", p + ".1.1", p + ".1.1.2", "CT", "2"),
           anonymous("MR_small.dcm", "IMAGES/IM00003", "ANON0002", p + ".2", p + ".2.1", p + ".2.1.1", "MR", "1")}));
  ASSERT_EQ(bar->LoadFolder(cd), 1) << bar->LastError();
  const auto patients = Children(bar->Roots()[0]->item);
  ASSERT_EQ(patients.size(), 2u);
  EXPECT_EQ(Text(patients[0]), "ANON0001");
  EXPECT_EQ(Text(patients[1]), "ANON0002");
  const auto studies = Children(patients[1]);
  ASSERT_EQ(studies.size(), 1u);
  tree().Expand(patients[1], TVE_EXPAND);
  tree().Expand(studies[0], TVE_EXPAND);
  kxtest::PumpMessages();
  const auto series = Children(studies[0]);
  ASSERT_EQ(series.size(), 1u);
  EXPECT_EQ(Text(series[0]).substr(0, 4), "[MR]");
  Shot("cdbrowse_tree_anonymised_cd");
  tree().SelectItem(series[0]);
  DoubleClickItem(series[0]);
  ASSERT_EQ(doc.studies.size(), 1u) << "the second patient's study opens";
  EXPECT_EQ(doc.studies[0].instanceUID, p + ".2");
  EXPECT_EQ(doc.studies[0].patientName, "") << "the record's own (empty) name goes with the study";
  ASSERT_EQ(doc.studies[0].series.size(), 1u);
  ASSERT_EQ(doc.studies[0].series[0].images.size(), 1u);
  EXPECT_EQ(doc.studies[0].series[0].images[0].path, cd + "/IMAGES/IM00003");
  ASSERT_EQ(doc.displays.size(), 1u);
  EXPECT_EQ(doc.displays[0].series, 0);
}

TEST_F(TreeBarTest, MergedModalityGathersTheSeriesOfAStudyInOneItem) {
  const std::string cd = tmp.File("CD");
  const std::string p = "1.2.826.0.1.3680043.9.7003";
  doc.merged = {"CR"};
  ASSERT_TRUE(cdtest::MakeMedium(cd, {F("CT_small.dcm", "P/IM1", "Ray^Xavier", p + ".1", p + ".1.1", p + ".1.1.1", "CR", "1"),
                                      F("CT_small.dcm", "P/IM2", "Ray^Xavier", p + ".1", p + ".1.2", p + ".1.2.1", "CR", "1"),
                                      F("CT_small.dcm", "P/IM3", "Ray^Xavier", p + ".1", p + ".1.2", p + ".1.2.2", "CR", "2")}));
  ASSERT_EQ(bar->LoadFolder(cd), 1);
  const auto studies = Children(Children(bar->Roots()[0]->item)[0]);
  const auto series = Children(studies[0]);
  ASSERT_EQ(series.size(), 1u);
  EXPECT_EQ(Text(series[0]), "[CR] (3 Im)");
  EXPECT_EQ(Children(series[0]).size(), 3u);
}

TEST_F(TreeBarTest, LoadingAFolderTwiceKeepsOneRootAndSubfoldersAreLoadedToo) {
  const std::string top = tmp.File("DRIVE");
  ASSERT_TRUE(cdtest::MakeMedium(top, OnePatient()));
  ASSERT_TRUE(cdtest::MakeMedium(top + "/DISC2", OnePatient("1.2.826.0.1.3680043.9.7004")));
  std::filesystem::create_directories(top + "/EMPTY");
  EXPECT_EQ(bar->LoadFolder(top), 2) << "the folder and its subfolder with a DICOMDIR";
  EXPECT_EQ(bar->LoadFolder(top + "/"), 2);
  ASSERT_EQ(bar->Roots().size(), 2u);
  EXPECT_EQ(Children(TVI_ROOT).size(), 2u) << "the replaced roots' items are gone";
  EXPECT_EQ(bar->Roots()[0]->folder, top + "/");
  EXPECT_EQ(bar->Roots()[1]->folder, top + "/DISC2/");
}

TEST_F(TreeBarTest, DamagedOrMissingDicomDirIsNotShownAndGivesImagebanksError) {
  const std::string cd = tmp.File("CD");
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient()));
  ASSERT_EQ(bar->LoadFolder(cd), 1);
  // Truncate a second copy: the loaded root stays as it was.
  const std::string bad = tmp.File("BAD");
  std::filesystem::create_directories(bad);
  const std::string bytes = kxtest::TempDir::Read(cd + "/DICOMDIR");
  tmp.Write("BAD/DICOMDIR", bytes.substr(0, bytes.size() / 2));
  EXPECT_FALSE(bar->AddDicomDir(bad));
  EXPECT_FALSE(bar->LastError().empty());
  EXPECT_EQ(bar->LoadFolder(tmp.File("NONE")), 0);
  EXPECT_FALSE(bar->LastError().empty());
  EXPECT_EQ(bar->Roots().size(), 1u);
  EXPECT_EQ(Children(TVI_ROOT).size(), 1u);
}

// A damaged DICOMDIR is not refused without a word: the tree says which medium or folder
// could not be read and why, in a root line that opens nothing; a folder without a
// DICOMDIR says nothing, and the line goes once the folder reads again.
TEST_F(TreeBarTest, ADamagedDicomDirGetsARootLineNamingTheMediumAndWhy) {
  const std::string cd = tmp.File("CD");
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient()));
  const std::string bytes = kxtest::TempDir::Read(cd + "/DICOMDIR");
  std::filesystem::create_directories(tmp.File("BAD"));
  std::filesystem::create_directories(tmp.File("EMPTY"));
  const struct {
    const char* what;
    std::string content;
  } damages[] = {{"cut in half", bytes.substr(0, bytes.size() / 2)},
                 {"empty", ""},
                 {"no DICOM file at all", std::string(600, 'x')}};
  for (const auto& damage : damages) {
    SCOPED_TRACE(damage.what);
    tmp.Write("BAD/DICOMDIR", damage.content);
    EXPECT_EQ(bar->LoadFolder(tmp.File("BAD")), 0);
    const std::string why = bar->LastError();
    EXPECT_FALSE(why.empty());
    EXPECT_EQ(bar->LoadFolder(tmp.File("EMPTY")), 0) << "no DICOMDIR: no line";
    const std::vector<HTREEITEM> roots = Children(TVI_ROOT);
    ASSERT_EQ(roots.size(), 1u) << "one line for the folder, loaded again or not";
    EXPECT_EQ(Text(roots[0]), tmp.File("BAD") + "/: the DICOMDIR could not be read: " + why);
    EXPECT_TRUE(bar->Roots().empty());
    // The line opens nothing.
    tree().SelectItem(roots[0]);
    bar->OpenSelection();
    EXPECT_TRUE(doc.displays.empty());
  }
  kxtest::PumpMessages();
  Shot("treebar-damaged-dicomdir");
  // Mended, the folder reads and its line goes.
  tmp.Write("BAD/DICOMDIR", bytes);
  std::filesystem::copy(cd + "/P1", tmp.File("BAD/P1"), std::filesystem::copy_options::recursive);
  ASSERT_EQ(bar->LoadFolder(tmp.File("BAD")), 1) << bar->LastError();
  ASSERT_EQ(Children(TVI_ROOT).size(), 1u);
  EXPECT_EQ(Text(Children(TVI_ROOT)[0]), tmp.File("BAD") + "/");

  // The drives of a refresh: the damaged medium's line beside the one that reads.
  tmp.Write("EMPTY/DICOMDIR", bytes.substr(0, 100));
  const std::string good = cd + "/", damaged = tmp.File("EMPTY") + "/";
  bar->m_driveScan = [good, damaged] {
    return std::vector<cdbrowse::CdDrive>{{'D', good}, {'E', damaged}};
  };
  bar->RefreshTree();
  const std::vector<HTREEITEM> roots = Children(TVI_ROOT);
  ASSERT_EQ(roots.size(), 2u);
  EXPECT_EQ(Text(roots[0]), good);
  EXPECT_EQ(Text(roots[1]).rfind(damaged + ": the DICOMDIR could not be read: ", 0), 0u) << Text(roots[1]);
  kxtest::PumpMessages();
  Shot("treebar-damaged-medium-refresh");
}

TEST_F(TreeBarTest, DoubleClickOnASeriesOpensItsStudyOnceWithTheSeriesSelected) {
  const std::string cd = tmp.File("CD");
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient()));
  ASSERT_EQ(bar->LoadFolder(cd), 1);
  HTREEITEM patient = Children(bar->Roots()[0]->item)[0];
  HTREEITEM study = Children(patient)[0];
  tree().Expand(patient, TVE_EXPAND);
  tree().Expand(study, TVE_EXPAND);
  kxtest::PumpMessages();
  HTREEITEM mr = Children(study)[1];
  tree().SelectItem(mr);
  DoubleClickItem(mr);
  ASSERT_EQ(doc.studies.size(), 1u);
  const CdStudy& s = doc.studies[0];
  EXPECT_EQ(s.instanceUID, "1.2.826.0.1.3680043.9.7001.1");
  EXPECT_EQ(s.date, "15/03/2024");
  EXPECT_EQ(s.patientName, "John Doe");
  EXPECT_EQ(s.selectedSeries, 1);
  ASSERT_EQ(s.series.size(), 2u);
  EXPECT_EQ(s.series[0].modality, "CT");
  ASSERT_EQ(s.series[0].images.size(), 2u);
  EXPECT_EQ(s.series[0].images[1].path, cd + "/P1/IM0002");
  EXPECT_TRUE(std::filesystem::exists(s.series[0].images[1].path));
  EXPECT_EQ(s.series[1].instanceUID, "1.2.826.0.1.3680043.9.7001.1.2");
  ASSERT_EQ(doc.displays.size(), 1u);
  EXPECT_EQ(doc.displays[0].study, 0);
  EXPECT_EQ(doc.displays[0].series, 1);
  EXPECT_FALSE(doc.displays[0].whole);
  EXPECT_TRUE(doc.layouts.empty()) << "a chosen series keeps its own layout";
  EXPECT_EQ(doc.path, cd + "/");
  EXPECT_EQ(tree().GetItemData(patient), 0u) << "the patient item holds its first study's index";
  // The study is already open: a double click on the study displays it without adding it again.
  tree().SelectItem(study);
  DoubleClickItem(study);
  EXPECT_EQ(doc.studies.size(), 1u);
  ASSERT_EQ(doc.displays.size(), 2u);
  EXPECT_TRUE(doc.displays[1].studyOnly);
  EXPECT_EQ(doc.layouts, std::vector<int>{0});
}

// A CD mounted without its Joliet or Rock Ridge names shows the ISO 9660 names in lower
// case (Linux's default mapping) or as written with their version (no mapping), while the
// DICOMDIR names them in capitals: the tree is filled and the images' paths are the files
// on the medium, the key object's images included.
TEST_F(TreeBarTest, AMediumOfLowerCaseOrVersionedNamesOpensItsFiles) {
  const struct {
    const char* what;
    std::function<std::string(const std::string&, bool)> rename;  // (name, is a folder)
    const char* image;                                              // IM0002 on the medium
  } cases[] = {
      {"lower case",
       [](const std::string& n, bool) {
         std::string out = n;
         for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
         return out;
       },
       "/p1/im0002"},
      {"versioned", [](const std::string& n, bool folder) { return folder ? n : n + ".;1"; }, "/P1/IM0002.;1"},
  };
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string p = "1.2.826.0.1.3680043.9.701" + std::to_string(++n);  // a study of its own
    const std::string cd = tmp.File(std::string("CD-") + c.what);
    std::filesystem::create_directories(cd);
    ASSERT_TRUE(cdtest::MakeKeyObject(cd, "P1/KO0001", "Doe^John", p + ".1", p + ".1.9", p + ".1.9.1", p + ".1.1.2"));
    ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient(p), {"P1/KO0001"}));
    // Deepest entries first, so that a folder is renamed after what it holds.
    std::vector<std::filesystem::path> entries;
    for (const auto& e : std::filesystem::recursive_directory_iterator(cd)) entries.push_back(e.path());
    std::sort(entries.rbegin(), entries.rend());
    for (const auto& e : entries)
      std::filesystem::rename(e, e.parent_path() / c.rename(e.filename().string(), std::filesystem::is_directory(e)));
    ASSERT_EQ(bar->LoadFolder(cd), 1) << bar->LastError();
    const auto keys = bar->KeyImageUids();  // of every medium loaded
    EXPECT_NE(std::find(keys.begin(), keys.end(), p + ".1.1.2"), keys.end()) << "the key object was not read";
    const HTREEITEM patient = Children(bar->Roots().back()->item)[0];
    tree().SelectItem(Children(patient)[0]);
    const size_t before = doc.studies.size();
    bar->OpenSelection();
    ASSERT_EQ(doc.studies.size(), before + 1);
    const auto& series = doc.studies.back().series;
    ASSERT_EQ(series.size(), 3u);
    ASSERT_EQ(series[1].images.size(), 2u);
    EXPECT_EQ(series[1].images[1].path, cd + c.image);
    for (const auto& s : series)
      for (const auto& image : s.images) EXPECT_TRUE(std::filesystem::is_regular_file(image.path)) << image.path;
  }
}

TEST_F(TreeBarTest, ARefusedStudyIsNotDisplayed) {
  const std::string cd = tmp.File("CD");
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient()));
  ASSERT_EQ(bar->LoadFolder(cd), 1);
  doc.refuse = true;
  tree().SelectItem(bar->Roots()[0]->item);
  bar->OpenSelection();
  EXPECT_TRUE(doc.displays.empty());
}

TEST_F(TreeBarTest, RefreshReadsTheDrivesAndTheExportButtonStaysDisabled) {
  static std::string drive;
  drive = tmp.File("CDROM");
  ASSERT_TRUE(cdtest::MakeMedium(drive, OnePatient()));
  bar->m_driveScan = [] {
    return std::vector<cdbrowse::CdDrive>{{'Q', drive + "/"}, {'R', "/nonexistent-drive/"}};
  };
  ASSERT_TRUE(bar->LoadFolder(drive));
  // The "Refresh tree" button through a click.
  HWND refresh = GetDlgItem(bar->m_hWnd, cdbrowse::kCmdRefreshTree);
  ASSERT_NE(refresh, nullptr);
  kxtest::Click(refresh, POINT{10, 10});
  ASSERT_EQ(bar->Roots().size(), 1u);
  EXPECT_EQ(Image(bar->Roots()[0]->item), 0) << "found by the drive scan";
  EXPECT_EQ(doc.refreshes, 1);
  EXPECT_TRUE(bar->IsFilled());
  EXPECT_FALSE(bar->Button(2).o_IsEnabled());
  // A click on the disabled export button issues nothing: the tree stays as it is.
  doc.refreshes = 0;
  kxtest::Click(GetDlgItem(bar->m_hWnd, cdbrowse::kCmdExportFromCd), POINT{10, 10});
  EXPECT_EQ(doc.refreshes, 0);
  EXPECT_EQ(bar->Roots()[0]->drive, 'Q');
}

struct FakeDrive : KxVolumeDevice {
  std::vector<std::string> calls;
  int Open(const std::string& device, bool, int& token) override {
    calls.push_back("open " + device);
    token = 1;
    return 0;
  }
  void Close(int) override {}
  int Lock(int) override { return 0; }
  int Unlock(int) override { return 0; }
  int Dismount(int) override { return 0; }
  int PreventRemoval(int, bool) override { return 0; }
  int Eject(int) override {
    calls.push_back("eject");
    return 0;
  }
  int CloseTray(int) override { return 0; }
};

TEST(CdDrives, MountedCdDrivesInLetterOrder) {
  KxSetDrive('Q', DRIVE_CDROM, "/dev/kx-fake-cd1");
  KxSetDrive('P', DRIVE_CDROM, "/dev/kx-fake-cd0");
  KxSetDrive('S', DRIVE_FIXED, "/dev/kx-fake-disk");
  KxSetDrive('T', DRIVE_CDROM, "/dev/kx-fake-empty");
  const auto drives = cdbrowse::CdDriveFolders(
      "/dev/kx-fake-disk /data ext4 rw 0 0\n"
      "/dev/kx-fake-cd1 /media/My\\040Disc iso9660 ro 0 0\n"
      "/dev/kx-fake-cd0 /media/cd0 udf ro 0 0\n");
  KxResetDrives();
  std::vector<std::pair<char, std::string>> got;
  for (const auto& d : drives)
    if (d.letter == 'P' || d.letter == 'Q' || d.letter == 'S' || d.letter == 'T') got.emplace_back(d.letter, d.folder);
  EXPECT_EQ(got, (std::vector<std::pair<char, std::string>>{{'P', "/media/cd0/"}, {'Q', "/media/My Disc/"}}));
}

TEST_F(TreeBarTest, EjectButtonEjectsTheSelectedRootsDriveAndRefreshes) {
  static std::string drive;
  drive = tmp.File("CDROM");
  ASSERT_TRUE(cdtest::MakeMedium(drive, OnePatient()));
  bool mounted = true;
  static bool* isMounted = nullptr;
  isMounted = &mounted;
  bar->m_driveScan = [] {
    return *isMounted ? std::vector<cdbrowse::CdDrive>{{'Q', drive + "/"}} : std::vector<cdbrowse::CdDrive>{};
  };
  auto fake = std::make_shared<FakeDrive>();
  KxSetVolumeDevice(fake);
  KxSetDrive('Q', DRIVE_CDROM, "/dev/kx-fake-cd");
  bar->RefreshTree();
  ASSERT_EQ(bar->Roots().size(), 1u);
  tree().SelectItem(bar->Roots()[0]->item);
  mounted = false;  // the tray opens: the medium is gone for the refresh
  kxtest::Click(GetDlgItem(bar->m_hWnd, cdbrowse::kCmdEjectCd), POINT{10, 10});
  KxResetDrives();
  KxSetVolumeDevice(nullptr);
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"open /dev/kx-fake-cd", "eject"}));
  EXPECT_TRUE(bar->Roots().empty()) << "refreshed after the eject";
}

// Eject on the root line of a medium whose DICOMDIR was refused does what it does on a
// medium's root: the drive's medium is ejected and, the tray open, the line goes. The
// line of a chosen folder has no drive: nothing is ejected and the refresh drops it.
TEST_F(TreeBarTest, EjectOnADamagedMediumsLineEjectsItsDriveAndTheLineGoes) {
  const std::string cd = tmp.File("CD");
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient()));
  static std::string drive;
  drive = tmp.File("DAMAGED");
  std::filesystem::create_directories(drive);
  tmp.Write("DAMAGED/DICOMDIR", kxtest::TempDir::Read(cd + "/DICOMDIR").substr(0, 100));
  bool mounted = true;
  static bool* isMounted = nullptr;
  isMounted = &mounted;
  bar->m_driveScan = [] {
    return *isMounted ? std::vector<cdbrowse::CdDrive>{{'Q', drive + "/"}} : std::vector<cdbrowse::CdDrive>{};
  };
  auto fake = std::make_shared<FakeDrive>();
  KxSetVolumeDevice(fake);
  KxSetDrive('Q', DRIVE_CDROM, "/dev/kx-fake-cd");
  struct Restore {
    ~Restore() {
      KxResetDrives();
      KxSetVolumeDevice(nullptr);
    }
  } restore;
  bar->RefreshTree();
  std::vector<HTREEITEM> roots = Children(TVI_ROOT);
  ASSERT_EQ(roots.size(), 1u);
  EXPECT_EQ(Text(roots[0]).rfind(drive + "/: the DICOMDIR could not be read: ", 0), 0u) << Text(roots[0]);
  tree().SelectItem(roots[0]);
  mounted = false;  // the tray opens: the medium is gone for the refresh
  kxtest::Click(GetDlgItem(bar->m_hWnd, cdbrowse::kCmdEjectCd), POINT{10, 10});
  EXPECT_EQ(fake->calls, (std::vector<std::string>{"open /dev/kx-fake-cd", "eject"}));
  EXPECT_TRUE(Children(TVI_ROOT).empty()) << "the line goes with the medium";

  // The same damage in a chosen folder: no drive to eject, the refresh drops the line.
  fake->calls.clear();
  mounted = false;
  bar->LoadFolder(drive);
  roots = Children(TVI_ROOT);
  ASSERT_EQ(roots.size(), 1u);
  tree().SelectItem(roots[0]);
  kxtest::Click(GetDlgItem(bar->m_hWnd, cdbrowse::kCmdEjectCd), POINT{10, 10});
  EXPECT_TRUE(fake->calls.empty());
  EXPECT_TRUE(Children(TVI_ROOT).empty());
}

}  // namespace

namespace {

TEST_F(TreeBarTest, LoadButtonLoadsTheChosenFolderAndTheBarDocksAtItsWidth) {
  const std::string cd = tmp.File("CD");
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient()));
  bar->m_chooseFolder = [cd] { return cd; };
  kxtest::Click(GetDlgItem(bar->m_hWnd, cdbrowse::kCmdLoadDicomDir), POINT{10, 10});
  ASSERT_EQ(bar->Roots().size(), 1u);
  EXPECT_EQ(Image(bar->Roots()[0]->item), 5);
  // Docked at the left: 280 wide, as high as the side; 480 with the large font.
  const CSize docked = bar->CalcDynamicLayout(-1, LM_STRETCH | LM_VERTDOCK);
  EXPECT_EQ(docked.cx, 280);
  EXPECT_EQ(docked.cy, 32767);
  CTreeCtrlBar large(&doc);
  const RECT r{0, 0, 200, 200};
  ASSERT_TRUE(large.Create(&frame, r, true));
  EXPECT_EQ(large.CalcDynamicLayout(-1, LM_STRETCH | LM_VERTDOCK).cx, 480);
  EXPECT_EQ(large.Tree().SendMessage(TVM_GETITEMHEIGHT), 40);
  EXPECT_EQ(bar->Tree().SendMessage(TVM_GETITEMHEIGHT), 20);
  // Nine icons, 16 × 16 (32 × 32 large).
  int cx = 0, cy = 0;
  ASSERT_NE(bar->ImageList(), nullptr);
  EXPECT_EQ(ImageList_GetImageCount(bar->ImageList()), 9);
  ImageList_GetIconSize(bar->ImageList(), &cx, &cy);
  EXPECT_EQ(cx, 16);
  ImageList_GetIconSize(large.ImageList(), &cx, &cy);
  EXPECT_EQ(cy, 32);
  // Each button has its tooltip, left to right.
  const std::wstring tips[4] = {L"Load DICOMDIR", L"Refresh tree", L"Export images from CD", L"Eject CD"};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(bar->Button(i).o_GetTooltipText(), tips[i]) << i;
  // The update handler enables every button but "Export images from CD".
  bar->OnUpdateCmdUI(nullptr, FALSE);
  for (int i : {0, 1, 3}) EXPECT_TRUE(bar->Button(i).o_IsEnabled()) << i;
  EXPECT_FALSE(bar->Button(2).o_IsEnabled());
  // Hiding and showing only act on a change of state.
  EXPECT_TRUE(bar->IsShown());
  bar->Show(false);
  EXPECT_FALSE(IsWindowVisible(bar->m_hWnd));
  bar->Show(true);
  EXPECT_TRUE(IsWindowVisible(bar->m_hWnd));
}

}  // namespace

namespace {

TEST_F(TreeBarTest, ServerStudiesFormTheServerRootAndOpenThroughTheDocument) {
  cdbrowse::CdServerStudy ct{"Martin^Paul", "2024-03-15 10:11:12", "CT Abdomen",
                             {{"CT", "Portal", 120, true, false, false}, {"CT", "Scout", 2, false, true, false}}};
  cdbrowse::CdServerStudy mr{"Martin^Paul", "2024-04-01", "MR Knee", {{"MR", "Sag T1", 0, false, false, true}}};
  doc.server = {ct, mr};
  bar->m_driveScan = [] { return std::vector<cdbrowse::CdDrive>{}; };
  bar->RefreshTree();
  ASSERT_EQ(bar->Roots().size(), 1u);
  EXPECT_EQ(bar->Roots()[0]->kind, 2);
  HTREEITEM root = bar->Roots()[0]->item;
  EXPECT_EQ(Text(root), "KOLT4 SERVER");
  EXPECT_EQ(Image(root), 6);
  const auto patients = Children(root);
  ASSERT_EQ(patients.size(), 1u);
  EXPECT_EQ(Text(patients[0]), "Martin^Paul");
  const auto studies = Children(patients[0]);
  ASSERT_EQ(studies.size(), 2u);
  EXPECT_EQ(Text(studies[0]), "2024-03-15 CT Abdomen");
  const auto ctSeries = Children(studies[0]);
  ASSERT_EQ(ctSeries.size(), 2u);
  EXPECT_EQ(Text(ctSeries[0]), "[CT] 1: Portal (120 Im)");
  EXPECT_EQ(Image(ctSeries[0]), 3);
  EXPECT_EQ(Image(ctSeries[1]), 7) << "wavelet only";
  const auto mrSeries = Children(studies[1]);
  EXPECT_EQ(Text(mrSeries[0]), "[MR] 1: [JPEG] Sag T1 (0 Im)");
  EXPECT_EQ(Image(mrSeries[0]), 8);
  EXPECT_EQ(tree().GetItemData(mrSeries[0]), 2u) << "running numbers";
  EXPECT_EQ(tree().GetSelectedItem(), ctSeries[0]);
  // The second CT series opens by a double click.
  tree().Expand(patients[0], TVE_EXPAND);
  tree().Expand(studies[0], TVE_EXPAND);
  tree().Expand(studies[1], TVE_EXPAND);
  kxtest::PumpMessages();
  tree().SelectItem(ctSeries[1]);
  DoubleClickItem(ctSeries[1]);
  ASSERT_EQ(doc.displays.size(), 1u);
  EXPECT_EQ(doc.displays[0].study, 0);
  EXPECT_EQ(doc.displays[0].series, 1);
  // A series without images only says so.
  std::vector<std::string> boxes;
  auto previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    boxes.emplace_back(text);
    return IDOK;
  });
  tree().SelectItem(mrSeries[0]);
  bar->OpenSelection();
  KxSetMessageBoxHandler(previous);
  EXPECT_EQ(boxes, std::vector<std::string>{"No DICOM image in this series"});
  EXPECT_EQ(doc.displays.size(), 1u);
  // The root opens the whole document.
  tree().SelectItem(root);
  bar->OpenSelection();
  ASSERT_EQ(doc.displays.size(), 2u);
  EXPECT_EQ(doc.displays[1].study, -1);
  EXPECT_TRUE(doc.displays[1].whole);
}

}  // namespace

namespace {

TEST_F(TreeBarTest, KeyImagesOfAKeyObjectDocumentGetTheirOwnItemAndOpenAsTheKeyObjectSeries) {
  const std::string cd = tmp.File("CD");
  const std::string p = "1.2.826.0.1.3680043.9.7001";
  std::filesystem::create_directories(cd);
  ASSERT_TRUE(cdtest::MakeKeyObject(cd, "P1/KO0001", "Doe^John", p + ".1", p + ".1.9", p + ".1.9.1", p + ".1.1.2"));
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient(), {"P1/KO0001"}));
  ASSERT_EQ(bar->LoadFolder(cd), 1) << bar->LastError();
  EXPECT_EQ(bar->KeyImageUids(), std::vector<std::string>{p + ".1.1.2"});
  HTREEITEM patient = Children(bar->Roots()[0]->item)[0];
  HTREEITEM study = Children(patient)[0];
  const auto series = Children(study);
  ASSERT_EQ(series.size(), 3u);
  EXPECT_EQ(Text(series[0]), "KEY IMAGES");
  EXPECT_EQ(Text(series[1]), "[CT] 1:  (2 Im)");
  const auto keys = Children(series[0]);
  ASSERT_EQ(keys.size(), 1u);
  EXPECT_EQ(Text(keys[0]), "[2] IM0002");
  // Opening the study: the key images form the key-object series, flagged as such.
  tree().SelectItem(study);
  bar->OpenSelection();
  ASSERT_EQ(doc.studies.size(), 1u);
  const auto& s = doc.studies[0].series;
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(s[0].modality, "KO");
  ASSERT_EQ(s[0].images.size(), 1u);
  EXPECT_TRUE(s[0].images[0].keyObject);
  EXPECT_EQ(s[0].images[0].path, cd + "/P1/IM0002");
  EXPECT_FALSE(s[1].images[0].keyObject);
}

}  // namespace

namespace {

// The four buttons under the tree are picture buttons: each shows its own picture of artpack
// on the menu colour, faded when disabled; the tree and the bar take the application colours.
TEST_F(TreeBarTest, ButtonsShowTheirPicturesAndTheBarTakesTheApplicationColours) {
  ASSERT_TRUE(XML::CGXML::initXmlAPI());
  kxtest::ViewerImages images;  // the image module and the shared button backgrounds
  // A bar made once the images are known, as the program makes it after its toolbar.
  bar.reset();
  bar = std::make_unique<CTreeCtrlBar>(&doc);
  const RECT area{0, 0, 400, 500};
  ASSERT_TRUE(bar->Create(&frame, area));
  bar->Show(true);
  kxtest::PumpMessages();
  for (int i = 0; i < 4; ++i) {
    ZRMFC_ButtonRcManager* pictures = bar->Button(i).o_GetbuttonRcManager();
    EXPECT_EQ(pictures->GetIDRcNorm(ZRMFC_IMAGE_SMALL), 12475 + 2 * i);
    EXPECT_EQ(pictures->GetIDRcNorm(ZRMFC_IMAGE_BIG), 12476 + 2 * i);
    for (ZRMFC_eTypeImage type : {ZRMFC_IMAGE_SMALL, ZRMFC_IMAGE_BIG}) {
      TI_Raster* picture = pictures->o_GetRasterNorm(type);
      ASSERT_NE(picture, nullptr) << i;
      EXPECT_EQ(picture->width, type == ZRMFC_IMAGE_BIG ? 128 : 42);
    }
  }
  // The application colours of the menu, set to values no system colour has.
  const int menu = FWK::GAppColor::Add("cMenu"), menuText = FWK::GAppColor::Add("cMenuText");
  const COLORREF oldMenu = FWK::GAppColor::Get(menu), oldText = FWK::GAppColor::Get(menuText);
  FWK::GAppColor::Set(menu, RGB(20, 60, 40));
  FWK::GAppColor::Set(menuText, RGB(250, 230, 120));
  const std::string cd = tmp.File("CD");
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient()));
  ASSERT_EQ(bar->LoadFolder(cd), 1);
  ::RedrawWindow(frame.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kxtest::PumpMessages();
  EXPECT_EQ(static_cast<COLORREF>(tree().SendMessage(TVM_GETBKCOLOR)), RGB(20, 60, 40));
  EXPECT_EQ(static_cast<COLORREF>(tree().SendMessage(TVM_GETTEXTCOLOR)), RGB(250, 230, 120));
  EXPECT_EQ(static_cast<COLORREF>(tree().SendMessage(TVM_GETLINECOLOR)), RGB(250, 230, 120));
  const QImage shot = kxtest::WindowImage(bar->m_hWnd);
  ASSERT_FALSE(shot.isNull());
  // The bar's own background between the tree and the buttons.
  RECT client{};
  ::GetClientRect(bar->m_hWnd, &client);
  EXPECT_EQ(shot.pixelColor(2, client.bottom - 2).rgb() & 0xFFFFFF, 0x143C28u);
  // Each button's face: its picture over the background (not one flat colour), and the
  // disabled export button fainter than the enabled refresh button next to it.
  auto faceStats = [&](int i, double& spread) {
    RECT r{};
    ::GetWindowRect(bar->Button(i).m_hWnd, &r);
    POINT origin{r.left, r.top};
    ::ScreenToClient(bar->m_hWnd, &origin);
    double sum = 0, sum2 = 0;
    int n = 0;
    for (int y = origin.y + 4; y < origin.y + 39; ++y)
      for (int x = origin.x + 4; x < origin.x + 39; ++x) {
        const QColor c = shot.pixelColor(x, y);
        const double v = (c.red() + c.green() + c.blue()) / 3.0;
        sum += v;
        sum2 += v * v;
        ++n;
      }
    const double mean = sum / n;
    spread = std::sqrt(std::max(0.0, sum2 / n - mean * mean));
    return mean;
  };
  double spread[4];
  for (int i = 0; i < 4; ++i) faceStats(i, spread[i]);
  for (int i = 0; i < 4; ++i) EXPECT_GT(spread[i], 8.0) << "button " << i << " shows a picture";
  EXPECT_LT(spread[2], spread[1]) << "the disabled export button is faded";
  // Hovering the refresh button paints its focused state: the face changes.
  const QImage before = kxtest::WindowImage(bar->Button(1).m_hWnd);
  kxtest::MouseMove(bar->Button(1).m_hWnd, POINT{20, 20});
  kxtest::PumpMessages();
  EXPECT_TRUE(bar->Button(1).o_IsHovered());
  EXPECT_NE(kxtest::WindowImage(bar->Button(1).m_hWnd), before);
  Shot("cdbrowse_tree_bar_buttons");
  FWK::GAppColor::Set(menu, oldMenu);
  FWK::GAppColor::Set(menuText, oldText);
}

// With the French catalogue the tooltips of the buttons and the tree's own texts are French.
TEST(TreeBarLanguage, FrenchCatalogueGivesFrenchButtonTooltips) {
  CInternationalization language;
  language.SetDictionariesFolder(KX_LANGUAGES_DIR);
  if (!language.SetLanguage("FR")) GTEST_SKIP() << "no French locale on this machine";
  // The menu colours of the shipped palette, as the program loads them.
  const char* names[] = {"cMenu", "cMenuText", "cHighlight", "cGrayText"};
  const COLORREF shipped[] = {RGB(45, 45, 45), RGB(200, 200, 200), RGB(220, 220, 220), RGB(128, 128, 128)};
  COLORREF saved[4];
  for (int i = 0; i < 4; ++i) {
    saved[i] = FWK::GAppColor::Get(FWK::GAppColor::Add(names[i]));
    FWK::GAppColor::Set(FWK::GAppColor::Add(names[i]), shipped[i]);
  }
  LPCSTR cls = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
  CWnd frame;
  ASSERT_TRUE(frame.CreateEx(0, cls, "Frame", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 30, 30, 420, 520, nullptr, nullptr));
  RecordingDocument doc;
  doc.server.push_back({});
  doc.server.back().patientName = "Doe^Jane";
  doc.server.back().dateText = "2024-03-01";
  doc.server.back().description = "Thorax";
  doc.server.back().series.push_back({"CT", "Axial", 3, true, false, false});
  {
    CTreeCtrlBar bar(&doc);
    const RECT r{0, 0, 400, 500};
    ASSERT_TRUE(bar.Create(&frame, r));
    const std::wstring tips[4] = {L"Charger un DICOMDIR", L"Rafra\u00eechir l'arborescence", L"Exporter les images du CD",
                                  L"\u00c9jecter le CD"};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(bar.Button(i).o_GetTooltipText(), tips[i]) << i;
    bar.RefreshTree();
    ASSERT_FALSE(bar.Roots().empty());
    EXPECT_EQ(std::string(static_cast<const char*>(bar.Tree().GetItemText(bar.Roots()[0]->item))), "SERVEUR KOLT4");
    // The series item in the French form: "[CT] 1 : Axial (3 Im)".
    HTREEITEM patient = bar.Tree().GetChildItem(bar.Roots()[0]->item);
    HTREEITEM study = patient ? bar.Tree().GetChildItem(patient) : nullptr;
    HTREEITEM series = study ? bar.Tree().GetChildItem(study) : nullptr;
    ASSERT_NE(series, nullptr);
    EXPECT_EQ(std::string(static_cast<const char*>(bar.Tree().GetItemText(series))), "[CT] 1 : Axial (3 Im)");
    bar.Show(true);
    kxtest::PumpMessages();
    kxtest::SaveWindowPng(frame.m_hWnd, KX_TEST_OUTPUT_DIR, "cdbrowse_tree_bar_french");
  }
  language.SetLanguage("EN");
  frame.DestroyWindow();
  for (int i = 0; i < 4; ++i) FWK::GAppColor::Set(FWK::GAppColor::Add(names[i]), saved[i]);
}

}  // namespace

namespace {

// "Load DICOMDIR" on a folder that holds none, nor do its subfolders: the user is told so,
// naming the folder, and the tree keeps what it showed. A folder that holds one says nothing.
TEST_F(TreeBarTest, LoadButtonOnAFolderWithoutADicomDirSaysSo) {
  const std::string empty = tmp.File("NO_CD");
  const std::string withImages = tmp.File("NO_CD_EITHER");
  std::filesystem::create_directories(empty + "/sub");
  std::filesystem::create_directories(withImages);
  std::ofstream(withImages + "/IM0001") << "not a DICOMDIR";
  const std::string cd = tmp.File("CD");
  ASSERT_TRUE(cdtest::MakeMedium(cd, OnePatient()));
  std::vector<std::string> boxes;
  auto previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    boxes.emplace_back(text);
    return IDOK;
  });
  for (const std::string& folder : {empty, withImages, cd}) {
    bar->m_chooseFolder = [folder] { return folder; };
    kxtest::Click(GetDlgItem(bar->m_hWnd, cdbrowse::kCmdLoadDicomDir), POINT{10, 10});
  }
  KxSetMessageBoxHandler(previous);
  EXPECT_EQ(boxes, (std::vector<std::string>{"The folder " + empty + " holds no DICOMDIR (nor do its subfolders).",
                                             "The folder " + withImages + " holds no DICOMDIR (nor do its subfolders)."}));
  ASSERT_EQ(bar->Roots().size(), 1u) << "only the medium was loaded";
  Shot("cdbrowse_tree_bar_no_dicomdir");
}

}  // namespace
