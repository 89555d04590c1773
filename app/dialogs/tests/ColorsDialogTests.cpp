// The colour-group editor of the preferences: the configurable colours of one group in
// the colours file, a colour changed through the colour box and its chooser, the group
// written back and applied on OK, the file untouched on Cancel, an absent group.
#include <testsupport/DialogFixture.h>

#include <dialogs/CPreferences.h>
#include <dialogs/CPreferencesColorsDlg.h>
#include <dialogs/DialogIds.h>
#include <domkit/CGXML.h>
#include <widgetkit/ZRMFC_IconBox.h>

#include <QApplication>
#include <QColorDialog>
#include <QTimer>

#include <fstream>
#include <sstream>

namespace {

using namespace kxdlgtest;

const char* const kColorsFile =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<root>\n"
    "  <Colors>\n"
    "    <ColorsGroup name=\"Principal\">\n"
    "      <AppColor name=\"cTestFrame\" Color=\"00ff8000\"><i18n>Active window</i18n></AppColor>\n"
    "      <AppColor name=\"cTestHidden\" Color=\"00112233\" Config=\"false\"><i18n>Hidden</i18n></AppColor>\n"
    "      <AppColor name=\"cTestText\" Color=\"00ffffff\"><i18n>Image information</i18n></AppColor>\n"
    "    </ColorsGroup>\n"
    "    <ColorsGroup name=\"Interface\">\n"
    "      <AppColor name=\"cTestMenu\" Color=\"002d2d2d\"><i18n>Menu: Background</i18n></AppColor>\n"
    "    </ColorsGroup>\n"
    "  </Colors>\n"
    "</root>\n";

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// A preferences dialog that runs a step on the colour group dialog it owns each time the
// group dialog's modal loop goes idle (the group dialog's idle message reaches its owner).
class ScriptedPreferences : public CPreferences {
 public:
  using CPreferences::CPreferences;
  Step groupStep;
  bool ran = false;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    HWND group = reinterpret_cast<HWND>(lParam);
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && group != m_hWnd && groupStep) {
      Step step = std::move(groupStep);
      groupStep = nullptr;
      if (step(group))
        ran = true;
      else
        groupStep = step, ::PostMessageA(group, WM_NULL, 0, 0);
      return 0;
    }
    return CPreferences::WindowProc(message, wParam, lParam);
  }
};

// Picks a colour in the colour chooser as soon as it is up (a Qt timer polls for it).
void PickInChooser(QColor colour) {
  auto* timer = new QTimer;
  QObject::connect(timer, &QTimer::timeout, [timer, colour] {
    for (QWidget* w : QApplication::topLevelWidgets())
      if (auto* chooser = qobject_cast<QColorDialog*>(w); chooser && chooser->isVisible()) {
        timer->stop();
        timer->deleteLater();
        chooser->setCurrentColor(colour);
        chooser->accept();
        return;
      }
  });
  timer->start(10);
}

