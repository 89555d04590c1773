// The edge cases of the toolbar window and its controls, on small documents: the
// header's defaults and refusals, the sizes after the frame's layout, replicas on two
// screens, the cell fits of image and text buttons, text buttons that keep their own
// state, combo boxes that keep their selection across languages, static texts with
// their affix, icon list item heights and the image size switch at 42 pixels.
#include <testsupport/ShippedDocs.h>

#include <widgetkit/ZRMFC_ButtonStage.h>
#include <widgetkit/ZRMFC_ToolbarControls.h>
#include <widgetkit/ZRMFC_VARNButton.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <mfc/ModuleState.h>
#include <rastercore/TI_Raster.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <testsupport/XmlDocs.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>

namespace {

// One control of each kind and a second static text, with the identifiers the tests pass to Get. T
// is the one toolbar known here, so a description with another name finds no identifier.
const char* const kConfigID =
    "<ConfigID>"
    "<ToolBarsID><ToolBar name='T' ID='10001' TemplateID='1793'/></ToolBarsID>"
    "<ButtonsID ModuleRc='artpack.dll' RepRCBig='PNG128X128' RepRCSmall='PNG42X42'>"
    "<ButtonNorm><ImageBig ID='12009'/><ImageSmall ID='12017'/></ButtonNorm>"
    "<ButtonPushed><ImageBig ID='12011'/><ImageSmall ID='12019'/></ButtonPushed>"
    "<ButtonFocused><ImageBig ID='12010'/><ImageSmall ID='12018'/></ButtonFocused>"
    "<OngletNorm ID='12100'/><OngletFocused ID='12102'/><OngletPushed ID='12101'/>"
    "<Button name='b0' ID='997'><ImageBig ID='12002'/><ImageSmall ID='12001'/></Button>"
    "</ButtonsID>"
    "<ButtonTextID><ButtonText name='bt0' ID='500'/></ButtonTextID>"
    "<SliderID><Slider name='s0' ID='600'/></SliderID>"
    "<StaticTextID><StaticText name='t0' ID='700'/><StaticText name='t1' ID='701'/></StaticTextID>"
    "<ComboBoxID><ComboBox name='c0' ID='800'/></ComboBoxID>"
    "<ListIconesID><ListIcones name='l0' ID='900'/></ListIconesID>"
    "<IdAutoRange begin='49999' end='40000'/>"
    "</ConfigID>";

// Both arguments are pasted in as XML, so they must be well formed. Suffix='1' on t0 places its
// text after the value; t1 has no such attribute and its text comes before.
std::string Lang(const std::string& items, const std::string& caption) {
  return "<ConfigLanguage><ContainerLang/>"
         "<ButtonLang><Button name='b0'><ToolTip>Quit</ToolTip></Button></ButtonLang>"
         "<ButtonTextLang><ButtonText name='bt0'><InnerText>" + caption +
         "</InnerText><ToolTip FontName='Verdana' FontSize='12'>Tip</ToolTip></ButtonText></ButtonTextLang>"
         "<StaticTextLang><StaticText name='t0'><InnerText Suffix='1'> im/s</InnerText></StaticText>"
         "<StaticText name='t1'><InnerText>Speed </InnerText></StaticText></StaticTextLang>"
         "<ComboBoxLang><ComboBox name='c0'>" + items + "</ComboBox></ComboBoxLang>"
         "<SliderLang/></ConfigLanguage>";
}

// A toolbar description: the header attributes and elements given, then one container
// holding one control of each kind.
std::string Toolbar(const std::string& header, const std::string& extra = "",
                    const std::string& slider = "RangeMin='0' RangeMax='100' TicFreq='10' LineSize='1' PageSize='10'") {
  // The header goes into the opening tag and extra between the colours and the container. The
  // controls fill the grid of 2 rows and 6 columns without overlap. Some tests cut or replace
  // pieces of this text by searching for it, so a change of wording or order here must be followed
  // there.
  return "<ToolBar name='T' " + header + ">"
         "<BackGroundColor colorR='33' colorG='33' colorB='33'/><SelectedColor colorR='79' colorG='96' colorB='120'/>"
         "<SelectedColorCombo colorR='33' colorG='33' colorB='33'/><TextColor colorR='200' colorG='200' colorB='200'/>" +
         extra +
         "<Container name='box' borderSize='0' NbRows='2' NbColumns='6' marge='0'>"
         "<Rect widthPercent='50' heightPercent='100' posXRelativPercent='0' posYRelativPercent='0'/>"
         "<Button name='b0' Row='0' Column='0'/>"
         "<ButtonText name='bt0' Row='0' Column='1' heightPercentWidh='50'/>"
         "<Slider name='s0' Row='0' Column='2' ColSpan='2' " + slider + "/>"
         "<StaticText name='t0' Row='1' Column='0' ColSpan='2'/>"
         "<StaticText name='t1' Row='1' Column='2' ColSpan='2'/>"
         "<ComboBox name='c0' Row='1' Column='4' ColSpan='2'/>"
         "<ListIcones name='l0' Row='0' Column='4' ColSpan='2'/>"
         "</Container></ToolBar>";
}

// A complete header that is accepted as it stands; tests that are not about the header use it.
const char* const kHeader = "type='mono' height='90' width='200' posDocking='bottom' marge='2'";

// Unlike a fixture that builds everything in SetUp, this one leaves reading and showing to each
// test, so that a test can change the texts, the header or the number of screens first, or go
// without a window.
class SmallToolbar : public ::testing::Test {
 protected:
  // A test may have made no frame, or destroyed it already, hence the checks. The bar goes before
  // the frame that is its parent, and the shared rasters go after both.
  void TearDown() override {
    bar.reset();
    if (frame && ::IsWindow(frame->m_hWnd)) frame->DestroyWindow();
    kxtest::PumpMessages();
    ZRMFC_ButtonRcManager::o_FreeCommonRaster();
  }
  // Each call replaces the bar with a new one and overwrites the file. The number of screens is
  // set before the description is read. False can also mean that one of the two documents did not
  // load.
  bool Read(const std::string& toolbar, int screens = 1) {
    bar = std::make_unique<ZRMFC_CVarnToolBar>();
    bar->o_SetNbEcrans(screens);
    // The language text is built from items and caption at this moment, so a test has to change
    // them before it calls Read.
    if (!kxtest::LoadText(idXml, kConfigID) || !kxtest::LoadText(langXml, Lang(items, caption))) return false;
    const std::string path = dir.Path() + "/toolbar.xml";
    std::ofstream(path) << toolbar;
    return bar->o_bSerializeFromXmlFileAndRessource(path, idXml, "", langXml);
  }
  // Needs a bar that has been read. It overwrites frame, so a test that shows a second bar
  // destroys the first frame beforehand. The layout runs after o_Create, because it is what gives
  // the docked bar its size.
  void Show() {
    frame = new CFrameWnd;
    ASSERT_TRUE(frame->Create(nullptr, "Small", WS_OVERLAPPEDWINDOW, CRect(0, 0, 1000, 300)));
    ASSERT_TRUE(bar->o_Create(frame));
    frame->ShowWindow(SW_SHOW);
    frame->RecalcLayout();
    frame->UpdateWindow();
    kxtest::PumpMessages();
  }
  template <class T>
  T* Get(int id) {
    // The permanent map holds only windows with a C++ object attached, so a bare window gives
    // null, and so does a control of another type. Callers compare with null before use.
    return dynamic_cast<T*>(CWnd::FromHandlePermanent(::GetDlgItem(bar->m_hWnd, id)));
  }
  int ClientWidth() {
    CRect r;
    frame->GetClientRect(&r);
    return r.Width();
  }

