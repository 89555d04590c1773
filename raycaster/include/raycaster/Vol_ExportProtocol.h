// The export-protocol model: a named description (name, descriptor text, flags, plane
// normal and orientation) and, on it, the geometry of a series of equally spaced images
// reconstructed from a volume: the two extremities of a range along the plane normal
// measured from the reference point, the image count, whether the count or the spacing
// stays when the range changes, and the allowed ranges of every quantity. Change stamps
// tell displays what changed. The unit (millimetres, degrees) is the derived protocol's.
#pragma once

#include <foundation/GObject.h>
#include <rastercore/TI_ID.h>
#include <rastercore/TI_Vec.h>

#include <cstdint>
#include <string>

class Vol_ExportProtocolDesc : public FWK::GObject {
 public:
  Vol_ExportProtocolDesc();
  Vol_ExportProtocolDesc(const Vol_ExportProtocolDesc&) = default;
  // Copies the seven description fields.
  Vol_ExportProtocolDesc& operator=(const Vol_ExportProtocolDesc&) = default;
  ~Vol_ExportProtocolDesc() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // A new object of the same class carrying this one's values; the caller owns it.
  virtual Vol_ExportProtocolDesc* Clone();
  // Writes this object's values into the target (nothing for a null target).
  virtual void Copy(Vol_ExportProtocolDesc* target);
  // A new default object of the same class; the caller owns it.
  virtual Vol_ExportProtocolDesc* New();

  const std::string& GetName() const { return m_name; }
  void SetName(const std::string& name) { m_name = name; }
  const std::string& GetDescriptor() const { return m_descriptor; }
  void SetDescriptor(const std::string& text) { m_descriptor = text; }
  bool IsPermanent() const { return m_permanent; }
  void SetPermanent(bool on) { m_permanent = on; }
  bool GetAddRefImage() const { return m_addRefImage; }
  void SetAddRefImage(bool on) { m_addRefImage = on; }
  int32_t GetProjectionMode() const { return m_projectionMode; }
  void SetProjectionMode(int32_t mode) { m_projectionMode = mode; }
  const TI_3Vec& GetNormal() const { return m_normal; }
  void SetNormal(const TI_3Vec& v) { m_normal = v; }
  const TI_3Vec& GetOrientation() const { return m_orientation; }
  void SetOrientation(const TI_3Vec& v) { m_orientation = v; }

 protected:
  std::string m_name;
  std::string m_descriptor;
  bool m_permanent = false;
  bool m_addRefImage = false;
  int32_t m_projectionMode = -1;
  TI_3Vec m_normal;
  TI_3Vec m_orientation;
};

// An unsigned count with a change stamp.
class Vol_IDCount : public TI_ID {
 public:
  Vol_IDCount() = default;
  Vol_IDCount(const Vol_IDCount&) = default;
  Vol_IDCount& operator=(const Vol_IDCount&) = default;
  // A different value moves the stamp.
  Vol_IDCount& operator=(uint32_t v) {
    if (v != m_value) Invalidate();
    m_value = v;
    return *this;
  }
  operator uint32_t() const { return m_value; }

 private:
  uint32_t m_value = 0;
};

class Vol_ExportProtocol : public Vol_ExportProtocolDesc {
 public:
  // Stamp bits of Invalidate and GetID.
  enum { kCountStamp = 1, kStartStamp = 2, kEndStamp = 4 };

  // The ranges are left for the derived protocol's constructor; then Reset.
  Vol_ExportProtocol();
  // Every field, the image-count range included.
  Vol_ExportProtocol(const Vol_ExportProtocol& other);
  // Copy of the other into this object (the image-count range stays).
  Vol_ExportProtocol& operator=(const Vol_ExportProtocol& other);
  ~Vol_ExportProtocol() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Geometry (extremities, count, flag, spacing and total ranges) when the target is an
  // export protocol, then the description in every case.
  void Copy(Vol_ExportProtocolDesc* target) override;
  Vol_ExportProtocolDesc* New() override;

  // Start -50, end 50, 11 images, constant count, normal (0, 0, 1), orientation (1, 0, 0).
  virtual void Reset();
  virtual void GetExtremRelativePosition(float& start, float& end);
  // A new total, clamped to its range; the spacing or the count follows.
  virtual void SetMesureBetweenExtremValue(float total);
  // Moves one extremity (0 start, 1 end; other values do nothing).
  virtual void SetMesureExtremValue(float value, int which);
  virtual void SetMesureExtremValues(float start, float end);
  virtual float GetMesureBetweenExtremValue();
  virtual void InverseOrder();
  virtual float GetMesureBetweenSlice();
  virtual void SetMesureBetweenSlice(float spacing);
  virtual bool IsPositiveProgression();
  virtual void SetNbSlices(unsigned int count);
  virtual unsigned int GetNbSlices();
  // -1 all on the negative side of the reference point, 0 centred, 1 all on the positive.
  virtual void SetBalance(float balance);
  virtual float GetBalance();
  // Moves the range by k images.
  virtual void ShiftBalance(int k);
  virtual void Invalidate(int bits);
  virtual unsigned int GetID(int bits);

  void Init(float total, bool constantCount, float balance, unsigned int count);
  bool IsConstantNbImage() const { return m_constantCount; }
  void SetContantNbImage(bool on) { m_constantCount = on; }
  void SetMesureBetweenSliceRange(float min, float max);
  void GetMesureBetweenSliceRange(float& min, float& max) const;
  void SetMesureBetweenExtremValueRange(float min, float max);
  void GetMesureBetweenExtremValueRange(float& min, float& max) const;
  void SetNbImageRange(unsigned int min, unsigned int max);
  void GetNbImageRange(unsigned int& min, unsigned int& max) const;

 protected:
  unsigned int ClampCount(unsigned int n) const;

  float m_spacingMin = 0.0f;
  float m_spacingMax = 0.0f;
  float m_totalMin = 0.0f;
  float m_totalMax = 0.0f;
  uint32_t m_countMax = 0;  // stored maximum first
  uint32_t m_countMin = 0;
  TI_IDFloat m_start;
  TI_IDFloat m_end;
  bool m_constantCount = true;
  Vol_IDCount m_count;
};
