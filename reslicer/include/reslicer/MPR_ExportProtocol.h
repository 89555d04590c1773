// The export protocols of the MPR workspace: the geometry of a reconstructed series that
// the workspace exports as DICOM images, on the volume base's export-protocol model.
// - MPR_ExportParallelProtocol: a stack of planes parallel to the main plane, spread along
//   its normal; extremities and spacing in millimetres from the reference point.
// - MPR_ExportRadialProtocol: planes that all contain the line through the reference point
//   along the main plane's normal, turned about it; extremities and spacing in degrees.
// Both carry the slab thickness of the exported images and the slab algorithm (the
// inherited mode, with the values of MPR_Algorithm: 0 average, 1 MIP, 2 MinIP).
// The list of stored protocols is read and written by MPR_ExportXMLSerializer
// (MPR_ExportXMLSerializer.h).
#pragma once

#include <raycaster/Vol_ExportProtocol.h>

#include <rastercore/TI_ID.h>


class MPR_ExportProtocol : public Vol_ExportProtocol {
 public:
  // Stamp bit of the slice thickness in Invalidate and GetID (beside the base's 1, 2, 4).
  enum { kThicknessStamp = 8 };

  // Thickness 0.1 mm, algorithm MIP (1).
  MPR_ExportProtocol();
  // The base part and the thickness with its stamp.
  MPR_ExportProtocol(const MPR_ExportProtocol& other);
  MPR_ExportProtocol& operator=(const MPR_ExportProtocol& other);
  ~MPR_ExportProtocol() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // The thickness first (when the target is an MPR protocol), then the base copy.
  void Copy(Vol_ExportProtocolDesc* target) override;
  void Invalidate(int bits) override;
  unsigned int GetID(int bits) override;

  // Sets the thickness (millimetres); a change moves its stamp.
  virtual void SetSliceThickness(float t);
  virtual float GetSliceThickness();

 protected:
  TI_IDFloat m_sliceThickness;
};

class MPR_ExportParallelProtocol : public MPR_ExportProtocol {
 public:
  // -50 to +50 mm in 11 images; spacing 1 to 30 mm, total 1 to 500 mm, 2 to 1000 images.
  MPR_ExportParallelProtocol();
  MPR_ExportParallelProtocol(const MPR_ExportParallelProtocol& other);
  // The source's Copy into this object.
  MPR_ExportParallelProtocol& operator=(const MPR_ExportParallelProtocol& other);
  ~MPR_ExportParallelProtocol() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // As the MPR protocol's, then the contiguous flag when the target is parallel too.
  void Copy(Vol_ExportProtocolDesc* target) override;
  Vol_ExportProtocolDesc* New() override;
  // Base reset, then not contiguous.
  void Reset() override;
  // The base operations; with contiguous slices the thickness follows the spacing.
  void SetMesureBetweenExtremValue(float total) override;
  void SetMesureExtremValue(float value, int which) override;
  void SetMesureBetweenSlice(float spacing) override;
  // Contiguous: the thickness is the spacing (set through it); otherwise stored.
  void SetSliceThickness(float t) override;
  float GetSliceThickness() override;

  // Contiguous slices: the spacing equals the thickness and the stack is centred on the
  // reference point (setting the flag re-centres the extremities on the thickness).
  void SetContiguous(bool on);
  bool IsContiguous() const { return m_contiguous; }

 private:
  bool m_contiguous = false;
};

class MPR_ExportRadialProtocol : public MPR_ExportProtocol {
 public:
  // -50 to +50 degrees in 11 images; spacing 1 to 30 degrees, total 1 to 180, 2 to 360 images.
  MPR_ExportRadialProtocol();
  MPR_ExportRadialProtocol(const MPR_ExportRadialProtocol& other);
  MPR_ExportRadialProtocol& operator=(const MPR_ExportRadialProtocol& other);
  ~MPR_ExportRadialProtocol() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  Vol_ExportProtocolDesc* New() override;
  // Moves one extremity (0 start, 1 end), brought within 180 degrees of the other by
  // turns of 360 degrees; other values of `which` do nothing.
  void SetMesureExtremValue(float value, int which) override;

  using Vol_ExportProtocolDesc::Clone;
  // Deletes the protocol p points to (when any) and makes p a new radial copy of this one.
  virtual void Clone(Vol_ExportProtocol*& p);
};
