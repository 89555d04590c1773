/*
 * Turns a from/to window into lookup tables that map input samples to grey levels or to weighted
 * colour channels. The base class holds the settings, and its GetAuto derives a window from the
 * input's histogram. The derived class adds a ready flag that its setters clear on a real change;
 * PrepareLUT then rebuilds under a process-wide lock, also when the pipeline reports a new source.
 * A build makes the window table first and then sends its grey levels through the presentation
 * table, if there is one.
 */
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Windowing.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <vector>

namespace {

// Every table build of every windowing stage of the process runs under this lock.
std::mutex& WindowingLock() {
  // The mutex is never deleted, so it stays usable by stages that are still alive while static
  // objects are destroyed at exit.
  static std::mutex* m = new std::mutex;
  return *m;
}

// Rounds toward zero, so -0.5 gives 0; callers that want rounding add 0.5 themselves.
inline int Trunc(double v) { return static_cast<int>(v); }

inline const uint8_t* Row(const TI_Raster* r, int y) {
  return static_cast<const uint8_t*>(r->data) + static_cast<size_t>(r->GetLineBytes()) * static_cast<size_t>(y);
}

}  // namespace

// ---- RPL_BaseWindowing ------------------------------------------------------------------

RPL_BaseWindowing::RPL_BaseWindowing(RPL_Stage* input)
    : RPL_LUT(input),
      m_from(300),
      m_to(1000),
      m_slope(1.0f),
      m_intercept(0.0f),
      m_inversion(false),
      m_ct2Radio(false),
      m_sigmoid(false),
      m_attenuation(0.0f),
      m_blackOn(false),
      m_blackFrom(-1),
      m_blackTo(-1),
      m_red(100),
      m_green(100),
      m_blue(100) {
  m_type = RPL_TYPE_WINDOWING;
  m_sharedOutput = true;
  m_mfcDependent = true;
}

bool RPL_BaseWindowing::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_BaseWindowing") || RPL_LUT::IsKindOf(name);
}
const char* RPL_BaseWindowing::GClassName() const { return "RPL_BaseWindowing"; }

void RPL_BaseWindowing::Reset() {
  SetFrom(300);
  SetTo(1000);
  m_slope = 1.0f;
  m_intercept = 0.0f;
  m_inversion = false;
  m_ct2Radio = false;
  m_sigmoid = false;
  m_attenuation = 0.0f;
  m_blackOn = false;
  m_red = m_green = m_blue = 100;
  m_presentation.clear();
  m_presentationBits = 0;
  m_sharedOutput = true;
  m_mfcDependent = true;
  // Frees the rasters and invalidates, so the fields assigned directly above need no setter call
  // to make the stage work again.
  RPL_Stage::Reset();
}

bool RPL_BaseWindowing::SetFrom(int v) {
  if (v == m_from) return false;
  m_from = v;
  Invalidate();
  return true;
}
bool RPL_BaseWindowing::SetTo(int v) {
  if (v == m_to) return false;
  m_to = v;
  Invalidate();
  return true;
}
bool RPL_BaseWindowing::SetRedLevel(int v) {
  if (v == m_red) return false;
  m_red = v;
  Invalidate();
  return true;
}
bool RPL_BaseWindowing::SetGreenLevel(int v) {
  if (v == m_green) return false;
  m_green = v;
  Invalidate();
  return true;
}
bool RPL_BaseWindowing::SetBlueLevel(int v) {
  if (v == m_blue) return false;
  m_blue = v;
  Invalidate();
  return true;
}
bool RPL_BaseWindowing::SetInversion(bool v) {
  if (v == m_inversion) return false;
  m_inversion = v;
  Invalidate();
  return true;
}
bool RPL_BaseWindowing::SetBlackRange(int from, int to) {
  // m_blackOn is part of the test: giving the same range again after ResetBlackRange switches it
  // back on and counts as a change.
  if (m_blackOn && from == m_blackFrom && to == m_blackTo) return false;
  m_blackFrom = from;
  m_blackTo = to;
  m_blackOn = true;
  Invalidate();
  return true;
}
bool RPL_BaseWindowing::ResetBlackRange() {
  const bool was = m_blackOn;
  if (was) Invalidate();
  m_blackOn = false;
  return was;
}

