// Command routing in the framework's order: the active view, its document, the
// document's template, the frame, the application. Each level that has a handler takes
// the command; the first one in that order wins, and update-command-UI requests follow
// the same path.
#include <mfcui/afxwin.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Handlers append their names here and do not reset it, so a test clears it before the dispatch it
// wants to examine.
std::vector<std::string> g_calls;
unsigned g_handlers = 0;  // which levels handle the command (bit per level)
// Powers of two, so a set of levels is a plain OR: kDoc | kFrame is 10.
enum Level { kView = 1, kDoc = 2, kTemplate = 4, kFrame = 8, kApp = 16 };
constexpr UINT kCommand = 1234;

// Each level answers the command only when its bit is set (ON_COMMAND_EX declines).
#define ROUTED_LEVEL(cls, base, bit, name)                                  \
  class cls : public base {                                                  \
   public:                                                                   \
    using base::base;                                                        \
                                                                             \
   protected:                                                                \
    afx_msg BOOL OnCommandHere(UINT) {                                       \
      if (!(g_handlers & (bit))) return FALSE;                               \
      g_calls.push_back(name);                                               \
      return TRUE;                                                           \
    }                                                                        \
    afx_msg void OnUpdateHere(CCmdUI* ui) {                                  \
      if (!(g_handlers & (bit))) {                                           \
        ui->ContinueRouting();                                               \
        return;                                                              \
      }                                                                      \
      g_calls.push_back(std::string("update:") + (name));                   \
      ui->SetCheck(1);                                                       \
      ui->Enable(FALSE);                                                     \
    }                                                                        \
    DECLARE_MESSAGE_MAP()                                                    \
  };                                                                         \
  BEGIN_MESSAGE_MAP(cls, base)                                               \
    ON_COMMAND_EX(kCommand, OnCommandHere)                                   \
    ON_UPDATE_COMMAND_UI(kCommand, OnUpdateHere)                             \
  END_MESSAGE_MAP()

// CView leaves OnDraw pure virtual; this empty override makes the class concrete, so a view can be
// created with new and no window.
class ViewBase : public CView {
 public:
  void OnDraw(CDC*) override {}
};

// With its bit clear a level passes on both kinds of request: the command handler returns FALSE
// and the update handler calls ContinueRouting. Without that call, finding the update entry would
// end the search at the first level, whatever its bit says.
ROUTED_LEVEL(RoutedView, ViewBase, kView, "view")
ROUTED_LEVEL(RoutedDoc, CDocument, kDoc, "document")
ROUTED_LEVEL(RoutedFrame, CFrameWnd, kFrame, "frame")
ROUTED_LEVEL(RoutedApp, CWinApp, kApp, "application")

class TemplateBase : public CSingleDocTemplate {
 public:
  // Supplies the default constructor that the routed class needs. The null runtime classes are
  // enough because the test builds document, frame and view by hand, and the template is only a
  // stop on the route.
  TemplateBase() : CSingleDocTemplate(1, nullptr, nullptr, nullptr) {}
};
ROUTED_LEVEL(RoutedTemplate, TemplateBase, kTemplate, "template")

class CheckingCmdUI : public CCmdUI {
 public:
  // -1 means the setter was never called, which FALSE (0) or TRUE (1) could not express.
  int checked = -1;
  int enabled = -1;
  void Enable(BOOL on) override {
    enabled = on;
    // As in MFC, DoUpdate looks at this flag after routing. If it stayed FALSE, DoUpdate would go
    // on to look for a command handler, find one and call Enable(TRUE) over the handler's
    // Enable(FALSE).
    m_bEnableChanged = TRUE;
  }
  void SetCheck(int check) override { checked = check; }
};

