// The bridge into the workspace: its configuration from the registry, the viewer's images
// as data-tree images, the Secondary Capture of a snapshot, and the entry object's life
// with its frame (messages to the caller, a frame or caller that is gone, the layout
// remembered per number of series, the fall-back when a layout does not build).
#include <wsbridge/Ext_Configuration.h>
#include <wsbridge/Ext_ImageData.h>
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_Messages.h>
#include <wsbridge/Ext_OXU_View.h>
#include <wsbridge/Ext_Snapshot.h>

#include "WorkspaceSite.h"

#include <advworkspace/OXU_ManagerTreeFactory.h>
#include <catalog/Dat_Data.h>
#include <corekit/VARNAccesRegistres.h>
#include <corekit/nsModality.h>
#include <corekit/XB_MonitorsInformation.h>
#include <domkit/CGXML.h>
#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Raster.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/CtSeries.h>
#include <testsupport/NoInterruptLeft.h>
#include <viewgrid/Dsp_DataStruct.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_ManagerFactory.h>
#include <viewgrid/Dsp_RootManager.h>
#include <viewgrid/Dsp_Window.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <mfcui/CWnd.h>
#include <win32/files.h>
#include <win32/messagebox.h>

#include <dcmtk/dcmdata/dctk.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

::testing::Environment* const registryFolder = ::testing::AddGlobalTestEnvironment(new wstest::RegistryFolder);

using wstest::Caller;
using wstest::SetMachineValue;
using wstest::ViewerSeries;
using Workspace = wstest::Workspace;

TEST(BridgeConfiguration, FoldersComeFromTheProgramsRegistryValues) {
  SetMachineValue("Exe Path", "/opt/station");
  SetMachineValue("ProgramData", "/srv/station data");
  Ext_Configuration configuration;
  EXPECT_EQ(configuration.GetLayoutFilePath(), "/opt/station/config/OxuLayouts.xml");
  EXPECT_EQ(configuration.GetLayoutSchemaPath(), "/opt/station/config/OxuLayouts.xsd");
  EXPECT_EQ(configuration.GetConfigFilePath(), "/srv/station data/config/config.xml");
}

TEST(BridgeConfiguration, RememberedSettingsAreTheUsersAndOverTheMachines) {
  ASSERT_TRUE(Ext_Configuration::WriteRegistryString(Ext_Configuration::kPrivateKey, "ExtDisplayLayoutFor2Studies",
                                                     "MPR2x2_Compare2_Root"));
  std::string value;
  ASSERT_TRUE(Ext_Configuration::ReadSetting("ExtDisplayLayoutFor2Studies", value));
  EXPECT_EQ(value, "MPR2x2_Compare2_Root");
  ASSERT_TRUE(Ext_Configuration::WriteSetting("ExtDisplayLayoutFor2Studies", "MPR3+1_Compare2_Root"));
  ASSERT_TRUE(Ext_Configuration::ReadSetting("ExtDisplayLayoutFor2Studies", value));
  EXPECT_EQ(value, "MPR3+1_Compare2_Root");
}

TEST(BridgeView, LayoutNamesByNumberOfSeriesCommandsAndModes) {
  const struct {
    unsigned int series;
    const char* value;
    const char* layout;
  } counts[] = {{0, "ExtDisplayLayoutFor0Study", "undefined layout"},
                {1, "ExtDisplayLayoutFor1Study", "MPR3+1_Landscape_Root"},
                {2, "ExtDisplayLayoutFor2Studies", "MPR3+1_Compare2_Root"},
                {3, "ExtDisplayLayoutFor4Studies", "MPR3+1_Compare4_Root"},
                {5, "ExtDisplayLayoutFor4Studies", "MPR3+1_Compare4_Root"}};
  for (const auto& c : counts) {
    EXPECT_EQ(Ext_OXU_View::RememberedLayoutValue(c.series), c.value) << c.series;
    EXPECT_EQ(Ext_OXU_View::DefaultLayout(c.series), c.layout) << c.series;
  }
  const struct {
    UINT id;
    const char* layout;
    E_OXU_MODE mode;
  } commands[] = {{32774, "MPR3+1_Landscape_Root", OXU_MODE_MPR},   {32773, "MPR2x2_Root", OXU_MODE_MPR},
                  {32781, "MPR_Curve_Root", OXU_MODE_CURVILINEAR},  {32776, "MPR_Export_Root", OXU_MODE_EXPORT},
                  {32798, "Compare4_VolR_Root", OXU_MODE_COMPARE},  {32800, "Main_3D_MIP_Root", OXU_MODE_UNDEFINED},
                  {32802, "MPR+MIP_Root", OXU_MODE_MPR_3D},         {32796, "VA_Root", OXU_MODE_VA},
                  {32805, "DDD_Export_Root", OXU_MODE_UNDEFINED},   {12345, "", OXU_MODE_UNDEFINED}};
  for (const auto& c : commands) {
    EXPECT_STREQ(Ext_OXU_View::LayoutOfCommand(c.id), c.layout) << c.id;
    EXPECT_EQ(OXU_View::ModeOf(c.layout), c.mode) << c.id;
  }
}

