// The main view's hanging protocols, mammography view types and presentation navigation in
// the started application: a four-image mammography study made with DCMTK's dcmodify
// (views CC and MLO, laterality L and R, modality MG) placed and mirrored by the shipped
// HP.xml through the view-type commands and through the frame's protocol selection of a
// hanging-protocol series; presentation states made by dcmpsmk and CAD reports made by
// xml2dsr shown on the active image by the commands and messages of the navigation.
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>

#include <testsupport/CadReportXml.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CVARNSerieCAD.h>
#include <viewer/CVARNSerieGSPS.h>
#include <viewer/CVARNSerieHP.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <cdbrowse/GIconView.h>
#include <presentation/CadMarks.h>
#include <presentation/HPConfig.h>

#include <foundation/GColor.h>
#include <settings/LayoutPresets.h>

#include <testsupport/Mammogram.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

struct MammoView {
  const char* name;
  const char* side;
  const char* code;  // view code of the View Code Sequence
  const char* uid;
};
// In the series' order: the protocols place them otherwise.
const MammoView kViews[] = {{"LCC", "L", "R-10242", kLeft},
                            {"RCC", "R", "R-10242", kRight},
                            {"LMLO", "L", "R-10226", "1.2.826.0.1.3680043.9.7433.2.5"},
                            {"RMLO", "R", "R-10226", "1.2.826.0.1.3680043.9.7433.2.6"}};

class HangingProtocolViewTest : public StartedFrameFixture {
 public:
  HangingProtocolViewTest() : StartedFrameFixture("kx-hanging-view") {}
  void SetUp() override {
    if (!kxtest::OnPath("dcmodify")) GTEST_SKIP() << "DCMTK tools missing";
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    ASSERT_NE(ActiveView(), nullptr);
    ASSERT_TRUE(doc->GetHPConfig()) << "the shipped hanging protocols are loaded";
    ASSERT_NE(doc->GetDicomProperties(), nullptr) << "the shipped property rules are loaded";
    viewer::CViewerContext::Get().seriesSynchronisation = 2;
  }

  // The hanging protocols' waits are shorter than the fixture's.
  static bool Wait(const std::function<bool()>& done, int seconds = 30) { return StartedFrameFixture::Wait(done, seconds); }

  // pydicom's CT_small turned into one mammography view by dcmodify (a prefix gives
  // another study's copy its own file and instance UID); with `breasts` set, a mammogram
  // of a breast on a dark film instead.
  std::string MakeView(const MammoView& v, int number, const std::string& prefix = "") {
    const std::string path = m_files.File(prefix + v.name + ".dcm");
    const std::string uid = prefix.empty() ? std::string(v.uid) : std::string(v.uid) + ".9";
    if (breasts) {
      kxtest::MammogramView m;
      m.laterality = v.side;
      m.viewCode = v.code;
      m.instanceUid = uid;
      m.number = number;
      EXPECT_TRUE(kxtest::WriteMammogram(path, m));
      return path;
    }
    fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm", path, fs::copy_options::overwrite_existing);
    EXPECT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-q", "-m", "(0008,0018)=" + uid, "-m",
                                  "(0008,0060)=MG", "-i", std::string("(0020,0062)=") + v.side, "-i",
                                  std::string("(0054,0220)[0].(0008,0100)=") + v.code, "-i",
                                  "(0054,0220)[0].(0008,0102)=SRT", "-m", "(0020,0013)=" + std::to_string(number),
                                  path}),
              0);
    return path;
  }

  // A study of one MG series of the four views, loaded, added to the document; its
  // images are named by the prefix and the view.
  void AddMammoStudy(const std::string& date = "17/12/2026 10:15:00", const std::string& prefix = "") {
    study = new CVARNExamen();
    study->SetStudyDate(date);
    mg = new CVARNDefaultSerie(nsModality::MG);
    mg->SetSeriesIndex(0);
    mg->SetStudy(study);
    ASSERT_TRUE(study->AddSerie(mg, nsModality::MG));
    study->SetSeriesCount(1);
    mg->SetSourceKind(viewer::KIND_SINGLE_FILE);
    int i = 0;
    std::vector<CViewerImage*> added;
    for (const MammoView& v : kViews) {
      auto* image = new CViewerImage(mg);
      ASSERT_TRUE(image->SetLocalFile(MakeView(v, i + 1, prefix), i));
      mg->InsertImage(image);
      images[prefix + v.name] = image;
      added.push_back(image);
      ++i;
    }
    mg->SetImageCount(4);
    // Loaded as a download worker loads a local file.
    for (CViewerImage* image : added) {
      ASSERT_TRUE(image->LoadLocalFile());
      image->OnImageLoaded();
      image->SetLoaded(true);
    }
    ASSERT_TRUE(doc->AddExamen(study));
  }

  // The image shown in each cell, by view name ("" for an empty cell).
  std::vector<std::string> Cells() const {
    std::vector<std::string> names;
    for (int i = 0; i < view->GetCaseCount(); ++i) {
      std::string name;
      for (const auto& [n, image] : images)
        if (view->GetCaseImage(i) == image) name = n;
      names.push_back(name);
    }
    return names;
  }
  // The document's hanging-protocol series, or null.
  CVARNSerieHP* HpSerie() const {
    CVARNExamen* hpStudy = doc->GetHangingProtocolExamen();
    return hpStudy ? dynamic_cast<CVARNSerieHP*>(hpStudy->GetSerie(0)) : nullptr;
  }
  std::map<std::string, bool> Mirrored() const {
    std::map<std::string, bool> m;
    for (const auto& [n, image] : images) m[n] = image->IsMammoMirrored();
    return m;
  }
  int ZoomOf(const std::string& name) const {
    CParametresImage* state = images.at(name)->GetDisplayState();
    return state && state->GetZoomState() ? state->GetZoomState()->GetType() : -1;
  }

  void SavePicture(const std::string& name) {
    view->UpdateAllCases();
    kxtest::PumpMessages();
    for (int i = 0; i < view->GetCaseCount(); ++i)
      if (CGWnd* wnd = view->GetCase(i)->GetWnd()) wnd->UpdateWindow();
    kxtest::PumpMessages();
    kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, name);
  }

  CVARNExamen* study = nullptr;  // owned by the document
  CVARNDefaultSerie* mg = nullptr;
  std::map<std::string, CViewerImage*> images;
  bool breasts = false;
};

