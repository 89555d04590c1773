// The save dialog with image options: the options area under the common save dialog, the
// type switch that ticks and locks "Save images separately" for DICOM and unlocks it for
// JPEG, the resolution returned as typed (also empty), the path and the filter index.
#include <testsupport/DialogFixture.h>

#include <dialogs/CFileSaveModify.h>
#include <dialogs/DialogIds.h>

#include <QApplication>
#include <QComboBox>
#include <QFileDialog>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include <memory>

namespace {

using namespace kxdlgtest;

// Pairs of label and pattern separated by bars. The filter index counts from 1, so JPEG is 1 and
// DICOM is 2, one key press down in the type list.
const char* const kFilters = "JPEG Files (*.jpg, *.jpeg)|*.jpg; *.jpeg|Dicom Files (*.dcm)|*.dcm|";

// Runs act on the save dialog once it is visible (polled from Qt's timers).
void WhenFileDialogShown(std::function<void(QFileDialog*)> act) {
  // Must be called before DoModal, which blocks until the dialog closes; the timers then fire in
  // the dialog's own event loop.
  auto poll = std::make_shared<std::function<void()>>();
  // The function refers to itself through a weak pointer. A strong one would form a cycle and it
  // would never be freed; instead each pending timer holds the strong reference.
  std::weak_ptr<std::function<void()>> self = poll;
  // Shared, because the lambda's captured copies are const and the count must last from one poll
  // to the next.
  auto tries = std::make_shared<int>(0);
  *poll = [=] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* fd = qobject_cast<QFileDialog*>(w); fd && fd->isVisible()) {
        act(fd);
        return;
      }
    // 2000 polls at 5 ms give the dialog at least about ten seconds to appear.
    if (++*tries >= 2000) {
      ADD_FAILURE() << "the save dialog never showed";
      return;
    }
    // The lock succeeds because the timer now running still owns the function.
    auto again = self.lock();
    QTimer::singleShot(5, [again] { (*again)(); });
  };
  QTimer::singleShot(0, [poll] { (*poll)(); });
}

class SaveDialog : public DialogTest {
 protected:
  kxtest::TempDir m_dir{"kx-dialogs-save"};
};

TEST_F(SaveDialog, DicomTicksAndLocksSeparateFilesAndJpegUnlocksIt) {
  CFileSaveModify dlg(FALSE, "jpg", (m_dir.Path() + "/film").c_str(), OFN_HIDEREADONLY, kFilters);
  // Set before DoModal, as the resolution field takes its first text from it.
  dlg.m_strResolution = "150";
  struct State {
    bool checked, separateOn, resolutionOn;
  };
  // Three snapshots: as opened, after the switch to DICOM, and after the return to JPEG.
  std::vector<State> states;
  std::string shownResolution;
  WhenFileDialogShown([&](QFileDialog* fd) {
    HWND options = dlg.m_hOptions;
    ASSERT_NE(nullptr, options);
    auto state = [&] {
      states.push_back({IsChecked(options, IDC_SAVE_SEPARATELY), IsEnabled(options, IDC_SAVE_SEPARATELY),
                        IsEnabled(options, IDC_SAVE_RESOLUTION)});
    };
    shownResolution = ItemText(options, IDC_SAVE_RESOLUTION);
    state();
    kxtest::SaveWindowPng(options, kxtest::PictureFolder(), "dialogs_save_options_en");
    auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(nullptr, types);
    types->setFocus();
    // A key press changes the type as a user would, so the dialog's own reaction to the switch is
    // what gets tested.
    QTest::keyClick(types, Qt::Key_Down);  // DICOM
    state();
    QTest::keyClick(types, Qt::Key_Up);  // JPEG
    state();
    TypeInto(options, IDC_SAVE_RESOLUTION, "300");
    // Replaces the proposed name "film", so the returned path must come from the dialog and not
    // from the constructor.
    fd->selectFile("page.jpg");
    auto* name = fd->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(nullptr, name);
    QTest::keyClick(name, Qt::Key_Return);
  });
  ASSERT_EQ(IDOK, dlg.DoModal());
  EXPECT_EQ("150", shownResolution);
  ASSERT_EQ(3u, states.size());
  EXPECT_FALSE(states[0].checked);  // cleared at initialisation
  EXPECT_TRUE(states[0].separateOn && states[0].resolutionOn);
  EXPECT_TRUE(states[1].checked);
  EXPECT_FALSE(states[1].separateOn || states[1].resolutionOn);
  EXPECT_TRUE(states[2].checked);  // unlocked and still ticked
  EXPECT_TRUE(states[2].separateOn && states[2].resolutionOn);
  EXPECT_EQ(m_dir.Path() + "/page.jpg", std::string(dlg.GetPathName().GetString()));
  EXPECT_EQ(1u, dlg.GetOFN().nFilterIndex);
  // Still 1 for a JPEG save: the tick set by DICOM stays after the box is unlocked, and nothing
  // clears it here.
  EXPECT_EQ(1, dlg.m_bSeparate);
  EXPECT_EQ("300", std::string(dlg.m_strResolution.GetString()));
}

TEST_F(SaveDialog, AnEmptyResolutionComesBackEmptyAndDicomSavesSeparately) {
  SetLanguage("FR");
  CFileSaveModify dlg(FALSE, "dcm", (m_dir.Path() + "/film").c_str(), OFN_HIDEREADONLY, kFilters);
  dlg.m_strResolution = "";
  std::string label;
  WhenFileDialogShown([&](QFileDialog* fd) {
    label = ItemText(dlg.m_hOptions, IDC_SAVE_SEPARATELY);
    kxtest::SaveWindowPng(dlg.m_hOptions, kxtest::PictureFolder(), "dialogs_save_options_fr");
    auto* types = fd->findChild<QComboBox*>("fileTypeCombo");
    ASSERT_NE(nullptr, types);
    types->setFocus();
    // The dialog opens on the first filter even with "dcm" as default extension, so one step down
    // reaches DICOM, index 2.
    QTest::keyClick(types, Qt::Key_Down);
    fd->selectFile("page.dcm");
    QTest::keyClick(fd->findChild<QLineEdit*>("fileNameEdit"), Qt::Key_Return);
  });
  ASSERT_EQ(IDOK, dlg.DoModal());
  // \xe9 is the single-byte e acute of the Windows Western code page, as the control text is
  // returned in ANSI and not in UTF-8.
  EXPECT_EQ("Enregistrer les images s\xe9par\xe9ment", label);
  EXPECT_EQ(2u, dlg.GetOFN().nFilterIndex);
  EXPECT_EQ(1, dlg.m_bSeparate);
  // Empty must stay empty; no default number may take its place.
  EXPECT_EQ("", std::string(dlg.m_strResolution.GetString()));
  EXPECT_EQ(m_dir.Path() + "/page.dcm", std::string(dlg.GetPathName().GetString()));
}

TEST_F(SaveDialog, CancelReturnsCancel) {
  CFileSaveModify dlg(FALSE, "jpg", nullptr, OFN_HIDEREADONLY, kFilters);
  // Rejecting the Qt dialog stands for the Cancel button. With no initial name given, the path
  // must be empty too.
  WhenFileDialogShown([&](QFileDialog* fd) { fd->reject(); });
  EXPECT_EQ(IDCANCEL, dlg.DoModal());
  EXPECT_TRUE(dlg.GetPathName().IsEmpty());
}

}  // namespace
