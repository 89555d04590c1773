// Real DICOM frames through the display chain: CT_small through modality LUT, stretch,
// zoom, VOI LUT, windowing, flatten, graphic elements and blit, compared pixel for pixel
// with tables computed here; the re-run sets after an element move, a window change and a
// pan; and an MR frame with its automatic window. Renderings go to test-output as PNG.
#include <stagechain/RPL_Flatten.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Windowing.h>
#include <stagechain/RPL_ZoomPan.h>

#include <imagebank/CDICOMImage.h>
#include <imagebank/CGDicomFrame.h>
#include <imagebank/CGLUT.h>
#include <imagebank/DicomTypes.h>
#include <shapekit/GE_Line.h>
#include <testsupport/Process.h>
#include <testsupport/RecordingGraphics.h>

#include <QImage>

#include <testsupport/ImageEnvironment.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

namespace fs = std::filesystem;

const auto* const g_env = ::testing::AddGlobalTestEnvironment(new kxtest::ImageEnvironment);

std::string Sample(const char* name) {
  static const fs::path dir = kxtest::PydicomTestFiles();
  return (dir / name).string();
}

void SavePng(const TI_Raster& bottomUp, const char* name) {
  const fs::path dir = fs::path(KX_BINARY_DIR) / "test-output";
  fs::create_directories(dir);
  QImage img(bottomUp.width, bottomUp.height, QImage::Format_Grayscale8);
  for (int y = 0; y < bottomUp.height; ++y)
    std::memcpy(img.scanLine(bottomUp.height - 1 - y),
                static_cast<const uint8_t*>(bottomUp.data) + static_cast<size_t>(y) * bottomUp.GetLineBytes(),
                static_cast<size_t>(bottomUp.width));
  ASSERT_TRUE(img.save(QString::fromStdString((dir / name).string())));
}

// A surface that paints its lines (shadow lines too) into the raster it was made for and
// remembers the painted pixels, in raster rows.
class PaintingFactory : public FWK::IGraphicsAbstractFactory {
 public:
  struct Surface : kxtest::RecordingGraphics {
    Surface(PaintingFactory* f, TI_Raster* r, bool yInverted) : owner(f), raster(r), flip(yInverted) {}
    // Fixed text sizes: these tests look at lines and stages, not at fonts.
    void GetTextExtent(int* width, int* height, const char* text, FWK::GFont*) override {
      *width = 7 * static_cast<int>(text ? std::strlen(text) : 0);
      *height = 12;
    }
    void Paint(int x1, int y1, int x2, int y2) {
      const int n = std::max(std::abs(x2 - x1), std::abs(y2 - y1));
      for (int k = 0; k <= n; ++k) {
        const int x = n ? x1 + (x2 - x1) * k / n : x1;
        int y = n ? y1 + (y2 - y1) * k / n : y1;
        if (flip) y = raster->height - 1 - y;
        if (x < 0 || y < 0 || x >= raster->width || y >= raster->height) continue;
        static_cast<uint8_t*>(raster->data)[static_cast<size_t>(y) * raster->GetLineBytes() + x] = 255;
        owner->painted.insert({x, y});
      }
    }
    void DrawLine(int x1, int y1, int x2, int y2, FWK::GPen* pen) override {
      RecordingGraphics::DrawLine(x1, y1, x2, y2, pen);
      Paint(x1, y1, x2, y2);
    }
    void DrawLineShadow(int x1, int y1, int x2, int y2, FWK::GPen* pen) override {
      RecordingGraphics::DrawLineShadow(x1, y1, x2, y2, pen);
      Paint(x1, y1, x2, y2);
    }
    PaintingFactory* owner;
    TI_Raster* raster;
    bool flip;
  };
  FWK::IGraphics* CreateGraphics() override {
    if (!props || !props->GetRaster()) return nullptr;
    return new Surface(this, props->GetRaster(), props->IsYInverted());
  }
  void SetProperties(FWK::GObject* p) override { props = dynamic_cast<RPL_GMFCProperties*>(p); }
  RPL_GMFCProperties* props = nullptr;
  std::set<std::pair<int, int>> painted;
};

