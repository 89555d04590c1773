// What the 3D views show of the volume: a tissue is the whole volume or the voxels a mask
// keeps (a bit volume on the volume's box), and the rendering protocol gathers the
// tissues of a view with the one shown now and the transfer-function preset it is drawn
// with. Every change moves the object's stamp, so that the views render again.
#pragma once

#include <rastercore/TI_ID.h>

#include <memory>
#include <string>
#include <vector>

class TI_RealBitVol;

class DDD_Tissue : public TI_ID {
 public:
  DDD_Tissue();
  explicit DDD_Tissue(std::string name);
  ~DDD_Tissue();

  // The whole volume again (the mask and its undo steps go).
  void Reset();
  // Keeps only the voxels inside the mask as well (intersected with what is kept already);
  // the previous state can be restored by Undo. A mask on another box than the current
  // one keeps nothing of the volume that lies outside it.
  void Leave(const TI_RealBitVol& mask);
  // Removes the voxels inside the mask (the remove tools of the volume of interest).
  void Remove(const TI_RealBitVol& mask);
  // Back to the state before the last Leave or Remove; false when there is none.
  bool Undo();

  // Null: the whole volume.
  std::shared_ptr<TI_RealBitVol> GetMask() const { return m_mask; }
  bool IsWholeVolume() const { return !m_mask; }
  const std::string& GetName() const { return m_name; }

 private:
  std::string m_name;
  std::shared_ptr<TI_RealBitVol> m_mask;
  std::vector<std::shared_ptr<TI_RealBitVol>> m_undo;
};

class DDD_Protocol : public TI_ID {
 public:
  // One tissue, the whole volume, current; the bone preset.
  DDD_Protocol();
  ~DDD_Protocol();

  std::shared_ptr<DDD_Tissue> GetCurrentTissue() const;
  // Every tissue of the protocol, in the order they were added (the first one the whole
  // volume the protocol starts with).
  const std::vector<std::shared_ptr<DDD_Tissue>>& GetTissues() const { return m_tissues; }
  void AddTissue(std::shared_ptr<DDD_Tissue> tissue);
  int GetPreset() const { return m_preset; }
  void SetPreset(int preset);
  // Stamp of the protocol and of its current tissue together.
  unsigned int GetID() override;

 private:
  std::vector<std::shared_ptr<DDD_Tissue>> m_tissues;
  size_t m_current;
  int m_preset;
};
