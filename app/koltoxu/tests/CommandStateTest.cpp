// The command state of the main view on the real frame's toolbar: which buttons the idle
// update enables and shows pushed across the working modes, the kind of the active image
// and the program's options; the values of the window, contrast-enhancement, colour-level
// and cine-speed sliders and texts; the image counter; and toolbar clicks that reach their
// command. The toolbar is the shipped viewer toolbar with a row of the counter, contrast
// and colour controls added below it (no shipped description carries those). Pictures of
// the toolbar in a few states go to the test output folder.
#include "StartedFrameFixture.h"

#include <koltoxu/CinePlayer.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>
#include <settings/DbAccess.h>
#include <settings/LayoutPresets.h>

#include <imagebank/CVARNImage.h>
#include <mfcui/CCmdTarget.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/OwnProcess.h>
#include <testsupport/WindowDriver.h>
#include <user/controls.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <gtest/gtest.h>

#include <QImage>

#include <chrono>
#include <cmath>
#include <functional>
#include <string>
#include <thread>
#include <vector>

void KxUseToolbarDocument(const std::string& path);

namespace {

std::string Replace(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
    text.replace(at, from.size(), to);
  return text;
}

// The shipped viewer toolbar, taller, with its containers in the upper part and a row of
// the image counter, the contrast enhancement and the three colour levels below them.
std::string ToolbarWithStateRow(kxtest::TempDir& dir) {
  std::string xml = kxtest::TempDir::Read(std::string(KX_SOURCE_DIR) + "/widgetkit/toolbars/ToolBar_Viewer.xml");
  xml = Replace(xml, "height=\"102\" width=\"200\"", "height=\"160\" width=\"200\"");
  xml = Replace(xml, "heightPercent=\"100\"", "heightPercent=\"64\"");
  const std::string row = R"(
  <Container name="Compteur" borderSize="1" NbRows="1" NbColumns="1" marge="2">
    <Rect widthPercent="10" heightPercent="36" posXRelativPercent="0" posYRelativPercent="64"/>
    <StaticText name="Numero Image" Row="0" Column="0"/>
  </Container>
  <Container name="Rehaussement" borderSize="1" NbRows="1" NbColumns="3" marge="2">
    <Rect widthPercent="20" heightPercent="36" posXRelativPercent="10" posYRelativPercent="64"/>
    <Slider name="Slider Rehaussement contraste" Row="0" Column="0" ColSpan="2" RangeMin="0" RangeMax="5" TicFreq="1" LineSize="1" PageSize="1"/>
    <StaticText name="Rehaussement constraste Text" Row="0" Column="2"/>
  </Container>
  <Container name="Couleurs" borderSize="1" NbRows="3" NbColumns="4" marge="1">
    <Rect widthPercent="40" heightPercent="36" posXRelativPercent="30" posYRelativPercent="64"/>
    <StaticText name="Red Label" Row="0" Column="0"/>
    <Slider name="Red Level Slider" Row="0" Column="1" ColSpan="2" RangeMin="0" RangeMax="200" TicFreq="20" LineSize="1" PageSize="10"/>
    <StaticText name="Red Value" Row="0" Column="3"/>
    <StaticText name="Green Label" Row="1" Column="0"/>
    <Slider name="Green Level Slider" Row="1" Column="1" ColSpan="2" RangeMin="0" RangeMax="200" TicFreq="20" LineSize="1" PageSize="10"/>
    <StaticText name="Green Value" Row="1" Column="3"/>
    <StaticText name="Blue Label" Row="2" Column="0"/>
    <Slider name="Blue Level Slider" Row="2" Column="1" ColSpan="2" RangeMin="0" RangeMax="200" TicFreq="20" LineSize="1" PageSize="10"/>
    <StaticText name="Blue Value" Row="2" Column="3"/>
  </Container>
  <SectionGroup )";
  const size_t at = xml.find("<SectionGroup ");
  if (at == std::string::npos) return {};
  xml.replace(at, std::string("<SectionGroup ").size(), row.substr(1));
  return dir.Write("ToolBar_ViewerState.xml", xml);
}

// A command's state as its handler answers it through the command routing, for the
// commands no toolbar control carries.
struct Probe : CCmdUI {
  bool enabled = false;
  int check = -1;
  void Enable(BOOL on) override {
    enabled = on != FALSE;
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int state) override { check = state; }
};

