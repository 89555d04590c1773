// The export's DICOM generation and hand-over: parallel and radial series of the ball
// phantom rendered by the export engine become CT Image Storage files that dciodvfy
// accepts, that reopen as one series each, and whose Image Position and Orientation
// (Patient), Pixel Spacing and Slice Thickness alone place the ball within half a voxel;
// reference images come first and are referenced by every series image. The upload leaves
// one task in the spooler's scheduling folder in the transfer wire format; the film
// composer receives message 1324 for every image; a cancelled or failed export leaves
// nothing to upload behind and hands nothing to the spooler.
#include "CtSeriesVolume.h"
#include "Volumes.h"

#include <reslicer/MPR_Export.h>
#include <reslicer/MPR_ExportDlgGeneration.h>
#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_RPL_Stage.h>

#include <mfcui/afxwin.h>
#include <catalog/Dat_Data.h>
#include <catalog/Dat_ImageData.h>
#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_VolData.h>
#include <spoolkit/Config.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <testsupport/Process.h>
#include <testsupport/SeriesImages.h>
#include <testsupport/TempDir.h>
#include <win32/cnumbers.h>

#include <dcmtk/dcmdata/dctk.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

using mprtest::BallCentre;
using mprtest::kBallRadius;

// The stack's main view an export starts from (its full-quality pipeline, rendered once).
struct View {
  std::unique_ptr<TI_VolData> vol = mprtest::Ball();
  std::shared_ptr<MPR_Params> params = std::make_shared<MPR_Params>();
  RPL_Pipeline pipeline;
  MPR_RPL_Stage* stage = new MPR_RPL_Stage(nullptr);
  TI_Raster screen;

  View(TI_3Vec normal, TI_3Vec ref) {
    params->SetRole(MPR_Role_StackMain);
    *params->GetNormal() = normal;
    *params->GetRefPoint() = ref;
    params->SetZoom1MMPP(0.8f);
    params->SetThickness(0.0f);
    stage->SetParams(params);
    stage->SetVolData(vol.get());
    pipeline.AddAllPreviousStages(new RPL_Blt(stage), nullptr);
    pipeline.SetQuality(1);
    screen.bitsPerPixel = 16;
    screen.isSigned = true;
    screen.width = 200;
    screen.height = 180;
    screen.Allocate();
    pipeline.SetOutputRaster(&screen);
    pipeline.Render(false);
  }
  std::unique_ptr<MPR_Export> Export(MPR_ExportProtocol* protocol, float thickness, bool references) {
    auto e = std::make_unique<MPR_Export>();
    e->SetPipeline(pipeline.Clone());
    e->SetVolData(vol->Clone());
    e->SetPlaneMatrix(stage->GetPhys2Plane());
    e->SetSliceThickness(thickness);
    e->SetAngular(protocol->IsKindOf("MPR_ExportRadialProtocol"));
    e->SetAddRefImages(references);
    if (e->GetParams()) e->GetParams()->SetExportProtocol(protocol);
    return e;
  }
};

std::string Text(DcmItem* item, const DcmTagKey& tag, unsigned long position = 0) {
  OFString value;
  return item && item->findAndGetOFString(tag, value, position).good() ? std::string(value.c_str()) : std::string();
}
// A number of a decimal or integer string, 0 when absent.
double Number(DcmItem* item, const DcmTagKey& tag, unsigned long position = 0) {
  const std::string text = Text(item, tag, position);
  return text.empty() ? 0.0 : KxStrtodC(text.c_str(), nullptr);
}

std::set<std::string> Errors(const std::string& path) {
  return kxtest::DciodvfyErrors(path);
}

