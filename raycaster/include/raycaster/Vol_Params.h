// The display parameters of every volume view: besides zoom, pan, windowing and the
// registration matrix they hold the viewing plane (reference point, normal and in-plane
// x direction), the landmark count, the volume-of-interest mode and the current export
// protocol. The three vectors are shared by pointer: each set owns storage for them and
// points either at its own storage or at another set's, so that the windows of a group
// follow every change the group makes; localising turns the sharing off.
#pragma once

#include <viewgrid/Dsp_Params.h>

#include <rastercore/TI_ID.h>
#include <rastercore/TI_Mat.h>

#include <cstdint>

class Vol_ExportProtocol;
class Dsp_Layout;

// The volume-of-interest mode of a parameter set; derived parameters give their own values.
enum Vol_VOIMode : int32_t { Vol_VOIMode_Default = 2 };

class Vol_Params : public Dsp_Params {
 public:
  Vol_Params();
  // A copy shares the source's vectors, as the assignment does.
  Vol_Params(const Vol_Params& other);
  // Shares the source's vectors, copies the landmark count and the current protocol, takes
  // zoom, pan and windowing (the stamp moves); the copy is not a clone.
  Vol_Params& operator=(const Vol_Params& other);
  // A clone frees the layout object it was given.
  ~Vol_Params() override;

  // Zoom 1, pan 0; normal (0, 0, 1) and orientation (1, 0, 0) through the pointers.
  void Reset() override;
  // The assignment, then copies of the source's values in own storage.
  void Backup(const Dsp_Params* source) override;
  // Zoom, pan and windowing, then the vectors in use take the backup's stored values.
  void RecoverFromBackup(Dsp_Params* backup) override;
  using Dsp_Params::LocalizeValues;
  // Own storage takes the other's matrix, reference point, normal and orientation.
  virtual void LocalizeValues(const Vol_Params* other);
  // Everything points at own storage; no export protocol.
  void LocalizePointers() override;
  // An independent set with this one's matrix and vectors in use; the flags are not used.
  Dsp_Params* Clone(int flags) override;
  // The orientation in use, derived from the normal (its stamp does not move).
  virtual void CalculateXVecFromZVec();
  // A different protocol is stored and counted.
  virtual void SetExportProtocol(Vol_ExportProtocol* protocol);
  virtual Vol_VOIMode GetVOIMode();

  // Rows x, y, normal and the reference point as translation (row-vector convention).
  TI_Mat GetPlane2Phys() const;
  TI_Mat GetPhys2Plane() const;
  void SetPlane2Phys(const TI_Mat& m);
  // The sum of the stamps of the normal and the orientation in use.
  unsigned int GetOrientationID() const;

  TI_IDVec* GetNormal() const { return m_normal; }
  TI_IDVec* GetRefPoint() const { return m_refPoint; }
  TI_IDVec* GetOrientation() const { return m_orientation; }
  void SetNormalPointer(TI_IDVec* v) { m_normal = v; }
  void SetRefPointPointer(TI_IDVec* v) { m_refPoint = v; }
  void SetOrientationPointer(TI_IDVec* v) { m_orientation = v; }
  TI_IDVec& GetOwnNormal() { return m_ownNormal; }
  TI_IDVec& GetOwnOrientation() { return m_ownOrientation; }
  TI_IDVec& GetOwnRefPoint() { return m_ownRefPoint; }

  int GetLandmarkCount() const { return m_landmarks; }
  void SetLandmarkCount(int n) { m_landmarks = n; }
  Vol_ExportProtocol* GetExportProtocol() const { return *m_protocol; }
  uint32_t GetExportProtocolID() const { return m_protocolCounter; }
  bool IsClone() const { return m_clone; }
  // The layout object a derived clone owns (deleted with the clone).
  void SetLayoutObject(Dsp_Layout* layout) { m_layoutObject = layout; }

 protected:
  TI_IDVec* m_normal;
  TI_IDVec* m_refPoint;
  TI_IDVec* m_orientation;
  TI_IDVec m_ownNormal;
  TI_IDVec m_ownOrientation;
  TI_IDVec m_ownRefPoint;
  int32_t m_landmarks = 0;
  Vol_ExportProtocol** m_protocol;  // the cell is owned, the protocol is not
  uint32_t m_protocolCounter = 0;
  bool m_clone = false;
  Dsp_Layout* m_layoutObject = nullptr;  // owned by clones only
};
