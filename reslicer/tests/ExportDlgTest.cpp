// The export dialog in its cell of the export layout over the CT test series, with the shipped
// configuration's protocols: the first protocol in use, a protocol chosen in the form, the
// image count and the slab thickness changed (the stack views follow), "Filming" by the
// mouse handing every file to the main window, an archive refused without image server.
#include "CtSeriesVolume.h"
#include "WindowRig.h"

#include <reslicer/MPR_ExportDlg.h>
#include <reslicer/MPR_ExportDlgGeneration.h>
#include <reslicer/MPR_ExportDlgManager.h>
#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_ExportXMLSerializer.h>
#include <reslicer/MPR_Commands.h>
#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_ManagerFactory.h>
#include <reslicer/MPR_WndManager.h>
#include <reslicer/MPR_RPL_Stage.h>
#include <reslicer/MPR_Window.h>

#include <raycaster/Vol_Managers.h>
#include <raycaster/Vol_ProtocolForm.h>
#include <domkit/CGXML.h>
#include <foundation/GColor.h>
#include <rastercore/TI_Multithread.h>
#include <viewgrid/Dsp_Command.h>
#include <spoolkit/Config.h>
#include <studylink/LF_ServerInfos.h>
#include <studylink/LF_Tree.h>
#include <catalog/Dat_ImageData.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <corekit/VARNAccesRegistres.h>
#include <dcmtk/dcmdata/dctk.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <algorithm>
#include <set>
#include <vector>

namespace fs = std::filesystem;

namespace {

class FilmWindow : public CWnd {
 public:
  std::vector<std::string> paths;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == MPR_kAddFileToFilmComposer) {
      paths.push_back(*reinterpret_cast<const std::string*>(wParam));
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// A workstation's screen.
constexpr int kWidth = 1600, kHeight = 1000;

class ExportDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    // A registry of the test's own: the machine's spooler key names the test's configuration.
    if (const char* before = std::getenv("KX_REGISTRY_DIR")) formerRegistry = before;
    hadRegistry = std::getenv("KX_REGISTRY_DIR") != nullptr;
    fs::create_directories(dir.File("registry"));
    ::setenv("KX_REGISTRY_DIR", dir.File("registry").c_str(), 1);
    SetSpoolerConfFile(dir.File("conf/spooler.conf"));
    for (auto [name, value] : {std::pair<const char*, COLORREF>{"cBtnFace", RGB(48, 48, 52)},
                               {"cBtnText", RGB(230, 230, 230)}, {"cWindow", RGB(32, 32, 36)},
                               {"cWindowText", RGB(240, 240, 240)}, {"cBtnShadow", RGB(16, 16, 16)},
                               {"cBtnHighLight", RGB(110, 110, 120)}, {"cHighlight", RGB(40, 90, 160)},
                               {"cGrayText", RGB(120, 120, 120)}, {"cWindowFrame", RGB(0, 0, 0)}})
      FWK::GAppColor::Set(FWK::GAppColor::Add(name), value);
    fs::create_directories(dir.File("conf"));
    std::ofstream(dir.File("conf/spooler.conf"), std::ios::binary)
        << "Exchange directory root path = " << dir.File("exchange") << "\nExport path = /ImportationGateway\n";
    config::setConfigurationFilePath(dir.File("conf/spooler.conf"));
    if (!WithoutConfiguration()) {
      ASSERT_TRUE(xml.Load((std::string(KX_SOURCE_DIR) + "/advworkspace/res/config.xml").c_str()));
    }
    ASSERT_TRUE(host.CreateEx(0, nullptr, "mpr export", WS_POPUP | WS_VISIBLE, 0, 0, kWidth, kHeight, nullptr, nullptr));
    root = std::make_shared<Vol_RootManager>();
    root->SetCWnd(&host);
    root->SetDataResponsibility(false);
    // A config.xml that does not load gives the layout no configuration document at all.
    if (!WithoutConfiguration()) root->o_setNodeConfig(&xml, xml.GetDocument()->getDocumentElement());
    host.root = root.get();
    MPR_ManagerFactory factory;
    group = std::dynamic_pointer_cast<MPR_GrpManager>(factory.CreateManager("Grp"));
    root->AddManager(group);
    group->SetRelativeRect(TI_Rect(0, 0, 360, 360));
    // The cells of the built-in export layout ("MPR_Export" of the workspace's layout file,
    // in 360ths of the group).
    struct Cell {
      const char* type;
      int x, y, w, h;
    };
    const Cell cells[] = {{"Axial", 0, 0, 90, 120},         {"Coronal", 0, 120, 90, 120},
                          {"Sagittal", 0, 240, 90, 120},    {"Stack_Main", 90, 0, 135, 180},
                          {"Stack_Dialog", 225, 0, 135, 180}, {"Stack_First", 90, 180, 135, 180},
                          {"Stack_Last", 225, 180, 135, 180}};
    for (const Cell& c : cells) {
      std::shared_ptr<Dsp_Manager> m = factory.CreateManager(c.type);
      ASSERT_NE(m, nullptr) << c.type;
      std::string name = c.type;
      m->SetType(&name);
      m->SetRelativeRect(TI_Rect(c.x, c.y, c.w, c.h));
      group->AddManager(m);
      if (auto w = std::dynamic_pointer_cast<MPR_WndManager>(m)) windows.push_back(w);
      if (auto d = std::dynamic_pointer_cast<MPR_ExportDlgManager>(m)) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    ASSERT_NE(SeriesData(), nullptr);
    ASSERT_TRUE(group->InitData(SeriesData()));
    root->CalculateRect(TI_Rect(0, 0, kWidth, kHeight));
    root->Initialize();
    for (auto& w : windows) w->DataStructUpdate();
    root->Draw();
    Settle();
  }
  void TearDown() override {
    StopPasses();
    if (dialog && dialog->GetJob()) dialog->GetJob()->Wait();
    dialog.reset();
    windows.clear();
    group.reset();
    root.reset();
    host.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
    config::setConfigurationFilePath("");
    if (hadRegistry)
      ::setenv("KX_REGISTRY_DIR", formerRegistry.c_str(), 1);
    else
      ::unsetenv("KX_REGISTRY_DIR");
  }
  // HKEY_LOCAL_MACHINE\SOFTWARE\Varnworks\Spooler "ConfFile" (the value removed when empty).
  static void SetSpoolerConfFile(const std::string& value) {
    VARN_Utils::VARNAccesRegistres registry;
    ASSERT_TRUE(registry.o_bOuvertureBaseRegistreLocal(HKEY_LOCAL_MACHINE));
    ASSERT_TRUE(registry.o_bCreationCleRegistre("SOFTWARE\\Varnworks\\Spooler", KEY_ALL_ACCESS));
    if (value.empty())
      registry.o_bSuppressionValeurRegistre("ConfFile");
    else
      ASSERT_TRUE(registry.o_bEcritureValeurString("ConfFile", value.c_str()));
  }
  virtual bool WithoutConfiguration() const { return false; }
  virtual Dat_SeriesData* SeriesData() const { return mprtest::TheSeries().data; }
  void CheckEveryChosenProtocolIsApplied();
  void Settle() {
    kxtest::PumpUntil(
        [&] {
          for (auto& w : windows)
            if (!mprtest::FullPictureUpToDate(w->GetMPRWindow())) return false;
          return true;
        },
        20000);
  }
  // What a test changes directly, where the user's input would go through a window or the
  // dialog, waits for the views' background passes to stop; the next drawing starts them.
  static void StopPasses() { TI_Multithread().StopBackgroundWait(0); }
  MPR_ExportDlg* Dlg() { return dialog->GetWindow(); }
  MPR_ExportProtocol* Current() {
    return dynamic_cast<MPR_ExportProtocol*>(dialog->GetMPRParams()->GetExportProtocol());
  }
  void ClickControl(int id) {
    HWND control = Dlg()->GetDlgItem(id)->m_hWnd;
    RECT r{};
    ::GetClientRect(control, &r);
    kxtest::Click(control, POINT{r.right / 2, r.bottom / 2});
    kxtest::PumpMessages();
  }
  void SelectProtocol(const char* name) {
    Vol_ProtocolForm* form = Dlg()->GetForm();
    const int entry = static_cast<int>(form->SendDlgItemMessage(Vol_ProtocolForm::kCombo, CB_FINDSTRINGEXACT,
                                                                static_cast<WPARAM>(-1), reinterpret_cast<LPARAM>(name)));
    ASSERT_GE(entry, 0) << name;
    form->SendDlgItemMessage(Vol_ProtocolForm::kCombo, CB_SETCURSEL, static_cast<WPARAM>(entry));
    form->SendMessage(WM_COMMAND, MAKEWPARAM(Vol_ProtocolForm::kCombo, CBN_SELCHANGE),
                      reinterpret_cast<LPARAM>(form->GetDlgItem(Vol_ProtocolForm::kCombo)->m_hWnd));
  }
  void Png(const char* name) {
    root->Draw();
    Settle();
    kxtest::PumpMessages();
    kxtest::SaveWindowPng(host.m_hWnd, KX_BINARY_DIR "/test-output", name);
  }

  kxtest::TempDir dir{"reslicer-export-dialog"};
  std::string formerRegistry;
  bool hadRegistry = false;
  XML::CGXML xml;
  mprtest::RigHost host;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<MPR_GrpManager> group;
  std::vector<std::shared_ptr<MPR_WndManager>> windows;
  std::shared_ptr<MPR_ExportDlgManager> dialog;
  unsigned int savedCount = 0;
};

}  // namespace

