// The MPR workspace's export layout in the running program: opened from the workspace's
// layout command, it shows the export dialog in its cell beside the stack views, and its
// "Filming" puts every exported image on the program's film composer; opened in French, its
// texts are French (koltoxu_mpr_export_layout_fr.png).
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>
#include <corekit/VARNAccesRegistres.h>
#include <spoolkit/Config.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <settings/Internationalization.h>
#include <film/CFilmComposeurDlg.h>
#include <film/CImageBox.h>
#include <testsupport/CtSeries.h>
#include <testsupport/TempDir.h>
#include <win32/files.h>
#include <win32/messagebox.h>

#include <widgetkit/ZRMFC_MenuXP.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The spool folder of the temporary folder, where the MPR exports make their folders.
std::filesystem::path SpoolFolder() {
  char temp[MAX_PATH] = {};
  const DWORD length = ::GetTempPathA(MAX_PATH, temp);
  return std::filesystem::path(std::string(temp, length)) / "VARN_SPOOLER";
}
// The MPR exports' folders in it.
std::set<std::string> MprExportFolders() {
  std::set<std::string> names;
  std::error_code none;
  for (const auto& e : std::filesystem::directory_iterator(SpoolFolder(), none))
    if (e.path().filename().string().rfind("mpr-export-", 0) == 0) names.insert(e.path().string());
  return names;
}

// The dialog's title among the workspace's descendants.
struct TitleSearch {
  const char* text;
  HWND found;
};
BOOL FindTitle(HWND hwnd, LPARAM search) {
  auto* s = reinterpret_cast<TitleSearch*>(search);
  char text[64] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  if (std::string(text) == s->text) s->found = hwnd;
  return TRUE;
}

// A control of the export dialog among the workspace's descendants, by its id.
struct ControlSearch {
  int id;
  HWND found;
};
BOOL FindControl(HWND hwnd, LPARAM search) {
  auto* s = reinterpret_cast<ControlSearch*>(search);
  if (::GetDlgCtrlID(hwnd) == s->id && ::IsWindowVisible(hwnd)) s->found = hwnd;
  return s->found ? FALSE : TRUE;
}

// The workspace opened by the frame on a 16-slice CT series and its export layout chosen;
// no message box may come meanwhile.
class MprExportLayoutTest : public StartedFrameFixture {
 public:
  MprExportLayoutTest() : StartedFrameFixture("kx-mpr-export-layout") {}

