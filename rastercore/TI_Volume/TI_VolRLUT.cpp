// Transfer functions: the base tables and windowing, vertex interpolation, composition
// of components, and the built-in presets.
#include <rastercore/TI_VolRLUT.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr int kEntries = 65536;
constexpr int kZero = 32768;

int Trunc(float v) { return static_cast<int>(v); }
int Clamp16(int v) { return std::min(32767, std::max(-32768, v)); }

struct PresetVertex {
  int position;
  uint32_t rgb;
  float opacity;
};

struct Preset {
  int number;
  std::vector<PresetVertex> vertices;
};

const std::vector<Preset>& SinglePresets() {
  static const std::vector<Preset> presets = {
      {0, {{0, 0xFF0000, 1.0f}, {1900, 0xFF0000, 1.0f}}},
      {1, {{180, 0xFFFFFF, 0.0f}, {300, 0xFFFFAA, 1.0f}, {1450, 0xFFFFFF, 1.0f}}},
      {2, {{150, 0xFF5555, 0.0f}, {190, 0xFF5555, 0.5f}, {210, 0xFF5555, 0.5f}, {280, 0xFF5555, 0.0f}}},
      {3, {{100, 0xFF5555, 0.0f}, {250, 0xFFFFFF, 1.0f}, {1100, 0xFFFFFF, 1.0f}, {1250, 0x000000, 0.0f}}},
      {4, {{0, 0xFF5555, 0.0f}, {100, 0xFF5555, 0.5f}, {300, 0xFF5555, 0.5f}, {400, 0xFF5555, 0.0f}}},
      {5, {{300, 0xFFFFFF, 0.0f}, {500, 0xFFFFAA, 1.0f}, {1000, 0xFFFFAA, 1.0f}, {1800, 0xFFFFFF, 0.0f}}},
      {6, {{100, 0xFF4444, 0.0f}, {150, 0xFF4444, 1.0f}, {220, 0xFF4444, 1.0f}, {250, 0xFF4444, 0.0f}}},
      {7, {{150, 0xFFFFFF, 0.0f}, {210, 0xFFFFAA, 1.0f}, {440, 0xFFFFAA, 1.0f}, {520, 0xFFFFFF, 0.0f}}},
      {8, {{0, 0xFFFF00, 0.0f}, {100, 0xFFFFAA, 1.0f}, {200, 0xFFFFFF, 1.0f}, {1500, 0xFFFF00, 1.0f}}},
      {9, {{0, 0xFFFF00, 0.0f}, {100, 0xFF00AA, 1.0f}, {200, 0xFFFFFF, 1.0f}, {1500, 0xFFFF00, 1.0f}}},
      {10, {{-900, 0xFFFF00, 0.0f}, {-800, 0xFFFFAA, 1.0f}, {-100, 0xFFFFFF, 1.0f}, {0, 0xFFFF00, 0.0f}}},
      {11,
       {{-200, 0xFF0000, 0.0f},
        {0, 0xFFFFAA, 0.3f},
        {180, 0xFFFFAA, 0.7f},
        {200, 0xFFFFFF, 1.0f},
        {1500, 0xFFFFFF, 1.0f}}},
      {12, {{-400, 0xFFCCAA, 0.0f}, {0, 0xFFFFCC, 1.0f}, {200, 0xFFFFFF, 1.0f}, {1500, 0xFFFF00, 1.0f}}},
      {13, {{-600, 0xFFCCAA, 0.0f}, {-200, 0xFFFFCC, 1.0f}, {0, 0xFFFFFF, 1.0f}, {1500, 0xFFFF00, 1.0f}}},
      {21, {{200, 0xFFFFFF, 0.0f}, {320, 0xFFFFAA, 1.0f}, {1470, 0xFFFFFF, 1.0f}}},
      {22, {{170, 0xFF5555, 0.0f}, {210, 0xFF5555, 0.5f}, {230, 0xFF5555, 0.5f}, {300, 0xFF5555, 0.0f}}},
      {23, {{220, 0xFFFFFF, 0.0f}, {340, 0xFFFFAA, 1.0f}, {1490, 0xFFFFFF, 1.0f}}},
      {24, {{190, 0xFF5555, 0.0f}, {230, 0xFF5555, 0.5f}, {250, 0xFF5555, 0.5f}, {320, 0xFF5555, 0.0f}}},
      {25, {{180, 0xFFFFFF, 0.0f}, {300, 0xFFFFAA, 1.0f}, {1450, 0xFFFFFF, 1.0f}}},
      {26, {{150, 0xFF5555, 0.0f}, {190, 0xFF5555, 0.5f}, {210, 0xFF5555, 0.5f}, {280, 0xFF5555, 0.0f}}},
      {30, {{-950, 0x5555FF, 0.4f}, {-800, 0x5555FF, 0.4f}}},
      {31, {{-680, 0x5555FF, 0.7f}, {-500, 0x5555FF, 0.7f}, {-400, 0x3333AA, 0.7f}}},
      {32, {{-900, 0x5555FF, 0.4f}, {-500, 0x5555FF, 0.4f}}},
      {40, {{200, 0xFF5555, 0.0f}, {250, 0xFFFFCC, 1.0f}, {1300, 0xFFFFCC, 1.0f}, {1500, 0xFFFFFF, 1.0f}}},
      {101,
       {{150, 0xFF5555, 0.0f},
        {180, 0xFF5555, 0.4f},
        {190, 0xFF6666, 0.6f},
        {210, 0xFFAA88, 0.8f},
        {280, 0xFFFFBB, 0.8f},
        {300, 0xFFFFAA, 1.0f},
        {1450, 0xFFFFFF, 1.0f}}},
  };
  return presets;
}

