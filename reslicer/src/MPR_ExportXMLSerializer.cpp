/*
 * Stores export protocols as XML entries under the MPR configuration node and builds them again
 * from there. Write replaces the former list with one entry per protocol, and Read picks the class
 * from "Mode", then lets ReadEntry fill it through an EntryReader. The reader turns each missing
 * or malformed value into a message naming the entry, so a bad entry does not stop those after it.
 * Element names and value formats have to agree between the two directions.
 */
#include <reslicer/MPR_ExportXMLSerializer.h>

#include <reslicer/MPR_Params.h>

#include <win32/cnumbers.h>

#include <cmath>
#include <cstdlib>
#include <memory>

// ---- the stored list ------------------------------------------------------------------

namespace {

const char* const kList = "ProtocoleExportList";
const char* const kEntry = "ProtocoleExport";

// Three decimals are kept, so 0.70711 is stored as 0.707 and a direction read back can differ
// slightly from the one written.
std::string Fixed3(float v) { return KxFormatC("%5.3f", static_cast<double>(v)); }

const char* AlgorithmWord(int mode) {
  switch (mode) {
    case MPR_Algorithm_Average: return "AVG";
    case MPR_Algorithm_MIP: return "MIP";
    case MPR_Algorithm_MinIP: return "MinIP";
    default: return "";
  }
}

// Reads one entry; every failure is described through `fail`, which answers false.
class EntryReader {
 public:
  EntryReader(const XML::DOMNode* entry, int index, std::vector<std::string>* errors)
      : m_entry(entry), m_index(index), m_errors(errors) {}

  // Always answers false, so a caller can report and give up in one statement. The name appears
  // once SetName has run, as in: export protocol 2 "Name": no "Balance". Without an error list the
  // message is dropped.
  bool Fail(const std::string& why) {
    if (m_errors)
      m_errors->push_back("export protocol " + std::to_string(m_index) + (m_name.empty() ? "" : " \"" + m_name + "\"") +
                          ": " + why);
    return false;
  }

  // Looks under the entry itself unless another node is given, which Vector uses for its
  // components.
  bool Text(const char* element, std::string& out, const XML::DOMNode* under = nullptr) {
    if (XML::CGXML::GetChildValue(under ? under : m_entry, element, out)) return true;
    return Fail(std::string("no \"") + element + "\"");
  }

  // A number written in full (a damaged value is refused, not read as 0).
  bool Number(const char* element, double& out, const XML::DOMNode* under = nullptr) {
    std::string text;
    if (!Text(element, text, under)) return false;
    char* end = nullptr;
    const char* begin = text.c_str();
    out = KxStrtodC(begin, &end);
    while (end && (*end == ' ' || *end == '\t' || *end == '\n' || *end == '\r')) ++end;
    // Refuses text with no number, text with something left after trailing blanks, and infinities:
    // "12 " passes, "12mm" does not. Since out is already overwritten, callers use it only on
    // success.
    if (end == begin || !end || *end != '\0' || !std::isfinite(out))
      return Fail(std::string("\"") + element + "\" is not a number: \"" + text + "\"");
    return true;
  }

  // "true", "false" or an integer (> 0 is true).
  bool Flag(const char* element, bool& out) {
    std::string text;
    if (!Text(element, text)) return false;
    if (text == "true" || text == "false") {
      out = text == "true";
      return true;
    }
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    // The empty test is needed because strtol stops at once on empty text, right on the
    // terminator, which would pass as 0. Unlike Number, trailing blanks are refused.
    if (text.empty() || !end || *end != '\0') return Fail(std::string("\"") + element + "\" is not a flag: \"" + text + "\"");
    out = v > 0;
    return true;
  }

  // "X", "Y", "Z" of a direct child; an absent element gives (0, 0, 0).
  bool Vector(const char* element, TI_3Vec& out) {
    const XML::DOMNode* node = XML::CGXML::GetFirstSubNode(m_entry, element);
    if (!node) {
      out = TI_3Vec(0.0f, 0.0f, 0.0f, 0.0f);
      return true;
    }
    double x = 0.0, y = 0.0, z = 0.0;
    if (!Number("X", x, node) || !Number("Y", y, node) || !Number("Z", z, node)) return false;
    out = TI_3Vec(static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 0.0f);
    return true;
  }

