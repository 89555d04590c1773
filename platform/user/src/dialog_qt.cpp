// Qt dialogs as modal windows of the window layer, and the message box of the window
// layer (the handler of MessageBoxA) over QMessageBox.
#include "dialog_qt.h"

#include "UserInternal.h"
#include "dialog_internal.h"

#include <win32/diagnostics.h>
#include <win32/codepage.h>
#include <win32/messagebox.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QRegularExpression>
#include <QLayout>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QThread>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <string>
#include <cstdlib>
#include <memory>
#include <vector>

namespace kxdlg {

bool EnsureWidgetApplication() {
  // Without a display nor a platform asked for, nobody could answer the dialog.
  if (!QCoreApplication::instance() && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY") &&
      !std::getenv("QT_QPA_PLATFORM"))
    return false;
  kxuser::EnsureApplication();  // also lets GetMessage wait inside Qt's event processing
  return qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr;
}

QWidget* ParentWidgetOf(HWND hwnd) {
  if (!hwnd || !IsWindow(hwnd)) return nullptr;
  HWND root = GetAncestor(hwnd, GA_ROOT);
  return kxuser::ViewOf(root ? root : hwnd);
}

QString ToQt(const std::string& latin9) { return QString::fromStdString(KxLatin9ToUtf8(latin9)); }

std::string FromQt(const QString& text) {
  std::string out;
  for (char32_t cp : text.toUcs4()) {
    int b = KxUnicodeToLatin9(cp);
    out.push_back(b < 0 ? '?' : static_cast<char>(b));
  }
  return out;
}

int RunQtDialog(QDialog* dialog, HWND owner, bool taskModal, const std::function<bool(MSG&)>& preTranslate) {
  HWND root = owner ? GetAncestor(owner, GA_ROOT) : nullptr;
  if (owner && !root) root = owner;
  std::vector<HWND> disabled;
  if (root && IsWindowEnabled(root)) {
    EnableWindow(root, FALSE);
    disabled.push_back(root);
  } else if (!root && taskModal) {
    disabled = kxuser::BeginModalState(nullptr);
  }
  auto done = std::make_shared<bool>(false);
  const DWORD thread = GetCurrentThreadId();
  QObject::connect(dialog, &QDialog::finished, dialog, [done, thread](int) {
    *done = true;
    PostThreadMessageA(thread, WM_NULL, 0, 0);  // the loop looks at its state again
  });
  dialog->setWindowModality(root ? Qt::WindowModal : Qt::ApplicationModal);
  dialog->show();
  dialog->raise();
  dialog->activateWindow();
  kxuser::ModalLoop([done] { return *done; }, preTranslate ? preTranslate : [](MSG&) { return false; }, root,
                    MSGF_DIALOGBOX, nullptr);
  if (!*done) dialog->reject();  // the loop ended on WM_QUIT
  if (root && disabled.size() == 1 && disabled[0] == root) EnableWindow(root, TRUE);
  else kxuser::EndModalState(disabled);
  return dialog->result();
}

}  // namespace kxdlg