class CommandStateTest : public StartedFrameFixture {
 public:
  CommandStateTest() : StartedFrameFixture("kx-command-state") {}
  void SetUp() override {
    if (!kxtest::InAProcessOfItsOwn()) GTEST_SKIP() << kxtest::kRanInAProcessOfItsOwn;
    static kxtest::TempDir toolbarDir("kx-command-state-toolbar");
    static const std::string document = ToolbarWithStateRow(toolbarDir);
    ASSERT_FALSE(document.empty());
    KxUseToolbarDocument(document);
    frame = KxStartedFrame();
    ASSERT_NE(frame, nullptr);
    bar = frame->GetToolBar();
    ASSERT_TRUE(bar && bar->m_hWnd);
    ASSERT_TRUE(bar->o_GetCtrlArray().o_Find(static_cast<int>(ID_IMAGE_COUNTER_TEXT))) << "the frame started with the test's toolbar";
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    RouteThroughTheApplication();
    ASSERT_NE(ActiveView(), nullptr);
  }

  // One of pydicom's samples alone, shown in the one cell once loaded.
  void Open(const std::string& name) { OpenSample(name); }

  // pydicom's RLE colour bars, decompressed by DCMTK's dcmdrle (pixels by pixel, RGB),
  // shown in the one cell.
  void OpenColour() {
    const std::string rle =
        m_files.Write("colour/rle.dcm", kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/SC_rgb_rle.dcm"));
    const std::string plain = m_files.File("colour/SC_rgb.dcm");
    ASSERT_EQ(kxtest::RunProgram({"dcmdrle", rle, plain}), 0);
    ASSERT_TRUE(doc->OpenFile(plain));
    kxtest::PumpMessages();
    ASSERT_NE(ActiveView(), nullptr);
    ASSERT_TRUE(Wait([&] { return view->GetActiveImage(true) != nullptr; }));
    Render();
  }

  // `count` copies of CT_small, each with its own UID and number (DCMTK's dcmodify),
  // loaded by the series' workers and shown one per page.
  void OpenSeries(int count) {
    const std::vector<std::string> files = WriteCtCopies(count, "1.2.826.0.1.3680043.9.7433.43.");
    ASSERT_FALSE(HasFailure());
    OpenLocalSeries(files);
  }

  // What the program's idle time does: every control bar asks the frame for its states.
  void IdleUpdate() {
    frame->SendMessageToDescendants(WM_IDLEUPDATECMDUI, TRUE, 0, TRUE, TRUE);
    kxtest::PumpMessages();
  }

  bool Enabled(int id) { return bar->o_IsButtonEnabled(id); }
  bool Pushed(int id) { return bar->o_IsButtonPushLocked(id); }
  bool WindowEnabled(int id) {
    HWND control = ::GetDlgItem(bar->m_hWnd, id);
    return control && ::IsWindowEnabled(control);
  }
  std::wstring Text(int id) {
    std::wstring text;
    EXPECT_TRUE(bar->o_GetStaticText(id, text)) << id;
    return text;
  }
  int SliderValue(int id) {
    int value = -12345;
    EXPECT_TRUE(bar->o_GetValueSlider(id, value)) << id;
    return value;
  }
  std::pair<int, int> SliderRange(int id) {
    HWND control = ::GetDlgItem(bar->m_hWnd, id);
    return {static_cast<int>(::SendMessageA(control, TBM_GETRANGEMIN, 0, 0)),
            static_cast<int>(::SendMessageA(control, TBM_GETRANGEMAX, 0, 0))};
  }
  // The state the routed update gives a command: read back from the toolbar's control
  // when the toolbar carries the command, else from the command's own interface.
  Probe Routed(UINT id) {
    Probe probe;
    probe.m_nID = id;
    probe.DoUpdate(frame, FALSE);
    if (bar->o_GetCtrlArray().o_Find(static_cast<int>(id))) {
      EXPECT_EQ(probe.enabled, bar->o_IsButtonEnabled(static_cast<int>(id))) << "the toolbar shows it too: " << id;
      EXPECT_EQ(probe.check == 1, bar->o_IsButtonPushLocked(static_cast<int>(id))) << "the toolbar shows it too: " << id;
    }
    return probe;
  }

  // A left click on the shown control of a command (the section that holds it shown
  // first), a few pixels from the previous click so that two never make a double click.
  void Click(int id) {
    IdleUpdate();
    CWndID* entry = bar->o_GetCtrlArray().o_Find(id);
    ASSERT_NE(entry, nullptr) << id;
    CWnd* shown = nullptr;
    for (int i = 0; i < static_cast<int>(entry->m_windows.GetSize()) && !shown; ++i)
      if (CWnd* w = entry->m_windows[i]; w && w->m_hWnd && ::IsWindowVisible(w->m_hWnd)) shown = w;
    ASSERT_NE(shown, nullptr) << id << " is not shown";
    RECT r{};
    ::GetClientRect(shown->m_hWnd, &r);
    flip = !flip;
    kxtest::Click(shown->m_hWnd, POINT{flip ? r.right / 3 : 2 * r.right / 3, r.bottom / 2});
    kxtest::PumpMessages();
  }
  void ShowSection(int sectionButton) { Click(sectionButton); }

  int Mode() { return SelectedMode(); }

  void SaveToolbar(const std::string& name) {
    IdleUpdate();
    kxtest::SaveWindowPng(bar->m_hWnd, KX_TEST_OUTPUT_DIR, name);
  }

  ZRMFC_VarnToolBarSection* bar = nullptr;
  bool flip = false;
};

struct ButtonCase {
  int id;
  bool enabled;
  bool pushed;
};

void ExpectButtons(CommandStateTest& t, const std::vector<ButtonCase>& cases, const char* when) {
  for (const ButtonCase& c : cases) {
    EXPECT_EQ(t.Enabled(c.id), c.enabled) << "enabled state of " << c.id << " " << when;
    EXPECT_EQ(t.Pushed(c.id), c.pushed) << "pushed state of " << c.id << " " << when;
  }
}

// The mode buttons and the image buttons across the conditions of their table: no image,
// a monochrome DICOM image in several modes, a colour image.
TEST_F(CommandStateTest, ButtonsFollowTheWorkingModeAndTheKindOfTheActiveImage) {
  IdleUpdate();
  ExpectButtons(*this,
                {{10405, true, true},   {1026, true, false},   {16079, true, false}, {16078, true, false},
                 {303, true, false},    {1005, false, false},  {305, false, false},  {1418, false, false},
                 {1419, false, false},  {308, false, false},   {16233, false, false}, {1039, false, false},
                 {16046, false, false}, {16047, false, false}, {1372, false, false}, {1006, false, false},
                 {1022, true, false},   {1007, true, false},   {1008, true, false},  {1009, false, false},
                 {1011, false, false},  {1369, false, false},  {1371, false, false}, {1015, false, false},
                 {16177, true, false},  {16084, false, false}},
                "without an image");
  // Without an image the rubber-band zoom's button is disabled: its click selects nothing.
  ShowSection(10109);  // "Section ZoomPan"
  Click(static_cast<int>(ID_ZOOM_RECTANGLE));
  EXPECT_EQ(KxTestApplication().GetInteraction().selectedMode(), 0);

  Open("CT_small.dcm");
  IdleUpdate();
  const std::vector<ButtonCase> image = {
      {1005, true, false},  {305, true, false},  {1418, true, false}, {1419, true, false}, {308, true, false},
      {16233, true, false}, {1039, true, false}, {16046, true, false}, {16047, true, false}, {1372, true, false},
      {1006, true, false},  {1009, true, false}, {1011, true, false}, {1369, true, false}, {1371, true, false},
      {1015, true, false},  {1022, true, false}};
  ExpectButtons(*this, image, "with a CT image");
  ShowSection(10109);  // "Section ZoomPan"
  Click(static_cast<int>(ID_ZOOM_RECTANGLE));
  EXPECT_EQ(KxTestApplication().GetInteraction().selectedMode(), 7);
  IdleUpdate();
  EXPECT_TRUE(Pushed(static_cast<int>(ID_ZOOM_RECTANGLE)));
  // The frame's shutter commands, enabled with the image, select their modes.
  frame->SendMessage(WM_COMMAND, ID_INTERIOR_SHUTTER, 0);
  EXPECT_EQ(KxTestApplication().GetInteraction().selectedMode(), 27);
  frame->SendMessage(WM_COMMAND, ID_EXTERIOR_SHUTTER, 0);
  EXPECT_EQ(KxTestApplication().GetInteraction().selectedMode(), 28);
  KxTestApplication().SetInteractionMode(0);
  // Tools the toolbar never offers stay disabled whatever the image, and never pushed...
  for (int id : {16042, 16060, 16061, 16062, 16091, 16160, 16162, 2305, 16180}) {
    EXPECT_FALSE(Enabled(id)) << id;
    EXPECT_FALSE(Pushed(id)) << id;
  }
  // ... but a key, a menu or a context menu still reaches them: the caliper's command.
  frame->SendMessage(WM_COMMAND, 16042, 0);
  EXPECT_EQ(Mode(), 18);
  KxTestApplication().SetInteractionMode(0);

  // Each mode pushes its own button only (selected as the commands select them).
  struct ModeCase {
    int code;
    int button;
  };
  const ModeCase modes[] = {{0, 10405}, {2, 1026},   {4, 16078},  {6, 16079},  {11, 303},   {5, 1005},
                            {15, 305},  {16, 1418},  {12, 1419},  {13, 308},   {14, 16233}, {17, 1039},
                            {27, 16046}, {28, 16047}, {7, 1372},  {3, 1006},   {8, 1022},   {18, 16042}};
  std::vector<int> buttons;
  for (const ModeCase& m : modes) buttons.push_back(m.button);
  for (const ModeCase& m : modes) {
    KxTestApplication().SetInteractionMode(m.code);
    IdleUpdate();
    for (int b : buttons) EXPECT_EQ(Pushed(b), b == m.button) << "button " << b << " in mode " << m.code;
  }
  // The frame's zoom button (not on this toolbar) is pushed in zoom and in pan mode.
  KxTestApplication().SetInteractionMode(6);
  EXPECT_EQ(Routed(ID_ZOOM_MODE).check, 1);
  KxTestApplication().SetInteractionMode(4);
  EXPECT_EQ(Routed(ID_ZOOM_MODE).check, 1);
  KxTestApplication().SetInteractionMode(2);
  EXPECT_EQ(Routed(ID_ZOOM_MODE).check, 0);
  EXPECT_TRUE(Routed(ID_ZOOM_MODE).enabled);

  // The inversion shows as the pushed state of its button.
  view->GetActiveParametresImage()->SetInversion(1);
  IdleUpdate();
  EXPECT_TRUE(Pushed(1015));
  view->GetActiveParametresImage()->SetInversion(0);
  // A side-aligned display refuses the quarter turns.
  view->GetActiveParametresImage()->SetPanConstraint(static_cast<TI_PanContraint>(1));
  IdleUpdate();
  EXPECT_FALSE(Enabled(1009));
  EXPECT_FALSE(Enabled(1011));
  view->GetActiveParametresImage()->SetPanConstraint(static_cast<TI_PanContraint>(0));
  KxTestApplication().SetInteractionMode(5);
  SaveToolbar("koltoxu_command_state_ct_density");

  // A colour image: no density, ROI or inversion; the other image tools stay.
  doc->StopAllDownloads();
  doc->RemoveAllExamens();
  KxTestApplication().SetInteractionMode(0);
  OpenColour();
  ASSERT_FALSE(view->GetActiveImage(true)->GetImageObject()->o_bIsMonochrome());
  IdleUpdate();
  ExpectButtons(*this,
                {{1005, false, false}, {305, false, false}, {1418, false, false}, {1015, false, false},
                 {1419, true, false}, {1039, true, false}, {1369, true, false}, {10405, true, true}},
                "with a colour image");
  SaveToolbar("koltoxu_command_state_colour_image");
  // The colour image itself in its cell (its interleaved pixels through the cell's zoom).
  Render();
  const QImage cell(QString::fromStdString(
      kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, "koltoxu_command_state_colour_image_cell")));
  ASSERT_FALSE(cell.isNull());
  // The bars from the top: red, light red, green, light green, blue (ten bars in all).
  const std::pair<double, QRgb> bars[] = {{0.05, qRgb(255, 0, 0)}, {0.25, qRgb(0, 255, 0)}, {0.45, qRgb(0, 0, 255)}};
  for (const auto& [y, colour] : bars) {
    const QRgb pixel = cell.pixel(cell.width() / 2, static_cast<int>(y * cell.height()));
    EXPECT_EQ(pixel & 0xFFFFFF, colour & 0xFFFFFF) << "bar at " << y;
  }
}

