// The working modes and the mouse of the main view in the started application, driven by
// scripted mouse input on the view: a windowing drag and its corner text, zoom and pan
// drags, wheel and scroll-drag paging, the series cine back and forth and round, ticks
// dropped while the display is busy, and the mode buttons (the gonometry, the calibration
// and the drawing tools: DrawingToolsTest.cpp). Each mode leaves a picture of its result in the test output folder.
#include "MouseModesFixture.h"

#include <koltoxu/CinePlayer.h>
#include <koltoxu/ViewInput.h>
#include <koltoxu/ViewerMessages.h>

#include <viewer/CGWnd.h>
#include <viewer/CParametresImage.h>
#include <viewer/CUneImage.h>
#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/CViewerImage.h>
#include <viewer/ViewerContext.h>
#include <viewer/Vwr_GE_Manager.h>

#include <corekit/XB_CalcWindowingValues.h>
#include <heartkit/CAR_CalibManager.h>
#include <presentation/CCalibrationDlg.h>
#include <presentation/CGonometryDlg.h>
#include <presentation/CalibrationIds.h>
#include <viewer/CMagnifyWnd.h>
#include <shapekit/GE_Shape.h>
#include <shapekit/GE_Text.h>
#include <imagebank/CVARNImage.h>
#include <imagebank/CGSlicePlan.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Properties.h>
#include <settings/LayoutPresets.h>

#include <mfcui/CCmdTarget.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

