// Root of every graphic element: type, serial number, layers, priority, display and
// interaction flags, the owner's callback, and the resolution of the pen, font, brush
// and colour an element draws with from its own overrides and its container's defaults
// (with the WYSIWYG and size-follows-zoom options and the darkening of inactive views).
#pragma once

#include <shapekit/GE_Color.h>
#include <shapekit/GE_Types.h>

#include <foundation/GBrush.h>
#include <foundation/GFont.h>
#include <foundation/GObject.h>
#include <foundation/GPen.h>
#include <foundation/IGraphics.h>
#include <rastercore/TI_ID.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Vec.h>

#include <cstdint>

class GE_Container;
class TI_Raster;

class GE_Base : public FWK::GObject, public TI_ID {
 public:
  // Called with the registered user pointer and the element; the result is not used.
  using Callback = bool (*)(void* user, GE_Base* element);

  // Override-mask bits of the own pen and font.
  enum : uint32_t { OVERRIDE_SIZE = 1, OVERRIDE_STYLE = 2, OVERRIDE_COLOR = 4 };

  GE_Base(GE_Container* container, GE_Mode type);
  GE_Base(const GE_Base& other);
  GE_Base& operator=(const GE_Base& other);
  ~GE_Base() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  virtual TI_Mat GetI2SMat() const;
  virtual TI_Mat GetS2IMat() const;
  // Fires the callback when the fire-when-drawn switch is on; true.
  virtual bool Draw(FWK::IGraphics* graphics);
  virtual GE_Base* Clone() const = 0;
  virtual void ApplyTransformation(TI_Mat& m);
  virtual void Copy(const GE_Base* other);
  virtual void SetContainer(GE_Container* container);
  virtual GE_Container* GetContainer() const;
  virtual FWK::GFont GetTextFont(bool zoom);
  virtual FWK::GPen GetPen(bool zoom);
  virtual bool IsWysiwygSupported() const;
  virtual bool DoesSizeFollowZoom() const;
  virtual void SetTextScaling(float scaling);
  virtual void SetDisplayText(bool on);
  virtual void Refresh();
  virtual GE_Color GetColor() const;
  virtual void SetColor(GE_Color color);
  virtual bool IsDisplayed() const;
  virtual void SetSerialNumber(int serial);
  virtual void Freeze(bool frozen);
  virtual bool IsResettable() const;
  virtual void SetLayers(int layers);
  virtual int GetLayers() const;
  virtual bool LButtonDown(TI_3Vec& imagePoint);
  virtual bool LButtonUp(TI_3Vec& imagePoint);
  virtual bool RButtonDown(const TI_3Vec& imagePoint);
  virtual void ProjectOnPlane(TI_3Vec* plane);
  virtual void SetCoordsMode(GE_CoordsMode mode);
  virtual void SetCurPenProperties(GE_Color color, int width);

  GE_Mode GetType() const { return m_type; }
  GE_Base* GetElementOfType(int serial) const;
  GE_Base* GetElementOfType(GE_Mode type, int serial) const;

  void SetDashed(bool dashed) { m_bDashed = dashed; }
  bool IsDashed() const { return m_bDashed; }
  bool IsInteractive() const { return m_bInteractive; }
  void SetInteractive(bool interactive) { m_bInteractive = interactive; }
  int GetPriority() const { return m_priority; }
  void SetPriority(int priority) { m_priority = priority; }
  bool IsDeletable() const { return m_bDeletable; }
  void SetDeletable(bool deletable) { m_bDeletable = deletable; }
  int GetSerialNumber() const { return m_serialNumber; }
  int GetCBParam() const { return m_cbParam; }
  bool GetDisplayedFlag() const { return m_bDisplayed; }
  bool GetDisplayText() const { return m_bDisplayText; }
  bool IsFrozen() const { return m_bFrozen; }

  // Invalidates only when the value changes.
  void SetDisplayedFlag(bool shown);
  void ResetColor() { m_bOwnColor = false; }

  void SetCallback(Callback callback, void* user, int parameter);
  bool HaveCallback() const { return m_callback != nullptr; }
  void FireCallback();
  void SetFireCallbackWhenDrawn(bool on) { m_bFireCallbackWhenDrawn = on; }

  void GetCurPenProperties(GE_Color& color, int& width) const;
  // The own font or pen and its override mask (the mask is replaced).
  void SetTextFont(const FWK::GFont& font, int mask);
  void SetPen(FWK::GPen& pen, int mask);
  const FWK::GFont& GetOwnFont() const { return m_font; }
  const FWK::GPen& GetOwnPen() const { return m_pen; }
  uint32_t GetPenMask() const { return m_penMask; }
  // Keeps a copy of the brush; null removes the own brush.
  void SetBrush(FWK::GBrush* brush);
  // The own brush, or the container's default brush.
  FWK::GBrush GetBrush() const;
  bool HasOwnBrush() const { return m_brush != nullptr; }

  // (0, 15, 0): where a caption sits below its anchor, in screen pixels.
  TI_3Vec GetOffsetText() const { return TI_3Vec(0.0f, 15.0f, 0.0f, 0.0f); }
  // The input raster of the container's manager; null without a manager.
  TI_Raster* GetRaster();
  const TI_Raster* GetRaster() const;

  static bool GetWysiwygOption() { return m_bOptionWysiwyg; }
  static void SetWysiwygOption(bool on) { m_bOptionWysiwyg = on; }
  static bool GetSizeFollowZoomOption() { return m_bOptionSizeFollowZoom; }
  static void SetSizeFollowZoomOption(bool on) { m_bOptionSizeFollowZoom = on; }
  void SetWysiwygSupported(bool supported) { m_bWysiwygSupported = supported; }

 protected:
  void DeleteGraphicObject();
  virtual void DarkenFontIfNecessary(FWK::GFont* font) const;
  virtual unsigned int DarkenColorIfNecessary(unsigned int color) const;
  float CalcTextZoomFactor() const;
  // Each byte c becomes floor(2c / 3).
  static unsigned int Darken(unsigned int color);
  bool IsWindowInactive() const;

  GE_Container* m_container;
  GE_Mode m_type;
  bool m_bDisplayed;
  int32_t m_layers;
  bool m_bDashed;
  bool m_bInteractive;
  int32_t m_priority;
  GE_Color m_curPenColor;
  int32_t m_curPenWidth;
  bool m_bDisplayText;
  FWK::GFont m_font;
  uint32_t m_fontMask;
  FWK::GPen m_pen;
  uint32_t m_penMask;
  FWK::GBrush* m_brush;
  int32_t m_serialNumber;
  GE_Color m_ownColor;
  bool m_bOwnColor;
  float m_textScaling;
  bool m_bFrozen;
  int32_t m_cbParam;
  void* m_cbUser;
  Callback m_callback;
  bool m_bFireCallbackWhenDrawn;
  bool m_bDeletable;
  bool m_bWysiwygSupported;

  static bool m_bOptionWysiwyg;
  static bool m_bOptionSizeFollowZoom;
};