// Single presets laid over each other by the combined presets 1 to 9.
const std::vector<int>* CombinedPreset(int n) {
  static const std::vector<std::vector<int>> combined = {{101}, {3}, {40}, {24, 23}, {25, 26},
                                                         {32},  {31}, {13}, {12}};
  if (n < 1 || n > 9) return nullptr;
  return &combined[n - 1];
}

int Channel(uint32_t c, int shift) { return static_cast<int>((c >> shift) & 0xFF); }

}  // namespace

// ---- base ----

TI_VolRBaseLUT::TI_VolRBaseLUT()
    : TI_ID(0u),
      m_fScale(1.0f),
      m_fOffset(0.0f),
      m_rgbBlock(new uint32_t[kEntries]),
      m_alphaBlock(new uint16_t[kEntries]) {
  m_pRGB = m_rgbBlock + kZero;
  m_pAlpha = m_alphaBlock + kZero;
  ClearTables();
  for (int v = 500; v < 2000; ++v) {
    m_pRGB[v] = 0xFFFFFFFFu;
    m_pAlpha[v] = 2000;
  }
}

TI_VolRBaseLUT::TI_VolRBaseLUT(const TI_VolRBaseLUT& o)
    : TI_ID(0u),
      m_fScale(o.m_fScale),
      m_fOffset(o.m_fOffset),
      m_rgbBlock(new uint32_t[kEntries]),
      m_alphaBlock(new uint16_t[kEntries]) {
  m_pRGB = m_rgbBlock + kZero;
  m_pAlpha = m_alphaBlock + kZero;
  std::memcpy(m_rgbBlock, o.m_rgbBlock, sizeof(uint32_t) * kEntries);
  std::memcpy(m_alphaBlock, o.m_alphaBlock, sizeof(uint16_t) * kEntries);
}

TI_VolRBaseLUT& TI_VolRBaseLUT::operator=(const TI_VolRBaseLUT& o) {
  if (this == &o) return *this;
  TI_ID::operator=(o);
  m_fScale = o.m_fScale;
  m_fOffset = o.m_fOffset;
  std::memcpy(m_rgbBlock, o.m_rgbBlock, sizeof(uint32_t) * kEntries);
  std::memcpy(m_alphaBlock, o.m_alphaBlock, sizeof(uint16_t) * kEntries);
  return *this;
}

TI_VolRBaseLUT::~TI_VolRBaseLUT() {
  delete[] m_rgbBlock;
  delete[] m_alphaBlock;
}

void TI_VolRBaseLUT::ClearTables() {
  std::memset(m_rgbBlock, 0, sizeof(uint32_t) * kEntries);
  std::memset(m_alphaBlock, 0, sizeof(uint16_t) * kEntries);
}

void TI_VolRBaseLUT::GetLUT(uint32_t* rgb, uint16_t* alpha) {
  std::memcpy(rgb - kZero, m_rgbBlock, sizeof(uint32_t) * kEntries);
  std::memcpy(alpha - kZero, m_alphaBlock, sizeof(uint16_t) * kEntries);
}