// One written file as a reader sees it: the ball's centroid placed by the file's own
// geometry attributes, and its distance to the ball's centre along the file's normal.
struct Reopened {
  std::string series, sop, sopClass, imageType, frameOfReference;
  int instance = 0;
  bool reference = false, found = false;
  TI_3Vec centroid, position, row, column, normal;
  double thickness = 0;
  double area = 0;  // the ball's section, square millimetres
  std::vector<std::string> referenced;
};
Reopened Reopen(const fs::path& path) {
  Reopened r;
  DcmFileFormat file;
  EXPECT_TRUE(file.loadFile(path.c_str()).good()) << path;
  DcmDataset* d = file.getDataset();
  r.series = Text(d, DCM_SeriesInstanceUID);
  r.sop = Text(d, DCM_SOPInstanceUID);
  r.sopClass = Text(d, DCM_SOPClassUID);
  r.frameOfReference = Text(d, DCM_FrameOfReferenceUID);
  r.instance = static_cast<int>(Number(d, DCM_InstanceNumber));
  OFString type;
  d->findAndGetOFStringArray(DCM_ImageType, type);
  r.imageType = type.c_str();
  r.reference = r.imageType.find("REFERENCE_IMAGE") != std::string::npos;
  for (int i = 0; i < 3; ++i) {
    float* p[] = {&r.position.x, &r.position.y, &r.position.z};
    *p[i] = static_cast<float>(Number(d, DCM_ImagePositionPatient, i));
  }
  r.row = TI_3Vec(static_cast<float>(Number(d, DCM_ImageOrientationPatient, 0)),
                  static_cast<float>(Number(d, DCM_ImageOrientationPatient, 1)),
                  static_cast<float>(Number(d, DCM_ImageOrientationPatient, 2)));
  r.column = TI_3Vec(static_cast<float>(Number(d, DCM_ImageOrientationPatient, 3)),
                     static_cast<float>(Number(d, DCM_ImageOrientationPatient, 4)),
                     static_cast<float>(Number(d, DCM_ImageOrientationPatient, 5)));
  r.normal = TI_3Vec(r.row.y * r.column.z - r.row.z * r.column.y, r.row.z * r.column.x - r.row.x * r.column.z,
                     r.row.x * r.column.y - r.row.y * r.column.x);
  r.thickness = Number(d, DCM_SliceThickness);
  const double rowSpacing = Number(d, DCM_PixelSpacing, 0), columnSpacing = Number(d, DCM_PixelSpacing, 1);
  Uint16 rows = 0, columns = 0;
  d->findAndGetUint16(DCM_Rows, rows);
  d->findAndGetUint16(DCM_Columns, columns);
  const Uint16* pixels = nullptr;
  d->findAndGetUint16Array(DCM_PixelData, pixels);
  double su = 0, sv = 0;
  long n = 0;
  for (int v = 0; pixels && v < rows; ++v)
    for (int u = 0; u < columns; ++u) {
      // The ball's stored value is 1000 (the rescale is the source series').
      if (static_cast<Sint16>(pixels[v * columns + u]) >= 500) {
        su += u;
        sv += v;
        ++n;
      }
    }
  if (n > 50) {
    r.found = true;
    r.area = static_cast<double>(n) * rowSpacing * columnSpacing;
    r.centroid = r.position + r.row * static_cast<float>(su / n * columnSpacing) +
                 r.column * static_cast<float>(sv / n * rowSpacing);
  }
  DcmSequenceOfItems* refs = nullptr;
  if (d->findAndGetSequence(DCM_ReferencedImageSequence, refs).good() && refs)
    for (unsigned long i = 0; i < refs->card(); ++i) r.referenced.push_back(Text(refs->getItem(i), DCM_ReferencedSOPInstanceUID));
  return r;
}

float Length(TI_3Vec v) { return std::sqrt(v * v); }