  kxtest::ViewerImages images;
  kxtest::TempDir dir;
  XML::CGXML idXml, langXml;
  // Three entries, so that a combo box can hold a selection that is neither the first nor the
  // default.
  std::string items = "<InnerText>Abdomen</InnerText><InnerText>Lung</InnerText><InnerText>Bone</InnerText>";
  std::string caption = "Cine";
  CFrameWnd* frame = nullptr;
  std::unique_ptr<ZRMFC_CVarnToolBar> bar;
};

// Goes through headers that are accepted and refused, then takes a sound description apart: one
// colour removed, then a name without an identifier.
TEST_F(SmallToolbar, TheHeaderReadsItsDefaultsAndRefusesWhatIsMissing) {
  // The expected style is 0 for mono, 1 for etendue and 2 for replication; an unknown type falls
  // back to 0. The refused rows have an unknown docking side, no docking side and no width.
  struct Case {
    const char* header;
    const char* extra;
    bool ok;
    int style;
    float alpha;
  } cases[] = {
      {"height='90' width='200' posDocking='bottom' marge='2'", "", true, 0, 0.8f},               // no type: mono
      {"type='etendue' height='90' width='200' posDocking='top' marge='2'", "", true, 1, 0.8f},
      {"type='replication' height='90' width='200' posDocking='left' marge='2'", "", true, 2, 0.8f},
      {"type='other' height='90' width='200' posDocking='right' marge='2'", "", true, 0, 0.8f},
      {kHeader, "<ButtonNormalAlpha></ButtonNormalAlpha>", true, 0, 0.8f},  // empty: kept
      {kHeader, "<ButtonNormalAlpha>0.5</ButtonNormalAlpha>", true, 0, 0.5f},
      {"height='90' width='200' posDocking='middle' marge='2'", "", false, 0, 0.8f},
      {"height='90' width='200' marge='2'", "", false, 0, 0.8f},
      {"height='90' posDocking='bottom' marge='2'", "", false, 0, 0.8f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.header) + c.extra);
    EXPECT_EQ(Read(Toolbar(c.header, c.extra)), c.ok);
    // After a refusal the bar's values are not looked at; the next turn makes a new bar.
    if (!c.ok) continue;
    EXPECT_EQ(bar->o_GetStyle(), c.style);
    EXPECT_FLOAT_EQ(bar->o_GetButtonNormalAlpha(), c.alpha);
    EXPECT_EQ(bar->o_GetControlID(), 10001);
    EXPECT_EQ(bar->o_GetTemplateID(), 1793);
    EXPECT_EQ(bar->o_GetColorText(), RGB(200, 200, 200));
  }
  // Docked at the bottom: the width is replaced, the height kept.
  ASSERT_TRUE(Read(Toolbar(kHeader)));
  // The header says 200. The true width is known after the frame's layout, which the test on
  // screens checks.
  EXPECT_EQ(bar->o_GetWidth(), 10000);
  EXPECT_EQ(bar->o_GetHeight(), 90);
  EXPECT_EQ(bar->o_GetDockingSide(), ZRMFC_DOCK_BOTTOM);
  // A required colour missing fails; a toolbar unknown to the identifiers cannot be made.
  std::string noText = Toolbar(kHeader);
  // Cuts from the text colour up to the container. With an empty extra nothing else lies between
  // the two.
  noText.replace(noText.find("<TextColor"), noText.find("<Container") - noText.find("<TextColor"), "");
  EXPECT_FALSE(Read(noText));
  std::string unknown = Toolbar(kHeader);
  // name='T' is 8 characters long, and its first occurrence is in the opening tag.
  unknown.replace(unknown.find("name='T'"), 8, "name='U'");
  EXPECT_FALSE(Read(unknown));
  frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Small", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 200)));
  // The refusal at reading is repeated at creation, even with a valid frame.
  EXPECT_FALSE(bar->o_Create(frame));
}