// Ctrl+numeric-pad 6 (CC), 7 (MLO), 8 (ML) through their commands: the named layouts of the
// configuration place the images, mirrored left ones, with the fit-breast zoom; the same
// command again returns to the series layout with every image fitted to the window.
TEST_F(HangingProtocolViewTest, ViewTypeCommandsPlaceTheImagesByTheNamedLayouts) {
  AddMammoStudy();
  doc->DisplayExamen(0, 0, false, false, nullptr);
  kxtest::PumpMessages();
  ASSERT_EQ(view->GetCurrentSerie(), mg);
  ASSERT_EQ(view->GetCaseCount(), 1);
  EXPECT_EQ(Cells(), std::vector<std::string>{"LCC"});
  EXPECT_FALSE(view->IsMammoLayout());

  view->SendMessage(WM_COMMAND, 16206, 0);  // CC
  EXPECT_EQ(view->GetMammoViewType(), CVARNViewerView::kMammoViewCC);
  EXPECT_TRUE(view->IsMammoLayout());
  EXPECT_EQ(view->GetLayoutColumns() * 10 + view->GetLayoutRows(), 21);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"RCC", "LCC"}));
  // A left image not mirrored in a box without the flag is mirrored; a right one is left.
  EXPECT_EQ(Mirrored(), (std::map<std::string, bool>{{"LCC", true}, {"RCC", false}, {"LMLO", false}, {"RMLO", false}}));
  EXPECT_EQ(ZoomOf("RCC"), HP::ZOOM_FIT_BREAST);
  EXPECT_EQ(ZoomOf("LCC"), HP::ZOOM_FIT_BREAST);
  EXPECT_EQ(ZoomOf("RMLO"), HP::ZOOM_FIT_TO_WINDOW) << "an image not placed keeps its zoom";
  SavePicture("koltoxu_hanging_view_type_cc");

  // MLO: the other pair; placing again never mirrors twice.
  view->SendMessage(WM_COMMAND, 16208, 0);
  EXPECT_EQ(view->GetMammoViewType(), CVARNViewerView::kMammoViewMLO);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"RMLO", "LMLO"}));
  EXPECT_EQ(Mirrored(), (std::map<std::string, bool>{{"LCC", true}, {"RCC", false}, {"LMLO", true}, {"RMLO", false}}));
  view->UpdateLoadedCases();
  EXPECT_EQ(Cells(), (std::vector<std::string>{"RMLO", "LMLO"}));
  EXPECT_TRUE(Mirrored()["LMLO"]);

  // ML: no image matches, both cells stay empty.
  view->SendMessage(WM_COMMAND, 16207, 0);
  EXPECT_EQ(view->GetMammoViewType(), CVARNViewerView::kMammoViewML);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"", ""}));
  EXPECT_FALSE(view->ApplyHPSequence(*doc->GetHPConfig()->GetDefine().Find("VIEW_TYPE_ML")))
      << "a cell without image";

  // ML again: the view type is left, the series layout (1 x 1) is back, all fitted.
  view->SendMessage(WM_COMMAND, 16207, 0);
  EXPECT_EQ(view->GetMammoViewType(), 0);
  EXPECT_FALSE(view->IsMammoLayout());
  EXPECT_EQ(view->GetLayoutColumns() * 10 + view->GetLayoutRows(), 11);
  EXPECT_EQ(Cells(), std::vector<std::string>{"LCC"});
  for (const auto& [name, image] : images) EXPECT_EQ(ZoomOf(name), HP::ZOOM_FIT_TO_WINDOW) << name;

  // Fit breast (16159) on the active image.
  view->SendMessage(WM_COMMAND, 16159, 0);
  EXPECT_EQ(ZoomOf("LCC"), HP::ZOOM_FIT_BREAST);

  // CC shown, then another series display leaves the view type.
  view->SendMessage(WM_COMMAND, 16206, 0);
  ASSERT_EQ(view->GetMammoViewType(), CVARNViewerView::kMammoViewCC);
  doc->DisplayExamen(0, 0, false, false, nullptr);
  EXPECT_EQ(view->GetMammoViewType(), 0);
}

