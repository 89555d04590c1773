// The viewer's toolbar built from the shipped documents in a frame, driven through the
// real input path (mouse events on the frame's widget, the window layer's hit test,
// queue and message maps): it docks at the bottom, its image buttons paint the button
// stage's faces in their four states, a click reaches the frame as WM_COMMAND, tooltips
// appear after their delay, section buttons stay pushed for their section, a modality
// change switches the adaptable sections, and sliders post message 20001 to the frame.
// The picture of the toolbar goes to build/test-output/.
#include <testsupport/ShippedDocs.h>

#include <widgetkit/ZRMFC_ButtonStage.h>
#include <widgetkit/ZRMFC_ToolbarControls.h>
#include <widgetkit/ZRMFC_VARNButton.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <rastercore/TI_Raster.h>
#include <win32/monitors.h>
#include <testsupport/WindowDriver.h>
#include <testsupport/XmlDocs.h>

#include <QImage>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace {

using kxtest::ToolbarDocument;

// The frame of the tests: records the commands and the slider notifications it receives.
class RecordingFrame : public CFrameWnd {
 public:
  std::vector<UINT> commands;
  std::vector<std::pair<WPARAM, LPARAM>> sliders;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == WM_COMMAND && HIWORD(wParam) == BN_CLICKED) commands.push_back(LOWORD(wParam));
    if (message == ZRMFC_WM_TOOLBAR_SLIDER) sliders.emplace_back(wParam, lParam);
    return CFrameWnd::WindowProc(message, wParam, lParam);
  }
};

// Compares a DICOM value with a pattern where '*' stands for any text, as the viewer's
// test of the active image does.
bool Wildcard(const char* pattern, const char* text) {
  if (*pattern == '\0') return *text == '\0';
  if (*pattern == '*') return Wildcard(pattern + 1, text) || (*text && Wildcard(pattern, text + 1));
  return *text && *pattern == *text && Wildcard(pattern + 1, text + 1);
}

struct Image {
  std::string modality;
  bool present = true;
};

bool TestTag(void* user, int group, int element, const char* value) {
  auto* image = static_cast<Image*>(user);
  if (!image->present) return false;
  return group == 0x0008 && element == 0x0060 && Wildcard(value, image->modality.c_str());
}

class ViewerToolbar : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new RecordingFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Viewer", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1400, 420)));
    frame->EnableDocking(CBRS_ALIGN_ANY);
    bar = std::make_unique<ZRMFC_VarnToolBarSection>(frame);
    bar->o_SetNbEcrans(1);
    ASSERT_TRUE(bar->o_bSerializeFromXmlFile(ToolbarDocument("ToolBar_Viewer.xml"),
                                             ToolbarDocument("ConfigID_Viewer.xml"), ToolbarDocument("LangFR.xml")));
    ASSERT_TRUE(bar->o_Create());
    bar->o_SetCallBackTestTagDicom(&TestTag, &image);
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    bar->o_SetAllDefaultSection();
    frame->UpdateWindow();
    kxtest::PumpMessages();
  }
  void TearDown() override {
    bar.reset();
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();  // deletes the frame
    kxtest::PumpMessages();
    ZRMFC_ButtonRcManager::o_FreeCommonRaster();
  }
  int Id(const std::string& name) {
    int id = -1;
    EXPECT_TRUE(bar->o_GetConfigID().o_GetInfosID(name, id)) << name;
    return id;
  }
  CWnd* Control(const std::string& name) { return bar->GetDlgItem(Id(name)); }
  ZRMFC_VARNButton* Button(const std::string& name) { return dynamic_cast<ZRMFC_VARNButton*>(Control(name)); }
  // The centre of a control in the bar's client coordinates.
  POINT Centre(CWnd* control) {
    CRect r;
    control->GetWindowRect(&r);
    bar->ScreenToClient(&r);
    return POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2};
  }
  // Whether a window of that control (several sections may hold it) is shown.
  bool Visible(const std::string& name) {
    CWndID* entry = bar->o_GetCtrlArray().o_Find(Id(name));
    if (!entry) return false;
    for (INT_PTR i = 0; i < entry->m_windows.GetSize(); ++i)
      if (entry->m_windows.GetAt(i)->GetStyle() & WS_VISIBLE) return true;
    return false;
  }

  kxtest::ViewerImages images;
  Image image;
  RecordingFrame* frame = nullptr;
  std::unique_ptr<ZRMFC_VarnToolBarSection> bar;
};

