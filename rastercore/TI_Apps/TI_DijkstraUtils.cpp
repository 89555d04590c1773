// Voxel cubes, path data, the voxel heap and the hash set of the 3D vessel searches.
#include <win32/cnumbers.h>
#include <rastercore/TI_DijkstraUtils.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>

#include <rastercore/TI_BitVol.h>
#include <rastercore/TI_RealBitVol.h>
#include <win32/diagnostics.h>

// ---------------------------------------------------------------------------------
// TI_VoxelCube

TI_VoxelCube::TI_VoxelCube() {
  std::memset(states, TI_VOXEL_FAR, sizeof(states));
  std::memset(heapIndices, 0, sizeof(heapIndices));
  std::memset(distances, 0, sizeof(distances));
}

// Clears the top two state bits and sets the far flag, keeping the low six bits. Distances and
// heap indices stay stale, so a distance means something only while the far flag is off.
void TI_VoxelCube::SetAllFar() {
  for (int l = 0; l < 512; ++l)
    if (!(states[l] & TI_VOXEL_FAR)) states[l] = static_cast<unsigned char>((states[l] & 0x3F) | TI_VOXEL_FAR);
}

void TI_VoxelCube::Merge(TI_VoxelCube* other) {
  for (int l = 0; l < 512; ++l) {
    if (other->states[l] & TI_VOXEL_FAR) continue;
    // The smaller distance wins together with its state, and a tie keeps the present values. Heap
    // indices are not taken over, because they refer to positions in the other data's heap.
    if ((states[l] & TI_VOXEL_FAR) || other->distances[l] < distances[l]) {
      distances[l] = other->distances[l];
      states[l] = other->states[l];
    }
  }
}

void TI_VoxelCube::WriteBV(TI_BitVol* vol, int x0, int y0, int z0) {
  // The local index is x + 8y + 64z: l = 83 gives x 3, y 2, z 1.
  for (int l = 0; l < 512; ++l)
    if (!(states[l] & TI_VOXEL_FAR)) vol->SetBitOn(x0 + (l & 7), y0 + ((l >> 3) & 7), z0 + (l >> 6));
}

void TI_VoxelCube::WriteLowerThan(TI_RealBitVol* vol, int x0, int y0, int z0, float threshold) {
  // A cube that touches or passes the mask's upper faces goes through the Safe setters, since the
  // mask may end inside it. The test also catches an exact fit: x0 = 8 in a mask 16 wide takes
  // this path.
  const bool safe = x0 + 8 >= vol->GetX() || y0 + 8 >= vol->GetY() || z0 + 8 >= vol->GetZ();
  for (int l = 0; l < 512; ++l) {
    const int x = x0 + (l & 7), y = y0 + ((l >> 3) & 7), z = z0 + (l >> 6);
    const bool on = !(states[l] & TI_VOXEL_FAR) && threshold > distances[l];
    // Bits are switched off as well as on, so the cube's whole region of the mask is overwritten.
    if (safe) {
      if (on)
        vol->SafeSetBitOn(x, y, z);
      else
        vol->SafeSetBitOff(x, y, z);
    } else if (on) {
      vol->SetBitOn(x, y, z);
    } else {
      vol->SetBitOff(x, y, z);
    }
  }
}

// ---------------------------------------------------------------------------------
// TI_SPData

TI_SPData::TI_SPData() : TI_Box(0, 0, 0), cubes(nullptr) {}

TI_SPData::TI_SPData(const TI_SPData& o) : TI_Box(o), cubes(nullptr) { CopyTable(o); }

TI_SPData& TI_SPData::operator=(const TI_SPData& o) {
  if (this == &o) return *this;
  // Release walks the table with the current dimensions, so it has to run before the box
  // assignment replaces them.
  Release();
  TI_Box::operator=(o);
  CopyTable(o);
  return *this;
}

TI_SPData::~TI_SPData() { Release(); }