class LoadProbe : public Ext_ImageData {
 public:
  using Ext_ImageData::Ext_ImageData;
  bool CallLoad() { return Load(); }
};

TEST(BridgeImageData, TheViewersImageBecomesALoadedImageWithTheFilesGeometry) {
  ViewerSeries series(3);
  ASSERT_EQ(series.files.size(), 3u);
  ASSERT_TRUE(series.images[2]->IsImageInitialised());
  Dat_SeriesData parent(nullptr);
  LoadProbe image(series.images[2].get(), &parent);
  EXPECT_TRUE(image.IsLoaded());
  EXPECT_EQ(image.GetFilePath(), "");
  EXPECT_EQ(image.GetFileName(), "");
  EXPECT_FLOAT_EQ(image.GetWidth(), 64.0f);
  EXPECT_FLOAT_EQ(image.GetHeight(), 64.0f);
  // The geometry the file states.
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(series.files[2].c_str()).good());
  double position[3], orientation[6], spacing[2];
  for (int i = 0; i < 3; ++i) file.getDataset()->findAndGetFloat64(DCM_ImagePositionPatient, position[i], i);
  for (int i = 0; i < 6; ++i) file.getDataset()->findAndGetFloat64(DCM_ImageOrientationPatient, orientation[i], i);
  for (int i = 0; i < 2; ++i) file.getDataset()->findAndGetFloat64(DCM_PixelSpacing, spacing[i], i);
  const TI_SlicePhysicalData* slice = image.GetSlice();
  ASSERT_TRUE(slice->IsInit());
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(slice->position[i], position[i], 0.01);
    EXPECT_NEAR(slice->rowDirection[i], orientation[i], 1e-5);
    EXPECT_NEAR(slice->columnDirection[i], orientation[3 + i], 1e-5);
  }
  EXPECT_NEAR(slice->spacingAlongRow, spacing[1], 1e-5);
  EXPECT_NEAR(slice->spacingAlongColumn, spacing[0], 1e-5);
  EXPECT_EQ(slice->columns, 64);
  EXPECT_EQ(slice->rows, 64);
  // The series takes the images' modality (the workspaces' CT unit and presets read it);
  // one that states its own keeps it.
  EXPECT_EQ(parent.GetModality(), nsModality::CT);
  Dat_SeriesData stated(nullptr);
  stated.SetModality(nsModality::MR);
  Ext_ImageData mr(series.images[0].get(), &stated);
  EXPECT_EQ(stated.GetModality(), nsModality::MR);
  // Its pixels are the viewer's converted ones, shared read-only; they stay when the viewer
  // drops its image.
  EXPECT_TRUE(image.GetDicomImage()->SharesRenderedImage());
  const unsigned char* viewer = series.images[2]->o_pucGetFrame(0);
  ASSERT_NE(viewer, nullptr);
  const std::vector<unsigned char> pixels(viewer, viewer + 64 * 64 * 2);
  series.images[2]->ReleaseFrame(0);
  series.images[2].reset();
  EXPECT_FALSE(image.GetDicomImage()->SharesRenderedImage());
  EXPECT_TRUE(image.GetDicomImage()->IsImageInitialised());
  const unsigned char* kept = image.GetPixelData(0);
  ASSERT_NE(kept, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(kept, kept + pixels.size()), pixels);
  image.ReleasePixelData(0);
  EXPECT_FALSE(image.CallLoad());
  EXPECT_TRUE(image.IsLoaded());
}

