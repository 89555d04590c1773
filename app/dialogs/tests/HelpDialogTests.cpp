// Help and legal information: the user documents of the interface language opened through
// the desktop's opener (a stand-in that records its arguments), the French failure texts,
// the logo's web site, the legal dialog collapsed and expanded, its label per language
// and the version text.
#include <testsupport/DialogFixture.h>

#include <dialogs/CHelp.h>
#include <dialogs/DialogIds.h>

#include <fstream>
#include <sstream>
#include <sys/stat.h>

namespace {

using namespace kxdlgtest;

// Drives the help and legal dialogs through their buttons and checks what reaches the outside. The
// fixture writes a small script as the opener and a documents folder; Configure points each help
// dialog at them. A test clicks inside the modal loop, then compares the dialog's result, the
// message boxes caught and the arguments the script recorded, which Opened reads back.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HelpDialog : public DialogTest {
 protected:
  void SetUp() override {
    DialogTest::SetUp();
    // The stand-in opener writes its arguments, one a line, into opened.txt.
    m_opener = m_dir.Write("opener.sh", "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" + m_dir.File("opened.tmp") +
                                            "\"\nmv \"" + m_dir.File("opened.tmp") + "\" \"" +
                                            m_dir.File("opened.txt") + "\"\n");
    ::chmod(m_opener.c_str(), 0755);
    // Each language gets just one of the two documents, so the French shortcuts document is the
    // missing one that the failure test asks for.
    m_dir.Write("docs/FR/KX_HELP.PDF", "%PDF-1.4\n");
    m_dir.Write("docs/EN/KX_RESUM.PDF", "%PDF-1.4\n");
  }
  // The script writes opened.tmp and then renames it, so opened.txt is complete as soon as it
  // exists. If it does not appear in time, ReadFile gives an empty string and the caller's
  // comparison fails.
  std::string Opened() {
    struct stat st {};
    kxtest::PumpUntil([&] { return ::stat(m_dir.File("opened.txt").c_str(), &st) == 0; }, 10000);
    return ReadFile(m_dir.File("opened.txt"));
  }
  void Configure(CHelp& help) {
    help.SetHelpFolder(m_dir.File("docs"));
    help.SetOpener(m_opener);
    // The space is deliberate: the script records one argument a line, so an address split at the
    // space would show up as two lines.
    help.SetWebSite("https://www.example.org/kolt oxu");
    help.m_runLegalDialog = false;
  }
  kxtest::TempDir m_dir{"kx-dialogs-help"};
  std::string m_opener;
};

TEST_F(HelpDialog, GeneralOpensTheGuideOfTheInterfaceLanguageAndCloses) {
  // Each round clicks the button whose document exists in that language. The record of the round
  // before is removed first, or Opened would return at once with the old path.
  for (const char* lang : {"FR", "EN"}) {
    SetLanguage(lang);
    ::unlink(m_dir.File("opened.txt").c_str());
    CHelp help;
    Configure(help);
    MessageBoxes boxes;
    const INT_PTR result = RunModal(help, {[&](HWND h) {
      SavePicture(h, "help");
      ClickItem(h, std::string(lang) == "FR" ? IDC_HELP_GENERAL : IDC_HELP_SHORTCUTS);
      return true;
    }});
    EXPECT_EQ(IDOK, result);
    if (std::string(lang) == "FR") {
      EXPECT_EQ(m_dir.File("docs") + "/FR/KX_HELP.PDF\n", Opened());
    } else {
      EXPECT_EQ(m_dir.File("docs") + "/EN/KX_RESUM.PDF\n", Opened());
    }
    EXPECT_TRUE(boxes.Texts().empty());
  }
}

