// Sharpening and contrast filters computed into a pixel buffer, optionally on a worker.
#include <imagebank/GFilterBuffer.h>

#include <mfc/CRect.h>
#include <rastercore/TI_Filters.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

// Plane pointers of a buffer: three for planar colour, else its single buffer.
int Planes(const CBufferImage& b, unsigned char* out[3]) {
  if (b.IsColor() && b.IsPlanar()) {
    out[0] = b.GetRedData();
    out[1] = b.GetGreenData();
    out[2] = b.GetBlueData();
    return 3;
  }
  // Just the first entry is written here, so callers must stay within the returned count and not
  // read the other two.
  out[0] = b.GetData();
  return 1;
}

template <class T>
T* Row(unsigned char* plane, const CBufferImage& b, int y) {
  // The offset goes by bytes per line, so line padding is respected, and it is computed in 64 bits
  // so that a large image cannot overflow an int. T must match the stored sample width.
  return reinterpret_cast<T*>(plane + static_cast<int64_t>(y) * b.GetBytesPerLine());
}

long Clamp(long v, long lo, long hi) { return v < lo ? lo : v > hi ? hi : v; }

}  // namespace

GFilterBuffer::GFilterBuffer() = default;

GFilterBuffer::~GFilterBuffer() {
  // The flag is raised before the join so that a running filter leaves at its next check. The
  // worker uses this object's members, so it must have ended before they are destroyed.
  m_bStop = true;
  JoinWorker();
}

bool GFilterBuffer::SetRadius(float radius) {
  // Clearing first means that a refused radius leaves an empty kernel with sum 0. On success the
  // kernel has an odd length and is symmetric about its centre.
  m_kernel.clear();
  m_nKernelSum = 0;
  int n = static_cast<int>(5.0f * radius + 1.0f);
  if (n > m_nMaxKernelLength) return false;
  n |= 1;
  const int half = n / 2;
  const float s = 2.0f * radius * radius;
  // The scale is chosen so that the outermost weight comes out near 1 and the Gaussian survives
  // truncation to integers. Radius 1 gives n = 6, made 7, half = 3 and e = exp(4.5), about 90; the
  // weights from the centre outwards are 90, 54, 12 and about 1.
  const float e = std::exp(static_cast<float>(half * half) / s);
  m_kernel.assign(static_cast<size_t>(n), 0);
  m_kernel[static_cast<size_t>(half)] = static_cast<int32_t>(e);
  for (int i = 1; i <= half; ++i) {
    const auto w = static_cast<int32_t>(e * std::exp(-static_cast<float>(i * i) / s));
    m_kernel[static_cast<size_t>(half - i)] = m_kernel[static_cast<size_t>(half + i)] = w;
  }
  for (int32_t w : m_kernel) m_nKernelSum += w;
  return true;
}

// The copy belongs to the caller, who must delete it; a null rectangle gives null.
CRect* GFilterBuffer::CloneRect(CRect* rect) { return rect ? new CRect(*rect) : nullptr; }

