// Voxel coordinates, path data, segmentation masks, the voxel heap and the hash set of
// the 3D vessel searches.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <vector>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_DijkstraUtils.h>
#include <rastercore/TI_RealBitVol.h>
#include <testsupport/Diagnostics.h>

namespace {

// x takes bits 0 to 9, y bits 10 to 19 and z the bits from 20 up, so a packed voxel needs x and y
// in 0..1023 and z in 0..4095.
unsigned P(int x, int y, int z) {
  return TI_TripleCoords(static_cast<short>(x), static_cast<short>(y), static_cast<short>(z)).GetUInt();
}

// Path data over a voxel box with the voxel (x, y, z) reached at distance d.
void Reach(TI_SPData& data, int x, int y, int z, float d, unsigned char state = 0x40) {
  // Shifting by 3 picks the cube of 8 x 8 x 8 voxels and masking with 7 the place inside it: (20,
  // 20, 20) goes to cube (2, 2, 2), local (4, 4, 4). State and distance are written directly, with
  // no heap involved.
  TI_VoxelCube* c = data.GetVoxelCube(x >> 3, y >> 3, z >> 3);
  const int l = TI_VoxelCube::Local(x & 7, y & 7, z & 7);
  c->states[l] = state;
  c->distances[l] = d;
}

}  // namespace

TEST(VoxelCoords, PackingRoundTrips) {
  struct Case {
    int x, y, z;
    unsigned packed;
  } cases[] = {{1023, 1023, 4095, 0xFFFFFFFFu}, {5, 0, 0, 5u}, {0, 0, 1, 1u << 20}, {0, 1, 0, 1u << 10}};
  for (const Case& c : cases) {
    const unsigned u = P(c.x, c.y, c.z);
    EXPECT_EQ(u, c.packed);
    const TI_TripleCoords back(u);
    EXPECT_EQ(back.x, c.x);
    EXPECT_EQ(back.y, c.y);
    EXPECT_EQ(back.z, c.z);
  }
  // 13 = 8 + 5, 22 = 16 + 6 and 37 = 32 + 5, which gives cube (1, 2, 4) and local place (5, 6, 5).
  const unsigned u = P(13, 22, 37);
  EXPECT_EQ(TI_PackedCubeX(u), 1u);
  EXPECT_EQ(TI_PackedCubeY(u), 2u);
  EXPECT_EQ(TI_PackedCubeZ(u), 4u);
  EXPECT_EQ(TI_PackedLocal(u), static_cast<unsigned>(TI_VoxelCube::Local(5, 6, 5)));
  // Under the mask, voxels of one cube compare equal: (8, 16, 32) is the first voxel of this cube,
  // while x = 16 already belongs to the next one.
  EXPECT_EQ(u & TI_PACKED_CUBE_MASK, P(8, 16, 32) & TI_PACKED_CUBE_MASK);
  EXPECT_NE(u & TI_PACKED_CUBE_MASK, P(16, 16, 32) & TI_PACKED_CUBE_MASK);
  // Conversion from floats cuts towards zero, so -2.7 becomes -2 and not -3. The negative y then
  // rules out packing.
  const TI_TripleCoords v(TI_3Vec(3.9f, -2.7f, 7.0f));
  EXPECT_EQ(v.x, 3);
  EXPECT_EQ(v.y, -2);
  EXPECT_FALSE(v.IsPackable());
  EXPECT_TRUE((TI_TripleCoords(1, 2, 3) + TI_TripleCoords(1, 1, 1)) == TI_TripleCoords(2, 3, 4));
}

TEST(VoxelCube, StatesAndSetAllFar) {
  TI_VoxelCube c;
  EXPECT_TRUE(c.IsFar(0, 0, 0));
  c.SetAncestor(1, static_cast<char>(0x47));
  c.SetAncestor(2, static_cast<char>(TI_VOXEL_SEED));
  c.SetMark(3);
  EXPECT_TRUE(c.IsNear(1));
  EXPECT_NE(c.GetMark(3), 0);
  // Only the state bits change, 0x40 giving way to 0x80, and the low bits with the ancestor
  // survive: 0x47 turns into 0x87.
  c.SetAllFar();
  EXPECT_EQ(c.GetAncestor(1), 0x87);
  EXPECT_EQ(c.GetAncestor(2), 0xBF);
  EXPECT_EQ(c.GetAncestor(3), 0xA0);  // far with the mark: unchanged
  EXPECT_EQ(c.GetAncestor(4), 0x80);
}

