// Frames of the image object turned into output bitmaps, JPEG files and DIBs.
#include <imagebank/CDICOMImage.h>
#include <imagebank/CGBitmap.h>
#include <imagebank/CGLUT.h>
#include <imagebank/CGZoomBuffer.h>
#include <imagebank/DIBFunctions.h>
#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cstdlib>
#include <string>

#include "DicomToolkit.h"

namespace {

const char* const kSuffix = "(fction CDICOMImage::o_bSaveJPEG)";
const char* const kUnknown = "Erreur ImageBank::CDICOMImage::o_bSaveJPEG : Erreur Inconnue";

[[noreturn]] void Fail(const std::string& text) { throw CImageBankException(text); }

// Releases the toolkit's output data, whatever happens while it is used.
struct OutputData {
  explicit OutputData(DicomImage* image) : m_image(image) {}
  ~OutputData() { m_image->deleteOutputData(); }
  DicomImage* m_image;
};

}  // namespace

bool CDICOMImage::CreateBitmap(CGBitmap& bitmap, const unsigned int& width, const unsigned int& height,
                               const unsigned int& frame, bool square, RECT* source) {
  const int count = o_nGetNumberOfFrame();
  bool frameTaken = false;
  try {
    if (static_cast<int>(frame) >= count) {
      Fail("Le numero de la frame (" + std::to_string(frame) + ") est superieur ou egal au nombre de frames (" +
           std::to_string(count) + ")");
    }
    unsigned char* pixels = o_pucGetFrame(static_cast<int>(frame));
    if (!pixels) {
      Fail("la recuperation des pixels de l'image a echou\xE9" "e -> o_pucGetFrame(" + std::to_string(frame) + ")");
    }
    frameTaken = true;
    DicomImage* image = m_pDicomImage;
    if (!image) Fail("Erreur fonction o_pGetDicomImage");

    const E_VarnInterpretation pi = o_eGetInterpretationPhotometrique();
    const bool inverted = IsMonochrome1();  // the file's interpretation, whatever the toolkit reports
    const bool isSigned = IsSigned();
    const long C = static_cast<long>(image->getWidth());
    const long R = static_cast<long>(image->getHeight());
    const int depth = (pi == VPI_Monochrome1 || pi == VPI_Monochrome2) ? GetInternalBufferDepth() : 24;

    CGZoomBuffer zoom;
    // The bilinear zoom writes every pixel of the buffer: nothing to clear first.
    const bool zooms = CGZoomBuffer::ZoomsSource(static_cast<int>(C), static_cast<int>(R));
    RECT from{0, 0, static_cast<LONG>(C), static_cast<LONG>(R)};
    if (source) {
      from.left = std::max<LONG>(0, source->left);
      from.top = std::max<LONG>(0, source->top);
      from.right = std::min<LONG>(source->right, static_cast<LONG>(C));
      from.bottom = std::min<LONG>(source->bottom, static_cast<LONG>(R));
    }
    // An empty source would divide by zero: it is refused like a failed zoom.
    if (from.right <= from.left || from.bottom <= from.top) Fail("Rectangle source vide");
    const double zoomX = static_cast<double>(width) / static_cast<double>(from.right - from.left);
    const double zoomY = static_cast<double>(height) / static_cast<double>(from.bottom - from.top);
    // The whole frame at 1:1, unflipped: the zoom would copy it as it is, so the picture is
    // filled from the frame's own samples (the buffer only lends them).
    const bool direct = zooms && static_cast<long>(width) == C && static_cast<long>(height) == R && from.left == 0 &&
                        from.top == 0 && from.right == C && from.bottom == R && !NeedToBeFlipVerticaly() &&
                        !NeedToBeFlipHorizontaly();
    zoom.SetClearOnAllocate(!zooms);
    if (!zoom.Set(static_cast<int>(width), static_cast<int>(height), depth, isSigned, false, false,
                  direct ? pixels : nullptr, false)) {
      Fail("CGZoomBuffer->Set(" + std::to_string(width) + "," + std::to_string(height) + "," +
           std::to_string(o_iGetDepth()) + "," + std::to_string(isSigned ? 1 : 0) + ",false,NULL)");
    }
    // Images under 8 pixels either way, which the bilinear zoom leaves alone, are drawn by
    // nearest sample.
    if (zooms && !direct) {
      zoom.Zoom(pixels, static_cast<int>(C), static_cast<int>(R), from, zoomX, zoomY);
    } else if (!zooms && !zoom.ZoomNearest(pixels, static_cast<int>(C), static_cast<int>(R), from, zoomX, zoomY)) {
      Fail("CGZoomBuffer::ZoomNearest(" + std::to_string(C) + "," + std::to_string(R) + ") Erreur");
    }

    LutParam param;
    param.nWidth = static_cast<int32_t>(o_dGetOriginalWindowWidth());
    param.nCenter = static_cast<int32_t>(o_dGetOriginalWindowLevel());
    param.nBits = depth;
    param.bInverted = inverted;
    param.bSigned = isSigned;
    param.dSlope = GetRescaleSlopeEx();
    param.dIntercept = GetRescaleInterceptEx();
    // One table per thread, kept between pictures: a picture in the window of the last one
    // reuses its table as it stands (the table depends on the parameters alone).
    thread_local CGLUT lut;
    lut.Set(param);

    if (NeedToBeFlipVerticaly()) zoom.FlipVertical();
    if (NeedToBeFlipHorizontaly()) zoom.FlipHorizontal();

    int outWidth = static_cast<int>(width), outHeight = static_cast<int>(height);
    POINT at{0, 0};
    if (square && width != height) {
      const int side = static_cast<int>(std::max(width, height));
      outWidth = outHeight = side;
      if (width > height) {
        at.y = (side - static_cast<int>(height)) / 2;
      } else {
        const E_LATERALITY lat = GetLaterality();
        at.x = lat == E_LAT_LEFT ? 0 : lat == E_LAT_RIGHT ? side - static_cast<int>(width)
                                                          : (side - static_cast<int>(width)) / 2;
      }
    }
    const int outDepth = o_bIsMonochrome() ? 8 : 24;
    // A bitmap made here is cleared to the background by its allocation; one that is
    // reused at its size is cleared by the fill.
    const bool reused = bitmap.GetData() && bitmap.GetWidth() == outWidth && bitmap.GetHeight() == outHeight &&
                        bitmap.GetDstDepth() == outDepth;
    // Without a square frame the picture covers the whole bitmap: a new one is not cleared first.
    const bool covers = outWidth == static_cast<int>(width) && outHeight == static_cast<int>(height);
    if (!(covers ? bitmap.SetSizeForFill(outWidth, outHeight, outDepth, false, 0, 0)
                 : bitmap.SetSize(outWidth, outHeight, outDepth, false, 0, 0))) {
      Fail("CGBitmap::SetSize Erreur");
    }
    bitmap.FillBitmapEx(&zoom, at, &lut, nullptr, nullptr, nullptr, reused);
    ReleaseFrame(static_cast<int>(frame));
    return true;
  } catch (const CImageBankException& e) {
    m_strLastError = CString(e.what()) + kSuffix;
  } catch (...) {
    m_strLastError = kUnknown;
  }
  bitmap.Clear();
  if (frameTaken) ReleaseFrame(static_cast<int>(frame));
  return false;
}

