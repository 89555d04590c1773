// Painting: window pixels against the same drawing made by the drawing layer in memory,
// update regions and WM_PAINT/WM_ERASEBKGND, scrolling, the non-client area and its
// scroll bars driven by the mouse. Pictures go to build/test-output/.
#include "Recorder.h"
#include "UserInternal.h"

#include <testsupport/WindowDriver.h>

#include <QApplication>
#include <QImage>
#include <QScreen>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The picture both the window and the memory bitmap draw.
void Scene(HDC dc, int w, int h) {
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
  HBRUSH red = CreateSolidBrush(RGB(200, 30, 30));
  HPEN pen = CreatePen(PS_SOLID, 3, RGB(0, 0, 160));
  HGDIOBJ oldBrush = SelectObject(dc, red);
  HGDIOBJ oldPen = SelectObject(dc, pen);
  Ellipse(dc, 10, 10, 120, 90);
  Rectangle(dc, 130, 20, 190, 70);
  MoveToEx(dc, 0, h - 1, nullptr);
  LineTo(dc, w - 1, 0);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, RGB(0, 120, 0));
  TextOut(dc, 20, 100, "Koltoxu 123", 11);
  SelectObject(dc, oldBrush);
  SelectObject(dc, oldPen);
  DeleteObject(red);
  DeleteObject(pen);
}

struct MemoryPicture {
  HDC dc = nullptr;
  HBITMAP bmp = nullptr;
  HGDIOBJ old = nullptr;
  MemoryPicture(int w, int h) {
    BITMAPINFO bi{};
    bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    bi.bmiHeader.biWidth = w;
    bi.bmiHeader.biHeight = -h;
    bi.bmiHeader.biPlanes = 1;
    bi.bmiHeader.biBitCount = 32;
    void* bits = nullptr;
    bmp = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &bits, nullptr, 0);
    dc = CreateCompatibleDC(nullptr);
    old = SelectObject(dc, bmp);
  }
  ~MemoryPicture() {
    SelectObject(dc, old);
    DeleteDC(dc);
    DeleteObject(bmp);
  }
};

class PaintTest : public ::testing::Test {
 protected:
  void SetUp() override { rec::Clear(); }
  void TearDown() override {
    if (IsWindow(top)) DestroyWindow(top);
    kxtest::PumpMessages();
  }
  HWND top = nullptr;
};

// A window's painting as the tests give it: its client area painted with the scene, or
// filled with one colour.
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> PaintsWith(std::function<void(HDC, const RECT&)> draw) {
  return [draw](HWND hwnd, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(hwnd, &ps);
    RECT c;
    GetClientRect(hwnd, &c);
    draw(dc, c);
    EndPaint(hwnd, &ps);
    return true;
  };
}
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> PaintsScene() {
  return PaintsWith([](HDC dc, const RECT& c) { Scene(dc, c.right, c.bottom); });
}
std::function<bool(HWND, UINT, WPARAM, LPARAM, LRESULT&)> PaintsColour(COLORREF colour) {
  return PaintsWith([colour](HDC dc, const RECT& c) {
    HBRUSH b = CreateSolidBrush(colour);
    FillRect(dc, &c, b);
    DeleteObject(b);
  });
}

}  // namespace

