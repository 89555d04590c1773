// The DICOM printer list and editor driven through their controls over a settings
// database: a printer added through the editor and stored with its film, zooms and
// layouts, the incomplete printer and film messages, the description check of Add, Set
// and Clone, Delete's question and the zoom percentages in ascending order, sorting by the
// header, the row buttons, the double click, a printer without film and the log switch.
#include <testsupport/DialogFixture.h>

#include <dialogs/CPrintersConfiguration.h>
#include <dialogs/DialogIds.h>
#include <filmprint/CDicomPrintManagement.h>
#include <settings/PrinterSettings.h>

namespace {

using namespace kxdlgtest;

// Clicks 10 pixels from the row's left edge and halfway down its height, through the mouse and not
// by setting the selection, so the list sends its usual notifications. The row must exist.
void ClickRow(HWND h, int row) {
  HWND list = Item(h, IDC_PR_LIST);
  // LVM_GETITEMRECT reads the kind of rectangle wanted from the left field and then overwrites it
  // with the result.
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  kxtest::Click(list, POINT{r.left + 10, (r.top + r.bottom) / 2});
}
// Finds an entry by its percentage, because its position depends on which presets exist: with 50,
// 100 and 200 stored, 200 is at index 2. The answer is -1 when the percentage is not listed.
int ZoomIndex(HWND h, int percent) {
  HWND list = Item(h, IDC_PE_ZOOMS);
  const int n = static_cast<int>(SendMessageA(list, LB_GETCOUNT, 0, 0));
  for (int i = 0; i < n; ++i)
    if (static_cast<int>(SendMessageA(list, LB_GETITEMDATA, i, 0)) == percent) return i;
  return -1;
}

// Fills the editor with a complete printer and film.
void FillPrinter(HWND e, const char* description) {
  // Bit depth, zooms and layouts are left as the editor shows them; tests that need them set them
  // separately. The port of 10400 and the 300 dpi are accepted values that single tests replace
  // with refused ones.
  TypeInto(e, IDC_PE_DESCRIPTION, description);
  TypeInto(e, IDC_PE_HOST, "printer.local");
  TypeInto(e, IDC_PE_LOCAL_AE, "VIEWER");
  TypeInto(e, IDC_PE_PORT, "10400");
  TypeInto(e, IDC_PE_REMOTE_AE, "FILM");
  SelectComboEntry(e, IDC_PE_FILM_SIZE, 7);  // 14INX17IN
  TypeInto(e, IDC_PE_WIDTH, "356");
  TypeInto(e, IDC_PE_HEIGHT, "432");
  TypeInto(e, IDC_PE_DPI, "300");
}

// The list opens its editor from inside a button click, so two modal dialogs run nested. RunList
// supplies steps for both: one set for the list, and one step for each editor in the order in
// which they open.
class PrintersConfiguration : public DatabaseDialogTest {
 protected:
  // The association tables are emptied along with the printers because tests count their rows
  // directly.
  void ResetTables() override {
    for (const char* table : {"printer", "printer_film_size_assoc", "printer_film_format_assoc", "printer_zoom_assoc",
                              "printer_zoom_presets"})
      settings::Execute(("DELETE FROM " + std::string(table)).c_str());
    // The presets go in out of order, so a zoom list that comes out as 50, 100, 200 must have been
    // sorted.
    for (int percent : {100, 50, 200}) DbInsertPrinterZoomPreset(percent);
  }
  // Runs the list; each editor the list opens runs the next of editorSteps.
  INT_PTR RunList(CPrintersConfiguration& list, std::vector<Step> listSteps, std::vector<Step> editorSteps) {
    m_editorSteps = std::move(editorSteps);
    // Replaces the way the list runs its editor. The click that opens an editor returns only when
    // this function has returned, so list steps can use the outcome on their next line.
    list.m_runEditor = [this](CPrintersConfigurationDlg& editor) -> INT_PTR {
      // An editor without a step is not opened at all; the list is told that it was cancelled, so
      // an unexpected opening cannot hang the test.
      if (m_editorSteps.empty()) return IDCANCEL;
      Step step = m_editorSteps.front();
      // The step is taken off before the editor runs, so the next editor to open gets the next
      // one.
      m_editorSteps.erase(m_editorSteps.begin());
      HWND listWindow = GetActiveWindow();
      // Steps() holds what is left of the list's own steps, and the nested RunModal puts the
      // editor's in the same place. They are moved aside here and put back afterwards; otherwise
      // the list could not go on.
      std::vector<Step> saved = std::move(Steps());
      const INT_PTR result = RunModal(editor, {step});
      Steps() = std::move(saved);
      (void)listWindow;
      return result;
    };
    return RunModal(list, std::move(listSteps));
  }
  // Used up from the front. A refused description makes the list open the editor again, which
  // takes one more step for the same button click.
  std::vector<Step> m_editorSteps;
};

TEST_F(PrintersConfiguration, AddStoresThePrinterWithItsFilmZoomsAndLayouts) {
  for (const char* lang : {"FR", "EN"}) {
    SetLanguage(lang);
    // The second language must start without the printer of the first, or its description would
    // already exist.
    ResetTables();
    CPrintersConfiguration list;
    MessageBoxes boxes;
    std::vector<std::string> rows;
    RunList(list,
            {[&](HWND h) {
              // By the time this returns, the editor has been filled, accepted and closed, so the
              // new printer is already row 0.
              ClickItem(h, IDC_PR_ADD);
              ClickRow(h, 0);
              SavePicture(h, "printers");
              // The columns are description, AE title, host, port, film size and bits, in the
              // order of the expected row below.
              for (int c = 0; c < 6; ++c) {
                char text[64] = {0};
                LVITEMA item{};
                item.iSubItem = c;
                item.pszText = text;
                item.cchTextMax = sizeof text;
                SendMessageA(Item(h, IDC_PR_LIST), LVM_GETITEMTEXTA, 0, reinterpret_cast<LPARAM>(&item));
                rows.emplace_back(text);
              }
              ClickItem(h, IDCANCEL);
              return true;
            }},
            {[&](HWND e) {
              FillPrinter(e, "Film room");
              SelectComboEntry(e, IDC_PE_BITS, 0);  // 8 bits
              ClickListBoxEntry(e, IDC_PE_ZOOMS, ZoomIndex(e, 200));
              ClickItem(e, 1518);  // 2 x 2
              ClickItem(e, 1522);  // 3 x 4
              ClickItem(e, 1529);  // 4 x 3: a grid the film_format table does not hold
              SavePicture(e, "printer_editor");
              ClickItem(e, IDOK);
              return true;
            }});
    // The message is read only when the check fails, and then there is at least one text, so
    // front() has something to return.
    EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
    EXPECT_EQ((std::vector<std::string>{"Film room", "FILM", "printer.local", "10400", "14INX17IN", "8"}), rows);
    std::list<DPt::PrinterParams> printers;
    ASSERT_TRUE(DbLoadPrinters(printers));
    // The code below takes the first printer and its code, so the test stops here unless there is
    // exactly one.
    ASSERT_EQ(1u, printers.size());
    const auto& p = printers.front();
    EXPECT_EQ("VIEWER", p.myAETitle);
    EXPECT_EQ(8, p.bitDepth);
    std::list<int> zooms;
    DbLoadPrinterZoomPresets(zooms, p.printerCode);
    EXPECT_EQ((std::list<int>{200}), zooms);
    std::list<std::pair<int, int>> formats;
    DbLoadPrinterFilmFormats(formats, p.printerCode);
    // The pairs are sorted before the comparison, so the order in which the database returns them
    // does not matter.
    formats.sort();
    // Three layouts were ticked but two come back: 4 x 3 has no entry in film_format and is left
    // out without a message.
    EXPECT_EQ((std::list<std::pair<int, int>>{{2, 2}, {3, 4}}), formats);  // (columns, rows)
    std::vector<DPt::FilmDesc> films;
    DbLoadPrinterFilmSizes(films, p.printerCode);
    ASSERT_EQ(1u, films.size());
    EXPECT_EQ(356, films[0].width);
    // Nobody typed the densities; they are the editor's starting values, held in hundredths, so 20
    // means 0.20 and 320 means 3.20.
    EXPECT_EQ(20, films[0].minDensity);
    EXPECT_EQ(320, films[0].maxDensity);
  }
}

// Each OK is refused for one reason only, so the two messages also show the order of the checks:
// the film is judged once the printer's own fields are accepted.
TEST_F(PrintersConfiguration, IncompletePrinterOrFilmKeepsTheEditorOpen) {
  CPrintersConfiguration list;
  MessageBoxes boxes;
  bool open1 = false, open2 = false;
  RunList(list, {[&](HWND h) {
            ClickItem(h, IDC_PR_ADD);
            ClickItem(h, IDCANCEL);
            return true;
          }},
          {[&](HWND e) {
            FillPrinter(e, "P");
            TypeInto(e, IDC_PE_PORT, "0");
            ClickItem(e, IDOK);
            open1 = IsWindowVisible(e);
            // The port is put right first; with 0 still in place the printer message would come
            // again and the film would not be reached.
            TypeInto(e, IDC_PE_PORT, "104");
            TypeInto(e, IDC_PE_DPI, "2001");
            ClickItem(e, IDOK);
            open2 = IsWindowVisible(e);
            // Both refusals left the editor running, and only this ends its modal loop.
            ClickItem(e, IDCANCEL);
            return true;
          }});
  EXPECT_TRUE(open1 && open2);
  EXPECT_EQ((std::vector<std::string>{"Not all printer parameters have been filled in",
                                      "The film parameters are not correctly filled in"}),
            boxes.Texts());
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM printer"));
}

// Four button clicks use six editors. The first Add takes one, the second takes two because ALPHA
// is refused and shown again, Set takes one, and Clone takes two because Alpha is refused before
// Beta is accepted.
TEST_F(PrintersConfiguration, DescriptionsAreUniqueIgnoringCaseForAddSetAndClone) {
  CPrintersConfiguration list;
  MessageBoxes boxes;
  std::string reopened;
  RunList(list,
          {[&](HWND h) {
            ClickItem(h, IDC_PR_ADD);  // "Alpha"
            ClickItem(h, IDC_PR_ADD);  // "ALPHA": refused, reopened, cancelled
            ClickRow(h, 0);
            ClickItem(h, IDC_PR_SET);  // keeps "Alpha": accepted
            // The row is selected again because the list was reloaded after Set.
            ClickRow(h, 0);
            ClickItem(h, IDC_PR_CLONE);  // "Alpha" refused, then "Beta"
            ClickItem(h, IDCANCEL);
            return true;
          }},
          {[&](HWND e) {
             FillPrinter(e, "Alpha");
             ClickItem(e, IDOK);
             return true;
           },
           [&](HWND e) {
             FillPrinter(e, "ALPHA");
             ClickItem(e, IDOK);
             return true;
           },
           [&](HWND e) {
             // The reopened editor must still hold the refused text, so that the user can correct
             // it and need not type everything again.
             reopened = ItemText(e, IDC_PE_DESCRIPTION);
             ClickItem(e, IDCANCEL);
             return true;
           },
           [&](HWND e) {
             // Only the port changes, so the description equals that of the printer being edited.
             // The comparison has to leave that printer out, or no printer could be saved under
             // its own name.
             TypeInto(e, IDC_PE_PORT, "105");
             ClickItem(e, IDOK);
             return true;
           },
           [&](HWND e) {
             // A clone opens with the description of its source, so an unchanged OK is the
             // duplicate case.
             ClickItem(e, IDOK);
             return true;
           },
           [&](HWND e) {
             TypeInto(e, IDC_PE_DESCRIPTION, "Beta");
             ClickItem(e, IDOK);
             return true;
           }});
  EXPECT_EQ("ALPHA", reopened);
  EXPECT_EQ((std::vector<std::string>{"This description already exists. Please choose a different one.",
                                      "This description already exists. Please choose a different one."}),
            boxes.Texts());
  // Beta has port 105 although only the source was edited, which shows that the clone was made
  // from the stored, changed printer.
  EXPECT_EQ((std::vector<std::string>{"Alpha|105", "Beta|105"}),
            Rows("SELECT description, port FROM printer ORDER BY description"));
}

TEST_F(PrintersConfiguration, DeleteAsksFirstAndTheZoomListIsInAscendingOrder) {
  CPrintersConfiguration list;
  // The first question is answered No. That the second Delete asks again proves the printer was
  // still there.
  MessageBoxes boxes(IDNO);
  std::vector<int> zoomsShown;
  RunList(list,
          {[&](HWND h) {
            ClickItem(h, IDC_PR_ADD);
            ClickRow(h, 0);
            ClickItem(h, IDC_PR_DELETE);  // answered No
            boxes.SetAnswer(IDYES);
            // Selected anew, so the second Delete does not depend on what the refused one left
            // selected.
            ClickRow(h, 0);
            ClickItem(h, IDC_PR_DELETE);
            ClickItem(h, IDCANCEL);
            return true;
          }},
          {[&](HWND e) {
            FillPrinter(e, "Gamma");
            HWND zooms = Item(e, IDC_PE_ZOOMS);
            // The percentages are read from the item data, which does not depend on how the
            // entries are written.
            for (int i = 0; i < static_cast<int>(SendMessageA(zooms, LB_GETCOUNT, 0, 0)); ++i)
              zoomsShown.push_back(static_cast<int>(SendMessageA(zooms, LB_GETITEMDATA, i, 0)));
            ClickItem(e, IDOK);
            return true;
          }});
  EXPECT_EQ((std::vector<std::string>{"Are you sure you want to delete this Dicom Printer?",
                                      "Are you sure you want to delete this Dicom Printer?"}),
            boxes.Texts());
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM printer"));
  EXPECT_EQ((std::vector<int>{50, 100, 200}), zoomsShown);  // ascending
}

// Gives the column's texts from top to bottom, so comparing two results compares the order of the
// rows. Texts longer than 255 characters would be cut.
std::vector<std::string> Column(HWND h, int column) {
  HWND list = Item(h, IDC_PR_LIST);
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = {0};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
    out.emplace_back(text);
  }
  return out;
}
// A click on the column's header; offset: where in it (two quick clicks at one place
// would make a double click).
void ClickHeader(HWND h, int column, int offset) {
  HWND list = Item(h, IDC_PR_LIST);
  int x = 0;
  // Adds up the widths of the columns to the left, which gives the start of the wanted header.
  // This holds while the list is not scrolled sideways and its columns keep their order.
  for (int c = 0; c < column; ++c) x += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
  kxtest::Click(list, POINT{x + offset, 4});
}
// Writes the printer straight to the database, past the editor's checks, so it has no film, zoom
// or layout. The list must be opened afterwards to show it.
void InsertPrinter(const char* description, const char* ae, const char* host, int port) {
  DPt::PrinterParams p;
  p.description = description;
  p.aeTitle = ae;
  p.hostName = host;
  p.myAETitle = "VIEWER";
  p.port = port;
  p.bitDepth = 12;
  ASSERT_TRUE(DbInsertPrinter(p));
}
// The order is Set, Clone, Delete; the expected triples depend on it.
std::vector<bool> RowButtons(HWND h) {
  return {IsEnabled(h, IDC_PR_SET), IsEnabled(h, IDC_PR_CLONE), IsEnabled(h, IDC_PR_DELETE)};
}

