/*
 * Reads overlay configurations from an XML file or memory buffer into plain structures. Control
 * goes down one level at a time, from the section to its configurations, their matching tags and
 * groups, and then items and parts, with each reader filling the structure its caller passes in.
 * Failures travel back up as a false result, yet what was read before them stays in the list, so a
 * failed load can still leave configurations behind. Texts are copied out, so nothing refers to
 * the document once loading ends.
 */
#include <viewgrid/IIB_ImageInfos.h>

#include <domkit/CGXML.h>
#include <domkit/XStr.h>
#include <win32/cnumbers.h>

#include <xercesc/dom/DOM.hpp>

#include <cstdlib>
#include <functional>

namespace IIB {

CImageInfosItem::~CImageInfosItem() = default;
CImageInfosItemGroup::~CImageInfosItemGroup() = default;
CImageInfosConfig::~CImageInfosConfig() = default;
CImageInfos::~CImageInfos() = default;

namespace {

using xercesc::DOMElement;
using xercesc::DOMNode;

std::string Attribute(const DOMElement* e, const char* name, size_t limit = 1024) {
  std::string value = XML::ToLocal(e->getAttribute(XML::ToUnicode(name).c_str()));
  // The limit counts a terminator, so at most limit - 1 characters remain: 1023 by default and 99
  // for a configuration name. The cut is silent.
  if (value.size() > limit - 1) value.resize(limit - 1);
  return value;
}

bool HasAttribute(const DOMElement* e, const char* name) { return e->hasAttribute(XML::ToUnicode(name).c_str()); }

std::string Name(const DOMNode* n) { return XML::ToLocal(n->getNodeName()); }

// Every element below the node, in document order.
void ForEachDescendant(const DOMNode* node, const std::function<void(DOMElement*)>& visit) {
  for (DOMNode* n = node->getFirstChild(); n; n = n->getNextSibling()) {
    if (n->getNodeType() != DOMNode::ELEMENT_NODE) continue;
    visit(static_cast<DOMElement*>(n));
    ForEachDescendant(n, visit);
  }
}

// The pointers belong to the document and are valid only while it is loaded.
std::vector<DOMElement*> Descendants(const DOMNode* node, const char* name) {
  std::vector<DOMElement*> found;
  ForEachDescendant(node, [&](DOMElement* e) {
    if (Name(e) == name) found.push_back(e);
  });
  return found;
}

// A hexadecimal tag number, as "%x" reads it; false when it does not read.
bool ReadHex(const DOMElement* e, const char* name, uint16_t& out) {
  if (!HasAttribute(e, name)) return false;
  const std::string text = Attribute(e, name);
  char* end = nullptr;
  const unsigned long value = std::strtoul(text.c_str(), &end, 16);
  // No digit was consumed, so the text is no number and the output stays untouched. Text after the
  // digits is ignored, and only the low 16 bits are kept below.
  if (end == text.c_str()) return false;
  out = static_cast<uint16_t>(value);
  return true;
}

// A decimal number in the C form; false for a text that is not one.
bool ReadNumber(const std::string& text, double& out) {
  if (text.empty()) return false;
  double value = 0;
  char rest = 0;
  // The extra character detects trailing text: "1.5" converts one field and passes, "1.5x"
  // converts two and fails. A trailing blank fails as well.
  if (KxScanC(text.c_str(), "%lf%c", &value, &rest) != 1) return false;
  out = value;
  return true;
}

// "\n" written as the two characters backslash and n becomes a line break.
std::string Unescape(const std::string& text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    // The length check keeps a backslash at the very end as it is; a backslash before any other
    // character is copied too.
    if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 'n') {
      out += '\n';
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool ReadItem(const DOMElement* e, CImageInfosItem& item) {
  bool ok = true;
  item.font = Attribute(e, "font");
  item.style = Attribute(e, "style");
  double number;
  if (ReadNumber(Attribute(e, "fontScaling"), number)) item.fontScaling = static_cast<float>(number);
  const char* channels[] = {"colorR", "colorG", "colorB"};
  for (int c = 0; c < 3; ++c) {
    if (!HasAttribute(e, channels[c])) continue;
    const uint32_t value = static_cast<uint32_t>(std::atoi(Attribute(e, channels[c]).c_str())) & 0xFF;
    // Red takes the lowest byte, green the next and blue the third: 16, 32 and 48 give 0x302010 in
    // the low 24 bits. A channel that is not given keeps its byte, and a value above 255 wraps, so
    // 256 becomes 0.
    item.colour = (item.colour & ~(0xFFu << (8 * c))) | (value << (8 * c));
  }
  item.nonDicomInfo = Attribute(e, "NonDicomInfo");
  // Such an item has no parts: its text and tag children are not read, matching the builder, which
  // then ignores the parts.
  if (!item.nonDicomInfo.empty()) return ok;
  // Parts are appended in document order, which is the order BuildLine joins them in.
  ForEachDescendant(e, [&](DOMElement* child) {
    const std::string name = Name(child);
    CImageInfosPart part;
    if (name == "text" || name == "i18n") {
      part.kind = CImageInfosPart::kLiteral;
      part.translate = name == "i18n";
      part.text = Unescape(XML::ToLocal(child->getTextContent()));
      item.parts.push_back(part);
    } else if (name == "tag") {
      part.kind = CImageInfosPart::kValue;
      // A tag with an unreadable number fails the item but is still added, and reading goes on
      // with the remaining children. A bad factor or precision is no failure and leaves the
      // default.
      if (!ReadHex(child, "group", part.group) || !ReadHex(child, "element", part.element)) ok = false;
      if (ReadNumber(Attribute(child, "factor"), number)) part.factor = static_cast<float>(number);
      if (ReadNumber(Attribute(child, "precision"), number)) part.precision = static_cast<int32_t>(number);
      part.suffix = Attribute(child, "suffix") == "true";
      part.prefix = Attribute(child, "prefix") == "true";
      item.parts.push_back(part);
    }
  });
  return ok;
}

bool ReadGroup(const DOMElement* e, CImageInfosItemGroup& group) {
  if (!HasAttribute(e, "pos")) return false;
  group.position = Attribute(e, "pos");
  bool ok = true;
  for (DOMElement* item : Descendants(e, "item")) {
    CImageInfosItem read;
    if (!ReadItem(item, read)) ok = false;
    group.items.push_back(read);
  }
  // Objects are read only when every item was read without failure; the items themselves are kept
  // either way.
  if (ok)
    for (DOMElement* object : Descendants(e, "object")) group.objects.push_back(Attribute(object, "kindOf"));
  return ok;
}

bool ReadConfig(const DOMElement* e, CImageInfosConfig& config) {
  if (!HasAttribute(e, "name")) return false;
  // FindConfigByName compares whole strings, so a name longer than 99 characters in the XML is
  // found only by its shortened form.
  config.name = Attribute(e, "name", 100);
  double number;
  if (ReadNumber(Attribute(e, "fontScaling"), number)) config.fontScaling = static_cast<float>(number);
  bool tagsOk = true;
  for (DOMElement* tag : Descendants(e, "MatchingTag")) {
    CImageInfosConfig::MatchingTag matching{0, 0, XML::ToLocal(tag->getTextContent())};
    if (!ReadHex(tag, "group", matching.group) || !ReadHex(tag, "element", matching.element) ||
        matching.pattern.empty()) {
      tagsOk = false;
      continue;
    }
    config.matchingTags.push_back(matching);
  }
  // All matching tags are tried before giving up, but one bad tag ends the configuration before
  // its groups are read.
  if (!tagsOk) return false;
  bool ok = true;
  for (DOMElement* g : Descendants(e, "ItemGroup")) {
    CImageInfosItemGroup group;
    if (!ReadGroup(g, group)) ok = false;
    config.groups.push_back(group);
  }
  return ok;
}

bool ReadSection(XML::CGXML& xml, const char* section, std::vector<CImageInfosConfig>& configs) {
  if (!xml.GetDocument() || !section) return false;
  DOMElement* root = xml.GetDocument()->getDocumentElement();
  if (!root || Name(root) != "root") return false;
  std::vector<DOMElement*> sections = Descendants(root, section);
  // A missing section is a failure, whereas a section without configurations succeeds and adds
  // nothing. If several sections share the name, only the first is used.
  if (sections.empty()) return false;
  bool ok = true;
  for (DOMElement* c : Descendants(sections.front(), "Config")) {
    CImageInfosConfig config;
    if (!ReadConfig(c, config)) ok = false;
    // A configuration is added even when reading it failed, with whatever it holds by then.
    configs.push_back(config);
  }
  return ok;
}

// The XML layer is started for as long as a document is read.
struct XmlApi {
  XmlApi() : ok(XML::CGXML::initXmlAPI()) {}
  ~XmlApi() {
    // Termination is paired with a successful start only.
    if (ok) XML::CGXML::TerminateXmlAPI();
  }
  bool ok;
};

}  // namespace

bool CImageInfos::Load(const char* path, const char* section) {
  if (!path) return false;
  // The order of these two locals matters: they are destroyed in reverse, so the document goes
  // before the XML layer is terminated.
  XmlApi api;
  XML::CGXML xml;
  if (!xml.Load(path)) return false;
  return ReadSection(xml, section, configs);
}

bool CImageInfos::Load(const void* buffer, unsigned length, const char* section) {
  if (!buffer || length == 0) return false;
  XmlApi api;
  XML::CGXML xml;
  if (!xml.Load(buffer, length)) return false;
  return ReadSection(xml, section, configs);
}

}  // namespace IIB