TEST_F(ViewerToolbar, DocksAtTheBottomAcrossTheFrameAndSavesItsPicture) {
  CRect client, barRect;
  frame->GetClientRect(&client);
  bar->GetWindowRect(&barRect);
  frame->ScreenToClient(&barRect);
  EXPECT_EQ(barRect.bottom, client.bottom);
  EXPECT_EQ(barRect.left, 0);
  EXPECT_EQ(barRect.Width(), client.Width());
  EXPECT_EQ(barRect.Height(), 102);
  // The description's width gave way to the frame's (one screen).
  EXPECT_EQ(bar->o_GetWidth(), client.Width());
  EXPECT_EQ(bar->o_GetDockingSide(), ZRMFC_DOCK_BOTTOM);
  EXPECT_EQ(bar->o_GetControlID(), 10001);
  // Every control of the fixed containers and sections has its window in the bar.
  for (const char* name : {"Quitter", "Section Layout", "Cine Slider Vitesse Lecture", "Cine Texte Vitesse",
                           "Prefenetres Prefenetres Combo", "ACTION_RECIST_MANUAL"})
    EXPECT_NE(Control(name), nullptr) << name;
  // The Quitter button sits in the first 4 % of the width, square.
  CRect quit;
  Button("Quitter")->GetWindowRect(&quit);
  bar->ScreenToClient(&quit);
  EXPECT_EQ(quit.Width(), quit.Height());
  EXPECT_LE(quit.right, client.Width() * 4 / 100 + 1);
  // The toolbar's background where no container paints: its own colour (33, 33, 33).
  const QImage picture = kxtest::WindowImage(bar->m_hWnd);
  const std::string path = kxtest::SaveWindowPng(bar->m_hWnd, KX_TEST_OUTPUT_DIR, "widgetkit_toolbar_viewer");
  EXPECT_FALSE(path.empty());
  kxtest::SaveWindowPng(frame->m_hWnd, KX_TEST_OUTPUT_DIR, "widgetkit_toolbar_viewer_frame");
  EXPECT_EQ(picture.height(), 102);
}

TEST_F(ViewerToolbar, AClickDeliversTheButtonsCommandToTheFrame) {
  ZRMFC_VARNButton* quit = Button("Quitter");
  ASSERT_NE(quit, nullptr);
  frame->commands.clear();
  kxtest::Click(bar->m_hWnd, Centre(quit));
  ASSERT_EQ(frame->commands.size(), 1u);
  EXPECT_EQ(frame->commands[0], 997u);
  // Disabled by its own flag: the window stays enabled, the click does nothing.
  bar->o_EnableButton(997, 0);
  EXPECT_FALSE(bar->o_IsButtonEnabled(997));
  EXPECT_TRUE(quit->IsWindowEnabled());
  kxtest::Click(bar->m_hWnd, Centre(quit));
  EXPECT_EQ(frame->commands.size(), 1u);
  bar->o_EnableButton(997, 1);
  kxtest::Click(bar->m_hWnd, Centre(quit));
  EXPECT_EQ(frame->commands.size(), 2u);
}

TEST_F(ViewerToolbar, ATooltipAppearsOneSecondAfterTheMouseStopsAndLeavesWithIt) {
  ZRMFC_VARNButton* quit = Button("Quitter");
  ASSERT_NE(quit, nullptr);
  EXPECT_EQ(quit->o_GetTooltipText(), L"Quitter le programme");
  const POINT at = Centre(quit);
  kxtest::MouseMove(bar->m_hWnd, at);
  kxtest::MouseMove(bar->m_hWnd, POINT{at.x + 1, at.y});
  EXPECT_TRUE(quit->o_IsHovered());
  ZRMFC_CVarnToolTip* tip = quit->GetTooltip();
  ASSERT_NE(tip->m_hWnd, nullptr);
  EXPECT_FALSE(tip->IsWindowVisible());
  ASSERT_TRUE(kxtest::PumpUntil([&] { return tip->IsWindowVisible() != FALSE; }, 4000));
  // 20 pixels right of and below the cursor, as large as its text.
  POINT cursor;
  ::GetCursorPos(&cursor);
  CRect tipRect;
  tip->GetWindowRect(&tipRect);
  EXPECT_EQ(tipRect.left, cursor.x + 20);
  EXPECT_EQ(tipRect.top, cursor.y + 20);
  const SIZE text = ZRMFC_GetTextExtent(L"Quitter le programme", 15, L"Arial");
  EXPECT_EQ(tipRect.Width(), text.cx + 3);
  EXPECT_EQ(tipRect.Height(), text.cy + 1);
  kxtest::SaveWindowPng(tip->m_hWnd, KX_TEST_OUTPUT_DIR, "widgetkit_toolbar_tooltip");
  // The mouse moves on: the tooltip goes.
  kxtest::MouseMove(bar->m_hWnd, POINT{at.x + 2, at.y});
  EXPECT_FALSE(tip->IsWindowVisible());
  // And leaving the button ends the hover.
  kxtest::MouseMove(bar->m_hWnd, POINT{at.x, 100});
  EXPECT_FALSE(quit->o_IsHovered());
}

