// The graphic elements of the MPR windows: the element manager every MPR window draws its
// elements with (it carries the window's MPR parameters, the volume box and the callbacks
// toward the window manager), the lines where the other planes cut a window's plane, the
// bullets that move a reference plane along its normal, and the slab-thickness button.
#pragma once

#include <raycaster/Vol_GE.h>
#include <reslicer/MPR_Params.h>

#include <rastercore/TI_Box.h>
#include <shapekit/GE_Controls.h>
#include <shapekit/GE_Point.h>

#include <memory>

class Vol_Params;

// Element modes of the MPR elements (shared numbering with the framework's modes).
enum : int32_t {
  MPR_GE_ModeLandmark = 101,
  MPR_GE_ModeLandmarkButton = 102,
  MPR_GE_ModeLineBullets = 103,
  MPR_GE_ModeLine = 104,
  MPR_GE_ModeThickness = 39
};

class MPR_GE_LandmarkButton;
class MPR_GE_Landmark;

// The plane whose intersection a line shows.
enum MPR_GE_Line_Type : int {
  MPR_GE_Line_Oblique = 1,
  MPR_GE_Line_Axial = 2,
  MPR_GE_Line_Sagittal = 3,
  MPR_GE_Line_Coronal = 4,
};

class MPR_GE_Manager : public Vol_GE_Manager {
 public:
  using LineModifCB = void (*)(void* user);
  using LandmarkCB = bool (*)(void* user, GE_Base* element);

  MPR_GE_Manager();
  ~MPR_GE_Manager() override;

  void SetParams(std::shared_ptr<MPR_Params> params) { m_params = std::move(params); }
  std::shared_ptr<MPR_Params> GetParams() const { return m_params; }
  void SetBox(const TI_Box* box) {
    if (box) m_box = *box;
  }
  TI_Box* GetBox() { return &m_box; }

  void LimitLandmarkNumber(int limit) { m_landmarkLimit = limit; }
  int GetLandmarkLimit() const { return m_landmarkLimit; }
  void SetLandmarkCB(LandmarkCB callback, void* user) {
    m_landmarkCB = callback;
    m_landmarkData = user;
  }
  void SetLineModifCB(LineModifCB callback, void* user) {
    m_lineModifCB = callback;
    m_lineModifData = user;
  }
  void SetSplineModifCB(LineModifCB callback) { m_splineModifCB = callback; }
  // Hands an element to the landmark callback (false without one).
  bool LandmarkCallback(GE_Base* element);

  // The position of landmark n (numbered from 1) in image coordinates; false without it.
  bool GetLandmark(int n, TI_3Vec* point) const;
  // Every landmark and landmark button leaves; the landmark count becomes 0.
  void ResetLandmarks();
  // A landmark placed at a point (image coordinates) as a click in the landmark mode
  // places it, with its numbered button; false at the landmark limit or without elements.
  bool AddLandmark(const TI_3Vec& point);
  // A landmark takes the last button with it and the others follow the renumbered
  // landmarks; any other element is deleted as by the base.
  void DeleteActive(bool onlyCreatedHere) override;

  // A line of the given plane, coloured by the plane; the oblique line follows the slab
  // thickness of those parameters.
  void AddLine(MPR_GE_Line_Type type, const std::shared_ptr<Vol_Params>& params);
  // A plane line turned the plane: the window recentres (reference windows) or keeps its
  // pan, the plane's first axis is no longer fixed, and the window manager is told.
  void LineModification();

  // A manager drawing a frozen copy of this one's elements and parameters.
  GE_Manager* Clone() const override;

  // The base's press; a grabbed curve writes its points into the parameters' curve and
  // draws the borders of the curve slab.
  bool LButtonDown(POINT point) override;
  // The base's release; a curve writes its points and the curve callback runs (true).
  bool LButtonUp(POINT point) override;
  // The curve element follows the parameters' curve: built again (none when the curve
  // has no points), loaded when the curve changed, or forgotten with the curve.
  void SetSpline();
  void UpdateSpline();
  void ResetInteractiveSpline();

