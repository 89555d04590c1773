// Studies read from study link files: series order and indexes, merged series, image
// counts, selection, updates, the main modality, the history and single DICOM files.
#include <testsupport/ViewerFixture.h>

#include <viewer/LinkProfile.h>

#include <corekit/nsModality.h>

namespace {

// WriteStudy replaces the file of the same name, so a test that needs two link files at once must
// name the second. Read sets the study number and the link-file flag before reading, then reads
// the study's own keys before its series. A failed read is reported, but the study is still
// returned.
class StudyTest : public ViewerTest {
 public:
  std::string WriteStudy(const std::string& text, const std::string& name = "study.lnk") {
    return m_files.Write(name, text);
  }
  // A study read the way the document reads one from a study link file.
  std::unique_ptr<CVARNExamen> Read(const std::string& path, int number = 0) {
    auto study = std::make_unique<CVARNExamen>();
    // The number counts from 0 and selects the section: 0 reads [STUDY0] and 1 reads [STUDY1].
    study->SetStudyNumber(number);
    study->SetLinkFileStudy(true);
    EXPECT_TRUE(study->ReadStudy(path));
    EXPECT_TRUE(study->ReadSeries(path));
    return study;
  }
};

// The common head of the link files ends inside [STUDY], so the text a test appends must open its
// own [STUDYn] section. Ind=4 is the first image to show and SN the server that the series records
// take over.
const char* kGeneral =
    "[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JOHN\nSN=images.example\nSSL=0\n\n[SERIE]\nCTI=1\nInd=4\n"
    "[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n";

// N counts the entries of the file from 0, while series indexes count only the series created.
// Entry 0 (PR) creates none, so N=1 names the CT entry, which has series index 0, and the
// selection is 0 rather than 1.
TEST_F(StudyTest, PresentationEntryTakesNoIndexAndTheSelectedNumberNamesTheCTSeries) {
  std::string path = WriteStudy(std::string(kGeneral) +
                                "[STUDY0]\nStudyInstanceUID=1.2.3\nNbSe=2\nSTUDY=55\nUPDATE=1\n"
                                "DE=03/04/2009 10:11:12\nDesc=Thorax\nDICTATION=http://d.example/x\nN=1\n"
                                "Mod0=PR\nN0=900\nNbIm0=1\n"
                                "Mod1=CT\nN1=3\nNbIm1=20\nDesc1=Chest\nDICOM1=1\nImageType1=ORIGINAL\\PRIMARY\n");
  auto study = Read(path);
  EXPECT_EQ(study->GetUserId(), 7);
  EXPECT_EQ(study->GetKey(), "K3y");
  EXPECT_EQ(study->GetPatientName(), "DOE^JOHN");
  EXPECT_EQ(study->GetStudyInstanceUID(), "1.2.3");
  EXPECT_EQ(study->GetLinkType(), 1);
  EXPECT_EQ(study->GetStudyCode(), 55);
  EXPECT_TRUE(study->GetUpdateFlag());
  EXPECT_EQ(study->GetDescription(), "Thorax");
  EXPECT_EQ(study->GetDictationURL(), "http://d.example/x");
  // Two entries were read but only one became a series, so this count and the two below it differ.
  EXPECT_EQ(study->GetSeriesCountRead(), 2);
  ASSERT_EQ(study->GetSeriesCount(), 1);
  ASSERT_EQ(study->GetSerieListCount(), 1);
  CVARNSerie* ct = study->GetSerie(0);
  ASSERT_NE(ct, nullptr);
  EXPECT_EQ(ct->GetModality(), nsModality::CT);
  EXPECT_EQ(ct->GetSeriesNumber(), 3);
  EXPECT_EQ(ct->GetImageCountExpected(), 20);
  EXPECT_EQ(ct->GetDescription(), "Chest");
  // The 4 comes from Ind in the [SERIE] section and goes to the selected series.
  EXPECT_EQ(ct->GetFirstImage(), 4);
  EXPECT_EQ(study->GetSelectedSeries(), 0);
  ASSERT_NE(ct->GetFirstRecord(), nullptr);
  EXPECT_TRUE(ct->GetFirstRecord()->selected);
  EXPECT_TRUE(ct->GetFirstRecord()->dicom);
  EXPECT_EQ(ct->GetFirstRecord()->server, "images.example");
  EXPECT_EQ(ct->GetImageType(), "ORIGINAL\\PRIMARY");
  EXPECT_EQ(study->GetSerie(-1), nullptr);
  EXPECT_EQ(study->GetSerie(2), nullptr);
  // The presentation-state series has no series class here: its entry is skipped.
  EXPECT_TRUE(study->GetPresentationSeries().empty());
  EXPECT_EQ(study->GetMainModality(false), nsModality::CT);
}

// NbImV2_n wins only when it holds a number other than 0. A value of 0 or an empty one falls back
// to NbIm_n's count of 12, and with neither key the count is 0, yet the series is still created.
TEST_F(StudyTest, ImageCountsPreferANonZeroSecondCount) {
  struct Case {
    const char* keys;
    int count;
  } cases[] = {
      {"NbImV2_0=0\nNbIm0=12\n", 12},
      {"NbImV2_0=\nNbIm0=12\n", 12},
      {"NbImV2_0=30\nNbIm0=12\n", 30},
      {"NbIm0=5\n", 5},
      {"", 0},
  };
  for (const Case& c : cases) {
    // Each case rewrites the same file, so the study has to be read from the new text and not from
    // what an earlier case left behind.
    std::string path = WriteStudy(std::string(kGeneral) + "[STUDY0]\nNbSe=1\nMod0=MR\nN0=1\n" + c.keys);
    auto study = Read(path);
    ASSERT_NE(study->GetSerie(0), nullptr) << c.keys;
    EXPECT_EQ(study->GetSerie(0)->GetImageCountExpected(), c.count) << c.keys;
  }
}

// Entries 0 and 2 are both XA and become one series with two records and 10 + 5 = 15 images. The
// CT entry between them stays a series of its own, which leaves two series out of three entries.
TEST_F(StudyTest, StudyModeMergesXASeriesAndShiftsTheFirstImage) {
  viewer::CViewerContext::Get().studyMode = true;
  std::string path = WriteStudy(std::string(kGeneral) +
                                "[STUDY0]\nNbSe=3\nN=2\nMod0=XA\nN0=1\nNbIm0=10\nWAVELET0=1\n"
                                "Mod1=CT\nN1=2\nNbIm1=3\nMod2=XA\nN2=5\nNbIm2=5\nWAVELET2=1\n");
  auto study = Read(path);
  ASSERT_EQ(study->GetSeriesCount(), 2);
  CVARNSerie* xa = study->GetSerie(0);
  ASSERT_NE(xa, nullptr);
  EXPECT_EQ(xa->GetModality(), nsModality::XA);
  EXPECT_EQ(xa->GetImageCountExpected(), 15);
  EXPECT_EQ(xa->GetRecordCount(), 2);
  // N=2 selects the second XA entry, whose images follow the 10 of the first. Its first image 4
  // therefore becomes 14 in the merged series.
  EXPECT_EQ(xa->GetFirstImage(), 4 + 10);
  EXPECT_EQ(study->GetSelectedSeries(), 0);
  // A merged series is found by the number of any of its records: 5 belongs to its second record.
  // Number and modality must both match, so 9 finds nothing.
  EXPECT_EQ(study->FindSerie(5, nsModality::XA), xa);
  EXPECT_EQ(study->FindSerie(2, nsModality::CT), study->GetSerie(1));
  EXPECT_EQ(study->FindSerie(9, nsModality::CT), nullptr);
  viewer::CViewerContext::Get().studyMode = false;
}

// The KO entry is both the first and the selected one, so the MR series can be the answer only
// when key objects are skipped.
TEST_F(StudyTest, MainModalitySkipsKeyObjectsWhenAsked) {
  std::string path = WriteStudy(std::string(kGeneral) +
                                "[STUDY0]\nNbSe=2\nN=0\nMod0=KO\nN0=1\nNbIm0=1\nMod1=MR\nN1=2\nNbIm1=4\n");
  auto study = Read(path);
  EXPECT_EQ(study->GetMainModality(false), nsModality::KO);
  EXPECT_EQ(study->GetMainModality(true), nsModality::MR);
  CVARNExamen empty;
  // Without any series the answer is OT, not an error value.
  EXPECT_EQ(empty.GetMainModality(true), nsModality::OT);
}

// SetConnectionInfo fills the record from the server's row. A UNC or Local row sets the source by
// itself, while for an HTTP row the SSL flag decides between HTTP and HTTPS. A server without a
// row also follows the flag, but gets threshold 0 instead of the 1000 that a row has by default.
TEST_F(StudyTest, ConnectionModesOfTheServerRowSetTheImageSource) {
  AddServer("unc.example", "UNC");
  // Only this row gets a download type and threshold of its own. The other rows show what
  // AddServer leaves in place.
  settings::Execute(
      "UPDATE RemoteServers SET UNCDownloadType = 'ImagesCompresseesSeuil', SeuilImagesNatives = 300 WHERE AdresseIP = "
      "'unc.example'");
  AddServer("local.example", "Local");
  AddServer("web.example", "HTTP/HTTPS", 2, "user", "secret", true);
  struct Case {
    const char* server;
    bool ssl;
    int source;
    const char* type;
    int threshold;
    bool auth;
  } cases[] = {
      {"unc.example", false, viewer::SOURCE_UNC, "ImagesCompresseesSeuil", 300, false},
      {"local.example", false, viewer::SOURCE_LOCAL, "ImagesNatives", 1000, false},
      {"web.example", false, viewer::SOURCE_HTTP, "", 1000, true},
      {"web.example", true, viewer::SOURCE_HTTPS, "", 1000, true},
      {"unknown.example", true, viewer::SOURCE_HTTPS, "", 0, false},
      {"unknown.example", false, viewer::SOURCE_HTTP, "", 0, false},
  };
  for (const Case& c : cases) {
    viewer::CViewerContext::Get().SetCurrentServer(c.server, c.ssl);
    CVARNDefaultSerie series(nsModality::CT);
    // A new record for each case, so that an empty type or a threshold of 0 cannot be hidden by
    // values from the case before.
    SDownloadSeriesInfos record;
    record.server = c.server;
    series.SetConnectionInfo(record);
    EXPECT_EQ(record.imageSource, c.source) << c.server << " " << c.ssl;
    EXPECT_EQ(series.GetImageSource(), c.source) << c.server;
    EXPECT_EQ(record.downloadType, c.type) << c.server;
    EXPECT_EQ(record.nativeThreshold, c.threshold) << c.server;
    EXPECT_EQ(record.serverAuthentication, c.auth) << c.server;
  }
  // The unknown server is handled without posting a message as well.
  EXPECT_TRUE(Messages().empty());
}

// The update compares the file with the series held. CT goes from 4 to 9 images, MR stays at 6 and
// yields no change, and US is new. The file's order decides where the new series goes, so US takes
// index 1 and MR moves to 2.
TEST_F(StudyTest, UpdateMergesMoreImagesAndNewSeriesOnlyFromAValidFile) {
  std::string first = WriteStudy(std::string(kGeneral) +
                                 "[STUDY0]\nNbSe=2\nN=1\nMod0=CT\nN0=1\nNbIm0=4\nDesc0=Head\n"
                                 "Mod1=MR\nN1=2\nNbIm1=6\nDesc1=Knee\n");
  auto study = Read(first);
  ASSERT_EQ(study->GetSeriesCount(), 2);
  // Each pair is a study number and a series index. The update changes the list in place, and the
  // third pair, of study 1, is there to show that other studies' views are left alone.
  std::vector<std::pair<int, int>> views = {{0, 0}, {0, 1}, {1, 1}};

  // Not "Valide", or no series count: nothing changes.
  for (const char* status : {"", "Invalide", "valide"}) {
    // An empty status writes no Status key at all. The lower-case "valide" shows that the value is
    // compared with regard to case.
    std::string text = std::string("[GENERAL]\nSN=images.example\n[ERREUR]\n") + (*status ? "Status=" : "") + status +
                       "\n[STUDY0]\nNbSe=3\nMod0=CT\nN0=1\nNbIm0=9\nMod1=MR\nN1=2\nNbIm1=6\nMod2=CT\nN2=8\nNbIm2=2\n";
    EXPECT_TRUE(study->UpdateFromLinkFile(WriteStudy(text, "bad.lnk"), views).empty()) << status;
  }
  // The refused files announced 9 images for this series, so a 4 proves that nothing was taken
  // from them.
  EXPECT_EQ(study->GetSerie(0)->GetImageCountExpected(), 4);
  EXPECT_EQ(study->GetUpdateState(), 0);

  std::string fresh = WriteStudy(
      "[GENERAL]\nSN=images.example\n[ERREUR]\nStatus=Valide\n"
      "[STUDY0]\nNbSe=3\nUPDATE=0\nMod0=CT\nN0=1\nNbIm0=9\nMod1=US\nN1=8\nNbIm1=2\nDesc1=Liver\nMod2=MR\nN2=2\nNbIm2=6\n",
      "fresh.lnk");
  auto changes = study->UpdateFromLinkFile(fresh, views);
  ASSERT_EQ(changes.size(), 2u);
  // Kind 1 is a series that gained images, and its text gives the gain: 9 - 4 = 5. Kind 0 is a new
  // series, named by its number and description.
  EXPECT_EQ(changes[0].kind, 1);
  EXPECT_EQ(changes[0].text, "1: Head (+5)");
  EXPECT_EQ(changes[1].kind, 0);
  EXPECT_EQ(changes[1].text, "8: Liver");
  EXPECT_EQ(study->GetUpdateState(), 3);
  EXPECT_EQ(study->GetSerie(0)->GetImageCountExpected(), 9);
  // Nothing was loaded yet: the series is "updated" at once.
  EXPECT_EQ(study->GetSerie(0)->GetState(), 3);
  ASSERT_EQ(study->GetSerieListCount(), 3);
  CVARNSerie* us = study->GetSerie(1);
  ASSERT_NE(us, nullptr);
  EXPECT_EQ(us->GetModality(), nsModality::US);
  // A series added by an update has state 1, unlike one that gained images, which ends in state 3.
  EXPECT_EQ(us->GetState(), 1);
  EXPECT_EQ(study->GetSerie(2)->GetModality(), nsModality::MR);
  EXPECT_EQ(study->GetSeriesCount(), 3);
  EXPECT_FALSE(study->GetUpdateFlag());
  // The views of this study at or after the new series' place moved on by one.
  EXPECT_EQ(views[0].second, 0);
  EXPECT_EQ(views[1].second, 2);
  EXPECT_EQ(views[2].second, 1);
}

// The date is read as day/month/year and written as year, month, day, hour, minute, second. With
// digits of fixed width, comparing the keys as text gives their order in time.
TEST(StudyHistoryTest, HistoryKeysIncludeTheHourAndKeepAscendingOrder) {
  auto dated = [](const char* date) {
    CVARNExamen study;
    study.SetStudyDate(date);
    return study.GetStudyDateText();
  };
  EXPECT_EQ(dated("03/04/2009 10:11:12"), "20090403101112");
  // Two studies of one day at different hours: two keys, in their time order.
  std::string morning = dated("03/04/2009 08:30:00"), evening = dated("03/04/2009 18:30:00");
  EXPECT_NE(morning, evening);
  EXPECT_LT(morning, evening);
  // Each of the six parts that cannot be read becomes -1.
  EXPECT_EQ(dated("not a date"), "-1-1-1-1-1-1");

  CVARNExamen hp;
  // The display order is static and so shared by all studies. It is reset before use, and again at
  // the end so that the change made below does not reach other tests.
  CVARNExamen::ResetHistoryOrder();
  std::string text;
  EXPECT_FALSE(hp.GetHistoryEntry(0, text, true));
  hp.AddHistoryEntry(dated("01/02/2009 09:00:00"));
  hp.AddHistoryEntry(dated("01/02/2008 09:00:00"));
  hp.AddHistoryEntry(evening);
  hp.AddHistoryEntry(morning);
  // A key already held is not added again, so five calls leave four entries.
  hp.AddHistoryEntry(morning);
  ASSERT_EQ(hp.GetHistoryCount(), 4);
  // With true as the last argument, entries are numbered from the newest: 0 is the evening, 1 the
  // morning, 2 February 2009 and 3 February 2008. The order of insertion plays no part.
  ASSERT_TRUE(hp.GetHistoryEntry(0, text, true));
  EXPECT_EQ(text, evening);
  ASSERT_TRUE(hp.GetHistoryEntry(3, text, true));
  EXPECT_EQ(text, "20080201090000");
  EXPECT_FALSE(hp.GetHistoryEntry(4, text, true));
  hp.SetHistoryOrder(0, 2);
  hp.SetHistoryOrder(1, 9);  // outside the history: kept as it was
  EXPECT_EQ(CVARNExamen::GetHistoryOrder(0), 2);
  EXPECT_EQ(CVARNExamen::GetHistoryOrder(1), 1);
  // With false the position goes through the display order first. Position 0 was set to 2, so this
  // returns entry 2 counted from the newest, which is February 2009.
  ASSERT_TRUE(hp.GetHistoryEntry(0, text, false));
  EXPECT_EQ(text, "20090201090000");
  CVARNExamen::ResetHistoryOrder();
}

// Opening the file only creates the series, as the modality is not known before the image is read.
// Once loaded, the series takes the modality CT from the file.
TEST_F(StudyTest, ADicomFileAloneIsSeriesZeroOfModalityOTUntilLoaded) {
  CVARNExamen study;
  EXPECT_FALSE(study.OpenDicomFile(m_files.File("missing.dcm")));
  // A failed opening leaves no half-built series behind.
  EXPECT_EQ(study.GetSerieListCount(), 0);
  std::string file = MakeImages(1)[0];
  ASSERT_TRUE(study.OpenDicomFile(file));
  CVARNSerie* series = study.GetSerie(0);
  ASSERT_NE(series, nullptr);
  EXPECT_EQ(series->GetModality(), nsModality::OT);
  EXPECT_EQ(series->GetSourceKind(), viewer::KIND_SINGLE_FILE);
  EXPECT_EQ(series->GetImageCountExpected(), 1);
  series->StartDownload(0, true, viewer::FORMAT_OWN);
  // Loading ends some time after StartDownload returns, so messages are pumped until it is done.
  // The modality and image checks hold only after this point.
  ASSERT_TRUE(PumpUntil([&] { return series->IsFullyLoaded(); }));
  EXPECT_EQ(series->GetModality(), nsModality::CT);
  CViewerImage* image = series->GetImage(0);
  ASSERT_NE(image, nullptr);
  EXPECT_TRUE(image->IsAvailable());
  EXPECT_FALSE(image->IsErrorImage());
  EXPECT_EQ(image->GetSOPInstanceUID(), Uid(0));
  EXPECT_GE(MessageCount(viewer::UM_IMAGE_LOADED), 1);
}

// Series indexes run from 0 to the series count - 1: an index equal to the count names
// no series even when a series carrying that index is held (a series being added).
TEST_F(StudyTest, SeriesIndexEqualToTheCountIsOutOfRange) {
  CVARNExamen study;
  std::string file = MakeImages(1)[0];
  ASSERT_TRUE(study.OpenDicomFile(file));
  ASSERT_EQ(study.GetSeriesCount(), 1);
  CVARNSerie* extra = CreateSerieByModality(nsModality::CT);
  ASSERT_NE(extra, nullptr);
  extra->SetStudy(&study);
  // The index equals the present count of 1, so the list holds two series while the count still
  // says one. This is the state in which GetSerie must go by the count and not by the list.
  extra->SetSeriesIndex(1);
  ASSERT_TRUE(study.AddSerie(extra, nsModality::CT));
  ASSERT_EQ(study.GetSerieListCount(), 2);
  EXPECT_NE(study.GetSerie(0), nullptr);
  EXPECT_EQ(study.GetSerie(1), nullptr);
  // Raising the count is what makes the added series reachable, and the upper bound moves on to 2.
  study.SetSeriesCount(2);
  EXPECT_EQ(study.GetSerie(1), extra);
  EXPECT_EQ(study.GetSerie(2), nullptr);
}

// Section and key names are matched without regard to case, and the first of several equal keys
// wins, so "KEY=second" is never returned. Blanks around the key and the value, the quotes and the
// carriage return are dropped. A number ends at its first non-digit ("-42abc" gives -42), and a
// text of 400 characters is cut to 259.
TEST(LinkProfileTest, ValuesReadAsTheProfileFunctionsDo) {
  kxtest::TempDir dir("kx-viewer-profile");
  std::string path = dir.Write("p.ini", "[General]\n Key = \"quoted value\" \r\nKEY=second\nnum=-42abc\nlong=" +
                                            std::string(400, 'x') + "\n[other]\nnum=1\n");
  viewer::CLinkProfile profile(path);
  ASSERT_TRUE(profile.IsLoaded());
  EXPECT_EQ(profile.GetString("GENERAL", "key"), "quoted value");
  EXPECT_EQ(profile.GetInt("general", "NUM", 5), -42);
  EXPECT_EQ(profile.GetInt("general", "missing", 5), 5);
  EXPECT_EQ(profile.GetString("general", "long").size(), 259u);
  EXPECT_EQ(profile.GetInt("OTHER", "num", 0), 1);
  EXPECT_FALSE(viewer::CLinkProfile(dir.File("none.ini")).IsLoaded());
}

// One opening reads a study link file once; a file the study update rewrote is read
// again, and a file that does not begin with the asked signature is not taken.
TEST(LinkProfileTest, ReadGoesToTheDiskOnlyWhenTheFileChanged) {
  kxtest::TempDir dir("kx-viewer-profile-read");
  const std::string path = dir.Write("study.lnk", "[GENERAL]\nSN=a\n[STUDY0]\nNbSe=2\n");
  // The counter runs for the whole process, so only differences from this starting value are
  // compared.
  const unsigned long long start = viewer::CLinkProfile::DiskReads();
  const auto first = viewer::CLinkProfile::Read(path, "[GENERAL]");
  ASSERT_TRUE(first->IsLoaded());
  // The same pointer comes back each time: the profile is shared between callers and not parsed
  // again, even when no signature is asked for.
  for (int i = 0; i < 5; ++i) EXPECT_EQ(viewer::CLinkProfile::Read(path).get(), first.get());
  EXPECT_EQ(viewer::CLinkProfile::DiskReads() - start, 1u);
  EXPECT_EQ(first->Text().rfind("[GENERAL]", 0), 0u);

  // Rewritten with the same length at once after: read again, new values.
  dir.Write("study.lnk", "[GENERAL]\nSN=b\n[STUDY0]\nNbSe=3\n");
  // The new text has the same length as the old one, so the size of the file alone cannot reveal
  // the change.
  const auto second = viewer::CLinkProfile::Read(path);
  EXPECT_EQ(viewer::CLinkProfile::DiskReads() - start, 2u);
  EXPECT_EQ(second->GetInt("STUDY0", "NbSe", 0), 3);
  EXPECT_EQ(first->GetInt("STUDY0", "NbSe", 0), 2);  // a holder keeps what it read

  // A DICOM file begins with a 128-byte preamble followed by "DICM", so it can never start with
  // the signature "[GENERAL]".
  const std::string dicom = dir.Write("image.dcm", std::string(128, '\0') + "DICM");
  EXPECT_FALSE(viewer::CLinkProfile::Read(dicom, "[GENERAL]")->IsLoaded());
  // For a missing file a profile object is still returned, and callers tell the failure by
  // IsLoaded.
  EXPECT_FALSE(viewer::CLinkProfile::Read(dir.File("gone.lnk"))->IsLoaded());
}

}  // namespace

