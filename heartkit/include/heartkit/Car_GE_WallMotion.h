// The wall motion of a ventriculography analysis: the chords joining corresponding
// points of two wall-motion lists and, for a chosen segment, the region of the wall
// between the systolic and diastolic contours, filled with horizontal lines.
#pragma once

#include <shapekit/GE_Base.h>

class TI_List;

class Car_GE_WallMotion : public GE_Base {
 public:
  explicit Car_GE_WallMotion(GE_Container* container);
  // Copies own their own copies of the lists.
  Car_GE_WallMotion(const Car_GE_WallMotion& other);
  Car_GE_WallMotion& operator=(const Car_GE_WallMotion& other);
  ~Car_GE_WallMotion() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  bool Draw(FWK::IGraphics* graphics) override;
  // A new element with copies of the two wall-motion lists; the contours and the
  // highlighted segment are not copied.
  GE_Base* Clone() const override;

  // Copies of both lists; a null argument leaves that list absent.
  void SetWMLists(TI_List* first, TI_List* second);
  // A copy of the contour; null removes it.
  void SetSystoleList(TI_List* list);
  void SetDiastoleList(TI_List* list);
  // Marks the element changed only when the segment differs from the current one.
  void SetHighlight(int segment);
  int GetHighlight() const { return m_highlight; }

  const TI_List* GetSystoleList() const { return m_systole; }
  const TI_List* GetFirstWMList() const { return m_wm1; }
  const TI_List* GetSecondWMList() const { return m_wm2; }

 private:
  void CopyLists(const Car_GE_WallMotion& other);
  void FreeLists();

  TI_List* m_systole;
  TI_List* m_diastole;
  TI_List* m_wm1;
  TI_List* m_wm2;
  int m_highlight;
};
