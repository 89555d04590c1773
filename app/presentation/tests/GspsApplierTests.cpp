// The presentation-state applier on states made by dcmpsmk from pydicom's CT sample and
// completed through the toolkit: the elements each shutter, text and graphic becomes,
// their colours, units and placement, and the hand-over to the receiver.
#include <presentation/Vwr_Gsps.h>

#include "RecordingReceiver.h"
#include "TestFiles.h"
#include <testsupport/SettingsFixture.h>

#include <settings/LayoutPresets.h>

#include <imagebank/CDICOMImage.h>
#include <rastercore/TI_Overlay.h>
#include <shapekit/GE_Arrow.h>
#include <shapekit/GE_Bitmap.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Polygon.h>
#include <shapekit/GE_TextBox.h>
#include <testsupport/ImageSetUp.h>

#include <dcmtk/dcmpstat/dvpsgr.h>
#include <dcmtk/dcmpstat/dvpstx.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

using Receiver = prestest::RecordingReceiver;

void ExpectAt(const TI_3Vec& v, float x, float y) {
  EXPECT_NEAR(v.x, x, 1e-5f);
  EXPECT_NEAR(v.y, y, 1e-5f);
}
#define EXPECT_AT(v, x, y)   \
  do {                       \
    SCOPED_TRACE(#v);        \
    ExpectAt((v), (x), (y)); \
  } while (0)

// A state made by dcmpsmk for the CT sample, loaded, with the image attached as the
// presentation attaches it (texts and graphics are added to it).
struct GspsInputs {
  bool Prepare() {
    if (!std::filesystem::exists(prestest::Pydicom("CT_small.dcm")) || !kxtest::OnPath("dcmpsmk")) return false;
    image_path_ = prestest::MakeImage(dir_, "ct.dcm", {});
    const std::string ps = dir_.File("ps.dcm");
    EXPECT_EQ(0, kxtest::RunProgram({"dcmpsmk", image_path_, ps}));
    EXPECT_TRUE(state_.Load(ps.c_str()));
    EXPECT_TRUE(state_.attachImage(prestest::LoadDicom(image_path_).release(), OFTrue).good());
    EXPECT_EQ(1, image_.o_bLoadDICOM(image_path_.c_str(), true)) << image_.GetLoadError();
    return true;
  }
  size_t Layer(const char* name) {
    EXPECT_TRUE(state_.addGraphicLayer(name).good());
    return state_.getNumberOfGraphicLayers() - 1;
  }
  DVPSGraphicObject* Graphic(size_t layer, DVPSGraphicType type, std::vector<Float32> xy, DVPSannotationUnit unit,
                             bool filled = false) {
    DVPSGraphicObject* g = state_.addGraphicObject(layer);
    EXPECT_NE(nullptr, g);
    EXPECT_TRUE(g->setGraphicType(type).good());
    EXPECT_TRUE(g->setData(xy.size() / 2, xy.data(), unit).good());
    EXPECT_TRUE(g->setFilled(filled ? OFTrue : OFFalse).good());
    return g;
  }

  kxtest::TempDir dir_{"kx-gsps-apply"};
  std::string image_path_;
  Vwr_Gsps state_;
  CDICOMImage image_;
  Receiver receiver_;
};

// Without a settings database: no text is added (the setting is read only for texts), and
// any message box would be recorded instead of blocking.
class GspsApplier : public ::testing::Test, public GspsInputs {
 protected:
  static void SetUpTestSuite() { kxtest::SetUpImaging(); }
  static void TearDownTestSuite() { kxtest::TearDownImaging(); }
  void SetUp() override {
    KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      boxes_.push_back(text ? text : "");
      return IDOK;
    });
    if (!Prepare()) GTEST_SKIP() << "pydicom samples or DCMTK tools missing";
  }
  void TearDown() override {
    KxSetMessageBoxHandler({});
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
  }
  std::vector<std::string> boxes_;
};

