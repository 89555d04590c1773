// Overlay planes and tight bit volumes that answer in the coordinates of the larger
// volume they were cut from.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <tuple>
#include <vector>

#include <rastercore/TI_Overlay.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_TightBitVol.h>

namespace {

using Voxel = std::tuple<int, int, int>;

// Walks until x turns negative, which is how the iterator marks its end. The guard caps the walk
// at a million steps, so an iterator that never ends gives a failed comparison and not a hang. The
// iterator is left where it stopped, so callers can check its end state afterwards.
std::vector<Voxel> Visit(TI_BVSeqIterator* it) {
  std::vector<Voxel> out;
  for (int guard = 0; it->x >= 0 && guard < 1000000; ++guard) {
    out.emplace_back(it->x, it->y, it->z);
    (*it)++;
  }
  return out;
}

// Scans with z outermost and x innermost. Lists are compared with ==, so an iterator has to
// deliver voxels in this same order to match. The offsets move a tight volume's own coordinates
// into those of the larger volume.
std::vector<Voxel> SetVoxels(TI_BitVol& v, int dx = 0, int dy = 0, int dz = 0) {
  std::vector<Voxel> out;
  for (int z = 0; z < v.GetZ(); ++z)
    for (int y = 0; y < v.GetY(); ++y)
      for (int x = 0; x < v.GetX(); ++x)
        if (v.GetBit(x, y, z)) out.emplace_back(x + dx, y + dy, z + dz);
  return out;
}

}  // namespace

TEST(TI_Overlay, UnionOfTwoPlanesAndGroup) {
  TI_Overlay a(600, 800, 0x6000), b(600, 800, 0x6002);
  std::mt19937 rng(1);
  // Positions may repeat, which only sets the same bit again. The order in which the two arguments
  // draw from rng is unspecified, so the checks below compare against what a and b report and not
  // against fixed positions.
  for (int i = 0; i < 5000; ++i) {
    a.SetBitOn(rng() % 600, rng() % 800, 0);
    b.SetBitOn(rng() % 600, rng() % 800, 0);
  }
  TI_Overlay u(a);
  EXPECT_EQ(u.GetGroup(), 0x6000);
  u += b;
  unsigned count = 0;
  for (int y = 0; y < 800; ++y)
    for (int x = 0; x < 600; ++x) {
      ASSERT_EQ(u.GetBit(x, y, 0), a.GetBit(x, y, 0) | b.GetBit(x, y, 0));
      count += u.GetBit(x, y, 0);
    }
  EXPECT_EQ(u.CountBits(), count);
  EXPECT_EQ(b.GetGroup(), 0x6002);
  // Assignment replaces the group as well as the bits.
  u = b;
  EXPECT_EQ(u.GetGroup(), 0x6002);
  EXPECT_EQ(SetVoxels(u), SetVoxels(b));
  u.SetGroup(0x601E);
  EXPECT_EQ(u.GetGroup(), 0x601E);
  EXPECT_EQ(u.GetZ(), 1);
}

TEST(TI_TightBitVol, BoxAroundOneVoxelWithMargin) {
  // The box is pos - 3 to pos + 3, cut at the faces 0 and 63. For 10 that is 7..13, seven voxels;
  // for 1 it is -2..4 cut to 0..4, five; for 63 it is 60..66 cut to 60..63, four.
  struct Case {
    int pos;
    int offset;
    int size;
  } cases[] = {{10, 7, 7}, {1, 0, 5}, {62, 59, 5}, {0, 0, 4}, {63, 60, 4}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.pos);
    TI_BitVol full(64, 64, 64);
    full.SetBitOn(c.pos, c.pos, c.pos);
    TI_TightBitVol t(&full, 3);
    EXPECT_EQ(t.GetX(), c.size);
    EXPECT_EQ(t.GetY(), c.size);
    EXPECT_EQ(t.GetZ(), c.size);
    EXPECT_EQ(t.offsetX, c.offset);
    EXPECT_EQ(t.offsetZ, c.offset);
    EXPECT_EQ(t.fullX, 64);
    EXPECT_EQ(t.fullZ, 64);
    std::unique_ptr<TI_BVSeqIterator> it(t.CreateIterator());
    // The iterator reports positions in the 64-voxel volume although the bits are stored relative
    // to the box.
    EXPECT_EQ(Visit(it.get()), std::vector<Voxel>{Voxel(c.pos, c.pos, c.pos)});
    EXPECT_EQ(it->x, -1);
    EXPECT_EQ(it->z, -1);
    int size[3], origin[3];
    // The result is the stored box with its margin, not the extent of the set bits: the size stays
    // 7 for the voxel at 10, and the origin is in larger-volume coordinates.
    t.CalcBoundingBox(size, origin);
    EXPECT_EQ(size[1], c.size);
    EXPECT_EQ(origin[1], c.offset);
  }
}

