// The composer's window driven by real clicks: the layout buttons, the page view with CT
// cells, selection and deletion, page navigation by the wheel. Picture:
// test-output/film_composer_2x2.png.
#include <film/CFilmComposeurDlg.h>
#include <film/FilmCells.h>
#include <film/FilmIds.h>

#include <imagebank/CGBitmap.h>
#include <testsupport/SkinFixture.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <QImage>
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace {

const char* const kCt = "/usr/lib/python3/dist-packages/pydicom/data/test_files/CT_small.dcm";

// A CT cell as a workspace's file gives it (a copy of the sample, which the cell reads).
CImageBox* CtCell() {
  int result = 0;
  return film::NewCellFromFile(kCt, nullptr, result);
}

void ClickItem(HWND dialog, int id) {
  HWND item = ::GetDlgItem(dialog, id);
  ASSERT_NE(item, nullptr) << id;
  RECT r;
  ::GetClientRect(item, &r);
  kxtest::Click(item, POINT{r.right / 2, r.bottom / 2});
  kxtest::PumpMessages();
}

std::string Title(HWND hwnd) {
  char text[256] = {};
  ::GetWindowTextA(hwnd, text, sizeof text);
  return text;
}

TEST(ComposerWindow, LayoutButtonsPagesAndSelectionThroughTheMouse) {
  if (!std::filesystem::exists(kCt)) GTEST_SKIP() << "no pydicom samples";
  // Without a settings database the placement cannot be read or stored: the composer says
  // so and goes on.
  std::vector<std::string> boxes;
  KxSetMessageBoxHandler([&boxes](HWND, LPCSTR text, LPCSTR, UINT) {
    boxes.push_back(text ? text : "");
    return IDOK;
  });
  CFilmComposeurDlg composer;
  ASSERT_TRUE(composer.Create(nullptr));
  HWND hwnd = composer.m_hWnd;
  composer.MoveWindow(0, 0, 700, 800);
  composer.ShowWindow(SW_SHOW);
  kxtest::PumpMessages();
  EXPECT_EQ(Title(hwnd), "Film Composer: Film 1");
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_FILM_NEXT)));
  EXPECT_FALSE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_FILM_PRINT)));

  ClickItem(hwnd, IDC_FILM_LAYOUT_2X2);
  EXPECT_EQ(composer.GetColumns(), 2);
  EXPECT_EQ(composer.GetRows(), 2);
  for (int i = 0; i < 5; ++i) composer.AddImage(CtCell());
  composer.UpdateControls();
  kxtest::PumpMessages();
  EXPECT_EQ(composer.GetImageCount(), 5);
  EXPECT_EQ(Title(hwnd), "Film Composer: Film 2 / 2");
  EXPECT_TRUE(::IsWindowEnabled(::GetDlgItem(hwnd, IDC_FILM_PRINT)));

  // Back to the first page with the "<" button; the page view shows four CT cells.
  ClickItem(hwnd, IDC_FILM_PREVIOUS);
  EXPECT_EQ(composer.GetCurrentPage(), 0);
  EXPECT_EQ(Title(hwnd), "Film Composer: Film 1 / 2");
  const CRect page = composer.GetPageRect();
  ASSERT_GT(page.Width(), 100);
  ASSERT_EQ(composer.GetPageBitmaps().size(), 4u);
  for (const auto& bitmap : composer.GetPageBitmaps()) {
    int lit = 0;
    for (int y = 0; y < bitmap->GetHeight(); ++y)
      for (int x = 0; x < bitmap->GetWidth(); ++x)
        if (bitmap->GetData()[y * bitmap->GetNBytesPerLine() + 3 * x] > 20) ++lit;
    EXPECT_GT(lit, bitmap->GetWidth() * bitmap->GetHeight() / 10) << "every place of the page shows its CT";
  }

  // A click in the lower right place selects it; Ctrl+click adds the upper left one.
  kxtest::Click(hwnd, POINT{page.left + 3 * page.Width() / 4, page.top + 3 * page.Height() / 4});
  kxtest::PumpMessages();
  EXPECT_TRUE(composer.IsSelected(3));
  kxtest::Click(hwnd, POINT{page.left + page.Width() / 4, page.top + page.Height() / 4}, Qt::LeftButton,
                Qt::ControlModifier);
  kxtest::PumpMessages();
  EXPECT_TRUE(composer.IsSelected(0));
  EXPECT_TRUE(composer.IsSelected(3));
  std::filesystem::create_directories("test-output");
  kxtest::SaveWindowPng(hwnd, "test-output", "film_composer_2x2");

  // "Image" deletes both; with "Delete and shift" the fifth image moves onto page 1.
  ClickItem(hwnd, IDC_FILM_IMAGE);
  EXPECT_EQ(composer.GetImageCount(), 3);
  EXPECT_NE(composer.GetCell(2), nullptr);
  EXPECT_EQ(composer.GetCell(3), nullptr);
  EXPECT_EQ(Title(hwnd), "Film Composer: Film 1 / 1");

  // 1 x 1 through its button: three pages, Page Down moves on.
  ClickItem(hwnd, IDC_FILM_LAYOUT_1X1);
  EXPECT_EQ(composer.GetPageCount(), 4);
  // The wheel turned away from the user goes to the next page, towards the user back.
  kxtest::Wheel(hwnd, POINT{page.left + 10, page.top + 10}, -120);
  kxtest::PumpMessages();
  EXPECT_EQ(composer.GetCurrentPage(), 1);
  EXPECT_EQ(Title(hwnd), "Film Composer: Film 2 / 3");
  kxtest::Wheel(hwnd, POINT{page.left + 10, page.top + 10}, 120);
  kxtest::PumpMessages();
  EXPECT_EQ(composer.GetCurrentPage(), 0);
  composer.DestroyWindow();
  KxSetMessageBoxHandler(nullptr);
}

}  // namespace

