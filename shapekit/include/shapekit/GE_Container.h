// The owner of one view's graphic elements: drawing order by priority, the hit test
// that finds the element under the mouse, serial numbers per element type, single and
// bulk deletion, deep copies for another manager, and the view geometry and default
// drawing properties the elements read.
#pragma once

#include <shapekit/GE_Properties.h>
#include <shapekit/GE_Types.h>

#include <foundation/IGraphics.h>
#include <rastercore/TI_ID.h>
#include <rastercore/TI_Mat.h>
#include <rastercore/TI_Rect.h>
#include <rastercore/TI_Vec.h>

#include <cstdint>
#include <memory>
#include <set>
#include <vector>

class GE_Base;
class GE_Interactive;
class GE_Manager;
class GE_Vertex;

class GE_Container : public TI_ID {
 public:
  static constexpr int kCounterCount = 56;

  explicit GE_Container(GE_Manager* manager);
  GE_Container(const GE_Container&) = delete;
  GE_Container& operator=(const GE_Container&) = delete;
  virtual ~GE_Container();

  // Change stamp + removal count + the identifiers of the held elements.
  unsigned int GetID() override;
  virtual void ProjectOnPlane(TI_3Vec* plane);

  // A deep copy for another manager; the caller owns it.
  GE_Container* Clone(GE_Manager* manager) const;

  // Takes ownership; with newSerial the element is numbered first.
  void AddElement(GE_Base* element, bool newSerial);
  // Deletes the element at index and stores the pointer in its place.
  void SetElement(int index, GE_Base* element);
  GE_Base* GetElement(int index) const;
  int GetElementsNumber() const { return static_cast<int>(m_elements.size()); }
  // Negative serial: the first element of the mode.
  GE_Base* GetElementOfType(GE_Mode mode, int serial) const;
  int FindDisplayedElementIndex(GE_Base* element) const;
  bool Holds(const GE_Base* element) const;
  void DeleteElement(GE_Base* element);
  void DeleteAllOfType(GE_Mode mode);
  void DeleteAllOfType(std::set<GE_Mode> modes);
  void DeleteAllOfLayer(unsigned int layers);
  void Reset();
  void DisplayGEsOfType(GE_Mode mode, bool show);
  void RecalculateSerialNums(GE_Mode mode, int removedSerial);
  int CreateNewSerialNumber(GE_Mode mode) const;

  GE_Interactive* GetNearbyElement(const TI_3Vec& imagePoint, bool* changed);
  GE_Interactive* GetNearbyActivableElement(const TI_3Vec& imagePoint, bool* changed);
  void SetActiveElement(GE_Interactive* element);
  const GE_Interactive* GetActiveElement() const;
  bool TestVertexVisibility(GE_Vertex& mousePoint);
  void HideAllVertices();

  void SetI2SMat(TI_Mat& i2s);
  TI_Mat& GetI2SMat() { return m_i2s; }
  const TI_Mat& GetI2SMat() const { return m_i2s; }
  const TI_Mat& GetS2IMat() const { return m_s2i; }
  float GetI2SZoom() const { return m_zoom; }
  float GetImageVertexAppearanceDist() const;
  void SetPixelSize(float x, float y);
  void GetPixelSize(float& x, float& y) const;
  bool HasPixelSize() const { return m_bHasPixelSize; }
  void SetDisplayArea(TI_Rect* area);
  TI_Rect& GetDisplayArea() { return m_displayArea; }
  const TI_Rect& GetDisplayArea() const { return m_displayArea; }
  // Pixels kept free on the left and right of the view where its cell shows side
  // controls; corner texts of such cells stay inside them.
  void SetSideInset(int pixels) { m_sideInset = pixels; }
  int GetSideInset() const { return m_sideInset; }
  void SetDisplayedLayers(int mask);
  int GetDisplayedLayers() const { return m_displayedLayers; }
  GE_Properties* GetProperties() { return m_properties.get(); }
  const GE_Properties* GetProperties() const { return m_properties.get(); }
  GE_Manager* GetManager() { return m_manager; }
  const GE_Manager* GetManager() const { return m_manager; }
  int16_t* GetCounters() { return m_counters; }

  bool Draw(FWK::IGraphics* graphics);
  void Refresh();
  void ApplyTransformation(TI_Mat& m);

 protected:
  GE_Interactive* GetNearbyElement(const TI_3Vec& imagePoint, bool activableOnly, bool* changed);

 private:
  template <class Pred>
  void DeleteIf(Pred pred);

  std::vector<GE_Base*> m_elements;
  TI_Mat m_i2s;
  TI_Mat m_s2i;
  TI_Rect m_displayArea;
  float m_zoom;
  int16_t m_counters[kCounterCount];
  GE_Manager* m_manager;
  std::unique_ptr<GE_Properties> m_properties;
  float m_pixelSizeX;
  float m_pixelSizeY;
  bool m_bHasPixelSize;
  int32_t m_displayedLayers;
  int32_t m_removalCount;
  int32_t m_sideInset;
};
