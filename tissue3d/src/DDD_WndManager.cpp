#include <tissue3d/DDD_WndManager.h>

#include <tissue3d/DDD_Applier.h>
#include <tissue3d/DDD_GrpManager.h>
#include <tissue3d/DDD_Tissue.h>
#include <tissue3d/DDD_Window.h>

#include <viewgrid/Dsp_Command.h>
#include <viewgrid/Dsp_MouseMode.h>
#include <viewgrid/Dsp_RootManager.h>

#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_VolData.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

constexpr float kWheelZoomStep = 1.1f;  // per wheel notch (120)

// The default windows of the views, Hounsfield units.
void DefaultWindow(DDD_Projection projection, int preset, int& centre, int& width) {
  if (projection == DDD_PROJ_VOLR && DDD_Renderer::GetPresetWindow(preset, centre, width)) return;
  if (projection == DDD_PROJ_SUM) {
    // The average projection gives the mean attenuation above air along the ray (air 0,
    // water 1000 in HU units): air black, a body's rays in the upper half.
    centre = 600;
    width = 1200;
  } else {
    centre = 300;  // contrast, calcium and bone apart
    width = 1000;
  }
}

// Which pixels of a w x h raster lie inside the polygon (even-odd rule, pixel centres).
std::vector<uint8_t> FillPolygon(const std::vector<CPoint>& polygon, int w, int h) {
  std::vector<uint8_t> inside(static_cast<size_t>(w) * h, 0);
  const size_t n = polygon.size();
  std::vector<float> cross;
  for (int y = 0; y < h; ++y) {
    const float yc = static_cast<float>(y) + 0.5f;
    cross.clear();
    for (size_t i = 0; i < n; ++i) {
      const CPoint& a = polygon[i];
      const CPoint& b = polygon[(i + 1) % n];
      const float ay = static_cast<float>(a.y), by = static_cast<float>(b.y);
      if ((ay <= yc) == (by <= yc)) continue;
      cross.push_back(static_cast<float>(a.x) + (yc - ay) / (by - ay) * static_cast<float>(b.x - a.x));
    }
    std::sort(cross.begin(), cross.end());
    for (size_t i = 0; i + 1 < cross.size(); i += 2) {
      const int x0 = std::max(0, static_cast<int>(std::ceil(cross[i] - 0.5f)));
      const int x1 = std::min(w - 1, static_cast<int>(std::floor(cross[i + 1] - 0.5f)));
      for (int x = x0; x <= x1; ++x) inside[static_cast<size_t>(y) * w + x] = 1;
    }
  }
  return inside;
}

bool IsVoiMode(int mode) { return mode >= DDD_MOUSE_VOI_RECT_KEEP && mode <= DDD_MOUSE_VOI_FREEHAND_REMOVE; }

}  // namespace

DDD_WndManager::DDD_WndManager(const std::string& type)
    : Vol_WndManager(nullptr), m_type(type), m_params(std::make_shared<DDD_Params>()) {
  m_params->SetProjection(type == "VolR" ? DDD_PROJ_VOLR : (type == "Sum" ? DDD_PROJ_SUM : DDD_PROJ_MIP));
  m_params->SetProtocol(std::make_shared<DDD_Protocol>());
  m_applier = std::make_shared<DDD_Applier>(this);
  // The left button turns the view until another tool is chosen.
  m_params->SetMouseMode(DDD_MOUSE_ROTATION);
  // The 3D windows are the active one of their layout before the panels beside them.
  SetInitiallyActivePriority(type == "VolR" || type == "MIP" ? 2 : 1);
  int centre, width;
  DefaultWindow(m_params->GetProjection(), m_params->GetProtocol()->GetPreset(), centre, width);
  m_params->SetWindowing(centre, width, false);
}

DDD_WndManager::~DDD_WndManager() = default;

bool DDD_WndManager::IsKindOf(const char* name) const {
  return std::strcmp(name, "DDD_WndManager") == 0 || Vol_WndManager::IsKindOf(name);
}
const char* DDD_WndManager::GClassName() const { return "DDD_WndManager"; }

void DDD_WndManager::Initialize() {
  static UINT id = 0xD300;
  Dsp_Window* window = IsVolR() ? static_cast<Dsp_Window*>(new DDD_VolRWindow(this)) : new DDD_MIPWindow(this);
  SetCWnd(window);
  RECT r{m_rect.x, m_rect.y, m_rect.x + m_rect.width, m_rect.y + m_rect.height};
  CWnd* parent = GetRootManager() ? GetRootManager()->GetCWnd() : nullptr;
  window->MyCreate(nullptr, GetName().c_str(), WS_CHILD | WS_VISIBLE, r, parent, ++id);
}

DDD_GrpManager* DDD_WndManager::GetDDDGroup() {
  return DDD_GrpManager::OutermostAbove(this);
}

