#include <advworkspace/OXU_LayoutXmlParser.h>

#include <domkit/CGXML.h>
#include <win32/cnumbers.h>
#include <mfc/ModuleState.h>
#include <win32/diagnostics.h>
#include <win32/textmark.h>

#include <libintl.h>

#include <filesystem>
#include <string_view>
#include <system_error>

#include <new>

namespace {
// The grammar error's beginning as the catalogue knows it (the header's text, marked).
constexpr const char* kGrammarErrorText = N_("Error in grammar file Layout.xml : ");
static_assert(std::string_view(kGrammarErrorText) == OXU_LayoutXmlParser::kGrammarError);
// The tree builder stops past this depth (labels that name each other): so does the count.
constexpr int kBuilderDepth = 32;
}  // namespace

OXU_LayoutXmlParser::OXU_LayoutXmlParser() = default;

OXU_LayoutXmlParser::OXU_LayoutXmlParser(const OXU_LayoutXmlParser& other)
    : Dsp_LayoutParser(), m_entries(other.m_entries), m_current(other.m_current), m_hasCurrent(other.m_hasCurrent) {}

OXU_LayoutXmlParser& OXU_LayoutXmlParser::operator=(const OXU_LayoutXmlParser& other) {
  if (this != &other) {
    m_entries = other.m_entries;
    m_current = other.m_current;
    m_hasCurrent = other.m_hasCurrent;
  }
  return *this;
}

OXU_LayoutXmlParser::~OXU_LayoutXmlParser() = default;

namespace {

std::string FirstError(XML::CGXML& xml) {
  const XML::CError* errors = xml.GetErrors();
  if (errors && errors->HasError()) return errors->GetFirstErrorString();
  return "the file does not read";
}

std::string Attribute(const XML::DOMNode* node, const char* name) {
  // Names, projects and types are read up to 511 characters.
  char buffer[512];
  if (!XML::CGXML::GetAttributeValue(node, name, buffer, sizeof buffer)) return {};
  return buffer;
}

}  // namespace

bool OXU_LayoutXmlParser::FileOpen(std::string path) {
  m_hasCurrent = false;
  // The base's opening records the path for the error texts and clears the error of
  // an earlier load; a file that does not exist is reported there.
  std::error_code error;
  bool exists = std::filesystem::is_regular_file(path, error);
  std::string why;
  XML::CGXML xml;
  if (!Dsp_LayoutParser::FileOpen(path)) {
    why = "the file is missing or cannot be read";
  } else {
    Dsp_LayoutParser::FileClose();
    if (!exists || !xml.Load(path.c_str(), true)) why = FirstError(xml);
  }
  XML::DOMNode* top = why.empty() ? xml.GetRootNode("Root") : nullptr;
  if (why.empty() && !top) why = "no element \"Root\"";
  if (!why.empty()) {
    // Which file and why: the user must be able to find the file a site broke.
    Fail(why);
    std::string message = std::string(dgettext("KoltOXU", kGrammarErrorText)) + why + "\n" + path;
    // The host tries other layouts after a failure: the same fault is told once.
    if (message != m_lastReported) AfxMessageBox(message.c_str(), MB_OK | MB_ICONERROR);
    m_lastReported = message;
    return false;
  }
  // What the file adds is read aside: a file that would make too many managers adds
  // nothing.
  std::map<std::string, Entry> entries = m_entries;
  std::vector<std::string> added;
  for (XML::DOMNode* node = top->getFirstChild(); node; node = node->getNextSibling()) {
    if (node->getNodeType() != XML::DOMNode::ELEMENT_NODE) continue;
    std::string tag = XML::ToLocal(node->getNodeName());
    if (tag != "Manager") continue;
    std::string name = Attribute(node, "name");
    Entry entry;
    std::string project = Attribute(node, "project");
    std::string type = Attribute(node, "type");
    if (!project.empty() && !type.empty()) {
      entry.info.project = project;
      entry.info.type = type;
      for (XML::DOMNode* sub = node->getFirstChild(); sub; sub = sub->getNextSibling()) {
        if (sub->getNodeType() != XML::DOMNode::ELEMENT_NODE) continue;
        if (XML::ToLocal(sub->getNodeName()) != "SubManager") continue;
        Dsp_SubManagerInfo record;
        XML::CGXML::GetAttributeValue(sub, "name", record.submanager);
        XML::CGXML::GetAttributeValue(sub, "ExtendIfHidden", record.extendLayout);
        XML::CGXML::GetAttributeValue(sub, "x", record.x);
        XML::CGXML::GetAttributeValue(sub, "y", record.y);
        XML::CGXML::GetAttributeValue(sub, "w", record.w);
        XML::CGXML::GetAttributeValue(sub, "h", record.h);
        entry.subs.push_back(record);
      }
    }
    if (entries.emplace(name, std::move(entry)).second) added.push_back(name);  // a name already known keeps its entry
  }
  for (const std::string& name : added) {
    size_t made = 0;
    CountManagers(entries, name, 0, made);
    if (made > kMaxManagers) {
      why = "the layout \"" + name + "\" makes more than " + std::to_string(kMaxManagers) + " managers";
      Fail(why);
      std::string message =
          KxFormatC(dgettext("KoltOXU", "The layout file %s is refused: %s."), path.c_str(), why.c_str());
      if (message != m_lastReported) AfxMessageBox(message.c_str(), MB_OK | MB_ICONERROR);
      m_lastReported = message;
      return false;
    }
  }
  m_lastReported.clear();
  m_entries = std::move(entries);
  return true;
}

void OXU_LayoutXmlParser::CountManagers(const std::map<std::string, Entry>& entries, const std::string& name, int depth,
                                        size_t& made) {
  // The tree builder makes one manager per block it reaches, and stops past its depth
  // limit or at a name it does not know: so does the count, which stops past the cap.
  ++made;
  if (made > kMaxManagers || depth > kBuilderDepth) return;
  auto it = entries.find(name);
  if (it == entries.end()) return;
  for (const Dsp_SubManagerInfo& sub : it->second.subs) {
    CountManagers(entries, sub.submanager, depth + 1, made);
    if (made > kMaxManagers) return;
  }
}

bool OXU_LayoutXmlParser::SeekLabel(std::string name) {
  auto it = m_entries.find(name);
  if (it == m_entries.end()) {
    m_hasCurrent = false;
    return false;
  }
  m_current = name;
  m_hasCurrent = true;
  it->second.cursor = 0;
  return true;
}

Dsp_SubManagerInfo* OXU_LayoutXmlParser::GetNextSubManagerInfo() {
  if (!m_hasCurrent) return nullptr;
  Entry& entry = m_entries[m_current];
  if (entry.cursor >= entry.subs.size()) return nullptr;
  Dsp_SubManagerInfo* copy = new (std::nothrow) Dsp_SubManagerInfo(entry.subs[entry.cursor]);
  if (copy) ++entry.cursor;
  return copy;
}

void OXU_LayoutXmlParser::GetManagerInfo(Dsp_ManagerInfo* info) {
  if (!info || !m_hasCurrent) return;
  *info = m_entries[m_current].info;
}
