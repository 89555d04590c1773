// A layout cell's image window drawing through the OpenGL screen device under a private
// Xvfb server on Mesa: pydicom's CT_small at the same window and zoom as the window's GDI
// picture, read back from the framebuffer, within two grey levels
// (viewer_cell_window_opengl.png). The device is taken as on a workstation with a 10-bit
// NVIDIA board, which Mesa stands in for.
#include <viewer/CVARNSerie.h>

#include <viewer/CGWnd.h>
#include <viewer/CUneImage.h>
#include <viewer/CViewerImage.h>
#include <viewer/DeviceManager.h>
#include <viewer/ViewerDisplayContext.h>

#include <hwcanvas/COGL_Device.h>
#include <hwcanvas/COGL_ViewAdapters.h>

#include <corekit/nsModality.h>
#include <foundation/GColor.h>
#include <foundation/GDevice.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/Diagnostics.h>
#include <testsupport/ImageEnvironment.h>
#include <testsupport/Process.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>

#include <testsupport/GLWindow.h>

#include <GL/glew.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>

#ifdef LoadImage
#undef LoadImage
#endif

namespace {

namespace fs = std::filesystem;

// Runs while statics are initialised, before the tests start, so the environment is set up ahead
// of them. GoogleTest owns and deletes the object; the variable exists only to make the call.
const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

// Size of the cell, of the framebuffer read back and of one row in the GDI pixels; the comparison
// relies on all three being the same.
constexpr int W = 300, H = 240;

class NVidiaDevice : public COGL_Device {
 public:
  static FWK::GDevice* create() { return new NVidiaDevice(); }
  // Puts the NVIDIA adapter in place whatever board is present, so the test takes that drawing
  // path on Mesa too. The adapter held before is deleted first, as the member is overwritten.
  void InitializeAdapter() override {
    delete m_adapter;
    m_adapter = new COGL_NVidiaViewAdapter();
  }
};

// Answers with one fixed name, which has to be a name registered with the device factory, so the
// pipeline's choice does not depend on the screen.
class NamedSelector : public FWK::InstanceSelector<std::string> {
 public:
  explicit NamedSelector(std::string name) : m_name(std::move(name)) {}
  void Init(int, ...) override {}
  std::string Select() override { return m_name; }

 private:
  std::string m_name;
};

class Application : public IViewerApplication {
 public:
  int GetDisplayMode() const override { return 2; }
  int GetWorkingMode() const override { return 0; }
  int GetMammoSyncMode() const override { return 0; }
};

class View : public CWnd, public ICaseInfoHost {
 public:
  // Answers false until the test has set the image, so a cell that asks early gets no half-filled
  // record. The modality matches the one written into the file and given to the series.
  bool GetCaseInfo(CUneImage*, CaseImageInfo* record, bool) override {
    if (!record || !image) return false;
    record->image = image;
    record->modality = nsModality::CR;
    return true;
  }
  int GetCaseIndex(const CUneImage* c) const override { return c == cell.m_pUneImage ? 0 : -1; }
  int GetCaseCount() const override { return 1; }
  CVARNSerie* GetCurrentSerie() const override { return series; }