// The window, contrast-enhancement, colour and cine-speed controls with a monochrome image,
// a colour image and none.
TEST_F(CommandStateTest, SlidersAndTextsShowTheActiveImagesValues) {
  IdleUpdate();
  for (int id : {16271, 16272, 16273}) EXPECT_FALSE(WindowEnabled(id)) << "colour slider " << id << " without image";
  for (int id : {16277, 16278, 16279}) {
    EXPECT_EQ(Text(id), L"100") << id;
    EXPECT_FALSE(WindowEnabled(id)) << id;
  }
  EXPECT_FALSE(WindowEnabled(16082));
  EXPECT_FALSE(WindowEnabled(16083));
  EXPECT_TRUE(WindowEnabled(16256)) << "the window controls are always enabled";
  EXPECT_TRUE(WindowEnabled(16254));

  Open("CT_small.dcm");
  CParametresImage* state = view->GetActiveParametresImage();
  ASSERT_NE(state, nullptr);
  int minimum = 0, maximum = 0;
  view->GetActiveImage(true)->GetImageObject()->GetMinMaxValues(minimum, maximum);
  ASSERT_LT(minimum, maximum);
  // Centre and width rounded to the nearest integer, inside the sliders' ranges.
  const int centre = (minimum + maximum) / 2;
  view->SetWindowing(centre + 0.4, 399.6);
  IdleUpdate();
  EXPECT_EQ(Text(16254), L"400");
  EXPECT_EQ(Text(16255), std::to_wstring(centre));
  EXPECT_EQ(SliderRange(16256), std::make_pair(1, 2 * (maximum - minimum)));
  EXPECT_EQ(SliderValue(16256), 400);
  EXPECT_EQ(SliderRange(16257), std::make_pair(minimum, maximum));
  EXPECT_EQ(SliderValue(16257), centre);
  view->SetWindowing(centre - 0.6, 120.5);
  IdleUpdate();
  EXPECT_EQ(Text(16254), L"121");
  EXPECT_EQ(Text(16255), std::to_wstring(centre - 1));

  // Contrast enhancement: the level of the image's strength; a strength of no level keeps
  // the slider where it was.
  EXPECT_TRUE(WindowEnabled(16082));
  struct StrengthCase {
    float strength;
    int position;
  } strengths[] = {{2.0f, 3}, {0.45f, 1}, {3.0f, 1}, {8.05f, 5}, {0.0f, 0}};
  for (const StrengthCase& c : strengths) {
    state->SetUnsharpStrength(c.strength);
    IdleUpdate();
    EXPECT_EQ(SliderValue(16082), c.position) << c.strength;
    EXPECT_EQ(Text(16083), L": " + std::to_wstring(c.position)) << c.strength;
  }
  for (int id : {16271, 16274, 16277}) EXPECT_FALSE(WindowEnabled(id)) << "colour control " << id << " on CT";

  // Cine speed: one image, no cine; the slider still shows the view's rate.
  IdleUpdate();
  EXPECT_FALSE(WindowEnabled(1229));
  EXPECT_EQ(SliderValue(1229), 1000 / 83);
  EXPECT_EQ(Text(1071), L"12");
  EXPECT_FALSE(WindowEnabled(1071));
  SaveToolbar("koltoxu_command_state_ct_window");

  doc->StopAllDownloads();
  doc->RemoveAllExamens();
  OpenColour();
  state = view->GetActiveParametresImage();
  ASSERT_NE(state, nullptr);
  state->SetRedLevel(120);
  state->SetGreenLevel(90);
  state->SetBlueLevel(100);
  const std::wstring widthBefore = Text(16254);
  IdleUpdate();
  const std::pair<int, std::wstring> levels[] = {{16271, L"120"}, {16272, L"90"}, {16273, L"100"}};
  for (const auto& [slider, text] : levels) {
    EXPECT_TRUE(WindowEnabled(slider)) << slider;
    EXPECT_EQ(std::to_wstring(SliderValue(slider)), text) << slider;
    EXPECT_EQ(Text(slider + 6), text) << slider + 6;
    EXPECT_TRUE(WindowEnabled(slider + 3)) << "label " << slider + 3;
    EXPECT_TRUE(WindowEnabled(slider + 6)) << "text " << slider + 6;
  }
  EXPECT_FALSE(WindowEnabled(16082)) << "no contrast enhancement on colour";
  EXPECT_FALSE(WindowEnabled(16083));
  EXPECT_EQ(Text(16254), widthBefore) << "the window texts are written for monochrome images only";
  SaveToolbar("koltoxu_command_state_colour_levels");
}