// Makes a deep copy of the cubes. The box must already equal that of the source and the own table
// must be empty, as the dimensions are read from this object and the old pointer is overwritten.
void TI_SPData::CopyTable(const TI_SPData& o) {
  if (!o.cubes) return;
  const int rowSize = m_dims[0] * m_dims[1];
  // The trailing parentheses set the pointers to null, which lets Release walk a table that was
  // only partly built.
  cubes = new TI_VoxelCube**[m_dims[2]]();
  try {
    for (int z = 0; z < m_dims[2]; ++z) {
      cubes[z] = new TI_VoxelCube*[rowSize]();
      for (int e = 0; e < rowSize; ++e)
        if (o.cubes[z][e]) cubes[z][e] = new TI_VoxelCube(*o.cubes[z][e]);
    }
  } catch (...) {
    // Needed for the copy constructor: when it throws, the destructor does not run and the cubes
    // made so far would leak.
    Release();
    throw;
  }
}

void TI_SPData::Release() {
  if (!cubes) return;
  const int rowSize = m_dims[0] * m_dims[1];
  for (int z = 0; z < m_dims[2]; ++z) {
    // A layer is null when an allocation failed while the table was being built.
    if (!cubes[z]) continue;
    for (int e = 0; e < rowSize; ++e) delete cubes[z][e];
    delete[] cubes[z];
  }
  delete[] cubes;
  cubes = nullptr;
}

void TI_SPData::Clear() { Release(); }

// Sets up an empty table of cube pointers covering the voxel box. The box is enlarged to whole
// cubes, so one unit of this object's integer coordinates is one cube of eight voxels.
void TI_SPData::SetBox(TI_Box* voxelBox) {
  Release();
  const int* n = voxelBox->GetDims();
  int c[3];
  TI_PhysBox grown(*voxelBox);
  TI_3Vec* v = grown.GetVecs();
  for (int k = 0; k < 3; ++k) {
    // Rounds up to whole cubes: 20 voxels need 3 cubes, and the side is stretched by 24/20 = 1.2
    // so that the voxel size stays the same.
    c[k] = (n[k] + 7) / 8;
    const float f = n[k] > 0 ? static_cast<float>(8 * c[k]) / static_cast<float>(n[k]) : 1.0f;
    v[k + 1] = v[0] + (voxelBox->GetSideVec(k) * f);
  }
  TI_Box::operator=(TI_Box(grown, c[0], c[1], c[2]));
  const int rowSize = c[0] * c[1];
  cubes = new TI_VoxelCube**[c[2]]();
  try {
    for (int z = 0; z < c[2]; ++z) cubes[z] = new TI_VoxelCube*[rowSize]();
  } catch (...) {
    Release();
    throw;
  }
}

void TI_SPData::SetAllFar() {
  if (!cubes) return;
  const int rowSize = m_dims[0] * m_dims[1];
  for (int z = 0; z < m_dims[2]; ++z)
    for (int e = 0; e < rowSize; ++e)
      if (cubes[z][e]) cubes[z][e]->SetAllFar();
}

bool TI_SPData::Merge(TI_SPData* other) {
  // Cubes are matched by table position, which means the same place only when both boxes are
  // equal.
  if (!(static_cast<const TI_Box&>(*this) == static_cast<const TI_Box&>(*other))) return false;
  if (!other->cubes) return true;
  if (!cubes) {
    CopyTable(*other);
    return true;
  }
  const int rowSize = m_dims[0] * m_dims[1];
  for (int z = 0; z < m_dims[2]; ++z)
    for (int e = 0; e < rowSize; ++e) {
      TI_VoxelCube* oc = other->cubes[z][e];
      if (!oc) continue;
      if (!cubes[z][e])
        cubes[z][e] = new TI_VoxelCube(*oc);
      else
        cubes[z][e]->Merge(oc);
    }
  return true;
}

