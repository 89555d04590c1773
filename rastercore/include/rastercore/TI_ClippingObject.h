// Clipping objects that cut parts of a volume away for display: a half-space, a ball and
// a slab between two parallel planes, held by the manager of one volume view. A point
// survives when every active object keeps it. Objects and the manager carry change
// stamps whose composite value tells consumers when to rebuild what they derived.
//
// Physical space is the patient space of the volume's boxes; virtual space is the view's
// space given by the manager's physical-to-virtual matrix. A screen-anchored object has
// its geometry in virtual space and keeps its place relative to the view.
#pragma once

#include <list>
#include <memory>

#include <rastercore/TI_ID.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Transformable.h>
#include <rastercore/TI_Vec.h>

class TI_Box;
class TI_ClippingBoundsManager;
class TI_ClippingObjectManager;
class TI_RealBitVol;

class TI_ClippingObject : public TI_Transformable, public TI_ID {
public:
  // Stamp 0, inactive, screen-anchored, no manager; with a source, its manager and flags.
  explicit TI_ClippingObject(TI_ClippingObject* source = nullptr);
  TI_ClippingObject(const TI_ClippingObject& o) = default;
  TI_ClippingObject& operator=(const TI_ClippingObject& o) = default;
  virtual ~TI_ClippingObject();

  // Narrows the bounds manager's current table to what the object keeps; false only
  // when interrupted.
  virtual bool UpdateClippingBounds(TI_ClippingBoundsManager* m) = 0;
  // The kept parameter interval of origin + t·direction; false when the line misses
  // the kept region (the base keeps nothing along a line).
  virtual bool LineIntersect(TI_3Vec* origin, TI_3Vec* direction, float* tIn, float* tOut);
  // A new object of the same class made from this one (stamp 0); the caller owns it.
  virtual TI_ClippingObject* Clone() = 0;
  // Called when the view's matrix changed by R: invalidates when that moves the object.
  virtual bool InvalidateIfNecessary(const TI_Mat& R);

  // The object's stamp plus its manager's zoom-pan stamp.
  unsigned int GetID() override;
  using TI_ID::SetID;

  bool IsActive() const { return active; }
  bool IsScreenAnchored() const { return screenAnchored; }
  // A change of activity is reported to the manager's stamp.
  void SetActive(bool b);
  void SetCOM(TI_ClippingObjectManager* m);
  // The manager the object reports to; null when none or when it no longer exists.
  TI_ClippingObjectManager* GetCOM() const;

protected:
  TI_ClippingObjectManager* manager;
  bool active;
  bool screenAnchored;

private:
  // Expires with the manager, so that an object never reports to a destroyed one.
  std::weak_ptr<const int> managerAlive;
};

// Keeps a·x + b·y + c·z + d <= 0.
class TI_ClippingPlane : public TI_ClippingObject {
public:
  // Plane (0, 0, -1, 0) (keeps z >= 0) or the source's.
  explicit TI_ClippingPlane(TI_ClippingPlane* source = nullptr);
  TI_ClippingPlane(const TI_ClippingPlane& o) = default;
  TI_ClippingPlane& operator=(const TI_ClippingPlane& o) = default;
  ~TI_ClippingPlane() override;

  void Transform(const TI_Mat& T) override;
  bool UpdateClippingBounds(TI_ClippingBoundsManager* m) override;
  bool LineIntersect(TI_3Vec* origin, TI_3Vec* direction, float* tIn, float* tOut) override;
  TI_ClippingObject* Clone() override;
  bool InvalidateIfNecessary(const TI_Mat& R) override;

  // Stores the plane as given; the stamp does not change.
  void SetPlane(TI_3Vec p) { plane = p; }
  TI_3Vec GetPlane() const { return plane; }

protected:
  TI_3Vec plane;
};

// Keeps the points within the radius of the centre; geometry in physical space.
class TI_ClippingSphere : public TI_ClippingObject {
public:
  explicit TI_ClippingSphere(TI_ClippingSphere* source = nullptr);
  TI_ClippingSphere(const TI_ClippingSphere& o) = default;
  TI_ClippingSphere& operator=(const TI_ClippingSphere& o) = default;
  ~TI_ClippingSphere() override;

