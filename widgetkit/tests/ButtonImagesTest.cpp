// The button images of artpack through the image manager, and the button stage that
// composes a button in each state.
#include <testsupport/Diagnostics.h>
#include <testsupport/ShippedDocs.h>

#include <widgetkit/ZRMFC_ButtonRcManager.h>
#include <widgetkit/ZRMFC_ButtonStage.h>
#include <widgetkit/ZRMFC_CXmlCommonQuery.h>

#include <mfc/CDC.h>
#include <rastercore/TI_Raster.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <win32/diagnostics.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace {

using kxtest::ViewerImages;

// Address of one pixel in a raster of four bytes per pixel, ordered blue, green, red, alpha. Rows
// are stepped by GetLineBytes: at 168 bytes a line, pixel (5, 38) starts at byte 38 * 168 + 20 =
// 6404. Nothing checks the coordinates, so the tests assert the raster's size before they loop
// over it.
const unsigned char* Pixel(const TI_Raster& r, int x, int y) {
  return static_cast<const unsigned char*>(r.data) + static_cast<size_t>(y) * r.GetLineBytes() + 4 * x;
}

// The ConfigID "Button" item of a viewer button.
XML::DOMNode* ButtonItem(ViewerImages& v, const char* name) { return v.ids.o_GetNode("ButtonsID", "Button", name); }

class ButtonImages : public ::testing::Test {
 protected:
  // The shared rasters are static and would outlive the test. Freeing them makes the next test
  // load its own, which matters to those that change the resource settings and expect a load to
  // fail.
  void TearDown() override { ZRMFC_ButtonRcManager::o_FreeCommonRaster(); }
  ViewerImages viewer;
};

TEST_F(ButtonImages, SharedBackgroundsAndTabImagesComeFromArtpack) {
  for (ZRMFC_eTypeImage type : {ZRMFC_IMAGE_SMALL, ZRMFC_IMAGE_BIG}) {
    const int side = type == ZRMFC_IMAGE_BIG ? 128 : 42;
    // These rasters belong to the manager's cache, so they are held as plain pointers and not
    // deleted here; TearDown releases them.
    for (TI_Raster* r : {ZRMFC_ButtonRcManager::o_GetRasterNormBg(type), ZRMFC_ButtonRcManager::o_GetRasterSelectBg(type),
                         ZRMFC_ButtonRcManager::o_GetRasterFocusedBg(type)}) {
      ASSERT_NE(nullptr, r);
      EXPECT_EQ(side, r->width);
      EXPECT_EQ(side, r->height);
      EXPECT_EQ(32, r->bitsPerPixel);
      EXPECT_EQ(255, Pixel(*r, side / 2, side / 2)[3]);  // opaque inside
    }
  }
  // Cached: the same object again.
  EXPECT_EQ(ZRMFC_ButtonRcManager::o_GetRasterNormBg(ZRMFC_IMAGE_BIG),
            ZRMFC_ButtonRcManager::o_GetRasterNormBg(ZRMFC_IMAGE_BIG));
  // Tab images come in a single size, so these calls take no image type.
  for (TI_Raster* r : {ZRMFC_ButtonRcManager::o_GetRasterNormOnglet(), ZRMFC_ButtonRcManager::o_GetRasterSelectOnglet(),
                       ZRMFC_ButtonRcManager::o_GetRasterFocusedOnglet()}) {
    ASSERT_NE(nullptr, r);
    EXPECT_EQ(60, r->width);
    EXPECT_EQ(24, r->height);
  }
  // A new raster owned by the caller: the about-dialog picture.
  std::unique_ptr<TI_Raster> about(ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource("PNG", 12214));
  ASSERT_NE(nullptr, about);
  EXPECT_EQ(128, about->width);
}

