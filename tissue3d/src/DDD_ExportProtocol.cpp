/*
 * Describes a series of pictures taken while a 3D view turns, and reads lists of such descriptions
 * from XML. The base class holds the turn, the balance and the slice count; this class adds the
 * algorithm, the handling of duplicates and the volume-rendering vertices. ReadList validates each
 * entry and drops a bad one with a message, so the rest of the list still loads. Users ask for the
 * picture count first and then for the angle of each index below it.
 */
#include <tissue3d/DDD_ExportProtocol.h>
#include <win32/cnumbers.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace {

bool Child(const XML::DOMNode* node, const char* name, std::string& out) {
  return XML::CGXML::GetChildValue(node, name, out);
}

// The whole text must be a number: empty text and trailing characters are refused. Infinity and
// NaN are refused too, which matters because NaN would pass the range checks in ReadList. out may
// be overwritten even when the result is false.
bool ReadFloat(const std::string& text, float& out) {
  if (text.empty()) return false;
  char* end = nullptr;
  out = static_cast<float>(KxStrtodC(text.c_str(), &end));
  return end && *end == '\0' && std::isfinite(out);
}

// All three components must be valid before out is written, so a failure leaves the caller's
// vector alone.
bool ReadVector(const XML::DOMNode* node, const char* name, TI_3Vec& out) {
  const XML::DOMNode* v = XML::CGXML::GetFirstSubNode(node, name);
  std::string x, y, z;
  float fx, fy, fz;
  if (!v || !Child(v, "X", x) || !Child(v, "Y", y) || !Child(v, "Z", z)) return false;
  if (!ReadFloat(x, fx) || !ReadFloat(y, fy) || !ReadFloat(z, fz)) return false;
  out = TI_3Vec(fx, fy, fz);
  return true;
}

}  // namespace

DDD_ExportProtocol::DDD_ExportProtocol()
    : m_algorithm(DDD_PROJ_MIP), m_suppressDuplicates(false), m_useRenderingProtocol(false) {
  // The limits for the total turn and the picture count match those ReadList enforces; a change
  // here needs one there.
  SetMesureBetweenSliceRange(1.0f, 180.0f);
  SetMesureBetweenExtremValueRange(1.0f, 360.0f);
  SetNbImageRange(2, 360);
  // The default is a half turn in 13 pictures, which makes 12 steps of 15 degrees.
  Init(180.0f, true, 0.0f, 13);
}

DDD_ExportProtocol::DDD_ExportProtocol(const DDD_ExportProtocol& other) = default;
DDD_ExportProtocol::~DDD_ExportProtocol() = default;

bool DDD_ExportProtocol::IsKindOf(const char* name) const {
  return std::strcmp(name, "DDD_ExportProtocol") == 0 || Vol_ExportProtocol::IsKindOf(name);
}
const char* DDD_ExportProtocol::GClassName() const { return "DDD_ExportProtocol"; }

// A target of another kind receives only the base part. A field added to this class must be added
// here as well.
void DDD_ExportProtocol::Copy(Vol_ExportProtocolDesc* target) {
  if (auto* t = dynamic_cast<DDD_ExportProtocol*>(target)) {
    t->m_algorithm = m_algorithm;
    t->m_suppressDuplicates = m_suppressDuplicates;
    t->m_useRenderingProtocol = m_useRenderingProtocol;
    t->m_vertices = m_vertices;
  }
  Vol_ExportProtocol::Copy(target);
}

Vol_ExportProtocolDesc* DDD_ExportProtocol::New() { return new DDD_ExportProtocol(); }

unsigned int DDD_ExportProtocol::GetPictureCount() {
  const unsigned int n = GetNbSlices();
  // A full turn ends where it started: its last picture repeats the first.
  const bool full = std::fabs(GetMesureBetweenExtremValue() - 360.0f) < 0.01f;
  return (m_suppressDuplicates && full && n > 1) ? n - 1 : n;
}

// Steps are based on the slice count, not on GetPictureCount, so dropping the duplicate leaves the
// spacing alone. A full turn of 13 slices has steps of 30 degrees; with the duplicate dropped, the
// last index is 11, at 330 degrees from the start. A single slice returns the start and avoids
// dividing by zero.
float DDD_ExportProtocol::GetPictureAngle(unsigned int i) {
  float start, end;
  GetExtremRelativePosition(start, end);
  const unsigned int n = GetNbSlices();
  return n > 1 ? start + (end - start) * static_cast<float>(i) / static_cast<float>(n - 1) : start;
}

