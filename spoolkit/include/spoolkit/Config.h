// spooler.conf: the spooler's configuration file in the "conf" folder beside the program,
// read and completed through a small option-group layer (configuration-file syntax: one
// "name = value" a line, "#" comments).
#pragma once

#include <filesystem>
#include <iosfwd>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace config {

// A configuration file that exists but cannot be read or parsed: the text names the file
// and the reason; the file is left as it is.
class FileError : public std::runtime_error {
 public:
  FileError(const std::string& path, const std::string& reason);
  const std::string& path() const { return m_path; }

 private:
  std::string m_path;
};

class AbstractOption {
 public:
  AbstractOption(std::string name, std::string description)
      : m_name(std::move(name)), m_description(std::move(description)) {}
  virtual ~AbstractOption() = default;
  virtual void write(std::ostream& out) const = 0;
  const std::string& name() const { return m_name; }
  const std::string& description() const { return m_description; }

 private:
  std::string m_name;
  std::string m_description;
};

// A text option: the value goes into the target; the default's value stands for a missing one.
class Option : public AbstractOption {
 public:
  Option(std::string name, std::string description, std::string* target, const std::string* def)
      : AbstractOption(std::move(name), std::move(description)), m_target(target), m_default(def) {}
  // The name, " = ", the target's value and a line end (CR LF, the file's text form).
  void write(std::ostream& out) const override;

 private:
  std::string* m_target;         // not owned
  const std::string* m_default;  // not owned; may be null
};

class Group {
 public:
  explicit Group(const std::string& name);
  virtual ~Group();
  Group(const Group&) = delete;
  Group& operator=(const Group&) = delete;

  void addOption(const std::string& name, const std::string& description, std::string* target,
                 const std::string* def);
  // Parses the configuration file into the targets. A missing file reads as an empty one;
  // one that exists but is no regular file, cannot be opened or read, or does not parse
  // (an unknown name, a name given twice, a line without "=") throws FileError.
  void load();
  // Writes every option in registration order, replacing the file's content.
  void save();
  const std::string& path() const { return m_path; }

 private:
  struct Impl;
  std::unique_ptr<Impl> m_impl;
  std::vector<std::unique_ptr<AbstractOption>> m_options;
  std::string m_path;
};

// Creates the folder and every missing parent. Throws std::filesystem::filesystem_error when
// a level cannot be created, when no component of the path exists, or when the path is not
// a folder afterwards.
void createDirectories(const std::filesystem::path& path);

// The process-wide path of spooler.conf ("" until the first SpoolerConfig computes it).
const std::string& configurationFilePath();
// Fixes the path before the first SpoolerConfig (a process that keeps its configuration
// elsewhere, e.g. the tests); an empty text lets the next SpoolerConfig compute it again.
void setConfigurationFilePath(const std::string& path);

}  // namespace config

// The group "Spooler": the exchange directory's root and the server's export folder.
class SpoolerConfig : public config::Group {
 public:
  // Reads spooler.conf, fills in the defaults and rewrites the file when one was filled in.
  // A file that exists but cannot be read or parsed throws config::FileError and is never
  // written: the site's values stay for the administrator to mend.
  SpoolerConfig();
  std::string exchangeRootPath() const { return m_rootPath; }
  std::string exportPath() const { return m_exportPath; }

 private:
  std::string m_rootPath;
  std::string m_exportPath;
};
