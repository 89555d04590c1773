// The loaded images of one series, held (reference-counted) by the data-responsible
// manager of a tree. Its children are the image nodes of the series.
#pragma once

#include <catalog/Dat_ObjectData.h>

class CDICOMImage;

class Dsp_Dat_GrpData : public Dat_GrpData {
 public:
  // The argument is not used: the group's node has no parent.
  explicit Dsp_Dat_GrpData(Dat_Data* parent);
  ~Dsp_Dat_GrpData() override;

  // Starts the background loading of the images, from the middle outwards.
  bool SetData(Dat_SeriesData* series, HWND window, unsigned int message, unsigned int extra) override;
  using Dat_GrpData::SetObjectLoaded;
  bool SetObjectLoaded(Dat_Data* object) override;
  // False when image 0 does not exist or is not loaded yet; outputs untouched then.
  virtual bool GetInitParam(int* centre, int* width, bool* inverted);
  virtual bool GetInitParam(unsigned int index, int* centre, int* width, bool* inverted);
  // The series of the first image, null without images.
  virtual Dat_SeriesData* GetSeriesData();

  CDICOMImage* GetDicomImage(unsigned int index);
};
