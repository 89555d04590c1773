// The started application of the mouse-mode tests (MouseModesTest.cpp and
// DrawingToolsTest.cpp): the route of the input through the application, pydicom's
// CT_small alone or as a series of local copies, and the image pixel, the cell colour and
// the cells' image positions under the view.
#pragma once

#include "StartedFrameFixture.h"

#include <koltoxu/CinePlayer.h>

#include <viewer/CGWnd.h>
#include <testsupport/WindowDriver.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace mousemodes {

class MouseModesTest : public StartedFrameFixture {
 public:
  MouseModesTest() : StartedFrameFixture("kx-mouse-modes") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    RouteThroughTheApplication();
    if (view) m_cineLoop = view->Cine().GetLoop();
  }
  // The cine loop is the view's, which the tests after this one share: each test that
  // turns it on leaves it as it found it.
  void TearDown() override {
    if (view) view->Cine().SetLoop(m_cineLoop);
    StartedFrameFixture::TearDown();
  }
  bool m_cineLoop = false;

  // pydicom's CT_small alone, shown in one cell once loaded.
  void OpenOneCt() { OpenSample("CT_small.dcm"); }

  // A series of `count` local copies of CT_small, each with its own UID and number
  // (DCMTK's dcmodify), all loaded by the series' workers.
  void OpenLocalSeries(int count) {
    const std::vector<std::string> files = WriteCtCopies(count, "1.2.826.0.1.3680043.9.7433.3.");
    ASSERT_FALSE(HasFailure());
    StartedFrameFixture::OpenLocalSeries(files);
  }

  // The image pixel under a view point.
  CPoint ImagePixelAt(POINT viewPoint) const {
    CGWnd* wnd = view->GetActiveWnd();
    POINT p = viewPoint;
    ::MapWindowPoints(view->m_hWnd, wnd->m_hWnd, &p, 1);
    CPoint pixel(-1, -1);
    wnd->ClientToImage(CPoint(p), pixel);
    return pixel;
  }

  std::vector<int> Positions() const {
    std::vector<int> p;
    for (int i = 0; i < view->GetCaseCount(); ++i) p.push_back(view->GetCasePosition(i));
    return p;
  }

  // The colour of the active cell's window at a view point.
  uint32_t CellPixel(POINT viewPoint) {
    CGWnd* wnd = view->GetActiveWnd();
    POINT p = viewPoint;
    ::MapWindowPoints(view->m_hWnd, wnd->m_hWnd, &p, 1);
    CRect client;
    wnd->GetClientRect(&client);
    const std::vector<uint32_t> pixels = kxtest::ClientPixels(wnd->m_hWnd);
    const size_t at = static_cast<size_t>(p.y) * static_cast<size_t>(client.Width()) + static_cast<size_t>(p.x);
    return at < pixels.size() ? pixels[at] & 0xffffffu : 0u;
  }
};

}  // namespace mousemodes
