// Message boxes and common dialogs over Qt's, driven by Qt input on their widgets while
// their modal loops serve our queue.
#include "UserInternal.h"
#include "dialog_internal.h"

#include <user/commdlg.h>
#include <win32/shellfolders.h>

#include <testsupport/TempDir.h>

#include <gdi/gdi.h>
#include <gdi/globalmem.h>
#include <gdi/printing.h>

#include <QAbstractButton>
#include <QApplication>
#include <QColorDialog>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontDatabase>
#include <QFontDialog>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "DialogTestControls.h"
#include "data/dialog_ids.h"

namespace {

HMODULE Module() { return GetModuleHandleA("platform_user_tests"); }

// Calls act with the visible top-level widget of that type and object name once it is up.
template <class T>
void WhenShown(const char* objectName, std::function<void(T*)> act) {
  auto tries = std::make_shared<int>(0);
  auto poll = std::make_shared<std::function<void()>>();
  std::weak_ptr<std::function<void()>> self = poll;  // the timers own it, not itself
  *poll = [=] {
    for (QWidget* w : QApplication::topLevelWidgets()) {
      T* t = qobject_cast<T*>(w);
      if (t && t->objectName() == objectName && t->isVisible()) {
        act(t);
        return;
      }
    }
    if (++*tries >= 500) {
      ADD_FAILURE() << objectName << " never showed";
      return;
    }
    auto again = self.lock();
    QTimer::singleShot(5, [again] { (*again)(); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
}

void SaveWidget(QWidget* w, const char* name) {
  QDir().mkpath(KX_BINARY_DIR "/test-output");
  EXPECT_TRUE(w->grab().save(QString(KX_BINARY_DIR "/test-output/") + name + ".png"));
}

HWND MakeOwner() {
  static bool registered = [] {
    WNDCLASSEXA wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = DefWindowProcA;
    wc.lpszClassName = "KxCommonDialogOwner";
    return RegisterClassExA(&wc) != 0;
  }();
  (void)registered;
  return CreateWindowExA(0, "KxCommonDialogOwner", "Owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40, 500, 400,
                         nullptr, nullptr, nullptr, nullptr);
}

}  // namespace

TEST(CommonDialogs, MessageBoxAnswersTheButtonChosenByKeyOrClick) {
  HWND owner = MakeOwner();
  ASSERT_NE(owner, nullptr);
  struct Case {
    UINT type;
    std::function<void(QMessageBox*)> act;
    int expected;
  };
  const Case cases[] = {
      {MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, IDNO},
      {MB_OKCANCEL | MB_ICONEXCLAMATION, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, IDCANCEL},
      {MB_YESNOCANCEL, [](QMessageBox* b) { QTest::mouseClick(b->button(QMessageBox::Yes), Qt::LeftButton); }, IDYES},
      {MB_ABORTRETRYIGNORE | MB_DEFBUTTON3, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Return); }, IDIGNORE},
      {MB_OK | MB_ICONHAND, [](QMessageBox* b) { QTest::keyClick(b, Qt::Key_Escape); }, IDOK},
  };
  bool first = true;
  for (const Case& c : cases) {
    bool ownerWasDisabled = false;
    QString text, title;
    WhenShown<QMessageBox>("KxMessageBox", [&](QMessageBox* box) {
      ownerWasDisabled = !IsWindowEnabled(owner);
      text = box->text();
      title = box->windowTitle();
      if (first) SaveWidget(box, "CommonDialogs_MessageBox");
      first = false;
      c.act(box);
    });
    // "Le fichier « é » existe." in ISO-8859-15.
    int answer = MessageBoxA(owner, "Le fichier \xAB \xE9 \xBB existe.", "Caption \xA4", c.type);
    EXPECT_EQ(answer, c.expected) << c.type;
    EXPECT_TRUE(ownerWasDisabled);
    EXPECT_TRUE(IsWindowEnabled(owner));
    EXPECT_EQ(text, QString::fromUtf8("Le fichier « é » existe."));
    EXPECT_EQ(title, QString::fromUtf8("Caption €"));
  }
  DestroyWindow(owner);
}

// A box listing files named after their UIDs (the store's failure report): each name stays
// whole on its line (no break at its dots), while a long sentence still wraps between its
// words within the screen, also when it names a path (the reason a file on the command line
// is refused): every line shown fits the box and no word is lost. Pictures:
// CommonDialogs_MessageBoxFileNames.png, CommonDialogs_MessageBoxLongSentence.png,
// CommonDialogs_MessageBoxSentenceWithAPath.png.
TEST(CommonDialogs, MessageBoxKeepsEachWordWholeAndWrapsBetweenWords) {
  const std::string name = "2.25.302782370373255600468214861168971374165.1.4.408808000726890.dic";
  std::string sentence;
  for (int i = 0; i < 60; ++i) sentence += "the transfer failed ";
  struct Case {
    std::string text;
    const char* picture;
    int lines;  // the lines the text takes when no word is broken; 0: wraps, any number
  };
  const Case cases[] = {
      {"Transfer failure : Association rejected error\n" + name + "\n: not sent: no association\n" + name +
           "\n: not sent: no association",
       "CommonDialogs_MessageBoxFileNames", 5},
      {sentence, "CommonDialogs_MessageBoxLongSentence", 0},
      {"The file /tmp/kx-koltoxu-D1yLCb/data/pipe.dcm is a named pipe, not a document: it cannot be opened, and "
       "nothing was read from it.",
       "CommonDialogs_MessageBoxSentenceWithAPath", 0},
  };
  for (const Case& c : cases) {
    int labelWidth = 0, labelHeight = 0, nameWidth = 0, lineSpacing = 0, boxWidth = 0, screenWidth = 0;
    int widestShownLine = 0;  // of the lines the label does not wrap itself
    QString shown;
    WhenShown<QMessageBox>("KxMessageBox", [&](QMessageBox* box) {
      QTest::qWait(100);  // laid out
      QLabel* label = box->findChild<QLabel*>("qt_msgbox_label");
      if (label) {
        const QFontMetrics metrics(label->font());
        nameWidth = metrics.horizontalAdvance(QString::fromStdString(name));
        lineSpacing = metrics.lineSpacing();
        labelWidth = label->contentsRect().width();
        labelHeight = label->heightForWidth(label->width());
        shown = label->text();
        if (!label->wordWrap())
          for (const QString& line : shown.split('\n')) widestShownLine = std::max(widestShownLine, metrics.horizontalAdvance(line));
      }
      boxWidth = box->frameGeometry().width();
      screenWidth = box->screen()->availableGeometry().width();
      SaveWidget(box, c.picture);
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    EXPECT_EQ(MessageBoxA(nullptr, c.text.c_str(), "Transfer", MB_OK | MB_ICONHAND), IDOK);
    ASSERT_GT(lineSpacing, 0) << c.picture << ": no text label";
    EXPECT_LE(boxWidth, screenWidth) << c.picture;
    EXPECT_LE(widestShownLine, labelWidth) << c.picture << ": a line runs off the box";
    EXPECT_EQ(shown.split('\n').join(' '), QString::fromStdString(c.text).split('\n').join(' ')) << c.picture;
    if (c.lines) {
      EXPECT_GE(labelWidth, nameWidth) << c.picture << ": a file name does not fit its line";
      EXPECT_LT(labelHeight, (c.lines + 1) * lineSpacing) << c.picture << ": a line broke";
    } else {
      EXPECT_GT(labelHeight, 2 * lineSpacing) << c.picture << ": the sentence did not wrap";
    }
  }
}

// A failure report of 200 files is taller than the screen: the text scrolls inside the box,
// which fits the screen with its buttons in view; the mouse reaches them (Cancel clicked
// through the box's window at the button's place answers Cancel), and the text's last line
// is reached by scrolling. A short box keeps no scroll area. Picture:
// CommonDialogs_MessageBoxTallText.png.
TEST(CommonDialogs, MessageBoxTallerThanTheScreenScrollsItsTextAndKeepsItsButtonsInReach) {
  std::string text = "Transfer failure : Association rejected error";
  for (int i = 1; i <= 200; ++i) text += "\n2.25.30278237037325560046821486116897137416" + std::to_string(i) + ".dic : not sent";
  QRect boxRect, screenRect, okRect, cancelRect;
  bool scrolls = false, lastLineReached = false, buttonsShown = false;
  WhenShown<QMessageBox>("KxMessageBox", [&](QMessageBox* box) {
    QTest::qWait(100);  // laid out
    screenRect = box->screen()->availableGeometry();
    boxRect = box->frameGeometry();
    QAbstractButton* ok = box->button(QMessageBox::Ok);
    QAbstractButton* cancel = box->button(QMessageBox::Cancel);
    if (!ok || !cancel) return;
    buttonsShown = ok->isVisible() && cancel->isVisible();
    okRect = QRect(ok->mapTo(box, QPoint(0, 0)), ok->size());
    cancelRect = QRect(cancel->mapTo(box, QPoint(0, 0)), cancel->size());
    auto* scroll = box->findChild<QScrollArea*>("KxMessageBoxScroll");
    if (scroll) {
      QScrollBar* bar = scroll->verticalScrollBar();
      scrolls = bar->maximum() > 0;
      SaveWidget(box, "CommonDialogs_MessageBoxTallText");
      bar->setValue(bar->maximum());
      QTest::qWait(20);
      // The label's last line lies inside the viewport once scrolled to the end.
      QLabel* label = box->findChild<QLabel*>("qt_msgbox_label");
      const QPoint end = label->mapTo(scroll->viewport(), QPoint(0, label->height() - 1));
      lastLineReached = scroll->viewport()->rect().contains(QPoint(0, end.y()));
    }
    QTest::mouseClick(box->windowHandle(), Qt::LeftButton, Qt::NoModifier, cancelRect.center());
  });
  EXPECT_EQ(MessageBoxA(nullptr, text.c_str(), "Transfer", MB_OKCANCEL | MB_ICONHAND), IDCANCEL)
      << "the click on Cancel did not reach it";
  EXPECT_TRUE(scrolls) << "no scroll area for a text taller than the screen";
  EXPECT_TRUE(lastLineReached);
  EXPECT_TRUE(buttonsShown);
  EXPECT_TRUE(screenRect.contains(boxRect)) << "box " << boxRect.height() << " high on a screen of " << screenRect.height();
  const QRect inside(QPoint(0, 0), boxRect.size());
  EXPECT_TRUE(inside.contains(okRect) && inside.contains(cancelRect)) << "a button lies outside the box";

  bool shortScrolls = true;
  WhenShown<QMessageBox>("KxMessageBox", [&](QMessageBox* box) {
    shortScrolls = box->findChild<QScrollArea*>("KxMessageBoxScroll") != nullptr;
    QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
  });
  EXPECT_EQ(MessageBoxA(nullptr, "Ten files not sent.", "Transfer", MB_OK), IDOK);
  EXPECT_FALSE(shortScrolls);
}

namespace {

struct HookLog {
  LPOPENFILENAMEA initParam = nullptr;
  HWND options = nullptr;
  std::vector<UINT> notifications;
  int refuseFileOk = 1;  // how many CDN_FILEOK to refuse
  std::string fileOkName;
  char hostPath[MAX_PATH] = {};
};
HookLog* g_hook = nullptr;

// The options area's hook as the save dialog of the film export uses it: DICOM ticks and
// locks "Save images separately", JPEG unlocks it.
UINT_PTR OptionsHook(HWND dlg, UINT msg, WPARAM, LPARAM lParam) {
  if (!g_hook) return 0;
  if (msg == WM_INITDIALOG) {
    g_hook->initParam = reinterpret_cast<LPOPENFILENAMEA>(lParam);
    g_hook->options = dlg;
    return TRUE;
  }
  if (msg != WM_NOTIFY) return 0;
  auto* n = reinterpret_cast<OFNOTIFYA*>(lParam);
  g_hook->notifications.push_back(n->hdr.code);
  if (n->hdr.code == CDN_TYPECHANGE) {
    bool dicom = n->lpOFN->nFilterIndex == 2;
    if (dicom) CheckDlgButton(dlg, IDC_SEPARATE, BST_CHECKED);
    EnableWindow(GetDlgItem(dlg, IDC_SEPARATE), !dicom);
    EnableWindow(GetDlgItem(dlg, IDC_RESOLUTION), !dicom);
  }
  if (n->hdr.code == CDN_FILEOK) {
    g_hook->fileOkName = n->lpOFN->lpstrFile;
    SendMessageA(GetParent(dlg), CDM_GETFILEPATH, sizeof g_hook->hostPath, reinterpret_cast<LPARAM>(g_hook->hostPath));
    if (g_hook->refuseFileOk > 0) {
      --g_hook->refuseFileOk;
      SetWindowLongPtrA(dlg, DWLP_MSGRESULT, 1);
      return TRUE;
    }
  }
  return 0;
}

}  // namespace

TEST(CommonDialogs, SaveDialogWithFiltersAndAnOptionsAreaFromATemplate) {
  RegisterDialogTestControls();
  kxtest::TempDir dir("kx-filedlg");
  HWND owner = MakeOwner();
  HookLog log;
  g_hook = &log;
  char file[MAX_PATH] = "proposed";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hwndOwner = owner;
  ofn.hInstance = Module();
  ofn.lpstrFilter = "JPEG Files (*.jpg, *.jpeg)\0*.jpg; *.jpeg\0Dicom Files (*.dcm)\0*.dcm\0\0";
  ofn.nFilterIndex = 1;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.lpstrInitialDir = dir.Path().c_str();
  ofn.Flags = OFN_OVERWRITEPROMPT | OFN_HIDEREADONLY | OFN_NOCHANGEDIR | OFN_PATHMUSTEXIST | OFN_EXPLORER |
              OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = OptionsHook;
  ofn.lpTemplateName = MAKEINTRESOURCE(IDD_OPTIONS);

  bool ownerWasDisabled = false, stayedOpen = false, separateLocked = false, separateChecked = false;
  QStringList qtFilters;
  QRect optionsRect, dialogFrame;
  int typesBottom = 0;
  WhenShown<QFileDialog>("KxFileDialog", [&](QFileDialog* fd) {
    ownerWasDisabled = !IsWindowEnabled(owner);
    qtFilters = fd->nameFilters();
    // The type: down one entry in the file-type box, as the user does.
    auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
    auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(types, nullptr);
    ASSERT_NE(name, nullptr);
    types->setFocus();
    QTest::keyClick(types, Qt::Key_Down);
    separateChecked = log.options && IsDlgButtonChecked(log.options, IDC_SEPARATE) == BST_CHECKED;
    separateLocked = log.options && !IsWindowEnabled(GetDlgItem(log.options, IDC_SEPARATE));
    if (log.options) {
      QImage options = kxuser::ComposeWindow(log.options);
      QDir().mkpath(KX_BINARY_DIR "/test-output");
      options.save(KX_BINARY_DIR "/test-output/CommonDialogs_OptionsArea.png");
    }
    SaveWidget(fd, "CommonDialogs_SaveDialog");
    // The options area lies inside the dialog's frame, under its file-type row.
    if (log.options) {
      RECT r{};
      GetWindowRect(log.options, &r);
      optionsRect = QRect(r.left, r.top, r.right - r.left, r.bottom - r.top);
      dialogFrame = fd->frameGeometry();
      typesBottom = types->mapToGlobal(QPoint(0, types->height())).y();
    }
    fd->selectFile("film.dcm");
    QTest::keyClick(name, Qt::Key_Return);  // refused by the hook: the dialog stays
    stayedOpen = fd->isVisible();
    QTest::keyClick(name, Qt::Key_Return);
  });
  ASSERT_TRUE(GetSaveFileNameA(&ofn)) << CommDlgExtendedError();
  g_hook = nullptr;
  EXPECT_TRUE(ownerWasDisabled);
  EXPECT_TRUE(IsWindowEnabled(owner));
  EXPECT_EQ(qtFilters.size(), 2);
  EXPECT_EQ(log.initParam, &ofn) << "WM_INITDIALOG carries the structure";
  EXPECT_TRUE(separateChecked);
  EXPECT_TRUE(separateLocked);
  EXPECT_TRUE(stayedOpen);
  EXPECT_FALSE(optionsRect.isEmpty());
  EXPECT_TRUE(dialogFrame.contains(optionsRect)) << "options at " << optionsRect.x() << "," << optionsRect.y() << " "
                                                 << optionsRect.width() << " x " << optionsRect.height()
                                                 << " outside the dialog " << dialogFrame.x() << "," << dialogFrame.y()
                                                 << " " << dialogFrame.width() << " x " << dialogFrame.height();
  EXPECT_GE(optionsRect.top(), typesBottom) << "the options area covers the dialog's controls";
  const std::string expected = dir.Path() + "/film.dcm";
  EXPECT_EQ(std::string(file), expected);
  EXPECT_EQ(log.fileOkName, expected) << "the structure holds the name when CDN_FILEOK asks";
  EXPECT_EQ(std::string(log.hostPath), expected) << "CDM_GETFILEPATH";
  EXPECT_EQ(ofn.nFilterIndex, 2u);
  EXPECT_EQ(std::string(file + ofn.nFileOffset), "film.dcm");
  EXPECT_EQ(std::string(file + ofn.nFileExtension), "dcm");
  ASSERT_FALSE(log.notifications.empty());
  EXPECT_EQ(log.notifications.front(), CDN_INITDONE);
  auto count = [&](UINT code) { return std::count(log.notifications.begin(), log.notifications.end(), code); };
  EXPECT_EQ(count(CDN_TYPECHANGE), 1);
  EXPECT_EQ(count(CDN_FILEOK), 2);
  EXPECT_FALSE(IsWindow(log.options)) << "the options area goes with the dialog";
  DestroyWindow(owner);
}

TEST(CommonDialogs, OpenDialogCancelledAndBadArguments) {
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  WhenShown<QFileDialog>("KxFileDialog", [](QFileDialog* fd) { QTest::keyClick(fd, Qt::Key_Escape); });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  EXPECT_EQ(CommDlgExtendedError(), 0u) << "a cancel is no error";

  OPENFILENAMEA bad = ofn;
  bad.lStructSize = 12;
  EXPECT_FALSE(GetOpenFileNameA(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_STRUCTSIZE));
  bad = ofn;
  bad.Flags = OFN_ENABLETEMPLATE;
  bad.hInstance = Module();
  bad.lpTemplateName = MAKEINTRESOURCE(4242);
  EXPECT_FALSE(GetOpenFileNameA(&bad));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_FINDRESFAILURE));
}

TEST(CommonDialogs, FolderBrowserAnswersTheFolderTypedAndNothingWhenCancelled) {
  kxtest::TempDir tmp("kx-folder-browser");
  const std::string chosen = tmp.File("Disc One");
  ASSERT_TRUE(QDir().mkpath(QString::fromStdString(chosen + "/sub")));
  HWND owner = MakeOwner();
  LPITEMIDLIST root = ILCreateFromPathA(tmp.Path().c_str());
  ASSERT_NE(root, nullptr);
  char name[MAX_PATH] = "";
  BROWSEINFOA info{};
  info.hwndOwner = owner;
  info.pidlRoot = root;
  info.pszDisplayName = name;
  info.lpszTitle = "Please, select the root directory";
  info.ulFlags = BIF_RETURNONLYFSDIRS;
  // The dialog starts in the root folder, lists folders only; the folder's name is typed.
  QString title, start;
  WhenShown<QFileDialog>("KxFolderDialog", [&](QFileDialog* fd) {
    title = fd->windowTitle();
    start = fd->directory().absolutePath();
    auto* edit = fd->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(edit, nullptr);
    SaveWidget(fd, "platform_folder_browser");
    QTest::keyClicks(edit, "Disc One");
    QTest::keyClick(edit, Qt::Key_Return);
  });
  LPITEMIDLIST list = SHBrowseForFolderA(&info);
  ASSERT_NE(list, nullptr);
  char path[MAX_PATH] = "";
  ASSERT_TRUE(SHGetPathFromIDListA(list, path));
  EXPECT_EQ(std::string(path), chosen);
  EXPECT_STREQ(name, "Disc One");
  EXPECT_EQ(title, "Please, select the root directory");
  EXPECT_EQ(start, QString::fromStdString(tmp.Path()));
  ILFree(list);
  // Escape: no folder.
  WhenShown<QFileDialog>("KxFolderDialog", [](QFileDialog* fd) { QTest::keyClick(fd, Qt::Key_Escape); });
  EXPECT_EQ(SHBrowseForFolderA(&info), nullptr);
  EXPECT_EQ(SHBrowseForFolderA(nullptr), nullptr);
  ILFree(root);
  DestroyWindow(owner);
}

TEST(CommonDialogs, ColourDialogStartsFromTheColourAndAnswersTheChoice) {
  COLORREF custom[16] = {RGB(1, 2, 3)};
  CHOOSECOLORA cc{};
  cc.lStructSize = sizeof cc;
  cc.rgbResult = RGB(200, 100, 50);
  cc.lpCustColors = custom;
  cc.Flags = CC_FULLOPEN | CC_RGBINIT;
  QColor seen;
  WhenShown<QColorDialog>("KxColorDialog", [&](QColorDialog* d) {
    seen = d->currentColor();
    SaveWidget(d, "CommonDialogs_Colour");
    d->setCurrentColor(QColor(10, 20, 30));
    QTest::keyClick(d, Qt::Key_Return);
  });
  ASSERT_TRUE(ChooseColorA(&cc));
  EXPECT_EQ(seen, QColor(200, 100, 50));
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30));
  EXPECT_EQ(custom[0], RGB(1, 2, 3)) << "custom colours come back";

  WhenShown<QColorDialog>("KxColorDialog", [&](QColorDialog* d) { QTest::keyClick(d, Qt::Key_Escape); });
  EXPECT_FALSE(ChooseColorA(&cc));
  EXPECT_EQ(cc.rgbResult, RGB(10, 20, 30)) << "a cancel leaves the colour";
}

