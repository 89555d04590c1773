// Display filters of the image object, computed into its filter buffer.
#include <imagebank/CDICOMImage.h>

#include <dcmtk/dcmimgle/dcmimage.h>

#include <algorithm>
#include <cmath>

// Computes a filtered copy of an image's pixels for display and hands back either that copy or the
// caller's own pixels. ApplyDisplayFilter picks the routine for the selected type; the routine
// sizes m_filterBuffer through PrepareFilter, runs the filter and returns through FilterResult,
// which raises the ready flag. The four filters share that one buffer, and m_nComputedFilter
// records whose result it holds, so a repeated request can skip the work. The convolution kernels
// set up here must be filled before GetConvolutionBuffer reads them. Each kernel's weights sum to
// zero, for example 12 - 4*2 - 4*1 in the second.
void CDICOMImage::o_vInitConvolutionFilters() {
  static const float k0[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
  static const float k1[9] = {-1, -2, -1, -2, 12, -2, -1, -2, -1};
  static const float k2[25] = {0,  0,  -1,  0,   0,  0,  -8, -21, -8, 0, -1, -21, 120,
                               -21, -1, 0, -8, -21, -8, 0,  0,  0,   -1, 0, 0};
  m_kernels[0].size = 3;
  std::copy(k0, k0 + 9, m_kernels[0].weights);
  m_kernels[1].size = 3;
  std::copy(k1, k1 + 9, m_kernels[1].weights);
  m_kernels[2].size = 5;
  std::copy(k2, k2 + 25, m_kernels[2].weights);
}

void CDICOMImage::o_vSetFilterType(E_TYPE_FILTER type) {
  // The comparison has to come before the assignment below. Selecting the current type again
  // leaves the ready flag as it was.
  if (type != m_eFilterType) m_bFilterReady = 0;
  m_eFilterType = type;
}

void CDICOMImage::o_vSetConvolutionProperties(E_TYPE_FILTER_CONV kind, float factor, float threshold) {
  m_eConvolutionKind = kind;
  m_fConvolutionFactor = factor;
  m_fConvolutionThreshold = threshold;
}

void CDICOMImage::o_vSetUnsharpenProperties(float amount, float radius, float threshold) {
  m_fUnsharpAmount = amount;
  m_fUnsharpRadius = radius;
  m_fUnsharpThreshold = threshold;
}

void CDICOMImage::o_vSetMammoFilterProperties(float coefficient, int radius, float blend) {
  m_fMammoCoefficient = coefficient;
  m_nMammoRadius = radius;
  m_fMammoBlend = blend;
}

bool CDICOMImage::PrepareFilter(unsigned char* pixels, CBufferImage& source) {
  if (!m_pDicomImage || !pixels) return false;
  const int columns = static_cast<int>(m_pDicomImage->getWidth());
  const int rows = static_cast<int>(m_pDicomImage->getHeight());
  const int depth = o_iGetDepth();
  const bool isSigned = IsSigned();
  // Source and result get the same size, depth and signedness. On false the callers fall back to
  // the unfiltered pixels.
  if (!source.Set(columns, rows, depth, isSigned, false, false, pixels, false)) return false;
  return m_filterBuffer.Set(columns, rows, depth, isSigned, false, false, nullptr, false);
}

unsigned char* CDICOMImage::FilterResult() {
  m_bFilterReady = 1;
  // Planar colour hands out the address of the plane pointers, as frames do.
  return m_filterBuffer.IsColor() && m_filterBuffer.IsPlanar() ? m_filterBuffer.GetColorData()
                                                               : m_filterBuffer.GetData();
}

unsigned char* CDICOMImage::GetUnsharpenBuffer(unsigned char* pixels) {
  // The tag 1 carries no frame number, so a kept result could not be told apart between frames;
  // multi-frame images pass through unfiltered.
  if (o_nGetNumberOfFrame() > 1) return pixels;
  // This test must precede PrepareFilter, which sets up m_filterBuffer again for a new result.
  if (m_nComputedFilter == 1) return FilterResult();
  CBufferImage source;
  if (!PrepareFilter(pixels, source)) return pixels;
  m_filterBuffer.ApplyUnsharpMask(&source, m_fUnsharpRadius, m_fUnsharpAmount, m_fUnsharpThreshold, nullptr, 7);
  m_nComputedFilter = 1;
  return FilterResult();
}

unsigned char* CDICOMImage::GetConvolutionBuffer(unsigned char* pixels) {
  if (o_nGetNumberOfFrame() > 1) return pixels;
  if (m_nComputedFilter == 2) return FilterResult();
  // A kind outside 0 to 2 falls back to kernel 0, which keeps the index inside the kernels filled
  // at initialisation.
  const int kind = m_eConvolutionKind >= 0 && m_eConvolutionKind <= 2 ? m_eConvolutionKind : 0;
  const ConvolutionKernel& k = m_kernels[kind];
  CBufferImage source;
  if (!PrepareFilter(pixels, source)) return pixels;
  // Scaling goes into a separate working array, so the stored weights stay intact and factors do
  // not accumulate over calls. With factor 0.5, kernel 1 gets a centre of 6 and corners of -0.5.
  for (int i = 0; i < k.size * k.size; ++i) m_fWorkingKernel[i] = k.weights[i] * m_fConvolutionFactor;
  m_filterBuffer.ApplyConvolutionMask(&source, m_fWorkingKernel, k.size, k.size,
                                      static_cast<int>(m_fConvolutionThreshold));
  m_nComputedFilter = 2;
  return FilterResult();
}

unsigned char* CDICOMImage::GetMammoFilterBuffer(unsigned char* pixels) {
  // The contrast filter works on grey samples only: colour frames stay as they are.
  if (o_nGetNumberOfFrame() > 1 || o_iGetDepth() == 24) return pixels;
  if (m_nComputedFilter == 3) return FilterResult();
  CBufferImage source;
  if (!PrepareFilter(pixels, source)) return pixels;
  m_filterBuffer.ApplyMamoFilter(&source, m_fMammoCoefficient, m_nMammoRadius, m_fMammoBlend);
  m_nComputedFilter = 3;
  return FilterResult();
}

unsigned char* CDICOMImage::GetUnsharpenBufferNew(unsigned char* pixels, int frame) {
  // The fixed 5-tap mask works on grey samples only: colour frames stay as they are.
  if (o_iGetDepth() == 24) return pixels;
  // This filter also accepts multi-frame images, so the frame number is part of the test for
  // reuse. Strengths within 0.0001 count as equal: 0.5 and 0.50005 share a result.
  const bool stale = m_nComputedFilter != 4 || std::fabs(m_fFilteredStrength - m_fUnsharpNewStrength) > 0.0001f ||
                     frame != m_nFilteredFrame || !m_filterBuffer.IsAllocate();
  if (stale) {
    CBufferImage source;
    if (!PrepareFilter(pixels, source)) return pixels;
    m_fFilteredStrength = m_fUnsharpNewStrength;
    m_nFilteredFrame = frame;
    m_filterBuffer.ApplyUnsharpMaskNew(pixels, m_fUnsharpNewStrength);
    m_nComputedFilter = 4;
  }
  return FilterResult();
}

unsigned char* CDICOMImage::ApplyDisplayFilter(unsigned char* pixels, int frame) {
  // Null must stop here, because a routine with a kept result would return it without looking at
  // pixels.
  if (!pixels) return pixels;
  switch (m_eFilterType) {
    case E_FILTER_UNSHARP:
      return GetUnsharpenBuffer(pixels);
    case E_FILTER_CONVOLUTION:
      return GetConvolutionBuffer(pixels);
    case E_FILTER_MAMMO:
      return GetMammoFilterBuffer(pixels);
    case E_FILTER_UNSHARP_NEW:
      return GetUnsharpenBufferNew(pixels, frame);
    default:
      return pixels;
  }
}

bool CDICOMImage::WaitFilterCalculating() const {
  // The range test relies on the enumerators of the filters lying between these two; a type added
  // outside them would never be reported as waiting.
  const bool selected = m_eFilterType >= E_FILTER_UNSHARP && m_eFilterType <= E_FILTER_UNSHARP_NEW;
  return selected && m_bFilterReady == 0;
}
