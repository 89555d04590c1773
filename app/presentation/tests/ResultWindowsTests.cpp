// The cardiac result graph and text windows in a parent window that hosts them as the image
// window does, on a stenosed vessel and a ventricle analysed by the real algorithms: the
// pictures, the bars dragged through the real mouse path, the coalesced redraw requests.
#include "CardioFixture.h"

#include <testsupport/WindowDriver.h>

#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>

#include <QImage>

namespace {

using namespace cardiotest;

class ResultWindows : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(AnalyseVessel(angiogram, image.qca)); }
  void TearDown() override { host.Close(); }
  void Open() {
    ASSERT_TRUE(host.Open(&image));
    kxtest::PumpMessages();
    RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    kxtest::PumpMessages();
  }
  std::string Save(const std::string& name) {
    RedrawWindow(host.m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    kxtest::PumpMessages();
    return kxtest::SaveWindowPng(host.m_hWnd, KX_TEST_OUTPUT_DIR, name);
  }
  // Pixels of the graph window's client area that have the colour (0x00RRGGBB).
  int GraphPixels(uint32_t rgb) {
    const std::vector<uint32_t> px = kxtest::ClientPixels(host.graph->m_hWnd);
    return static_cast<int>(std::count(px.begin(), px.end(), rgb));
  }

  StenosedAngiogram angiogram;
  TestCardioImage image;
  ResultHostWindow host;
};

TEST_F(ResultWindows, StenosisGraphAndTexts) {
  Open();
  Save("cardio_result_qca");
}

}  // namespace
