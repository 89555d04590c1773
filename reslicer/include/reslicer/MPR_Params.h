// The parameters of an MPR window and of its group, and the enumerations every MPR view
// uses. Like its base, MPR_Params keeps most values as a pointer to the value in use and
// an own storage slot: an assignment shares the source's values (every window of a group
// reads and writes the group's plane, slab and curve), LocalizePointers makes them private
// again and LocalizeValues copies the shared values into the own slots.
#pragma once

#include <reslicer/MPR_ExportProtocol.h>

#include <raycaster/Vol_Params.h>

#include <viewgrid/Dsp_ParamsModel.h>

#include <foundation/GColor.h>
#include <rastercore/TI_ID.h>
#include <rastercore/TI_Vec.h>

#include <memory>

class TI_ISpline;
class TI_Spline;

// The interaction mode of an MPR window; the numbers travel in commands and menus.
enum MPR_Mode : int {
  MPR_Mode_Neutral = 0,
  MPR_Mode_Distance = 1,
  MPR_Mode_Arrow = 2,
  MPR_Mode_Text = 3,
  MPR_Mode_Angle = 4,
  MPR_Mode_RecistManual = 5,
  MPR_Mode_RecistContour = 6,
  MPR_Mode_HUValue = 7,
  MPR_Mode_Zoom = 8,
  MPR_Mode_Pan = 9,
  MPR_Mode_Scroll = 10,
  MPR_Mode_Rotation3D = 11,
  MPR_Mode_RotationX = 12,
  MPR_Mode_RotationY = 13,
  MPR_Mode_Curve = 14,
  MPR_Mode_Landmark = 15,
  MPR_Mode_Windowing = 16,
  MPR_Mode_VOIMinus = 17,
  MPR_Mode_VOIPlus = 18,
};
// The action name of a mode ("ACTION_NEUTRAL", ...), null for a value outside 0..18.
const char* MPR_ModeActionName(int mode);

// How the samples across the slab thickness are combined.
enum MPR_Algorithm : int {
  MPR_Algorithm_Average = 0,
  MPR_Algorithm_MIP = 1,
  MPR_Algorithm_MinIP = 2,
  MPR_Algorithm_Radiograph = 3,  // an average slab shown through the radiograph attenuation
};
// "ACTION_MOY", "ACTION_MIP", "ACTION_MINIP"; null for any other value.
const char* MPR_AlgorithmActionName(int algorithm);

// Which export protocol of a stack window is current; any other value means no stack.
enum MPR_StackType : int { MPR_StackType_Parallel = 1, MPR_StackType_Radial = 2 };

// The role of a window in an MPR layout.
enum MPR_Role : int {
  MPR_Role_Main = 1,
  MPR_Role_MainHorizontal = 2,
  MPR_Role_MainVertical = 3,
  MPR_Role_Reference = 4,
  MPR_Role_Curve = 5,
  MPR_Role_Sectional = 6,
  MPR_Role_StackMain = 7,
  MPR_Role_StackFirst = 8,
  MPR_Role_StackLast = 9,
  MPR_Role_StackDialog = 10,
  MPR_Role_AnyStack = 11,  // the minor role of roles 7, 8 and 9
};
// Roles 7, 8 and 9 are oblique planes too (major role 1); others are their own.
int MPR_MajorRole(int role);
// 11 for roles 7, 8 and 9; others are their own.
int MPR_MinorRole(int role);
// Roles 1, 2, 3 and 7: the windows whose plane turns.
bool MPR_IsRoleMain(int role);

// The window-parameter types by which the layout's parameter model keeps each window's set.
enum : int {
  MPR_Type_Group = 100,
  MPR_Type_Curve = 101,
  MPR_Type_Node102 = 102,
  MPR_Type_References = 103,
  MPR_Type_Node104 = 104,
  MPR_Type_Axial = 105,
  MPR_Type_Coronal = 106,
  MPR_Type_Sagittal = 107,
  MPR_Type_Main = 108,  // main and stack windows (roles 1, 7, 8, 9)
  MPR_Type_Sectional = 109,
};

// Flag bits of MPR_Params::m_flags.
enum : unsigned long {
  MPR_Flag_ExportRendering = 1,   // an export renders its images
  MPR_Flag_ExportReference = 2,   // an export renders its reference image
};

// The canonical normal of a reference window (axial (0,0,1), coronal (0,1,0), sagittal
// (-1,0,0)) for a parameter type 105..107; false for any other type.
bool MPR_ReferenceNormal(int type, TI_3Vec* normal);