TEST(CommonDialogs, FontDialogStartsFromTheLogFontAndAnswersTheChoice) {
  LOGFONTA lf{};
  lf.lfHeight = -16;
  lf.lfWeight = 700;
  std::strcpy(lf.lfFaceName, "DejaVu Sans");
  CHOOSEFONTA cf{};
  cf.lStructSize = sizeof cf;
  cf.lpLogFont = &lf;
  cf.Flags = CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT | CF_SCRIPTSONLY;
  cf.rgbColors = RGB(128, 0, 0);
  QFont seen;
  QString chosenFamily;
  int colourShown = -1;
  WhenShown<QFontDialog>("KxFontDialog", [&](QFontDialog* d) {
    seen = d->currentFont();
    auto* colours = d->findChild<QComboBox*>("KxFontColour");
    ASSERT_NE(colours, nullptr);
    colourShown = colours->currentIndex();
    colours->setFocus();
    QTest::keyClick(colours, Qt::Key_Down);  // Maroon -> Green
    SaveWidget(d, "CommonDialogs_Font");
    // A family with an italic face on every machine (the italic of DejaVu Serif comes
    // with an extra package; Liberation Serif has its own).
    const QStringList families = QFontDatabase::families();
    for (const QString& family : families)
      if (family != "DejaVu Sans" && QFontDatabase::styles(family).contains("Italic")) {
        chosenFamily = family;
        if (family == "Liberation Serif") break;
      }
    ASSERT_FALSE(chosenFamily.isEmpty()) << "no installed family has an italic face";
    QFont f(chosenFamily);
    f.setPointSize(12);
    f.setItalic(true);
    d->setCurrentFont(f);
    QTest::keyClick(d, Qt::Key_Return);
  });
  ASSERT_TRUE(ChooseFontA(&cf));
  EXPECT_EQ(seen.family(), "DejaVu Sans");
  EXPECT_TRUE(seen.bold());
  EXPECT_EQ(std::string(lf.lfFaceName), chosenFamily.toStdString());
  EXPECT_EQ(lf.lfHeight, -16) << "12 points at 96 pixels per inch";
  EXPECT_EQ(cf.iPointSize, 120);
  EXPECT_EQ(lf.lfItalic, 1);
  EXPECT_EQ(cf.nFontType & ITALIC_FONTTYPE, ITALIC_FONTTYPE);
  EXPECT_EQ(colourShown, 1) << "the caller's colour is selected";
  EXPECT_EQ(cf.rgbColors, RGB(0, 128, 0));
  cf.lpLogFont = nullptr;
  EXPECT_FALSE(ChooseFontA(&cf));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(CDERR_INITIALIZATION));
}