TEST(PathData, SetBoxGrowsToWholeCubes) {
  TI_Box box(9, 8, 1);
  TI_SPData d;
  d.SetBox(&box);
  EXPECT_EQ(d.GetX(), 2);
  EXPECT_EQ(d.GetY(), 1);
  EXPECT_EQ(d.GetZ(), 1);
  EXPECT_NEAR(d.GetSize(0), 16.0f, 1e-5);
  EXPECT_NEAR(d.GetSize(1), 8.0f, 1e-5);
  EXPECT_NEAR(d.GetSize(2), 8.0f, 1e-5);
  testing::internal::CaptureStdout();
  d.CountVoxels();
  // Called for its side effect: asking for a cube creates it, with all its 8 * 8 * 8 = 512 voxels
  // far. Before this call there is no cube, so the first count is all zeros.
  d.GetVoxelCube(1, 0, 0);
  d.CountVoxels();
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Far: 0, Near: 0, Alive: 0\nFar: 512, Near: 0, Alive: 0\n");
}

TEST(PathData, MergeCopyAndVisualize) {
  TI_Box box(16, 16, 16), other(16, 16, 24);
  TI_SPData a, b, c;
  a.SetBox(&box);
  b.SetBox(&box);
  c.SetBox(&other);
  Reach(a, 1, 1, 1, 5.0f);
  Reach(b, 1, 1, 1, 3.0f, 4);   // closer: taken
  Reach(a, 2, 1, 1, 2.0f, 7);
  Reach(b, 2, 1, 1, 2.0f, 9);   // equal: this one stays
  Reach(b, 9, 9, 9, 1.0f, 0);   // a cube a lacks: copied
  // 0.5 is less than the 4.0 that a holds here, so a merge that compared distances without looking
  // at the state would wrongly take it.
  b.GetVoxelCube(0, 0, 0)->distances[TI_VoxelCube::Local(3, 1, 1)] = 0.5f;  // far in b: ignored
  Reach(a, 3, 1, 1, 4.0f);
  // The boxes differ only in z, 24 against 16, and that is enough for the merge to be refused.
  EXPECT_FALSE(a.Merge(&c));
  // FindVoxelCube gives null for a missing cube instead of creating it, so finding this cube after
  // the next merge proves that it came from b.
  EXPECT_EQ(a.FindVoxelCube(1, 1, 1), nullptr);
  ASSERT_TRUE(a.Merge(&b));
  const TI_VoxelCube* k = a.FindVoxelCube(0, 0, 0);
  EXPECT_FLOAT_EQ(k->distances[TI_VoxelCube::Local(1, 1, 1)], 3.0f);
  EXPECT_EQ(k->states[TI_VoxelCube::Local(1, 1, 1)], 4);
  EXPECT_EQ(k->states[TI_VoxelCube::Local(2, 1, 1)], 7);
  EXPECT_FLOAT_EQ(k->distances[TI_VoxelCube::Local(3, 1, 1)], 4.0f);
  ASSERT_NE(a.FindVoxelCube(1, 1, 1), nullptr);

  auto copy = std::make_unique<TI_SPData>(a);
  // Writing to the copy must leave a at 3.0, which holds only if the copy has cubes of its own.
  Reach(*copy, 1, 1, 1, 99.0f);
  EXPECT_FLOAT_EQ(a.FindVoxelCube(0, 0, 0)->distances[TI_VoxelCube::Local(1, 1, 1)], 3.0f);
  TI_SPData assigned;
  assigned = *copy;
  // The source is destroyed before the assigned object is read, so cubes shared between the two
  // would show up here.
  copy.reset();
  EXPECT_FLOAT_EQ(assigned.FindVoxelCube(0, 0, 0)->distances[TI_VoxelCube::Local(1, 1, 1)], 99.0f);

  TI_BitVol vol(16, 16, 16);
  vol.Clear();
  a.Visualize(&vol);
  // The four voxels that are not far: (1, 1, 1), (2, 1, 1), (3, 1, 1) and the copied (9, 9, 9).
  EXPECT_EQ(vol.CountBits(), 4u);
  EXPECT_EQ(vol.GetBit(9, 9, 9), 1);
}

