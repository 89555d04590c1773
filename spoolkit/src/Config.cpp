// spooler.conf and the folder maker.
#include <spoolkit/Config.h>

#include <win32/files.h>
#include <win32/shellfolders.h>

#include <boost/program_options.hpp>

#include <cerrno>
#include <fstream>
#include <system_error>

namespace po = boost::program_options;
namespace fs = std::filesystem;

namespace config {

namespace {
std::string& ConfigurationPath() {
  static std::string path;
  return path;
}

// The parser's reason in words of our own: its own text (what()) fills its placeholders
// ("%canonical_option%", ...) in again and again while the message holds one, so that a
// name in the file holding a placeholder never ended; the names come from the
// exception's fields, plain copies of the file's text.
std::string ParseReason(const po::error& e) {
  const auto quoted = [](std::string name) {
    const size_t start = name.find_first_not_of('-');
    return std::string("\"").append(start == std::string::npos ? std::string() : name.substr(start)).append("\"");
  };
  if (const auto* unknown = dynamic_cast<const po::unknown_option*>(&e))
    return std::string("the name ").append(quoted(unknown->get_option_name())).append(" is unknown");
  if (const auto* twice = dynamic_cast<const po::multiple_occurrences*>(&e))
    return std::string("the name ").append(quoted(twice->get_option_name())).append(" is given more than once");
  if (const auto* syntax = dynamic_cast<const po::invalid_config_file_syntax*>(&e))
    return std::string("the line ").append(quoted(syntax->tokens())).append(" is not \"name = value\"");
  if (dynamic_cast<const po::error_with_option_name*>(&e)) return "a line cannot be read";
  return e.what();
}
}  // namespace

const std::string& configurationFilePath() { return ConfigurationPath(); }
void setConfigurationFilePath(const std::string& path) { ConfigurationPath() = path; }

FileError::FileError(const std::string& path, const std::string& reason)
    : std::runtime_error(std::string("The configuration file ").append(path).append(" cannot be read (")
                             .append(reason).append("); it is left as it is.")),
      m_path(path) {}

void Option::write(std::ostream& out) const { out << name() << " = " << *m_target << "\r\n"; }

struct Group::Impl {
  explicit Impl(const std::string& caption) : description(caption) {}
  po::options_description description;
  po::variables_map variables;
};

Group::Group(const std::string& name) : m_impl(std::make_unique<Impl>(name)) {}
Group::~Group() = default;

void Group::addOption(const std::string& name, const std::string& description, std::string* target,
                      const std::string* def) {
  auto* semantic = po::value<std::string>(target);
  if (def) semantic->default_value(*def);
  m_impl->description.add_options()(name.c_str(), semantic, description.c_str());
  m_options.push_back(std::make_unique<Option>(name, description, target, def));
}

void Group::load() {
  m_path = configurationFilePath();
  po::variables_map variables;
  std::error_code error;
  const fs::file_status status = fs::status(m_path, error);
  if (status.type() == fs::file_type::not_found) {
    // A missing file reads as an empty one: only the defaults are stored.
    po::store(po::parsed_options(&m_impl->description), variables);
  } else {
    if (error) throw FileError(m_path, error.message());
    // Checked before it is opened: a FIFO would block the open, a folder reads as nothing.
    if (status.type() != fs::file_type::regular) throw FileError(m_path, "it is not a regular file");
    errno = 0;
    std::ifstream in(m_path, std::ios::in);
    if (!in) throw FileError(m_path, errno ? std::generic_category().message(errno) : "it cannot be opened");
    try {
      po::store(po::parse_config_file(in, m_impl->description, false), variables);
    } catch (const po::error& e) {
      throw FileError(m_path, ParseReason(e));
    }
    if (in.bad()) throw FileError(m_path, "a read failed");
  }
  m_impl->variables = variables;
  po::notify(m_impl->variables);
}

void Group::save() {
  std::ofstream out(m_path, std::ios::out | std::ios::trunc | std::ios::binary);
  for (const auto& option : m_options) option->write(out);
  out.close();
  if (!out) throw fs::filesystem_error("cannot write the configuration file", fs::path(m_path),
                                       std::make_error_code(std::errc::io_error));
}

void createDirectories(const fs::path& path) {
  fs::path existing = path;
  std::vector<fs::path> missing;
  while (!fs::is_directory(existing)) {
    if (existing.empty() || !existing.has_relative_path() || existing == existing.parent_path()) {
      if (existing.empty() || !fs::is_directory(existing))
        throw fs::filesystem_error("boost::filesystem::create_directory", path,
                                   std::make_error_code(std::errc::no_such_file_or_directory));
      break;
    }
    missing.push_back(existing.filename());
    existing = existing.parent_path();
    if (existing.empty()) {
      // A relative path whose first component is missing: it lies in the current folder.
      existing = ".";
    }
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    existing /= *it;
    std::error_code error;
    fs::create_directory(existing, error);
    if (error || !fs::is_directory(existing))
      throw fs::filesystem_error("boost::filesystem::create_directory", existing,
                                 error ? error : std::make_error_code(std::errc::not_a_directory));
  }
  if (!fs::is_directory(path))
    throw fs::filesystem_error("boost::filesystem::create_directory", path,
                               std::make_error_code(std::errc::not_a_directory));
}

}  // namespace config