 protected:
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    m_previous = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    if (frame && frame->IsWorkspaceOpen()) frame->OpenWorkspace(false);
    if (servedSerie) servedSerie->SetStudy(formerStudy);
    KxSetMessageBoxHandler(m_previous);
    EXPECT_TRUE(messages.empty()) << messages.front();
    StartedFrameFixture::TearDown();
  }
  // The export layout of the workspace; `workspace` its frame.
  void OpenExportLayout() {
    frame = KxStartedFrame();
    ASSERT_NE(frame, nullptr);
    OpenLocalSeries(kxtest::WriteCtSeries(m_files.File("ct"), 16, 128));
    // A study read from an image server: its link data names the server, as the viewer reads it.
    if (!servedBy.empty()) {
      CVARNSerie* serie = view ? view->GetCurrentSerie() : nullptr;
      ASSERT_TRUE(serie && serie->GetStudy());
      const int before = doc->GetExamenCount();
      const std::string link = m_files.Write(
          "served-study.lnk", "[GENERAL]\nSN=" + servedBy + "\nCU=42\nClef=k\nPN=DOE^JANE" +
                                  "\nSSL=1\n[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                                  "StudyInstanceUID=1.2.3.4\nSTUDY=12\nNbSe=0\nDesc=Thorax\n");
      ASSERT_TRUE(doc->ReadStudies(link));
      ASSERT_EQ(doc->GetExamenCount(), before + 1);
      CVARNExamen* served = nullptr;
      std::string names;
      for (int k = 0; k < doc->GetExamenCount(); ++k) {
        names += "\"" + doc->GetExamen(k)->GetServerInfos().GetServeurName() + "\" ";
        if (doc->GetExamen(k)->GetServerInfos().GetServeurName() == servedBy) served = doc->GetExamen(k);
      }
      ASSERT_NE(served, nullptr) << names;
      // The series shown belongs to the served study for this test.
      formerStudy = serie->GetStudy();
      servedSerie = serie;
      serie->SetStudy(served);
    }
    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    ASSERT_TRUE(frame->IsWorkspaceOpen()) << (messages.empty() ? "" : messages.back());
    kxtest::PumpUntil([] { return false; }, 500);
    workspace = ::GetForegroundWindow();
    ASSERT_NE(workspace, nullptr);
    // The workspace's layout command of the export layout.
    ::SendMessageA(workspace, WM_COMMAND, 32776, 0);
    kxtest::PumpUntil([] { return false; }, 1500);
  }
  HWND Control(int id) const {
    ControlSearch s{id, nullptr};
    ::EnumChildWindows(workspace, FindControl, reinterpret_cast<LPARAM>(&s));
    return s.found;
  }

  std::vector<std::string> messages;
  HWND workspace = nullptr;
  std::string servedBy;  // the image server the opened study came from; none when empty
  CVARNSerie* servedSerie = nullptr;
  CVARNExamen* formerStudy = nullptr;

 private:
  KxMessageBoxHandler m_previous = nullptr;
  // The temporary folder, and with it the spool folder the exports make their folders in, is
  // the test's own: other test programs' exports run beside it and come and go there.
  kxtest::OwnTempRoot m_ownTemp;
};

TEST_F(MprExportLayoutTest, TheExportLayoutShowsTheExportDialog) {
  OpenExportLayout();
  if (HasFatalFailure()) return;
  TitleSearch title{"EXPORT PROTOCOL", nullptr};
  ::EnumChildWindows(workspace, FindTitle, reinterpret_cast<LPARAM>(&title));
  kxtest::SaveWindowPng(workspace, KX_TEST_OUTPUT_DIR, "koltoxu_mpr_export_layout");
  EXPECT_NE(title.found, nullptr);
  EXPECT_TRUE(title.found && ::IsWindowVisible(title.found));
}

// The export layout opened while the user's language is French: the dialog's texts, those
// it sets itself for the stack mode included, and the workspace's menu bar are the French
// catalogue's (ISO-8859-15).
TEST_F(MprExportLayoutTest, TheExportDialogOpenedInFrenchShowsItsTextsInFrench) {
  CInternationalization& i18n = KxTestApplication().GetInternationalization();
  const std::string before = i18n.GetLanguage();
  ASSERT_TRUE(i18n.SetLanguage("FR"));
  OpenExportLayout();
  if (!HasFatalFailure()) {
    TitleSearch title{"PROTOCOLE D'EXPORT", nullptr};
    ::EnumChildWindows(workspace, FindTitle, reinterpret_cast<LPARAM>(&title));
    EXPECT_TRUE(title.found && ::IsWindowVisible(title.found));
    auto text = [&](int id) {
      char buffer[128] = {};
      if (HWND h = Control(id)) ::GetWindowTextA(h, buffer, sizeof buffer);
      return std::string(buffer);
    };
    const std::pair<int, const char*> controls[] = {
        {13029, "Choix du protocole"},
        {13078, "Description de la s\351rie :"},
        {13030, "D\351finition du volume"},
        {13005, "Parall\350le"},
        {13046, "\311paisseur de coupe :"},
        {13081, "Distance entre les coupes"},
        {13079, "Film"},
        {13020, "Archiver"},
    };
    for (const auto& [id, french] : controls) EXPECT_EQ(text(id), french) << id;
    // The workspace frame's menu bar too.
    std::vector<std::string> titles;
    HMENU bar = ::GetMenu(workspace);
    // Its titles are drawn by the skinned menu class: each item's data is its text.
    for (int i = 0; bar && i < ::GetMenuItemCount(bar); ++i) {
      MENUITEMINFO item{};
      item.cbSize = sizeof item;
      item.fMask = MIIM_DATA | MIIM_FTYPE;
      ASSERT_TRUE(::GetMenuItemInfo(bar, static_cast<UINT>(i), TRUE, &item));
      EXPECT_TRUE(item.fType & MFT_OWNERDRAW) << i;
      const auto* drawn = reinterpret_cast<const ZRMFC_MenuXPItem*>(item.dwItemData);
      titles.push_back(drawn ? drawn->m_text : std::string());
    }
    EXPECT_EQ(titles, (std::vector<std::string>{"MPR", "Curviligne", "3D", "Comparer", "S\xE9ries",
                                                "Analyse vasculaire", "Affichage"}));
    kxtest::SaveWindowPng(workspace, KX_TEST_OUTPUT_DIR, "koltoxu_mpr_export_layout_fr");
  }
  if (frame && frame->IsWorkspaceOpen()) frame->OpenWorkspace(false);
  ASSERT_TRUE(i18n.SetLanguage(before));
}

