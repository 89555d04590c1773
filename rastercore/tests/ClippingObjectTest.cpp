// Clipping objects and their manager: stamps, line queries in physical and virtual
// space, the rasterised kept region, copies, clones and the lifetime of the back-pointer.
#include <gtest/gtest.h>

#include "ExpectVec.h"
#include <omp.h>

#include <cmath>
#include <cstring>
#include <memory>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_ClippingObject.h>
#include <rastercore/TI_RealBitVol.h>

namespace {

// Only the shift along x, y and z is set here; the rest stays as the default matrix has it, which
// must be the identity for this to be a pure translation.
TI_Mat Translation(float x, float y, float z) {
  TI_Mat m;
  m.m12 = x;
  m.m13 = y;
  m.m14 = z;
  return m;
}

}  // namespace

TEST(TI_ClippingObjectManager, DefaultObjectsAreInactive) {
  TI_ClippingObjectManager m(true);
  const auto& objects = m.GetClippingObjects();
  ASSERT_EQ(objects.size(), 2u);
  EXPECT_EQ(objects.front(), std::static_pointer_cast<TI_ClippingObject>(m.GetClippingSphere()));
  EXPECT_EQ(objects.back(), std::static_pointer_cast<TI_ClippingObject>(m.GetClippingPlane()));
  EXPECT_FALSE(m.ActiveObjects());
  EXPECT_FALSE(m.IsClippingSphereActive());
  EXPECT_FALSE(m.IsClippingPlaneActive());
  EXPECT_EQ(m.GetID(), 0u);
  TI_Box box(8, 8, 8);
  // Without an active object there is no mask at all, which callers have to tell from a mask with
  // no bit set.
  EXPECT_EQ(m.CreateRealBitVol(&box), nullptr);
  EXPECT_FALSE(m.GetClippingSphere()->IsScreenAnchored());
  EXPECT_TRUE(m.GetClippingPlane()->IsScreenAnchored());
  EXPECT_EQ(m.GetClippingPlane()->GetCOM(), &m);
  ExpectVec(m.GetClippingPlane()->GetPlane(), 0, 0, -1);
  EXPECT_EQ(m.GetClippingSphere()->GetRadius()->operator float(), 0.0f);

  TI_ClippingObjectManager bare(false);
  EXPECT_TRUE(bare.GetClippingObjects().empty());
  EXPECT_EQ(bare.GetClippingSphere(), nullptr);
  EXPECT_FALSE(bare.IsClippingPlaneActive());
}

TEST(TI_ClippingObjectManager, ActivityChangesNeverRepeatAStamp) {
  TI_ClippingObjectManager m(true);
  auto plane = m.GetClippingPlane();
  // The manager's id is its own stamp plus the ids of its active objects, and an object's id is
  // its own stamp plus the zoom-pan stamp. Here that is 1 + 0.
  plane->SetActive(true);
  EXPECT_EQ(m.GetID(), 1u);
  EXPECT_TRUE(m.IsClippingPlaneActive());
  plane->SetActive(true);  // no change
  EXPECT_EQ(m.GetID(), 1u);
  plane->Invalidate();
  EXPECT_EQ(m.GetID(), 2u);
  // The plane's term drops out of the sum. Raising the manager's own stamp from 1 to 2 would
  // repeat the id 2 of a moment ago, so it takes over the plane's 1 as well and becomes 3.
  plane->SetActive(false);
  EXPECT_EQ(m.GetID(), 3u);  // 1 + 1 + the plane's 1
  plane->SetActive(true);
  EXPECT_EQ(m.GetID(), 5u);  // 4 + the plane's 1
  // The zoom-pan stamp enters every object's id.
  m.SetZoomPanID(10);
  EXPECT_EQ(m.GetZoomPanID(), 10u);
  EXPECT_EQ(plane->GetID(), 11u);
  EXPECT_EQ(m.GetID(), 15u);
  m.GetClippingSphere()->Invalidate();  // inactive: no term
  EXPECT_EQ(m.GetID(), 15u);
  // Adding an active object touches no stamp except through its own term.
  auto extra = std::make_shared<TI_ClippingPlane>();
  extra->SetActive(true);
  extra->SetID(3u);
  m.AddClippingObject(extra);
  EXPECT_EQ(extra->GetCOM(), &m);
  EXPECT_EQ(m.GetID(), 15u + 13u);
}

