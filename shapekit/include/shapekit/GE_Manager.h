// The object through which a view owns and edits its graphic elements: it holds the
// container and the current tool, turns the view's mouse events (in view pixels) into
// element operations (hover, activation, drags, creation by the tool's factory,
// deletion of elements too small to keep) and draws everything through FWK::IGraphics.
// It also carries the view data elements read while drawing: device context, input and
// output rasters, voxel volume, board bitmap, pixel size and display area.
#pragma once

#include <shapekit/GE_Container.h>
#include <shapekit/GE_Types.h>

#include <foundation/IGraphics.h>
#include <mfc/CString.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Multithread.h>
#include <rastercore/TI_Raster.h>
#include <rastercore/TI_Rect.h>
#include <win32/types.h>

#include <memory>
#include <vector>

class CDC;
class CGMilBitmap;
class TI_VolData;
class GE_Base;
class GE_Interactive;
class GE_PixelValue;
class GE_Shape;
class GE_Target;
class GE_Vertex;

class GE_Manager {
 public:
  // Call-site tags of the background stops (they show in the stop's debug print).
  static constexpr int kStopLeavingTool = 64287;
  static constexpr int kStopHoverChange = 52366;

  GE_Manager();
  GE_Manager(const GE_Manager&) = delete;
  GE_Manager& operator=(const GE_Manager&) = delete;
  virtual ~GE_Manager();

  virtual void SetMode(GE_Mode mode);
  virtual bool LButtonDown(POINT point);
  virtual bool LButtonUp(POINT point);
  virtual bool RButtonDown(POINT point);
  virtual bool RButtonUp(POINT point);
  virtual bool MouseMove(POINT point);
  virtual bool Draw(FWK::IGraphics* graphics);
  // A new manager carrying a copy of this one; the caller owns it.
  virtual GE_Manager* Clone() const;
  virtual void Reset();
  virtual void DeleteActive(bool onlyCreatedHere);
  virtual void InitContainer();
  virtual unsigned int GetID();
  virtual void Copy(const GE_Manager* other);
  virtual void ProjectOnPlane(TI_3Vec* plane);

  bool SetActiveElement(POINT point);
  void SetActiveSpecialElement(GE_Interactive* element);
  bool SetText(const char* text);
  void TidyUp();
  void MouseLeave();
  void SetZoomOn(POINT point);
  void SetZoomOff();
  // Shows the system cursor until its display count is at least 0, or hides it until the
  // count is below 0.
  void ShowMouseCursor(bool show);
  void AddElement(GE_Base* element);
  int GetElementsNumber() const;
  void ApplyTransformation(TI_Mat& m);
  void DeleteAllOfType(GE_Mode mode);
  void DeleteAllOfLayer(unsigned int layers);
  void SetDisplayedLayers(int mask);
  int GetDisplayedLayers() const;
  void SetDisplayArea(TI_Rect* area);

  void SetI2SMat(TI_Mat& i2s);
  void SetPixelSize(float x, float y);
  void GetPixelSize(float& x, float& y) const;
  void SetPenSize(unsigned int size);
  void SetTextSize(unsigned int size);
  void SetTextFont(const char* faceName);
  void SetIconSize(int size);
  void EnableStaticColorWhite(bool on);

  void SetDC(CDC* dc) { m_dc = dc; }
  CDC* GetDC() const { return m_dc; }
  void SetRaster(TI_Raster raster);
  TI_Raster* GetRaster() { return &m_raster; }
  const TI_Raster* GetRaster() const { return &m_raster; }
  void SetOutRaster(TI_Raster raster);
  TI_Raster* GetOutRaster() { return &m_outRaster; }
  const TI_Raster* GetOutRaster() const { return &m_outRaster; }
  void SetVolData(TI_VolData* volume) { m_volume = volume; }
  TI_VolData* GetVolData() const { return m_volume; }
  void SetMILBitmap(CGMilBitmap* bitmap) { m_milBitmap = bitmap; }
  CGMilBitmap* GetMILBitmap() const { return m_milBitmap; }
  void SetDrawToOutRaster(bool on) { m_bDrawToOutRaster = on; }
  bool GetDrawToOutRaster() const { return m_bDrawToOutRaster; }
  void SetYInverted(bool on) { m_bYInverted = on; }
  bool IsYInverted() const { return m_bYInverted; }
  // Invalidates the container when the value changes.
  void SetWindowActive(bool active);
  // Elements darken their colours while the window is inactive.
  bool IsWindowActive() const { return m_bWindowActive; }

