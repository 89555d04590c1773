#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_ManagerFactory.h>
#include <viewgrid/Dsp_RootManager.h>

#include <vector>

Dsp_ManagerFactory::~Dsp_ManagerFactory() = default;

std::shared_ptr<Dsp_Manager> Dsp_ManagerFactory::CreateManager(std::string type) {
  if (type == "Root") return std::make_shared<Dsp_RootManager>();
  if (type == "Grp") return std::make_shared<Dsp_GrpManager>();
  return nullptr;
}

Dsp_ManagerTreeFactory::~Dsp_ManagerTreeFactory() = default;

void Dsp_ManagerTreeFactory::Fail(const std::string& text) {
  if (m_error.empty()) m_error = text;
}

std::shared_ptr<Dsp_Manager> Dsp_ManagerTreeFactory::CreateManagerStructure(std::string rootLabel) {
  m_error.clear();
  if (!m_parser) {
    Fail("no layout reader");
    return nullptr;
  }
  m_parser->FileOpen(m_file);
  std::shared_ptr<Dsp_Manager> root = CreateManagerSubTree(rootLabel);
  if (m_parser->HasError()) {
    // A layout that did not read whole builds nothing.
    Fail(m_parser->GetError());
    root.reset();
  }
  if (root) root->SetRelativeRect(TI_Rect(0, 0, Dsp_Layout::kSpan, Dsp_Layout::kSpan));
  m_parser->FileClose();
  return root;
}

std::shared_ptr<Dsp_Manager> Dsp_ManagerTreeFactory::CreateManagerSubTree(std::string label) {
  return SubTree(label, 0);
}

std::shared_ptr<Dsp_Manager> Dsp_ManagerTreeFactory::SubTree(const std::string& label, int depth) {
  if (depth > kMaxDepth) {
    Fail("layout " + m_file + ": labels nested deeper than " + std::to_string(kMaxDepth) + " at \"" + label + "\"");
    return nullptr;
  }
  if (!m_parser->SeekLabel(label)) {
    Fail("layout " + m_file + ": label \"" + label + "\" not found");
    return nullptr;
  }
  Dsp_ManagerInfo info;
  m_parser->GetManagerInfo(&info);
  std::unique_ptr<Dsp_ManagerFactory> factory(CreateProjectFactory(info.project));
  std::shared_ptr<Dsp_Manager> manager = factory ? factory->CreateManager(info.type) : nullptr;
  // All child lines are read before any child block is sought: seeking moves the reader.
  std::vector<Dsp_SubManagerInfo> children;
  while (Dsp_SubManagerInfo* child = m_parser->GetNextSubManagerInfo()) {
    children.push_back(*child);
    delete child;
  }
  if (!manager) {
    Fail("layout " + m_file + ": block \"" + label + "\" names project \"" + info.project + "\" and type \"" +
         info.type + "\", which make no manager");
    return nullptr;
  }
  manager->SetName(label);
  manager->SetType(&info.type);
  manager->SetMetaFactory(this);
  auto* group = dynamic_cast<Dsp_GrpManager*>(manager.get());
  if (!children.empty() && !group) {
    Fail("layout " + m_file + ": block \"" + label + "\" has child lines but its manager is not a group");
    return nullptr;
  }
  for (const Dsp_SubManagerInfo& record : children) {
    std::shared_ptr<Dsp_Manager> child = SubTree(record.submanager, depth + 1);
    if (!child) return nullptr;
    group->AddManager(child);
    child->SetRelativeRect(TI_Rect(record.x, record.y, record.w, record.h));
    if (Dsp_Layout* layout = child->GetLayout()) layout->SetExtendLayout(record.extendLayout);
  }
  return manager;
}