TEST(TI_ClippingObjectManager, DefaultPlaneKeepsPositiveZ) {
  TI_ClippingObjectManager m(true);
  m.GetClippingPlane()->SetActive(true);
  TI_3Vec o(0, 0, -5, 0), d(0, 0, 2, 0);
  float t0 = 0, t1 = 0;
  // The plane (0, 0, -1, 0) keeps z >= 0, which -5 + 2t reaches at t = 2.5. The far end is a limit
  // of 1000000 along the normalised direction, divided by the length 2.
  ASSERT_TRUE(m.LineIntersect(&o, &d, &t0, &t1, true));
  EXPECT_NEAR(t0, 2.5f, 1e-4f);
  EXPECT_NEAR(t1, 500000.0f, 1.0f);
  // Without reset the given interval takes part, in units of the normalised direction.
  t0 = -100.0f;
  t1 = 20.0f;
  ASSERT_TRUE(m.LineIntersect(&o, &d, &t0, &t1, false));
  EXPECT_NEAR(t0, 2.5f, 1e-4f);
  EXPECT_NEAR(t1, 10.0f, 1e-4f);
  t0 = 12.0f;
  t1 = 20.0f;
  ASSERT_TRUE(m.LineIntersect(&o, &d, &t0, &t1, false));
  EXPECT_NEAR(t0, 6.0f, 1e-4f);
  EXPECT_NEAR(t1, 10.0f, 1e-4f);
  t0 = -100.0f;
  // Four units from z = -5 end at z = -1, still on the removed side.
  t1 = 4.0f;
  EXPECT_FALSE(m.LineIntersect(&o, &d, &t0, &t1, false));
  EXPECT_EQ(t1, 4.0f) << "nothing is written when the line is cut away";
  // A line going the other way ends where the first one began.
  TI_3Vec up(0, 0, -1, 0), high(0, 0, 5, 0);
  ASSERT_TRUE(m.LineIntersect(&high, &up, &t0, &t1, true));
  EXPECT_NEAR(t0, -1000000.0f, 1.0f);
  EXPECT_NEAR(t1, 5.0f, 1e-4f);
}

TEST(TI_ClippingPlane, LinesParallelToThePlane) {
  TI_ClippingPlane p;
  p.SetPlane(TI_3Vec(1, 0, 0, -10));
  TI_3Vec d(0, 1, 0, 0);
  struct Case {
    float x;
    bool kept;
  } cases[] = {{9.0f, true}, {10.0005f, true}, {10.01f, false}, {30.0f, false}};
  // A parallel line is kept or dropped as a whole, with its interval untouched. The limit at x =
  // 10 has a small tolerance: 10.0005 still passes, 10.01 does not.
  for (const Case& c : cases) {
    TI_3Vec o(c.x, 3, 4, 0);
    float t0 = -7.0f, t1 = 7.0f;
    EXPECT_EQ(p.LineIntersect(&o, &d, &t0, &t1), c.kept) << c.x;
    EXPECT_EQ(t0, -7.0f);
    EXPECT_EQ(t1, 7.0f);
  }
  // Asked directly, the plane works in units of the direction as given: x = 2t meets 10 at t = 5,
  // which cuts the old end 7 down.
  TI_3Vec o(0, 0, 0, 0), along(2, 0, 0, 0);
  float t0 = -7.0f, t1 = 7.0f;
  ASSERT_TRUE(p.LineIntersect(&o, &along, &t0, &t1));
  EXPECT_EQ(t1, 5.0f);
  TI_3Vec back(-1, 0, 0, 0);
  t1 = 100.0f;
  ASSERT_TRUE(p.LineIntersect(&o, &back, &t0, &t1));
  EXPECT_EQ(t0, -7.0f);  // max(-7, -10)
  EXPECT_EQ(t1, 100.0f);
}