class ColorsDialog : public DatabaseDialogTest {
 protected:
  void SetUp() override {
    DatabaseDialogTest::SetUp();
    m_path = m_dir.Write("AppColors.xml", kColorsFile);
    m_host.appColorsPath = m_path;
    m_host.refreshViews = [this] { ++m_refreshes; };
    FWK::GAppColor::Set(FWK::GAppColor::Add("cTestFrame"), 0x00ff8000);
  }
  // Clicks a colour button of the preferences; step acts on the group dialog it opens.
  void RunGroup(int button, const Step& step) {
    ScriptedPreferences prefs(m_host);
    prefs.groupStep = step;
    RunModal(prefs, {[&](HWND h) {
      ClickItem(h, button);  // the group dialog runs until the group step closes it
      ClickItem(h, IDCANCEL);
      return true;
    }});
    EXPECT_TRUE(prefs.ran);
  }
  // The icon box (control id 1, like the OK button).
  static ZRMFC_IconBox* IconBox(HWND dialog) {
    for (HWND child = GetWindow(dialog, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
      if (auto* box = dynamic_cast<ZRMFC_IconBox*>(CWnd::FromHandlePermanent(child))) return box;
    return nullptr;
  }

  kxtest::TempDir m_dir{"kx-dialogs-colors"};
  std::string m_path;
  PreferencesHost m_host;
  int m_refreshes = 0;
};

TEST_F(ColorsDialog, ShowsTheConfigurableColoursAndOkWritesTheEditedGroup) {
  for (const char* lang : {"EN", "FR"}) {
    SetLanguage(lang);
    m_dir.Write("AppColors.xml", kColorsFile);
    std::vector<std::string> names;
    std::string caption;
    RunGroup(IDC_PREF_COLORS_IMAGE, [&](HWND dlg) {
      caption = Text(dlg);
      ZRMFC_IconBox* box = IconBox(dlg);
      if (!box) return false;
      for (int i = 0; i < box->GetCount(); ++i)
        names.push_back(dynamic_cast<FWK::GColor*>(box->GetIcon(i)->GetObjectA())->m_name);
      SavePicture(dlg, "colors");
      // The colour box's swatch opens the chooser; the chooser picks a new colour.
      PickInChooser(QColor(10, 200, 30));
      HWND swatch = GetDlgItem(box->GetIcon(0)->GetSafeHwnd(), 1);
      kxtest::Click(swatch, POINT{3, 3});
      ClickItem(dlg, IDOK);
      return true;
    });
    EXPECT_EQ((std::vector<std::string>{"cTestFrame", "cTestText"}), names);
    EXPECT_EQ(std::string(lang) == "EN" ? "Main colors" : "Couleurs principales", caption);
    // The file: the edited colour, the hidden one unchanged; applied and views refreshed.
    XML::CGXML doc;
    ASSERT_TRUE(doc.Load(m_path.c_str(), false));
    const std::string text = ReadFile(m_path);
    EXPECT_NE(std::string::npos, text.find("001ec80a")) << text;  // 0x00BBGGRR of (10, 200, 30)
    EXPECT_NE(std::string::npos, text.find("00112233")) << text;
    EXPECT_NE(std::string::npos, text.find("cTestMenu")) << text;
    EXPECT_EQ(RGB(10, 200, 30), FWK::GAppColor::Get(FWK::GAppColor::IndexOf("cTestFrame")));
  }
  EXPECT_EQ(2, m_refreshes);
}

TEST_F(ColorsDialog, CancelLeavesTheFileAndTheColoursAsTheyWere) {
  RunGroup(IDC_PREF_COLORS_IMAGE, [&](HWND dlg) {
    ZRMFC_IconBox* box = IconBox(dlg);
    if (!box) return false;
    dynamic_cast<FWK::GColor*>(box->GetIcon(0)->GetObjectA())->m_value = RGB(1, 2, 3);
    ClickItem(dlg, IDCANCEL);
    return true;
  });
  EXPECT_EQ(kColorsFile, ReadFile(m_path));
  EXPECT_EQ(0x00ff8000u, FWK::GAppColor::Get(FWK::GAppColor::IndexOf("cTestFrame")));
  EXPECT_EQ(0, m_refreshes);
}

TEST_F(ColorsDialog, AnAbsentGroupOpensEmptyAndOkWritesAnEmptyGroup) {
  int count = -1;
  RunGroup(IDC_PREF_COLORS_3D, [&](HWND dlg) {
    ZRMFC_IconBox* box = IconBox(dlg);
    if (!box) return false;
    count = box->GetCount();
    ClickItem(dlg, IDOK);
    return true;
  });
  EXPECT_EQ(0, count);
  const std::string text = ReadFile(m_path);
  EXPECT_NE(std::string::npos, text.find("ColorsGroup name=\"Vol\"")) << text;
  EXPECT_NE(std::string::npos, text.find("cTestFrame")) << text;
}

TEST_F(ColorsDialog, AMissingFileMakesTheButtonDoNothing) {
  m_host.appColorsPath = m_dir.File("missing.xml");
  CPreferences prefs(m_host);
  bool open = false;
  RunModal(prefs, {[&](HWND h) {
    ClickItem(h, IDC_PREF_COLORS_INTERFACE);
    open = IsWindowVisible(h) && IsWindowEnabled(h);  // no group dialog took it over
    ClickItem(h, IDCANCEL);
    return true;
  }});
  EXPECT_TRUE(open);
  EXPECT_EQ(0, m_refreshes);
}

}  // namespace