TEST_F(ExportDialog, OpensInItsCellWithTheStoredProtocolsAndTheFirstInUse) {
  ASSERT_NE(Dlg(), nullptr);
  ASSERT_TRUE(::IsWindow(Dlg()->GetSafeHwnd()));
  EXPECT_EQ(dialog->GetManagerType(), MPR_ManagerTypeExportDialog);
  EXPECT_EQ(MPR_LayoutRole(dialog.get()), MPR_Role_StackDialog);
  CRect r;
  Dlg()->GetWindowRect(&r);
  host.ScreenToClient(&r);
  EXPECT_EQ(r.left, dialog->GetRect().x);
  EXPECT_EQ(r.Width(), dialog->GetRect().width);
  ASSERT_NE(Dlg()->GetForm(), nullptr);
  EXPECT_TRUE(Dlg()->GetForm()->HaveProtoNamed("AXIAL"));
  EXPECT_TRUE(Dlg()->GetForm()->HaveProtoNamed("RADIAL MIP"));
  // The first stored protocol is in use by the whole group.
  ASSERT_NE(Current(), nullptr);
  for (auto& w : windows) EXPECT_EQ(w->GetMPRParams()->GetExportProtocol(), Current());
  Png("reslicer_export_dialog_open");
  // In every window that shows the rake, its red slice numbers keep out of the window's
  // "Show Lines" and "Reset" row (the numbers once stood over them).
  int rakes = 0;
  for (auto& w : windows) {
    MPR_Window* window = w->GetMPRWindow();
    if (!window || !w->GetShowLinesBox()) continue;
    const std::vector<uint32_t> client = kxtest::ClientPixels(window->GetSafeHwnd());
    RECT box{};
    ::GetClientRect(window->GetSafeHwnd(), &box);
    const int width = box.right, height = box.bottom;
    ASSERT_EQ(client.size(), static_cast<size_t>(width) * static_cast<size_t>(height));
    const auto red = [](uint32_t p) {
      const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
      return r > 200 && g > 50 && g < 120 && b > 50 && b < 120;
    };
    size_t inAll = 0, inControls = 0;
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        if (!red(client[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)])) continue;
        ++inAll;
        if (x < 100 && y > height * 0.15 - 10 && y < height * 0.19 + 10) ++inControls;
      }
    if (inAll > 0) ++rakes;
    EXPECT_EQ(inControls, 0u) << "rake numbers over the controls of a window " << width << " x " << height;
  }
  EXPECT_GE(rakes, 2) << "the stack windows show their rakes' numbers";
  // The invert button shows its picture on the button background (a blank button is one
  // or two flat colours).
  CWnd* invert = Dlg()->GetDlgItem(13019);
  ASSERT_NE(invert, nullptr);
  const std::vector<uint32_t> pixels = kxtest::ClientPixels(invert->GetSafeHwnd());
  ASSERT_FALSE(pixels.empty());
  EXPECT_GT(std::set<uint32_t>(pixels.begin(), pixels.end()).size(), 16u);
  // Its picture is the image order's (slices between two yellow arrows), not the text
  // tool's white "Ab" that once shared its image number.
  const size_t yellow = std::count_if(pixels.begin(), pixels.end(), [](uint32_t p) {
    const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
    return r > 180 && g > 150 && b < 110 && r - b > 100;
  });
  EXPECT_GT(yellow, pixels.size() / 100) << "no arrows on the invert button";
}