TEST(PathData, SegmentationMasks) {
  TI_Box box(32, 32, 32);
  TI_SPData d;
  d.SetBox(&box);
  {
    kxtest::CaptureDiagnostics();
    // The caller owns the returned mask. With nothing reached it is an empty volume, not null.
    std::unique_ptr<TI_RealBitVol> empty(d.ComputeSegmentation(10.0f));
    EXPECT_EQ(kxtest::GetCapturedDiagnostics(), "Number of bits in the segmentation: 0\n");
    EXPECT_EQ(empty->CountBits(), 0u);
  }
  Reach(d, 4, 4, 4, 5.0f);                  // exactly the threshold: off
  Reach(d, 5, 4, 4, 0.0f, TI_VOXEL_SEED);   // a seed: on
  Reach(d, 6, 4, 4, 4.5f, 3);               // alive below the threshold: on
  d.GetVoxelCube(0, 0, 0)->distances[TI_VoxelCube::Local(7, 4, 4)] = 0.0f;  // far: off
  Reach(d, 20, 20, 20, 1.0f);
  {
    std::unique_ptr<TI_RealBitVol> m(d.ComputeSegmentation(5.0f));
    // The seed, the alive voxel at 4.5 and the near voxel at (20, 20, 20); a near voxel counts as
    // long as its distance is below the threshold.
    EXPECT_EQ(m->CountBits(), 3u);
    // Tightened to the bounding box of its bits, in the same physical place.
    EXPECT_EQ(m->GetX(), 16);
    TI_3Vec p(5.5f, 4.5f, 4.5f);
    EXPECT_EQ(m->RealGetBit(&p), 1);
    // The voxel at the threshold is out: the box starts at the seed's column.
    EXPECT_FLOAT_EQ(m->GetBox()->GetVecs()[0].x, 5.0f);
  }
  // Planes z = const: the middle of a slab writes it alone; near a boundary both sides.
  struct Case {
    float z;
    unsigned bits;
  } cases[] = {{4.0f, 2u}, {12.0f, 0u}, {8.5f, 2u}, {23.5f, 1u}, {100.0f, 0u}};
  for (const Case& c : cases) {
    // The plane is given as a normal and an offset, so z = 23.5 is passed as (0, 0, 1, -23.5).
    // That lies close to the cube boundary at 24, and the slab from 16 to 24 contributes the voxel
    // at z = 20.
    std::unique_ptr<TI_RealBitVol> m(d.ComputeSegmentation(5.0f, TI_3Vec(0.0f, 0.0f, 1.0f, -c.z)));
    EXPECT_EQ(m->CountBits(), c.bits) << c.z;
  }
  // An inclined plane through the far voxel's cube keeps only that band of cubes.
  std::unique_ptr<TI_RealBitVol> m(d.ComputeSegmentation(5.0f, TI_3Vec(1.0f, 1.0f, 0.0f, -41.0f)));
  // The plane x + y = 41 runs through the centre (20.5, 20.5) of the far voxel, whereas the seed's
  // centre gives only 5.5 + 4.5 = 10.
  EXPECT_EQ(m->CountBits(), 1u);
  // The voxel-by-voxel writer agrees with the cube writer on the same grid.
  TI_Box maskBox(32, 32, 32);
  TI_RealBitVol whole(&maskBox);
  d.WriteSegmentation(5.0f, &whole);
  EXPECT_EQ(whole.CountBits(), 3u);
  EXPECT_EQ(whole.GetBit(20, 20, 20), 1);
}

