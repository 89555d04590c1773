// The small pieces of the viewer: the tracker's bounds and previews, the displayed-layer
// cycle, the height and weight ranges and the one-line input's value.
#include <koltoxu/DisplayedLayersManager.h>
#include <koltoxu/SmallDialogs.h>

#include <gdi/gdi.h>
#include <mfc/CDC.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

namespace {

// A tracker whose preview follows a given mode.
class ModeTracker : public CVARNRectTracker {
 public:
  int mode = 15;
  int PreviewMode() const override { return mode; }
};

TEST(RectTracker, MovingStaysInsideWithItsSizeAndResizingClampsEachEdge) {
  ModeTracker t;
  t.SetBoundingRect(RECT{10, 20, 110, 220});
  struct Case {
    int handle;
    RECT in, out;
  };
  const Case cases[] = {
      {CRectTracker::hitMiddle, {90, 50, 130, 80}, {70, 50, 110, 80}},    // past the right: width kept
      {CRectTracker::hitMiddle, {0, 50, 30, 80}, {10, 50, 40, 80}},       // past the left
      {CRectTracker::hitMiddle, {40, 10, 60, 40}, {40, 20, 60, 50}},      // above the top
      {CRectTracker::hitMiddle, {40, 200, 60, 240}, {40, 180, 60, 220}},  // below the bottom
      {CRectTracker::hitMiddle, {40, 50, 60, 80}, {40, 50, 60, 80}},      // inside: unchanged
      {CRectTracker::hitBottomRight, {40, 50, 300, 400}, {40, 50, 110, 220}},
      {CRectTracker::hitTopLeft, {-5, -5, 60, 80}, {10, 20, 60, 80}},
  };
  for (const Case& c : cases) {
    RECT r = c.in;
    t.AdjustRect(c.handle, &r);
    EXPECT_EQ(CRect(r), CRect(c.out)) << c.handle << " " << c.in.left << "," << c.in.top;
  }
}

TEST(RectTracker, ArrowBarbsFollowTheDragDirection) {
  POINT barbs[2];
  // A drag to the right: barbs back to the left, above and below the tip.
  CVARNRectTracker::ArrowBarbs(RECT{0, 0, 100, 0}, barbs);
  EXPECT_EQ(barbs[0].x, 100 - 16);  // 20 x -0.806 = -16.12, cut toward zero
  EXPECT_EQ(barbs[0].y, -10);
  EXPECT_EQ(barbs[1].x, 84);
  EXPECT_EQ(barbs[1].y, 10);
  // No length: the direction is taken as (1, 0).
  CVARNRectTracker::ArrowBarbs(RECT{5, 5, 5, 5}, barbs);
  EXPECT_EQ(barbs[0].x, 5 - 16);
  EXPECT_EQ(barbs[0].y, 5 - 10);
  // Straight down: barbs above the tip, left and right of it.
  CVARNRectTracker::ArrowBarbs(RECT{0, 0, 0, 50}, barbs);
  EXPECT_EQ(barbs[0].x, 10);
  EXPECT_EQ(barbs[0].y, 50 - 16);
  EXPECT_EQ(barbs[1].x, -10);
  EXPECT_EQ(barbs[1].y, 34);
}

// A side x side, 32-bit top-down surface selected into a memory device context, filled
// with one colour; its pixels are read as 0x00RRGGBB.
struct Surface {
  HDC dc = ::CreateCompatibleDC(nullptr);
  HBITMAP bitmap = nullptr;
  HGDIOBJ old = nullptr;
  uint32_t* px = nullptr;
  Surface(int side, uint32_t fill) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = side;
    info.bmiHeader.biHeight = -side;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bitmap = ::CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    old = ::SelectObject(dc, bitmap);
    px = static_cast<uint32_t*>(bits);
    std::fill(px, px + side * side, fill);
  }
  ~Surface() {
    ::SelectObject(dc, old);
    ::DeleteObject(bitmap);
    ::DeleteDC(dc);
  }
  Surface(const Surface&) = delete;
  Surface& operator=(const Surface&) = delete;
};