TEST_F(ViewerToolbar, SectionButtonsStayPushedForTheActiveSection) {
  // The defaults: "Layout" shown, its button pushed.
  EXPECT_EQ(bar->o_GetSectionActive("StandardSection"), "Layout");
  EXPECT_TRUE(Button("Section Layout")->o_IsPushLocked());
  EXPECT_TRUE(Visible("Decoupage Images 1C1L"));
  EXPECT_FALSE(Visible("SynchroFenetrage"));
  frame->commands.clear();
  kxtest::Click(bar->m_hWnd, Centre(Button("Section Windowing")));
  EXPECT_EQ(bar->o_GetSectionActive("StandardSection"), "Windowing");
  EXPECT_TRUE(Visible("SynchroFenetrage"));
  EXPECT_FALSE(Visible("Decoupage Images 1C1L"));
  int pushed = 0;
  for (ZRMFC_ControlBase* control : bar->o_GetSectionControls()) {
    if (control->o_GetSectionGroup() != "StandardSection") continue;
    const bool locked = bar->o_IsButtonPushLocked(control->o_GetID());
    EXPECT_EQ(locked, control->o_GetSection() == "Windowing") << control->o_GetName();
    pushed += locked;
  }
  EXPECT_EQ(pushed, 1);
  // The click still reached the frame as the button's command.
  ASSERT_EQ(frame->commands.size(), 1u);
  EXPECT_EQ(static_cast<int>(frame->commands[0]), Id("Section Windowing"));
  // Unknown names change nothing.
  EXPECT_FALSE(bar->o_SetSection("StandardSection", "NoSuchSection"));
  EXPECT_FALSE(bar->o_SetSection("NoSuchGroup", "Layout"));
  EXPECT_EQ(bar->o_GetSectionActive("StandardSection"), "Windowing");
  EXPECT_EQ(bar->GetSectionNumber("StandardSection"), 13);
  EXPECT_EQ(bar->GetSectionNumber("NoSuchGroup"), 0);
}

TEST_F(ViewerToolbar, AModalityChangeSwitchesTheAdaptableSections) {
  ASSERT_TRUE(bar->o_HasSectionCriterion("ImageAdaptable"));
  image.modality = "CT";
  bar->o_UpdateAllSectionCriterion();
  EXPECT_EQ(bar->o_GetSectionActive("ImageAdaptable"), "CT");
  EXPECT_TRUE(Visible("ACTION_RECIST_MANUAL"));
  EXPECT_FALSE(Visible("Cardio Stenose"));
  EXPECT_FALSE(Visible("Cardio Calibration"));  // the "Option" section holds for XA only
  kxtest::PumpMessages();
  kxtest::SaveWindowPng(bar->m_hWnd, KX_TEST_OUTPUT_DIR, "widgetkit_toolbar_viewer_ct");
  image.modality = "XA";
  EXPECT_TRUE(bar->o_UpdateSectionCriterion("ImageAdaptable"));
  EXPECT_TRUE(bar->o_UpdateSectionCriterion("Option"));
  EXPECT_EQ(bar->o_GetSectionActive("ImageAdaptable"), "XA");
  EXPECT_TRUE(Visible("Cardio Stenose"));
  EXPECT_FALSE(Visible("ACTION_RECIST_MANUAL"));
  EXPECT_TRUE(Visible("Cardio Calibration"));
  // Another modality falls to the catch-all criterion; no image: nothing holds.
  image.modality = "OT";
  bar->o_UpdateAllSectionCriterion();
  EXPECT_EQ(bar->o_GetSectionActive("ImageAdaptable"), "Autre");
  EXPECT_FALSE(Visible("Cardio Calibration"));
  image.present = false;
  bar->o_UpdateAllSectionCriterion();
  EXPECT_EQ(bar->o_GetSectionActive("ImageAdaptable"), "");
  EXPECT_FALSE(Visible("Cardio Stenose"));
  EXPECT_FALSE(bar->o_SetSection("ImageAdaptable", "CT"));  // no criterion in force
  EXPECT_FALSE(bar->o_UpdateSectionCriterion(1000));
  EXPECT_FALSE(bar->o_UpdateSectionCriterion("NoSuchAdaptable"));
}

