// Contour list: container, measures and intersections.
#include <rastercore/TI_List.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <rastercore/TI_PlaneRoutines.h>
#include <win32/diagnostics.h>
#include <win32/cnumbers.h>

namespace {
// A new list starts its used range in the middle of the buffer, so 128 values fit at either end
// before the first Grow.
constexpr int kInitialCapacity = 256;
}

TI_List::TI_List()
    : buffer(new short[kInitialCapacity]), floats(nullptr), floatCount(0),
      start(kInitialCapacity / 2), end(kInitialCapacity / 2), capacity(kInitialCapacity) {}

TI_List::TI_List(const TI_List& other)
    : buffer(nullptr), floats(nullptr), floatCount(0), start(0), end(0), capacity(0) {
  CopyFrom(other);
}

TI_List& TI_List::operator=(const TI_List& other) {
  if (this != &other) {
    delete[] buffer;
    buffer = nullptr;
    FreeFloats();
    CopyFrom(other);
  }
  return *this;
}

TI_List::~TI_List() {
  delete[] buffer;
  delete[] floats;
}

TI_List* TI_List::Clone() const { return new TI_List(*this); }

// Overwrites buffer and floats without freeing them, so a caller with storage of its own must
// release it first. Offsets and capacity are kept as in other, and of the buffer only the used
// range is copied.
void TI_List::CopyFrom(const TI_List& other) {
  capacity = other.capacity;
  start = other.start;
  end = other.end;
  buffer = new short[capacity];
  if (end > start) std::memcpy(buffer + start, other.buffer + start, sizeof(short) * (end - start));
  floatCount = other.floatCount;
  if (other.floats && floatCount > 0) {
    floats = new float[floatCount];
    std::memcpy(floats, other.floats, sizeof(float) * floatCount);
  } else {
    floats = nullptr;
    floatCount = 0;
  }
}

void TI_List::FreeFloats() {
  delete[] floats;
  floats = nullptr;
  floatCount = 0;
}

// Moves the used range to newStart in a fresh buffer; newStart plus the length must fit into
// newCapacity. Positions relative to start stay valid, pointers into the old buffer do not.
void TI_List::Grow(int newCapacity, int newStart) {
  short* fresh = new short[newCapacity];
  const int len = end - start;
  if (len > 0) std::memcpy(fresh + newStart, buffer + start, sizeof(short) * len);
  delete[] buffer;
  buffer = fresh;
  capacity = newCapacity;
  start = newStart;
  end = newStart + len;
}

void TI_List::Realloc(int newCapacity) { Grow(newCapacity, (newCapacity - capacity) / 2); }

void TI_List::StartAdd(short v) {
  // Doubling with the data at capacity / 2 leaves room on both sides: a full list of 256 then
  // occupies 128..384 of 512.
  if (start == 0) Grow(2 * capacity, capacity / 2);
  buffer[--start] = v;
}

void TI_List::EndAdd(short v) {
  if (end == capacity) Grow(2 * capacity, capacity / 2);
  buffer[end++] = v;
}

void TI_List::Remove(int pos, int n) {
  short* at = buffer + start + pos;
  const int tail = end - (start + pos + n);
  if (tail > 0) std::memmove(at, at + n, sizeof(short) * tail);
  end -= n;
}

void TI_List::InsertSpace(int pos, int n) {
  if (end + n >= capacity) Realloc(2 * (end + n));
  short* at = buffer + start + pos;
  const int tail = end - (start + pos);
  if (tail > 0) std::memmove(at + n, at, sizeof(short) * tail);
  end += n;
}

// The length is taken before Realloc and other->buffer is read after it, so a list can be appended
// to itself.
void TI_List::EndConcat(const TI_List* other) {
  const int len = other->end - other->start;
  if (capacity < end + len) Realloc(2 * (end + len));
  if (len > 0) std::memmove(buffer + end, other->buffer + other->start, sizeof(short) * len);
  end += len;
}

