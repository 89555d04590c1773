// Common dialogs over Qt's: file open/save with filters and an options area made from a
// dialog template (its hook procedure gets WM_INITDIALOG and the CDN_* notifications),
// colour and font.
#include "UserInternal.h"
#include "dialog_internal.h"
#include "dialog_qt.h"

#include <user/commdlg.h>

#include <win32/codepage.h>
#include <win32/errors.h>
#include <win32/shellfolders.h>

#include <QCheckBox>
#include <QComboBox>
#include <QIcon>
#include <QLayout>
#include <QPixmap>
#include <QTimer>
#include <QColorDialog>
#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QFontDialog>
#include <QGridLayout>
#include <QWindow>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

namespace {

// Error of this thread's last common dialog. The dialog functions set it to 0 on entry, so a FALSE
// answer with an error still at 0 means that the user cancelled.
thread_local DWORD t_error = 0;

BOOL Fail(DWORD error) {
  t_error = error;
  return FALSE;
}

// One entry of the type list. Empty patterns are shown to Qt as "*" by RunFileDialog.
struct Filter {
  std::string description;
  QStringList patterns;
};

// "description\0pattern;pattern\0...\0\0"
std::vector<Filter> ParseFilters(LPCSTR text) {
  std::vector<Filter> out;
  if (!text) return out;
  // Each turn takes a description and its patterns and leaves p on the next description; an empty
  // one ends the list. With "Text\0*.txt;*.log\0\0", p moves 5 bytes past "Text", then 12 past the
  // patterns, and stops at the last NUL.
  for (const char* p = text; *p;) {
    Filter f;
    f.description = p;
    p += f.description.size() + 1;
    std::string pats = p;
    p += pats.size() + 1;
    for (const QString& s : kxdlg::ToQt(pats).split(';', Qt::SkipEmptyParts)) f.patterns << s.trimmed();
    out.push_back(std::move(f));
    if (pats.empty() && !*p) break;
  }
  return out;
}

// The text has one byte per character here, so backslashes can be replaced byte by byte before the
// conversion to Qt.
QString PosixPath(const std::string& latin9) {
  std::string s = latin9;
  for (char& c : s)
    if (c == '\\') c = '/';
  return kxdlg::ToQt(s);
}

// The file dialog, which asks the options area before it accepts a name.
class KxFileDialog : public QFileDialog {
 public:
  KxFileDialog(QWidget* parent, const QString& caption) : QFileDialog(parent, caption) {}
  // Runs on each attempt to accept. Qt's own accept comes after it and may still keep the dialog
  // open, for instance after the overwrite question, so it can run several times for one dialog.
  std::function<bool()> beforeAccept;  // false keeps the dialog open

  void accept() override {
    if (beforeAccept && !beforeAccept()) return;
    QFileDialog::accept();
  }
};

// The options area: a modeless dialog of our own from the caller's template, placed under
// the file dialog; a hidden host window stands for the file dialog as its parent and
// answers the CDM_* messages.
struct OptionsArea {
  // The structure is a local variable of RunFileDialog, and Areas() holds only a pointer to it.
  // The host is created only together with the options dialog.
  HWND host = nullptr;
  HWND dialog = nullptr;
  LPOFNHOOKPROC hook = nullptr;
};

// Finds the area of a dialog window for OptionsProc. The map is allocated once and not freed, so
// no destructor takes it away while the process ends.
std::map<HWND, OptionsArea*>& Areas() {
  static auto* m = new std::map<HWND, OptionsArea*>;
  return *m;
}
// Set only around the creation of the options dialog: its first messages arrive before
// CreateDialogIndirectParamA has returned the handle, and OptionsProc links the window to the area
// through this pointer.
thread_local OptionsArea* t_creating = nullptr;
// The innermost file dialog of this thread, for OptionsProc and HostProc. RunFileDialog saves the
// outer value and puts it back, so a hook may open a second file dialog.
thread_local KxFileDialog* t_fileDialog = nullptr;

// Dialog procedure of the options area: it finds the area by window, or adopts the one being
// created, and lets the caller's hook answer first.
INT_PTR OptionsProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  auto it = Areas().find(hwnd);
  OptionsArea* area = it != Areas().end() ? it->second : nullptr;
  if (!area && t_creating) {
    area = t_creating;
    Areas()[hwnd] = area;
  }
  if (!area) return FALSE;
  INT_PTR handled = area->hook ? static_cast<INT_PTR>(area->hook(hwnd, msg, wParam, lParam)) : FALSE;
  // Enter and Esc in the options area are the file dialog's, as in one dialog.
  if (!handled && msg == WM_COMMAND && t_fileDialog && !GetDlgItem(hwnd, LOWORD(wParam))) {
    if (LOWORD(wParam) == IDOK) QMetaObject::invokeMethod(t_fileDialog, "accept", Qt::QueuedConnection);
    if (LOWORD(wParam) == IDCANCEL) QMetaObject::invokeMethod(t_fileDialog, "reject", Qt::QueuedConnection);
  }
  return handled;
}