 protected:
  // A landmark (with its button, up to the landmark limit) in the landmark mode, else
  // the volume base's element; a curve element is not deletable.
  GE_Interactive* CreateNewElement() override;
  // The numbered button of the next landmark, bottom left, one line per landmark,
  // already added; it hands itself to the landmark callback when pressed.
  MPR_GE_LandmarkButton* CreateNewLandmarkButton();
  // The next landmark (not yet added) with its button (added); null at the limit.
  MPR_GE_Landmark* CreateNewLandmark();

 private:
  std::shared_ptr<MPR_Params> m_params;
  std::shared_ptr<MPR_Params> m_ownParams;
  TI_Box m_box;
  bool m_splineJustSet = false;
  LineModifCB m_splineModifCB = nullptr;
  LineModifCB m_lineModifCB = nullptr;
  void* m_lineModifData = nullptr;
  LandmarkCB m_landmarkCB = nullptr;
  void* m_landmarkData = nullptr;
  int m_landmarkLimit = 999;
};

class MPR_GE_LineBullets;

class MPR_GE_Line : public GE_Interactive {
 public:
  MPR_GE_Line(GE_Container* container, MPR_GE_Line_Type type, std::shared_ptr<Vol_Params> params);
  MPR_GE_Line(const MPR_GE_Line& other);
  MPR_GE_Line& operator=(const MPR_GE_Line& other);
  ~MPR_GE_Line() override;

  MPR_GE_Line_Type GetLineType() const { return m_type; }
  void SetThickness(float* thickness) { m_thickness = thickness; }
  void SetDisplayMainLine(bool on) { m_displayMainLine = on; }
  // The reference point of the line's parameters (null without parameters).
  TI_IDVec* GetRefPoint() const;
  // The plane drawn: the own plane of a reference line, else the parameters' plane.
  TI_IDVec* GetPlaneEq() const;
  const std::shared_ptr<Vol_Params>& GetVolParams() const { return m_params; }
  MPR_GE_LineBullets* GetBullets() const { return m_bullets; }

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  void DrawVertices(FWK::IGraphics*) override {}
  // Drags the main line: the plane turns about the reference point.
  void Modify(const GE_Vertex& mouse) override;
  // Only the oblique line can be grabbed (its main line); other types are never hit.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  bool TestVertexVisibility(GE_Vertex&) override { return false; }
  unsigned int GetID() override;

  // The reference point, the two ends of the line on the view border, and the points
  // 15 pixels from the reference point along the line (image coordinates).
  bool CalcVertices(TI_3Vec out[4]);
  // The line where the plane moved by shift millimetres cuts the view: 2 with a segment
  // (clipped to the view when clip is set), 1 or 0 when the plane is parallel to the
  // view (1: the view lies on the shifted side), 0 when the line misses the view.
  int CalcShiftedPlaneIntersection(float shift, TI_3Vec out[2], bool clip);

 private:
  void MyDraw(FWK::IGraphics* graphics);
  // The lines of a parallel export's slices with their numbers (the first and last can be
  // dragged: vertices 3 and 4 hold their midpoints).
  void DrawRake(FWK::IGraphics* graphics);
  // Arrows across the first slice's segment A-B pointing the way the slices go.
  void DrawArrows(FWK::IGraphics* graphics, const TI_3Vec& A, const TI_3Vec& B, bool reversed);
  // The hatched slab between the first and last slices of a plane parallel to the view.
  void DrawSlab(FWK::IGraphics* graphics, float first, float last);
  // The parallel protocol in use by the manager's parameters, or null.
  Vol_ExportProtocol* ParallelProtocol() const;
  MPR_Params* ManagerParams() const;

  MPR_GE_Line_Type m_type;
  std::shared_ptr<Vol_Params> m_params;
  TI_IDVec m_ownPlane;
  float* m_thickness = nullptr;
  bool m_displayMainLine = true;
  MPR_GE_LineBullets* m_bullets = nullptr;  // owned by the container
};

