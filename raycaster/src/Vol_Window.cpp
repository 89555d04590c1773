/*
 * Links one volume view to its window manager. Windowing is held as centre and width in Hounsfield
 * units by the parameters, but as raw bounds by the pipeline stages, so the conversion through the
 * volume's rescale happens here. Key and double-click input stops background work, computes a
 * value and hands it to the manager before redrawing. A finished volume-of-interest shape becomes
 * a mask, sent with its mode through the command queue.
 */
#include <raycaster/Vol_Window.h>

#include <raycaster/Vol_DataStruct.h>
#include <raycaster/Vol_Managers.h>
#include <raycaster/Vol_Params.h>
#include <raycaster/Vol_WndManager.h>

#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_VolData.h>
#include <shapekit/GE_Interactive.h>
#include <stagechain/RPL_Windowing.h>
#include <viewgrid/Dsp_Command.h>

#include <memory>

IMPLEMENT_DYNAMIC(Vol_Window, Dsp_Window)

Vol_Window::Vol_Window(Dsp_WndManager* manager) : Dsp_Window(manager) { m_mouseMode = std::make_shared<Vol_MouseMode>(); }

Vol_Window::~Vol_Window() = default;

Vol_WndManager* Vol_Window::GetVolWndManager() const { return dynamic_cast<Vol_WndManager*>(GetWndManager()); }

TI_VolData* Vol_Window::GetVolData() {
  auto* data = dynamic_cast<Vol_DataStruct*>(m_dataStruct);
  return data ? data->GetVolData() : nullptr;
}

void Vol_Window::SetWindowing(int centre, int width, bool inverted) {
  int low = centre - width / 2;
  // Adding the width to the low bound, not half of it to the centre, keeps an odd width whole:
  // centre 40 and width 401 give -160 and 241.
  int high = low + width;
  if (TI_VolData* volume = GetVolData()) {
    low = volume->HUToRaw(low);
    high = volume->HUToRaw(high);
  }
  for (int i = 0; i < 2; ++i) {
    if (RPL_BaseWindowing* stage = GetWindowingStage(i)) {
      stage->SetFrom(low);
      stage->SetTo(high);
      stage->SetInversion(inverted);
    }
  }
  Vol_WndManager* manager = GetVolWndManager();
  // The parameters get the values as passed in, in Hounsfield units; only the stages hold raw
  // bounds.
  if (Vol_Params* params = manager ? manager->GetVolParams() : nullptr) params->SetWindowing(centre, width, inverted);
}

void Vol_Window::OnKeyDown(UINT key, UINT repeat, UINT flags) {
  if (key != VK_MULTIPLY) {
    Dsp_Window::OnKeyDown(key, repeat, flags);
    return;
  }
  StopBackground(0);
  RPL_BaseWindowing* stage = GetWindowingStage(0);
  Vol_WndManager* manager = GetVolWndManager();
  if (!stage || !manager) return;
  int from = 0, to = 0;
  stage->GetAuto(&from, &to);
  // GetAuto's bounds are raw and are converted before the centre is taken. With an intercept of
  // -1024, raw 1000 to 1101 becomes -24 to 77, so centre 26 and width 101, which SetWindowing
  // turns back into the same bounds.
  if (TI_VolData* volume = GetVolData()) {
    from = volume->RawToHU(from);
    to = volume->RawToHU(to);
  }
  manager->SetWindowing((from + to) / 2, to - from, false);
  DrawRoot();
}

void Vol_Window::OnLButtonDblClk(UINT, CPoint point) {
  Vol_WndManager* manager = GetVolWndManager();
  if (!manager) return;
  StopBackground(0);
  const int frame = GetBorderWidth();
  // The mouse position counts from the window's edge and the image from inside the border. The
  // fourth component of 1 lets the matrix's translation act on the point.
  TI_3Vec p(static_cast<float>(point.x - frame), static_cast<float>(point.y - frame), 0.0f, 1.0f);
  p = p * GetScreenToImageTrans();
  m_skipNextMove = true;
  manager->MoveToPoint(p);
  DrawRoot();
}

void Vol_Window::ApplyVOI(GE_Interactive* element) {
  Vol_WndManager* manager = GetVolWndManager();
  if (!element || !manager) return;
  const TI_Mat phys2Screen = GetPhys2Screen();
  int count = element->GetNImageCoords();
  // Fewer than three points enclose no area, so such a freehand stroke is dropped without a
  // command.
  if (element->GetType() == Vol_WndManager::kVOIFreehand && count < 3) return;
  if (element->GetType() == Vol_WndManager::kVOIRectangle) count = 4;
  if (count < 1 || GetRaster()->width <= 0 || GetRaster()->height <= 0) return;

  TI_RealBitVol mask(GetRaster());
  mask.Clear();
  // The mask is drawn in screen pixels; the inverse matrix on its box places those pixels back in
  // physical space.
  mask.GetBox()->Transform(phys2Screen.Inv());
  const int available = element->GetNImageCoords();
  auto screen = [&](int i) {
    TI_3Vec s = element->GetImageCoords(i % available) * phys2Screen;
    s.z = 0.0f;
    return s;
  };
  // The modulo joins the last point to the first. Without that closing line the fill below would
  // leak through the gap.
  for (int i = 0; i < count; ++i) mask.DrawLine(screen(i), screen((i + 1) % count), nullptr);
  // The fill starts at the corner and marks what lies outside the outline; Negate then leaves the
  // inside.
  mask.Fill2D(0, 0, 0);
  mask.Negate();
  mask.Tighten(0);

  Dsp_Command command(Dsp_FamilyVolume, Vol_CmdApplyVOI);
  command.SetPointer(&mask);
  Vol_Params* params = manager->GetVolParams();
  command.SetValue(params ? static_cast<int>(params->GetVOIMode()) : static_cast<int>(Vol_VOIMode_Default));
  Dsp_CommandQueue::GetInstance()->AddCommand(manager, &command);
}

void Vol_Window::ResetMode() {
  if (Vol_WndManager* manager = GetVolWndManager()) {
    Dsp_Command command(Dsp_FamilyFramework, Dsp_CmdResetInteraction);
    Dsp_CommandQueue::GetInstance()->AddCommand(manager, &command);
  }
}

// The window travels as a void pointer, so it must be registered as a Vol_Window pointer: the
// static cast does not check.
void Vol_Window::ApplyVOICallback(void* window, GE_Interactive* element) {
  if (window) static_cast<Vol_Window*>(window)->ApplyVOI(element);
}

void Vol_Window::ResetModeCallback(void* window, GE_Interactive*) {
  if (window) static_cast<Vol_Window*>(window)->ResetMode();
}
