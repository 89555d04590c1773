// The top of a manager tree: it turns commands that climbed up into commands offered
// down, and decides by the synchronisation flags which branches receive them.
#pragma once

#include <viewgrid/Dsp_GrpManager.h>

class CWnd;

class Dsp_RootManager : public Dsp_GrpManager {
 public:
  explicit Dsp_RootManager(Dsp_Layout* layout = nullptr);
  Dsp_RootManager(const Dsp_RootManager& other) = default;
  Dsp_RootManager& operator=(const Dsp_RootManager& other) = default;
  ~Dsp_RootManager() override;

  bool SendUpCommand(Dsp_Command* command, Dsp_Manager* from) override;
  bool PropagateCommand(Dsp_Command* command, Dsp_Manager* child, Dsp_Manager* origin) override;
  // True when the mask and the root's sync flags share a bit.
  bool GetSync(int mask) override;
  void Accept(Dsp_Visitor& visitor) override;
  // Does nothing: the root's children hold their own data structures.
  void InitData(Dsp_Manager* other) override;
  using Dsp_GrpManager::InitData;
  // Pass 0 of the whole tree at once, pass 1 on the background worker; a pass 1 still
  // running is interrupted first.
  void Draw() override;
  // Every child is placed in the same area the root receives.
  void CalculateRect(TI_Rect area) override;
  // A comparison layout: at least two children.
  bool ComparativeConfiguration() override;

  virtual CWnd* GetCWnd() { return m_hostWindow; }
  virtual void SetCWnd(CWnd* window) { m_hostWindow = window; }
  using Dsp_Manager::SetGrpData;
  // Gives the group data to child number index; false for an index beyond the children.
  virtual bool SetGrpData(unsigned int index, Dsp_Dat_GrpData* data);
  int GetCurSeriesIndex() const { return m_currentSeries; }

 private:
  static bool DrawPass(void* root, int pass);

  CWnd* m_hostWindow = nullptr;  // not owned
  int m_currentSeries = -1;
};