bool RPL_BaseWindowing::SetPresentationTable(const std::vector<uint16_t>& entries, int bits) {
  // An empty table has one form only, with 0 bits, so clearing it twice is not seen as a change.
  if (entries.empty()) bits = 0;
  if (entries == m_presentation && bits == m_presentationBits) return false;
  m_presentation = entries;
  m_presentationBits = bits;
  Invalidate();
  return true;
}

void RPL_BaseWindowing::SetSigmoid(bool on) {
  if (on == m_sigmoid) return;
  m_sigmoid = on;
  Invalidate();
}

void RPL_BaseWindowing::SetCT2RadioMode(bool on) {
  if (on == m_ct2Radio) return;
  m_ct2Radio = on;
  RecalcLUT();
}

void RPL_BaseWindowing::SetAttenuation(float x) {
  // The step is measured against the sum of both values: 1.0 to 1.0001 gives about 0.00005 and is
  // ignored, while leaving zero gives 1. An ignored step does not alter m_attenuation, so small
  // steps add up against the last accepted value.
  const float rel = std::fabs((x - m_attenuation) / (x + m_attenuation));
  // Two zeros give 0 / 0: no change.
  if (!(rel > 0.0001f)) return;
  m_attenuation = x;
  if (m_ct2Radio) RecalcLUT();
}

// Converts the window back to stored sample values by undoing value * slope + intercept. With
// slope 2 and intercept -1000, a window of 300 to 1000 becomes 650 to 1000. A negative slope
// reverses the order, so the ends are swapped: slope -1 and intercept 0 give -1000 to -300. The
// slope must not be zero.
float RPL_BaseWindowing::GetEffectiveFrom() const {
  return (static_cast<float>(m_slope < 0 ? m_to : m_from) - m_intercept) / m_slope;
}
float RPL_BaseWindowing::GetEffectiveTo() const {
  return (static_cast<float>(m_slope < 0 ? m_from : m_to) - m_intercept) / m_slope;
}