// Draws the preview on a white surface; answers the number of pixels it changed.
int PreviewPixels(ModeTracker& t, RECT r) {
  Surface surface(100, 0x00FFFFFFu);
  HDC dc = surface.dc;
  const uint32_t* px = surface.px;
  CDC cdc;
  cdc.Attach(dc);
  t.DrawTrackerRect(&r, nullptr, &cdc, nullptr);
  cdc.Detach();
  int changed = 0;
  for (int i = 0; i < 100 * 100; ++i) changed += (px[i] & 0xFFFFFFu) != 0xFFFFFFu;
  // Drawing the same preview again erases it (NOTXOR).
  cdc.Attach(dc);
  t.DrawTrackerRect(&r, nullptr, &cdc, nullptr);
  cdc.Detach();
  for (int i = 0; i < 100 * 100; ++i) EXPECT_EQ(px[i] & 0xFFFFFFu, 0xFFFFFFu) << i;
  return changed;
}

TEST(RectTracker, NoPreviewUpToFivePixelsAndEachModeDrawsItsShape) {
  ModeTracker t;
  EXPECT_EQ(PreviewPixels(t, RECT{10, 10, 15, 15}), 0);  // 5 by 5
  EXPECT_GT(PreviewPixels(t, RECT{10, 10, 16, 10}), 0);  // 6 by 0
  for (int mode : {13, 14, 15, 16, 0}) {
    t.mode = mode;
    EXPECT_GT(PreviewPixels(t, RECT{20, 20, 80, 70}), 0) << mode;
  }
  // The ellipse leaves the rectangle's corners alone; the rectangle draws them.
  t.mode = 16;
  const int ellipse = PreviewPixels(t, RECT{20, 20, 80, 70});
  t.mode = 15;
  const int rectangle = PreviewPixels(t, RECT{20, 20, 80, 70});
  EXPECT_LT(ellipse, rectangle);
}

// The four-image button: the image of each state (disabled first, then pressed or held
// down, then hover) painted over the item rectangle, and the hover that follows the mouse.
TEST(ImageButton, EachStatePaintsItsImageAndTheHoverFollowsTheMouse) {
  kxtest::TempDir tmp("kx-image-button");
  CVARNButton button;
  const char* colours[4] = {"#ff0000", "#00ff00", "#0000ff", "#ffff00"};  // normal, pressed, disabled, hover
  for (int i = 0; i < 4; ++i) {
    const std::string gif = tmp.File("state" + std::to_string(i) + ".gif");
    ASSERT_EQ(kxtest::RunProgram({"convert", "-size", "8x8", std::string("xc:") + colours[i], gif}), 0);
    ASSERT_TRUE(button.m_images[i].o_bLoadGIF(gif.c_str())) << gif;
  }
  struct Case {
    UINT itemState;
    int heldDown, hover;
    uint32_t colour;  // 0x00RRGGBB
  };
  const Case cases[] = {{0, 0, 0, 0xFF0000},           {ODS_SELECTED, 0, 0, 0x00FF00}, {0, 1, 0, 0x00FF00},
                        {0, 0, 1, 0xFFFF00},           {ODS_SELECTED, 0, 1, 0x00FF00}, {ODS_DISABLED, 1, 1, 0x0000FF},
                        {ODS_DISABLED, 0, 0, 0x0000FF}};
  for (const Case& c : cases) {
    button.m_bHeldDown = c.heldDown;
    button.m_bHover = c.hover;
    Surface surface(32, 0u);
    const uint32_t* px = surface.px;
    DRAWITEMSTRUCT item{};
    item.hDC = surface.dc;
    item.itemState = c.itemState;
    item.rcItem = RECT{4, 4, 28, 28};
    button.DrawItem(&item);
    // The image covers the item rectangle, scaled, and nothing outside it.
    EXPECT_EQ(px[16 * 32 + 16] & 0xFFFFFFu, c.colour) << c.itemState << " " << c.heldDown << " " << c.hover;
    EXPECT_EQ(px[5 * 32 + 26] & 0xFFFFFFu, c.colour);
    EXPECT_EQ(px[1 * 32 + 1] & 0xFFFFFFu, 0u);
  }
  button.m_bHeldDown = 0;
  button.m_bHover = 0;
  // The mouse over the button takes the capture and the hover; leaving gives both back.
  LPCSTR cls = AfxRegisterWndClass(0, LoadCursorA(nullptr, IDC_ARROW), GetSysColorBrush(COLOR_BTNFACE));
  CWnd parent;
  ASSERT_TRUE(parent.CreateEx(0, cls, "Owner", WS_POPUP | WS_VISIBLE, 40, 40, 200, 120, nullptr, nullptr));
  ASSERT_TRUE(button.CreateEx(0, cls, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 60, 40), &parent, 4321));
  kxtest::PumpMessages();
  kxtest::MouseMove(button.m_hWnd, POINT{20, 15});
  kxtest::PumpMessages();
  EXPECT_EQ(button.m_bHover, 1);
  EXPECT_EQ(::GetCapture(), button.m_hWnd);
  kxtest::MouseMove(button.m_hWnd, POINT{25, 16});  // still inside
  kxtest::PumpMessages();
  EXPECT_EQ(button.m_bHover, 1);
  kxtest::MouseMove(button.m_hWnd, POINT{120, 16});  // outside (captured, so still ours)
  kxtest::PumpMessages();
  EXPECT_EQ(button.m_bHover, 0);
  EXPECT_NE(::GetCapture(), button.m_hWnd);
  button.DestroyWindow();
  parent.DestroyWindow();
}

