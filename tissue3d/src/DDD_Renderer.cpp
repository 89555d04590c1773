// The 3D views' rendering engine over the volume core's shear-warp projectors.
#include <tissue3d/DDD_Renderer.h>

#include <rastercore/TI_MIP.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_ShearZoom.h>
#include <rastercore/TI_VolData.h>
#include <rastercore/TI_VolR.h>
#include <rastercore/TI_VolRLUT.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {

struct HUVertex {
  int hu;
  unsigned rgb;
  float opacity;  // per millimetre
};

// Tissue ranges a radiologist expects of the three presets, in Hounsfield units; the
// reference window (centre, width) is the window at which the preset stands unmoved.
struct PresetDef {
  int number;
  int centre, width;
  std::vector<HUVertex> vertices;
};

const std::vector<PresetDef>& Presets() {
  static const std::vector<PresetDef> presets = {
      {DDD_PRESET_BONE, 400, 1000, {{150, 0xB08050, 0.0f}, {300, 0xF0E0C8, 0.6f}, {700, 0xFFF8F0, 1.0f}, {3000, 0xFFFFFF, 1.0f}}},
      {DDD_PRESET_VESSELS,
       300,
       600,
       {{100, 0x801010, 0.0f}, {180, 0xD03030, 0.4f}, {350, 0xFF9070, 0.9f}, {700, 0xFFF0E0, 1.0f}, {3000, 0xFFFFFF, 1.0f}}},
      {DDD_PRESET_SOFT_TISSUE,
       40,
       400,
       {{-300, 0x603020, 0.0f}, {-80, 0xC07050, 0.004f}, {60, 0xE0A080, 0.02f}, {200, 0xFFE0D0, 0.5f}, {3000, 0xFFFFFF, 1.0f}}},
  };
  return presets;
}

const PresetDef* FindPreset(int n) {
  for (const PresetDef& p : Presets())
    if (p.number == n) return &p;
  return nullptr;
}

// The volume reduced by two on every axis (maximum or mean of each 2 x 2 x 2 block), on
// the same physical box.
TI_VolData* ReduceBy(TI_VolData* v, bool maximum, int f) {
  TI_Box* box = v->GetBox();
  const int nx = box->GetX() / f, ny = box->GetY() / f, nz = box->GetZ() / f;
  if (nx < 2 || ny < 2 || nz < 2) return nullptr;
  TI_PhysBox pb(static_cast<float>(f * nx), static_cast<float>(f * ny), static_cast<float>(f * nz));
  pb.Transform(box->GetIntToPhysTrans());
  TI_Box lb(pb, nx, ny, nz);
  auto* low = new TI_VolData(&lb);
  low->Allocate();
  if (maximum) {
    for (int k = 0; k < nz; ++k) std::fill(low->GetSlices()[k], low->GetSlices()[k] + static_cast<size_t>(nx) * ny, INT16_MIN);
    if (f == 3) low->CalcLowResMax3(v);
    else low->CalcLowResMax2(v);
  } else {
    if (f == 3) low->CalcLowResAvg3(v);
    else low->CalcLowResAvg2(v);
  }
  low->SetRescaleSlope(v->GetRescaleSlope());
  low->SetRescaleIntercept(v->GetRescaleIntercept());
  low->SetMinPixelValue(v->GetMinPixelValue());
  low->SetMaxPixelValue(v->GetMaxPixelValue());
  low->SetThickness(v->GetThickness() * static_cast<float>(f));
  return low;
}

// By 2, 3 or 4 (twice by two).
TI_VolData* Reduce(TI_VolData* v, bool maximum, int f) {
  if (f != 4) return ReduceBy(v, maximum, f == 3 ? 3 : 2);
  std::unique_ptr<TI_VolData> half(ReduceBy(v, maximum, 2));
  return half ? ReduceBy(half.get(), maximum, 2) : nullptr;
}