// Records, per render, which stages worked.
struct Journal {
  struct Tag {
    Journal* journal;
    std::string name;
  };
  void Watch(RPL_Stage* s, const std::string& name) {
    tags.push_back(std::make_unique<Tag>(Tag{this, name}));
    s->SetCallback(
        [](void* data, RPL_Stage*) {
          auto* t = static_cast<Tag*>(data);
          t->journal->names.push_back(t->name);
          return true;
        },
        tags.back().get());
  }
  std::vector<std::string> Take() {
    std::vector<std::string> n;
    n.swap(names);
    return n;
  }
  std::vector<std::unique_ptr<Tag>> tags;
  std::vector<std::string> names;
};

using Names = std::vector<std::string>;

class CtChain : public ::testing::Test {
 protected:
  static constexpr int W = 262, H = 256;  // output: 262 x 256 8-bit, lines padded to 264
  static constexpr int kFirst = -1024, kCount = 4096;

  void SetUp() override {
    if (!fs::exists(Sample("CT_small.dcm"))) GTEST_SKIP() << "pydicom samples missing";
    CGLUT::InitNewDrawing(true);
    ASSERT_EQ(image.o_bLoadDICOM(Sample("CT_small.dcm").c_str(), true), 1) << image.GetLoadError();
    ASSERT_TRUE(image.GetRaster(&frame, 0));
    ASSERT_EQ(frame.width, 128);
    ASSERT_EQ(frame.bitsPerPixel, 16);
    intercept = static_cast<int>(image.o_dGetRescaleIntercept());

    src = new RPL_2DSource(nullptr);
    modality = new RPL_LUT(src);
    modality->SetLabel("ModalityLUT");
    stretch = new RPL_Stretch(modality);
    zoom = new RPL_ZoomPan(stretch);
    voi = new RPL_LUT(zoom);
    voi->SetLabel("VOILUT");
    presentation = new RPL_LUT(voi);
    presentation->SetLabel("PresentationLUT");
    windowing = new RPL_Windowing(presentation);
    flatten = new RPL_Flatten(windowing);
    ge = new RPL_GE(flatten);
    blt = new RPL_Blt(ge);
    pipeline.AddAllPreviousStages(blt, nullptr);
    const std::pair<RPL_Stage*, const char*> watched[] = {
        {modality, "ModalityLUT"}, {stretch, "Stretch"}, {zoom, "ZoomPan"},    {voi, "VOILUT"},
        {windowing, "Windowing"},  {flatten, "Flatten"}, {ge, "GE"},           {blt, "Blt"}};
    for (const auto& w : watched) journal.Watch(w.first, w.second);

    src->SetOutRaster(0, &frame);
    // Modality: stored values from -2048 on, slope 1 and the file's intercept.
    modalityTable.resize(8192);
    for (int k = 0; k < 8192; ++k) modalityTable[static_cast<size_t>(k)] = static_cast<int16_t>(k - 2048 + intercept);
    modality->SetLUT(modalityTable.data(), -2048, 8192, 16, frame.isSigned, 16, true);
    // Non-square pixels: twice as high as wide.
    stretch->SetRasterSize(128, 128, 128, 256);
    // VOI: modality values -1024 .. 3071 onto 0 .. 4095, unsigned.
    voiTable.resize(kCount);
    for (int k = 0; k < kCount; ++k) voiTable[static_cast<size_t>(k)] = static_cast<uint16_t>(k);
    voi->SetLUT(voiTable.data(), kFirst, kCount, 16, true, 16, false);
    presentation->SetLUT(nullptr, 0, 0, 16, false, 16, false);
    windowing->SetFrom(864);
    windowing->SetTo(1264);

    out.width = W;
    out.height = H;
    out.bitsPerPixel = 8;
    out.bgValue = 7;
    out.RoundWidth();
    out.Allocate();
    pipeline.SetOutputRaster(&out);
    ge->SetGraphics(&factory);
  }
  void TearDown() override {
    out.Free();
    image.ReleaseFrame(0);
    CGLUT::InitNewDrawing(false);
  }

