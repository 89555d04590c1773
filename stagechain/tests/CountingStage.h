// An instrumented stage for the protocol tests: it adds a constant to every 8-bit
// sample of its input, counts its works and callbacks, logs its name in a shared journal,
// and can toggle the row order, count as user-interface bound, or block in its work.
#pragma once

#include <stagechain/RPL_Pipeline.h>
#include <stagechain/RPL_Source.h>
#include <stagechain/RPL_Stage.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace stagetest {

class CountingStage : public RPL_Stage {
 public:
  CountingStage(RPL_Stage* input, std::string name, std::vector<std::string>* journal, int add = 1)
      : RPL_Stage(input), m_name(std::move(name)), m_journal(journal), m_add(add) {}

  void CalcOutRasterProps(int i, TI_Raster* r) override {
    if (const TI_Raster* in = InputRaster(i)) TakeDescription(*r, *in);
  }
  RPL_Stage* Clone() override {
    auto* s = new CountingStage(nullptr, m_name, m_journal, m_add);
    s->Copy(*this);
    s->m_mfcDependent = m_mfcDependent;
    return s;
  }
  bool InapplicableForRaster(int i) override { return i == m_inapplicable; }
  void Work(int i) override {
    ++works;
    if (m_journal) m_journal->push_back(m_name);
    if (onWork) onWork();
    if (m_toggleY && m_pipeline) m_pipeline->InvertY();
    TI_Raster* in = InputRaster(i);
    TI_Raster* out = GetOutRaster(i);
    if (!in || !out || !in->data || !out->data) return;
    if (in->bitsPerPixel != 8) {
      out->CopyData(*in, false);
      return;
    }
    const int L = in->GetLineBytes();
    for (int y = 0; y < in->height; ++y)
      for (int x = 0; x < in->width; ++x)
        static_cast<unsigned char*>(out->data)[y * out->GetLineBytes() + x] =
            static_cast<unsigned char>(static_cast<unsigned char*>(in->data)[y * L + x] + m_add);
  }

  void SetMFC(bool on) { m_mfcDependent = on; }
  // Writes straight into the output stage's pixels.
  void SetShared(bool on) { m_sharedOutput = on; }
  void SetToggleY(bool on) { m_toggleY = on; }
  void SetInapplicable(int i) { m_inapplicable = i; }
  int ExternalID() const { return external_id; }
  int ExternalParamsID() const { return external_params_id; }

  int works = 0;
  std::function<void()> onWork;

 private:
  std::string m_name;
  std::vector<std::string>* m_journal;
  int m_add;
  bool m_toggleY = false;
  int m_inapplicable = -1;
};

// An 8-bit raster of its own with the samples 10, 11, 12, ...
class SmallImage {
 public:
  SmallImage(int w, int h) {
    r.width = w;
    r.height = h;
    r.bitsPerPixel = 8;
    r.Allocate();
    for (int k = 0; k < w * h; ++k) static_cast<unsigned char*>(r.data)[k] = static_cast<unsigned char>(10 + k);
  }
  ~SmallImage() { r.Free(); }
  unsigned char At(int x, int y) const { return static_cast<unsigned char*>(r.data)[y * r.GetLineBytes() + x]; }
  TI_Raster r;
};

inline unsigned char Pixel(const TI_Raster* r, int x, int y) {
  return static_cast<unsigned char*>(r->data)[static_cast<size_t>(y) * r->GetLineBytes() + x];
}

}  // namespace stagetest