// Never returns null entries. Without a list node the result is empty; errors may be null, and
// messages are then discarded.
std::vector<std::unique_ptr<DDD_ExportProtocol>> DDD_ExportProtocol::ReadList(const XML::DOMNode* dddConfig,
                                                                              std::vector<std::string>* errors) {
  std::vector<std::unique_ptr<DDD_ExportProtocol>> list;
  const XML::DOMNode* listNode = dddConfig ? XML::CGXML::GetFirstSubNode(dddConfig, "ProtocoleExportList") : nullptr;
  if (!listNode) {
    if (errors) errors->push_back("no \"ProtocoleExportList\" under \"DDDConfig\"");
    return list;
  }
  int index = 0;
  for (const XML::DOMNode* n = listNode->getFirstChild(); n; n = n->getNextSibling()) {
    if (n->getNodeType() != XML::DOMNode::ELEMENT_NODE || XML::ToLocal(n->getNodeName()) != "ProtocoleExport") continue;
    // Counted before validation, so the number in a message is the entry's position in the XML,
    // starting at 1, and not its place in the result.
    ++index;
    auto p = std::make_unique<DDD_ExportProtocol>();
    std::string name, descriptor, text, algo, mode;
    auto fail = [&](const std::string& why) {
      if (errors) errors->push_back("3D export protocol " + std::to_string(index) + " (" + name + "): " + why);
    };
    Child(n, "Name", name);
    const bool permanent = Child(n, "Permanent", text) && text == "1";
    // Only permanent protocols may go without a name.
    if (name.empty() && !permanent) {
      fail("no name");
      continue;
    }
    p->SetName(name);
    if (Child(n, "Descriptor", descriptor)) p->SetDescriptor(descriptor);
    p->SetPermanent(permanent);
    p->SetAddRefImage(Child(n, "AjouterImgRef", text) && text == "1");
    Child(n, "Algo", algo);
    if (algo == "MIP") p->m_algorithm = DDD_PROJ_MIP;
    else if (algo == "SUM") p->m_algorithm = DDD_PROJ_SUM;
    else if (algo == "VOLR") p->m_algorithm = DDD_PROJ_VOLR;
    else {
      fail("unknown algorithm \"" + algo + "\"");
      continue;
    }
    // Passes the algorithm to the base class as well, so that both hold the same choice.
    p->SetProjectionMode(static_cast<int32_t>(p->m_algorithm));
    TI_3Vec normal, orientation;
    // A missing or malformed vector is not an error; the protocol keeps the value it was built
    // with.
    if (ReadVector(n, "Plane", normal)) p->SetNormal(normal);
    if (ReadVector(n, "Orientation", orientation)) p->SetOrientation(orientation);
    Child(n, "KeepConstantMode", mode);
    float total = 0.0f, balance = 0.0f, count = 0.0f;
    if (!Child(n, "MesureTotal", text) || !ReadFloat(text, total) || total < 1.0f || total > 360.0f) {
      fail("total turn outside 1 to 360 degrees");
      continue;
    }
    if (!Child(n, "NbImages", text) || !ReadFloat(text, count) || count < 2.0f || count > 360.0f) {
      fail("picture count outside 2 to 360");
      continue;
    }
    // A failed read may have left a value in balance, hence the explicit return to zero. A bad
    // balance does not reject the protocol.
    if (Child(n, "Balance", text) && !ReadFloat(text, balance)) balance = 0.0f;
    // "IMAGE" keeps the picture count when the turn changes, "MESURE" the step.
    p->Init(total, mode == "IMAGE", std::clamp(balance, -1.0f, 1.0f), static_cast<unsigned int>(count));
    p->m_suppressDuplicates = Child(n, "SuppressDuplicateImg", text) && text == "true";
    p->m_useRenderingProtocol = Child(n, "ActivateVolrProtocol", text) && text == "true";
    if (const XML::DOMNode* vr = XML::CGXML::GetFirstSubNode(n, "VolRProtocol")) {
      for (const XML::DOMNode* v = vr->getFirstChild(); v; v = v->getNextSibling()) {
        if (v->getNodeType() != XML::DOMNode::ELEMENT_NODE || XML::ToLocal(v->getNodeName()) != "Vertex") continue;
        std::string colour;
        Vertex vertex{0, 0.0f, 0.0f, 0.0f};
        // A vertex lacking any of its four attributes is skipped, while the protocol itself is
        // kept.
        if (!XML::CGXML::GetAttributeValue(v, "color", colour) || !XML::CGXML::GetAttributeValue(v, "x", vertex.x) ||
            !XML::CGXML::GetAttributeValue(v, "y", vertex.y) || !XML::CGXML::GetAttributeValue(v, "z", vertex.z))
          continue;
        // The colour is read as hexadecimal text: "FF" gives 255.
        vertex.colour = static_cast<uint32_t>(std::strtoul(colour.c_str(), nullptr, 16));
        p->m_vertices.push_back(vertex);
      }
    }
    list.push_back(std::move(p));
  }
  return list;
}