// Answers the CDM_* questions from the live state of the Qt dialog: the bare name, the full path
// of the first selected file, or the current folder.
LRESULT HostProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg >= CDM_GETSPEC && msg <= CDM_GETFOLDERPATH && t_fileDialog) {
    QStringList sel = t_fileDialog->selectedFiles();
    QString path = sel.isEmpty() ? QString() : sel.front();
    std::string text = msg == CDM_GETFOLDERPATH ? kxdlg::FromQt(t_fileDialog->directory().absolutePath())
                       : msg == CDM_GETSPEC    ? kxdlg::FromQt(QFileInfo(path).fileName())
                                               : kxdlg::FromQt(path);
    auto* buffer = reinterpret_cast<char*>(lParam);
    int size = static_cast<int>(wParam);
    if (buffer && size > 0) {
      // strncpy writes no NUL when it cuts the text, so the last byte is set by hand. A size of 4
      // turns "a.txt" into "a.t".
      std::strncpy(buffer, text.c_str(), static_cast<size_t>(size - 1));
      buffer[size - 1] = '\0';
    }
    // The size needed, with its NUL, is returned even when the buffer is null or too small, so a
    // caller can ask for it first: "a.txt" gives 6.
    return static_cast<LRESULT>(text.size() + 1);
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

// The class is registered on the first call only, by the initialiser of the static variable.
const char* HostClass() {
  static bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = HostProc;
    wc.lpszClassName = "KxFileDialogHost";
    return RegisterClassExA(&wc) != 0;
  }();
  (void)registered;
  return "KxFileDialogHost";
}

// A copy of the caller's template made into a visible popup without caption.
std::vector<BYTE> PopupTemplate(LPCDLGTEMPLATEA tmpl) {
  // An empty result tells RunFileDialog that the template could not be measured; it then fails
  // with CDERR_LOADRESFAILURE.
  size_t size = KxDialogTemplateSize(tmpl);
  if (!size) return {};
  std::vector<BYTE> copy(reinterpret_cast<const BYTE*>(tmpl), reinterpret_cast<const BYTE*>(tmpl) + size);
  kxdlg::DialogDesc d;
  kxdlg::ParseTemplate(tmpl, size, d);
  // An extended template has version, signature, help id and extended style (2 + 2 + 4 + 4 bytes)
  // ahead of its style; a plain one begins with the style.
  size_t at = d.extended ? 12 : 0;
  DWORD style = d.style;
  // The area must look like a part of the file dialog, so whatever would make it a child or give
  // it a frame of its own goes. WS_VISIBLE matters later as well: RunFileDialog keeps a row only
  // for a visible area.
  style &= ~(WS_CHILD | DS_CONTROL | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | DS_MODALFRAME);
  style |= WS_POPUP | WS_VISIBLE;
  std::memcpy(copy.data() + at, &style, 4);
  return copy;
}

// An empty template: the hook alone, without options, still gets its messages.
std::vector<BYTE> EmptyTemplate() {
  // The style lacks WS_VISIBLE, so the window stays hidden and gets no row in the file dialog,
  // while Notify can still reach the hook through it.
  DLGTEMPLATE t{};
  t.style = WS_POPUP;
  std::vector<BYTE> out(reinterpret_cast<BYTE*>(&t), reinterpret_cast<BYTE*>(&t) + sizeof t);
  out.resize(out.size() + 6, 0);  // no menu, no class, no title
  return out;
}

// Sends one CDN_* notification to the options dialog and returns its answer, or 0 when there is no
// such window. SendMessageA waits for the answer, so the structure can live on the stack.
LRESULT Notify(const OptionsArea& area, UINT code, LPOPENFILENAMEA ofn, LPSTR file) {
  if (!area.dialog || !IsWindow(area.dialog)) return 0;
  OFNOTIFYA n{};
  // The sender is the host, so a hook that sends CDM_* messages back to hwndFrom reaches HostProc.
  n.hdr.hwndFrom = area.host;
  n.hdr.idFrom = 0;
  n.hdr.code = code;
  n.lpOFN = ofn;
  n.pszFile = file;
  return SendMessageA(area.dialog, WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&n));
}