TEST_F(SmallToolbar, AnEmptyLanguageDocumentLeavesTheTextsEmpty) {
  // Does not go through Read, which would load a language document.
  bar = std::make_unique<ZRMFC_CVarnToolBar>();
  ASSERT_TRUE(kxtest::LoadText(idXml, kConfigID));
  XML::CGXML empty;  // nothing loaded
  const std::string path = dir.Path() + "/toolbar.xml";
  std::ofstream(path) << Toolbar(kHeader);
  // Missing texts do not refuse the bar; missing identifiers do, as the header test shows.
  ASSERT_TRUE(bar->o_bSerializeFromXmlFileAndRessource(path, idXml, "", empty));
  Show();
  auto* text = Get<ZRMFC_CVARNButtonText>(500);
  ASSERT_NE(text, nullptr);
  EXPECT_TRUE(text->o_GetText().empty());
  EXPECT_TRUE(Get<ZRMFC_VARNButton>(997)->o_GetTooltipText().empty());
}

// o_GetWidth answers for one screen in mono style and for the whole bar in etendue style, while
// the window spans the frame in the mono case as well.
TEST_F(SmallToolbar, AfterTheLayoutTheWidthIsTheFramesPerScreen) {
  ASSERT_TRUE(Read(Toolbar(kHeader), 2));  // mono on two screens: half the width
  Show();
  EXPECT_EQ(bar->o_GetWidth(), ClientWidth() / 2);
  CRect barRect;
  bar->GetWindowRect(&barRect);
  EXPECT_EQ(barRect.Width(), ClientWidth());
  EXPECT_EQ(barRect.Height(), 90);
  // The first bar and its frame are taken down in this order, since Show is about to overwrite the
  // frame pointer.
  bar.reset();
  frame->DestroyWindow();
  ASSERT_TRUE(Read(Toolbar("type='etendue' height='90' width='200' posDocking='bottom' marge='2'"), 2));
  Show();
  EXPECT_EQ(bar->o_GetWidth(), ClientWidth());
}

