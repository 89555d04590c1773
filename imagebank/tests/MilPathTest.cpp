// The imaging-board display path on a machine without the board's library: loading fails
// cleanly, every wrapper does nothing, surfaces hold no board objects; the window table is
// computed in memory all the same.
#include <imagebank/CGMilBitmap.h>
#include <imagebank/CGMilLUT.h>
#include <imagebank/CGZoomBuffer.h>
#include <imagebank/CMilData.h>

#include <win32/libraries.h>
#include <win32/messagebox.h>

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Message boxes go to a handler, so a failed load is seen as text and no dialog waits for a click.
// The board state must then look as it did before the attempt: flag off, library handle,
// identifiers and entry points zero.
TEST(MilPath, WithoutTheLibraryTheBoardPathIsOff) {
  std::vector<std::string> shown;
  // The lambda holds a reference to the local shown, so the previous handler must be put back
  // before this test returns. A later message box would otherwise write into a destroyed vector.
  KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT type) {
    EXPECT_EQ(type, static_cast<UINT>(MB_OK));
    shown.emplace_back(text ? text : "");
    return IDOK;
  });
  CMilData data;
  EXPECT_FALSE(data.AllocResources());
  KxSetMessageBoxHandler(previous);
  // Order counts: the load failure is told first, then the general refusal. A library that loads
  // but lacks an entry point gives the second message alone, as a later test checks.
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
  // The value 77 is a marker. A wrapper that cleared or wrote its out-parameter would change it,
  // and the check after the calls would show that; value = 5 serves GMbufInquire and
  // GMappGetHookInfo in the same way.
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
  // These wrappers return nothing to compare, so coming back from each call is the check. A call
  // through a null entry point would end the test program.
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

// Size, window ends and the pending state are kept by the surface itself and work without a board;
// display and image stay 0 through filling, drawing and overlay calls.
TEST(MilPath, SurfaceWithoutBoardHoldsNoBoardObjects) {
  CGMilBitmap surface;
  EXPECT_EQ(surface.GetMilDisplay(), 0) << "no display without the board";
  EXPECT_EQ(surface.GetWidth(), -1);
  EXPECT_TRUE(surface.SetSize(64, 32, nullptr));
  EXPECT_EQ(surface.GetWidth(), 64);
  EXPECT_EQ(surface.GetHeight(), 32);
  CGMilLUT lut;
  lut.Set(400, 40, 12, false, false, 1.0, 0.0);
  // FillBitmap takes a bare byte pointer, so the vector must hold all the samples of the
  // rectangle: 64 x 32 values of 16 bits.
  std::vector<unsigned short> pixels(64 * 32, 100);
  surface.FillBitmap(reinterpret_cast<unsigned char*>(pixels.data()), RECT{0, 0, 64, 32}, &lut, nullptr);
  EXPECT_EQ(surface.GetWhiteValue(), 4095) << "window ends taken from the table";
  EXPECT_EQ(surface.GetBlackValue(), 0);
  EXPECT_EQ(surface.GetMilDisplay(), 0);
  EXPECT_EQ(surface.GetMilImage(), 0);
  // The fill above could create no image, so the allocation is still owed. With a board the same
  // fill clears this state.
  EXPECT_TRUE(surface.IsAllocationPending());
  // The casts choose between the two overloads; a plain nullptr would fit both and not compile.
  // Either kind of missing source must be accepted.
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
  // The smaller of the two depths sets the limit: 12 bits in a 16-bit buffer and 16 bits in a
  // 12-bit buffer both give 2^12 - 1 = 4095. Full 16 bits give 0xfffe, one less than the pattern
  // suggests, and 0 bits give 0.
  for (const Case& c : {Case{16, 16, 0xfffe}, Case{12, 16, 4095}, Case{16, 12, 4095}, Case{8, 8, 255}, Case{0, 16, 0}})
    EXPECT_EQ(CGMilBitmap::MaxImageValue(c.bits, c.bufferBits), c.expected) << c.bits << " of " << c.bufferBits;
}

// The DICOM linear window function as the table applies it, for one stored value.
int WindowEntry(const CGMilLUT& lut, int centre, int width, double slope, double intercept, bool reverse, int s) {
  // Centre 40 and width 400 give c = 39.5 and w = 399, so the ends are -160 and 239. Width 1 gives
  // w = 0, but both ends are then trunc(c) and one of the two returns below is taken before the
  // division.
  const double c = centre - 0.5, w = width - 1, x = s * slope + intercept;
  // The lower end belongs to the flat part, the upper end to the slope. The low and high outputs
  // are already exchanged in a reversed table, so these returns need no case for reverse.
  if (x <= std::trunc(c - w / 2)) return lut.GetLowOutput();
  if (x > std::trunc(c + w / 2)) return lut.GetHighOutput();
  const double y = 1023.0 * ((x - c) / w + 0.5);
  // Truncation comes before mirroring, so a straight entry and its reversed one add up to 1023.
  // For y = 410.2 this gives 613; truncating 1023 - y would give 612.
  return reverse ? 1023 - static_cast<int>(std::trunc(y)) : static_cast<int>(std::trunc(y));
}