namespace {

using mousemodes::MouseModesTest;


// A windowing drag changes centre and width by the drag's rule, step by step, and the
// corner text shows the new window.
TEST_F(MouseModesTest, AWindowingDragFollowsTheRatesAndTheCornerText) {
  OpenOneCt();
  Command(1026);
  EXPECT_EQ(SelectedMode(), 2);
  CParametresImage* state = view->GetActiveParametresImage();
  ASSERT_NE(state, nullptr);
  int centre = static_cast<int>(state->GetWindowCenter()), width = static_cast<int>(state->GetWindowWidth());
  const POINT a = CellCentre();
  const std::vector<POINT> path{a, {a.x + 10, a.y + 5}, {a.x + 30, a.y + 25}, {a.x + 60, a.y - 20}};
  for (size_t i = 1; i < path.size(); ++i)
    XB_CalcWindowingValues(static_cast<int>(path[i].x - path[i - 1].x), static_cast<int>(path[i].y - path[i - 1].y),
                           &centre, &width, false, false);
  Drag(path);
  EXPECT_EQ(static_cast<int>(state->GetWindowCenter()), centre);
  EXPECT_EQ(static_cast<int>(state->GetWindowWidth()), width);
  EXPECT_EQ(state->GetCurrentVOIWindowIndex(), -1) << "a dragged window is no VOI window of the image";
  std::string text;
  ASSERT_TRUE(view->GetActiveImage(true)->GetImageInfoText(3, 0, text));
  EXPECT_EQ(text, "L : " + std::to_string(centre) + ", W : " + std::to_string(width));
  EXPECT_EQ(KxTestApplication().GetInteraction().workingMode(), 0) << "the drag ended with the release";
  EXPECT_EQ(::GetCapture(), nullptr);
  SavePicture("koltoxu_mode_windowing");

  // A drag that ends where it started in one step applies nothing more.
  const int stamp = state->GetWindowingStamp();
  Drag({a, {a.x, a.y}});
  EXPECT_EQ(state->GetWindowingStamp(), stamp);
}

// Zoom drags multiply by (1 + |dy|/100)^2 round the press point; a pan drag carries the
// pixel under the press point to the release point.
TEST_F(MouseModesTest, ZoomAndPanDragsMoveTheImageUnderTheMouse) {
  OpenOneCt();
  CParametresImage* state = view->GetActiveParametresImage();
  ASSERT_NE(state, nullptr);
  Command(16079);
  EXPECT_EQ(SelectedMode(), 6);
  const POINT a = CellCentre();
  const POINT start{a.x - 40, a.y + 60};
  // A mainly horizontal move changes nothing.
  const float fitted = state->GetZoomFactor();
  Drag({start, {start.x + 60, start.y + 10}});
  EXPECT_FLOAT_EQ(state->GetZoomFactor(), fitted);
  Render();

  const CPoint before = ImagePixelAt(start);
  const float zoom = state->GetZoomFactor();
  Drag({start, {start.x, start.y - 50}});
  EXPECT_NEAR(state->GetZoomFactor(), zoom * 1.5f * 1.5f, 1e-3) << "up by 50: x 2.25";
  EXPECT_EQ(state->GetZoomType(), 4) << "the user's zoom";
  Render();
  const CPoint after = ImagePixelAt(start);
  EXPECT_NEAR(after.x, before.x, 1);
  EXPECT_NEAR(after.y, before.y, 1);
  SavePicture("koltoxu_mode_zoom");

  // The zoom follows the distance from the press point, not the number of moves the mouse
  // reported: 100 pixels up in fifty moves of 2 pixels multiplies by 4, as in one move, and
  // back down to the press point gives the zoom at the press again.
  for (const int moves : {1, 50}) {
    SCOPED_TRACE(moves);
    const float pressed = state->GetZoomFactor();
    std::vector<POINT> path{start};
    for (int i = 1; i <= moves; ++i) path.push_back(POINT{start.x, start.y - 100 * i / moves});
    Drag(path);
    EXPECT_NEAR(state->GetZoomFactor(), pressed * 4.0f, 1e-3 * pressed);
    path.push_back(POINT{start.x, start.y - 100});
    for (int i = 1; i <= moves; ++i) path.push_back(POINT{start.x, start.y - 100 + 100 * i / moves});
    state->SetZoomFactor(pressed);
    Drag(path);
    EXPECT_NEAR(state->GetZoomFactor(), pressed, 1e-3 * pressed) << "up and back down";
    state->SetZoomFactor(pressed);
  }

  Command(16078);
  EXPECT_EQ(SelectedMode(), 4);
  const POINT from{a.x + 10, a.y + 10}, to{a.x + 50, a.y - 20};
  const CPoint grabbed = ImagePixelAt(from);
  Drag({from, {a.x + 30, a.y}, to});
  EXPECT_TRUE(view->IsPanMoved());
  Render();
  const CPoint landed = ImagePixelAt(to);
  EXPECT_NEAR(landed.x, grabbed.x, 1);
  EXPECT_NEAR(landed.y, grabbed.y, 1);
  SavePicture("koltoxu_mode_pan");
}

// The wheel pages one image a notch; the scroll drag moves by its jumps and stops at the
// ends; Escape ends a drag.
TEST_F(MouseModesTest, WheelAndScrollDragPageThroughTheSeries) {
  OpenLocalSeries(10);
  const POINT a = CellCentre();
  ASSERT_EQ(view->GetActiveCaseImageIndex(), 0);
  kxtest::Wheel(view->m_hWnd, a, -120);
  kxtest::PumpMessages();
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 1) << "down goes to the next image";
  kxtest::Wheel(view->m_hWnd, a, -120);
  kxtest::Wheel(view->m_hWnd, a, 120);
  kxtest::PumpMessages();
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 1);
  // A wheel event marks the wheel active until timer 1 clears it 300 ms later.
  POINT screen = a;
  ::ClientToScreen(view->m_hWnd, &screen);
  view->SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, static_cast<WORD>(-120)), MAKELPARAM(screen.x, screen.y));
  EXPECT_TRUE(view->IsWheelActive());
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 2);
  ASSERT_TRUE(Wait([&] { return !view->IsWheelActive(); }, 5)) << "timer 1 clears it";
  view->ShowImage(1, false, false);
  ASSERT_EQ(view->GetActiveCaseImageIndex(), 1);

  Command(1022);
  EXPECT_EQ(SelectedMode(), 8);
  Drag({a, {a.x, a.y + 2}});
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 4) << "2 pixels down: three images";
  Drag({a, {a.x + 1, a.y + 1}});
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 4) << "below the sensitivity";
  Drag({a, {a.x + 20, a.y + 3}});
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 4) << "mainly horizontal";
  Drag({a, {a.x, a.y + 40}});
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 9) << "stops at the last image";
  SavePicture("koltoxu_mode_scroll");
  view->Cine().SetLoop(true);
  Drag({a, {a.x, a.y + 2}});
  EXPECT_EQ(view->GetActiveCaseImageIndex(), 2) << "with loop: 9 -> 0 -> 1 -> 2";
  view->Cine().SetLoop(false);

  // Escape in the middle of a drag ends it.
  kxtest::MouseMove(view->m_hWnd, a);
  kxtest::MousePress(view->m_hWnd, a);
  kxtest::MouseMove(view->m_hWnd, POINT{a.x, a.y - 6});
  EXPECT_EQ(KxTestApplication().GetInteraction().workingMode(), 8);
  EXPECT_EQ(::GetCapture(), view->m_hWnd);
  view->OnMouseEvent(WM_KEYDOWN, 0, VK_ESCAPE, a);
  EXPECT_EQ(KxTestApplication().GetInteraction().workingMode(), 0);
  EXPECT_EQ(::GetCapture(), nullptr);
  kxtest::MouseRelease(view->m_hWnd, POINT{a.x, a.y - 6});
}