TEST_F(ViewerToolbar, ASliderPostsMessage20001WithItsIdentifierAndWindow) {
  auto* slider = dynamic_cast<ZRMFC_CVARNSlider*>(Control("Cine Slider Vitesse Lecture"));
  ASSERT_NE(slider, nullptr);
  const int id = Id("Cine Slider Vitesse Lecture");
  int position = -1;
  ASSERT_TRUE(bar->o_GetValueSlider(id, position));
  EXPECT_EQ(position, 1);
  EXPECT_EQ(slider->GetRangeMin(), 1);
  EXPECT_EQ(slider->GetRangeMax(), 60);
  EXPECT_EQ(slider->GetPageSize(), 5);
  // A click right of the thumb pages the slider up.
  CRect sliderRect;
  slider->GetWindowRect(&sliderRect);
  bar->ScreenToClient(&sliderRect);
  frame->sliders.clear();
  kxtest::Click(bar->m_hWnd, POINT{sliderRect.right - 4, (sliderRect.top + sliderRect.bottom) / 2});
  ASSERT_TRUE(kxtest::PumpUntil([&] { return !frame->sliders.empty(); }, 2000));
  for (const auto& [wParam, lParam] : frame->sliders) {
    EXPECT_EQ(wParam, static_cast<WPARAM>(id));
    EXPECT_EQ(lParam, reinterpret_cast<LPARAM>(static_cast<CWnd*>(slider)));
  }
  static_assert(sizeof(WPARAM) == sizeof(void*) && sizeof(LPARAM) == sizeof(void*));
  ASSERT_TRUE(bar->o_GetValueSlider(id, position));
  EXPECT_EQ(position, 6);  // one page of 5
  // The owner sets values and ranges by identifier.
  EXPECT_TRUE(bar->o_SetValueSlider(id, 30));
  ASSERT_TRUE(bar->o_GetValueSlider(id, position));
  EXPECT_EQ(position, 30);
  EXPECT_TRUE(bar->o_SetRangeSlider(id, 10, 20, true));
  ASSERT_TRUE(bar->o_GetValueSlider(id, position));
  EXPECT_EQ(position, 20);
  EXPECT_FALSE(bar->o_SetValueSlider(Id("Quitter"), 3));  // not a slider
}

TEST_F(ViewerToolbar, StaticTextsShowTheirValueWithTheirAffix) {
  const int id = Id("Cine Texte Vitesse");
  auto* text = dynamic_cast<ZRMFC_CVarnStaticText*>(Control("Cine Texte Vitesse"));
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->o_IsSuffix());
  EXPECT_TRUE(bar->o_SetStaticText(id, L"12"));
  CString shown;
  text->GetWindowText(shown);
  EXPECT_STREQ(shown, "12 im/s");
  EXPECT_FALSE(bar->o_SetStaticText(id, L"12"));  // already shown
  std::wstring value;
  EXPECT_TRUE(bar->o_GetStaticText(id, value));
  EXPECT_EQ(value, L"12");
  EXPECT_FALSE(bar->o_SetStaticText(Id("Quitter"), L"x"));
  EXPECT_FALSE(bar->o_IsButtonEnabled(id));
  // A language change re-reads the texts and keeps the value.
  ASSERT_TRUE(bar->o_UpdateLanguageXmlFile(ToolbarDocument("LangEN.xml")));
  EXPECT_EQ(Button("Quitter")->o_GetTooltipText().empty(), false);
  EXPECT_EQ(text->o_GetDynamicText(), L"12");
}

// ---- image button faces ---------------------------------------------------------------

