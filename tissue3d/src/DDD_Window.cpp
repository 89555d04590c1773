#include <tissue3d/DDD_Window.h>

#include <tissue3d/DDD_Applier.h>
#include <tissue3d/DDD_MenuFactory.h>
#include <tissue3d/DDD_Params.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_WndManager.h>

#include <shapekit/GE_Manager.h>
#include <shapekit/GE_Properties.h>
#include <mfcui/WindowDC.h>
#include <stagechain/RPL_GE.h>
#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Stage.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_VolData.h>

#include <algorithm>
#include <atomic>
#include <cmath>

namespace {
constexpr GE_Mode kNoTool = static_cast<GE_Mode>(56);
constexpr int kSiteWindow = 700;  // our check points of the background computation
}  // namespace

// The first stage of both pipelines: the picture of the window's renderer for the view
// handed over by the window (on the user-interface thread, before each drawing). Its
// 24-bit rows run from the bottom up, as the display's pictures do.
class DDD_RenderStage : public RPL_Stage {
 public:
  DDD_RenderStage(DDD_Renderer* renderer, bool quick) : m_renderer(renderer), m_quick(quick), m_count(0) {
    m_type = RPL_TYPE_SOURCE;
  }
  // A clone (a snapshot's pipeline) renders with a renderer of its own: the window's
  // projectors belong to the window's passes, and the clone's pictures leave the
  // geometry of the window's last picture as it was.
  DDD_RenderStage(const DDD_RenderStage& other)
      : RPL_Stage(other),
        m_own(other.m_renderer->CloneSettings()),
        m_renderer(m_own.get()),
        m_quick(other.m_quick),
        m_view(other.m_view),
        m_count(0) {}

  bool IsKindOf(const char* name) const override {
    return std::string(name) == "DDD_RenderStage" || RPL_Stage::IsKindOf(name);
  }
  const char* GClassName() const override { return "DDD_RenderStage"; }
  RPL_Stage* Clone() override { return new DDD_RenderStage(*this); }
  // Its pictures are 24-bit colour (a snapshot of the window is a colour one).
  bool IsOutputRGB() override { return true; }
  // A clone's renderer draws its pictures whole whatever interrupt is pending; the
  // window's own stages keep listening.
  void DisableInterrupts() override {
    if (m_own) m_own->DisableInterrupts();
  }

  void CalcOutRasterProps(int, TI_Raster* r) override {
    if (TI_Raster* p = GetPipelineOutRaster()) {
      *r = *p;
      r->data = nullptr;
    }
    r->bitsPerPixel = 24;
    r->interleaved = true;
    r->lineBytes = 0;
    r->RoundWidth();
  }

  void Work(int i) override {
    TI_Raster* out = GetOutRaster(i);
    if (!out || !out->data || out->width <= 0 || out->height <= 0) return;
    if (!m_renderer->GetVolume()) {
      std::memset(out->data, 0, static_cast<size_t>(out->GetLineBytes()) * out->height);
      return;
    }
    if (m_renderer->Render(m_view, m_quick, out)) ++m_count;
  }

  // The elements live in patient millimetres: their image-to-screen matrix is the
  // geometry of this stage's last picture.
  bool GetParam(RPL_ParamType kind, void* p) override {
    if (kind != RPL_PARAM_I2S_MATRIX || !p) return RPL_Stage::GetParam(kind, p);
    *static_cast<TI_Mat*>(p) = m_renderer->GetPhysToScreen(m_quick);
    return true;
  }

  // The volume shown, for the stages after this one (the element stage hands it to the
  // elements).
  TI_VolData* GetVolData(int) override { return m_renderer->GetVolume(); }

  void SetView(const DDD_View& view) { m_view = view; }
  int GetCount() const { return m_count.load(); }

 private:
  std::unique_ptr<DDD_Renderer> m_own;  // a clone's
  DDD_Renderer* m_renderer;             // the window's, or the clone's own
  bool m_quick;
  DDD_View m_view;
  std::atomic<int> m_count;
};

IMPLEMENT_DYNAMIC(DDD_Window, Vol_Window)
IMPLEMENT_DYNAMIC(DDD_MIPWindow, DDD_Window)
IMPLEMENT_DYNAMIC(DDD_VolRWindow, DDD_Window)

DDD_Window::DDD_Window(DDD_WndManager* manager)
    : Vol_Window(manager),
      m_renderer(new DDD_Renderer),
      m_clippedKey{},
      m_clippedFrom(nullptr),
      m_renderStages{nullptr, nullptr},
      m_lastKey{},
      m_lastVolume(nullptr),
      m_lastMask(nullptr),
      m_lastPreset(-1),
      m_fullShown(false) {}