// Writes the chosen names into the structure; false when they do not fit or the code page
// cannot hold them.
bool StoreResult(LPOPENFILENAMEA ofn, const QStringList& files, bool multi, DWORD& error) {
  if (files.isEmpty()) {
    error = FNERR_INVALIDFILENAME;
    return false;
  }
  std::vector<std::string> names;
  // The names are converted before anything is written, so a name that cannot be converted leaves
  // the caller's structure untouched.
  for (const QString& f : files) {
    std::string s;
    if (!KxUtf8ToLatin9(f.toStdString(), s)) {
      error = FNERR_INVALIDFILENAME;  // the system's code page cannot hold this name
      return false;
    }
    names.push_back(s);
  }
  std::string block;
  std::string first = names.front();
  size_t slash = first.rfind('/');
  if (multi && names.size() > 1) {
    // The folder, then each name, each ended by a NUL, and a final NUL.
    block = first.substr(0, slash == std::string::npos ? 0 : slash);
    block.push_back('\0');
    for (const std::string& n : names) {
      size_t s = n.rfind('/');
      block += n.substr(s == std::string::npos ? 0 : s + 1);
      block.push_back('\0');
    }
  } else {
    block = first;
    block.push_back('\0');
  }
  // A multiple selection dialog ends its list with a second NUL even for a single name, so the
  // caller can read both cases with the same loop.
  if (multi) block.push_back('\0');
  if (block.size() > ofn->nMaxFile) {
    error = FNERR_BUFFERTOOSMALL;
    if (ofn->nMaxFile >= 2) {  // the size needed, as Windows reports it
      // Low byte first: a needed size of 300 is stored as 0x2C, 0x01. This replaces the name that
      // was in the buffer.
      ofn->lpstrFile[0] = static_cast<char>(block.size() & 0xFF);
      ofn->lpstrFile[1] = static_cast<char>((block.size() >> 8) & 0xFF);
    }
    return false;
  }
  std::memcpy(ofn->lpstrFile, block.data(), block.size());
  size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
  // In the list form the NUL after the folder stands where the slash was, so the first name begins
  // at slash + 1 there too: offset 3 for "/d" and "a.txt".
  ofn->nFileOffset = static_cast<WORD>(multi && names.size() > 1 ? slash + 1 : nameAt);
  // For /d/a.txt the name starts at 3 and the dot is at 4, so the extension is at 5. The offset is
  // 0 for several names, for a dot in a folder name and for a name that only begins with a dot,
  // such as ".profile".
  size_t dot = first.rfind('.');
  ofn->nFileExtension = static_cast<WORD>(dot != std::string::npos && dot > nameAt && !(multi && names.size() > 1)
                                              ? dot + 1
                                              : 0);
  if (ofn->lpstrFileTitle && ofn->nMaxFileTitle > 0) {
    std::string title = first.substr(nameAt);
    std::strncpy(ofn->lpstrFileTitle, title.c_str(), ofn->nMaxFileTitle - 1);
    ofn->lpstrFileTitle[ofn->nMaxFileTitle - 1] = '\0';
  }
  // The dialog offers no read-only box, so the flag is answered as not chosen.
  ofn->Flags &= ~static_cast<DWORD>(OFN_READONLY);
  return true;
}

