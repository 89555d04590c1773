// The Qt bridge: the widget application, one frameless QWidget per top-level window that
// shows the composed surfaces and turns Qt's input into queued messages, and the queue's
// wait and wake handlers that let GetMessage wait inside Qt's event processing.
#include "Core.h"

#include <gdi/surface.h>
#include <win32/diagnostics.h>

#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <atomic>
#include <mutex>
#include <set>

namespace kxuser {

namespace {

std::vector<QWidget*>& Graveyard() {
  static std::vector<QWidget*>* g = new std::vector<QWidget*>;
  return *g;
}

void BuryViews() {
  std::vector<QWidget*> dead;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    dead.swap(Graveyard());
  }
  for (QWidget* v : dead) delete v;
}

std::atomic<bool> g_wakePending{false};
std::atomic<bool> g_handlersInstalled{false};

UINT KeyState(Qt::KeyboardModifiers m) {
  UINT k = 0;
  if (m & Qt::ShiftModifier) k |= MK_SHIFT;
  if (m & Qt::ControlModifier) k |= MK_CONTROL;
  return k;
}

int ButtonOf(Qt::MouseButton b) {
  switch (b) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 3;
    case Qt::BackButton: return 4;
    case Qt::ForwardButton: return 5;
    default: return 0;
  }
}

// The ISO-8859-15 byte of a character of Qt's text, 0 when it has none.
int Latin9Of(const QString& text) {
  if (text.size() != 1) return 0;
  const char16_t u = text.at(0).unicode();
  switch (u) {
    case 0x20AC: return 0xA4;
    case 0x0160: return 0xA6;
    case 0x0161: return 0xA8;
    case 0x017D: return 0xB4;
    case 0x017E: return 0xB8;
    case 0x0152: return 0xBC;
    case 0x0153: return 0xBD;
    case 0x0178: return 0xBE;
    case 0xA4:
    case 0xA6:
    case 0xA8:
    case 0xB4:
    case 0xB8:
    case 0xBC:
    case 0xBD:
    case 0xBE: return 0;
    default: return u < 0x100 ? u : 0;
  }
}