template <class T>
void GFilterBuffer::BlurPass(const CBufferImage& src, CBufferImage& dst, const CRect* rect, unsigned planes,
                             bool horizontal) {
  CRect region(0, 0, src.GetWidth(), src.GetHeight());
  if (rect) {
    region.left = std::max(region.left, rect->left);
    region.top = std::max(region.top, rect->top);
    region.right = std::min(region.right, rect->right);
    region.bottom = std::min(region.bottom, rect->bottom);
    if (region.IsRectEmpty()) return;
  }
  const int W = region.Width(), H = region.Height();
  // This object's own buffer is kept when its size already fits. Another destination goes through
  // Set on each pass, taking the source's depth and signedness.
  if (&dst != this || dst.GetWidth() != W || dst.GetHeight() != H) {
    dst.Set(W, H, src.GetDepth(), src.IsSigned(), false, false, nullptr, false);
  }
  unsigned char* sp[3];
  unsigned char* dp[3];
  const int count = Planes(src, sp);
  Planes(dst, dp);
  const int half = static_cast<int>(m_kernel.size() / 2);
  const int32_t* k = m_kernel.data();
  const int lines = horizontal ? H : W, L = horizontal ? W : H;
  const int hw = std::min(half, L / 2);
  // Each row or column is copied out before it is filtered. Columns thus become contiguous, and
  // the neighbours read are still unfiltered samples even if source and destination share memory.
  std::vector<T> line(static_cast<size_t>(L));
  for (int plane = 0; plane < count; ++plane) {
    // Bit 0 of the mask selects the first plane, bit 1 the second and bit 2 the third. An
    // unselected plane is not written here; UnsharpCombine later fills it from the source.
    if (!(planes & (1u << plane)) || !sp[plane] || !dp[plane]) continue;
    for (int j = 0; j < lines; ++j) {
      for (int p = 0; p < L; ++p) {
        line[static_cast<size_t>(p)] = horizontal ? Row<T>(sp[plane], src, j)[p] : Row<T>(sp[plane], src, p)[j];
      }
      for (int p = 0; p < L; ++p) {
        T out;
        if (m_kernel.size() == 1) {
          out = line[static_cast<size_t>(p)];
        } else {
          const int from = std::max(0, p - hw), to = std::min(L - 1, p + hw);
          // 64 bits are needed: radius 0.2 gives a centre weight of about 268,000, and one such
          // weight times a 16-bit sample of 65535 is already beyond 32 bits.
          int64_t sum = 0, weights = 0;
          for (int q = from; q <= to; ++q) {
            const int32_t w = k[half + (q - p)];
            sum += static_cast<int64_t>(w) * line[static_cast<size_t>(q)];
            weights += w;
          }
          // Inside the line the divisor is the kernel sum; at its ends the weights present.
          const int64_t divisor = (p >= hw && p < L - hw) ? m_nKernelSum : weights;
          out = static_cast<T>(divisor != 0 ? sum / divisor : sum);
        }
        if (horizontal) {
          Row<T>(dp[plane], dst, j)[p] = out;
        } else {
          Row<T>(dp[plane], dst, p)[j] = out;
        }
      }
      // A stop is noticed once per line, so a stopped pass leaves the destination partly filtered.
      if (m_bStop) return;
    }
  }
}

template <class T>
void GFilterBuffer::UnsharpCombine(const CBufferImage& src, int amount, float threshold, unsigned planes, long lo,
                                   long hi) {
  // On entry this buffer holds the blurred image, and it is overwritten in place with the result.
  // Each blurred sample must therefore be read before its position is written.
  unsigned char* sp[3];
  unsigned char* dp[3];
  const int count = std::min(Planes(src, sp), Planes(*this, dp));
  const int W = std::min(m_nWidth, src.GetWidth()), H = std::min(m_nHeight, src.GetHeight());
  for (int plane = 0; plane < count; ++plane) {
    if (!sp[plane] || !dp[plane]) continue;
    const bool on = planes & (1u << plane);
    for (int y = 0; y < H; ++y) {
      const T* s = Row<T>(sp[plane], src, y);
      T* d = Row<T>(dp[plane], *this, y);
      for (int x = 0; x < W; ++x) {
        const long v = s[x];
        if (!on) {
          d[x] = s[x];
          continue;
        }
        const long w = d[x];
        // The amount is in ten-thousandths, and the result is v plus that share of v - w. With v =
        // 100, w = 80 and amount 5000 it is (1500000 - 400000) / 10000 = 110. Amount 0 gives v
        // whatever the buffer held.
        const long a = Clamp((v * (amount + 10000L) - w * amount) / 10000L, lo, hi);
        // The difference must exceed the threshold; one that equals it keeps the source sample.
        // This leaves faint differences, such as noise, unsharpened.
        d[x] = static_cast<T>(std::fabs(static_cast<float>(v - w)) > threshold ? a : v);
      }
      if (m_bStop) return;
    }
  }
}

void GFilterBuffer::ApplyUnsharpMask(CBufferImage* source, float radius, float amount, float threshold, CRect* rect,
                                     unsigned planes) {
  if (!source) return;
  // Depth and signedness are taken from this buffer and not from the source, so both must store
  // samples of the same width. Other depths return with the buffer unchanged.
  const int depth = m_nDepth;
  const bool wide = depth == 10 || depth == 12 || depth == 14 || depth == 16;
  if (depth != 8 && depth != 24 && !wide) return;
  // A radius too large for the kernel blurs nothing: the output is the source itself.
  const bool blurred = SetRadius(radius);
  // The first argument only carries the sample type, which decltype picks up; its value is not
  // used.
  const auto run = [&](auto sample, long lo, long hi) {
    using T = decltype(sample);
    if (blurred) {
      m_intermediate.ResetBuffer();
      BlurPass<T>(*source, m_intermediate, rect, planes, true);
      if (m_bStop) return;
      // The vertical pass gets no rectangle because the intermediate buffer already has the size
      // of the clipped region.
      BlurPass<T>(m_intermediate, *this, nullptr, planes, false);
      if (m_bStop) return;
    }
    UnsharpCombine<T>(*source, blurred ? static_cast<int>(amount * 10000.0) : 0, threshold, planes, lo, hi);
  };
  if (!wide) {
    run(static_cast<unsigned char>(0), 0, 255);
  } else if (m_bSigned) {
    // Computed values are held to -32767 at the low end, while samples passed through unchanged
    // are not clamped and may still be -32768.
    run(static_cast<int16_t>(0), -32767, 32767);
  } else {
    run(static_cast<uint16_t>(0), 0, 65535);
  }
}

