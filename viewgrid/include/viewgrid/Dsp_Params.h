// The view state of one window or group: zoom, pan, the left button's tool, a view
// matrix and the windowing. Window managers change it while the user drags and hand it
// to other windows inside display commands; its stamp tells pipelines to recompute.
#pragma once

#include <rastercore/TI_ID.h>
#include <rastercore/TI_Mat.h>

class Dsp_Params {
 public:
  Dsp_Params();
  // Every member is copied: the stamp's value, the matrix by value, the matrix pointer
  // as a pointer (a copy follows the same matrix until it is localised).
  Dsp_Params(const Dsp_Params& other);
  Dsp_Params& operator=(const Dsp_Params& other);
  virtual ~Dsp_Params();

  // Zoom 1, pan and the fourth view value 0; the stamp changes.
  virtual void Reset();
  // Takes type, windowing, zoom, pan and the fourth view value; the stamp changes.
  virtual void Backup(const Dsp_Params* source);
  // Takes windowing centre and width, zoom, pan and the fourth view value (not the
  // inversion nor the type); the stamp changes.
  virtual void RecoverFromBackup(Dsp_Params* source);
  // Copies the values of the matrix the source points at into the own matrix.
  virtual void LocalizeValues(const Dsp_Params* source);
  // Points the matrix pointer at the own matrix.
  virtual void LocalizePointers();
  // A new object with the default values (not a copy); subclasses carry what they copy.
  virtual Dsp_Params* Clone(int kind);

  // After it the parameters no longer follow another object's matrix.
  void Localize();
  // Stores inversion and centre; a width of 0 or less stores centre 500 and width 1000
  // and answers false. The stamp is left as it is.
  bool SetWindowing(int centre, int width, bool inverted);
  void GetWindowing(int& centre, int& width, bool& inverted) const;
  void InvertWindowing() { m_inverted = !m_inverted; }

  void Invalidate() { m_stamp.Invalidate(); }
  unsigned int GetID() { return m_stamp.GetID(); }

  float GetZoom() const { return m_zoom; }
  void SetZoom(float zoom) { m_zoom = zoom; }
  float GetPanX() const { return m_panX; }
  float GetPanY() const { return m_panY; }
  void SetPan(float x, float y) {
    m_panX = x;
    m_panY = y;
  }
  float GetViewValue() const { return m_viewValue; }
  void SetViewValue(float value) { m_viewValue = value; }
  float GetZoom1MMPP() const { return m_zoom1MMPP; }
  void SetZoom1MMPP(float mmpp) { m_zoom1MMPP = mmpp; }
  int GetMouseMode() const { return m_mouseMode; }
  void SetMouseMode(int mode) { m_mouseMode = mode; }
  TI_Mat* GetMatrixPointer() const { return m_matrixPointer; }
  void SetMatrixPointer(TI_Mat* matrix) { m_matrixPointer = matrix; }
  TI_Mat& GetOwnMatrix() { return m_matrix; }
  int GetType() const { return m_type; }
  void SetType(int type) { m_type = type; }
  int GetWindowCentre() const { return m_centre; }
  int GetWindowWidth() const { return m_width; }
  bool IsInverted() const { return m_inverted; }

 protected:
  TI_ID m_stamp;
  float m_zoom;
  float m_panX;
  float m_panY;
  float m_viewValue;
  float m_zoom1MMPP;
  int m_mouseMode;
  TI_Mat* m_matrixPointer;
  TI_Mat m_matrix;
  bool m_spare;
  int m_type;
  void* m_subclassData;
  int m_centre;
  int m_width;
  bool m_inverted;
};