// "Filming" in the export dialog of the running program: the export's worker hands every
// image to the program's main window by message 1324, and each becomes a cell of the film
// composer, which shows over the workspace; the dialog says so. The count typed into the
// dialog (four) is the number of cells.
TEST_F(MprExportLayoutTest, FilmingInTheExportDialogPutsEveryImageOnTheFilmComposer) {
  CFilmComposeurDlg* composer = KxTestApplication().GetFilmComposer();
  composer->ClearFilm();
  OpenExportLayout();
  if (HasFatalFailure()) return;
  // The dialog's controls: the count edit, the description, "Filming" and the status line.
  HWND count = Control(13013), description = Control(13077), filming = Control(13079), status = Control(13076);
  ASSERT_TRUE(count && description && filming && status) << "the export dialog's controls are not shown";
  const auto click = [](HWND w) {
    RECT r{};
    ::GetClientRect(w, &r);
    kxtest::Click(w, POINT{r.right / 2, r.bottom / 2});
    kxtest::PumpMessages();
  };
  click(count);
  ::SetWindowTextA(count, "");
  kxtest::TypeText(count, "4");
  click(description);  // the count takes effect as the focus leaves it
  char text[16] = {};
  ::GetWindowTextA(count, text, sizeof text);
  ASSERT_STREQ(text, "4");
  // The exports' folders in the spool folder of the temporary folder, before.
  const auto exportFolders = MprExportFolders;
  const std::set<std::string> before = exportFolders();
  click(filming);
  const std::string done = "All images are present on film composer.";
  const auto statusText = [&] {
    char line[256] = {};
    ::GetWindowTextA(status, line, sizeof line);
    return std::string(line);
  };
  EXPECT_TRUE(kxtest::PumpUntil([&] { return statusText() == done && composer->GetImageCount() == 4; }, 60000))
      << "status \"" << statusText() << "\", " << composer->GetImageCount() << " images on the film composer";
  EXPECT_EQ(composer->GetImageCount(), 4);
  // The composer shows over the workspace, on top of the window order, and stays the main
  // frame's window (the workspace's own, it rose with the workspace's frame).
  ASSERT_TRUE(composer->m_hWnd);
  EXPECT_TRUE(composer->IsWindowVisible());
  EXPECT_TRUE(IsAboveInWindowOrder(composer->m_hWnd, workspace)) << "the composer is below the workspace";
  EXPECT_EQ(composer->GetParent(), frame);
  for (int place = 0; place < 4; ++place) {
    CImageBox* cell = composer->GetCell(place);
    EXPECT_TRUE(cell && cell->HasDrawableImage()) << "cell " << place;
  }
  // The composer took every file (it deletes each once loaded): the export left nothing in
  // the spool folder.
  EXPECT_EQ(exportFolders(), before) << "the export left its folder in " << SpoolFolder();
  composer->RenderPreview(CFilmComposeurDlg::kPreview);
  composer->RedrawWindow();
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(workspace, KX_TEST_OUTPUT_DIR, "koltoxu_mpr_export_filmed_workspace");
  kxtest::SaveWindowPng(composer->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_mpr_export_filmed_composer");
  composer->ClearFilm();
  composer->ShowWindow(SW_HIDE);
}

}  // namespace

