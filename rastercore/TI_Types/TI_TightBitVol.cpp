/*
 * Stores a bit volume cut down to a box, together with that box's offset and the size of the
 * larger volume it came from. Construction finds the source's box, grows it by a margin, clamps it
 * to the larger volume and copies the bits. Storage is indexed from zero, so the queries and the
 * iterator that report places in the larger volume add the offsets.
 */
#include <rastercore/TI_TightBitVol.h>

#include <rastercore/TI_Rect.h>

namespace {

// The box (size, corner) grown by margin on each side of the axes that grow, cut to the
// larger volume [0, full). An empty box (any size 0) stays empty at the origin.
void GrowBox(const int* size, const int* corner, int margin, bool growZ, const int* full, int* outSize, int* outLow) {
  if (size[0] == 0 || size[1] == 0 || size[2] == 0) {
    for (int a = 0; a < 3; ++a) outSize[a] = outLow[a] = 0;
    return;
  }
  for (int a = 0; a < 3; ++a) {
    // With growZ false the slice axis gets no margin; the constructor from another tight volume
    // uses this for single-slice sources.
    const int m = (a == 2 && !growZ) ? 0 : margin;
    int low = corner[a] - m;
    int sz;
    if (low < 0) {
      // low is negative here and shortens the box by the part cut off: size 10, corner 1 and
      // margin 3 give low = -2 and sz = 14, which is the range 0 to 13.
      sz = size[a] + 2 * m + low;
      low = 0;
    } else {
      sz = size[a] + 2 * m;
    }
    if (low + sz > full[a]) sz = full[a] - low;
    outLow[a] = low;
    outSize[a] = sz;
  }
}

}  // namespace

TI_TightBitVol::TI_TightBitVol(TI_BitVol* source, int margin)
    : offsetX(0), offsetY(0), offsetZ(0), fullX(source->GetX()), fullY(source->GetY()), fullZ(source->GetZ()) {
  TightenAround(source, margin);
}

TI_TightBitVol::TI_TightBitVol(const int size[3], const int offset[3], const int full[3])
    : TI_BitVol(size),
      offsetX(offset[0]),
      offsetY(offset[1]),
      offsetZ(offset[2]),
      fullX(full[0]),
      fullY(full[1]),
      fullZ(full[2]) {}

TI_TightBitVol::TI_TightBitVol(TI_TightBitVol* source, int margin)
    : offsetX(source->offsetX),
      offsetY(source->offsetY),
      offsetZ(source->offsetZ),
      fullX(source->fullX),
      fullY(source->fullY),
      fullZ(source->fullZ) {
  // A negative margin means a plain copy: same bits, same offsets, no new box.
  if (margin < 0) {
    TI_BitVol::operator=(*source);
    return;
  }
  // The source's stored box in the larger volume, grown and clamped there; the bits are
  // taken from the source's own storage at the matching place, whatever its offsets.
  int size[3], corner[3], newSize[3], low[3];
  source->CalcBoundingBox(size, corner);
  const int full[3] = {fullX, fullY, fullZ};
  GrowBox(size, corner, margin, source->GetZ() > 1, full, newSize, low);
  // Converts the corner to the source's storage coordinates. It goes negative where the margin
  // reaches past the stored bits: offset 10 and margin 2 give -2.
  const int from[3] = {low[0] - source->offsetX, low[1] - source->offsetY, low[2] - source->offsetZ};
  offsetX = low[0];
  offsetY = low[1];
  offsetZ = low[2];
  Store(source, margin, newSize, from);
}

TI_TightBitVol::TI_TightBitVol(const TI_TightBitVol& o)
    : TI_BitVol(o),
      offsetX(o.offsetX),
      offsetY(o.offsetY),
      offsetZ(o.offsetZ),
      fullX(o.fullX),
      fullY(o.fullY),
      fullZ(o.fullZ) {}

TI_TightBitVol& TI_TightBitVol::operator=(const TI_TightBitVol& o) {
  TI_BitVol::operator=(o);
  offsetX = o.offsetX;
  offsetY = o.offsetY;
  offsetZ = o.offsetZ;
  fullX = o.fullX;
  fullY = o.fullY;
  fullZ = o.fullZ;
  return *this;
}

