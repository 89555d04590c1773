// The 16-bit voxel volume: a stack of signed 16-bit slices placed in patient space by a
// voxel box. Besides the voxels it keeps a transposed view (x and y exchanged) built on
// demand, an optional low-resolution copy, the modality rescale and the value range.
// Slices either belong to someone else (the images' pixel buffers, set with SetSlice)
// or are allocated by the volume itself; the slice table always belongs to the volume.
#pragma once

#include <cstdint>

#include <rastercore/TI_Box.h>
#include <rastercore/TI_Transformable.h>
#include <rastercore/TI_Vec.h>

class TI_BitVol;

class TI_VolData final : public TI_Transformable {
public:
  // A volume on the box: nz slice entries not yet set, no slice owned.
  explicit TI_VolData(TI_Box* box);
  // Not copyable by value: Clone shares the voxel buffers explicitly.
  TI_VolData(const TI_VolData&) = delete;
  TI_VolData& operator=(const TI_VolData&) = delete;
  ~TI_VolData();

  // Storage.
  // Allocates every slice (contents undefined); the volume then owns them.
  void Allocate();
  // Points every slice at one shared placeholder slice whose voxels read -32640; the
  // builder replaces them one by one with SetSlice.
  void Init();
  void SetSlice(int k, int16_t* p) { slices[k] = p; }
  int16_t** GetSlices() { return slices; }
  TI_Box* GetBox() { return &box; }
  TI_Box* GetTransposedBox() { return &transposedBox; }
  TI_VolData* GetLowRes() { return lowRes; }
  // True when no slice is still the placeholder.
  bool IsLoaded() const;

  // Values and geometry.
  void SetThickness(float t) { thickness = t; }
  // The stated thickness or the slice spacing, whichever is larger.
  float GetThickness();
  void SetRescaleSlope(float s) { rescaleSlope = s; }
  float GetRescaleSlope() const { return rescaleSlope; }
  void SetRescaleIntercept(float i) { rescaleIntercept = i; }
  float GetRescaleIntercept() const { return rescaleIntercept; }
  void SetMinPixelValue(int v) { minPixelValue = v; }
  int GetMinPixelValue() const { return minPixelValue; }
  void SetMaxPixelValue(int v) { maxPixelValue = v; }
  int GetMaxPixelValue() const { return maxPixelValue; }
  float RawToHU(float v) const { return v * rescaleSlope + rescaleIntercept; }
  float HUToRaw(float v) const { return (v - rescaleIntercept) / rescaleSlope; }
  // Single-precision conversions rounded half away from zero.
  int RawToHU(int v) const;
  int HUToRaw(int v) const;
  // The voxel at p's coordinates truncated toward zero; false outside the volume.
  bool GetValueAtIntCoords(int* out, TI_3Vec p, int unused = 0);
  // The voxel holding the physical point p (no interpolation); false outside.
  bool GetValueAtPhysCoords(int* out, TI_3Vec p, int unused = 0);
  // Moves the box; voxel counts and the transposed box stay as they are.
  void Transform(const TI_Mat& m) override;
  using TI_Transformable::Rotate;
  using TI_Transformable::Scale;
  using TI_Transformable::Translate;

  // Writing voxels.
  void ClearData(int16_t v);
  // Every voxel set in the mask (same dimensions) receives v.
  void SetValue(TI_BitVol* mask, int16_t v);
  // The n × n × n cube whose lowest corner is (x - n/2, y - n/2, z - n/2) receives v.
  void WriteValue(int x, int y, int z, int16_t v, int n);

  // Derived volumes and views; a returned volume belongs to the caller.
  // Same box and slice pointers (shared), rescale and range.
  TI_VolData* Clone();
  // Every s-th slice, starting at slice (s - 1) / 2, slices and transposed slices shared.
  TI_VolData* CreateZSparseVoldata(int s);
  // Builds the transposed slices of every loaded slice not yet transposed (in parallel)
  // and returns their table: element x × ny + y of slice k is voxel (x, y) of slice k.
  int16_t** GetTransposedSlices();
  // Replaces the low-resolution copy: f × f × f blocks reduced to their maximum or
  // their rounded average.
  void CreateLowRes(bool maximum, int f);
  void CalcLowResAvg2(TI_VolData* source);
  void CalcLowResAvg3(TI_VolData* source);
  void CalcLowResMax2(TI_VolData* source);
  void CalcLowResMax3(TI_VolData* source);
  // Twice the resolution on the same physical box, intermediate voxels interpolated.
  TI_VolData* CreateDoubleRes();

  // Tools: the raw volume file "TI_VolDat2" and synthetic phantoms.
  bool Save(const char* path);
  // Replaces the whole volume by the file's; on failure the volume holds no voxels.
  bool Load(const char* path);
  void GenerateGradualSphere(TI_3Vec centre, float radius, float inner, float outer);
  void GenerateVirtualCylinder(TI_3Vec& a, TI_3Vec& b, float radius, int16_t v);
  void GenerateNoisyVirtualCylinder(TI_3Vec& a, TI_3Vec& b, float radius);

protected:
  // Releases everything the destructor releases except the placeholder.
  void Free();

private:
  // A slice block of nx × ny × 2 + 1024 bytes with slice k starting at its offset.
  static int16_t* NewSlice(int k, int nx, int ny);
  static void FreeSlice(int16_t* slice, int k);
  static unsigned SliceOffset(int k) { return static_cast<unsigned>(((k * 179) >> 5) & 15) * 64u; }
  // Block reduction into this (low-resolution) volume.
  void CalcLowResAvg(TI_VolData* source, int f);
  void CalcLowResMax(TI_VolData* source, int f);
  void ResetToEmpty();

  TI_VolData* lowRes;
  TI_Box box;
  TI_Box transposedBox;
  bool ownsSlices;
  int16_t** slices;
  int16_t** transposedSlices;
  char** transposedBlocks;
  int32_t sliceCount;
  int32_t minPixelValue;
  int32_t maxPixelValue;
  int16_t* placeholder;
  float thickness;
  float rescaleSlope;
  float rescaleIntercept;
};
