#include <stagechain/RPL_LUT.h>
#include <stagechain/RPL_Pipeline.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include <omp.h>

namespace {

inline uint8_t* Row(const TI_Raster* r, int y) {
  return static_cast<uint8_t*>(r->data) + static_cast<size_t>(r->GetLineBytes()) * static_cast<size_t>(y);
}

inline int BytesPerPixel(const TI_Raster* r) { return (r->bitsPerPixel + 7) / 8; }

inline bool IsPlanar24(const TI_Raster* r) { return r->bitsPerPixel == 24 && !r->interleaved; }

inline uint8_t* PlaneRow(const TI_Raster* r, int plane, int y) {
  auto* p = static_cast<uint8_t*>(static_cast<void**>(r->data)[plane]);
  const int line = r->lineBytes ? r->lineBytes : r->width;
  return p + static_cast<size_t>(line) * static_cast<size_t>(y);
}

// Input sample c of a row: bytes or 16-bit samples, after the raster's sign.
template <class In>
inline int Sample(const uint8_t* row, int c) {
  return static_cast<int>(reinterpret_cast<const In*>(row)[c]);
}

// Looks up rows r0 .. r1 - 1, columns x .. x + w - 1 of the input into the output
// (OutBytes copies of each entry per pixel), rows reversed when flip is set.
template <class In, class Entry, int OutBytes>
void LookupRows(const TI_Raster* in, TI_Raster* out, const Entry* table, int n, int zero, int x, int w, int r0,
                int r1, bool flip) {
  const int H = std::min(in->height, out->height);
  for (int r = r0; r < r1; ++r) {
    const uint8_t* s = Row(in, r) + static_cast<size_t>(x) * sizeof(In);
    auto* d = reinterpret_cast<Entry*>(Row(out, flip ? H - 1 - r : r)) + static_cast<size_t>(x) * OutBytes;
    for (int c = 0; c < w; ++c) {
      int idx = zero + Sample<In>(s, c);
      idx = idx < 0 ? 0 : (idx >= n ? n - 1 : idx);
      const Entry v = table[idx];
      if constexpr (OutBytes == 1) {
        d[c] = v;
      } else {
        d[3 * c] = v;
        d[3 * c + 1] = v;
        d[3 * c + 2] = v;
      }
    }
  }
}

// Below this many samples a lookup stays on the calling thread: a display cell takes a
// fraction of a millisecond, and a team of threads that the machine schedules late would
// hold the painting thread at the region's end for far longer.
constexpr long long kParallelSamples = 1LL << 20;

// The same over eight bands of rows, run concurrently for large areas (the bands never
// share a row).
template <class In, class Entry, int OutBytes>
void LookupBands(const TI_Raster* in, TI_Raster* out, const Entry* table, int n, int zero, int x, int y, int w,
                 int h, bool flip) {
#pragma omp parallel for schedule(static, 1) if (static_cast<long long>(w) * h >= kParallelSamples)
  for (int k = 0; k < 8; ++k) {
    const int a = y + h * k / 8, b = y + h * (k + 1) / 8;
    LookupRows<In, Entry, OutBytes>(in, out, table, n, zero, x, w, a, b, flip);
  }
}

// The same when the output shares the input's pixels (RPL_LUT::WritesInPlace holds): the
// rows from the last one up and each row from its end, so that every sample is read
// before a pixel is written over it (a pixel starts at or after its own sample, and the
// samples it covers come after it); then the rows are turned over when inverted and the
// line padding, which held samples, is cleared as a bitmap's is. One thread: bands run
// at once would write over samples another band has not read yet.
template <class In, class Entry, int OutBytes>
void LookupInPlace(const TI_Raster* in, TI_Raster* out, const Entry* table, int n, int zero, int x, int y, int w,
                   int h, bool flip) {
  for (int r = y + h - 1; r >= y; --r) {
    const uint8_t* s = Row(in, r) + static_cast<size_t>(x) * sizeof(In);
    uint8_t* d = Row(out, r) + static_cast<size_t>(x) * OutBytes * sizeof(Entry);
    for (int c = w - 1; c >= 0; --c) {
      In sample;
      std::memcpy(&sample, s + static_cast<size_t>(c) * sizeof(In), sizeof(In));
      int idx = zero + static_cast<int>(sample);
      idx = idx < 0 ? 0 : (idx >= n ? n - 1 : idx);
      const Entry v = table[idx];
      for (int k = 0; k < OutBytes; ++k)
        std::memcpy(d + (static_cast<size_t>(c) * OutBytes + k) * sizeof(Entry), &v, sizeof(Entry));
    }
  }
  const int H = out->height, L = out->GetLineBytes();
  const size_t used = static_cast<size_t>(out->width) * OutBytes * sizeof(Entry);
  if (flip) {
    std::vector<uint8_t> line(static_cast<size_t>(L));
    for (int r = 0; r < H / 2; ++r) {
      uint8_t* a = Row(out, r);
      uint8_t* b = Row(out, H - 1 - r);
      std::memcpy(line.data(), a, static_cast<size_t>(L));
      std::memcpy(a, b, static_cast<size_t>(L));
      std::memcpy(b, line.data(), static_cast<size_t>(L));
    }
  }
  if (static_cast<size_t>(L) > used)
    for (int r = 0; r < H; ++r) std::memset(Row(out, r) + used, 0, static_cast<size_t>(L) - used);
}

// Dispatches on the input's sample type.
template <class Entry, int OutBytes>
void Lookup(const TI_Raster* in, TI_Raster* out, const Entry* table, int n, int zero, int x, int y, int w, int h,
            bool flip) {
  if (in->data == out->data) {
    // Written over the input's own pixels (the zoom wrote into this stage's).
    if (in->bitsPerPixel == 8 && in->isSigned)
      LookupInPlace<int8_t, Entry, OutBytes>(in, out, table, n, zero, x, y, w, h, flip);
    else if (in->bitsPerPixel == 8)
      LookupInPlace<uint8_t, Entry, OutBytes>(in, out, table, n, zero, x, y, w, h, flip);
    else if (in->isSigned)
      LookupInPlace<int16_t, Entry, OutBytes>(in, out, table, n, zero, x, y, w, h, flip);
    else
      LookupInPlace<uint16_t, Entry, OutBytes>(in, out, table, n, zero, x, y, w, h, flip);
    return;
  }
  // A signed raster keeps its sign at every width: its bytes are signed samples too.
  if (in->bitsPerPixel == 8 && in->isSigned)
    LookupRows<int8_t, Entry, OutBytes>(in, out, table, n, zero, x, w, y, y + h, flip);
  else if (in->bitsPerPixel == 8)
    LookupRows<uint8_t, Entry, OutBytes>(in, out, table, n, zero, x, w, y, y + h, flip);
  else if (in->isSigned)
    LookupBands<int16_t, Entry, OutBytes>(in, out, table, n, zero, x, y, w, h, flip);
  else
    LookupBands<uint16_t, Entry, OutBytes>(in, out, table, n, zero, x, y, w, h, flip);
}

}  // namespace