  int Stored(int x, int y) const {
    const size_t k = static_cast<size_t>(y) * frame.width + x;
    return frame.isSigned ? static_cast<const int16_t*>(frame.data)[k] : static_cast<const uint16_t*>(frame.data)[k];
  }
  // The expected grey level of output pixel (ox, oy); the output rows are bottom-up.
  int Expected(int ox, int oy, int from, int to, int panColumns) const {
    const int zr = H - 1 - oy;
    // The 128 image columns sit at 67 .. 194 unpanned; a column the zoom reports beyond
    // them carries the edge samples. Outside the display rectangle: the background.
    if (ox < rect[0] || ox >= rect[0] + rect[2] || zr < rect[1] || zr >= rect[1] + rect[3]) return 7;
    const int x = std::clamp(ox - 67 + panColumns, 0, 127);
    const int y = static_cast<int>((zr + 0.5) * 128 / 256);
    const int m = Stored(x, y) + intercept;
    const int v = std::clamp(m, kFirst, kFirst + kCount - 1) - kFirst;
    if (v <= std::max(from, 0)) return 0;
    if (v > to) return 255;
    return static_cast<int>((v - from) * (255.9 / (to - from + 1)));
  }
  // Every output pixel against the table, but those the elements painted.
  void ExpectTable(int from, int to, int panColumns) {
    zoom->GetParam(RPL_PARAM_DISPLAY_RECT, rect);
    int compared = 0;
    for (int oy = 0; oy < H; ++oy)
      for (int ox = 0; ox < W; ++ox) {
        if (factory.painted.count({ox, oy})) continue;
        const int got = static_cast<uint8_t*>(out.data)[static_cast<size_t>(oy) * out.lineBytes + ox];
        ASSERT_EQ(got, Expected(ox, oy, from, to, panColumns)) << ox << "," << oy;
        ++compared;
      }
    EXPECT_GT(compared, W * H - 2000);
  }
  GE_Line* AddLine(std::shared_ptr<GE_Manager>& m) {
    m = std::make_shared<GE_Manager>();
    auto* line = new GE_Line(m->GetContainer(), GE_MODE_LINE);
    line->InitStatic(TI_3Vec(100.0f, 60.0f, 0.0f, 0.0f), TI_3Vec(10.0f, 10.0f, 0.0f, 0.0f));
    m->AddElement(line);
    ge->SetGEMs(m, nullptr, nullptr, nullptr);
    return line;
  }

  CDICOMImage image;
  TI_Raster frame;
  int intercept = 0;
  std::vector<int16_t> modalityTable;
  std::vector<uint16_t> voiTable;
  RPL_Pipeline pipeline;
  RPL_2DSource* src = nullptr;
  RPL_LUT* modality = nullptr;
  RPL_Stretch* stretch = nullptr;
  RPL_ZoomPan* zoom = nullptr;
  RPL_LUT* voi = nullptr;
  RPL_LUT* presentation = nullptr;
  RPL_Windowing* windowing = nullptr;
  RPL_Flatten* flatten = nullptr;
  RPL_GE* ge = nullptr;
  RPL_Blt* blt = nullptr;
  TI_Raster out;
  PaintingFactory factory;
  Journal journal;
  int rect[4] = {0, 0, 0, 0};
};

TEST_F(CtChain, SixteenBitFrameMatchesTheComputedTables) {
  pipeline.Render(false);
  EXPECT_EQ(journal.Take(), (Names{"ModalityLUT", "Stretch", "ZoomPan", "VOILUT", "Windowing", "Flatten", "GE", "Blt"}));
  zoom->GetParam(RPL_PARAM_DISPLAY_RECT, rect);
  // The image covers columns 67 .. 194; the zoom kernel also reports the column it
  // touched at the edge (filled with the edge samples).
  EXPECT_GE(rect[0], 65);
  EXPECT_LE(rect[0], 67);
  EXPECT_GE(rect[0] + rect[2], 195);
  EXPECT_LE(rect[0] + rect[2], 197);
  EXPECT_EQ(rect[1], 0);
  EXPECT_EQ(rect[3], 256);
  EXPECT_TRUE(presentation->IsInvisible());
  EXPECT_TRUE(pipeline.IsYInverted());  // the windowing wrote the rows bottom-up
  ExpectTable(864, 1264, 0);
  // The stretch scale reaches the elements through the zoom's matrix.
  TI_Mat i2s;
  ASSERT_TRUE(ge->GetParam(RPL_PARAM_I2S_MATRIX, &i2s));
  EXPECT_FLOAT_EQ(i2s.m0, 1.0f);
  EXPECT_FLOAT_EQ(i2s.m5, 2.0f);
  EXPECT_FLOAT_EQ(i2s.m12, 67.0f);
  // A value through every LUT: modality then VOI.
  // A value through every LUT below the elements: modality, VOI and the window.
  int v = 1100;
  ASSERT_TRUE(ge->GetParam(RPL_PARAM_LUT_VALUE, &v));
  const int voiValue = 1100 + intercept - kFirst;
  EXPECT_EQ(v, static_cast<int>((voiValue - 864) * (255.9 / 401)));
  SavePng(out, "stagechain_ct_chain.png");
}