// One entry in the control array stands for both copies of a button, so a command given by
// identifier reaches the two windows.
TEST_F(SmallToolbar, ReplicasShowTheContainerOnEachScreenAndShareTheirIdentifiers) {
  ASSERT_TRUE(Read(Toolbar("type='replication' height='90' width='200' posDocking='bottom' marge='0'"), 2));
  Show();
  ASSERT_EQ(bar->o_GetNbReplicas(), 2);
  CWndID* entry = bar->o_GetCtrlArray().o_Find(997);
  ASSERT_NE(entry, nullptr);
  // Both windows are listed under the one identifier, the first screen's copy at index 0.
  ASSERT_EQ(entry->m_windows.GetSize(), 2);
  auto* first = dynamic_cast<ZRMFC_VARNButton*>(entry->m_windows.GetAt(0));
  auto* second = dynamic_cast<ZRMFC_VARNButton*>(entry->m_windows.GetAt(1));
  ASSERT_TRUE(first && second);
  // The second copy lies one screen (half the frame) further right.
  EXPECT_EQ(second->o_GetRect().left - first->o_GetRect().left, ClientWidth() / 2);
  // One call by identifier; the checks below find the lock on both copies.
  bar->o_LockPushButton(997, true);
  EXPECT_TRUE(first->o_IsPushLocked());
  EXPECT_TRUE(second->o_IsPushLocked());
  // Writes a picture to the output directory; nothing is compared with it here.
  kxtest::SaveWindowPng(bar->m_hWnd, KX_TEST_OUTPUT_DIR, "widgetkit_toolbar_replicas");
}

TEST_F(SmallToolbar, ImageButtonsTakeTheLargestCentredSquareOrTheWholeCell) {
  ASSERT_TRUE(Read(Toolbar(kHeader)));
  Show();
  auto* button = Get<ZRMFC_VARNButton>(997);
  ASSERT_NE(button, nullptr);
  ZRMFC_CContainer* box = button->o_GetParent();
  ASSERT_NE(box, nullptr);
  // A container of one cell of 30 x 40.
  box->o_SetRect(RECT{100, 10, 129 + 5 * 30, 49 + 40});
  // The box runs from 100 to 279 and from 10 to 89. Counting the last pixel, that is 180 x 80, and
  // 6 columns and 2 rows give cells of 30 x 40.
  const RECT cell = box->o_GetCellRect(0, 0, 1, 1);
  ASSERT_EQ(cell.right - cell.left, 30);
  ASSERT_EQ(cell.bottom - cell.top, 40);
  // Moving the box does not move the button by itself in this test; it computes its place again
  // here.
  button->o_UpdateDisplayRect();
  RECT r = button->o_GetRect();
  EXPECT_EQ(r.right - r.left, 30);
  EXPECT_EQ(r.bottom - r.top, 30);
  // The square has the side of the shorter edge, 30, and the 10 spare pixels are split: (40 - 30)
  // / 2 = 5 above it.
  EXPECT_EQ(r.top - cell.top, 5);
  EXPECT_EQ(r.left, cell.left);
  CRect window;
  button->GetWindowRect(&window);
  bar->ScreenToClient(&window);
  // The window itself must follow the computed rectangle. Its screen coordinates were first turned
  // into those of the bar.
  EXPECT_EQ(window.left, r.left);
  EXPECT_EQ(window.top, r.top);
  // With picture stretch the whole cell.
  std::string stretched = Toolbar(kHeader);
  // The searched text is 17 characters long and is put back with the attribute added.
  stretched.replace(stretched.find("<Button name='b0'"), 17, "<Button name='b0' PictureStretch='true'");
  bar.reset();
  frame->DestroyWindow();
  ASSERT_TRUE(Read(stretched));
  Show();
  // The earlier button went with the first bar, so it is looked up again.
  button = Get<ZRMFC_VARNButton>(997);
  ASSERT_NE(button, nullptr);
  button->o_GetParent()->o_SetRect(RECT{100, 10, 129 + 5 * 30, 49 + 40});
  button->o_UpdateDisplayRect();
  r = button->o_GetRect();
  EXPECT_EQ(r.right - r.left, 30);
  EXPECT_EQ(r.bottom - r.top, 40);
}

