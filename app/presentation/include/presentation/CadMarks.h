// The marks of a mammography CAD report over the image: masses (polygons, ellipses),
// clusters of microcalcifications (rectangles, polygons), each microcalcification (a small
// triangle) and the crossed frame of a failed detection; each finding mark is shown only
// while its probability reaches 100 minus the current sensitivity of its kind. Also the
// volatile texts (the CAD message) and the tooltip element that publishes the information
// text of the mark under the mouse.
#pragma once

#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Point.h>
#include <shapekit/GE_Polygon.h>
#include <shapekit/GE_TextBox.h>

#include <cstdint>
#include <string>
#include <vector>

// The two program-wide sensitivities (0 to 100, both 100 until set): the CAD series loads
// them from the settings and changes them; the marks read them at each drawing.
class CCadSensitivity {
 public:
  static int GetMassesSensitivity();
  static int GetMicrosSensitivity();
  static void SetMassesSensitivity(int value);
  static void SetMicrosSensitivity(int value);
};

class ISensitiveObject {
 public:
  enum E_KIND : int32_t { MASSES = 0, MICROS = 1 };
  explicit ISensitiveObject(int threshold = -1) : m_nThreshold(threshold) {}
  virtual ~ISensitiveObject() = default;
  // True when the threshold is -1 or, as unsigned 32-bit numbers, at least 100 minus the
  // current sensitivity of the mark's kind (any negative threshold is visible).
  virtual bool IsVisible() const = 0;
  int GetThreshold() const { return m_nThreshold; }
  void SetThreshold(int threshold) { m_nThreshold = threshold; }
  static bool IsVisibleAt(int threshold, int sensitivity);

 protected:
  int32_t m_nThreshold;
};

// The sensitivity-filtered marks of one CAD presentation (not owned).
class CCadSensitiveObjects {
 public:
  virtual ~CCadSensitiveObjects() = default;
  std::vector<ISensitiveObject*> m_micros;
  std::vector<ISensitiveObject*> m_clusters;
  std::vector<ISensitiveObject*> m_masses;
};

class Vwr_GE_CadPolygonalMass : public GE_Polygon {
 public:
  explicit Vwr_GE_CadPolygonalMass(GE_Container* container = nullptr) : GE_Polygon(container) {}
  ~Vwr_GE_CadPolygonalMass() override;
  // The outline with a one-pixel black border on each side.
  bool Draw(FWK::IGraphics* graphics) override;
  // A closed rectangle (five vertices) catches the mouse anywhere inside, 10 pixels beyond.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
};

class Vwr_GE_CadEllipticMass : public GE_Ellipse {
 public:
  explicit Vwr_GE_CadEllipticMass(GE_Container* container = nullptr) : GE_Ellipse(container, 4, GE_MODE_ELLIPSE) {}
  ~Vwr_GE_CadEllipticMass() override;
  // 0 inside or on the ellipse, 500000 outside.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
};

class Vwr_GE_CadMicroCluster : public GE_Rectangle {
 public:
  explicit Vwr_GE_CadMicroCluster(GE_Container* container = nullptr) : GE_Rectangle(container) {}
  ~Vwr_GE_CadMicroCluster() override;
  GE_Base* Clone() const override;
  // 0 inside the rectangle enlarged by 37.5 pixels (bottom: two thirds of it), else FLT_MAX.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  // The corners with a margin, so that the frame stands clear of its triangles.
  void GetScreenCoords(TI_3Vec* points, int n) const override;
  using GE_Rectangle::GetScreenCoords;
  // The corners with margin m (pixels, divided by the zoom when sizes follow it).
  void MarginCorners(TI_3Vec* points, float margin) const;
};

class Vwr_GE_CadMicro : public GE_Point {
 public:
  explicit Vwr_GE_CadMicro(GE_Container* container = nullptr);
  ~Vwr_GE_CadMicro() override;
  GE_Base* Clone() const override;
  using GE_Point::DrawTriangle;
  // Nothing while the parent cluster is active; a filled triangle with its outline,
  // colours exchanged while the micro itself is active.
  void DrawTriangle(FWK::IGraphics* graphics, TI_3Vec lower, TI_3Vec upper, float size, FWK::GPen& pen) override;
  void SetParentCluster(GE_Interactive* cluster) { m_pParentCluster = cluster; }
  GE_Interactive* GetParentCluster() const { return m_pParentCluster; }

 private:
  GE_Interactive* m_pParentCluster = nullptr;
};

