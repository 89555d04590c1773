// Maximum-intensity projection by shear-warp, with the sum of values above air and two
// soft maxima (power means of order 4 and 16) as alternative projections.
#pragma once

#include <rastercore/TI_ShearWarp.h>

enum TI_ProjectionType : int32_t { TI_PROJ_MAX = 0, TI_PROJ_SUM = 1, TI_PROJ_NORM4 = 2, TI_PROJ_NORM16 = 3 };

class TI_MIP : public TI_ShearWarp {
public:
  TI_ProjectionType m_eProjectionType;

  TI_MIP();
  TI_MIP(const TI_MIP& o);
  TI_MIP& operator=(const TI_MIP& o);
  ~TI_MIP() override;

  void SetProjectionType(TI_ProjectionType t);
  TI_ProjectionType GetProjectionType() const { return m_eProjectionType; }
  void ProjectShear() override;
  void SlowProjectShear();
  void UnShear() override;
  // The physical position of the largest voxel value along the ray.
  TI_3Vec Relate(TI_3Vec point, TI_3Vec direction) override;
};