TEST(BridgeImageData, ABorrowingNodeReadsTheViewersImageItselfAndLeavesItWhole) {
  ViewerSeries series(3);
  ASSERT_EQ(series.files.size(), 3u);
  CDICOMImage* viewer = series.images[1].get();
  const unsigned char* before = viewer->o_pucGetFrame(0);
  ASSERT_NE(before, nullptr);
  const std::vector<unsigned char> pixels(before, before + 64 * 64 * 2);
  viewer->ReleaseFrame(0);
  {
    Dat_SeriesData parent(nullptr);
    Dat_SeriesData copies(nullptr);
    auto* borrowed = new Ext_ImageData(viewer, &parent, Ext_ImageData::Borrowed{});
    parent.AddData(borrowed);
    Ext_ImageData copy(viewer, &copies);
    // The image itself, no copy of it: nothing else holds its converted samples meanwhile
    // (the copy beside it does, and lets them go with it).
    EXPECT_EQ(borrowed->GetDicomImage(), viewer);
    EXPECT_TRUE(borrowed->IsLoaded());
    // What the volume check reads: the same as a copy of the image states.
    const TI_SlicePhysicalData& a = *borrowed->GetSlice();
    const TI_SlicePhysicalData& b = *copy.GetSlice();
    ASSERT_TRUE(a.IsInit());
    for (int i = 0; i < 3; ++i) {
      EXPECT_EQ(a.position[i], b.position[i]);
      EXPECT_EQ(a.rowDirection[i], b.rowDirection[i]);
      EXPECT_EQ(a.columnDirection[i], b.columnDirection[i]);
    }
    EXPECT_EQ(a.spacingAlongRow, b.spacingAlongRow);
    EXPECT_EQ(a.spacingAlongColumn, b.spacingAlongColumn);
    EXPECT_EQ(a.columns, b.columns);
    EXPECT_EQ(a.rows, b.rows);
    EXPECT_EQ(a.sliceThickness, b.sliceThickness);
    EXPECT_EQ(borrowed->GetWidth(), copy.GetWidth());
    EXPECT_EQ(borrowed->GetHeight(), copy.GetHeight());
    EXPECT_EQ(borrowed->GetuNumberOfFrames(), copy.GetuNumberOfFrames());
    EXPECT_EQ(borrowed->GetFrameOfRefUID(), copy.GetFrameOfRefUID());
    EXPECT_EQ(borrowed->GetMaxPixelValue(), copy.GetMaxPixelValue());
    EXPECT_EQ(borrowed->GetMinPixelValue(), copy.GetMinPixelValue());
    EXPECT_EQ(parent.GetModality(), nsModality::CT);
  }
  // The node went with its parent; the viewer's image did not.
  EXPECT_FALSE(viewer->SharesRenderedImage());
  EXPECT_TRUE(viewer->IsImageInitialised());
  const unsigned char* after = viewer->o_pucGetFrame(0);
  ASSERT_NE(after, nullptr);
  EXPECT_EQ(std::vector<unsigned char>(after, after + pixels.size()), pixels);
  viewer->ReleaseFrame(0);
  // An image not initialised gives no geometry, as a copy of it does.
  CDICOMImage empty;
  Dat_SeriesData parent(nullptr);
  Ext_ImageData none(&empty, &parent, Ext_ImageData::Borrowed{});
  EXPECT_FALSE(none.GetSlice()->IsInit());
  Ext_ImageData null(nullptr, &parent, Ext_ImageData::Borrowed{});
  EXPECT_FALSE(null.GetSlice()->IsInit());
}

TEST(BridgeImageData, AnImageNotInitialisedGivesALoadedImageWithoutGeometry) {
  CDICOMImage empty;
  Dat_SeriesData parent(nullptr);
  Ext_ImageData image(&empty, &parent);
  EXPECT_TRUE(image.IsLoaded());
  EXPECT_FALSE(image.GetSlice()->IsInit());
  Ext_ImageData none(nullptr, &parent);
  EXPECT_TRUE(none.IsLoaded());
  EXPECT_FALSE(none.GetSlice()->IsInit());
  EXPECT_EQ(parent.GetModality(), nsModality::MODALITY_UNKNOWN);
}

std::string Attribute(DcmDataset* set, const DcmTagKey& tag) {
  OFString value;
  set->findAndGetOFStringArray(tag, value);
  return value.c_str();
}