UINT VkOf(const QKeyEvent* e, bool* extended) {
  const int k = e->key();
  *extended = false;
  if (k >= Qt::Key_A && k <= Qt::Key_Z) return static_cast<UINT>('A' + (k - Qt::Key_A));
  if (k >= Qt::Key_0 && k <= Qt::Key_9) {
    if (e->modifiers() & Qt::KeypadModifier) return static_cast<UINT>(VK_NUMPAD0 + (k - Qt::Key_0));
    return static_cast<UINT>('0' + (k - Qt::Key_0));
  }
  if (k >= Qt::Key_F1 && k <= Qt::Key_F12) return static_cast<UINT>(VK_F1 + (k - Qt::Key_F1));
  switch (k) {
    case Qt::Key_Escape: return VK_ESCAPE;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return VK_TAB;
    case Qt::Key_Backspace: return VK_BACK;
    case Qt::Key_Return: return VK_RETURN;
    case Qt::Key_Enter: *extended = true; return VK_RETURN;
    case Qt::Key_Insert: *extended = true; return VK_INSERT;
    case Qt::Key_Delete: *extended = true; return VK_DELETE;
    case Qt::Key_Pause: return VK_PAUSE;
    case Qt::Key_Print: return VK_SNAPSHOT;
    case Qt::Key_Home: *extended = true; return VK_HOME;
    case Qt::Key_End: *extended = true; return VK_END;
    case Qt::Key_Left: *extended = true; return VK_LEFT;
    case Qt::Key_Up: *extended = true; return VK_UP;
    case Qt::Key_Right: *extended = true; return VK_RIGHT;
    case Qt::Key_Down: *extended = true; return VK_DOWN;
    case Qt::Key_PageUp: *extended = true; return VK_PRIOR;
    case Qt::Key_PageDown: *extended = true; return VK_NEXT;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_AltGr: *extended = true; return VK_MENU;
    case Qt::Key_Meta: return VK_LWIN;
    case Qt::Key_Menu: return VK_APPS;
    case Qt::Key_CapsLock: return VK_CAPITAL;
    case Qt::Key_NumLock: return VK_NUMLOCK;
    case Qt::Key_ScrollLock: return VK_SCROLL;
    case Qt::Key_Space: return VK_SPACE;
    case Qt::Key_Asterisk: return (e->modifiers() & Qt::KeypadModifier) ? VK_MULTIPLY : '8';
    case Qt::Key_Plus: return (e->modifiers() & Qt::KeypadModifier) ? VK_ADD : VK_OEM_PLUS;
    case Qt::Key_Minus: return (e->modifiers() & Qt::KeypadModifier) ? VK_SUBTRACT : VK_OEM_MINUS;
    case Qt::Key_Slash: return (e->modifiers() & Qt::KeypadModifier) ? VK_DIVIDE : VK_OEM_2;
    case Qt::Key_Period: return (e->modifiers() & Qt::KeypadModifier) ? VK_DECIMAL : VK_OEM_PERIOD;
    case Qt::Key_Comma: return VK_OEM_COMMA;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return VK_OEM_1;
    case Qt::Key_Equal: return VK_OEM_PLUS;
    case Qt::Key_Question: return VK_OEM_2;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return VK_OEM_3;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return VK_OEM_4;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return VK_OEM_5;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return VK_OEM_6;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return VK_OEM_7;
    case Qt::Key_Less:
    case Qt::Key_Greater: return VK_OEM_102;
    // The shifted digits and minus, as X names them by their character: the key of the
    // standard layout that makes the character (the character itself comes in the text).
    case Qt::Key_Exclam: return '1';
    case Qt::Key_At: return '2';
    case Qt::Key_NumberSign: return '3';
    case Qt::Key_Dollar: return '4';
    case Qt::Key_Percent: return '5';
    case Qt::Key_AsciiCircum: return '6';
    case Qt::Key_Ampersand: return '7';
    case Qt::Key_ParenLeft: return '9';
    case Qt::Key_ParenRight: return '0';
    case Qt::Key_Underscore: return VK_OEM_MINUS;
    default: break;
  }
  // Keys of other layouts: the character's own upper-case code for letters.
  const QString t = e->text();
  if (t.size() == 1) {
    const QChar c = t.at(0).toUpper();
    if (c.unicode() >= 'A' && c.unicode() <= 'Z') return c.unicode();
    if (c.unicode() >= '0' && c.unicode() <= '9') return c.unicode();
  }
  // Any other key that makes a printable character the code page holds (accented letters,
  // currency signs, the punctuation of other layouts): a key of its own whose character is
  // the event's text, so that it types.
  if (Latin9Of(t) >= 0x20 && Latin9Of(t) != 0x7F) return VK_OEM_8;
  return 0;
}

