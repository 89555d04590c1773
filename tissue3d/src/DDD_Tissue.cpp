/*
 * Keeps the cuts made in a volume and the preset it is rendered with. Each cut puts a new mask in
 * place of the old one and pushes the old one on the undo stack; a null mask means nothing has
 * been cut. Every change invalidates a stamp, from which callers learn that they must redraw.
 */
#include <tissue3d/DDD_Tissue.h>

#include <tissue3d/DDD_Renderer.h>

#include <rastercore/TI_RealBitVol.h>

DDD_Tissue::DDD_Tissue() : DDD_Tissue("Volume") {}
DDD_Tissue::DDD_Tissue(std::string name) : TI_ID(1u), m_name(std::move(name)) {}
DDD_Tissue::~DDD_Tissue() = default;

void DDD_Tissue::Reset() {
  // The undo stack goes too, so a reset cannot be undone.
  m_mask.reset();
  m_undo.clear();
  Invalidate();
}

void DDD_Tissue::Leave(const TI_RealBitVol& mask) {
  m_undo.push_back(m_mask);
  // A fresh copy is cut, never the current mask, which the undo stack now holds.
  auto kept = std::make_shared<TI_RealBitVol>(mask);
  // Intersected with what was kept: a voxel comes back only through Undo or Reset.
  if (m_mask) *kept &= *m_mask;
  m_mask = kept;
  Invalidate();
}

void DDD_Tissue::Remove(const TI_RealBitVol& mask) {
  m_undo.push_back(m_mask);
  auto kept = std::make_shared<TI_RealBitVol>(mask);
  kept->Negate();
  if (m_mask) *kept &= *m_mask;
  m_mask = kept;
  Invalidate();
}

bool DDD_Tissue::Undo() {
  if (m_undo.empty()) return false;
  m_mask = m_undo.back();
  m_undo.pop_back();
  Invalidate();
  return true;
}

DDD_Protocol::DDD_Protocol() : TI_ID(1u), m_current(0), m_preset(DDD_PRESET_BONE) {
  m_tissues.push_back(std::make_shared<DDD_Tissue>());
}

DDD_Protocol::~DDD_Protocol() = default;

std::shared_ptr<DDD_Tissue> DDD_Protocol::GetCurrentTissue() const {
  return m_current < m_tissues.size() ? m_tissues[m_current] : nullptr;
}

void DDD_Protocol::AddTissue(std::shared_ptr<DDD_Tissue> tissue) {
  if (!tissue) return;
  m_tissues.push_back(std::move(tissue));
  Invalidate();
}

void DDD_Protocol::SetPreset(int preset) {
  int centre, width;
  // The window values are discarded; the call only tests that the preset exists.
  if (!DDD_Renderer::GetPresetWindow(preset, centre, width) || preset == m_preset) return;
  m_preset = preset;
  Invalidate();
}

unsigned int DDD_Protocol::GetID() {
  const std::shared_ptr<DDD_Tissue> tissue = GetCurrentTissue();
  // The tissue's stamp is added so that a cut also changes the protocol's ID.
  return TI_ID::GetID() + (tissue ? tissue->GetID() : 0u);
}