TEST(BridgeSnapshot, SecondaryCaptureOfAGreyWindowPassesTheStandardsChecker) {
  ViewerSeries series(1);
  Dat_SeriesData parent(nullptr);
  Ext_ImageData data(series.images[0].get(), &parent);
  kxtest::TempDir out("wsbridge-snapshot");
  TI_Raster raster;
  raster.width = 40;
  raster.height = 30;
  raster.bitsPerPixel = 16;
  raster.isSigned = true;
  raster.lineBytes = 0;
  raster.Allocate();
  auto* pixels = static_cast<int16_t*>(raster.data);
  for (int i = 0; i < 40 * 30; ++i) pixels[i] = static_cast<int16_t>(i % 40 * 10 - 100);

  const struct {
    bool inverted;
    const char* photometric;
  } cases[] = {{false, "MONOCHROME2"}, {true, "MONOCHROME1"}};
  for (const auto& c : cases) {
    Ext_SnapshotAttributes attributes;
    attributes.filePath = out.File(std::string("snapshot-") + c.photometric + ".dcm");
    attributes.imageData = &data;
    attributes.pixelSpacing = 0.75;
    attributes.patientOrientation = "L\\P";
    attributes.rescaleSlope = 1;
    attributes.rescaleIntercept = -1024;
    attributes.windowCenter = 40;
    attributes.windowWidth = 400;
    attributes.inverted = c.inverted;
    ASSERT_TRUE(Ext_WriteSecondaryCapture(attributes, raster));
    DcmFileFormat file;
    ASSERT_TRUE(file.loadFile(attributes.filePath.c_str()).good());
    DcmDataset* set = file.getDataset();
    EXPECT_EQ(Attribute(set, DCM_SOPClassUID), "1.2.840.10008.5.1.4.1.1.7");
    EXPECT_EQ(Attribute(set, DCM_PhotometricInterpretation), c.photometric);
    EXPECT_EQ(Attribute(set, DCM_ImageType), "DERIVED\\SECONDARY");
    EXPECT_EQ(Attribute(set, DCM_RescaleIntercept), "-1024");  // a CT keeps its rescale
    EXPECT_EQ(Attribute(set, DCM_WindowCenter), "40");
    EXPECT_EQ(Attribute(set, DCM_WindowWidth), "400");
    EXPECT_EQ(Attribute(set, DCM_PatientOrientation), "L\\P");
    EXPECT_EQ(Attribute(set, DCM_PixelSpacing), "0.75\\0.75");
    DcmFileFormat source;
    ASSERT_TRUE(source.loadFile(series.files[0].c_str()).good());
    EXPECT_EQ(Attribute(set, DCM_PatientID), Attribute(source.getDataset(), DCM_PatientID));
    EXPECT_EQ(Attribute(set, DCM_StudyInstanceUID), Attribute(source.getDataset(), DCM_StudyInstanceUID));
    Uint16 columns = 0, representation = 9;
    set->findAndGetUint16(DCM_Columns, columns);
    set->findAndGetUint16(DCM_PixelRepresentation, representation);
    EXPECT_EQ(columns, 40);
    EXPECT_EQ(representation, 1);
    // The standard's checker finds no error.
    std::string command = "dciodvfy '" + attributes.filePath + "' 2>&1";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string report;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) report += buffer;
    ::pclose(pipe);
    EXPECT_NE(report.find("SCImage\n"), std::string::npos) << report;  // read as a Secondary Capture
    EXPECT_EQ(report.find("Error"), std::string::npos) << report;
  }
}

TEST_F(Workspace, AnEntryWithoutFrameDoesNothing) {
  Ext_Interface empty;
  EXPECT_EQ(empty.getWnd(), nullptr);
  empty.Show();
  empty.Close();
  empty.SetCallerWindow(caller.GetSafeHwnd());
  EXPECT_FALSE(empty.Show(nullptr));
  EXPECT_TRUE(caller.received.empty());
}

TEST_F(Workspace, OpensOnTheSeriesRemembersTheLayoutAndClosesByF7) {
  ViewerSeries series(2);
  ASSERT_TRUE(Open(series)) << (View() ? View()->GetLayoutError() : std::string("no view"));
  ASSERT_TRUE(View());
  EXPECT_EQ(View()->GetLayoutName(), "MPR3+1_Landscape_Root");
  EXPECT_TRUE(messages.empty()) << messages[0];
  // "2 x 2" from the menu: the layout for one series is remembered ...
  entry->getWnd()->SendMessage(WM_COMMAND, 32773, 0);
  EXPECT_EQ(View()->GetLayoutName(), "MPR2x2_Root");
  std::string remembered;
  ASSERT_TRUE(Ext_Configuration::ReadSetting("ExtDisplayLayoutFor1Study", remembered));
  EXPECT_EQ(remembered, "MPR2x2_Root");
  // ... a 3D layout is not.
  entry->getWnd()->SendMessage(WM_COMMAND, 32800, 0);
  EXPECT_EQ(View()->GetLayoutName(), "Main_3D_MIP_Root");
  ASSERT_TRUE(Ext_Configuration::ReadSetting("ExtDisplayLayoutFor1Study", remembered));
  EXPECT_EQ(remembered, "MPR2x2_Root");
  kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "wsbridge_workspace_open");
  // Display mode 2 on the one screen: the frame covers the main monitor.
  VARN_Utils::XB_MonitorsInformation monitors;
  int left = 0, top = 0;
  unsigned int width = 0, height = 0;
  ASSERT_TRUE(monitors.GetMonitorCoordinates(monitors.GetMainMonitorIndex(), &left, &top, &width, &height));
  RECT placed;
  ::GetWindowRect(entry->getWnd()->GetSafeHwnd(), &placed);
  EXPECT_EQ((std::vector<long>{placed.left, placed.top, placed.right - placed.left, placed.bottom - placed.top}),
            (std::vector<long>{left, top, static_cast<long>(width), static_cast<long>(height)}));

  // F7 closes: the caller hears that the workspace closes, then that its frame is gone,
  // and deletes its entry object in answer.
  HWND frame = entry->getWnd()->GetSafeHwnd();
  // The keys pass the thread's pre-translation, as in the program's message loop.
  kxtest::SetPumpFilter([](MSG& m) { return AfxPreTranslateMessage(&m) != FALSE; });
  kxtest::KeyClick(View()->GetSafeHwnd(), Qt::Key_F7);
  bool closed = kxtest::PumpUntil([&] { return !entry; });
  kxtest::SetPumpFilter({});
  ASSERT_TRUE(closed);
  EXPECT_FALSE(::IsWindow(frame));
  EXPECT_EQ(caller.received, (std::vector<UINT>{UM_WS_CLOSING, UM_WS_DESTROYED}));

  // The next workspace opens in the remembered layout.
  ASSERT_TRUE(Open(series));
  EXPECT_EQ(View()->GetLayoutName(), "MPR2x2_Root");
  entry->Close();
  EXPECT_FALSE(entry);  // deleted by the caller when the frame went
}