void TI_List::StartConcat(const TI_List* other) {
  const int len = other->end - other->start;
  if (capacity < end + len) Realloc(2 * (end + len));
  if (len <= 0) return;
  // Copy the other list first: it may be this list itself.
  short* copy = new short[len];
  std::memcpy(copy, other->buffer + other->start, sizeof(short) * len);
  std::memmove(buffer + start + len, buffer + start, sizeof(short) * (end - start));
  std::memcpy(buffer + start, copy, sizeof(short) * len);
  delete[] copy;
  end += len;
}

void TI_List::Reset() {
  start = end = capacity / 2;
  FreeFloats();
}

// Reverses the order of the x,y pairs while keeping x before y: 1,2,3,4,5,6 becomes 5,6,3,4,1,2.
// With an empty list j starts below i and nothing moves.
void TI_List::Invert(int mode) {
  if (mode != 2) {
    KxDiagnosticAt(KxLevel::Error, "bug! unsuppoted mode of TI_List::Invert\n");
    return;
  }
  int i = start, j = start + ((end - start) / 2 - 1) * 2;
  while (i < j) {
    short x = buffer[i], y = buffer[i + 1];
    buffer[i] = buffer[j];
    buffer[i + 1] = buffer[j + 1];
    buffer[j] = x;
    buffer[j + 1] = y;
    i += 2;
    j -= 2;
  }
}

void TI_List::Debug(int n) const {
  for (int i = start, k = 1; i < end; ++i, ++k) {
    KxPrintfC("%d ", buffer[i]);
    if (n > 0 && k % n == 0) KxPrintfC("\n");
  }
}

// ---- measures --------------------------------------------------------------------

void TI_List::GetBounds(int offset, int stride, int* min, int* max) const {
  const int count = stride > 0 ? (end - start) / stride : 0;
  if (count <= 0) {
    *min = *max = -1;
    return;
  }
  int lo = buffer[start + offset], hi = lo;
  for (int k = 1; k < count; ++k) {
    const int v = buffer[start + offset + k * stride];
    if (v < lo) lo = v;
    if (v > hi) hi = v;
  }
  *min = lo;
  *max = hi;
}

// Compares squared distances, and on a tie the earlier tuple wins. The offset handed back counts
// shorts, so tuple 3 with n = 2 gives 6; an empty list returns 99999 and offset 0.
int TI_List::FindNearestVertex(int n, const short* tuple, int* offset) const {
  int best = 99999, bestIndex = 0;
  const int count = n > 0 ? (end - start) / n : 0;
  for (int k = 0; k < count; ++k) {
    const short* v = buffer + start + k * n;
    int d = 0;
    for (int c = 0; c < n; ++c) {
      const int e = v[c] - tuple[c];
      d += e * e;
    }
    if (d < best) {
      best = d;
      bestIndex = k;
    }
  }
  if (offset) *offset = n * bestIndex;
  return best;
}

// Counts how many landmarks turn up in the list in their given order; the scan goes on to the next
// landmark only after a match. With n = 1, list 5,7,9 and landmarks 5,9,7 the result is 2.
int TI_List::GetLMIndex(int n, int scanLength, const short* landmarks, int landmarkCount) const {
  int count = 0;
  if (n <= 0) return 0;
  const int limit = scanLength < end - start ? scanLength : end - start;
  for (int p = 0; p + n <= limit && count < landmarkCount; p += n) {
    const short* v = buffer + start + p;
    const short* lm = landmarks + count * n;
    bool same = true;
    for (int c = 0; c < n && same; ++c) same = v[c] == lm[c];
    if (same) ++count;
  }
  return count;
}

float TI_List::CalcEnclosedArea() const {
  const int n = VertexCount();
  float sum = 0.0f;
  for (int k = 0; k < n; ++k) {
    const int l = (k + 1) % n;
    const int xk = X(k), yk = Y(k), xl = X(l), yl = Y(l);
    if (xk == xl && yk == yl) continue;
    // Expands to 2 * (yk * xl - yl * xk), so the closed sum is four times the signed area: the
    // square (0,0),(1,0),(1,1),(0,1) gives -4.
    sum += static_cast<float>((yk - yl) * (xk + xl) - (yk + yl) * (xk - xl));
  }
  return sum;
}

