// The vessel: its lumen mask at the user's threshold, the measurement curves along the
// centre line and the lumen contour across it.
#include <lumentrack/VA_Vessel.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include <rastercore/TI_BSpline.h>
#include <rastercore/TI_Box.h>
#include <rastercore/TI_Diameters.h>
#include <rastercore/TI_DijkstraUtils.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_RealBitVol.h>
#include <rastercore/TI_ShortestPath.h>

#include "VA_LumenEdges.h"

namespace {

// The lumen of a screen holding the mask: everything not reached from the corner
// (holes filled), reduced to the component at the centre voxel; null when the centre
// voxel is not in it.
std::unique_ptr<TI_RealBitVol> FindLumen(TI_RealBitVol* screen) {
  // The corner fill turns the background it reaches into set voxels; subtracting the mask leaves
  // just that background, and negating it gives the mask plus its enclosed holes.
  auto lumen = std::make_unique<TI_RealBitVol>(*screen);
  lumen->Fill2D(0, 0, 0);
  *lumen -= *screen;
  lumen->Negate();
  TI_Box* box = screen->GetBox();
  TI_3Vec centre = box->GetCenter();
  // The box centre is physical until this transform makes it a voxel position, which the bounds
  // test, GetBit and CC2D need.
  centre *= box->GetPhysToIntTrans();
  const int cx = static_cast<int>(centre.x), cy = static_cast<int>(centre.y);
  // The range tests stand before GetBit so that it is not asked for a voxel outside the screen.
  if (cx < 0 || cy < 0 || cx >= box->GetX() || cy >= box->GetY() || !lumen->GetBit(cx, cy, 0)) return nullptr;
  lumen->CC2D(cx, cy, 0);
  lumen->ClearBoundary(0);
  return lumen;
}

}  // namespace

// The array needs one point more than there are records: points[0] is the shared start and
// points[i + 1] the end of record i. Null, empty or short splines are skipped but still use up
// their point.
void VA_OrientSearchResults(std::vector<TI_Vessel>& records, const TI_3Vec* points) {
  for (size_t i = 0; i < records.size(); ++i) {
    TI_BSpline* line = records[i].GetCenterLine();
    if (!line || line->IsNull() || line->IsEmpty() || line->GetNCtrl() < 4) continue;
    const TI_3Vec& from = points[0];
    const TI_3Vec& to = points[i + 1];
    const TI_3Vec a = line->GetStartPoint(), b = line->GetEndPoint();
    // The pairing with the smaller distance sum wins, and a tie keeps the direction. With from at
    // 0, to at 100, a at 98 and b at 3, the sums are 195 and 5, so the line is turned.
    if ((a - from).Abs() + (b - to).Abs() <= (a - to).Abs() + (b - from).Abs()) continue;
    // A clamped uniform spline over its control points in reverse order is the same
    // curve run backwards, its arc-length parameter t becoming 1 - t.
    const int n = line->GetNCtrl();
    // These values are read through the old spline, so they are copied and the angle is taken over
    // before it is deleted.
    const float* c = line->GetCtrl();
    std::vector<float> reversed(static_cast<size_t>(3 * n));
    for (int k = 0; k < n; ++k)
      for (int j = 0; j < 3; ++j) reversed[static_cast<size_t>(3 * k + j)] = c[3 * (n - 1 - k) + j];
    auto* turned = new TI_BSpline(reversed.data(), n);
    turned->SetAngle(line->GetAngle());
    delete line;
    records[i].centerLine = turned;
    // Zero is left as it is and not mirrored to 1; a junction at 0.3 moves to 0.7.
    if (records[i].junctionParam != 0.0f) records[i].junctionParam = 1.0f - records[i].junctionParam;
  }
}

// The centre line and path data are taken over as pointers and deleted in the destructor, so no
// one else may free them. The box is copied. The fresh stamp at the end makes the first getter
// compute the mask and curves.
VA_Vessel::VA_Vessel(TI_Vessel* result)
    : m_centerLine(result->GetCenterLine()),
      m_spData(result->GetSPData()),
      m_maxDistance(result->GetMaxDistance()),
      m_junctionParam(result->GetJunctionParam()),
      m_minDiameters(new std::vector<float>),
      m_maxDiameters(new std::vector<float>),
      m_areas(new std::vector<float>) {
  if (result->GetBox()) m_box.emplace(*result->GetBox());
  m_thresholdID.Invalidate();
}

VA_Vessel::~VA_Vessel() {
  delete m_centerLine;
  delete m_spData;
  delete m_segmentation;
  delete m_minDiameters;
  delete m_maxDiameters;
  delete m_areas;
}

// Just the stamp changes here; the mask and curves are rebuilt by the next getter that finds their
// stamps behind.
void VA_Vessel::SetThreshold(float t) {
  m_threshold = t;
  m_thresholdID.Invalidate();
}

void VA_Vessel::ChangeThreshold(float delta) {
  m_threshold = std::clamp(m_threshold + delta, 0.0f, 1.0f);
  m_thresholdID.Invalidate();
}