// A windowing drag on the image (scripted mouse): the toolbar's window texts and sliders
// follow each step at once, without waiting for the idle update.
TEST_F(CommandStateTest, AWindowingDragMovesTheWindowControlsAsItGoes) {
  Open("CT_small.dcm");
  Click(1026);
  ASSERT_EQ(Mode(), 2);
  CParametresImage* state = view->GetActiveParametresImage();
  ASSERT_NE(state, nullptr);
  CRect r;
  view->GetActiveCase()->GetWindowRect(&r);
  view->ScreenToClient(&r);
  const POINT a{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  const double widthBefore = state->GetWindowWidth(), centreBefore = state->GetWindowCenter();
  std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50));
  kxtest::MouseMove(view->m_hWnd, a);
  kxtest::MousePress(view->m_hWnd, a, Qt::LeftButton);
  for (int step = 1; step <= 3; ++step) {
    const POINT p{a.x + 25 * step, a.y - 10 * step};
    kxtest::MouseMove(view->m_hWnd, p);
    kxtest::PumpMessages();
    EXPECT_EQ(Text(16254), std::to_wstring(std::lround(state->GetWindowWidth()))) << "step " << step;
    EXPECT_EQ(Text(16255), std::to_wstring(std::lround(state->GetWindowCenter()))) << "step " << step;
    EXPECT_EQ(SliderValue(16256), std::lround(state->GetWindowWidth())) << "step " << step;
  }
  kxtest::MouseRelease(view->m_hWnd, POINT{a.x + 75, a.y - 30}, Qt::LeftButton);
  kxtest::PumpMessages();
  EXPECT_TRUE(state->GetWindowWidth() != widthBefore || state->GetWindowCenter() != centreBefore) << "the drag windowed";
  SaveToolbar("koltoxu_command_state_after_windowing_drag");
}