// With a settings database of its own: the text frames follow its bounding-box setting.
class GspsApplierTexts : public SettingsTest, public GspsInputs {
 protected:
  static void SetUpTestSuite() { kxtest::SetUpImaging(); }
  static void TearDownTestSuite() { kxtest::TearDownImaging(); }
  void SetUp() override {
    SettingsTest::SetUp();
    MakeCurrentDatabase();
    if (!Prepare()) GTEST_SKIP() << "pydicom samples or DCMTK tools missing";
  }
};

TEST_F(GspsApplier, ShuttersBecomeShapesMovedToZeroBasedPixels) {
  ASSERT_TRUE(state_.setRectShutter(1, 128, 1, 128).good());
  ASSERT_TRUE(state_.setCircularShutter(64, 60, 30).good());
  ASSERT_TRUE(state_.setPolyShutterOrigin(10, 10).good());
  ASSERT_TRUE(state_.addPolyShutterVertex(100, 12).good());
  ASSERT_TRUE(state_.addPolyShutterVertex(50, 90).good());
  ASSERT_TRUE(state_.addPolyShutterVertex(10, 10).good());
  ASSERT_TRUE(state_.setShutterPresentationValue(0x8000).good());
  EXPECT_TRUE(state_.Apply(&receiver_, &image_));
  ASSERT_EQ((std::vector<std::string>{"CircularShutter", "RectangularShutter", "PolygonalShutter"}), receiver_.Ops());

  auto* circle = receiver_.Get<GE_Circle>(0);
  ASSERT_NE(nullptr, circle);
  // Shutter coordinates name pixel centres: 1-based (64, 60) is the centre of 0-based pixel
  // (63, 59), at (63.5, 59.5) in image coordinates.
  EXPECT_AT(circle->GetImageCoords(0), 63.5f, 59.5f);
  EXPECT_FLOAT_EQ(30.0f, circle->GetRadius());
  EXPECT_EQ(GE_SHUTTER_OUTSIDE, circle->GetShutterMode());
  EXPECT_EQ(0x808080u, static_cast<unsigned int>(circle->GetColor()));
  EXPECT_FALSE(circle->GetDisplayText());

  auto* rect = receiver_.Get<GE_Rectangle>(1);
  ASSERT_NE(nullptr, rect);
  // The opening takes in its right and lower edges (pixels 1 to 128 of 128): the rectangle
  // ends after them, its right side just short of the next pixel.
  EXPECT_AT(rect->GetImageCoords(0), 0, 0);
  EXPECT_NEAR(rect->GetImageCoords(2).x, 128.0f, 0.01f);
  EXPECT_LT(rect->GetImageCoords(2).x, 128.0f);
  EXPECT_FLOAT_EQ(rect->GetImageCoords(2).y, 128.0f);
  EXPECT_EQ(GE_SHUTTER_OUTSIDE, rect->GetShutterMode());
  // Covered in the shutter's grey, which outputs of one grey channel also get.
  EXPECT_NEAR(rect->GetOwnPen().GetGrayscale(), 0x80, 1);

  auto* poly = receiver_.Get<GE_Polygon>(2);
  ASSERT_NE(nullptr, poly);
  ASSERT_EQ(4, poly->GetNImageCoords());
  EXPECT_AT(poly->GetImageCoords(1), 99.5f, 11.5f);
  EXPECT_AT(poly->GetImageCoords(2), 49.5f, 89.5f);
  EXPECT_EQ(0x808080u, static_cast<unsigned int>(poly->GetColor()));
}

TEST_F(GspsApplier, LayerColourFromTheRecommendedValues) {
  const size_t plain = Layer("PLAIN");
  const size_t grey = Layer("GREY");
  const size_t rgb = Layer("RGB");
  ASSERT_TRUE(state_.setGraphicLayerRecommendedDisplayValueGray(grey, 0x4000).good());
  ASSERT_TRUE(state_.setGraphicLayerRecommendedDisplayValueRGB(rgb, 0xFF00, 0x8000, 0x0100).good());
  EXPECT_EQ(0xFFFFFFu, state_.GetLayerColor(plain));
  EXPECT_EQ(0x404040u, state_.GetLayerColor(grey));
  EXPECT_EQ(0x0180FFu, state_.GetLayerColor(rgb));  // 0x00BBGGRR from the high bytes
  EXPECT_EQ(0xFFFFFFu, Vwr_Gsps::GreyOf(0xFFFF));
}