// A 42 x 42 image button in a frame (no toolbar around it): the face on screen is the
// button stage's composition for the button's state, pixel for pixel.
class ImageButtonFaces : public ::testing::Test {
 protected:
  void SetUp() override {
    frame = new RecordingFrame;
    ASSERT_TRUE(frame->Create(nullptr, "Faces", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
    button = std::make_unique<ZRMFC_VARNButton>();
    XML::DOMNode* item = images.ids.o_GetNode("ButtonsID", "Button", "Quitter");
    ASSERT_NE(item, nullptr);
    ASSERT_TRUE(button->o_GetbuttonRcManager()->o_bSerializeFromXml(item));
    button->o_SetTooltipText(L"Quitter le programme");
    ASSERT_TRUE(button->o_Create("Quitter", RECT{20, 20, 62, 62}, frame, 997));
    frame->ShowWindow(SW_SHOW);
    frame->UpdateWindow();
    kxtest::PumpMessages();
  }
  void TearDown() override {
    button.reset();
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    kxtest::PumpMessages();
    ZRMFC_ButtonRcManager::o_FreeCommonRaster();
  }
  // The stage's face of the button in a state (42 x 42, BGRA rows).
  std::unique_ptr<TI_Raster> Face(ZRMFC_eStateButton state) {
    ZRMFC_ButtonRcManager manager(*button->o_GetbuttonRcManager());
    ZRMFC_ButtonStage stage;
    stage.SetRcManager(&manager);
    stage.SetColor(button->o_GetColor());
    stage.SetButtonNormalAlpha(button->o_GetButtonNormalAlpha());
    stage.SetButtonNormalBlackAndWhite(false);
    stage.SetTypeImage(ZRMFC_IMAGE_SMALL);
    stage.SetStateButton(state);
    stage.Render(false);
    auto face = std::make_unique<TI_Raster>();
    const TI_Raster& out = *stage.GetOutRaster(0);
    face->width = out.width;
    face->height = out.height;
    face->bitsPerPixel = 32;
    face->interleaved = true;
    face->Allocate();
    for (int y = 0; y < out.height; ++y)
      std::memcpy(static_cast<unsigned char*>(face->data) + static_cast<size_t>(y) * face->GetLineBytes(),
                  static_cast<const unsigned char*>(out.data) + static_cast<size_t>(y) * out.GetLineBytes(),
                  static_cast<size_t>(out.width) * 4);
    return face;
  }
  // Pixels of the button on screen outside what the stage's face allows there: the
  // stretch stage resamples even at scale 1, so each channel must lie within the
  // face's values of the 3 x 3 neighbourhood (and a rounding step).
  int Differences(ZRMFC_eStateButton state, QImage* shown) {
    const std::unique_ptr<TI_Raster> face = Face(state);
    EXPECT_EQ(face->width, 42);
    kxtest::PumpMessages();
    *shown = kxtest::WindowImage(button->m_hWnd);
    EXPECT_EQ(shown->width(), 42);
    auto at = [&](int x, int y, int c) {
      x = std::clamp(x, 0, 41);
      y = std::clamp(y, 0, 41);
      return static_cast<const unsigned char*>(face->data)[static_cast<size_t>(y) * face->GetLineBytes() + 4 * x + c];
    };
    int differing = 0;
    for (int y = 0; y < 42; ++y)
      for (int x = 0; x < 42; ++x) {
        const QRgb c = shown->pixel(x, y);
        const int screen[3] = {qBlue(c), qGreen(c), qRed(c)};
        bool inside = true;
        for (int k = 0; k < 3; ++k) {
          int lo = 255, hi = 0;
          for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx) {
              lo = std::min(lo, static_cast<int>(at(x + dx, y + dy, k)));
              hi = std::max(hi, static_cast<int>(at(x + dx, y + dy, k)));
            }
          inside = inside && screen[k] >= lo - 2 && screen[k] <= hi + 2;
        }
        differing += !inside;
      }
    return differing;
  }

  kxtest::ViewerImages images;
  RecordingFrame* frame = nullptr;
  std::unique_ptr<ZRMFC_VARNButton> button;
};

TEST_F(ImageButtonFaces, EachStateShowsTheStagesFaceOfThatState) {
  EXPECT_FLOAT_EQ(button->o_GetButtonNormalAlpha(), 0.8f);  // no toolbar around it
  QImage normal, hovered, pushed, disabled;
  EXPECT_EQ(button->o_GetPaintState(), ZRMFC_STATE_NORMAL);
  EXPECT_EQ(Differences(ZRMFC_STATE_NORMAL, &normal), 0);

  kxtest::MouseMove(frame->m_hWnd, POINT{30, 30});
  ASSERT_TRUE(button->o_IsHovered());
  EXPECT_EQ(button->o_GetPaintState(), ZRMFC_STATE_FOCUSED);
  EXPECT_EQ(Differences(ZRMFC_STATE_FOCUSED, &hovered), 0);
  kxtest::MouseMove(frame->m_hWnd, POINT{150, 150});
  ASSERT_FALSE(button->o_IsHovered());

  button->o_LockPush(true);
  EXPECT_EQ(Differences(ZRMFC_STATE_PUSHED, &pushed), 0);
  button->o_LockPush(false);

  button->EnableWindow(0);
  EXPECT_EQ(Differences(ZRMFC_STATE_DISABLED, &disabled), 0);

  // The check tells the states apart: the disabled button is not the pushed face.
  EXPECT_GT(Differences(ZRMFC_STATE_PUSHED, &pushed), 200);
  button->EnableWindow(1);
  EXPECT_GT(Differences(ZRMFC_STATE_DISABLED, &normal), 200);
  EXPECT_GT(Differences(ZRMFC_STATE_FOCUSED, &normal), 200);
  EXPECT_EQ(Differences(ZRMFC_STATE_NORMAL, &normal), 0);
  button->o_LockPush(true);
  EXPECT_EQ(Differences(ZRMFC_STATE_PUSHED, &pushed), 0);
  button->EnableWindow(0);
  EXPECT_EQ(Differences(ZRMFC_STATE_DISABLED, &disabled), 0);
  // Four different faces.
  const QImage faces[4] = {normal, hovered, pushed, disabled};
  for (int a = 0; a < 4; ++a)
    for (int b = a + 1; b < 4; ++b) EXPECT_NE(faces[a], faces[b]) << a << " " << b;
  QImage sheet(4 * 42 + 5 * 4, 50, QImage::Format_RGB32);
  sheet.fill(Qt::white);
  for (int i = 0; i < 4; ++i)
    for (int y = 0; y < 42; ++y)
      for (int x = 0; x < 42; ++x) sheet.setPixel(4 + i * 46 + x, 4 + y, faces[i].pixel(x, y));
  EXPECT_TRUE(sheet.save(QString::fromStdString(KX_TEST_OUTPUT_DIR + "/widgetkit_toolbar_button_states.png")));
}

// The faces are composed once for the process and kept: a button of the same picture,
// state, colour and size shows the kept face, which is the composition's pixel for pixel;
// a button of another picture, colour or size gets a face of its own.
TEST_F(ImageButtonFaces, AKeptFaceIsShownOnlyForTheSamePictureStateColourAndSize) {
  const QImage first = kxtest::WindowImage(button->m_hWnd);
  struct Case {
    const char* name;  // the picture of the identifier document
    RECT rect;
    bool coloured;  // a background colour of its own
    bool sameFace;
  };
  const Case cases[] = {
      {"Quitter", RECT{100, 20, 142, 62}, false, true},
      {"Ctrl standard Page prec", RECT{100, 20, 142, 62}, false, false},
      {"Quitter", RECT{100, 20, 140, 60}, false, false},
      {"Quitter", RECT{100, 20, 142, 62}, true, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + (c.coloured ? ", coloured" : "") + ", width " +
                 std::to_string(c.rect.right - c.rect.left));
    auto other = std::make_unique<ZRMFC_VARNButton>();
    ASSERT_TRUE(other->o_GetbuttonRcManager()->o_bSerializeFromXml(images.ids.o_GetNode("ButtonsID", "Button", c.name)));
    if (c.coloured) other->o_SetBkColor(RGB(200, 40, 40));
    ASSERT_TRUE(other->o_Create(c.name, c.rect, frame, 998));
    other->UpdateWindow();
    kxtest::PumpMessages();
    const QImage shown = kxtest::WindowImage(other->m_hWnd);
    ASSERT_EQ(shown.width(), c.rect.right - c.rect.left);
    if (c.sameFace) {
      EXPECT_EQ(shown, first);
    } else {
      EXPECT_NE(shown.copy(0, 0, 40, 40), first.copy(0, 0, 40, 40));
    }
    // Painted again from the kept face: the same pixels.
    other->Invalidate();
    other->UpdateWindow();
    EXPECT_EQ(kxtest::WindowImage(other->m_hWnd), shown);
    other.reset();
    kxtest::PumpMessages();
  }
  // The first button's face, painted again, is still the composition of its state.
  QImage again;
  button->Invalidate();
  EXPECT_EQ(Differences(ZRMFC_STATE_NORMAL, &again), 0);
  EXPECT_EQ(again, first);
}

TEST_F(ImageButtonFaces, DisablingAHoveredButtonClearsTheHoverAndHidesTheTooltip) {
  kxtest::MouseMove(frame->m_hWnd, POINT{30, 30});
  ASSERT_TRUE(button->o_IsHovered());
  EXPECT_TRUE(button->GetTooltip()->o_IsTimerRunning());
  button->EnableWindow(0);
  EXPECT_FALSE(button->o_IsHovered());
  EXPECT_FALSE(button->GetTooltip()->o_IsTimerRunning());
  EXPECT_TRUE(button->IsWindowEnabled());
  frame->commands.clear();
  kxtest::Click(frame->m_hWnd, POINT{30, 30});
  EXPECT_TRUE(frame->commands.empty());
  // Through the window system's enable the button follows as well.
  ::EnableWindow(button->m_hWnd, FALSE);
  EXPECT_FALSE(button->o_IsEnabled());
  ::EnableWindow(button->m_hWnd, TRUE);
  EXPECT_TRUE(button->o_IsEnabled());
  // Away from the first click, so that this one is no double click.
  kxtest::Click(frame->m_hWnd, POINT{52, 50});
  ASSERT_EQ(frame->commands.size(), 1u);
  EXPECT_EQ(frame->commands[0], 997u);
}

}  // namespace