TEST_F(SmallToolbar, ButtonsUpTo42PixelsShowTheSmallImagesAndWiderOnesTheBig) {
  ASSERT_TRUE(Read(Toolbar(kHeader)));
  Show();
  // The two sides of the limit: 42 still takes the small image, 43 the big one.
  for (int width : {42, 43}) {
    SCOPED_TRACE(width);
    auto* button = new ZRMFC_VARNButton;
    // The probe takes its pictures from the shipped button Quitter, not from the small
    // description.
    ASSERT_TRUE(button->o_GetbuttonRcManager()->o_bSerializeFromXml(images.ids.o_GetNode("ButtonsID", "Button", "Quitter")));
    // A square of the tested width, with an identifier of its own: 4042 or 4043.
    ASSERT_TRUE(button->o_Create("probe", RECT{600, 2, 600 + width, 2 + width}, bar.get(), 4000 + width));
    button->UpdateWindow();
    kxtest::PumpMessages();
    // The painted button keeps no composed raster; the size it composes at tells the image.
    TI_Raster composed;
    button->o_GetButtonStage()->CalcOutRasterProps(0, &composed);
    EXPECT_EQ(composed.width, width > 42 ? 128 : 42);
    // Deleted while the bar, its parent, still exists.
    delete button;
  }
}

TEST_F(SmallToolbar, TextButtonsFitTheirHeightToTheWidthAndKeepTheirOwnState) {
  // A cell and the rectangle wanted at 50 percent. If the height for the full width fits, the
  // spare height is split: 100 x 50 in 80 leaves 15 above. If it does not, the width follows from
  // the height: 30 * 100 / 50 = 60, leaving 20 on each side.
  struct Case {
    RECT cell;
    RECT want;
  } cases[] = {
      {{0, 0, 100, 80}, {0, 15, 100, 65}},   // 100 x 50, 15 below the top
      {{0, 0, 100, 30}, {20, 0, 80, 30}},    // 60 x 30, 20 right of the left
      {{0, 0, 100, 50}, {0, 0, 100, 50}},    // already right
  };
  for (const Case& c : cases) {
    const RECT r = ZRMFC_CVARNButtonText::o_AdjustHeightPercentWidth(c.cell, 50);
    EXPECT_EQ(r.left, c.want.left);
    EXPECT_EQ(r.top, c.want.top);
    EXPECT_EQ(r.right, c.want.right);
    EXPECT_EQ(r.bottom, c.want.bottom);
  }
  // A percentage of 0 means no fitting: the bottom stays at the cell's 80.
  EXPECT_EQ(ZRMFC_CVARNButtonText::o_AdjustHeightPercentWidth(RECT{0, 0, 100, 80}, 0).bottom, 80);

  ASSERT_TRUE(Read(Toolbar(kHeader)));
  Show();
  auto* text = Get<ZRMFC_CVARNButtonText>(500);
  ASSERT_NE(text, nullptr);
  CString caption;
  text->GetWindowText(caption);
  EXPECT_STREQ(caption, "Cine");
  EXPECT_EQ(text->o_GetTooltipText(), L"Tip");
  EXPECT_EQ(text->GetTooltip()->o_GetFontName(), "Verdana");
  // A text button keeps the 12 it was given, whereas image buttons raise it to 15.
  EXPECT_EQ(text->GetTooltip()->o_GetFontHeight(), 12);
  EXPECT_FALSE(bar->o_IsButtonEnabled(500));  // not an image button
  // A plain window disable is undone at once; its own EnableWindow holds.
  bar->EnableWindow(500, false);
  EXPECT_TRUE(text->IsWindowEnabled());
  text->EnableWindow(0);
  EXPECT_FALSE(text->IsWindowEnabled());
  // Enabled again because the click further down needs a window that takes input.
  text->EnableWindow(1);
  // Locked: highlighted even after a click.
  bar->o_LockPushButton(500, true);
  const CRect r = text->o_GetRect();
  kxtest::Click(bar->m_hWnd, POINT{(r.left + r.right) / 2, (r.top + r.bottom) / 2});
  EXPECT_TRUE(text->GetState() & BST_PUSHED);
  // Unlocking alone clears the highlight, without another click.
  bar->o_LockPushButton(500, false);
  EXPECT_FALSE(text->GetState() & BST_PUSHED);
}

