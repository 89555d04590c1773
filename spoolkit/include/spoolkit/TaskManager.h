// The client task manager: finds the exchange directory through spooler.conf, creates its
// four folders and writes submitted tasks into "scheduling". One manager per process at a
// time; it lives for one upload.
#pragma once

#include <spoolkit/ExchangeDirectory.h>
#include <spoolkit/Task.h>

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>

// Allows one live object of T per process.
template <typename T>
class singleton {
 protected:
  singleton() {
    if (Live().exchange(true)) throw std::runtime_error("Trying to construct another instance of singleton");
  }
  ~singleton() { Live() = false; }
  singleton(const singleton&) = delete;
  singleton& operator=(const singleton&) = delete;

 private:
  static std::atomic<bool>& Live() {
    static std::atomic<bool> live{false};
    return live;
  }
};

namespace spooler::common {

class TaskManager : public singleton<TaskManager> {
 public:
  TaskManager();
  virtual ~TaskManager() = default;
  int32_t writerType() const { return m_writerType; }
  const std::filesystem::path& rootPath() const { return m_DirectoryRootPath; }

 protected:
  // The folder's ExchangeDirectory, the root made sure to exist (one level).
  ExchangeDirectory directory(const char* name, int32_t owner, int32_t category) const;

  int32_t m_writerType;
  std::filesystem::path m_DirectoryRootPath;
};

}  // namespace spooler::common

namespace spooler::client {

class ClientTaskManager : public spooler::common::TaskManager {
 public:
  ClientTaskManager();
  // Writes the task's file into the scheduling folder and answers its path.
  std::filesystem::path submit(std::shared_ptr<spooler::common::Task> task);

  spooler::common::ExchangeDirectory schedulingDirectory() const;
  spooler::common::ExchangeDirectory notificationsDirectory() const;
  spooler::common::ExchangeDirectory proceedingDirectory() const;
  spooler::common::ExchangeDirectory archiveDirectory() const;

 private:
  std::map<std::string, std::shared_ptr<spooler::common::Task>> m_pending;  // kept empty here
  std::map<std::string, std::string> m_messages;                            // kept empty here
};

}  // namespace spooler::client