float TI_List::GetCumLen(int a, int b) const {
  float sum = 0.0f;
  for (int k = a; k < b; ++k) {
    const int dx = X(k + 1) - X(k), dy = Y(k + 1) - Y(k);
    sum += std::sqrt(static_cast<float>(dx * dx + dy * dy));
  }
  return sum;
}

float TI_List::GetCumLen() const {
  const int n = VertexCount();
  return n < 2 ? 0.0f : GetCumLen(0, n - 1);
}

// ---- intersections -------------------------------------------------------------

int TI_List::Intersect(const TI_List* other) const {
  const int n = VertexCount(), m = other->VertexCount();
  if (m == 0) return -1;
  for (int i = 0; i < n; ++i) {
    const int x = X(i), y = Y(i);
    for (int j = 0; j < m; ++j) {
      // Within one pixel in x and y, diagonals included. The result is an offset in shorts, not a
      // vertex number.
      if (std::abs(other->X(j) - x) < 2 && std::abs(other->Y(j) - y) < 2) return 2 * i;
    }
  }
  return -1;
}

float TI_List::Intersect(const float* P, const float* D) const {
  const int n = VertexCount();
  if (n <= 2) return 0.0f;
  float p[2] = {P[0], P[1]}, d[2] = {D[0], D[1]};
  // Crossing of the edge a -> b with the ray: true with the ray parameter in *t.
  auto edgeHit = [&](int a, int b, float* t) {
    float q[2] = {static_cast<float>(X(a)), static_cast<float>(Y(a))};
    float e[2] = {static_cast<float>(X(b) - X(a)), static_cast<float>(Y(b) - Y(a))};
    float s = 0.0f, u = 0.0f;
    if (!TI_Find2DIntersection(q, e, &s, p, d, &u)) return false;
    if (s < 0.0f || s > 1.0f || u < 0.0f) return false;
    *t = u;
    return true;
  };
  // Chords spanning b vertices are tried first, then only the edges under the first chord hit. For
  // n = 100 b is 9, and 100 / 9 + 1 = 12 chords go once round the contour; n = 3 gives b = 1.
  const int b = static_cast<int>(std::sqrt(n - 1.1));
  int c = 0, hitChord = -1;
  for (int k = 0; k < n / b + 1; ++k) {
    const int dd = (c + b) % n;
    float t;
    if (edgeHit(c, dd, &t)) {
      hitChord = c;
      break;
    }
    c = dd;
  }
  float t;
  if (hitChord >= 0) {
    for (int j = 0; j < b; ++j) {
      const int a = (hitChord + j) % n;
      if (edgeHit(a, (a + 1) % n, &t)) return t;
    }
    return 0.0f;
  }
  // No chord was hit, yet the ray may still cut a bulge between two chord ends, so every edge is
  // tried.
  for (int a = 0; a < n; ++a) {
    if (edgeHit(a, (a + 1) % n, &t)) return t;
  }
  return 0.0f;
}

int TI_List::DenseIntersect(const float* P, const float* D) const {
  const int n = VertexCount();
  if (n < 3) return 0;
  // Unit normal of the line through P along D, so the dot product below is the distance from that
  // line. A zero D makes every distance 0, and vertex 0 wins.
  float ux = D[1], uy = -D[0];
  const float len = std::sqrt(ux * ux + uy * uy);
  if (len > 0.0f) {
    ux /= len;
    uy /= len;
  }
  float best = 9e9f;
  int bestIndex = 0;
  const float rootTwo = std::sqrt(2.0f);
  for (int k = 0; k < n;) {
    const float dk = std::fabs((X(k) - P[0]) * ux + (Y(k) - P[1]) * uy);
    if (dk < best) {
      best = dk;
      bestIndex = k;
    }
    // Neighbouring vertices are taken to differ by at most 1 in x and y, so the distance drops by
    // at most sqrt(2) per vertex. At 14.2 pixels that is 10 vertices, less 1: the scan moves on by
    // 9.
    int jump = static_cast<int>(dk / rootTwo) - 1;
    k += jump > 1 ? jump : 1;
  }
  return 2 * bestIndex;
}