TI_VolData* DDD_WndManager::GetShownVolume() {
  DDD_GrpManager* group = GetDDDGroup();
  return group ? group->GetShownVolume() : GetVolData(0);
}

GE_Manager* DDD_WndManager::GetGEM() {
  Dsp_Window* window = GetWindow();
  return window && window->GetGEM() ? window->GetGEM().get() : nullptr;
}

bool DDD_WndManager::InterpretCommand(Dsp_Command* command, bool onPath) {
  // The windowing of the projections (grey levels) and that of the volume rendering
  // (where its transfer function stands) mean different things: neither follows the other.
  if (command && command->GetFamily() == Dsp_FamilyFramework && command->GetType() == Dsp_CmdWindowing) {
    auto* sender = dynamic_cast<DDD_Params*>(static_cast<Dsp_Params*>(command->GetPointer()));
    if (sender && (sender->GetProjection() == DDD_PROJ_VOLR) != IsVolR()) return true;
  }
  return Vol_WndManager::InterpretCommand(command, onPath);
}

bool DDD_WndManager::MyMouseButton(int button, bool down, CPoint point) {
  const bool result = Vol_WndManager::MyMouseButton(button, down, point);
  if (button != kLeft || !IsVoiMode(m_params->GetMouseMode())) return result;
  if (down) {
    m_voiPath.assign(1, point);
    m_voiPointer = point;
    return result;
  }
  if (m_voiPath.empty()) return result;
  std::vector<CPoint> polygon = m_voiPath;
  const int mode = m_params->GetMouseMode();
  if (mode == DDD_MOUSE_VOI_RECT_KEEP || mode == DDD_MOUSE_VOI_RECT_REMOVE) {
    const CPoint a = m_voiPath.front(), b = point;
    polygon = {a, CPoint(b.x, a.y), b, CPoint(a.x, b.y)};
  } else {
    polygon.push_back(point);
  }
  m_voiPath.clear();
  if (Dsp_Window* window = GetWindow()) window->InvalidateRect(nullptr, FALSE);  // the outline goes
  CutVolumeOfInterest(polygon, mode == DDD_MOUSE_VOI_RECT_KEEP || mode == DDD_MOUSE_VOI_FREEHAND_KEEP);
  return true;
}

bool DDD_WndManager::MyMouseMove(const Dsp_MouseMode& mode, CPoint point) {
  Dsp_Window* window = GetWindow();
  std::string name = const_cast<Dsp_MouseMode&>(mode).GetMode();
  if (name == "pan" && window) {
    if (PanTo(point)) return true;
  }
  if (name == "user" && window) {
    const int mouseMode = m_params->GetMouseMode();
    if (mouseMode == DDD_MOUSE_NEUTRAL || mouseMode == DDD_MOUSE_ROTATION) {
      // The turn is measured from the press, on the axes the view had then.
      auto* start = dynamic_cast<DDD_Params*>(GetDragStartParams());
      const CPoint down = window->GetButtonDownPoint();
      const TI_Mat from = start ? start->GetViewAxes() : m_params->GetViewAxes();
      m_params->SetViewAxes(from);
      m_params->Rotate(static_cast<float>(point.x - down.x), static_cast<float>(point.y - down.y));
      return true;
    }
    if (mouseMode == DDD_MOUSE_PAN) return PanTo(point);
    if (IsVoiMode(mouseMode)) {
      if (m_voiPath.empty()) return false;
      if (mouseMode == DDD_MOUSE_VOI_FREEHAND_KEEP || mouseMode == DDD_MOUSE_VOI_FREEHAND_REMOVE) m_voiPath.push_back(point);
      m_voiPointer = point;
      // The outline is drawn over the picture as it grows (the picture itself stays).
      window->InvalidateRect(nullptr, FALSE);
      return false;
    }
  }
  return Vol_WndManager::MyMouseMove(mode, point);
}

std::vector<CPoint> DDD_WndManager::GetVoiOutline() const {
  const int mode = m_params->GetMouseMode();
  if (m_voiPath.empty() || !IsVoiMode(mode)) return {};
  if (mode == DDD_MOUSE_VOI_RECT_KEEP || mode == DDD_MOUSE_VOI_RECT_REMOVE) {
    const CPoint a = m_voiPath.front(), b = m_voiPointer;
    return {a, CPoint(b.x, a.y), b, CPoint(a.x, b.y), a};
  }
  return m_voiPath;
}

bool DDD_WndManager::PanTo(CPoint point) {
  // The picture follows the pointer: the pan from the press plus the drag, in millimetres
  // of the picture's scale (the projectors' one, not the 2D views' millimetres per pixel).
  Dsp_Window* window = GetWindow();
  auto* start = dynamic_cast<DDD_Params*>(GetDragStartParams());
  if (!window || !start) return false;
  const CPoint down = window->GetButtonDownPoint();
  const TI_Raster* raster = window->GetRaster();
  const float mm = DDD_Renderer::PixelSize(GetShownVolume(), m_params->GetZoom(), raster->width, raster->height);
  if (mm <= 0.0f) return false;
  m_params->SetPan(start->GetPanX() + static_cast<float>(point.x - down.x) * mm,
                   start->GetPanY() + static_cast<float>(point.y - down.y) * mm);
  m_params->Invalidate();
  return true;
}

