// The view as a layout's cells see it (ICaseInfoHost): a window holding a grid of cell
// records over one series, recording what the cells ask of it.
#pragma once

#include <viewer/CVARNSerie.h>

#include <viewer/CGWnd.h>
#include <viewer/CUneImage.h>
#include <viewer/CViewerImage.h>

#include <mfcui/CWnd.h>
#include <shapekit/GE_Icon.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

namespace viewertest {

// The view as its cells see it: a window holding a grid of cell records over one series.
class TestView : public CWnd, public ICaseInfoHost {
 public:
  bool Open(int width, int height) {
    return CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 0, 0, width, height, nullptr,
                    nullptr) != 0;
  }
  // Cells in a row-major grid of the given size; each shows the series image of its index.
  bool MakeCells(int count) {
    cells.clear();
    for (int i = 0; i < count; ++i) {
      cells.push_back(std::make_unique<CParametresCase>());
      cells.back()->m_nImageIndex = i;
      if (!cells.back()->m_pUneImage->Create(this)) return false;
    }
    return true;
  }
  CUneImage* Cell(int i) const { return cells[static_cast<size_t>(i)]->m_pUneImage; }
  // One cell showing the first image of `shown` fitted to size x size pixels (inside the
  // cell's one-pixel frame), drawn without its status icons, which are not the image's
  // pixels (a presentation state's among them). The view opens at the first call.
  CUneImage* ShowFirstImage(CVARNSerie& shown, int size) {
    series = &shown;
    if (!m_hWnd) {
      EXPECT_TRUE(Open(size + 22, size + 22));
    }
    EXPECT_TRUE(MakeCells(1));
    CUneImage* cell = Cell(0);
    cell->MoveWindow(0, 0, size + 2, size + 2);
    kxtest::PumpMessages();
    cell->UpdateWindow(false);
    kxtest::PumpMessages();
    for (int i = 0; i < CUneImage::kIconCount; ++i)
      if (GE_Icon* icon = cell->GetIcon(i)) icon->SetDisplayedFlag(false);
    ::RedrawWindow(cell->GetWnd()->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    kxtest::PumpMessages();
    return cell;
  }

  bool GetCaseInfo(CUneImage* cell, CaseImageInfo* record, bool loadedOnly) override {
    ++caseInfoRequests;
    const int index = GetCaseIndex(cell);
    if (!record || index < 0 || !series) return false;
    const int position = cells[static_cast<size_t>(index)]->m_nImageIndex;
    CViewerImage* image = position >= 0 ? series->GetImage(position) : nullptr;
    if (!image || (loadedOnly && !image->IsAvailable())) return false;
    record->image = image;
    record->modality = series->GetModality();
    record->imageCount = series->GetImageCount();
    record->seriesNumber = record->seriesCount = record->studyNumber = record->studyCount = 1;
    if (!loadedOnly) {
      record->referenceLinesShown = referenceLines;
      record->seriesSynchronised = synchronised;
      record->showSeriesProgress = seriesProgress;
      record->showImageProgress = imageProgress;
    }
    record->startCine = false;
    return true;
  }
  int GetCaseIndex(const CUneImage* cell) const override {
    for (size_t i = 0; i < cells.size(); ++i)
      if (cells[i]->m_pUneImage == cell) return static_cast<int>(i);
    return -1;
  }
  int GetCaseCount() const override { return caseCount ? caseCount : static_cast<int>(cells.size()); }
  CVARNSerie* GetCurrentSerie() const override { return series; }
  void PlayCine(int direction) override { cineCalls.push_back(direction); cineDirection = direction; }
  int GetCineState() const override { return cineDirection; }
  void PreviousImage(bool forward) override { previous.push_back(forward); }
  void NextImage(bool backward) override { next.push_back(backward); }
  void UpdateAviExportDialog() override { ++aviUpdates; }

  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message >= WM_MOUSEMOVE && message <= WM_MBUTTONDBLCLK) mouse.push_back({message, lParam});
    if (message == CGWnd::kNextMultiFrameMessage) nextMultiFrame.push_back(static_cast<int>(wParam));
    return CWnd::WindowProc(message, wParam, lParam);
  }

  std::vector<std::unique_ptr<CParametresCase>> cells;
  CVARNSerie* series = nullptr;
  bool referenceLines = false, synchronised = false, seriesProgress = false, imageProgress = false;
  int caseCount = 0;
  int caseInfoRequests = 0, aviUpdates = 0, cineDirection = 0;
  std::vector<int> cineCalls;
  std::vector<bool> previous, next;
  std::vector<std::pair<UINT, LPARAM>> mouse;
  std::vector<int> nextMultiFrame;
};

}  // namespace viewertest
