// The client task manager.
#include <spoolkit/TaskManager.h>

#include <spoolkit/Config.h>

#include <system_error>

namespace fs = std::filesystem;

namespace spooler::common {

namespace {
// The generic form of a stored path: backslashes become "/".
std::string Generic(std::string text) {
  // On POSIX a backslash is an ordinary name character, so "ex\change" would be one folder; as
  // "ex/change" it is two levels.
  for (char& c : text)
    if (c == '\\') c = '/';
  return text;
}
}  // namespace

// The root is read from the configuration once, here; an exception from reading it means no
// manager is made.
TaskManager::TaskManager() : m_writerType(ExchangeDirectory::Client) {
  const SpoolerConfig configuration;
  m_DirectoryRootPath = fs::path(Generic(configuration.exchangeRootPath()));
}

ExchangeDirectory TaskManager::directory(const char* name, int32_t owner, int32_t category) const {
  // Checked at each call, so a root deleted meanwhile is made again, but only its last level: the
  // parent must exist.
  if (!fs::is_directory(m_DirectoryRootPath)) {
    std::error_code error;
    fs::create_directory(m_DirectoryRootPath, error);
    if (error || !fs::is_directory(m_DirectoryRootPath))
      throw fs::filesystem_error("boost::filesystem::create_directory", m_DirectoryRootPath,
                                 error ? error : std::make_error_code(std::errc::not_a_directory));
  }
  // Only describes the subfolder; createPath is what makes it on disk.
  return ExchangeDirectory(owner, category, m_DirectoryRootPath / name);
}

}  // namespace spooler::common

namespace spooler::client {

using spooler::common::ExchangeDirectory;

// Makes all four folders up front, because write does not create the folder it writes into.
ClientTaskManager::ClientTaskManager() {
  schedulingDirectory().createPath();
  notificationsDirectory().createPath();
  archiveDirectory().createPath();
  proceedingDirectory().createPath();
}

ExchangeDirectory ClientTaskManager::schedulingDirectory() const {
  // The owner matches the writer type set in the TaskManager constructor, which is why submit may
  // write here.
  return directory("scheduling", ExchangeDirectory::Client, 1);
}
ExchangeDirectory ClientTaskManager::notificationsDirectory() const {
  return directory("notifications", ExchangeDirectory::Spooler, 1);
}
ExchangeDirectory ClientTaskManager::proceedingDirectory() const {
  return directory("proceeding", ExchangeDirectory::Spooler, 2);
}
ExchangeDirectory ClientTaskManager::archiveDirectory() const {
  return directory("archive", ExchangeDirectory::Spooler, 2);
}

// Submitting a task with the same id again replaces its earlier file.
fs::path ClientTaskManager::submit(std::shared_ptr<spooler::common::Task> task) {
  return schedulingDirectory().write(m_writerType, task);
}

}  // namespace spooler::client
