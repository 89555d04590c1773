// The windowing stage of every MPR pipeline: the grey-level window of the display
// framework, and then a blue tint over the parts of the plane that the group's volume of
// interest or its active clipping objects cut away (so the user sees what a 3D cut keeps).
#pragma once

#include <stagechain/RPL_Windowing.h>

#include <memory>

class TI_PhysBox;
class TI_RealBitVol;
class Vol_WndManager;

class MPR_Windowing : public RPL_Windowing {
 public:
  explicit MPR_Windowing(RPL_Stage* input = nullptr);
  MPR_Windowing(const MPR_Windowing& other);
  MPR_Windowing& operator=(const MPR_Windowing& other);
  ~MPR_Windowing() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  RPL_Stage* Clone() override;
  // The window, then the tint of what the cut removes (24-bit outputs only).
  void Work(int i) override;
  // The base identifier; with a window manager and `params` false, plus the stamps of the
  // volume of interest and of the clipping objects.
  int CalcExternalID(bool params) override;

  void SetWndManager(Vol_WndManager* manager) { m_manager = manager; }
  Vol_WndManager* GetWndManager() const { return m_manager; }
  // The mask of the last work: set voxels are tinted pixels (null when nothing is cut).
  const TI_RealBitVol* GetHighlightMask() const { return m_highlight.get(); }

  // Tints one BGR pixel as a cut-away part of the plane.
  static void Tint(unsigned char* bgr);

 private:
  // Rebuilds the mask on the plane box of output `i` from the pulled cut.
  void CalcHighlightRBV(int i);

  std::unique_ptr<TI_RealBitVol> m_highlight;
  Vol_WndManager* m_manager = nullptr;  // not owned
};