TEST_F(PrintersConfiguration, HeaderClicksSortByTheirColumnAndReverseTheDirection) {
  // The ports tell numbers from text: as numbers they run 104, 200, 11112, but as text 11112 would
  // come before 200. The descriptions mix upper and lower case to show the comparison by bytes.
  InsertPrinter("alpha", "B-AE", "h2", 200);
  InsertPrinter("Zulu", "C-AE", "h3", 11112);
  InsertPrinter("beta", "A-AE", "h1", 104);
  CPrintersConfiguration list;
  std::vector<std::vector<std::string>> orders;
  RunList(list,
          {[&](HWND h) {
            orders.push_back(Column(h, 0));  // opened by description, ascending, byte by byte
            // Each pair is a column and an offset. The list opens sorted by description, so the
            // first click on that column reverses it, while a first click on another column sorts
            // ascending. The two clicks on the port use different offsets to stay single clicks.
            const int clicks[][2] = {{0, 5}, {3, 5}, {3, 30}, {1, 5}, {4, 5}, {5, 5}};
            for (const auto& click : clicks) {
              ClickHeader(h, click[0], click[1]);
              orders.push_back(Column(h, 0));
            }
            ClickItem(h, IDCANCEL);
            return true;
          }},
          {});
  EXPECT_EQ((std::vector<std::vector<std::string>>{
                {"Zulu", "alpha", "beta"},  // upper case first
                {"beta", "alpha", "Zulu"},  // the first click sorts descending
                {"beta", "alpha", "Zulu"},  // port ascending as numbers: 104, 200, 11112
                {"Zulu", "alpha", "beta"},  // port descending
                {"beta", "alpha", "Zulu"},  // AE title ascending
                {"beta", "alpha", "Zulu"},  // film sizes compare equal: the order stays
                {"beta", "alpha", "Zulu"},  // and so do the bits
            }),
            orders);
}