// The image counter and slider: position i + 1 of N, N - i in inverted order, through the
// next-image button and the inverted-order button of the toolbar.
TEST_F(CommandStateTest, TheImageCounterFollowsTheImageAndTheInvertedOrder) {
  IdleUpdate();
  view->UpdateImageCounter();
  EXPECT_EQ(Text(static_cast<int>(ID_IMAGE_COUNTER_TEXT)), L"") << "no series, no counter";
  OpenSeries(12);
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  frame->SendMessage(UM_SERIES_DISPLAYED, 0, 0);  // the frame sets the slider's range
  kxtest::PumpMessages();
  ASSERT_EQ(view->GetActiveCaseImageIndex(), 0);
  view->UpdateImageCounter();
  EXPECT_EQ(Text(static_cast<int>(ID_IMAGE_COUNTER_TEXT)), L"1 / 12");
  EXPECT_EQ(SliderValue(static_cast<int>(ID_IMAGE_SLIDER)), 1);

  // The order button inverts the order: image 0 is the last position.
  ASSERT_FALSE(serie->IsInvertedOrder());
  ShowSection(10113);  // "Section Affichage"
  Click(static_cast<int>(ID_INVERT_ORDER));
  ASSERT_TRUE(serie->IsInvertedOrder());
  ASSERT_EQ(view->GetActiveCaseImageIndex(), 0);
  EXPECT_EQ(Text(static_cast<int>(ID_IMAGE_COUNTER_TEXT)), L"12 / 12");
  EXPECT_EQ(SliderValue(static_cast<int>(ID_IMAGE_SLIDER)), 12);
  SaveToolbar("koltoxu_command_state_counter_inverted");
  Click(static_cast<int>(ID_INVERT_ORDER));
  ASSERT_FALSE(serie->IsInvertedOrder());

  // The next-image button pages on; the counter follows.
  ShowSection(10114);  // "Section Cine"
  IdleUpdate();
  ASSERT_TRUE(Enabled(static_cast<int>(ID_NEXT_IMAGE)));
  Click(static_cast<int>(ID_NEXT_IMAGE));
  Render();
  const int i = view->GetActiveCaseImageIndex();
  ASSERT_GT(i, 0);
  EXPECT_EQ(Text(static_cast<int>(ID_IMAGE_COUNTER_TEXT)), L"" + std::to_wstring(i + 1) + L" / 12");
  EXPECT_EQ(SliderValue(static_cast<int>(ID_IMAGE_SLIDER)), i + 1);

  // The first-image command: the slider back at 1, the counter with the count the frame
  // remembered when it set the slider's range.
  frame->SendMessage(WM_COMMAND, ID_FIRST_IMAGE, 0);
  kxtest::PumpMessages();
  EXPECT_EQ(Text(static_cast<int>(ID_IMAGE_COUNTER_TEXT)), L"1 / 12");
  EXPECT_EQ(SliderValue(static_cast<int>(ID_IMAGE_SLIDER)), 1);

  // Twelve single-frame images: cine is possible, its speed slider enabled with the rate.
  IdleUpdate();
  EXPECT_TRUE(WindowEnabled(1229));
  EXPECT_TRUE(WindowEnabled(1071));
  EXPECT_TRUE(Enabled(1505));
  EXPECT_TRUE(Enabled(16084));
  // The loop button's pushed state (its handler sets the check) shows on the toolbar.
  EXPECT_FALSE(Pushed(1505));
  Click(1505);
  EXPECT_TRUE(view->Cine().GetLoop());
  IdleUpdate();
  EXPECT_TRUE(Pushed(1505));
  Click(1505);
  IdleUpdate();
  EXPECT_FALSE(Pushed(1505));
}