// The series cine in one cell: back and forth without loop, round with it; a step waits
// for an image not loaded; ticks that come while others wait are dropped; stopping lays
// the page out around the image reached.
TEST_F(MouseModesTest, TheSeriesCineRunsBackAndForthAndDropsTicksItCannotShow) {
  OpenLocalSeries(4);
  const auto tick = [&] { view->SendMessage(WM_USER + 221, 0, 0); };
  // The steps below are the test's own ticks: the timer's longest period (16 minutes) keeps
  // its own out of them however slowly the test runs (a sanitizer build under load).
  view->SetCineInterval(1000000);
  ASSERT_TRUE(view->ShowImage(2, false, false));
  view->Cine().SetLoop(false);
  ASSERT_EQ(view->SetCine(1), 1);
  EXPECT_EQ(view->Cine().GetCase(), 0);
  EXPECT_EQ(view->GetCineDirection(), 1);
  kxtest::PumpMessages();
  std::vector<int> seen;
  const int handled = view->Cine().GetTicksHandled();
  for (int i = 0; i < 8; ++i) {
    kxtest::PumpMessages();  // the step is skipped while anything waits in the queue
    tick();
    seen.push_back(view->GetCasePosition(0));
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 2, 1, 0, 1, 2, 3, 2}));
  // Backward now: the backward button shows pushed, stop is enabled, loop is not pushed.
  EXPECT_EQ(ButtonState(1239), std::make_pair(true, 1));
  EXPECT_EQ(ButtonState(1243), std::make_pair(true, 0));
  EXPECT_TRUE(ButtonState(1245).first);
  EXPECT_EQ(ButtonState(1505), std::make_pair(true, 0));
  EXPECT_EQ(view->Cine().GetTicksHandled(), handled + 8);
  SavePicture("koltoxu_mode_cine");

  // With loop, from 2 forward again: round.
  ASSERT_EQ(view->SetCine(0), 1);
  view->ShowImage(2, false, false);
  ASSERT_EQ(view->GetCasePosition(0), 2);
  view->Cine().SetLoop(true);
  ASSERT_EQ(view->SetCine(1), 1);
  seen.clear();
  for (int i = 0; i < 6; ++i) {
    kxtest::PumpMessages();
    tick();
    seen.push_back(view->GetCasePosition(0));
  }
  EXPECT_EQ(seen, (std::vector<int>{3, 0, 1, 2, 3, 0}));

  // A waiting message makes the step give way.
  const int dropped = view->Cine().GetTicksDropped();
  const int position = view->GetCasePosition(0);
  view->PostMessage(WM_NULL, 0, 0);
  tick();
  EXPECT_EQ(view->GetCasePosition(0), position);
  EXPECT_EQ(view->Cine().GetTicksDropped(), dropped + 1);

  // The real timer at 25 images a second: a display kept busy for a while handles one of the ticks that came
  // meanwhile and drops the rest, so none pile up.
  view->SetCineFrameRate(25);
  kxtest::PumpMessages();
  const int handledNow = view->Cine().GetTicksHandled();
  ASSERT_TRUE(Wait([&] { return view->Cine().GetTicksHandled() > handledNow + 5; })) << "the timer steps";
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  const int handledBefore = view->Cine().GetTicksHandled(), droppedBefore = view->Cine().GetTicksDropped();
  kxtest::PumpMessages();
  EXPECT_GE(view->Cine().GetTicksDropped() - droppedBefore, 3) << "about fifteen ticks came in 600 ms";
  EXPECT_LT(view->Cine().GetTicksHandled() - handledBefore, view->Cine().GetTicksDropped() - droppedBefore)
      << "the waiting ticks are dropped, not shown one after the other";

  EXPECT_EQ(view->SetCine(0), 1);
  EXPECT_EQ(view->GetCineDirection(), 0);
  EXPECT_EQ(view->Cine().GetCase(), -1);
  EXPECT_FALSE(ButtonState(1245).first) << "nothing to stop";
  EXPECT_EQ(ButtonState(1505), std::make_pair(true, 1)) << "loop on";
}

TEST_F(MouseModesTest, StoppingACineInAGridLaysThePageAroundTheImageReached) {
  OpenLocalSeries(10);
  ASSERT_TRUE(view->SetLayout(2, 2));
  view->OnFirstPage();
  view->SetCineInterval(1000000);  // the test's own ticks only, as above
  view->SetActiveCase(1, 0);  // cell 2 shows image 2
  ASSERT_EQ(view->GetActiveCaseImageIndex(), 2);
  view->Cine().SetLoop(true);
  ASSERT_EQ(view->SetCine(1), 1);
  EXPECT_EQ(view->Cine().GetCase(), 2);
  for (int i = 0; i < 6; ++i) {
    kxtest::PumpMessages();
    view->SendMessage(WM_USER + 221, 0, 0);
  }
  const int reached = view->GetCasePosition(2);
  EXPECT_EQ(reached, 8);
  EXPECT_EQ(view->SetCine(0), 1);
  EXPECT_EQ(Positions(), koltoxu::PageAroundCineImage(2, 8, 4, 10));
  EXPECT_EQ(Positions(), (std::vector<int>{6, 7, 8, 9}));
}

