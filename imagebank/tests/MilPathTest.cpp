// The imaging-board display path on a machine without the board's library: loading fails
// cleanly, every wrapper does nothing, surfaces hold no board objects; the window table is
// computed in memory all the same.
#include <imagebank/CGMilBitmap.h>
#include <imagebank/CGMilLUT.h>
#include <imagebank/CGZoomBuffer.h>
#include <imagebank/CMilData.h>

#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

TEST(MilPath, WithoutTheLibraryTheBoardPathIsOff) {
  std::vector<std::string> shown;
  KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT type) {
    EXPECT_EQ(type, static_cast<UINT>(MB_OK));
    shown.emplace_back(text ? text : "");
    return IDOK;
  });
  CMilData data;
  EXPECT_FALSE(data.AllocResources());
  KxSetMessageBoxHandler(previous);
  EXPECT_EQ(shown, (std::vector<std::string>{"Can't load mil.dll", "Can't used mil"}));
  EXPECT_FALSE(CMilData::g_IsMilUsed);
  EXPECT_EQ(CMilData::g_hMilLib, nullptr);
  EXPECT_EQ(CMilData::g_MilApp, 0);
  EXPECT_EQ(CMilData::g_MilSystem, 0);
  EXPECT_EQ(CMilData::g_fnMappAlloc, nullptr);
  EXPECT_EQ(CMilData::g_fnMgraColor, nullptr);
  CMilData::FreeResources();  // harmless without anything loaded

  // Every wrapper does nothing and answers 0; out-parameters are left alone.
  MIL_ID id = 77;
  EXPECT_EQ(GMappAlloc(0x10000000, &id), 0);
  EXPECT_EQ(GMsysAlloc("\\\\.\\M_DEFAULT", 0x10000000, 0, &id), 0);
  EXPECT_EQ(GMdispAlloc(0, 1, "M_DEFAULT", 0x10000000, &id), 0);
  EXPECT_EQ(GMbufAlloc2d(0, 4, 4, 16, 0x24, &id), 0);
  EXPECT_EQ(GMbufAlloc1d(0, 4096, 16, 0x40000, &id), 0);
  LONG value = 5;
  EXPECT_EQ(GMbufInquire(1, 1007, &value), 0);
  EXPECT_EQ(GMappGetHookInfo(1, 1, &value), 0);
  EXPECT_EQ(id, 77);
  EXPECT_EQ(value, 5);
  unsigned short pixels[4] = {};
  GMappHookFunction(0x40000002, nullptr, nullptr);
  GMappControl(0x40000000, 0);
  GMappFree(1);
  GMsysFree(1);
  GMdispSelect(1, 1);
  GMdispFree(1);
  GMdispSelectWindow(1, 1, nullptr);
  GMdispControl(1, 3199, -9999);
  GMbufFree(1);
  GMbufClear(1, 0);
  GMbufPut2d(1, 0, 0, 2, 2, pixels);
  GMbufPut1d(1, 0, 4, pixels);
  GMbufControl(1, 0x4000000, 1);
  GMgenLutRamp(1, 0, 0, 10, 10);
  GMdispLut(1, 1);
  GMgraText(0x10000000, 1, 0, 0, "text");
  GMgraControl(0x10000000, 12, 16777305.0);
  GMgraLine(0x10000000, 1, 0, 0, 1, 1);
  GMgraRect(0x10000000, 1, 0, 0, 1, 1);
  GMgraArc(0x10000000, 1, 0, 0, 1, 1, 0, 360);
  GMgraClear(0x10000000, 1);
  GMgraColor(0x10000000, 1);
}