  CParametresCase cell;
  CViewerImage* image = nullptr;
  CVARNSerie* series = nullptr;
};

// The weights add up to 100, so a pure grey keeps its exact level: r = g = b = 200 gives 20000 /
// 100 = 200. Coloured pixels are reduced to one comparable number.
int GreyOf(int r, int g, int b) { return (59 * g + 30 * r + 11 * b) / 100; }

TEST(CellWindowGL, OpenGLPictureMatchesTheGDIPicture) {
  std::string why;
  if (!hwtest::ServerReady(&why)) GTEST_SKIP() << why;
  Application app;
  IViewerApplication::SetCurrent(&app);
  FWK::GAppColor::Set(FWK::GAppColor::Add("cWindowActiveBorder"), RGB(230, 120, 20));
  DeviceManager::RegisterScreenDevices();
  FWK::GDeviceFactory& devices = FWK::GDeviceFactoryFacade::GetDeviceFactory();
  // The factory outlives a single run of the test, so the name is registered only if an earlier
  // run in this process has not done it.
  if (!devices.IsRegistered("VIEWERTEST_NVIDIA")) devices.Register("VIEWERTEST_NVIDIA", &NVidiaDevice::create);

  kxtest::TempDir dir("kx-viewer-gl");
  const std::string path = dir.File("ct.dcm");
  // dcmodify changes its file in place, so it works on a copy and pydicom's file stays as it was.
  fs::copy_file(fs::path(kxtest::PydicomTestFiles()) / "CT_small.dcm", path);
  // Shown as a CR image: frameless, so both devices place the picture at the window's corner
  // (the OpenGL device does not shift it by the frame).
  ASSERT_EQ(kxtest::RunProgram({"dcmodify", "-nb", "-i", "(0028,1050)=40", "-i", "(0028,1051)=400", "-i",
                                "(0008,0060)=CR", path}),
            0);
  CVARNDefaultSerie series(nsModality::CR);
  series.SetSourceKind(viewer::KIND_SINGLE_FILE);
  series.SetBilinearZoom(true);
  auto* image = new CViewerImage(&series);
  ASSERT_TRUE(image->SetLocalFile(path, 0));
  series.InsertImage(image);
  series.SetImageCount(1);
  ASSERT_TRUE(series.LoadImage(image, viewer::FORMAT_OWN));

  View view;
  view.image = image;
  view.series = &series;
  ASSERT_TRUE(view.CreateEx(0, nullptr, "view", WS_POPUP | WS_VISIBLE | WS_CLIPCHILDREN, 10, 10, W + 20, H + 20,
                            nullptr, nullptr));
  CUneImage* cell = view.cell.m_pUneImage;
  ASSERT_TRUE(cell->Create(&view));
  cell->MoveWindow(0, 0, W, H);
  cell->SetHighlight(true, true);
  kxtest::PumpMessages();
  CGWnd* wnd = cell->GetWnd();

  // The GDI picture first.
  cell->UpdateWindow(false);
  kxtest::PumpMessages();
  RedrawWindow(wnd->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  kxtest::PumpMessages();
  // Taken before the device is exchanged, since the same window is drawn through OpenGL
  // afterwards.
  const std::vector<uint32_t> gdi = kxtest::ClientPixels(wnd->m_hWnd);

  // A pipeline whose device is the OpenGL one, fed for a 10-bit output.
  cell->BuildPipeline();
  RPL_Pipeline* pipeline = cell->GetPipeline();
  NamedSelector gl("VIEWERTEST_NVIDIA");
  CDC* dc = wnd->GetDC();
  // The pipeline has the DC only while it is asked for its device. It is set back to null before
  // ReleaseDC, so the pipeline does not keep a released handle.
  pipeline->SetOutputDC(dc);
  pipeline->SetDeviceSelector(&gl);
  auto* device = dynamic_cast<COGL_Device*>(pipeline->GetOutputDevice());
  pipeline->SetOutputDC(nullptr);
  wnd->ReleaseDC(dc);
  ASSERT_NE(device, nullptr);
  wnd->SetOutputBits(10);
  wnd->UpdatePipeline(image, true, image->GetDisplayState());
  kxtest::DiagnosticCapture said;
  RedrawWindow(wnd->m_hWnd, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
  kxtest::PumpMessages();
  // Had the device fallen back to GDI, the comparison would hold GDI against GDI and pass without
  // testing OpenGL.
  EXPECT_EQ(device->GetGDIFallbackCount(), 0) << said.Text();
  COGL_Renderer* adapter = device->GetOpenGLViewAdapter();
  ASSERT_NE(adapter, nullptr);

  HDC windowDC = GetDC(wnd->m_hWnd);
  ASSERT_TRUE(wglMakeCurrent(windowDC, adapter->GetRenderingContext()));
  glReadBuffer(GL_BACK);
  const QImage presented = hwtest::ReadBack(W, H);
  // The context is bound to windowDC, so it is let go before that DC is released.
  wglMakeCurrent(nullptr, nullptr);
  ReleaseDC(wnd->m_hWnd, windowDC);
  hwtest::SavePng(presented, "viewer_cell_window_opengl");

  const CRect r = wnd->GetImageRect();
  EXPECT_EQ(r, CRect(0, 0, W, H));
  int worst = 0, bright = 0;
  for (int y = r.top; y < r.bottom; ++y)
    for (int x = r.left; x < r.right; ++x) {
      // GDI pixels are packed as 0xRRGGBB, row after row of W. Both pictures are read at the same
      // x and y, so the top row must come first in each.
      const uint32_t g = gdi[static_cast<size_t>(y * W + x)];
      const int want = GreyOf((g >> 16) & 255, (g >> 8) & 255, g & 255);
      const QRgb p = presented.pixel(x, y);
      worst = std::max(worst, std::abs(GreyOf(qRed(p), qGreen(p), qBlue(p)) - want));
      // Counts light pixels of the GDI picture alone: two black pictures would also agree within
      // two levels, and this count rules them out.
      bright += want > 128;
    }
  EXPECT_GT(bright, 1000) << "the GDI picture shows the image";
  EXPECT_LE(worst, 2) << "OpenGL within two grey levels of GDI";

  // GetCaseIndex compares against this pointer, so it is cleared before the cell goes; the parent
  // window follows its child.
  view.cell.m_pUneImage = nullptr;
  delete cell;
  view.DestroyWindow();
  // The application object lives on this function's stack, so the global pointer to it must not
  // outlast the test.
  IViewerApplication::SetCurrent(nullptr);
}

}  // namespace