TEST_F(HangingProtocolViewTest, ViewTypeCommandsDoNothingOnASeriesThatIsNotMG) {
  const std::string path = m_files.File("ct.dcm");
  fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm", path);
  ASSERT_TRUE(doc->OpenFile(path));
  kxtest::PumpMessages();
  ASSERT_NE(view->GetCurrentSerie(), nullptr);
  for (UINT command : {16206u, 16207u, 16208u}) {
    view->SendMessage(WM_COMMAND, command, 0);
    EXPECT_EQ(view->GetMammoViewType(), 0) << command;
    EXPECT_EQ(view->GetCaseCount(), 1);
  }
}

// The frame's selection of a protocol and sequence of the shipped file, from the MG series
// shown in a grid of two views: the view's layout and position and the frame's grid are
// saved, the grid becomes one view, and the document's hanging-protocol study is built for
// the protocol from the open studies; it places, mirrors and zooms their images. A box
// with the flip flag shows a left image as it is; a box of a study the history lacks stays
// empty; a newer study moves the older one to N-1. Without an active view the study goes.
TEST_F(HangingProtocolViewTest, TheFramesProtocolSelectionHangsTheGatheredImages) {
  AddMammoStudy();
  std::shared_ptr<HP::CHPConfig> config = doc->GetHPConfig();
  ASSERT_GE(config->GetNbHP(), 2u);
  frame->SendMessage(UM_SET_SERIES_GRID, 2, 1);
  kxtest::PumpMessages();
  ASSERT_EQ(frame->GetSplitter().GetColumnCount(), 2);
  view = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, 0));
  ASSERT_NE(view, nullptr);
  frame->SetActiveView(view);
  doc->DisplayExamen(0, 0, false, false, nullptr);
  kxtest::PumpMessages();
  ASSERT_EQ(view->GetCurrentSerie(), mg);
  view->SetRequestedLayout(2, 2);
  EXPECT_EQ(doc->GetHangingProtocolExamen(), nullptr);

  // Protocol 2, "N.L.Inv_CC-N1.L_CC": the current left CC in a flipped box, as it is; the
  // prior study's box stays empty (the history has only the current study).
  EXPECT_FALSE(frame->ApplyHangingProtocol(1, 4)) << "a cell stays without image";
  ASSERT_NE(HpSerie(), nullptr);
  EXPECT_EQ(doc->GetExamenCount(), 2);
  EXPECT_EQ(doc->GetHangingProtocolExamen(), doc->GetExamen(1));
  EXPECT_EQ(doc->GetHangingProtocolExamen()->GetHistoryCount(), 1);
  EXPECT_EQ(HpSerie()->GetImageCount(), 4);
  EXPECT_EQ(frame->GetSplitter().GetColumnCount() * 10 + frame->GetSplitter().GetRowCount(), 11) << "one view";
  EXPECT_EQ(frame->GetSavedGridColumns() * 10 + frame->GetSavedGridRows(), 21);
  view = frame->GetActiveViewPane();
  ASSERT_NE(view, nullptr);
  int columns = 0, rows = 0;
  view->GetSavedLayout(columns, rows);
  EXPECT_EQ(columns * 10 + rows, 22) << "the view's requested layout";
  EXPECT_EQ(view->GetSavedExamen(), 0);
  EXPECT_EQ(view->GetSavedSerie(), 0);
  ASSERT_EQ(view->GetCurrentSerie(), HpSerie()) << "the active view shows the hanging-protocol study";
  EXPECT_EQ(config->GetCurrentHPIndex(), 1) << "the document's current protocol";
  EXPECT_EQ(view->GetLayoutColumns() * 10 + view->GetLayoutRows(), 21);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"LCC", ""}));
  EXPECT_FALSE(Mirrored()["LCC"]);
  EXPECT_EQ(HpSerie()->GetHangingProtocol()->GetCurrentSequenceIndex(), 4u);

  // Protocol 1, "N.RL_MLOCC", from the hanging-protocol series: the study is built anew
  // (one of it), the saved layout and grid stay; the four views in one row, left ones mirrored.
  view->SaveLayout(7, 7);
  EXPECT_TRUE(frame->ApplyHangingProtocol(0, 0));
  EXPECT_EQ(doc->GetExamenCount(), 2);
  view->GetSavedLayout(columns, rows);
  EXPECT_EQ(columns * 10 + rows, 77) << "nothing saved from a hanging-protocol series";
  EXPECT_EQ(frame->GetSavedGridColumns() * 10 + frame->GetSavedGridRows(), 21);
  EXPECT_EQ(view->GetCurrentSerie(), HpSerie());
  EXPECT_EQ(view->GetLayoutColumns() * 10 + view->GetLayoutRows(), 41);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"RMLO", "LMLO", "RCC", "LCC"}));
  EXPECT_EQ(Mirrored(), (std::map<std::string, bool>{{"LCC", true}, {"RCC", false}, {"LMLO", true}, {"RMLO", false}}));
  for (const auto& [name, image] : images) EXPECT_EQ(ZoomOf(name), HP::ZOOM_FIT_BREAST) << name;
  SavePicture("koltoxu_hanging_protocol_mlo_cc");

  // The same grid again ("N.RL_CC" is 2 x 1, then "N.RL_MLO"): the frame places again.
  EXPECT_TRUE(frame->ApplyHangingProtocol(0, 2));
  EXPECT_EQ(Cells(), (std::vector<std::string>{"RCC", "LCC"}));
  EXPECT_TRUE(frame->ApplyHangingProtocol(0, 1));
  EXPECT_EQ(Cells(), (std::vector<std::string>{"RMLO", "LMLO"}));

  // The view-type commands are not for a hanging-protocol series.
  view->SendMessage(WM_COMMAND, 16206, 0);
  EXPECT_EQ(view->GetMammoViewType(), 0);

  // A newer study opened (it takes the hanging-protocol study's place) and shown: the next
  // protocol gathers both; the newer is N, the first study N-1.
  AddMammoStudy("31/12/2030 23:59:59", "new");
  EXPECT_EQ(doc->GetHangingProtocolExamen(), nullptr);
  ASSERT_EQ(doc->GetExamenCount(), 2);
  doc->DisplayExamen(1, 0, false, false, nullptr);
  kxtest::PumpMessages();
  view = frame->GetActiveViewPane();
  ASSERT_EQ(view->GetCurrentSerie(), mg);
  EXPECT_TRUE(frame->ApplyHangingProtocol(0, 2));
  ASSERT_NE(HpSerie(), nullptr);
  EXPECT_EQ(doc->GetHangingProtocolExamen()->GetHistoryCount(), 2);
  EXPECT_EQ(HpSerie()->GetImageCount(), 8);
  view->GetSavedLayout(columns, rows);
  EXPECT_EQ(view->GetSavedExamen(), 1) << "the newer study's position is saved";
  EXPECT_EQ(Cells(), (std::vector<std::string>{"newRCC", "newLCC"}));
  EXPECT_TRUE(frame->ApplyHangingProtocol(1, 4));
  EXPECT_EQ(Cells(), (std::vector<std::string>{"newLCC", "LCC"}));
  EXPECT_FALSE(frame->ApplyHangingProtocol(5, 0)) << "no such protocol";
  EXPECT_FALSE(frame->ApplyHangingProtocol(-1, 0));
  EXPECT_NE(HpSerie(), nullptr) << "a refused protocol changes nothing";

  // The study goes when it is removed; the view that showed it shows nothing.
  EXPECT_TRUE(doc->RemoveHangingProtocolExamen());
  EXPECT_EQ(doc->GetExamenCount(), 2);
  EXPECT_EQ(view->GetCurrentSerie(), nullptr);
  EXPECT_FALSE(doc->RemoveHangingProtocolExamen());
  // The view keeps the protocol's 2 x 1 cells without a series, which the closing of the
  // studies cannot undo (a layout needs a series): a study shown again lets it put the view
  // back at one cell for the cases after this one.
  doc->DisplayExamen(0, 0, false, false, nullptr);
  kxtest::PumpMessages();
  EXPECT_NE(view->GetCurrentSerie(), nullptr);
}