TEST_F(Workspace, TenOpeningsAndClosingsLeaveNothingBehindAndSaveTheConfiguration) {
  ViewerSeries series(4);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(Open(series)) << i;
    EXPECT_EQ(ViewerSeries::Live(), 4) << i;
    if (i % 2) {
      entry->Close();
    } else {
      entry->getWnd()->SendMessage(WM_COMMAND, 13000, 0);  // the Exit button
      ASSERT_TRUE(kxtest::PumpUntil([&] { return !entry; })) << i;
    }
    EXPECT_FALSE(entry) << i;
    // The workspace released the patient data the viewer handed over.
    EXPECT_EQ(ViewerSeries::Live(), 0) << i;
  }
  // The configuration read by the layouts is saved where the program's data lives.
  std::string config = kxtest::TempDir::Read(site.File("config/config.xml"));
  EXPECT_NE(config.find("ProtocoleExportList"), std::string::npos);
  EXPECT_NE(config.find("3D VRT 360"), std::string::npos);
}

// The workspace's own layouts on the 300-slice 512 x 512 phantom, ten times: the default
// layout's reformats, then the maximum projection and the volume rendering, each painted,
// and the frame closed while the background pass may still be at work (by the Exit button
// or by the caller). Every image handed over is released each time; under
// AddressSanitizer the leak check at the program's end finds nothing left behind.
TEST_F(Workspace, TenOpeningsOfA300SliceSeriesInTheWorkspacesOwnLayoutsLeaveNothingBehind) {
  if (!OXU_ManagerTreeFactory::HasProject("MPR") || !OXU_ManagerTreeFactory::HasProject("DDD") ||
      !OXU_ManagerTreeFactory::HasProject("Vol"))
    GTEST_SKIP() << "the volume libraries are not in this build";
  site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(OXU_BuiltInLayouts().File()));
  ViewerSeries series(300, 512);
  ASSERT_EQ(series.images.size(), 300u);
  for (int i = 0; i < 10; ++i) {
    ASSERT_TRUE(Open(series)) << i << (View() ? View()->GetLayoutError() : std::string());
    EXPECT_EQ(View()->GetLayoutName(), "MPR3+1_Landscape_Root") << i;
    EXPECT_EQ(ViewerSeries::Live(), 300) << i;
    ::UpdateWindow(entry->getWnd()->GetSafeHwnd());
    for (UINT command : {32800u, 32803u}) {  // the maximum projection, the volume rendering
      entry->getWnd()->SendMessage(WM_COMMAND, command, 0);
      EXPECT_EQ(View()->GetLayoutName(), Ext_OXU_View::LayoutOfCommand(command)) << i;
      kxtest::PumpMessages();
      ::UpdateWindow(entry->getWnd()->GetSafeHwnd());
      if (i == 0) {
        kxtest::PumpUntil([] { return false; }, 1500);  // the background pass's full picture
        kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR,
                              std::string("wsbridge_300_slices_") + Ext_OXU_View::LayoutOfCommand(command));
      }
    }
    // Every other time the background pass gets a while to work before the frame goes.
    if (i % 2 == 0) kxtest::PumpUntil([] { return false; }, 300);
    if (i % 2) {
      entry->Close();
    } else {
      entry->getWnd()->SendMessage(WM_COMMAND, 13000, 0);  // the Exit button
      ASSERT_TRUE(kxtest::PumpUntil([&] { return !entry; })) << i;
    }
    EXPECT_FALSE(entry) << i;
    EXPECT_EQ(ViewerSeries::Live(), 0) << i;
  }
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// The first pictures come first: when Show returns, the layout's windows show the series
// (their quick passes painted before any message is handled), the full-quality passes
// then run in the background, and the process's background setting is as it was found,
// on or off.
TEST_F(Workspace, TheLayoutsWindowsShowTheSeriesWhenShowReturnsAndTheBackgroundSettingIsKept) {
  if (!OXU_ManagerTreeFactory::HasProject("MPR")) GTEST_SKIP() << "the volume libraries are not in this build";
  site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(OXU_BuiltInLayouts().File()));
  ViewerSeries series(40, 128);
  for (const bool background : {true, false}) {
    SCOPED_TRACE(background ? "background passes on" : "background passes off");
    TI_Multithread().SetBgEnabled(background);
    ASSERT_TRUE(Open(series)) << (View() ? View()->GetLayoutError() : std::string());
    EXPECT_EQ(TI_Multithread::IsBgEnabled(), background);
    if (background) {
      EXPECT_FALSE(TI_Multithread().InterruptRequest(0));  // the passes run on
    }
    // Every window of the layout has drawn: its surface is not black (the phantom's body).
    int windows = 0;
    for (HWND child = ::GetWindow(View()->GetSafeHwnd(), GW_CHILD); child; child = ::GetWindow(child, GW_HWNDNEXT)) {
      if (!::IsWindowVisible(child)) continue;
      const std::vector<uint32_t> px = kxtest::ClientPixels(child);
      ASSERT_FALSE(px.empty());
      const auto lit = std::count_if(px.begin(), px.end(), [](uint32_t p) {
        return ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF) > 60;
      });
      EXPECT_GT(static_cast<double>(lit) / static_cast<double>(px.size()), 0.05) << "window " << windows;
      ++windows;
    }
    EXPECT_EQ(windows, 4);
    // With the background on, the full passes run and end.
    EXPECT_TRUE(kxtest::PumpUntil([] { return TI_Multithread::IsIdle(); }, 10000));
    entry->Close();
    kxtest::PumpMessages();
    EXPECT_FALSE(entry);
  }
  TI_Multithread().SetBgEnabled(true);
  TI_Multithread().SetInterruptRequest(false);  // the request that the switch leaves
  EXPECT_TRUE(messages.empty()) << messages.front();
}