// Builds a histogram of the displayed part of the input and puts the window around the samples
// between its 60 % and 95 % marks. The result is only returned through the pointers; m_from and
// m_to keep their values and serve as the answer when there is nothing to measure.
void RPL_BaseWindowing::GetAuto(int* from, int* to) {
  const TI_Raster* in = InputRaster(0);
  if (!from || !to) return;
  // Samples the zoom wrote into this stage's pixels were written over by its last work:
  // they are made again, and this stage works again at the next render.
  const TI_Raster* own = GetNOutRasters() > 0 ? GetOutRaster(0) : nullptr;
  if (RPL_Stage* sharing = in && in->data && own && in->data == own->data ? GetInputStage(0) : nullptr) {
    if (sharing->IsOutputOverwritten()) {
      sharing->RemakeOverwrittenOutput();
      Invalidate();
    }
  }
  if (!in || !in->data || in->width <= 0 || in->height <= 0) {
    *from = m_from;
    *to = m_to;
    return;
  }
  int x, y, w, h;
  DisplayRect(in->width, in->height, &x, &y, &w, &h);
  // One bin for each value from -32768 to 32767, at index value + 32768. Unsigned samples above
  // 32767 are clamped and share the last bin.
  std::vector<long long> count(65536, 0);
  // Samples are read after the raster's depth: bytes for 8 bits, 16-bit samples for 9
  // to 16 bits, the grey level of each pixel for 24 bits.
  auto add = [&](int v) { ++count[static_cast<size_t>(std::clamp(v, -32768, 32767) + 32768)]; };
  const int d = in->bitsPerPixel;
  for (int r = y; r < y + h; ++r) {
    if (d == 24 && !in->interleaved) {
      // Planar data is an array of plane pointers, with one byte per pixel in each plane, so a
      // missing line length falls back to the width.
      const int line = in->lineBytes ? in->lineBytes : in->width;
      auto plane = [&](int k) {
        return static_cast<const uint8_t*>(static_cast<void* const*>(in->data)[k]) + static_cast<size_t>(line) * r;
      };
      for (int c = x; c < x + w; ++c)
        add(Trunc(0.5 + 0.2989 * plane(0)[c] + 0.5871 * plane(1)[c] + 0.114 * plane(2)[c]));
      continue;
    }
    const uint8_t* s = Row(in, r);
    if (d == 8) {
      for (int c = x; c < x + w; ++c) add(in->isSigned ? static_cast<int8_t>(s[c]) : s[c]);
    } else if (d > 8 && d <= 16) {
      if (in->isSigned)
        for (int c = x; c < x + w; ++c) add(reinterpret_cast<const int16_t*>(s)[c]);
      else
        for (int c = x; c < x + w; ++c) add(reinterpret_cast<const uint16_t*>(s)[c]);
    } else if (d == 24 || d == 32) {
      const int B = d / 8;
      for (int c = x; c < x + w; ++c) {
        const uint8_t* p = s + static_cast<size_t>(B) * c;
        // Interleaved pixels keep the red weight on the third byte, whereas the planar case has it
        // on plane 0. A fourth byte, at 32 bits, is skipped.
        add(Trunc(0.5 + 0.2989 * p[2] + 0.5871 * p[1] + 0.114 * p[0]));
      }
    }
  }
  std::vector<long long> cum(65536, 0);
  // The sum starts at bin 135, so samples below -32633 count neither in the total nor in the
  // marks.
  cum[136] = count[135] + count[136];
  for (int k = 137; k < 65536; ++k) cum[static_cast<size_t>(k)] = cum[static_cast<size_t>(k) - 1] + count[static_cast<size_t>(k)];
  const long long total = cum[65535];
  if (total == 0) {
    *from = m_from;
    *to = m_to;
    return;
  }
  // Both limits are below the total, as it is at least 1 here, so the searches stop at a bin
  // inside the table.
  const long long lowLimit = static_cast<long long>(0.6 * static_cast<double>(total));
  const long long highLimit = static_cast<long long>(0.95 * static_cast<double>(total));
  int lowBin = 136;
  while (lowBin < 65536 && cum[static_cast<size_t>(lowBin)] <= lowLimit) ++lowBin;
  // The 95 % search can go on from the 60 % bin because the running sum never falls.
  int highBin = lowBin;
  while (highBin < 65536 && cum[static_cast<size_t>(highBin)] <= highLimit) ++highBin;
  const int low = lowBin - 32768, high = highBin - 32768;
  const int centre = (low + high) / 2;
  // The span is widened by 1.3 around its centre: marks at 100 and 300 give centre 200 and half
  // 130, thus a window of 70 to 330. If both marks fall in one bin, from equals to, which
  // BuildWindowTable opens to one step.
  const int half = Trunc((high - low) * 1.3) / 2;
  *from = centre - half;
  *to = centre + half;
}

// ---- RPL_Windowing ----------------------------------------------------------------------

RPL_Windowing::RPL_Windowing(RPL_Stage* input) : RPL_BaseWindowing(input), m_shiftedBits(false) {
  m_sharedOutput = true;
  m_yInversion = true;
  m_ct2Radio = false;
  m_placeHolder = false;
  // Called only so that the mutex exists once a windowing stage has been made.
  WindowingLock();
}

bool RPL_Windowing::IsKindOf(const char* name) const {
  return SameClassName(name, "RPL_Windowing") || RPL_BaseWindowing::IsKindOf(name);
}
const char* RPL_Windowing::GClassName() const { return "RPL_Windowing"; }

// Marks the table stale only when the base setter reports a change, so that setting an equal value
// does not cost a rebuild of up to 65536 entries.
#define KX_TABLE_SETTER(call)  \
  if (!(call)) return false;   \
  m_tableReady = false;        \
  return true;

bool RPL_Windowing::SetFrom(int v) { KX_TABLE_SETTER(RPL_BaseWindowing::SetFrom(v)) }
bool RPL_Windowing::SetTo(int v) { KX_TABLE_SETTER(RPL_BaseWindowing::SetTo(v)) }
bool RPL_Windowing::SetRedLevel(int v) { KX_TABLE_SETTER(RPL_BaseWindowing::SetRedLevel(v)) }
bool RPL_Windowing::SetGreenLevel(int v) { KX_TABLE_SETTER(RPL_BaseWindowing::SetGreenLevel(v)) }
bool RPL_Windowing::SetBlueLevel(int v) { KX_TABLE_SETTER(RPL_BaseWindowing::SetBlueLevel(v)) }
bool RPL_Windowing::SetInversion(bool v) { KX_TABLE_SETTER(RPL_BaseWindowing::SetInversion(v)) }
bool RPL_Windowing::SetBlackRange(int from, int to) { KX_TABLE_SETTER(RPL_BaseWindowing::SetBlackRange(from, to)) }
bool RPL_Windowing::ResetBlackRange() { KX_TABLE_SETTER(RPL_BaseWindowing::ResetBlackRange()) }
bool RPL_Windowing::SetPresentationTable(const std::vector<uint16_t>& entries, int bits) {
  KX_TABLE_SETTER(RPL_BaseWindowing::SetPresentationTable(entries, bits))
}

