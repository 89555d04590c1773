// Qt's own dialogs run as modal windows of the window layer: the owner is disabled and
// the thread's queue keeps being served until the dialog is done.
#pragma once

#include <user/window.h>

#include <functional>
#include <string>

class QDialog;
class QString;
class QWidget;

namespace kxdlg {

// True when the process can show Qt widgets (a widget application exists or was made).
bool EnsureWidgetApplication();
// The Qt widget that shows the top-level window of hwnd (null when none).
QWidget* ParentWidgetOf(HWND hwnd);
// Shows the dialog, disables the owner's top-level window (every top-level window of the
// thread when taskModal and there is no owner), serves the queue until the dialog has
// finished, and enables what it disabled. Answers the dialog's result code.
// preTranslate, when given, sees each message first (true: handled), as IsDialogMessage
// does for a dialog of ours shown with the Qt one.
int RunQtDialog(QDialog* dialog, HWND owner, bool taskModal = false,
                const std::function<bool(MSG&)>& preTranslate = nullptr);
// ISO-8859-15 text to Qt and back ('?' for characters the code page lacks).
QString ToQt(const std::string& latin9);
std::string FromQt(const QString& text);

}  // namespace kxdlg