// Fit breast through the shipped protocol "N.RL_MLOCC" on mammograms of a breast on a dark
// film: each image's breast rectangle is the one the image library found around the
// bright region, and each cell shows its breast magnified to fill the cell's width, where
// fitting the whole film to the cell leaves most of it dark.
TEST_F(HangingProtocolViewTest, FitBreastFillsEachCellWithItsBreastNotTheFilm) {
  breasts = true;
  AddMammoStudy();
  doc->DisplayExamen(0, 0, false, false, nullptr);
  kxtest::PumpMessages();
  view = frame->GetActiveViewPane();
  ASSERT_NE(view, nullptr);
  for (const auto& [name, image] : images) {
    TI_Rect r;
    ASSERT_TRUE(image->GetBreastRect(r)) << name;
    // The half-ellipse: 150 pixels deep from the right edge, 180 up and down from row 250.
    EXPECT_NEAR(r.x, 249, 8) << name;
    EXPECT_NEAR(r.x + r.width, 400, 2) << name;
    EXPECT_NEAR(r.y, 70, 8) << name;
    EXPECT_NEAR(r.y + r.height, 431, 8) << name;
    // Loaded as a mammogram: the program's property rules and the study date kept with the
    // display state.
    CParametresImage* state = image->GetDisplayState();
    ASSERT_NE(state->GetParameterSet(), nullptr) << name;
    const char* viewName = state->GetParameterSet()->GetStringValue("View");
    EXPECT_STREQ(viewName, name.find("CC") != std::string::npos ? "CC" : "MLO") << name;
    EXPECT_EQ(state->GetDateText(), "20261217") << name;
  }
  // The thumbnails of the series: the study date above, the kind of image or the
  // laterality and view below.
  ASSERT_NE(view->GetIconView(), nullptr);
  ASSERT_EQ(view->GetIconView()->ImageCount(), 4);
  for (int i = 0; i < 4; ++i) {
    cdbrowse::CdThumbnailImage thumbnail;
    ASSERT_TRUE(view->GetIconView()->GetImage(i, false, thumbnail)) << i;
    ASSERT_EQ(thumbnail.texts.size(), 2u) << i;
    EXPECT_EQ(thumbnail.texts[0].text, "17/12/2026");
    EXPECT_EQ(thumbnail.texts[0].corner, 4);
    EXPECT_EQ(thumbnail.texts[1].text, std::string(kViews[i].name)) << "laterality and view of image " << i;
    EXPECT_EQ(thumbnail.texts[1].corner, 5);
  }
  EXPECT_TRUE(frame->ApplyHangingProtocol(0, 0));
  view = frame->GetActiveViewPane();
  ASSERT_EQ(view->GetCurrentSerie(), HpSerie());
  ASSERT_EQ(view->GetCaseCount(), 4);
  for (const auto& [name, image] : images) ASSERT_EQ(ZoomOf(name), HP::ZOOM_FIT_BREAST) << name;

  // The breast's extent in a cell: the columns and rows where the image shows grey (the
  // film is black; the corner texts are coloured or white and thin).
  struct Extent {
    double width, height, area;  // fractions of the cell
  };
  const auto measure = [&](int cell) {
    CGWnd* wnd = view->GetCase(cell)->GetWnd();
    CRect client;
    wnd->GetClientRect(&client);
    const std::vector<uint32_t> pixels = kxtest::ClientPixels(wnd->m_hWnd);
    const int w = client.Width(), h = client.Height();
    int left = w, right = -1, top = h, bottom = -1;
    long area = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const uint32_t p = pixels[static_cast<size_t>(y) * w + x];
        const int r = (p >> 16) & 0xFF, g = (p >> 8) & 0xFF, b = p & 0xFF;
        if (r < 24 || r != g || g != b || r == 255) continue;
        ++area;
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    if (right < left) return Extent{0, 0, 0};
    return Extent{(right - left + 1.0) / w, (bottom - top + 1.0) / h, static_cast<double>(area) / (w * h)};
  };
  SavePicture("koltoxu_hanging_protocol_fit_breast");
  std::vector<Extent> fitted;
  for (int i = 0; i < 4; ++i) fitted.push_back(measure(i));

  // The same cells with the whole film fitted.
  for (const auto& [name, image] : images) image->GetDisplayState()->SetZoomState(0);
  SavePicture("koltoxu_hanging_protocol_fit_film");
  for (int i = 0; i < 4; ++i) {
    SCOPED_TRACE(i);
    const Extent whole = measure(i);
    EXPECT_GT(fitted[i].width, 0.8) << "the breast spans the cell";
    EXPECT_LT(whole.width, 0.45) << "the film's breast takes under half the cell";
    EXPECT_GT(fitted[i].area, 2.5 * whole.area);
  }
}