// The image slider counts positions in the order shown: in reverse order position 1 is
// the series' last image, as the counter says. The slider is moved and reported to the
// frame as the toolbar reports a moved slider.
TEST_F(CommandStateTest, TheImageSliderShowsTheImageAtItsPositionInTheOrderShown) {
  OpenSeries(12);
  CVARNSerie* serie = view->GetCurrentSerie();
  ASSERT_NE(serie, nullptr);
  frame->SendMessage(UM_SERIES_DISPLAYED, 0, 0);  // the frame sets the slider's range
  kxtest::PumpMessages();
  ShowSection(10114);  // "Section Cine"
  CWnd* slider = bar->GetDlgItem(static_cast<int>(ID_IMAGE_SLIDER));
  ASSERT_NE(slider, nullptr);
  struct Case {
    bool inverted;
    int position;
    int index;
  };
  for (const Case c : {Case{false, 4, 3}, Case{false, 12, 11}, Case{true, 1, 11}, Case{true, 4, 8},
                       Case{true, 12, 0}}) {
    SCOPED_TRACE(std::to_string(c.position) + (c.inverted ? " inverted" : ""));
    if (serie->IsInvertedOrder() != c.inverted) view->OnInvertImageOrder();
    ASSERT_EQ(serie->IsInvertedOrder(), c.inverted);
    slider->SendMessage(TBM_SETPOS, TRUE, c.position);
    frame->PostMessage(UM_TOOLBAR_SLIDER, ID_IMAGE_SLIDER, reinterpret_cast<LPARAM>(slider));
    kxtest::PumpMessages();
    Render();
    EXPECT_EQ(view->GetActiveCaseImageIndex(), c.index);
    EXPECT_EQ(SliderValue(static_cast<int>(ID_IMAGE_SLIDER)), c.position) << "the counter keeps the position";
  }
  SaveToolbar("koltoxu_command_state_slider_inverted");
  if (serie->IsInvertedOrder()) view->OnInvertImageOrder();
}

