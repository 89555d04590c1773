// Fuzz target of the MPR export protocols: the input is read as a workspace configuration
// whose "MPRConfig" holds a stored protocol list (the first four bytes, when the input is
// long enough, choose the edits); every protocol read is then put through what the export
// dialog and its manager do with one: fitted to a slab thickness, its spacing, count, total,
// extremities, balance and thickness changed, cloned, read back in thousandths.
#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_ExportXMLSerializer.h>

#include <domkit/CGXML.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

namespace {

// What the dialog shows of a value: thousandths on a slider, kept within its range.
volatile long g_sink = 0;
void Show(float v) { g_sink = g_sink + (std::isfinite(v) && std::fabs(v) < 1e6f ? std::lround(v * 1000.0f) : 0); }

void Exercise(MPR_ExportProtocol* p, const uint8_t* edits) {
  const float values[] = {0.0f, 1.0f, 2.5f, 30.0f, -4.0f, 1e30f, 0.001f, 500.0f};
  const float t = values[edits[0] & 7];
  // The dialog manager's fitting of the first protocol to the view's slab.
  if (auto* parallel = dynamic_cast<MPR_ExportParallelProtocol*>(p); parallel && parallel->IsContiguous()) {
    parallel->SetMesureBetweenExtremValue(static_cast<float>(parallel->GetNbSlices() - 1) * t);
    parallel->SetMesureBetweenSlice(t);
  } else {
    p->SetMesureBetweenSlice(t / 2.0f);
    p->SetSliceThickness(t);
  }
  p->SetNbSlices(edits[1]);
  p->SetMesureBetweenExtremValue(values[(edits[1] >> 3) & 7]);
  p->SetMesureExtremValue(values[edits[2] & 7], edits[2] >> 7);
  p->SetBalance(values[(edits[2] >> 3) & 7] / 30.0f);
  p->ShiftBalance(static_cast<int>(edits[3] & 7) - 3);
  if (edits[3] & 8) p->InverseOrder();
  if (edits[3] & 16) p->SetContantNbImage(!p->IsConstantNbImage());
  p->SetSliceThickness(values[(edits[3] >> 5) & 7]);
  std::unique_ptr<Vol_ExportProtocolDesc> clone(p->Clone());
  float a = 0.0f, b = 0.0f;
  p->GetExtremRelativePosition(a, b);
  Show(a);
  Show(b);
  Show(p->GetMesureBetweenSlice());
  Show(p->GetMesureBetweenExtremValue());
  Show(p->GetSliceThickness());
  Show(p->GetBalance());
  g_sink = g_sink + static_cast<long>(p->GetNbSlices());
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!XML::CGXML::initXmlAPI()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t edits[4] = {0, 11, 0, 0};
  // An input that begins with '<' is the document alone; any other gives its first four
  // bytes to the edits.
  if (size > 4 && data[0] != '<') {
    std::memcpy(edits, data, 4);
    data += 4;
    size -= 4;
  }
  XML::CGXML document;
  document.Load(static_cast<const void*>(data), static_cast<unsigned int>(size));
  XML::DOMDocument* d = document.GetDocument();
  if (!d || !d->getDocumentElement()) return 0;
  XML::DOMNode* config = XML::CGXML::GetFirstNode(d->getDocumentElement(), "MPRConfig");
  std::vector<Vol_ExportProtocol*> list;
  std::vector<std::string> errors;
  MPR_ExportXMLSerializer().Read(config, list, &errors);
  for (Vol_ExportProtocol* p : list) {
    if (auto* mpr = dynamic_cast<MPR_ExportProtocol*>(p)) Exercise(mpr, edits);
    delete p;
  }
  return 0;
}