// Runs both file dialogs: checks the structure, prepares the template, fills the Qt dialog, joins
// the options area to it, runs it and stores the answer. The set-up order matters, as notes on the
// steps below tell.
BOOL RunFileDialog(LPOPENFILENAMEA ofn, bool save) {
  t_error = 0;
  // A shorter structure that ends before pvReserved is accepted too, so the fields from there on
  // must not be read.
  if (!ofn || ofn->lStructSize < offsetof(OPENFILENAMEA, pvReserved)) return Fail(CDERR_STRUCTSIZE);
  if (!ofn->lpstrFile || ofn->nMaxFile == 0) return Fail(CDERR_INITIALIZATION);
  if (!kxdlg::EnsureWidgetApplication()) return Fail(CDERR_DIALOGFAILURE);

  // The options area's template, when one is asked for.
  LPCDLGTEMPLATEA tmpl = nullptr;
  std::vector<BYTE> tmplCopy;
  if (ofn->Flags & OFN_ENABLETEMPLATEHANDLE) {
    // With this flag hInstance is not a module but the template's own memory.
    tmpl = reinterpret_cast<LPCDLGTEMPLATEA>(ofn->hInstance);
    if (!tmpl) return Fail(CDERR_NOHINSTANCE);
  } else if (ofn->Flags & OFN_ENABLETEMPLATE) {
    if (!ofn->lpTemplateName) return Fail(CDERR_NOTEMPLATE);
    HRSRC r = FindResourceA(ofn->hInstance, ofn->lpTemplateName, RT_DIALOG);
    if (!r) return Fail(CDERR_FINDRESFAILURE);
    tmpl = static_cast<LPCDLGTEMPLATEA>(LockResource(LoadResource(ofn->hInstance, r)));
    if (!tmpl) return Fail(CDERR_LOADRESFAILURE);
  }
  if (tmpl) tmplCopy = PopupTemplate(tmpl);
  else if ((ofn->Flags & OFN_ENABLEHOOK) && ofn->lpfnHook) tmplCopy = EmptyTemplate();
  if (tmpl && tmplCopy.empty()) return Fail(CDERR_LOADRESFAILURE);

  KxFileDialog dlg(kxdlg::ParentWidgetOf(ofn->hwndOwner),
                   ofn->lpstrTitle ? kxdlg::ToQt(ofn->lpstrTitle) : QString(save ? "Save As" : "Open"));
  dlg.setObjectName("KxFileDialog");
  // The code below adds a row to the dialog's layout and looks up its type box, which needs Qt's
  // own widgets and not the platform's dialog.
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setOption(QFileDialog::HideNameFilterDetails, true);
  dlg.setAcceptMode(save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
  const bool multi = !save && (ofn->Flags & OFN_ALLOWMULTISELECT);
  // Opening asks for an existing file even without OFN_FILEMUSTEXIST; only OFN_CREATEPROMPT
  // without that flag lets a new name through.
  dlg.setFileMode(save ? QFileDialog::AnyFile
                  : multi ? QFileDialog::ExistingFiles
                  : (ofn->Flags & OFN_FILEMUSTEXIST) || !(ofn->Flags & OFN_CREATEPROMPT) ? QFileDialog::ExistingFile
                                                                                          : QFileDialog::AnyFile);
  if (!(ofn->Flags & OFN_OVERWRITEPROMPT)) dlg.setOption(QFileDialog::DontConfirmOverwrite, true);
  if (ofn->Flags & OFN_FORCESHOWHIDDEN) dlg.setFilter(dlg.filter() | QDir::Hidden);

  std::vector<Filter> filters = ParseFilters(ofn->lpstrFilter);
  QStringList qtFilters;
  for (const Filter& f : filters)
    qtFilters << kxdlg::ToQt(f.description) + " (" + (f.patterns.isEmpty() ? QString("*") : f.patterns.join(' ')) + ")";
  if (!qtFilters.isEmpty()) {
    dlg.setNameFilters(qtFilters);
    // The index counts from 1; 0 and values past the end select the first type. It is written back
    // before the signals are connected, so the initial choice sends no CDN_TYPECHANGE.
    DWORD index = ofn->nFilterIndex ? ofn->nFilterIndex : 1;
    if (index > static_cast<DWORD>(qtFilters.size())) index = 1;
    dlg.selectNameFilter(qtFilters[static_cast<int>(index - 1)]);
    ofn->nFilterIndex = index;
  }
  if (ofn->lpstrDefExt && *ofn->lpstrDefExt) dlg.setDefaultSuffix(kxdlg::ToQt(ofn->lpstrDefExt));
  // The buffer is caller's memory and may lack a NUL, so the length is bounded by nMaxFile.
  std::string proposed(ofn->lpstrFile, strnlen(ofn->lpstrFile, ofn->nMaxFile));
  QString initialDir = ofn->lpstrInitialDir && *ofn->lpstrInitialDir ? PosixPath(ofn->lpstrInitialDir) : QString();
  QString proposedPath = PosixPath(proposed);
  if (proposedPath.contains('/')) {
    QFileInfo fi(proposedPath);
    // A folder given in lpstrInitialDir wins over the one in the proposed name. For "/d/a.txt"
    // alone, the dialog opens in /d with a.txt filled in.
    if (initialDir.isEmpty()) initialDir = fi.absolutePath();
    proposedPath = fi.fileName();
  }
  if (!initialDir.isEmpty()) dlg.setDirectory(initialDir);
  if (!proposedPath.isEmpty()) dlg.selectFile(proposedPath);

  // The options area and its host.
  OptionsArea area;
  area.hook = (ofn->Flags & OFN_ENABLEHOOK) ? ofn->lpfnHook : nullptr;
  KxFileDialog* outerDialog = t_fileDialog;
  t_fileDialog = &dlg;
  if (!tmplCopy.empty()) {
    // The host has no size and is not shown; it exists for its handle and its window procedure.
    area.host = CreateWindowExA(0, HostClass(), "", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr, nullptr, nullptr);
    t_creating = &area;
    // The structure goes along as the creation parameter, so the hook finds it in the lParam of
    // WM_INITDIALOG.
    area.dialog = CreateDialogIndirectParamA(ofn->hInstance, reinterpret_cast<LPCDLGTEMPLATEA>(tmplCopy.data()),
                                             area.host, OptionsProc, reinterpret_cast<LPARAM>(ofn));
    t_creating = nullptr;
    if (!area.dialog) {
      DestroyWindow(area.host);
      t_fileDialog = outerDialog;
      return Fail(CDERR_DIALOGFAILURE);
    }
    Areas()[area.dialog] = &area;
  }
  // The options area sits inside the file dialog, under its controls, as the system's dialog
  // lays out a template: the dialog keeps an empty row of the area's size at its bottom and
  // the area's window is kept over that row, above the dialog. (Placed under the dialog's
  // frame instead, it covered whatever lay below the dialog.)
  struct Follower : QObject {
    HWND options = nullptr;
    QFileDialog* dialog = nullptr;
    QWidget* room = nullptr;  // the dialog's row kept for the area
    std::function<void()> firstShown;
    // Moves the area over its row and changes only its position. It does nothing without a row or
    // once the hook has destroyed the window.
    void Place() {
      if (!options || !IsWindow(options) || !room) return;
      const QPoint at = room->mapToGlobal(QPoint(0, 0));
      SetWindowPos(options, nullptr, at.x(), at.y(), 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
      if (QWidget* view = kxuser::ViewOf(options)) {
        // Kept above the dialog by the window manager too.
        if (view->windowHandle() && dialog->windowHandle() && view->windowHandle()->transientParent() != dialog->windowHandle())
          view->windowHandle()->setTransientParent(dialog->windowHandle());
        view->raise();
      }
    }
    // Watches both the dialog and the row, and returns false so that the events still reach them.
    bool eventFilter(QObject*, QEvent* e) override {
      if (e->type() == QEvent::Move || e->type() == QEvent::Resize || e->type() == QEvent::Show ||
          e->type() == QEvent::WindowActivate)
        Place();
      // The dialog is raised after it is shown: the area goes above it again then.
      if (e->type() == QEvent::Show) QTimer::singleShot(0, dialog, [this] { Place(); });
      if (e->type() == QEvent::Show && firstShown) {
        // The callback is taken out before it is called, so another Show event, even one caused by
        // the hook while it runs, cannot call it again.
        auto once = std::move(firstShown);
        firstShown = nullptr;
        once();
      }
      return false;
    }
  } follower;
  // A hidden area, such as the one from EmptyTemplate, gets no row and is not moved, but it is
  // still notified through area.dialog.
  follower.options = area.dialog && (GetWindowLongA(area.dialog, GWL_STYLE) & WS_VISIBLE) ? area.dialog : nullptr;
  follower.dialog = &dlg;
  if (follower.options) {
    RECT r{};
    GetWindowRect(follower.options, &r);
    auto* room = new QWidget(&dlg);
    room->setObjectName("KxFileDialogOptionsRoom");
    room->setFixedSize(std::max<LONG>(1, r.right - r.left), std::max<LONG>(1, r.bottom - r.top));
    // In a grid the row goes below the existing ones and spans the columns; with another kind of
    // layout the widget is simply appended.
    if (auto* grid = qobject_cast<QGridLayout*>(dlg.layout()))
      grid->addWidget(room, grid->rowCount(), 0, 1, grid->columnCount(), Qt::AlignLeft | Qt::AlignTop);
    else if (dlg.layout())
      dlg.layout()->addWidget(room);
    follower.room = room;
    room->installEventFilter(&follower);  // the row moves inside the dialog when it is resized
  }
  dlg.installEventFilter(&follower);

  char fileBuffer[MAX_PATH * 4] = {};
  // The type in use: Qt's file-type box (by keyboard or mouse) or a filter chosen by code.
  auto typeChanged = [&](int i) {
    // One change can arrive through both signals connected below. The first stores the new index,
    // and the second finds it equal and stops, so the hook hears of it once. An unknown filter
    // gives -1 and is dropped.
    if (i < 0 || i >= qtFilters.size() || static_cast<DWORD>(i + 1) == ofn->nFilterIndex) return;
    ofn->nFilterIndex = static_cast<DWORD>(i + 1);
    Notify(area, CDN_TYPECHANGE, ofn, nullptr);
  };
  QObject::connect(&dlg, &QFileDialog::filterSelected, &dlg,
                   [&, typeChanged](const QString& f) { typeChanged(static_cast<int>(qtFilters.indexOf(f))); });
  // The box is found by the object name Qt gives it; if there is none, filterSelected alone
  // reports the change.
  if (auto* types = dlg.findChild<QComboBox*>("fileTypeCombo"))
    QObject::connect(types, qOverload<int>(&QComboBox::currentIndexChanged), &dlg, typeChanged);
  QObject::connect(&dlg, &QFileDialog::currentChanged, &dlg, [&](const QString&) {
    Notify(area, CDN_SELCHANGE, ofn, nullptr);
  });
  QObject::connect(&dlg, &QFileDialog::directoryEntered, &dlg, [&](const QString&) {
    Notify(area, CDN_FOLDERCHANGE, ofn, nullptr);
  });
  DWORD storeError = 0;
  // Fills the structure before asking the hook, since a hook reads the name from there during
  // CDN_FILEOK.
  dlg.beforeAccept = [&]() -> bool {
    // Qt completes the name (default suffix, overwrite question) in its own accept; the
    // structure holds the name as it will be answered when the hook is asked.
    QStringList files = dlg.selectedFiles();
    if (!files.isEmpty() && !dlg.defaultSuffix().isEmpty() && QFileInfo(files.front()).suffix().isEmpty())
      files.front() += "." + dlg.defaultSuffix();
    // Returning true lets the dialog close; StoreResult then fails once more after it, and that
    // second error is the one the caller gets.
    if (!StoreResult(ofn, files, multi, storeError)) return true;  // reported after the dialog
    std::strncpy(fileBuffer, ofn->lpstrFile, sizeof fileBuffer - 1);
    if (Notify(area, CDN_FILEOK, ofn, fileBuffer)) return false;  // the hook refused the name
    return true;
  };
  QObject::connect(&dlg, &QDialog::finished, &dlg, [&](int) {}, Qt::DirectConnection);

  // CDN_INITDONE once the dialog is up.
  follower.firstShown = [&] { Notify(area, CDN_INITDONE, ofn, nullptr); };
  // The keyboard interface of the options area (Tab, arrows, mnemonics, Enter, Esc).
  HWND optionsDialog = area.dialog;
  int result = kxdlg::RunQtDialog(&dlg, ofn->hwndOwner, false, [optionsDialog](MSG& m) {
    // The window is checked for each message, as the hook may destroy it while the dialog is open.
    return optionsDialog && IsWindow(optionsDialog) && IsDialogMessageA(optionsDialog, &m);
  });
  // The filters go first, so nothing tries to place the area while its windows are being taken
  // down.
  dlg.removeEventFilter(&follower);
  if (follower.room) follower.room->removeEventFilter(&follower);

  BOOL answer = FALSE;
  if (result == QDialog::Accepted) {
    QStringList files = dlg.selectedFiles();
    DWORD error = 0;
    // The result is stored again from the final selection, which replaces what was written before
    // CDN_FILEOK. If it does not fit, the function returns FALSE with the error, although the user
    // accepted.
    if (StoreResult(ofn, files, multi, error)) answer = TRUE;
    else t_error = error;
  }
  if (area.dialog) {
    // The entry points to a local variable, so it has to be gone before this function returns.
    Areas().erase(area.dialog);
    if (IsWindow(area.dialog)) DestroyWindow(area.dialog);
  }
  if (area.host) DestroyWindow(area.host);
  t_fileDialog = outerDialog;
  (void)storeError;
  return answer;
}

// A COLORREF keeps red in its lowest byte, so the parts are passed one by one; the top byte is
// ignored, and FromQColor leaves it 0.
QColor ToQColor(COLORREF c) { return QColor(GetRValue(c), GetGValue(c), GetBValue(c)); }
COLORREF FromQColor(const QColor& c) {
  return RGB(static_cast<BYTE>(c.red()), static_cast<BYTE>(c.green()), static_cast<BYTE>(c.blue()));
}

}  // namespace

ITEMIDLIST* SHBrowseForFolderA(LPBROWSEINFOA info) {
  t_error = 0;
  if (!info || !kxdlg::EnsureWidgetApplication()) return nullptr;
  KxFileDialog dlg(kxdlg::ParentWidgetOf(info->hwndOwner),
                   info->lpszTitle ? kxdlg::ToQt(info->lpszTitle) : QString("Browse For Folder"));
  dlg.setObjectName("KxFolderDialog");
  dlg.setOption(QFileDialog::DontUseNativeDialog, true);
  dlg.setFileMode(QFileDialog::Directory);
  dlg.setOption(QFileDialog::ShowDirsOnly, true);
  char start[MAX_PATH] = {};
  // pidlRoot only sets the folder shown first; it does not limit where the user can go.
  if (info->pidlRoot && SHGetPathFromIDListA(info->pidlRoot, start)) dlg.setDirectory(PosixPath(start));
  if (kxdlg::RunQtDialog(&dlg, info->hwndOwner) != QDialog::Accepted || dlg.selectedFiles().isEmpty()) return nullptr;
  // A folder whose name the code page cannot hold cannot be answered.
  std::string path;
  // The limit counts the NUL, so the longest path that is answered has MAX_PATH - 1 bytes.
  if (!KxUtf8ToLatin9(QDir::cleanPath(dlg.selectedFiles().front()).toStdString(), path) || path.size() >= MAX_PATH)
    return nullptr;
  if (info->pszDisplayName) {
    const size_t slash = path.find_last_of('/');
    // "/home/x" gives "x". The root is "/" alone and is kept whole, as nothing would remain after
    // its slash.
    const std::string name = slash == std::string::npos || path.size() == 1 ? path : path.substr(slash + 1);
    // The caller's buffer must hold MAX_PATH bytes; no size comes with it.
    std::snprintf(info->pszDisplayName, MAX_PATH, "%s", name.c_str());
  }
  return ILCreateFromPathA(path.c_str());
}

BOOL GetOpenFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, false); }