TEST(TI_ClippingSphere, LineThroughAndBesideTheBall) {
  TI_ClippingObjectManager m(true);
  auto s = m.GetClippingSphere();
  s->SetRadius(5.0f);
  s->SetActive(true);
  TI_3Vec o(-10, 0, 0, 0), d(1, 0, 0, 0);
  float t0 = 0, t1 = 0;
  ASSERT_TRUE(s->LineIntersect(&o, &d, &t0, &t1));
  EXPECT_NEAR(t0, 5.0f, 1e-5f);
  EXPECT_NEAR(t1, 15.0f, 1e-5f);
  ASSERT_TRUE(m.LineIntersect(&o, &d, &t0, &t1, true));
  EXPECT_NEAR(t0, 5.0f, 1e-3f);
  EXPECT_NEAR(t1, 15.0f, 1e-3f);
  // A direction of length 4 gives parameters in its own units.
  TI_3Vec d4(0, 0, 4, 0), below(3, 0, -20, 0);
  // At x = 3 the half-chord is sqrt(25 - 9) = 4, so the line is inside the ball for z from -4 to
  // 4; from z = -20 that is 16 / 4 = 4 to 24 / 4 = 6.
  ASSERT_TRUE(m.LineIntersect(&below, &d4, &t0, &t1, true));
  EXPECT_NEAR(t0, 4.0f, 1e-3f);
  EXPECT_NEAR(t1, 6.0f, 1e-3f);
  TI_3Vec beside(-10, 6, 0, 0);
  EXPECT_FALSE(s->LineIntersect(&beside, &d, &t0, &t1));
  EXPECT_FALSE(m.LineIntersect(&beside, &d, &t0, &t1, true));
}

TEST(TI_ClippingSlab, HasNoLineIntersectionOfItsOwn) {
  TI_ClippingObjectManager m(false);
  auto slab = std::make_shared<TI_ClippingSlab>();
  // The plane is normalised as a whole: dividing by the normal's length 2 turns w = -4 into -2, so
  // the plane stays at z = 2.
  slab->SetPlane(TI_3Vec(0, 0, 2, -4));
  ExpectVec(slab->GetPlane(), 0, 0, 1, 1e-3f);
  EXPECT_NEAR(slab->GetPlane().w, -2.0f, 1e-3f);
  slab->SetThickness(3.0f);
  m.AddClippingObject(slab);
  slab->SetActive(true);
  TI_3Vec o(0, 0, 0, 0), d(0, 0, 1, 0);
  float t0, t1;
  // The line runs straight through the slab, from z = 0.5 to 3.5, and is still reported as cut
  // away. The mask below agrees: it exists, because an object is active, but has no bit set.
  EXPECT_FALSE(m.LineIntersect(&o, &d, &t0, &t1, true));
  TI_Box box(6, 5, 4);
  std::unique_ptr<TI_RealBitVol> mask(m.CreateRealBitVol(&box));
  ASSERT_NE(mask, nullptr);
  EXPECT_EQ(mask->CountBits(), 0u);
  EXPECT_EQ(mask->GetX(), 6);
}

TEST(TI_ClippingSphere, SettersIgnoreSmallChanges) {
  TI_ClippingSphere s;
  EXPECT_FALSE(s.IsScreenAnchored());
  s.SetRadius(10.0f);
  const unsigned id = s.GetID();
  const unsigned radiusId = s.GetRadius()->GetID();
  EXPECT_EQ(id, 1u);
  // Below the step that counts as a change neither the value nor a stamp moves; 0.05 is under it,
  // 0.2 above.
  s.SetRadius(10.05f);
  EXPECT_EQ(static_cast<float>(*s.GetRadius()), 10.0f);
  EXPECT_EQ(s.GetID(), id);
  s.SetRadius(10.2f);
  EXPECT_EQ(static_cast<float>(*s.GetRadius()), 10.2f);
  EXPECT_EQ(s.GetID(), id + 1);
  EXPECT_EQ(s.GetRadius()->GetID(), radiusId + 1);
  s.SetCenter(TI_3Vec(0.09f, 0, 0, 0));
  ExpectVec(s.GetCenter(), 0, 0, 0);
  // The distance counts, not the single coordinate: this centre is sqrt(0.0025 + 0.0025 + 0.0049)
  // = 0.0995 away and is ignored, while (0.06, 0.06, 0.06) at 0.104 is taken, although its
  // coordinates are smaller than the 0.09 ignored above.
  s.SetCenter(TI_3Vec(0.05f, -0.05f, 0.07f, 0));
  ExpectVec(s.GetCenter(), 0, 0, 0);
  EXPECT_EQ(s.GetID(), id + 1);
  s.SetCenter(TI_3Vec(0.06f, 0.06f, 0.06f, 0));
  ExpectVec(s.GetCenter(), 0.06f, 0.06f, 0.06f);
  EXPECT_EQ(s.GetID(), id + 2);
  // Scaling moves the centre, not the radius, and no stamp.
  s.Scale(2.0f);
  ExpectVec(s.GetCenter(), 0.12f, 0.12f, 0.12f);
  EXPECT_EQ(static_cast<float>(*s.GetRadius()), 10.2f);
  EXPECT_EQ(s.GetID(), id + 2);
  s.Translate(1.0f, 2.0f, 3.0f);
  ExpectVec(s.GetCenter(), 1.12f, 2.12f, 3.12f);
}