// Two requests for one picture give two raster objects over the same pixel memory. Deleting a
// raster must therefore leave the pixels alone, which the test checks by dropping the first and
// reading through the second.
TEST_F(ButtonImages, APictureIsDecodedOnceAndItsPixelsOutliveEveryReader) {
  std::unique_ptr<TI_Raster> first(ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource("PNG", 12214));
  ASSERT_NE(nullptr, first);
  std::unique_ptr<TI_Raster> second(ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource("PNG", 12214));
  ASSERT_NE(nullptr, second);
  EXPECT_NE(first.get(), second.get());
  EXPECT_EQ(first->data, second->data);  // the same kept pixels, not a second decoding
  EXPECT_EQ(first->width, second->width);
  EXPECT_EQ(first->GetLineBytes(), second->GetLineBytes());
  // A separate copy, taken while both rasters are alive, gives the later comparison something that
  // does not depend on the shared memory.
  const std::vector<unsigned char> pixels(static_cast<const unsigned char*>(second->data),
                                          static_cast<const unsigned char*>(second->data) + second->GetSize());
  first.reset();  // a reader that is done leaves the pixels to the others
  ASSERT_NE(nullptr, second->data);
  EXPECT_EQ(0, std::memcmp(pixels.data(), second->data, pixels.size()));
  // Another picture has pixels of its own.
  std::unique_ptr<TI_Raster> other(ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource("PNG", ZRMFC_ConfigIDTagXML::o_GetOngletIDNorm()));
  ASSERT_NE(nullptr, other);
  EXPECT_NE(other->data, second->data);
}

// A failed load must not be remembered: the same request gives null while the settings are wrong
// and an image once they are right. The first request needs an empty cache, or the background
// loaded earlier would come back instead of null.
TEST_F(ButtonImages, AMissingImageIsAskedForAgain) {
  // The setting is static and shared by the tests, so the old value is kept and put back.
  const std::string big = ZRMFC_ConfigIDTagXML::o_GetRepRC(ZRMFC_IMAGE_BIG);
  ZRMFC_ConfigIDTagXML::o_SetRepRc(ZRMFC_IMAGE_BIG, "PNG256X256");
  EXPECT_EQ(nullptr, ZRMFC_ButtonRcManager::o_GetRasterNormBg(ZRMFC_IMAGE_BIG));
  ZRMFC_ConfigIDTagXML::o_SetRepRc(ZRMFC_IMAGE_BIG, big);
  EXPECT_NE(nullptr, ZRMFC_ButtonRcManager::o_GetRasterNormBg(ZRMFC_IMAGE_BIG));
  // A module that is not loaded gives no image; nor does an identifier out of range.
  const std::string module = ZRMFC_ConfigIDTagXML::o_GetButtonModuleRC();
  ZRMFC_ConfigIDTagXML::o_SetButtonModuleRC("C:\\Program Files\\Viewer\\noimages.dll");
  EXPECT_EQ(nullptr, ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource("PNG42X42", 12017));
  ZRMFC_ConfigIDTagXML::o_SetButtonModuleRC(module);
  // Resource identifiers are 16 bits wide, so 65535 is the largest and 70000 cannot name one.
  EXPECT_EQ(nullptr, ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource("PNG42X42", 70000));
  EXPECT_EQ(nullptr, ZRMFC_ButtonRcManager::o_GetTI_RasterFromPngRessource("PNG42X42", 12099));  // no image there
}