// Each mode button selects its mode and shows pushed while it is the mode; the tools
// that draw leave their element on the image.
TEST_F(MouseModesTest, ModeButtonsSelectTheirModeAndTheToolsDraw) {
  OpenOneCt();
  struct Case {
    UINT command;
    int code;
    const char* picture;
  } cases[] = {{303, 11, "koltoxu_mode_distance"},     {305, 15, "koltoxu_mode_rectangle_roi"},
               {1418, 16, "koltoxu_mode_ellipse_roi"}, {308, 13, "koltoxu_mode_arrow"},
               {16042, 18, "koltoxu_mode_caliper"},     {1005, 5, "koltoxu_mode_density"}};
  const POINT a = CellCentre();
  for (const Case& c : cases) {
    GE_Manager* manager = view->GetActiveImage(true)->GetPresentation()->GetMeasureManager().get();
    ASSERT_NE(manager, nullptr);
    Command(c.command);
    EXPECT_EQ(SelectedMode(), c.code) << c.command;
    int before = manager->GetElementsNumber();
    // Each drag starts away from where the previous one ended, so that it makes a new
    // element rather than taking up one near the press.
    const int k = static_cast<int>(&c - cases);
    const POINT start{a.x - 150 + 40 * k, a.y - 100 + 10 * k};
    Drag({start, {start.x + 40, start.y + 30}, {start.x + 110, start.y + 90}});
    EXPECT_GT(manager->GetElementsNumber(), before) << c.picture;
    SavePicture(c.picture);
    view->GetActiveImage(true)->ResetMeasureManager();
  }
  // Calibration by sphere draws on the image's calibration manager.
  Command(16060);
  EXPECT_EQ(SelectedMode(), 38);
  GE_Manager* calibration = view->GetActiveImage(true)->GetCalibManager().get();
  ASSERT_NE(calibration, nullptr);
  const int circles = calibration->GetElementsNumber();
  Drag({{a.x + 100, a.y - 120}, {a.x + 130, a.y - 100}, {a.x + 160, a.y - 60}});
  EXPECT_GT(calibration->GetElementsNumber(), circles);
  SavePicture("koltoxu_mode_calibration_sphere");

  // The button of the mode in force shows pushed, the others not.
  Command(16079);
  EXPECT_EQ(ButtonState(16079), std::make_pair(true, 1));
  EXPECT_EQ(ButtonState(16078), std::make_pair(true, 0));
  EXPECT_EQ(ButtonState(1026), std::make_pair(true, 0));
  Command(10405);
  EXPECT_EQ(SelectedMode(), 0);
  EXPECT_EQ(ButtonState(10405), std::make_pair(true, 1));
  EXPECT_EQ(ButtonState(16079), std::make_pair(true, 0));
  Command(16162);
  EXPECT_EQ(SelectedMode(), 9);
  Command(16160);  // the synchronised magnifier keeps the inverted one
  EXPECT_EQ(SelectedMode(), 9);
  Command(10405);
  Command(16160);  // switching it off
  Command(16160);  // and on again: the magnifier
  EXPECT_EQ(SelectedMode(), 3);
}

// Zoom on a rectangle: the rubber band's image rectangle fills the cell, at most 50 times.
TEST_F(MouseModesTest, ARubberBandZoomsOnItsImageRectangle) {
  OpenOneCt();
  CParametresImage* state = view->GetActiveParametresImage();
  CGWnd* wnd = view->GetActiveWnd();
  ASSERT_TRUE(state && wnd);
  struct Case {
    int dx, dy;
  } cases[] = {{120, 80}, {1, 1}};
  for (const Case& c : cases) {
    state->SetZoomState(0);
    Render();
    Command(ID_ZOOM_RECTANGLE);
    ASSERT_EQ(SelectedMode(), 7);
    const POINT a = CellCentre();
    POINT from = a, to{a.x + c.dx, a.y + c.dy};
    ::MapWindowPoints(view->m_hWnd, wnd->m_hWnd, &from, 1);
    ::MapWindowPoints(view->m_hWnd, wnd->m_hWnd, &to, 1);
    CRect pixels;
    ASSERT_TRUE(wnd->ClientRectToImage(CPoint(from), CPoint(to), pixels));
    // The tracker's own loop takes the band's move and release once the press is in.
    bool armed = true;
    kxtest::SetPumpFilter([&](MSG& m) {
      if (armed && m.message == WM_LBUTTONDOWN) {
        armed = false;
        wnd->PostMessage(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(to.x, to.y));
        wnd->PostMessage(WM_LBUTTONUP, 0, MAKELPARAM(to.x, to.y));
      }
      return KxTestApplication().PreTranslateMessage(&m) != FALSE;
    });
    // The press of the next case at the same place must not make a double click.
    std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50));
    kxtest::MouseMove(view->m_hWnd, a);
    kxtest::MousePress(view->m_hWnd, a);
    kxtest::MouseRelease(view->m_hWnd, to);
    kxtest::PumpMessages();
    const double W = state->GetImageWidth(), H = state->GetImageHeight();
    const double w = std::max(1, pixels.right - pixels.left), h = std::max(1, pixels.bottom - pixels.top);
    EXPECT_NEAR(state->GetZoomFactor(), std::min(std::min(H / h, W / w), 50.0), 1e-3) << c.dx;
    EXPECT_EQ(state->GetZoomType(), 4);
    EXPECT_NEAR(state->GetPanX(), (pixels.left + pixels.right) / 2.0 / W - 0.5, 1e-3);
    EXPECT_NEAR(state->GetPanY(), (pixels.top + pixels.bottom) / 2.0 / H - 0.5, 1e-3);
    EXPECT_EQ(KxTestApplication().GetInteraction().workingMode(), 0);
    if (c.dx > 1) SavePicture("koltoxu_mode_zoom_rectangle");
    // The filter reads this case's locals: the next case's pumping must not call it.
    RouteThroughTheApplication();
  }
  EXPECT_FLOAT_EQ(state->GetZoomFactor(), 50.0f) << "a one-pixel band gives the cap";
}

