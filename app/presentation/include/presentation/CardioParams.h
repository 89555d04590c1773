// The per-image blocks of the two cardiac analyses of an angiography image: quantitative
// coronary analysis (vessel walls, centre line, profile, stenosis positions and their
// cross-sections) and ventriculography (systole and diastole contours, volumes, ejection
// fraction, radial sections and zones); and the three stenosis colours. The viewer's
// analysis steps fill the blocks; the result windows only read them. Coordinates are image
// pixels of the analysed frame. Used on the user-interface thread only.
#pragma once

#include <imagebank/CGSlicePlan.h>
#include <rastercore/TI_List.h>
#include <rastercore/TI_MinimalCost.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Spline.h>

#include <cstdint>
#include <string>

class CQCAParam {
 public:
  CQCAParam();
  // Copies the data; the copy's search record is wired to the copy's own members.
  CQCAParam(const CQCAParam& other);
  CQCAParam& operator=(const CQCAParam& other);
  virtual ~CQCAParam();

  // Back to the empty state; auxPoint, positions, the reference walls and the spare
  // lists are left as they are.
  void Reset();
  // The cross-sections of the centre line at the four positions ([3] stenosis, [2]
  // reference, [1] second limit, [0] first limit). A position outside the centre line, or
  // walls without points, leaves that segment reset. Returns 0.
  int ComputeSegments();
  // The rectangle spanning the first and last points of both walls (empty without walls).
  void GetEdgesBoundingRect(TI_Rect& rect) const;

  int32_t state = 0;  // 0 nothing placed, 1 start point placed, 2 walls found
  CG2DPoint startPoint;
  CG2DPoint endPoint;
  CG2DPoint auxPoint;
  int32_t endPoints[4] = {};  // start x, start y, end x, end y of the wall search
  TI_List wall1;
  TI_List wall2;
  TI_List searchList1;
  TI_List searchList2;
  TI_List searchList3;
  TI_List searchList4;
  TI_List spareList1;
  TI_List spareList2;
  TI_List profile;     // (squared width, densitometric value) per centre-line point
  TI_List centreLine;
  TI_List referenceWall1;
  TI_List referenceWall2;
  int32_t positions[4] = {};  // first limit, second limit, reference, stenosis
  CGSegment stenosisSegment;
  CGSegment limitSegment1;
  CGSegment limitSegment2;
  CGSegment referenceSegment;
  int32_t contourFrame = -1;
  int32_t contourDisplay = 0;  // 0 hidden, 1 shown for another frame, 2 on their own frame
  int32_t calibrationHighlight = 0;
  // The wall search's record: points, walls and work lists are this block's; the frame,
  // its size and depth and the bright-vessel flag (invertPolarity) are set before a search.
  TI_DijkstraParams search;

 private:
  void WireSearch();
};

class CVGParam {
 public:
  CVGParam();
  CVGParam(const CVGParam&) = default;
  CVGParam& operator=(const CVGParam&) = default;
  virtual ~CVGParam();

  void Reset();
  void ResetSystole();
  void ResetDiastole();

  // Appends a seed point and records its frame as the seed frame.
  void AddSystolicSeedPoint(int x, int y, int frame);
  void AddDiastolicSeedPoint(int x, int y, int frame);
  // Removes the (x, y) pair at offset (in shorts) from the list; false always.
  static bool RemoveSeedPoint(int offset, TI_List& seeds);
  // The offset (in shorts) of the first seed from the fourth on within tolerance of (x, y)
  // (bounds inclusive); lists of fewer than four points are not searched. -1 and false
  // when none.
  static bool FindListPoint(const TI_List& seeds, int x, int y, int& offset, int tolerance);

  // Appends a spline vertex (recording the frame of the first one) and re-sorts the spline.
  void AddSystolicVertex(int x, int y, int frame);
  void AddDiastolicVertex(int x, int y, int frame);
  // Recomputes the spline and the phase's contour from it (step 1).
  void UpdateSystolicContour();
  void UpdateDiastolicContour();
  void RemoveSystolicVertex(int i);
  void RemoveDiastolicVertex(int i);
  // The first vertex inside the square of half-size tolerance around (x, y); -1 and false
  // when none.
  static bool FindSplineVertex(const TI_Spline& spline, int x, int y, int& index, int tolerance);
  // Moves vertex i; true only when its position changed.
  static bool MoveSplineVertex(TI_Spline& spline, int i, int x, int y);
  // A traced contour (state 3 or more) becomes a 12-vertex spline in state 1; any other
  // state resets the phase. The phase's mode becomes 1 either way.
  void ApproximateSystole();
  void ApproximateDiastole();

  // Whether a phase's contour is complete: a spline of more than two vertices (mode 1) or
  // a trace of three or more seeds (mode 0).
  bool IsSystoleComplete() const;
  bool IsDiastoleComplete() const;

  int32_t selectedVertex = -1;
  int32_t systoleState = 0;
  int32_t diastoleState = 0;
  int32_t systoleMode = 2;  // 0 traced from seeds, 1 editable spline, 2 reset
  int32_t diastoleMode = 2;
  TI_Spline systoleSpline;
  TI_Spline diastoleSpline;
  TI_List systoleSeeds;
  TI_List diastoleSeeds;
  TI_List systoleContour;
  TI_List diastoleContour;
  TI_List systoleSections;
  TI_List diastoleSections;
  TI_List contraction;
  TI_List zones;
  int32_t systoleSplineFrame = -1;
  int32_t diastoleSplineFrame = -1;
  int32_t systoleSeedFrame = -1;
  int32_t diastoleSeedFrame = -1;
  int32_t systoleAux1 = 0;
  int32_t diastoleAux1 = 0;
  int32_t systoleAux2 = 0;
  int32_t diastoleAux2 = 0;
  float systoleVolume = -1.0f;
  float diastoleVolume = -1.0f;
  float ejectionFraction = 0.0f;
  int32_t sectionCount = 0;
  int32_t selectedSection = -1;

 private:
  struct Phase;
  Phase Systole();
  Phase Diastole();
  void ResetPhase(const Phase& phase);
  void AddVertex(const Phase& phase, int x, int y, int frame);
  void UpdateContour(const Phase& phase);
  void RemoveVertex(const Phase& phase, int i);
  void Approximate(const Phase& phase);
  static bool IsComplete(int32_t mode, int32_t state, const TI_Spline& spline);
};

// The three stenosis colours (COLORREF 0x00BBGGRR), process-wide.
uint32_t GetStenosisCenterColor();
uint32_t GetStenosisReferenceColor();
uint32_t GetStenosisLimitColor();
// Reads "cStenosisCenterSegment", "cStenosisReferenceSegment" and "cStenosisLimitSegments"
// of the "Cardio" group of the application-colour file at appColorsPath; names not found,
// or a file that does not load, leave the colours as they were.
void LoadQCAStenosisColors(const std::string& appColorsPath);

// left = x, top = y, right = x + width, bottom = y + height.
RECT& SetRectFromOriginAndSize(RECT& rect, int x, int y, int width, int height);