TEST(MilPath, SurfaceWithoutBoardHoldsNoBoardObjects) {
  CGMilBitmap surface;
  EXPECT_EQ(surface.GetMilDisplay(), 0) << "no display without the board";
  EXPECT_EQ(surface.GetWidth(), -1);
  EXPECT_TRUE(surface.SetSize(64, 32, nullptr));
  EXPECT_EQ(surface.GetWidth(), 64);
  EXPECT_EQ(surface.GetHeight(), 32);
  CGMilLUT lut;
  lut.Set(400, 40, 12, false, false, 1.0, 0.0);
  std::vector<unsigned short> pixels(64 * 32, 100);
  surface.FillBitmap(reinterpret_cast<unsigned char*>(pixels.data()), RECT{0, 0, 64, 32}, &lut, nullptr);
  EXPECT_EQ(surface.GetWhiteValue(), 4095) << "window ends taken from the table";
  EXPECT_EQ(surface.GetBlackValue(), 0);
  EXPECT_EQ(surface.GetMilDisplay(), 0);
  EXPECT_EQ(surface.GetMilImage(), 0);
  EXPECT_TRUE(surface.IsAllocationPending());
  surface.FillBitmap(static_cast<CGZoomBuffer*>(nullptr), RECT{0, 0, 64, 32}, &lut, nullptr);
  surface.FillBitmap(static_cast<unsigned char*>(nullptr), RECT{0, 0, 64, 32}, &lut, nullptr);
  surface.SetLUT(&lut);
  surface.Draw();
  surface.DisableDisplay();
  surface.EnableDisplay();
  CStringArray texts;
  surface.DrawOverlayText(texts);
  surface.DrawTextA(1, 2, CString("A"));
  surface.DrawLine(0, 0, 5, 5);
  surface.DrawRect(0, 0, 5, 5);
  surface.DrawEllipse(5, 5, 2, 2);
  surface.ClearOverlay();
  surface.SetOverlayColor(true);
  EXPECT_EQ(surface.MaxImageValue(16), 0) << "no image buffer: its bit count is 0";
  lut.Select(0);
  EXPECT_EQ(lut.GetMilID(), 0);
}

TEST(MilPath, MaximumImageValue) {
  struct Case {
    long bits, bufferBits, expected;
  };
  for (const Case& c : {Case{16, 16, 0xfffe}, Case{12, 16, 4095}, Case{16, 12, 4095}, Case{8, 8, 255}, Case{0, 16, 0}})
    EXPECT_EQ(CGMilBitmap::MaxImageValue(c.bits, c.bufferBits), c.expected) << c.bits << " of " << c.bufferBits;
}

// The DICOM linear window function as the table applies it, for one stored value.
int WindowEntry(const CGMilLUT& lut, int centre, int width, double slope, double intercept, bool reverse, int s) {
  const double c = centre - 0.5, w = width - 1, x = s * slope + intercept;
  if (x <= std::trunc(c - w / 2)) return lut.GetLowOutput();
  if (x > std::trunc(c + w / 2)) return lut.GetHighOutput();
  const double y = 1023.0 * ((x - c) / w + 0.5);
  return reverse ? 1023 - static_cast<int>(std::trunc(y)) : static_cast<int>(std::trunc(y));
}

TEST(MilPath, WindowTableOfTwelveBits) {
  CGMilLUT lut;
  lut.Set(400, 40, 12, false, false, 1.0, 0.0);
  EXPECT_EQ(lut.GetDepth(), 12);
  EXPECT_EQ(lut.GetMaxInput(), 4095);
  EXPECT_EQ(lut.GetMinInput(), 0);
  EXPECT_EQ(lut.GetHighOutput(), 1023);
  EXPECT_EQ(lut.GetLowOutput(), 0);
  EXPECT_EQ(lut.GetWindowStartIndex(), 0) << "-160 clamped";
  EXPECT_EQ(lut.GetWindowEndIndex(), 239);
  EXPECT_EQ(lut.GetLowThreshold(), -160);
  EXPECT_EQ(lut.GetHighThreshold(), 239);
  EXPECT_EQ(lut.GetBlackValue(), 0);
  EXPECT_EQ(lut.GetWhiteValue(), 4095);
  const std::vector<uint16_t>& t = lut.GetTable();
  ASSERT_EQ(t.size(), 4096u);
  // Known values, 1023 x ((s - 39.5) / 399 + 0.5): 0 -> 410.2, 100 -> 666.6, 239 -> 1023;
  // above the window 1023.
  EXPECT_EQ(t[0], 410);
  EXPECT_EQ(t[100], 666);
  EXPECT_EQ(t[239], 1023);
  EXPECT_EQ(t[4095], 1023);
  for (int s = 0; s < 4096; ++s) ASSERT_EQ(t[s], WindowEntry(lut, 40, 400, 1.0, 0.0, false, s)) << s;
}