TEST(TI_ClippingPlane, TransformCarriesThePlane) {
  TI_ClippingPlane p;
  p.SetPlane(TI_3Vec(1, 0, 0, -10));  // x <= 10
  p.Translate(5, 0, 0);
  EXPECT_NEAR(p.GetPlane().x, 1.0f, 1e-6f);
  EXPECT_NEAR(p.GetPlane().w, -15.0f, 1e-5f);
  // Turns the normal from the x to the y axis. The check below leaves the sign open: just one of
  // t0 and t1 is cut to 15 in magnitude, the other keeps its 1e6.
  p.Rotate(static_cast<float>(M_PI / 2), 2);
  TI_3Vec o(0, 0, 0, 0), d(0, 1, 0, 0);
  float t0 = -1e6f, t1 = 1e6f;
  ASSERT_TRUE(p.LineIntersect(&o, &d, &t0, &t1));
  EXPECT_NEAR(std::fabs(std::fabs(t0) < 1e5f ? t0 : t1), 15.0f, 1e-3f);
  EXPECT_EQ(p.GetID(), 0u);
  TI_ClippingSlab slab;
  slab.SetPlane(TI_3Vec(0, 0, 1, -1));
  slab.Scale(2.0f);
  // Compares -w / z and not w alone, since scaling may change the length of the normal; the plane
  // z = 1 has to end up at z = 2.
  EXPECT_NEAR(-slab.GetPlane().w / slab.GetPlane().z, 2.0f, 1e-5f);
}

TEST(TI_ClippingObjectManager, MatrixChangesInvalidateWhatTheyMove) {
  TI_ClippingObjectManager m(true);
  auto plane = m.GetClippingPlane();
  auto sphere = m.GetClippingSphere();
  auto slab = std::make_shared<TI_ClippingSlab>();
  auto idle = std::make_shared<TI_ClippingPlane>();
  m.AddClippingObject(slab);
  m.AddClippingObject(idle);
  plane->SetPlane(TI_3Vec(1, 0, 0, -10));
  for (auto o : {std::shared_ptr<TI_ClippingObject>(plane), std::shared_ptr<TI_ClippingObject>(sphere),
                 std::shared_ptr<TI_ClippingObject>(slab)})
    o->SetActive(true);
  // A total change of 0.0005 is stored without invalidating anything.
  TI_Mat small = Translation(0.0002f, 0.0003f, 0.0f);
  m.SetPhysicalToVirtual(small);
  EXPECT_EQ(m.GetPhysicalToVirtual().m13, 0.0003f);
  // The qualified call reads the object's own stamp, without the zoom-pan part that the object's
  // GetID adds.
  EXPECT_EQ(plane->TI_ID::GetID(), 0u);
  EXPECT_EQ(slab->TI_ID::GetID(), 0u);
  // A move along the plane leaves it where it is; the slab is invalidated whatever.
  TI_Mat alongPlane = small;
  // Built on the previous matrix, so the 5 along y is the whole change. The plane's normal is x,
  // and a point keeps its x under this shift.
  alongPlane.m13 += 5.0f;
  m.SetPhysicalToVirtual(alongPlane);
  EXPECT_EQ(plane->TI_ID::GetID(), 0u);
  EXPECT_EQ(slab->TI_ID::GetID(), 1u);
  EXPECT_EQ(sphere->TI_ID::GetID(), 0u) << "the sphere lives in physical space";
  EXPECT_EQ(idle->TI_ID::GetID(), 0u) << "inactive objects are not asked";
  // A move across it invalidates it.
  TI_Mat across = alongPlane;
  across.m12 += 0.5f;
  m.SetPhysicalToVirtual(across);
  EXPECT_EQ(plane->TI_ID::GetID(), 1u);
  EXPECT_EQ(slab->TI_ID::GetID(), 2u);
  // So does a rotation.
  m.SetPhysicalToVirtual(TI_RotMat(0.01f, 2) * across);
  EXPECT_EQ(plane->TI_ID::GetID(), 2u);
}