// Counts only voxels of allocated cubes; places without a cube are not added to the far count.
void TI_SPData::CountVoxels() {
  long farCount = 0, nearCount = 0, alive = 0;
  if (cubes) {
    const int rowSize = m_dims[0] * m_dims[1];
    for (int z = 0; z < m_dims[2]; ++z)
      for (int e = 0; e < rowSize; ++e) {
        const TI_VoxelCube* c = cubes[z][e];
        if (!c) continue;
        for (int l = 0; l < 512; ++l) {
          if (c->states[l] & TI_VOXEL_FAR)
            ++farCount;
          else if (c->states[l] & TI_VOXEL_NEAR)
            ++nearCount;
          else
            ++alive;
        }
      }
  }
  KxPrintfC("Far: %d, Near: %d, Alive: %d\n", static_cast<int>(farCount), static_cast<int>(nearCount),
              static_cast<int>(alive));
}

void TI_SPData::Visualize(TI_BitVol* vol) {
  if (!cubes) return;
  const int rowSize = m_dims[0] * m_dims[1];
  for (int z = 0; z < m_dims[2]; ++z)
    for (int e = 0; e < rowSize; ++e)
      if (cubes[z][e]) cubes[z][e]->WriteBV(vol, (e % m_dims[0]) * 8, (e / m_dims[0]) * 8, z * 8);
}

// The same physical region divided into voxels instead of cubes, so a mask voxel and a path-data
// voxel have the same indices.
TI_Box TI_SPData::MaskBox() const {
  TI_PhysBox pb(*this);
  return TI_Box(pb, 8 * m_dims[0], 8 * m_dims[1], 8 * m_dims[2]);
}

// The cube indices must lie inside the table. Where no cube exists the mask keeps its cleared
// bits.
void TI_SPData::WriteCube(TI_RealBitVol* mask, int cx, int cy, int cz, float threshold) {
  TI_VoxelCube* c = cubes[cz][cy * m_dims[0] + cx];
  if (c) c->WriteLowerThan(mask, cx * 8, cy * 8, cz * 8, threshold);
}

// Marks the voxels reached with a distance below the threshold. The caller owns the returned mask.
TI_RealBitVol* TI_SPData::ComputeSegmentation(float threshold) {
  TI_Box box = MaskBox();
  auto* mask = new TI_RealBitVol(&box);
  mask->Clear();
  const int rowSize = m_dims[0] * m_dims[1];
  for (int z = 0; z < m_dims[2]; ++z)
    for (int e = 0; e < rowSize; ++e)
      if (cubes[z][e]) cubes[z][e]->WriteLowerThan(mask, (e % m_dims[0]) * 8, (e / m_dims[0]) * 8, z * 8, threshold);
  mask->Tighten(0);
  KxDiagnosticAt(KxLevel::Trace, "Number of bits in the segmentation: %d\n", static_cast<int>(mask->CountBits()));
  return mask;
}