class ExportGeneration : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(mprtest::TheSeries().data, nullptr);
    source = dynamic_cast<Dat_ImageData*>(mprtest::TheSeries().data->GetData(0u));
    ASSERT_NE(source, nullptr);
    // The spooler's configuration and exchange directory of this test only.
    fs::create_directories(dir.File("conf"));
    std::ofstream(dir.File("conf/spooler.conf"), std::ios::binary)
        << "Exchange directory root path = " << dir.File("exchange") << "\nExport path = /ImportationGateway\n";
    config::setConfigurationFilePath(dir.File("conf/spooler.conf"));
  }
  void TearDown() override { config::setConfigurationFilePath(""); }
  MPR_ExportDlgSettings Settings(bool archive, bool film) {
    MPR_ExportDlgSettings s;
    s.source = source;
    s.descriptor = "MPR AXIAL";
    s.archive = archive;
    s.film = film;
    s.serverName = "pacs.example";
    s.spoolFolder = dir.File("spool");
    s.volumeMin = -1024;
    s.volumeMax = 3071;
    s.windowCentre = 40;
    s.windowWidth = 400;
    s.volumeSliceThickness = 2.0f;  // the ball's voxels are 2 mm deep
    return s;
  }
  // Five 8 mm MIP slabs (4 mm apart) across the plane of the given normal through the
  // ball's volume, generated with algorithm 1 as images of the series' first image: the
  // generation, null after a failure reported; `s` gets that source.
  std::unique_ptr<MPR_ExportDlgGeneration> MipSlabsOf(Dat_SeriesData* series, const TI_3Vec& normal,
                                                      MPR_ExportDlgSettings& s) {
    View view(normal, BallCentre());
    MPR_ExportParallelProtocol protocol;
    protocol.SetProjectionMode(1);  // MIP
    protocol.Init(8.0f, true, 0.0f, 3);
    auto e = view.Export(&protocol, 4.0f, true);
    s.source = dynamic_cast<Dat_ImageData*>(series->GetData(0u));
    if (!s.source) {
      ADD_FAILURE() << "the series holds no image";
      return nullptr;
    }
    s.algorithm = 1;
    s.volumeMin = 0;
    s.volumeMax = 1000;
    auto generation = std::make_unique<MPR_ExportDlgGeneration>(s);
    std::string error;
    if (!generation->Begin(e->GetRefImageCount(), &error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    e->Run(*generation);
    if (!generation->Finish(e->GetOutcome(), &error)) {
      ADD_FAILURE() << error;
      return nullptr;
    }
    return generation;
  }
  kxtest::TempDir dir{"reslicer-export"};
  Dat_ImageData* source = nullptr;
};

// A film composer's main window: records the paths message 1324 hands over.
class FilmWindow : public CWnd {
 public:
  std::vector<std::string> paths;
  std::vector<LPARAM> targets;
  std::vector<bool> existed;
  std::vector<std::thread::id> threads;
  bool consume = false;  // loads and deletes each file as the program's film composer does
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == MPR_kAddFileToFilmComposer) {
      threads.push_back(std::this_thread::get_id());
      paths.push_back(*reinterpret_cast<const std::string*>(wParam));
      targets.push_back(lParam);
      existed.push_back(fs::exists(paths.back()));
      if (consume) fs::remove(paths.back());
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

}  // namespace

TEST(MprExportBits, BitsStoredFollowTheVolumesRange) {
  struct Case {
    float minimum, maximum;
    int bits;
  } cases[] = {{-1024, 3071, 14}, {0, 255, 8}, {0, 0, 8}, {0, 4095, 12}, {-1, 0, 8}, {-2000, 100, 12}, {0, 65535, 16}};
  for (const Case& c : cases)
    EXPECT_EQ(MPR_ExportDlgGeneration::BitsStored(c.minimum, c.maximum), c.bits) << c.minimum << ".." << c.maximum;
}

TEST_F(ExportGeneration, ParallelAndRadialSeriesAreValidDicomThatPlaceTheBall) {
  // The source series (written by DCMTK) lacks many attributes dciodvfy asks for, its
  // frame of reference among them: the exported files lack none.
  const float c30 = std::cos(3.14159265f / 6.0f), s30 = std::sin(3.14159265f / 6.0f);
  struct Case {
    const char* name;
    TI_3Vec normal;
    float thickness;
    bool radial;
    int images, references;
  };
  const Case cases[] = {
      {"axial thin", {0, 0, 1}, 0.0f, false, 9, 2},      {"sagittal thin", {-1, 0, 0}, 0.0f, false, 9, 2},
      {"coronal thin", {0, 1, 0}, 0.0f, false, 9, 2},    {"oblique 30 thin", {0, s30, c30}, 0.0f, false, 9, 2},
      {"axial thick", {0, 0, 1}, 4.0f, false, 9, 2},     {"sagittal thick", {-1, 0, 0}, 4.0f, false, 9, 2},
      {"coronal thick", {0, 1, 0}, 6.0f, false, 9, 2},   {"oblique 30 thick", {0, s30, c30}, 6.0f, false, 9, 2},
      {"radial", {0, 0, 1}, 0.0f, true, 6, 1},
  };
  std::set<std::string> allSeries;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    View view(c.normal, BallCentre() + TI_3Vec(-2.0f, 1.0f, 1.0f));
    MPR_ExportParallelProtocol parallel;
    MPR_ExportRadialProtocol radial;
    MPR_ExportProtocol* protocol = c.radial ? static_cast<MPR_ExportProtocol*>(&radial) : &parallel;
    if (c.radial) {
      radial.Init(180.0f, true, 0.0f, c.images);
    } else {
      parallel.Init(16.0f, true, 0.0f, c.images);  // -8 to +8 mm in 2 mm steps
    }
    auto e = view.Export(protocol, c.thickness, true);
    MPR_ExportDlgGeneration generation(Settings(true, false));
    std::string error;
    ASSERT_TRUE(generation.Begin(e->GetRefImageCount(), &error)) << error;
    e->Run(generation);
    ASSERT_EQ(e->GetOutcome(), MPR_ExportOutcome::Completed);
    ASSERT_TRUE(generation.Finish(e->GetOutcome(), &error)) << error;
    ASSERT_EQ(generation.Files().size(), static_cast<size_t>(c.images + c.references));

    // Only the user may enter the export's folder.
    EXPECT_EQ(fs::status(generation.Folder()).permissions() & fs::perms::all, fs::perms::owner_all);
    std::vector<std::string> paths;
    std::vector<std::string> referenceSops;
    std::set<int> instances;
    std::string series, frame;
    int placed = 0;
    for (const fs::path& file : generation.Files()) {
      SCOPED_TRACE(file.filename().string());
      EXPECT_EQ(file.parent_path(), generation.Folder());
      paths.push_back(file.string());
      for (const std::string& e2 : Errors(file.string())) ADD_FAILURE() << e2;
      const Reopened r = Reopen(file);
      EXPECT_EQ(r.sopClass, "1.2.840.10008.5.1.4.1.1.2");
      if (series.empty()) series = r.series;
      EXPECT_EQ(r.series, series);
      // One frame of reference for the series (the source has none: a new one).
      if (frame.empty()) frame = r.frameOfReference;
      EXPECT_FALSE(r.frameOfReference.empty());
      EXPECT_EQ(r.frameOfReference, frame);
      EXPECT_TRUE(instances.insert(r.instance).second);
      if (r.reference) {
        EXPECT_LE(r.instance, c.references);
        EXPECT_EQ(file.filename().string().rfind("imgref_", 0), 0u);
        EXPECT_EQ(r.imageType, "DERIVED\\SECONDARY\\AXIAL\\MPVR_MPR\\REFERENCE_IMAGE");
        referenceSops.push_back(r.sop);
        continue;
      }
      EXPECT_GT(r.instance, c.references);
      EXPECT_EQ(r.imageType, "DERIVED\\SECONDARY\\AXIAL\\MPVR_MPR");
      EXPECT_EQ(r.referenced, referenceSops);
      EXPECT_NEAR(r.thickness, c.thickness > 0.0f ? c.thickness : 2.0f, 1e-3);
      // The file's own geometry puts the ball's section where the ball is cut.
      const float d = (BallCentre() - r.position) * r.normal;
      const TI_3Vec want = BallCentre() - r.normal * d;
      // The slab the file says it shows (the maximum of the protocol) holds the ball's
      // largest section within half its thickness of the plane: for a thin plane the
      // plane's own section. Its size places the plane within half a voxel (1 mm, half the
      // thickest voxel side) of where the file says, give or take half a voxel in the plane.
      const float half = c.thickness > 0.0f ? static_cast<float>(r.thickness) / 2.0f : 0.0f;
      const float nearest = std::max(0.0f, std::fabs(d) - half);
      if (kBallRadius * kBallRadius - nearest * nearest >= 36.0f) {
        ASSERT_TRUE(r.found);
        EXPECT_LT(Length(r.centroid - want), 0.5f) << "off by " << Length(r.centroid - want);
        const auto section = [](float depth) {
          return std::sqrt(std::max(0.0f, kBallRadius * kBallRadius - depth * depth));
        };
        const float radius = static_cast<float>(std::sqrt(r.area / 3.14159265));
        EXPECT_GE(radius, section(nearest + 1.0f) - 0.5f) << d << " mm from the centre, slab " << r.thickness;
        EXPECT_LE(radius, section(std::max(0.0f, nearest - 1.0f)) + 0.5f) << d << " mm from the centre, slab " << r.thickness;
        ++placed;
      }
    }
    EXPECT_GE(placed, 3);
    allSeries.insert(series);
    // The viewer reopens the files as one series of that many images.
    Dat_SeriesData* reopened = kxtest::LoadSeriesImages(paths);
    ASSERT_NE(reopened, nullptr);
    EXPECT_EQ(reopened->GetCount(), paths.size());
    reopened->Release();
  }
  EXPECT_EQ(allSeries.size(), std::size(cases));  // a new series every export
}