BOOL GetSaveFileNameA(LPOPENFILENAMEA ofn) { return RunFileDialog(ofn, true); }

DWORD CommDlgExtendedError() { return t_error; }

// The error of the calling thread's common dialog, set by the print dialogs too.
DWORD KxSetCommDlgError(DWORD error) {
  t_error = error;
  return error;
}

BOOL ChooseColorA(LPCHOOSECOLORA cc) {
  t_error = 0;
  if (!cc || cc->lStructSize < sizeof(CHOOSECOLORA)) return Fail(CDERR_STRUCTSIZE);
  if (!kxdlg::EnsureWidgetApplication()) return Fail(CDERR_DIALOGFAILURE);
  QColorDialog dlg(kxdlg::ParentWidgetOf(cc->hwndOwner));
  dlg.setObjectName("KxColorDialog");
  dlg.setOption(QColorDialog::DontUseNativeDialog, true);
  // Qt keeps the custom colours for the whole process, not per dialog, so the caller's sixteen are
  // loaded each time.
  if (cc->lpCustColors)
    for (int i = 0; i < 16; ++i) QColorDialog::setCustomColor(i, ToQColor(cc->lpCustColors[i]));
  dlg.setCurrentColor((cc->Flags & CC_RGBINIT) ? ToQColor(cc->rgbResult) : QColor(Qt::black));
  // Cancelling leaves the structure as it was, including custom colours changed in the dialog.
  if (kxdlg::RunQtDialog(&dlg, cc->hwndOwner) != QDialog::Accepted) return FALSE;
  cc->rgbResult = FromQColor(dlg.selectedColor());
  if (cc->lpCustColors)
    for (int i = 0; i < 16; ++i) cc->lpCustColors[i] = FromQColor(QColorDialog::customColor(i));
  return TRUE;
}

