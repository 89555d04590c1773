// The planar MPR windows of the vessel workspace (axial, coronal, sagittal and main
// oblique). In the definition step the main window collects the user's two or three
// landmarks (landmark mode preset, at most three) and hands them to the analysis; in the
// analysis step it shows the plane through those points with the current vessel's centre
// line, moves the active cross-section to where the user double-clicks, and windows the
// image on the vessel's intensity as the path search measured it.
#pragma once

#include <lumentrack/VA_BaseParams.h>

#include <reslicer/MPR_WndManager.h>

#include <memory>
#include <string>
#include <vector>

class Dsp_Command;

class VA_MPR_WndManager : public MPR_WndManager {
 public:
  // The role comes from the layout type ("Main", "Axial", "Coronal", "Sagittal").
  explicit VA_MPR_WndManager(const std::string& type);
  VA_MPR_WndManager(const VA_MPR_WndManager&) = default;
  VA_MPR_WndManager& operator=(const VA_MPR_WndManager&) = default;
  ~VA_MPR_WndManager() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  // Vessel commands (the stenosis mode changed), then MPR commands; a windowing reset
  // windows on the vessel in the analysis step.
  bool InterpretCommand(Dsp_Command* command, bool onPath) override;
  // The MPR elements, landmark mode in the definition step; a main window takes at most
  // three landmarks and, once the vessels exist, draws the current centre line. Nobody
  // draws curves here: the modes menu's curve entry is disabled.
  void InitializeGEM(GE_Manager* elements, Dsp_WndManager* window) override;
  // Its applier; the MPR set-up; then the definition step's axial plane low in the volume
  // or the analysis step's plane through the landmarks.
  void Initialize() override;
  // Definition step: the series' windowing; analysis step: centre on the vessel's first
  // intensity, width 800.
  void ResetWindowing() override;
  // Analysis step: the active cross-section goes to the centre-line point nearest to the
  // line through the point along the plane normal; definition step: as an MPR window.
  void MoveToPoint(TI_3Vec point) override;
  // The direction reset of an MPR window, then (with the analysis' points) the view is
  // centred on them and zoomed to show them all.
  void GUIResetDir(int direction) override;
  // The reference point only in the definition step: in the analysis step the plane
  // belongs to the landmarks.
  void AddGERefPoint(GE_Manager* elements) override;
  // The centre line is fixed in the volume: it never follows the reference point.
  bool IsSplineInteractive() override { return false; }
  // The oblique resets (after a full reset too) go back to this workspace's views.
  bool InterpretMPRCommand(Dsp_Command* command) override;
  // A marker of one of the analysis' sections (layer 64, drawn at priority 190), added to
  // the elements and kept as marker [point type]; the MPR set-up makes the key point's.
  MPR_GE_SectionalOnOblique* CreateSectionalOnOblique(MPR_GE_Manager* elements, int pointType) override;

  // The analysis step's view: the plane through the landmarks (with the first axis given
  // for a single vessel), centred between them and zoomed on the longer branch.
  virtual void ResetToVessel();
  // Definition step, main windows: zoom for the axial plane and the axial plane itself.
  virtual void ResetOrientation();
  // Definition step: the landmark tool is the mode.
  virtual void ResetLandmarkMode();
  // The section's marker leaves the elements; its entry becomes null.
  virtual void DeleteSectionalOnOblique(MPR_GE_Manager* elements, VA_Point_Type type);
  // Vessel commands: type 0 (stenosis mode changed) is answered; false for the others.
  virtual bool InterpretVACommand(Dsp_Command* command);

  // The stenosis ends' markers while the stenosis mode is on, none while it is off.
  void UpdateStenosisMode();
  // The marker of a section; null when it has none.
  MPR_GE_SectionalOnOblique* GetMarker(VA_Point_Type type) const { return m_markers[type]; }

  // Definition step, main windows: the reference point 20 % up the volume, centred.
  void ResetPosition();
  // Reads landmarks 1, 2, 3 (stopping at the first missing one) into the parameters'
  // points; vessel count = landmarks - 1. Fewer than two: false, count 0, points kept.
  bool FillVAParams(const std::shared_ptr<VA_BaseParams>& params);
  // The opposite, on going back to the definition step: the points of an earlier analysis
  // (vessel count + 1 of them) replace the window's landmarks, numbered as they were
  // clicked; a window whose elements do not exist yet takes them when it makes them.
  // False for fewer than two points or more than three.
  bool RestoreLandmarks(const VA_BaseParams& earlier);
  std::shared_ptr<VA_BaseParams> GetVACommonParams();

 private:
  int Step();
  bool IsMain() const;
  // Window height and width in pixels (the manager's rectangle without a window).
  void WindowSize(float* width, float* height);
  MPR_GE_Manager* Elements();

  // The section markers by point type (owned by the window's element manager).
  MPR_GE_SectionalOnOblique* m_markers[4] = {nullptr, nullptr, nullptr, nullptr};
  // Landmarks to place when the elements are made (going back to the definition step).
  std::vector<TI_3Vec> m_pendingLandmarks;
  void PlaceLandmarks(MPR_GE_Manager* elements);
};