void VA_Vessel::EndThresholdPreview() {
  // Without a running preview nothing is stamped, which spares a needless new measurement.
  if (!m_preview) return;
  m_preview = false;
  // Every view measures again, now on the whole vessel.
  m_thresholdID.Invalidate();
}

// The cut-off is a fraction of the largest path distance: 40 at threshold 0.5 gives 20. A rebuild
// deletes the old mask, so a pointer from GetSegmentation must not be kept across threshold
// changes. During a preview the old mask stays.
void VA_Vessel::ComputeSegmentation() {
  if (m_segmentationID.GetID() == m_thresholdID.GetID() || !m_spData || m_preview) return;
  delete m_segmentation;
  m_segmentation = m_spData->ComputeSegmentation(m_maxDistance * m_threshold);
  m_segmentationID.SetID(m_thresholdID.GetID());
}

TI_RealBitVol* VA_Vessel::GetSegmentation() {
  ComputeSegmentation();
  return m_segmentation;
}

// A type outside the three cases gives null, which GetValue turns into an exception.
std::vector<float>* VA_Vessel::GetCurve(VA_Value_Type type) {
  switch (type) {
    case VA_SHORT_AXIS:
      return GetMinDiameters();
    case VA_MAX_DIAMETER:
      return GetMaxDiameters();
    case VA_AREA:
      return GetAreas();
  }
  return nullptr;
}

// The mask comes first because ComputeCurves returns early without one. The vector stays the
// vessel's and is refilled in place later.
std::vector<float>* VA_Vessel::GetMinDiameters() {
  ComputeSegmentation();
  ComputeCurves();
  return m_minDiameters;
}

std::vector<float>* VA_Vessel::GetMaxDiameters() {
  ComputeSegmentation();
  ComputeCurves();
  return m_maxDiameters;
}

std::vector<float>* VA_Vessel::GetAreas() {
  ComputeSegmentation();
  ComputeCurves();
  return m_areas;
}

float VA_Vessel::GetValue(float pos, VA_Value_Type type) {
  std::vector<float>* curve = GetCurve(type);
  if (!curve) throw std::out_of_range("no such measurement");
  pos = std::clamp(pos, 0.0f, 1.0f);
  // Positions map linearly onto the samples: with 11 samples, 0.25 gives 2.5, and samples 2 and 3
  // are averaged with equal weight. On a whole index both reads hit the same sample.
  const float i = static_cast<float>(static_cast<int>(curve->size()) - 1) * pos;
  const size_t lo = static_cast<size_t>(std::floor(i)), hi = static_cast<size_t>(std::ceil(i));
  return (curve->at(lo) + curve->at(hi)) / 2.0f;
}

float VA_Vessel::GetMaxDiameter() {
  std::vector<float>* curve = GetMaxDiameters();
  if (curve->empty()) return 0.0f;
  return *std::max_element(curve->begin(), curve->end());
}

// Builds an empty one-voxel-thick slice across the centre line, which must exist; the caller owns
// it. The side is about 100 physical units: at a voxel size of 0.5 it has 200 voxels and, centred
// and scaled, spans -50 to 50.
TI_RealBitVol* VA_Vessel::GetVirtualScreen(float pos) {
  const float s = m_box ? m_box->GetSmallestMMPP() : 1.0f;
  const int n = static_cast<int>(100.0f / s);
  TI_Box screenBox(n, n, 1);
  // Shifting by half the voxel count has to precede the scaling, as the offsets are in voxels; the
  // rotation then turns about the slice's centre.
  screenBox.Translate(-0.5f * static_cast<float>(n), -0.5f * static_cast<float>(n), -0.5f);
  screenBox.Scale(s);
  TI_Mat place = m_centerLine->GetTangent(pos).CreateZVecMat();
  const TI_3Vec at = m_centerLine->GetValue(pos);
  place.SetTranslation(at.x, at.y, at.z);
  screenBox.Transform(place);
  TI_RealBitVol* screen = new TI_RealBitVol(&screenBox);
  screen->Clear();
  return screen;
}

// The mask is merged into the caller's screen, so that must arrive cleared. A centre voxel outside
// the lumen gives an empty outline.
std::vector<TI_3Vec> VA_Vessel::GetVirtualContour(TI_RealBitVol* screen, int margin) {
  if (m_segmentation) screen->Or(*m_segmentation, margin);
  std::unique_ptr<TI_RealBitVol> lumen = FindLumen(screen);
  if (!lumen) return {};
  return VA_LumenOutline(*lumen, m_grey.get(), VA_EdgeLevel(m_threshold));
}