RPL_LUT::RPL_LUT(RPL_Stage* input)
    : RPL_Stage(input),
      m_entries(0),
      m_entrySize(0),
      m_zero(0),
      m_tableReady(false),
      m_yInversion(false),
      m_inDepth(0),
      m_inSigned(false),
      m_outDepth(0),
      m_outSigned(false),
      m_outTypeSet(false),
      m_sourceTable(nullptr) {
  m_type = RPL_TYPE_LUT;
}

RPL_LUT::~RPL_LUT() { Free(); }

bool RPL_LUT::IsKindOf(const char* name) const { return SameClassName(name, "RPL_LUT") || RPL_Stage::IsKindOf(name); }
const char* RPL_LUT::GClassName() const { return "RPL_LUT"; }

void RPL_LUT::Free() {
  m_table.clear();
  m_table.shrink_to_fit();
  m_channels.clear();
  m_entries = 0;
  m_entrySize = 0;
  m_zero = 0;
}

void RPL_LUT::Allocate() {
  Free();
  // Inputs up to 8 bits take the 8-bit shape, 9 to 16 bits the 16-bit shape.
  const int inBits = m_inDepth <= 8 ? 8 : (m_inDepth <= 16 ? 16 : 24);
  if (m_outDepth == 8 || m_outDepth == 24) {
    if (inBits == 24) {
      m_channels.assign(768, 0);
      return;
    }
    m_entrySize = 1;
  } else if (m_outDepth >= 9 && m_outDepth <= 16) {
    if (inBits == 24) return;
    m_entrySize = 2;
  } else {
    return;
  }
  m_entries = 1 << inBits;
  m_zero = m_inSigned ? m_entries / 2 : 0;
  m_table.assign(static_cast<size_t>(m_entries) * static_cast<size_t>(m_entrySize), 0);
}