TEST(MilPath, WindowTableOfTwelveBits) {
  CGMilLUT lut;
  // The window starts at -160, below the smallest unsigned input. The start index is therefore
  // clamped to 0, while the low threshold keeps -160 and the slope is still computed from the true
  // window; that is why entry 0 is 410 and not 0.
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
  // This window runs from 1500 to 2499, well inside 0 .. 4095, so the table has a flat part on
  // both sides and the exchange of outputs shows at both ends.
  lut.Set(1000, 2000, 12, false, false, 1.0, 0.0);
  // This must be a copy. The next Set recomputes the table inside lut, and a reference would then
  // show the reversed values on both sides of the comparison.
  const std::vector<uint16_t> straight = lut.GetTable();
  EXPECT_EQ(straight[0], 0);
  EXPECT_EQ(straight[4095], 1023);
  // Only the reverse flag differs from the first call, so Set must count it as a change and
  // compute the table again.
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
  // Traced for 2000: 1023 x (0.5 / 999 + 0.5) = 512.01, so the straight entry is 512 and the
  // reversed one 511.
  EXPECT_EQ(reversed[2000], 1023 - straight[2000]) << "inside the window, mirrored";
}

// A negative sample is indexed by its 12-bit two's complement pattern, 4096 + s: -1 is entry 4095
// and -2048 is entry 2048. The upper half of the table thus holds the lowest samples.
TEST(MilPath, SignedTableKeepsNegativeValuesAtTheTop) {
  CGMilLUT lut;
  // Rescaled: modality value = 2 * s - 1024, window 0 +- 500.
  lut.Set(1001, 0, 12, false, true, 2.0, -1024.0);
  EXPECT_EQ(lut.GetMinInput(), -2048);
  EXPECT_EQ(lut.GetMaxInput(), 2047);
  EXPECT_EQ(lut.GetHighOutput(), 1023);
  const std::vector<uint16_t>& t = lut.GetTable();
  ASSERT_EQ(t.size(), 4096u);
  // Sample -1 has the modality value 2 x -1 - 1024 = -1026, below the window start of -500, so the
  // expected entry is the low output.
  EXPECT_EQ(t[4095], WindowEntry(lut, 0, 1001, 2.0, -1024.0, false, -1)) << "entry of -1";
  EXPECT_EQ(t[2048], 0) << "entry of -2048, far below the window";
  EXPECT_EQ(t[2047], 1023) << "entry of 2047, far above";
  for (int s = -2048; s < 2048; ++s)
    ASSERT_EQ(t[s < 0 ? 4096 + s : s], WindowEntry(lut, 0, 1001, 2.0, -1024.0, false, s)) << s;
  // Window ends in stored values: (trunc(-0.5 - 500) + 1024) / 2 = 262, trunc((499 + 1024) / 2) = 761.
  EXPECT_EQ(lut.GetWindowStartIndex(), 262);
  EXPECT_EQ(lut.GetWindowEndIndex(), 761);
}

// For 8 bits the input limits are set but the table stays empty, so code that reads GetTable must
// not index it without looking at its size.
TEST(MilPath, EightBitTablesAreLeftToTheDisplay) {
  CGMilLUT lut;
  lut.Set(100, 50, 8, false, false, 1.0, 0.0);
  EXPECT_TRUE(lut.GetTable().empty());
  EXPECT_EQ(lut.GetMaxInput(), 255);
  // Window ends are turned back into stored values by dividing by the slope, which a slope of 0
  // does not allow; the ends then become the limits of the input, 0 and 4095.
  lut.Set(100, 50, 12, false, false, 0.0, 0.0);  // a zero slope takes the whole range
  EXPECT_EQ(lut.GetWindowStartIndex(), 0);
  EXPECT_EQ(lut.GetWindowEndIndex(), 4095);
  EXPECT_EQ(lut.GetTable().size(), 4096u);
}

