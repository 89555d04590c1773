// One vessel of the vessel analysis and its cross-sections. A VA_Vessel wraps one
// centre line found by the path search (with the path data from which its lumen masks
// are made) and measures the lumen along it: short axis, maximum diameter and area,
// sampled once per voxel step along the centre line, and the lumen contour in the plane
// across the centre line at any position. A VA_CrossSection is one section of the
// current vessel of the analysis at a fractional position, with its measurements, its
// contour, the ends of its two diameters and a manual correction of the contour.
// Positions are fractions 0..1 of the centre line's parameter; lengths in millimetres,
// areas in square millimetres, geometry in physical coordinates.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_ID.h>
#include <rastercore/TI_Vec.h>

class TI_BSpline;
class TI_RealBitVol;
class TI_SPData;
class TI_Vessel;
class TI_VolData;
class VA_BaseParams;
class VA_GreyValues;

enum VA_Value_Type { VA_SHORT_AXIS = 0, VA_MAX_DIAMETER = 1, VA_AREA = 2 };

class VA_Vessel : public TI_ID {
public:
  // Takes over the result's centre line and path data (the result never deletes them)
  // and copies its box, maximum distance and junction parameter.
  explicit VA_Vessel(TI_Vessel* result);
  VA_Vessel(const VA_Vessel&) = delete;
  VA_Vessel& operator=(const VA_Vessel&) = delete;
  virtual ~VA_Vessel();

  float GetThreshold() const { return m_threshold; }
  // Stores the value as given.
  void SetThreshold(float t);
  // Adds delta, clamped to 0..1.
  void ChangeThreshold(float delta);
  // While the user drags the threshold: the whole vessel's mask and curves keep their
  // last values (they take seconds on a large volume) and the sections measure their
  // own contours on a quick mask near their planes; the end brings everything up to date
  // at the next request.
  void BeginThresholdPreview() { m_preview = true; }
  void EndThresholdPreview();
  bool IsThresholdPreview() const { return m_preview; }
  unsigned GetThresholdID() { return m_thresholdID.GetID(); }
  unsigned GetSegmentationID() { return m_segmentationID.GetID(); }

  TI_BSpline* GetCenterLine() { return m_centerLine; }
  TI_Box* GetBox() { return m_box ? &*m_box : nullptr; }
  float GetJunctionParam() const { return m_junctionParam; }
  float GetMaxDistance() const { return m_maxDistance; }

  // The lumen mask at the current threshold, computed when stale; owned by the vessel.
  void ComputeSegmentation();
  TI_RealBitVol* GetSegmentation();

  // The measurement curves, one sample per step along the centre line, brought up to
  // date first; owned by the vessel.
  std::vector<float>* GetMinDiameters();
  std::vector<float>* GetMaxDiameters();
  std::vector<float>* GetAreas();
  // The measurement at a position (clamped to 0..1); std::out_of_range on an empty curve.
  float GetValue(float pos, VA_Value_Type type);
  // Largest sample of the maximum-diameter curve; 0 when it is empty.
  float GetMaxDiameter();

  // The lumen contour across the centre line at pos as a new point list (the caller owns
  // it), or null without path data. tangent receives the centre-line tangent there;
  // diameterPoints (four points) the ends of the short axis, then of the maximum diameter.
  std::vector<TI_3Vec>* GetContour(float pos, TI_3Vec* tangent, TI_3Vec* diameterPoints, int margin);

  // A copy without box, path data or mask: its curves and values stay the source's.
  VA_Vessel* LightClone();

  // Keeps a copy of the volume's values around the vessel: the lumen's edge is then
  // measured at half height between lumen and tissue; without it, at the mask's edge.
  // Mask and curves already computed are computed again.
  void KeepGreyValues(TI_VolData* volume);

private:
  VA_Vessel() = default;
  std::vector<float>* GetCurve(VA_Value_Type type);
  // A 100 mm square, one voxel thick, across the centre line at pos.
  TI_RealBitVol* GetVirtualScreen(float pos);
  // The lumen's outline on the screen (physical points, empty when the lumen was not
  // found at the screen's centre), after the mask was OR-ed into it with the margin.
  std::vector<TI_3Vec> GetVirtualContour(TI_RealBitVol* screen, int margin);
  void ComputeCurves();
  std::vector<TI_3Vec>* ComputeContour(float pos, TI_3Vec* tangent, TI_3Vec* diameterPoints, int margin);

  float m_threshold = 0.3f;
  bool m_preview = false;
  // A copy of the search result's box (none in a light clone).
  std::optional<TI_Box> m_box;
  TI_BSpline* m_centerLine = nullptr;
  TI_SPData* m_spData = nullptr;
  float m_maxDistance = 0.0f;
  float m_junctionParam = 0.0f;
  TI_RealBitVol* m_segmentation = nullptr;
  std::shared_ptr<const VA_GreyValues> m_grey;
  std::vector<float>* m_minDiameters = nullptr;
  std::vector<float>* m_maxDiameters = nullptr;
  std::vector<float>* m_areas = nullptr;
  TI_ID m_thresholdID;
  TI_ID m_segmentationID;
  TI_ID m_curvesID;
};

// Turns the path search's centre lines so that vessel i runs from points[0] to
// points[i + 1], as the user placed them, whichever end the search started from (it may
// start at the lower slice, which depends on the volume's stacking); a turned line's
// junction parameter becomes 1 - its value. Records without a centre line are left.
void VA_OrientSearchResults(std::vector<TI_Vessel>& records, const TI_3Vec* points);

class VA_CrossSection : public TI_ID {
public:
  VA_CrossSection();
  VA_CrossSection(const VA_CrossSection& o);
  VA_CrossSection& operator=(const VA_CrossSection& o);
  ~VA_CrossSection() {}

  // A copy bound to params and to its own position, holding the source's current one.
  VA_CrossSection* Clone(VA_BaseParams* params);
  void SetVAParams(VA_BaseParams* params) { m_params = params; }

  TI_IDFloat* GetFracPos() { return m_pos; }
  void SetFracPos(float pos);

  float GetValue(VA_Value_Type type);
  // The ends of the short axis (type 0) or of the maximum diameter (type 1).
  void GetDiameterPosition(VA_Value_Type type, TI_3Vec& a, TI_3Vec& b);
  std::vector<TI_3Vec>* GetContour();
  // Merges the user's freehand line (physical points, in drawing order) into the contour.
  void CorrectContour(std::vector<TI_3Vec>* line);
  // Binds this section to the parameters' shared position.
  void SetActive();
  bool HasManualCorrection() const { return m_manualCorrection; }
  unsigned GetID() override;

private:
  friend class VA_BaseParams;
  void Update();
  // Back to its own position, which takes the shared one's value and stamp.
  void Detach();
  // Values and diameter ends from the contour (after a correction, or during a
  // threshold drag).
  void MeasureCorrectedContour();

  VA_BaseParams* m_params = nullptr;
  TI_IDFloat* m_pos;
  TI_IDFloat m_ownPos;
  std::shared_ptr<std::vector<TI_3Vec>> m_contour;
  TI_3Vec m_tangent;
  float m_area = 0.0f;
  float m_shortAxis = 0.0f;
  float m_maxDiameter = 0.0f;
  TI_3Vec m_diameterPoints[4];
  bool m_manualCorrection = false;
  TI_ID m_correctionID;
  TI_ID m_computedID;
};