TEST_F(ExportGeneration, AnArchiveLeavesOneTaskInTheSchedulingFolderInTheWireFormat) {
  View view(TI_3Vec(0, 0, 1), BallCentre());
  MPR_ExportParallelProtocol protocol;
  protocol.Init(8.0f, true, 0.0f, 5);
  auto e = view.Export(&protocol, 0.0f, false);
  MPR_ExportDlgGeneration generation(Settings(true, false));
  std::string error;
  ASSERT_TRUE(generation.Begin(e->GetRefImageCount(), &error)) << error;
  e->Run(generation);
  ASSERT_TRUE(generation.Finish(e->GetOutcome(), &error)) << error;
  ASSERT_EQ(generation.Files().size(), 5u);
  const fs::path task = generation.TaskFile();
  EXPECT_EQ(task.parent_path(), fs::path(dir.File("exchange")) / "scheduling");
  std::vector<fs::path> scheduled;
  for (const auto& entry : fs::directory_iterator(fs::path(dir.File("exchange")) / "scheduling")) scheduled.push_back(entry.path());
  EXPECT_EQ(scheduled, std::vector<fs::path>{task});

  std::string out;
  ASSERT_EQ(kxtest::RunProgram({"python3", KX_SOURCE_DIR "/spoolkit/tests/read_task.py", task.string()}, &out, true), 0)
      << out;
  EXPECT_NE(out.find("\"destinationServerName\": \"pacs.example\""), std::string::npos) << out;
  EXPECT_NE(out.find("\"deleteAfterTransfert\": 1"), std::string::npos) << out;
  EXPECT_NE(out.find("Export - "), std::string::npos) << out;
  EXPECT_NE(out.find(generation.Folder().string()), std::string::npos) << out;
  for (const fs::path& file : generation.Files())
    EXPECT_NE(out.find("\"" + file.filename().string() + "\""), std::string::npos) << file;
  size_t entries = 0;
  for (size_t at = out.find("/ImportationGateway"); at != std::string::npos; at = out.find("/ImportationGateway", at + 1))
    ++entries;
  EXPECT_EQ(entries, 5u) << out;
}