// The board path over a stand-in library that records its calls (tests/fakemil).
class BoardStandIn : public CMilData {
 public:
  // The library name is static, so this object must exist before AllocResources is called, and the
  // name holds for every CMilData until the destructor restores it.
  explicit BoardStandIn(const char* library) { g_pszLibraryName = library; }
  ~BoardStandIn() override {
    CMilData::FreeResources();
    g_pszLibraryName = "mil.dll";
  }
  // The calls recorded since the last look, one per line.
  static std::vector<std::string> Calls() {
    // Reading empties the record, so each check sees just the calls made since the previous one.
    // Without a loaded library the answer is an empty list, which means the record must be read
    // before FreeResources.
    std::vector<std::string> lines;
    if (!g_hMilLib) return lines;
    auto calls = reinterpret_cast<const char* (*)()>(GetProcAddress(g_hMilLib, "KxFakeMilCalls"));
    auto reset = reinterpret_cast<void (*)()>(GetProcAddress(g_hMilLib, "KxFakeMilReset"));
    if (!calls || !reset) return lines;
    std::istringstream in(calls());
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    reset();
    return lines;
  }
  static int RaiseError() {
    auto raise = reinterpret_cast<int32_t (*)()>(GetProcAddress(g_hMilLib, "KxFakeMilRaiseError"));
    // An export that is not found gives -1, so it can't pass for the 0 that the caller expects
    // from a consumed error.
    return raise ? raise() : -1;
  }
};

// Runs the given action with message boxes redirected and returns their texts in order. The
// handler refers to the local list and is therefore replaced again before the return.
std::vector<std::string> Messages(const std::function<void()>& run) {
  std::vector<std::string> shown;
  KxMessageBoxHandler previous = KxSetMessageBoxHandler([&](HWND, LPCSTR text, LPCSTR, UINT) {
    shown.emplace_back(text ? text : "");
    return IDOK;
  });
  run();
  KxSetMessageBoxHandler(previous);
  return shown;
}

TEST(MilPath, ALibraryWithoutItsLastEntryPointIsReleasedAgain) {
  BoardStandIn data("kx_test_mil_partial.dll");
  // The flag starts with the opposite of the expected answer, so the check can pass only if
  // AllocResources really assigned it.
  bool ok = true;
  EXPECT_EQ(Messages([&] { ok = data.AllocResources(); }), std::vector<std::string>{"Can't used mil"});
  EXPECT_FALSE(ok);
  EXPECT_FALSE(CMilData::g_IsMilUsed);
  EXPECT_EQ(CMilData::g_hMilLib, nullptr) << "unloaded again";
  EXPECT_EQ(CMilData::g_fnMappAlloc, nullptr) << "the 28 entry points found are forgotten";
  EXPECT_EQ(CMilData::g_fnMgraClear, nullptr);
  EXPECT_EQ(CMilData::g_MilApp, 0);
}