// "Radial" by the mouse: the radial protocol takes the parallel one's descriptor and goes
// to every view, the labels speak of angles; "Parallel" brings the parallel protocol back.
TEST_F(ExportDialog, TheKindRadiosSwitchBetweenTheParallelAndTheRadialProtocol) {
  SelectProtocol("AXIAL");
  MPR_ExportProtocol* axial = Current();
  ASSERT_NE(axial, nullptr);
  ClickControl(MPR_ExportDlg::kRadial);
  ASSERT_NE(Current(), nullptr);
  EXPECT_TRUE(Current()->IsKindOf("MPR_ExportRadialProtocol"));
  EXPECT_EQ(Current()->GetDescriptor(), "AXIAL");
  for (auto& w : windows) EXPECT_EQ(w->GetMPRParams()->GetExportProtocol(), Current());
  CString label;
  Dlg()->GetDlgItemText(13081, label);
  EXPECT_EQ(std::string(label.GetString()), "Angle between slices");
  EXPECT_FALSE(Dlg()->GetDlgItem(MPR_ExportDlg::kContiguous)->IsWindowVisible());
  Png("reslicer_export_dialog_radial");
  ClickControl(MPR_ExportDlg::kParallel);
  EXPECT_EQ(Current(), axial);
  Dlg()->GetDlgItemText(13081, label);
  EXPECT_EQ(std::string(label.GetString()), "Distance between slices");
  EXPECT_TRUE(Dlg()->GetDlgItem(MPR_ExportDlg::kContiguous)->IsWindowVisible());
}

// An export cancelled mid-way is told as such; the film composer keeps what it received.
TEST_F(ExportDialog, AnExportCancelledMidWayIsToldAsCancelled) {
  FilmWindow main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  dialog->SetMainWindow(&main);
  SelectProtocol("AXIAL");
  ASSERT_NE(Current(), nullptr);
  StopPasses();
  Current()->SetAddRefImage(false);
  Current()->SetNbSlices(30);
  const unsigned int count = Current()->GetNbSlices();
  ASSERT_GE(count, 10u);
  ClickControl(MPR_ExportDlg::kFilming);
  ASSERT_NE(dialog->GetJob(), nullptr);
  EXPECT_TRUE(kxtest::PumpUntil([&] { return main.paths.size() >= 2; }, 20000));
  dialog->GetJob()->Cancel();
  EXPECT_TRUE(kxtest::PumpUntil([&] { return dialog->GetOutputMessage() == "Export cancelled."; }, 20000))
      << dialog->GetOutputMessage();
  dialog->GetJob()->Wait();
  kxtest::PumpMessages();
  EXPECT_EQ(dialog->GetJob()->GetOutcome(), MPR_ExportOutcome::Cancelled);
  EXPECT_LT(main.paths.size(), count);
  CString status;
  Dlg()->GetDlgItemText(MPR_ExportDlg::kStatus, status);
  EXPECT_EQ(std::string(status.GetString()), "Export cancelled.");
  // A new export starts once it has ended (the ended one's engine still held by its job).
  EXPECT_FALSE(dialog->IsCurrentlyExporting());
  const size_t before = main.paths.size();
  StopPasses();
  Current()->SetNbSlices(3);
  ClickControl(MPR_ExportDlg::kFilming);
  EXPECT_TRUE(kxtest::PumpUntil([&] { return dialog->GetOutputMessage() == "All images are present on film composer."; }, 20000))
      << dialog->GetOutputMessage();
  dialog->GetJob()->Wait();
  kxtest::PumpMessages();
  EXPECT_EQ(main.paths.size(), before + 3);
  for (const std::string& p : main.paths) fs::remove(p);
  main.DestroyWindow();
}