namespace {

TEST_F(ImageButtonFaces, ATooltipNearTheMonitorsCornerEndsTwoPixelsInsideIt) {
  MONITORINFO info{};
  info.cbSize = sizeof(MONITORINFO);
  ASSERT_TRUE(::GetMonitorInfoA(::MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY), &info));
  const RECT& m = info.rcMonitor;
  // The frame in the monitor's bottom-right corner: the button ends a few pixels inside.
  CRect client;
  frame->GetClientRect(&client);
  CRect outer;
  frame->GetWindowRect(&outer);
  const int extraW = outer.Width() - client.Width(), extraH = outer.Height() - client.Height();
  frame->SetWindowPos(nullptr, m.right - 70 - extraW, m.bottom - 70 - extraH, 70 + extraW, 70 + extraH,
                      SWP_NOZORDER | SWP_NOACTIVATE);
  kxtest::PumpMessages();
  kxtest::MouseMove(frame->m_hWnd, POINT{40, 40});
  kxtest::MouseMove(frame->m_hWnd, POINT{41, 40});
  ZRMFC_CVarnToolTip* tip = button->GetTooltip();
  ASSERT_TRUE(kxtest::PumpUntil([&] { return tip->IsWindowVisible() != FALSE; }, 4000));
  POINT cursor;
  ::GetCursorPos(&cursor);
  ASSERT_GT(cursor.x + 20 + tip->o_GetWindowRectangle().right - tip->o_GetWindowRectangle().left, m.right - 2);
  CRect r;
  tip->GetWindowRect(&r);
  EXPECT_EQ(r.right, m.right - 2);
  EXPECT_EQ(r.bottom, m.bottom - 2);
  EXPECT_GT(r.Width(), 20);
}

}  // namespace