// Every image (the two reference images first) reaches the film composer; with an upload
// the composer gets copies of its own. A composer that takes its files away (the program's
// deletes each one once loaded) leaves the export's folder empty, and the folder goes too.
TEST_F(ExportGeneration, TheFilmComposerReceivesEveryImageAndWithAnArchiveItsOwnCopies) {
  FilmWindow main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  const struct {
    const char* name;
    bool archive, consume;
  } cases[] = {{"film only", false, false}, {"archive and film", true, false}, {"film only, taken", false, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    main.paths.clear();
    main.existed.clear();
    main.targets.clear();
    main.consume = c.consume;
    View view(TI_3Vec(0, 0, 1), BallCentre());
    MPR_ExportParallelProtocol protocol;
    protocol.Init(8.0f, true, 0.0f, 4);
    auto e = view.Export(&protocol, 0.0f, true);
    MPR_ExportDlgSettings s = Settings(c.archive, true);
    s.filmWindow = main.GetSafeHwnd();
    s.filmTarget = reinterpret_cast<LPARAM>(&main);
    MPR_ExportDlgGeneration generation(s);
    std::string error;
    ASSERT_TRUE(generation.Begin(e->GetRefImageCount(), &error)) << error;
    e->Run(generation);
    ASSERT_TRUE(generation.Finish(e->GetOutcome(), &error)) << error;
    ASSERT_EQ(main.paths.size(), 6u);  // two reference images and four series images
    for (size_t i = 0; i < main.paths.size(); ++i) {
      EXPECT_TRUE(main.existed[i]);
      EXPECT_EQ(main.targets[i], reinterpret_cast<LPARAM>(&main));
      EXPECT_EQ(fs::path(main.paths[i]).parent_path(), generation.Folder());
      const bool uploaded = std::find(generation.Files().begin(), generation.Files().end(), fs::path(main.paths[i])) !=
                            generation.Files().end();
      EXPECT_EQ(uploaded, !c.archive) << "with an upload the composer gets a copy of its own";
    }
    EXPECT_EQ(generation.TaskFile().empty(), !c.archive);
    if (c.consume) {
      EXPECT_FALSE(fs::exists(generation.Folder())) << "the export's empty folder stayed";
      continue;
    }
    size_t inFolder = 0;
    for (const auto& entry : fs::directory_iterator(generation.Folder())) inFolder += entry.is_regular_file();
    EXPECT_EQ(inFolder, c.archive ? 12u : 6u);
  }
  main.DestroyWindow();
}

TEST_F(ExportGeneration, ACancelledOrFailedExportLeavesNothingToUploadAndNoTask) {
  struct Sink : MPR_ExportSink {
    MPR_ExportDlgGeneration* inner;
    MPR_Export* engine;
    int failAt;  // -1: cancel after the second image instead
    int seen = 0;
    bool TakeImage(bool reference, int index, const TI_Raster& r, const MPR_ExportImageGeometry& g) override {
      if (++seen == failAt) return false;
      const bool ok = inner->TakeImage(reference, index, r, g);
      if (seen == 2 && failAt < 0) engine->Cancel();
      return ok;
    }
  };
  for (int failAt : {-1, 3}) {
    SCOPED_TRACE(failAt < 0 ? "cancelled" : "failed");
    View view(TI_3Vec(0, 0, 1), BallCentre());
    MPR_ExportParallelProtocol protocol;
    protocol.Init(8.0f, true, 0.0f, 5);
    auto e = view.Export(&protocol, 0.0f, false);
    MPR_ExportDlgGeneration generation(Settings(true, false));
    std::string error;
    ASSERT_TRUE(generation.Begin(e->GetRefImageCount(), &error)) << error;
    Sink sink;
    sink.inner = &generation;
    sink.engine = e.get();
    sink.failAt = failAt;
    e->Run(sink);
    EXPECT_EQ(e->GetOutcome(), failAt < 0 ? MPR_ExportOutcome::Cancelled : MPR_ExportOutcome::Failed);
    EXPECT_FALSE(generation.Finish(e->GetOutcome(), &error));
    EXPECT_TRUE(generation.Files().empty());
    EXPECT_FALSE(fs::exists(generation.Folder()));
    EXPECT_TRUE(generation.TaskFile().empty());
    EXPECT_FALSE(fs::exists(fs::path(dir.File("exchange")) / "scheduling") &&
                 !fs::is_empty(fs::path(dir.File("exchange")) / "scheduling"));
  }
}

TEST_F(ExportGeneration, AnArchiveWithoutServerOrSourceIsRefusedBeforeAnythingIsWritten) {
  MPR_ExportDlgSettings noServer = Settings(true, false);
  noServer.serverName.clear();
  MPR_ExportDlgSettings noSource = Settings(false, true);
  noSource.source = nullptr;
  for (const MPR_ExportDlgSettings& s : {noServer, noSource}) {
    MPR_ExportDlgGeneration generation(s);
    std::string error;
    EXPECT_FALSE(generation.Begin(2, &error));
    EXPECT_FALSE(error.empty());
    EXPECT_TRUE(generation.Folder().empty());
  }
  EXPECT_FALSE(fs::exists(dir.File("spool")));
}

// ---------------------------------------------------------------- an export of a real layout

#include <reslicer/MPR_GrpManager.h>
#include <reslicer/MPR_ManagerFactory.h>
#include <reslicer/MPR_WndManager.h>

#include "WindowRig.h"

#include <rastercore/TI_Multithread.h>
#include <testsupport/CtSeries.h>
#include <testsupport/WindowDriver.h>

namespace {

// The export dialog's window: counts the status changes posted to it.
class StatusWindow : public CWnd {
 public:
  int changes = 0;
  LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override {
    if (message == MPR_kExportStatusChanged) {
      ++changes;
      return 0;
    }
    return CWnd::WindowProc(message, wParam, lParam);
  }
};

// The stored value of the CT test series at a patient point, interpolated between its
// voxels (48 x 48 pixels of 2.5 mm from (-47, -47), slices 2.5 mm apart from z 10);
// false outside.
bool SourceValue(TI_3Vec p, double* value) {
  static std::vector<std::vector<uint16_t>> slices = [] {
    std::vector<std::vector<uint16_t>> s;
    for (int k = 0; k < mprtest::kSlices; ++k) s.push_back(kxtest::CtPhantomSlice(k, mprtest::kSize));
    return s;
  }();
  const double fx = (p.x + 47.0) / 2.5, fy = (p.y + 47.0) / 2.5, fz = (p.z - 10.0) / 2.5;
  const int n = mprtest::kSize;
  if (fx < 0 || fy < 0 || fz < 0 || fx > n - 1 || fy > n - 1 || fz > mprtest::kSlices - 1) return false;
  const int x = std::min(static_cast<int>(fx), n - 2), y = std::min(static_cast<int>(fy), n - 2);
  const int z = std::min(static_cast<int>(fz), mprtest::kSlices - 2);
  const double ax = fx - x, ay = fy - y, az = fz - z;
  double v = 0;
  for (int dz = 0; dz < 2; ++dz)
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx)
        v += (dx ? ax : 1 - ax) * (dy ? ay : 1 - ay) * (dz ? az : 1 - az) * slices[z + dz][(y + dy) * n + x + dx];
  *value = v;
  return true;
}

}  // namespace