TEST_F(SmallToolbar, ACaptionWiderThanItsButtonIsLeftAligned) {
  // Must be set before Read, which puts it into the language document.
  caption = "A caption far too long for its small button";
  ASSERT_TRUE(Read(Toolbar(kHeader)));
  Show();
  auto* text = Get<ZRMFC_CVARNButtonText>(500);
  ASSERT_NE(text, nullptr);
  // Makes sure that the text really is wider than the button; otherwise the next check would say
  // nothing about long captions.
  EXPECT_GT(text->o_GetTextWidth(), text->o_GetRect().right - text->o_GetRect().left);
  // BS_CENTER is made of the bits of BS_LEFT and BS_RIGHT, so testing for BS_LEFT alone would also
  // accept a centred caption. Masking with both and comparing tells them apart.
  EXPECT_EQ(text->GetStyle() & (BS_LEFT | BS_CENTER), static_cast<DWORD>(BS_LEFT));
}

// t0 has its affix after the value and t1 before it. The blank between the two parts belongs to
// the affix, so none is added.
TEST_F(SmallToolbar, StaticTextsComposeTheirValueWithTheirAffix) {
  ASSERT_TRUE(Read(Toolbar(kHeader)));
  Show();
  auto* suffixed = Get<ZRMFC_CVarnStaticText>(700);
  auto* prefixed = Get<ZRMFC_CVarnStaticText>(701);
  ASSERT_TRUE(suffixed && prefixed);
  EXPECT_TRUE(bar->o_SetStaticText(700, L"12"));
  EXPECT_TRUE(bar->o_SetStaticText(701, L"12"));
  CString a, b;
  suffixed->GetWindowText(a);
  prefixed->GetWindowText(b);
  EXPECT_STREQ(a, "12 im/s");
  EXPECT_STREQ(b, "Speed 12");
  // Setting the value that is already there answers false, as does an identifier that no static
  // text has.
  EXPECT_FALSE(bar->o_SetStaticText(700, L"12"));
  EXPECT_FALSE(bar->o_SetStaticText(701, L"12"));
  EXPECT_FALSE(bar->o_SetStaticText(12345, L"12"));
}

TEST_F(SmallToolbar, AComboKeepsItsSelectionInAnotherLanguage) {
  ASSERT_TRUE(Read(Toolbar(kHeader)));
  Show();
  auto* combo = Get<ZRMFC_CVarnComboBox>(800);
  ASSERT_NE(combo, nullptr);
  EXPECT_EQ(combo->GetCount(), 3);
  EXPECT_EQ(combo->GetCurSel(), 0);
  // The last entry, so that falling back to entry 0 would be noticed.
  combo->SetCurSel(2);
  XML::CGXML other;
  ASSERT_TRUE(kxtest::LoadText(other, Lang("<InnerText>Abdomen</InnerText><InnerText>Poumon</InnerText>"
                                           "<InnerText>Os</InnerText>", "Ciné")));
  ZRMFC_ConfigLangTagXml lang;
  lang.o_bSerializeFromXml(other.GetDocument()->getDocumentElement());
  EXPECT_TRUE(bar->o_UpdateLanguageXml(lang));
  // The index is kept, not the text: entry 2 was Bone and is now Os.
  EXPECT_EQ(combo->GetCurSel(), 2);
  std::wstring value;
  ASSERT_TRUE(combo->o_GetItemValue(2, value));
  EXPECT_EQ(value, L"Os");
  // Three entries have the indexes 0 to 2, so 3 is refused.
  EXPECT_FALSE(combo->o_GetItemValue(3, value));
  // The container frames the closed field only.
  CRect window;
  combo->GetWindowRect(&window);
  EXPECT_EQ(combo->o_GetRect().bottom - combo->o_GetRect().top, window.Height());
}