void GFilterBuffer::ApplyUnsharpMaskNew(unsigned char* source, float factor) {
  // The source is a bare pointer read with this buffer's width, height and depth, so it must hold
  // an image of that layout. Depths other than those tested below, 24 included, change nothing.
  if (!source || !m_pData) return;
  if (m_nDepth == 8) {
    TI_Unsharp3Filter(source, m_pData, m_nWidth, m_nHeight, factor);
  } else if (m_nDepth == 10 || m_nDepth == 12 || m_nDepth == 14 || m_nDepth == 16) {
    TI_Unsharp3Filter(reinterpret_cast<short*>(source), reinterpret_cast<short*>(m_pData), m_nWidth, m_nHeight,
                      factor, m_bSigned);
  }
}

template <class T>
void GFilterBuffer::Convolve(const CBufferImage& src, const float* mask, int columns, int rows, int threshold,
                             long lo, long hi) {
  const int W = m_nWidth, H = m_nHeight;
  const int32_t pixels = W * H;
  // The accumulator holds one float per pixel and is reused between calls while the pixel count
  // stays the same. It is cleared again for each plane, since responses are summed into it.
  if (m_nWorkLength != pixels) {
    m_work.assign(static_cast<size_t>(pixels), 0.0f);
    m_nWorkLength = pixels;
  }
  unsigned char* sp[3];
  unsigned char* dp[3];
  const int count = std::min(Planes(src, sp), Planes(*this, dp));
  const int cx = (columns - 1) / 2, cy = (rows - 1) / 2;
  const int SW = std::min(W, src.GetWidth()), SH = std::min(H, src.GetHeight());
  for (int plane = 0; plane < count; ++plane) {
    if (!sp[plane] || !dp[plane]) continue;
    std::fill(m_work.begin(), m_work.end(), 0.0f);
    for (int j = 0; j < rows; ++j) {
      for (int c = 0; c < columns; ++c) {
        const float m = mask[j * columns + c];
        if (m == 0.0f) continue;
        // Each source sample is scattered to the pixels it influences. For a 3-wide mask cx = 1,
        // so column 0 gives dx = 1 and adds s[x] to pixel x + 1: the mask's left entry weighs the
        // left neighbour, and the mask is not mirrored.
        const int dx = cx - c, dy = cy - j;
        // The bounds keep both the source and the target position inside the image. Neighbours
        // beyond the border add nothing, as if they were zero.
        for (int y = std::max(0, -dy); y < SH && y + dy < H; ++y) {
          const T* s = Row<T>(sp[plane], src, y);
          float* acc = m_work.data() + static_cast<int64_t>(y + dy) * W + dx;
          for (int x = std::max(0, -dx); x < SW && x + dx < W; ++x) acc[x] += m * static_cast<float>(s[x]);
        }
      }
      if (m_bStop) return;
    }
    for (int y = 0; y < SH; ++y) {
      const T* s = Row<T>(sp[plane], src, y);
      T* d = Row<T>(dp[plane], *this, y);
      const float* acc = m_work.data() + static_cast<int64_t>(y) * W;
      for (int x = 0; x < SW; ++x) {
        const float a = acc[x];
        // The mask response is added to the source sample and does not replace it. With threshold
        // 10, a sample of 100 and a response of 12.7 give 112, while a response of -5 leaves 100.
        d[x] = std::fabs(a) > static_cast<float>(threshold)
                   ? static_cast<T>(Clamp(static_cast<long>(static_cast<float>(s[x]) + a), lo, hi))
                   : s[x];
      }
      if (m_bStop) return;
    }
  }
}

void GFilterBuffer::ApplyConvolutionMask(CBufferImage* source, float* mask, int columns, int rows, int threshold) {
  if (!source || !mask || columns < 1 || rows < 1) return;
  const int depth = m_nDepth;
  if (depth == 8 || depth == 24) {
    Convolve<unsigned char>(*source, mask, columns, rows, threshold, 0, 255);
  } else if (depth == 10 || depth == 12 || depth == 14 || depth == 16) {
    if (m_bSigned) {
      Convolve<int16_t>(*source, mask, columns, rows, threshold, -32767, 32767);
    } else {
      Convolve<uint16_t>(*source, mask, columns, rows, threshold, 0, 65535);
    }
  }
}

