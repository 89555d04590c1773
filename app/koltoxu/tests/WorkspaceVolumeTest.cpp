// The advanced workspace opened from the running viewer, seen from inside: the volume its
// MPR group builds from the images the viewer holds equals the files voxel for voxel, each
// voxel centre where the file's position, orientation and spacing put it, for axial,
// sagittal and oblique acquisitions and for a series given in reverse order; and a
// window's snapshot (F1) reaches the main frame as a Secondary Capture file that the
// standard's checker accepts, whose annotations come apart from its pixels and are laid
// over them by the film composer's cell.
#include "StartedFrameFixture.h"

#include <koltoxu/ViewerMessages.h>

#include <catalog/Dat_Data.h>
#include <film/CFilmComposeurDlg.h>
#include <film/CImageBox.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_VolData.h>
#include <raycaster/Vol_Dat_GrpData.h>
#include <shapekit/GE_Base.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_TextBox.h>
#include <shapekit/GE_Manager.h>
#include <testsupport/CtSeries.h>
#include <testsupport/Process.h>
#include <testsupport/SeriesImages.h>
#include <viewer/CVARNSerie.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <stagechain/RPL_Pipeline.h>
#include <rastercore/TI_Rect.h>
#include <win32/cnumbers.h>
#include <win32/files.h>
#include <win32/messagebox.h>
#include <wsbridge/Ext_ImageData.h>
#include <wsbridge/Ext_Messages.h>
#include <wsbridge/Ext_OXU_View.h>
#include <wsbridge/Ext_Snapshot.h>

#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <QImage>

#include <algorithm>
#include <atomic>
#include <thread>
#include <typeinfo>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace {

constexpr int kSize = 64;
constexpr double kSpacing = 0.9;

class WorkspaceVolumeTest : public StartedFrameFixture {
 public:
  WorkspaceVolumeTest() : StartedFrameFixture("kx-workspace-volume") {}
  void SetUp() override {
    StartedFrameFixture::SetUp();
    if (HasFatalFailure()) return;
    previous = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      messages.push_back(text);
      return IDOK;
    });
  }
  void TearDown() override {
    if (frame && frame->IsWorkspaceOpen()) frame->OpenWorkspace(false);
    kxtest::SetPumpFilter({});
    KxSetMessageBoxHandler(previous);
    StartedFrameFixture::TearDown();
  }

  // The workspace's view: the workspace frame is the active window once it opened.
  static Ext_OXU_View* WorkspaceView() {
    auto* workspace = dynamic_cast<CFrameWnd*>(CWnd::FromHandlePermanent(::GetForegroundWindow()));
    return workspace ? dynamic_cast<Ext_OXU_View*>(workspace->GetActiveView()) : nullptr;
  }

  // The phantom series (slices of size x size) shown in the viewer, the film composer
  // emptied and the workspace opened on the series; the composer, or null on a failure.
  CFilmComposeurDlg* OpenWithEmptyFilm(int slices, int size) {
    OpenLocalSeries(kxtest::WriteCtSeries(m_files.File("ct"), slices, size));
    if (HasFatalFailure()) return nullptr;
    CFilmComposeurDlg* composer = KxTestApplication().GetFilmComposer();
    EXPECT_NE(composer, nullptr);
    if (!composer) return nullptr;
    composer->ClearFilm();
    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    EXPECT_TRUE(frame->IsWorkspaceOpen()) << (messages.empty() ? "" : messages.back());
    return frame->IsWorkspaceOpen() ? composer : nullptr;
  }


  std::vector<std::string> messages;
  KxMessageBoxHandler previous;
};

std::string SopInstanceOf(CDICOMImage* image) {
  std::string uid;
  if (image) image->GetStringVREx(DCM_SOPInstanceUID, uid, false, 0);
  return uid;
}