class View : public QWidget {
 public:
  // A top-level window's view, or (parent given) the native view of a child window that
  // covers the child's client area inside its top-level window's view.
  explicit View(HWND hwnd, Qt::WindowFlags flags, QWidget* parent = nullptr)
      : QWidget(parent, flags), hwnd_(hwnd), native_(parent != nullptr) {
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_NoSystemBackground);
    setAttribute(Qt::WA_ShowWithoutActivating);
    setAttribute(Qt::WA_DeleteOnClose, false);
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled);
  }
  void Detach() { hwnd_ = nullptr; }
  HWND Hwnd() const { return hwnd_; }
  bool syncing = false;

 protected:
  void paintEvent(QPaintEvent* e) override {
    if (!hwnd_) return;
    QPainter p(this);
    p.setCompositionMode(QPainter::CompositionMode_Source);
    if (native_) {
      // What the composed top-level window shows under the child's client area (a native
      // child drawn by other means, OpenGL, paints over it).
      const QPoint at = pos();
      p.translate(-at);
      for (const QRect& r : e->region()) ComposeArea(p, RootOf(hwnd_), r.translated(at));
      return;
    }
    for (const QRect& r : e->region()) ComposeArea(p, hwnd_, r);
  }
  POINT Screen(const QPointF& local) const {
    WndPtr w = Find(hwnd_);
    POINT o{0, 0};
    if (w) {
      if (native_) {
        o = ClientScreenOrigin(*w);
      } else {
        const RECT r = ScreenRect(*w);
        o = POINT{r.left, r.top};
      }
    }
    return POINT{o.x + static_cast<LONG>(std::floor(local.x())), o.y + static_cast<LONG>(std::floor(local.y()))};
  }
  void mousePressEvent(QMouseEvent* e) override {
    if (hwnd_) InjectMouse(Screen(e->position()), ButtonOf(e->button()), true, false, KeyState(e->modifiers()));
  }
  void mouseDoubleClickEvent(QMouseEvent* e) override {
    if (hwnd_) InjectMouse(Screen(e->position()), ButtonOf(e->button()), true, true, KeyState(e->modifiers()));
  }
  void mouseReleaseEvent(QMouseEvent* e) override {
    if (hwnd_) InjectMouse(Screen(e->position()), ButtonOf(e->button()), false, false, KeyState(e->modifiers()));
  }
  void mouseMoveEvent(QMouseEvent* e) override {
    if (hwnd_) InjectMouse(Screen(e->position()), 0, false, false, KeyState(e->modifiers()));
  }
  void wheelEvent(QWheelEvent* e) override {
    if (!hwnd_) return;
    const QPoint d = e->angleDelta();
    const POINT pt = Screen(e->position());
    if (d.y()) InjectWheel(pt, d.y(), false, KeyState(e->modifiers()));
    if (d.x()) InjectWheel(pt, d.x(), true, KeyState(e->modifiers()));
  }
  void Key(QKeyEvent* e, bool down) {
    if (!hwnd_) return;
    bool extended = false;
    const UINT vk = VkOf(e, &extended);
    if (!vk) return;
    // AltGr is Ctrl with the right Alt, as Windows reports it: the characters it makes
    // are ordinary characters, not system keys.
    const bool altGr = e->key() == Qt::Key_AltGr;
    if (altGr && down) InjectKeyWithText(VK_CONTROL, true, e->isAutoRepeat(), false, 0);
    InjectKeyWithText(vk, down, e->isAutoRepeat(), extended, down ? Latin9Of(e->text()) : 0);
    if (altGr && !down) InjectKeyWithText(VK_CONTROL, false, false, false, 0);
  }
  void keyPressEvent(QKeyEvent* e) override { Key(e, true); }
  void keyReleaseEvent(QKeyEvent* e) override { Key(e, false); }
  // Characters composed by the input method (dead keys, compose sequences) come as its
  // committed text, not as key events: each one the code page holds types as a character.
  void inputMethodEvent(QInputMethodEvent* e) override {
    if (hwnd_) {
      for (const QChar c : e->commitString()) {
        const int ch = Latin9Of(QString(c));
        if (ch >= 0x20 && ch != 0x7F) InjectCharacter(ch);
      }
    }
    e->accept();
  }
  QVariant inputMethodQuery(Qt::InputMethodQuery query) const override {
    if (query == Qt::ImEnabled) return hwnd_ != nullptr;
    if (query == Qt::ImHints) return static_cast<int>(Qt::ImhNoPredictiveText);
    return QWidget::inputMethodQuery(query);
  }
  bool focusNextPrevChild(bool) override { return false; }  // Tab is a key like any other
  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    if (hwnd_) PostMessageA(hwnd_, WM_SYSCOMMAND, SC_CLOSE, 0);
  }
  void moveEvent(QMoveEvent*) override { Moved(); }
  void resizeEvent(QResizeEvent*) override { Moved(); }
  // The window system moved or sized the window: our state follows through a message.
  void Moved() {
    if (!hwnd_ || syncing || native_) return;
    WndPtr w = Find(hwnd_);
    if (!w || w->minimized) return;
    const RECT r = ScreenRect(*w);
    const QRect g = geometry();
    if (g.x() != r.left || g.y() != r.top || g.width() != r.right - r.left || g.height() != r.bottom - r.top)
      PostMessageA(hwnd_, ViewGeometryMessage(), 0, MAKELPARAM(static_cast<WORD>(g.width()), static_cast<WORD>(g.height())));
  }
  void changeEvent(QEvent* e) override {
    // The window system activated the window (a click on its frame, the task bar): our
    // activation follows. Without a window system (offscreen) activation is ours alone.
    if (e->type() == QEvent::ActivationChange && hwnd_ && !native_ && isActiveWindow() && GetActiveWindow() != hwnd_ &&
        QGuiApplication::platformName() != QLatin1String("offscreen"))
      PostMessageA(hwnd_, ViewActivatedMessage(), 0, 0);
    QWidget::changeEvent(e);
  }

 private:
  HWND hwnd_;
  bool native_;
};

