// Data structures of the 3D vessel searches: voxel coordinates with their packed index,
// per-voxel front state in lazily allocated 8 x 8 x 8 cubes (path data), the binary
// min-heap of one front, and a general open-addressing hash set.
#pragma once

#include <cstdint>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Vec.h>

class TI_BitVol;
class TI_RealBitVol;

// Largest voxel counts a packed index can address: x and y in 10 bits, z in 12 bits.
constexpr int TI_PACKED_MAX_X = 1024;
constexpr int TI_PACKED_MAX_Y = 1024;
constexpr int TI_PACKED_MAX_Z = 4096;

// Voxel coordinates of the searches. Packed index: x | y << 10 | z << 20.
class TI_TripleCoords {
public:
  int16_t x, y, z;

  TI_TripleCoords() {}
  TI_TripleCoords(short ax, short ay, short az) : x(ax), y(ay), z(az) {}
  explicit TI_TripleCoords(unsigned packed)
      : x(static_cast<int16_t>(packed & 0x3FFu)),
        y(static_cast<int16_t>((packed >> 10) & 0x3FFu)),
        z(static_cast<int16_t>(packed >> 20)) {}
  // Each component truncated toward zero and kept in 16 bits.
  explicit TI_TripleCoords(const TI_3Vec& v)
      : x(static_cast<int16_t>(static_cast<int>(v.x))),
        y(static_cast<int16_t>(static_cast<int>(v.y))),
        z(static_cast<int16_t>(static_cast<int>(v.z))) {}
  TI_TripleCoords(const TI_TripleCoords&) = default;
  TI_TripleCoords& operator=(const TI_TripleCoords&) = default;

  unsigned GetUInt() const {
    return (static_cast<unsigned>(static_cast<uint16_t>(z)) << 20) |
           (static_cast<unsigned>(static_cast<uint16_t>(y)) << 10) | static_cast<unsigned>(static_cast<uint16_t>(x));
  }
  bool operator==(const TI_TripleCoords& o) const { return x == o.x && y == o.y && z == o.z; }
  bool operator!=(const TI_TripleCoords& o) const { return !(*this == o); }
  TI_TripleCoords operator+(const TI_TripleCoords& o) const {
    return TI_TripleCoords(static_cast<short>(x + o.x), static_cast<short>(y + o.y), static_cast<short>(z + o.z));
  }
  TI_TripleCoords operator-(const TI_TripleCoords& o) const {
    return TI_TripleCoords(static_cast<short>(x - o.x), static_cast<short>(y - o.y), static_cast<short>(z - o.z));
  }
  // True when the coordinates have a packed form.
  bool IsPackable() const { return x >= 0 && y >= 0 && z >= 0 && x < TI_PACKED_MAX_X && y < TI_PACKED_MAX_Y && z < TI_PACKED_MAX_Z; }
};

// Cube and local index of a packed voxel index.
inline unsigned TI_PackedCubeX(unsigned u) { return (u >> 3) & 0x7Fu; }
inline unsigned TI_PackedCubeY(unsigned u) { return (u >> 13) & 0x7Fu; }
inline unsigned TI_PackedCubeZ(unsigned u) { return u >> 23; }
inline unsigned TI_PackedLocal(unsigned u) { return ((u >> 20) & 7u) * 64u + ((u >> 10) & 7u) * 8u + (u & 7u); }
// Two packed indices lie in the same cube when they agree in these bits.
constexpr unsigned TI_PACKED_CUBE_MASK = 0xFF8FE3F8u;

// Voxel state byte.
enum : unsigned char {
  TI_VOXEL_FAR = 0x80,
  TI_VOXEL_NEAR = 0x40,
  TI_VOXEL_MARK = 0x20,
  TI_VOXEL_SEED = 0x7F,
};

// Front state of 8 x 8 x 8 voxels, local index z·64 + y·8 + x.
class TI_VoxelCube {
public:
  unsigned char states[512];
  uint32_t heapIndices[512];
  float distances[512];

  TI_VoxelCube();
  TI_VoxelCube(const TI_VoxelCube&) = default;
  TI_VoxelCube& operator=(const TI_VoxelCube&) = default;
  ~TI_VoxelCube() {}

  static int Local(int x, int y, int z) { return z * 64 + y * 8 + x; }