TEST_F(CtChain, ChangesReRunOnlyTheStagesDownstream) {
  std::shared_ptr<GE_Manager> manager;
  GE_Line* line = AddLine(manager);
  pipeline.Render(false);
  journal.Take();
  ASSERT_FALSE(factory.painted.empty());
  ExpectTable(864, 1264, 0);
  for (const auto& p : factory.painted)
    EXPECT_EQ(static_cast<uint8_t*>(out.data)[static_cast<size_t>(p.second) * out.lineBytes + p.first], 255);
  // The windowing and the flatten write straight into the bitmap; no clean copy of the
  // image is held beside it. A render with nothing changed works no stage.
  pipeline.Render(false);
  EXPECT_TRUE(journal.Take().empty());

  // Moving the element: the writers into the bitmap fill it again from the zoom's raster,
  // the elements are drawn over it and blitted; the old line is gone (every pixel not
  // painted now is the image's).
  const auto moveLine = [&](float x, float y, float dx, float dy) {
    factory.painted.clear();
    line->InitStatic(TI_3Vec(x, y, 0.0f, 0.0f), TI_3Vec(dx, dy, 0.0f, 0.0f));
    line->Invalidate();  // placed without the mouse: the caller marks the change
    pipeline.Render(false);
  };
  moveLine(120.0f, 100.0f, 20.0f, 30.0f);
  EXPECT_EQ(journal.Take(), (Names{"Windowing", "Flatten", "GE", "Blt"}));
  ASSERT_FALSE(factory.painted.empty());
  ExpectTable(864, 1264, 0);
  SavePng(out, "stagechain_ct_line.png");
  pipeline.Render(false);
  EXPECT_TRUE(journal.Take().empty());

  // A new window: from the windowing stage on.
  factory.painted.clear();
  windowing->SetFrom(700);
  windowing->SetTo(1500);
  pipeline.Render(false);
  EXPECT_EQ(journal.Take(), (Names{"Windowing", "Flatten", "GE", "Blt"}));
  ExpectTable(700, 1500, 0);
  // Each later move re-fills the bitmap with the new window, never the old one.
  for (const auto& [x, y] : {std::pair{60.0f, 120.0f}, std::pair{100.0f, 60.0f}}) {
    moveLine(x, y, 5.0f, 10.0f);
    EXPECT_EQ(journal.Take(), (Names{"Windowing", "Flatten", "GE", "Blt"}));
    ExpectTable(700, 1500, 0);
  }

  // A pan: from the zoom on; the stages before it keep their work.
  factory.painted.clear();
  zoom->GetZoomParams()->SetPan(10.0f / 128.0f, 0.0f);
  pipeline.Invalidate(RPL_TYPE_ZOOM);
  pipeline.Render(false);
  EXPECT_EQ(journal.Take(), (Names{"ZoomPan", "VOILUT", "Windowing", "Flatten", "GE", "Blt"}));
  ExpectTable(700, 1500, 10);

  // A new frame in the source: everything, and the window table is built again.
  TI_Raster same(frame);
  same.data = modalityTable.data();  // another buffer of the right size (8192 samples)
  same.height = 64;
  EXPECT_TRUE(src->SetOutRaster(0, &same));
  EXPECT_TRUE(pipeline.GetSourceChange());
  src->SetOutRaster(0, &frame);
  pipeline.Render(false);
  EXPECT_EQ(journal.Take(), (Names{"ModalityLUT", "Stretch", "ZoomPan", "VOILUT", "Windowing", "Flatten", "GE", "Blt"}));
  EXPECT_FALSE(pipeline.GetSourceChange());
}