TEST_F(GspsApplierTexts, TextObjectsBecomeArrowAndBoxTexts) {
  const size_t layer = Layer("TEXT");
  ASSERT_TRUE(state_.setGraphicLayerRecommendedDisplayValueGray(layer, 0xC000).good());
  // A box with a visible anchor: an arrow text, justification from the box.
  DVPSTextObject* t1 = state_.addTextObject(layer);
  ASSERT_TRUE(t1->setText("Lesion").good());
  ASSERT_TRUE(t1->setBoundingBox(10, 10, 60, 30, DVPSA_pixels, DVPSX_center).good());
  ASSERT_TRUE(t1->setAnchorPoint(90, 90, DVPSA_pixels, OFTrue).good());
  // A box only, in display units, right-justified.
  DVPSTextObject* t2 = state_.addTextObject(layer);
  ASSERT_TRUE(t2->setText("Right").good());
  ASSERT_TRUE(t2->setBoundingBox(0.1, 0.1, 0.4, 0.2, DVPSA_display, DVPSX_right).good());
  // A visible anchor at the middle of the displayed area: box to the left and below.
  DVPSTextObject* t3 = state_.addTextObject(layer);
  ASSERT_TRUE(t3->setText("Middle").good());
  ASSERT_TRUE(t3->setAnchorPoint(0.5, 0.5, DVPSA_display, OFTrue).good());
  // An invisible anchor in pixels on the right half of the 128 x 128 image.
  DVPSTextObject* t4 = state_.addTextObject(layer);
  ASSERT_TRUE(t4->setText("Hidden anchor").good());
  ASSERT_TRUE(t4->setAnchorPoint(100, 20, DVPSA_pixels, OFFalse).good());

  ASSERT_TRUE(DbSetDrawBoundingBox(true));
  EXPECT_TRUE(state_.Apply(&receiver_, &image_));
  ASSERT_EQ((std::vector<std::string>{"ArrowText", "BoundingBoxText", "ArrowText", "BoundingBoxText"}), receiver_.Ops());
  EXPECT_TRUE(receiver_.Get<GE_ArrowText>(0)->GetTextBox()->IsBoundingBoxVisible());
  EXPECT_TRUE(receiver_.Get<GE_BoundingBoxText>(1)->IsBoundingBoxVisible());
  // The setting is read at each application.
  ASSERT_TRUE(DbSetDrawBoundingBox(false));
  Receiver again;
  EXPECT_TRUE(state_.Apply(&again, &image_));
  ASSERT_EQ(4u, again.kept.size());
  EXPECT_FALSE(again.Get<GE_BoundingBoxText>(1)->IsBoundingBoxVisible());
  EXPECT_TRUE(Messages().empty());

  auto* a1 = receiver_.Get<GE_ArrowText>(0);
  ASSERT_NE(nullptr, a1);
  EXPECT_STREQ("Lesion", a1->GetTextBox()->GetText());
  EXPECT_EQ(6, a1->GetTextBox()->GetJustification());
  EXPECT_AT(a1->GetTextBox()->GetImageCoords(0), 10, 10);
  EXPECT_AT(a1->GetTextBox()->GetImageCoords(1), 60, 30);
  EXPECT_EQ(0xC0C0C0u, a1->GetTextBox()->GetOwnFont().GetColor());
  EXPECT_STREQ("Verdana", a1->GetTextBox()->GetOwnFont().GetFaceName());
  EXPECT_EQ(10u, a1->GetTextBox()->GetOwnFont().GetSize());
  // The anchor reaches the arrow once the receiver gives the element a container.
  GE_Manager manager;
  a1->SetContainer(manager.GetContainer());
  ASSERT_NE(nullptr, a1->GetArrow());
  EXPECT_AT(a1->GetArrow()->GetVertex(0), 90, 90);  // the tip
  a1->SetContainer(nullptr);

  auto* b2 = receiver_.Get<GE_BoundingBoxText>(1);
  ASSERT_NE(nullptr, b2);
  EXPECT_EQ(2, b2->GetJustification());
  EXPECT_EQ(GE_COORDS_DISPLAYAREA, b2->GetVertex(0).GetCoordsMode());

  auto* a3 = receiver_.Get<GE_ArrowText>(2);
  ASSERT_NE(nullptr, a3);
  EXPECT_EQ(0, a3->GetTextBox()->GetJustification());
  EXPECT_AT(a3->GetTextBox()->GetVertex(0), 0.2f, 0.6f);
  EXPECT_AT(a3->GetTextBox()->GetVertex(1), 0.45f, 0.625f);
  EXPECT_EQ(GE_COORDS_DISPLAYAREA, a3->GetTextBox()->GetVertex(0).GetCoordsMode());

  auto* b4 = receiver_.Get<GE_BoundingBoxText>(3);
  ASSERT_NE(nullptr, b4);
  EXPECT_EQ(2, b4->GetJustification());
  EXPECT_AT(b4->GetVertex(0), 50, 50);  // x: 100 - 50 .. 100 - 10; y: 20 + 30 .. 20 + 50
  EXPECT_AT(b4->GetVertex(1), 90, 70);
  EXPECT_EQ(GE_COORDS_IMAGE, b4->GetVertex(0).GetCoordsMode());
}