TEST_F(HelpDialog, AMissingDocumentOrOpenerIsReportedInFrenchAndTheDialogCloses) {
  SetLanguage("FR");
  {
    CHelp help;
    Configure(help);
    MessageBoxes boxes;
    const INT_PTR result = RunModal(help, {[&](HWND h) {
      ClickItem(h, IDC_HELP_SHORTCUTS);  // no French shortcuts document
      return true;
    }});
    EXPECT_EQ(IDOK, result);
    ASSERT_EQ(1u, boxes.Texts().size());
    EXPECT_EQ("Erreur : fichier d'aide '" + m_dir.File("docs") + "/FR/KX_RESUM.PDF' introuvable", boxes.Texts()[0]);
  }
  // Here the document exists and the opener does not, which must give a different text from the
  // missing document above.
  CHelp help;
  Configure(help);
  help.SetOpener(m_dir.File("no-such-opener"));
  MessageBoxes boxes;
  RunModal(help, {[&](HWND h) {
    ClickItem(h, IDC_HELP_GENERAL);
    return true;
  }});
  ASSERT_EQ(1u, boxes.Texts().size());
  // The literal is split after \xe9 because a hex escape takes in every hex digit that follows,
  // and the next letter, e, is one.
  EXPECT_EQ("Erreur : aucune application associ\xe9" "e au fichier d'aide '" + m_dir.File("docs") + "/FR/KX_HELP.PDF'",
            boxes.Texts()[0]);
}

TEST_F(HelpDialog, TheLogoOpensTheWebSiteAsOneArgumentAndInformationAsksForTheLegalDialog) {
  CHelp help;
  Configure(help);
  bool stayed = false;
  const INT_PTR result = RunModal(help, {[&](HWND h) {
    ClickItem(h, IDC_HELP_LOGO);
    // Taken between the two clicks: the logo must leave the dialog open, and only the information
    // button ends it.
    stayed = IsWindowVisible(h);
    ClickItem(h, IDC_HELP_INFORMATION);
    return true;
  }});
  EXPECT_TRUE(stayed);
  EXPECT_EQ(IDOK, result);
  EXPECT_TRUE(help.LegalInformationRequested());
  EXPECT_EQ("https://www.example.org/kolt oxu\n", Opened());
}

TEST_F(HelpDialog, LegalInformationStartsCollapsedAndExpandsBy160Pixels) {
  for (const char* lang : {"FR", "EN"}) {
    SetLanguage(lang);
    CLegalInformation legal;
    std::vector<std::string> buttons;
    int collapsed = 0, expanded = 0;
    RunModal(legal, {[&](HWND h) {
      RECT r;
      GetWindowRect(h, &r);
      collapsed = r.bottom - r.top;
      buttons.push_back(ItemText(h, IDC_LEGAL_MORE));
      SavePicture(h, "legal");
      ClickItem(h, IDC_LEGAL_MORE);
      GetWindowRect(h, &r);
      expanded = r.bottom - r.top;
      buttons.push_back(ItemText(h, IDC_LEGAL_MORE));
      SavePicture(h, "legal_expanded");
      ClickItem(h, IDOK);
      return true;
    }});
    // The difference of two whole window heights is compared, so the size of the frame and caption
    // cancels out.
    EXPECT_EQ(160, expanded - collapsed);
    if (std::string(lang) == "EN") {
      EXPECT_EQ((std::vector<std::string>{"More information", "Less information..."}), buttons);
      EXPECT_EQ(2295, legal.GetPictureId());
    } else {
      EXPECT_EQ(2274, legal.GetPictureId());
    }
    // With start position 0, rfind can match only at the very beginning, so a result of 0 means
    // the text starts with this prefix.
    EXPECT_EQ(0u, legal.GetText().rfind("KOLT OXU version ", 0));
    EXPECT_NE(std::string::npos, legal.GetText().find("\r\n   - DICOM ToolKit (DcmTk, Offis) version 3.5.2"));
    // Looks for a backslash followed by the letter n: line breaks must have become real ones, not
    // stayed as escapes.
    EXPECT_EQ(std::string::npos, legal.GetText().find("\\n"));
  }
}

TEST(VersionDisplayer, ShowsTheVersionWithoutItsLastNumberAndErrorTextsWithoutABlock) {
  EXPECT_EQ("2.0.1", CStaticVersionDisplayer::ShownVersion("2.0.1.7"));
  EXPECT_EQ("1.6.0", CStaticVersionDisplayer::ShownVersion("1.6.0.3"));
  EXPECT_EQ("", CStaticVersionDisplayer::ShownVersion("2"));
  CStaticVersionDisplayer displayer;
  displayer.SetExecutable("/nonexistent/program");
  std::string name, version;
  displayer.GetTexts(name, version);
  EXPECT_EQ("Error: Viewer Name Unavailable!", name);
  EXPECT_EQ("Error: Version Unavailable!", version);
}

}  // namespace
