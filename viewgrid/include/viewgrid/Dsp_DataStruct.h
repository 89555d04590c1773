// The per-manager view of a loaded series that workspaces derive their structures from.
#pragma once

class Dsp_Manager;
class Dat_SeriesData;

class Dsp_DataStruct {
 public:
  Dsp_DataStruct() = default;
  Dsp_DataStruct(const Dsp_DataStruct&) = default;
  Dsp_DataStruct& operator=(const Dsp_DataStruct&) = default;
  virtual ~Dsp_DataStruct();
  // Builds the structure for a manager from a loaded series.
  virtual bool Init(Dsp_Manager* manager, Dat_SeriesData* series) = 0;
  // A copy of this structure (every concrete structure makes one; the base gives null).
  virtual Dsp_DataStruct* Clone();
  virtual float GetRescaleSlope();
  virtual float GetRescaleIntercept();
};