TEST_F(ExportDialog, AChosenProtocolItsCountAndThicknessReachTheStackViews) {
  SelectProtocol("CORONAL");
  ASSERT_NE(Current(), nullptr);
  EXPECT_EQ(Current()->GetName(), "CORONAL");
  for (auto& w : windows) EXPECT_EQ(w->GetMPRParams()->GetExportProtocol(), Current());
  // Its plane is the group's: the coronal normal.
  const TI_3Vec n = group->GetMPRParams()->GetNormal()->Vec();
  EXPECT_NEAR(std::fabs(n.y), 1.0f, 1e-3) << n.x << " " << n.y << " " << n.z;

  // The image count typed into its edit.
  Dlg()->SetDlgItemText(MPR_ExportDlg::kCountEdit, "7");
  Dlg()->SendMessage(WM_COMMAND, MAKEWPARAM(MPR_ExportDlg::kCountEdit, EN_KILLFOCUS),
                     reinterpret_cast<LPARAM>(Dlg()->GetDlgItem(MPR_ExportDlg::kCountEdit)->m_hWnd));
  EXPECT_EQ(Current()->GetNbSlices(), 7u);

  // The thickness slider: 6 mm, and the stack's end views take the slab.
  CSliderCtrl* slider = static_cast<CSliderCtrl*>(Dlg()->GetDlgItem(MPR_ExportDlg::kThicknessSlider));
  ::SendMessage(slider->m_hWnd, TBM_SETPOS, TRUE, 6000);
  Dlg()->SendMessage(WM_HSCROLL, MAKEWPARAM(TB_THUMBPOSITION, 6000), reinterpret_cast<LPARAM>(slider->m_hWnd));
  kxtest::PumpMessages();
  EXPECT_NEAR(Current()->GetSliceThickness(), 6.0f, 0.01f);
  EXPECT_NEAR(group->GetExportSliceThickness(), 6.0f, 0.01f);
  Png("reslicer_export_dialog_coronal");
}

TEST_F(ExportDialog, FilmingByTheMouseHandsEveryFileToTheMainWindowAndAnArchiveNeedsAServer) {
  FilmWindow main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  dialog->SetMainWindow(&main);
  SelectProtocol("AXIAL");
  ASSERT_NE(Current(), nullptr);
  StopPasses();
  Current()->SetAddRefImage(false);
  Current()->SetNbSlices(4);
  ClickControl(MPR_ExportDlg::kFilming);
  CString status;
  Dlg()->GetDlgItemText(MPR_ExportDlg::kStatus, status);
  ASSERT_NE(dialog->GetJob(), nullptr) << dialog->GetOutputMessage() << " / " << status.GetString();
  const std::string done = "All images are present on film composer.";
  EXPECT_TRUE(kxtest::PumpUntil([&] { return dialog->GetOutputMessage() == done; }, 20000)) << dialog->GetOutputMessage();
  dialog->GetJob()->Wait();
  kxtest::PumpMessages();
  EXPECT_EQ(main.paths.size(), 4u);
  for (const std::string& p : main.paths) EXPECT_TRUE(fs::exists(p)) << p;
  // The status line shows the manager's text (message 1034).
  Dlg()->GetDlgItemText(MPR_ExportDlg::kStatus, status);
  EXPECT_EQ(std::string(status.GetString()), done);
  Png("reslicer_export_dialog_filmed");

  // The test series did not come from an image server: nothing to upload to, said so.
  ClickControl(MPR_ExportDlg::kArchive);
  Dlg()->GetDlgItemText(MPR_ExportDlg::kStatus, status);
  EXPECT_NE(std::string(status.GetString()).find("Export failed."), std::string::npos) << status.GetString();
  EXPECT_FALSE(fs::exists(dir.File("exchange")) && !fs::is_empty(dir.File("exchange")));
  for (const std::string& p : main.paths) fs::remove(p);
  main.DestroyWindow();
}