#undef KX_TABLE_SETTER

RPL_Stage* RPL_Windowing::Clone() {
  // The clone is not connected to anything: it has no input, and RPL_Stage::Copy brings over
  // flags, type, graphics and label but no rasters or pipeline.
  auto* s = new RPL_Windowing(nullptr);
  s->RPL_Stage::Copy(*this);
  s->m_from = m_from;
  s->m_to = m_to;
  s->m_inversion = m_inversion;
  s->m_blackFrom = m_blackFrom;
  s->m_blackTo = m_blackTo;
  s->m_blackOn = m_blackOn;
  s->m_sigmoid = m_sigmoid;
  s->m_shiftedBits = m_shiftedBits;
  s->m_red = m_red;
  s->m_green = m_green;
  s->m_blue = m_blue;
  s->m_intercept = m_intercept;
  s->m_slope = m_slope;
  s->m_heavy = m_heavy;
  s->m_presentation = m_presentation;
  s->m_presentationBits = m_presentationBits;
  return s;
}

// Size and sign start from the input, the plane layout comes from the pipeline's output raster,
// and the depth is chosen by the first rule that applies: the input's own for a place holder, the
// set output type, or the pipeline's. A 12-bit input before an 8-bit output thus gives 8 bits.
void RPL_Windowing::CalcOutRasterProps(int i, TI_Raster* r) {
  const TI_Raster* pipe = GetPipelineOutRaster();
  if (const TI_Raster* in = InputRaster(i)) TakeDescription(*r, *in);
  if (pipe) r->interleaved = pipe->interleaved;
  if (m_placeHolder) return;
  if (m_outTypeSet) {
    r->bitsPerPixel = m_outDepth;
    r->isSigned = m_outSigned;
  } else if (r->bitsPerPixel >= 2 && pipe) {
    // An input of 1 bit does not get here and keeps its depth.
    r->bitsPerPixel = pipe->bitsPerPixel;
  }
  // The line length copied from the input fits the input's depth, so it is worked out again for
  // the new one; planar colour carries 0 instead.
  if (r->bitsPerPixel == 24 && !r->interleaved)
    r->lineBytes = 0;
  else
    r->RoundWidth();
}

void RPL_Windowing::PrepareLUT() {
  // Held for the whole check and build, so two threads cannot rebuild the same table at once.
  std::lock_guard<std::mutex> g(WindowingLock());
  if (m_pipeline && m_pipeline->GetSourceChange()) m_tableReady = false;
  if (m_tableReady) return;
  m_tableReady = true;
  const TI_Raster* in = InputRaster(0);
  const TI_Raster* pipe = GetPipelineOutRaster();
  Free();
  if (!in || !pipe) return;
  BuildTable(in->bitsPerPixel, in->isSigned, pipe->bitsPerPixel);
}

void RPL_Windowing::BuildTable(int inDepth, bool inSigned, int outDepth) {
  // The order matters: the presentation step reads the grey levels this call has just stored and
  // replaces them in place.
  BuildWindowTable(inDepth, inSigned, outDepth);
  if (!m_presentation.empty()) ApplyPresentationTable(outDepth);
}