std::vector<HWND>& Natives() {
  static std::vector<HWND>* n = new std::vector<HWND>;
  return *n;
}

void InstallQueueHandlers();

void MakeApplication() {
  if (QCoreApplication::instance()) return;
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && qEnvironmentVariableIsEmpty("DISPLAY") &&
      qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "offscreen");
  // Windows are placed on monitors by the program: X11 (XWayland on a Wayland desktop).
  if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM") && !qEnvironmentVariableIsEmpty("DISPLAY"))
    qputenv("QT_QPA_PLATFORM", "xcb");
  // One screen pixel per unit.
  qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
  static int argc = 1;
  static char name[] = "koltoxu";
  static char* argv[] = {name, nullptr};
  static QApplication* app = new QApplication(argc, argv);  // lives as long as the process
  (void)app;
  RouteQtMessages();
  InstallQueueHandlers();
}

void InstallQueueHandlers() {
  if (!QCoreApplication::instance() || !IsGuiThread()) return;
  if (g_handlersInstalled.exchange(true)) return;
  const DWORD thread = GetCurrentThreadId();
  KxSetQueueWaitHandler(thread, [](DWORD timeout) {
    BuryViews();
    if (timeout == 0) {
      QCoreApplication::processEvents(QEventLoop::AllEvents);
      return;
    }
    QTimer limit;
    if (timeout != INFINITE) {
      limit.setSingleShot(true);
      limit.start(static_cast<int>(std::min<DWORD>(timeout, 0x7FFFFFFF)));
    }
    QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
  });
  KxSetQueueWakeHandler(thread, [] {
    if (g_wakePending.exchange(true)) return;
    QCoreApplication* app = QCoreApplication::instance();
    if (!app) return;
    QMetaObject::invokeMethod(app, [] { g_wakePending = false; }, Qt::QueuedConnection);
  });
}

struct Installer {
  Installer() {
    KxSetGuiApplicationMaker(&MakeApplication);
    KxWindowHooks h;
    h.destroyWindow = DestroyWindowHook;
    h.findPaint = FindPaintWindow;
    h.inputRemoved = InputRemoved;
    h.cursorPos = CursorPos;
    h.threadEnded = ThreadEnded;
    KxSetWindowHooks(h);
  }
} const installer;

std::set<QWidget*>& Views() {
  static std::set<QWidget*>* v = new std::set<QWidget*>;
  return *v;
}

}  // namespace

bool IsGuiThread() {
  QCoreApplication* app = QCoreApplication::instance();
  return app && QThread::currentThread() == app->thread();
}

void EnsureApplication() {
  MakeApplication();
  InstallQueueHandlers();
}

