/*
 * Keeps, for each line of a voxel box, the first and last voxel that the active clipping objects
 * leave visible. The pairs lie in up to two tables, one for the box as given and one with x and y
 * swapped, each stamped with the object manager's ID. GetCBounds(true) returns the current table
 * if its stamp matches, else transposes the other one, else has CalcCBounds build it. While
 * building, each object fetches the unfinished table with GetCBounds(false) and narrows it. A
 * range whose first exceeds its last is empty.
 */
#include <rastercore/TI_ClippingBoundsManager.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include <rastercore/TI_ClippingObject.h>
#include <win32/diagnostics.h>

namespace {

// Entries of a table for the box in one orientation: one per line of every slice.
size_t Entries(const TI_Box& b) { return static_cast<size_t>(b.GetY()) * static_cast<size_t>(b.GetZ()); }

// An entry is a pair of shorts, hence the factor 2. The caller owns the copy.
short* CopyTable(const short* t, size_t entries) {
  if (!t) return nullptr;
  short* c = new short[2 * entries];
  std::memcpy(c, t, sizeof(short) * 2 * entries);
  return c;
}

// Truncation toward zero into the 16-bit range of the table.
int Trunc16(float v) {
  // Written as a negated comparison so that NaN lands here too; converting NaN or a far value to
  // int would be undefined. In range, -3.7 becomes -3 and 3.7 becomes 3.
  if (!(v > -32768.0f)) return -32768;
  if (!(v < 32767.0f)) return 32767;
  return static_cast<int>(v);
}

}  // namespace

TI_ClippingBoundsManager::TI_ClippingBoundsManager()
    : transposed(false), saveMemory(false), transposedTable(nullptr), normalTable(nullptr), objectManager(nullptr) {
  KxDiagnosticAt(KxLevel::Trace, "4: this = %p, contruction\n", static_cast<void*>(this));
}

// The tables are duplicated, while the object manager is shared. The stamps are copied along, so
// the duplicated tables count as current.
TI_ClippingBoundsManager::TI_ClippingBoundsManager(const TI_ClippingBoundsManager& o)
    : box(o.box),
      transposed(o.transposed),
      saveMemory(o.saveMemory),
      transposedTable(nullptr),
      normalTable(nullptr),
      transposedStamp(o.transposedStamp),
      normalStamp(o.normalStamp),
      objectManager(o.objectManager) {
  CopyTablesFrom(o);
}

TI_ClippingBoundsManager& TI_ClippingBoundsManager::operator=(const TI_ClippingBoundsManager& o) {
  // Without this check, self-assignment would free the tables before copying them.
  if (this == &o) return *this;
  FreeTables();
  box = o.box;
  transposed = o.transposed;
  saveMemory = o.saveMemory;
  transposedStamp = o.transposedStamp;
  normalStamp = o.normalStamp;
  objectManager = o.objectManager;
  CopyTablesFrom(o);
  return *this;
}

TI_ClippingBoundsManager::~TI_ClippingBoundsManager() { FreeTables(); }

// Overwrites both pointers without freeing them, so the caller must have cleared them first. The
// two tables differ in size: a 4 x 3 x 2 box has 3 * 2 = 6 entries normally and 4 * 2 = 8 when
// transposed.
void TI_ClippingBoundsManager::CopyTablesFrom(const TI_ClippingBoundsManager& o) {
  TI_Box t = o.box;
  t.TransposeXY();
  normalTable = CopyTable(o.normalTable, Entries(o.box));
  transposedTable = CopyTable(o.transposedTable, Entries(t));
}

// Leaves the stamps alone; a caller that makes the old bounds invalid has to reset them as well.
void TI_ClippingBoundsManager::FreeTables() {
  delete[] transposedTable;
  delete[] normalTable;
  transposedTable = nullptr;
  normalTable = nullptr;
}

void TI_ClippingBoundsManager::SetBox(TI_Box b) {
  // An equal box keeps its tables. For a new one the stamps must go too, or GetCBounds would take
  // a freed table of the other orientation for a current one.
  if (!(b == box)) {
    FreeTables();
    transposedStamp.ResetID();
    normalStamp.ResetID();
  }
  box = b;
}

TI_Box TI_ClippingBoundsManager::GetBox() const {
  TI_Box b = box;
  if (transposed) b.TransposeXY();
  return b;
}

void TI_ClippingBoundsManager::SetTransposed(bool t) {
  // Drops the table of the orientation being entered. The one being left stays, so GetCBounds can
  // transpose from it.
  if (saveMemory && t != transposed) {
    short** slot = t ? &transposedTable : &normalTable;
    delete[] *slot;
    *slot = nullptr;
    KxDiagnosticAt(KxLevel::Trace, "3: this = %p, setting %p(%d) to NULL\n", static_cast<void*>(this), static_cast<void*>(slot),
                transposed ? 1 : 0);
  }
  transposed = t;
}