namespace {

struct Choice {
  QMessageBox::StandardButton button;
  int id;
};

std::vector<Choice> ButtonsOf(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
      return {{QMessageBox::Abort, IDABORT}, {QMessageBox::Retry, IDRETRY}, {QMessageBox::Ignore, IDIGNORE}};
    case MB_YESNOCANCEL: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
    case MB_YESNO: return {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
    case MB_RETRYCANCEL: return {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
    default: return {{QMessageBox::Ok, IDOK}};
  }
}

// The button Esc and the close box answer: Cancel, or OK alone; none for Yes/No and
// Abort/Retry/Ignore, as Windows does.
int EscapeId(UINT type) {
  switch (type & MB_TYPEMASK) {
    case MB_OK: return IDOK;
    case MB_OKCANCEL: case MB_YESNOCANCEL: case MB_RETRYCANCEL: return IDCANCEL;
    default: return 0;
  }
}

// The text wraps between words only, as the system's boxes do: Qt would also break inside a
// long word at its dots or hyphens (a file name made of a UID broke after "2."). A box with
// a long word gets a label at least as wide as that word, within the screen, so that each
// word (a file name, a path) stays whole on its line; text wider than that label is broken
// here at its spaces (Qt decides to wrap from the label's minimum width, which this width
// hides from it: a sentence naming a path ran off the box's edge unwrapped). Boxes of
// ordinary words are left as Qt lays them out.
void KeepWordsWhole(QMessageBox& box) {
  QLabel* label = box.findChild<QLabel*>("qt_msgbox_label");
  if (!label) return;
  label->ensurePolished();
  const QFontMetrics metrics(label->font());
  int widest = 0, natural = 0;
  for (const QString& line : box.text().split('\n')) {
    natural = std::max(natural, metrics.horizontalAdvance(line));
    for (const QString& word : line.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts))
      widest = std::max(widest, metrics.horizontalAdvance(word));
  }
  constexpr int kLongWord = 200;  // pixels
  if (widest < kLongWord) return;
  // The width at which Qt starts to wrap (half the screen, 500 pixels at most), less the
  // icon and margins beside the label; the room the screen leaves.
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  const int screenWidth = screen ? screen->availableGeometry().width() : 1024;
  const int wrapAt = std::min(screenWidth / 2, 500) - 100;
  const int room = screenWidth - 160;
  // Unwrapped text keeps its own width; wrapped text the wrapping width, widened to the word.
  const int width = std::min(room, std::max(widest, std::min(natural, wrapAt)) + 2);
  if (natural > width) {
    QStringList lines;
    for (const QString& paragraph : box.text().split('\n')) {
      QString line;
      bool first = true;  // the line's first word stays on it, however wide
      for (const QString& word : paragraph.split(' ')) {
        const QString longer = first ? word : line + ' ' + word;
        if (!first && metrics.horizontalAdvance(longer) > width) {
          lines << line;
          line = word;
        } else {
          line = longer;
        }
        first = false;
      }
      lines << line;
    }
    box.setText(lines.join('\n'));
  }
  label->setMinimumWidth(width);
}

// A text taller than the screen leaves (a failure report listing hundreds of files) goes
// into a scroll area of the height the screen leaves beside the title bar, the margins and
// the buttons: the box fits the screen and its buttons stay in reach. Shorter texts keep
// Qt's own layout. Called once the buttons are in place.
void ScrollTallText(QMessageBox& box) {
  QLabel* label = box.findChild<QLabel*>("qt_msgbox_label");
  QLayout* layout = box.layout();
  if (!label || !layout || layout->indexOf(label) < 0) return;
  const QScreen* screen = box.screen() ? box.screen() : QGuiApplication::primaryScreen();
  if (!screen) return;
  const QRect available = screen->availableGeometry();
  label->ensurePolished();
  const QFontMetrics metrics(label->font());
  // The width Qt gives the label: its text's own, or the wrapping width, or wider for a
  // long word (KeepWordsWhole).
  int natural = 0;
  for (const QString& line : box.text().split('\n')) natural = std::max(natural, metrics.horizontalAdvance(line));
  const int wrapAt = std::min(available.width() / 2, 500) - 100;
  const int width = std::max(label->minimumWidth(), std::min(natural, std::max(wrapAt, 100)));
  const int textHeight =
      metrics.boundingRect(QRect(0, 0, width, 1 << 24), Qt::TextWordWrap | Qt::TextExpandTabs, box.text()).height();
  // Room for the title bar and frame (the window manager's; 40 pixels is ample), the
  // layout's margins and spacings, and the row of buttons.
  const QDialogButtonBox* buttons = box.findChild<QDialogButtonBox*>();
  const QMargins margins = layout->contentsMargins();
  const int reserve = 40 + margins.top() + margins.bottom() + 2 * std::max(layout->spacing(), 6) +
                      (buttons ? buttons->sizeHint().height() : 2 * metrics.lineSpacing());
  const int room = available.height() - reserve;
  if (textHeight <= room || room < 4 * metrics.lineSpacing()) return;
  auto* scroll = new QScrollArea(&box);
  scroll->setObjectName("KxMessageBoxScroll");
  scroll->setFrameShape(QFrame::NoFrame);
  scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
  scroll->setWidgetResizable(true);
  delete layout->replaceWidget(label, scroll);
  scroll->setWidget(label);  // the scroll area owns the label from now on
  label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  // The box sizes itself from its layout's minimum: the label's width beside the scroll
  // bar, and the height the screen leaves.
  scroll->setMinimumWidth(std::min(width + scroll->verticalScrollBar()->sizeHint().width() + 4, available.width() - 160));
  scroll->setFixedHeight(room);
}

int ShowMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
  QMessageBox box(kxdlg::ParentWidgetOf(owner));
  box.setObjectName("KxMessageBox");
  box.setWindowTitle(kxdlg::ToQt(caption ? caption : "Error"));
  box.setText(kxdlg::ToQt(text ? text : ""));
  switch (type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
  }
  KeepWordsWhole(box);
  std::vector<Choice> choices = ButtonsOf(type);
  QMessageBox::StandardButtons buttons;
  for (const Choice& c : choices) buttons |= c.button;
  box.setStandardButtons(buttons);
  size_t def = ((type & MB_DEFMASK) >> 8);
  if (def >= choices.size()) def = 0;
  box.setDefaultButton(choices[def].button);
  int escape = EscapeId(type);
  for (const Choice& c : choices)
    if (c.id == escape) box.setEscapeButton(c.button);
  if (escape == 0) box.setWindowFlag(Qt::WindowCloseButtonHint, false);
  ScrollTallText(box);