// F1 over the window at a point of the view, through the thread's pre-translation as in
// the program's message loop.
void SnapshotKey(Ext_OXU_View* view, POINT at) {
  ::ClientToScreen(view->GetSafeHwnd(), &at);
  ::SetCursorPos(at.x, at.y);
  kxtest::SetPumpFilter([](MSG& m) { return AfxPreTranslateMessage(&m) != FALSE; });
  kxtest::KeyClick(view->GetSafeHwnd(), Qt::Key_F1);
  kxtest::SetPumpFilter({});
}

// The pixels of a DICOM file's bytes (empty when it does not read).
std::string PixelsOf(const std::string& bytes, const kxtest::TempDir& dir) {
  const std::string path = dir.Write("pixels.dcm", bytes);
  DcmFileFormat file;
  if (!file.loadFile(path.c_str()).good()) return {};
  const Uint8* data = nullptr;
  unsigned long count = 0;
  if (!file.getDataset()->findAndGetUint8Array(DCM_PixelData, data, &count).good() || !data) return {};
  return std::string(reinterpret_cast<const char*>(data), count);
}

bool HasVolumeLibraries() {
  return OXU_ManagerTreeFactory::HasProject("MPR") && OXU_ManagerTreeFactory::HasProject("DDD") &&
         OXU_ManagerTreeFactory::HasProject("Vol");
}