namespace {

// Every shipped layout, with its identifier document and the English (UTF-16) texts,
// makes its toolbar in a frame and docks on its side (but the padrail setup one, whose
// description has no colours).
class ShippedToolbarWindows : public ::testing::TestWithParam<std::pair<const char*, const char*>> {};

TEST_P(ShippedToolbarWindows, LoadCreateAndDock) {
  kxtest::ViewerImages images;
  auto* frame = new RecordingFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Shipped", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1400, 700)));
  {
    ZRMFC_VarnToolBarSection bar(frame);
    const bool loaded = bar.o_bSerializeFromXmlFile(ToolbarDocument(GetParam().first),
                                                    ToolbarDocument(GetParam().second), ToolbarDocument("LangEN.xml"));
    if (std::string(GetParam().first) == "ToolBar_ViewerPadrailSetup.xml") {
      // That description gives no colours, which a toolbar requires: it cannot load.
      EXPECT_FALSE(loaded);
      EXPECT_FALSE(bar.o_Create());
      frame->DestroyWindow();
      return;
    }
    ASSERT_TRUE(loaded);
    ASSERT_TRUE(bar.o_Create());
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    bar.o_SetAllDefaultSection();
    kxtest::PumpMessages();
    CRect client, r;
    frame->GetClientRect(&client);
    bar.GetWindowRect(&r);
    frame->ScreenToClient(&r);
    switch (bar.o_GetDockingSide()) {
      case ZRMFC_DOCK_BOTTOM:
        EXPECT_EQ(r.bottom, client.bottom);
        EXPECT_EQ(r.Width(), client.Width());
        EXPECT_EQ(r.Height(), bar.o_GetHeight());
        break;
      case ZRMFC_DOCK_RIGHT:
        EXPECT_EQ(r.right, client.right);
        EXPECT_EQ(r.Height(), client.Height());
        EXPECT_EQ(r.Width(), bar.o_GetWidth());
        break;
      default:
        ADD_FAILURE() << "unexpected side " << bar.o_GetDockingSide();
    }
    // Every registered control has its window, and at least one is an image button.
    int buttons = 0, windows = 0;
    for (INT_PTR i = 0; i < bar.o_GetCtrlArray().GetSize(); ++i)
      if (CWndID* entry = bar.o_GetCtrlArray().GetAt(i))
        for (INT_PTR k = 0; k < entry->m_windows.GetSize(); ++k) {
          ++windows;
          EXPECT_TRUE(::IsWindow(entry->m_windows.GetAt(k)->m_hWnd));
          buttons += dynamic_cast<ZRMFC_VARNButton*>(entry->m_windows.GetAt(k)) != nullptr;
        }
    EXPECT_GT(buttons, 0);
    EXPECT_GE(windows, buttons);
    std::string name = std::string("widgetkit_toolbar_") + GetParam().first;
    name.resize(name.size() - 4);
    if (bar.o_GetDockingSide() == ZRMFC_DOCK_RIGHT) kxtest::SaveWindowPng(bar.m_hWnd, KX_TEST_OUTPUT_DIR, name);
  }
  frame->DestroyWindow();
  kxtest::PumpMessages();
  ZRMFC_ButtonRcManager::o_FreeCommonRaster();
}

INSTANTIATE_TEST_SUITE_P(
    Documents, ShippedToolbarWindows,
    ::testing::Values(std::make_pair("ToolBar_Viewer.xml", "ConfigID_Viewer.xml"),
                      std::make_pair("ToolBar_ViewerCD.xml", "ConfigID_Viewer.xml"),
                      std::make_pair("ToolBar_ViewerOption.xml", "ConfigID_Viewer.xml"),
                      std::make_pair("ToolBar_ViewerPadrail.xml", "ConfigID_Viewer.xml"),
                      std::make_pair("ToolBar_ViewerPadrailSetup.xml", "ConfigID_Viewer.xml"),
                      std::make_pair("ToolBar_Viewer_Diffusion.xml", "ConfigID_Viewer.xml"),
                      std::make_pair("ToolBar_Viewer_Mammography.xml", "ConfigID_Viewer.xml"),
                      std::make_pair("ToolBar_Viewer_MultiScreen.xml", "ConfigID_Viewer.xml"),
                      std::make_pair("ToolBar_Workspace.xml", "ConfigID_Workspace.xml"),
                      std::make_pair("ToolBar_Workspace_Diffusion.xml", "ConfigID_Workspace.xml"),
                      std::make_pair("ToolBar_Workspace_MultiScreen.xml", "ConfigID_Workspace.xml")));

}  // namespace