void CreateView(Wnd& w) {
  if (!IsGuiThread() || !qobject_cast<QApplication*>(QCoreApplication::instance())) return;
  InstallQueueHandlers();
  Qt::WindowFlags flags = Qt::Window | Qt::FramelessWindowHint;
  if (w.noActivate) flags = Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus;
  else if (w.exStyle & WS_EX_TOOLWINDOW) flags = Qt::Tool | Qt::FramelessWindowHint;
  if (w.exStyle & WS_EX_TOPMOST) flags |= Qt::WindowStaysOnTopHint;
  auto* v = new View(w.hwnd, flags);
  v->setWindowTitle(ToQt(w.text));
  w.view = v;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    Views().insert(v);
  }
  SyncViewGeometry(w);
}

void SyncViewGeometry(Wnd& w) {
  if (!w.view || !IsGuiThread()) return;
  auto* v = static_cast<View*>(w.view);
  const RECT r = ScreenRect(w);
  const QRect g(r.left, r.top, std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
  if (v->geometry() == g) return;
  v->syncing = true;
  v->setGeometry(g);
  v->syncing = false;
}

void SyncViewVisibility(Wnd& w) {
  if (!w.view || !IsGuiThread()) return;
  auto* v = static_cast<View*>(w.view);
  const bool show = Visible(w) && !w.minimized;
  v->syncing = true;
  if (show && !v->isVisible()) {
    if (w.owner) {
      WndPtr o = Find(w.owner);
      if (o && o->view && o->view->windowHandle()) {
        v->winId();
        if (v->windowHandle()) v->windowHandle()->setTransientParent(o->view->windowHandle());
      }
    }
    v->show();
    ApplyCursorToViews();
  } else if (!show && v->isVisible()) {
    v->hide();
  }
  v->syncing = false;
}

void SyncNativeViews() {
  if (!IsGuiThread()) return;
  std::vector<HWND> list;
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    list = Natives();
  }
  for (HWND h : list) {
    WndPtr w = Find(h);
    if (!w || !w->native) continue;
    WndPtr root = Find(RootOf(h));
    if (!root) continue;
    auto* v = static_cast<View*>(w->native);
    const POINT c = ClientScreenOrigin(*w), r = ScreenOrigin(*root);
    const QRect g(c.x - r.x, c.y - r.y, std::max<LONG>(1, w->client.right - w->client.left),
                  std::max<LONG>(1, w->client.bottom - w->client.top));
    v->syncing = true;
    if (v->geometry() != g) v->setGeometry(g);
    const bool show = Visible(*w) && w->client.right > w->client.left && w->client.bottom > w->client.top;
    if (show != v->isVisible()) v->setVisible(show);
    v->syncing = false;
  }
}

QWidget* NativeChildView(HWND hwnd) {
  WndPtr w = Find(hwnd);
  if (!w || !(w->style & WS_CHILD) || !IsGuiThread()) return nullptr;
  if (w->native) return w->native;
  WndPtr root = Find(RootOf(hwnd));
  if (!root || !root->view) return nullptr;
  auto* v = new View(hwnd, Qt::Widget, root->view);
  v->setAttribute(Qt::WA_NativeWindow);
  v->setFocusPolicy(Qt::StrongFocus);
  {
    std::lock_guard<std::recursive_mutex> g(Lock());
    w->native = v;
    Natives().push_back(hwnd);
  }
  SyncNativeViews();
  return v;
}

void ReleaseView(Wnd& w) {
  if (w.native) {
    auto* n = static_cast<View*>(w.native);
    w.native = nullptr;
    Natives().erase(std::remove(Natives().begin(), Natives().end(), w.hwnd), Natives().end());
    n->Detach();
    if (IsGuiThread()) n->hide();
    Graveyard().push_back(n);  // before its top-level view, which would delete it
  }
  if (!w.view) return;
  auto* v = static_cast<View*>(w.view);
  w.view = nullptr;
  Views().erase(v);
  v->Detach();
  if (IsGuiThread()) v->hide();
  Graveyard().push_back(v);  // deleted outside of any Qt event handler
}

