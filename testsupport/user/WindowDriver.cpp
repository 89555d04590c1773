/*
 * Drives the program's windows from inside its own process and reads their pixels back. The input
 * functions take a window and a point in its client area, find the Qt widget of its top-level
 * window, give that widget a Qt event and then pump the message queue, so the posted messages have
 * normally been handled when they return. PumpUntil repeats the pumping until a condition holds.
 * Pixels come back without their top byte, so that window and bitmap contents can be compared
 * directly.
 */
#include <testsupport/WindowDriver.h>

#include "UserInternal.h"

#include <QApplication>
#include <QDir>
#include <QTest>
#include <QWidget>

#include <chrono>
#include <thread>

namespace kxtest {

namespace {

// Converts by way of the screen, because hwnd may be a child while the widget belongs to the root.
// With the root at (100,50) and the client origin of hwnd at (110,80), the point (5,5) is (115,85)
// on the screen and (15,35) in the widget.
QWidget* ViewAndPoint(HWND hwnd, POINT client, QPoint& local) {
  HWND root = GetAncestor(hwnd, GA_ROOT);
  QWidget* view = kxuser::ViewOf(root);
  POINT pt = client;
  ClientToScreen(hwnd, &pt);
  RECT r{};
  GetWindowRect(root, &r);
  local = QPoint(pt.x - r.left, pt.y - r.top);
  return view;
}

QWidget* ViewOfWindow(HWND hwnd) { return kxuser::ViewOf(GetAncestor(hwnd, GA_ROOT)); }

}  // namespace

// The filter is kept per thread, so it must be set on the thread that pumps. A message for which
// it returns true is counted but neither translated nor dispatched.
std::function<bool(MSG&)>& PumpFilter() {
  thread_local std::function<bool(MSG&)> filter;
  return filter;
}

// An empty function removes the filter.
void SetPumpFilter(std::function<bool(MSG&)> filter) { PumpFilter() = std::move(filter); }

// Handles what is queued and returns the number of messages handled. The budget stops handlers
// that keep posting new messages from holding the loop forever.
int PumpMessages() {
  constexpr int32_t kBudgetMs = 5000;
  const DWORD start = GetTickCount();
  int n = 0;
  MSG m{};
  // The message is only looked at first, so that one left over when the budget ends stays in the
  // queue.
  while (PeekMessageA(&m, nullptr, 0, 0, PM_NOREMOVE)) {
    // After the budget only messages newer than the start end the loop; older ones are still
    // handled. The signed differences survive the tick counter's wrap: from 0xFFFFFFF0 to 0x10
    // gives 32.
    if (static_cast<int32_t>(GetTickCount() - start) > kBudgetMs && static_cast<int32_t>(m.time - start) > 0) break;
    if (!PeekMessageA(&m, nullptr, 0, 0, PM_REMOVE)) break;
    if (m.message == WM_QUIT) {
      PostQuitMessage(static_cast<int>(m.wParam));  // for the loop that owns it
      // Going on would find the reposted quit again.
      break;
    }
    if (PumpFilter() && PumpFilter()(m)) {
      ++n;
      continue;
    }
    TranslateMessage(&m);
    DispatchMessageA(&m);
    ++n;
  }
  return n;
}

// The condition is tested before the time, so one that already holds succeeds even with a time-out
// of 0. The time is checked only between pumps, so a long pump can overrun it. The wait is short
// because another thread may fulfil the condition without posting a message.
bool PumpUntil(const std::function<bool()>& done, int timeoutMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
  while (!done()) {
    if (std::chrono::steady_clock::now() >= end) return false;
    if (!PumpMessages()) {
      // Nothing queued: wait for the next message (or a short while) inside the queue.
      const DWORD wake = KxMsgWait(QS_ALLINPUT, 10, nullptr);
      (void)wake;
    }
  }
  return true;
}

void MousePress(HWND hwnd, POINT client, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  QPoint p;
  if (QWidget* v = ViewAndPoint(hwnd, client, p)) QTest::mousePress(v, button, mods, p);
  PumpMessages();
}

void MouseRelease(HWND hwnd, POINT client, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  QPoint p;
  if (QWidget* v = ViewAndPoint(hwnd, client, p)) QTest::mouseRelease(v, button, mods, p);
  PumpMessages();
}

void MouseMove(HWND hwnd, POINT client, Qt::KeyboardModifiers mods) {
  QPoint p;
  QWidget* v = ViewAndPoint(hwnd, client, p);
  if (!v) return;
  // A move event with the buttons QTest holds down (QTest::mouseMove may warp the cursor).
  QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(v->mapToGlobal(p)), Qt::NoButton, QApplication::mouseButtons(), mods);
  QApplication::sendEvent(v, &e);
  PumpMessages();
}

// The press is fully handled before the release is sent, unlike in DoubleClick.
void Click(HWND hwnd, POINT client, Qt::MouseButton button, Qt::KeyboardModifiers mods) {
  MousePress(hwnd, client, button, mods);
  MouseRelease(hwnd, client, button, mods);
}

void DoubleClick(HWND hwnd, POINT client, Qt::MouseButton button) {
  // Both clicks reach the window layer before either is handled, as the window system
  // hands over a user's double click: the second press then lies within the double-click
  // time however long the handling of the first one takes on a loaded machine.
  QPoint p;
  QWidget* v = ViewAndPoint(hwnd, client, p);
  if (!v) return;
  for (int i = 0; i < 2; ++i) {
    QTest::mousePress(v, button, {}, p);
    QTest::mouseRelease(v, button, {}, p);
  }
  PumpMessages();
}