TEST_F(ButtonImages, ManagerReadsItsIdentifiersAndOwnsItsPictures) {
  ZRMFC_ButtonRcManager manager;
  // Before any XML is read the identifiers are -1 and a request for a picture gives null.
  EXPECT_EQ(-1, manager.GetIDRcNorm(ZRMFC_IMAGE_BIG));
  EXPECT_EQ(nullptr, manager.o_GetRasterNorm(ZRMFC_IMAGE_BIG));
  ASSERT_TRUE(manager.o_bSerializeFromXml(ButtonItem(viewer, "ACTION_DISTANCE")));
  // The expected identifiers are looked up in the same document by button number, a second route
  // to the same item, so the test holds no image numbers of its own.
  int small = 0, big = 0;
  std::string name;
  XML::DOMNode* group = XML::CGXML::GetFirstNode(viewer.xml.GetDocument()->getDocumentElement(), "ButtonsID");
  ASSERT_TRUE(ZRMFC_CXmlCommonQuery::GetIDImagesFromIDButton(group, 303, small, big, name));
  EXPECT_EQ("ACTION_DISTANCE", name);
  EXPECT_EQ(small, manager.GetIDRcNorm(ZRMFC_IMAGE_SMALL));
  EXPECT_EQ(big, manager.GetIDRcNorm(ZRMFC_IMAGE_BIG));
  TI_Raster* picture = manager.o_GetRasterNorm(ZRMFC_IMAGE_SMALL);
  ASSERT_NE(nullptr, picture);
  EXPECT_EQ(42, picture->width);
  // The manager keeps the picture it loaded: asking again gives the same object.
  EXPECT_EQ(picture, manager.o_GetRasterNorm(ZRMFC_IMAGE_SMALL));
  ASSERT_NE(nullptr, manager.o_GetRasterNorm(ZRMFC_IMAGE_BIG));
  {
    // Copies load their own pictures; destroying both frees each once.
    ZRMFC_ButtonRcManager copy(manager);
    ZRMFC_ButtonRcManager assigned;
    // Assignment goes through a different path from the copy constructor, so both are exercised.
    assigned = manager;
    EXPECT_EQ(big, copy.GetIDRcNorm(ZRMFC_IMAGE_BIG));
    EXPECT_NE(picture, copy.o_GetRasterNorm(ZRMFC_IMAGE_SMALL));
    EXPECT_NE(picture, assigned.o_GetRasterNorm(ZRMFC_IMAGE_SMALL));
  }
  // The copies are gone by now; the original must still hold its own picture.
  EXPECT_EQ(picture, manager.o_GetRasterNorm(ZRMFC_IMAGE_SMALL));
  // An item without its small image fails.
  XML::CGXML xml;
  // 35 is the length of the text without its terminating zero.
  ASSERT_TRUE(xml.Load(static_cast<const void*>("<Button><ImageBig ID='3'/></Button>"), 35));
  // Failure does not restore the earlier state. The big identifier has already become 3, and the
  // small one is back at -1 instead of keeping the value read before.
  EXPECT_FALSE(manager.o_bSerializeFromXml(xml.GetDocument()->getDocumentElement()));
  EXPECT_EQ(3, manager.GetIDRcNorm(ZRMFC_IMAGE_BIG));
  EXPECT_EQ(-1, manager.GetIDRcNorm(ZRMFC_IMAGE_SMALL));
}

// Renders one state of a button on a black stage colour.
struct Rendered {
  ZRMFC_ButtonStage stage;
  // Applies the settings first and renders last, so Out() can be read as soon as the object
  // exists. The stage works with the caller's manager, which the tests declare before it so that
  // it is destroyed later.
  explicit Rendered(ZRMFC_ButtonRcManager* manager, ZRMFC_eStateButton state, bool grey = true, float alpha = 0.8f,
                    ZRMFC_eTypeImage type = ZRMFC_IMAGE_SMALL) {
    stage.SetRcManager(manager);
    stage.SetTypeImage(type);
    stage.SetColor(RGB(0, 0, 0));
    stage.SetButtonNormalBlackAndWhite(grey);
    stage.SetButtonNormalAlpha(alpha);
    stage.SetStateButton(state);
    stage.Render(false);
  }
  // Refers to a raster held by the stage, so it is valid only while this object lives.
  const TI_Raster& Out() { return *stage.GetOutRaster(0); }
};