TEST(VoxelHeap, OrderTiesAndInvariants) {
  TI_Box box(64, 64, 64);
  TI_DijkstraBinaryMinHeap h;
  // An empty heap has size 1: slot 0 holds no voxel and the root is at index 1. Loops that drain
  // the heap therefore run while the size is above 1.
  EXPECT_EQ(h.size(), 1u);
  EXPECT_TRUE(h.testHeapProperties());
  h.Reset(&box);
  EXPECT_TRUE(h.testHeapProperties());
  // CreateElement only on a voxel that is exactly far.
  EXPECT_TRUE(h.CreateElement(P(1, 1, 1), 2.0f, 0));
  // Refused although 1.0 is less than the stored 2.0: CreateElement does not lower the distance of
  // a voxel already reached.
  EXPECT_FALSE(h.CreateElement(P(1, 1, 1), 1.0f, 0));
  // The mark alone changes the state from 0x80 to 0xA0, so the voxel is still far but no longer
  // exactly far.
  h.GetSPData()->GetVoxelCube(0, 0, 0)->SetMark(TI_VoxelCube::Local(2, 2, 2));
  EXPECT_FALSE(h.CreateElement(P(2, 2, 2), 1.0f, 0));
  // CreateElement records state and distance only; the voxel enters the heap with push, which
  // needs that distance to place it.
  h.push(P(1, 1, 1), true);
  EXPECT_EQ(h.pop(), P(1, 1, 1));
  EXPECT_EQ(h.size(), 1u);

  // Equal distances never pass each other: the later push stays below its parent.
  const unsigned a = P(3, 3, 3), b = P(4, 3, 3), c = P(5, 3, 3);
  for (unsigned v : {a, b, c}) {
    h.CreateElement(v, 1.0f, 0);
    h.push(v, true);
  }
  EXPECT_EQ(h[1], a);
  EXPECT_EQ(h[2], b);
  EXPECT_EQ(h[3], c);
  // Popping with two equal children moves the right one up.
  EXPECT_EQ(h.pop(), a);
  EXPECT_EQ(h[1], c);
  EXPECT_TRUE(h.testHeapProperties());

  // Random pushes, lowered distances and pops come out sorted.
  TI_DijkstraBinaryMinHeap r;
  r.Reset(&box);
  std::mt19937 rng(3);
  std::uniform_real_distribution<float> dist(0.0f, 100.0f);
  std::vector<unsigned> voxels;
  for (int i = 0; i < 500; ++i) {
    const unsigned v = P(static_cast<int>(rng() % 64), static_cast<int>(rng() % 64), static_cast<int>(rng() % 64));
    // A voxel drawn twice is refused the second time and skipped, so the list holds each voxel
    // once and none is pushed twice.
    if (!r.CreateElement(v, dist(rng), 0)) continue;
    voxels.push_back(v);
  }
  r.multipleInsert(voxels.data(), 20);
  for (size_t i = 20; i < voxels.size(); ++i) r.push(voxels[i], true);
  ASSERT_TRUE(r.testHeapProperties());
  unsigned lowered[26];
  for (int i = 0; i < 26; ++i) {
    lowered[i] = voxels[static_cast<size_t>(i) * 7];
    TI_VoxelCube* cube = r.GetSPData()->GetPackedCube(lowered[i]);
    // Changing distances behind the heap's back breaks its order until multipleUpdate is called
    // with the changed voxels.
    cube->distances[TI_PackedLocal(lowered[i])] *= 0.5f;
  }
  r.multipleUpdate(lowered, 26);
  // multipleUpdate also leaves the caller's list sorted by distance.
  for (int i = 1; i < 26; ++i) EXPECT_LE(r.GetDistance(lowered[i - 1]), r.GetDistance(lowered[i]));
  ASSERT_TRUE(r.testHeapProperties());
  float last = -1.0f;
  while (r.size() > 1) {
    const unsigned v = r.pop();
    // Distances live in the path data, not in the heap, so they can still be read after the pop.
    EXPECT_GE(r.GetDistance(v), last);
    last = r.GetDistance(v);
  }
}

TEST(VoxelHeap, SortingEqualDistancesKeepsEveryVoxel) {
  TI_Box box(16, 16, 16);
  TI_DijkstraBinaryMinHeap h;
  h.Reset(&box);
  unsigned list[27];
  for (int i = 0; i < 27; ++i) {
    list[i] = P(i % 3, (i / 3) % 3, i / 9);
    h.CreateElement(list[i], i % 2 ? 1.0f : 2.0f, 0);
  }
  // The order check alone would miss a voxel overwritten by another of equal distance; comparing
  // the multisets catches it.
  std::multiset<unsigned> before(list, list + 27);
  h.sortList(list, 27);
  EXPECT_EQ(std::multiset<unsigned>(list, list + 27), before);
  for (int i = 1; i < 27; ++i) EXPECT_LE(h.GetDistance(list[i - 1]), h.GetDistance(list[i]));
}

TEST(VoxelHeap, CreateElementsByMode) {
  TI_Box box(16, 16, 16);
  TI_BitVol mask(16, 16, 16);
  mask.Clear();
  mask.SetBitOn(1, 2, 3);
  mask.SetBitOn(9, 2, 3);
  TI_DijkstraBinaryMinHeap h;
  h.Reset(&box);
  // Mode -1 leaves the voxels far and the heap empty; mode 0 below sets state 0 and pushes both
  // voxels, and mode 1 marks them near without pushing.
  h.CreateElements(&mask, -1);
  EXPECT_EQ(h.GetAncestor(P(9, 2, 3)), 0x80);
  EXPECT_EQ(h.size(), 1u);
  h.CreateElements(&mask, 0);
  EXPECT_EQ(h.size(), 3u);
  EXPECT_EQ(h.GetAncestor(P(1, 2, 3)), 0);
  EXPECT_TRUE(h.testHeapProperties());
  TI_DijkstraBinaryMinHeap n;
  n.Reset(&box);
  n.CreateElements(&mask, 1);
  EXPECT_EQ(n.GetAncestor(P(9, 2, 3)), 0x40);
  EXPECT_EQ(n.size(), 1u);
}

