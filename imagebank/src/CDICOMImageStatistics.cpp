// Mean and standard deviation of modality values in a rectangle or an ellipse of a frame,
// and the frame where a grey cine loop should start.
#include <imagebank/CDICOMImage.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <functional>

namespace {

// Stored value at a pixel index of a frame in the given internal representation.
double StoredValue(const unsigned char* pixels, E_VarnRepresentation rep, int64_t index) {
  // The index counts samples, not bytes, so it is scaled by the sample size: index 10 of a 16-bit
  // frame is read at byte 20. memcpy keeps the read valid whatever the buffer's alignment.
  switch (rep) {
    case VPR_Uint8:
      return pixels[index];
    case VPR_Sint8:
      return static_cast<int8_t>(pixels[index]);
    case VPR_Uint16: {
      uint16_t v;
      std::memcpy(&v, pixels + index * 2, 2);
      return v;
    }
    case VPR_Sint16: {
      int16_t v;
      std::memcpy(&v, pixels + index * 2, 2);
      return v;
    }
    case VPR_Uint32: {
      uint32_t v;
      std::memcpy(&v, pixels + index * 4, 4);
      return v;
    }
    case VPR_Sint32: {
      int32_t v;
      std::memcpy(&v, pixels + index * 4, 4);
      return v;
    }
  }
  return 0;
}

// Visits the samples of the ellipse inscribed in region; false when it is empty or a
// sample falls outside the frame.
bool VisitEllipse(const RECT& r, int width, int height, const std::function<void(int64_t)>& visit) {
  // Integer halves: left 10 and right 15 give centre 12 and radius 3, so columns 9 to 15 are
  // visited.
  const long cx = (r.left + r.right) / 2;
  const long cy = (r.top + r.bottom) / 2;
  const long rx = static_cast<long>(std::floor(std::labs(r.right - r.left) * 0.5 + 0.5));
  const long ry = static_cast<long>(std::floor(std::labs(r.bottom - r.top) * 0.5 + 0.5));
  // A zero horizontal radius would divide by zero below. A zero vertical radius is accepted and
  // gives one sample per column.
  if (rx == 0) return false;
  const int64_t size = static_cast<int64_t>(width) * height;
  const float rx2 = static_cast<float>(rx) * static_cast<float>(rx);
  for (long i = -rx; i <= rx; ++i) {
    const long x = cx + i;
    const float q = static_cast<float>(i) * static_cast<float>(i) / rx2;
    const float h = static_cast<float>(ry) * std::sqrt(1.0f - q);
    // Half height of the ellipse in this column, walked in steps of one row: h 2.5 around row 10
    // visits rows 8 to 13. At the outermost columns q is 1 and h is 0, which leaves a single
    // sample.
    for (float dy = -h; dy <= h; dy += 1.0f) {
      const long row = static_cast<long>(std::floor(dy + static_cast<float>(cy) + 0.5f));
      // A refusal can come after earlier samples were already visited, so a caller must discard
      // its sums when false is returned.
      const int64_t pos = static_cast<int64_t>(row) * width + x;
      // A column outside the frame wraps into a neighbouring row; it is refused too.
      if (pos < 0 || pos >= size || x < 0 || x >= width) return false;
      visit(pos);
    }
  }
  return true;
}

}  // namespace

// Averages the stored values and rescales the result once, which is enough because rescaling is
// linear: slope 2, intercept -1000 and a stored mean of 500 give 0. Returns -1 when there is no
// frame or no sample to average.
float CDICOMImage::o_fCalculMoyenne(RECT region, bool ellipse, int frame) {
  // Once the frame is obtained, every path must reach ReleaseFrame below; an early return in
  // between would skip it.
  const unsigned char* pixels = o_pucGetFrame(frame);
  if (!pixels) return -1.0f;
  double slope = 1.0, intercept = 0.0;
  if (o_nHasRescaling()) {
    slope = o_dGetRescaleSlope();
    if (slope == 0.0) slope = 1.0;
    intercept = o_dGetRescaleIntercept();
  }
  const int W = m_usWidth, H = m_usHeight;
  const E_VarnRepresentation rep = o_eGetInternalRepresentation();
  double sum = 0.0;
  uint64_t n = 0;
  bool ok = true;
  if (ellipse) {
    ok = VisitEllipse(region, W, H, [&](int64_t pos) {
      sum += StoredValue(pixels, rep, pos);
      ++n;
    });
  } else {
    RECT r = region;
    if (r.left < 0) r.left = 0;
    if (r.right > W) r.right = W;
    if (r.top < 0) r.top = 0;
    if (r.bottom > H) r.bottom = H;
    // Tested on the region as given, before clipping. A region that only touches an edge, such as
    // left equal to W, passes here but is empty once clipped, so n stays 0 and the result is -1.
    ok = region.left <= W && region.right >= 0 && region.top <= H && region.bottom >= 0;
    if (ok && r.right > r.left && r.bottom > r.top) {
      for (long y = r.top; y < r.bottom; ++y) {
        for (long x = r.left; x < r.right; ++x) sum += StoredValue(pixels, rep, static_cast<int64_t>(y) * W + x);
      }
      n = static_cast<uint64_t>(r.bottom - r.top) * static_cast<uint64_t>(r.right - r.left);
    }
  }
  ReleaseFrame(frame);
  if (!ok || n == 0) return -1.0f;
  return static_cast<float>(intercept + slope * (sum / static_cast<double>(n)));
}