// The table stays owned by this class and is valid until it is rebuilt or freed. Clipping objects
// must pass false during a build: the stamp is not set yet, so true would start CalcCBounds again
// from inside itself.
short* TI_ClippingBoundsManager::GetCBounds(bool recompute) {
  if (!recompute) return CurrentTable();
  if (!objectManager) return nullptr;
  const unsigned int id = objectManager->GetID();
  if (id == 0) return nullptr;
  // The stamp alone is not enough, since the table may be null after SetTransposed or when no
  // object was active.
  if (CurrentStamp().GetID() == id && CurrentTable()) return CurrentTable();
  if (OtherStamp().GetID() == id) {
    TransposeCBounds();
    CurrentStamp().SetID(id);
    return CurrentTable();
  }
  // Success can still leave a null table, which means that nothing is clipped.
  if (CalcCBounds()) {
    CurrentStamp().SetID(id);
    return CurrentTable();
  }
  // A build that stopped halfway holds bounds that are too wide. It is dropped and not stamped, so
  // the next call tries again.
  short*& table = CurrentTable();
  delete[] table;
  table = nullptr;
  KxDiagnosticAt(KxLevel::Trace, "2: this = %p, setting %p(%d) to NULL\n", static_cast<void*>(this), static_cast<void*>(&table),
              transposed ? 0 : 1);
  return nullptr;
}

bool TI_ClippingBoundsManager::CalcCBounds() {
  short*& table = CurrentTable();
  KxDiagnosticAt(KxLevel::Trace, "1 this = %p, setting %p(%d) to NULL\n", static_cast<void*>(this), static_cast<void*>(&table),
              transposed ? 0 : 1);
  delete[] table;
  table = nullptr;
  if (!objectManager->ActiveObjects()) {
    KxDiagnosticAt(KxLevel::Trace, "end of TI_ClippingBoundsManager::CalcCBounds\n");
    return true;
  }
  const TI_Box b = GetBox();
  const int nx = b.GetX();
  const size_t n = Entries(b);
  table = new short[2 * n];
  for (size_t i = 0; i < n; ++i) {
    // Starts from the whole line, 0 to 511 for nx = 512. The objects only raise the first voxel,
    // so it stays at 0 or above and a last voxel of -1 is enough to mark a line empty.
    table[2 * i] = 0;
    table[2 * i + 1] = static_cast<short>(nx - 1);
  }
  bool complete = true;
  for (auto& o : objectManager->GetClippingObjects()) {
    if (!o->IsActive()) continue;
    // The sphere returns false when interrupted; the remaining objects are then skipped because
    // the table will be discarded.
    if (!o->UpdateClippingBounds(this)) {
      complete = false;
      break;
    }
  }
  KxDiagnosticAt(KxLevel::Trace, "end of TI_ClippingBoundsManager::CalcCBounds\n");
  return complete;
}

