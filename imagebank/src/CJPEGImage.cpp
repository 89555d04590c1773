// JPEG files: 8-bit baseline and progressive JPEG decoded into a grey or B, G, R DIB, and
// DIBs compressed through the toolkit adapter's bitmap encoder.
#include <imagebank/CJPEGImage.h>

#include "DicomToolkit.h"

#include "RasterFileSupport.h"

#include <csetjmp>
#include <cstdio>
#include <vector>

#include <jpeglib.h>

using namespace ibraster;

namespace {

struct JpegErrorJump {
  jpeg_error_mgr mgr;
  std::jmp_buf jump;
};

void OnError(j_common_ptr cinfo) { std::longjmp(reinterpret_cast<JpegErrorJump*>(cinfo->err)->jump, 1); }
void OnMessage(j_common_ptr) {}  // warnings of damaged data are not printed

// Decodes a JPEG stream into interleaved samples, top row first; false on a decoding error
// or a kind of JPEG other than 8-bit grey or colour.
bool DecodeJpeg(const unsigned char* data, size_t size, std::vector<unsigned char>& pixels, int& width, int& height,
                int& components) {
  jpeg_decompress_struct cinfo;
  JpegErrorJump err;
  cinfo.err = jpeg_std_error(&err.mgr);
  err.mgr.error_exit = OnError;
  err.mgr.output_message = OnMessage;
  if (setjmp(err.jump)) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_create_decompress(&cinfo);
  // Progressive images keep every coefficient in memory: the same bound as for the DIB.
  cinfo.mem->max_memory_to_use = kMaxDibBytes;
  jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
  if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  if (cinfo.num_components == 1) {
    cinfo.out_color_space = JCS_GRAYSCALE;
  } else if (cinfo.num_components == 3) {
    cinfo.out_color_space = JCS_RGB;
  } else {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  const int64_t bytes = int64_t{cinfo.image_width} * cinfo.image_height * cinfo.num_components;
  if (cinfo.image_width == 0 || cinfo.image_height == 0 || bytes > kMaxDibBytes) {
    jpeg_destroy_decompress(&cinfo);
    return false;
  }
  jpeg_start_decompress(&cinfo);
  width = static_cast<int>(cinfo.output_width);
  height = static_cast<int>(cinfo.output_height);
  components = cinfo.output_components;
  const size_t stride = static_cast<size_t>(width) * static_cast<size_t>(components);
  pixels.assign(stride * static_cast<size_t>(height), 0);
  while (cinfo.output_scanline < cinfo.output_height) {
    JSAMPROW row = pixels.data() + stride * cinfo.output_scanline;
    jpeg_read_scanlines(&cinfo, &row, 1);
  }
  jpeg_finish_decompress(&cinfo);
  jpeg_destroy_decompress(&cinfo);
  return true;
}

}  // namespace

int CJPEGImage::o_bLoadJPEG() {
  if (!m_pLoadBuffer || m_ulLoadBufferSize == 0) return 0;
  std::vector<unsigned char> pixels;
  int width = 0, height = 0, components = 0;
  try {
    if (!DecodeJpeg(m_pLoadBuffer, m_ulLoadBufferSize, pixels, width, height, components)) return 0;
  } catch (...) {
    return 0;
  }
  HGLOBAL dib = o_HRawToHDIB(width, height, pixels.data(), 8 * components, nullptr, 0);
  if (!dib) return 0;
  if (!InitKeepingLoadBuffer(m_pLoadBuffer, [&] { return o_bInit(dib, o_nGetDefaultType(8 * components)); })) {
    GlobalFree(dib);
    return 0;
  }
  m_eFormat = E_FORMAT_JPEG;
  return 1;
}

int CJPEGImage::o_bLoadJPEG(const char* path) {
  if (!path || !*path || !CImage::o_bLoadFile(path)) return 0;
  if (!o_bLoadJPEG()) return 0;
  o_vDeleteLoadBuffer();
  return 1;
}

int CJPEGImage::o_bSaveJPEG(const char* path, int quality, void* hDIB, int invert) {
  HGLOBAL dib = hDIB ? static_cast<HGLOBAL>(hDIB) : m_hDIB;
  if (!dib) return 0;
  DibLock l(dib);
  if (!l.Usable()) return 0;
  const BITMAPINFOHEADER* h = l.Header();
  if (h->biWidth > 0xFFFF || h->biHeight > 0xFFFF) return 0;
  unsigned char* bits = l.Bits();
  if (invert && h->biBitCount == 8) {
    const int64_t n = l.RowBytes() * h->biHeight;
    for (int64_t i = 0; i < n; ++i) bits[i] = static_cast<unsigned char>(~bits[i]);
  }
  FILE* file = CreateOutput(path);
  if (!file) return 0;
  const OFCondition st = ibdcm::encodeBitmapToFile(file, static_cast<uint16_t>(h->biWidth),
                                                   static_cast<uint16_t>(h->biHeight),
                                                   static_cast<uint8_t>(h->biBitCount), bits, quality);
  const bool closed = std::fclose(file) == 0;
  return st.good() && closed ? 1 : 0;
}