  void Transform(const TI_Mat& T) override;
  bool UpdateClippingBounds(TI_ClippingBoundsManager* m) override;
  bool LineIntersect(TI_3Vec* origin, TI_3Vec* direction, float* tIn, float* tOut) override;
  TI_ClippingObject* Clone() override;

  // Moves of 0.1 mm or less are ignored.
  void SetCenter(TI_3Vec c);
  // Changes of 0.1 mm or less are ignored.
  void SetRadius(float r);
  TI_3Vec GetCenter() const { return centre; }
  TI_IDFloat* GetRadius() { return &radius; }
  // The handle through which a background computation of the bounds is interrupted.
  TI_Multithread* GetInterruptHandle() { return &interrupt; }

protected:
  TI_3Vec centre;
  TI_IDFloat radius;
  TI_Multithread interrupt;
};

// Keeps the points whose signed distance from the plane is within half the thickness.
class TI_ClippingSlab : public TI_ClippingObject {
public:
  explicit TI_ClippingSlab(TI_ClippingSlab* source = nullptr);
  TI_ClippingSlab(const TI_ClippingSlab& o) = default;
  TI_ClippingSlab& operator=(const TI_ClippingSlab& o) = default;
  ~TI_ClippingSlab() override;

  void Transform(const TI_Mat& T) override;
  bool UpdateClippingBounds(TI_ClippingBoundsManager* m) override;
  TI_ClippingObject* Clone() override;

  // Stores the plane normalised; the stamp does not change.
  void SetPlane(TI_3Vec p);
  void SetThickness(float t) { thickness = t; }
  TI_3Vec GetPlane() const { return plane; }
  float GetThickness() const { return thickness; }

protected:
  TI_3Vec plane;
  float thickness;
};

class TI_ClippingObjectManager : public TI_ID {
public:
  using ObjectList = std::list<std::shared_ptr<TI_ClippingObject>>;

  // With defaults: an inactive sphere and an inactive screen-anchored plane (0, 0, -1, 0),
  // appended in this order and designated.
  explicit TI_ClippingObjectManager(bool withDefaults);
  // The copy shares the objects (which keep reporting to the source), the designations,
  // the stamps and the matrix.
  TI_ClippingObjectManager(const TI_ClippingObjectManager& o);
  TI_ClippingObjectManager& operator=(const TI_ClippingObjectManager& o);
  // Objects that report to this manager are detached from it.
  virtual ~TI_ClippingObjectManager();

  // Own stamp plus the stamps of the active objects.
  unsigned int GetID() override;
  using TI_ID::SetID;
  // The kept interval of origin + t·direction over every active object, in units of
  // the direction as given; false when nothing of the line is kept.
  virtual bool LineIntersect(TI_3Vec* origin, TI_3Vec* direction, float* tIn, float* tOut, bool reset);

  void AddClippingObject(std::shared_ptr<TI_ClippingObject> o);
  void ElementActivityChanged(TI_ClippingObject* o);
  const ObjectList& GetClippingObjects() const { return objects; }

  void SetZoomPanID(unsigned int id);
  unsigned int GetZoomPanID() { return zoomPanID.GetID(); }
  TI_Mat GetPhysicalToVirtual() const { return physicalToVirtual; }
  // A real change invalidates the active screen-anchored objects that it moves.
  void SetPhysicalToVirtual(TI_Mat N);

  std::shared_ptr<TI_ClippingSphere> GetClippingSphere() const { return sphere; }
  std::shared_ptr<TI_ClippingPlane> GetClippingPlane() const { return plane; }
  bool IsClippingSphereActive() const { return sphere && sphere->IsActive(); }
  bool IsClippingPlaneActive() const { return plane && plane->IsActive(); }
  bool ActiveObjects() const;

  // The kept region rasterised on the box (set bits survive); null when no object is
  // active. The caller owns the mask.
  TI_RealBitVol* CreateRealBitVol(TI_Box* box);
  // Independent copies of the objects under a new manager; the caller owns it.
  TI_ClippingObjectManager* Clone();

private:
  friend class TI_ClippingObject;

  ObjectList objects;
  TI_ID zoomPanID;
  std::shared_ptr<TI_ClippingSphere> sphere;
  std::shared_ptr<TI_ClippingPlane> plane;
  TI_Mat physicalToVirtual;
  // Lives exactly as long as this manager; objects watch it.
  std::shared_ptr<const int> alive;
};
