// A DICOM print runs beside the user interface: the progress dialog keeps answering while
// the printer stays silent, its Cancel (clicked on the button) ends the print within a
// second or two, and the job says it was cancelled.
#include <film/CFilmPrintProgressDlg.h>
#include <film/FilmIds.h>

#include "FilmCellFixture.h"

#include <filmprint/CDicomPrintManagement.h>
#include <filmprint/DPtRecords.h>
#include <filmprint/IAdapterDcmFileForPrinter.h>

#include <testsupport/HostileHttpServer.h>
#include <testsupport/SkinFixture.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from, Clock::time_point to) { return std::chrono::duration<double>(to - from).count(); }

// Steps that act on the modal dialog each time its loop goes idle (the owner's
// WM_ENTERIDLE); a step answers false to run again at the next idle message.
using Step = std::function<bool(HWND)>;
std::vector<Step> g_steps;

LRESULT OwnerProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
  if (msg == WM_ENTERIDLE && wParam == MSGF_DIALOGBOX && !g_steps.empty()) {
    Step step = g_steps.front();
    g_steps.erase(g_steps.begin());
    HWND dialog = reinterpret_cast<HWND>(lParam);
    if (!step(dialog)) g_steps.insert(g_steps.begin(), step);
    return 0;
  }
  return DefWindowProcA(hwnd, msg, wParam, lParam);
}

INT_PTR RunModal(CFilmPrintProgressDlg& dialog, std::vector<Step> steps) {
  static const bool registered = [] {
    WNDCLASSA wc{};
    wc.lpfnWndProc = &OwnerProc;
    wc.lpszClassName = "FilmPrintProgressOwner";
    return RegisterClassA(&wc) != 0;
  }();
  EXPECT_TRUE(registered);
  HWND owner = CreateWindowExA(0, "FilmPrintProgressOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, 600, 400,
                               nullptr, nullptr, nullptr, nullptr);
  g_steps = std::move(steps);
  dialog.m_pParentWnd = CWnd::FromHandle(owner);
  const INT_PTR result = dialog.DoModal();
  EXPECT_TRUE(g_steps.empty()) << g_steps.size() << " steps did not run";
  g_steps.clear();
  DestroyWindow(owner);
  return result;
}

std::string TextOf(HWND dialog, int id) {
  char text[256] = "";
  GetWindowTextA(GetDlgItem(dialog, id), text, sizeof text);
  return text;
}

TEST(FilmPrintProgress, TheDialogAnswersDuringASilentPrintAndItsCancelEndsThePrint) {
  if (!std::filesystem::exists(kxfilmtest::Sample("CT_small.dcm"))) GTEST_SKIP() << "no pydicom samples";
  // A printer that takes the connection and never answers.
  kxtest::HostileHttpServer printer(kxtest::HostileHttpServer::Mode::Silent);
  ASSERT_TRUE(printer.Started());
  kxtest::TempDir files("kx-print-progress");
  const std::string cell = files.File("cell.dcm");
  DPt::CDefaultAdapterDcmFile adapter;
  ASSERT_TRUE(adapter.AdaptForPrinter(kxfilmtest::Sample("CT_small.dcm").c_str(), cell.c_str(), nullptr));
  DPt::PrinterParams params;
  params.description = "Silent printer";
  params.myAETitle = "KOLTOXU";
  params.aeTitle = "SILENT";
  params.hostName = "127.0.0.1";
  params.port = printer.Port();
  params.bitDepth = 8;
  DPt::FilmDesc film;
  film.filmSizeId = "8INX10IN";
  DPt::CDicomPrintManagement job(1, 1, 1);
  job.SelectPrinter(params);
  job.SelectFilm(film);
  job.SetTimeouts(15, 60);  // the silence alone would hold the print for a minute
  DPt::CFilmBox box;
  box.SetDcmFile(cell);
  ASSERT_TRUE(job.SetFilmBox(0, 0, 0, box));

  kxtest::SetDarkScheme();
  CFilmPrintProgressDlg progress(job, 1, params.description);
  const Clock::time_point start = Clock::now();
  Clock::time_point last = start, clicked{}, answered{};
  double longestGap = 0;
  std::string printing, cancelling;
  const INT_PTR result = RunModal(
      progress,
      {[&](HWND dialog) {
         // While the print waits on the printer, the dialog's loop keeps turning.
         const Clock::time_point now = Clock::now();
         longestGap = std::max(longestGap, Seconds(last, now));
         last = now;
         if (Seconds(start, now) < 1.5) return false;
         printing = TextOf(dialog, IDC_FILM_PRINT_STATUS);
         kxtest::SaveWindowPng(dialog, kxtest::PictureFolder(), "film_print_progress");
         return true;
       },
       [&](HWND dialog) {
         // Cancel, clicked where the button is.
         HWND cancel = GetDlgItem(dialog, IDCANCEL);
         RECT r{};
         GetClientRect(cancel, &r);
         clicked = Clock::now();
         kxtest::Click(cancel, POINT{r.right / 2, r.bottom / 2});
         return true;
       },
       [&](HWND dialog) {
         answered = Clock::now();
         cancelling = TextOf(dialog, IDC_FILM_PRINT_STATUS);
         return true;
       }});
  const Clock::time_point ended = Clock::now();
  EXPECT_EQ(result, IDCANCEL);
  EXPECT_TRUE(progress.Cancelled());
  EXPECT_FALSE(progress.Printed());
  EXPECT_LT(longestGap, 0.5) << "the dialog stopped answering during the print";
  EXPECT_EQ(printing, "Printing on Silent printer: film 1 / 1");
  EXPECT_EQ(cancelling, "Cancelling the print...");
  EXPECT_LT(Seconds(clicked, answered), 0.5) << "the click was not answered at once";
  EXPECT_LT(Seconds(clicked, ended), 3.0) << "the cancel did not end the print";
  EXPECT_NE(std::string(job.GetLastError()).find("cancelled"), std::string::npos) << job.GetLastError();
  EXPECT_GE(printer.Connections(), 1);
}

}  // namespace