// Segments only the cubes close to the plane, which is first brought into cube coordinates. The
// caller owns the returned mask, which stays empty if the transformed normal is zero.
TI_RealBitVol* TI_SPData::ComputeSegmentation(float threshold, TI_3Vec plane) {
  TI_Box box = MaskBox();
  auto* mask = new TI_RealBitVol(&box);
  mask->Clear();
  TI_3Vec p = plane.PlaneTransform(GetPhysToIntTrans());
  const float len = std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
  if (len > 0.0f) {
    p.x /= len;
    p.y /= len;
    p.z /= len;
    // w is divided as well, so that the plane stays the same and distances to it are measured in
    // cubes.
    p.w /= len;
  }
  // Solving for the axis with the larger normal component keeps the divisor na as large as x and y
  // allow.
  const bool alongX = std::fabs(p.x) > std::fabs(p.y);
  const float na = alongX ? p.x : p.y, nb = alongX ? p.y : p.x;
  const int countA = alongX ? m_dims[0] : m_dims[1], countB = alongX ? m_dims[1] : m_dims[0];
  if (std::fabs(na) > 0.01f) {
    // Turns a distance of 1.25 cubes from the plane into a length along the solved axis. With na =
    // 1 and a crossing at 4.5 the range is 3.25 to 5.75, so cubes 3, 4 and 5 are written.
    const float h = 1.25f / std::fabs(na);
    for (int k = 0; k < m_dims[2]; ++k)
      for (int r = 0; r < countB; ++r) {
        const float c = -(p.w + nb * (static_cast<float>(r) + 0.5f) + p.z * (static_cast<float>(k) + 0.5f)) / na;
        const int first = std::max(0, static_cast<int>(c - h));
        const int last = std::min(countA, static_cast<int>(c + h) + 1) - 1;
        for (int i = first; i <= last; ++i) {
          if (alongX)
            WriteCube(mask, i, r, k, threshold);
          else
            WriteCube(mask, r, i, k, threshold);
        }
      }
  } else if (p.z != 0.0f) {
    // The plane is nearly perpendicular to z here, so whole layers are written instead of a run in
    // each row.
    const float zc = -p.w / p.z;
    const int t = static_cast<int>(zc);
    const float f = zc - static_cast<float>(t);
    int slabs[3] = {t, -1, -1};
    // 0.125 of a cube is one voxel. A plane within one voxel of a layer boundary also takes the
    // neighbour: 3.05 writes layers 3 and 2, and 3.95 writes 3 and 4.
    if (f < 0.125f) slabs[1] = t - 1;
    if (1.0f - f < 0.125f) slabs[2] = t + 1;
    for (int s : slabs) {
      if (s < 0 || s >= m_dims[2]) continue;
      for (int cy = 0; cy < m_dims[1]; ++cy)
        for (int cx = 0; cx < m_dims[0]; ++cx) WriteCube(mask, cx, cy, s, threshold);
    }
  }
  mask->Tighten(0);
  return mask;
}

// Samples the path data at the centre of each mask voxel, so the mask may have a grid and
// orientation of its own.
void TI_SPData::WriteSegmentation(float threshold, TI_RealBitVol* mask) {
  mask->Clear();
  if (!cubes) return;
  const TI_Mat toPhys = mask->GetBox()->GetIntToPhysTrans();
  const TI_Mat toData = GetPhysToIntTrans();
  // Points are row vectors multiplied from the left, so the matrix applied first stands first.
  const TI_Mat m = toPhys * toData;
  for (int z = 0; z < mask->GetZ(); ++z)
    for (int y = 0; y < mask->GetY(); ++y)
      for (int x = 0; x < mask->GetX(); ++x) {
        TI_3Vec p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f, static_cast<float>(z) + 0.5f);
        p = p * m;
        // Path-data integer coordinates count cubes: eight voxels per unit.
        const float vx = p.x * 8.0f, vy = p.y * 8.0f, vz = p.z * 8.0f;
        // Tested before the conversion to int, which truncates toward zero and would turn -0.4
        // into the valid index 0.
        if (vx < 0.0f || vy < 0.0f || vz < 0.0f) continue;
        const int ix = static_cast<int>(vx), iy = static_cast<int>(vy), iz = static_cast<int>(vz);
        if (ix >= 8 * m_dims[0] || iy >= 8 * m_dims[1] || iz >= 8 * m_dims[2]) continue;
        // The high bits select the cube and the low three the voxel in it: ix = 21 is cube 2,
        // local x 5.
        const TI_VoxelCube* c = cubes[iz >> 3][(iy >> 3) * m_dims[0] + (ix >> 3)];
        if (!c) continue;
        const int l = TI_VoxelCube::Local(ix & 7, iy & 7, iz & 7);
        if (!(c->states[l] & TI_VOXEL_FAR) && threshold > c->distances[l]) mask->SetBitOn(x, y, z);
      }
}

// ---------------------------------------------------------------------------------
// TI_DijkstraBinaryMinHeap

void TI_DijkstraBinaryMinHeap::Reset(TI_Box* voxelBox) {
  spData.SetBox(voxelBox);
  // Slot 0 is a filler that is never used as a voxel. With the root at 1, the children of i are 2i
  // and 2i + 1 and its parent is i / 2.
  heap.assign(1, 0u);
}

