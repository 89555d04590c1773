// Filter buffer: Gaussian kernels, unsharp and convolution masks, the mammography filter,
// and the worker (stop, restart and destruction while it runs; run under ThreadSanitizer).
#include <imagebank/GFilterBuffer.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace {

// Exercises GFilterBuffer directly, first its synchronous filters and then its worker thread.
// Small hand-made frames pin down kernels, clamping, thresholds and the cases where the output
// must equal the source; this subclass only makes SetRadius callable for the kernel checks. The
// worker tests use a large frame: one requires byte-identical results from the direct and threaded
// calls, the other stops, restarts and destroys a running worker. Source buffers borrow their
// samples, so these must outlive any run that reads them.
class Probe : public GFilterBuffer {
 public:
  using GFilterBuffer::SetRadius;
};

// A grey source buffer over the given samples (borrowed).
template <class T>
void Wrap(CBufferImage& b, std::vector<T>& px, int w, int h, int depth, bool isSigned = false) {
  // A failed ASSERT leaves only this helper, not the calling test. The sample type must fit the
  // depth: one byte up to 8 bits, two above.
  ASSERT_TRUE(b.Set(w, h, depth, isSigned, false, false, reinterpret_cast<unsigned char*>(px.data()), false));
}

TEST(FilterBuffer, GaussianKernels) {
  Probe p;
  ASSERT_TRUE(p.SetRadius(1.0f));
  ASSERT_EQ(p.GetKernel().size(), 7u);
  // Compares only the inner five of the seven entries; the outermost pair is left open.
  EXPECT_EQ(std::vector<int32_t>(p.GetKernel().begin() + 1, p.GetKernel().end() - 1),
            (std::vector<int32_t>{12, 54, 90, 54, 12}));
  ASSERT_TRUE(p.SetRadius(0.5f));
  EXPECT_EQ(p.GetKernel(), (std::vector<int32_t>{1, 7, 1}));
  EXPECT_EQ(p.GetKernelSum(), 9);
  EXPECT_TRUE(p.SetRadius(10.0f));
  EXPECT_EQ(p.GetKernel().size(), 51u);
  // 10 is still accepted, but 10.25 is refused, and the refusal also clears the 51-entry kernel
  // set before. A later valid radius works again.
  EXPECT_FALSE(p.SetRadius(10.25f));
  EXPECT_TRUE(p.GetKernel().empty());
  ASSERT_TRUE(p.SetRadius(0.1f));
  EXPECT_EQ(p.GetKernel().size(), 1u);
}

TEST(FilterBuffer, UnsharpMask) {
  const int W = 9, H = 7;
  std::vector<uint8_t> px(W * H, 200);
  px[3 * W + 4] = 250;  // a bright spot on flat ground
  CBufferImage src;
  Wrap(src, px, W, H, 8);
  struct Case {
    float radius, amount, threshold;
    bool changed;  // only the spot differs from its blur by more than 10
  };
  // In order: a one-entry kernel blurs nothing; amount 0 adds nothing; the spot is only 50 above
  // its surroundings and cannot exceed 200; it does exceed 10; radius 11 is refused.
  const Case cases[] = {{0.1f, 1.0f, 0.0f, false}, {1.0f, 0.0f, 0.0f, false}, {1.0f, 1.0f, 200.0f, false},
                        {1.0f, 1.0f, 10.0f, true},  {11.0f, 1.0f, 0.0f, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.radius << " " << c.amount << " " << c.threshold);
    GFilterBuffer f;
    ASSERT_TRUE(f.Set(W, H, 8, false, false, false, nullptr, false));
    f.ApplyUnsharpMask(&src, c.radius, c.amount, c.threshold, nullptr, 1);
    // The unchanged cases also prove that the source was copied to the output, not just that
    // filtering was skipped.
    EXPECT_EQ(std::memcmp(f.GetData(), px.data(), px.size()) != 0, c.changed);
    if (c.changed) {
      EXPECT_EQ(f.GetData()[3 * W + 4], 255) << "sharpened and clamped";
    }
  }
  // Signed 16 bits clamp at 32767.
  std::vector<int16_t> s16(W * H, 0);
  // Only 2767 below the limit, so the sharpened value would wrap to a negative number without the
  // clamp.
  s16[3 * W + 4] = 30000;
  CBufferImage src16;
  Wrap(src16, s16, W, H, 16, true);
  GFilterBuffer f16;
  ASSERT_TRUE(f16.Set(W, H, 16, true, false, false, nullptr, false));
  f16.ApplyUnsharpMask(&src16, 1.0f, 2.0f, 0.0f, nullptr, 1);
  int16_t v;
  // The byte offset is (3 * 9 + 4) * 2 = 62, as the buffer is addressed in bytes and each sample
  // takes two.
  std::memcpy(&v, f16.GetData() + (3 * W + 4) * 2, 2);
  EXPECT_EQ(v, 32767);
}