// The image menu of a hanging-protocol series lists the configuration's protocols and the
// history's studies; its entries hang the chosen protocol from its first step, or put the
// chosen study in the N slot and hang the current step again.
TEST_F(HangingProtocolViewTest, TheImageMenusProtocolAndHistoryEntriesHangAgain) {
  // Two studies of the patient: the newer one is N, the first one N-1.
  AddMammoStudy();
  AddMammoStudy("31/12/2030 23:59:59", "new");
  std::shared_ptr<HP::CHPConfig> config = doc->GetHPConfig();
  CVARNExamen::ResetHistoryOrder();
  doc->DisplayExamen(1, 0, false, false, nullptr);
  kxtest::PumpMessages();
  view = frame->GetActiveViewPane();
  // Protocol 1 sequence "N.RL_CC" (2 x 1): the newer study's craniocaudal images.
  ASSERT_TRUE(frame->ApplyHangingProtocol(0, 2));
  kxtest::PumpMessages();
  view = frame->GetActiveViewPane();
  ASSERT_TRUE(view->IsCurrentSerieHP());
  ASSERT_EQ(doc->GetHangingProtocolExamen()->GetHistoryCount(), 2);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"newRCC", "newLCC"}));

  // Every entry of the image menu: id -> checked.
  const auto entries = [&] {
    view->TranslateMenuCaptions();
    ZRMFC_MenuXP menu;
    EXPECT_TRUE(menu.CreatePopupMenu());
    view->BuildImageMenu(menu);
    std::map<UINT, bool> found;
    std::function<void(HMENU)> walk = [&](HMENU m) {
      for (int i = 0; i < GetMenuItemCount(m); ++i) {
        if (HMENU sub = GetSubMenu(m, i)) {
          walk(sub);
          continue;
        }
        const UINT id = GetMenuItemID(m, i);
        if (id != 0 && id != static_cast<UINT>(-1))
          found[id] = (GetMenuState(m, static_cast<UINT>(i), MF_BYPOSITION) & MF_CHECKED) != 0;
      }
    };
    walk(menu.m_hMenu);
    return found;
  };
  std::map<UINT, bool> menu = entries();
  for (unsigned i = 0; i < config->GetNbHP(); ++i) {
    ASSERT_TRUE(menu.count(31322 + i)) << "protocol " << i;
    EXPECT_EQ(menu[31322 + i], static_cast<int>(i) == config->GetCurrentHPIndex());
  }
  // Both history positions have their entry; the first study is not in the N slot yet.
  ASSERT_TRUE(menu.count(31342)) << "the newer study's entry";
  ASSERT_TRUE(menu.count(31343)) << "the first study's entry";
  EXPECT_FALSE(menu[31343]);

  // The first study chosen as N: the same step is hung again with its images.
  view->ExecuteContextMenuCommand(31343);
  kxtest::PumpMessages();
  view = frame->GetActiveViewPane();
  EXPECT_EQ(CVARNExamen::GetHistoryOrder(0), 1);
  ASSERT_NE(HpSerie(), nullptr);
  EXPECT_EQ(HpSerie()->GetHangingProtocol()->GetCurrentSequenceIndex(), 2u);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"RCC", "LCC"}));
  EXPECT_TRUE(entries()[31343]) << "ticked now";
  SavePicture("koltoxu_hanging_menu_history");

  // The second protocol from the menu: its first step, the history order reset.
  view->ExecuteContextMenuCommand(31323);
  kxtest::PumpMessages();
  view = frame->GetActiveViewPane();
  EXPECT_EQ(config->GetCurrentHPIndex(), 1);
  ASSERT_NE(HpSerie(), nullptr);
  EXPECT_EQ(HpSerie()->GetHangingProtocol()->GetCurrentSequenceIndex(), 0u);
  EXPECT_EQ(CVARNExamen::GetHistoryOrder(0), 0) << "reset";
  EXPECT_TRUE(entries()[31323]);
  CVARNExamen::ResetHistoryOrder();
}

