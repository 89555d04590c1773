// The main view's context menus in the started application, over real images (pydicom's
// CT and MR samples, copies given extra windows by DCMTK's dcmodify): which menu a button
// release opens, the tools menu's entries with their checked and disabled states, the
// image menu's study list and closing entry, the disjoint id blocks of the list entries,
// each entry carried out through the command routing (id -> observed effect), and both
// menus opened at the cursor and chosen from by keyboard (a PNG of each open menu).
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>

#include <settings/ContextMenuSettings.h>
#include <settings/LayoutPresets.h>
#include <settings/WindowingPresets.h>
#include <viewer/CParametresImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>

#include <domkit/CGXML.h>
#include <domkit/XStr.h>
#include <shapekit/GE_Manager.h>
#include <widgetkit/ZRMFC_MenuXP.h>

#include <mfcui/CCmdTarget.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include "UserInternal.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

// Every entry of a menu and its submenus: id -> menu flags (MF_CHECKED, MF_GRAYED).
void CollectEntries(HMENU menu, std::map<UINT, UINT>& entries, std::vector<std::string>* popups = nullptr) {
  const int count = GetMenuItemCount(menu);
  for (int i = 0; i < count; ++i) {
    if (HMENU sub = GetSubMenu(menu, i)) {
      if (popups) {
        char text[256] = {};
        GetMenuStringA(menu, static_cast<UINT>(i), text, sizeof text, MF_BYPOSITION);
        popups->push_back(text);
      }
      CollectEntries(sub, entries, popups);
      continue;
    }
    const UINT id = GetMenuItemID(menu, i);
    if (id == 0 || id == static_cast<UINT>(-1)) continue;
    entries[id] = GetMenuState(menu, static_cast<UINT>(i), MF_BYPOSITION) & (MF_CHECKED | MF_GRAYED);
  }
}

void Key(UINT vk) {
  kxuser::InjectKey(vk, true, false, false);
  kxuser::InjectKey(vk, false, false, false);
}

class ContextMenuTest : public StartedFrameFixture {
 public:
  ContextMenuTest() : StartedFrameFixture("kx-context-menus") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    app = GetViewerApp();
    ASSERT_NE(app, nullptr);
    app->GetInteraction().setWorkingMode(0);
    app->SetInteractionMode(0);
    SetInvertMenu(false);
  }
  static void SetInvertMenu(bool on) {
    FWK::GParameterSet& parameters = CVARNViewerApp::DisplayParameters();
    if (parameters.SetBoolValue("INVERT_MENU", on, 0) != FWK::EPS_OK) parameters.AddBoolValue("INVERT_MENU", on);
  }

  // A pydicom sample, optionally changed by dcmodify (-i arguments), opened and loaded.
  void Open(const std::string& sample, const std::vector<std::string>& modifications = {}) {
    OpenSample(sample, modifications);
    if (HasFatalFailure()) return;
    serie = view->GetCurrentSerie();
    ASSERT_NE(serie, nullptr);
    state = view->GetActiveImageParameters();
    ASSERT_NE(state, nullptr);
  }

  std::map<UINT, UINT> Tools(std::vector<std::string>* popups = nullptr) {
    view->TranslateMenuCaptions();
    ZRMFC_MenuXP menu;
    EXPECT_TRUE(menu.CreatePopupMenu());
    EXPECT_GT(view->BuildToolsMenu(menu), 0);
    std::map<UINT, UINT> entries;
    CollectEntries(menu.m_hMenu, entries, popups);
    return entries;
  }
  std::map<UINT, UINT> Image() {
    view->TranslateMenuCaptions();
    ZRMFC_MenuXP menu;
    EXPECT_TRUE(menu.CreatePopupMenu());
    view->BuildImageMenu(menu);
    std::map<UINT, UINT> entries;
    CollectEntries(menu.m_hMenu, entries);
    return entries;
  }

  CVARNViewerApp* app = nullptr;
  CVARNSerie* serie = nullptr;
  CParametresImage* state = nullptr;
};