TEST(FilterBuffer, ConvolutionMask) {
  const int W = 5, H = 4;
  std::vector<uint8_t> px = {0, 5, 10, 100, 200, 1, 2, 3, 4, 5, 60, 70, 80, 90, 100, 0, 0, 0, 0, 255};
  CBufferImage src;
  Wrap(src, px, W, H, 8);
  float identity[9] = {0, 0, 0, 0, 1, 0, 0, 0, 0};
  GFilterBuffer f;
  ASSERT_TRUE(f.Set(W, H, 8, false, false, false, nullptr, false));
  f.ApplyConvolutionMask(&src, identity, 3, 3, 4);
  for (int i = 0; i < W * H; ++i) {
    // The response is added to the sample, so the identity kernel doubles it. The threshold is
    // exclusive: 4 stays 4, 5 becomes 10, and 200 gives 400, clamped to 255.
    const int expected = px[i] > 4 ? std::min(255, 2 * px[i]) : px[i];
    EXPECT_EQ(f.GetData()[i], expected) << i;
  }
  // A one-pixel shift right: each pixel receives its left neighbour's value added.
  float shift[9] = {0, 0, 0, 1, 0, 0, 0, 0, 0};
  // Starts from the source again, not from the doubled output: pixel 2 becomes 10 + 5 = 15. Pixel
  // 0 has no left neighbour and keeps its value.
  f.ApplyConvolutionMask(&src, shift, 3, 3, 0);
  EXPECT_EQ(f.GetData()[0], px[0]);
  EXPECT_EQ(f.GetData()[2], px[2] + px[1]);
  EXPECT_EQ(f.GetData()[W + 4], px[W + 4] + px[W + 3]);
}

TEST(FilterBuffer, MammographyFilter) {
  const int W = 16, H = 16;
  std::vector<uint16_t> flat(W * H, 1234);
  CBufferImage src;
  Wrap(src, flat, W, H, 12);
  GFilterBuffer f;
  ASSERT_TRUE(f.Set(W, H, 12, false, false, false, nullptr, false));
  f.ApplyMamoFilter(&src, 0.95f, 25, 0.3f);
  EXPECT_EQ(std::memcmp(f.GetData(), flat.data(), flat.size() * 2), 0) << "flat input is kept";

  std::vector<uint16_t> ramp(W * H);
  // Steps of 97 that wrap at 4096: sample 42 is 4074 and sample 43 is 75, which gives the filter
  // sharp edges to work on.
  for (int i = 0; i < W * H; ++i) ramp[i] = static_cast<uint16_t>((i * 97) % 4096);
  CBufferImage src2;
  Wrap(src2, ramp, W, H, 12);
  f.ApplyMamoFilter(&src2, 0.9f, 500, 0.5f);
  const auto* out = reinterpret_cast<const uint16_t*>(f.GetData());
  bool differs = false;
  for (int i = 0; i < W * H; ++i) {
    // Samples sit in 16-bit words, so exceeding the 12-bit maximum would be possible without a
    // clamp.
    EXPECT_LE(out[i], 4095);
    differs |= out[i] != ramp[i];
  }
  EXPECT_TRUE(differs);
}