// A cell shows its blank raster by resetting its chain; the image fed again afterwards is
// drawn whole, after one render of the chain before or two.
TEST_F(CtChain, AResetChainFedAgainDrawsTheImage) {
  for (int rendersBefore : {1, 2}) {
    SCOPED_TRACE(rendersBefore);
    std::shared_ptr<GE_Manager> manager;
    AddLine(manager);
    for (int k = 0; k < rendersBefore; ++k) pipeline.Render(false);
    ExpectTable(864, 1264, 0);
    pipeline.Reset();
    std::memset(out.data, 0, static_cast<size_t>(out.GetSize()));
    factory.painted.clear();
    src->SetOutRaster(0, &frame);
    windowing->SetFrom(864);
    windowing->SetTo(1264);
    AddLine(manager);
    pipeline.Render(false);
    ASSERT_FALSE(factory.painted.empty());
    ExpectTable(864, 1264, 0);
  }
}

// A cell without image keeps its chain: it hides the stretch and the LUT stages, resets
// every stage and gives the source the blank raster. The windowing stage then reads the
// zoom through two hidden LUT stages; however often the VOI table changed before (each
// change adds to the counts that leave its sum), the blank replaces the image, and the
// image fed again afterwards is drawn whole.
class CtChainBlank : public CtChain, public ::testing::WithParamInterface<int> {};

TEST_P(CtChainBlank, TheBlankOfAResetChainReplacesTheImageAndTheImageComesBack) {
  std::vector<uint16_t> halved(voiTable);
  for (uint16_t& v : halved) v = static_cast<uint16_t>(v / 2);
  std::shared_ptr<GE_Manager> manager;
  AddLine(manager);
  pipeline.Render(false);
  for (int k = 0; k < GetParam(); ++k) {
    voi->SetLUT(k % 2 ? voiTable.data() : halved.data(), kFirst, kCount, 16, true, 16, false);
    pipeline.Render(false);
  }

  // The blank display, as the cell prepares it.
  stretch->SetInvisible(true);
  for (RPL_LUT* lut : {modality, voi, presentation}) lut->SetLUT(nullptr, 0, 0, 0, false, 0, false);
  pipeline.Reset();
  TI_Raster blank;
  blank.width = 100;
  blank.height = 100;
  blank.bitsPerPixel = 8;
  blank.RoundWidth();
  blank.Allocate();
  std::memset(blank.data, 0, static_cast<size_t>(blank.GetSize()));
  src->SetOutRaster(0, &blank);
  src->Invalidate();
  auto cellOverlays = std::make_shared<GE_Manager>();
  ge->SetGEMs(cellOverlays, nullptr, nullptr, nullptr);
  journal.Take();
  pipeline.Render(false);
  EXPECT_EQ(journal.Take(), (Names{"ZoomPan", "Windowing", "Flatten", "GE", "Blt"}));
  // Black where the blank raster lies, the background elsewhere: nothing of the image.
  std::set<int> levels;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x) levels.insert(static_cast<uint8_t*>(out.data)[static_cast<size_t>(y) * out.lineBytes + x]);
  EXPECT_TRUE(levels == std::set<int>({0}) || levels == std::set<int>({0, 7})) << levels.size() << " grey levels";

  // The image fed again, as the cell feeds it.
  src->SetOutRaster(0, &frame);
  windowing->RecalcLUT();
  modality->SetLUT(modalityTable.data(), -2048, 8192, 16, frame.isSigned, 16, true);
  stretch->SetInvisible(false);
  voi->SetLUT(voiTable.data(), kFirst, kCount, 16, true, 16, false);
  windowing->SetFrom(864);
  windowing->SetTo(1264);
  factory.painted.clear();
  AddLine(manager);
  pipeline.Render(false);
  ASSERT_FALSE(factory.painted.empty());
  ExpectTable(864, 1264, 0);
  blank.Free();
}

INSTANTIATE_TEST_SUITE_P(VoiTableChanges, CtChainBlank, ::testing::Range(0, 6));