TEST_F(WorkspaceVolumeTest, TheVolumeOfTheViewersImagesEqualsTheFilesVoxelForVoxel) {
  int series = 0;
  for (const kxtest::CtAcquisition& a : kxtest::CtAcquisitions(kSize * kSpacing / 2)) {
    SCOPED_TRACE(a.name);
    const int count = 24;
    const double* step = a.step;
    // The inserts move from slice to slice.
    const std::vector<kxtest::CtSliceGeometry> slices = kxtest::CtStack(a, count, kSize, kSpacing, 7);
    const std::string number = std::to_string(++series);
    const std::vector<std::string> files =
        kxtest::WriteCtSeries(m_files.File("s" + number), slices, "1.2.826.0.1.3680043.9.7433.573." + number);
    ASSERT_EQ(files.size(), slices.size());
    std::map<std::string, std::string> fileOf;  // SOP Instance UID -> file
    for (const std::string& path : files) {
      DcmFileFormat file;
      ASSERT_TRUE(file.loadFile(path.c_str()).good());
      OFString uid;
      file.getDataset()->findAndGetOFString(DCM_SOPInstanceUID, uid);
      fileOf[uid.c_str()] = path;
    }
    OpenLocalSeries(files);
    if (HasFatalFailure()) return;

    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    ASSERT_TRUE(frame->IsWorkspaceOpen()) << (messages.empty() ? "" : messages.back());
    Ext_OXU_View* workspace = WorkspaceView();
    ASSERT_NE(workspace, nullptr);
    Vol_Dat_GrpData* group = VolumeGroup(workspace->GetRootManager().get());
    ASSERT_NE(group, nullptr) << "no volume in the layout " << workspace->GetLayoutName();
    TI_VolData* volume = group->GetVolData();
    const int* dims = volume->GetBox()->GetDims();
    ASSERT_EQ(dims[0], kSize);
    ASSERT_EQ(dims[1], kSize);
    ASSERT_EQ(dims[2], count);
    ASSERT_EQ(group->GetCount(), static_cast<unsigned>(count));
    const TI_Mat toPhys = volume->GetBox()->GetIntToPhysTrans();
    std::vector<bool> seen(files.size(), false);
    for (int k = 0; k < count; ++k) {
      // The slice's image is one the viewer holds, named by its file's SOP Instance UID.
      auto* image = dynamic_cast<Ext_ImageData*>(group->GetData(static_cast<unsigned>(k)));
      ASSERT_NE(image, nullptr) << k;
      const auto found = fileOf.find(SopInstanceOf(image->GetDicomImage()));
      ASSERT_NE(found, fileOf.end()) << "slice " << k;
      const size_t index = static_cast<size_t>(std::find(files.begin(), files.end(), found->second) - files.begin());
      EXPECT_FALSE(seen[index]) << "slice " << k << " repeats " << found->second;
      seen[index] = true;
      const kxtest::SliceFile f = kxtest::ReadSliceFile(found->second);
      ASSERT_EQ(f.pixels.size(), static_cast<size_t>(kSize * kSize));
      int differing = 0;
      for (size_t p = 0; p < f.pixels.size(); ++p) {
        const double fromFile = f.pixels[p] * f.slope + f.intercept;
        if (std::fabs(volume->RawToHU(static_cast<float>(volume->GetSlices()[k][p])) - fromFile) > 1e-3) ++differing;
      }
      EXPECT_EQ(differing, 0) << "slice " << k;
      for (int j : {0, kSize / 2, kSize - 1})
        for (int i : {0, kSize / 2, kSize - 1}) {
          const TI_3Vec p = TI_3Vec(i + 0.5f, j + 0.5f, k + 0.5f, 1.0f) * toPhys;
          const double at[3] = {p.x, p.y, p.z};
          for (int c = 0; c < 3; ++c)
            EXPECT_NEAR(at[c], f.position[c] + i * f.spacing[1] * f.row[c] + j * f.spacing[0] * f.col[c], 0.01)
                << "slice " << k << " voxel " << i << "," << j << " axis " << c;
        }
    }
    // The slices follow one another along the stack's normal, one step apart.
    if (count > 1) {
      const TI_3Vec first = TI_3Vec(0.5f, 0.5f, 0.5f, 1.0f) * toPhys, next = TI_3Vec(0.5f, 0.5f, 1.5f, 1.0f) * toPhys;
      const double gap = std::sqrt(std::pow(next.x - first.x, 2) + std::pow(next.y - first.y, 2) + std::pow(next.z - first.z, 2));
      EXPECT_NEAR(gap, std::sqrt(step[0] * step[0] + step[1] * step[1] + step[2] * step[2]), 0.01);
    }
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), count);
    frame->SendMessage(WM_COMMAND, ID_MIP_MPR, 0);
    EXPECT_FALSE(frame->IsWorkspaceOpen());
    CloseEveryStudy(frame);
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The main frame's window procedure wrapped: the file of each message 1324 copied aside
// when it arrives, as the frame reads it, before the frame takes it.
class FileCatcher {
 public:
  FileCatcher(HWND frame, std::string copy) : m_frame(frame) {
    Copy() = std::move(copy);
    Caught() = 0;
    m_previous = reinterpret_cast<WNDPROC>(::SetWindowLongPtrA(frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&Proc)));
    Previous() = m_previous;
  }
  ~FileCatcher() { ::SetWindowLongPtrA(m_frame, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(m_previous)); }
  static int& Caught() {
    static int caught = 0;
    return caught;
  }
  static bool& WithElements() {
    static bool with = false;
    return with;
  }
  // The path the file arrived under.
  static std::string& Path() {
    static std::string path;
    return path;
  }

 private:
  static std::string& Copy() {
    static std::string copy;
    return copy;
  }
  static WNDPROC& Previous() {
    static WNDPROC previous = nullptr;
    return previous;
  }
  static LRESULT Proc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    if (msg == UM_WS_ADD_FILE && wParam) {
      const auto* request = reinterpret_cast<const Ext_AddFileRequest*>(wParam);
      std::error_code error;
      std::filesystem::copy_file(request->m_strFilePath, Copy(), std::filesystem::copy_options::overwrite_existing, error);
      if (!error) ++Caught();
      WithElements() = request->m_pGEManager != nullptr;
      Path() = request->m_strFilePath;
    }
    return ::CallWindowProcA(Previous(), hwnd, msg, wParam, lParam);
  }
  HWND m_frame;
  WNDPROC m_previous;
};