// "Archive" by the mouse on a study that came from an image server (the study's link data
// names the server, as the viewer reads it with the study): one task in the spooler's
// scheduling folder, in the transfer wire format, to that server over HTTPS, named after the
// study, listing every exported file from the export's own folder to the gateway's import
// path; the files are still there for the spooler, belong to the study (its Study Instance
// UID) and make one new series.
TEST_F(ExportDialog, ArchiveOfAServedStudyLeavesOneUploadTaskNamingTheFilesAndTheStudy) {
  const std::string link = dir.File("study-server.txt");
  std::ofstream(link, std::ios::binary) << "SN=pacs.example.test:8443\nCU=42\nClef=k\n";
  LF_ServerInfos server;
  FILE* file = std::fopen(link.c_str(), "r");
  ASSERT_NE(file, nullptr);
  fpos_t position;
  ASSERT_EQ(std::fgetpos(file, &position), 0);
  ASSERT_TRUE(server.ReadLinkFile(file, &position));
  std::fclose(file);
  server.SetServerMode(LF_SERVER_HTTPS);
  auto* study = new LF_StudyData(nullptr);
  study->SetServeurInfos(server);
  // The test series hangs below the served study for this test only.
  Dat_SeriesData* series = mprtest::TheSeries().data;
  Dat_Data* const formerParent = series->GetParent();
  series->SetParent(study);
  struct Restore {
    Dat_SeriesData* series;
    Dat_Data* parent;
    LF_StudyData* study;
    ~Restore() {
      series->SetParent(parent);
      study->Release();
    }
  } restore{series, formerParent, study};
  auto* source = dynamic_cast<Dat_ImageData*>(series->GetData(0u));
  ASSERT_NE(source, nullptr);

  // The spooler's configuration is the file the machine's registry names (its environment
  // references expanded), not the one the process used before.
  std::ofstream(dir.File("conf/registry.conf"), std::ios::binary)
      << "Exchange directory root path = " << dir.File("exchange-registry") << "\nExport path = /ImportationGateway\n";
  ::setenv("KX_MPR_TEST_CONF", dir.File("conf").c_str(), 1);
  SetSpoolerConfFile("%KX_MPR_TEST_CONF%/registry.conf");
  SelectProtocol("AXIAL");
  ASSERT_NE(Current(), nullptr);
  StopPasses();
  Current()->SetAddRefImage(false);
  Current()->SetNbSlices(4);
  Dlg()->SetDlgItemText(MPR_ExportDlg::kDescription, "MPR axial");
  ClickControl(MPR_ExportDlg::kArchive);
  ASSERT_NE(dialog->GetJob(), nullptr) << dialog->GetOutputMessage();
  const std::string done = "All images stored in the queue.";
  EXPECT_TRUE(kxtest::PumpUntil([&] { return dialog->GetOutputMessage() == done; }, 20000)) << dialog->GetOutputMessage();
  dialog->GetJob()->Wait();
  kxtest::PumpMessages();

  const MPR_ExportDlgGeneration& generation = dialog->GetJob()->Generation();
  ::unsetenv("KX_MPR_TEST_CONF");
  EXPECT_EQ(config::configurationFilePath(), dir.File("conf") + "/registry.conf");
  EXPECT_FALSE(fs::exists(fs::path(dir.File("exchange")) / "scheduling") &&
               !fs::is_empty(fs::path(dir.File("exchange")) / "scheduling"));
  const fs::path scheduling = fs::path(dir.File("exchange-registry")) / "scheduling";
  std::vector<fs::path> scheduled;
  for (const auto& entry : fs::directory_iterator(scheduling)) scheduled.push_back(entry.path());
  ASSERT_EQ(scheduled, std::vector<fs::path>{generation.TaskFile()});
  std::string out;
  ASSERT_EQ(kxtest::RunProgram({"python3", KX_SOURCE_DIR "/spoolkit/tests/read_task.py", scheduled[0].string()}, &out,
                               true),
            0)
      << out;
  EXPECT_NE(out.find("\"exportKey\": \"export_::TransferTask\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"destinationServerName\": \"pacs.example.test:8443\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"https\": 1"), std::string::npos) << out;
  EXPECT_NE(out.find("\"deleteAfterTransfert\": 1"), std::string::npos) << out;
  const std::string studyName = source->GetDicomImageValue(DE_StudyDescription, 0);
  EXPECT_NE(out.find("\"Descriptor\": \"Export - " + studyName + "\""), std::string::npos) << out;
  ASSERT_EQ(generation.Files().size(), 4u);
  const std::string studyUid = source->GetDicomImageValue(DE_StudyInstanceUid, 0);
  ASSERT_FALSE(studyUid.empty());
  std::set<std::string> seriesUids;
  for (const fs::path& exported : generation.Files()) {
    EXPECT_EQ(exported.parent_path(), generation.Folder());
    const std::string entry = "{\"destinationDirName\": \"/ImportationGateway\", \"destinationFileName\": \"" +
                              exported.filename().string() + "\", \"sourceDirName\": \"" +
                              generation.Folder().string() + "\", \"sourceFileName\": \"" +
                              exported.filename().string() + "\"}";
    EXPECT_NE(out.find(entry), std::string::npos) << entry << "\n" << out;
    ASSERT_TRUE(fs::exists(exported)) << exported;
    DcmFileFormat dicom;
    ASSERT_TRUE(dicom.loadFile(exported.c_str()).good()) << exported;
    OFString uid;
    ASSERT_TRUE(dicom.getDataset()->findAndGetOFString(DCM_StudyInstanceUID, uid).good());
    EXPECT_EQ(std::string(uid.c_str()), studyUid);
    ASSERT_TRUE(dicom.getDataset()->findAndGetOFString(DCM_SeriesInstanceUID, uid).good());
    seriesUids.insert(uid.c_str());
  }
  EXPECT_EQ(seriesUids.size(), 1u);
  EXPECT_EQ(seriesUids.count(source->GetDicomImageValue(DE_SeriesInstanceUid, 0)), 0u);
  // The spooler deletes what it uploads; the test does in its place.
  for (const fs::path& exported : generation.Files()) fs::remove(exported);
}