TEST(MilPath, WithABoardTheSurfaceAndTableDriveIt) {
  BoardStandIn data("kx_test_mil.dll");
  bool ok = false;
  EXPECT_TRUE(Messages([&] { ok = data.AllocResources(); }).empty());
  ASSERT_TRUE(ok);
  EXPECT_TRUE(CMilData::g_IsMilUsed);
  EXPECT_EQ(CMilData::g_MilApp, 1);
  EXPECT_EQ(CMilData::g_MilSystem, 2);
  // The record prints in decimal what the wrapper test writes in hex: 268435456 is 0x10000000 and
  // 1073741826 is 0x40000002. The application comes first and the error hook next, so the hook is
  // in place before the system is allocated.
  EXPECT_EQ(BoardStandIn::Calls(),
            (std::vector<std::string>{"MappAlloc 268435456", "MappHookFunction 1073741826 hook user",
                                      "MappControl 1073741824 0", "MsysAlloc \\\\.\\M_DEFAULT 268435456 0",
                                      "MgraControl 268435456 12 16777305"}));
  EXPECT_EQ(BoardStandIn::RaiseError(), 0) << "the error hook consumes the library's errors";
  EXPECT_TRUE(data.AllocResources()) << "already in use";
  // Drops whatever the raised error and the second AllocResources recorded, so the next list
  // starts with the surface's own calls.
  BoardStandIn::Calls();

  {
    // The inner block destroys surface and table while the library is still loaded; their release
    // calls can then be recorded and compared.
    CGMilBitmap surface;
    const MIL_ID display = surface.GetMilDisplay();
    EXPECT_NE(display, 0);
    const std::string d = std::to_string(display);
    EXPECT_EQ(BoardStandIn::Calls(), std::vector<std::string>{"MdispAlloc 2 1 M_DEFAULT 268435456 -> " + d});
    CGMilLUT lut;
    lut.Set(400, 40, 12, false, false, 1.0, 0.0);
    const std::string l = std::to_string(lut.GetMilID());
    // The first and last samples sent to the board, 410 and 1023, are the ends of the table
    // computed in memory for the same window.
    EXPECT_EQ(BoardStandIn::Calls(),
              (std::vector<std::string>{"MbufAlloc1d 2 4096 16 262144 -> " + l, "MbufControl " + l + " 67108864 1024",
                                        "MbufPut1d " + l + " 0 4096 first 410 last 1023"}));
    surface.SetSize(64, 32, nullptr);
    std::vector<unsigned short> pixels(64 * 32, 100);
    surface.FillBitmap(reinterpret_cast<unsigned char*>(pixels.data()), RECT{0, 0, 64, 32}, &lut, nullptr);
    const MIL_ID image = surface.GetMilImage();
    ASSERT_NE(image, 0);
    EXPECT_FALSE(surface.IsAllocationPending());
    const std::string i = std::to_string(image);
    // A new display for the new depth (the surface starts at 16 bits), then the image buffer:
    // 16-bit samples, attribute 4 << 32 | 0x24; the largest value of 12 bits.
    EXPECT_EQ(BoardStandIn::Calls(),
              (std::vector<std::string>{"MdispFree " + d, "MdispAlloc 2 1 M_DEFAULT 268435456 -> " +
                                            std::to_string(surface.GetMilDisplay()),
                                        "MbufAlloc2d 2 64 32 16 17179869220 -> " + i,
                                        "MbufPut2d " + i + " 0 0 64 32 first 100", "MbufControl " + i + " 67108864 4095"}));
    // The fill replaced the display, so d names one already freed and later calls must carry the
    // new identifier.
    const std::string d2 = std::to_string(surface.GetMilDisplay());
    surface.FillBitmap(reinterpret_cast<unsigned char*>(pixels.data()), RECT{0, 0, 64, 32}, &lut, nullptr);
    EXPECT_EQ(BoardStandIn::Calls().size(), 2u) << "same depth: the buffers are reused";
    surface.SetLUT(&lut);
    surface.Draw();
    surface.SetOverlayColor(false);
    surface.DrawTextA(3, 4, CString("L"));
    surface.DrawEllipse(10, 11, 5, 6);
    // The text position reaches the board in exchanged order, 3, 4 as 4 3, while the ellipse
    // centre keeps its order. One colour call, before the text, serves both drawings.
    EXPECT_EQ(BoardStandIn::Calls(),
              (std::vector<std::string>{"MdispControl " + d2 + " 1015 " + l, "MdispSelectWindow " + d2 + " " + i,
                                        "MgraColor 268435456 4095", "MgraText 268435456 " + i + " 4 3 L",
                                        "MgraArc 268435456 " + i + " 10 11 5 6 0 360"}));
    EXPECT_EQ(surface.MaxImageValue(16), 0xfffe);
    EXPECT_EQ(surface.MaxImageValue(12), 4095);
    // FillLut describes the window as three ramps joined at the window indexes 0 and 239. The
    // start was clamped from -160 to 0, so the first ramp covers a single entry.
    lut.FillLut();
    lut.Select(surface.GetMilDisplay());
    EXPECT_EQ(BoardStandIn::Calls(),
              (std::vector<std::string>{"MgenLutRamp " + l + " 0 0 0 0", "MgenLutRamp " + l + " 0 0 239 1023",
                                        "MgenLutRamp " + l + " 239 1023 4095 1023", "MdispLut " + d2 + " " + l}));
  }
  // The surface and the table give their board objects back.
  const std::vector<std::string> freed = BoardStandIn::Calls();
  // The entries are indexed below, so a wrong count must stop the test here.
  ASSERT_EQ(freed.size(), 4u);
  // Objects die in reverse order of declaration, so lut goes before surface. rfind with position 0
  // matches only at the start of the line, which leaves the identifiers out of the comparison.
  EXPECT_EQ(freed[0].rfind("MbufFree ", 0), 0u) << "the table first (declared last)";
  EXPECT_EQ(freed[1].rfind("MdispSelect ", 0), 0u) << "the image taken off the display";
  EXPECT_EQ(freed[1].substr(freed[1].size() - 2), " 0");
  EXPECT_EQ(freed[2].rfind("MbufFree ", 0), 0u) << "then freed";
  EXPECT_EQ(freed[3].rfind("MdispFree ", 0), 0u) << "the display last";
  // Called here so that the cleared state can be checked; the destructor of data calls it again,
  // with nothing left to release.
  CMilData::FreeResources();
  EXPECT_FALSE(CMilData::g_IsMilUsed);
  EXPECT_EQ(CMilData::g_hMilLib, nullptr);
  EXPECT_EQ(CMilData::g_MilSystem, 0);
  EXPECT_EQ(CMilData::g_fnMgraColor, nullptr);
}

}  // namespace