TEST_F(PrintersConfiguration, RowButtonsFollowTheSelectionAndADoubleClickEditsTheRow) {
  InsertPrinter("No film", "FILM", "printer.local", 104);  // no film size, zoom or layout
  CPrintersConfiguration list;
  std::vector<std::vector<bool>> buttons;
  std::string filmCell = "?";
  // Starts at a value that is neither a row nor the -1 that means no selection.
  LRESULT selectedAfterEdit = -2;
  std::vector<bool> buttonsAfterEdit;
  // Starts at 0 so that the expected -1 must have been read from the editor.
  int editorFilmSize = 0;
  std::string editorDescription, editorWidth;
  RunList(list,
          {[&](HWND h) {
            buttons.push_back(RowButtons(h));
            filmCell = Column(h, 4).at(0);
            ClickRow(h, 0);
            buttons.push_back(RowButtons(h));
            HWND rows = Item(h, IDC_PR_LIST);
            RECT r{LVIR_BOUNDS, 0, 0, 0};
            SendMessageA(rows, LVM_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&r));
            // Returns after the editor has been run and closed, so the lines below already see the
            // reloaded list.
            kxtest::DoubleClick(rows, POINT{r.left + 10, (r.top + r.bottom) / 2});
            // After the edit the reloaded list's buttons follow its selection.
            selectedAfterEdit = SendMessageA(rows, LVM_GETNEXTITEM, static_cast<WPARAM>(-1), LVNI_SELECTED);
            buttonsAfterEdit = RowButtons(h);
            ClickItem(h, IDCANCEL);
            return true;
          }},
          {[&](HWND e) {
            editorDescription = ItemText(e, IDC_PE_DESCRIPTION);
            editorFilmSize = static_cast<int>(SendMessageA(Item(e, IDC_PE_FILM_SIZE), CB_GETCURSEL, 0, 0));
            editorWidth = ItemText(e, IDC_PE_WIDTH);
            // A film is needed; no zoom and no layout ticked.
            TypeInto(e, IDC_PE_PORT, "105");
            SelectComboEntry(e, IDC_PE_FILM_SIZE, 7);
            TypeInto(e, IDC_PE_WIDTH, "356");
            TypeInto(e, IDC_PE_HEIGHT, "432");
            TypeInto(e, IDC_PE_DPI, "300");
            ClickItem(e, IDOK);
            return true;
          }});
  EXPECT_EQ((std::vector<std::vector<bool>>{{false, false, false}, {true, true, true}}), buttons);
  // The test does not fix whether the row stays selected after the reload. It asks only that the
  // three buttons agree with it: all enabled with a selection, all disabled without.
  EXPECT_EQ(std::vector<bool>(3, selectedAfterEdit >= 0), buttonsAfterEdit);
  EXPECT_EQ("", filmCell);
  EXPECT_EQ("No film", editorDescription);
  EXPECT_EQ(-1, editorFilmSize);  // a new film
  EXPECT_EQ("0", editorWidth);
  EXPECT_EQ((std::vector<std::string>{"No film|105"}), Rows("SELECT description, port FROM printer"));
  // Layouts, zooms and films, in that order: accepting the editor adds the one film and nothing
  // for the boxes left unticked.
  EXPECT_EQ((std::vector<std::string>{"0", "0", "1"}),
            (std::vector<std::string>{Value("SELECT COUNT(*) FROM printer_film_format_assoc"),
                                      Value("SELECT COUNT(*) FROM printer_zoom_assoc"),
                                      Value("SELECT COUNT(*) FROM printer_film_size_assoc")}));
}