// Every snapshot is a file of its own, made in the user's private temporary folder and
// removed once the caller had it (this caller leaves it where it read it); a file under the
// name all snapshots once shared (another program's snapshot) is left alone.
TEST_F(Workspace, EverySnapshotIsAFileOfItsOwnRemovedOnceHandedOver) {
  if (!HasVolumeLibraries()) GTEST_SKIP() << "the volume libraries are not in this build";
  kxtest::OwnTempRoot own;  // another program's snapshot is this test's own
  char temp[MAX_PATH] = {0};
  ASSERT_NE(GetTempPathA(sizeof temp, temp), 0u);
  const std::string others = kxtest::TempDir::Read(site.Write("others.dic", "another program's snapshot"));
  const std::string shared = std::string(temp) + "Snapshot.dic";
  std::filesystem::copy_file(site.File("others.dic"), shared);
  site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(OXU_BuiltInLayouts().File()));
  ViewerSeries series(16, 128);
  ASSERT_TRUE(Open(series)) << (View() ? View()->GetLayoutError() : std::string());
  ASSERT_EQ(View()->GetLayoutName(), "MPR3+1_Landscape_Root");
  kxtest::PumpUntil([] { return TI_Multithread::IsIdle(); }, 20000);
  kxtest::PumpMessages();
  RECT client;
  ::GetClientRect(View()->GetSafeHwnd(), &client);
  const POINT main{client.right * 2 / 3, client.bottom / 2};
  ASSERT_NE(Ext_FindSnapshotWindow(View(), CPoint(main)), nullptr);
  SnapshotKey(View(), main);
  const std::string first = caller.fileBytes;
  SnapshotKey(View(), main);
  ASSERT_EQ(caller.paths.size(), 2u);
  EXPECT_NE(caller.paths[0], caller.paths[1]);
  for (const std::string& path : caller.paths) {
    EXPECT_EQ(path.rfind(temp, 0), 0u) << path;
    EXPECT_FALSE(std::filesystem::exists(path)) << path << " was left behind";
  }
  EXPECT_EQ(first.substr(128, 4), "DICM");
  EXPECT_EQ(kxtest::TempDir::Read(shared), others);
  entry->Close();
}

// The snapshot of a 3D view while its full-quality pass renders in the background, or with
// an interrupt request pending (as every input handler that stops a pass leaves it), is the
// whole picture, the same as the one taken at rest: the snapshot stops the window's pass
// before it clones what the pass reads and renders with a renderer of its own that does not
// listen to the request; afterwards the window's cut picture is made again. (Under the
// thread checker, a snapshot that shared the window's renderer with the pass was a race.)
TEST_F(Workspace, ASnapshotOfA3DViewIsWholeWhileItsFullPassRunsOrAnInterruptIsPending) {
  if (!HasVolumeLibraries()) GTEST_SKIP() << "the volume libraries are not in this build";
  kxtest::NoInterruptLeft clearedLast;
  kxtest::TempDir scratch("wsbridge-pixels");
  site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(OXU_BuiltInLayouts().File()));
  Ext_Configuration::WriteSetting("ExtDisplayLayoutFor1Study", "Main_3D_MIP_Root");  // the maximum projection
  ViewerSeries series(96, 256);
  const bool opened = Open(series);
  Ext_Configuration::WriteSetting("ExtDisplayLayoutFor1Study", "");
  ASSERT_TRUE(opened) << (View() ? View()->GetLayoutError() : std::string());
  ASSERT_EQ(View()->GetLayoutName(), "Main_3D_MIP_Root");
  const auto settle = [] {
    kxtest::PumpUntil([] { return TI_Multithread::IsIdle(); }, 60000);
    kxtest::PumpMessages();
  };
  ::UpdateWindow(entry->getWnd()->GetSafeHwnd());
  settle();
  RECT client;
  ::GetClientRect(View()->GetSafeHwnd(), &client);
  POINT at{0, 0};
  Dsp_Window* window = nullptr;
  for (int k = 1; k <= 5 && !window; ++k) {
    at = POINT{client.right * k / 6, client.bottom / 2};
    Dsp_Window* found = Ext_FindSnapshotWindow(View(), CPoint(at));
    if (found && Ext_IsColourWindow(found)) window = found;
  }
  ASSERT_NE(window, nullptr) << "no 3D window in the layout";
  RPL_Pipeline* full = window->GetPipeline(1);
  ASSERT_TRUE(full->IsUpToDateUpToStage(nullptr, false));

  SnapshotKey(View(), at);
  ASSERT_EQ(caller.paths.size(), 1u);
  const std::string rest = PixelsOf(caller.fileBytes, scratch);
  ASSERT_FALSE(rest.empty());
  const size_t lit = static_cast<size_t>(std::count_if(rest.begin(), rest.end(), [](char c) { return static_cast<unsigned char>(c) > 40; }));
  EXPECT_GT(lit, rest.size() / 20) << "the phantom is not in the snapshot at rest";
  kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR, "wsbridge_snapshot_3d_window");

  // The full pass renders the picture again in the background; F1 comes at once.
  settle();
  full->Invalidate(-1);
  View()->GetRootManager()->Draw();
  SnapshotKey(View(), at);
  ASSERT_EQ(caller.paths.size(), 2u);
  EXPECT_TRUE(PixelsOf(caller.fileBytes, scratch) == rest) << "the snapshot taken while the full pass ran differs";
  // The picture the snapshot cut short is made again.
  settle();
  EXPECT_TRUE(full->IsUpToDateUpToStage(nullptr, false));

  // An interrupt request pending from a stopped pass.
  TI_Multithread().StopBackgroundWait(0);
  SnapshotKey(View(), at);
  ASSERT_EQ(caller.paths.size(), 3u);
  EXPECT_TRUE(PixelsOf(caller.fileBytes, scratch) == rest) << "the snapshot taken with an interrupt pending differs";
  settle();
  entry->Close();
}

