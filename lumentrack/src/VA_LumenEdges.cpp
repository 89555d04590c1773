// The lumen's half-height edge along rays across the centre line, and the measurement of
// a closed contour in its section plane.
#include "VA_LumenEdges.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Diameters.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_VolData.h>

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Rays per section: 4 degrees apart.
constexpr int kRays = 90;
// Along a ray, in screen voxels: the step of the walk to the mask's edge, the step of
// the edge search and how far on either side of the mask's edge the search looks.
constexpr float kWalkStep = 0.25f, kSearchStep = 0.1f, kSearchReach = 2.0f;
// Where the levels are read: the lumen up to 1.5 voxels inside the mask's edge, the
// tissue 1.5 to 3 voxels outside it.
constexpr float kLumenInset = 1.5f, kTissueFrom = 1.5f, kTissueTo = 3.0f;
// Samples along the centre line averaged into each grey value of the edge search.
constexpr int kAlong = 5;

float Median(std::vector<float>& v) {
  if (v.empty()) return kNaN;
  const size_t m = v.size() / 2;
  std::nth_element(v.begin(), v.begin() + static_cast<long>(m), v.end());
  return v[m];
}

}  // namespace

VA_GreyValues::VA_GreyValues(TI_VolData* vol, TI_RealBitVol* around, int margin) {
  TI_Box* box = vol->GetBox();
  m_physToInt = box->GetPhysToIntTrans();
  const int* n = box->GetDims();
  int lo[3] = {0, 0, 0}, hi[3] = {n[0], n[1], n[2]};
  if (around) {
    // The corners of the mask's box in the volume's voxels.
    TI_Box* b = around->GetBox();
    const TI_Mat toVolume = b->GetIntToPhysTrans() * m_physToInt;
    float mn[3] = {1e30f, 1e30f, 1e30f}, mx[3] = {-1e30f, -1e30f, -1e30f};
    for (int c = 0; c < 8; ++c) {
      TI_3Vec q(c & 1 ? static_cast<float>(b->GetX()) : 0.0f, c & 2 ? static_cast<float>(b->GetY()) : 0.0f,
                c & 4 ? static_cast<float>(b->GetZ()) : 0.0f);
      q *= toVolume;
      const float v[3] = {q.x, q.y, q.z};
      for (int k = 0; k < 3; ++k) mn[k] = std::min(mn[k], v[k]), mx[k] = std::max(mx[k], v[k]);
    }
    for (int k = 0; k < 3; ++k) {
      lo[k] = std::clamp(static_cast<int>(std::floor(mn[k])) - margin, 0, n[k]);
      hi[k] = std::clamp(static_cast<int>(std::ceil(mx[k])) + margin, lo[k], n[k]);
    }
  }
  for (int k = 0; k < 3; ++k) {
    m_origin[k] = lo[k];
    m_dims[k] = hi[k] - lo[k];
  }
  m_raw.resize(static_cast<size_t>(m_dims[0]) * static_cast<size_t>(m_dims[1]) * static_cast<size_t>(m_dims[2]));
  int16_t** slices = vol->GetSlices();
  size_t i = 0;
  for (int z = lo[2]; z < hi[2]; ++z)
    for (int y = lo[1]; y < hi[1]; ++y) {
      const int16_t* row = slices[z] + static_cast<size_t>(y) * static_cast<size_t>(n[0]);
      std::copy(row + lo[0], row + hi[0], m_raw.begin() + static_cast<long>(i));
      i += static_cast<size_t>(m_dims[0]);
    }
}

float VA_GreyValues::Sample(const TI_3Vec& p) const {
  TI_3Vec q = p;
  q *= m_physToInt;
  // Voxel centres lie at integer + 0.5.
  const float f[3] = {q.x - 0.5f - static_cast<float>(m_origin[0]), q.y - 0.5f - static_cast<float>(m_origin[1]),
                      q.z - 0.5f - static_cast<float>(m_origin[2])};
  int i[3];
  float w[3];
  for (int k = 0; k < 3; ++k) {
    if (!(f[k] >= 0.0f) || f[k] > static_cast<float>(m_dims[k] - 1)) return kNaN;
    i[k] = std::min(static_cast<int>(f[k]), m_dims[k] - 2);
    if (i[k] < 0) i[k] = 0;  // a copy one voxel thick on this axis
    w[k] = m_dims[k] > 1 ? f[k] - static_cast<float>(i[k]) : 0.0f;
  }
  const size_t sx = 1, sy = static_cast<size_t>(m_dims[0]), sz = sy * static_cast<size_t>(m_dims[1]);
  const size_t dx = m_dims[0] > 1 ? sx : 0, dy = m_dims[1] > 1 ? sy : 0, dz = m_dims[2] > 1 ? sz : 0;
  const size_t base = static_cast<size_t>(i[0]) * sx + static_cast<size_t>(i[1]) * sy + static_cast<size_t>(i[2]) * sz;
  auto at = [&](size_t o) { return static_cast<float>(m_raw[base + o]); };
  const float c00 = at(0) + w[0] * (at(dx) - at(0));
  const float c10 = at(dy) + w[0] * (at(dy + dx) - at(dy));
  const float c01 = at(dz) + w[0] * (at(dz + dx) - at(dz));
  const float c11 = at(dz + dy) + w[0] * (at(dz + dy + dx) - at(dz + dy));
  const float c0 = c00 + w[1] * (c10 - c00), c1 = c01 + w[1] * (c11 - c01);
  return c0 + w[2] * (c1 - c0);
}