  kxdlg::RunQtDialog(&box, owner, (type & (MB_TASKMODAL | MB_SYSTEMMODAL)) != 0);
  QAbstractButton* clicked = box.clickedButton();
  for (const Choice& c : choices)
    if (clicked && box.button(c.button) == clicked) return c.id;
  return escape ? escape : choices[def].id;
}

struct BoxRequest {
  std::string text, caption;
  UINT type;
};
constexpr UINT kShowBox = WM_APP + 0x3B0;
std::atomic<HWND> g_boxWindow{nullptr};

LRESULT BoxWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == kShowBox) {
    auto* r = reinterpret_cast<BoxRequest*>(lParam);
    return ShowMessageBox(nullptr, r->text.c_str(), r->caption.c_str(), r->type);
  }
  (void)hwnd;
  (void)wParam;
  return 0;
}

int MessageBoxHandler(HWND owner, LPCSTR text, LPCSTR caption, UINT type, const KxMessageBoxHandler& fallback) {
  if (!kxdlg::EnsureWidgetApplication()) {
    if (fallback) return fallback(owner, text, caption, type);
    // As without a handler: printed, answered with the default button.
    KxDiagnostic("%s: %s\n", caption ? caption : "Error", text ? text : "");
    std::vector<Choice> choices = ButtonsOf(type);
    size_t def = (type & MB_DEFMASK) >> 8;
    return choices[def < choices.size() ? def : 0].id;
  }
  QApplication* app = qobject_cast<QApplication*>(QCoreApplication::instance());
  if (QThread::currentThread() != app->thread()) {
    // Another thread's box is shown by the user-interface thread while this one waits: a
    // message sent to a window of that thread, as Windows serves it.
    BoxRequest request{text ? text : "", caption ? caption : "Error", static_cast<UINT>(type | MB_TASKMODAL)};
    HWND window = g_boxWindow.load();
    if (window && GetWindowThreadProcessId(window, nullptr) != GetCurrentThreadId())
      return static_cast<int>(SendMessageA(window, kShowBox, 0, reinterpret_cast<LPARAM>(&request)));
    int answer = IDOK;
    QMetaObject::invokeMethod(
        app, [&] { answer = ShowMessageBox(nullptr, request.text.c_str(), request.caption.c_str(), request.type); },
        Qt::BlockingQueuedConnection);
    return answer;
  }
  return ShowMessageBox(owner, text, caption, type);
}

// Installed when the library is loaded; the printing handler stays the fallback where no
// widget application can be made. The loading thread (the program's main thread, which
// runs the user interface) gets the window that shows other threads' boxes.
struct Install {
  Install() {
    g_boxWindow = KxCreateWindowHandle(BoxWindowProc);
    auto previous = std::make_shared<KxMessageBoxHandler>();
    *previous = KxSetMessageBoxHandler([previous](HWND o, LPCSTR t, LPCSTR c, UINT ty) {
      return MessageBoxHandler(o, t, c, ty, *previous);
    });
  }
} const g_install;

}  // namespace