// The count typed into its edit takes effect when the focus leaves it (a click elsewhere);
// dragging the count slider's thumb changes the count, a click on its track does not; the
// thickness of a stack end view reaches the protocol.
TEST_F(ExportDialog, TheCountByKeysAndByTheSliderAndTheStackViewsThickness) {
  SelectProtocol("AXIAL");
  ASSERT_NE(Current(), nullptr);
  StopPasses();
  Current()->SetContantNbImage(false);
  HWND count = Dlg()->GetDlgItem(MPR_ExportDlg::kCountEdit)->m_hWnd;
  kxtest::Click(count, POINT{5, 5});
  ::SetWindowTextA(count, "");
  kxtest::TypeText(count, "9");
  ClickControl(MPR_ExportDlg::kDescription);  // the focus leaves the count
  EXPECT_EQ(Current()->GetNbSlices(), 9u);

  HWND slider = Dlg()->GetDlgItem(MPR_ExportDlg::kCountSlider)->m_hWnd;
  RECT thumb{}, client{};
  ::SendMessage(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  ::GetClientRect(slider, &client);
  const POINT grab{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  // A click on the track far from the thumb pages the slider but leaves the count.
  kxtest::Click(slider, POINT{client.right - 4, grab.y});
  kxtest::PumpMessages();
  EXPECT_EQ(Current()->GetNbSlices(), 9u);
  ::SendMessage(slider, TBM_GETTHUMBRECT, 0, reinterpret_cast<LPARAM>(&thumb));
  const POINT from{(thumb.left + thumb.right) / 2, (thumb.top + thumb.bottom) / 2};
  kxtest::MousePress(slider, from);
  kxtest::MouseMove(slider, POINT{from.x - 40, from.y});
  kxtest::MouseMove(slider, POINT{from.x - 60, from.y});
  kxtest::MouseRelease(slider, POINT{from.x - 60, from.y});
  kxtest::PumpMessages();
  const unsigned int dragged = Current()->GetNbSlices();
  EXPECT_NE(dragged, 9u);
  CString text;
  Dlg()->GetDlgItemText(MPR_ExportDlg::kCountEdit, text);
  EXPECT_EQ(std::string(text.GetString()), std::to_string(dragged));

  // The last stack view's slab (its middle-button drag sends the thickness command); the
  // count stays, so the contiguous slices take the thickness whole.
  StopPasses();
  Current()->SetContantNbImage(true);
  MPR_WndManager* last = nullptr;
  for (auto& w : windows)
    if (MPR_LayoutRole(w.get()) == MPR_Role_StackLast) last = w.get();
  ASSERT_NE(last, nullptr);
  last->GetMPRParams()->SetThickness(4.5f);
  Dsp_Command command(Dsp_FamilyMPR, MPR_CmdThickness);
  command.SetPointer(last);
  Dsp_CommandQueue::GetInstance()->AddCommand(last, &command);
  kxtest::PumpMessages();
  EXPECT_NEAR(Current()->GetSliceThickness(), 4.5f, 0.01f);
  Png("reslicer_export_dialog_count");
}

namespace {

// The normal of the plane a window's full-quality pass last sampled (the stack views sample
// the protocol's planes, moved along it), in patient space.
TI_3Vec SampledNormal(MPR_WndManager* w) {
  RPL_Pipeline* full = w && w->GetMPRWindow() ? w->GetMPRWindow()->GetPipeline(1) : nullptr;
  RPL_Stage* s = full ? full->GetStageByType(RPL_TYPE_SOURCE) : nullptr;
  auto* stage = s && s->IsKindOf("MPR_RPL_Stage") ? static_cast<MPR_RPL_Stage*>(s) : nullptr;
  if (!stage) return TI_3Vec(0, 0, 0);
  const TI_Mat m = stage->GetPhys2Plane().Inv();
  return TI_3Vec(m.m[8], m.m[9], m.m[10]);
}

// The normal of an exported file's plane (Image Orientation (Patient)).
TI_3Vec FileNormal(const std::string& path) {
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return TI_3Vec(0, 0, 0);
  double v[6] = {};
  for (unsigned long i = 0; i < 6; ++i) file.getDataset()->findAndGetFloat64(DCM_ImageOrientationPatient, v[i], i);
  const TI_3Vec r(static_cast<float>(v[0]), static_cast<float>(v[1]), static_cast<float>(v[2]));
  const TI_3Vec c(static_cast<float>(v[3]), static_cast<float>(v[4]), static_cast<float>(v[5]));
  return TI_Cross(r, c);
}

}  // namespace

// A protocol chosen first, second or after another is applied whole: its plane reaches the
// group, the three stack views sample its planes and "Filming" writes them, even when the
// views looked along another plane before (a main view turned 12 degrees off axial).
TEST_F(ExportDialog, EveryChosenProtocolIsAppliedToTheStackViewsAndTheFiles) { CheckEveryChosenProtocolIsApplied(); }

// The same on the phantom acquired obliquely and tilted, with unequal voxel sides, its files
// numbered in reverse: the planes are the protocols' in patient space.
class ExportDialogOnAnObliqueSeries : public ExportDialog {
 protected:
  Dat_SeriesData* SeriesData() const override { return mprtest::TheObliqueSeries().data; }
};

TEST_F(ExportDialogOnAnObliqueSeries, EveryChosenProtocolIsAppliedToTheStackViewsAndTheFiles) {
  CheckEveryChosenProtocolIsApplied();
}

void ExportDialog::CheckEveryChosenProtocolIsApplied() {
  FilmWindow main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  dialog->SetMainWindow(&main);
  MPR_WndManager* stack[3] = {nullptr, nullptr, nullptr};
  for (auto& w : windows) {
    const int role = MPR_LayoutRole(w.get());
    if (role == MPR_Role_StackMain) stack[0] = w.get();
    if (role == MPR_Role_StackFirst) stack[1] = w.get();
    if (role == MPR_Role_StackLast) stack[2] = w.get();
  }
  ASSERT_TRUE(stack[0] && stack[1] && stack[2]);
  const char* names[3] = {"main", "first", "last"};
  // The views turned off axial first, as a rotation in the main view leaves them.
  StopPasses();
  const float a = 12.0f * 3.14159265f / 180.0f;
  TI_3Vec turned(0.0f, std::sin(a), std::cos(a));
  *group->GetMPRParams()->GetNormal() = turned;
  group->DownCopyParams();
  root->Draw();
  Settle();
  for (int k = 0; k < 3; ++k)
    EXPECT_LT(std::fabs(SampledNormal(stack[k]).z), 0.99f) << names[k] << ": the views start turned";

  struct Step {
    const char* protocol;
    int axis;  // of the plane's normal: 0 x, 1 y, 2 z
    bool film;
  };
  const Step steps[] = {{"AXIAL", 2, true}, {"SAGITTAL", 0, false}, {"RADIAL MIP", -1, false},
                        {"CORONAL", 1, true}, {"AXIAL", 2, true}};
  for (const Step& step : steps) {
    SCOPED_TRACE(step.protocol);
    SelectProtocol(step.protocol);
    ASSERT_NE(Current(), nullptr);
    EXPECT_EQ(Current()->GetName(), step.protocol);
    root->Draw();
    Settle();
    if (step.axis < 0) continue;  // the fan's planes: only what follows it matters here
    for (int k = 0; k < 3; ++k) {
      const TI_3Vec n = SampledNormal(stack[k]);
      EXPECT_NEAR(std::fabs(n.Ptr()[step.axis]), 1.0f, 1e-3) << names[k] << " view samples " << n.x << " " << n.y << " " << n.z;
    }
    if (!step.film) continue;
    StopPasses();
    Current()->SetAddRefImage(false);
    Current()->SetNbSlices(3);
    const size_t before = main.paths.size();
    ClickControl(MPR_ExportDlg::kFilming);
    ASSERT_NE(dialog->GetJob(), nullptr) << dialog->GetOutputMessage();
    EXPECT_TRUE(kxtest::PumpUntil([&] { return dialog->GetOutputMessage() == "All images are present on film composer."; }, 20000))
        << dialog->GetOutputMessage();
    dialog->GetJob()->Wait();
    kxtest::PumpMessages();
    ASSERT_EQ(main.paths.size(), before + 3);
    for (size_t f = before; f < main.paths.size(); ++f) {
      const TI_3Vec n = FileNormal(main.paths[f]);
      EXPECT_NEAR(std::fabs(n.Ptr()[step.axis]), 1.0f, 1e-3) << "file " << f << ": " << n.x << " " << n.y << " " << n.z;
    }
  }
  Png(SeriesData() == mprtest::TheSeries().data ? "reslicer_export_dialog_protocols"
                                                 : "reslicer_export_dialog_protocols_oblique");
  for (const std::string& p : main.paths) fs::remove(p);
  main.DestroyWindow();
}

namespace {

// The pixels of a window's last full-quality reslice above the volume's lowest value.
int PictureInView(MPR_WndManager* w, int lowest) {
  RPL_Pipeline* full = w && w->GetMPRWindow() ? w->GetMPRWindow()->GetPipeline(1) : nullptr;
  RPL_Stage* s = full ? full->GetStageByType(RPL_TYPE_SOURCE) : nullptr;
  TI_Raster* r = s ? s->GetOutRaster(0) : nullptr;
  if (!r || !r->data) return -1;
  int n = 0;
  for (int y = 0; y < r->height; ++y)
    for (int x = 0; x < r->width; ++x)
      n += static_cast<const short*>(r->data)[static_cast<size_t>(y) * (r->GetLineBytes() / 2) + x] > lowest;
  return n;
}

// The pixels of an exported file above the volume's lowest value.
int PictureInFile(const std::string& path, int lowest) {
  DcmFileFormat file;
  if (file.loadFile(path.c_str()).bad()) return -1;
  const Uint16* pixels = nullptr;
  unsigned long count = 0;
  if (file.getDataset()->findAndGetUint16Array(DCM_PixelData, pixels, &count).bad()) return -1;
  int n = 0;
  for (unsigned long i = 0; i < count; ++i) n += static_cast<short>(pixels[i]) > lowest;
  return n;
}

}  // namespace

// An axial stack of contiguous 3 mm slices whose first and last slabs pass the volume's
// ends (their planes within it): the stack views and the exported images show the same,
// none of the exported images is empty where the views show a picture.
TEST_F(ExportDialog, NoExportedImageIsEmptyWhereTheStackViewsShowAPicture) {
  FilmWindow main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  dialog->SetMainWindow(&main);
  SelectProtocol("AXIAL");
  ASSERT_NE(Current(), nullptr);
  StopPasses();
  Current()->SetAddRefImage(false);
  auto* parallel = dynamic_cast<MPR_ExportParallelProtocol*>(Current());
  ASSERT_NE(parallel, nullptr);
  ASSERT_TRUE(parallel->IsContiguous());
  // 20 slices of 3 mm about the centre of the 60 mm volume: the end planes lie 1.5 mm inside
  // its outermost slices' faces, their slabs reach the faces.
  Current()->SetNbSlices(20);
  EXPECT_NEAR(Current()->GetSliceThickness(), 3.0f, 1e-3);
  Dlg()->UpdateProtocolData();
  Dlg()->GetDlgState();
  root->Draw();
  Settle();
  MPR_WndManager* first = nullptr;
  MPR_WndManager* last = nullptr;
  for (auto& w : windows) {
    if (MPR_LayoutRole(w.get()) == MPR_Role_StackFirst) first = w.get();
    if (MPR_LayoutRole(w.get()) == MPR_Role_StackLast) last = w.get();
  }
  ASSERT_TRUE(first && last);
  const int lowest = group->GetVolData()->GetMinPixelValue();
  const int shownFirst = PictureInView(first, lowest), shownLast = PictureInView(last, lowest);
  ClickControl(MPR_ExportDlg::kFilming);
  ASSERT_NE(dialog->GetJob(), nullptr) << dialog->GetOutputMessage();
  EXPECT_TRUE(kxtest::PumpUntil([&] { return dialog->GetOutputMessage() == "All images are present on film composer."; }, 20000))
      << dialog->GetOutputMessage();
  dialog->GetJob()->Wait();
  kxtest::PumpMessages();
  ASSERT_EQ(main.paths.size(), 20u);
  std::vector<int> inFiles;
  for (const std::string& p : main.paths) inFiles.push_back(PictureInFile(p, lowest));
  for (size_t k = 0; k < inFiles.size(); ++k) EXPECT_GT(inFiles[k], 0) << "image " << k << " is empty";
  // The end images say the thinner slab they sampled; the others the protocol's.
  auto thickness = [](const std::string& path) {
    DcmFileFormat file;
    Float64 t = -1.0;
    if (file.loadFile(path.c_str()).good()) file.getDataset()->findAndGetFloat64(DCM_SliceThickness, t);
    return t;
  };
  EXPECT_GT(thickness(main.paths.front()), 0.0);
  EXPECT_LT(thickness(main.paths.front()), 3.0);
  EXPECT_LT(thickness(main.paths.back()), 3.0);
  EXPECT_NEAR(thickness(main.paths[10]), 3.0, 1e-3);
  EXPECT_GT(shownFirst, 0);
  EXPECT_GT(shownLast, 0);
  for (const std::string& p : main.paths) fs::remove(p);
  main.DestroyWindow();
}

// The layout of a workspace whose config.xml could not be read: the dialog has no protocol
// and says why on its status line; "Filming" and "Archive" say it again in a message, start
// nothing and write nothing.
class ExportDialogWithoutConfiguration : public ExportDialog {
 protected:
  bool WithoutConfiguration() const override { return true; }
};

TEST_F(ExportDialogWithoutConfiguration, TheDialogSaysWhyItHasNoProtocol) {
  ASSERT_NE(Dlg(), nullptr);
  EXPECT_EQ(Current(), nullptr);
  const std::string why = "No export protocol. The workspace configuration (config.xml) could not be read.";
  CString status;
  Dlg()->GetDlgItemText(MPR_ExportDlg::kStatus, status);
  EXPECT_EQ(std::string(status.GetString()), why);
  std::vector<std::string> told;
  auto previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    told.push_back(text);
    return IDOK;
  });
  ClickControl(MPR_ExportDlg::kFilming);
  ClickControl(MPR_ExportDlg::kArchive);
  KxSetMessageBoxHandler(previous);
  EXPECT_EQ(told, (std::vector<std::string>{why, why}));
  EXPECT_EQ(dialog->GetJob(), nullptr);
  Dlg()->GetDlgItemText(MPR_ExportDlg::kStatus, status);
  EXPECT_EQ(std::string(status.GetString()), why);
  Png("reslicer_export_dialog_without_configuration");
}