// Ctrl + wheel scales the elements' texts only with the WYSIWYG option, by 1.1 a notch,
// stored for the modality and kept within [1, 10]; the image stays the same.
TEST_F(MouseModesTest, CtrlWheelScalesTheElementTextsWithinOneAndTen) {
  OpenOneCt();
  CViewerImage* image = view->GetActiveImage(true);
  GE_Properties* properties = image->GetPresentation()->GetAnnotationManager()->GetContainer()->GetProperties();
  ASSERT_NE(properties, nullptr);
  properties->SetFollowingZoomExtraCoeff(1.0f);
  const POINT a = CellCentre();
  const bool option = GE_Base::GetWysiwygOption();
  GE_Base::SetWysiwygOption(false);
  kxtest::Wheel(view->m_hWnd, a, 120, Qt::ControlModifier);
  kxtest::PumpMessages();
  EXPECT_FLOAT_EQ(properties->GetFollowingZoomExtraCoeff(), 1.0f) << "option off: nothing";
  GE_Base::SetWysiwygOption(true);
  kxtest::Wheel(view->m_hWnd, a, 360, Qt::ControlModifier);
  kxtest::PumpMessages();
  EXPECT_NEAR(properties->GetFollowingZoomExtraCoeff(), 1.331f, 1e-4);
  float stored = 0.0f;
  ASSERT_TRUE(DbGetZoomFollowingCoefficient(static_cast<nsModality::E_MODALITIES>(view->GetCurrentSerie()->GetModality()),
                                            stored));
  EXPECT_NEAR(stored, 1.331f, 1e-4);
  for (int i = 0; i < 5; ++i) kxtest::Wheel(view->m_hWnd, a, 1200, Qt::ControlModifier);
  kxtest::PumpMessages();
  EXPECT_FLOAT_EQ(properties->GetFollowingZoomExtraCoeff(), 10.0f);
  kxtest::Wheel(view->m_hWnd, a, -12000, Qt::ControlModifier);
  kxtest::PumpMessages();
  EXPECT_FLOAT_EQ(properties->GetFollowingZoomExtraCoeff(), 1.0f);
  EXPECT_EQ(view->GetActiveImage(true), image) << "Ctrl + wheel does not page";
  GE_Base::SetWysiwygOption(option);
}

// A new active image ends the cardiac contour modes; windowing stays on a greyscale image.
TEST_F(MouseModesTest, ModesThatNeedTheirImageEndWhenTheImageChanges) {
  OpenLocalSeries(3);
  const POINT a = CellCentre();
  ASSERT_TRUE(view->SelectWorkingMode(2));
  kxtest::Wheel(view->m_hWnd, a, -120);
  kxtest::PumpMessages();
  ASSERT_EQ(view->GetActiveCaseImageIndex(), 1);
  EXPECT_EQ(SelectedMode(), 2);
  ASSERT_TRUE(view->SelectWorkingMode(31));
  kxtest::Wheel(view->m_hWnd, a, -120);
  kxtest::PumpMessages();
  ASSERT_EQ(view->GetActiveCaseImageIndex(), 2);
  EXPECT_EQ(SelectedMode(), 0);
}

