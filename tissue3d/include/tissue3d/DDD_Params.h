// The display parameters of a 3D view: besides zoom, pan and windowing (Hounsfield units)
// they hold the viewing direction (the view axes, shared between the windows of a group
// so that the MIP and the volume rendering turn together), what the window projects, the
// rendering protocol with its current tissue, and two settings of the group: whether
// Initialize brings the view back to the whole volume seen from the front, and by how
// much the quick pass reduces the volume.
#pragma once

#include <tissue3d/DDD_Renderer.h>

#include <raycaster/Vol_Params.h>

#include <rastercore/TI_ID.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Vec.h>

#include <array>
#include <memory>

class DDD_Protocol;

// The two 3D views of a group: the MIP (or sum) window and the volume-rendering window.
enum DDD_RenderingMode : int { DDD_RENDERING_MIP = 3, DDD_RENDERING_VOLR = 4 };

// The view axes and their stamp, shared by the parameters of one group's windows.
struct DDD_SharedView {
  TI_Mat axes = DDD_View::AnteriorAxes();
  TI_ID stamp{1u};
};

class DDD_Params : public Vol_Params {
 public:
  DDD_Params();
  // Copies share the view axes and the protocol of the source.
  DDD_Params(const DDD_Params& other);
  DDD_Params& operator=(const DDD_Params& other);
  ~DDD_Params() override;

  // Zoom 1, no pan, the anterior view (written to the shared axes).
  void Reset() override;
  // Own view axes again (the values kept), the protocol kept.
  void LocalizePointers() override;
  // A new parameter set with this one's values and an own copy of the axes.
  Dsp_Params* Clone(int kind) override;

  const TI_Mat& GetViewAxes() const { return m_view->axes; }
  void SetViewAxes(const TI_Mat& axes);
  // Turns the view as a drag of dx, dy pixels does.
  void Rotate(float dxPixels, float dyPixels);
  // Follows the other parameters' view axes from now on.
  void ShareViewOf(const DDD_Params& other) { m_view = other.m_view; }
  bool SharesViewWith(const DDD_Params& other) const { return m_view == other.m_view; }

  DDD_Projection GetProjection() const { return m_projection; }
  void SetProjection(DDD_Projection projection);
  std::shared_ptr<DDD_Protocol> GetProtocol() const { return m_protocol; }
  void SetProtocol(std::shared_ptr<DDD_Protocol> protocol);

  // Initialize brings the view back to the whole volume from the front (true at start).
  bool GetFitOnInitialize() const { return m_fitOnInitialize; }
  void SetFitOnInitialize(bool on) { m_fitOnInitialize = on; }
  // The quick pass's volume reduction (2 at start; small views may take 4).
  int GetQuickReduction() const { return m_quickReduction; }
  void SetQuickReduction(int factor);

  // A turn of this window's picture about the screen's vertical axis, degrees, on top of
  // the shared view (the first and last pictures of a 3D export turn).
  float GetYawOffset() const { return m_yawOffset; }
  void SetYawOffset(float degrees);

  // The clipping sphere: only what lies inside it is shown (centred on the reference point
  // of the volume views, else on the volume's centre); radius in millimetres.
  bool GetClippingSphere() const { return m_clippingSphere; }
  void SetClippingSphere(bool on);
  float GetClippingRadius() const { return m_clippingRadius; }

  // The clipping plane: only what lies behind it (seen along the normal) is shown. The
  // plane is fixed in the patient (patient millimetres), so it turns with the object.
  bool GetClippingPlane() const { return m_clippingPlane; }
  void SetClippingPlane(bool on, const TI_3Vec& point, const TI_3Vec& normal);
  void SetClippingPlane(bool on) { SetClippingPlane(on, m_planePoint, m_planeNormal); }
  const TI_3Vec& GetClippingPlanePoint() const { return m_planePoint; }
  const TI_3Vec& GetClippingPlaneNormal() const { return m_planeNormal; }

  // The headlight shading of the volume rendering ("ACTION_LIGHT").
  bool GetLighting() const { return m_lighting; }
  void SetLighting(bool on);

  // The picture's description for the renderer.
  DDD_View GetView() const;
  // Changes whenever anything the picture depends on changed (compared whole).
  std::array<unsigned int, 8> GetRenderKey();

 private:
  std::shared_ptr<DDD_SharedView> m_view;
  DDD_Projection m_projection;
  std::shared_ptr<DDD_Protocol> m_protocol;
  bool m_fitOnInitialize;
  int m_quickReduction;
  float m_yawOffset;
  bool m_clippingSphere;
  bool m_lighting;
  float m_clippingRadius;
  bool m_clippingPlane;
  TI_3Vec m_planePoint;
  TI_3Vec m_planeNormal;
  TI_ID m_ownStamp;
};
