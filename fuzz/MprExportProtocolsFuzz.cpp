// Fuzz target of the MPR workspace's export protocol list in the workspace configuration:
// the input is parsed as the configuration document (the first four bytes, when the input
// is long enough and does not begin with '<', choose the edits), its protocols are read
// from "MPRConfig", written back into the document and read again (the second reading
// gives as many protocols); every protocol of that second reading is then put through what
// the export dialog and its manager do with one (fitted to a slab thickness, its spacing,
// count, total, extremities, balance and thickness changed, cloned, read back in
// thousandths), and the edited list is written and read once more, again as many.
#include <reslicer/MPR_ExportProtocol.h>
#include <reslicer/MPR_ExportXMLSerializer.h>

#include <domkit/CGXML.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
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

void DeleteAll(std::vector<Vol_ExportProtocol*>& list) {
  for (Vol_ExportProtocol* p : list) delete p;
  list.clear();
}

// Writes `list` into "MPRConfig" and reads it back into `again`: false when the list could
// not be written; a reading of another count is a finding.
bool WriteAndReadBack(XML::DOMNode* config, const std::vector<Vol_ExportProtocol*>& list, XML::CGXML& xml,
                      std::vector<Vol_ExportProtocol*>& again) {
  if (!MPR_ExportXMLSerializer().Write(config, list, xml)) return false;
  MPR_ExportXMLSerializer().Read(config, again);
  if (again.size() != list.size()) __builtin_trap();
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  if (!XML::CGXML::initXmlAPI()) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  uint8_t edits[4] = {0, 11, 0, 0};
  if (size > 4 && data[0] != '<') {
    std::memcpy(edits, data, 4);
    data += 4;
    size -= 4;
  }
  XML::CGXML xml;
  xml.Load(static_cast<const void*>(data), static_cast<unsigned int>(size));
  if (!xml.GetDocument() || !xml.GetDocument()->getDocumentElement()) return 0;
  XML::DOMNode* config = XML::CGXML::GetFirstNode(xml.GetDocument()->getDocumentElement(), "MPRConfig");
  if (!config) return 0;
  std::vector<Vol_ExportProtocol*> read;
  std::vector<std::string> errors;
  MPR_ExportXMLSerializer().Read(config, read, &errors);
  std::vector<Vol_ExportProtocol*> again;
  if (WriteAndReadBack(config, read, xml, again)) {
    for (Vol_ExportProtocol* p : again)
      if (auto* mpr = dynamic_cast<MPR_ExportProtocol*>(p)) Exercise(mpr, edits);
    std::vector<Vol_ExportProtocol*> edited;
    WriteAndReadBack(config, again, xml, edited);
    DeleteAll(edited);
  }
  DeleteAll(again);
  DeleteAll(read);
  return 0;
}
