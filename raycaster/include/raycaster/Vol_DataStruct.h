// The data a volume manager hands to its windows: the volume of the manager's group data.
#pragma once

#include <viewgrid/Dsp_DataStruct.h>

class TI_VolData;

class Vol_DataStruct : public Dsp_DataStruct {
 public:
  Vol_DataStruct() = default;
  Vol_DataStruct(const Vol_DataStruct&) = default;
  Vol_DataStruct& operator=(const Vol_DataStruct&) = default;
  ~Vol_DataStruct() override;

  // Builds a new volume group data for the manager (which owns it from then on) and
  // starts it on the series; false when the manager is not a child of its parent or the
  // series forms no volume.
  bool Init(Dsp_Manager* manager, Dat_SeriesData* series) override;
  // A structure pointing at the same volume.
  Dsp_DataStruct* Clone() override;
  float GetRescaleSlope() override;
  float GetRescaleIntercept() override;

  TI_VolData* GetVolData() const { return m_volume; }
  void SetVolData(TI_VolData* volume) { m_volume = volume; }

 private:
  TI_VolData* m_volume = nullptr;  // not owned
};