TEST_F(PrintersConfiguration, DeleteMarksTheRowAtTheSamePlaceOrTheNewLast) {
  InsertPrinter("A", "A", "a", 1);
  InsertPrinter("B", "B", "b", 2);
  InsertPrinter("C", "C", "c", 3);
  CPrintersConfiguration list;
  MessageBoxes boxes(IDYES);
  auto selected = [](HWND h) {
    // Starting from -1 searches from the first row; the result is -1 when none is selected.
    const int row = static_cast<int>(SendMessageA(Item(h, IDC_PR_LIST), LVM_GETNEXTITEM, static_cast<WPARAM>(-1),
                                                  LVNI_SELECTED));
    return row < 0 ? std::string("<none>") : Column(h, 0).at(static_cast<size_t>(row));
  };
  std::vector<std::string> marks;
  std::vector<std::vector<bool>> buttons;
  RunList(list,
          {[&](HWND h) {
            ClickRow(h, 1);
            ClickItem(h, IDC_PR_DELETE);  // B: C takes its place
            marks.push_back(selected(h));
            buttons.push_back(RowButtons(h));
            // No row is clicked before this Delete. It works on the mark set by the previous one,
            // which is what lets a user delete several printers in a row.
            ClickItem(h, IDC_PR_DELETE);  // C, the last: A is the new last
            marks.push_back(selected(h));
            ClickItem(h, IDC_PR_DELETE);  // A, the only one
            marks.push_back(selected(h));
            buttons.push_back(RowButtons(h));
            ClickItem(h, IDCANCEL);
            return true;
          }},
          {});
  EXPECT_EQ((std::vector<std::string>{"C", "A", "<none>"}), marks);
  EXPECT_EQ((std::vector<std::vector<bool>>{{true, true, true}, {false, false, false}}), buttons);
  EXPECT_EQ(3u, boxes.Texts().size());
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM printer"));
}