// The maximum projection, and the average projection from the core's ray sums: the sum of
// (HU + 1000) over the ray's samples divided by the samples of the full depth, shown as
// that many Hounsfield units (air 0, water 1000), warped as the maximum is.
class AverageProjector : public TI_MIP {
 public:
  void UnShear() override {
    if (m_eProjectionType != TI_PROJ_SUM) {
      TI_MIP::UnShear();
      return;
    }
    if (!m_pOutRaster || !m_pOutRaster->data || !m_ShearRaster[0].data || !m_pVolData || m_bDummyProjection) return;
    const int W = GetShearRasterWidthInPixels(), H = m_ShearRaster[0].height;
    const float depth = static_cast<float>(std::max(1, m_ShearBox.GetZ()));
    const int air = static_cast<int>(std::lround(m_pVolData->HUToRaw(0.0f)));
    std::vector<short> mean(static_cast<size_t>(W) * H, static_cast<short>(air));
    const auto* sums = static_cast<const uint32_t*>(m_ShearRaster[0].data);
    // The last row's tail belongs to the phase folding's margin.
    const size_t n = static_cast<size_t>(std::max(0, (W * H - 8) / 8 * 8));
    for (size_t i = 0; i < n; ++i) {
      const float v = m_pVolData->HUToRaw(static_cast<float>(sums[i]) / depth);
      mean[i] = static_cast<short>(std::clamp(static_cast<int>(std::lround(v)), -32768, 32767));
    }
    int src[2] = {W, H};
    int dst[2] = {m_pOutRaster->width, m_pOutRaster->height};
    TI_LinShearZoom(mean.data(), static_cast<short*>(m_pOutRaster->data), src, dst, m_matShearToScreen.Inv(), air);
  }
};

// The projectors of one quality: kept between pictures (their intermediate rasters and
// clipping bounds are reused while the view turns).
struct Projectors {
  TI_Raster projection;  // the projections' stored values before the grey windowing
  TI_Mat physToScreen;   // of the last picture
  AverageProjector mip;
  TI_VolR volr;
  TI_VolData* mipVolume = nullptr;
  TI_VolData* volrVolume = nullptr;
  Projectors() {
    mip.UseMinimumVolDataValueAsBackground();
    projection.bitsPerPixel = 16;
    projection.isSigned = true;
  }
  ~Projectors() {
    // The volume renderer deletes a volume it was given; ours belong to the caller.
    volr.m_pVolData = nullptr;
  }
};

}  // namespace

struct DDD_Renderer::Impl {
  Projectors quality[2];  // 0 quick, 1 full
  std::unique_ptr<TI_VolData> reducedMax, reducedAvg;
  TI_VolData* reducedOf = nullptr;
  int reducedBy = 0;
  TI_VolRSingleLUT lut;  // the preset in stored values, unmoved
  // What each quality's renderer was last given: preset, window.
  int lutKey[2][3] = {{-1, 0, 0}, {-1, 0, 0}};
};

TI_Mat DDD_View::AnteriorAxes() {
  const float x[3] = {1.0f, 0.0f, 0.0f};   // patient left to the right
  const float y[3] = {0.0f, 0.0f, -1.0f};  // feet downwards: head up
  const float z[3] = {0.0f, 1.0f, 0.0f};   // looking from anterior towards posterior
  return TI_Mat(x, y, z, nullptr);
}

DDD_Renderer::DDD_Renderer()
    : m_impl(new Impl), m_volume(nullptr), m_projection(DDD_PROJ_MIP), m_preset(DDD_PRESET_BONE), m_reduction(2), m_lighting(true) {
  // The full pass runs in the background: the next mouse move stops it between bands of
  // rows, not at its end (a full rendering took as long as two quick ones and more).
  m_impl->quality[1].mip.m_bInterruptible = true;
  m_impl->quality[1].volr.m_bInterruptible = true;
}

DDD_Renderer::~DDD_Renderer() = default;

std::unique_ptr<DDD_Renderer> DDD_Renderer::CloneSettings() const {
  auto copy = std::make_unique<DDD_Renderer>();
  copy->SetVolume(m_volume);
  copy->m_mask = m_mask;
  copy->m_projection = m_projection;
  copy->m_preset = m_preset;
  copy->m_reduction = m_reduction;
  copy->m_lighting = m_lighting;
  return copy;
}

