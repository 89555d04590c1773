// 2D pixel buffer of 1, 8, 16, 24 or 32 bits per pixel with public fields, owning its
// pixels or viewing those of another raster; copying always makes a view. Line bytes of
// 0 mean computed lines without padding (1-bit lines in whole 32-bit words); a 24-bit
// raster is planar (three 8-bit planes, data pointing to three plane pointers) unless
// interleaved is set; 32-bit pixels end with the alpha byte.
#pragma once

#include <cstdint>

class TI_BitVol;
class TI_Mat;
class TI_Rect;

class TI_Raster {
public:
  int32_t width;
  int32_t height;
  int32_t bitsPerPixel;
  bool isSigned;
  void* data;
  int32_t lineBytes;
  bool interleaved;
  bool ownsData;
  uint32_t bgValue;
  void* rawBlock;

  // While set, RoundWidth, Reallocate and ConvertFrom keep lineBytes as it is.
  static bool s0CLIENT;

  TI_Raster();
  // A non-owning view with the same geometry and pixels.
  TI_Raster(const TI_Raster& src);
  // A 1-bit view on the first slice of a bit volume.
  explicit TI_Raster(TI_BitVol* vol);
  ~TI_Raster();
  // Makes this raster a view; storage it owned before is not released here.
  TI_Raster& operator=(const TI_Raster& src);
  bool operator==(const TI_Raster& b) const;
  bool operator!=(const TI_Raster& b) const;

  void Allocate();
  void Free();
  void Reallocate(int w, int h);
  void RoundWidth();
  int GetLineBytes() const;
  int GetSize() const;
  int GetLastLineByteOffset() const;
  int GetLastLineOffset() const;
  int GetPadding() const;
  TI_Raster GetPlane(int i) const;

  bool CopyData(TI_Raster& src, bool flip);
  void ConvertFrom(TI_Raster& src);
  void ConvertRGBDirectY2BGRInvertedY(TI_Raster& src);
  void Crop(const TI_Rect& r);
  void FlipY();
  void Turn180Degrees();
  void SetBgValue(int value, void* mask);
  void FillRectangle(unsigned value, TI_Rect* r);
  void FillOutsideOfRectangle(TI_Rect* r, unsigned value);
  void DrawPoint(int x, int y, unsigned value);
  void DrawLine(int x0, int y0, int x1, int y1, unsigned value);
  void WriteOver(TI_Raster* src, int x, int y);
  void BinaryWriteOver(TI_Raster* mask, int colour);
  void AttenuateChannel(float factor, int channel);
  void ToGreyscale();
  void ColorTranform(TI_Mat* m);
  void ColorTranformInHSVSpace(TI_Mat* m);
  bool GetBVValues(TI_BitVol* mask, int dx, int dy, int* min, int* max);

protected:
  // 32-bit source to 24-bit interleaved: bytes 1, 2, 3 of each pixel become 0, 1, 2.
  void ConvertRGBA2RGB(TI_Raster& src);

private:
  // What Allocate made, so that Free releases exactly that whatever the fields became,
  // and how many bytes of it lie from data onward.
  enum AllocKind : uint8_t { kNone, kBlock, kAligned, kPlanes };
  void AllocateStorage();
  bool StorageHolds(long long bytes) const;
  AllocKind m_allocKind;
  long long m_capacity;
};

// Packs three 8-bit planes into 3-byte pixels; with flip the lines go bottom-up and the
// first and third bytes of each pixel are exchanged.
void TI_RGBInterlace(int width, int height, char* out, char* plane0, char* plane1, char* plane2,
                     int planeStep, int padding, bool flip);