class MPR_Params : public Vol_Params {
 public:
  MPR_Params();
  // Shares what the source shares (pointers and curve are copied).
  MPR_Params(const MPR_Params& other);
  MPR_Params& operator=(const MPR_Params& other);
  ~MPR_Params() override;

  void Reset() override;
  void Backup(const Dsp_Params* source) override;
  void RecoverFromBackup(Dsp_Params* backup) override;
  using Vol_Params::LocalizeValues;
  void LocalizeValues(const Vol_Params* source) override;
  void LocalizePointers() override;
  // A private copy with its own curve; the caller owns it.
  Dsp_Params* Clone(int flags) override;
  // A parallel or a radial protocol becomes current (and that kind's protocol in use);
  // a protocol of another kind changes nothing; null clears the current protocol.
  void SetExportProtocol(Vol_ExportProtocol* protocol) override;
  // 1 for mode 17, 0 for mode 18, 2 otherwise.
  Vol_VOIMode GetVOIMode() override;

  void SetStackType(int type);
  bool IsStackType(int type) const;
  int GetMainImageNum() const;
  void SetMainImageNum(int n);
  unsigned int GetIDMainImage() const { return m_mainImageFrac->GetID(); }
  // The wheel of a stack window: moves the stack through the current protocol.
  bool MoveParallel(int role, float steps);

  void ModifyFlag(unsigned long remove, unsigned long add) { m_flags = (m_flags | add) & ~remove; }
  bool ContainsFlag(unsigned long f) const { return (m_flags & f) == f; }
  unsigned long GetFlags() const { return m_flags; }
  void SetRole(int role) { m_role = role; }
  int GetRole() const { return m_role; }
  // The horizontal (2) and vertical (3) obliques look along the main plane's second and
  // first axis; x and y follow from the new normal. Other roles change nothing.
  void CalcOrthoCoords(TI_3Vec* x, TI_3Vec* y, TI_3Vec* n) const;

  // Values in use (through the pointers).
  float GetThickness() const { return *m_thickness; }
  // The slot the thickness in use is read from (elements that follow later changes).
  float* GetThicknessPointer() const { return m_thickness; }
  // The pointer itself, for elements that follow where the thickness is read from.
  float** GetThicknessSlot() { return &m_thickness; }
  void SetThickness(float t) { *m_thickness = t; }
  int GetRecenter() const { return *m_recenter; }
  void SetRecenter(int r) { *m_recenter = r; }
  int GetAlgorithm() const { return *m_algorithm; }
  void SetAlgorithm(int a) { *m_algorithm = a; }
  int GetFixedOrientation() const { return *m_fixedOrientation; }
  void SetFixedOrientation(int f) { *m_fixedOrientation = f; }
  TI_IDFloat& MainImageFrac() { return *m_mainImageFrac; }
  TI_ID& CurveID() { return *m_curveID; }
  float GetCurveThickness() const { return *m_curveThickness; }
  float* GetCurveThicknessPointer() const { return m_curveThickness; }
  void SetCurveThickness(float t) { *m_curveThickness = t; }
  TI_IDFloat& SectionalPos() { return *m_sectionalPos; }
  // Points the sectional position at a slot that outlives this set (a workspace's own
  // shared position); null returns it to the own slot.
  void SetSectionalPosPointer(TI_IDFloat* slot) { m_sectionalPos = slot ? slot : &m_ownSectionalPos; }
  TI_IDFloat& SectionalWidth() { return *m_sectionalWidth; }
  // The curve shared by the group (may be null until the group creates it): the curve the
  // user draws in the MPR workspace, a vessel's centre line in the vessel workspace.
  // Copies and assignments share the curve object itself.
  const std::shared_ptr<TI_ISpline>& GetCurve() const { return m_curve; }
  void SetCurve(std::shared_ptr<TI_ISpline> curve) { m_curve = std::move(curve); }
  // The curve when it is one the user draws and edits; null otherwise.
  TI_Spline* GetDrawnCurve() const;
  // The thickness pointer of a curve window is pointed at the curve thickness.
  void PointThicknessAtCurveThickness() { m_thickness = m_curveThickness; }
  // The thickness becomes private, starting from the value in use.
  void LocalizeThickness() {
    m_ownThickness = *m_thickness;
    m_thickness = &m_ownThickness;
  }
  // The thickness is read and written through the other set's (shared again).
  void ShareThickness(const MPR_Params& other) { m_thickness = other.m_thickness; }
  void SetOwnThickness(float t) { m_ownThickness = t; }
  // The recentring state becomes private, starting from the value in use; or points at
  // a slot that outlives this set.
  void LocalizeRecenter() {
    m_ownRecenter = *m_recenter;
    m_recenter = &m_ownRecenter;
  }
  void SetRecenterPointer(int* slot) { m_recenter = slot ? slot : &m_ownRecenter; }
  // The algorithm and the fixed-orientation flag become private, from the values in use.
  void LocalizeAlgorithm() {
    m_ownAlgorithm = *m_algorithm;
    m_algorithm = &m_ownAlgorithm;
  }
  void LocalizeFixedOrientation() {
    m_ownFixedOrientation = *m_fixedOrientation;
    m_fixedOrientation = &m_ownFixedOrientation;
  }

