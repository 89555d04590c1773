// The base of every element the user can select and drag: it owns the vertices,
// converts them between coordinate spaces, answers the manager's hit tests, shows and
// draws the vertex handles and tells its owner when it was modified.
#pragma once

#include <shapekit/GE_Base.h>
#include <shapekit/GE_Properties.h>
#include <shapekit/GE_Vertex.h>

#include <string>
#include <vector>

class GE_Interactive : public GE_Base {
 public:
  GE_Interactive(GE_Container* container, int vertexCount, GE_Mode type);
  GE_Interactive(const GE_Interactive& other);
  GE_Interactive& operator=(const GE_Interactive& other);
  ~GE_Interactive() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // False when not displayed; otherwise fires the callback (when drawn-firing is on),
  // draws the handles and answers true.
  bool Draw(FWK::IGraphics* graphics) override;
  void ApplyTransformation(TI_Mat& m) override;
  FWK::GFont GetTextFont(bool zoom) override;
  FWK::GPen GetPen(bool zoom) override;
  void ProjectOnPlane(TI_3Vec* plane) override;
  void SetCoordsMode(GE_CoordsMode mode) override;

  using GE_Base::Copy;
  using GE_Base::LButtonDown;
  virtual void SetActive(bool active);
  virtual void DrawVertices(FWK::IGraphics* graphics);
  virtual void Copy(const GE_Interactive* other);
  // The drag of the active vertex; the base only calls the modify callback.
  virtual void Modify(const GE_Vertex& mouse);
  // True when the element is complete.
  virtual bool SetDefMode();
  virtual bool IsElementNearby(TI_3Vec& imagePoint);
  // Squared screen distance to the nearest visible vertex (the threshold + 1 when
  // none is within it); selects that vertex as the active one.
  virtual float Distance2(const TI_3Vec& imagePoint, bool* changed);
  virtual bool TestVertexVisibility(GE_Vertex& mouse);
  virtual void Init(GE_Vertex& v);
  virtual bool TestViability();
  virtual bool LButtonDown(const GE_Vertex& mouse);
  virtual void SelectChoice(int choice);
  virtual GE_InteractiveProperties GetProperties();
  virtual void SetProperties(GE_InteractiveProperties& properties);
  virtual bool IsActivable() const;

  GE_Vertex& GetVertex(int i);
  const GE_Vertex& GetVertex(int i) const;
  void SetVertex(int i, const GE_Vertex& v);
  int GetNImageCoords() const { return static_cast<int>(m_vertices.size()); }
  std::vector<GE_Vertex>& GetVertexVector() { return m_vertices; }
  const std::vector<GE_Vertex>& GetVertexVector() const { return m_vertices; }
  void AddVertex(const GE_Vertex& v) { m_vertices.push_back(v); }
  void InsertVertex(int i, const GE_Vertex& v);
  void Resize(int n);
  void SetImageCoords(int i, const TI_3Vec& p);
  void SetScreenCoords(int i, const TI_3Vec& p);
  GE_Vertex GetScreenCoords(int i) const;
  GE_Vertex GetImageCoords(int i) const;
  GE_Vertex TransformCoord(const GE_Vertex& v, GE_CoordsMode target) const;
  float Distance(TI_3Vec& imagePoint) const;
  bool IsVecNearLine(const TI_3Vec& a, const TI_3Vec& b, const TI_3Vec& p) const;
  static bool IsVecInBox(const TI_3Vec& a, const TI_3Vec& b, const TI_3Vec& p);
  void SetVerticesVisibility(bool visible);
  void SetInformation(const char* text);
  std::string GetInformation() const { return m_information; }
  void SetModifyCallback(Callback callback, void* user);
  void NoCallbackModify(GE_Vertex& v);
  bool IsActive() const { return m_bActive; }
  int GetActiveVertexIndex() const { return m_activeVertex; }
  void SetActiveVertexIndex(int index) { m_activeVertex = index; }
  bool AreVerticesVisible() const { return m_bVerticesVisible; }
  void SetCalcImageStatistics(bool on) { m_bCalcImageStatistics = on; }

 protected:
  // Fires the modify callback when one is set.
  void FireModifyCallback();
  // Width and height of the manager's output raster (0 without one).
  void GetViewSize(float& width, float& height) const;
  float GetHitThreshold() const;
  float GetZoom() const;
  float GetAppearanceDistance() const;

  std::vector<GE_Vertex> m_vertices;
  bool m_bActive;
  int32_t m_activeVertex;
  bool m_bVerticesVisible;
  bool m_bCalcImageStatistics;
  void* m_modifyUser;
  Callback m_modifyCallback;
  std::string m_information;
};

// The base of fixed elements anchored at an edge, a corner or the centre of the view;
// the anchor can turn with the image orientation.
class GE_Static : public GE_Base {
 public:
  GE_Static(GE_Container* container, GE_Mode type, GE_Dir anchor, bool rotatable);
  GE_Static(const GE_Static& other);
  GE_Static& operator=(const GE_Static& other);
  ~GE_Static() override;

  // Fires the callback and computes the current anchor; true.
  bool Draw(FWK::IGraphics* graphics) override;
  void Copy(const GE_Base* other) override;
  bool IsResettable() const override;

  void SetOriginalPosition(GE_Dir anchor);
  GE_Dir GetOriginalDirection() const { return m_originalDir; }
  GE_Dir GetCurrentPosition() const { return m_currentDir; }
  bool IsHorizontal() const { return m_currentDir == GE_DIR_TOP || m_currentDir == GE_DIR_BOTTOM; }
  void SetRotatable(bool rotatable) { m_bRotatable = rotatable; }
  bool IsRotatable() const { return m_bRotatable; }

 protected:
  GE_Dir m_originalDir;
  GE_Dir m_currentDir;
  bool m_bRotatable;
};