// Save writes the dialog's values into the selected stored protocol and the configuration;
// Delete removes it from both.
TEST_F(ExportDialog, SaveAndDeleteRewriteTheStoredList) {
  SelectProtocol("AXIAL");
  ASSERT_NE(Current(), nullptr);
  ASSERT_FALSE(Current()->IsPermanent());
  StopPasses();
  Current()->SetContantNbImage(false);
  Current()->SetNbSlices(13);
  Dlg()->UpdateProtocolData();
  HWND save = Dlg()->GetForm()->GetDlgItem(Vol_ProtocolForm::kSave)->m_hWnd;
  RECT r{};
  ::GetClientRect(save, &r);
  kxtest::Click(save, POINT{r.right / 2, r.bottom / 2});
  kxtest::PumpMessages();
  auto stored = [&](const char* name) -> XML::DOMNode* {
    XML::DOMNode* config = XML::CGXML::GetFirstNode(xml.GetDocument()->getDocumentElement(), "MPRConfig");
    std::vector<Vol_ExportProtocol*> list;
    MPR_ExportXMLSerializer().Read(config, list);
    XML::DOMNode* found = nullptr;
    for (Vol_ExportProtocol* p : list) {
      if (p->GetName() == name) {
        found = config;
        savedCount = p->GetNbSlices();
      }
      delete p;
    }
    return found;
  };
  ASSERT_NE(stored("AXIAL"), nullptr);
  EXPECT_EQ(savedCount, 13u);
  HWND del = Dlg()->GetForm()->GetDlgItem(Vol_ProtocolForm::kDelete)->m_hWnd;
  kxtest::Click(del, POINT{r.right / 2, r.bottom / 2});
  kxtest::PumpMessages();
  EXPECT_EQ(stored("AXIAL"), nullptr);
  EXPECT_NE(stored("CORONAL"), nullptr);
  EXPECT_FALSE(Dlg()->GetForm()->HaveProtoNamed("AXIAL"));
}

// The layout closed while a film export runs: the export is cancelled and the interface
// thread, waiting for its end, still answers the worker's hand-over (no deadlock).
TEST_F(ExportDialog, ClosingTheLayoutMidWayCancelsTheExport) {
  FilmWindow main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  dialog->SetMainWindow(&main);
  SelectProtocol("AXIAL");
  ASSERT_NE(Current(), nullptr);
  StopPasses();
  Current()->SetAddRefImage(false);
  Current()->SetNbSlices(40);
  ClickControl(MPR_ExportDlg::kFilming);
  ASSERT_NE(dialog->GetJob(), nullptr);
  EXPECT_TRUE(kxtest::PumpUntil([&] { return main.paths.size() >= 1; }, 20000));
  // The manager goes with the layout, which the host announces first.
  root->LayoutIsAboutToChange();
  std::weak_ptr<MPR_ExportDlgManager> gone = dialog;
  dialog.reset();
  windows.clear();
  group.reset();
  root.reset();
  EXPECT_TRUE(gone.expired());
  EXPECT_FALSE(Dsp_Exporter::IsCurrentlyExporting());
  EXPECT_LT(main.paths.size(), 40u);
  for (const std::string& p : main.paths) fs::remove(p);
  main.DestroyWindow();
}