TEST(RoutingTest, CommandsGoToViewDocumentTemplateFrameThenApplication) {
  // Not named again below, but constructing a CWinApp registers it as the current application,
  // which is how routing reaches the last level.
  RoutedApp app;
  RoutedTemplate tmpl;
  RoutedFrame* frame = new RoutedFrame;  // a frame deletes itself only with a window
  RoutedView* view = new RoutedView;
  RoutedDoc* doc = new RoutedDoc;
  // Otherwise removing the last view would make the document delete itself, and the explicit
  // delete at the end would be a second one.
  doc->m_bAutoDelete = FALSE;
  // The links made here and in the next two lines are the route itself: frame to active view, view
  // to document, document to template.
  tmpl.AddDocument(doc);
  doc->AddView(view);
  frame->SetActiveView(view, FALSE);

  struct Case {
    unsigned handlers;
    const char* first;  // nullptr: nobody handles it
  };
  // The first five cases peel off one level at a time (masks 31, 30, 28, 24, 16). The next two
  // leave gaps, to show that declining levels in between are skipped, and the last has no taker.
  const Case cases[] = {
      {kView | kDoc | kTemplate | kFrame | kApp, "view"},
      {kDoc | kTemplate | kFrame | kApp, "document"},
      {kTemplate | kFrame | kApp, "template"},
      {kFrame | kApp, "frame"},
      {kApp, "application"},
      {kView | kApp, "view"},
      {kDoc | kFrame, "document"},
      {0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.handlers);
    // Mask 10 as an example: the view's bit 1 is clear, so it declines; the document's bit 2 is
    // set, so it logs "document" and returns TRUE; the frame's bit 8 is never tested.
    g_handlers = c.handlers;
    g_calls.clear();
    // The request enters at the frame although the frame ranks fourth, because the frame offers it
    // to its active view first. The null last argument asks for the handler to be run, not just
    // looked up.
    const BOOL handled = frame->OnCmdMsg(kCommand, CN_COMMAND, nullptr, nullptr);
    EXPECT_EQ(handled, c.first != nullptr);
    // Comparing the whole vector also fails if a second level ran after the first.
    if (c.first) EXPECT_EQ(g_calls, (std::vector<std::string>{c.first}));
    else EXPECT_TRUE(g_calls.empty());

    // The update request takes the same path and stops at the first handler.
    g_calls.clear();
    // A new object for each case, so that the -1 marks are fresh.
    CheckingCmdUI ui;
    ui.m_nID = kCommand;
    ui.DoUpdate(frame, TRUE);
    if (c.first) {
      EXPECT_EQ(g_calls, (std::vector<std::string>{std::string("update:") + c.first}));
      EXPECT_EQ(ui.checked, 1);
      EXPECT_EQ(ui.enabled, FALSE);
    } else {
      // No update handler acted: the command stays enabled because handler entries
      // exist (the _EX ones only decline when run).
      EXPECT_EQ(ui.enabled, TRUE);
      EXPECT_EQ(ui.checked, -1);
    }
  }

  // Unlink first, then delete: the frame forgets the view and the document drops it, so neither is
  // left holding a pointer to a freed object. The template is a local and outlives the document
  // that refers to it.
  frame->SetActiveView(nullptr, FALSE);
  doc->RemoveView(view);
  delete view;
  delete doc;
  delete frame;
}

