// The all-format image: decoding of the load buffer as one named format or by trying every
// format, saving in a raster format, and pictures from module resources.
#include <imagebank/CVARNImage.h>

#include "RasterFileSupport.h"

#include <win32/resources.h>

#include <cstring>
#include <mutex>

using namespace ibraster;

// Picks the right decoder or writer for an image format. o_bDecompressImage decodes m_pLoadBuffer
// as one given format or tries the format codes in turn, and DecodeDicom chooses between reading
// the buffer directly and going through a temporary file. o_bSaveFile and o_bLoadFromRessource map
// a format code to the matching method for raster files and resources. m_bDecoded carries the
// result and ends the search.
bool CVARNImage::WriteBufferAndLoadLoadImage() {
  if (!WriteBufferInTempFile()) return false;
  return o_bLoadDICOM(m_strTempFile.c_str(), true) == 1;
}

int CVARNImage::DecodeDicom(E_FORMAT_IMAGES requested, int count) {
  int ok = 0;
  // The way through the file is taken only when both the new multi-frame mode is on and more than
  // one frame is expected.
  if (CDICOMImage::IsNewMultiFrame() && count > 1) ok = WriteBufferAndLoadLoadImage() ? 1 : 0;
  else ok = o_bLoadDICOM();
  m_bDecoded = ok;
  // This code is set only when the caller asked for it by name; a search passes E_FORMAT_UNKNOWN
  // and keeps what the loader set.
  if (ok && requested == E_FORMAT_DICOM_5) m_eFormat = E_FORMAT_DICOM_5;
  return ok;
}

int CVARNImage::o_bDecompressImage(E_FORMAT_IMAGES format, int count) {
  // The old picture goes first, so a missing buffer or a failed decode does not leave it in place.
  if (m_hDIB) GlobalFree(m_hDIB);
  m_hDIB = nullptr;
  m_bDecoded = 0;
  if (!m_pLoadBuffer) return 0;
  int first = format, last = format;
  if (format == E_FORMAT_UNKNOWN) {
    m_eFormat = E_FORMAT_UNKNOWN;
    m_ulTransparentColor = 0;
    first = 0;
    last = 15;
  }
  bool dicomTried = false, bmpTried = false;
  // Codes are tried in ascending order and the first success stops the loop, so the numeric order
  // of the formats is the order of preference.
  for (int code = first; code <= last && !m_bDecoded; ++code) {
    switch (code) {
      case E_FORMAT_DICOM:
      case E_FORMAT_DICOM_LOSSY:
      case E_FORMAT_DICOM_2:
      case E_FORMAT_DICOM_5:
        // Every DICOM code reads the same bytes the same way: one attempt is enough.
        if (!dicomTried) DecodeDicom(format, count);
        dicomTried = true;
        break;
      case E_FORMAT_JPEG: m_bDecoded = o_bLoadJPEG(); break;
      case E_FORMAT_BMP:
      case E_FORMAT_BMP_OS2:
      case E_FORMAT_RLE_BMP:
        // The three bitmap codes share one loader, so a search runs it once.
        if (!bmpTried) m_bDecoded = o_bLoadBMP();
        bmpTried = true;
        break;
      case E_FORMAT_PCX: m_bDecoded = o_bLoadPCX(); break;
      case E_FORMAT_GIF: m_bDecoded = o_bLoadGIF(); break;
      case E_FORMAT_TGA: m_bDecoded = o_bLoadTGA(); break;
      default: break;
    }
  }
  return m_bDecoded;
}

int CVARNImage::o_bSaveFile(const char* path, E_FORMAT_IMAGES format, int quality) {
  int ok = 0;
  switch (format) {
    case E_FORMAT_JPEG: ok = o_bSaveJPEG(path, quality, nullptr, 0); break;
    case E_FORMAT_BMP: ok = o_bSaveBMPWIN(path); break;
    case E_FORMAT_BMP_OS2: ok = o_bSaveBMPOS2(path); break;
    case E_FORMAT_RLE_BMP: ok = o_bSaveRLE(path); break;
    case E_FORMAT_PCX: ok = o_bSavePCX(path); break;
    case E_FORMAT_GIF: ok = o_bSaveGIF(path); break;
    case E_FORMAT_TGA: ok = o_bSaveTGA(path, E_COMPRESSION_NONE); break;
    // DICOM codes end here too: they are not saved by this method, and m_eFormat stays as it was.
    default: return 0;
  }
  if (ok) m_eFormat = format;
  return ok;
}

int CVARNImage::o_bLoadFromRessource(HINSTANCE module, const char* name, E_FORMAT_IMAGES format, const char* type) {
  // Captures the format by value and runs when LoadResourceThrough calls it; a format without a
  // case counts as a failed decode.
  const auto decode = [this, format] {
    switch (format) {
      case E_FORMAT_JPEG: return o_bLoadJPEG();
      case E_FORMAT_BMP:
      case E_FORMAT_BMP_OS2:
      case E_FORMAT_RLE_BMP: return o_bLoadBMP();
      case E_FORMAT_PCX: return o_bLoadPCX();
      case E_FORMAT_GIF: return o_bLoadGIF();
      case E_FORMAT_TGA: return o_bLoadTGA();
      default: return 0;
    }
  };
  if (!LoadResourceThrough(module, name, format, type, decode)) return 0;
  // The program's own GIF pictures blend into the buttons they are drawn on.
  if (format == E_FORMAT_GIF) SetTopLeftToButtonFace();
  return 1;
}
