/*
 * Colours a planar MPR image in two steps: the inherited windowing writes the output raster, then
 * the voxels set in a one-slice bit volume are tinted over it. That bit volume lies in the plane
 * reported by an MPR stage up the input chain and is filled from the VOI and the clipping objects
 * pulled through the window manager. The external id adds the ids of objects pulled from the same
 * manager. Without a manager no bit volume is built.
 */
#include <reslicer/MPR_Windowing.h>

#include <reslicer/MPR_RPL_Stage.h>

#include <raycaster/Vol_WndManager.h>
#include <viewgrid/Dsp_GrpManager.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_ID.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_RealBitVol.h>
#include <stagechain/RPL_Pipeline.h>

MPR_Windowing::MPR_Windowing(RPL_Stage* input) : RPL_Windowing(input) {}

MPR_Windowing::MPR_Windowing(const MPR_Windowing& other)
    : RPL_Windowing(other),
      m_highlight(other.m_highlight ? std::make_unique<TI_RealBitVol>(*other.m_highlight) : nullptr),
      m_manager(other.m_manager) {}

MPR_Windowing& MPR_Windowing::operator=(const MPR_Windowing& other) {
  if (this == &other) return *this;
  RPL_Windowing::operator=(other);
  m_highlight = other.m_highlight ? std::make_unique<TI_RealBitVol>(*other.m_highlight) : nullptr;
  m_manager = other.m_manager;
  return *this;
}

// Defined where TI_RealBitVol is a complete type, which the unique_ptr needs to delete it.
MPR_Windowing::~MPR_Windowing() = default;

bool MPR_Windowing::IsKindOf(const char* name) const {
  return SameClassName(name, "MPR_Windowing") || RPL_Windowing::IsKindOf(name);
}
const char* MPR_Windowing::GClassName() const { return "MPR_Windowing"; }

RPL_Stage* MPR_Windowing::Clone() {
  // The table and window of the plain windowing, then this stage's own members.
  std::unique_ptr<RPL_Stage> base(RPL_Windowing::Clone());
  // The clone starts without a highlight, as CalcHighlightRBV builds one during Work; it pulls its
  // variables from the same manager.
  auto* s = new MPR_Windowing(nullptr);
  static_cast<RPL_Windowing&>(*s) = static_cast<RPL_Windowing&>(*base);
  s->m_manager = m_manager;
  return s;
}

// The bytes are blue, green, red. White (255, 255, 255) becomes (191 + 64, 191 + 45, 63) = (255,
// 236, 63) and black becomes (64, 45, 0), so no sum passes 255 and no clamp is needed.
void MPR_Windowing::Tint(unsigned char* bgr) {
  bgr[0] = static_cast<unsigned char>(((bgr[0] * 3) >> 2) + 64);
  bgr[1] = static_cast<unsigned char>(((bgr[1] * 3) >> 2) + 45);
  bgr[2] = static_cast<unsigned char>(bgr[2] >> 2);
}

void MPR_Windowing::Work(int i) {
  RPL_Windowing::Work(i);
  if (IsPlaceHolder()) return;
  TI_Raster* out = GetOutRaster(i);
  if (!out || out->bitsPerPixel != 24 || !out->data) return;
  CalcHighlightRBV(i);
  if (!m_highlight) return;
  m_highlight->ClearBoundary(1);
  const int* dims = m_highlight->GetDims();
  // Voxel indices are used as pixel positions below, so a volume of another size would address the
  // wrong pixels or leave the raster.
  if (dims[0] != out->width || dims[1] != out->height) return;
  TI_BVSeqIterator it(m_highlight.get());
  if (!it.GoToSlice(0)) return;
  auto* bits = static_cast<unsigned char*>(out->data);
  // The iterator walks the set voxels of the one slice; exhausted, its z becomes -1.
  for (; it.GetZ() == 0; it++) {
    // In an inverted raster 256 rows high, voxel row 0 is raster row 255.
    const int row = m_yInvertedAfterWork ? out->height - 1 - it.GetY() : it.GetY();
    Tint(bits + static_cast<long>(row) * out->lineBytes + 3L * it.GetX());
  }
}

void MPR_Windowing::CalcHighlightRBV(int i) {
  TI_Raster* out = GetOutRaster(i);
  TI_PhysBox plane;
  RPL_Stage* source = GetInputStage(0);
  bool boxKnown = false;
  while (source && !boxKnown) {
    if (source->IsKindOf("MPR_RPL_Stage")) boxKnown = source->GetParam(static_cast<RPL_ParamType>(MPR_PARAM_PHYS_BOX), &plane);
    source = source->GetNInputStages() > 0 ? source->GetInputStage(0) : nullptr;
  }
  if (!boxKnown || !m_manager || !m_manager->GetParent() || !m_manager->GetParent()->GetParent()) return;
  // Dropped before the sources are looked up, so that with neither a VOI nor active clipping
  // objects Work finds no highlight and leaves the windowed pixels alone.
  m_highlight.reset();
  auto* voi = static_cast<TI_RealBitVol*>(m_manager->PullVariable(Dsp_VarWorkspace0, true));
  auto* clipping = static_cast<TI_ClippingObjectManager*>(m_manager->PullVariable(Dsp_VarClippingObjectManager, true));
  if (clipping && !clipping->ActiveObjects()) clipping = nullptr;
  if (!voi && !clipping) return;
  TI_Box box(plane, out->width, out->height, 1);
  m_highlight = std::make_unique<TI_RealBitVol>(&box);
  m_highlight->Clear();
  if (voi) m_highlight->OrNot(*voi);
  if (clipping) {
    std::unique_ptr<TI_RealBitVol> clipped(clipping->CreateRealBitVol(&box));
    if (clipped) m_highlight->TI_BitVol::OrNot(*clipped);
  }
}

int MPR_Windowing::CalcExternalID(bool params) {
  int id = RPL_Windowing::CalcExternalID(params);
  // With params set, the id covers the inherited windowing alone.
  if (!m_manager || params) return id;
  if (auto* stamped = static_cast<TI_ID*>(m_manager->PullVariable(Dsp_VarWorkspace2, true)))
    id += static_cast<int>(stamped->GetID());
  if (auto* clipping = static_cast<TI_ClippingObjectManager*>(m_manager->PullVariable(Dsp_VarClippingObjectManager, true)))
    id += static_cast<int>(clipping->GetID());
  return id;
}
