// Pixel buffer holding an image resampled to its display size, then turned or mirrored.
// The zoom works at the buffer's own depth: 8- and 16-bit grey stay samples, 24-bit
// colour is zoomed plane by plane.
#pragma once

#include <imagebank/CBufferImage.h>
#include <win32/types.h>

class CGDicomLut;

class CGZoomBuffer : public CBufferImage {
 public:
  CGZoomBuffer() : m_dZoomX(1.0), m_dZoomY(1.0) {}
  CGZoomBuffer(const CGZoomBuffer& other) = default;
  CGZoomBuffer& operator=(const CGZoomBuffer& other) = default;
  ~CGZoomBuffer() override = default;

  // Resamples the source rectangle `from` (right and bottom exclusive) bilinearly into the
  // whole buffer; sourceWidth is also the source's row length in pixels. A LUT of the
  // buffer's size class maps every interpolated value when given.
  void Zoom(unsigned char* source, int sourceWidth, int sourceHeight, RECT from, double zoomX, double zoomY,
            CGDicomLut* lut);
  void Zoom(unsigned char* source, int sourceWidth, int sourceHeight, RECT from, double zoomX, double zoomY) {
    Zoom(source, sourceWidth, sourceHeight, from, zoomX, zoomY, nullptr);
  }
  // Nearest-neighbour resampling of `from` into the whole buffer, for sources of any size
  // (the bilinear zoom leaves sources under 8 pixels alone). False when nothing was drawn.
  bool ZoomNearest(unsigned char* source, int sourceWidth, int sourceHeight, RECT from, double zoomX, double zoomY);
  // True when Zoom resamples a source of this size (8 pixels or more either way).
  static bool ZoomsSource(int sourceWidth, int sourceHeight) { return sourceWidth >= 8 && sourceHeight >= 8; }
  // A 1:1 copy of `from`; sources under 8 pixels are copied too. False when nothing was drawn.
  bool Fill(int sourceWidth, int sourceHeight, unsigned char* source, RECT from);
  void RotateRight();
  void RotateLeft();
  void FlipHorizontal();
  void FlipVertical();

  double m_dZoomX;
  double m_dZoomY;

 protected:
  void ZoomUC(unsigned char* source, int sourceWidth, int sourceHeight, RECT from);
  void RotateRightPacked(unsigned char* pixels);
  void RotateLeftPacked(unsigned char* pixels);
  void FlipHorizontalPacked(unsigned char* pixels);
  void FlipVerticalPacked(unsigned char* pixels);

 private:
  enum class Turn { Right, Left, FlipRows, FlipColumns };
  void Transform(Turn turn);
};