  void SetName(const std::string& name) { m_name = name; }

 private:
  // Borrowed from the document, which must outlive the reader.
  const XML::DOMNode* m_entry;
  int m_index;
  std::vector<std::string>* m_errors;
  std::string m_name;
};

// The values of one entry, read in order while every step succeeds.
bool ReadEntry(EntryReader& in, MPR_ExportProtocol* p) {
  std::string text;
  if (!in.Text("Name", text)) return false;
  p->SetName(text);
  // Given to the reader at once so that later messages carry the name.
  in.SetName(text);
  if (!in.Text("Descriptor", text)) return false;
  p->SetDescriptor(text);
  bool flag = false;
  if (!in.Flag("AjouterImgRef", flag)) return false;
  p->SetAddRefImage(flag);
  if (!in.Flag("Permanent", flag)) return false;
  p->SetPermanent(flag);
  if (!in.Text("MprMode", text)) return false;
  // Another word is not an error: the mode stays at MIP, set by the constructor.
  if (text == "AVG") p->SetProjectionMode(MPR_Algorithm_Average);
  else if (text == "MIP") p->SetProjectionMode(MPR_Algorithm_MIP);
  else if (text == "MinIP") p->SetProjectionMode(MPR_Algorithm_MinIP);
  double thickness = 0.0;
  if (!in.Number("EpaisseurCoupes", thickness)) return false;
  p->SetSliceThickness(static_cast<float>(thickness));
  TI_3Vec v;
  if (!in.Vector("Orientation", v)) return false;
  p->SetOrientation(v);
  if (!in.Vector("Plane", v)) return false;
  p->SetNormal(v);
  std::string keep;
  double balance = 0.0, count = 0.0, total = 0.0;
  if (!in.Text("KeepConstantMode", keep) || !in.Number("Balance", balance) || !in.Number("NbImages", count) ||
      !in.Number("MesureTotal", total))
    return false;
  // Fewer than two images leave no spacing between the extremities.
  if (count < 2.0 || count > 100000.0 || count != std::floor(count))
    return in.Fail("\"NbImages\" is not an image count of 2 or more: " + KxFormatC("%G", count));
  // The count is by now a whole number from 2 to 100000, so the cast is exact. A
  // "KeepConstantMode" other than "IMAGE" selects the constant measure.
  p->Init(static_cast<float>(total), keep == "IMAGE", static_cast<float>(balance), static_cast<unsigned int>(count));
  if (auto* parallel = dynamic_cast<MPR_ExportParallelProtocol*>(p)) {
    // Read as a number, not through Flag, so "true" is refused here.
    double contiguous = 0.0;
    if (!in.Number("CoupesJointives", contiguous)) return false;
    // Has to come last, since it derives the extremities from the thickness and slice count set
    // above and overrides the stored total: with thickness 2 and 11 slices they become -10 and 10,
    // whatever "MesureTotal" says.
    parallel->SetContiguous(static_cast<int>(contiguous) > 0);
  }
  return true;
}

}  // namespace