  char GetMark(int l) const { return static_cast<char>(states[l] & TI_VOXEL_MARK); }
  char GetMark(int x, int y, int z) const { return GetMark(Local(x, y, z)); }
  void SetMark(int l) { states[l] |= TI_VOXEL_MARK; }
  void SetMark(int x, int y, int z) { SetMark(Local(x, y, z)); }
  void SetNear(int l) { states[l] |= TI_VOXEL_NEAR; }
  void SetNear(int x, int y, int z) { SetNear(Local(x, y, z)); }
  bool IsNear(int l) const { return (states[l] & TI_VOXEL_NEAR) != 0; }
  bool IsNear(int x, int y, int z) const { return IsNear(Local(x, y, z)); }
  bool IsFar(int l) const { return (states[l] & TI_VOXEL_FAR) != 0; }
  bool IsFar(int x, int y, int z) const { return IsFar(Local(x, y, z)); }
  void SetAncestor(int l, char a) { states[l] = static_cast<unsigned char>(a); }
  void SetAncestor(int x, int y, int z, char a) { SetAncestor(Local(x, y, z), a); }
  unsigned char GetAncestor(int l) const { return states[l]; }
  unsigned char GetAncestor(int x, int y, int z) const { return GetAncestor(Local(x, y, z)); }
  void SetHeapIndex(int l, unsigned h) { heapIndices[l] = h; }
  void SetHeapIndex(int x, int y, int z, unsigned h) { SetHeapIndex(Local(x, y, z), h); }
  unsigned GetHeapIndex(int l) const { return heapIndices[l]; }
  unsigned GetHeapIndex(int x, int y, int z) const { return GetHeapIndex(Local(x, y, z)); }
  void SetDistance(int l, float d) { distances[l] = d; }
  void SetDistance(int x, int y, int z, float d) { SetDistance(Local(x, y, z), d); }
  float GetDistance(int l) const { return distances[l]; }
  float GetDistance(int x, int y, int z) const { return GetDistance(Local(x, y, z)); }

  // Every reached voxel becomes far again; ancestor and mark kept, near cleared.
  void SetAllFar();
  // Per voxel: other's distance and state when other reached it and this did not, or
  // reached it strictly closer.
  void Merge(TI_VoxelCube* other);
  // Sets the bit of every voxel that is not far at (x0 + x, y0 + y, z0 + z).
  void WriteBV(TI_BitVol* vol, int x0, int y0, int z0);
  // Writes all 512 bits of the block at (x0, y0, z0): on when the voxel is not far and
  // its distance is below the threshold.
  void WriteLowerThan(TI_RealBitVol* vol, int x0, int y0, int z0, float threshold);
};

// Path data: a box of cubes (the counts nx, ny, nz of the box count cubes), each cube
// allocated when first touched.
class TI_SPData final : public TI_Box {
public:
  TI_SPData();
  TI_SPData(const TI_SPData& o);
  TI_SPData& operator=(const TI_SPData& o);
  ~TI_SPData();

  // New empty table over the voxel box grown at its far faces to whole cubes.
  void SetBox(TI_Box* voxelBox);
  // Releases every cube and the table; the box stays.
  void Clear();
  // The cube, created (all far) when missing.
  TI_VoxelCube* GetVoxelCube(int cx, int cy, int cz) {
    TI_VoxelCube*& c = cubes[cz][cy * m_dims[0] + cx];
    if (!c) c = new TI_VoxelCube();
    return c;
  }
  // The cube or null; never allocates.
  TI_VoxelCube* FindVoxelCube(int cx, int cy, int cz) const { return cubes[cz][cy * m_dims[0] + cx]; }
  TI_VoxelCube* GetPackedCube(unsigned u) {
    return GetVoxelCube(static_cast<int>(TI_PackedCubeX(u)), static_cast<int>(TI_PackedCubeY(u)),
                        static_cast<int>(TI_PackedCubeZ(u)));
  }
  void SetAllFar();
  // False, nothing changed, when the boxes differ.
  bool Merge(TI_SPData* other);
  void CountVoxels();
  // Sets the bit of every reached voxel at its place in the grown voxel grid.
  void Visualize(TI_BitVol* vol);
  // New mask of every reached voxel closer than the threshold, tightened to its bits.
  TI_RealBitVol* ComputeSegmentation(float threshold);
  // The same, restricted to the cubes near the plane (n·p + w = 0, millimetres).
  TI_RealBitVol* ComputeSegmentation(float threshold, TI_3Vec plane);
  // Clears the mask and sets each voxel whose centre lies in a reached path-data voxel
  // closer than the threshold.
  void WriteSegmentation(float threshold, TI_RealBitVol* mask);