void TI_DijkstraBinaryMinHeap::CreateElements(TI_BitVol* mask, int mode) {
  std::unique_ptr<TI_BVSeqIterator> it(mask->CreateIterator());
  for (; it->z >= 0 && it->x >= 0; (*it)++) {
    const unsigned v = TI_TripleCoords(static_cast<short>(it->x), static_cast<short>(it->y),
                                       static_cast<short>(it->z)).GetUInt();
    TI_VoxelCube* c = Cube(v);
    const unsigned l = TI_PackedLocal(v);
    // A negative mode stops after the cube lookup and leaves states and distances untouched.
    if (mode < 0) continue;
    c->distances[l] = 0.0f;
    if (mode == 0) {
      c->states[l] = 0;
      c->heapIndices[l] = size();
      // Appending without a sift keeps the heap order only while the voxels already in the heap
      // have distance 0 too.
      heap.push_back(v);
    } else {
      // Other modes give the voxel distance 0 and the near state but do not put it in the heap.
      c->states[l] = TI_VOXEL_NEAR;
    }
  }
}

bool TI_DijkstraBinaryMinHeap::CreateElement(unsigned v, float distance, char state) {
  TI_VoxelCube* c = Cube(v);
  const unsigned l = TI_PackedLocal(v);
  // Only a voxel whose state is exactly the far value is taken; otherwise the call returns false
  // and keeps the stored state and distance. The voxel is not pushed here.
  if (c->states[l] != TI_VOXEL_FAR) return false;
  c->states[l] = static_cast<unsigned char>(state);
  c->distances[l] = distance;
  return true;
}

// The distance must be stored before the call. Without doUpdate the voxel stays at the end, and it
// has to be updated before the heap order can be relied on.
void TI_DijkstraBinaryMinHeap::push(unsigned v, bool doUpdate) {
  SetHeapIndex(v, size());
  heap.push_back(v);
  if (doUpdate) update(size() - 1);
}

// Moves larger parents down into the gap and writes v once at the end, from position 5 by way of 2
// to 1 for example. Each move also corrects the stored heap index, which later updates use to find
// a voxel.
void TI_DijkstraBinaryMinHeap::SiftUp(unsigned v, unsigned position, float d) {
  while (position > 1) {
    const unsigned parent = position >> 1;
    const unsigned pv = heap[parent];
    // A voxel in the heap has its cube: one lookup for its distance and its index.
    TI_VoxelCube* pc = spData.FindVoxelCube(static_cast<int>(TI_PackedCubeX(pv)), static_cast<int>(TI_PackedCubeY(pv)),
                                            static_cast<int>(TI_PackedCubeZ(pv)));
    const unsigned pl = TI_PackedLocal(pv);
    if (!(d < pc->distances[pl])) break;
    heap[position] = pv;
    pc->heapIndices[pl] = position;
    position = parent;
  }
  heap[position] = v;
  SetHeapIndex(v, position);
}

// Moves a voxel only toward the root, so it suits a distance that has become smaller, not one that
// has grown.
void TI_DijkstraBinaryMinHeap::update(unsigned position) {
  const unsigned v = heap[position];
  SiftUp(v, position, GetDistance(v));
}