// Rebuilds the current table from the other one, slice by slice, with two sweeps. Take source
// lines x = 0, 1, 2 with y ranges [1,2], [0,3], [2,2]. The forward sweep gives y = 0..3 the first
// x 1, 0, 0, 1 and the backward sweep the last x 1, 1, 2, 1. So y = 2 gets [0,2].
bool TI_ClippingBoundsManager::TransposeCBounds() {
  KxDiagnosticAt(KxLevel::Trace, "begin TransposeCBounds(%p)\n", static_cast<void*>(this));
  short*& cur = CurrentTable();
  const short* other = OtherTable();
  delete[] cur;
  cur = nullptr;
  // No source table means no clipping, so the current one stays null as well.
  if (!other) return true;
  const TI_Box b = GetBox();
  const int nx = b.GetX(), ny = b.GetY(), nz = b.GetZ();
  cur = new short[2 * Entries(b)];
  for (int z = 0; z < nz; ++z) {
    // The other table's slice: nx lines (current x) holding ranges of current y.
    const short* src = other + 2 * static_cast<size_t>(z) * nx;
    short* dst = cur + 2 * static_cast<size_t>(z) * ny;
    auto nonEmpty = [&](int i) { return src[2 * i] <= src[2 * i + 1]; };
    auto setRange = [&](int from, int to, int side, int value) {
      // The clamp keeps writes inside this slice; side 0 is the first voxel of a pair and side 1
      // the last.
      for (int k = std::max(from, 0); k <= std::min(to, ny - 1); ++k) dst[2 * k + side] = static_cast<short>(value);
    };
    int i0 = 0;
    while (i0 < nx && !nonEmpty(i0)) ++i0;
    if (i0 == nx) {
      for (int j = 0; j < ny; ++j) {
        dst[2 * j] = 0;
        dst[2 * j + 1] = -1;
      }
      continue;
    }
    // Sweeps the non-empty source lines from `from` to `to`: each current line takes, on
    // `side`, the first source line whose range reaches it. [lo, hi] is what was reached.
    auto sweep = [&](int from, int to, int step, int side, int* lo, int* hi) {
      *lo = *hi = src[2 * from];
      // The starting line is neither below lo nor above hi in the loop, so it has to be written
      // here.
      setRange(*lo, *lo, side, from);
      for (int i = from; i != to + step; i += step) {
        if (!nonEmpty(i)) continue;
        const int f = src[2 * i], l = src[2 * i + 1];
        if (f < *lo) {
          setRange(f, *lo - 1, side, i);
          *lo = f;
        }
        if (l > *hi) {
          // If a range jumps past hi, the lines in between are filled as well, so [lo, hi] has no
          // holes.
          setRange(*hi + 1, l, side, i);
          *hi = l;
        }
      }
    };
    int lo, hi;
    // Forward: the lowest source line reaching each current line.
    sweep(i0, nx - 1, 1, 0, &lo, &hi);
    // The new table is uninitialised, and lines outside [lo, hi] are written by neither sweep.
    for (int j = 0; j < ny; ++j)
      if (j < lo || j > hi) {
        dst[2 * j] = 0;
        dst[2 * j + 1] = -1;
      }
    // Backward: the highest source line reaching each current line.
    int i1 = nx - 1;
    while (!nonEmpty(i1)) --i1;
    sweep(i1, 0, -1, 1, &lo, &hi);
  }
  KxDiagnosticAt(KxLevel::Trace, "done TransposeCBounds(%p)\n", static_cast<void*>(this));
  return true;
}

// Removes the side where the plane equation is positive. With k > 0 the plane limits the last
// voxel, otherwise the first. For x - 10 = 0 in index space, x becomes 9.5 and the last voxel 9,
// whose centre at 9.5 is still inside. The table must hold ny * nz pairs and must not be null.
void TI_ClippingBoundsManager::ClipCBoundsByPlane(const TI_Box& B, TI_3Vec plane, short* table) {
  TI_3Vec P = plane.PlaneTransform(B.GetPhysToIntTrans());
  P.Normalize();
  const float a = P.x, b = P.y, c = P.z, d = P.w;
  const int ny = B.GetY(), nz = B.GetZ();
  if (std::fabs(a) < 0.0001f) {
    // Parallel to the lines: whole lines are kept or removed.
    for (int z = 0; z < nz; ++z)
      for (int y = 0; y < ny; ++y) {
        const float f = b * (static_cast<float>(y) + 0.5f) + c * (static_cast<float>(z) + 0.5f) + d;
        if (f > 0.0f) table[2 * (static_cast<size_t>(z) * ny + y) + 1] = -1;
      }
    return;
  }
  const float k = 1.0f / a;
  const float step = b * k;
  for (int z = 0; z < nz; ++z) {
    float x = -(d + 0.5f + c * (static_cast<float>(z) + 0.5f) + b * 0.5f) * k;
    short* line = table + 2 * static_cast<size_t>(z) * ny;
    // The crossing point moves by a constant amount per line, so it is updated by subtraction and
    // not solved again.
    for (int y = 0; y < ny; ++y, x -= step) {
      int xi = Trunc16(x);
      if (k > 0.0f) {
        // The clamped value is still negative, so the line stays empty.
        if (xi < -22222) xi = -22222;
        line[2 * y + 1] = static_cast<short>(std::min<int>(line[2 * y + 1], xi));
      } else {
        if (xi >= 22222) xi = 22222;
        line[2 * y] = static_cast<short>(std::max<int>(line[2 * y], xi));
      }
    }
  }
}

// ---- The objects' bounds ----

namespace {

// The view's matrix for a screen-anchored object: its own manager's, or the one the
// bounds are being built for when it has none.
TI_Mat ViewMatrix(TI_ClippingObject* o, TI_ClippingBoundsManager* m) {
  if (TI_ClippingObjectManager* com = o->GetCOM()) return com->GetPhysicalToVirtual();
  if (TI_ClippingObjectManager* com = m->GetClippingObjectManager()) return com->GetPhysicalToVirtual();
  return TI_Mat();
}

}  // namespace

bool TI_ClippingPlane::UpdateClippingBounds(TI_ClippingBoundsManager* m) {
  TI_Box B = m->GetBox();
  // An anchored plane is stored in view coordinates, so a copy of the box is moved into the view
  // before clipping.
  if (screenAnchored) B.Transform(ViewMatrix(this, m));
  TI_ClippingBoundsManager::ClipCBoundsByPlane(B, plane, m->GetCBounds(false));
  return true;
}