TEST_F(PaintTest, WindowPixelsEqualTheSameDrawingInMemoryByteForByte) {
  top = CreateWindowExA(0, rec::ClassName(), "Pixels", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 300, 220, nullptr,
                        nullptr, nullptr, nullptr);
  HWND view = CreateWindowExA(WS_EX_CLIENTEDGE, rec::ClassName(), "", WS_CHILD | WS_VISIBLE, 8, 8, 240, 150, top,
                              nullptr, nullptr, nullptr);
  rec::Handle(view, PaintsScene());
  UpdateWindow(top);
  kxtest::PumpMessages();
  RECT c;
  GetClientRect(view, &c);
  EXPECT_EQ(c.right, 236);  // the client edge takes two pixels on each side
  EXPECT_EQ(c.bottom, 146);
  MemoryPicture mem(c.right, c.bottom);
  Scene(mem.dc, c.right, c.bottom);
  const auto window = kxtest::ClientPixels(view);
  const auto memory = kxtest::BitmapPixels(mem.bmp);
  ASSERT_EQ(window.size(), memory.size());
  size_t differ = 0;
  for (size_t i = 0; i < window.size(); ++i) differ += window[i] != memory[i];
  EXPECT_EQ(differ, 0u);
  // The screen shows the child's pixels at its place in the top-level window.
  const QImage shown = kxtest::WindowImage(top);
  POINT p{60, 50};
  ClientToScreen(view, &p);
  RECT wr;
  GetWindowRect(top, &wr);
  EXPECT_EQ(shown.pixel(p.x - wr.left, p.y - wr.top) & 0xFFFFFFu, window[50 * c.right + 60]);
  kxtest::SaveWindowPng(top, KX_TEST_OUTPUT_DIR, "PaintTest_WindowPixels");
}

TEST_F(PaintTest, UpdateRegionsDecideWhatIsPaintedAndErased) {
  top = CreateWindowExA(0, rec::ClassName(), "Update", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr, nullptr, nullptr);
  std::vector<RECT> painted;
  std::vector<BOOL> erase;
  rec::Handle(top, [&](HWND h, UINT m, WPARAM, LPARAM, LRESULT&) {
    if (m != WM_PAINT) return false;
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(h, &ps);
    painted.push_back(ps.rcPaint);
    erase.push_back(ps.fErase);
    RECT all{0, 0, 100, 80};
    HBRUSH green = CreateSolidBrush(RGB(0, 255, 0));
    FillRect(dc, &all, green);  // clipped to the update region
    DeleteObject(green);
    EndPaint(h, &ps);
    return true;
  });
  kxtest::PumpMessages();
  HDC dc = GetDC(top);
  RECT all{0, 0, 100, 80};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  painted.clear();
  erase.clear();
  rec::Clear();
  RECT part{30, 20, 60, 50};
  InvalidateRect(top, &part, FALSE);
  RECT update;
  EXPECT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_TRUE(EqualRect(&update, &part));
  kxtest::PumpMessages();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_TRUE(EqualRect(&painted[0], &part));
  EXPECT_TRUE(rec::MessagesOf(top, {WM_ERASEBKGND}).empty());
  EXPECT_FALSE(GetUpdateRect(top, &update, FALSE));
  const auto px = kxtest::ClientPixels(top);
  EXPECT_EQ(px[25 * 100 + 35], 0x00FF00u);  // inside: painted
  EXPECT_EQ(px[10 * 100 + 10], 0x000000u);  // outside: kept
  EXPECT_EQ(px[55 * 100 + 35], 0x000000u);
  // With erasing: WM_ERASEBKGND from BeginPaint, with the class background.
  rec::Clear();
  InvalidateRect(top, nullptr, TRUE);
  kxtest::PumpMessages();
  EXPECT_EQ(rec::MessagesOf(top, {WM_NCPAINT, WM_ERASEBKGND, WM_PAINT}), (std::vector<UINT>{WM_PAINT, WM_ERASEBKGND}));
  // Validation removes the paint.
  InvalidateRect(top, nullptr, FALSE);
  ValidateRect(top, nullptr);
  rec::Clear();
  kxtest::PumpMessages();
  EXPECT_TRUE(rec::MessagesOf(top, {WM_PAINT}).empty());
  // Two invalid rectangles come as one WM_PAINT.
  RECT a{0, 0, 10, 10}, b{50, 50, 60, 60};
  InvalidateRect(top, &a, FALSE);
  InvalidateRect(top, &b, FALSE);
  painted.clear();
  kxtest::PumpMessages();
  ASSERT_EQ(painted.size(), 1u);
  EXPECT_EQ(painted[0].right, 60);
}