TEST(CommonDialogs, PrintSetupHandsTheSettingsOverInGlobalMemory) {
  // A device mode asking for two collated copies in landscape on A4.
  HGLOBAL mode = GlobalAlloc(GHND, sizeof(DEVMODEA));
  auto* dm = static_cast<DEVMODEA*>(GlobalLock(mode));
  dm->dmSize = sizeof(DEVMODEA);
  dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_COPIES | DM_COLLATE;
  dm->dmOrientation = DMORIENT_LANDSCAPE;
  dm->dmPaperSize = DMPAPER_A4;
  dm->dmCopies = 2;
  dm->dmCollate = DMCOLLATE_TRUE;
  GlobalUnlock(mode);
  PRINTDLGA pd{};
  pd.lStructSize = sizeof pd;
  pd.hDevMode = mode;
  pd.Flags = PD_PRINTSETUP | PD_NOSELECTION | PD_NOPAGENUMS | PD_RETURNDC | PD_USEDEVMODECOPIESANDCOLLATE |
             PD_HIDEPRINTTOFILE;
  WhenShown<QDialog>("KxPrintDialog", [](QDialog* d) {
    SaveWidget(d, "CommonDialogs_Print");
    QTest::keyClick(d, Qt::Key_Escape);
  });
  EXPECT_FALSE(PrintDlgA(&pd));
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  WhenShown<QDialog>("KxPrintDialog", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
  ASSERT_TRUE(PrintDlgA(&pd)) << CommDlgExtendedError();
  ASSERT_NE(pd.hDevMode, nullptr);
  ASSERT_NE(pd.hDevNames, nullptr);
  dm = static_cast<DEVMODEA*>(GlobalLock(pd.hDevMode));
  EXPECT_EQ(dm->dmSize, sizeof(DEVMODEA));
  EXPECT_EQ(dm->dmOrientation, DMORIENT_LANDSCAPE);
  EXPECT_EQ(dm->dmPaperSize, DMPAPER_A4);
  EXPECT_EQ(dm->dmCopies, 2);
  EXPECT_EQ(dm->dmCollate, DMCOLLATE_TRUE);
  EXPECT_EQ(dm->dmPaperWidth, 2100) << "tenths of a millimetre";
  GlobalUnlock(pd.hDevMode);
  auto* dn = static_cast<DEVNAMES*>(GlobalLock(pd.hDevNames));
  EXPECT_STREQ(reinterpret_cast<char*>(dn) + dn->wDriverOffset, "winspool");
  GlobalUnlock(pd.hDevNames);
  EXPECT_EQ(pd.nCopies, 1) << "the copies stay in the device mode";
  // A printer context of the choice, when the choice is a printer (none is installed here).
  if (pd.hDC) {
    EXPECT_EQ(GetDeviceCaps(pd.hDC, TECHNOLOGY), DT_RASPRINTER);
    EXPECT_TRUE(DeleteDC(pd.hDC));
  } else {
    EXPECT_FALSE(KxLastPrintError().empty());
  }

  // Page set-up: the paper and margins in hundredths of millimetres.
  PAGESETUPDLGA psd{};
  psd.lStructSize = sizeof psd;
  psd.hDevMode = pd.hDevMode;
  psd.hDevNames = pd.hDevNames;
  psd.Flags = PSD_INHUNDREDTHSOFMILLIMETERS | PSD_MARGINS;
  psd.rtMargin = {1000, 1500, 1000, 1500};
  WhenShown<QDialog>("KxPageSetupDialog", [](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); });
  ASSERT_TRUE(PageSetupDlgA(&psd)) << CommDlgExtendedError();
  EXPECT_EQ(psd.ptPaperSize.x, 29700) << "A4 in landscape";
  EXPECT_EQ(psd.ptPaperSize.y, 21000);
  EXPECT_EQ(psd.rtMargin.left, 1000);
  EXPECT_EQ(psd.rtMargin.top, 1500);
  GlobalFree(psd.hDevMode);
  GlobalFree(psd.hDevNames);

  // The default printer without a dialog: the handles must come in empty.
  PRINTDLGA def{};
  def.lStructSize = sizeof def;
  def.hDevMode = GlobalAlloc(GHND, 8);
  def.Flags = PD_RETURNDEFAULT;
  EXPECT_FALSE(PrintDlgA(&def));
  EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(PDERR_RETDEFFAILURE));
  GlobalFree(def.hDevMode);
  def.hDevMode = nullptr;
  // There is always one: the print service's default queue, else the PDF printer.
  ASSERT_TRUE(PrintDlgA(&def)) << CommDlgExtendedError();
  ASSERT_NE(def.hDevNames, nullptr);
  const std::string device = KxDevNamesDevice(def.hDevNames);
  EXPECT_FALSE(device.empty());
  if (device == kKxPdfPrinterName) {
    EXPECT_EQ(KxDevNamesOutput(def.hDevNames), "") << "its file is asked for";
  }
  if (def.hDevMode) GlobalFree(def.hDevMode);
  if (def.hDevNames) GlobalFree(def.hDevNames);
}