// Presentation states (dcmpsmk) and CAD reports (xml2dsr) of the right CC image: the first
// CAD object (16291), the next (1349) up to the default presentation and round again, a
// context entry (31211 + n); the presentation states by 16292, 1348 and 31111 + n; with the
// synchronisation setting 0 nothing is applied; 2 seconds later every cell is refreshed.
TEST_F(HangingProtocolViewTest, PresentationNavigationShowsTheActiveImagesObjects) {
  if (!kxtest::OnPath("dcmpsmk") || !kxtest::OnPath("xml2dsr")) GTEST_SKIP() << "DCMTK tools missing";
  auto& context = viewer::CViewerContext::Get();
  context.presentationStatesEnabled = true;
  context.cadEnabled = true;
  CCadSensitivity::SetMassesSensitivity(100);
  CCadSensitivity::SetMicrosSensitivity(100);
  FWK::GAppColor::Set(FWK::GAppColor::Add("cCadMassColor"), RGB(255, 255, 255));
  AddMammoStudy();
  const std::string rightPath = m_files.File("RCC.dcm");

  // Two states of the right CC image, two CAD reports over both CC images.
  kxtest::TempDir objects("kx-hanging-objects");
  const std::vector<std::string> states = {"1.2.826.0.1.3680043.9.7433.3.1", "1.2.826.0.1.3680043.9.7433.3.2"};
  for (size_t i = 0; i < states.size(); ++i) {
    const std::string path = objects.File(states[i] + "_PR.dic");
    ASSERT_EQ(0, kxtest::RunProgram({"dcmpsmk", "-q", rightPath, path}));
    ASSERT_EQ(0, kxtest::RunProgram({"dcmodify", "-nb", "-q", "-m", "(0008,0018)=" + states[i], "-m",
                                     "(0070,0080)=LABEL" + std::to_string(i), "-i",
                                     i == 0 ? "(0070,0042)=90" : "(0070,0042)=180", "-i", "(0070,0041)=N", path}));
  }
  const std::vector<std::string> reports = {"1.2.826.0.1.3680043.9.7433.4.1", "1.2.826.0.1.3680043.9.7433.4.2"};
  for (size_t i = 0; i < reports.size(); ++i) {
    const std::string xml = objects.Write(
        reports[i] + ".xml",
        XmlReport(reports[i],
                  XmlFinding("F-01796", "Mass",
                             XmlProbability("87") +
                                 XmlOutline("POLYLINE", i == 0 ? "20/20,60/20,60/50,20/50,20/20" : "70/70,100/70,85/100,70/70",
                                            kRightItem)) +
                      XmlFinding("F-01796", "Mass", XmlProbability("60") + XmlOutline("POLYLINE", "5/5,9/5,9/9,5/5", kLeftItem)),
                  "CAD " + std::to_string(i)));
    std::string output;
    ASSERT_EQ(0, kxtest::RunProgram({"xml2dsr", "-q", xml, objects.File(reports[i] + "_SR.dic")}, &output, true))
        << output;
  }
  auto* gsps = new CVARNSerieGSPS();
  auto* cad = new CVARNSerieCAD();
  for (CVARNPresentationSerie* series : {static_cast<CVARNPresentationSerie*>(gsps), static_cast<CVARNPresentationSerie*>(cad)}) {
    series->SetStudy(study);
    ASSERT_TRUE(study->AddPresentationSerie(series));
    auto* record = new SDownloadSeriesInfos();
    record->imageSource = viewer::SOURCE_LOCAL;
    record->imageFolder = objects.Path();
    record->imageCount = 2;
    series->AddSeriesRecord(record);
    series->SetImageCount(2);
    series->SetSourceKind(viewer::KIND_SINGLE_FILE);
  }
  // The series link records, read as the download worker reads them.
  const auto read = [&](CVARNPresentationSerie& series, const std::string& text) {
    const std::string path = m_files.Write(series.GetModality() == nsModality::PR ? "pr.lnk" : "sr.lnk", text);
    FILE* file = std::fopen(path.c_str(), "rb");
    ASSERT_NE(file, nullptr);
    SDownloadSeriesInfos record;
    int expected = 0;
    char line[260];
    fpos_t position;
    while (std::fgets(line, sizeof line, file)) {
      if (line[0] == '\n') continue;
      ASSERT_EQ(fgetpos(file, &position), 0);
      ASSERT_TRUE(series.ParseImageSection(line, file, &position, expected, record)) << line;
      ASSERT_EQ(fsetpos(file, &position), 0);
    }
    std::fclose(file);
  };
  read(*gsps, "[PR0]\nUID=" + states[0] + "\nRSoIUID=" + std::string(kRight) + "\nSeUID=1.2.3\n[PR1]\nUID=" + states[1] +
                  "\nRSoIUID=" + kRight + "\nSeUID=1.2.3\n");
  read(*cad, "[0]\nUID=" + reports[0] + "\n[1]\nUID=" + reports[1] + "\n");
  for (CVARNPresentationSerie* series : {static_cast<CVARNPresentationSerie*>(gsps), static_cast<CVARNPresentationSerie*>(cad)}) {
    series->StartDownload(0, true, viewer::FORMAT_OWN);
    ASSERT_TRUE(Wait([&] { return series->GetLoadedCount() == 2; })) << series->GetModality();
    series->StopDownloadThreads();
  }

  doc->DisplayExamen(0, 0, false, false, nullptr);
  kxtest::PumpMessages();
  // The right CC image in the active cell.
  CViewerImage* right = images.at("RCC");
  ASSERT_TRUE(view->ShowImage(mg->GetDisplayIndex(right), false, true));
  ASSERT_EQ(view->GetActiveImage(true), right);
  ASSERT_EQ(study->GetCadObjectCount(*right), 2);
  ASSERT_EQ(study->GetPresentationObjectCount(*right), 2);
  const auto cadShown = [&] { return study->GetCadObjectPosition(*right); };
  const auto stateShown = [&] { return study->GetPresentationObjectPosition(*right); };

  // Setting 0: nothing is applied, the refresh is still scheduled.
  context.seriesSynchronisation = 0;
  const int before = view->GetCounters().updateAllCases;
  view->SendMessage(WM_COMMAND, 16291, 0);
  EXPECT_EQ(cadShown(), -1);
  EXPECT_TRUE(Wait([&] { return view->GetCounters().updateAllCases > before; }, 10)) << "timer 3 refreshes the cells";

  context.seriesSynchronisation = 2;
  struct Step {
    UINT message;
    WPARAM wParam;
    int cad, state;
    const char* what;
  } steps[] = {
      {WM_COMMAND, 16291, 0, -1, "first CAD object"},
      {UM_NEXT_CAD_OBJECT, 0, 1, -1, "next CAD object"},
      {UM_NEXT_CAD_OBJECT, 0, -1, -1, "past the last: the default presentation"},
      {UM_NEXT_CAD_OBJECT, 0, 0, -1, "none shown: the first"},
      {WM_COMMAND, 31211 + 1, 1, -1, "context entry of CAD object 1"},
      {WM_COMMAND, 16292, -1, 0, "first presentation state (none of them shown)"},
      {UM_SWITCH_PRESENTATION_STATE, 0, -1, 1, "next presentation state (F11)"},
      {WM_COMMAND, 31111 + 0, -1, 0, "context entry of state 0"},
      {UM_SWITCH_PRESENTATION_STATE, 0, -1, 1, "next"},
      {UM_SWITCH_PRESENTATION_STATE, 0, -1, -1, "past the last: the default presentation"},
  };
  for (const Step& step : steps) {
    const int refreshes = view->GetCounters().updateAllCases;
    view->SendMessage(step.message, step.wParam, 0);
    EXPECT_EQ(cadShown(), step.cad) << step.what;
    EXPECT_EQ(stateShown(), step.state) << step.what;
    EXPECT_EQ(view->GetCounters().updateAllCases, refreshes) << "only the active cell at once: " << step.what;
    if (step.cad == 1 && step.message == WM_COMMAND) {
      EXPECT_EQ(right->GetPresentation()->GetTypeName(), "CAD");
      SavePicture("koltoxu_hanging_cad_object");
    }
  }
  // The left image shows no object of its own.
  EXPECT_EQ(study->GetCadObjectPosition(*images.at("LCC")), -1);

  // Shift held inverts the MG series' flag: every image of the series the object applies
  // to takes it, and every cell is refreshed at once.
  BYTE keys[256];
  ASSERT_TRUE(GetKeyboardState(keys));
  keys[VK_SHIFT] = 0x80;
  SetKeyboardState(keys);
  const int all = view->GetCounters().updateAllCases;
  view->SendMessage(WM_COMMAND, 16291, 0);
  keys[VK_SHIFT] = 0;
  SetKeyboardState(keys);
  EXPECT_EQ(cadShown(), 0);
  EXPECT_EQ(study->GetCadObjectPosition(*images.at("LCC")), 0) << "the report names the left image too";
  EXPECT_EQ(study->GetCadObjectPosition(*images.at("RMLO")), -1) << "no report names it";
  EXPECT_GT(view->GetCounters().updateAllCases, all);
  context.presentationStatesEnabled = false;
  context.cadEnabled = false;
}