bool DDD_WndManager::MyMouseWheel(unsigned flags, short delta, CPoint point) {
  (void)flags;
  (void)point;
  if (delta == 0) return false;
  const float zoom = m_params->GetZoom() * std::pow(kWheelZoomStep, static_cast<float>(delta) / 120.0f);
  m_params->SetZoom(std::clamp(zoom, 0.5f, 30.0f));
  m_params->Invalidate();
  if (Dsp_RootManager* root = GetRootManager()) root->Draw();
  return true;
}

void DDD_WndManager::ResetAll() {
  ResetZoomPan();
  ResetWindowing();
}

void DDD_WndManager::ResetWindowing() {
  int centre, width;
  const auto protocol = m_params->GetProtocol();
  DefaultWindow(m_params->GetProjection(), protocol ? protocol->GetPreset() : DDD_PRESET_BONE, centre, width);
  m_params->SetWindowing(centre, width, false);
}

void DDD_WndManager::FitToWindow() { ResetZoomPan(); }

void DDD_WndManager::GUIResetDir(int direction) {
  // Rows: screen x, screen y (down), viewing direction.
  static const float kAxes[6][3][3] = {
      {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},     // axial from below: patient left on the right, anterior up
      {{-1, 0, 0}, {0, 1, 0}, {0, 0, -1}},   // axial from above
      {{0, 1, 0}, {0, 0, -1}, {-1, 0, 0}},   // from the patient's left: anterior on the left
      {{0, -1, 0}, {0, 0, -1}, {1, 0, 0}},   // from the patient's right: anterior on the right
      {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}},    // from the front
      {{-1, 0, 0}, {0, 0, -1}, {0, -1, 0}},  // from the back
  };
  if (direction < 0 || direction > 5) return;
  m_params->SetViewAxes(TI_Mat(kAxes[direction][0], kAxes[direction][1], kAxes[direction][2], nullptr));
}

bool DDD_WndManager::CutVolumeOfInterest(const std::vector<CPoint>& polygon, bool keep) {
  auto* window = dynamic_cast<DDD_Window*>(GetWindow());
  TI_VolData* volume = GetShownVolume();
  const auto protocol = m_params->GetProtocol();
  const auto tissue = protocol ? protocol->GetCurrentTissue() : nullptr;
  if (!window || !volume || !tissue || polygon.size() < 3) return false;
  window->GetBackground().StopBackgroundWait(701);
  const TI_Raster* raster = window->GetRaster();
  const int w = raster->width, h = raster->height;
  if (w <= 0 || h <= 0) return false;
  // Window pixels to picture pixels: the picture starts inside the frame.
  std::vector<CPoint> outline;
  for (const CPoint& p : polygon) outline.emplace_back(p.x - window->GetBorderWidth(), p.y - window->GetBorderWidth());
  const std::vector<uint8_t> inside = FillPolygon(outline, w, h);
  const TI_Mat toScreen = window->GetPhys2Screen();
  TI_Box* box = volume->GetBox();
  const TI_Mat voxelToScreen = box->GetIntToPhysTrans() * toScreen;
  const TI_3Vec o = TI_3Vec(0.5f, 0.5f, 0.5f) * voxelToScreen;
  TI_3Vec ex(1.0f, 0.0f, 0.0f), ey(0.0f, 1.0f, 0.0f), ez(0.0f, 0.0f, 1.0f);
  ex.LinearTransform(voxelToScreen);
  ey.LinearTransform(voxelToScreen);
  ez.LinearTransform(voxelToScreen);
  TI_RealBitVol mask(box);
  const int nx = box->GetX(), ny = box->GetY(), nz = box->GetZ();
  for (int k = 0; k < nz; ++k)
    for (int j = 0; j < ny; ++j) {
      const float x0 = o.x + ey.x * static_cast<float>(j) + ez.x * static_cast<float>(k);
      const float y0 = o.y + ey.y * static_cast<float>(j) + ez.y * static_cast<float>(k);
      for (int i = 0; i < nx; ++i) {
        const int x = static_cast<int>(std::floor(x0 + ex.x * static_cast<float>(i)));
        const int y = static_cast<int>(std::floor(y0 + ex.y * static_cast<float>(i)));
        if (x >= 0 && y >= 0 && x < w && y < h && inside[static_cast<size_t>(y) * w + x]) mask.SetBitOn(i, j, k);
      }
    }
  if (keep)
    tissue->Leave(mask);
  else
    tissue->Remove(mask);
  return true;
}