class MPR_GE_LineBullets : public GE_Interactive {
 public:
  MPR_GE_LineBullets(GE_Container* container, MPR_GE_Line_Type type);
  MPR_GE_LineBullets(const MPR_GE_LineBullets&) = default;
  ~MPR_GE_LineBullets() override;

  void SetLine(MPR_GE_Line* line) { m_line = line; }
  MPR_GE_Line* GetLine() const { return m_line; }
  TI_IDVec* GetRefPoint() const { return m_line ? m_line->GetRefPoint() : nullptr; }
  TI_IDVec* GetPlaneEq() const { return m_line ? m_line->GetPlaneEq() : nullptr; }

  // The two bullets on the line, 0.8 of the way from the reference point to the border
  // (screen coordinates); false without a line or when the line has no direction.
  bool CalcVertices();
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  void DrawVertices(FWK::IGraphics* graphics) override;
  // Moves the plane (and the shared reference point) along its normal.
  void Modify(const GE_Vertex& mouse) override;
  bool TestVertexVisibility(GE_Vertex& mouse) override;
  unsigned int GetID() override;

 private:
  MPR_GE_Line* m_line = nullptr;  // not owned
  bool m_reserved = false;
};

// A text button that shows the slab thickness and reports clicks through its callback
// (value 60 for the left button, -60 for the right one).
class MPR_GE_Thickness : public GE_TextButton {
 public:
  explicit MPR_GE_Thickness(GE_Container* container);
  MPR_GE_Thickness(const MPR_GE_Thickness& other);
  ~MPR_GE_Thickness() override;

  void SetThickness(float** thickness) { m_thickness = thickness; }
  // The thickness the button shows (0 when it is bound to none).
  float GetShownThickness() const { return m_thickness && *m_thickness ? **m_thickness : 0.0f; }

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  using GE_TextButton::RButtonDown;
  bool RButtonDown(const TI_3Vec& point) override;
  using GE_TextButton::LButtonDown;
  bool LButtonDown(const GE_Vertex& mouse) override;

 private:
  float** m_thickness = nullptr;
  float m_frozen = 0.0f;
  float* m_frozenPointer = nullptr;
};

// The shared reference point; a drag keeps it within its plane inside the volume, 0.6 voxel
// in from the faces (except in a curve window), and lets the windows recentre.
class MPR_GE_RefPoint : public Vol_GE_RefPoint {
 public:
  explicit MPR_GE_RefPoint(GE_Container* container);
  MPR_GE_RefPoint(const MPR_GE_RefPoint&) = default;
  ~MPR_GE_RefPoint() override;

  void Modify(const GE_Vertex& mouse) override;
};

// A numbered point of the volume; it keeps its 3D position when the plane changes and
// shows (and can be grabbed) only in a plane that contains it. Its serial number is its
// landmark number.
class MPR_GE_Landmark : public GE_Point {
 public:
  MPR_GE_Landmark(GE_Container* container, GE_Mode mode);
  MPR_GE_Landmark(const MPR_GE_Landmark&) = default;
  MPR_GE_Landmark& operator=(const MPR_GE_Landmark&) = default;
  ~MPR_GE_Landmark() override;

  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }
  void ProjectOnPlane(TI_3Vec*) override {}
  // Screen distance with the depth weighted tenfold.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
};

// The in-image button of a landmark (not owned).
class MPR_GE_LandmarkButton : public GE_TextButton {
 public:
  explicit MPR_GE_LandmarkButton(GE_Container* container);
  MPR_GE_LandmarkButton(const MPR_GE_LandmarkButton&) = default;
  MPR_GE_LandmarkButton& operator=(const MPR_GE_LandmarkButton&) = default;
  ~MPR_GE_LandmarkButton() override;

  MPR_GE_Landmark* GetLandmark() const { return m_landmark; }
  void SetLandmark(MPR_GE_Landmark* landmark) { m_landmark = landmark; }
  // A new landmark at the vertex, linked to this button, and a ">>" button beside this
  // one, linked to it too.
  void CreateLandmark(GE_Vertex* vertex);

  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }

 private:
  MPR_GE_Landmark* m_landmark = nullptr;
};