// The shutter tools draw on the image's annotation manager: a rectangle or a circle
// that covers the image inside it (interior) or around it (exterior).
TEST_F(MouseModesTest, ShutterToolsCoverTheImageInsideOrAroundTheirShape) {
  OpenOneCt();
  struct Case {
    UINT command;
    int code;
    GE_Mode shape;
    GE_ShutterMode shutter;
    const char* picture;
  } cases[] = {{16164, 40, GE_MODE_RECTANGLE, GE_SHUTTER_OUTSIDE, "koltoxu_mode_shutter_rectangle_exterior"},
               {16165, 41, GE_MODE_RECTANGLE, GE_SHUTTER_INSIDE, "koltoxu_mode_shutter_rectangle_interior"},
               {16166, 42, GE_MODE_CIRCLE, GE_SHUTTER_OUTSIDE, "koltoxu_mode_shutter_circle_exterior"},
               {16167, 43, GE_MODE_CIRCLE, GE_SHUTTER_INSIDE, "koltoxu_mode_shutter_circle_interior"}};
  const POINT a = CellCentre();
  // Inside the shape drawn below, and outside it but still on the body of the image.
  const POINT inside{a.x + 30, a.y + 30}, outside{a.x + 120, a.y + 60};
  Render();
  const uint32_t inBefore = CellPixel(inside), outBefore = CellPixel(outside);
  ASSERT_NE(inBefore, 0u) << "the points lie on the body";
  ASSERT_NE(outBefore, 0u);
  for (const Case& c : cases) {
    CViewerImage* image = view->GetActiveImage(true);
    image->ClearAnnotationManager();
    GE_Manager* annotations = image->GetPresentation()->GetAnnotationManager().get();
    GE_Manager* measures = image->GetPresentation()->GetMeasureManager().get();
    const int measuresBefore = measures->GetElementsNumber();
    Command(c.command);
    ASSERT_EQ(SelectedMode(), c.code);
    Drag({{a.x - 60, a.y - 60}, {a.x, a.y}, {a.x + 60, a.y + 60}});
    ASSERT_EQ(annotations->GetElementsNumber(), 1) << c.picture;
    auto* shape = dynamic_cast<GE_Shape*>(annotations->GetContainer()->GetElement(0));
    ASSERT_NE(shape, nullptr);
    EXPECT_EQ(shape->GetType(), c.shape) << c.picture;
    EXPECT_EQ(shape->GetShutterMode(), c.shutter) << c.picture;
    EXPECT_EQ(measures->GetElementsNumber(), measuresBefore) << "no measurement made";
    Render();
    const bool interior = c.shutter == GE_SHUTTER_INSIDE;
    EXPECT_NE(CellPixel(inside) == inBefore, interior) << c.picture << ": inside covered only by an interior one";
    EXPECT_NE(CellPixel(outside) == outBefore, !interior) << c.picture << ": outside covered only by an exterior one";
    SavePicture(c.picture);
  }
  view->GetActiveImage(true)->ClearAnnotationManager();
}

// The magnifier follows the pressed mouse at the size stored for the layout, shows the
// inverse contrast in the inverted mode, and stores its size when it closes.
TEST_F(MouseModesTest, TheMagnifierFollowsTheMouseWithItsStoredSize) {
  OpenOneCt();
  const int columns = view->GetLayoutColumns(), rows = view->GetLayoutRows();
  DbSetMagnifierSettings(columns, rows, 161, 2.5f);
  struct Case {
    UINT command;
    int code;
    const char* picture;
  } cases[] = {{1006, 3, "koltoxu_mode_magnifier"}, {16162, 9, "koltoxu_mode_magnifier_inverted"}};
  const POINT a = CellCentre();
  CParametresImage* cellState = view->GetActiveParametresImage();
  for (const Case& c : cases) {
    Command(c.command);
    ASSERT_EQ(SelectedMode(), c.code);
    std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50));
    const POINT to{a.x + 70, a.y - 40};
    kxtest::MouseMove(view->m_hWnd, a);
    kxtest::MousePress(view->m_hWnd, a);
    kxtest::MouseMove(view->m_hWnd, POINT{a.x + 30, a.y - 20});
    kxtest::MouseMove(view->m_hWnd, to);
    kxtest::PumpMessages();
    CMagnifyWnd* magnifier = view->GetActiveWnd()->GetMagnifier();
    ASSERT_NE(magnifier, nullptr);
    EXPECT_TRUE(magnifier->IsWindowVisible());
    CRect shown;
    magnifier->GetWindowRect(&shown);
    POINT centre{shown.left + shown.Width() / 2, shown.top + shown.Height() / 2};
    ::ScreenToClient(view->m_hWnd, &centre);
    EXPECT_EQ(shown.Width(), 161) << "the stored size";
    EXPECT_NEAR(centre.x, to.x, 1) << "centred on the mouse";
    EXPECT_NEAR(centre.y, to.y, 1);
    EXPECT_FLOAT_EQ(magnifier->GetZoomFactor(), 2.5f);
    EXPECT_EQ(magnifier->GetParametres()->GetInversion() != cellState->GetInversion(), c.code == 9);
    kxtest::SaveWindowPng(view->m_hWnd, KX_TEST_OUTPUT_DIR, c.picture);
    kxtest::MouseRelease(view->m_hWnd, to);
    kxtest::PumpMessages();
    EXPECT_FALSE(magnifier->IsWindowVisible());
    EXPECT_EQ(KxTestApplication().GetInteraction().workingMode(), 0);
    int size = 0;
    float zoom = 0.0f;
    ASSERT_TRUE(DbGetMagnifierSettings(columns, rows, size, zoom));
    EXPECT_EQ(size, 161);
  }
  EXPECT_EQ(cellState->GetInversion(), 0) << "the cell keeps its contrast";
  Command(10405);
}