float VA_EdgeLevel(float threshold) { return std::clamp(1.0f - threshold / 0.6f, 0.05f, 0.95f); }

std::vector<TI_3Vec> VA_LumenOutline(TI_RealBitVol& lumen, const VA_GreyValues* grey, float level) {
  std::vector<TI_3Vec> outline;
  TI_Box* box = lumen.GetBox();
  const int nx = box->GetX(), ny = box->GetY();
  TI_3Vec centre = box->GetCenter();
  centre *= box->GetPhysToIntTrans();
  const float cx = centre.x, cy = centre.y;
  auto inside = [&](float x, float y) {
    const int px = static_cast<int>(std::floor(x)), py = static_cast<int>(std::floor(y));
    return px >= 0 && py >= 0 && px < nx && py < ny && lumen.GetBit(px, py, 0);
  };
  if (!inside(cx, cy)) return outline;
  const TI_Mat toPhys = box->GetIntToPhysTrans();
  const float z = 0.5f * static_cast<float>(box->GetZ());
  auto at = [&](int k, float r) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(k) / static_cast<float>(kRays);
    TI_3Vec p(cx + r * std::cos(a), cy + r * std::sin(a), z);
    p *= toPhys;
    return p;
  };
  // The step along the centre line (the screen's third axis), one screen voxel.
  TI_3Vec along = box->GetSideVec(2) * (1.0f / static_cast<float>(std::max(1, box->GetZ())));
  along.w = 0.0f;
  // The grey value at a point of the section, averaged over kAlong samples along the
  // centre line a screen voxel apart: a wall on voxels, seen across an oblique vessel,
  // steps from slice to slice (by up to half a voxel either way, the slices' spacing
  // included); the mean over the steps of nearby sections finds the wall where it is, so
  // that no chord across the section comes out long because two of its ends landed on
  // outer steps (the maximum diameter, the longest chord, would read the steps too long).
  // Samples outside the copy (at the vessel's ends) are left out; NaN where the point
  // itself lies outside it.
  auto sample = [&](int k, float r) {
    const TI_3Vec p = at(k, r);
    const float centre = grey->Sample(p);
    if (!std::isfinite(centre)) return kNaN;
    float sum = centre;
    int n = 1;
    for (int i = 1; i <= kAlong / 2; ++i)
      for (float side : {-1.0f, 1.0f}) {
        const float v = grey->Sample(p + along * (side * static_cast<float>(i)));
        if (std::isfinite(v)) sum += v, ++n;
      }
    return sum / static_cast<float>(n);
  };

  // The mask's edge on each ray: the first step out of the lumen.
  float edge[kRays];
  const float reach = static_cast<float>(std::max(nx, ny));
  for (int k = 0; k < kRays; ++k) {
    const float a = 2.0f * 3.14159265f * static_cast<float>(k) / static_cast<float>(kRays);
    const float c = std::cos(a), s = std::sin(a);
    float r = 0.0f;
    while (r < reach && inside(cx + r * c, cy + r * s)) r += kWalkStep;
    edge[k] = r - 0.5f * kWalkStep;
  }

  float half = kNaN;
  if (grey) {
    std::vector<float> lumenValues, tissueValues;
    for (int k = 0; k < kRays; ++k) {
      for (float r = 0.0f; r <= edge[k] - kLumenInset; r += 0.5f) lumenValues.push_back(grey->Sample(at(k, r)));
      for (float r = edge[k] + kTissueFrom; r <= edge[k] + kTissueTo; r += 0.5f)
        tissueValues.push_back(grey->Sample(at(k, r)));
    }
    // A lumen thinner than three voxels: its centre is its level.
    if (lumenValues.empty()) lumenValues.push_back(grey->Sample(at(0, 0.0f)));
    auto finite = [](std::vector<float>& v) {
      v.erase(std::remove_if(v.begin(), v.end(), [](float x) { return !std::isfinite(x); }), v.end());
    };
    finite(lumenValues);
    finite(tissueValues);
    const float lumenLevel = Median(lumenValues), tissueLevel = Median(tissueValues);
    // Only a lumen brighter than its surroundings has a half-height edge.
    if (lumenLevel > tissueLevel) half = tissueLevel + level * (lumenLevel - tissueLevel);
  }

  outline.reserve(kRays);
  for (int k = 0; k < kRays; ++k) {
    float r = edge[k];
    if (std::isfinite(half)) {
      // The first fall below the level outward from just inside the mask's edge,
      // interpolated between the two samples around it.
      const float from = std::max(0.0f, edge[k] - kSearchReach), to = edge[k] + kSearchReach;
      float prevR = from, prev = sample(k, from);
      for (float q = from + kSearchStep; q <= to + 1e-4f && std::isfinite(prev); q += kSearchStep) {
        const float v = sample(k, q);
        if (!std::isfinite(v)) break;
        if (prev >= half && v < half) {
          r = prevR + (q - prevR) * (prev - half) / (prev - v);
          break;
        }
        prevR = q;
        prev = v;
      }
    }
    outline.push_back(at(k, r));
  }
  return outline;
}