void RPL_LUT::FillOutside8(uint8_t first, uint8_t last, int from, int to) {
  for (int k = 0; k < from; ++k) m_table[static_cast<size_t>(k)] = first;
  for (int k = to; k < m_entries; ++k) m_table[static_cast<size_t>(k)] = last;
}

void RPL_LUT::FillOutside16(uint16_t first, uint16_t last, int from, int to) {
  auto* t = reinterpret_cast<uint16_t*>(m_table.data());
  for (int k = 0; k < from; ++k) t[k] = first;
  for (int k = to; k < m_entries; ++k) t[k] = last;
}

void RPL_LUT::FillOutside(const void* table, int first, int count) {
  if (count <= 0 || m_table.empty()) return;
  const int from = std::clamp(m_zero + first, 0, m_entries);
  const int to = std::clamp(m_zero + first + count, 0, m_entries);
  if (m_entrySize == 1) {
    const auto* t = static_cast<const uint8_t*>(table);
    FillOutside8(t[0], t[count - 1], from, to);
  } else {
    const auto* t = static_cast<const uint16_t*>(table);
    FillOutside16(t[0], t[count - 1], from, to);
  }
}

bool RPL_LUT::SetLUT(void* table, int first, int count, int inDepth, bool inSigned, int outDepth, bool outSigned) {
  const bool same = table == m_sourceTable;
  if (!same) {
    Invalidate();
    m_sourceTable = table;
  }
  if (!table) {
    const bool had = !m_table.empty() || !m_channels.empty();
    SetInvisible(true);
    Free();
    return had;
  }
  SetInvisible(false);
  if (same) return false;
  // Signed entries of a byte are widened to signed 16-bit samples: every later stage (the
  // zoom's interpolation, the windowing) then reads them with their sign.
  const bool widen = outSigned && outDepth <= 8;
  const int sourceSize = outDepth >= 9 && outDepth <= 16 ? 2 : 1;  // 8 and 24 bits: bytes
  m_inDepth = inDepth;
  m_inSigned = inSigned;
  SetOutputType(widen ? 16 : outDepth, outSigned);
  Allocate();
  if (m_table.empty() || count <= 0) return true;
  const auto* src = static_cast<const uint8_t*>(table);
  auto entry = [&](int k, uint8_t* to) {
    const uint8_t* from = src + static_cast<size_t>(k) * sourceSize;
    if (widen) {
      const auto v = static_cast<int16_t>(static_cast<int8_t>(*from));
      std::memcpy(to, &v, 2);
    } else {
      std::memcpy(to, from, static_cast<size_t>(m_entrySize));
    }
  };
  // The first and last entries hold for inputs below and above the table.
  if (widen) {
    const int from = std::clamp(m_zero + first, 0, m_entries);
    const int to = std::clamp(m_zero + first + count, 0, m_entries);
    for (int k = 0; k < from; ++k) entry(0, &m_table[static_cast<size_t>(k) * m_entrySize]);
    for (int k = to; k < m_entries; ++k) entry(count - 1, &m_table[static_cast<size_t>(k) * m_entrySize]);
  } else {
    FillOutside(table, first, count);
  }
  for (int k = 0; k < count; ++k) {
    const int idx = m_zero + first + k;
    if (idx < 0 || idx >= m_entries) continue;
    entry(k, &m_table[static_cast<size_t>(idx) * m_entrySize]);
  }
  return true;
}