class ExportOfALayout : public ExportGeneration {
 protected:
  void SetUp() override {
    ExportGeneration::SetUp();
    ASSERT_TRUE(host.CreateEx(0, nullptr, "mpr export", WS_POPUP | WS_VISIBLE, 0, 0, 600, 300, nullptr, nullptr));
    root = std::make_shared<Vol_RootManager>();
    root->SetCWnd(&host);
    root->SetDataResponsibility(false);
    host.root = root.get();
    MPR_ManagerFactory factory;
    group = std::dynamic_pointer_cast<MPR_GrpManager>(factory.CreateManager("Grp"));
    root->AddManager(group);
    group->SetRelativeRect(TI_Rect(0, 0, 360, 360));
    int x = 0;
    for (const char* type : {"Stack_Main", "Stack_First", "Stack_Last"}) {
      auto w = std::dynamic_pointer_cast<MPR_WndManager>(factory.CreateManager(type));
      std::string name = type;
      w->SetType(&name);
      w->SetRelativeRect(TI_Rect(x, 0, 120, 360));
      x += 120;
      group->AddManager(w);
      windows.push_back(w);
    }
    ASSERT_TRUE(group->InitData(mprtest::TheSeries().data));
    root->CalculateRect(TI_Rect(0, 0, 600, 300));
    root->Initialize();
    for (auto& w : windows) w->DataStructUpdate();
    root->Draw();
    kxtest::PumpUntil(
        [&] {
          for (auto& w : windows)
            if (!mprtest::FullPictureUpToDate(w->GetMPRWindow())) return false;
          return true;
        },
        20000);
  }
  void TearDown() override {
    windows.clear();
    group.reset();
    root.reset();
    host.DestroyWindow();
    TI_Multithread().SetInterruptRequest(false);
    ExportGeneration::TearDown();
  }
  mprtest::RigHost host;
  std::shared_ptr<Vol_RootManager> root;
  std::shared_ptr<MPR_GrpManager> group;
  std::vector<std::shared_ptr<MPR_WndManager>> windows;
};