TEST_F(CtChain, TwoPassRenderMatchesTheOnePassRender) {
  pipeline.SetQuality(1);
  ASSERT_TRUE(pipeline.PreRender(true));
  EXPECT_EQ(journal.Take(), (Names{"ModalityLUT", "Stretch", "ZoomPan", "VOILUT"}));
  pipeline.PostRender();
  EXPECT_EQ(journal.Take(), (Names{"Windowing", "Flatten", "GE", "Blt"}));
  ExpectTable(864, 1264, 0);
  EXPECT_TRUE(pipeline.PreRender(false));
}

TEST(MrChain, AutomaticWindowAndBilinearZoom) {
  if (!fs::exists(Sample("MR_small.dcm"))) GTEST_SKIP() << "pydicom samples missing";
  CGLUT::InitNewDrawing(true);
  CDICOMImage image;
  ASSERT_EQ(image.o_bLoadDICOM(Sample("MR_small.dcm").c_str(), true), 1) << image.GetLoadError();
  TI_Raster frame;
  ASSERT_TRUE(image.GetRaster(&frame, 0));
  RPL_Pipeline p;
  auto* src = new RPL_2DSource(nullptr);
  auto* zoom = new RPL_ZoomPan(src);
  auto* win = new RPL_Windowing(zoom);
  auto* ge = new RPL_GE(win);
  auto* blt = new RPL_Blt(ge);
  p.AddAllPreviousStages(blt, nullptr);
  src->SetOutRaster(0, &frame);
  zoom->SetOrder(1);
  zoom->GetZoomParams()->SetZoomFactor(0.8f);
  TI_Raster out;
  out.width = 320;
  out.height = 240;
  out.bitsPerPixel = 8;
  out.RoundWidth();
  out.Allocate();
  p.SetOutputRaster(&out);
  p.Render(false);
  int from = 0, to = 0;
  win->GetAuto(&from, &to);
  EXPECT_LT(from, to);
  // The proposal is read from the displayed samples: its centre lies within their range.
  std::vector<int> samples;
  for (int k = 0; k < frame.width * frame.height; ++k)
    samples.push_back(frame.isSigned ? static_cast<const int16_t*>(frame.data)[k]
                                     : static_cast<const uint16_t*>(frame.data)[k]);
  const auto mm = std::minmax_element(samples.begin(), samples.end());
  EXPECT_GE((from + to) / 2, *mm.first);
  EXPECT_LE((from + to) / 2, *mm.second);
  win->SetFrom(from);
  win->SetTo(to);
  p.Render(false);
  int rect[4];
  ASSERT_TRUE(zoom->GetParam(RPL_PARAM_DISPLAY_RECT, rect));
  // The image keeps its aspect ratio at 0.8 of the fit, centred.
  EXPECT_NEAR(rect[3], 0.8 * 240, 2.0);
  EXPECT_NEAR(rect[0] + rect[2] / 2.0, 160, 2.0);
  // Dark outside the image, a spread of grey levels inside.
  const auto* bytes = static_cast<const uint8_t*>(out.data);
  EXPECT_EQ(bytes[0], 0);
  std::set<int> levels;
  for (int y = rect[1]; y < rect[1] + rect[3]; ++y)
    for (int x = rect[0]; x < rect[0] + rect[2]; ++x) levels.insert(bytes[static_cast<size_t>(y) * out.lineBytes + x]);
  EXPECT_GT(levels.size(), 100u);
  SavePng(out, "stagechain_mr_auto_window.png");
  out.Free();
  image.ReleaseFrame(0);
  CGLUT::InitNewDrawing(false);
}


// The cell's chain with the zoom writing into the element stage's bitmap, where the
// windowing maps it in place, against the same chain keeping the zoom's own raster: the
// same bytes after every kind of change (window, element moved, automatic window, pan and
// zoom, a new output size, a VOI table shown and hidden, a new frame), for signed and
// unsigned 16-bit frames and an 8-bit one, into 24-, 16- and 8-bit outputs, with each zoom
// kernel; and no zoom raster of its own where the reader's pixels can hold it.
struct CellChain {
  RPL_Pipeline pipeline;
  RPL_2DSource* src;
  RPL_LUT* voi;
  RPL_ZoomPan* zoom;
  RPL_Windowing* windowing;
  RPL_GE* ge;
  GE_Line* line;
  std::shared_ptr<GE_Manager> manager = std::make_shared<GE_Manager>();
  PaintingFactory factory;
  TI_Raster out;