TEST_F(ButtonImages, StagePaintsEachStateFromBackgroundAndPicture) {
  ZRMFC_ButtonRcManager manager;
  ASSERT_TRUE(manager.o_bSerializeFromXml(ButtonItem(viewer, "ACTION_DISTANCE")));
  TI_Raster* picture = manager.o_GetRasterNorm(ZRMFC_IMAGE_SMALL);
  ASSERT_NE(nullptr, picture);
  // All variants share one manager and differ only in state, grey flag and alpha, so differences
  // between their pixels come from those settings.
  Rendered focused(&manager, ZRMFC_STATE_FOCUSED);
  Rendered normal(&manager, ZRMFC_STATE_NORMAL, false, 0.8f);
  Rendered normalGrey(&manager, ZRMFC_STATE_NORMAL, true, 0.8f);
  Rendered disabled(&manager, ZRMFC_STATE_DISABLED, false, 0.8f);
  Rendered pushed(&manager, ZRMFC_STATE_PUSHED, false, 1.0f);
  Rendered none(&manager, ZRMFC_STATE_NONE);
  for (Rendered* r : {&focused, &normal, &disabled, &pushed, &none}) {
    // Assertions instead of expectations, because the loops below read 42 by 42 pixels without
    // further checks.
    ASSERT_EQ(42, r->Out().width);
    ASSERT_EQ(42, r->Out().height);
  }
  int opaque = 0, coloured = 0;
  for (int y = 0; y < 42; ++y)
    for (int x = 0; x < 42; ++x) {
      const unsigned char* p = Pixel(*picture, x, y);
      const unsigned char* f = Pixel(focused.Out(), x, y);
      const unsigned char* d = Pixel(disabled.Out(), x, y);
      const unsigned char* g = Pixel(normalGrey.Out(), x, y);
      // Focused: the picture's own colours where it is opaque (the raster's blend of an
      // opaque pixel lands within one step of it).
      if (p[3] == 255) {
        ++opaque;
        EXPECT_NEAR(p[0], f[0], 1);
        EXPECT_NEAR(p[1], f[1], 1);
        EXPECT_NEAR(p[2], f[2], 1);
        // Blue and red differ only in a pixel that is not grey, so this counts pixels that would
        // show a lost colour.
        if (p[0] != p[2]) ++coloured;
      }
      // Disabled is grey even with the grey flag off, and four times fainter than the
      // normal state at full alpha would be (stage colour black).
      EXPECT_EQ(d[0], d[1]);
      EXPECT_EQ(d[1], d[2]);
      EXPECT_EQ(g[0], g[2]);
      // On black, the normal state shows 0.8 of the full value and the disabled state 0.25. A full
      // value of 200 gives 160 and 50, and 50 * 0.8 / 0.25 is 160 again. The factor of 3.2 also
      // enlarges rounding errors in the disabled pixel, hence the wide tolerance.
      EXPECT_NEAR(d[0] * 0.8 / 0.25, g[0], 8.0) << x << "," << y;
      // Nothing but the stage colour without a state.
      EXPECT_EQ(0, Pixel(none.Out(), x, y)[0] | Pixel(none.Out(), x, y)[1] | Pixel(none.Out(), x, y)[2]);
    }
  // Without this count the comparisons for opaque pixels could pass by never running.
  EXPECT_GT(opaque, 50);
  EXPECT_GT(coloured, 20);  // the ruler is yellow: the focused state keeps the colour
  // Pushed shows the pushed background: blue where the picture leaves it visible.
  const unsigned char* corner = Pixel(pushed.Out(), 5, 38);
  // Byte 0 is blue and byte 2 is red.
  EXPECT_GT(corner[0], corner[2]);
  const unsigned char* normalCorner = Pixel(normal.Out(), 5, 38);
  // The same spot is nearly grey in the normal state, so the blue above comes from the pushed
  // background and not from the picture.
  EXPECT_NEAR(normalCorner[0], normalCorner[2], 8);
}