// A 3D reference point the study carries shows its trace on the slice; in a mode that
// draws nothing (or with Ctrl) a drag on the trace moves the shared point, and the trace
// follows the mouse.
TEST_F(MouseModesTest, ADragOnA3DReferencePointMovesTheSharedPoint) {
  OpenOneCt();
  CViewerImage* image = view->GetActiveImage(true);
  CGSlicePlan* plane = image->GetImageObject()->GetGSlicePlan();
  ASSERT_TRUE(plane->IsInit()) << "CT_small has its slice geometry";
  // The patient position of an image pixel, and back.
  const auto toPatient = [&](double x, double y) {
    return TI_3Vec(static_cast<float>(plane->m_position.x + x * plane->m_rowDirection.x * plane->m_dSpacingX +
                                      y * plane->m_columnDirection.x * plane->m_dSpacingY),
                   static_cast<float>(plane->m_position.y + x * plane->m_rowDirection.y * plane->m_dSpacingX +
                                      y * plane->m_columnDirection.y * plane->m_dSpacingY),
                   static_cast<float>(plane->m_position.z + x * plane->m_rowDirection.z * plane->m_dSpacingX +
                                      y * plane->m_columnDirection.z * plane->m_dSpacingY),
                   1.0f);
  };
  const auto toImage = [&](const TI_3Vec& p) {
    const double dx = p.x - plane->m_position.x, dy = p.y - plane->m_position.y, dz = p.z - plane->m_position.z;
    return std::make_pair((dx * plane->m_rowDirection.x + dy * plane->m_rowDirection.y + dz * plane->m_rowDirection.z) /
                              plane->m_dSpacingX,
                          (dx * plane->m_columnDirection.x + dy * plane->m_columnDirection.y +
                           dz * plane->m_columnDirection.z) /
                              plane->m_dSpacingY);
  };
  CVARNExamen* study = view->GetCurrentSerie()->GetStudy();
  ASSERT_NE(study, nullptr);
  study->SetReferencePoint(toPatient(40.5, 60.5));
  image->AddStudyReferencePoint();
  ASSERT_EQ(image->Get3DRefManager()->GetElementsNumber(), 1);
  Render();

  // The view point over the trace: the pixel (40, 60).
  POINT over{0, 0};
  {
    CGWnd* wnd = view->GetActiveWnd();
    float v[3] = {40.5f, 60.5f, 0.0f};
    TI_Mul(v, wnd->GetImageToScreen());
    const CRect r = wnd->GetImageRect();
    over = POINT{static_cast<LONG>(v[0]) + r.left, static_cast<LONG>(v[1]) + r.top};
    ::MapWindowPoints(wnd->m_hWnd, view->m_hWnd, &over, 1);
  }
  EXPECT_EQ(ImagePixelAt(over), CPoint(40, 60));
  SavePicture("koltoxu_mode_3d_point_before");

  struct Case {
    UINT command;
    int mode;
    Qt::KeyboardModifiers mods;
    POINT by;
  } cases[] = {{10405, 0, {}, {60, 30}}, {303, 11, Qt::ControlModifier, {-30, 50}}};
  for (const Case& c : cases) {
    Command(c.command);
    ASSERT_EQ(SelectedMode(), c.mode);
    GE_Manager* measures = image->GetPresentation()->GetMeasureManager().get();
    const int measuresBefore = measures->GetElementsNumber();
    const POINT to{over.x + c.by.x, over.y + c.by.y};
    std::this_thread::sleep_for(std::chrono::milliseconds(::GetDoubleClickTime() + 50));
    kxtest::MouseMove(view->m_hWnd, over, c.mods);
    kxtest::MousePress(view->m_hWnd, over, Qt::LeftButton, c.mods);
    EXPECT_EQ(KxTestApplication().GetInteraction().workingMode(), 29) << c.mode;
    kxtest::MouseMove(view->m_hWnd, POINT{over.x + c.by.x / 2, over.y + c.by.y / 2}, c.mods);
    kxtest::MouseMove(view->m_hWnd, to, c.mods);
    kxtest::MouseRelease(view->m_hWnd, to, Qt::LeftButton, c.mods);
    kxtest::PumpMessages();
    EXPECT_EQ(KxTestApplication().GetInteraction().workingMode(), 0);
    EXPECT_EQ(SelectedMode(), c.mode) << "the mode in force stays";
    EXPECT_EQ(measures->GetElementsNumber(), measuresBefore) << "no measurement drawn";
    // The shared point now lies under the release point.
    const auto [x, y] = toImage(study->GetReferencePoint()->Vec());
    const CPoint under = ImagePixelAt(to);
    EXPECT_NEAR(x, under.x + 0.5, 1.0) << c.mode;
    EXPECT_NEAR(y, under.y + 0.5, 1.0) << c.mode;
    over = to;
  }
  SavePicture("koltoxu_mode_3d_point_moved");
  Command(10405);
}