// Keeps points within half the thickness of the plane by clipping with two opposed planes. For
// plane x - 10 = 0 and thickness 4 they are x - 12 and -x + 8, which leaves x from 8 to 12.
bool TI_ClippingSlab::UpdateClippingBounds(TI_ClippingBoundsManager* m) {
  const TI_Box B = m->GetBox();
  const float h = thickness * 0.5f;
  short* table = m->GetCBounds(false);
  TI_ClippingBoundsManager::ClipCBoundsByPlane(B, TI_3Vec(plane.x, plane.y, plane.z, plane.w - h), table);
  TI_ClippingBoundsManager::ClipCBoundsByPlane(B, TI_3Vec(-plane.x, -plane.y, -plane.z, -(plane.w + h)), table);
  return true;
}

// Solves a quadratic in x for each line, using the metric G so that uneven or skewed voxels work.
// With unit spacing, radius 5, dy = 3 and dz = 0, B1 is 0, disc is 64 and w is 4, so the line
// keeps c.x - 4 to c.x + 4.
bool TI_ClippingSphere::UpdateClippingBounds(TI_ClippingBoundsManager* m) {
  const TI_Box B = m->GetBox();
  const float r = radius;
  TI_3Vec c = centre * B.GetPhysToIntTrans();
  // Shifts the centre by half a voxel so that whole indices stand for voxel centres.
  c = c - TI_3Vec(0.5f, 0.5f, 0.5f, 0.0f);
  // Metric of index space: G_ij is the scalar product of the physical steps of axes i, j.
  const TI_Mat A = B.GetIntToPhysTrans();
  const TI_3Vec s0(A.m0, A.m1, A.m2, 0.0f), s1(A.m4, A.m5, A.m6, 0.0f), s2(A.m8, A.m9, A.m10, 0.0f);
  const float G00 = s0 * s0, G01 = s0 * s1, G02 = s0 * s2, G11 = s1 * s1, G12 = s1 * s2, G22 = s2 * s2;
  const int ny = B.GetY(), nz = B.GetZ();
  // Holds the terms that depend on y alone; the workers only read them.
  std::vector<float> pre(3 * static_cast<size_t>(ny));
  for (int y = 0; y < ny; ++y) {
    const float dy = static_cast<float>(y) - c.y;
    pre[3 * y] = 2.0f * G01 * dy;
    pre[3 * y + 1] = 4.0f * G00 * dy;
    pre[3 * y + 2] = 4.0f * G00 * (G11 * dy * dy - r * r);
  }
  short* table = m->GetCBounds(false);
  const float twoG00 = 2.0f * G00;
  std::atomic<bool> result{true};
  // Slices in a scattered order, statically shared among the workers; each worker writes
  // only the entries of its own slices.
#pragma omp parallel for schedule(static)
  for (int j = 0; j < nz; ++j) {
    // An OpenMP loop cannot be left with break, so after an interrupt the remaining iterations
    // fall through and the function returns false.
    if (!result.load(std::memory_order_relaxed)) continue;
    if (interrupt.InterruptRequest(837)) {
      result = false;
      continue;
    }
    // 7919 is prime, so every slice is visited exactly once unless nz is a multiple of it. With nz
    // = 10, j = 0, 1, 2 gives slices 0, 9, 8. The wide type keeps the product from overflowing.
    const int z = static_cast<int>((static_cast<long long>(j) * 7919) % nz);
    const float dz = static_cast<float>(z) - c.z;
    const float twoG02dz = 2.0f * G02 * dz;
    const float twoG12dz = 2.0f * G12 * dz;
    const float fourG00G22dz2 = 4.0f * G00 * G22 * dz * dz;
    short* line = table + 2 * static_cast<size_t>(z) * ny;
    for (int y = 0; y < ny; ++y) {
      const float B1 = pre[3 * y] + twoG02dz;
      const float disc = B1 * B1 - (pre[3 * y + 2] + pre[3 * y + 1] * twoG12dz + fourG00G22dz2);
      // The line misses the sphere.
      if (disc < 0.0f) {
        line[2 * y + 1] = -1;
        continue;
      }
      const float xc = c.x - B1 / twoG00;
      const float w = std::sqrt(disc) / twoG00;
      line[2 * y] = static_cast<short>(std::max<int>(line[2 * y], Trunc16(xc - w)));
      line[2 * y + 1] = static_cast<short>(std::min<int>(line[2 * y + 1], Trunc16(xc + w)));
    }
  }
  return result;
}
