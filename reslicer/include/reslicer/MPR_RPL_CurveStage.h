// The source stage of the curved (panoramic) MPR view: the volume sampled along the curve
// of the MPR parameters, each image column a line across the curve along the curve's
// projection direction (its normal, which the group sets from its plane), through the
// volume core's curved reformat.
#pragma once

#include <reslicer/MPR_RPL_Stage.h>

class MPR_RPL_CurveStage : public MPR_RPL_Stage {
 public:
  explicit MPR_RPL_CurveStage(RPL_Stage* input = nullptr);
  MPR_RPL_CurveStage(const MPR_RPL_CurveStage& other) = default;
  MPR_RPL_CurveStage& operator=(const MPR_RPL_CurveStage& other) = default;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;
  // Without a curve (or with fewer than two points) the raster is cleared every time.
  void Render(bool sizeOnly) override;
  int CurrentParamsID() override;
  // A copy sharing the volume, with its own parameters (and curve) frozen.
  RPL_Stage* Clone() override;
  void GetAutoDeterminedOutputRaster(TI_Raster*) override {}

  // The curved reformat of volume slot `slot` into `out` (width x height, row 0 first).
  // False, `out` untouched, without volume, parameters or raster; true otherwise, the
  // raster holding the engine's background where the curve shows nothing (no curve, a
  // curve shorter than a millimetre or whose points coincide).
  bool ResliceCurve(int slot, short* out, int width, int height, int quality);
  // The position in the curved image of a physical point, or with `inverse` the physical
  // point under an image position; the zero vector without volume or curve.
  TI_3Vec Phys2Screen(TI_3Vec p, bool inverse);

 protected:
  bool Sample(int slot, short* out, int width, int height, int quality) override {
    return ResliceCurve(slot, out, width, height, quality);
  }

 private:
  // Sets the engine up as the reslice does (without its output pixels).
  bool SetUpEngine(int slot, int width, int height, int quality, class TI_MPR* engine);
};