class Vwr_GE_CadFailure : public GE_Static {
 public:
  explicit Vwr_GE_CadFailure(GE_Container* container = nullptr);
  ~Vwr_GE_CadFailure() override;
  // A crossed frame inset by 2.5 % of the smaller side and the words "CAD Failed".
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
};

template <class T>
struct CadKindOf {
  static constexpr ISensitiveObject::E_KIND value = ISensitiveObject::MASSES;
};
template <>
struct CadKindOf<Vwr_GE_CadMicroCluster> {
  static constexpr ISensitiveObject::E_KIND value = ISensitiveObject::MICROS;
};
template <>
struct CadKindOf<Vwr_GE_CadMicro> {
  static constexpr ISensitiveObject::E_KIND value = ISensitiveObject::MICROS;
};

template <class T>
class Vwr_GE_CadSensitive : public T, public ISensitiveObject {
 public:
  explicit Vwr_GE_CadSensitive(int threshold) : T(nullptr), ISensitiveObject(threshold) { this->SetLayers(33); }
  bool IsVisible() const override {
    return IsVisibleAt(m_nThreshold, CadKindOf<T>::value == MICROS ? CCadSensitivity::GetMicrosSensitivity()
                                                                     : CCadSensitivity::GetMassesSensitivity());
  }
  bool Draw(FWK::IGraphics* graphics) override {
    this->m_bVerticesVisible = false;
    return IsVisible() ? T::Draw(graphics) : false;
  }
  GE_Base* Clone() const override {
    GE_Base* clone = T::Clone();
    if (clone != nullptr && !IsVisible()) clone->SetDisplayedFlag(false);
    return clone;
  }
};

template <class T>
class Vwr_GE_CadAnnotation : public Vwr_GE_CadSensitive<T> {
 public:
  explicit Vwr_GE_CadAnnotation(int threshold) : Vwr_GE_CadSensitive<T>(threshold) {
    this->SetLayers(33);
    this->SetDeletable(false);
    this->SetCoordsMode(GE_COORDS_IMAGE);
    this->SetInteractive(true);
  }
  bool IsResettable() const override { return false; }
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override {
    return this->IsVisible() ? T::Distance2(imagePoint, changed) : 100000.0f;
  }
  using T::LButtonDown;
  bool LButtonDown(const GE_Vertex&) override { return false; }
  bool IsActivable() const override { return true; }
};

// A static text that goes away once its lifetime has passed. An expired text draws
// nothing and is marked expired; its container removes it after the drawing
// (RemoveExpired), never while it is iterating over its elements.
class Vwr_GE_VolatileText : public GE_StaticText {
 public:
  Vwr_GE_VolatileText(GE_Container* container, unsigned int lifetimeMs);
  ~Vwr_GE_VolatileText() override;
  bool Draw(FWK::IGraphics* graphics) override;
  virtual bool DrawContent(FWK::IGraphics* graphics);

  // Whole milliseconds since creation, in unsigned 64-bit arithmetic, at least the lifetime.
  bool IsExpired() const { return IsExpiredAt(Now()); }
  bool IsExpiredAt(uint64_t now) const { return (now - m_creationTime) / 10000u >= m_lifetimeMs; }
  bool IsMarkedExpired() const { return m_bExpired; }
  uint64_t GetCreationTime() const { return m_creationTime; }
  // The system time as a count of 100-nanosecond units since 1601.
  static uint64_t Now();
  // Deletes the container's volatile texts that a drawing marked expired; the number removed.
  static int RemoveExpired(GE_Container* container);

 protected:
  uint64_t m_creationTime;
  unsigned int m_lifetimeMs;
  bool m_bExpired = false;
};

// The CAD presentation's two-second message, centred, a line offset from the middle.
class Vwr_GE_CadMessage : public Vwr_GE_VolatileText {
 public:
  Vwr_GE_CadMessage(GE_Container* container, float lineOffset);
  ~Vwr_GE_CadMessage() override;
  bool DrawContent(FWK::IGraphics* graphics) override;

 private:
  float m_lineOffset;
};

// Draws nothing: publishes the information text of the active element into a text that
// the presentation owns ("\r\n\r\n" before it), or clears it.
class Vwr_GE_Tooltip : public GE_Tooltip {
 public:
  Vwr_GE_Tooltip(GE_Container* container, std::string* target);
  ~Vwr_GE_Tooltip() override;
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override { return nullptr; }

 private:
  std::string* m_pTarget;
};