TEST_F(WorkspaceVolumeTest, ASnapshotReachesTheFilmComposerAsASecondaryCaptureWithItsAnnotationsApart) {
  CFilmComposeurDlg* composer = OpenWithEmptyFilm(32, 128);
  ASSERT_NE(composer, nullptr);
  Ext_OXU_View* workspace = WorkspaceView();
  ASSERT_NE(workspace, nullptr);
  ASSERT_EQ(workspace->GetLayoutName(), "MPR3+1_Landscape_Root");
  kxtest::PumpUntil([] { return false; }, 1500);  // the full-quality pictures

  // A line measured across the middle of the main plane (the right two thirds of the
  // default layout), 80 pixels long on the screen, in the window's own elements.
  RECT client;
  ::GetClientRect(workspace->GetSafeHwnd(), &client);
  const CPoint inView(client.right * 2 / 3, client.bottom / 2);
  Dsp_Window* window = Ext_FindSnapshotWindow(workspace, inView);
  ASSERT_NE(window, nullptr);
  std::shared_ptr<GE_Manager> own = window->GetGEM();
  RECT area;
  ::GetClientRect(window->GetSafeHwnd(), &area);
  const float cx = static_cast<float>(area.right / 2), cy = static_cast<float>(area.bottom / 2);
  auto* line = new GE_Line(own->GetContainer(), GE_MODE_LINE);
  const TI_Mat toImage = line->GetS2IMat();
  line->InitStatic(TI_3Vec(cx + 40, cy, 0, 1) * toImage, TI_3Vec(cx - 40, cy, 0, 1) * toImage);
  own->AddElement(line);
  const std::string measured = line->GetLengthText();
  ASSERT_FALSE(measured.empty());
  int shown[4] = {0, 0, 0, 0};  // where the window's picture lies in it
  ASSERT_TRUE(window->GetPipeline(1)->GetParam(RPL_PARAM_DISPLAY_RECT, shown));
  TI_Rect picture(shown[0], shown[1], shown[2], shown[3]);
  picture.Rectify();

  // F1 over that window, through the program's own pre-translation.
  POINT over{inView.x, inView.y};
  ::ClientToScreen(workspace->GetSafeHwnd(), &over);
  ::SetCursorPos(over.x, over.y);
  const std::string copy = m_files.File("arrived.dcm");
  {
    FileCatcher catcher(frame->GetSafeHwnd(), copy);
    RouteThroughTheApplication();
    kxtest::KeyClick(workspace->GetSafeHwnd(), Qt::Key_F1);
    kxtest::PumpMessages();
    kxtest::SetPumpFilter({});
    ASSERT_EQ(FileCatcher::Caught(), 1) << "no file reached the main frame";
  }
  EXPECT_TRUE(FileCatcher::WithElements());

  // The file as it arrived: a Secondary Capture of the patient's study that the checker
  // accepts, its stored values the unwindowed image of the window's picture.
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(copy.c_str()).good());
  DcmDataset* ds = file.getDataset();
  OFString sopClass, study, photometric;
  ds->findAndGetOFString(DCM_SOPClassUID, sopClass);
  ds->findAndGetOFString(DCM_StudyInstanceUID, study);
  ds->findAndGetOFString(DCM_PhotometricInterpretation, photometric);
  EXPECT_EQ(sopClass, "1.2.840.10008.5.1.4.1.1.7");
  EXPECT_EQ(study, "1.2.826.0.1.3680043.9.7433.5.1000");
  EXPECT_EQ(photometric, "MONOCHROME2");
  const std::set<std::string> errors = kxtest::DciodvfyErrors(copy);
  EXPECT_TRUE(errors.empty()) << *errors.begin();
  Uint16 rows = 0, columns = 0, representation = 0;
  ds->findAndGetUint16(DCM_Rows, rows);
  ds->findAndGetUint16(DCM_Columns, columns);
  ds->findAndGetUint16(DCM_PixelRepresentation, representation);
  EXPECT_EQ(representation, 1);
  ASSERT_GT(columns, 100);
  ASSERT_GT(rows, 100);
  // The snapshot's pixels span the picture the window shows, at the volume's resolution:
  // one scale from the window's pixels to the snapshot's.
  const double scale = static_cast<double>(columns) / picture.width;
  EXPECT_NEAR(rows / scale, picture.height, 40.0);
  Float64 slope = 1, intercept = 0, spacing = 0;
  ds->findAndGetFloat64(DCM_RescaleSlope, slope);
  ds->findAndGetFloat64(DCM_RescaleIntercept, intercept);
  ds->findAndGetFloat64(DCM_PixelSpacing, spacing, 0);
  const Uint16* stored = nullptr;
  unsigned long count = 0;
  ASSERT_TRUE(ds->findAndGetUint16Array(DCM_PixelData, stored, &count).good());
  ASSERT_EQ(count, static_cast<unsigned long>(rows) * columns);

  // Where the line lies on the snapshot's pixels.
  const double u0 = (cx - 40 - picture.x) * scale, u1 = (cx + 40 - picture.x) * scale, v = (cy - picture.y) * scale;
  const int row = static_cast<int>(std::lround(v));
  ASSERT_GE(u0, 0.0);
  ASSERT_LT(u1, static_cast<double>(columns));
  ASSERT_GE(row, 3);
  ASSERT_LT(row + 3, static_cast<int>(rows));
  // The line is no part of the pixels: under it the stored values are the phantom's body
  // (40 Hounsfield units and its noise), as around it.
  int body = 0, all = 0;
  for (int i = static_cast<int>(std::ceil(u0)); i <= static_cast<int>(u1); ++i)
    for (int dy : {-3, -1, 0, 1, 3}) {
      const double hu = static_cast<Sint16>(stored[static_cast<long>(row + dy) * columns + i]) * slope + intercept;
      body += std::fabs(hu - 40.0) <= 12.0 ? 1 : 0;
      ++all;
    }
  EXPECT_EQ(body, all) << "something else than the phantom's body under the line";

  // The film composer took it: one cell holding the file's image (the file itself gone,
  // a file of its own in the private temporary folder) and, apart, the window's elements
  // moved onto its pixels: the line where the window showed it, of the same length in
  // millimetres.
  char temp[MAX_PATH] = {0};
  ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
  EXPECT_EQ(FileCatcher::Path().rfind(temp, 0), 0u) << FileCatcher::Path();
  EXPECT_FALSE(std::filesystem::exists(FileCatcher::Path())) << FileCatcher::Path();
  EXPECT_TRUE(frame->IsWorkspaceOpen());
  ASSERT_EQ(composer->GetImageCount(), 1);
  CImageBox* cell = composer->GetCell(0);
  ASSERT_NE(cell, nullptr);
  std::string cellSop;
  cell->GetDicomImage()->GetStringVREx(DCM_SOPClassUID, cellSop, false, 0);
  EXPECT_EQ(cellSop, "1.2.840.10008.5.1.4.1.1.7");
  std::shared_ptr<GE_Manager> elements = cell->GetInfoManager();
  ASSERT_NE(elements, nullptr);
  ASSERT_NE(elements->GetContainer(), nullptr);
  GE_Line* arrived = nullptr;
  for (int i = 0; i < elements->GetContainer()->GetElementsNumber(); ++i)
    if (auto* l = dynamic_cast<GE_Line*>(elements->GetContainer()->GetElement(i)); l && typeid(*l) == typeid(GE_Line)) arrived = l;
  ASSERT_NE(arrived, nullptr) << "the line did not come with the snapshot";
  const TI_3Vec a = arrived->GetImageCoords(0), b = arrived->GetImageCoords(2);
  EXPECT_NEAR(a.x, u0, 1.0);
  EXPECT_NEAR(b.x, u1, 1.0);
  EXPECT_NEAR(a.y, v, 1.0);
  EXPECT_NEAR(b.y, v, 1.0);
  EXPECT_EQ(arrived->GetLengthText(), measured);
  EXPECT_NEAR((u1 - u0) * spacing, KxStrtodC(measured.c_str(), nullptr), 0.15);

  // Drawn by the composer six times the snapshot's size, the cell shows the line over the
  // image in the colour of the elements, the body's grey beside it.
  const int k = 6, w = columns * k, h = rows * k;
  CGBitmap page;
  ASSERT_TRUE(page.SetSize(w, h, 24, false, 0, 0));
  page.SetBackgroundColor(0);
  page.Clear();
  composer->RenderCellToBitmap(CFilmComposeurDlg::kPreview, cell, page, 0, 0, w, h);
  QImage drawn(w, h, QImage::Format_RGB32);
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      const unsigned char* p = page.GetData() + (h - 1 - y) * page.GetNBytesPerLine() + 3 * x;
      drawn.setPixel(x, y, qRgb(p[2], p[1], p[0]));
    }
  drawn.save(QString::fromStdString(std::string(KX_TEST_OUTPUT_DIR) + "/koltoxu_workspace_snapshot_cell.png"));
  const auto notGrey = [](QRgb p) { return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 60; };
  int onLine = 0, beside = 0, along = 0;
  const int y = static_cast<int>((v + 0.5) * k);
  for (int x = static_cast<int>((u0 + 0.5) * k) + 3; x <= static_cast<int>((u1 + 0.5) * k) - 3; ++x, ++along) {
    bool line = false;
    for (int dy = -4; dy <= 4; ++dy) line = line || notGrey(drawn.pixel(x, y + dy));
    onLine += line ? 1 : 0;
    beside += notGrey(drawn.pixel(x, y + 30)) || notGrey(drawn.pixel(x, y - 30)) ? 1 : 0;
  }
  EXPECT_GT(onLine, along * 9 / 10) << "the cell does not show the line where it was";
  EXPECT_EQ(beside, 0);

  // The workspace closes and the study with it: the cell draws and prints the same.
  const std::vector<unsigned char> before(page.GetData(), page.GetData() + static_cast<size_t>(page.GetNBytesPerLine()) * h);
  frame->OpenWorkspace(false);
  EXPECT_FALSE(frame->IsWorkspaceOpen());
  CloseEveryStudy(frame);
  kxtest::PumpMessages();
  page.Clear();
  composer->RenderCellToBitmap(CFilmComposeurDlg::kPreview, cell, page, 0, 0, w, h);
  const std::vector<unsigned char> later(page.GetData(), page.GetData() + static_cast<size_t>(page.GetNBytesPerLine()) * h);
  EXPECT_TRUE(later == before) << "the cell draws otherwise once the study is closed";
  const std::string printed = m_files.File("cell-after-close.dcm");
  EXPECT_TRUE(composer->WriteCellDicomFile(cell, printed, CFilmComposeurDlg::kDicomPrint, columns, rows, nullptr, 12));
  EXPECT_GT(std::filesystem::file_size(printed), static_cast<uintmax_t>(columns * rows));
  composer->ClearFilm();
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The MPR export hands each image to the film composer from its worker thread by message
// 1324 sent to the main window with the address of the file's path and the main window
// itself (no element manager travels with it): the frame takes the file as an image of
// its own, with the viewer's information texts, and removes it.
TEST_F(WorkspaceVolumeTest, AnImageOfTheMprExportBecomesAFilmCellWithTheViewersTexts) {
  CFilmComposeurDlg* composer = OpenWithEmptyFilm(16, 64);
  ASSERT_NE(composer, nullptr);
  const std::vector<std::string> exported = kxtest::WriteCtSeries(m_files.File("export"), 2, 64, "1.2.826.0.1.3680043.9.7433.574");
  ASSERT_EQ(exported.size(), 2u);
  std::atomic<int> done{0};
  std::atomic<LRESULT> results[2] = {0, 0};
  std::thread worker([&] {
    for (size_t i = 0; i < exported.size(); ++i) {
      // As the export's worker does: the path in a text object on its own stack.
      std::string path = exported[i];
      results[i] = ::SendMessageA(frame->GetSafeHwnd(), UM_WS_ADD_FILE, reinterpret_cast<WPARAM>(&path),
                                  reinterpret_cast<LPARAM>(frame));
    }
    done = 1;
  });
  const bool finished = Wait([&] { return done == 1; }, 60);
  worker.join();
  ASSERT_TRUE(finished);
  EXPECT_EQ(results[0], 1);
  EXPECT_EQ(results[1], 1);
  ASSERT_EQ(composer->GetImageCount(), 2);
  for (int i = 0; i < 2; ++i) {
    CImageBox* cell = composer->GetCell(i);
    ASSERT_NE(cell, nullptr);
    std::string sop;
    cell->GetDicomImage()->GetStringVREx(DCM_SOPInstanceUID, sop, false, 0);
    EXPECT_EQ(sop, "1.2.826.0.1.3680043.9.7433.574." + std::to_string(i));
    ASSERT_NE(cell->GetInfoManager(), nullptr);
    GE_Container* texts = cell->GetInfoManager()->GetContainer();
    ASSERT_NE(texts, nullptr);
    bool named = false;  // the patient's name among the texts, as the viewer writes it
    for (int e = 0; e < texts->GetElementsNumber(); ++e)
      if (auto* text = dynamic_cast<GE_StaticText*>(texts->GetElement(e)))
        named = named || text->GetText().find("Series Test") != std::string::npos;
    EXPECT_TRUE(named) << "no information texts";
    EXPECT_FALSE(std::filesystem::exists(exported[static_cast<size_t>(i)]));
  }
  composer->ClearFilm();
  EXPECT_TRUE(messages.empty()) << messages.front();
}

}  // namespace