void RPL_LUT::SetOutputType(int depth, bool isSigned) {
  m_outDepth = depth;
  m_outSigned = isSigned;
  m_outTypeSet = true;
}

int RPL_LUT::TableEntry(int v) const {
  if (m_table.empty()) return v;
  const int idx = std::clamp(m_zero + v, 0, m_entries - 1);
  if (m_entrySize == 1) {
    const uint8_t e = m_table[static_cast<size_t>(idx)];
    return (m_outSigned && m_outDepth <= 8) ? static_cast<int>(static_cast<int8_t>(e)) : static_cast<int>(e);
  }
  uint16_t e;
  std::memcpy(&e, &m_table[static_cast<size_t>(idx) * 2], 2);
  return m_outSigned ? static_cast<int>(static_cast<int16_t>(e)) : static_cast<int>(e);
}

bool RPL_LUT::IsInvisible() { return m_invisible || m_table.empty(); }

int RPL_LUT::OutputDepth(int inDepth) const {
  if (m_outTypeSet) return m_outDepth;
  const TI_Raster* pipe = GetPipelineOutRaster();
  return inDepth >= 2 && pipe ? pipe->bitsPerPixel : inDepth;
}

bool RPL_LUT::WritesInPlace(const TI_Raster& in, const TI_Raster& out) {
  const int inBytes = in.bitsPerPixel == 8 ? 1 : (in.bitsPerPixel > 8 && in.bitsPerPixel <= 16 ? 2 : 0);
  int outBytes = 0;
  if (out.bitsPerPixel == 8)
    outBytes = 1;
  else if (out.bitsPerPixel > 8 && out.bitsPerPixel <= 16)
    outBytes = 2;
  else if (out.bitsPerPixel == 24 && out.interleaved)
    outBytes = 3;
  return inBytes > 0 && outBytes >= inBytes && in.width == out.width && in.height == out.height && in.width > 0 &&
         in.height > 0 && out.GetLineBytes() >= in.GetLineBytes();
}

bool RPL_LUT::InapplicableForRaster(int i) {
  const TI_Raster* r = InputRaster(i);
  return r && r->bitsPerPixel < 8;
}

void RPL_LUT::CalcOutRasterProps(int i, TI_Raster* r) {
  if (const TI_Raster* in = InputRaster(i)) TakeDescription(*r, *in);
  if (m_placeHolder) return;
  const TI_Raster* pipe = GetPipelineOutRaster();
  const int before = r->bitsPerPixel;
  const bool wasInterleaved = r->interleaved;
  if (m_outTypeSet) {
    r->bitsPerPixel = m_outDepth;
    r->isSigned = m_outSigned;
  } else if (r->bitsPerPixel >= 2 && pipe) {
    r->bitsPerPixel = pipe->bitsPerPixel;
  }
  if (pipe) r->interleaved = pipe->interleaved;
  // Lines of another depth or layout get their own length, so that readers that copy
  // whole rasters never run past the rows.
  if (r->bitsPerPixel != before || (r->bitsPerPixel == 24 && r->interleaved != wasInterleaved)) {
    if (r->bitsPerPixel == 24 && !r->interleaved)
      r->lineBytes = 0;
    else
      r->RoundWidth();
  }
}