TEST_F(ContextMenuTest, AReleasedButtonOpensTheMenuItsSettingAndTheDragAllow) {
  Open("CT_small.dcm");
  struct Case {
    UINT message;
    int kindBefore;
    UINT flags;
    bool invert;
    int menu;
  } cases[] = {
      {WM_RBUTTONUP, 0, 0, false, CVARNViewerView::kImageMenu},
      {WM_RBUTTONUP, 0, 0, true, CVARNViewerView::kToolsMenu},
      {WM_RBUTTONUP, 2, 0, false, CVARNViewerView::kNoMenu},  // the release ends a windowing drag
      {WM_RBUTTONUP, 6, 0, true, CVARNViewerView::kNoMenu},   // ... or a zoom drag
      {WM_RBUTTONUP, 4, 0, false, CVARNViewerView::kImageMenu},
      {WM_RBUTTONUP, 0, MK_SHIFT, false, CVARNViewerView::kNoMenu},
      {WM_RBUTTONUP, 0, MK_LBUTTON, false, CVARNViewerView::kNoMenu},
      {WM_MBUTTONUP, 0, 0, false, CVARNViewerView::kToolsMenu},
      {WM_MBUTTONUP, 0, 0, true, CVARNViewerView::kImageMenu},
      {WM_MBUTTONUP, 8, 0, false, CVARNViewerView::kNoMenu},  // an interaction under way
      {WM_MBUTTONUP, 0, MK_CONTROL, false, CVARNViewerView::kNoMenu},
      {WM_LBUTTONUP, 0, 0, false, CVARNViewerView::kNoMenu},
  };
  for (const Case& c : cases) {
    SetInvertMenu(c.invert);
    EXPECT_EQ(view->ChooseContextMenu(c.message, c.kindBefore, c.flags), c.menu)
        << c.message << " kind " << c.kindBefore << " flags " << c.flags << " invert " << c.invert;
  }
}