TEST(TI_ClippingObjectManager, ScreenAnchoredObjectsLiveInVirtualSpace) {
  TI_ClippingObjectManager m(true);
  auto plane = m.GetClippingPlane();
  plane->SetPlane(TI_3Vec(1, 0, 0, -10));  // virtual x <= 10
  plane->SetActive(true);
  m.SetPhysicalToVirtual(Translation(4, 0, 0));  // virtual = physical + 4
  TI_3Vec o(0, 1, 1, 0), d(1, 0, 0, 0);
  float t0, t1;
  // Physical x + 4 <= 10 leaves x <= 6.
  ASSERT_TRUE(m.LineIntersect(&o, &d, &t0, &t1, true));
  EXPECT_NEAR(t1, 6.0f, 1e-4f);
  auto sphere = m.GetClippingSphere();
  // The sphere is not shifted: 3 - 2 and 3 + 2 give 1 and 5, inside the plane's 6. Read as
  // virtual, it would span -3 to 1.
  sphere->SetCenter(TI_3Vec(3, 1, 1, 0));
  sphere->SetRadius(2.0f);
  sphere->SetActive(true);
  ASSERT_TRUE(m.LineIntersect(&o, &d, &t0, &t1, true));
  EXPECT_NEAR(t0, 1.0f, 1e-4f);
  EXPECT_NEAR(t1, 5.0f, 1e-4f);
}

TEST(TI_ClippingObjectManager, RasterisedRegionOnEveryThreadCount) {
  TI_ClippingObjectManager m(true);
  auto sphere = m.GetClippingSphere();
  sphere->SetCenter(TI_3Vec(20, 18, 11, 0));
  sphere->SetRadius(15.0f);
  sphere->SetActive(true);
  auto plane = m.GetClippingPlane();
  plane->SetPlane(TI_3Vec(0.3f, 0.2f, 1.0f, -14.0f));
  plane->SetActive(true);
  const float pts[4][3] = {{0, 0, 0}, {40, 2, 0}, {-1, 36, 0}, {0, 0, 24}};
  TI_PhysBox pb(pts);
  TI_Box box(pb, 61, 47, 19);
  const int threads = omp_get_max_threads();
  omp_set_num_threads(1);
  // Each call returns a new mask that the caller owns, so the second one is computed afresh and
  // needs no Invalidate in between.
  std::unique_ptr<TI_RealBitVol> one(m.CreateRealBitVol(&box));
  omp_set_num_threads(threads);
  std::unique_ptr<TI_RealBitVol> all(m.CreateRealBitVol(&box));
  ASSERT_NE(one, nullptr);
  for (int z = 0; z < box.GetZ(); ++z)
    ASSERT_EQ(0, std::memcmp(one->GetSliceP(z), all->GetSliceP(z), sizeof(unsigned) * all->GetSliceWords()));
  EXPECT_TRUE(*all->GetBox() == box);
  // Voxels clearly inside both objects are kept, voxels clearly outside one are not.
  const TI_Mat g = box.GetIntToPhysTrans();
  int kept = 0;
  for (int z = 0; z < box.GetZ(); ++z)
    for (int y = 0; y < box.GetY(); ++y)
      for (int x = 0; x < box.GetX(); ++x) {
        TI_3Vec c(x + 0.5f, y + 0.5f, z + 0.5f, 0.0f);
        c *= g;
        const float r = TI_Abs(c - TI_3Vec(20, 18, 11, 0));
        const float side = (0.3f * c.x + 0.2f * c.y + c.z - 14.0f) / std::sqrt(1.13f);
        const int bit = all->GetBit(x, y, z);
        // A band of 1.5 on either side of both surfaces is not checked, since there the
        // rasterising may decide either way.
        if (r < 13.5f && side < -1.5f) {
          EXPECT_EQ(bit, 1) << x << "," << y << "," << z;
        }
        if (r > 16.5f || side > 1.5f) {
          EXPECT_EQ(bit, 0) << x << "," << y << "," << z;
        }
        kept += bit;
      }
  EXPECT_GT(kept, 1000);
}