// Root mean square distance of the region's values from the mean passed in, which is not
// recomputed: it should be the mean of the same region and frame.
float CDICOMImage::o_fCalculEcartType(RECT region, float mean, bool ellipse, int frame) {
  const unsigned char* pixels = o_pucGetFrame(frame);
  if (!pixels) return -1.0f;
  double slope = 1.0, intercept = 0.0;
  if (o_nHasRescaling()) {
    slope = o_dGetRescaleSlope();
    if (slope == 0.0) slope = 1.0;
    intercept = o_dGetRescaleIntercept();
  }
  const int W = m_usWidth, H = m_usHeight;
  const int64_t size = static_cast<int64_t>(W) * H;
  const E_VarnRepresentation rep = o_eGetInternalRepresentation();
  double sum = 0.0;
  uint64_t n = 0;
  const auto add = [&](int64_t pos) {
    // Each value is rescaled and cut to a whole number towards zero before it is compared, so 1.5
    // counts as 1. This step is not linear, so rescaling cannot wait until after the sum as it
    // does for the mean.
    const double value = std::trunc(intercept + slope * StoredValue(pixels, rep, pos));
    const double d = value - mean;
    sum += d * d;
    ++n;
  };
  bool ok = true;
  if (ellipse) {
    ok = VisitEllipse(region, W, H, add);
  } else {
    // Unlike in the mean, the rectangle is not clipped: one pixel outside the frame ends both
    // loops and makes the result -1.
    for (long y = region.top; ok && y < region.bottom; ++y) {
      for (long x = region.left; x < region.right; ++x) {
        const int64_t pos = static_cast<int64_t>(y) * W + x;
        // Columns beyond the row would wrap into the next row: they are outside too.
        if (pos < 0 || pos >= size || x < 0 || x >= W) {
          ok = false;
          break;
        }
        add(pos);
      }
    }
  }
  ReleaseFrame(frame);
  if (!ok || n == 0) return -1.0f;
  // Divides by n, not n - 1: values 2 and 4 around mean 3 give 1.
  return static_cast<float>(std::sqrt(sum / static_cast<double>(n)));
}

// Skips the opening frames of a loop while they are too dark or still brightening, judged by the
// mean of a small probe. Colour images and single frames start at 0.
int CDICOMImage::CalculateFirstCineFrame(double minimumMean, double maximumRise) {
  const int N = o_nGetNumberOfFrame();
  if (!m_pDicomImage) return 0;
  const E_VarnInterpretation pi = o_eGetInterpretationPhotometrique();
  if ((pi != VPI_Monochrome1 && pi != VPI_Monochrome2) || N < 2) return 0;
  RECT probe;
  // The probe starts at the centre and spans a tenth of each dimension: a width of 512 gives
  // columns 256 to 306.
  probe.left = static_cast<LONG>(m_usWidth * 0.5);
  probe.top = static_cast<LONG>(m_usHeight * 0.5);
  probe.right = static_cast<LONG>(m_usWidth * 0.6);
  probe.bottom = static_cast<LONG>(m_usHeight * 0.6);
  double previous = o_fCalculMoyenne(probe, false, 0);
  int o = 1;
  for (;; ++o) {
    const double current = o_fCalculMoyenne(probe, false, o);
    // The rise is relative to the current mean: from 80 to 100 it is 0.2. The search stops before
    // the middle of the loop at the latest; with 20 frames o ends at 9 at most.
    const bool more = o < (N - 1) / 2 && (current < minimumMean || (current - previous) / current > maximumRise);
    if (!more) break;
    previous = current;
  }
  // The frame before the one that ended the search, so 0 when frame 1 already qualifies.
  return o - 1;
}