int CDICOMImage::o_bSaveJPEG2(const unsigned int& width, const unsigned int& height, const unsigned int& frame,
                              const char* path, const int& quality, bool square, RECT* source) {
  try {
    CGBitmap bitmap;
    if (!CreateBitmap(bitmap, width, height, frame, square, source)) {
      throw CImageBankException(static_cast<const char*>(m_strLastError));
    }
    if (!bitmap.SaveJpeg(path, quality)) throw CImageBankException(bitmap.o_strGetLastError());
    return 1;
  } catch (const CImageBankException& e) {
    m_strLastError = CString(e.what()) + kSuffix;
  } catch (...) {
    m_strLastError = kUnknown;
  }
  return 0;
}

namespace {

// Sets the toolkit window of a 16-bit grey image as asked, or from the original window;
// without one the toolkit chooses, and its choice becomes the original window.
void ChooseWindow(DicomImage* image, double centre, double width, double& originalCentre, double& originalWidth) {
  if (centre != -1.0) {
    image->setWindow(centre, width);
  } else if (width != -1.0) {
    image->setWindow(-1.0, width);
  } else if (originalCentre != -1.0 || originalWidth != -1.0) {
    image->setWindow(originalCentre, originalWidth);
  } else {
    if (!(image->getWindowCount() > 0 && image->setWindow(0)) && !ibdcm::SetHistogramWindow(image, 0.01)) {
      image->setMinMaxWindow(1);
    }
    double c = 0, w = 0;
    if (image->getWindow(c, w)) {
      originalCentre = c;
      originalWidth = w;
    }
  }
}

}  // namespace