// Takes the nearest voxel and sifts the last one down from the root into the gap. The heap must
// hold at least one voxel; the stored index of the popped voxel is not reset.
unsigned TI_DijkstraBinaryMinHeap::pop() {
  const unsigned n = size();
  const unsigned result = heap[1];
  // The last valid position after the removal: with 6 voxels n is 7 and last is 5.
  const unsigned last = n - 2;
  const unsigned L = heap[n - 1];
  const float d = GetDistance(L);
  // Every voxel in the heap has its cube: look each one up once, without the allocation
  // test, and keep the cube for its heap index.
  auto cubeOf = [this](unsigned v) {
    return spData.FindVoxelCube(static_cast<int>(TI_PackedCubeX(v)), static_cast<int>(TI_PackedCubeY(v)),
                                static_cast<int>(TI_PackedCubeZ(v)));
  };
  unsigned h = 1, c = 2;
  while (c < last) {
    const unsigned left = heap[c], right = heap[c + 1];
    TI_VoxelCube* lc = cubeOf(left);
    TI_VoxelCube* rc = cubeOf(right);
    const float ld = lc->distances[TI_PackedLocal(left)], rd = rc->distances[TI_PackedLocal(right)];
    // The smaller child; the right one on equal distances.
    const bool takeLeft = ld < rd;
    const unsigned s = takeLeft ? c : c + 1;
    const unsigned sv = takeLeft ? left : right;
    if (!(d > (takeLeft ? ld : rd))) break;
    heap[h] = sv;
    (takeLeft ? lc : rc)->heapIndices[TI_PackedLocal(sv)] = h;
    h = s;
    c = 2 * h;
  }
  // Here the gap has a left child only, which the loop skipped because it reads two children at a
  // time.
  if (c == last && d > GetDistance(heap[c])) {
    heap[h] = heap[c];
    SetHeapIndex(heap[h], h);
    h = c;
  }
  heap[h] = L;
  SetHeapIndex(L, h);
  heap.pop_back();
  return result;
}

void TI_DijkstraBinaryMinHeap::sortList(unsigned* list, int count) {
  std::pair<float, unsigned> pairs[27];
  // Entries past the 27th keep their place and are not sorted.
  count = std::min(count, 27);
  for (int i = 0; i < count; ++i) pairs[i] = {GetDistance(list[i]), list[i]};
  // A strict ordering on the distance: equal distances compare equivalent.
  std::sort(pairs, pairs + count,
            [](const std::pair<float, unsigned>& a, const std::pair<float, unsigned>& b) { return a.first < b.first; });
  for (int i = 0; i < count; ++i) list[i] = pairs[i].second;
}

void TI_DijkstraBinaryMinHeap::multipleUpdate(unsigned* list, int count) {
  // Smaller distances must rise first. Take a root at 5, its child lowered to 1 and a grandchild
  // lowered to 2: if the grandchild went first it would stop below the 1, and the 5 would then
  // sink to a place above it.
  sortList(list, count);
  for (int i = 0; i < count; ++i) {
    const unsigned v = list[i];
    // The index is read just before each sift, because earlier ones may have moved this voxel.
    SiftUp(v, GetHeapIndex(v), GetDistance(v));
  }
}

void TI_DijkstraBinaryMinHeap::multipleInsert(unsigned* list, int count) {
  for (int i = 0; i < count; ++i) push(list[i], true);
}

// Checks that each stored index matches its position and that no voxel is nearer than its parent;
// equal distances are allowed.
bool TI_DijkstraBinaryMinHeap::testHeapProperties() {
  if (size() <= 1) return true;
  if (GetHeapIndex(heap[1]) != 1) return false;
  for (unsigned i = 2; i < size(); ++i) {
    if (GetHeapIndex(heap[i]) != i) return false;
    if (GetDistance(heap[i]) < GetDistance(heap[i >> 1])) return false;
  }
  return true;
}

// ---------------------------------------------------------------------------------
// TI_HashTable

TI_HashTable::TI_HashTable(unsigned cap)
    : capacity(cap), count(0), probeStep(577), collisions(0), directHits(0), buckets(new TI_HashEntry*[cap]()) {}

TI_HashTable::TI_HashTable(const TI_HashTable& o)
    : capacity(o.capacity),
      count(o.count),
      probeStep(o.probeStep),
      collisions(o.collisions),
      directHits(o.directHits),
      buckets(new TI_HashEntry*[o.capacity]) {
  // Only the pointers are copied, so both tables refer to the same entries. The table never
  // deletes an entry.
  std::copy(o.buckets, o.buckets + o.capacity, buckets);
}

