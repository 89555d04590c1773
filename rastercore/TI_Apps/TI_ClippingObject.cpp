/*
 * Clips lines against planes and spheres, and combines the active objects of a manager into one
 * visible interval or a voxel mask. Objects anchored to the screen live in view coordinates, so
 * the manager converts lines for them and invalidates them when the view matrix changes. Objects
 * and manager carry IDs whose sum changes with the clipping state, which lets cached bounds be
 * recognised as outdated. An object points back to its manager without owning it, guarded by a
 * token that expires with the manager.
 */
#include <rastercore/TI_ClippingObject.h>

#include <algorithm>
#include <cmath>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_RealBitVol.h>

namespace {

// Stands for an unlimited interval end along a unit direction.
constexpr float kFar = 1000000.0f;

}  // namespace

// ---- TI_ClippingObject ----

TI_ClippingObject::TI_ClippingObject(TI_ClippingObject* source)
    : manager(nullptr), active(false), screenAnchored(true) {
  if (source) {
    // The copy knows the source's manager but is not in its list. AddClippingObject both lists an
    // object and sets its link.
    manager = source->manager;
    managerAlive = source->managerAlive;
    active = source->active;
    screenAnchored = source->screenAnchored;
  }
}

TI_ClippingObject::~TI_ClippingObject() {}

// The manager reads false as a line removed completely, so a type that can keep part of a line has
// to override this.
bool TI_ClippingObject::LineIntersect(TI_3Vec*, TI_3Vec*, float*, float*) { return false; }

// By default any view change counts; a subclass can compare first, as the plane does.
bool TI_ClippingObject::InvalidateIfNecessary(const TI_Mat&) {
  Invalidate();
  return true;
}

// The raw pointer may outlive the manager; the expired token reveals that and gives null.
TI_ClippingObjectManager* TI_ClippingObject::GetCOM() const { return managerAlive.expired() ? nullptr : manager; }

unsigned int TI_ClippingObject::GetID() {
  TI_ClippingObjectManager* m = GetCOM();
  // Adding the zoom and pan ID makes a change there look like a change of the object itself.
  return m_id + (m ? m->GetZoomPanID() : 0u);
}

void TI_ClippingObject::SetActive(bool b) {
  if (b == active) return;
  // Must be set before the notification, because the manager reads IsActive to decide how to
  // adjust its ID.
  active = b;
  if (TI_ClippingObjectManager* m = GetCOM()) m->ElementActivityChanged(this);
}

void TI_ClippingObject::SetCOM(TI_ClippingObjectManager* m) {
  manager = m;
  if (m)
    managerAlive = m->alive;
  else
    managerAlive.reset();
}

// ---- TI_ClippingPlane ----

TI_ClippingPlane::TI_ClippingPlane(TI_ClippingPlane* source)
    : TI_ClippingObject(source), plane(source ? source->plane : TI_3Vec(0.0f, 0.0f, -1.0f, 0.0f)) {}

TI_ClippingPlane::~TI_ClippingPlane() {}

void TI_ClippingPlane::Transform(const TI_Mat& T) { plane = plane.PlaneTransform(T); }

// Narrows the interval to the side where the plane equation is not positive. For normal (0, 0,
// -1), w = 0 and a ray from z = -5 along +z, a is 5, b is -1 and c is 5, so tIn rises to 5. The
// result may have tIn above tOut; the manager checks for that.
bool TI_ClippingPlane::LineIntersect(TI_3Vec* origin, TI_3Vec* direction, float* tIn, float* tOut) {
  const float a = *origin * plane;
  const float b = *direction * plane;
  const float d = plane.w;
  // A nearly parallel line would divide by almost zero, so it is kept or dropped whole, depending
  // on its origin.
  if (std::fabs(b) < 0.001f) return a + d <= 0.001f;
  const float c = (-d - a) / b;
  if (b > 0.0f)
    *tOut = std::min(*tOut, c);
  else
    *tIn = std::max(*tIn, c);
  return true;
}

TI_ClippingObject* TI_ClippingPlane::Clone() { return new TI_ClippingPlane(this); }

// Compares the plane before and after the view step R. A view change that maps the plane onto
// itself, such as a turn about its normal, leaves its ID and any cached bounds valid.
bool TI_ClippingPlane::InvalidateIfNecessary(const TI_Mat& R) {
  TI_3Vec p1 = plane;
  p1.Normalize();
  TI_3Vec p2 = p1.PlaneTransform(R);
  p2.Normalize();
  const float dx = p2.x - p1.x, dy = p2.y - p1.y, dz = p2.z - p1.z;
  if (dx * dx + dy * dy + dz * dz > 0.000001f || std::fabs(p2.w - p1.w) > 0.01f) {
    Invalidate();
    return true;
  }
  return false;
}

// ---- TI_ClippingSphere ----

