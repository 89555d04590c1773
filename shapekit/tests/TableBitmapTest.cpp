// Tables (grid lines, cell placement, shared cell fonts) and the bitmap overlay written
// into the output raster (colour and grey rasters, inverted y axis).
#include <shapekit/GE_Bitmap.h>
#include <shapekit/GE_Table.h>

#include "ShapeFixture.h"

#include <memory>
#include <vector>

using shapetest::ShapeTest;
using shapetest::View;

namespace {

GE_TableRow Row(std::initializer_list<const char*> texts) {
  GE_TableRow row;
  for (const char* t : texts) row.m_cells.emplace_back(t);
  return row;
}

// An output raster with its own pixels, all 0.
struct OutRaster {
  std::vector<unsigned char> bytes;
  TI_Raster raster;
  OutRaster(int width, int height, int bits) {
    raster.width = width;
    raster.height = height;
    raster.bitsPerPixel = bits;
    raster.interleaved = true;
    raster.RoundWidth();
    bytes.assign(static_cast<size_t>(raster.GetLineBytes()) * static_cast<size_t>(height), 0);
    raster.data = bytes.data();
  }
  const unsigned char* Pixel(const TI_Raster& r, int x, int y) const {
    return static_cast<const unsigned char*>(r.data) + y * r.GetLineBytes() + x * (r.bitsPerPixel / 8);
  }
};

}  // namespace

TEST_F(ShapeTest, TableGridAndCells) {
  View view(TI_Mat(), 1000, 500);
  view.manager.SetTextSize(12);
  GE_Table table(view.container());
  GE_TableRow first = Row({"a", "b", "c"});
  first.m_cells[0].m_alignment = 0;
  table.AddRow(&first);
  const GE_TableRow second = Row({"d", "e", "f"});
  table.AddRow(&second);
  EXPECT_EQ(table.GetNColumns(), 3);
  EXPECT_EQ(table.GetNRows(), 2);
  EXPECT_EQ(table.GetRow(2), nullptr);
  table.GetRow(1)->m_cells[2].m_text = "F";  // rows stay writable after AddRow

  kxtest::RecordingGraphics g;
  EXPECT_TRUE(table.Draw(&g));
  const auto lines = g.Find("DrawLineShadow");
  ASSERT_EQ(lines.size(), 4u + 3u);
  const int xs[] = {100, 367, 633, 900};
  for (int i = 0; i < 4; ++i) EXPECT_EQ(lines[static_cast<size_t>(i)].args, (std::vector<int>{xs[i], 50, xs[i], 450}));
  const int ys[] = {50, 250, 450};
  for (int i = 0; i < 3; ++i) EXPECT_EQ(lines[static_cast<size_t>(4 + i)].args, (std::vector<int>{100, ys[i], 900, ys[i]}));
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(texts.size(), 6u);
  EXPECT_EQ(texts[0].args, (std::vector<int>{100, 150, 0}));  // left edge of its cell
  EXPECT_EQ(texts[1].args, (std::vector<int>{500, 150, 1}));  // centred, below the row's middle
  EXPECT_EQ(texts[5].text, "F");
  EXPECT_EQ(texts[5].args, (std::vector<int>{767, 350, 1}));

  table.SetOuterBorder(false);
  table.SetTableRelativeDimensions(0.0f, 1.0f, 0.0f, 0.5f);
  g.Clear();
  table.Draw(&g);
  const auto inner = g.Find("DrawLineShadow");
  ASSERT_EQ(inner.size(), 3u + 2u);
  EXPECT_EQ(inner[0].args[0], 333);
  EXPECT_EQ(inner[3].args[1], 125);

  // The clone has the rows and the default rectangle.
  std::unique_ptr<GE_Base> clone(table.Clone());
  g.Clear();
  clone->Draw(&g);
  EXPECT_EQ(g.Find("DrawLineShadow").at(0).args, (std::vector<int>{100, 50, 100, 450}));
}