TEST_F(PaintTest, ScrollWindowMovesPixelsAndInvalidatesWhatItUncovers) {
  top = CreateWindowExA(0, rec::ClassName(), "Scroll", WS_POPUP | WS_VISIBLE, 0, 0, 60, 60, nullptr, nullptr, nullptr, nullptr);
  kxtest::PumpMessages();
  HDC dc = GetDC(top);
  for (int y = 0; y < 60; ++y) {
    HBRUSH b = CreateSolidBrush(RGB(y * 4, 0, 0));
    RECT row{0, y, 60, y + 1};
    FillRect(dc, &row, b);
    DeleteObject(b);
  }
  ReleaseDC(top, dc);
  ScrollWindowEx(top, 0, 10, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE);
  const auto px = kxtest::ClientPixels(top);
  for (int y = 10; y < 60; ++y) EXPECT_EQ(px[static_cast<size_t>(y) * 60 + 5], static_cast<uint32_t>((y - 10) * 4) << 16);
  RECT update;
  ASSERT_TRUE(GetUpdateRect(top, &update, FALSE));
  EXPECT_EQ(update.top, 0);
  EXPECT_EQ(update.bottom, 10);
  EXPECT_EQ(update.right, 60);
  ValidateRect(top, nullptr);
}

TEST_F(PaintTest, SurfacesOfOddWidthsKeepTheirPixelsThroughReadingResizingAndScrolling) {
  // Window surfaces hold three bytes a pixel in rows padded to 32 bits: odd widths put the
  // padding at every row's end. What the window shows, what a blit from its context reads
  // and what a resize keeps and a scroll moves are the pixels drawn, as in memory.
  for (const int w : {101, 102, 103, 104}) {
    SCOPED_TRACE(w);
    const int h = 57;
    top = CreateWindowExA(0, rec::ClassName(), "Odd", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                          nullptr);
    rec::Handle(top, PaintsScene());
    UpdateWindow(top);
    kxtest::PumpMessages();
    MemoryPicture mem(w, h);
    Scene(mem.dc, w, h);
    EXPECT_EQ(kxtest::ClientPixels(top), kxtest::BitmapPixels(mem.bmp));
    HDC dc = GetDC(top);
    ASSERT_NE(dc, nullptr);
    EXPECT_EQ(GetDeviceCaps(dc, BITSPIXEL), 32) << "the display's depth, as before";
    // Read back into memory through a blit: the same colours.
    MemoryPicture copy(w, h);
    ASSERT_TRUE(BitBlt(copy.dc, 0, 0, w, h, dc, 0, 0, SRCCOPY));
    EXPECT_EQ(kxtest::BitmapPixels(copy.bmp), kxtest::BitmapPixels(mem.bmp));
    EXPECT_EQ(GetPixel(dc, w - 1, 3), GetPixel(mem.dc, w - 1, 3));
    // A mark in the last column, then a wider window that keeps its pixels: the mark stays.
    RECT mark{w - 1, 0, w, 5};
    HBRUSH green = CreateSolidBrush(RGB(0, 200, 0));
    FillRect(dc, &mark, green);
    FillRect(mem.dc, &mark, green);
    DeleteObject(green);
    ReleaseDC(top, dc);
    SetWindowPos(top, nullptr, 0, 0, w + 3, h, SWP_NOZORDER | SWP_NOMOVE | SWP_NOACTIVATE);
    kxtest::PumpMessages();
    const auto wider = kxtest::ClientPixels(top);
    ASSERT_EQ(wider.size(), static_cast<size_t>((w + 3) * h));
    const auto drawn = kxtest::BitmapPixels(mem.bmp);
    size_t lost = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        lost += wider[static_cast<size_t>(y * (w + 3) + x)] != drawn[static_cast<size_t>(y * w + x)];
    EXPECT_EQ(lost, 0u);
    // Scrolled left by 3 and down by 2: every pixel that stays is the one from its source.
    ScrollWindowEx(top, -3, 2, nullptr, nullptr, nullptr, nullptr, 0);
    const auto moved = kxtest::ClientPixels(top);
    size_t wrong = 0;
    for (int y = 2; y < h; ++y)
      for (int x = 0; x < w + 3 - 3; ++x)
        wrong += moved[static_cast<size_t>(y * (w + 3) + x)] != wider[static_cast<size_t>((y - 2) * (w + 3) + x + 3)];
    EXPECT_EQ(wrong, 0u);
    DestroyWindow(top);
    kxtest::PumpMessages();
  }
}