DDD_Window::~DDD_Window() {
  // The stages render with this window's renderer: the pass ends and the pipelines go
  // before the renderer does.
  m_background.StopBackgroundWait(kSiteWindow);
  for (auto*& pipeline : m_pipelines) {
    delete pipeline;
    pipeline = nullptr;
  }
  for (int i = 0; i < 2; ++i) {
    m_renderStages[i] = nullptr;
    m_geStages[i] = nullptr;
    m_bltStages[i] = nullptr;
  }
}

int DDD_Window::GetRenderCount(int index) const {
  return (index == 0 || index == 1) && m_renderStages[index] ? m_renderStages[index]->GetCount() : 0;
}

void DDD_Window::CreatePipeline(int index) {
  if (index != 0 && index != 1) return;
  m_background.StopBackgroundWait(kSiteWindow);
  RPL_Pipeline* pipeline = ResetPipeline(index);

  auto* render = new DDD_RenderStage(m_renderer.get(), index == 0);
  m_renderStages[index] = render;
  if (index == 1) {
    render->SetHeavy(true);  // prepared by the background pass
    pipeline->SetQuality(1);  // interruptible
  }
  auto* ge = new RPL_GE(render);
  if (!m_gem) {
    m_gem = std::make_shared<GE_Manager>();
    m_gem->SetWindowActive(m_active);
    m_gem->SetMode(kNoTool);
    if (m_manager) m_manager->InitializeGEM(m_gem.get(), m_manager);
  }
  FinishPipeline(index, ge);
  m_lastKey = {};
  m_lastPreset = -1;
}

void DDD_Window::UpdateStages() {
  auto* manager = dynamic_cast<DDD_WndManager*>(m_manager);
  if (!manager) return;
  std::shared_ptr<DDD_Params> params = manager->GetDDDParams();
  if (!params) return;
  TI_VolData* volume = manager->GetShownVolume();
  std::shared_ptr<DDD_Protocol> protocol = params->GetProtocol();
  std::shared_ptr<DDD_Tissue> tissue = protocol ? protocol->GetCurrentTissue() : nullptr;
  std::shared_ptr<TI_RealBitVol> mask = tissue ? tissue->GetMask() : nullptr;
  if ((params->GetClippingSphere() || params->GetClippingPlane()) && volume) mask = ClippedMask(volume, mask, *params);
  const int preset = protocol ? protocol->GetPreset() : DDD_PRESET_BONE;
  const auto key = params->GetRenderKey();
  if (key == m_lastKey && volume == m_lastVolume && mask.get() == m_lastMask && preset == m_lastPreset) return;
  // A pass still reading the stages ends first; the request is then taken back, since
  // this runs inside the drawing whose full pass is about to start.
  m_background.StopBackgroundWait(kSiteWindow);
  m_background.SetInterruptRequest(false);
  m_lastKey = key;
  m_lastVolume = volume;
  m_lastMask = mask.get();
  m_lastPreset = preset;
  m_renderer->SetVolume(volume);
  m_renderer->SetMask(mask);
  m_renderer->SetProjection(params->GetProjection());
  m_renderer->SetPreset(preset);
  m_renderer->SetQuickReduction(params->GetQuickReduction());
  m_renderer->SetLighting(params->GetLighting());
  const DDD_View view = params->GetView();
  for (DDD_RenderStage* stage : m_renderStages)
    if (stage) {
      stage->SetView(view);
      stage->Invalidate();
    }
}

namespace {

// The voxels whose centres lie on the far side of the plane (or on it): the plane's
// signed distance is linear along every voxel line, so each line keeps one run.
void SetHalfSpace(TI_RealBitVol& mask, TI_Box* box, const TI_3Vec& point, const TI_3Vec& normal) {
  const TI_Mat toPhys = box->GetIntToPhysTrans();
  TI_3Vec ex(1.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f), ez(0.0f, 0.0f, 1.0f);
  ex.LinearTransform(toPhys);
  ey.LinearTransform(toPhys);
  ez.LinearTransform(toPhys);
  const TI_3Vec origin = TI_3Vec(0.5f, 0.5f, 0.5f) * toPhys;
  const float a = ex * normal, b = ey * normal, c = ez * normal;
  const float d0 = (origin - point) * normal;
  const int nx = box->GetX(), ny = box->GetY(), nz = box->GetZ();
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j) {
      // d(i) = d0 + b j + c k + a i >= 0
      const float d = d0 + b * static_cast<float>(j) + c * static_cast<float>(k);
      int from = 0, to = nx - 1;
      if (a > 1e-6f) {
        from = std::max(0, static_cast<int>(std::ceil(-d / a)));
      } else if (a < -1e-6f) {
        to = std::min(nx - 1, static_cast<int>(std::floor(-d / a)));
      } else if (d < 0.0f) {
        continue;
      }
      for (int i = from; i <= to; ++i) mask.SetBitOn(i, j, k);
    }
}

}  // namespace