// The toolkit's 8-bit rendering of a frame as a new DIB, or null.
static HGLOBAL RenderDIB(CDICOMImage& self, DicomImage* image, double centre, double width, int frame,
                         double& originalCentre, double& originalWidth, HGLOBAL* oldDib) {
  const int columns = static_cast<int>(image->getWidth());
  const int rows = static_cast<int>(image->getHeight());
  if (self.o_bIsMonochrome()) {
    if (self.o_usGetBitsAllocated() == 16) ChooseWindow(image, centre, width, originalCentre, originalWidth);
    if (oldDib && *oldDib) *oldDib = GlobalFree(*oldDib);
    OutputData release(image);
    const auto* out = static_cast<const unsigned char*>(image->getOutputData(8, static_cast<unsigned long>(frame)));
    HGLOBAL dib = out ? o_HRawToHDIB(columns, rows, out, 8, nullptr, 0) : nullptr;
    // The toolkit renders MONOCHROME1 as stored on the display-LUT path: 8-bit images are
    // inverted here (the file's own interpretation decides).
    if (dib && self.o_usGetBitsAllocated() == 8 && self.IsMonochrome1()) {
      auto* header = static_cast<BITMAPINFOHEADER*>(GlobalLock(dib));
      if (header) {
        const size_t palette = (header->biClrUsed ? header->biClrUsed : 256u) * sizeof(RGBQUAD);
        unsigned char* bits = reinterpret_cast<unsigned char*>(header) + header->biSize + palette;
        const int64_t bytes = DIBRowBytes(header->biWidth, 8) * std::abs(header->biHeight);
        for (int64_t i = 0; i < bytes; ++i) bits[i] = static_cast<unsigned char>(255 - bits[i]);
        GlobalUnlock(dib);
      }
    }
    return dib;
  }
  if (oldDib && *oldDib) *oldDib = GlobalFree(*oldDib);
  OutputData release(image);
  // Colour images always give their first frame.
  const auto* out = static_cast<const unsigned char*>(image->getOutputData(8, 0));
  return out ? o_HRawToHDIB(columns, rows, out, 24, nullptr, 0) : nullptr;
}

int CDICOMImage::o_bSetInternalDIB(double centre, double width, int frame) {
  OwnRendered();  // the toolkit's window and output are set on the image rendered
  if (!m_pDicomImage) return 0;
  HGLOBAL dib = RenderDIB(*this, m_pDicomImage, centre, width, frame, m_dOriginalCenter, m_dOriginalWidth, &m_hDIB);
  m_hDIB = dib;
  return dib ? 1 : 0;
}

void* CDICOMImage::o_HGetExternalDIB(double centre, double width, int frame) {
  OwnRendered();  // the toolkit's window and output are set on the image rendered
  if (!m_pDicomImage) return nullptr;
  return RenderDIB(*this, m_pDicomImage, centre, width, frame, m_dOriginalCenter, m_dOriginalWidth, nullptr);
}