// Toolbar clicks reach their commands and the buttons' states follow: the zoom and
// windowing mode buttons, the inversion button; a disabled button's click does nothing.
TEST_F(CommandStateTest, ClickedButtonsRunTheirCommandsAndShowTheirState) {
  // The zoom button works without an image.
  Click(16079);
  EXPECT_EQ(Mode(), 6);
  IdleUpdate();
  EXPECT_TRUE(Pushed(16079));
  EXPECT_FALSE(Pushed(10405));

  Open("CT_small.dcm");
  Click(1026);
  EXPECT_EQ(Mode(), 2);
  IdleUpdate();
  EXPECT_TRUE(Pushed(1026));
  EXPECT_FALSE(Pushed(16079));
  SaveToolbar("koltoxu_command_state_windowing_mode");

  CParametresImage* state = view->GetActiveParametresImage();
  ASSERT_NE(state, nullptr);
  ASSERT_EQ(state->GetInversion(), 0);
  ShowSection(10110);  // "Section Windowing"
  Click(1015);
  EXPECT_EQ(state->GetInversion(), 1);
  IdleUpdate();
  EXPECT_TRUE(Pushed(1015));
  Click(1015);
  EXPECT_EQ(state->GetInversion(), 0);
  IdleUpdate();
  EXPECT_FALSE(Pushed(1015));

  doc->StopAllDownloads();
  doc->RemoveAllExamens();
  OpenColour();
  KxTestApplication().SetInteractionMode(0);
  IdleUpdate();
  ASSERT_FALSE(Enabled(1005));
  ShowSection(10112);  // "Section Mesure"
  Click(1005);
  EXPECT_EQ(Mode(), 0) << "a disabled button selects nothing";
}