TEST_F(ContextMenuTest, TheToolsMenuListsTheToolbarButtonsWithTheViewsStates) {
  Open("CT_small.dcm");
  app->SetInteractionMode(2);  // windowing
  std::map<UINT, UINT> entries = Tools();
  struct Expect {
    UINT id;
    UINT flags;
  } expected[] = {
      {1022, 0},          {16079, 0},         {16078, 0},    {1006, 0},    {1026, MF_CHECKED}, {10405, 0},
      {303, 0},           {1419, 0},          {308, 0},      {1025, 0},    {1369, 0},          {1371, 0},
      {1039, 0},          {1005, 0},          {305, 0},      {1418, 0},    {1064, 0},          {16233, 0},
      {16164, 0},         {16048, 0},         {1007, 0},     {1008, 0},    {1011, 0},          {1009, 0},
      {1001, 0},          {1272, 0},          {1579, MF_CHECKED},            {1583, 0},          {1693, MF_CHECKED},
      {1696, 0},          {16084, MF_GRAYED},  // one image: no cine to export
      {1015, 0},          {30000, MF_CHECKED},  // the image shows its own window         {30001, 0},    {30006, 0},
  };
  for (const Expect& e : expected) {
    ASSERT_TRUE(entries.count(e.id)) << "entry " << e.id << " is missing";
    EXPECT_EQ(entries[e.id], e.flags) << "entry " << e.id;
  }
  // CT_small has one VOI window and no VOI LUT: no DICOM lists; six CT presets and the
  // image's own window make the user list, inside its block.
  for (const auto& [id, flags] : entries) {
    EXPECT_FALSE(id >= 30007 && id < 30060) << id;
    (void)flags;
  }
  // Another mode moves the check; the image layout the view asks for is the checked one.
  app->SetInteractionMode(4);
  view->SetRequestedLayout(2, 2);
  entries = Tools();
  EXPECT_EQ(entries[1026], 0u);
  EXPECT_EQ(entries[16078], static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(entries[1583], static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(entries[1579], 0u);
}

TEST_F(ContextMenuTest, WithoutImageTheImageEntriesAreDisabled) {
  // The view before any series: the tools menu still opens, its image entries greyed.
  ASSERT_NE(ActiveView(), nullptr);
  std::map<UINT, UINT> entries = Tools();
  for (UINT id : {1369u, 1371u, 1007u, 1008u, 1011u, 1009u, 1001u, 1025u, 16048u})
    EXPECT_EQ(entries[id] & MF_GRAYED, static_cast<UINT>(MF_GRAYED)) << id;
  EXPECT_EQ(entries[1026] & MF_GRAYED, 0u);
  EXPECT_EQ(entries.count(30000), 0u) << "no user presets without an image";
  EXPECT_TRUE(Image().empty()) << "nothing to list without studies";
}

TEST_F(ContextMenuTest, DicomWindowsGetTheirOwnBlockOfTwentyIds) {
  // 22 VOI windows: the list stops at 20, inside 30020..30039, apart from the user list.
  std::string centres, widths;
  for (int i = 0; i < 22; ++i) {
    centres.append(i ? "\\" : "").append(std::to_string(10 * i));
    widths.append(i ? "\\" : "").append(std::to_string(100 + i));
  }
  Open("CT_small.dcm", {"(0028,1050)=" + centres, "(0028,1051)=" + widths});
  ASSERT_EQ(state->GetVOIWindowCount(), 22);
  std::map<UINT, UINT> entries = Tools();
  int windows = 0, users = 0;
  for (const auto& [id, flags] : entries) {
    if (id >= 30020 && id < 30040) ++windows;
    if (id >= 30000 && id < 30020) ++users;
    EXPECT_FALSE(id >= 30040 && id < 30060) << "no LUT entry: " << id;
    (void)flags;
  }
  EXPECT_EQ(windows, 20);
  EXPECT_EQ(users, 7);
  // The window shown is the checked one.
  EXPECT_EQ(entries[30020], static_cast<UINT>(MF_CHECKED));
  EXPECT_EQ(entries[30021], 0u);
}

// Each entry, carried out as the menu carries it out, reaches its action.
TEST_F(ContextMenuTest, EachEntryReachesItsAction) {
  Open("CT_small.dcm", {"(0028,1050)=40\\300", "(0028,1051)=400\\1500"});
  CWindowingPresetsCollection ct;
  ASSERT_TRUE(app->GetWindowingPresets()->GetModalityPresets("CT", ct));
  struct Case {
    UINT id;
    std::function<bool()> effect;
  } cases[] = {
      {30021, [&] { return state->GetWindowCenter() == 300 && state->GetWindowWidth() == 1500; }},
      {30020, [&] { return state->GetWindowCenter() == 40 && state->GetWindowWidth() == 400; }},
      {30003,
       [&] { return state->GetWindowCenter() == ct.GetAt(2).GetLevel() && state->GetWindowWidth() == ct.GetAt(2).GetWidth(); }},
      {30000, [&] { return state->GetWindowCenter() == 40 && state->GetWindowWidth() == 400; }},
      {1583,
       [&] {
         int c = 0, r = 0;
         view->GetRequestedLayout(c, r);
         return c == 2 && r == 2;
       }},
      {1579,
       [&] {
         int c = 0, r = 0;
         view->GetRequestedLayout(c, r);
         return c == 1 && r == 1;
       }},
      {1272, [&] { return serie->IsInvertedOrder(); }},
      {1272, [&] { return !serie->IsInvertedOrder(); }},
      {16165, [&] { return app->GetInteraction().selectedMode() != 0; }},
      {31060,
       [&] {
         const auto& ops = view->GetOperations();
         return !ops.empty() && ops.back().name == "DeleteActiveAnnotation";
       }},
      {31382, [&] { return view->GetCurrentSerie() == nullptr; }},
      {30061, [&] { return view->GetCurrentSerie() == serie && view->GetDisplayedSerie() == 0; }},
  };
  for (const Case& c : cases) {
    view->ExecuteContextMenuCommand(c.id);
    EXPECT_TRUE(kxtest::PumpUntil(c.effect, 5000)) << "entry " << c.id;
    ActiveView();
  }
}

TEST_F(ContextMenuTest, UserPresetsApplyTheListedPresetAlsoOverTheImagesOwnWindows) {
  // An MR image with two VOI windows: entry 1 of the user list applies the first MR
  // preset, never the image's window 1.
  CPreset brain;
  brain.SetLevel(600);
  brain.SetWidth(1200);
  brain.SetName("EN", "Brain");
  CWindowingPresetsCollection presets;
  presets.Add(brain);
  app->SetModalityPresets("MR", presets);
  Open("MR_small.dcm", {"(0028,1050)=100\\200", "(0028,1051)=500\\700"});
  ASSERT_EQ(state->GetVOIWindowCount(), 2);
  std::map<UINT, UINT> entries = Tools();
  ASSERT_TRUE(entries.count(30001));
  ASSERT_TRUE(entries.count(30021));
  view->ExecuteContextMenuCommand(30001);
  kxtest::PumpMessages();
  EXPECT_EQ(state->GetWindowCenter(), 600);
  EXPECT_EQ(state->GetWindowWidth(), 1200);
  view->ExecuteContextMenuCommand(30021);
  kxtest::PumpMessages();
  EXPECT_EQ(state->GetWindowCenter(), 200);
  EXPECT_EQ(state->GetWindowWidth(), 700);
  app->SetModalityPresets("MR", CWindowingPresetsCollection());
}

TEST_F(ContextMenuTest, TheImageMenuListsTheStudyAndItsSeriesThenClosing) {
  Open("CT_small.dcm");
  std::map<UINT, UINT> entries = Image();
  ASSERT_TRUE(entries.count(30060)) << "the study's title";
  ASSERT_TRUE(entries.count(30061)) << "its series";
  EXPECT_EQ(entries[30061], static_cast<UINT>(MF_CHECKED)) << "the series shown is ticked";
  EXPECT_EQ(entries.count(30062), 0u);
  EXPECT_TRUE(entries.count(31382));
}

TEST_F(ContextMenuTest, ButtonsMissingFromTheToolbarDescriptionsAreLeftOut) {
  Open("CT_small.dcm");
  // Takes the "Button" elements of these ids out of the frame's "ConfigID" document for
  // the time of the check.
  XML::DOMElement* root = frame->GetConfigIdXml().GetDocument()->getDocumentElement();
  XML::DOMNode* group = XML::CGXML::GetFirstNode(root, "ButtonsID");
  ASSERT_NE(group, nullptr);
  std::vector<std::pair<XML::DOMNode*, XML::DOMNode*>> removed;  // (parent, button)
  std::function<void(XML::DOMNode*)> take = [&](XML::DOMNode* node) {
    for (XML::DOMNode* child = node->getFirstChild(); child;) {
      XML::DOMNode* next = child->getNextSibling();
      if (child->getNodeType() == XML::DOMNode::ELEMENT_NODE) {
        auto* element = static_cast<XML::DOMElement*>(child);
        const std::string id = XML::ToLocal(element->getAttribute(XML::ToUnicode("ID").c_str()));
        if (XML::ToLocal(element->getNodeName()) == "Button" && (id == "1015" || id == "1026"))
          removed.push_back({node, node->removeChild(child)});
        else
          take(child);
      }
      child = next;
    }
  };
  take(group);
  ASSERT_EQ(removed.size(), 2u);
  std::map<UINT, UINT> entries = Tools();
  for (auto& [parent, button] : removed) parent->appendChild(button);
  EXPECT_EQ(entries.count(1026), 0u) << "Windowing has no description";
  EXPECT_EQ(entries.count(1015), 0u);
  for (const auto& [id, flags] : entries) EXPECT_FALSE(id >= 30000 && id < 30020) << "no user presets without 1015";
  EXPECT_TRUE(entries.count(1022));
  EXPECT_TRUE(entries.count(16078));
  EXPECT_TRUE(Tools().count(30000)) << "back with the button";
}

TEST_F(ContextMenuTest, ASelectedMeasurementGivesOnlyItsEntriesAlsoWithInvertedMenus) {
  Open("CT_small.dcm");
  auto measures = view->GetActiveImage(true)->GetPresentation()->GetMeasureManager();
  ASSERT_TRUE(measures);
  // A distance drawn on the image is its active element.
  measures->SetMode(GE_MODE_LINE);
  measures->LButtonDown(POINT{20, 20});
  measures->MouseMove(POINT{60, 60});
  measures->LButtonUp(POINT{60, 60});
  ASSERT_NE(measures->GetActive(), nullptr);

  SetInvertMenu(true);
  EXPECT_EQ(view->ChooseContextMenu(WM_RBUTTONUP, 0, 0), CVARNViewerView::kImageMenu)
      << "the right button still opens the image menu";
  std::map<UINT, UINT> entries = Image();
  ASSERT_EQ(entries.size(), 2u);
  EXPECT_TRUE(entries.count(31060));  // Delete annotation
  EXPECT_TRUE(entries.count(31061));  // Properties
  view->ExecuteContextMenuCommand(31060);
  kxtest::PumpMessages();
  EXPECT_EQ(view->GetOperations().back().name, "DeleteActiveAnnotation");
}

// Both menus open at the cursor through the button releases and are chosen from by keys.
TEST_F(ContextMenuTest, BothMenusOpenAtTheCursorAndRunTheChosenEntry) {
  Open("CT_small.dcm");
  ShownWindowDriver driver;
  ASSERT_TRUE(driver.Create());
  CRect client;
  view->GetClientRect(&client);
  POINT at{client.Width() / 2, client.Height() / 2};
  view->ClientToScreen(&at);

  // The tools menu as the middle button opens it: its first entry is Image Scroll.
  RECT shown{};
  std::string png;
  driver.ArmMenu([&](HWND popup) {
    GetWindowRect(popup, &shown);
    png = kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, "koltoxu_context_menu_tools");
    EXPECT_TRUE(view->IsContextMenuOpen());
    Key(VK_DOWN);
    Key(VK_RETURN);
  });
  ASSERT_EQ(view->ChooseContextMenu(WM_MBUTTONUP, 0, 0), CVARNViewerView::kToolsMenu);
  EXPECT_EQ(view->ShowContextMenu(CVARNViewerView::kToolsMenu, at), 1022u);
  kxtest::PumpMessages();
  EXPECT_FALSE(view->IsContextMenuOpen());
  EXPECT_FALSE(png.empty());
  EXPECT_EQ(shown.left, at.x);
  // Raised by up to three icon rows when the view's parent leaves ten rows below.
  int icon = 42, fontSize = 10;
  DbGetMenuSizes("MAIN_MONITOR", icon, fontSize);
  RECT parent{};
  view->GetParent()->GetWindowRect(&parent);
  const int raised = at.y - icon * std::min(at.y / icon, 3);
  const int expectedTop = raised > 0 && parent.bottom - 10 * icon - at.y > 0 ? raised : at.y;
  EXPECT_EQ(shown.top, expectedTop) << "cursor " << at.y << " icon " << icon << " parent bottom " << parent.bottom;
  EXPECT_GT(shown.bottom - shown.top, 200) << "the buttons and submenus are listed";

  // Right button: the image menu at the cursor; its last entry closes the series.
  png.clear();
  driver.ArmMenu([&](HWND popup) {
    GetWindowRect(popup, &shown);
    png = kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, "koltoxu_context_menu_image");
    Key(VK_UP);
    Key(VK_RETURN);
  });
  view->OnContextMenuButtonUp(WM_RBUTTONUP, 0, 0, at);
  kxtest::PumpMessages();
  EXPECT_FALSE(png.empty());
  EXPECT_EQ(shown.left, at.x);
  EXPECT_EQ(shown.top, at.y);
  EXPECT_EQ(view->GetCurrentSerie(), nullptr) << "Close current series ran";

  // A release that ends a windowing drag opens nothing.
  driver.ArmMenu([&](HWND) { ADD_FAILURE() << "no menu expected"; Key(VK_ESCAPE); });
  view->OnContextMenuButtonUp(WM_RBUTTONUP, 2, 0, at);
  kxtest::PumpMessages();
  driver.Disarm();
  driver.DestroyWindow();
}