TI_HashTable& TI_HashTable::operator=(const TI_HashTable& o) {
  if (this == &o) return *this;
  // Allocated before the old array is deleted, so a failure leaves the table as it was.
  auto* copy = new TI_HashEntry*[o.capacity];
  std::copy(o.buckets, o.buckets + o.capacity, copy);
  delete[] buckets;
  buckets = copy;
  capacity = o.capacity;
  count = o.count;
  probeStep = o.probeStep;
  collisions = o.collisions;
  directHits = o.directHits;
  return *this;
}

TI_HashTable::~TI_HashTable() { delete[] buckets; }

// Linear probing with a fixed step. The capacity must be a power of two: the mask then works as a
// modulo, and the odd step reaches every bucket. With 1024 buckets, hash 5 tries 5, 582, 135. At
// least one bucket must be free or the loop does not end.
void TI_HashTable::insertEntry(TI_HashEntry* e) {
  const unsigned mask = capacity - 1;
  unsigned b = e->getHash() & mask;
  if (!buckets[b]) {
    buckets[b] = e;
    ++directHits;
    return;
  }
  do b = (b + probeStep) & mask;
  while (buckets[b]);
  buckets[b] = e;
  ++collisions;
}

void TI_HashTable::printStat() {
  KxDiagnosticAt(KxLevel::Trace, "Collision rate: %f\t Nb elements: %d\t Max size: %d\n",
               static_cast<double>(static_cast<float>(collisions) / static_cast<float>(collisions + directHits)),
               static_cast<int>(count), static_cast<int>(capacity));
}

void TI_HashTable::Grow() {
  // The new array comes first, so that a failed allocation leaves the table unchanged.
  const unsigned newCapacity = capacity * 2;
  auto* fresh = new TI_HashEntry*[newCapacity]();
  TI_HashEntry** old = buckets;
  const unsigned oldCapacity = capacity;
  buckets = fresh;
  capacity = newCapacity;
  // Inserting the entries again counts both figures afresh for the new capacity.
  collisions = 0;
  directHits = 0;
  for (unsigned i = 0; i < oldCapacity; ++i)
    if (old[i]) insertEntry(old[i]);
  delete[] old;
}

void TI_HashTable::rehash() {
  printStat();
  Grow();
}

void TI_HashTable::addEntry(TI_HashEntry* e) {
  ++count;
  // The new entry is already counted, so the table doubles before it gets more than half full:
  // with 8 buckets the fifth entry triggers it. Equal entries are not detected and would both be
  // stored.
  if (static_cast<double>(count) > static_cast<double>(capacity) * 0.5) {
    try {
      rehash();
    } catch (...) {
      --count;
      throw;
    }
  }
  insertEntry(e);
}

long TI_HashTable::FindBucket(TI_HashEntry* key) {
  const unsigned mask = capacity - 1;
  unsigned b = key->getHash() & mask;
  // An empty bucket ends the search, as an insert would have used it. The bound on n ends it even
  // with no empty bucket.
  for (unsigned n = 0; n < capacity; ++n) {
    if (!buckets[b]) return -1;
    if (buckets[b]->isEqual(key)) return static_cast<long>(b);
    b = (b + probeStep) & mask;
  }
  return -1;
}

TI_HashEntry* TI_HashTable::findEntry(TI_HashEntry* key) {
  const long b = FindBucket(key);
  return b < 0 ? nullptr : buckets[b];
}

void TI_HashTable::removeEntry(TI_HashEntry* key) {
  const long found = FindBucket(key);
  if (found < 0) return;
  const unsigned mask = capacity - 1;
  unsigned b = static_cast<unsigned>(found);
  buckets[b] = nullptr;
  --count;
  // The emptied bucket would cut the probe sequence for entries stored beyond it. Each one up to
  // the next empty bucket is therefore taken out and inserted again, which may move it into the
  // gap.
  for (b = (b + probeStep) & mask; buckets[b]; b = (b + probeStep) & mask) {
    TI_HashEntry* e = buckets[b];
    buckets[b] = nullptr;
    insertEntry(e);
  }
}
