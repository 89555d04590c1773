// The window manager of a volume view: synchronisation of the groups of a compare layout,
// the roll reset of the plane, moving the plane along its normal, the volume-of-interest
// shape and its reset and undo, and the removal of screen-plane annotations after a
// rotation. Abstract: the MPR and tissue window managers supply parameters and windows.
#pragma once

#include <viewgrid/Dsp_WndManager.h>

#include <shapekit/GE_Types.h>

class GE_MultiChoice;
class TI_VolData;
class Vol_Params;

class Vol_WndManager : public Dsp_WndManager {
 public:
  // Volume-of-interest element modes: freehand closed contour and rectangle.
  static constexpr int kVOIFreehand = 41;
  static constexpr int kVOIRectangle = 7;

  Vol_WndManager(const Vol_WndManager& other);
  Vol_WndManager& operator=(const Vol_WndManager& other);
  ~Vol_WndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // The reference point goes to the centre of the volume, then the base's update.
  void DataStructUpdate() override;

  // Orients the plane to a preset (0 axial inferior .. 5 coronal posterior); nothing here.
  virtual void GUIResetDir(int direction);
  // 0 none, 1 manual, 2 automatic, 3 trivial.
  virtual void SetSyncMode(int mode);
  // The in-plane orientation derived from the normal alone.
  virtual void ResetRoll();
  virtual Vol_Params* GetVolParams() = 0;
  // Moves the reference point by distance along the normal (the pan follows back).
  virtual void MoveParallel(float distance);
  // 0 rectangle, 1 freehand.
  virtual void SetVOIType(int type);

  TI_VolData* GetVolData(int index = 0) const;
  int GetVOIType() const;
  void ResetVOI();
  void UndoVOI();
  bool GetFlipNormal() const { return m_flipNormal; }
  void SetFlipNormal(bool on) { m_flipNormal = on; }
  int GetVOIElementMode() const { return m_voiMode; }

 protected:
  explicit Vol_WndManager(Dsp_Layout* layout = nullptr);
  // Deletes the text, arrow, angle, line and RECIST elements of the window.
  virtual void DeleteGEsAfterRotation();

  GE_MultiChoice* m_voiButton = nullptr;  // not owned
  bool m_flipNormal = false;
  int m_voiMode = kVOIFreehand;
};