TEST(TI_ClippingObjectManager, ClonesAreIndependent) {
  TI_ClippingObjectManager m(true);
  auto slab = std::make_shared<TI_ClippingSlab>();
  slab->SetPlane(TI_3Vec(1, 0, 0, -3));
  slab->SetThickness(2.0f);
  m.AddClippingObject(slab);
  slab->SetActive(true);
  m.GetClippingSphere()->SetRadius(7.0f);
  m.GetClippingSphere()->SetCenter(TI_3Vec(1, 2, 3, 0));
  m.SetPhysicalToVirtual(Translation(1, 2, 3));
  m.SetZoomPanID(4);
  std::unique_ptr<TI_ClippingObjectManager> c(m.Clone());
  const auto& objects = c->GetClippingObjects();
  ASSERT_EQ(objects.size(), 3u);
  EXPECT_EQ(objects.front(), std::static_pointer_cast<TI_ClippingObject>(c->GetClippingSphere()));
  EXPECT_EQ(*std::next(objects.begin()), std::static_pointer_cast<TI_ClippingObject>(c->GetClippingPlane()));
  EXPECT_NE(c->GetClippingSphere(), m.GetClippingSphere());
  // The objects keep their shape and the slab its activity, but the object stamps, the matrix and
  // the zoom-pan stamp start afresh and the back-pointers lead to the new manager.
  for (auto& o : objects) {
    EXPECT_EQ(o->GetCOM(), c.get());
    EXPECT_EQ(o->GetID(), 0u);
  }
  EXPECT_EQ(static_cast<float>(*c->GetClippingSphere()->GetRadius()), 7.0f);
  ExpectVec(c->GetClippingSphere()->GetCenter(), 1, 2, 3);
  auto slabClone = std::dynamic_pointer_cast<TI_ClippingSlab>(objects.back());
  ASSERT_NE(slabClone, nullptr);
  EXPECT_TRUE(slabClone->IsActive());
  EXPECT_EQ(slabClone->GetThickness(), 2.0f);
  EXPECT_EQ(c->GetPhysicalToVirtual().m12, 0.0f);
  EXPECT_EQ(c->GetZoomPanID(), 0u);
  // Changes to the clone stay in the clone.
  c->GetClippingSphere()->SetRadius(20.0f);
  EXPECT_EQ(static_cast<float>(*m.GetClippingSphere()->GetRadius()), 7.0f);
}

TEST(TI_ClippingObjectManager, ObjectsNeverReportToAManagerThatIsGone) {
  auto keep = std::make_shared<TI_ClippingPlane>();
  std::unique_ptr<TI_ClippingObject> fromSource;
  std::shared_ptr<TI_ClippingSphere> sphere;
  {
    auto m = std::make_unique<TI_ClippingObjectManager>(true);
    m->AddClippingObject(keep);
    m->SetZoomPanID(7);
    sphere = m->GetClippingSphere();
    // Cloning a single object, unlike cloning a manager, keeps the back-pointer. The clone is not
    // in m's list, so m has to reach it by other means when it goes away.
    fromSource.reset(keep->Clone());
    EXPECT_EQ(fromSource->GetCOM(), m.get());
    {
      // A copy shares the objects, which keep reporting to the source manager.
      TI_ClippingObjectManager copy(*m);
      EXPECT_EQ(copy.GetClippingSphere(), sphere);
      EXPECT_EQ(sphere->GetCOM(), m.get());
      // The sphere reports to m alone, whose own stamp rises to 1. The copy sees the sphere as
      // active too, since the object is shared, but gains only the sphere's id of 7.
      sphere->SetActive(true);
      EXPECT_EQ(m->GetID(), 1u + 7u);
      EXPECT_EQ(copy.GetID(), 0u + 7u) << "the copy's own stamp was taken before";
      sphere->SetActive(false);
    }
    EXPECT_EQ(sphere->GetCOM(), m.get()) << "destroying a copy detaches nothing";
    // The copy outlives the manager it was made from.
    auto survivor = std::make_unique<TI_ClippingObjectManager>(*m);
    // From here a back-pointer that was not cleared would dangle, and the next SetActive would
    // report to a destroyed manager.
    m.reset();
    EXPECT_EQ(sphere->GetCOM(), nullptr);
    EXPECT_EQ(keep->GetCOM(), nullptr);
    EXPECT_EQ(fromSource->GetCOM(), nullptr) << "a clone made from an object watches the same manager";
    sphere->SetActive(true);  // reports to nobody
    EXPECT_EQ(sphere->GetID(), 2u - 2u + sphere->TI_ID::GetID());
    EXPECT_TRUE(survivor->ActiveObjects());
    EXPECT_EQ(survivor->GetClippingSphere(), sphere);
  }
  // survivor is gone as well by now. Activating does not move the object's own stamp, which is
  // still 0, and without a manager no zoom-pan part is added.
  keep->SetActive(true);
  EXPECT_EQ(keep->GetID(), 0u);
}