namespace {

struct Key final : TI_HashEntry {
  unsigned hash;
  int id;
  Key(unsigned h, int i) : hash(h), id(i) {}
  unsigned getHash() override { return hash; }
  // Equality looks at the id alone, and the cast requires that a table holds nothing but Key
  // entries.
  bool isEqual(TI_HashEntry* o) override { return static_cast<Key*>(o)->id == id; }
};

}  // namespace

TEST(HashTable, FindRemoveAndClusters) {
  TI_HashTable t(16);
  // Five entries with one home bucket form a probe cluster.
  std::vector<std::unique_ptr<Key>> keys;
  for (int i = 0; i < 5; ++i) keys.push_back(std::make_unique<Key>(3u, i));
  for (auto& k : keys) t.addEntry(k.get());
  // Only the first entry finds its home bucket free; the other four count as collisions.
  EXPECT_EQ(t.GetDirectHits(), 1u);
  EXPECT_EQ(t.GetCollisions(), 4u);
  Key probe(3u, 2), absent(3u, 9), elsewhere(5u, 2);
  // The probe is a different object with the same id, so lookup goes by isEqual and returns the
  // stored pointer.
  EXPECT_EQ(t.findEntry(&probe), keys[2].get());
  EXPECT_EQ(t.findEntry(&absent), nullptr);
  t.removeEntry(&absent);
  EXPECT_EQ(t.GetCount(), 5u);
  t.removeEntry(&probe);
  EXPECT_EQ(t.GetCount(), 4u);
  EXPECT_EQ(t.findEntry(&probe), nullptr);
  // Entries 3 and 4 were added after the removed one, so an emptied slot that cut the probe
  // sequence would make them unreachable.
  for (int i : {0, 1, 3, 4}) {
    Key k(3u, i);
    EXPECT_EQ(t.findEntry(&k), keys[static_cast<size_t>(i)].get()) << i;
  }
  EXPECT_EQ(t.findEntry(&elsewhere), nullptr);
  // The same entry twice is stored twice.
  t.addEntry(keys[0].get());
  EXPECT_EQ(t.GetCount(), 5u);
  TI_HashTable copy(1);
  copy = t;
  Key k0(3u, 0);
  // The assigned table takes over the contents despite its capacity of 1, and shares the entries
  // by pointer, so the keys must outlive both tables.
  EXPECT_EQ(copy.findEntry(&k0), keys[0].get());
}

TEST(HashTable, GrowsWhenHalfFull) {
  TI_HashTable small(1);
  Key a(7u, 1);
  kxtest::CaptureDiagnostics();
  small.addEntry(&a);
  const std::string line = kxtest::GetCapturedDiagnostics();
  EXPECT_EQ(small.GetCapacity(), 2u);
  EXPECT_EQ(line.rfind("Collision rate: ", 0), 0u);
  // The report gives the count including the new entry but the capacity before it doubles: 1 and
  // 1, although the table now has 2 slots.
  EXPECT_NE(line.find("Nb elements: 1\t Max size: 1\n"), std::string::npos);

  TI_HashTable t;
  std::vector<Key> keys;
  keys.reserve(65537);
  // The multiplier is odd, so the products, which wrap at 32 bits, are all different.
  for (int i = 0; i < 65537; ++i) keys.emplace_back(static_cast<unsigned>(i) * 2654435761u, i);
  kxtest::CaptureDiagnostics();
  for (int i = 0; i < 65536; ++i) t.addEntry(&keys[static_cast<size_t>(i)]);
  // 65536 entries are exactly half of 131072 and cause no growth or report; the next one passes
  // half and doubles the table.
  EXPECT_EQ(kxtest::GetCapturedDiagnostics(), "");
  EXPECT_EQ(t.GetCapacity(), 131072u);
  kxtest::CaptureDiagnostics();
  t.addEntry(&keys[65536]);
  const std::string grown = kxtest::GetCapturedDiagnostics();
  EXPECT_EQ(t.GetCapacity(), 262144u);
  EXPECT_NE(grown.find("Nb elements: 65537\t Max size: 131072\n"), std::string::npos);
  // Growing must not count entries twice: direct hits and collisions together still equal the
  // number stored.
  EXPECT_EQ(t.GetCollisions() + t.GetDirectHits(), 65537u);
  for (int i = 0; i < 65537; i += 997) EXPECT_EQ(t.findEntry(&keys[static_cast<size_t>(i)]), &keys[static_cast<size_t>(i)]);
}