BOOL ChooseFontA(LPCHOOSEFONTA cf) {
  t_error = 0;
  if (!cf || cf->lStructSize < sizeof(CHOOSEFONTA)) return Fail(CDERR_STRUCTSIZE);
  // The LOGFONTA is both the optional starting font and the place for the answer, so it is needed
  // even without CF_INITTOLOGFONTSTRUCT.
  if (!cf->lpLogFont) return Fail(CDERR_INITIALIZATION);
  if (!kxdlg::EnsureWidgetApplication()) return Fail(CDERR_DIALOGFAILURE);
  QFontDialog dlg(kxdlg::ParentWidgetOf(cf->hwndOwner));
  dlg.setObjectName("KxFontDialog");
  dlg.setOption(QFontDialog::DontUseNativeDialog, true);
  // setOptions replaces the whole set, so the non-native option has to be in it again.
  QFontDialog::FontDialogOptions options = QFontDialog::DontUseNativeDialog;
  if (cf->Flags & CF_FIXEDPITCHONLY) options |= QFontDialog::MonospacedFonts;
  if (cf->Flags & CF_SCALABLEONLY) options |= QFontDialog::ScalableFonts;
  dlg.setOptions(options);
  if (cf->Flags & CF_INITTOLOGFONTSTRUCT) {
    const LOGFONTA& lf = *cf->lpLogFont;
    QFont f(QString::fromStdString(KxInstalledFaceName(lf.lfFaceName)));
    // A negative height means character height and a positive one cell height; both are used here
    // as the pixel size.
    if (lf.lfHeight != 0) f.setPixelSize(std::abs(lf.lfHeight));
    // Weights are reduced to two: 600 and above count as bold. The answer is only 400 or 700, so
    // 500 comes back as 400 and 900 as 700.
    f.setBold(lf.lfWeight >= 600);
    f.setItalic(lf.lfItalic != 0);
    f.setUnderline(lf.lfUnderline != 0);
    f.setStrikeOut(lf.lfStrikeOut != 0);
    dlg.setCurrentFont(f);
  }
  // With CF_EFFECTS the colour is chosen among the sixteen of the font dialog, in the
  // effects box (the caller's own colour is kept as a seventeenth when it is none of them).
  QComboBox* colours = nullptr;
  if (cf->Flags & CF_EFFECTS) {
    static const struct {
      const char* name;
      COLORREF value;
    } kColours[] = {{"Black", RGB(0, 0, 0)},         {"Maroon", RGB(128, 0, 0)},   {"Green", RGB(0, 128, 0)},
                    {"Olive", RGB(128, 128, 0)},     {"Navy", RGB(0, 0, 128)},     {"Purple", RGB(128, 0, 128)},
                    {"Teal", RGB(0, 128, 128)},      {"Grey", RGB(128, 128, 128)}, {"Silver", RGB(192, 192, 192)},
                    {"Red", RGB(255, 0, 0)},         {"Lime", RGB(0, 255, 0)},     {"Yellow", RGB(255, 255, 0)},
                    {"Blue", RGB(0, 0, 255)},        {"Fuchsia", RGB(255, 0, 255)}, {"Aqua", RGB(0, 255, 255)},
                    {"White", RGB(255, 255, 255)}};
    colours = new QComboBox;
    colours->setObjectName("KxFontColour");
    int current = -1;
    for (const auto& c : kColours) {
      QPixmap swatch(16, 12);
      swatch.fill(ToQColor(c.value));
      // The colour travels as the item's data and is read back from there after the dialog, so the
      // shown name can be translated freely.
      colours->addItem(QIcon(swatch), QFontDialog::tr(c.name), static_cast<uint>(c.value));
      if (c.value == (cf->rgbColors & 0xFFFFFF)) current = colours->count() - 1;
    }
    if (current < 0) {
      QPixmap swatch(16, 12);
      swatch.fill(ToQColor(cf->rgbColors));
      colours->addItem(QIcon(swatch), QFontDialog::tr("Custom"), static_cast<uint>(cf->rgbColors & 0xFFFFFF));
      current = colours->count() - 1;
    }
    colours->setCurrentIndex(current);
    // The effects box is reached as the parent of the first check box found. Adding the list to a
    // layout also gives it a parent, which then owns it.
    QList<QCheckBox*> boxes = dlg.findChildren<QCheckBox*>();
    QWidget* effects = boxes.isEmpty() ? nullptr : boxes.front()->parentWidget();
    if (effects && effects->layout()) effects->layout()->addWidget(colours);
    else if (dlg.layout()) dlg.layout()->addWidget(colours);
  }
  if (kxdlg::RunQtDialog(&dlg, cf->hwndOwner) != QDialog::Accepted) return FALSE;
  if (colours) cf->rgbColors = static_cast<COLORREF>(colours->currentData().toUInt());
  QFont f = dlg.selectedFont();
  // A font set in pixels reports no point size, so it is converted at 96 pixels per inch: 16
  // pixels give 12 points.
  double points = f.pointSizeF() > 0 ? f.pointSizeF() : f.pixelSize() * 72.0 / 96.0;
  // The limits are applied after the choice: with a minimum of 8, a chosen 6 is answered as 8. A
  // range with its ends reversed is ignored.
  if ((cf->Flags & CF_LIMITSIZE) && cf->nSizeMax >= cf->nSizeMin) {
    if (points < cf->nSizeMin) points = cf->nSizeMin;
    if (points > cf->nSizeMax) points = cf->nSizeMax;
  }
  LOGFONTA& lf = *cf->lpLogFont;
  // Negative, as it is a character height: 12 points give -16, and 10 points give 13.33, rounded
  // to -13.
  lf.lfHeight = -static_cast<LONG>(std::lround(points * 96.0 / 72.0));
  lf.lfWidth = 0;
  lf.lfWeight = f.bold() ? 700 : 400;
  lf.lfItalic = f.italic() ? 1 : 0;
  lf.lfUnderline = (cf->Flags & CF_EFFECTS) && f.underline() ? 1 : 0;
  lf.lfStrikeOut = (cf->Flags & CF_EFFECTS) && f.strikeOut() ? 1 : 0;
  std::string face = kxdlg::FromQt(f.family());
  // A longer face name is cut to leave room for the NUL set on the next line.
  std::strncpy(lf.lfFaceName, face.c_str(), sizeof lf.lfFaceName - 1);
  lf.lfFaceName[sizeof lf.lfFaceName - 1] = '\0';
  // In tenths of a point, so 10.5 points are answered as 105.
  cf->iPointSize = static_cast<INT>(std::lround(points * 10));
  cf->nFontType = static_cast<WORD>(SCREEN_FONTTYPE | (f.bold() ? BOLD_FONTTYPE : REGULAR_FONTTYPE) |
                                    (f.italic() ? ITALIC_FONTTYPE : 0));
  return TRUE;
}