TEST_F(ShapeTest, TableCellFontsAreShared) {
  View view(TI_Mat(), 400, 200);
  view.manager.SetTextSize(18);
  GE_Table table(view.container());
  GE_TableRow row = Row({"x", "y"});
  FWK::GFont small;
  small.SetSize(8);
  small.SetColor(0x0000FF);
  row.SetFont(&small, true);
  EXPECT_EQ(row.m_cells[0].GetFont(), row.m_cells[1].GetFont());
  table.AddRow(&row);
  GE_TableRow plain = Row({"z", "w"});
  plain.m_cells[1].SetFont(&small, false);
  table.AddRow(&plain);
  kxtest::RecordingGraphics g;
  table.Draw(&g);
  const auto texts = g.Find("DrawTextShadow");
  ASSERT_EQ(texts.size(), 4u);
  EXPECT_EQ(texts[0].font->GetSize(), 18u);  // the shared font took the table's size
  EXPECT_EQ(texts[1].font->GetSize(), 18u);
  EXPECT_EQ(texts[1].font->GetColor(), 0x0000FFu);
  EXPECT_EQ(table.GetRow(0)->m_cells[1].GetFont()->GetSize(), 18u);
  EXPECT_EQ(texts[3].font->GetSize(), 8u);  // its own size kept
  EXPECT_EQ(small.GetSize(), 8u);           // the caller's font is a separate copy

  // An empty table draws no grid.
  GE_Table empty(view.container());
  g.Clear();
  EXPECT_TRUE(empty.Draw(&g));
  EXPECT_TRUE(g.Calls().empty());
}

TEST_F(ShapeTest, BitmapOverlayPaintsTheOutputRaster) {
  View view(TI_Mat(), 8, 6);
  view.manager.SetYInverted(false);
  OutRaster colour(8, 6, 24);
  view.manager.SetOutRaster(colour.raster);
  GE_Bitmap overlay(view.container());
  overlay.Draw(nullptr);  // the fresh 1 x 1 mask has no bit set
  for (unsigned char b : colour.bytes) ASSERT_EQ(b, 0);

  TI_BitVol mask(4, 3, 1);
  mask.SetBitOn(1, 2, 0);
  mask.SetBitOn(3, 0, 0);
  overlay.SetBitmap(mask);
  EXPECT_TRUE(overlay.Draw(nullptr));
  const TI_Raster* out = view.manager.GetOutRaster();
  int painted = 0;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const unsigned char* p = colour.Pixel(*out, x, y);
      const bool set = (x == 1 && y == 2) || (x == 3 && y == 0);
      if (set) {
        EXPECT_EQ(p[0], 0xFF);
        EXPECT_EQ(p[1], 0x00);
        EXPECT_EQ(p[2], 0xFF);
        ++painted;
      } else {
        EXPECT_EQ(p[0] | p[1] | p[2], 0) << x << "," << y;
      }
    }
  }
  EXPECT_EQ(painted, 2);

  // The same drawing with the y axis inverted is mirrored top to bottom.
  OutRaster mirrored(8, 6, 24);
  view.manager.SetOutRaster(mirrored.raster);
  view.manager.SetYInverted(true);
  overlay.Draw(nullptr);
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      EXPECT_EQ(mirrored.Pixel(mirrored.raster, x, 5 - y)[0], colour.Pixel(colour.raster, x, y)[0]) << x << "," << y;
    }
  }

  // Grey rasters take the high byte of the presentation value; zoom 2 covers 2 x 2 pixels.
  View zoomed(shapetest::Scale(2.0f), 8, 6);
  zoomed.manager.SetYInverted(false);
  OutRaster grey(8, 6, 8);
  zoomed.manager.SetOutRaster(grey.raster);
  GE_Bitmap greyOverlay(zoomed.container());
  greyOverlay.SetBitmap(mask);
  greyOverlay.SetPresentationValue(0xAB12);
  greyOverlay.Draw(nullptr);
  int count = 0;
  for (int y = 0; y < 6; ++y) {
    for (int x = 0; x < 8; ++x) {
      const unsigned char v = *grey.Pixel(*zoomed.manager.GetOutRaster(), x, y);
      if (v != 0) {
        EXPECT_EQ(v, 0xAB);
        ++count;
      }
    }
  }
  EXPECT_EQ(count, 8);
  EXPECT_EQ(*grey.Pixel(*zoomed.manager.GetOutRaster(), 2, 4), 0xAB);

  std::unique_ptr<GE_Base> clone(greyOverlay.Clone());
  auto* copy = static_cast<GE_Bitmap*>(clone.get());
  EXPECT_EQ(copy->GetPresentationValue(), 0xAB12);
  EXPECT_EQ(copy->GetBitmap().GetBit(1, 2, 0), 1);
}