TEST(CommonDialogs, MessageBoxOfAWorkerIsShownByTheUserInterfaceThread) {
  kxuser::EnsureApplication();
  const DWORD main = GetCurrentThreadId();
  std::atomic<int> answer{0};
  std::thread worker([&] {
    answer = MessageBoxA(nullptr, "From a worker", "Worker", MB_OKCANCEL);
    PostThreadMessageA(main, WM_APP + 9, 0, 0);
  });
  bool shownOnMain = false;
  WhenShown<QMessageBox>("KxMessageBox", [&](QMessageBox* box) {
    shownOnMain = QThread::currentThread() == QCoreApplication::instance()->thread();
    QTest::keyClick(box, Qt::Key_Escape);
  });
  MSG m{};
  while (GetMessageA(&m, nullptr, 0, 0) > 0 && m.message != WM_APP + 9) DispatchMessageA(&m);
  worker.join();
  EXPECT_EQ(answer, IDCANCEL);
  EXPECT_TRUE(shownOnMain);
}

TEST(CommonDialogs, OpenDialogWithSeveralNamesAndABufferTooSmall) {
  kxtest::TempDir dir("kx-filedlg");
  dir.Write("a.dcm", "x");
  dir.Write("b.dcm", "y");
  struct Case {
    DWORD bufferSize;
    BOOL ok;
  };
  for (const Case& c : {Case{MAX_PATH, TRUE}, Case{8, FALSE}}) {
    std::vector<char> file(c.bufferSize, '\0');
    OPENFILENAMEA ofn{};
    ofn.lStructSize = sizeof ofn;
    ofn.lpstrFilter = "Dicom Files (*.dcm)\0*.dcm\0All\0*\0\0";
    ofn.lpstrFile = file.data();
    ofn.nMaxFile = c.bufferSize;
    ofn.lpstrInitialDir = dir.Path().c_str();
    ofn.Flags = OFN_ALLOWMULTISELECT | OFN_EXPLORER | OFN_FILEMUSTEXIST;
    WhenShown<QFileDialog>("KxFileDialog", [](QFileDialog* fd) {
      auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
      ASSERT_NE(name, nullptr);
      name->setText("\"a.dcm\" \"b.dcm\"");
      QTest::keyClick(name, Qt::Key_Return);
    });
    EXPECT_EQ(GetOpenFileNameA(&ofn), c.ok);
    if (c.ok) {
      // The folder, then each name, each ended by a NUL, and a final NUL.
      std::string expected = dir.Path() + std::string("\0a.dcm\0b.dcm\0\0", 14);
      EXPECT_EQ(std::string(file.data(), expected.size()), expected);
      EXPECT_EQ(ofn.nFileOffset, dir.Path().size() + 1);
    } else {
      EXPECT_EQ(CommDlgExtendedError(), static_cast<DWORD>(FNERR_BUFFERTOOSMALL));
      const size_t needed = dir.Path().size() + 14;
      EXPECT_EQ(static_cast<unsigned char>(file[0]) | (static_cast<unsigned char>(file[1]) << 8), needed)
          << "the size needed comes back in the first two bytes";
    }
  }
}

