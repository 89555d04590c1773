// Contour pixel chains, joining and smoothing.
#include <cmath>
#include <vector>

#include <rastercore/TI_List.h>
#include <rastercore/TI_Spline.h>

namespace {

// Pixel chain from (x0, y0) to (x1, y1), both ends included, stepping from pixel centres.
// Positions are rounded down to their pixel, so chains through negative coordinates end
// on their end points too.
template <typename Sink>
void Chain(int x0, int y0, int x1, int y1, Sink sink) {
  const float dxTotal = static_cast<float>(x1 - x0), dyTotal = static_cast<float>(y1 - y0);
  // Dividing by the larger difference makes one coordinate move a whole pixel a step and the other
  // at most one. (0, 0) to (4, 2) gives the rows 0, 1, 1, 2, 2.
  const float e = std::fabs(dxTotal) > std::fabs(dyTotal) ? std::fabs(dxTotal) : std::fabs(dyTotal);
  // Equal end points give an empty chain, not a single pixel.
  if (e < 0.5f) return;
  const float dx = dxTotal / e, dy = dyTotal / e;
  float c = static_cast<float>(x0) + 0.5f, f = static_cast<float>(y0) + 0.5f;
  const int steps = static_cast<int>(e);
  for (int j = 0; j <= steps; ++j) {
    sink(static_cast<int>(std::floor(c)), static_cast<int>(std::floor(f)));
    c += dx;
    f += dy;
  }
}

int Dist2(int ax, int ay, int bx, int by) { return (ax - bx) * (ax - bx) + (ay - by) * (ay - by); }

}  // namespace

void TI_List::AppendChain(int x0, int y0, int x1, int y1) {
  Chain(x0, y0, x1, y1, [this](int x, int y) {
    EndAdd(static_cast<short>(x));
    EndAdd(static_cast<short>(y));
  });
}

void TI_List::PrependChain(int x0, int y0, int x1, int y1) {
  TI_List chain;
  chain.AppendChain(x0, y0, x1, y1);
  StartConcat(&chain);
}

// Adds to what the list already holds. Each chain includes both its ends, so where two chains meet
// the shared vertex appears twice in a row.
void TI_List::CreateSegments(const TI_List* polyline) {
  const int n = polyline->VertexCount();
  for (int k = 0; k + 1 < n; ++k)
    AppendChain(polyline->X(k), polyline->Y(k), polyline->X(k + 1), polyline->Y(k + 1));
}

void TI_List::FixContour(const TI_List* other) {
  const int n = VertexCount(), m = other->VertexCount();
  if (n < 2 || m == 0) return;
  auto nearest = [other, m](int x, int y, int* best) {
    int index = 0;
    *best = Dist2(other->X(0), other->Y(0), x, y);
    for (int j = 1; j < m; ++j) {
      const int d = Dist2(other->X(j), other->Y(j), x, y);
      if (d < *best) {
        *best = d;
        index = j;
      }
    }
    return index;
  };
  // Read before anything is added: the prepended chain renumbers the vertices.
  const int fx = X(0), fy = Y(0), lx = X(n - 1), ly = Y(n - 1);
  int dFirst, dLast;
  const int q = nearest(fx, fy, &dFirst);
  const int q2 = nearest(lx, ly, &dLast);
  const int qx = other->X(q), qy = other->Y(q), q2x = other->X(q2), q2y = other->Y(q2);
  // Squared distances of 0 and 1 count as touching; a diagonal neighbour, at 2, is already joined
  // by a chain.
  if (dFirst > 1) PrependChain(qx, qy, fx, fy);
  if (dLast > 1) AppendChain(lx, ly, q2x, q2y);
}

