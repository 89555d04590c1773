// Small elements of the MPR windows: the orientation frame (a fixed-angle view of the
// volume box with the current plane cut through it, bottom right of a main window), the
// clipping sphere of the volume rendering shown and edited as a circle, the number of the
// exported slice a stack window shows, and the voxel-value probe, which refuses a value in
// a thick slab.
#pragma once

#include <raycaster/Vol_GE.h>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_ID.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_TextBox.h>

// Element mode of the orientation frame (shared numbering with the framework's modes).
enum : int32_t { MPR_GE_Mode3DFrame = 107 };

class TI_ClippingObjectManager;

class MPR_GE_3DFrame : public GE_Base {
 public:
  explicit MPR_GE_3DFrame(GE_Container* container);
  MPR_GE_3DFrame(const MPR_GE_3DFrame&) = default;
  ~MPR_GE_3DFrame() override;

  // The box with the plane's section, the visible back faces in the plane colours, the
  // letters "H" and "R", the reference point and the edges; nothing while the manager
  // renders into its output raster or without a volume box.
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  bool IsResettable() const override { return false; }

 protected:
  // The manager's volume box turned to the fixed view angle, 13 % of the smaller view side
  // in size, placed at the bottom-right corner.
  void CalcBox();

  TI_Box m_box;
};

class MPR_GE_ClippingSphere : public GE_Circle {
 public:
  explicit MPR_GE_ClippingSphere(GE_Container* container);
  MPR_GE_ClippingSphere(const MPR_GE_ClippingSphere&) = default;
  ~MPR_GE_ClippingSphere() override;

  void SetRefPoint(TI_IDVec* point) { m_refPoint = point; }
  TI_IDVec GetRefPoint() const { return m_refPoint ? *m_refPoint : TI_IDVec(); }
  void SetCOM(TI_ClippingObjectManager* manager) { m_com = manager; }

  // The active clipping sphere as a circle about its centre; false without one.
  bool Draw(FWK::IGraphics* graphics) override;
  // A fresh sphere in the same container, without reference point or manager.
  GE_Base* Clone() const override;
  bool IsDisplayed() const override;
  bool IsResettable() const override { return false; }
  void DrawVertices(FWK::IGraphics*) override {}
  // The circle's drag (vertex 0 moves it, vertex 1 sets its radius); the sphere takes the
  // radius, then the modify callback runs (it moves the sphere's centre).
  void Modify(const GE_Vertex& mouse) override;
  // Squared screen distance to the rim; the rim becomes the active vertex within the threshold.
  float Distance2(const TI_3Vec& imagePoint, bool* changed) override;
  unsigned int GetID() override;
  virtual void DrawActiveVertex(FWK::IGraphics*) {}

 private:
  bool SphereShown() const;

  TI_IDVec* m_refPoint = nullptr;
  TI_ClippingObjectManager* m_com = nullptr;
  TI_IDVec m_ownPoint;
};

// The number of the exported slice a stack window shows, at the bottom edge.
class MPR_GE_StackInfo : public GE_StaticText {
 public:
  explicit MPR_GE_StackInfo(GE_Container* container);
  MPR_GE_StackInfo(const MPR_GE_StackInfo&) = default;
  ~MPR_GE_StackInfo() override;

  void SetFirst(bool first) { m_first = first; }
  void SetLast(bool last) { m_last = last; }
  // "1" in the first window, the slice count in the last, the main image's number in the
  // main window of a parallel stack; nothing without a protocol (or for a radial main).
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;
  unsigned int GetID() override;

 private:
  bool m_first = false;
  bool m_last = false;
};

// The voxel-value probe of the MPR windows: no value in a slab thicker than three voxels.
class MPR_GE_VoxelValue : public Vol_GE_VoxelValue {
 public:
  MPR_GE_VoxelValue(GE_Container* container, GE_Mode mode);
  MPR_GE_VoxelValue(const MPR_GE_VoxelValue&) = default;
  ~MPR_GE_VoxelValue() override;

  // A copy that keeps showing the value read last wherever no new value can be read.
  GE_Base* Clone() const override;

 protected:
  bool RetrieveValue(int& value) override;
};