#include <widgetkit/ZRMFC_MenuXP.h>

namespace {

// The text shows the study number counted from 1, so number 1, read from [STUDY1], appears as
// "Study 2". A series without a description shows its modality in brackets. The format note
// appears for a wavelet series and as "(JPEG)" for one with neither flag, but not for a DICOM one.
TEST_F(StudyTest, SeriesAndMammographyMenusNameEachSeriesAndItsState) {
  std::string path = WriteStudy(std::string(kGeneral) +
                                "[STUDY1]\nNbSe=3\nN=1\nDE=03/04/2009 10:11:12\nDesc=Thorax\n"
                                "Mod0=CT\nN0=1\nNbIm0=4\nDesc0=Head\nDICOM0=1\n"
                                "Mod1=MG\nN1=2\nNbIm1=2\nWAVELET1=1\n"
                                "Mod2=US\nN2=3\n");
  auto study = Read(path, 1);
  ASSERT_EQ(study->GetSerieListCount(), 3);
  EXPECT_EQ(study->GetSeriesMenuTitle(), "< Study 2, 03/04/2009 > Thorax");
  EXPECT_EQ(study->GetSerie(0)->GetMenuText(), "     - Series 1: Head \t(4 Im)");
  EXPECT_EQ(study->GetSerie(1)->GetMenuText(), "     - Series 2: [MG] \t(2 Im) (WAVELET)");
  EXPECT_EQ(study->GetSerie(2)->GetMenuText(), "     - Series 3: [US] \t(0 Im) (JPEG)");
  // State 2 adds the updating mark to the series' line only. The title's mark follows the update
  // state of the study, set separately below.
  study->GetSerie(0)->SetState(2);
  EXPECT_EQ(study->GetSerie(0)->GetMenuText(), "     - Series 1: Head \tUPDATING (4 Im)");
  study->SetUpdateState(3);
  EXPECT_EQ(study->GetSeriesMenuTitle(), "< Study 2, 03/04/2009 > Thorax\t*UPDATED*");

  ZRMFC_MenuXP menu;
  ASSERT_TRUE(menu.CreatePopupMenu());
  // The identifier is passed by reference and moves on by one for each item: 500 is the title, 501
  // to 503 are the three series, and 504 is the next free one.
  UINT id = 500;
  ASSERT_TRUE(study->AppendSeriesMenu(true, menu, id));
  EXPECT_EQ(id, 504u);
  EXPECT_EQ(menu.GetMenuItemCount(), 4u);
  EXPECT_TRUE(menu.GetMenuState(502, MF_BYCOMMAND) & MF_CHECKED);   // the selected series
  EXPECT_FALSE(menu.GetMenuState(501, MF_BYCOMMAND) & MF_CHECKED);
  EXPECT_TRUE(menu.GetMenuState(503, MF_BYCOMMAND) & MF_GRAYED);    // no images
  EXPECT_FALSE(menu.GetMenuState(501, MF_BYCOMMAND) & MF_GRAYED);

  EXPECT_EQ(study->GetMammoMenuText(0), "Mammo N    :   03/04/2009, Thorax");
  EXPECT_EQ(study->GetMammoMenuText(2), "Mammo N-2 :   03/04/2009, Thorax");
  // Only the MG series gets an item, so the identifier moves from 504 to 505. That item is checked
  // because the MG series is also the selected one (N=1).
  ASSERT_TRUE(study->AddMammoMenuItems(2, true, menu, id));
  EXPECT_EQ(id, 505u);
  EXPECT_TRUE(menu.GetMenuState(504, MF_BYCOMMAND) & MF_CHECKED);
}

}  // namespace