TEST_F(ButtonImages, StageStateChangesInvalidateAndCloneStartsFresh) {
  ZRMFC_ButtonRcManager manager;
  ASSERT_TRUE(manager.o_bSerializeFromXml(ButtonItem(viewer, "ACTION_ZOOM")));
  ZRMFC_ButtonStage stage;
  EXPECT_EQ(ZRMFC_STATE_NONE, stage.GetStateButton());
  EXPECT_TRUE(stage.IsKindOf("ZRMFC_ButtonStage"));
  // The class test also accepts the name of the base class.
  EXPECT_TRUE(stage.IsKindOf("RPL_Stage"));
  EXPECT_STREQ("ZRMFC_ButtonStage", stage.GClassName());
  EXPECT_EQ(1, stage.GetType());
  stage.SetRcManager(&manager);
  stage.SetStateButton(ZRMFC_STATE_NORMAL);
  stage.Render(false);
  EXPECT_TRUE(stage.IsUpToDate());
  // Setting the state it already has must not cause a new render; only the change to another state
  // below makes the output stale.
  stage.SetStateButton(ZRMFC_STATE_NORMAL);
  EXPECT_TRUE(stage.IsUpToDate());
  stage.SetStateButton(ZRMFC_STATE_FOCUSED);
  EXPECT_FALSE(stage.IsUpToDate());
  stage.SetLabel("button");
  // Clone hands back a new stage that the caller owns, typed as the base class, hence the cast.
  // The label is carried over, while the state and the manager start at their defaults.
  std::unique_ptr<RPL_Stage> clone(stage.Clone());
  auto* copy = dynamic_cast<ZRMFC_ButtonStage*>(clone.get());
  ASSERT_NE(nullptr, copy);
  EXPECT_EQ(ZRMFC_STATE_NONE, copy->GetStateButton());
  EXPECT_EQ(nullptr, copy->GetRcManager());
  EXPECT_EQ("button", copy->GetLabel());
}

TEST_F(ButtonImages, PipelineBlitsEachStateIntoAMemoryBitmap) {
  ZRMFC_ButtonRcManager manager;
  ASSERT_TRUE(manager.o_bSerializeFromXml(ButtonItem(viewer, "ACTION_ANGLE")));
  // A bottom-up 32-bit DIB section selected in a memory context, and a raster over its
  // bits: the blit stage's default mode writes the rows upside down into it.
  BITMAPINFO info{};
  // A positive height makes the bitmap bottom-up. At 42 pixels of four bytes a row takes 168
  // bytes, already a multiple of four, so the rows have no padding and the raster below can
  // describe them by width alone.
  info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
  info.bmiHeader.biWidth = 42;
  info.bmiHeader.biHeight = 42;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 32;
  void* bits = nullptr;
  CBitmap bitmap;
  ASSERT_TRUE(bitmap.Attach(CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0)));
  CDC dc;
  ASSERT_TRUE(dc.CreateCompatibleDC(nullptr));
  // The previous bitmap is kept to be selected back at the end, since GDI does not delete a bitmap
  // that is still selected in a context.
  CBitmap* old = dc.SelectObject(&bitmap);
  TI_Raster target;
  target.width = target.height = 42;
  target.bitsPerPixel = 32;
  target.interleaved = true;
  target.data = bits;
  // The bits belong to the DIB section and go away with the bitmap, so the raster must not free
  // them.
  target.ownsData = false;

  RPL_Pipeline pipeline;
  auto* stage = new ZRMFC_ButtonStage;
  // The blit takes the button stage as its input, so adding the blit is enough for the pipeline to
  // render both.
  auto* blit = new RPL_Blt(stage);
  pipeline.AddAllPreviousStages(blit, nullptr);
  pipeline.SetOutputRaster(&target);
  stage->SetRcManager(&manager);
  stage->SetColor(RGB(33, 33, 33));
  // Colour is left on because a swap of red and blue would go unnoticed in grey pixels.
  stage->SetButtonNormalBlackAndWhite(false);
  for (ZRMFC_eStateButton state :
       {ZRMFC_STATE_NORMAL, ZRMFC_STATE_DISABLED, ZRMFC_STATE_PUSHED, ZRMFC_STATE_FOCUSED}) {
    SCOPED_TRACE(static_cast<int>(state));
    stage->SetStateButton(state);
    pipeline.Render(false);
    // Counting gives one failure per state instead of up to 42 * 42 = 1764.
    int differing = 0;
    for (int y = 0; y < 42; ++y)
      for (int x = 0; x < 42; ++x) {
        const unsigned char* p = Pixel(*stage->GetOutRaster(0), x, y);
        // GetPixel counts rows from the top, while row 0 lies last in the bottom-up bits, at byte
        // 41 * 168 = 6888. A match at each position therefore also proves that the blit turned the
        // rows over.
        const COLORREF c = dc.GetPixel(x, y);
        // COLORREF is built from red, green, blue, the reverse of the raster's byte order.
        differing += c != RGB(p[2], p[1], p[0]);
      }
    EXPECT_EQ(0, differing);
  }
  // The states differ from each other on screen.
  stage->SetStateButton(ZRMFC_STATE_FOCUSED);
  pipeline.Render(false);
  const COLORREF focused = dc.GetPixel(8, 8);
  stage->SetStateButton(ZRMFC_STATE_PUSHED);
  pipeline.Render(false);
  EXPECT_NE(focused, dc.GetPixel(8, 8));
  dc.SelectObject(old);
}