void VA_Vessel::ComputeCurves() {
  if (m_curvesID.GetID() == m_thresholdID.GetID() || !m_segmentation || m_preview) return;
  m_minDiameters->clear();
  m_maxDiameters->clear();
  m_areas->clear();
  const float s = m_box ? m_box->GetSmallestMMPP() : 1.0f;
  const float length = m_centerLine ? m_centerLine->GetLength() : 0.0f;
  if (m_centerLine && !m_centerLine->IsNull() && length > 0.0f) {
    // One step advances by one voxel size along the line: size 0.5 on length 100 gives 0.005,
    // about 200 samples. This even spacing is what lets GetValue turn a position into an index.
    const float step = s / length;
    for (float t = 0.0f; t <= 1.0f; t += step) {
      std::unique_ptr<TI_RealBitVol> screen(GetVirtualScreen(t));
      const std::vector<TI_3Vec> outline = GetVirtualContour(screen.get(), 0);
      // A section whose lumen was not found measures 0 here; the sections show it failed.
      const VA_ContourMeasure m = VA_MeasureContour(outline, m_centerLine->GetTangent(t));
      // One value goes into each curve per section, even a failed one, so equal indices mean the
      // same place.
      m_minDiameters->push_back(m.shortAxis);
      m_maxDiameters->push_back(m.maxDiameter);
      m_areas->push_back(m.area);
    }
  }
  // The stamp is set even when there was no usable centre line, so the empty curves count as
  // current until the threshold stamp changes.
  m_curvesID.SetID(m_thresholdID.GetID());
}

// Null means path data or centre line are absent; a lumen that was not found gives an empty vector
// instead. The caller deletes the result.
std::vector<TI_3Vec>* VA_Vessel::GetContour(float pos, TI_3Vec* tangent, TI_3Vec* diameterPoints, int margin) {
  if (!m_spData || !m_centerLine) return nullptr;
  return ComputeContour(pos, tangent, diameterPoints, margin);
}

std::vector<TI_3Vec>* VA_Vessel::ComputeContour(float pos, TI_3Vec* tangent, TI_3Vec* diameterPoints, int margin) {
  std::unique_ptr<TI_RealBitVol> screen(GetVirtualScreen(pos));
  std::vector<TI_3Vec> outline;
  if (m_segmentationID.GetID() != m_thresholdID.GetID()) {
    // A quick mask near the screen's plane only; the full one is still owed. While the
    // threshold is dragged the whole vessel's mask stays as it was for the other views.
    const TI_3Vec v = screen->GetBox()->GetSideVec(2);
    // The plane is passed as its normal and negated offset: normal (0, 0, 1) through (5, 5, 30)
    // becomes (0, 0, 1, -30).
    const TI_3Vec c = screen->GetBox()->GetCenter();
    std::unique_ptr<TI_RealBitVol> quick(
        m_spData->ComputeSegmentation(m_maxDistance * m_threshold, TI_3Vec(v.x, v.y, v.z, -(v * c))));
    if (m_preview) {
      if (quick) screen->Or(*quick, margin);
      std::unique_ptr<TI_RealBitVol> lumen = FindLumen(screen.get());
      if (lumen) outline = VA_LumenOutline(*lumen, m_grey.get(), VA_EdgeLevel(m_threshold));
    } else {
      // The quick mask takes the full one's place, but m_segmentationID is left behind on purpose:
      // the next getter still sees a stale stamp and computes the whole vessel.
      delete m_segmentation;
      m_segmentation = quick.release();
      outline = GetVirtualContour(screen.get(), margin);
    }
  } else {
    outline = GetVirtualContour(screen.get(), margin);
  }
  auto* points = new std::vector<TI_3Vec>(std::move(outline));
  const TI_3Vec along = m_centerLine->GetTangent(pos);
  if (tangent) *tangent = along;
  if (diameterPoints) {
    const VA_ContourMeasure m = VA_MeasureContour(*points, along);
    // The caller's array must hold four points; they are reset when there is no outline.
    for (int k = 0; k < 4; ++k) diameterPoints[k] = points->empty() ? TI_3Vec() : m.ends[k];
  }
  return points;
}

// The reach is taken at the full distance, equal to threshold 1, the most ChangeThreshold allows,
// so the kept values need no reload as the threshold moves.
void VA_Vessel::KeepGreyValues(TI_VolData* volume) {
  if (!volume || !m_spData) return;
  // Around the path data's whole reach, with room for the tissue beyond the lumen's edge.
  std::unique_ptr<TI_RealBitVol> reach(m_spData->ComputeSegmentation(m_maxDistance));
  m_grey = std::make_shared<VA_GreyValues>(volume, reach.get(), 8);
  // Every measurement changes: as after a threshold change.
  m_thresholdID.Invalidate();
}

// The copy gets its own centre line and the curves as they stand, without bringing them up to date
// first. Path data, mask, box and grey values are not handed over; without path data GetContour
// returns null and the getters serve the copied curves.
VA_Vessel* VA_Vessel::LightClone() {
  VA_Vessel* c = new VA_Vessel();
  c->m_threshold = m_threshold;
  c->m_maxDistance = m_maxDistance;
  c->m_junctionParam = m_junctionParam;
  c->m_centerLine = m_centerLine ? static_cast<TI_BSpline*>(m_centerLine->Clone()) : nullptr;
  c->m_minDiameters = new std::vector<float>(*m_minDiameters);
  c->m_maxDiameters = new std::vector<float>(*m_maxDiameters);
  c->m_areas = new std::vector<float>(*m_areas);
  return c;
}