TEST_F(GspsApplier, GraphicObjectsByType) {
  const size_t layer = Layer("GRAPHICS");
  Graphic(layer, DVPST_point, {0.25f, 0.75f}, DVPSA_display);
  Graphic(layer, DVPST_point, {40, 50}, DVPSA_pixels);
  Graphic(layer, DVPST_polyline, {10, 10, 50, 10, 50, 40}, DVPSA_pixels, true);
  Graphic(layer, DVPST_interpolated, {10, 100, 40, 80, 70, 100, 100, 80}, DVPSA_pixels);
  Graphic(layer, DVPST_circle, {64, 64, 64, 84}, DVPSA_pixels);
  Graphic(layer, DVPST_ellipse, {40, 64, 88, 64, 64, 54, 64, 74}, DVPSA_pixels);

  EXPECT_TRUE(state_.Apply(&receiver_, &image_));
  ASSERT_EQ((std::vector<std::string>{"Circle", "Circle", "Polygon", "Spline", "Circle", "Ellipse"}), receiver_.Ops());

  auto* displayPoint = receiver_.Get<GE_Circle>(0);
  EXPECT_FLOAT_EQ(0.002f, displayPoint->GetRadius());
  EXPECT_EQ(GE_COORDS_DISPLAYAREA, displayPoint->GetVertex(0).GetCoordsMode());
  EXPECT_FLOAT_EQ(2.0f, receiver_.Get<GE_Circle>(1)->GetRadius());
  EXPECT_EQ(GE_COORDS_IMAGE, receiver_.Get<GE_Circle>(1)->GetVertex(0).GetCoordsMode());

  auto* poly = receiver_.Get<GE_Polygon>(2);
  EXPECT_EQ(3, poly->GetNImageCoords());
  EXPECT_TRUE(poly->IsOpen());
  EXPECT_EQ(GE_SHUTTER_INSIDE, poly->GetShutterMode());  // filled
  EXPECT_EQ(0xFFFFFFu, static_cast<unsigned int>(poly->GetColor()));

  EXPECT_EQ(4, receiver_.Get<GE_Spline>(3)->GetNImageCoords());
  EXPECT_EQ(GE_SHUTTER_NONE, receiver_.Get<GE_Spline>(3)->GetShutterMode());

  auto* circle = receiver_.Get<GE_Circle>(4);
  EXPECT_AT(circle->GetImageCoords(0), 64, 64);
  EXPECT_FLOAT_EQ(20.0f, circle->GetRadius());

  auto* ellipse = receiver_.Get<GE_Ellipse>(5);
  EXPECT_AT(ellipse->GetImageCoords(0), 64, 64);  // centre of the major axis
  EXPECT_AT(ellipse->GetImageCoords(2), 88, 64);
  EXPECT_AT(ellipse->GetImageCoords(3), 64, 74);
}