// The menus open from the mouse itself: a middle click on the image opens the tools menu,
// a right click the image menu, each at the cursor; a right drag windows the image and
// opens nothing; a middle click just after the wheel opens nothing.
// The patient's name heading the image menu's study list reads: its text stands out from
// the header's grey (a right click on the image, the menu as drawn on the screen).
TEST_F(ContextMenuTest, ThePatientHeaderOfTheImageMenuIsReadable) {
  Open("CT_small.dcm");
  // A file opened alone carries no study name of its own; the CD and link-file readers set it.
  ASSERT_NE(doc->GetExamen(0), nullptr);
  doc->GetExamen(0)->SetPatientName("DOE^JANE");
  kxtest::SetPumpFilter([](MSG& m) { return KxTestApplication().PreTranslateMessage(&m) != FALSE; });
  ShownWindowDriver driver;
  ASSERT_TRUE(driver.Create());
  CRect client;
  view->GetClientRect(&client);
  const POINT at{client.Width() / 2, client.Height() / 2};
  int headerRows = 0, textPixels = 0;
  driver.ArmMenu([&](HWND popup) {
    const QImage picture = kxtest::WindowImage(popup).convertToFormat(QImage::Format_RGB32);
    kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, "koltoxu_context_menu_patient_header");
    // The header is the row band filled with its grey (128, 128, 128); its text lies to the
    // right of the icon square.
    for (int y = 0; y < picture.height(); ++y) {
      const QRgb* row = reinterpret_cast<const QRgb*>(picture.constScanLine(y));
      int grey = 0;
      for (int x = 0; x < picture.width(); ++x) grey += (row[x] & 0xFFFFFF) == 0x808080 ? 1 : 0;
      if (grey < picture.width() / 2) continue;
      ++headerRows;
      for (int x = 40; x < picture.width(); ++x)
        if (qGray(row[x]) > 170) ++textPixels;
    }
    Key(VK_ESCAPE);
  });
  kxtest::MouseMove(view->m_hWnd, at);
  kxtest::Click(view->m_hWnd, at, Qt::RightButton);
  kxtest::PumpMessages();
  driver.Disarm();
  driver.DestroyWindow();
  EXPECT_GT(headerRows, 8) << "the header row is shown";
  EXPECT_GT(textPixels, 20) << "the patient's name stands out from the header's grey";
}