namespace {

std::string ProgramFolder() {
  char buffer[4096] = {};
  const DWORD n = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
  if (n == 0 || n >= sizeof buffer) return "./";
  return fs::path(buffer).parent_path().string();
}

// The user's own data folder below which the spooler's folders go when the shared ones
// cannot be written; refused with its reason when the user has none.
fs::path UserDataFolder(const fs::path& wanted) {
  const std::string base = KxXdgBaseFolder("XDG_DATA_HOME", ".local/share");
  if (base.empty())
    throw fs::filesystem_error("neither it nor the user's data folder (no home folder) can be written", wanted,
                               std::make_error_code(std::errc::permission_denied));
  return fs::path(base);
}

// The folder of spooler.conf: conf beside the program, or, when an ordinary user may not
// write there (a program installed read-only), the user's data folder's
// koltoxu/Program/conf, where the program keeps what it would write beside itself.
fs::path ConfigurationFolder() {
  const fs::path besideProgram = fs::path(ProgramFolder()) / "conf";
  if (KxMayWriteFolder(besideProgram.string())) return besideProgram;
  return UserDataFolder(besideProgram) / "koltoxu" / "Program" / "conf";
}

// The default exchange root: Varnworks/Spooler of the machine's shared data folder when
// this user may write there (an administrator's set-up), else of the user's own data
// folder.
fs::path DefaultExchangeRoot() {
  char appData[MAX_PATH] = {};
  const std::string common = SHGetSpecialFolderPathA(nullptr, appData, CSIDL_COMMON_APPDATA, FALSE) ? appData : "";
  const fs::path shared = fs::path(common) / "Varnworks" / "Spooler";
  if (!common.empty() && KxMayWriteFolder(shared.string())) return shared;
  return UserDataFolder(shared) / "Varnworks" / "Spooler";
}

}  // namespace

SpoolerConfig::SpoolerConfig() : config::Group("Spooler") {
  if (config::configurationFilePath().empty()) {
    fs::path conf = ConfigurationFolder();
    config::createDirectories(conf);
    conf /= "spooler.conf";
    config::createDirectories(conf.parent_path());
    config::setConfigurationFilePath(conf.string());
  }
  // Both defaults are the members' present (empty) values.
  static const std::string kEmpty;
  addOption("Exchange directory root path", "Exchange directory root path", &m_rootPath, &kEmpty);
  addOption("Export path", "Name of the server directory that permit export", &m_exportPath, &kEmpty);
  // A file that cannot be read or parsed throws from here, before anything is written.
  load();
  bool completed = false;
  if (m_rootPath.empty()) {
    m_rootPath = DefaultExchangeRoot().string();
    config::createDirectories(m_rootPath);
    completed = true;
  }
  if (m_exportPath.empty()) {
    m_exportPath = "/ImportationGateway";
    completed = true;
  }
  if (completed) save();
}