void GFilterBuffer::ApplyMamoFilter(CBufferImage* source, float coefficient, int radius, float blend) {
  // Colour depth 24 is not handled and leaves the buffer as it was. Contrast indexes samples
  // without line padding, so both buffers must be contiguous and this one must hold at least as
  // many samples as the source.
  if (!source || !source->GetData() || !m_pData) return;
  const int depth = m_nDepth;
  if (depth != 8 && depth != 10 && depth != 12 && depth != 14 && depth != 16) return;
  // Lines follow the stored rows: count = rows, length = columns.
  Contrast(coefficient, radius, blend, source->GetData(), source->GetHeight(), source->GetWidth(), depth, false,
           m_pData);
}

void GFilterBuffer::Contrast(float coefficient, int radius, float blend, const unsigned char* source, int count,
                             int length, int depth, bool isSigned, unsigned char* destination) {
  if (count < 1 || length < 1) return;
  const size_t n = static_cast<size_t>(count) * static_cast<size_t>(length);
  std::vector<float> mean, lower, upper;
  try {
    mean.resize(n + 1);
    lower.resize(n + 1);
    upper.resize(n + 1);
  } catch (const std::bad_alloc&) {
    // When the three work arrays cannot be allocated, the destination stays unchanged and the
    // caller gets no sign of it.
    return;
  }
  for (size_t i = 0; i < n; ++i) {
    uint16_t v16 = 0;
    if (depth > 8) std::memcpy(&v16, source + i * 2, 2);
    mean[i] = depth <= 8 ? static_cast<float>(source[i]) : static_cast<float>(v16);
  }
  // Both envelopes start as the samples themselves. Propagation then only lowers the one and
  // raises the other, so each sample stays between them.
  lower = mean;
  upper = mean;
  Propagation(coefficient, mean.data(), lower.data(), upper.data(), count, length);
  if (m_bStop) return;
  TransferFunction(radius, blend, source, mean.data(), lower.data(), upper.data(), count, length, depth, isSigned,
                   destination);
}

void GFilterBuffer::Propagation(float a, float* mean, float* lower, float* upper, int count, int length) {
  // The mean is a recursive average. The lower envelope drops at once to a smaller sample but
  // climbs slowly, and the upper one does the reverse. With a = 0.9, a step from 100 to 200 gives
  // mean 110, lower 110 and upper 200.
  const auto step = [a](float* m, float* lo, float* up, size_t k, size_t prev) {
    m[k] = a * m[prev] + (1 - a) * m[k];
    if (lo[k] > lo[prev]) lo[k] = (1 - a) * lo[k] + a * lo[prev];
    if (up[k] < up[prev]) up[k] = (1 - a) * up[k] + a * up[prev];
  };
  for (int j = 0; j < count; ++j) {
    const size_t base = static_cast<size_t>(j) * length;
    for (int k = 1; k < length; ++k) step(mean, lower, upper, base + k, base + k - 1);
    if (m_bStop) return;
  }
  // The downward pass works on the results of the row pass, so each pixel gathers influence from
  // the left and from above. The first row has no predecessor and is skipped.
  for (int j = 1; j < count; ++j) {
    const size_t base = static_cast<size_t>(j) * length;
    for (int k = 0; k < length; ++k) step(mean, lower, upper, base + k, base + k - length);
    if (m_bStop) return;
  }
}

void GFilterBuffer::TransferFunction(double R, double lambda, const unsigned char* source, const float* mean,
                                     const float* lower, const float* upper, int count, int length, int depth,
                                     [[maybe_unused]] bool isSigned, unsigned char* destination) {
  const double f = std::ldexp(1.0, depth) - 1.0, h = std::ldexp(1.0, depth - 1);
  for (int j = 0; j < count; ++j) {
    for (int k = 0; k < length; ++k) {
      const size_t i = static_cast<size_t>(j) * length + k;
      uint16_t v16 = 0;
      if (depth > 8) std::memcpy(&v16, source + i * 2, 2);
      const double x = depth <= 8 ? source[i] : v16;
      const double G = mean[i], Lo = lower[i], Up = upper[i];
      double y;
      // A flat neighbourhood has no contrast to remap, and the divisions by C below would be by
      // zero.
      if (Lo == Up) {
        y = x;
      } else {
        const double C = Up - Lo, s = std::fabs(C);
        // Two circular arcs map the local contrast s, meeting at R and passing through 0 and f, so
        // contrast below R shrinks and contrast above it grows. With R = 10 and s = 6, D = 10 - 8
        // = 2, and lambda 0.5 then gives H = 6 + 0.5 * (2 - 6) = 4.
        const double D = s <= R ? R - std::sqrt(R * R - s * s) : R + std::sqrt((f - R) * (f - R) - (f - s) * (f - s));
        const double H = s + lambda * (D - s);
        const double E = H * (x - Lo) / C, I = H * (G - Lo) / C;
        const double J = (I - E) / h, K = J / (2 * H);
        if (K != 0) {
          const double H2 = J * E / H - J - 1, N = E + K * E * E - J * E;
          y = Lo - (H2 + std::sqrt(H2 * H2 - 4 * K * N)) / (2 * K);
        } else {
          y = Lo + I;
        }
      }
      // A negative square-root argument gives NaN, which lands on 0 here.
      const double out = y > f ? f : !(y > 0) ? 0.0 : std::trunc(y);
      if (depth <= 8) {
        destination[i] = static_cast<unsigned char>(out);
      } else {
        const auto v = static_cast<uint16_t>(out);
        std::memcpy(destination + i * 2, &v, 2);
      }
    }
    if (m_bStop) return;
  }
}