bool RPL_LUT::GetParam(RPL_ParamType kind, void* p) {
  bool answered = RPL_Stage::GetParam(kind, p);
  if (kind == RPL_PARAM_LUT_VALUE && p && !IsInvisible() && !m_table.empty() && GetNOutRasters() > 0) {
    int* v = static_cast<int*>(p);
    *v = TableEntry(*v);
    answered = true;
  }
  return answered;
}

RPL_Stage* RPL_LUT::Clone() {
  auto* s = new RPL_LUT(*this);
  s->m_tableReady = true;
  return s;
}

void RPL_LUT::DisplayRect(int W, int H, int* x, int* y, int* w, int* h) {
  int r[4] = {0, 0, W, H};
  if (!GetParam(RPL_PARAM_DISPLAY_RECT, r)) {
    r[0] = 0;
    r[1] = 0;
    r[2] = W;
    r[3] = H;
  }
  // The rectangle never reaches past the raster.
  const int x0 = std::clamp(r[0], 0, W), y0 = std::clamp(r[1], 0, H);
  const int x1 = std::clamp(r[0] + std::max(r[2], 0), 0, W), y1 = std::clamp(r[1] + std::max(r[3], 0), 0, H);
  *x = x0;
  *y = y0;
  *w = x1 - x0;
  *h = y1 - y0;
}

void RPL_LUT::FillBackground(TI_Raster* out, int x, int y, int w, int h, bool flip) {
  const int W = out->width, H = out->height;
  const int bg = static_cast<int>(out->bgValue & 0xFF);
  const bool planar = IsPlanar24(out);
  const int B = planar ? 1 : BytesPerPixel(out);
  // A 16-bit sample is the background's 16-bit value (the white of 12 bits is 4095, the
  // black of signed 16 bits -32768), not its low byte repeated.
  const auto fill = [&](uint8_t* d, int pixels) {
    if (B == 2) {
      const auto value = static_cast<uint16_t>(out->bgValue & 0xFFFF);
      for (int k = 0; k < pixels; ++k) std::memcpy(d + 2 * static_cast<size_t>(k), &value, 2);
    } else {
      std::memset(d, bg, static_cast<size_t>(pixels) * B);
    }
  };
  for (int oy = 0; oy < H; ++oy) {
    const int r = flip ? H - 1 - oy : oy;
    for (int plane = 0; plane < (planar ? 3 : 1); ++plane) {
      uint8_t* d = planar ? PlaneRow(out, plane, oy) : Row(out, oy);
      if (r < y || r >= y + h) {
        fill(d, W);
      } else {
        fill(d, x);
        fill(d + static_cast<size_t>(x + w) * B, W - x - w);
      }
    }
  }
}

void RPL_LUT::Work(int i) {
  TI_Raster* in = InputRaster(i);
  TI_Raster* out = GetOutRaster(i);
  if (!in || !out || !in->data || !out->data) return;
  // The input stage wrote into this stage's pixels (RPL_ZoomPan::SetSharedOutput): a work
  // since then wrote the output over its samples, which are made again first.
  RPL_Stage* sharing = in->data == out->data ? GetInputStage(0) : nullptr;
  if (sharing && !WritesInPlace(*in, *out)) return;  // never shared so
  if (sharing) sharing->RemakeOverwrittenOutput();
  if (m_placeHolder) {
    if (!sharing) out->CopyData(*in, false);
    return;
  }
  PrepareLUT();
  if (m_yInversion && m_pipeline) m_pipeline->InvertY();
  const int d = out->bitsPerPixel;
  if (d == 8)
    WorkOut8(i);
  else if (d >= 9 && d <= 16)
    WorkOut16(i);
  else if (d == 24)
    WorkOut24(i);
  if (sharing) sharing->MarkOutputOverwritten();
}