bool MPR_ExportXMLSerializer::Write(XML::DOMNode* mprConfig, const std::vector<Vol_ExportProtocol*>& protocols,
                                    XML::CGXML& doc) {
  if (!mprConfig) return false;
  if (XML::DOMNode* old = XML::CGXML::GetFirstNode(mprConfig, kList)) {
    // The node is detached before release, as Xerces requires. From here the former list is gone,
    // even if a later step fails.
    if (XML::DOMNode* removed = doc.RemoveChildNode(old->getParentNode(), old)) removed->release();
  }
  XML::DOMElement* list = doc.AddNewElementNode(kList, mprConfig);
  if (!list) return false;
  bool ok = true;
  for (Vol_ExportProtocol* protocol : protocols) {
    XML::DOMElement* entry = doc.AddNewElementNode(kEntry, list);
    if (!entry) {
      ok = false;
      continue;
    }
    // The kind is checked before the static_cast below; a null or other protocol contributes no
    // values.
    if (!ok || !protocol || !protocol->IsKindOf("MPR_ExportProtocol")) continue;
    auto* p = static_cast<MPR_ExportProtocol*>(protocol);
    const bool parallel = p->IsKindOf("MPR_ExportParallelProtocol");
    // Both helpers do nothing once ok is false, so the first failure stops further values without
    // a test after each call.
    auto add = [&](XML::DOMNode* parent, const char* name, const std::string& value) {
      if (ok && !doc.AddNewElementNode(name, value, parent)) ok = false;
    };
    auto addVector = [&](const char* name, const TI_3Vec& v) {
      XML::DOMElement* e = ok ? doc.AddNewElementNode(name, entry) : nullptr;
      if (!e) {
        ok = false;
        return;
      }
      add(e, "X", Fixed3(v.x));
      add(e, "Y", Fixed3(v.y));
      add(e, "Z", Fixed3(v.z));
    };
    add(entry, "Name", p->GetName());
    add(entry, "Descriptor", p->GetDescriptor());
    add(entry, "AjouterImgRef", p->GetAddRefImage() ? "1" : "0");
    add(entry, "Permanent", p->IsPermanent() ? "1" : "0");
    add(entry, "MprMode", AlgorithmWord(p->GetProjectionMode()));
    // For a contiguous stack this is the spacing, as GetSliceThickness returns it.
    add(entry, "EpaisseurCoupes", Fixed3(p->GetSliceThickness()));
    addVector("Orientation", p->GetOrientation());
    addVector("Plane", p->GetNormal());
    add(entry, "Mode", parallel ? "PARALLELE" : "RADIAL");
    add(entry, "KeepConstantMode", p->IsConstantNbImage() ? "IMAGE" : "MESURE");
    // Written for parallel stacks only, the one kind for which ReadEntry demands it.
    if (parallel) add(entry, "CoupesJointives", static_cast<MPR_ExportParallelProtocol*>(p)->IsContiguous() ? "1" : "0");
    add(entry, "NbImages", std::to_string(p->GetNbSlices()));
    add(entry, "Balance", Fixed3(p->GetBalance()));
    // Six significant digits rather than three decimals: 123.4567 is stored as 123.457.
    add(entry, "MesureTotal", KxFormatC("%G", static_cast<double>(p->GetMesureBetweenExtremValue())));
  }
  return ok;
}

// Appends to out without clearing it, and the caller must delete the protocols. False means at
// least one problem, yet out may still hold usable entries.
bool MPR_ExportXMLSerializer::Read(const XML::DOMNode* mprConfig, std::vector<Vol_ExportProtocol*>& out,
                                   std::vector<std::string>* errors) {
  const XML::DOMNode* list = mprConfig ? XML::CGXML::GetFirstNode(mprConfig, kList) : nullptr;
  if (!list) {
    if (errors) errors->push_back(std::string("no \"") + kList + "\" in the MPR configuration");
    return false;
  }
  std::string version;
  if (XML::CGXML::GetAttributeValue(list, "version", version)) m_version = version;
  auto* element = static_cast<const XML::DOMElement*>(list);
  // The node list belongs to the document, so it is not freed here.
  xercesc::DOMNodeList* entries = element->getElementsByTagName(XML::ToUnicode(kEntry).c_str());
  bool ok = true;
  for (XMLSize_t i = 0; entries && i < entries->getLength(); ++i) {
    const XML::DOMNode* entry = entries->item(i);
    // Messages count entries from 1.
    EntryReader in(entry, static_cast<int>(i) + 1, errors);
    std::string mode;
    std::unique_ptr<MPR_ExportProtocol> p;
    if (!XML::CGXML::GetChildValue(entry, "Mode", mode)) {
      ok = in.Fail("no \"Mode\"");
      continue;
    }
    if (mode == "PARALLELE")
      p = std::make_unique<MPR_ExportParallelProtocol>();
    else if (mode == "RADIAL")
      p = std::make_unique<MPR_ExportRadialProtocol>();
    else {
      ok = in.Fail("unknown \"Mode\" \"" + mode + "\"");
      continue;
    }
    // A failed entry is still handed over, with the values read before the failure and defaults
    // for the rest. Only an entry whose "Mode" is missing or unknown yields no protocol.
    if (!ReadEntry(in, p.get())) ok = false;
    out.push_back(p.release());
  }
  return ok;
}