  void SetPointerStringFormat(const CString& format);
  void SetPointStringFormat(const CString& format) { m_pointFormat = format; }
  CString& GetPointStringFormat() { return m_pointFormat; }
  const CString& GetPointStringFormat() const { return m_pointFormat; }

  GE_Mode GetMode() const { return m_mode; }
  GE_Interactive* GetActive() const { return m_active; }
  GE_Container* GetContainer() const { return m_container; }
  // Replaces the pointer; the previous container is not deleted.
  void SetContainer(GE_Container* container) { m_container = container; }
  bool GetCtrlState() const { return m_bCtrl; }
  void SetCtrlState(bool on) { m_bCtrl = on; }
  bool GetTextNeeded() const { return m_bTextNeeded; }
  void SetTextNeeded(bool on) { m_bTextNeeded = on; }
  bool IsSpecialMode() const { return m_bSpecialMode; }
  void SetSpecialMode(bool on) { m_bSpecialMode = on; }
  void SetSpecialElement(GE_Interactive* element) { m_special = element; }
  GE_Interactive* GetSpecialElement() const { return m_special; }
  // Drawn after everything else; owned by the caller, except the clone a Copy makes.
  void SetAdditionalElement(GE_Base* element);
  GE_Base* GetAdditionalElement() const { return m_additional; }
  void SetDisplayZoom(bool on) { m_bDisplayZoom = on; }
  void SetShutterMode(GE_ShutterMode mode) { m_shutterMode = mode; }
  GE_ShutterMode GetShutterMode() const { return m_shutterMode; }
  bool IsLButtonPushed() const { return m_bLButton; }
  TI_Multithread* GetMT() { return &m_mt; }
  bool GetPixelValueInScreenCoords() const { return m_bPixelValueInScreenCoords; }
  GE_PixelValue* GetPointerElement() const { return m_pointer.get(); }
  GE_Target* GetZoomTarget() const { return m_zoomTarget.get(); }
  bool IsZoomTargetShown() const { return m_bZoomTargetShown; }

 protected:
  virtual GE_Interactive* CreateNewElement();
  bool VerifySensibility();
  bool UpdateNewActiveElement(const GE_Vertex& vertex);
  // (x + 0.5, y + 0.5, 0) through the screen-to-image matrix.
  TI_3Vec ScreenToImage(POINT point) const;
  void StopBackground(int tag);
  // Gives a new closed shape the manager's shutter mode.
  GE_Shape* WithShutter(GE_Shape* shape) const;

  TI_Multithread m_mt;
  GE_Container* m_container;
  GE_Interactive* m_active;
  GE_Interactive* m_special;
  GE_Mode m_mode;
  bool m_bSpecialMode;
  CDC* m_dc;
  CGMilBitmap* m_milBitmap;
  TI_Raster m_raster;
  TI_VolData* m_volume;
  TI_Raster m_outRaster;
  bool m_bDrawToOutRaster;
  GE_Base* m_additional;
  std::unique_ptr<GE_Base> m_ownedAdditional;  // the clone made by Copy
  std::unique_ptr<GE_PixelValue> m_pointer;
  std::unique_ptr<GE_Target> m_zoomTarget;
  bool m_bZoomTargetShown;
  bool m_bLButton;
  bool m_bRButton;
  bool m_bTextNeeded;
  bool m_bToolSeen;
  bool m_bCtrl;
  bool m_bDisplayZoom;
  GE_ShutterMode m_shutterMode;
  bool m_bPixelValueInScreenCoords;
  bool m_bYInverted;
  CString m_pointFormat;
  bool m_bWindowActive;
};

// The managers of one view, shared with its pipeline.
class GE_ManagerArray {
 public:
  GE_ManagerArray() = default;
  GE_ManagerArray(const GE_ManagerArray&) = default;
  GE_ManagerArray& operator=(const GE_ManagerArray&) = default;
  virtual ~GE_ManagerArray();

  void AddManager(std::shared_ptr<GE_Manager> manager);
  unsigned int Size() const { return static_cast<unsigned int>(m_managers.size()); }
  std::shared_ptr<GE_Manager> operator[](unsigned int index) const;
  void Clear();

 private:
  std::vector<std::shared_ptr<GE_Manager>> m_managers;
};

// A manager with a scripted drawing of two lines, to try the mouse logic.
class GE_ManagerDbg : public GE_Manager {
 public:
  GE_ManagerDbg() = default;
  ~GE_ManagerDbg() override;
  void Init();
};