TEST(CommonDialogs, OptionsAreaHasTheDialogKeyboardAndItsEscapeCancels) {
  RegisterDialogTestControls();
  HookLog log;
  g_hook = &log;
  char file[MAX_PATH] = "";
  OPENFILENAMEA ofn{};
  ofn.lStructSize = sizeof ofn;
  ofn.hInstance = Module();
  ofn.lpstrFile = file;
  ofn.nMaxFile = sizeof file;
  ofn.Flags = OFN_EXPLORER | OFN_ENABLEHOOK | OFN_ENABLETEMPLATE;
  ofn.lpfnHook = OptionsHook;
  ofn.lpTemplateName = MAKEINTRESOURCE(IDD_OPTIONS);
  int focusAfterTab = 0;
  WhenShown<QFileDialog>("KxFileDialog", [&](QFileDialog*) {
    ASSERT_NE(log.options, nullptr);
    SetFocus(GetDlgItem(log.options, IDC_RESOLUTION));
    QWidget* view = kxuser::ViewOf(log.options);
    ASSERT_NE(view, nullptr);
    QTest::keyClick(view, Qt::Key_Tab);
    QTimer::singleShot(0, [&, view] {
      HWND f = GetFocus();
      focusAfterTab = f ? GetDlgCtrlID(f) : 0;
      QTest::keyClick(view, Qt::Key_Escape);
    });
  });
  EXPECT_FALSE(GetOpenFileNameA(&ofn));
  g_hook = nullptr;
  EXPECT_EQ(CommDlgExtendedError(), 0u);
  EXPECT_EQ(focusAfterTab, IDC_SEPARATE);
}