TEST(TI_TightBitVol, KeepsEverySetVoxelInLargerCoordinates) {
  TI_BitVol full(100, 70, 30);
  std::mt19937 rng(3);
  // Voxels fall in x 20..59, y 15..44 and z 5..16. The offsets below are these lower ends minus
  // the margin of 2, which needs at least one draw to hit each lower end.
  for (int i = 0; i < 300; ++i) full.SetBitOn(20 + rng() % 40, 15 + rng() % 30, 5 + rng() % 12);
  TI_TightBitVol t(&full, 2);
  EXPECT_EQ(t.offsetX, 18);
  EXPECT_EQ(t.offsetY, 13);
  EXPECT_EQ(t.offsetZ, 3);
  EXPECT_EQ(SetVoxels(t, t.offsetX, t.offsetY, t.offsetZ), SetVoxels(full));
  std::unique_ptr<TI_BVSeqIterator> it(t.CreateIterator());
  const std::vector<Voxel> visited = Visit(it.get());
  EXPECT_EQ(visited, SetVoxels(full));
  // Runs along a line are reported as such.
  TI_TBVSeqIterator run(&t);
  // The postfix increment returns true when the voxel it moves to is the direct x neighbour of the
  // one it left. The step that reaches the end adds nothing.
  int following = 0;
  while (run.x >= 0) following += run++ ? 1 : 0;
  int expectedFollowing = 0;
  for (size_t i = 1; i < visited.size(); ++i) {
    const auto [x0, y0, z0] = visited[i - 1];
    const auto [x1, y1, z1] = visited[i];
    expectedFollowing += (y0 == y1 && z0 == z1 && x1 == x0 + 1);
  }
  EXPECT_EQ(following, expectedFollowing);

  // GoToSlice takes and gives larger-volume slices.
  TI_TBVSeqIterator at(&t);
  // The iterator stops at the first set voxel in slice 10 or later, so z may exceed 10 when that
  // slice is empty.
  ASSERT_TRUE(at.GoToSlice(10));
  EXPECT_GE(at.z, 10);
  Voxel firstFrom10(-1, -1, -1);
  for (const Voxel& v : visited)
    if (std::get<2>(v) >= 10) {
      firstFrom10 = v;
      break;
    }
  EXPECT_EQ(Voxel(at.x, at.y, at.z), firstFrom10);
  // No voxel lies above slice 16, so the call fails and leaves the iterator in its end state.
  EXPECT_FALSE(at.GoToSlice(17));
  EXPECT_EQ(at.x, -1);
  TI_TBVSeqIterator copy(&t);
  // A new iterator already stands on the first voxel, and a copy takes over both that position and
  // the offsets.
  TI_TBVSeqIterator assigned = copy;
  EXPECT_EQ(assigned.offsetY, 13);
  EXPECT_EQ(Voxel(assigned.x, assigned.y, assigned.z), visited.front());
}

TEST(TI_TightBitVol, VirtualQueriesAnswerForTheStoredBox) {
  const int size[3] = {9, 6, 7}, offset[3] = {30, 40, 20}, full[3] = {128, 128, 64};
  TI_TightBitVol t(size, offset, full);
  EXPECT_EQ(t.CountBits(), 0u);
  TI_BitVol* base = &t;
  TI_Rect r;
  // The rectangle is in larger-volume coordinates, while the z limits below count the box's own
  // slices, 0 to 6. Callers must not mix the two.
  base->CalcBoundingRect(&r);
  EXPECT_EQ(r, TI_Rect(30, 40, 9, 6));
  int limits[2];
  base->CalcZLimits(limits);
  EXPECT_EQ(limits[0], 0);
  EXPECT_EQ(limits[1], 6);
  // Two parts give three boundaries in larger-volume slices: 20, 20 + 3 and the last slice 20 + 6.
  // The caller owns the array and releases it with delete[].
  int* lines = base->ComputeSplittingLines(2);
  EXPECT_EQ(lines[0], 20);
  EXPECT_EQ(lines[1], 23);
  EXPECT_EQ(lines[2], 26);
  delete[] lines;

  // SetBitOn takes box coordinates. This is the far corner, so the iterator at the end of the test
  // reports (30 + 8, 40 + 5, 20 + 6).
  t.SetBitOn(8, 5, 6);
  std::unique_ptr<TI_BitVol> clone(base->Clone());
  auto* tc = dynamic_cast<TI_TightBitVol*>(clone.get());
  ASSERT_NE(tc, nullptr);
  EXPECT_EQ(tc->offsetY, 40);
  EXPECT_EQ(tc->GetBit(8, 5, 6), 1);
  // An empty clone keeps the size, offsets and larger dimensions but none of the bits.
  std::unique_ptr<TI_BitVol> empty(base->EmptyClone());
  auto* te = dynamic_cast<TI_TightBitVol*>(empty.get());
  ASSERT_NE(te, nullptr);
  EXPECT_EQ(te->GetZ(), 7);
  EXPECT_EQ(te->offsetZ, 20);
  EXPECT_EQ(te->fullX, 128);
  EXPECT_EQ(te->CountBits(), 0u);
  std::unique_ptr<TI_BVSeqIterator> it(base->CreateIterator());
  EXPECT_EQ(Voxel(it->x, it->y, it->z), Voxel(38, 45, 26));
}