// First reads sliders on their own, without a bar or a window, then checks the list of icons in a
// shown bar.
TEST_F(SmallToolbar, SlidersNeedTheirFiveAttributesAndIconListsTheirWidthAsHeight) {
  {
    XML::CGXML ids, lang, doc;
    ASSERT_TRUE(kxtest::LoadText(ids, kConfigID) && kxtest::LoadText(lang, Lang(items, caption)));
    ZRMFC_ConfigIDTagXML idConfig;
    ZRMFC_ConfigLangTagXml langConfig;
    idConfig.o_bSerializeFromXml(ids.GetDocument()->getDocumentElement());
    langConfig.o_bSerializeFromXml(lang.GetDocument()->getDocumentElement());
    for (const char* attributes : {"RangeMin='0' RangeMax='100' TicFreq='10' LineSize='1'",
                                   "RangeMin='0' RangeMax='100' TicFreq='10' LineSize='1' PageSize='10'"}) {
      ASSERT_TRUE(kxtest::LoadText(doc, std::string("<Slider name='s0' Row='0' Column='0' ") + attributes + "/>"));
      ZRMFC_CVARNSlider slider;
      // The expected answer comes from the attributes themselves: the first set lacks PageSize and
      // must be refused, the second is complete.
      EXPECT_EQ(slider.o_bSerializeFromXml(doc.GetDocument()->getDocumentElement(), idConfig, langConfig),
                std::string(attributes).find("PageSize") != std::string::npos)
          << attributes;
    }
  }
  ASSERT_TRUE(Read(Toolbar(kHeader)));
  Show();
  auto* list = Get<ZRMFC_VarnListIcones>(900);
  ASSERT_NE(list, nullptr);
  // The list refuses texts; entries are added below by sending the message directly, which gets
  // round this method.
  EXPECT_EQ(list->AddString("refused"), -1);
  list->SendMessage(LB_ADDSTRING, 0, 0);
  list->SendMessage(LB_ADDSTRING, 0, 0);
  // Called after the entries are in, so the height asked for below is the one set for the present
  // width.
  list->o_UpdateDisplayRect();
  const int width = list->o_GetRect().right - list->o_GetRect().left;
  // Entries are as high as the list is wide, up to the 255 pixels a list box entry can have: a
  // width of 300 would give 255. Index 1 exists because two entries were added.
  EXPECT_EQ(static_cast<int>(list->SendMessage(LB_GETITEMHEIGHT, 1)), std::min(width, 255));
  EXPECT_EQ(list->o_GetIDTmp(), -1);
}

// The button has neither a window nor a container here, so what it answers are its own fallbacks.
TEST(ToolbarTooltip, FontHeightIsAtLeast15ForImageButtons) {
  ZRMFC_VARNButton button;
  // 12 is below the least height and becomes 15; 20 is above it and is kept.
  button.o_SetFontSize(12);
  EXPECT_EQ(button.GetTooltip()->o_GetFontHeight(), 15);
  button.o_SetFontSize(20);
  EXPECT_EQ(button.GetTooltip()->o_GetFontHeight(), 20);
  // Without a toolbar around it: alpha 0.8, colour pictures, the button face for text.
  EXPECT_FLOAT_EQ(button.o_GetButtonNormalAlpha(), 0.8f);
  EXPECT_FALSE(button.o_IsButtonNormalBlackAndWhite());
  EXPECT_EQ(button.o_GetColorText(), static_cast<COLORREF>(::GetSysColor(COLOR_BTNFACE)));
  // A colour set on the button itself takes the place of the system colour.
  button.o_SetTextColor(RGB(1, 2, 3));
  EXPECT_EQ(button.o_GetColorText(), RGB(1, 2, 3));
}

}  // namespace