  CellChain(TI_Raster* frame, bool shared, int order) {
    src = new RPL_2DSource(nullptr);
    auto* modality = new RPL_LUT(src);
    modality->SetLabel("ModalityLUT");
    auto* stretch = new RPL_Stretch(modality);
    stretch->SetInvisible(true);
    zoom = new RPL_ZoomPan(stretch);
    zoom->SetOrder(order);
    zoom->SetSharedOutput(shared);
    voi = new RPL_LUT(zoom);
    voi->SetLabel("VOILUT");
    auto* presentation = new RPL_LUT(voi);
    presentation->SetLabel("PresentationLUT");
    windowing = new RPL_Windowing(presentation);
    auto* flatten = new RPL_Flatten(windowing);
    ge = new RPL_GE(flatten);
    auto* blt = new RPL_Blt(ge);
    pipeline.AddAllPreviousStages(blt, nullptr);
    src->SetOutRaster(0, frame);
    line = new GE_Line(manager->GetContainer(), GE_MODE_LINE);
    line->InitStatic(TI_3Vec(30.0f, 20.0f, 0.0f, 0.0f), TI_3Vec(40.0f, 25.0f, 0.0f, 0.0f));
    manager->AddElement(line);
    ge->SetGEMs(manager, nullptr, nullptr, nullptr);
    ge->SetGraphics(&factory);
  }
  ~CellChain() { out.Free(); }
  void Output(int w, int h, int depth) {
    out.Free();
    out.width = w;
    out.height = h;
    out.bitsPerPixel = depth;
    out.interleaved = true;
    out.bgValue = 3;
    out.RoundWidth();
    out.Allocate();
    std::memset(out.data, 0, static_cast<size_t>(out.GetSize()));
    pipeline.SetOutputRaster(&out);
    ge->SetAllocationPending(true);
  }
  std::vector<uint8_t> Render() {
    pipeline.Render(false);
    const auto* b = static_cast<const uint8_t*>(out.data);
    return std::vector<uint8_t>(b, b + out.GetSize());
  }
  bool ZoomKeepsItsOwnRaster() {
    const TI_Raster* z = zoom->GetOutRaster(0);
    return z && z->ownsData;
  }
};

struct SharedZoomCase {
  const char* name;
  const char* sample;  // a pydicom sample, or null for an 8-bit ramp
  int outDepth;
  int order;
  bool shares;  // the reader's pixels hold the zoomed samples
};

class SharedZoom : public ::testing::TestWithParam<SharedZoomCase> {};