// The first editor goes through the switches and then saves; the second opens the stored printer
// to show what was kept.
TEST_F(PrintersConfiguration, EditorSwitchesSelectAllAndStoresTheDensitiesInHundredths) {
  const std::vector<int> landscape = {IDC_PE_LANDSCAPE_WIDTH, IDC_PE_LANDSCAPE_HEIGHT};
  const std::vector<int> advanced = {IDC_PE_MAX_DENSITY, IDC_PE_MIN_DENSITY, IDC_PE_REQUESTED_SIZE,
                                     IDC_PE_ILLUMINATION, IDC_PE_AMBIENT,     IDC_PE_LUT};
  auto enabled = [](HWND e, const std::vector<int>& ids) {
    std::vector<bool> out;
    for (int id : ids) out.push_back(IsEnabled(e, id));
    return out;
  };
  auto zoomsTicked = [](HWND e) {
    HWND zooms = Item(e, IDC_PE_ZOOMS);
    std::vector<int> out;
    for (int i = 0; i < static_cast<int>(SendMessageA(zooms, LB_GETCOUNT, 0, 0)); ++i)
      if (SendMessageA(zooms, LB_GETSEL, i, 0) > 0) out.push_back(static_cast<int>(SendMessageA(zooms, LB_GETITEMDATA, i, 0)));
    return out;
  };
  // Counts over the editor's own table of layouts, so the 17 expected below is the size of that
  // table.
  auto layoutsTicked = [](HWND e) {
    int n = 0;
    for (const auto& l : CPrintersConfigurationDlg::kLayouts) n += IsChecked(e, l.id) ? 1 : 0;
    return n;
  };
  std::vector<std::vector<bool>> states;
  std::vector<std::vector<int>> zoomTicks;
  std::vector<int> layoutTicks;
  std::vector<std::string> reopened;
  CPrintersConfiguration list;
  MessageBoxes boxes;
  RunList(list,
          {[&](HWND h) {
            ClickItem(h, IDC_PR_ADD);
            ClickRow(h, 0);
            ClickItem(h, IDC_PR_SET);
            ClickItem(h, IDCANCEL);
            return true;
          }},
          {[&](HWND e) {
             states.push_back(enabled(e, landscape));
             states.push_back(enabled(e, advanced));
             // The landscape and advanced fields start disabled. These two clicks have to come
             // before the fields are filled further down.
             ClickItem(e, IDC_PE_LANDSCAPE);
             ClickItem(e, IDC_PE_ADVANCED);
             states.push_back(enabled(e, landscape));
             states.push_back(enabled(e, advanced));
             // "Select all" ticks all while one is unticked, then unticks all.
             ClickListBoxEntry(e, IDC_PE_ZOOMS, ZoomIndex(e, 100));
             zoomTicks.push_back(zoomsTicked(e));
             ClickItem(e, IDC_PE_ZOOMS_ALL);
             zoomTicks.push_back(zoomsTicked(e));
             ClickItem(e, IDC_PE_ZOOMS_ALL);
             zoomTicks.push_back(zoomsTicked(e));
             // The second "select all" left nothing ticked. Ticking 200 alone gives the reopened
             // editor exactly one zoom to show.
             ClickListBoxEntry(e, IDC_PE_ZOOMS, ZoomIndex(e, 200));
             ClickItem(e, IDC_PE_LAYOUTS_ALL);
             layoutTicks.push_back(layoutsTicked(e));
             ClickItem(e, IDC_PE_LAYOUTS_ALL);
             layoutTicks.push_back(layoutsTicked(e));
             // One layout is ticked after all were cleared, and that single tick must survive
             // saving.
             ClickItem(e, CPrintersConfigurationDlg::kLayouts[0].id);
             layoutTicks.push_back(layoutsTicked(e));
             FillPrinter(e, "Densities");
             TypeInto(e, IDC_PE_LANDSCAPE_WIDTH, "432");
             TypeInto(e, IDC_PE_LANDSCAPE_HEIGHT, "356");
             TypeInto(e, IDC_PE_MIN_DENSITY, "0.25");
             // Stored in hundredths with the rest cut off: 2.999 becomes 299, not 300, and is
             // shown as 2.99 when reopened. The 0.25 above becomes 25 and comes back unchanged.
             TypeInto(e, IDC_PE_MAX_DENSITY, "2.999");
             TypeInto(e, IDC_PE_ILLUMINATION, "1800");
             TypeInto(e, IDC_PE_AMBIENT, "12");
             ClickItem(e, IDOK);
             return true;
           },
           [&](HWND e) {
             const auto ticks = zoomsTicked(e);
             // With any number of ticked zooms other than one, the last field becomes "?" and the
             // comparison fails without reading a missing element.
             reopened = {ItemText(e, IDC_PE_MIN_DENSITY), ItemText(e, IDC_PE_MAX_DENSITY),
                         ItemText(e, IDC_PE_LANDSCAPE_WIDTH), std::to_string(layoutsTicked(e)),
                         ticks.size() == 1 ? std::to_string(ticks[0]) : "?"};
             ClickItem(e, IDCANCEL);
             return true;
           }});
  EXPECT_TRUE(boxes.Texts().empty()) << boxes.Texts().front();
  EXPECT_EQ((std::vector<std::vector<bool>>{{false, false},
                                            {false, false, false, false, false, false},
                                            {true, true},
                                            {true, true, true, true, true, true}}),
            states);
  EXPECT_EQ((std::vector<std::vector<int>>{{100}, {50, 100, 200}, {}}), zoomTicks);
  EXPECT_EQ((std::vector<int>{17, 0, 1}), layoutTicks);
  std::list<DPt::PrinterParams> printers;
  ASSERT_TRUE(DbLoadPrinters(printers));
  ASSERT_EQ(1u, printers.size());
  EXPECT_EQ(1800, printers.front().illumination);
  EXPECT_EQ(12, printers.front().reflectedAmbientLight);
  std::vector<DPt::FilmDesc> films;
  DbLoadPrinterFilmSizes(films, printers.front().printerCode);
  ASSERT_EQ(1u, films.size());
  EXPECT_EQ(25, films[0].minDensity);
  EXPECT_EQ(299, films[0].maxDensity);  // truncated
  EXPECT_EQ((std::vector<std::string>{"0.25", "2.99", "432", "1", "200"}), reopened);
}

