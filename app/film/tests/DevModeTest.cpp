// The paper printer's device mode: paper sizes by code, resolution, orientation, the page
// in pixels with and without the margins, and margins from a printer context.
#include <film/CDevMode.h>

#include <gdi/gdi.h>
#include <gdi/printing.h>
#include <mfc/CDC.h>

#include <testsupport/TempDir.h>

#include <gtest/gtest.h>

#include <cstring>

namespace {

// Values and their validity are separate: a test fills in members, and the DM_ flags passed here
// say which of them count. Everything else stays zero.
DEVMODEA Mode(DWORD fields) {
  DEVMODEA dm;
  std::memset(&dm, 0, sizeof dm);
  dm.dmSize = sizeof dm;
  std::strcpy(reinterpret_cast<char*>(dm.dmDeviceName), "Film Room");
  dm.dmFields = fields;
  return dm;
}

// EXPECT is used because gtest's ASSERT macros return without a value and cannot stand in a
// function that returns one. After a failure the mode is still handed back.
CDevMode From(const DEVMODEA& dm, const char* port = "") {
  CDevMode mode;
  EXPECT_TRUE(mode.SetFromPrintDialog(&dm, "winspool", port, nullptr));
  return mode;
}

TEST(DevMode, AnEmptyDeviceModeHasNoDeviceAndWorksAt300Dpi) {
  CDevMode mode;
  EXPECT_FALSE(mode.HasDevice());
  EXPECT_EQ(mode.GetResolution(), 300);
  // Starting at -1 shows that the call itself writes the zeros.
  int w = -1, l = -1;
  mode.GetPaperSizeMm(w, l);
  EXPECT_EQ(w, 0);
  EXPECT_EQ(l, 0);
  // A null device mode is refused and leaves the object without a device.
  EXPECT_FALSE(mode.SetFromPrintDialog(nullptr, "winspool", "", nullptr));
  EXPECT_FALSE(mode.HasDevice());
}

TEST(DevMode, TheResolutionComesFromTheYResolutionThenThePrintQuality) {
  struct Case {
    DWORD fields;
    short y, quality;
    double dpi;
  };
  // A flagged Y resolution wins over the quality (1200, not 300). A positive quality is taken as
  // dpi, while -2 gives 300 and both 0 and -4 give 600. In the last case both members hold 1200
  // but neither is flagged, so the default of 300 stays.
  for (const Case& c : {Case{DM_YRESOLUTION | DM_PRINTQUALITY, 1200, 300, 1200}, Case{DM_PRINTQUALITY, 0, 600, 600},
                        Case{DM_PRINTQUALITY, 0, -2, 300}, Case{DM_PRINTQUALITY, 0, 0, 600},
                        Case{DM_PRINTQUALITY, 0, -4, 600}, Case{0, 1200, 1200, 300}}) {
    DEVMODEA dm = Mode(c.fields);
    dm.dmYResolution = c.y;
    dm.dmPrintQuality = c.quality;
    EXPECT_EQ(From(dm).GetResolution(), c.dpi) << c.fields << " " << c.y << " " << c.quality;
  }
}

TEST(DevMode, PaperSizesByCodeOrByWidthAndLengthAndExchangedInLandscape) {
  struct Case {
    short code;
    bool landscape;
    int width, length;
  };
  // Landscape swaps the two sides of A4. Codes 24 and 500 yield 0 x 0 rather than a substitute
  // size.
  for (const Case& c : {Case{DMPAPER_A4, false, 210, 297}, Case{DMPAPER_A4, true, 297, 210}, Case{1, false, 215, 279},
                        Case{35, false, 176, 125}, Case{4, false, 431, 279}, Case{66, false, 420, 594},
                        Case{19, false, 98, 225}, Case{24, false, 0, 0}, Case{500, false, 0, 0}}) {
    DEVMODEA dm = Mode(DM_PAPERSIZE | DM_ORIENTATION);
    dm.dmPaperSize = c.code;
    dm.dmOrientation = c.landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    int w = 0, l = 0;
    From(dm).GetPaperSizeMm(w, l);
    EXPECT_EQ(w, c.width) << c.code;
    EXPECT_EQ(l, c.length) << c.code;
  }
  // Without a paper code: the width and length fields in tenths of millimetres.
  DEVMODEA dm = Mode(DM_PAPERWIDTH | DM_PAPERLENGTH);
  // 3556 tenths are 355.6 mm and 4318 are 431.8 mm; both are cut to whole millimetres, not
  // rounded.
  dm.dmPaperWidth = 3556;
  dm.dmPaperLength = 4318;
  int w = 0, l = 0;
  From(dm).GetPaperSizeMm(w, l);
  EXPECT_EQ(w, 355);
  EXPECT_EQ(l, 431);
  // dmPaperLength still holds 4318, but without its flag it is ignored.
  dm.dmFields = DM_PAPERWIDTH;
  From(dm).GetPaperSizeMm(w, l);
  EXPECT_EQ(l, 0) << "a length that is not set";
}

TEST(DevMode, SetLandscapeAddsTheOrientation) {
  // The orientation flag is left out on purpose here: SetLandscape has to set it along with the
  // value, or the orientation would not count.
  DEVMODEA dm = Mode(DM_PAPERSIZE);
  dm.dmPaperSize = DMPAPER_A4;
  CDevMode mode = From(dm);
  EXPECT_FALSE(mode.IsLandscape());
  mode.SetLandscape(true);
  EXPECT_TRUE(mode.IsLandscape());
  EXPECT_TRUE(mode.GetDevMode().dmFields & DM_ORIENTATION);
  mode.SetLandscape(false);
  EXPECT_FALSE(mode.IsLandscape());
  EXPECT_EQ(mode.GetDevMode().dmOrientation, DMORIENT_PORTRAIT);
}

// An A4 page at 150 dpi whose pages go to a picture: the printable area is the paper less
// the margins the printer context shows.
TEST(DevMode, TheMarginsComeFromThePrinterContextsPrintableArea) {
  kxtest::TempDir files("kx-devmode");
  DEVMODEA dm = Mode(DM_PAPERSIZE | DM_ORIENTATION | DM_YRESOLUTION);
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmYResolution = 150;
  // The helper's device name is cleared for the first part, which needs nothing but the paper size
  // and resolution.
  std::memset(dm.dmDeviceName, 0, sizeof dm.dmDeviceName);
  CDevMode mode;
  ASSERT_TRUE(mode.SetFromPrintDialog(&dm, "winspool", files.File("page.png"), nullptr));
  int wholeW = 0, wholeH = 0;
  mode.GetPageSizePixels(true, wholeW, wholeH);
  EXPECT_EQ(wholeW, 1240);  // 210 mm at 150 dpi, truncated
  // 297 mm / 25.4 * 150 is 1753.9, truncated as well.
  EXPECT_EQ(wholeH, 1753);
  // No device named: the composer's printer is then the system's default; a device mode
  // that names a file is printed there.
  std::strcpy(reinterpret_cast<char*>(dm.dmDeviceName), "File");
  ASSERT_TRUE(mode.SetFromPrintDialog(&dm, "winspool", files.File("page.png"), nullptr));
  CDC dc;
  ASSERT_TRUE(mode.CreateDC(dc));
  // The margins are read from an open context, so CreateDC comes first and GetMargins after this
  // call.
  mode.ComputeMargins(dc.m_hDC);
  int mx = -1, my = -1;
  mode.GetMargins(mx, my);
  const int horz = dc.GetDeviceCaps(HORZRES), vert = dc.GetDeviceCaps(VERTRES);
  // Each margin is half of what the printable width lacks: 1180 of 1240 pixels would leave about
  // 30 on each side. The expected value goes through the same floating-point steps, since another
  // form could truncate to a neighbouring number.
  EXPECT_EQ(mx, static_cast<int>((1.0 - static_cast<double>(horz) / wholeW) * wholeW * 0.5));
  EXPECT_EQ(my, static_cast<int>((1.0 - static_cast<double>(vert) / wholeH) * wholeH * 0.5));
  // Without a real margin the comparisons around this one would also hold for zeros.
  EXPECT_GT(mx, 0);
  int w = 0, h = 0;
  mode.GetPageSizePixels(false, w, h);
  EXPECT_EQ(w, wholeW - 2 * mx);
  EXPECT_EQ(h, wholeH - 2 * my);
  // Truncating the margin can lose up to a pixel on each side, hence the tolerance of 2.
  EXPECT_NEAR(w, horz, 2);
  EXPECT_NEAR(h, vert, 2);
}

TEST(DevMode, A600DpiA4PortraitPrinterHasAWholePaperWidthOf4960Pixels) {
  DEVMODEA dm = Mode(DM_PAPERSIZE | DM_ORIENTATION | DM_YRESOLUTION);
  dm.dmPaperSize = DMPAPER_A4;
  dm.dmOrientation = DMORIENT_PORTRAIT;
  dm.dmYResolution = 600;
  int w = 0, h = 0;
  From(dm).GetPageSizePixels(true, w, h);
  // 210 / 25.4 * 600 is 4960.6 and 297 / 25.4 * 600 is 7015.7; rounding instead of truncating
  // would give one pixel more each way.
  EXPECT_EQ(w, 4960);
  EXPECT_EQ(h, 7015);
}

}  // namespace