void RequestViewUpdate(QWidget* view, const QRect& rect) {
  if (!view || rect.isEmpty()) return;
  if (IsGuiThread()) {
    view->update(rect);
    return;
  }
  QPointer<QWidget> p(view);
  QMetaObject::invokeMethod(view, [p, rect] {
    if (p) p->update(rect);
  }, Qt::QueuedConnection);
}

void MoveSystemCursor(POINT pt) {
  if (!IsGuiThread() || QGuiApplication::platformName() == QLatin1String("offscreen")) return;
  QCursor::setPos(pt.x, pt.y);
}

bool HasWindowSystem() {
  return qobject_cast<QGuiApplication*>(QCoreApplication::instance()) &&
         QGuiApplication::platformName() != QLatin1String("offscreen");
}

void RaiseView(Wnd& w, bool activate) {
  if (!w.view || !IsGuiThread() || !w.view->isVisible()) return;
  if (QGuiApplication::platformName() == QLatin1String("offscreen")) return;  // no stacking there
  w.view->raise();
  if (activate) w.view->activateWindow();
  // The windows it owns stay above it, as the desktop keeps owned windows (a modeless
  // dialog over its full-screen frame, a message box over that dialog); bottom first so that
  // their own order stays.
  std::vector<QWidget*> owned;
  for (HWND h : OwnedWindowsBottomFirst(w.hwnd))
    if (WndPtr o = Find(h); o && o->view && o->view->isVisible()) owned.push_back(o->view);
  for (QWidget* view : owned) view->raise();
  // Dialogs of Qt's own over these windows (a message box over the store dialog: not windows
  // of the layer) stay above them too, and a modal one keeps the keyboard.
  std::set<QWidget*> raised(owned.begin(), owned.end());
  raised.insert(w.view);
  QWidget* modal = nullptr;
  for (QWidget* top : QApplication::topLevelWidgets()) {
    if (!top->isVisible() || !top->parentWidget()) continue;
    {
      std::lock_guard<std::recursive_mutex> g(Lock());
      if (Views().count(top)) continue;
    }
    for (QWidget* p = top->parentWidget(); p; p = p->parentWidget()) {
      if (!raised.count(p->window())) continue;
      top->raise();
      if (top->windowModality() != Qt::NonModal) modal = top;
      break;
    }
  }
  // An open modal box of no window of these (a box another thread asked for) stays above too:
  // otherwise it would stand hidden behind, the only window taking input.
  if (!modal)
    if (QWidget* open = QApplication::activeModalWidget(); open && open != w.view && open->isVisible() && open->isWindow()) {
      open->raise();
      return;
    }
  if (modal && activate) modal->activateWindow();
}

QWidget* ViewOf(HWND hwnd) {
  WndPtr w = Find(hwnd);
  return w ? w->view : nullptr;
}

std::vector<QWidget*> AllViews() {
  std::lock_guard<std::recursive_mutex> g(Lock());
  return std::vector<QWidget*>(Views().begin(), Views().end());
}

UINT ViewGeometryMessage() {
  static const UINT m = RegisterWindowMessageA("KxViewGeometryChanged");
  return m;
}

UINT ViewActivatedMessage() {
  static const UINT m = RegisterWindowMessageA("KxViewActivated");
  return m;
}

void RouteQtMessages() {
  static std::once_flag once;
  std::call_once(once, [] {
    qInstallMessageHandler([](QtMsgType type, const QMessageLogContext&, const QString& text) {
      KxLevel level = KxLevel::Info;
      switch (type) {
        case QtWarningMsg: level = KxLevel::Warning; break;
        case QtCriticalMsg:
        case QtFatalMsg: level = KxLevel::Error; break;
        default: return;  // debug and info
      }
      KxDiagnosticFrom(level, "qt", "%s\n", text.toUtf8().constData());
    });
  });
}

}  // namespace kxuser

BOOL KxConnectWindowSystem() {
  kxuser::EnsureApplication();
  return kxuser::IsGuiThread() && qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}