std::shared_ptr<TI_RealBitVol> DDD_Window::ClippedMask(TI_VolData* volume, const std::shared_ptr<TI_RealBitVol>& tissue,
                                                       const DDD_Params& params) {
  TI_3Vec centre = volume->GetBox()->GetCenter();
  // The reference point of the volume views, when it lies in the volume.
  if (TI_IDVec* ref = params.GetRefPoint()) {
    TI_3Vec p = ref->Vec();
    if (volume->GetBox()->IsInBox(&p)) centre = p;
  }
  const bool sphereOn = params.GetClippingSphere(), planeOn = params.GetClippingPlane();
  const TI_3Vec& pp = params.GetClippingPlanePoint();
  const TI_3Vec& pn = params.GetClippingPlaneNormal();
  const std::array<float, 13> key{sphereOn ? centre.x : 0.0f,
                                  sphereOn ? centre.y : 0.0f,
                                  sphereOn ? centre.z : 0.0f,
                                  sphereOn ? params.GetClippingRadius() : 0.0f,
                                  static_cast<float>(reinterpret_cast<uintptr_t>(volume) & 0xFFFFFF),
                                  sphereOn ? 1.0f : 0.0f,
                                  planeOn ? 1.0f : 0.0f,
                                  planeOn ? pp.x : 0.0f,
                                  planeOn ? pp.y : 0.0f,
                                  planeOn ? pp.z : 0.0f,
                                  planeOn ? pn.x : 0.0f,
                                  planeOn ? pn.y : 0.0f,
                                  planeOn ? pn.z : 0.0f};
  if (m_clipped && key == m_clippedKey && m_clippedFrom == tissue.get()) return m_clipped;
  auto clipped = std::make_shared<TI_RealBitVol>(volume->GetBox());
  if (sphereOn) {
    float c[3] = {centre.x, centre.y, centre.z};
    clipped->RealSphere(c, params.GetClippingRadius());
  }
  if (planeOn) {
    TI_RealBitVol half(volume->GetBox());
    SetHalfSpace(half, volume->GetBox(), pp, pn);
    if (sphereOn)
      *clipped &= half;
    else
      *clipped = half;
  }
  if (tissue) *clipped &= *tissue;
  m_clipped = clipped;
  m_clippedKey = key;
  m_clippedFrom = tissue.get();
  return m_clipped;
}

void DDD_Window::DrawVoiOutline() {
  auto* manager = dynamic_cast<DDD_WndManager*>(m_manager);
  if (!manager || !m_hWnd) return;
  const std::vector<CPoint> outline = manager->GetVoiOutline();
  if (outline.size() < 2) return;
  CClientDC dc(this);
  // The colour of the interactive elements (the one the other drawing tools use).
  const GE_Color colour = GE_Properties().GetColor(GE_COLOR_INTERACTIVE);
  CPen pen(PS_SOLID, 1, RGB(colour.GetR(), colour.GetG(), colour.GetB()));
  CPen* old = dc.SelectObject(&pen);
  dc.Polyline(outline.data(), static_cast<int>(outline.size()));
  dc.SelectObject(old);
}

LRESULT DDD_Window::WindowProc(UINT message, WPARAM wParam, LPARAM lParam) {
  const LRESULT result = Vol_Window::WindowProc(message, wParam, lParam);
  // The volume-of-interest outline of a drag in progress, over the picture just painted.
  if (message == WM_PAINT) DrawVoiOutline();
  // No pass runs while these are handled: the pipeline may be read.
  if ((message == DSP_WM_FINISH_FULL || message == DSP_WM_PAINT_NOW) && GetPipeline(1) &&
      GetPipeline(1)->IsUpToDateUpToStage(nullptr, false))
    m_fullShown = true;
  return result;
}

bool DDD_Window::Draw(int pass) {
  if (pass == 0) UpdateStages();
  return Vol_Window::Draw(pass);
}

BOOL DDD_Window::OnCmdMsg(UINT id, int code, void* extra, AFX_CMDHANDLERINFO* handlerInfo) {
  static const char* const kPresets[] = {DDD_Applier::kPresetBone, DDD_Applier::kPresetVessels,
                                         DDD_Applier::kPresetSoftTissue};
  const UINT first = DDD_MenuFactory::kFirstPresetCommand;
  if (code == CN_COMMAND && !handlerInfo && id >= first && id < first + 3 && m_manager && m_manager->GetApplier()) {
    m_manager->GetApplier()->ApplyFunctionality(kPresets[id - first]);
    return TRUE;
  }
  return Vol_Window::OnCmdMsg(id, code, extra, handlerInfo);
}

bool DDD_Window::MyMouseWheel(UINT flags, short delta, CPoint point) {
  if (Vol_Window::MyMouseWheel(flags, delta, point)) return true;  // a button is held
  return m_manager && m_manager->MyMouseWheel(flags, delta, point);
}

TI_Mat DDD_Window::GetPhys2Screen() {
  return m_renderer->GetPhysToScreen(GetRenderCount(1) == 0);
}

TI_VolData* DDD_Window::GetVolData() { return m_renderer->GetVolume(); }