  TI_VoxelCube*** cubes;

private:
  void Release();
  void CopyTable(const TI_SPData& o);
  // The mask box: this box with 8 voxels per cube.
  TI_Box MaskBox() const;
  void WriteCube(TI_RealBitVol* mask, int cx, int cy, int cz, float threshold);
};

// Priority queue of one 3D front, ordered by the distances kept in its path data.
class TI_DijkstraBinaryMinHeap {
public:
  TI_DijkstraBinaryMinHeap() : heap(1, 0u) {}
  TI_DijkstraBinaryMinHeap(const TI_DijkstraBinaryMinHeap&) = default;
  TI_DijkstraBinaryMinHeap& operator=(const TI_DijkstraBinaryMinHeap&) = default;
  ~TI_DijkstraBinaryMinHeap() {}

  void Reset(TI_Box* voxelBox);
  // mode < 0: cubes only; 0: alive at distance 0, appended; > 0: near at distance 0.
  void CreateElements(TI_BitVol* mask, int mode);
  // Only on a voxel whose state is exactly far with ancestor 0 and no mark.
  bool CreateElement(unsigned v, float distance, char state);
  void push(unsigned v, bool update);
  void update(unsigned position);
  unsigned pop();
  void multipleUpdate(unsigned* list, int count);
  void multipleInsert(unsigned* list, int count);
  void sortList(unsigned* list, int count);
  bool testHeapProperties();

  void SetNear(unsigned v) { Cube(v)->SetNear(static_cast<int>(TI_PackedLocal(v))); }
  void SetHeapIndex(unsigned v, unsigned position) { Cube(v)->heapIndices[TI_PackedLocal(v)] = position; }
  unsigned GetHeapIndex(unsigned v) { return Cube(v)->heapIndices[TI_PackedLocal(v)]; }
  unsigned char GetAncestor(unsigned v) { return Cube(v)->states[TI_PackedLocal(v)]; }
  float GetDistance(unsigned v) { return Cube(v)->distances[TI_PackedLocal(v)]; }
  std::vector<unsigned>* GetHeap() { return &heap; }
  TI_SPData* GetSPData() { return &spData; }
  unsigned size() const { return static_cast<unsigned>(heap.size()); }
  unsigned operator[](unsigned position) const { return heap[position]; }

private:
  TI_VoxelCube* Cube(unsigned v) { return spData.GetPackedCube(v); }
  // Moves v up from position while its parent is strictly farther; writes it in place.
  void SiftUp(unsigned v, unsigned position, float d);

  std::vector<unsigned> heap;
  TI_SPData spData;
};

// Entry of TI_HashTable: the table stores pointers to caller-owned entries.
class TI_HashEntry {
public:
  TI_HashEntry() {}
  TI_HashEntry(const TI_HashEntry&) {}
  TI_HashEntry& operator=(const TI_HashEntry&) { return *this; }
  virtual unsigned getHash() = 0;
  virtual bool isEqual(TI_HashEntry* other) = 0;

protected:
  ~TI_HashEntry() = default;
};

// Open-addressing hash set over a power-of-two bucket array, probe step 577, grown by
// doubling when more than half full. Entries are not owned.
class TI_HashTable {
public:
  explicit TI_HashTable(unsigned capacity = 131072);
  TI_HashTable(const TI_HashTable& o);
  TI_HashTable& operator=(const TI_HashTable& o);
  ~TI_HashTable();

  void addEntry(TI_HashEntry* e);
  TI_HashEntry* findEntry(TI_HashEntry* key);
  void removeEntry(TI_HashEntry* key);
  void printStat();

  unsigned GetCapacity() const { return capacity; }
  unsigned GetCount() const { return count; }
  unsigned GetCollisions() const { return collisions; }
  unsigned GetDirectHits() const { return directHits; }

protected:
  void insertEntry(TI_HashEntry* e);
  void rehash();

private:
  // Bucket holding the entry equal to key, or -1.
  long FindBucket(TI_HashEntry* key);
  void Grow();

  uint32_t capacity;
  uint32_t count;
  uint32_t probeStep;
  uint32_t collisions;
  uint32_t directHits;
  TI_HashEntry** buckets;
};
