// A reference line: where the slice of another image cuts the image that shows it,
// labelled with that image's number, coloured by whether that image is the current one of
// its series, and thinned out when many lines would fall on top of each other.
#pragma once

#include <shapekit/GE_Line.h>

class CViewerImage;

class VWR_GE_RefLine : public GE_Line {
 public:
  // Lines closer than this (squared screen pixels, parallel slices) or this angle (radians,
  // fanned slices) to the last drawn one are left out unless they are the current image's.
  static constexpr float kMinDistance2 = 1000.0f;
  static constexpr float kMinAngle = 0.1f;

  VWR_GE_RefLine();
  VWR_GE_RefLine(const VWR_GE_RefLine& other);
  VWR_GE_RefLine& operator=(const VWR_GE_RefLine& other);
  ~VWR_GE_RefLine() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // False when the line was thinned out.
  bool Draw(FWK::IGraphics* graphics) override;
  // A copy that keeps the colour this line has now (frozen).
  GE_Base* Clone() const override;
  // With true, captures whether the source image is the current one now.
  void Freeze(bool frozen) override;

  // The two ends in image coordinates (vertices 0 and 2; the centre handle follows).
  void SetEnds(const TI_3Vec& start, const TI_3Vec& end);
  void SetParallelFlag(const bool* parallel) { m_parallel = parallel; }
  void SetSourceImage(const CViewerImage* image) { m_sourceImage = image; }
  const CViewerImage* GetSourceImage() const { return m_sourceImage; }
  // Where the source series keeps its current image.
  void SetCurrentImageSlot(CViewerImage* const* slot) { m_currentImageSlot = slot; }
  void SetNumber(int number) { m_number = number; }
  int GetNumber() const { return m_number; }
  bool GetFrozenActive() const { return m_bFrozenActive; }
  // Whether the line is drawn as the current image's.
  bool IsActiveLine() const;

  // The thinning state shared by every reference line of the process; a view clears it
  // before it draws its lines, so one drawing pass does not depend on the previous one.
  static void ResetThinning();

 private:
  bool IsSourceCurrent() const;

  const bool* m_parallel;
  const CViewerImage* m_sourceImage;
  CViewerImage* const* m_currentImageSlot;
  int32_t m_number;
  bool m_bFrozenActive;
};