namespace {

// The identifier document as a resource of the module that shows the toolbar (the
// viewer's ConfigID is resource 1790 of type "XML"), the others as files.
TEST(ToolbarFromResource, ReadsTheIdentifiersFromTheCurrentResourceModule) {
  kxtest::ViewerImages images;
  // The resource module is a setting that outlasts this test, so it is kept here and put back at
  // the end.
  const HINSTANCE saved = AfxGetResourceHandle();
  AfxSetResourceHandle(KX_THIS_MODULE());
  ZRMFC_CVarnToolBar bar;
  int id = 1790;
  EXPECT_TRUE(bar.o_bSerializeFromXmlFileAndRessource(kxtest::ToolbarDocument("ToolBar_ViewerPadrail.xml"), id, "XML",
                                                      kxtest::ToolbarDocument("LangFR.xml")));
  EXPECT_EQ(bar.o_GetControlID(), 10001);
  EXPECT_EQ(bar.o_GetName(), "ToolBarViewer Padrail");
  TAG_sINFOS_CMD infos;
  int quit = 997;
  // The name comes from the identifiers read out of the resource, which shows that they were
  // really used.
  EXPECT_TRUE(bar.o_GetInfosCmd(quit, infos));
  EXPECT_EQ(infos.name, "Quitter");
  // No identifiers can be read under this number, nor, further down, with a null type; in both
  // cases the bar is refused although the two files are good.
  int missing = 1791;
  EXPECT_FALSE(bar.o_bSerializeFromXmlFileAndRessource(kxtest::ToolbarDocument("ToolBar_ViewerPadrail.xml"), missing,
                                                       "XML", kxtest::ToolbarDocument("LangFR.xml")));
  EXPECT_FALSE(bar.o_bSerializeFromXmlFileAndRessource(kxtest::ToolbarDocument("ToolBar_ViewerPadrail.xml"), id, nullptr,
                                                       kxtest::ToolbarDocument("LangFR.xml")));
  AfxSetResourceHandle(saved);
}

// A picture control as a dialog subclasses it: the PNG over the background colour, its
// transparent parts showing the colour.
TEST(ToolbarPicture, ShowsThePngOverItsBackground) {
  kxtest::ViewerImages images;
  // The raster is handed to the caller, so the unique_ptr frees it. It is also the reference for
  // the comparison of pixels.
  std::unique_ptr<TI_Raster> png(ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource("PNG", 12100));
  ASSERT_NE(png, nullptr);
  const int w = png->width, h = png->height;
  auto* frame = new CFrameWnd;
  ASSERT_TRUE(frame->Create(nullptr, "Picture", WS_OVERLAPPEDWINDOW, CRect(0, 0, 300, 200)));
  CWnd plain;
  // Exactly as large as the picture, so that no scaling comes between the raster and the screen.
  ASSERT_TRUE(plain.CreateEx(0, AfxRegisterWndClass(0), "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 10 + w, 10 + h), frame, 42));
  // A window handle can be bound to one CWnd at a time. Detaching frees it for the picture and
  // keeps the destructor of plain from destroying the window.
  const HWND hWnd = plain.Detach();
  {
    ZRMFC_StaticPicture picture;
    ASSERT_TRUE(picture.SubclassWindow(hWnd));
    // The window already has its size when it is subclassed, so the picture is told to take over
    // its rectangle.
    picture.o_UpdateRectInterne();
    picture.SetIDRcNorm(12100);
    // Full red and blue with no green, so a transparent pixel that missed the background would
    // stand out.
    picture.o_SetBkColor(RGB(255, 0, 255));
    EXPECT_EQ(picture.o_GetRect().right, w);
    frame->ShowWindow(SW_SHOW);
    picture.Invalidate();
    picture.UpdateWindow();
    kxtest::PumpMessages();
    const QImage shown = kxtest::WindowImage(picture.m_hWnd);
    ASSERT_EQ(shown.width(), w);
    int matching = 0;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) {
        // Rows are GetLineBytes apart, which may be more than 4 * w. Each pixel has 4 bytes in the
        // order blue, green, red, alpha.
        const auto* p = static_cast<const unsigned char*>(png->data) + static_cast<size_t>(y) * png->GetLineBytes() + 4 * x;
        const int a = p[3];
        // Mixes the picture with the background by its alpha. Green has no background term because
        // that part is 0. With red 100 and alpha 128: (100 * 128 + 255 * 127) / 255 = 177. Alpha 0
        // gives the pure background.
        const int want[3] = {(p[2] * a + 255 * (255 - a)) / 255, (p[1] * a) / 255, (p[0] * a + 255 * (255 - a)) / 255};
        const QRgb c = shown.pixel(x, y);
        // Adds 1 for a pixel whose three channels are each within 3 of the wanted value, which
        // leaves room for rounding.
        matching += std::abs(qRed(c) - want[0]) <= 3 && std::abs(qGreen(c) - want[1]) <= 3 &&
                    std::abs(qBlue(c) - want[2]) <= 3;
      }
    // More than nine tenths of the pixels must agree; for 100 pixels that is at least 91.
    EXPECT_GT(matching, w * h * 9 / 10);
    // The window is destroyed while its C++ object still exists, and before the frame that holds
    // it.
    picture.DestroyWindow();
  }
  frame->DestroyWindow();
  kxtest::PumpMessages();
  ZRMFC_ButtonRcManager::o_FreeCommonRaster();
}

}  // namespace
