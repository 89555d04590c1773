// The translucent area of a coronary stenosis: four contours in image coordinates (the
// two vessel edges and the two lines that close the region between them) rasterised
// into a mask, filled, and blended over the image on the manager's device context.
#pragma once

#include <shapekit/GE_Composite.h>

#include <rastercore/TI_Mat.h>

class TI_List;

class CAR_QCA_Area : public GE_Composite {
 public:
  // Opacity of the blended area, out of 255.
  static constexpr unsigned char kOpacity = 96;

  explicit CAR_QCA_Area(GE_Container* container);
  // The copy holds its own copies of the four lists.
  CAR_QCA_Area(const CAR_QCA_Area& other);
  CAR_QCA_Area& operator=(const CAR_QCA_Area&) = delete;
  ~CAR_QCA_Area() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Blends the enclosed area over the manager's device context; false when nothing was
  // drawn (lists too short, area too small, no device context).
  bool Draw(FWK::IGraphics* graphics) override;
  GE_Base* Clone() const override;

  // Replaces the four lists by copies of the given ones; all four must be given.
  void SetLists(TI_List* first, TI_List* second, TI_List* third, TI_List* fourth);
  const TI_List* GetList(int index) const;

  // Smooths in (in place, which gives it float coordinates), then fills out with the
  // smoothed points multiplied by the matrix, truncated towards zero to 16 bits.
  static void TransformList(TI_List* out, TI_List* in, TI_Mat matrix);

 private:
  TI_List* m_lists[4];
};