TEST_F(Workspace, AnEntryOutlivingItsFrameAndAFrameOutlivingItsCallerAreHarmless) {
  ViewerSeries series(1);
  ASSERT_TRUE(Open(series));
  // A copy of the entry the caller does not delete.
  Ext_Interface copy = *entry;
  caller.entry = nullptr;
  // The caller goes first: the frame's messages to it are dropped.
  caller.DestroyWindow();
  copy.Close();
  EXPECT_EQ(copy.getWnd(), nullptr);
  EXPECT_EQ(entry->getWnd(), nullptr);
  // Every later call on either is harmless.
  copy.Show();
  copy.Close();
  entry->Show();
  entry->SetCallerWindow(nullptr);
  EXPECT_FALSE(entry->Show(series.Patient()));
  EXPECT_TRUE(caller.received.empty());
}

TEST_F(Workspace, ALayoutThatDoesNotBuildNeverLeavesAnEmptyWorkspace) {
  // The site's file is broken: the user is told which file and why; the built-in layouts
  // are tried, and without their libraries the workspace does not open.
  site.Write("config/OxuLayouts.xml", "<Root><Manager name=\"x\"/></Root>");
  ViewerSeries series(16, 128);
  bool shown = Open(series);
  ASSERT_EQ(messages.size(), 1u);  // told once, though every fall-back reads the file again
  EXPECT_NE(messages[0].find(site.File("config/OxuLayouts.xml")), std::string::npos) << messages[0];
  if (OXU_ManagerTreeFactory::HasProject("Vol") && OXU_ManagerTreeFactory::HasProject("DDD")) {
    // The first built-in layout that builds takes the series: the MPR layout with the MPR
    // library, else the volume-rendering layout of the volume and 3D libraries.
    const bool mpr = OXU_ManagerTreeFactory::HasProject("MPR");
    ASSERT_TRUE(shown) << View()->GetLayoutError();
    EXPECT_EQ(View()->GetLayoutName(), mpr ? "MPR3+1_Landscape_Root" : "Main_3D_VolR_Root");
    kxtest::PumpUntil([] { return false; }, 1500);
    kxtest::SaveWindowPng(entry->getWnd()->GetSafeHwnd(), KX_TEST_OUTPUT_DIR,
                          mpr ? "wsbridge_fallback_mpr" : "wsbridge_fallback_volume_rendering");
    // F1 over the main view (the MPR main window, or the 3D window): its snapshot reaches
    // the caller as a Secondary Capture that the standard's checker accepts, its
    // annotations apart.
    RECT client;
    ::GetClientRect(View()->GetSafeHwnd(), &client);
    POINT centre{mpr ? client.right * 2 / 3 : client.right / 3, client.bottom / 2};
    ASSERT_NE(Ext_FindSnapshotWindow(View(), CPoint(centre)), nullptr);
    ::ClientToScreen(View()->GetSafeHwnd(), &centre);
    ::SetCursorPos(centre.x, centre.y);
    kxtest::SetPumpFilter([](MSG& m) { return AfxPreTranslateMessage(&m) != FALSE; });
    kxtest::KeyClick(View()->GetSafeHwnd(), Qt::Key_F1);
    kxtest::SetPumpFilter({});
    ASSERT_EQ(std::count(caller.received.begin(), caller.received.end(), UM_WS_ADD_FILE), 1);
    EXPECT_TRUE(caller.withAnnotations);
    ASSERT_GT(caller.fileBytes.size(), 132u);
    EXPECT_EQ(caller.fileBytes.substr(128, 4), "DICM");
    std::string copy = site.Write("snapshot.dcm", caller.fileBytes);
    FILE* pipe = ::popen(("dciodvfy '" + copy + "' 2>&1").c_str(), "r");
    ASSERT_TRUE(pipe);
    std::string report;
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) report += buffer;
    ::pclose(pipe);
    EXPECT_NE(report.find("SCImage\n"), std::string::npos) << report;  // read as a Secondary Capture
    EXPECT_EQ(report.find("Error"), std::string::npos) << report;
  } else {
    EXPECT_FALSE(shown);
    // The passes held for the opening are let go again, with no interruption left.
    EXPECT_TRUE(TI_Multithread::IsBgEnabled());
    EXPECT_FALSE(TI_Multithread().InterruptRequest(0));
    ASSERT_TRUE(entry);
    ASSERT_TRUE(View());
    EXPECT_FALSE(View()->GetRootManager());
    EXPECT_FALSE(entry->getWnd()->IsWindowVisible());
  }
  if (entry) entry->Close();
}

}  // namespace