// A multi-frame XA image plays in its own window at its frame time: the held key starts
// it, the speed controls show the image's rate, a new rate goes to the image, the reset
// brings the frame time back, and stopping leaves the frame reached.
TEST_F(MouseModesTest, AMultiFrameImagePlaysAtItsFrameTime) {
  const std::string file =
      m_files.Write("xa/rtdose.dcm", kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/rtdose.dcm"));
  ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-i", "(0008,0060)=XA", "-m",
                                "(0008,0016)=1.2.840.10008.5.1.4.1.1.7.3", "-m", "(0028,0009)=(0018,1063)", "-i",
                                "(0018,1063)=200", file}),
            0);
  ASSERT_TRUE(doc->OpenFile(file));
  kxtest::PumpMessages();
  ASSERT_NE(ActiveView(), nullptr);
  ASSERT_TRUE(Wait([&] { return view->GetActiveImage(true) != nullptr; }));
  Render();
  CViewerImage* image = view->GetActiveImage(true);
  ASSERT_EQ(image->GetFrameCount(), 15);
  CGWnd* wnd = view->GetActiveWnd();
  // A slow rate, so that the test's own message pumping keeps up with the ticks.
  EXPECT_EQ(wnd->GetCineDelay(), 200) << "the image's frame time";
  EXPECT_TRUE(view->Cine().IsPossible());

  // The next-image key held down: forward cine in the image's window.
  const int first = image->GetCurrentFrame();
  view->OnNextImage(true);
  EXPECT_TRUE(wnd->IsCineRunning());
  EXPECT_EQ(view->GetCineState(), 1);
  EXPECT_EQ(ButtonState(1243), std::make_pair(true, 1));
  EXPECT_EQ(view->GetCineDirection(), 0) << "not the series cine";
  ASSERT_TRUE(Wait([&] { return image->GetCurrentFrame() != first; }, 10)) << "the frames run";
  SavePicture("koltoxu_mode_cine_multiframe");

  // A new rate (the frame's 1244) goes to the image; the reset gives the frame time back.
  view->SetCineFrameRate(4);
  EXPECT_EQ(image->GetDisplayState()->GetCineFrameDelay(), 250);
  EXPECT_EQ(wnd->GetCineDelay(), 250);
  Command(16146);
  EXPECT_EQ(image->GetDisplayState()->GetCineFrameDelay(), 200);

  // The key again without repeat stops it where it is.
  view->OnNextImage(false);
  EXPECT_FALSE(wnd->IsCineRunning());
  const int reached = image->GetCurrentFrame();
  kxtest::PumpMessages();
  std::this_thread::sleep_for(std::chrono::milliseconds(450));
  kxtest::PumpMessages();
  EXPECT_EQ(image->GetCurrentFrame(), reached);
  EXPECT_EQ(view->GetCineState(), 0);
}

// The Play button of the cine bar drawn in a multi-frame image plays the image as the
// frame's Play command does, and a second click stops it (a click on the image, through the
// view's mouse path; an XA and an ultrasound multi-frame file).
TEST_F(MouseModesTest, TheCineBarsPlayButtonPlaysAndStopsAMultiFrameImage) {
  struct Case {
    const char* modality;
    const char* sopClass;
  };
  const Case cases[] = {{"XA", "1.2.840.10008.5.1.4.1.1.12.1"}, {"US", "1.2.840.10008.5.1.4.1.1.3.1"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.modality);
    const std::string file = m_files.Write(std::string("bar/") + c.modality + ".dcm",
                                           kxtest::TempDir::Read(kxtest::PydicomTestFiles() + "/rtdose.dcm"));
    ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-i", std::string("(0008,0060)=") + c.modality, "-m",
                                  std::string("(0008,0016)=") + c.sopClass, "-m", "(0028,0009)=(0018,1063)", "-i",
                                  "(0018,1063)=200", "-gin", file}),
              0);
    ASSERT_TRUE(doc->OpenFile(file));
    kxtest::PumpMessages();
    ASSERT_NE(ActiveView(), nullptr);
    ASSERT_TRUE(Wait([&] { return view->GetActiveImage(true) != nullptr; }));
    Render();
    CViewerImage* image = view->GetActiveImage(true);
    ASSERT_GT(image->GetFrameCount(), 1);
    CGWnd* wnd = view->GetActiveWnd();
    ASSERT_FALSE(wnd->IsCineRunning());

    // The Play button: the bar's first button, a quarter of the image's width in, near the
    // bottom edge (the same point serves the big and the small bar).
    const CRect r = wnd->GetImageRect();
    ASSERT_GE(r.Width() / 3, 100) << "the cell is wide enough to show the bar";
    POINT play{r.left + r.Width() / 4 + 3, r.top + r.Height() - 12};
    ::MapWindowPoints(wnd->m_hWnd, view->m_hWnd, &play, 1);
    Drag({play});
    EXPECT_TRUE(wnd->IsCineRunning()) << "the Play button starts the image's cine";
    EXPECT_EQ(view->GetCineState(), 1);
    const int first = image->GetCurrentFrame();
    EXPECT_TRUE(Wait([&] { return image->GetCurrentFrame() != first; }, 10)) << "the frames run";
    SavePicture(std::string("koltoxu_cine_bar_play_") + c.modality);

    Drag({play});
    EXPECT_FALSE(wnd->IsCineRunning()) << "the button again stops it";
    EXPECT_EQ(view->GetCineState(), 0);
    doc->StopAllDownloads();
    doc->RemoveAllExamens();
    kxtest::PumpMessages();
  }
}

}  // namespace