void TI_List::Smoothen(int a) {
  // Freed before the checks, so a refused call leaves no smoothed values from earlier points.
  FreeFloats();
  const int m = end - start;
  if (a <= 0) return;
  const int n = m / a;
  if (m <= 2 || n < 2) return;
  const short* s = buffer + start;
  std::vector<float> w(m);
  for (int i = 0; i < m; ++i) {
    if (i < 2 * a || i >= m - 2 * a)
      w[i] = static_cast<float>(s[i]);
    else
      w[i] = static_cast<float>(s[i - 2 * a] + 4 * s[i - a] + 6 * s[i] + 4 * s[i + a] + s[i + 2 * a]) / 16.0f;
  }
  for (float& v : w) v += 0.5f;

  // Three samples for each of the n - 1 spans plus the last vertex: 10 vertices become 28.
  const int count = a * (3 * n - 2);
  float* out = new float[count];
  int o = 0;
  for (int k = 0; k + 1 < n; ++k) {
    for (int j = 0; j < 3; ++j) {
      const float t = static_cast<float>(j) / 3.0f;
      for (int c = 0; c < a; ++c) {
        const float p1 = w[k * a + c], p2 = w[(k + 1) * a + c];
        if (k == 0 || k == n - 2) {
          out[o++] = (1.0f - t) * p1 + t * p2;
        } else {
          // Cubic through p1 and p2 with slopes (p2 - p0) / 2 and (p3 - p1) / 2, so neighbouring
          // cubic spans join without a kink. The end spans lack an outer neighbour and stay
          // straight.
          const float p0 = w[(k - 1) * a + c], p3 = w[(k + 2) * a + c];
          const float t2 = t * t, t3 = t2 * t;
          const float h00 = 1.0f - 3.0f * t2 + 2.0f * t3, h01 = 3.0f * t2 - 2.0f * t3;
          const float h10 = t * (t - 1.0f) * (t - 1.0f), h11 = t2 * (t - 1.0f);
          out[o++] = h00 * p1 + h01 * p2 + h10 * (p2 - p0) / 2.0f + h11 * (p3 - p1) / 2.0f;
        }
      }
    }
  }
  for (int c = 0; c < a; ++c) out[o++] = w[(n - 1) * a + c];
  floats = out;
  floatCount = count;
}

void TI_List::Smoothen(int n, int a) {
  const int s = n * a;
  const int m = end - start;
  const short* v = buffer + start;
  TI_List fresh;
  for (int i = 0; i < m; ++i) {
    if (s <= 0 || i < s || i >= m - s) {
      fresh.EndAdd(v[i]);
    } else {
      // Weights 1, 2, 1 over vertices n apart, with 2 added to round: 10, 12, 20 gives 56 >> 2 =
      // 14. Old values are read throughout, since the results go to fresh.
      const int sum = v[i - s] + 2 * v[i] + v[i + s] + 2;
      fresh.EndAdd(static_cast<short>(sum >> 2));
    }
  }
  delete[] buffer;
  FreeFloats();
  buffer = fresh.buffer;
  capacity = fresh.capacity;
  start = fresh.start;
  end = fresh.end;
  // Leaves the buffer with one owner, this list, when fresh goes out of scope.
  fresh.buffer = nullptr;
}

void TI_List::Convert(TI_Spline* spline, int mode) {
  Reset();
  // About two samples for each pixel of curve length, dense enough to follow the curve from pixel
  // to pixel; repeats are dropped below. A curve shorter than half a pixel gives an empty list.
  const int k = static_cast<int>(2.0f * spline->GetLength());
  bool first = true;
  int px = 0, py = 0;
  for (int i = 0; i < k; ++i) {
    const float t = (static_cast<float>(i) + 0.5f) / static_cast<float>(k);
    const TI_3Vec p = mode < 0 ? spline->GetValue(t) : spline->GetValue(mode, t);
    const int x = static_cast<int>(std::floor(p.x)), y = static_cast<int>(std::floor(p.y));
    if (first || x != px || y != py) {
      EndAdd(static_cast<short>(x));
      EndAdd(static_cast<short>(y));
      px = x;
      py = y;
      first = false;
    }
  }
  // Leaves the smoothed version in floats beside the pixel chain just built.
  Smoothen(2);
}