// Runs the application's own loop step (with its PreTranslateMessage) until the queue is empty.
void PumpThroughTheApplicationQueue() {
  MSG m;
  while (::PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) AfxPumpMessage();
}

// The frame's protocol and sequence commands: the keypad's plus and minus step through the
// configuration's protocols and wrap round; the steps move through the current protocol's
// sequences and stop at its ends.
TEST_F(HangingProtocolViewTest, TheFramesProtocolAndSequenceCommandsStepAndTheKeysWrapRound) {
  AddMammoStudy();
  std::shared_ptr<HP::CHPConfig> config = doc->GetHPConfig();
  const int n = static_cast<int>(config->GetNbHP());
  ASSERT_GE(n, 2);
  doc->DisplayExamen(0, 0, false, false, nullptr);
  kxtest::PumpMessages();
  // From the MG series: the last protocol's next command starts the first from the
  // series shown (the study is built by the frame).
  config->SelectHP(static_cast<unsigned>(n - 1));
  frame->SendMessage(WM_COMMAND, ID_NEXT_HANGING_PROTOCOL, 0);
  ASSERT_NE(HpSerie(), nullptr);
  view = frame->GetActiveViewPane();
  ASSERT_TRUE(view->IsCurrentSerieHP());
  ASSERT_EQ(config->GetCurrentHPIndex(), 0);
  EXPECT_EQ(Cells(), (std::vector<std::string>{"RMLO", "LMLO", "RCC", "LCC"}));
  const int steps = static_cast<int>(HpSerie()->GetHangingProtocol()->GetNbSequences());
  ASSERT_GE(steps, 2);
  auto step = [&] { return static_cast<int>(HpSerie()->GetHangingProtocol()->GetCurrentSequenceIndex()); };
  // The sequence steps: forward to the last, no further; back to the first, no further.
  frame->SetActiveWindow();
  view->SetFocus();
  PumpThroughTheApplicationQueue();
  for (int s = 1; s < steps; ++s) {
    frame->SendMessage(WM_COMMAND, ID_NEXT_HANGING_STEP, 0);
    EXPECT_EQ(step(), s);
  }
  frame->SendMessage(WM_COMMAND, ID_NEXT_HANGING_STEP, 0);
  EXPECT_EQ(step(), steps - 1);
  // The Left key inside the view is the previous step.
  auto target = [&] { return ::GetFocus() ? ::GetFocus() : view->m_hWnd; };
  // Keys go through the application's key handling, as in the program's loop.
  kxtest::SetPumpFilter([](MSG& m) { return KxTestApplication().PreTranslateMessage(&m) != FALSE; });
  kxtest::KeyClick(target(), Qt::Key_Left);
  PumpThroughTheApplicationQueue();
  EXPECT_EQ(step(), steps - 2);
  while (step() > 0) frame->SendMessage(WM_COMMAND, ID_PREVIOUS_HANGING_STEP, 0);
  frame->SendMessage(WM_COMMAND, ID_PREVIOUS_HANGING_STEP, 0);
  EXPECT_EQ(step(), 0);
  EXPECT_EQ(config->GetCurrentHPIndex(), 0) << "the steps keep the protocol";
  // The protocols: the keypad's minus before the first goes to the last, plus after the
  // last to the first; each starts at its first sequence.
  kxtest::KeyClick(target(), Qt::Key_Minus, Qt::KeypadModifier);
  PumpThroughTheApplicationQueue();
  EXPECT_EQ(config->GetCurrentHPIndex(), n - 1);
  EXPECT_EQ(step(), 0);
  kxtest::KeyClick(target(), Qt::Key_Plus, Qt::KeypadModifier);
  PumpThroughTheApplicationQueue();
  kxtest::SetPumpFilter({});
  EXPECT_EQ(config->GetCurrentHPIndex(), 0);
  frame->SendMessage(WM_COMMAND, ID_NEXT_HANGING_PROTOCOL, 0);
  EXPECT_EQ(config->GetCurrentHPIndex(), 1);
  frame->SendMessage(WM_COMMAND, ID_PREVIOUS_HANGING_PROTOCOL, 0);
  EXPECT_EQ(config->GetCurrentHPIndex(), 0);
  SavePicture("koltoxu_hanging_protocol_commands");
}

}  // namespace