TEST(TI_TightBitVol, OneSliceAndEmptySources) {
  TI_BitVol slice(50, 40, 1);
  slice.SetBitOn(25, 5, 0);
  // The margin cannot leave the source, so a single slice stays one slice at offset 0, while x
  // still grows to 22..28.
  TI_TightBitVol t(&slice, 3);
  EXPECT_EQ(t.GetZ(), 1);
  EXPECT_EQ(t.offsetZ, 0);
  EXPECT_EQ(t.offsetX, 22);
  EXPECT_EQ(t.offsetY, 2);
  EXPECT_EQ(t.GetX(), 7);

  TI_BitVol nothing(20, 20, 20);
  // Without set bits the box has size 0 and offset 0 but still knows the larger dimensions. Its
  // iterator starts at the end, and advancing it there returns false.
  TI_TightBitVol e(&nothing, 3);
  EXPECT_EQ(e.GetX(), 0);
  EXPECT_EQ(e.GetZ(), 0);
  EXPECT_EQ(e.offsetX, 0);
  EXPECT_EQ(e.fullY, 20);
  std::unique_ptr<TI_BVSeqIterator> it(e.CreateIterator());
  EXPECT_EQ(Voxel(it->x, it->y, it->z), Voxel(-1, -1, -1));
  EXPECT_FALSE((*it)++);
}

TEST(TI_TightBitVol, CopiesAndRetightening) {
  TI_BitVol full(64, 64, 32);
  full.SetBitOn(30, 31, 10);
  full.SetBitOn(33, 35, 12);
  TI_TightBitVol t(&full, 2);
  EXPECT_EQ(t.offsetX, 28);

  // A margin of -1 copies the source box as it is.
  TI_TightBitVol exact(&t, -1);
  EXPECT_EQ(exact.offsetX, t.offsetX);
  EXPECT_EQ(exact.GetY(), t.GetY());
  EXPECT_EQ(SetVoxels(exact), SetVoxels(t));

  // Growing a copy keeps every voxel at its place in the larger volume, whatever the
  // source's offsets, and stops at the larger volume's faces.
  TI_TightBitVol grown(&t, 3);
  // The margin counts from t's box, not from its voxels: 28 - 3 = 25.
  EXPECT_EQ(grown.offsetX, 25);
  EXPECT_EQ(grown.GetX(), t.GetX() + 6);
  EXPECT_EQ(grown.offsetZ, t.offsetZ - 3);
  EXPECT_EQ(SetVoxels(grown, grown.offsetX, grown.offsetY, grown.offsetZ), SetVoxels(full));
  TI_TightBitVol wide(&t, 40);
  EXPECT_EQ(wide.offsetX, 0);
  EXPECT_EQ(wide.GetX(), 64);
  EXPECT_EQ(wide.GetZ(), 32);
  EXPECT_EQ(SetVoxels(wide, wide.offsetX, wide.offsetY, wide.offsetZ), SetVoxels(full));

  // Re-tightening a zero-offset tight volume around another mask.
  TI_BitVol other(64, 64, 32);
  other.SetBitOn(5, 6, 7);
  const int size[3] = {1, 1, 1}, offset[3] = {0, 0, 0}, dims[3] = {64, 64, 32};
  TI_TightBitVol re(size, offset, dims);
  re.TightenAround(&other, 1);
  EXPECT_EQ(re.offsetX, 4);
  EXPECT_EQ(re.offsetZ, 6);
  EXPECT_EQ(re.GetX(), 3);
  EXPECT_EQ(SetVoxels(re, re.offsetX, re.offsetY, re.offsetZ), SetVoxels(other));

  TI_TightBitVol assigned(size, offset, dims);
  // The 1 × 1 × 1 box is replaced by t's size and offsets along with its bits.
  assigned = t;
  EXPECT_EQ(assigned.offsetY, t.offsetY);
  EXPECT_EQ(SetVoxels(assigned), SetVoxels(t));
}