TI_ClippingSphere::TI_ClippingSphere(TI_ClippingSphere* source) : TI_ClippingObject(source) {
  // Overrides the base constructor, which sets true or copies the source's value; the centre is in
  // physical coordinates.
  screenAnchored = false;
  if (source) {
    centre = source->centre;
    radius = source->radius;
  }
}

TI_ClippingSphere::~TI_ClippingSphere() {}

// Only the centre moves; a scale in T does not change the radius.
void TI_ClippingSphere::Transform(const TI_Mat& T) { centre *= T; }

// Turns the line onto the z axis, so v.x and v.y are its distance from the centre. With radius 5,
// distance 3 and v.z = -10, s is 4 and the interval is 6 to 14. Unlike the plane, it overwrites
// tIn and tOut, and it expects a unit direction.
bool TI_ClippingSphere::LineIntersect(TI_3Vec* origin, TI_3Vec* direction, float* tIn, float* tOut) {
  TI_3Vec v = *origin - centre;
  v = v * direction->CreateZVecMat().Transpose();
  const float r = radius;
  const float disc = r * r - v.x * v.x - v.y * v.y;
  if (disc < 0.0f) return false;
  const float s = std::sqrt(disc);
  *tIn = -v.z - s;
  *tOut = s - v.z;
  return true;
}

TI_ClippingObject* TI_ClippingSphere::Clone() { return new TI_ClippingSphere(this); }

void TI_ClippingSphere::SetCenter(TI_3Vec c) {
  const float dx = c.x - centre.x, dy = c.y - centre.y, dz = c.z - centre.z;
  // Squared distance: moves up to 0.1 are ignored and the old centre is kept.
  if (dx * dx + dy * dy + dz * dz > 0.01f) {
    Invalidate();
    centre = c;
  }
}

void TI_ClippingSphere::SetRadius(float r) {
  if (std::fabs(r - static_cast<float>(radius)) > 0.1f) {
    Invalidate();
    radius = r;
  }
}

// ---- TI_ClippingSlab ----

TI_ClippingSlab::TI_ClippingSlab(TI_ClippingSlab* source)
    : TI_ClippingObject(source), plane(source ? source->plane : TI_3Vec()), thickness(source ? source->thickness : 0.0f) {}

TI_ClippingSlab::~TI_ClippingSlab() {}

void TI_ClippingSlab::Transform(const TI_Mat& T) { plane = plane.PlaneTransform(T); }

TI_ClippingObject* TI_ClippingSlab::Clone() { return new TI_ClippingSlab(this); }

void TI_ClippingSlab::SetPlane(TI_3Vec p) {
  plane = p;
  // A unit normal makes the thickness a true distance from the plane.
  plane.Normalize();
}

// ---- TI_ClippingObjectManager ----

TI_ClippingObjectManager::TI_ClippingObjectManager(bool withDefaults) : alive(std::make_shared<const int>(0)) {
  // The two default objects start inactive. They sit in the list and are also reachable through
  // their own members.
  if (!withDefaults) return;
  sphere = std::make_shared<TI_ClippingSphere>();
  AddClippingObject(sphere);
  plane = std::make_shared<TI_ClippingPlane>();
  AddClippingObject(plane);
}

// Shares the objects with the source, and they go on reporting to the manager they were added to.
// The token is new because it stands for the lifetime of this instance; assignment leaves it alone
// for the same reason.
TI_ClippingObjectManager::TI_ClippingObjectManager(const TI_ClippingObjectManager& o)
    : TI_ID(o),
      objects(o.objects),
      zoomPanID(o.zoomPanID),
      sphere(o.sphere),
      plane(o.plane),
      physicalToVirtual(o.physicalToVirtual),
      alive(std::make_shared<const int>(0)) {}

TI_ClippingObjectManager& TI_ClippingObjectManager::operator=(const TI_ClippingObjectManager& o) {
  if (this == &o) return *this;
  TI_ID::operator=(o);
  objects = o.objects;
  zoomPanID = o.zoomPanID;
  sphere = o.sphere;
  plane = o.plane;
  physicalToVirtual = o.physicalToVirtual;
  return *this;
}

TI_ClippingObjectManager::~TI_ClippingObjectManager() {
  // Shared objects may belong to another manager, whose link must be left in place.
  for (auto& o : objects)
    if (o->GetCOM() == this) o->SetCOM(nullptr);
}

unsigned int TI_ClippingObjectManager::GetID() {
  unsigned int id = m_id;
  for (auto& o : objects)
    if (o->IsActive()) id += o->GetID();
  return id;
}

void TI_ClippingObjectManager::AddClippingObject(std::shared_ptr<TI_ClippingObject> o) {
  o->SetCOM(this);
  objects.push_back(std::move(o));
}