void RPL_Windowing::ApplyPresentationTable(int outDepth) {
  // Colour inputs have their channel tables only; a grey table of another kind is left.
  if (m_table.empty() || m_entries <= 0) return;
  const int M = outDepth <= 16 ? (1 << outDepth) : 256;
  const int n = static_cast<int>(m_presentation.size());
  // At least 1 bit keeps entryMax from being zero in the division below.
  const int bits = std::clamp(m_presentationBits, 1, 16);
  const double entryMax = static_cast<double>((1 << bits) - 1);
  // Grey level g of the window (0 .. M - 1) picks the entry at the same place of the
  // table's input range; the entry's value is spread over the output range.
  std::vector<int> map(static_cast<size_t>(M));
  for (int g = 0; g < M; ++g) {
    // Rounds to the nearest entry: with 256 levels and 1024 entries, level 128 picks entry 514 and
    // level 255 picks 1023. A table of one entry gives 0 for every level.
    const int k = std::clamp(Trunc(g * (n - 1.0) / (M - 1.0) + 0.5), 0, n - 1);
    const double value = std::min<double>(m_presentation[static_cast<size_t>(k)], entryMax);
    // With 10-bit entries and 256 levels, 512 becomes 127 and 1023 becomes 255.
    map[static_cast<size_t>(g)] = std::clamp(Trunc(value * (M - 1) / entryMax), 0, M - 1);
  }
  // Shifted bits hold (g + 1) * 2^shift - 1 for grey level g.
  const int shift = m_entrySize == 2 && m_shiftedBits && m_inDepth > 8 && m_inDepth <= 16
                        ? std::max(16 - outDepth - (m_inSigned ? 1 : 0), 0)
                        : 0;
  for (int k = 0; k < m_entries; ++k) {
    if (m_entrySize == 1) {
      uint8_t& e = m_table[static_cast<size_t>(k)];
      e = static_cast<uint8_t>(map[std::min<size_t>(e, map.size() - 1)]);
      continue;
    }
    uint16_t& e = reinterpret_cast<uint16_t*>(m_table.data())[k];
    // With shift 4, level 5 is stored as 95 and read back as (96 >> 4) - 1 = 5. A 0 written by the
    // black range reads as -1, which the clamp below turns into level 0.
    const int g = shift ? ((e + 1) >> shift) - 1 : e;
    const int v = map[static_cast<size_t>(std::clamp(g, 0, M - 1))];
    e = static_cast<uint16_t>(shift ? ((v + 1) << shift) - 1 : v);
  }
}