VA_ContourMeasure VA_MeasureContour(const std::vector<TI_3Vec>& contour, const TI_3Vec& normal) {
  VA_ContourMeasure m;
  const size_t n = contour.size();
  // Without a normal (nothing computed yet) the plane is the xy plane.
  const TI_3Vec z = normal.Abs2() > 0.0f ? normal : TI_3Vec(0.0f, 0.0f, 1.0f);
  const TI_Mat frame = z.CreateZVecMat();
  // Area in the section plane.
  const TI_Mat toPlane = frame.Inv();
  double sum = 0.0;
  if (n >= 3) {
    TI_3Vec prev = contour[n - 1] * toPlane;
    for (size_t i = 0; i < n; ++i) {
      const TI_3Vec cur = contour[i] * toPlane;
      sum += static_cast<double>(prev.x) * cur.y - static_cast<double>(cur.x) * prev.y;
      prev = cur;
    }
  }
  m.area = static_cast<float>(std::fabs(sum) / 2.0);
  // Diameters on a tenth-of-a-millimetre grid of the plane.
  TI_Mat r = frame;
  r *= 0.1f;
  const TI_Mat rInv = r.Inv();
  std::vector<short> pairs;
  pairs.reserve(2 * n);
  float depth = 0.0f;
  // Each point in the grid cell it lies in, counted from the cell of the contour's lowest
  // coordinates, so that every cell number is positive: the diameters' search rounds its
  // ends by truncation, which took a negative coordinate a whole cell towards the plane's
  // origin and shortened every chord across it.
  std::vector<TI_3Vec> q(n);
  float lowX = 0.0f, lowY = 0.0f;
  for (size_t i = 0; i < n; ++i) {
    q[i] = contour[i] * rInv;
    lowX = i == 0 ? q[i].x : std::min(lowX, q[i].x);
    lowY = i == 0 ? q[i].y : std::min(lowY, q[i].y);
  }
  const float ox = std::floor(lowX), oy = std::floor(lowY);
  for (size_t i = 0; i < n; ++i) {
    if (i == 0) depth = q[i].z;
    pairs.push_back(static_cast<short>(std::floor(q[i].x - ox)));
    pairs.push_back(static_cast<short>(std::floor(q[i].y - oy)));
  }
  int maxOut[5] = {0, 0, 0, 0, 0}, minOut[5] = {0, 0, 0, 0, 0};
  if (!pairs.empty()) TI_GetMaxAndMinDiameters(&pairs, maxOut, minOut);
  const int ends[4][2] = {{minOut[0], minOut[1]}, {minOut[2], minOut[3]}, {maxOut[0], maxOut[1]}, {maxOut[2], maxOut[3]}};
  for (int k = 0; k < 4; ++k)
    m.ends[k] = TI_3Vec(static_cast<float>(ends[k][0]) + 0.5f + ox, static_cast<float>(ends[k][1]) + 0.5f + oy, depth) * r;
  m.shortAxis = (m.ends[0] - m.ends[1]).Abs();
  m.maxDiameter = (m.ends[2] - m.ends[3]).Abs();
  return m;
}