// delta is in Qt's eighths of a degree: 120 is one notch of a common wheel, and positive values
// turn it away from the user.
void Wheel(HWND hwnd, POINT client, int delta, Qt::KeyboardModifiers mods) {
  QPoint p;
  QWidget* v = ViewAndPoint(hwnd, client, p);
  if (!v) return;
  QWheelEvent e(QPointF(p), QPointF(v->mapToGlobal(p)), QPoint(), QPoint(0, delta), Qt::NoButton, mods,
                Qt::NoScrollPhase, false);
  QApplication::sendEvent(v, &e);
  PumpMessages();
}

// The event goes to the widget of the top-level window, so hwnd only selects that window and not
// the child that receives the key.
void KeyPress(HWND hwnd, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
  if (QWidget* v = ViewOfWindow(hwnd)) {
    QKeyEvent e(QEvent::KeyPress, key, mods, text);
    QApplication::sendEvent(v, &e);
  }
  PumpMessages();
}

void KeyRelease(HWND hwnd, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
  if (QWidget* v = ViewOfWindow(hwnd)) {
    QKeyEvent e(QEvent::KeyRelease, key, mods, text);
    QApplication::sendEvent(v, &e);
  }
  PumpMessages();
}

void KeyClick(HWND hwnd, Qt::Key key, Qt::KeyboardModifiers mods, const QString& text) {
  KeyPress(hwnd, key, mods, text);
  KeyRelease(hwnd, key, mods, text);
}

void TypeText(HWND hwnd, const std::string& latin9) {
  // The unsigned type keeps bytes above 0x7F positive. 0xA4 is the euro sign in Latin-9, hence
  // U+20AC.
  for (unsigned char c : latin9) {
    const QString t = QString(QChar(c == 0xA4 ? 0x20AC : c));
    Qt::Key key = Qt::Key_unknown;
    Qt::KeyboardModifiers mods;
    // Qt names a letter key by its capital, so 'c' and 'C' both give Key_C and differ in the shift
    // modifier and the text.
    if (c >= 'a' && c <= 'z') key = static_cast<Qt::Key>(Qt::Key_A + (c - 'a'));
    else if (c >= 'A' && c <= 'Z') key = static_cast<Qt::Key>(Qt::Key_A + (c - 'A')), mods = Qt::ShiftModifier;
    else if (c >= '0' && c <= '9') key = static_cast<Qt::Key>(Qt::Key_0 + (c - '0'));
    else if (c == ' ') key = Qt::Key_Space;
    else if (c == '.') key = Qt::Key_Period;
    else if (c == ',') key = Qt::Key_Comma;
    else if (c == '-') key = Qt::Key_Minus;
    else key = static_cast<Qt::Key>(QChar(c).toUpper().unicode());
    KeyClick(hwnd, key, mods, t);
  }
}

QImage WindowImage(HWND hwnd, bool composed) {
  return composed ? kxuser::ComposeWindow(hwnd) : kxuser::SurfaceImage(hwnd);
}

// Returns the client area row by row from the top as 0xRRGGBB. ClientOrigin shifts each read past
// the frame, since the surface image covers more than the client area.
std::vector<uint32_t> ClientPixels(HWND hwnd) {
  const QImage img = kxuser::SurfaceImage(hwnd);
  const POINT o = kxuser::ClientOrigin(hwnd);
  RECT c{};
  GetClientRect(hwnd, &c);
  std::vector<uint32_t> out;
  out.reserve(static_cast<size_t>(c.right) * c.bottom);
  for (int y = 0; y < c.bottom; ++y) {
    const auto* row = reinterpret_cast<const uint32_t*>(img.constScanLine(o.y + y));
    for (int x = 0; x < c.right; ++x) out.push_back(row[o.x + x] & 0xFFFFFFu);
  }
  return out;
}

std::vector<uint32_t> BitmapPixels(HBITMAP bitmap) {
  BITMAP bm{};
  GetObject(bitmap, sizeof bm, &bm);
  std::vector<uint32_t> px(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
  BITMAPINFO bi{};
  bi.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  bi.bmiHeader.biWidth = bm.bmWidth;
  // The negative height asks for rows from the top down, the order ClientPixels uses. At 32 bits a
  // row needs no padding, so the vector's size is exact.
  bi.bmiHeader.biHeight = -bm.bmHeight;
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  HDC dc = CreateCompatibleDC(nullptr);
  GetDIBits(dc, bitmap, 0, static_cast<UINT>(bm.bmHeight), px.data(), &bi, DIB_RGB_COLORS);
  DeleteDC(dc);
  for (uint32_t& p : px) p &= 0xFFFFFFu;
  return px;
}

std::string SaveWindowPng(HWND hwnd, const std::string& dir, const std::string& name) {
  // The folder is made first, parents included, because saving an image does not create it.
  QDir().mkpath(QString::fromStdString(dir));
  const std::string path = dir + "/" + name + ".png";
  WindowImage(hwnd, true).save(QString::fromStdString(path), "PNG");
  return path;
}

}  // namespace kxtest