// The commands that depend on the program's options and the study: each enabled only
// with its switch and its object, by the routing of the update through the frame.
TEST_F(CommandStateTest, OptionCommandsNeedTheirSwitchAndTheirObject) {
  Open("CT_small.dcm");
  CVARNViewerApp& app = KxTestApplication();
  // The start-up switches, changed in place for the test (the program reads them once).
  auto& registry = const_cast<CRegistryOptions&>(app.GetRegistryOptions());
  const CRegistryOptions saved = registry;
  struct OptionCase {
    UINT id;
    std::function<void(bool)> set;
    bool enabledWhenSet;
  };
  const OptionCase cases[] = {
      {16045, [&](bool on) { registry.careExport = on; }, true},
      {ID_HELP_DIALOG, [&](bool on) { registry.helpDocumentsDirectory = on ? "/help" : ""; }, true},
      // Dictation also needs the study's dictation page, which a local file has not.
      {1546, [&](bool on) { registry.useDictation = on; }, false},
      // Presentation states and CAD reports also need one for the image; CT_small has none.
      {16292, [&](bool on) { viewer::CViewerContext::Get().presentationStatesEnabled = on; }, false},
      {16291, [&](bool on) { viewer::CViewerContext::Get().cadEnabled = on; }, false},
  };
  for (const OptionCase& c : cases) {
    c.set(false);
    EXPECT_FALSE(Routed(c.id).enabled) << c.id << " with the switch off";
    c.set(true);
    EXPECT_EQ(Routed(c.id).enabled, c.enabledWhenSet) << c.id << " with the switch on";
    c.set(false);
  }
  registry = saved;
  // No update announced by a link file, no advanced workspace.
  EXPECT_FALSE(Routed(ID_STUDY_UPDATE).enabled);
  EXPECT_EQ(Routed(ID_STUDY_UPDATE).check, 0);
  EXPECT_FALSE(Routed(ID_MIP_MPR).enabled);
  EXPECT_TRUE(Routed(16177).enabled);
  // The film composer's button shows its window.
  EXPECT_EQ(Routed(1020).check, app.IsFilmComposerShown() ? 1 : 0);
  app.ShowFilmComposer();
  EXPECT_EQ(Routed(1020).check, app.IsFilmComposerShown() ? 1 : 0);
  app.ShowFilmComposer();
  // The 3D display on the control screen: refused without a control screen (one monitor
  // here); the command itself flips the preference and stores it.
  const bool before = app.GetPreferences().display3dOnControlScreen;
  ASSERT_FALSE(app.IsControlScreenEnabled());
  EXPECT_FALSE(Routed(16302).enabled);
  ShowSection(10107);  // "Section Configuration"
  Click(16302);
  EXPECT_EQ(app.GetPreferences().display3dOnControlScreen, before);
  ASSERT_TRUE(view->OnCmdMsg(16302, CN_COMMAND, nullptr, nullptr));
  EXPECT_NE(app.GetPreferences().display3dOnControlScreen, before);
  EXPECT_EQ(DbReadYesNo("preferences", "Display3dOnControlScreen"), !before) << "stored in the preferences";
  EXPECT_EQ(Routed(16302).check, before ? 0 : 1);
  ASSERT_TRUE(view->OnCmdMsg(16302, CN_COMMAND, nullptr, nullptr));
  EXPECT_EQ(app.GetPreferences().display3dOnControlScreen, before);
  EXPECT_EQ(DbReadYesNo("preferences", "Display3dOnControlScreen"), before);
  // The thumbnails button: CT shows no thumbnail strip.
  EXPECT_FALSE(Routed(1001).enabled);
}

// The study update is offered only for a study its link file says the server may still
// add to (the document's request and the study's own flag), never shown pushed.
TEST_F(CommandStateTest, TheStudyUpdateNeedsAStudyTheServerMayStillUpdate) {
  struct Case {
    const char* general;
    const char* study;
    bool enabled;
  } cases[] = {{"", "", false}, {"", "UPDATE=1\n", true}, {"", "UPDATE=0\n", false}};
  for (const Case& c : cases) {
    // A server that answers nothing: the study is read, its series stays unloaded.
    const std::string link = std::string("[GENERAL]\nCU=7\nClef=K3y\nPN=DOE^JANE\nSN=127.0.0.1:9\nSSL=0\n") + c.general +
                             "[SERIE]\nCTI=1\n[ERREUR]\nStatus=Valide\n[STUDY]\nCOUNT=1\n[STUDY0]\n"
                             "StudyInstanceUID=1.2.3.7\nSTUDY=55\nDE=03/04/2009 10:11:12\nDesc=Chest\nNbSe=1\nMod0=CT\n"
                             "N0=21\nNbIm0=3\nDICOM0=1\nDesc0=Folder\n" +
                             c.study;
    ASSERT_TRUE(doc->OpenFile(m_files.Write("study.lnk", link)));
    kxtest::PumpMessages();
    view = dynamic_cast<CVARNViewerView*>(frame->GetSplitter().GetPane(0, 0));
    ASSERT_NE(view, nullptr);
    frame->SetActiveView(view);
    ASSERT_NE(view->GetCurrentExamen(), nullptr) << c.study;
    const Probe probe = Routed(ID_STUDY_UPDATE);
    EXPECT_EQ(probe.enabled, c.enabled) << c.study;
    EXPECT_EQ(probe.check, 0) << c.study;
    doc->StopAllDownloads();
    doc->RemoveAllExamens();
    kxtest::PumpMessages();
  }
}

}  // namespace