TI_TightBitVol::~TI_TightBitVol() {}

// Clearing has to precede the copy, which it would otherwise wipe out. An empty size skips the
// copy.
void TI_TightBitVol::Store(TI_BitVol* source, int margin, const int* size, const int* from) {
  Resize(size[0], size[1], size[2]);
  Clear();
  ClearBoundary(margin);
  if (size[0] > 0 && size[1] > 0 && size[2] > 0) CopySubVolume(source, from);
}

void TI_TightBitVol::TightenAround(TI_BitVol* source, int margin) {
  // Tightening around itself reads from a copy of the bits.
  TI_BitVol* copy = source == this ? new TI_BitVol(*this) : nullptr;
  // Store resizes this object before it reads the source, hence the copy. Being a plain TI_BitVol,
  // the copy also reports its box without the offsets.
  TI_BitVol* src = copy ? copy : source;
  int size[3], corner[3], newSize[3], low[3];
  src->CalcBoundingBox(size, corner);
  const int full[3] = {fullX, fullY, fullZ};
  GrowBox(size, corner, margin, true, full, newSize, low);
  const bool empty = newSize[0] == 0;
  Store(src, margin, newSize, low);
  if (empty) {
    offsetX = offsetY = offsetZ = 0;
  } else {
    // low is relative to the current storage, so it adds to the old offset: 10 and 3 become 13.
    offsetX += low[0];
    offsetY += low[1];
    offsetZ += low[2];
  }
  delete copy;
}

TI_BitVol* TI_TightBitVol::Clone() const { return new TI_TightBitVol(*this); }

TI_BitVol* TI_TightBitVol::EmptyClone() const {
  const int offset[3] = {offsetX, offsetY, offsetZ};
  const int full[3] = {fullX, fullY, fullZ};
  return new TI_TightBitVol(GetDims(), offset, full);
}

TI_BVSeqIterator* TI_TightBitVol::CreateIterator() { return new TI_TBVSeqIterator(this); }

// Reports the stored area, margin included, without looking at the bits.
void TI_TightBitVol::CalcBoundingRect(TI_Rect* rect) { *rect = TI_Rect(offsetX, offsetY, GetX(), GetY()); }

void TI_TightBitVol::CalcBoundingBox(int* size, int* origin) const {
  size[0] = GetX();
  size[1] = GetY();
  size[2] = GetZ();
  origin[0] = offsetX;
  origin[1] = offsetY;
  origin[2] = offsetZ;
}

void TI_TightBitVol::CalcZLimits(int* out) const {
  // Counted in storage slices, without offsetZ.
  out[0] = 0;
  out[1] = GetZ() - 1;
}

int* TI_TightBitVol::ComputeSplittingLines(int count) const {
  int* lines = TI_BitVol::ComputeSplittingLines(count);
  // The base class counts from the first stored slice; all count + 1 entries move by offsetZ.
  for (int i = 0; i <= (count > 0 ? count : 0); ++i) lines[i] += offsetZ;
  return lines;
}

TI_TBVSeqIterator::TI_TBVSeqIterator(TI_TightBitVol* v)
    : TI_BVSeqIterator(v), offsetX(v->offsetX), offsetY(v->offsetY), offsetZ(v->offsetZ) {
  // A negative x marks the end of the iteration and must not be shifted, or it could pass for a
  // position.
  if (x >= 0) AddOffsets(1);
}

void TI_TBVSeqIterator::AddOffsets(int sign) {
  x += sign * offsetX;
  y += sign * offsetY;
  z += sign * offsetZ;
}

bool TI_TBVSeqIterator::operator++(int) {
  if (x < 0) return false;
  // The base class steps in storage coordinates, so the offsets come off first and go back on
  // unless the end was reached.
  AddOffsets(-1);
  const bool next = TI_BVSeqIterator::operator++(0);
  if (x >= 0) AddOffsets(1);
  return next;
}

bool TI_TBVSeqIterator::GoToSlice(int slice) {
  // slice counts in the larger volume: with offsetZ = 5, slice 7 is stored slice 2.
  const bool found = TI_BVSeqIterator::GoToSlice(slice - offsetZ);
  if (found) AddOffsets(1);
  return found;
}