// Fills the table for one pair of input and output depths: channel tables for 24-bit input with 8
// or 24-bit output, otherwise one grey table. Output depths other than 8, 9 to 16 and 24 get none.
// Plain fills on both sides come first and the ramp is written over them, so the ramp decides the
// values at the window's ends.
void RPL_Windowing::BuildWindowTable(int inDepth, bool inSigned, int outDepth) {
  Free();
  m_inDepth = inDepth;
  m_inSigned = inSigned;
  m_outDepth = outDepth;
  m_outSigned = false;
  int from = Trunc(GetEffectiveFrom());
  int to = Trunc(GetEffectiveTo());
  const int M = outDepth <= 16 ? (1 << outDepth) : 256;
  // Inversion swaps the fill values on the two sides; the ramps below handle it by counting down
  // from the top.
  const int lo = m_inversion ? M - 1 : 0;
  const int hi = m_inversion ? 0 : M - 1;

  const bool signed16 = inSigned && inDepth <= 16;
  // For unsigned input only the ramp's bounds are cut, while from and to keep the slope. A window
  // of -100 to 300 with 256 levels starts at value 0 with level 63, not 0.
  auto rampStart = [&] { return signed16 ? from : std::max(from, 0); };
  auto rampEnd = [&] { return signed16 ? to : std::min(to, 65535); };
  if (signed16) {
    from = std::max(from, -32768);
    to = std::min(to, 32767);
  }
  // An empty or reversed window becomes one step wide: 500 to 500 turns into 499 to 500. The
  // divisor of the slope below is therefore at least 2.
  if (rampStart() >= rampEnd()) {
    const int end = rampEnd();
    from = end - 1;
    to = end;
  }
  const int rs = rampStart(), re = rampEnd();
  // Grey levels per input step. Taking 0.1 off M keeps the last step below M: for 300 to 1000 and
  // 256 levels it is about 0.365, so 650 gives 127 and 1000 gives 255.
  const double o = (M - 0.1) / (static_cast<double>(to) - from + 1.0);
  const bool deep = inDepth > 8 && inDepth <= 16;
  const int byteMin = inSigned ? -128 : 0, byteMax = inSigned ? 127 : 255;

  // Main-table helpers; index k is the input value, placed after the zero point.
  auto shape = [&](int entries, int size, bool zeroMid) {
    m_entries = entries;
    m_entrySize = size;
    // Signed input has value 0 in the middle: with 65536 entries, -1000 is at index 31768.
    m_zero = zeroMid ? entries / 2 : 0;
    m_table.assign(static_cast<size_t>(entries) * size, 0);
  };
  auto set = [&](int v, int value) {
    const int idx = m_zero + v;
    // Values outside the table are dropped, which the black range needs: for signed input of fewer
    // than 8 bits its loop may begin at -32768, far below the first entry.
    if (idx < 0 || idx >= m_entries) return;
    if (m_entrySize == 1)
      m_table[static_cast<size_t>(idx)] = static_cast<uint8_t>(value);
    else
      reinterpret_cast<uint16_t*>(m_table.data())[idx] = static_cast<uint16_t>(value);
  };
  auto get = [&](int idx) {
    return m_entrySize == 1 ? static_cast<int>(m_table[static_cast<size_t>(idx)])
                            : static_cast<int>(reinterpret_cast<uint16_t*>(m_table.data())[idx]);
  };
  auto fillAll = [&](int value) {
    for (int k = 0; k < m_entries; ++k) set(k - m_zero, value);
  };
  const int vMin = signed16 ? -32768 : 0, vMax = signed16 ? 32767 : 65535;
  auto blackRange = [&] {
    if (!m_blackOn) return;
    // Writes 0 whether or not the window is inverted, so it has to run after the ramp. The break
    // ends the loop at the table's last entry, however large m_blackTo is.
    for (int v = std::max(m_blackFrom, inDepth == 8 ? byteMin : vMin); v <= m_blackTo; ++v) {
      if (m_zero + v >= m_entries) break;
      set(v, 0);
    }
  };
  // Deep inputs: sigmoid, or outside fills and the ramp, then shifted bits and the
  // CT-to-radiograph curve; top is 255.99 (8-bit output) or M - 0.01.
  auto deepTable = [&](double top, bool allowShift) {
    shape(65536, outDepth <= 8 || outDepth == 24 ? 1 : 2, inSigned);
    if (m_sigmoid) {
      // The curve covers the whole input range and does not reach the extremes at the window's
      // ends. For 300 to 1000 with 8-bit output, 300 gives 30, the centre 650 gives 127 and 1000
      // gives 225.
      const int c = Trunc((static_cast<double>(from) + to) * 0.5);
      double w = static_cast<double>(to) - from + 1;
      if (w < 0.5) w = 1;
      const double s = -4.0 / w;
      for (int v = vMin; v <= vMax; ++v) {
        const int e = Trunc(top / (1.0 + std::exp(s * (v - c))));
        set(v, m_inversion ? M - 1 - e : e);
      }
    } else {
      if (signed16) {
        for (int v = -32768; v <= from && v <= 32767; ++v) set(v, lo);
        for (int v = std::max(to, -32768); v <= 32767; ++v) set(v, hi);
      } else {
        // The whole window lies below the first positive value, so every entry gets the upper
        // fill; false tells the caller to stop there.
        if (to < 1) {
          fillAll(hi);
          return false;
        }
        for (int v = 0; v <= std::max(from, 0) && v <= 65535; ++v) set(v, lo);
        for (int v = std::min(to, 65535) + 1; v <= 65535; ++v) set(v, hi);
      }
      for (int i = rs; i <= re; ++i) set(i, m_inversion ? Trunc(top - (i - from) * o) : Trunc((i - from) * o));
      if (allowShift && m_shiftedBits) {
        // Spreads the levels over 16 bits, or over 15 for signed input. With 12-bit output and
        // unsigned input the shift is 4, and levels 0 and 4095 become 15 and 65535; signed input
        // has shift 3, and 4095 becomes 32767.
        const int shift = 16 - outDepth - (inSigned ? 1 : 0);
        for (int k = 0; k < m_entries; ++k) {
          const uint16_t e = static_cast<uint16_t>(get(k));
          // With shift 0, level 65535 wraps to 0 when 1 is added and comes back to 65535 when 1 is
          // taken off.
          const uint16_t r = static_cast<uint16_t>(static_cast<uint16_t>(e + 1) * static_cast<uint16_t>(1u << std::max(shift, 0)) - 1);
          reinterpret_cast<uint16_t*>(m_table.data())[k] = r;
        }
      }
      if (m_ct2Radio) {
        // Intensity falls as the value rises, so with a positive attenuation the window's start
        // has the higher intensity. For attenuation 1 and a window of -1000 to 0, value -500 gives
        // level 159 in 8 bits, where the straight ramp gives 127.
        auto A = [&](int v) {
          return 10000.0f * std::exp(-(static_cast<float>(v) + 1000.0f) / 1000.0f * m_attenuation);
        };
        const float Hi = A(from), Lo = A(to);
        for (int v = vMin; v <= vMax; ++v) {
          const float a = A(v);
          float u;
          if (a < Lo)
            u = 0.0f;
          else if (a > Hi)
            u = 1.0f;
          else
            u = Hi > Lo ? (a - Lo) / (Hi - Lo) : 0.0f;  // a flat curve has no ramp
          set(v, Trunc((1.0 - u) * top));
        }
      }
    }
    return true;
  };

  if (outDepth == 8 || outDepth == 24) {
    if (inDepth == 24) {
      // This window and these levels would leave the colours as they are, so no channel table is
      // made.
      if (m_from == 0 && m_to == 256 && !m_inversion && m_red == 100 && m_green == 100 && m_blue == 100) return;
      // Three tables of 256 bytes in the order blue, green, red, filled beforehand with the value
      // for samples below the window.
      m_channels.assign(768, static_cast<uint8_t>(lo));
      const double weight[3] = {m_blue / 100.0, m_green / 100.0, m_red / 100.0};
      auto put = [&](int k, int i, double v) {
        // The clamp is needed because a colour level above 100 can pass 255: 240 at 120 % would be
        // 288.
        m_channels[static_cast<size_t>(k) * 256 + i] = static_cast<uint8_t>(std::clamp(Trunc(v), 0, 255));
      };
      if (from > 255) return;
      if (to < 0) {
        for (int k = 0; k < 3; ++k)
          for (int i = 0; i < 256; ++i) put(k, i, hi * weight[k] + 0.5);
        return;
      }
      if (to < 256)
        for (int k = 0; k < 3; ++k)
          for (int i = to; i < 256; ++i) put(k, i, hi * weight[k] + 0.5);
      for (int i = std::max(from, 0); i <= std::min(to, 255); ++i) {
        // The half step takes the middle of each input step. For a window of 0 to 255 the ramp
        // then gives back 0 to 255 unchanged.
        const double base = m_inversion ? 255.99 - (i - from + 0.5) * o : (i - from + 0.5) * o;
        for (int k = 0; k < 3; ++k) put(k, i, base * weight[k]);
      }
      return;
    }
    if (deep) {
      if (!deepTable(255.99, false)) return;
    } else {
      // Bytes: unsigned 0 .. 255, or signed -128 .. 127 placed after the middle entry.
      shape(256, 1, inSigned);
      // This fill already serves the samples below the window, and all of them when the window
      // starts above the byte range.
      fillAll(lo);
      if (from > byteMax) return;
      if (to < byteMin) {
        fillAll(hi);
        return;
      }
      if (to <= byteMax)
        for (int i = to; i <= byteMax; ++i) set(i, hi);
      for (int i = std::max(from, byteMin); i <= std::min(to, byteMax); ++i)
        set(i, m_inversion ? Trunc(255.99 - (i - from + 0.5) * o) : Trunc((i - from + 0.5) * o));
    }
    if (inDepth == 8 || deep) blackRange();
    return;
  }
  if (outDepth >= 9 && outDepth <= 16) {
    if (deep) {
      if (!deepTable(M - 0.01, true)) return;
    } else {
      // Signed bytes are placed after entry 128 (M is at least 512 here).
      shape(M, 2, false);
      // Has to follow shape, which sets the zero point to 0. Signed byte -128 then lands on entry
      // 0 and 127 on entry 255.
      if (inSigned && inDepth <= 8) m_zero = 128;
      // The highest value that still has an entry: 383 for signed bytes with 9-bit output, where M
      // is 512.
      const int top = m_entries - 1 - m_zero;
      fillAll(lo);
      if (from > top) return;
      if (to < -m_zero) {
        fillAll(hi);
        return;
      }
      if (to <= top)
        for (int i = to; i <= top; ++i) set(i, hi);
      for (int i = std::max(from, -m_zero); i <= std::min(to, top); ++i)
        set(i, m_inversion ? Trunc((M - 0.01) - (i - from + 0.5) * o) : Trunc((i - from + 0.5) * o));
    }
    blackRange();
  }
}
