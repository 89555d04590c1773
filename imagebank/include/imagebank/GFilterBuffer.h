// Pixel buffer holding a filtered copy of another buffer: unsharp mask over a separable
// Gaussian blur, a fixed 5-tap unsharp mask, a free convolution mask added above a
// threshold, and a mammography contrast filter. Each filter may also run on a worker
// thread that the caller polls (Thread_IsReady) or stops (Thread_Stop); the worker is
// joined before a new run starts and before the buffer is destroyed.
#pragma once

#include <imagebank/CBufferImage.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

class CRect;

// Display filter of an image: 1 unsharp mask, 2 convolution, 3 mammography contrast,
// 4 fixed 5-tap unsharp mask; any other value: none.
enum E_TYPE_FILTER : int32_t {
  E_FILTER_NONE = 0,
  E_FILTER_UNSHARP = 1,
  E_FILTER_CONVOLUTION = 2,
  E_FILTER_MAMMO = 3,
  E_FILTER_UNSHARP_NEW = 4
};
// Edge-enhancing convolution kernels: two 3 x 3 and one 5 x 5.
enum E_TYPE_FILTER_CONV : int32_t { E_FILTER_CONV_0 = 0, E_FILTER_CONV_1 = 1, E_FILTER_CONV_2 = 2 };

class GFilterBuffer : public CBufferImage {
 public:
  GFilterBuffer();
  GFilterBuffer(const GFilterBuffer&) = delete;
  GFilterBuffer& operator=(const GFilterBuffer&) = delete;
  ~GFilterBuffer() override;

  // planes: bit i filters colour plane i (bit 0 alone for grey); other planes are copied.
  void ApplyUnsharpMask(CBufferImage* source, float radius, float amount, float threshold, CRect* rect,
                        unsigned planes);
  void ApplyUnsharpMaskNew(unsigned char* source, float factor);
  // mask: rows x columns weights, row by row; the response is added where |response| > threshold.
  void ApplyConvolutionMask(CBufferImage* source, float* mask, int columns, int rows, int threshold);
  void ApplyMamoFilter(CBufferImage* source, float coefficient, int radius, float blend);

  void Contrast(float coefficient, int radius, float blend, const unsigned char* source, int count, int length,
                int depth, bool isSigned, unsigned char* destination);
  void Propagation(float coefficient, float* mean, float* lower, float* upper, int count, int length);
  void TransferFunction(double radius, double blend, const unsigned char* source, const float* mean,
                        const float* lower, const float* upper, int count, int length, int depth, bool isSigned,
                        unsigned char* destination);
  static CRect* CloneRect(CRect* rect);

  void Thread_ApplyUnsharpMask(CBufferImage* source, float radius, float amount, float threshold, CRect* rect,
                               unsigned planes);
  void Thread_ApplyConvolutionMask(CBufferImage* source, float* mask, int columns, int rows, int threshold);
  void Thread_ApplyMamoFilter(CBufferImage* source, float coefficient, int radius, float blend);
  int Thread_IsReady() const { return m_bReady.load() ? 1 : 0; }
  void Thread_Stop() { m_bStop = true; }

  // Kernel built by SetRadius (for inspection).
  const std::vector<int32_t>& GetKernel() const { return m_kernel; }
  int32_t GetKernelSum() const { return m_nKernelSum; }

 protected:
  bool SetRadius(float radius);
  static unsigned Thread_Proc(void* self);
  void Thread_InitThread();
  void Thread_SetReady();
  void Thread_ApplyFilter();

 private:
  void StartWorker(int kind);
  void JoinWorker();
  template <class T>
  void BlurPass(const CBufferImage& src, CBufferImage& dst, const CRect* rect, unsigned planes, bool horizontal);
  template <class T>
  void UnsharpCombine(const CBufferImage& src, int amount, float threshold, unsigned planes, long lo, long hi);
  template <class T>
  void Convolve(const CBufferImage& src, const float* mask, int columns, int rows, int threshold, long lo, long hi);

  int32_t m_nMaxKernelLength = 51;
  std::vector<float> m_work;
  int32_t m_nWorkLength = -1;
  int32_t m_nWorkerKind = 0;
  std::atomic<bool> m_bReady{false};
  std::atomic<bool> m_bStop{false};
  CBufferImage* m_pWorkerSource = nullptr;
  float m_fMamoCoefficient = 0;
  int32_t m_nMamoRadius = 0;
  float m_fMamoBlend = 0;
  float* m_pMask = nullptr;
  int32_t m_nMaskColumns = 0, m_nMaskRows = 0, m_nMaskThreshold = 0;
  float m_fUnsharpRadius = 0, m_fUnsharpAmount = 0, m_fUnsharpThreshold = 0;
  std::thread m_worker;
  std::vector<int32_t> m_kernel;
  int32_t m_nKernelSum = 0;
  CBufferImage m_intermediate;
};