TEST_F(PaintTest, NonClientAreaIsDrawnAndItsScrollBarAnswersTheMouse) {
  top = CreateWindowExA(0, rec::ClassName(), "Frame caption", WS_OVERLAPPEDWINDOW | WS_VSCROLL | WS_VISIBLE, 20, 20,
                        320, 240, nullptr, nullptr, nullptr, nullptr);
  SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, 99, 10, 0, 0};
  SetScrollInfo(top, SB_VERT, &si, TRUE);
  UpdateWindow(top);
  kxtest::PumpMessages();
  const QImage img = kxtest::WindowImage(top);
  // The caption of the active window in the caption colour, the frame outside it.
  const int f = GetSystemMetrics(SM_CXFRAME);
  const COLORREF caption = GetSysColor(COLOR_ACTIVECAPTION);
  EXPECT_EQ(img.pixel(f + 40, f + 3) & 0xFFFFFFu,
            (static_cast<unsigned>(GetRValue(caption)) << 16) | (GetGValue(caption) << 8) | GetBValue(caption));
  kxtest::SaveWindowPng(top, KX_TEST_OUTPUT_DIR, "PaintTest_NonClient");
  // A press on the bar's lower arrow, released from inside the bar's own loop.
  RECT c;
  GetClientRect(top, &c);
  const POINT arrow{c.right + 8, c.bottom - 5};
  EXPECT_EQ(SendMessageA(top, WM_NCHITTEST, 0, [&] {
              POINT s = arrow;
              ClientToScreen(top, &s);
              return MAKELPARAM(static_cast<WORD>(s.x), static_cast<WORD>(s.y));
            }()),
            HTVSCROLL);
  rec::Clear();
  QTimer::singleShot(0, [&] {
    POINT s = arrow;
    ClientToScreen(top, &s);
    RECT wr;
    GetWindowRect(top, &wr);
    QWidget* v = kxuser::ViewOf(top);
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(s.x - wr.left, s.y - wr.top), QPointF(s.x, s.y), Qt::LeftButton,
                   Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &up);
  });
  kxtest::MousePress(top, arrow);
  std::vector<WORD> codes;
  for (const rec::Entry& e : rec::Entries())
    if (e.hwnd == top && e.msg == WM_VSCROLL) codes.push_back(LOWORD(e.wParam));
  EXPECT_EQ(codes, (std::vector<WORD>{SB_LINEDOWN, SB_ENDSCROLL}));
  EXPECT_EQ(rec::MessagesOf(top, {WM_NCLBUTTONDOWN}).size(), 1u);
  // Position and range.
  EXPECT_EQ(SetScrollPos(top, SB_VERT, 200, TRUE), 0);
  EXPECT_EQ(GetScrollPos(top, SB_VERT), 90);  // at most max - page + 1
}

TEST_F(PaintTest, CaptionButtonsAndSystemCommands) {
  top = CreateWindowExA(0, rec::ClassName(), "Close me", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200, nullptr,
                        nullptr, nullptr, nullptr);
  kxtest::PumpMessages();
  RECT wr;
  GetWindowRect(top, &wr);
  // The close box: at the caption's right end.
  const int f = GetSystemMetrics(SM_CXFRAME);
  POINT close{wr.right - f - 8, wr.top + f + 8};
  ASSERT_EQ(SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(close.x), static_cast<WORD>(close.y))), HTCLOSE);
  POINT caption{wr.left + 60, wr.top + f + 8};
  EXPECT_EQ(SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(caption.x), static_cast<WORD>(caption.y))), HTCAPTION);
  POINT edge{wr.left + 1, wr.top + 100};
  EXPECT_EQ(SendMessageA(top, WM_NCHITTEST, 0, MAKELPARAM(static_cast<WORD>(edge.x), static_cast<WORD>(edge.y))), HTLEFT);
  rec::Clear();
  const POINT closeScreen = close;
  QTimer::singleShot(0, [&] {
    QWidget* v = kxuser::ViewOf(top);
    const POINT s = closeScreen;
    QMouseEvent up(QEvent::MouseButtonRelease, QPointF(s.x - wr.left, s.y - wr.top), QPointF(s.x, s.y),
                   Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(v, &up);
  });
  ScreenToClient(top, &close);
  kxtest::MousePress(top, close);
  EXPECT_FALSE(IsWindow(top));
  EXPECT_EQ(rec::MessagesOf(top, {WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}),
            (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_DESTROY}));
}