void DDD_Renderer::DisableInterrupts() {
  for (Projectors& P : m_impl->quality) {
    P.mip.m_bInterruptible = false;
    P.mip.GetMT()->Disable();
    P.volr.m_bInterruptible = false;
    P.volr.GetMT()->Disable();
  }
}

void DDD_Renderer::SetVolume(TI_VolData* volume) {
  if (volume == m_volume) return;
  m_volume = volume;
  m_impl->reducedMax.reset();
  m_impl->reducedAvg.reset();
  m_impl->reducedOf = nullptr;
  for (int q = 0; q < 2; ++q) m_impl->lutKey[q][0] = -1;  // the stored values may differ
}

TI_Mat DDD_Renderer::GetPhysToScreen(bool quick) const { return m_impl->quality[quick ? 0 : 1].physToScreen; }

void DDD_Renderer::SetQuickReduction(int factor) { m_reduction = std::clamp(factor, 2, 4); }

void DDD_Renderer::SetMask(std::shared_ptr<TI_RealBitVol> mask) { m_mask = std::move(mask); }

void DDD_Renderer::SetPreset(int preset) {
  if (FindPreset(preset)) m_preset = preset;
}

bool DDD_Renderer::GetPresetWindow(int preset, int& centre, int& width) {
  const PresetDef* p = FindPreset(preset);
  if (!p) return false;
  centre = p->centre;
  width = p->width;
  return true;
}

TI_VolData* DDD_Renderer::Reduced(bool maximum) {
  if (m_impl->reducedOf != m_volume || m_impl->reducedBy != m_reduction) {
    m_impl->reducedMax.reset();
    m_impl->reducedAvg.reset();
    m_impl->reducedOf = m_volume;
    m_impl->reducedBy = m_reduction;
  }
  std::unique_ptr<TI_VolData>& slot = maximum ? m_impl->reducedMax : m_impl->reducedAvg;
  if (!slot) slot.reset(Reduce(m_volume, maximum, m_reduction));
  return slot.get();
}

void DDD_Renderer::WindowToGrey(const DDD_View& view, const TI_Raster& projection, TI_Raster* out) {
  const float slope = m_volume->GetRescaleSlope() != 0.0f ? m_volume->GetRescaleSlope() : 1.0f;
  const float intercept = m_volume->GetRescaleIntercept();
  const float width = static_cast<float>(std::max(1, view.width));
  const float low = static_cast<float>(view.centre) - width / 2.0f;
  // One grey level per stored value of the 16-bit range.
  static thread_local std::vector<uint8_t> table;
  table.resize(65536);
  for (int v = 0; v < 65536; ++v) {
    const float hu = static_cast<float>(v - 32768) * slope + intercept;
    int g = static_cast<int>((hu - low) * 255.0f / width + 0.5f);
    g = std::clamp(g, 0, 255);
    table[static_cast<size_t>(v)] = static_cast<uint8_t>(view.inverted ? 255 - g : g);
  }
  const int w = out->width, h = out->height;
  const int srcLine = projection.GetLineBytes() / 2, dstLine = out->GetLineBytes();
  const auto* src = static_cast<const int16_t*>(projection.data);
  auto* dst = static_cast<uint8_t*>(out->data);
  // The projection's rows run from the top; the picture's from the bottom, as the volume
  // rendering writes them and the display shows them.
  for (int y = 0; y < h; ++y) {
    const int16_t* s = src + static_cast<ptrdiff_t>(y) * srcLine;
    uint8_t* d = dst + static_cast<ptrdiff_t>(h - 1 - y) * dstLine;
    for (int x = 0; x < w; ++x) {
      const uint8_t g = table[static_cast<size_t>(s[x] + 32768)];
      d[3 * x] = d[3 * x + 1] = d[3 * x + 2] = g;
    }
  }
}

float DDD_Renderer::PixelSize(TI_VolData* volume, float zoom, int w, int h) {
  if (!volume || w <= 0 || h <= 0) return 0.0f;
  // As the projectors scale: the raster's shorter side per bounding-sphere radius.
  return volume->GetBox()->GetBoundingSphereRadius() / (kBaseZoom * std::max(0.01f, zoom) * static_cast<float>(std::min(w, h)));
}