// Has a command entry but no update handler, so the enabled state depends only on whether DoUpdate
// finds a command handler.
class HandlerOnlyFrame : public CFrameWnd {
 protected:
  afx_msg void OnIt() { g_calls.push_back("it"); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(HandlerOnlyFrame, CFrameWnd)
  ON_COMMAND(77, OnIt)
END_MESSAGE_MAP()

TEST(RoutingTest, DisableIfNoHandlerKeepsCommandsWithHandlersEnabled) {
  HandlerOnlyFrame* frame = new HandlerOnlyFrame;
  CheckingCmdUI with, without;
  with.m_nID = 77;
  without.m_nID = 78;
  g_calls.clear();
  with.DoUpdate(frame, TRUE);
  without.DoUpdate(frame, TRUE);
  EXPECT_EQ(with.enabled, TRUE);
  EXPECT_EQ(without.enabled, FALSE);
  EXPECT_TRUE(g_calls.empty());  // finding the handler does not run it
  // Ids the framework ignores.
  CheckingCmdUI zero;
  zero.m_nID = 0;
  EXPECT_TRUE(zero.DoUpdate(frame, TRUE));
  // Still -1: Enable was not called, neither to enable nor to disable.
  EXPECT_EQ(zero.enabled, -1);
  delete frame;
}

}  // namespace

namespace {

class MenuFrame : public CFrameWnd {
 protected:
  // Empty but needed: the update handler for 501 changes only the text, so this command entry is
  // what keeps the item from being greyed.
  afx_msg void OnA() {}
  afx_msg void OnUpdateA(CCmdUI* ui) { ui->SetText("Renamed"); }
  afx_msg void OnUpdateB(CCmdUI* ui) { ui->SetCheck(1); }
  afx_msg void OnUpdateC(CCmdUI* ui) { ui->SetRadio(TRUE); }
  afx_msg void OnUpdateD(CCmdUI* ui) { ui->Enable(FALSE); }
  DECLARE_MESSAGE_MAP()
};
BEGIN_MESSAGE_MAP(MenuFrame, CFrameWnd)
  ON_COMMAND(501, OnA)
  ON_UPDATE_COMMAND_UI(501, OnUpdateA)
  ON_UPDATE_COMMAND_UI(502, OnUpdateB)
  ON_UPDATE_COMMAND_UI(503, OnUpdateC)
  ON_UPDATE_COMMAND_UI(504, OnUpdateD)
END_MESSAGE_MAP()

TEST(RoutingTest, PopupItemsAreUpdatedWhenThePopupOpens) {
  MenuFrame* frame = new MenuFrame;
  CMenu popup;
  ASSERT_TRUE(popup.CreatePopupMenu());
  popup.AppendMenu(MF_STRING, 501, "A");
  popup.AppendMenu(MF_STRING, 502, "B");
  popup.AppendMenu(MF_SEPARATOR);
  popup.AppendMenu(MF_STRING, 503, "C");
  popup.AppendMenu(MF_STRING, 504, "D");
  popup.AppendMenu(MF_STRING, 505, "E (no handler)");
  popup.AppendMenu(MF_STRING, 0xF060, "System command (left alone)");
  // The frame has no window, so the message goes straight to its window procedure. The zero high
  // word of the last argument says that this is not the window menu.
  AfxCallWndProc(frame, nullptr, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), MAKELPARAM(0, 0));
  CString text;
  popup.GetMenuString(501, text, MF_BYCOMMAND);
  EXPECT_EQ(text, "Renamed");
  EXPECT_EQ(popup.GetMenuState(501, MF_BYCOMMAND) & (MF_GRAYED | MF_CHECKED), 0u);
  // Only the check bit is examined, since 502 has no command handler to keep it enabled.
  EXPECT_EQ(popup.GetMenuState(502, MF_BYCOMMAND) & MF_CHECKED, static_cast<UINT>(MF_CHECKED));
  MENUITEMINFOA info{};
  info.cbSize = sizeof info;
  // The radio mark is a type flag and the check a state flag, so both groups are requested.
  info.fMask = MIIM_FTYPE | MIIM_STATE;
  ASSERT_TRUE(popup.GetMenuItemInfo(503, &info));
  EXPECT_TRUE(info.fType & MFT_RADIOCHECK);
  EXPECT_TRUE(info.fState & MFS_CHECKED);
  EXPECT_EQ(popup.GetMenuState(504, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(popup.GetMenuState(505, MF_BYCOMMAND) & MF_GRAYED, static_cast<UINT>(MF_GRAYED));
  EXPECT_EQ(popup.GetMenuState(0xF060, MF_BYCOMMAND) & MF_GRAYED, 0u);
  // With automatic enabling off, items without a handler stay as they are.
  frame->m_bAutoMenuEnable = FALSE;
  // The first pass greyed 505, and with automatic enabling off the second would not restore it, so
  // it is enabled by hand to show that it is then left alone.
  popup.EnableMenuItem(505, MF_BYCOMMAND | MF_ENABLED);
  AfxCallWndProc(frame, nullptr, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(popup.m_hMenu), MAKELPARAM(0, 0));
  EXPECT_EQ(popup.GetMenuState(505, MF_BYCOMMAND) & MF_GRAYED, 0u);
  delete frame;
}

}  // namespace

#include <win32/messagebox.h>

namespace {

class SavingDoc : public CDocument {
 public:
  std::vector<std::string> saved;
  bool saveWorks = true;
  // Records the path instead of writing a file, and reports whatever result the test has chosen.
  BOOL OnSaveDocument(LPCSTR path) override {
    saved.emplace_back(path);
    return saveWorks;
  }
};

TEST(DocumentTest, ModifiedDocumentAsksBeforeItIsDropped) {
  std::vector<std::string> prompts;
  int answer = IDNO;
  // The handler refers to locals of this test, so the previous one is put back at the end.
  KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT type) {
    prompts.emplace_back(text);
    EXPECT_EQ(type & MB_TYPEMASK, static_cast<UINT>(MB_YESNOCANCEL));
    return answer;
  });
  SavingDoc doc;
  doc.m_bAutoDelete = FALSE;
  EXPECT_TRUE(doc.SaveModified());  // unchanged: nothing asked
  EXPECT_TRUE(prompts.empty());
  doc.SetPathName("/data/study.kx");
  doc.SetModifiedFlag();
  struct Case {
    int answer;
    bool saveWorks;
    BOOL result;
    size_t saves;
  };
  // Cancel stops the close without saving, No lets it go on without saving, and Yes depends on the
  // one save attempt.
  const Case cases[] = {{IDCANCEL, true, FALSE, 0}, {IDNO, true, TRUE, 0}, {IDYES, false, FALSE, 1}, {IDYES, true, TRUE, 1}};
  for (const Case& c : cases) {
    answer = c.answer;
    doc.saveWorks = c.saveWorks;
    doc.saved.clear();
    // Set again for each case, because a successful save clears the flag and an unmodified
    // document would not ask.
    doc.SetModifiedFlag();
    EXPECT_EQ(doc.SaveModified(), c.result);
    EXPECT_EQ(doc.saved.size(), c.saves);
    // No returns TRUE yet leaves the document modified. The override does not touch the flag, so
    // its caller is expected to clear it after a save that worked.
    EXPECT_EQ(doc.IsModified(), !(c.answer == IDYES && c.saveWorks));
  }
  ASSERT_FALSE(prompts.empty());
  EXPECT_EQ(prompts[0], "Save changes to /data/study.kx?");
  EXPECT_EQ(doc.GetTitle(), "study.kx");
  // The framework's own save writes nothing and says so.
  CDocument plain;
  plain.m_bAutoDelete = FALSE;
  EXPECT_FALSE(plain.OnSaveDocument("/tmp/x"));
  KxSetMessageBoxHandler(previous);
}

}  // namespace
