// The composer's window driven by real clicks: the layout buttons, the page view with CT
// cells, selection and deletion, page navigation by the wheel. Picture:
// test-output/film_composer_2x2.png.
#include <film/CFilmComposeurDlg.h>
#include <film/FilmCells.h>
#include <film/FilmIds.h>

#include <imagebank/CGBitmap.h>
#include <testsupport/WindowDriver.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <filesystem>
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