bool DDD_Renderer::Render(const DDD_View& view, bool quick, TI_Raster* out) {
  if (!m_volume || !out || !out->data || out->width <= 0 || out->height <= 0 || out->bitsPerPixel != 24) return false;
  Projectors& P = m_impl->quality[quick ? 0 : 1];
  if (!quick && P.mip.GetMT()->InterruptRequest(0)) return false;
  TI_VolData* volume = m_volume;
  // A mask is laid out on the whole volume: the reduced volume cannot take it.
  if (quick && !m_mask)
    if (TI_VolData* r = Reduced(m_projection == DDD_PROJ_MIP)) volume = r;
  float zoom = kBaseZoom * std::max(0.01f, view.zoom);
  TI_Mat rotation = view.axes.OrthoInv();  // patient to screen: the screen axes as columns
  // The point shown at the raster's centre: the volume's centre, moved against the pan.
  const TI_3Vec ax(view.axes.m0, view.axes.m1, view.axes.m2), ay(view.axes.m4, view.axes.m5, view.axes.m6);
  const TI_3Vec centre = m_volume->GetBox()->GetCenter() - ax * view.panX - ay * view.panY;
  const float shift[3] = {-centre.x, -centre.y, -centre.z};
  TI_ShearWarp* projector;
  if (m_projection == DDD_PROJ_VOLR) {
    TI_VolR& vr = P.volr;
    if (P.volrVolume != volume) {
      vr.SetVolData(volume);
      P.volrVolume = volume;
    }
    const PresetDef* preset = FindPreset(m_preset);
    int* key = m_impl->lutKey[quick ? 0 : 1];
    if (preset && (key[0] != m_preset || key[1] != view.centre || key[2] != view.width)) {
      // The preset's Hounsfield vertices on the stored values, moved by the window.
      const float slope = m_volume->GetRescaleSlope() != 0.0f ? m_volume->GetRescaleSlope() : 1.0f;
      TI_VolRSingleLUT lut;
      for (const HUVertex& v : preset->vertices)
        lut.AddVertex(TI_LUTVertex(static_cast<int>(std::lround(m_volume->HUToRaw(static_cast<float>(v.hu)))), v.rgb << 8,
                                   v.opacity));
      lut.m_fOffset = static_cast<float>(view.centre - preset->centre) / slope;
      lut.m_fScale = static_cast<float>(std::max(1, view.width)) / static_cast<float>(preset->width);
      lut.CalcLUT();
      vr.SetLUT(lut.Clone());
      key[0] = m_preset;
      key[1] = view.centre;
      key[2] = view.width;
    }
    vr.m_spMask = volume == m_volume ? m_mask : nullptr;
    vr.m_bLighting = m_lighting;
    vr.m_pOutRaster = out;
    projector = &vr;
  } else {
    TI_Raster& projection = P.projection;
    if (projection.width != out->width || projection.height != out->height || !projection.data) {
      projection.Free();
      projection.width = out->width;
      projection.height = out->height;
      projection.lineBytes = 0;
      projection.Allocate();
    }
    AverageProjector& mip = P.mip;
    if (P.mipVolume != volume) {
      mip.SetVolData(volume);
      P.mipVolume = volume;
    }
    mip.SetProjectionType(m_projection == DDD_PROJ_SUM ? TI_PROJ_SUM : TI_PROJ_MAX);
    mip.m_spMask = volume == m_volume ? m_mask : nullptr;
    mip.m_pOutRaster = &projection;
    projector = &mip;
  }
  for (int i = 0; i < 3; ++i) projector->m_vShift[i] = shift[i];
  projector->m_pZoom = &zoom;
  projector->CalcTransFromRot(rotation);
  projector->ProjectShear();
  projector->UnShear();
  projector->m_pZoom = nullptr;
  P.physToScreen = projector->m_matPhysToScreen;
  if (!quick && projector->GetMT()->InterruptRequest(0)) return false;
  if (m_projection != DDD_PROJ_VOLR) WindowToGrey(view, P.projection, out);
  return true;
}
