// The top of a manager tree: it turns commands that climbed up into commands offered
// down, and decides by the synchronisation flags which branches receive them.
#pragma once

#include <viewgrid/Dsp_GrpManager.h>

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
};