void RPL_LUT::WorkOut8(int i) {
  TI_Raster* in = InputRaster(i);
  TI_Raster* out = GetOutRaster(i);
  const int W = std::min(in->width, out->width), H = std::min(in->height, out->height);
  int x, y, w, h;
  DisplayRect(W, H, &x, &y, &w, &h);
  const bool flip = m_yInversion;
  if (in->bitsPerPixel == 24) {
    for (int r = y; r < y + h; ++r) {
      uint8_t* d = Row(out, flip ? H - 1 - r : r);
      for (int c = x; c < x + w; ++c) {
        int R, G, Bl;
        if (IsPlanar24(in)) {
          R = PlaneRow(in, 0, r)[c];
          G = PlaneRow(in, 1, r)[c];
          Bl = PlaneRow(in, 2, r)[c];
        } else {
          const uint8_t* s = Row(in, r) + 3 * c;
          Bl = s[0];
          G = s[1];
          R = s[2];
        }
        d[c] = static_cast<uint8_t>(0.5 + 0.2989 * R + 0.5871 * G + 0.114 * Bl);
      }
    }
  } else if ((in->bitsPerPixel == 8 || (in->bitsPerPixel > 8 && in->bitsPerPixel <= 16)) && m_entrySize == 1) {
    Lookup<uint8_t, 1>(in, out, m_table.data(), m_entries, m_zero, x, y, w, h, flip);
  }
  FillBackground(out, x, y, w, h, flip);
}

void RPL_LUT::WorkOut16(int i) {
  TI_Raster* in = InputRaster(i);
  TI_Raster* out = GetOutRaster(i);
  if (in->bitsPerPixel == 24) return;
  const int W = std::min(in->width, out->width), H = std::min(in->height, out->height);
  int x, y, w, h;
  DisplayRect(W, H, &x, &y, &w, &h);
  if (m_entrySize == 2 && in->bitsPerPixel >= 8 && in->bitsPerPixel <= 16)
    Lookup<uint16_t, 1>(in, out, reinterpret_cast<const uint16_t*>(m_table.data()), m_entries, m_zero, x, y, w, h,
                        m_yInversion);
  FillBackground(out, x, y, w, h, m_yInversion);
}

void RPL_LUT::WorkOut24(int i) {
  TI_Raster* in = InputRaster(i);
  TI_Raster* out = GetOutRaster(i);
  const int W = std::min(in->width, out->width), H = std::min(in->height, out->height);
  int x, y, w, h;
  DisplayRect(W, H, &x, &y, &w, &h);
  if (in->bitsPerPixel == 24) {
    if (m_pipeline && !m_pipeline->GetOutputDC() && m_yInversion) m_pipeline->InvertY();
    out->CopyData(*in, m_yInversion);
    if (!m_placeHolder && !m_channels.empty() && out->interleaved) {
      for (int r = 0; r < out->height; ++r) {
        uint8_t* d = Row(out, r);
        for (int c = 0; c < out->width; ++c)
          for (int k = 0; k < 3; ++k) d[3 * c + k] = m_channels[static_cast<size_t>(k) * 256 + d[3 * c + k]];
      }
    }
    if (out->interleaved) FillBackground(out, x, y, w, h, m_yInversion);
    return;
  }
  if (m_entrySize != 1 || in->bitsPerPixel < 8 || in->bitsPerPixel > 16) {
    FillBackground(out, x, y, w, h, m_yInversion);
    return;
  }
  if (IsPlanar24(out)) {
    // Three equal planes: each is an 8-bit lookup of its own.
    for (int plane = 0; plane < 3; ++plane) {
      TI_Raster p = out->GetPlane(plane);
      p.lineBytes = out->lineBytes ? out->lineBytes : out->width;
      Lookup<uint8_t, 1>(in, &p, m_table.data(), m_entries, m_zero, x, y, w, h, m_yInversion);
    }
  } else {
    Lookup<uint8_t, 3>(in, out, m_table.data(), m_entries, m_zero, x, y, w, h, m_yInversion);
  }
  FillBackground(out, x, y, w, h, m_yInversion);
}