void TI_VolRBaseLUT::SetPreset([[maybe_unused]] int n) {}

void TI_VolRBaseLUT::CalcLUT() {}

void TI_VolRBaseLUT::ChangeWindowing(int dx, int dy) {
  m_fOffset += static_cast<float>(dx) * 0.5f;
  const float f = std::max(0.1f, 1.0f + static_cast<float>(dy) * 0.001f);
  m_fScale = std::max(0.01f, m_fScale * f);
  Invalidate();
}

float TI_VolRBaseLUT::ApplyWindowing(float x) {
  const float m = GetMeanValue();
  return m + (x - m) * m_fScale + m_fOffset;
}

// ---- vertices ----

TI_LUTVertex::TI_LUTVertex() : TI_ID(0u), m_iPosition(0), m_fAlpha(1.0f), m_uiColor(0xFFFFFFFFu) {}

TI_LUTVertex::TI_LUTVertex(int position, unsigned int colour, float opacity)
    : TI_ID(0u), m_iPosition(position), m_fAlpha(opacity * 4096.0f), m_uiColor(colour) {
  if (m_fAlpha == 4096.0f) m_fAlpha = 4095.0f;
}

TI_LUTVertex::TI_LUTVertex(const TI_LUTVertex& o)
    : TI_ID(o), m_iPosition(o.m_iPosition), m_fAlpha(o.m_fAlpha), m_uiColor(o.m_uiColor) {}

TI_LUTVertex& TI_LUTVertex::operator=(const TI_LUTVertex& o) {
  TI_ID::operator=(o);
  m_iPosition = o.m_iPosition;
  m_fAlpha = o.m_fAlpha;
  m_uiColor = o.m_uiColor;
  return *this;
}

// ---- single transfer function ----

TI_VolRSingleLUT::TI_VolRSingleLUT() {}

TI_VolRSingleLUT::TI_VolRSingleLUT(int preset) { SetPreset(preset); }

TI_VolRSingleLUT::TI_VolRSingleLUT(const TI_VolRSingleLUT& o) : TI_VolRBaseLUT(o), m_vVertices(o.m_vVertices) {}

TI_VolRSingleLUT& TI_VolRSingleLUT::operator=(const TI_VolRSingleLUT& o) {
  TI_VolRBaseLUT::operator=(o);
  m_vVertices = o.m_vVertices;
  return *this;
}

TI_VolRSingleLUT::~TI_VolRSingleLUT() {}

void TI_VolRSingleLUT::SetPreset(int n) {
  m_vVertices.clear();
  for (const Preset& p : SinglePresets())
    if (p.number == n)
      for (const PresetVertex& v : p.vertices) m_vVertices.emplace_back(v.position, v.rgb << 8, v.opacity);
}

TI_VolRBaseLUT* TI_VolRSingleLUT::Clone() { return new TI_VolRSingleLUT(*this); }

float TI_VolRSingleLUT::GetMeanValue() {
  if (m_vVertices.empty()) return 0.0f;
  return static_cast<float>(m_vVertices.front().m_iPosition + m_vVertices.back().m_iPosition) * 0.5f;
}

void TI_VolRSingleLUT::CalcLUT() {
  ClearTables();
  if (m_vVertices.size() < 2) return;
  const float m = GetMeanValue();
  auto w = [&](int p) { return (static_cast<float>(p) - m) * m_fScale + m_fOffset + m; };
  const TI_LUTVertex& F = m_vVertices.front();
  const TI_LUTVertex& L = m_vVertices.back();
  const int fEnd = std::min(Trunc(w(F.m_iPosition)), 32768);
  for (int v = -32768; v < fEnd; ++v) {
    m_pRGB[v] = F.m_uiColor & 0xFFFFFF00u;
    m_pAlpha[v] = static_cast<uint16_t>(Trunc(F.m_fAlpha + 0.5f));
  }
  for (int v = std::max(Trunc(w(L.m_iPosition)), -32768); v <= 32767; ++v) {
    m_pRGB[v] = L.m_uiColor & 0xFFFFFF00u;
    m_pAlpha[v] = static_cast<uint16_t>(Trunc(L.m_fAlpha + 0.5f));
  }
  for (size_t i = 0; i + 1 < m_vVertices.size(); ++i) {
    const TI_LUTVertex& P = m_vVertices[i];
    const TI_LUTVertex& Q = m_vVertices[i + 1];
    const float wp = w(P.m_iPosition), wq = w(Q.m_iPosition);
    const int s = Clamp16(Trunc(wp)), e = Clamp16(Trunc(wq));
    float k = 1.0f / (wq - wp);
    // Two vertices at one position: the first one's values, not a division by zero.
    if (!std::isfinite(k)) k = 0.0f;
    for (int x = s; x <= e; ++x) {
      const float t = static_cast<float>(x - s) * k;
      int c[3];
      for (int ch = 0; ch < 3; ++ch) {
        const int shift = 24 - 8 * ch;
        const float pc = static_cast<float>(Channel(P.m_uiColor, shift));
        const float qc = static_cast<float>(Channel(Q.m_uiColor, shift));
        c[ch] = std::min(255, std::max(0, Trunc(pc + 0.5f + t * (qc - pc))));
      }
      m_pRGB[x] = static_cast<uint32_t>(c[0]) << 24 | static_cast<uint32_t>(c[1]) << 16 |
                  static_cast<uint32_t>(c[2]) << 8;
      m_pAlpha[x] = static_cast<uint16_t>(Trunc(P.m_fAlpha + 0.5f + t * (Q.m_fAlpha - P.m_fAlpha)));
    }
  }
}