TEST_F(PrintersConfiguration, TheLogBoxSwitchesThePrintLogAtOnce) {
  // The log switch is static, so the test sets the state it starts from.
  DPt::CDicomPrintManagement::EnableLog(false);
  std::vector<bool> seen;
  // The first opening shows off and turns it on; the second, with a new list object, shows on and
  // turns it off. The state therefore lives outside the dialog, and the test ends with the log off
  // as it began.
  for (int opening = 0; opening < 2; ++opening) {
    CPrintersConfiguration list;
    RunList(list,
            {[&](HWND h) {
              seen.push_back(IsChecked(h, IDC_PR_LOG));
              ClickItem(h, IDC_PR_LOG);
              seen.push_back(DPt::CDicomPrintManagement::IsLogEnable());  // before Close
              ClickItem(h, IDCANCEL);
              return true;
            }},
            {});
  }
  EXPECT_EQ((std::vector<bool>{false, true, true, false}), seen);
  EXPECT_FALSE(DPt::CDicomPrintManagement::IsLogEnable());
}

}  // namespace

namespace {

using namespace kxdlgtest;

// A printer editor that runs steps on the input dialog it opens (whose idle message
// reaches the editor, its owner).
class ScriptedEditor : public CPrintersConfigurationDlg {
 public:
  // One step for each input dialog, used from the front. A step that returns false is kept and
  // tried again at the next idle message.
  std::vector<Step> inputSteps;
  // While a modal dialog waits for input, its owner receives WM_ENTERIDLE with the dialog's handle
  // in lParam. That is the moment to act on the input dialog, since the click that opened it has
  // not returned yet.
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    HWND input = reinterpret_cast<HWND>(lParam);
    // The editor's own handle is excluded, so a step meant for the input dialog never runs on the
    // editor.
    if (message == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && input != m_hWnd && !inputSteps.empty()) {
      Step step = inputSteps.front();
      // Removed before it runs, because a step can make the window process more messages and reach
      // this function again.
      inputSteps.erase(inputSteps.begin());
      // The empty message posted next wakes the dialog's loop, which then goes idle again and
      // gives a repeated step its next chance.
      if (!step(input)) inputSteps.insert(inputSteps.begin(), step);
      ::PostMessageA(input, WM_NULL, 0, 0);
      return 0;
    }
    return CPrintersConfigurationDlg::WindowProc(message, wParam, lParam);
  }
};