TEST_F(GspsApplier, OverlayPlanesMergedIntoOneBitmapOnACopy) {
  // Two overlay planes activated in the state, each a filled square on a layer of grey.
  DcmFileFormat file;
  ASSERT_TRUE(file.loadFile(dir_.File("ps.dcm").c_str()).good());
  DcmDataset* ds = file.getDataset();
  auto addPlane = [ds](Uint16 group, Sint16 row, Sint16 col) {
    std::vector<Uint8> bits(16 * 16 / 8, 0xFF);
    ds->putAndInsertUint16(DcmTagKey(group, 0x0010), 16);
    ds->putAndInsertUint16(DcmTagKey(group, 0x0011), 16);
    ds->putAndInsertString(DcmTagKey(group, 0x0040), "G");
    const Sint16 origin[2] = {row, col};
    ds->putAndInsertSint16Array(DcmTagKey(group, 0x0050), origin, 2);
    ds->putAndInsertUint16(DcmTagKey(group, 0x0100), 1);
    ds->putAndInsertUint16(DcmTagKey(group, 0x0102), 0);
    ds->putAndInsertUint8Array(DcmTagKey(group, 0x3000), bits.data(), static_cast<unsigned long>(bits.size()));
  };
  addPlane(0x6000, 1, 1);
  addPlane(0x6002, 41, 41);
  const std::string path = dir_.File("overlays.dcm");
  ASSERT_TRUE(file.saveFile(path.c_str(), EXS_LittleEndianExplicit).good());
  Vwr_Gsps state;
  ASSERT_TRUE(state.Load(path.c_str()));
  ASSERT_TRUE(state.attachImage(prestest::LoadDicom(image_path_).release(), OFTrue).good());
  const size_t layer = state.getNumberOfGraphicLayers();
  ASSERT_TRUE(state.addGraphicLayer("OVERLAYS").good());
  ASSERT_TRUE(state.setGraphicLayerRecommendedDisplayValueGray(layer, 0xFF00).good());
  for (size_t i = 0; i < state.getNumberOfOverlaysInPresentationState(); ++i)
    ASSERT_TRUE(state.activateOverlayInPresentationState(layer, i).good());
  state.LoadOverlays(128, 128);
  ASSERT_EQ(2u, state.GetOverlays().size());

  ASSERT_TRUE(state.Apply(&receiver_, &image_));
  ASSERT_EQ((std::vector<std::string>{"OverlayBitmap"}), receiver_.Ops());
  auto* bitmap = receiver_.Get<GE_Bitmap>(0);
  ASSERT_NE(nullptr, bitmap);
  EXPECT_EQ(0xFFFFFFu, bitmap->GetOverlayColor());  // the layer's grey 0xFF
  EXPECT_EQ(0xFFFFu, bitmap->GetPresentationValue());
  int bits = 0;
  const TI_BitVol& mask = bitmap->GetBitmap();
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) bits += mask.GetBit(x, y, 0);
  EXPECT_EQ(2 * 16 * 16, bits);
  EXPECT_EQ(1, mask.GetBit(45, 45, 0));
  // The state's own first plane was not changed by the merge.
  int first = 0;
  const TI_Overlay* plane = state.GetOverlays().front();
  for (int y = 0; y < 128; ++y)
    for (int x = 0; x < 128; ++x) first += plane->GetBit(x, y, 0);
  EXPECT_EQ(16 * 16, first);
}

TEST_F(GspsApplier, WithoutReceiverNothingIsKept) {
  CGspsPresentationApplyer builder;
  EXPECT_FALSE(builder.AddCircle(new GE_Circle()));  // destroyed, handed to nobody
  EXPECT_FALSE(builder.AddCircle(nullptr));
  builder.SetTarget(&receiver_);
  EXPECT_TRUE(builder.AddCircle(new GE_Circle()));
  EXPECT_EQ(1u, receiver_.kept.size());
}

}  // namespace