namespace {

// Counts its paints.
class CountingButton : public ZRMFC_VARNButton {
 public:
  int paints = 0;
  void DrawItem(LPDRAWITEMSTRUCT item) override {
    ++paints;
    ZRMFC_VARNButton::DrawItem(item);
  }
};

TEST(ImageButtonLock, LockingRepaintsAtOnceAndOnlyOnAChange) {
  kxtest::ViewerImages images;
  auto* frame = new RecordingFrame;
  ASSERT_TRUE(frame->Create(nullptr, "Lock", WS_OVERLAPPEDWINDOW, CRect(0, 0, 200, 150)));
  frame->ShowWindow(SW_SHOW);
  {
    CountingButton button;
    ASSERT_TRUE(button.o_GetbuttonRcManager()->o_bSerializeFromXml(images.ids.o_GetNode("ButtonsID", "Button", "Quitter")));
    ASSERT_TRUE(button.o_Create("Quitter", RECT{10, 10, 52, 52}, frame, 997));
    button.UpdateWindow();
    kxtest::PumpMessages();
    const int before = button.paints;
    button.o_LockPush(true);
    EXPECT_EQ(button.paints, before + 1);  // at once, without waiting for the queue
    button.o_LockPush(true);
    kxtest::PumpMessages();
    EXPECT_EQ(button.paints, before + 1);
    button.o_LockPush(false);
    EXPECT_EQ(button.paints, before + 2);
  }
  frame->DestroyWindow();
  kxtest::PumpMessages();
  ZRMFC_ButtonRcManager::o_FreeCommonRaster();
}

}  // namespace