class PrinterZooms : public DatabaseDialogTest {
 protected:
  void ResetTables() override {
    settings::Execute("DELETE FROM printer_zoom_presets");
    // The gap between 100 and 200 lets the test see a new 150 placed between them and not at the
    // end.
    for (int percent : {100, 200}) DbInsertPrinterZoomPreset(percent);
  }
};

// Of the four inputs, 0 is not positive, the empty one is no number and 100 already exists, so
// none of them changes the list. Only 150 is inserted.
TEST_F(PrinterZooms, AddInsertsANewPositivePercentageAtOnceInOrder) {
  for (const char* lang : {"FR", "EN"}) {
    SCOPED_TRACE(lang);
    SetLanguage(lang);
    // Without this, the 150 stored in the first language would be a duplicate in the second and
    // would be refused there.
    ResetTables();
    ScriptedEditor editor;
    // Builds a step that types the text and accepts. It keeps only the pointer, which is enough
    // for the string literals passed here.
    auto answer = [](const char* text) {
      return [text](HWND input) {
        TypeInto(input, IDC_INPUT_VALUE, text);
        ClickItem(input, IDOK);
        return true;
      };
    };
    std::string prompt;
    editor.inputSteps = {answer("0"), answer(""), answer("100"), [&](HWND input) {
                           prompt = ItemText(input, IDC_INPUT_LABEL);
                           TypeInto(input, IDC_INPUT_VALUE, "150");
                           SavePicture(input, "zoom_input");
                           ClickItem(input, IDOK);
                           return true;
                         }};
    std::vector<int> shown;
    const INT_PTR result = RunModal(editor, {[&](HWND e) {
      // Each click runs one input dialog to its end, so four clicks use up the four steps in
      // order.
      for (int i = 0; i < 4; ++i) ClickItem(e, IDC_PE_ZOOM_ADD);
      HWND zooms = Item(e, IDC_PE_ZOOMS);
      for (int i = 0; i < static_cast<int>(SendMessageA(zooms, LB_GETCOUNT, 0, 0)); ++i)
        shown.push_back(static_cast<int>(SendMessageA(zooms, LB_GETITEMDATA, i, 0)));
      ClickItem(e, IDCANCEL);
      return true;
    }});
    EXPECT_EQ(IDCANCEL, result);
    EXPECT_EQ(std::string(lang) == "FR" ? "Nouvelle valeur de zoom :" : "New zoom value :", prompt);
    EXPECT_EQ((std::vector<int>{100, 150, 200}), shown);
    std::list<int> stored;
    ASSERT_TRUE(DbLoadZoomPresets(stored));
    // Sorted so that only the stored values are compared here; the order shown in the list was
    // checked above.
    stored.sort();
    EXPECT_EQ((std::list<int>{100, 150, 200}), stored);  // kept although the editor was cancelled
  }
}

}  // namespace