TEST_F(PaintTest, NativeChildViewFollowsItsWindowAndFeedsItsInput) {
  top = CreateWindowExA(0, rec::ClassName(), "Native", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 30, 30, 400, 300, nullptr,
                        nullptr, nullptr, nullptr);
  HWND cell = CreateWindowExA(0, rec::ClassName(), "", WS_CHILD | WS_VISIBLE | WS_BORDER, 20, 10, 200, 150, top,
                              nullptr, nullptr, nullptr);
  QWidget* native = kxuser::NativeChildView(cell);
  ASSERT_TRUE(native);
  EXPECT_EQ(kxuser::NativeChildView(cell), native);
  EXPECT_TRUE(native->testAttribute(Qt::WA_NativeWindow));
  auto placed = [&] {
    POINT c{0, 0};
    ClientToScreen(cell, &c);
    RECT wr, cr;
    GetWindowRect(top, &wr);
    GetClientRect(cell, &cr);
    return QRect(c.x - wr.left, c.y - wr.top, cr.right, cr.bottom);
  };
  EXPECT_EQ(native->geometry(), placed());
  EXPECT_TRUE(native->isVisible());
  MoveWindow(cell, 40, 30, 100, 80, TRUE);
  EXPECT_EQ(native->geometry(), placed());
  ShowWindow(cell, SW_HIDE);
  EXPECT_FALSE(native->isVisible());
  ShowWindow(cell, SW_SHOW);
  EXPECT_TRUE(native->isVisible());
  kxtest::PumpMessages();
  rec::Clear();
  // A press on the native view reaches the child with its client coordinates.
  QTest::mousePress(native, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
  QTest::mouseRelease(native, Qt::LeftButton, Qt::NoModifier, QPoint(7, 9));
  kxtest::PumpMessages();
  bool pressed = false;
  for (const rec::Entry& e : rec::Entries())
    if (e.hwnd == cell && e.msg == WM_LBUTTONDOWN) {
      pressed = true;
      EXPECT_EQ(GET_X_LPARAM(e.lParam), 7);
      EXPECT_EQ(GET_Y_LPARAM(e.lParam), 9);
    }
  EXPECT_TRUE(pressed);
  DestroyWindow(cell);
  kxtest::PumpMessages();
}

// A window wholly covered by its visible children holds no surface; the screen shows the
// same pixels, and a window uncovered again is painted anew.
TEST_F(PaintTest, WindowsCoveredByTheirChildrenHoldNoSurface) {
  const int w = 200, h = 150;
  top = CreateWindowExA(0, rec::ClassName(), "Covered", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                        nullptr);
  HWND middle = CreateWindowExA(0, rec::ClassName(), "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, top, nullptr, nullptr, nullptr);
  HWND inner = CreateWindowExA(0, rec::ClassName(), "", WS_CHILD | WS_VISIBLE, 0, 0, w, h, middle, nullptr, nullptr, nullptr);
  rec::Handle(top, PaintsColour(RGB(0, 0, 255)));
  rec::Handle(middle, PaintsColour(RGB(255, 0, 0)));
  rec::Handle(inner, PaintsScene());
  UpdateWindow(top);
  kxtest::PumpMessages();
  EXPECT_EQ(kxuser::WindowSurface(top), nullptr);
  EXPECT_EQ(kxuser::WindowSurface(middle), nullptr);
  EXPECT_NE(kxuser::WindowSurface(inner), nullptr);
  MemoryPicture mem(w, h);
  Scene(mem.dc, w, h);
  const auto memory = kxtest::BitmapPixels(mem.bmp);
  const auto differing = [&] {
    const QImage shown = kxtest::WindowImage(top);
    size_t n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) n += (shown.pixel(x, y) & 0xFFFFFFu) != memory[static_cast<size_t>(y * w + x)];
    return n;
  };
  EXPECT_EQ(differing(), 0u);
  // Half of the middle window shows: it is painted again, the top-level stays covered.
  MoveWindow(inner, 0, 0, w / 2, h, TRUE);
  kxtest::PumpMessages();
  EXPECT_NE(kxuser::WindowSurface(middle), nullptr);
  EXPECT_EQ(kxuser::WindowSurface(top), nullptr);
  EXPECT_EQ(kxtest::WindowImage(top).pixel(150, 75) & 0xFFFFFFu, 0xFF0000u);
  // The middle window hidden: the top-level shows and is painted.
  ShowWindow(middle, SW_HIDE);
  kxtest::PumpMessages();
  EXPECT_NE(kxuser::WindowSurface(top), nullptr);
  EXPECT_EQ(kxtest::WindowImage(top).pixel(150, 75) & 0xFFFFFFu, 0x0000FFu);
  // Covered again: the surfaces go and the screen is the child's picture again.
  ShowWindow(middle, SW_SHOW);
  MoveWindow(inner, 0, 0, w, h, TRUE);
  kxtest::PumpMessages();
  EXPECT_EQ(kxuser::WindowSurface(top), nullptr);
  EXPECT_EQ(kxuser::WindowSurface(middle), nullptr);
  EXPECT_EQ(differing(), 0u);
  // What a covered window draws goes nowhere.
  HDC dc = GetDC(middle);
  ASSERT_NE(dc, nullptr);
  RECT all{0, 0, w, h};
  FillRect(dc, &all, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(middle, dc);
  EXPECT_EQ(differing(), 0u);
  kxtest::SaveWindowPng(top, KX_TEST_OUTPUT_DIR, "PaintTest_CoveredWindows");
}

// The size of a window's own surface (0 x 0 without one).
QSize SurfaceSize(HWND hwnd) {
  BITMAP bm{};
  HBITMAP surface = kxuser::WindowSurface(hwnd);
  if (!surface || !GetObject(surface, sizeof bm, &bm)) return QSize(0, 0);
  return QSize(bm.bmWidth, bm.bmHeight);
}

TEST_F(PaintTest, AWindowItsChildCoversButForABandHoldsOnlyTheBand) {
  // A frame whose view covers all of it but a band (the frame's edges around a maximised
  // view) keeps a surface of the band only; what it draws under its child goes nowhere,
  // and the screen shows both pictures whole as the child moves.
  const int w = 300, h = 220;
  top = CreateWindowExA(0, rec::ClassName(), "Band", WS_POPUP | WS_VISIBLE, 0, 0, w, h, nullptr, nullptr, nullptr,
                        nullptr);
  HWND view = CreateWindowExA(0, rec::ClassName(), "", WS_CHILD | WS_VISIBLE, 0, 10, w, h - 10, top, nullptr, nullptr,
                              nullptr);
  rec::Handle(top, PaintsColour(RGB(0, 0, 255)));
  rec::Handle(view, PaintsScene());
  RedrawWindow(top, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kxtest::PumpMessages();
  // The view's picture, drawn in memory at the view's size (the view moves down and keeps
  // its size, its lower part beyond the frame).
  MemoryPicture mem(w, h - 10);
  Scene(mem.dc, w, h - 10);
  const auto memory = kxtest::BitmapPixels(mem.bmp);
  const auto differing = [&](int viewTop) {
    const QImage shown = kxtest::WindowImage(top);
    size_t n = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        const QRgb want = y < viewTop ? 0x0000FFu : memory[static_cast<size_t>((y - viewTop) * w + x)];
        n += (shown.pixel(x, y) & 0xFFFFFFu) != want;
      }
    return n;
  };
  EXPECT_EQ(SurfaceSize(top), QSize(w, 10));
  EXPECT_EQ(differing(10), 0u);
  // Its own surface as the test support reads it: in place in the window, black elsewhere.
  const QImage own = kxuser::SurfaceImage(top);
  ASSERT_EQ(own.size(), QSize(w, h));
  EXPECT_EQ(own.pixel(150, 5) & 0xFFFFFFu, 0x0000FFu);
  EXPECT_EQ(own.pixel(150, 100) & 0xFFFFFFu, 0u);
  // A wider band: a surface of the new band, painted again whole.
  MoveWindow(view, 0, 60, w, h - 10, TRUE);
  kxtest::PumpMessages();
  EXPECT_EQ(SurfaceSize(top), QSize(w, 60));
  EXPECT_EQ(differing(60), 0u);
  // More than half of it showing: a surface of the whole window.
  MoveWindow(view, 0, 150, w, h - 10, TRUE);
  kxtest::PumpMessages();
  EXPECT_EQ(SurfaceSize(top), QSize(w, h));
  EXPECT_EQ(differing(150), 0u);
  // Covered but for a band again, then scrolled: nothing moves in a band's surface, the
  // band is painted again.
  MoveWindow(view, 0, 10, w, h - 10, TRUE);
  kxtest::PumpMessages();
  EXPECT_EQ(SurfaceSize(top), QSize(w, 10));
  ScrollWindowEx(top, 0, 4, nullptr, nullptr, nullptr, nullptr, SW_INVALIDATE | SW_ERASE);
  kxtest::PumpMessages();
  EXPECT_EQ(differing(10), 0u);
  kxtest::SaveWindowPng(top, KX_TEST_OUTPUT_DIR, "PaintTest_BandSurface");
}

TEST_F(PaintTest, ResizedWindowsShowTheirWholePictureWhetherOrNotTheyKeepTheirPixels) {
  // A class that repaints all of a resized window gets a new surface without the old
  // pixels; one that does not keeps them and paints only what the larger size uncovered.
  static const bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = rec::Proc;
    wc.hbrBackground = reinterpret_cast<HBRUSH>(static_cast<uintptr_t>(COLOR_WINDOW + 1));
    wc.lpszClassName = "KxRecRedraw";
    return RegisterClassExA(&wc) != 0;
  }();
  ASSERT_TRUE(registered);
  const auto scene = PaintsScene();
  const auto differing = [](HWND hwnd, int w, int h) {
    MemoryPicture mem(w, h);
    Scene(mem.dc, w, h);
    const auto memory = kxtest::BitmapPixels(mem.bmp);
    const auto shown = kxtest::ClientPixels(hwnd);
    if (shown.size() != memory.size()) return memory.size();
    size_t n = 0;
    for (size_t i = 0; i < memory.size(); ++i) n += (shown[i] & 0xFFFFFFu) != memory[i];
    return n;
  };
  top = CreateWindowExA(0, "KxRecRedraw", "Redrawn", WS_POPUP | WS_VISIBLE, 0, 0, 120, 90, nullptr, nullptr, nullptr,
                        nullptr);
  rec::Handle(top, scene);
  UpdateWindow(top);
  kxtest::PumpMessages();
  EXPECT_EQ(differing(top, 120, 90), 0u);
  for (const SIZE size : {SIZE{200, 150}, SIZE{90, 160}, SIZE{60, 40}}) {
    SetWindowPos(top, nullptr, 0, 0, size.cx, size.cy, SWP_NOZORDER | SWP_NOMOVE);
    kxtest::PumpMessages();
    EXPECT_EQ(differing(top, size.cx, size.cy), 0u) << size.cx << " x " << size.cy;
  }
  kxtest::SaveWindowPng(top, KX_TEST_OUTPUT_DIR, "PaintTest_ResizedRedrawn");
  DestroyWindow(top);
  // Without the styles: what was drawn outside WM_PAINT stays, the new strip is painted.
  top = CreateWindowExA(0, rec::ClassName(), "Kept", WS_POPUP | WS_VISIBLE, 0, 0, 100, 80, nullptr, nullptr, nullptr,
                        nullptr);
  rec::Handle(top, scene);
  UpdateWindow(top);
  kxtest::PumpMessages();
  HDC dc = GetDC(top);
  RECT mark{0, 0, 10, 10};
  FillRect(dc, &mark, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
  ReleaseDC(top, dc);
  SetWindowPos(top, nullptr, 0, 0, 160, 80, SWP_NOZORDER | SWP_NOMOVE);
  kxtest::PumpMessages();
  const auto px = kxtest::ClientPixels(top);
  ASSERT_EQ(px.size(), size_t{160 * 80});
  EXPECT_EQ(px[5 * 160 + 5] & 0xFFFFFFu, 0x000000u);  // kept
  MemoryPicture mem(160, 80);
  Scene(mem.dc, 160, 80);
  const auto memory = kxtest::BitmapPixels(mem.bmp);
  size_t strip = 0;
  for (int y = 0; y < 80; ++y)
    for (int x = 100; x < 160; ++x) strip += (px[static_cast<size_t>(y * 160 + x)] & 0xFFFFFFu) != memory[static_cast<size_t>(y * 160 + x)];
  EXPECT_EQ(strip, 0u);  // painted
}

// A frame whose edges lie off the screen (as a maximised one) and whose client area its
// child covers shows nothing of its own: no surface until it moves into view.
TEST_F(PaintTest, FrameWithItsEdgesOffTheScreenHoldsNoSurface) {
  top = CreateWindowExA(0, rec::ClassName(), "Frame", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr, nullptr,
                        nullptr);
  ASSERT_NE(QGuiApplication::primaryScreen(), nullptr);
  const QRect shown = QGuiApplication::primaryScreen()->virtualGeometry();
  const RECT screen{shown.left(), shown.top(), shown.right() + 1, shown.bottom() + 1};
  ASSERT_GT(screen.right - screen.left, 0);
  RECT frame = screen;
  AdjustWindowRectEx(&frame, WS_OVERLAPPEDWINDOW, FALSE, 0);
  rec::Handle(top, [](HWND, UINT m, WPARAM, LPARAM l, LRESULT&) {
    if (m != WM_GETMINMAXINFO) return false;
    reinterpret_cast<MINMAXINFO*>(l)->ptMaxTrackSize = POINT{100000, 100000};  // as large as it asks
    return true;
  });
  SetWindowPos(top, nullptr, frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top,
               SWP_NOZORDER | SWP_NOACTIVATE | SWP_SHOWWINDOW);
  RECT client;
  GetClientRect(top, &client);
  POINT at{0, 0};
  ClientToScreen(top, &at);
  ASSERT_EQ(at.x, screen.left);
  ASSERT_EQ(at.y, screen.top);
  ASSERT_EQ(client.right, screen.right - screen.left);
  ASSERT_EQ(client.bottom, screen.bottom - screen.top);
  HWND view = CreateWindowExA(0, rec::ClassName(), "", WS_CHILD | WS_VISIBLE, 0, 0, client.right, client.bottom, top,
                              nullptr, nullptr, nullptr);
  UpdateWindow(top);
  kxtest::PumpMessages();
  EXPECT_EQ(kxuser::WindowSurface(top), nullptr);
  EXPECT_NE(kxuser::WindowSurface(view), nullptr);
  // Moved so that its caption shows: it has a surface again, with its frame painted.
  rec::Clear();
  SetWindowPos(top, nullptr, frame.left + 40, frame.top + 60, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
  kxtest::PumpMessages();
  EXPECT_NE(kxuser::WindowSurface(top), nullptr);
  EXPECT_FALSE(rec::MessagesOf(top, {WM_NCPAINT}).empty());
}