TEST_F(ButtonImages, AButtonWithoutAnyImageShowsTheStageColour) {
  const std::string small = ZRMFC_ConfigIDTagXML::o_GetRepRC(ZRMFC_IMAGE_SMALL);
  // No resource has this type, so the small background and the small picture both fail to load,
  // although the manager is given an identifier.
  ZRMFC_ConfigIDTagXML::o_SetRepRc(ZRMFC_IMAGE_SMALL, "NOSUCHTYPE");
  ZRMFC_ButtonRcManager manager;
  manager.SetIDRcNorm(ZRMFC_IMAGE_SMALL, 12041);
  ZRMFC_ButtonStage stage;
  stage.SetRcManager(&manager);
  stage.SetColor(RGB(10, 20, 30));
  for (ZRMFC_eStateButton state : {ZRMFC_STATE_NORMAL, ZRMFC_STATE_FOCUSED}) {
    stage.SetStateButton(state);
    stage.Render(false);
    const TI_Raster& out = *stage.GetOutRaster(0);
    // The output keeps the small size even though no image is there to supply it.
    ASSERT_EQ(42, out.width);
    for (int y = 0; y < 42; y += 7)
      for (int x = 0; x < 42; x += 7) {
        const unsigned char* p = Pixel(out, x, y);
        // RGB(10, 20, 30) is stored as blue 30, green 20, red 10. The step of 7 samples 36 pixels
        // in each state.
        EXPECT_EQ(30, p[0]);
        EXPECT_EQ(20, p[1]);
        EXPECT_EQ(10, p[2]);
      }
  }
  ZRMFC_ConfigIDTagXML::o_SetRepRc(ZRMFC_IMAGE_SMALL, small);
}


TEST_F(ButtonImages, StageWithoutManagerWarnsAndStillPaintsBackgrounds) {
  // Held by pointer so that capturing can end as soon as the text is taken, before the checks that
  // follow.
  auto capture = std::make_unique<kxtest::DiagnosticCapture>();
  ZRMFC_ButtonStage stage;
  stage.SetStateButton(ZRMFC_STATE_FOCUSED);
  stage.SetColor(RGB(0, 0, 0));
  stage.Render(false);
  const std::string diagnostics = capture->Take();
  capture.reset();
  // The space after the escape is needed: a hexadecimal escape runs on over following hex digits,
  // and the c of the next word is one.
  EXPECT_NE(std::string::npos, diagnostics.find("penser \xE0 charger la dll rc"));
  const TI_Raster& out = *stage.GetOutRaster(0);
  // No image type was set, so this also shows that a stage starts with the small one.
  ASSERT_EQ(42, out.width);
  TI_Raster* bg = ZRMFC_ButtonRcManager::o_GetRasterFocusedBg(ZRMFC_IMAGE_SMALL);
  // The centre of the background is opaque, so it hides the black stage colour and the output
  // should match it to within one step of blending.
  EXPECT_NEAR(Pixel(*bg, 21, 21)[0], Pixel(out, 21, 21)[0], 1);

  // Tab mode takes the tab image's size.
  ZRMFC_ButtonStage tab;
  tab.SetModeOnglet(true);
  tab.SetStateButton(ZRMFC_STATE_PUSHED);
  tab.Render(false);
  EXPECT_EQ(60, tab.GetOutRaster(0)->width);
  const unsigned char* p = Pixel(*tab.GetOutRaster(0), 11, 11);
  EXPECT_GT(p[0], p[2]);  // the pushed tab is blue
}

}  // namespace