  bool GetFixedPanoramicOrientation() const { return m_fixedPanoramicOrientation; }
  void SetFixedPanoramicOrientation(bool on) { m_fixedPanoramicOrientation = on; }
  int GetMode() const { return m_mode; }
  void SetMode(int mode) { m_mode = mode; }
  int GetPanoramicZoomType() const { return m_panoramicZoomType; }
  void SetPanoramicZoomType(int t) { m_panoramicZoomType = t; }
  float GetCurveMMPerColumn() const { return m_curveMMPerColumn; }
  void SetCurveMMPerColumn(float mm) { m_curveMMPerColumn = mm; }
  Vol_ExportProtocol* GetParallelProtocol() const { return m_pParallel; }
  Vol_ExportProtocol* GetRadialProtocol() const { return m_pRadial; }
  // The own radial protocol (in use after Reset).
  MPR_ExportRadialProtocol* GetOwnRadialProtocol() { return &m_radialProtocol; }
  TI_3Vec* GetClipPlanes() { return m_clipPlanes; }
  COLORREF GetColAxial() const { return m_colAxial; }
  COLORREF GetColCoronal() const { return m_colCoronal; }
  COLORREF GetColSagittal() const { return m_colSagittal; }
  COLORREF GetColOblique() const { return m_colOblique; }

 private:
  bool m_fixedPanoramicOrientation = false;
  float* m_thickness;
  float m_ownThickness = -0.001f;
  int* m_recenter;
  int m_ownRecenter = 0;
  int* m_algorithm;
  int m_ownAlgorithm = MPR_Algorithm_MIP;
  COLORREF m_colAxial = 0, m_colCoronal = 0, m_colSagittal = 0, m_colOblique = 0;
  int m_mode = MPR_Mode_Neutral;
  int* m_fixedOrientation;
  int m_ownFixedOrientation = 0;
  // The protocols in use (after Reset the own protocols below).
  Vol_ExportProtocol* m_pParallel = nullptr;
  Vol_ExportProtocol* m_pRadial = nullptr;
  MPR_ExportParallelProtocol m_parallelProtocol;
  MPR_ExportRadialProtocol m_radialProtocol;
  unsigned long m_flags = 0;
  TI_IDFloat* m_mainImageFrac;
  TI_IDFloat m_ownMainImageFrac;
  int m_role = 0;
  std::shared_ptr<TI_ISpline> m_curve;
  TI_ID* m_curveID;
  TI_ID m_ownCurveID;
  float* m_curveThickness;
  float m_ownCurveThickness = 0.0f;
  TI_IDFloat* m_sectionalPos;
  TI_IDFloat m_ownSectionalPos;
  TI_IDFloat* m_sectionalWidth;
  TI_IDFloat m_ownSectionalWidth;
  int m_panoramicZoomType = 0;
  float m_curveMMPerColumn = 0.0f;
  TI_3Vec m_clipPlanes[4];
};

// The tree of parameter slots of an MPR layout, by window type: 100 (group) has 101 (curve)
// and 102; 102 has 103 (references) and 104; 103 has 105, 106, 107 (axial, coronal,
// sagittal); 104 has 108 (main and stack windows) and 109 (sectional).
class MPR_ParamsModel : public Dsp_ParamsModel {
 public:
  MPR_ParamsModel() = default;
  MPR_ParamsModel(const MPR_ParamsModel& other) = default;
  MPR_ParamsModel& operator=(const MPR_ParamsModel& other) = default;
  ~MPR_ParamsModel() override = default;

  int GetNumOfSons() override;
  // Son 0 is the first listed; any other index the second (the third for 103 and 2).
  int GetTypeOfSon(int index) override;
  // A reference window's stored parameters come back looking along their own axis.
  std::shared_ptr<Dsp_Params> SeekType(int type) override;
  // A new empty model.
  Dsp_ParamsModel* Clone() override { return new MPR_ParamsModel(); }
};
