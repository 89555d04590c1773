// The part of its parent's area that one manager occupies, in layout units (the parent
// always spans 360 x 360), with a display mode and the sibling that takes the area over
// while this manager is hidden.
#pragma once

#include <foundation/GObject.h>
#include <rastercore/TI_Rect.h>

#include <string>

enum Dsp_LayoutMode { Dsp_LayoutNormal = 0, Dsp_LayoutEntire = 1, Dsp_LayoutEmpty = 2 };

class Dsp_Layout : public FWK::GObject {
 public:
  static constexpr int kSpan = 360;

  Dsp_Layout();
  // Copies all five members, unlike Copy.
  Dsp_Layout(const Dsp_Layout& other);
  ~Dsp_Layout() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Same as Copy: the relative rectangle and the type name only.
  virtual Dsp_Layout& operator=(const Dsp_Layout& other);
  virtual const char* GetType();
  virtual void Copy(const Dsp_Layout& other);
  // A new default layout on which Copy is applied.
  virtual Dsp_Layout* Clone();
  virtual void Debug();

  Dsp_LayoutMode GetMode() const { return m_mode; }
  void SetMode(Dsp_LayoutMode mode) { m_mode = mode; }
  TI_Rect GetRelativeRect() const { return m_relative; }
  void SetRelativeRect(TI_Rect rect) { m_relative = rect; }
  void SetRectEntire() { m_relative = TI_Rect(0, 0, kSpan, kSpan); }
  void SetRectEmpty() { m_relative = TI_Rect(0, 0, 0, 0); }
  // The rectangle the mode gives: the relative one, the whole parent, or nothing.
  TI_Rect GetRect() const;
  // Stores the rectangle; true when it differs from the previous one.
  bool SetAdditionalRect(TI_Rect rect);
  TI_Rect GetAdditionalRect() const { return m_additional; }
  void SetExtendLayout(const std::string& name) { m_extendLayout = name; }
  std::string GetExtendLayout() const { return m_extendLayout; }
  void SetTypeName(const std::string& name) { m_typeName = name; }

 protected:
  virtual void Initialize();

 private:
  Dsp_LayoutMode m_mode;
  TI_Rect m_relative;
  std::string m_typeName;
  TI_Rect m_additional;
  std::string m_extendLayout;
};