TEST_F(ContextMenuTest, RightAndMiddleClicksOnTheImageOpenTheirMenus) {
  Open("CT_small.dcm");
  // The image windows' messages reach the view as in the program's own loop.
  kxtest::SetPumpFilter([](MSG& m) { return KxTestApplication().PreTranslateMessage(&m) != FALSE; });
  ShownWindowDriver driver;
  ASSERT_TRUE(driver.Create());
  CRect client;
  view->GetClientRect(&client);
  const POINT at{client.Width() / 2, client.Height() / 2};
  POINT screen = at;
  view->ClientToScreen(&screen);
  const auto pause = [] { std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50)); };

  // Middle click: the tools menu at the cursor; its first entry (Image Scroll) is chosen.
  RECT shown{};
  int opened = 0;
  driver.ArmMenu([&](HWND popup) {
    ++opened;
    GetWindowRect(popup, &shown);
    Key(VK_DOWN);
    Key(VK_RETURN);
  });
  kxtest::MouseMove(view->m_hWnd, at);
  kxtest::Click(view->m_hWnd, at, Qt::MiddleButton);
  kxtest::PumpMessages();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shown.left, screen.x);
  EXPECT_EQ(app->GetInteraction().selectedMode(), 8) << "Image Scroll chosen";
  EXPECT_EQ(app->GetInteraction().workingMode(), 0);

  // A right drag windows the image: no menu.
  pause();
  driver.ArmMenu([&](HWND) {
    ADD_FAILURE() << "no menu after a drag";
    Key(VK_ESCAPE);
  });
  const int stamp = state->GetWindowingStamp();
  kxtest::MouseMove(view->m_hWnd, at);
  kxtest::MousePress(view->m_hWnd, at, Qt::RightButton);
  kxtest::MouseMove(view->m_hWnd, POINT{at.x + 20, at.y + 10});
  kxtest::MouseMove(view->m_hWnd, POINT{at.x + 40, at.y + 30});
  kxtest::MouseRelease(view->m_hWnd, POINT{at.x + 40, at.y + 30}, Qt::RightButton);
  kxtest::PumpMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(200));
  kxtest::PumpMessages();
  EXPECT_NE(state->GetWindowingStamp(), stamp) << "the right drag windowed";
  driver.Disarm();

  // The wheel, then a middle click within 300 ms: no menu.
  pause();
  driver.ArmMenu([&](HWND) {
    ADD_FAILURE() << "no menu right after the wheel";
    Key(VK_ESCAPE);
  });
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 120), MAKELPARAM(screen.x, screen.y));
  kxtest::Click(view->m_hWnd, at, Qt::MiddleButton);
  kxtest::PumpMessages();
  driver.Disarm();
  EXPECT_FALSE(view->IsWheelActive()) << "the release clears it";

  // Right click: the image menu at the cursor; its last entry closes the series.
  pause();
  opened = 0;
  driver.ArmMenu([&](HWND popup) {
    ++opened;
    GetWindowRect(popup, &shown);
    kxtest::SaveWindowPng(popup, KX_TEST_OUTPUT_DIR, "koltoxu_context_menu_right_click");
    Key(VK_UP);
    Key(VK_RETURN);
  });
  kxtest::MouseMove(view->m_hWnd, at);
  kxtest::Click(view->m_hWnd, at, Qt::RightButton);
  kxtest::PumpMessages();
  EXPECT_EQ(opened, 1);
  EXPECT_EQ(shown.left, screen.x);
  EXPECT_EQ(shown.top, screen.y);
  EXPECT_EQ(view->GetCurrentSerie(), nullptr) << "Close current series ran";
  kxtest::SetPumpFilter({});
  app->SetInteractionMode(0);
  driver.DestroyWindow();
}

