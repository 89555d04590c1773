// The source stage of the sectional (paraxial) MPR view: a plane placed on the group's
// curve at the sectional position, across the curve (para-axial), along it and across the
// projection direction (para-coronal), or along it and facing the projection direction
// (para-sagittal), resliced as the planar stage does.
#pragma once

#include <reslicer/MPR_RPL_Stage.h>

class MPR_RPL_SectionalStage : public MPR_RPL_Stage {
 public:
  enum ParaMode { ParaAxial = 0, ParaCoronal = 1, ParaSagittal = 2 };

  explicit MPR_RPL_SectionalStage(RPL_Stage* input = nullptr) : MPR_RPL_Stage(input) {}
  MPR_RPL_SectionalStage(const MPR_RPL_SectionalStage& other) = default;
  MPR_RPL_SectionalStage& operator=(const MPR_RPL_SectionalStage& other) = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Without a usable curve the raster is filled with bytes of 128 every time.
  void Render(bool sizeOnly) override;
  int CurrentParamsID() override;
  // A copy sharing the volume, with its own parameters and global parameters.
  RPL_Stage* Clone() override;

  // The group's parameters: their normal is the curved view's projection direction.
  void SetGlobalParams(std::shared_ptr<MPR_Params> params) { m_global = std::move(params); }
  void SetParaMode(int mode);
  int GetParaMode() const { return m_paraMode; }
  // True when the sectional stamp differs from the one of the last work.
  bool ParamsChanged();

  // Places the plane on the curve and reslices it into `out` (see MPR_RPL_Stage::Reslice);
  // without a usable curve `out` is filled with bytes of 128 and the answer is true.
  bool ResliceSection(int slot, short* out, int width, int height, int quality);

 protected:
  bool Sample(int slot, short* out, int width, int height, int quality) override {
    return ResliceSection(slot, out, width, height, quality);
  }

 private:
  unsigned int SectionalStamp();

  std::shared_ptr<MPR_Params> m_global;
  int m_paraMode = ParaAxial;
};