TEST(DisplayedLayers, ThreeAdvancesBringTheFirstMaskBack) {
  CDisplayedLayersManager layers;
  EXPECT_EQ(layers.GetMask(), 1073741791u);
  EXPECT_EQ(layers.GetMask() & 32u, 0u);
  layers.Advance();
  EXPECT_EQ(layers.GetMask(), 1u);
  layers.Advance();
  EXPECT_EQ(layers.GetMask(), 13u);
  layers.Advance();
  EXPECT_EQ(layers.GetMask(), 1073741791u);
}

std::mutex g_lock;
std::vector<std::string> g_messages;

TEST(SizeAndWeight, ValuesOutsideTheirRangesAreRefusedWithTheRangeMessage) {
  KxSetMessageBoxHandler([](HWND, LPCSTR text, LPCSTR, UINT) {
    std::lock_guard<std::mutex> lock(g_lock);
    g_messages.push_back(text ? text : "");
    return IDOK;
  });
  struct Case {
    const char* height;
    const char* weight;
    bool accepted;
  };
  for (const Case& c : {Case{"29", "70", false}, Case{"180", "301", false}, Case{"30", "1", true},
                        Case{"250", "300", true}, Case{"251", "80", false}}) {
    CSizeAndWeightDlg dialog;
    dialog.m_nHeight = 170;
    dialog.m_nWeight = 70;
    ASSERT_TRUE(dialog.Create(IDD_SIZE_AND_WEIGHT));
    kxtest::PumpMessages();
    EXPECT_EQ(dialog.GetDlgItemInt(IDC_PATIENT_HEIGHT), 170u);  // filled at the start
    dialog.SetDlgItemText(IDC_PATIENT_HEIGHT, c.height);
    dialog.SetDlgItemText(IDC_PATIENT_WEIGHT, c.weight);
    g_messages.clear();
    EXPECT_EQ(dialog.UpdateData(TRUE) != FALSE, c.accepted) << c.height << " " << c.weight;
    EXPECT_EQ(g_messages.empty(), c.accepted);
    if (c.accepted) {
      EXPECT_EQ(dialog.m_nHeight, static_cast<uint32_t>(std::stoi(c.height)));
      EXPECT_EQ(dialog.m_nWeight, static_cast<uint32_t>(std::stoi(c.weight)));
    }
    dialog.DestroyWindow();
    kxtest::PumpMessages();
  }
  KxSetMessageBoxHandler({});
}

TEST(SimpleInput, NumericInputTakesDigitsOnlyAndGivesItsValue) {
  CSimpleInputDlg dialog("Number of copies", 1);
  ASSERT_TRUE(dialog.Create(IDD_SIMPLE_INPUT));
  kxtest::PumpMessages();
  CString caption;
  dialog.GetWindowText(caption);
  EXPECT_EQ(std::string(caption), "Number of copies");
  CWnd* edit = dialog.GetDlgItem(IDC_SIMPLE_INPUT_EDIT);
  ASSERT_NE(edit, nullptr);
  EXPECT_NE(edit->GetStyle() & ES_NUMBER, 0u);
  EXPECT_EQ(dialog.GetValue(), 0);  // empty
  dialog.SetDlgItemText(IDC_SIMPLE_INPUT_EDIT, "42");
  ASSERT_TRUE(dialog.UpdateData(TRUE));
  EXPECT_EQ(dialog.GetValue(), 42);
  dialog.DestroyWindow();
  kxtest::PumpMessages();
}

}  // namespace