// ---- composite ----

TI_VolRLUT::TI_VolRLUT() {}

TI_VolRLUT::TI_VolRLUT(const TI_VolRLUT& o) : TI_VolRBaseLUT(o), m_vLUTs(o.m_vLUTs), m_owned(o.m_owned) {}

TI_VolRLUT& TI_VolRLUT::operator=(const TI_VolRLUT& o) {
  TI_VolRBaseLUT::operator=(o);
  m_vLUTs = o.m_vLUTs;
  m_owned = o.m_owned;
  return *this;
}

TI_VolRLUT::~TI_VolRLUT() {}

void TI_VolRLUT::AddOwned(TI_VolRBaseLUT* lut) {
  m_owned.emplace_back(lut);
  m_vLUTs.push_back(lut);
}

unsigned int TI_VolRLUT::GetID() {
  unsigned int sum = 0;
  for (TI_VolRBaseLUT* c : m_vLUTs) sum += c->GetID();
  return sum;
}

void TI_VolRLUT::SetPreset(int n) {
  m_vLUTs.clear();
  m_owned.clear();
  const std::vector<int>* parts = CombinedPreset(n);
  if (!parts) return;
  for (int p : *parts) AddOwned(new TI_VolRSingleLUT(p));
  CalcLUT();
}

TI_VolRBaseLUT* TI_VolRLUT::Clone() {
  TI_VolRLUT* c = new TI_VolRLUT;
  for (TI_VolRBaseLUT* comp : m_vLUTs) c->AddOwned(comp->Clone());
  return c;
}

float TI_VolRLUT::GetMeanValue() {
  if (m_vLUTs.empty()) return 0.0f;
  float s = 0.0f;
  for (TI_VolRBaseLUT* c : m_vLUTs) s += c->GetMeanValue();
  return s / static_cast<float>(m_vLUTs.size());
}

void TI_VolRLUT::CalcLUT() {
  ClearTables();
  if (m_vLUTs.empty()) return;
  m_vLUTs[0]->CalcLUT();
  m_vLUTs[0]->GetLUT(m_pRGB, m_pAlpha);
  for (size_t i = 1; i < m_vLUTs.size(); ++i) {
    TI_VolRBaseLUT* c = m_vLUTs[i];
    c->CalcLUT();
    const uint32_t* crgb = c->GetRGBLUT();
    const uint16_t* calpha = c->GetAlphaLUT();
    for (int v = -32768; v <= 32767; ++v) {
      const float t = static_cast<float>(calpha[v]) / 4095.0f;
      const float a = static_cast<float>(m_pAlpha[v]) / 4095.0f;
      uint32_t out = 0;
      for (int ch = 0; ch < 3; ++ch) {
        const int shift = 24 - 8 * ch;
        const float own = static_cast<float>(Channel(m_pRGB[v], shift));
        const float comp = static_cast<float>(Channel(crgb[v], shift));
        out |= static_cast<uint32_t>(std::min(255, Trunc(own + (comp - own) * t + 0.5f))) << shift;
      }
      m_pRGB[v] = out;
      m_pAlpha[v] = static_cast<uint16_t>(Trunc((a + t - a * t) * 4095.0f + 0.5f));
    }
  }
}