// Keeps the sum in GetID from returning to an old value. With m_id 10 and an object of ID 4,
// switching it off would drop the sum from 14 to 10; here m_id becomes 15 instead.
void TI_ClippingObjectManager::ElementActivityChanged(TI_ClippingObject* o) {
  m_id += 1;
  if (!o->IsActive()) m_id += o->GetID();
}

void TI_ClippingObjectManager::SetZoomPanID(unsigned int id) {
  if (id != zoomPanID.GetID()) zoomPanID.SetID(id);
}

void TI_ClippingObjectManager::SetPhysicalToVirtual(TI_Mat N) {
  static const int kUsed[12] = {0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14};
  float change = 0.0f;
  for (int i : kUsed) change += std::fabs(physicalToVirtual.m[i] - N.m[i]);
  if (change > 0.001f) {
    // The step from the old view to the new one, so it must be computed before the matrix is
    // replaced.
    const TI_Mat R = physicalToVirtual.Inv() * N;
    for (auto& o : objects)
      if (o->IsActive() && o->IsScreenAnchored()) o->InvalidateIfNecessary(R);
  }
  physicalToVirtual = N;
}

bool TI_ClippingObjectManager::ActiveObjects() const {
  for (auto& o : objects)
    if (o->IsActive()) return true;
  return false;
}

bool TI_ClippingObjectManager::LineIntersect(TI_3Vec* origin, TI_3Vec* direction, float* tIn, float* tOut,
                                             bool reset) {
  const float k = TI_RSqrt(*direction * *direction);
  const TI_3Vec u = *direction * k;
  float start = reset ? -kFar : *tIn;
  float end = reset ? kFar : *tOut;
  for (auto& o : objects) {
    if (!o->IsActive()) continue;
    // Each object gets a fresh interval because the sphere overwrites what it is given.
    float a = -kFar, b = kFar;
    bool kept;
    if (o->IsScreenAnchored()) {
      TI_3Vec p = *origin * physicalToVirtual;
      TI_3Vec v = u;
      // A direction must not pick up the matrix's translation, unlike the origin.
      v.LinearTransform(physicalToVirtual);
      kept = o->LineIntersect(&p, &v, &a, &b);
    } else {
      TI_3Vec p = *origin;
      TI_3Vec v = u;
      kept = o->LineIntersect(&p, &v, &a, &b);
    }
    if (!kept) return false;
    start = std::max(start, a);
    end = std::min(end, b);
    if (start > end) return false;
  }
  *tIn = start * k;
  *tOut = end * k;
  return true;
}

// The caller owns the mask; null means that no object is active.
TI_RealBitVol* TI_ClippingObjectManager::CreateRealBitVol(TI_Box* box) {
  if (!ActiveObjects()) return nullptr;
  const TI_Mat G = box->GetIntToPhysTrans();
  TI_RealBitVol* mask = new TI_RealBitVol(box);
  mask->Clear();
  // One voxel step along x in physical space. It is not normalised, so the returned t values are
  // directly voxel indices.
  TI_3Vec s(1.0f, 0.0f, 0.0f, 0.0f);
  s.LinearTransform(G);
  const int nx = box->GetX(), ny = box->GetY(), nz = box->GetZ();
  const float xMax = static_cast<float>(nx);
  for (int z = 0; z < nz; ++z) {
    // Each worker sets bits of its own lines only; the manager and objects are only read.
#pragma omp parallel for schedule(static)
    for (int y = 0; y < ny; ++y) {
      TI_3Vec p = TI_3Vec(0.0f, static_cast<float>(y), static_cast<float>(z), 0.0f) * G;
      TI_3Vec d = s;
      float t0 = 0.0f, t1 = 0.0f;
      if (!LineIntersect(&p, &d, &t0, &t1, true)) continue;
      // max(0, trunc(t0)) and min(nx - 1, trunc(t1)), without converting far values.
      const int first = t0 <= 0.0f ? 0 : (t0 >= xMax ? nx : static_cast<int>(t0));
      const int last = t1 >= xMax - 1.0f ? nx - 1 : (t1 <= -1.0f ? -1 : static_cast<int>(t1));
      if (first <= last) mask->SetLineOn(first, y, z, last);
    }
  }
  return mask;
}

// Copies the objects themselves, unlike the copy constructor, so the clone can be changed
// independently. The caller owns it.
TI_ClippingObjectManager* TI_ClippingObjectManager::Clone() {
  TI_ClippingObjectManager* c = new TI_ClippingObjectManager(false);
  for (auto& o : objects) {
    std::shared_ptr<TI_ClippingObject> copy(o->Clone());
    // Also replaces the link to the old manager that the copied object took over from its source.
    c->AddClippingObject(copy);
    // Points the clone's own sphere and plane members at the copies, matched by identity.
    if (o == sphere) c->sphere = std::static_pointer_cast<TI_ClippingSphere>(copy);
    if (o == plane) c->plane = std::static_pointer_cast<TI_ClippingPlane>(copy);
  }
  return c;
}