void GFilterBuffer::JoinWorker() {
  // A std::thread that is still joinable may be neither destroyed nor assigned over, as either
  // ends the program. Without a worker this does nothing.
  if (m_worker.joinable()) m_worker.join();
}

void GFilterBuffer::StartWorker(int kind) {
  m_nWorkerKind = kind;
  // The flags are reset before the thread starts; a stop request left over from ending the
  // previous run would otherwise end the new one at its first check.
  Thread_InitThread();
  m_worker = std::thread([this] { Thread_Proc(this); });
}

void GFilterBuffer::Thread_InitThread() {
  m_bReady = false;
  m_bStop = false;
}

void GFilterBuffer::Thread_SetReady() {
  // This is also reached after a stopped run, so ready means that the worker has finished writing,
  // not that the whole image was filtered.
  m_bReady = true;
  m_bStop = false;
}

void GFilterBuffer::Thread_ApplyFilter() {
  switch (m_nWorkerKind) {
    case 0:
      // A worker run covers the whole image and all three planes; the rectangle and plane mask
      // given to Thread_ApplyUnsharpMask are not recorded.
      ApplyUnsharpMask(m_pWorkerSource, m_fUnsharpRadius, m_fUnsharpAmount, m_fUnsharpThreshold, nullptr, 7);
      break;
    case 1:
      ApplyConvolutionMask(m_pWorkerSource, m_pMask, m_nMaskColumns, m_nMaskRows, m_nMaskThreshold);
      break;
    case 2:
      ApplyMamoFilter(m_pWorkerSource, m_fMamoCoefficient, m_nMamoRadius, m_fMamoBlend);
      break;
    default:
      break;
  }
}

unsigned GFilterBuffer::Thread_Proc(void* self) {
  auto* buffer = static_cast<GFilterBuffer*>(self);
  buffer->Thread_ApplyFilter();
  buffer->Thread_SetReady();
  return 0;
}

// A run still going is stopped and joined before the new parameters are recorded.
void GFilterBuffer::Thread_ApplyUnsharpMask(CBufferImage* source, float radius, float amount, float threshold,
                                            [[maybe_unused]] CRect* rect, [[maybe_unused]] unsigned planes) {
  m_bStop = true;
  JoinWorker();
  // Only the pointer is kept, so the source image must stay alive and unchanged until the run has
  // ended.
  m_pWorkerSource = source;
  m_fUnsharpRadius = radius;
  m_fUnsharpAmount = amount;
  m_fUnsharpThreshold = threshold;
  StartWorker(0);
}

void GFilterBuffer::Thread_ApplyConvolutionMask(CBufferImage* source, float* mask, int columns, int rows,
                                                int threshold) {
  m_bStop = true;
  JoinWorker();
  m_pWorkerSource = source;
  // The mask is not copied either: its columns * rows floats must remain valid for the whole run.
  m_pMask = mask;
  m_nMaskColumns = columns;
  m_nMaskRows = rows;
  m_nMaskThreshold = threshold;
  StartWorker(1);
}

void GFilterBuffer::Thread_ApplyMamoFilter(CBufferImage* source, float coefficient, int radius, float blend) {
  // The stop comes first, since a join alone would wait for the old filter to run to its end. The
  // parameters are plain members that the worker reads, so they may change only after the join.
  m_bStop = true;
  JoinWorker();
  m_pWorkerSource = source;
  m_fMamoCoefficient = coefficient;
  m_nMamoRadius = radius;
  m_fMamoBlend = blend;
  StartWorker(2);
}
