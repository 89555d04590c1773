// The factories that turn a layout description into a live manager tree: a manager
// factory per project key creates managers by type, and the tree factory walks the
// layout through a parser, asking each block's project factory for its manager.
#pragma once

#include <viewgrid/Dsp_LayoutParser.h>
#include <viewgrid/Dsp_Manager.h>

#include <memory>
#include <string>

// The framework's own factory (project key "DSP"): "Root" and "Grp".
class Dsp_ManagerFactory {
 public:
  Dsp_ManagerFactory() = default;
  Dsp_ManagerFactory(const Dsp_ManagerFactory&) = default;
  Dsp_ManagerFactory& operator=(const Dsp_ManagerFactory&) = default;
  virtual ~Dsp_ManagerFactory();
  // Empty for a type this factory does not know (exact comparison).
  virtual std::shared_ptr<Dsp_Manager> CreateManager(std::string type);
};

class Dsp_ManagerTreeFactory {
 public:
  Dsp_ManagerTreeFactory(const Dsp_ManagerTreeFactory&) = default;
  Dsp_ManagerTreeFactory& operator=(const Dsp_ManagerTreeFactory&) = default;
  virtual ~Dsp_ManagerTreeFactory();

  // A new manager factory for the project key (the caller deletes it), or null.
  virtual Dsp_ManagerFactory* CreateProjectFactory(std::string project) = 0;

  void SetFile(std::string path) { m_file = std::move(path); }
  // The parser the layout is read through. A plain pointer stays the caller's: it must
  // outlive its use here. A parser handed over owned lives as long as this factory (and
  // its copies) and is freed when another owned parser replaces it; selecting a plain
  // parser for a while does not free the owned one, so it can be selected again.
  void SetParser(Dsp_LayoutParser* parser) { m_parser = parser; }
  void SetParser(std::unique_ptr<Dsp_LayoutParser> parser) {
    m_ownedParser = std::move(parser);
    m_parser = m_ownedParser.get();
  }
  Dsp_LayoutParser* GetParser() { return m_parser; }

  // The whole tree for a root label, filling the host area; empty when the label is
  // missing or the layout is not complete and consistent (GetError then tells why).
  std::shared_ptr<Dsp_Manager> CreateManagerStructure(std::string rootLabel);
  const std::string& GetError() const { return m_error; }

 protected:
  Dsp_ManagerTreeFactory() = default;
  // One block and everything below it; empty on any fault.
  std::shared_ptr<Dsp_Manager> CreateManagerSubTree(std::string label);

 private:
  static constexpr int kMaxDepth = 32;  // labels that name each other end here

  std::shared_ptr<Dsp_Manager> SubTree(const std::string& label, int depth);
  void Fail(const std::string& text);

  std::string m_file;
  Dsp_LayoutParser* m_parser = nullptr;
  std::shared_ptr<Dsp_LayoutParser> m_ownedParser;  // shared so that copies of the factory stay valid
  std::string m_error;
};
