// The group data of a volume view: the images of one series, chosen and ordered into a
// regular stack, and the 16-bit voxel volume built from them. Object k of the group is
// slice k of the volume. The volume's slices are the images' own pixel buffers, held
// (counted) by this object until it is destroyed. It also answers whether a series can
// form a volume at all (the viewer asks before it offers the volume workspaces).
#pragma once

#include <viewgrid/Dsp_Dat_GrpData.h>

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class Dat_ImageData;
class TI_VolData;

class Vol_Dat_GrpData : public Dsp_Dat_GrpData {
 public:
  // The parent is not used (null for the workspaces and for the viewer's test).
  explicit Vol_Dat_GrpData(Dat_Data* parent);
  Vol_Dat_GrpData(const Vol_Dat_GrpData&) = delete;
  Vol_Dat_GrpData& operator=(const Vol_Dat_GrpData&) = delete;
  // Releases every held pixel buffer, the objects and the volume.
  ~Vol_Dat_GrpData() override;

  // True when at least 4 slices of the series form one regular stack whose slices all lie
  // where the stack puts them; nothing built survives the call.
  bool IsVolumetric(Dat_SeriesData* series);
  // Builds the volume (series of 10 objects or more only), then starts loading the
  // images that are not loaded yet with the window, message and parameter.
  bool SetData(Dat_SeriesData* series, HWND window, unsigned int message, unsigned int extra) override;
  // Object index has been loaded: its pixels become slice index.
  bool SetObjectLoaded(unsigned int index) override;
  using Dsp_Dat_GrpData::SetObjectLoaded;
  // The middle slice's image.
  Dat_Data* GetTypicalObject() override;
  // The first image from the middle slice on (wrapping) that gives a windowing.
  bool GetInitParam(int* centre, int* width, bool* inverted) override;
  // The series' own windowing when it has one, else the loaded image's.
  bool GetInitParam(unsigned int index, int* centre, int* width, bool* inverted) override;

  TI_VolData* GetVolData() const { return m_volume; }
  // Why the last IsVolumetric or SetData refused the series ("" after a success).
  const std::string& GetLastError() const { return m_lastError; }

 protected:
  void DeleteData() override;
  bool CreateVolume(Dat_SeriesData* series);
  // The image's pixels (frame 0) as signed 16-bit samples for volume slice `slice`: its
  // own buffer, held until released, or for 8-bit samples a widened copy kept with the
  // volume; null when the image is missing, not loaded or gives no grey pixels.
  int16_t* GetPixelData(Dat_ImageData* image, int slice);
  // Releases the held pixel buffers, last obtained first.
  void ReleasePixelData();

 private:
  TI_VolData* m_volume = nullptr;          // owned
  std::vector<Dat_ImageData*> m_held;      // pixel data obtained, not yet released
  std::map<int, std::unique_ptr<int16_t[]>> m_widened;  // slice -> 16-bit copy of 8-bit samples
  std::string m_lastError;
};