// The tools menu's own entries, carried out as the menu carries them out: each mode entry
// selects its working mode, the zoom and orientation entries change the display state.
TEST_F(ContextMenuTest, EveryToolsMenuEntryReachesItsAction) {
  Open("CT_small.dcm");
  const std::map<UINT, UINT> listed = Tools();
  struct Mode {
    UINT id;
    int code;
  } modes[] = {{1022, 8},   {16079, 6},  {16078, 4},  {1006, 3},   {1026, 2},   {10405, 0},
               {303, 11},   {1419, 12},  {308, 13},   {1039, 17},  {1005, 5},   {305, 15},
               {1418, 16},  {16233, 14}, {16164, 40}, {16165, 41}, {16166, 42}, {16167, 43}};
  for (const Mode& m : modes) {
    ASSERT_TRUE(listed.count(m.id)) << "entry " << m.id << " is in the menu";
    app->SetInteractionMode(m.code == 0 ? 2 : 0);
    view->ExecuteContextMenuCommand(m.id);
    kxtest::PumpMessages();
    EXPECT_EQ(app->GetInteraction().selectedMode(), m.code) << "entry " << m.id;
  }
  app->SetInteractionMode(0);
  struct Display {
    UINT id;
    std::function<bool()> effect;
  } display[] = {
      {1371, [&] { return state->GetZoomType() == 1; }},  // one image pixel per screen pixel
      {1369, [&] { return state->GetZoomType() == 0; }},  // fit to the window
      {1007, [&] { return state->GetHorizontalFlip() || state->GetVerticalFlip(); }},
      {1007, [&] { return !state->GetHorizontalFlip() && !state->GetVerticalFlip(); }},
      {1009, [&] { return state->IsRotated(); }},
      {1011, [&] { return !state->IsRotated(); }},
  };
  for (const Display& d : display) {
    ASSERT_TRUE(listed.count(d.id)) << "entry " << d.id << " is in the menu";
    view->ExecuteContextMenuCommand(d.id);
    EXPECT_TRUE(kxtest::PumpUntil(d.effect, 5000)) << "entry " << d.id;
  }
}

}  // namespace