TEST(MilPath, ReverseAloneRecomputesWithTheOutputsExchanged) {
  CGMilLUT lut;
  lut.Set(1000, 2000, 12, false, false, 1.0, 0.0);
  const std::vector<uint16_t> straight = lut.GetTable();
  EXPECT_EQ(straight[0], 0);
  EXPECT_EQ(straight[4095], 1023);
  lut.Set(1000, 2000, 12, true, false, 1.0, 0.0);
  EXPECT_TRUE(lut.IsReverse());
  EXPECT_EQ(lut.GetLowOutput(), 1023);
  EXPECT_EQ(lut.GetHighOutput(), 0);
  EXPECT_EQ(lut.GetBlackValue(), 4095);
  EXPECT_EQ(lut.GetWhiteValue(), 0);
  const std::vector<uint16_t>& reversed = lut.GetTable();
  EXPECT_EQ(reversed[0], 1023);
  EXPECT_EQ(reversed[4095], 0);
  for (int s = 0; s < 4096; ++s) ASSERT_EQ(reversed[s], WindowEntry(lut, 2000, 1000, 1.0, 0.0, true, s)) << s;
  EXPECT_EQ(reversed[2000], 1023 - straight[2000]) << "inside the window, mirrored";
}

TEST(MilPath, SignedTableKeepsNegativeValuesAtTheTop) {
  CGMilLUT lut;
  // Rescaled: modality value = 2 * s - 1024, window 0 +- 500.
  lut.Set(1001, 0, 12, false, true, 2.0, -1024.0);
  EXPECT_EQ(lut.GetMinInput(), -2048);
  EXPECT_EQ(lut.GetMaxInput(), 2047);
  EXPECT_EQ(lut.GetHighOutput(), 1023);
  const std::vector<uint16_t>& t = lut.GetTable();
  ASSERT_EQ(t.size(), 4096u);
  EXPECT_EQ(t[4095], WindowEntry(lut, 0, 1001, 2.0, -1024.0, false, -1)) << "entry of -1";
  EXPECT_EQ(t[2048], 0) << "entry of -2048, far below the window";
  EXPECT_EQ(t[2047], 1023) << "entry of 2047, far above";
  for (int s = -2048; s < 2048; ++s)
    ASSERT_EQ(t[s < 0 ? 4096 + s : s], WindowEntry(lut, 0, 1001, 2.0, -1024.0, false, s)) << s;
  // Window ends in stored values: (trunc(-0.5 - 500) + 1024) / 2 = 262, trunc((499 + 1024) / 2) = 761.
  EXPECT_EQ(lut.GetWindowStartIndex(), 262);
  EXPECT_EQ(lut.GetWindowEndIndex(), 761);
}

TEST(MilPath, EightBitTablesAreLeftToTheDisplay) {
  CGMilLUT lut;
  lut.Set(100, 50, 8, false, false, 1.0, 0.0);
  EXPECT_TRUE(lut.GetTable().empty());
  EXPECT_EQ(lut.GetMaxInput(), 255);
  lut.Set(100, 50, 12, false, false, 0.0, 0.0);  // a zero slope takes the whole range
  EXPECT_EQ(lut.GetWindowStartIndex(), 0);
  EXPECT_EQ(lut.GetWindowEndIndex(), 4095);
  EXPECT_EQ(lut.GetTable().size(), 4096u);
}

}  // namespace