// "Archive" in the running program for a study read from an image server: the workspace's
// study carries the server, and the upload task reaches the scheduling folder of the spooler
// configuration the machine's registry names.
TEST_F(MprExportLayoutTest, ArchiveOfAServedStudyReachesTheSpoolerOfTheRegistrysConfiguration) {
  const std::string conf = m_files.File("spooler-of-the-registry.conf");
  std::ofstream(conf, std::ios::binary) << "Exchange directory root path = " << m_files.File("exchange")
                                        << "\nExport path = /ImportationGateway\n";
  const auto setConfFile = [](const std::string& value) {
    VARN_Utils::VARNAccesRegistres registry;
    ASSERT_TRUE(registry.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(registry.o_bCreationCleRegistre("SOFTWARE\\Varnworks\\Spooler", KEY_ALL_ACCESS));
    if (value.empty())
      registry.o_bSuppressionValeurRegistre("ConfFile");
    else
      ASSERT_TRUE(registry.o_bEcritureValeurString("ConfFile", value.c_str()));
  };
  const std::string formerConf = config::configurationFilePath();
  setConfFile(conf);
  servedBy = "pacs.example.test:8443";
  OpenExportLayout();
  if (HasFatalFailure()) {
    setConfFile("");
    return;
  }
  HWND count = Control(13013), description = Control(13077), archive = Control(13020), status = Control(13076);
  ASSERT_TRUE(count && description && archive && status) << "the export dialog's controls are not shown";
  const auto click = [](HWND w) {
    RECT r{};
    ::GetClientRect(w, &r);
    kxtest::Click(w, POINT{r.right / 2, r.bottom / 2});
    kxtest::PumpMessages();
  };
  click(count);
  ::SetWindowTextA(count, "");
  kxtest::TypeText(count, "3");
  click(description);
  kxtest::TypeText(description, "MPR archive");
  click(count);  // the description is taken as the focus leaves it
  const auto exportFolders = MprExportFolders;
  const std::set<std::string> before = exportFolders();
  click(archive);
  const auto statusText = [&] {
    char line[256] = {};
    ::GetWindowTextA(status, line, sizeof line);
    return std::string(line);
  };
  EXPECT_TRUE(kxtest::PumpUntil([&] { return statusText() == "All images stored in the queue."; }, 60000))
      << "status \"" << statusText() << "\"";
  // One task, to the study's server, in the registry's configuration's exchange folder.
  const std::filesystem::path scheduling = std::filesystem::path(m_files.File("exchange")) / "scheduling";
  std::vector<std::filesystem::path> tasks;
  std::error_code failed;
  for (const auto& e : std::filesystem::directory_iterator(scheduling, failed)) tasks.push_back(e.path());
  ASSERT_EQ(tasks.size(), 1u) << scheduling;
  const std::string task = kxtest::TempDir::Read(tasks[0].string());
  EXPECT_NE(task.find("pacs.example.test:8443"), std::string::npos);
  // The exported files are the upload's: the test removes them in the spooler's place.
  for (const std::string& folder : exportFolders())
    if (!before.count(folder)) std::filesystem::remove_all(folder, failed);
  setConfFile("");
  config::setConfigurationFilePath(formerConf);
}