// A large frame so that a run lasts long enough to be stopped or replaced.
struct Big {
  static constexpr int W = 1024, H = 1024;
  // Declared before src, which borrows it, so the samples are destroyed after the buffer that
  // points at them.
  std::vector<uint16_t> px = std::vector<uint16_t>(W * H);
  CBufferImage src;
  Big() {
    for (int i = 0; i < W * H; ++i) px[i] = static_cast<uint16_t>((i * 31) % 4096);
    src.Set(W, H, 12, false, false, false, reinterpret_cast<unsigned char*>(px.data()), false);
  }
};

// Gives up silently after 60 seconds, so callers that depend on completion have to check
// Thread_IsReady themselves.
void WaitReady(const GFilterBuffer& f) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  while (!f.Thread_IsReady() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST(FilterWorker, RunsMatchTheDirectFilter) {
  Big big;
  GFilterBuffer direct, worker;
  ASSERT_TRUE(direct.Set(Big::W, Big::H, 12, false, false, false, nullptr, false));
  ASSERT_TRUE(worker.Set(Big::W, Big::H, 12, false, false, false, nullptr, false));
  EXPECT_EQ(worker.Thread_IsReady(), 0);
  direct.ApplyUnsharpMask(&big.src, 2.0f, 1.0f, 0.0f, nullptr, 7);
  worker.Thread_ApplyUnsharpMask(&big.src, 2.0f, 1.0f, 0.0f, nullptr, 7);
  WaitReady(worker);
  ASSERT_EQ(worker.Thread_IsReady(), 1);
  EXPECT_EQ(std::memcmp(direct.GetData(), worker.GetData(), Big::W * Big::H * 2), 0);

  float mask[9] = {0, -1, 0, -1, 4, -1, 0, -1, 0};
  direct.ApplyConvolutionMask(&big.src, mask, 3, 3, 0);
  worker.Thread_ApplyConvolutionMask(&big.src, mask, 3, 3, 0);
  // Relies on the new run having cleared the ready state of the previous one; otherwise the
  // comparison could read an unfinished result.
  WaitReady(worker);
  EXPECT_EQ(std::memcmp(direct.GetData(), worker.GetData(), Big::W * Big::H * 2), 0);

  direct.ApplyMamoFilter(&big.src, 0.95f, 25, 0.3f);
  worker.Thread_ApplyMamoFilter(&big.src, 0.95f, 25, 0.3f);
  WaitReady(worker);
  EXPECT_EQ(std::memcmp(direct.GetData(), worker.GetData(), Big::W * Big::H * 2), 0);
}

TEST(FilterWorker, StopRestartAndDestructionWhileRunning) {
  // Lives outside the inner block, so the source still exists while f's destructor joins a worker
  // that reads it.
  Big big;
  {
    GFilterBuffer f;
    ASSERT_TRUE(f.Set(Big::W, Big::H, 12, false, false, false, nullptr, false));
    // The largest accepted radius, with its 51-entry kernel, makes the run long enough to be
    // interrupted.
    f.Thread_ApplyUnsharpMask(&big.src, 10.0f, 1.0f, 0.0f, nullptr, 7);
    f.Thread_Stop();
    WaitReady(f);
    EXPECT_EQ(f.Thread_IsReady(), 1) << "a stopped run reports ready";
    // Restart while a run is going: the first is stopped and joined first.
    f.Thread_ApplyMamoFilter(&big.src, 0.95f, 25, 0.3f);
    f.Thread_ApplyUnsharpMask(&big.src, 10.0f, 1.0f, 0.0f, nullptr, 7);
    // Even a null mask must leave the worker ready, not stuck.
    f.Thread_ApplyConvolutionMask(&big.src, nullptr, 3, 3, 0);
    WaitReady(f);
    EXPECT_EQ(f.Thread_IsReady(), 1);
    f.Thread_ApplyUnsharpMask(&big.src, 10.0f, 1.0f, 0.0f, nullptr, 7);
  }  // destroyed while running: the worker is joined before the buffers go
  // Getting here without a crash or a hang in the join is the result being tested.
  SUCCEED();
}

}  // namespace