TEST_F(ExportOfALayout, TheStackIsExportedOnAWorkerWithItsStatusAndItsPixelsLieWhereTheSourceHasThem) {
  StatusWindow status;
  ASSERT_TRUE(status.CreateEx(0, nullptr, "status", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  MPR_ExportParallelProtocol protocol;
  protocol.Init(10.0f, true, 0.0f, 5);  // -5 to +5 mm in 2.5 mm steps
  protocol.SetAddRefImage(true);
  MPR_ExportDlgSettings s = Settings(true, false);
  s.statusWindow = status.GetSafeHwnd();
  MPR_ExportDlgJob job(s);
  std::string error;
  ASSERT_TRUE(job.Start(*group, protocol, &error)) << error;
  // One export at a time.
  MPR_ExportDlgJob second(Settings(false, false));
  EXPECT_FALSE(second.Start(*group, protocol, &error));
  EXPECT_EQ(error, "another export is running");
  job.Wait();
  kxtest::PumpMessages();
  EXPECT_FALSE(job.IsRunning());
  EXPECT_EQ(job.GetOutcome(), MPR_ExportOutcome::Completed);
  EXPECT_EQ(job.GetOutputMessage(), "All images stored in the queue.");
  EXPECT_GE(status.changes, 2);  // started, then the end
  EXPECT_FALSE(job.Generation().TaskFile().empty());
  ASSERT_EQ(job.Generation().Files().size(), 7u);

  // Every series image shows the source's voxels where its own geometry puts them.
  int images = 0;
  for (const fs::path& file : job.Generation().Files()) {
    DcmFileFormat dcm;
    ASSERT_TRUE(dcm.loadFile(file.c_str()).good());
    DcmDataset* d = dcm.getDataset();
    OFString type;
    d->findAndGetOFStringArray(DCM_ImageType, type);
    if (std::string(type.c_str()).find("REFERENCE_IMAGE") != std::string::npos) continue;
    ++images;
    SCOPED_TRACE(file.filename().string());
    TI_3Vec position(static_cast<float>(Number(d, DCM_ImagePositionPatient, 0)),
                     static_cast<float>(Number(d, DCM_ImagePositionPatient, 1)),
                     static_cast<float>(Number(d, DCM_ImagePositionPatient, 2)));
    TI_3Vec row(static_cast<float>(Number(d, DCM_ImageOrientationPatient, 0)),
                static_cast<float>(Number(d, DCM_ImageOrientationPatient, 1)),
                static_cast<float>(Number(d, DCM_ImageOrientationPatient, 2)));
    TI_3Vec column(static_cast<float>(Number(d, DCM_ImageOrientationPatient, 3)),
                   static_cast<float>(Number(d, DCM_ImageOrientationPatient, 4)),
                   static_cast<float>(Number(d, DCM_ImageOrientationPatient, 5)));
    const double rowSpacing = Number(d, DCM_PixelSpacing, 0), columnSpacing = Number(d, DCM_PixelSpacing, 1);
    Uint16 rows = 0, columns = 0;
    d->findAndGetUint16(DCM_Rows, rows);
    d->findAndGetUint16(DCM_Columns, columns);
    const Uint16* pixels = nullptr;
    ASSERT_TRUE(d->findAndGetUint16Array(DCM_PixelData, pixels).good());
    const double slope = Number(d, DCM_RescaleSlope), intercept = Number(d, DCM_RescaleIntercept);
    EXPECT_EQ(slope, 1.0);
    // The same comparison half a source voxel aside tells that the match is no accident.
    long inside = 0, close = 0, closeAside = 0;
    for (int v = 0; v < rows; ++v)
      for (int u = 0; u < columns; ++u) {
        const TI_3Vec p = position + row * static_cast<float>(u * columnSpacing) + column * static_cast<float>(v * rowSpacing);
        double want = 0;
        if (!SourceValue(p, &want)) continue;
        // Hounsfield units by the file's rescale and by the source's (stored values - 1024).
        const double got = static_cast<Sint16>(pixels[v * columns + u]) * slope + intercept;
        ++inside;
        close += std::fabs(got - (want - 1024.0)) <= 24.0;
        double aside = 0;
        if (SourceValue(p + (row + column) * 1.25f, &aside)) closeAside += std::fabs(got - (aside - 1024.0)) <= 24.0;
      }
    EXPECT_GT(inside, 500);
    EXPECT_GT(static_cast<double>(close) / static_cast<double>(std::max(1L, inside)), 0.93)
        << close << " of " << inside;
    EXPECT_LT(closeAside, close - inside / 20) << closeAside << " half a voxel aside, " << close << " in place";
  }
  EXPECT_EQ(images, 5);
  status.DestroyWindow();
}

// An MR series is written as MR Image Storage with the MR image type and the slab's
// algorithm; its frame of reference and acquisition attributes come from the source.
TEST_F(ExportGeneration, AnMrSeriesBecomesMrImageStorageWithTheAlgorithmsImageType) {
  const std::string sample = "/usr/lib/python3/dist-packages/pydicom/data/test_files/MR_small.dcm";
  if (!fs::exists(sample)) GTEST_SKIP() << "no pydicom samples";
  Dat_SeriesData* mr = kxtest::LoadSeriesImages({sample});
  ASSERT_NE(mr, nullptr);
  MPR_ExportDlgSettings s = Settings(false, false);
  const std::unique_ptr<MPR_ExportDlgGeneration> made = MipSlabsOf(mr, TI_3Vec(0, 0, 1), s);
  ASSERT_NE(made, nullptr);
  const MPR_ExportDlgGeneration& generation = *made;
  ASSERT_EQ(generation.Files().size(), 5u);
  const std::set<std::string> inherited = Errors(sample);
  const std::string frame = s.source->GetDicomImageValue(DE_FrameOfReferenceUid, 0);
  ASSERT_FALSE(frame.empty()) << "the sample has a frame of reference";
  for (const fs::path& file : generation.Files()) {
    SCOPED_TRACE(file.filename().string());
    for (const std::string& e2 : Errors(file.string())) EXPECT_TRUE(inherited.count(e2)) << e2;
    DcmFileFormat dcm;
    ASSERT_TRUE(dcm.loadFile(file.c_str()).good());
    DcmDataset* d = dcm.getDataset();
    EXPECT_EQ(Text(d, DCM_SOPClassUID), "1.2.840.10008.5.1.4.1.1.4");
    EXPECT_EQ(Text(d, DCM_FrameOfReferenceUID), frame) << "the source's frame of reference";
    OFString type;
    d->findAndGetOFStringArray(DCM_ImageType, type);
    const bool reference = file.filename().string().rfind("imgref_", 0) == 0;
    EXPECT_EQ(std::string(type.c_str()),
              reference ? "DERIVED\\SECONDARY\\MPR\\MPVR_MIP\\REFERENCE_IMAGE" : "DERIVED\\SECONDARY\\MPR\\MPVR_MIP");
    EXPECT_EQ(Number(d, DCM_BitsStored), 10.0);  // 0..1000: 10 significant bits
    EXPECT_EQ(Number(d, DCM_PixelRepresentation), 0.0);
  }
  // The files stay for the film composer (film only) or go nowhere: no task without archive.
  EXPECT_TRUE(generation.TaskFile().empty());
  mr->Release();
}

// A series of a modality other than CT and MR (a PET series) is written as CT Image Storage
// whose image type is the algorithm's word alone; its pixel module keeps Bits Stored and
// High Bit (the raster's 16 bits): an image without them is refused by the toolkit's image
// reader, which the viewer uses. Reopened, every file shows its picture and its orientation
// letters (no empty Patient Orientation hides the planes' vectors).
TEST_F(ExportGeneration, APetSeriesIsWrittenReadableWithTheAlgorithmAloneAsImageType) {
  const std::string mrSample = "/usr/lib/python3/dist-packages/pydicom/data/test_files/MR_small.dcm";
  if (!fs::exists(mrSample)) GTEST_SKIP() << "no pydicom samples";
  kxtest::TempDir own("reslicer-export-pet");
  const std::string sample = own.File("pet.dcm");
  {
    DcmFileFormat pet;
    ASSERT_TRUE(pet.loadFile(mrSample.c_str()).good());
    pet.getDataset()->putAndInsertString(DCM_Modality, "PT");
    pet.getDataset()->putAndInsertString(DCM_SOPClassUID, "1.2.840.10008.5.1.4.1.1.128");
    ASSERT_TRUE(pet.saveFile(sample.c_str(), EXS_LittleEndianExplicit).good());
  }
  Dat_SeriesData* pt = kxtest::LoadSeriesImages({sample});
  ASSERT_NE(pt, nullptr);
  MPR_ExportDlgSettings s = Settings(false, false);
  const std::unique_ptr<MPR_ExportDlgGeneration> made = MipSlabsOf(pt, TI_3Vec(0, 0.5f, 0.866f), s);
  ASSERT_NE(made, nullptr);
  const MPR_ExportDlgGeneration& generation = *made;
  ASSERT_EQ(generation.Files().size(), 5u);
  for (const fs::path& file : generation.Files()) {
    SCOPED_TRACE(file.filename().string());
    DcmFileFormat dcm;
    ASSERT_TRUE(dcm.loadFile(file.c_str()).good());
    DcmDataset* d = dcm.getDataset();
    EXPECT_EQ(Text(d, DCM_SOPClassUID), "1.2.840.10008.5.1.4.1.1.2");
    OFString type;
    d->findAndGetOFStringArray(DCM_ImageType, type);
    const bool reference = file.filename().string().rfind("imgref_", 0) == 0;
    EXPECT_EQ(std::string(type.c_str()), reference ? "MPVR_MIP\\REFERENCE_IMAGE" : "MPVR_MIP");
    EXPECT_EQ(Number(d, DCM_BitsStored), 16.0);
    EXPECT_EQ(Number(d, DCM_HighBit), 15.0);
    EXPECT_FALSE(d->tagExists(DCM_PatientOrientation));
    // The viewer's image object reads it, picture and orientation letters.
    CDICOMImage image;
    ASSERT_EQ(image.o_bLoadDICOM(file.c_str(), true), 1);
    EXPECT_TRUE(image.HasOrientation());
    const std::string left = static_cast<const char*>(image.GetPatientPosition()[0]);
    EXPECT_NE(left, " ");
  }
  pt->Release();
}

// The film composer's window lives on the user-interface thread: the worker hands each
// file over by a message the interface thread answers, while the interface goes on.
TEST_F(ExportOfALayout, AFilmExportHandsEveryFileToTheMainWindowOnTheInterfaceThread) {
  FilmWindow main;
  ASSERT_TRUE(main.CreateEx(0, nullptr, "main", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr));
  MPR_ExportRadialProtocol protocol;
  protocol.Init(180.0f, true, 0.0f, 4);
  protocol.SetAddRefImage(true);
  MPR_ExportDlgSettings s = Settings(false, true);
  s.filmWindow = main.GetSafeHwnd();
  s.filmTarget = reinterpret_cast<LPARAM>(&main);
  MPR_ExportDlgJob job(s);
  std::string error;
  ASSERT_TRUE(job.Start(*group, protocol, &error)) << error;
  const std::string done = "All images are present on film composer.";
  EXPECT_TRUE(kxtest::PumpUntil([&] { return job.GetOutputMessage() == done; }, 20000)) << job.GetOutputMessage();
  job.Wait();
  EXPECT_EQ(job.GetOutcome(), MPR_ExportOutcome::Completed);
  ASSERT_EQ(main.paths.size(), 5u);  // one reference image and four series images
  for (size_t i = 0; i < main.paths.size(); ++i) {
    EXPECT_TRUE(main.existed[i]) << main.paths[i];
    EXPECT_EQ(main.threads[i], std::this_thread::get_id());
  }
  EXPECT_TRUE(job.Generation().TaskFile().empty());
  main.DestroyWindow();
}