// The nine layout buttons and the format list inside the "Format" group: the group box
// paints its whole inside, and above them it hid them (users could not choose a layout).
// Each button shows its caption, the list its current format; a click on a button and the
// arrow keys on the list change the layout. Picture: test-output/film_composer_layout_controls.png.
TEST(ComposerWindow, TheLayoutButtonsAndTheFormatListShowAndChooseTheLayout) {
  kxtest::SetDarkScheme();
  KxSetMessageBoxHandler([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
  CFilmComposeurDlg composer;
  ASSERT_TRUE(composer.Create(nullptr));
  HWND hwnd = composer.m_hWnd;
  composer.MoveWindow(0, 0, 700, 800);
  composer.ShowWindow(SW_SHOW);
  kxtest::PumpMessages();
  // Bright pixels (captions) and distinct colours inside a control, read from the window
  // as the screen shows it.
  const auto look = [&](int id) {
    const QImage shot = kxtest::WindowImage(hwnd, true);
    RECT window, item;
    ::GetWindowRect(hwnd, &window);
    ::GetWindowRect(::GetDlgItem(hwnd, id), &item);
    int bright = 0;
    std::set<QRgb> colours;
    for (int y = item.top - window.top; y < item.bottom - window.top; ++y)
      for (int x = item.left - window.left; x < item.right - window.left; ++x) {
        const QRgb p = shot.pixel(x, y);
        colours.insert(p);
        if (qGray(p) > 150) ++bright;
      }
    return std::make_pair(bright, colours.size());
  };
  for (const auto& layout : CFilmComposeurDlg::LayoutButtons()) {
    SCOPED_TRACE(layout.tooltip);
    EXPECT_GT(look(static_cast<int>(layout.id)).first, 8) << "the caption shows";
  }
  const auto [listBright, listColours] = look(IDC_FILM_FORMATS);
  EXPECT_GT(listBright, 8) << "the format list shows its format";
  EXPECT_GT(listColours, 3u) << "and its frame and arrow";
  std::filesystem::create_directories("test-output");
  kxtest::SaveWindowPng(hwnd, "test-output", "film_composer_layout_controls");

  // The 2 x 3 button by the mouse: the layout, the button pushed, the list on its format.
  ClickItem(hwnd, IDC_FILM_LAYOUT_2X3);
  EXPECT_EQ(composer.GetColumns(), 2);
  EXPECT_EQ(composer.GetRows(), 3);
  EXPECT_EQ(::SendMessageA(::GetDlgItem(hwnd, IDC_FILM_LAYOUT_2X3), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_EQ(::SendMessageA(::GetDlgItem(hwnd, IDC_FILM_LAYOUT_1X1), BM_GETCHECK, 0, 0), BST_UNCHECKED);
  EXPECT_EQ(Title(::GetDlgItem(hwnd, IDC_FILM_FORMATS)), "2 x 3");
  // The list by the keyboard: a click gives it the focus (and opens it), Escape closes it,
  // the Up arrow takes the format above (2 x 2), which the buttons follow.
  ClickItem(hwnd, IDC_FILM_FORMATS);
  kxtest::KeyClick(hwnd, Qt::Key_Escape);
  kxtest::PumpMessages();
  kxtest::KeyClick(hwnd, Qt::Key_Up);
  kxtest::PumpMessages();
  EXPECT_EQ(Title(::GetDlgItem(hwnd, IDC_FILM_FORMATS)), "2 x 2");
  EXPECT_EQ(composer.GetColumns(), 2);
  EXPECT_EQ(composer.GetRows(), 2);
  EXPECT_EQ(::SendMessageA(::GetDlgItem(hwnd, IDC_FILM_LAYOUT_2X2), BM_GETCHECK, 0, 0), BST_CHECKED);
  EXPECT_TRUE(::IsWindowVisible(hwnd)) << "Escape closed the list, not the composer";
  composer.DestroyWindow();
  KxSetMessageBoxHandler(nullptr);
}

// The action buttons after a resize from the one-row arrangement (a wide window) to the
// two-row one that also lowers the window: "Film" and the "Page" group stand above "Print"
// and "Save as..." (they landed below them: the controls along the bottom were told apart
// by the preview area as it stood before the first move).
TEST(ComposerWindow, ANarrowerLowerWindowPutsFilmAndThePageGroupAboveTheTwoButtonRows) {
  kxtest::SetDarkScheme();
  KxSetMessageBoxHandler([](HWND, LPCSTR, LPCSTR, UINT) { return IDOK; });
  CFilmComposeurDlg composer;
  ASSERT_TRUE(composer.Create(nullptr));
  HWND hwnd = composer.m_hWnd;
  composer.ShowWindow(SW_SHOW);
  const auto client = [&](int id) {
    RECT r{};
    ::GetWindowRect(::GetDlgItem(hwnd, id), &r);
    ::MapWindowPoints(nullptr, hwnd, reinterpret_cast<POINT*>(&r), 2);
    return r;
  };
  composer.MoveWindow(0, 0, 700, 800);
  kxtest::PumpMessages();
  composer.MoveWindow(0, 0, 1250, 800);
  kxtest::PumpMessages();
  EXPECT_EQ(client(IDC_FILM_PRINT).top, client(IDC_FILM_FILM).top) << "one row beside Film on the wide window";
  composer.MoveWindow(0, 0, 700, 700);
  kxtest::PumpMessages();
  RECT area{};
  ::GetClientRect(hwnd, &area);
  const RECT film = client(IDC_FILM_FILM), page = client(IDC_FILM_PAGE_GROUP), print = client(IDC_FILM_PRINT),
             save = client(IDC_FILM_SAVE_AS), archive = client(IDC_FILM_ARCHIVE);
  const int h = print.bottom - print.top;
  EXPECT_EQ(film.top, area.bottom - (3 * h + 30));
  EXPECT_LE(film.bottom, print.top);
  EXPECT_LE(page.bottom, print.top) << "the Page group overlaps the buttons";
  EXPECT_EQ(print.top, area.bottom - (2 * h + 20));
  EXPECT_EQ(save.top, print.top);
  EXPECT_EQ(archive.top, area.bottom - (h + 10));
  EXPECT_EQ(print.left, 10);
  // What the resize painted is the whole window as a full repaint draws it: no grey band of
  // the larger preview area left under the Page group and beside the buttons.
  const QImage painted = kxtest::WindowImage(hwnd, true);
  kxtest::SaveWindowPng(hwnd, "test-output", "film_composer_two_rows_after_wide");
  composer.RedrawWindow(nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  kxtest::PumpMessages();
  const QImage repainted = kxtest::WindowImage(hwnd, true);
  ASSERT_EQ(painted.size(), repainted.size());
  int stale = 0;
  QRect where;
  for (int y = 0; y < painted.height(); ++y)
    for (int x = 0; x < painted.width(); ++x)
      if (painted.pixel(x, y) != repainted.pixel(x, y)) {
        ++stale;
        where |= QRect(x, y, 1, 1);
      }
  EXPECT_EQ(stale, 0) << "pixels left from before the resize in " << where.x() << ", " << where.y() << " "
                      << where.width() << " x " << where.height();
  // Below the page's preview area, beside the buttons, the dialog's own background (the
  // pictures hold the window with its frame: client points are offset by it).
  RECT frameRect{};
  POINT origin{0, 0};
  ::GetWindowRect(hwnd, &frameRect);
  ::ClientToScreen(hwnd, &origin);
  const auto at = [&](const QImage& image, int x, int y) {
    return image.pixel(x + origin.x - frameRect.left, y + origin.y - frameRect.top);
  };
  const QRgb background = at(repainted, area.right - 20, area.bottom - 5);
  EXPECT_EQ(at(painted, area.right - 20, area.bottom - 5), background);
  EXPECT_EQ(at(painted, (print.right + save.left) / 2, archive.top + 2), background) << "between the two button columns";
  EXPECT_EQ(at(painted, save.right + 20, archive.bottom - 2), background) << "right of the buttons";
  composer.DestroyWindow();
  KxSetMessageBoxHandler(nullptr);
}