TEST_P(SharedZoom, TheChainWritingTheZoomIntoTheBitmapDrawsTheSameBytes) {
  const SharedZoomCase& c = GetParam();
  CDICOMImage image;
  TI_Raster frame;
  std::vector<uint8_t> ramp;
  if (c.sample) {
    if (!fs::exists(Sample(c.sample))) GTEST_SKIP() << "pydicom samples missing";
    CGLUT::InitNewDrawing(true);
    ASSERT_EQ(image.o_bLoadDICOM(Sample(c.sample).c_str(), true), 1) << image.GetLoadError();
    ASSERT_TRUE(image.GetRaster(&frame, 0));
  } else {
    ramp.resize(97 * 61);
    for (int y = 0; y < 61; ++y)
      for (int x = 0; x < 97; ++x) ramp[static_cast<size_t>(y) * 97 + x] = static_cast<uint8_t>((x * 5 + y * 3) & 255);
    frame.width = 97;
    frame.height = 61;
    frame.bitsPerPixel = 8;
    frame.data = ramp.data();
  }
  CellChain plain(&frame, false, c.order), shared(&frame, true, c.order);
  std::vector<uint16_t> voiTable(4096);
  for (int k = 0; k < 4096; ++k) voiTable[static_cast<size_t>(k)] = static_cast<uint16_t>(4095 - k);
  int step = 0;
  bool voiShown = false;  // the zoom then writes into the VOI stage's 16-bit raster
  const auto same = [&](const char* what, auto&& change) {
    SCOPED_TRACE(what);
    change(plain);
    change(shared);
    const std::vector<uint8_t> a = plain.Render(), b = shared.Render();
    ASSERT_EQ(a.size(), b.size());
    EXPECT_TRUE(a == b) << "step " << step;
    EXPECT_TRUE(plain.ZoomKeepsItsOwnRaster());
    EXPECT_EQ(shared.ZoomKeepsItsOwnRaster(), !c.shares && !voiShown);
    ++step;
  };
  same("first", [&](CellChain& k) {
    k.Output(301, 203, c.outDepth);
    k.windowing->SetFrom(c.sample ? 900 : 20);
    k.windowing->SetTo(c.sample ? 1300 : 200);
  });
  same("nothing changed", [](CellChain&) {});
  same("window", [&](CellChain& k) {
    k.windowing->SetFrom(c.sample ? 500 : 60);
    k.windowing->SetTo(c.sample ? 2500 : 120);
  });
  for (float dx : {10.0f, 25.0f}) {
    same("element moved", [&](CellChain& k) {
      k.line->InitStatic(TI_3Vec(30.0f + dx, 20.0f, 0.0f, 0.0f), TI_3Vec(40.0f, 25.0f + dx, 0.0f, 0.0f));
      k.line->Invalidate();
    });
  }
  same("automatic window", [](CellChain& k) {
    int from = 0, to = 0;
    k.windowing->GetAuto(&from, &to);
    k.windowing->SetFrom(from);
    k.windowing->SetTo(to);
  });
  same("automatic window again, unchanged", [](CellChain& k) {
    int from = 0, to = 0;
    k.windowing->GetAuto(&from, &to);
  });
  same("zoom and pan", [](CellChain& k) {
    k.zoom->GetZoomParams()->SetZoomFactor(1.7f);
    k.zoom->GetZoomParams()->SetPan(0.1f, -0.05f);
    k.zoom->Invalidate();
  });
  same("turned and mirrored", [](CellChain& k) {
    k.zoom->GetZoomParams()->RotateClockwize();
    k.zoom->GetZoomParams()->SwitchVerticalFlip();
    k.zoom->Invalidate();
  });
  same("new output size", [&](CellChain& k) { k.Output(180, 260, c.outDepth); });
  same("inverted window", [](CellChain& k) { k.windowing->SetInversion(true); });
  if (c.sample) {
    voiShown = true;
    same("VOI table shown", [&](CellChain& k) { k.voi->SetLUT(voiTable.data(), -1024, 4096, 16, true, 16, false); });
    same("element moved under the VOI table", [](CellChain& k) {
      k.line->InitStatic(TI_3Vec(5.0f, 5.0f, 0.0f, 0.0f), TI_3Vec(60.0f, 30.0f, 0.0f, 0.0f));
      k.line->Invalidate();
    });
    voiShown = false;
    same("VOI table hidden", [](CellChain& k) { k.voi->SetLUT(nullptr, 0, 0, 16, true, 16, false); });
  }
  same("new frame", [](CellChain& k) { k.src->Invalidate(); });
  if (c.sample) {
    image.ReleaseFrame(0);
    CGLUT::InitNewDrawing(false);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SharedZoom,
    ::testing::Values(SharedZoomCase{"CtSigned16Into24Bicubic", "CT_small.dcm", 24, 3, true},
                      SharedZoomCase{"CtSigned16Into24Bilinear", "CT_small.dcm", 24, 1, true},
                      SharedZoomCase{"CtSigned16Into24Nearest", "CT_small.dcm", 24, 0, true},
                      SharedZoomCase{"MrUnsigned16Into24Bicubic", "MR_small.dcm", 24, 3, true},
                      SharedZoomCase{"CtSigned16Into16", "CT_small.dcm", 16, 3, true},
                      SharedZoomCase{"CtSigned16Into8KeepsItsRaster", "CT_small.dcm", 8, 3, false},
                      SharedZoomCase{"Ramp8Into24", nullptr, 24, 1, true},
                      SharedZoomCase{"Ramp8Into8", nullptr, 8, 3, true}),
    [](const ::testing::TestParamInfo<SharedZoomCase>& info) { return std::string(info.param.name); });

}  // namespace
