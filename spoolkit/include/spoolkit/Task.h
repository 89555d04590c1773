// Upload tasks handed to the spooler process. Their serialised form (ExchangeFile.h) is the
// wire format that the program and the spooler process share, so the members and their
// order are fixed.
#pragma once

#include <win32/guid.h>

#include <cstdint>
#include <exception>
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace spooler::common {

// A point in time of a task's history: a calendar date and a time of day, or one of the
// special values ("not-a-date-time", "+infinity", "-infinity").
struct TaskTime {
  enum class Special { None, NotADateTime, PosInfinity, NegInfinity };
  Special special = Special::NotADateTime;
  int year = 0, month = 0, day = 0;
  int64_t hours = 0, minutes = 0, seconds = 0, fractionalSeconds = 0;
};

class Task;

// Receives the notification of a message task.
class TaskListener {
 public:
  virtual ~TaskListener() = default;
  virtual void notify(GUID taskId, std::string message) = 0;
};

// Raised by a task whose execution failed (the reason went to the standard error stream).
class Failure : public std::exception {
 public:
  const char* what() const noexcept override { return "spooler::common::Failure"; }
};

class Task {
 public:
  enum State : int32_t {};
  using HistoryEntry = std::pair<TaskTime, State>;

  Task();
  Task(const Task&) = default;
  Task& operator=(const Task&) = default;
  virtual ~Task() = default;

  virtual std::shared_ptr<Task> clone() const = 0;
  virtual const char* exportKey() const = 0;
  // Called by the spooler process only.
  virtual bool spoolerQuery();
  virtual void spoolerHook() = 0;
  virtual void execute() = 0;

  void setDescriptor(std::string descriptor) { m_descriptor = std::move(descriptor); }
  const std::string& descriptor() const { return m_descriptor; }
  const GUID& id() const { return m_id; }
  State state() const { return m_state; }
  const std::list<HistoryEntry>& history() const { return m_history; }
  TaskListener* listener() const { return m_listener; }
  void setListener(TaskListener* listener) { m_listener = listener; }
  // The name of the task's file: the lower-case hyphenated id and ".xml".
  std::string fileName() const;

 protected:
  GUID m_id;
  State m_state;
  std::list<HistoryEntry> m_history;
  std::shared_ptr<void> m_spoolerData;  // the spooler process's own; never serialised
  std::string m_descriptor;
  int32_t m_spoolerValue = 0;           // the spooler process's own; never serialised
  TaskListener* m_listener = nullptr;   // not owned
};

}  // namespace spooler::common

namespace export_ {

// One file of an upload.
struct TransfertFile {
  std::string sourceDirName;
  std::string sourceFileName;
  std::string destinationDirName;  // recorded only
  std::string destinationFileName;
};

// Uploads files to the image server by HTTP POST (run by the spooler process).
class TransferTask : public spooler::common::Task {
 public:
  // The HTTP upload of one file: (empty text, source folder, source name, server, https 0/1,
  // destination code, destination name) -> non-zero when the file was posted.
  using Uploader = std::function<int(const std::string&, const std::string&, const std::string&,
                                     const std::string&, int, int32_t, const std::string&)>;
  // The last error text of the uploader.
  using UploadError = std::function<std::string()>;

  TransferTask(std::string destinationServerName, bool deleteAfterTransfert, bool https,
               int32_t destination_http_Post);

  std::shared_ptr<spooler::common::Task> clone() const override;
  const char* exportKey() const override { return "export_::TransferTask"; }
  bool spoolerQuery() override { return true; }
  void spoolerHook() override {}
  // Uploads every file in list order; the ones posted are deleted when asked. Throws
  // Failure after all were tried when one failed.
  void execute() override;

  void addFile(std::string sourceDirName, std::string sourceFileName, std::string destinationDirName,
               std::string destinationFileName);

  const std::vector<std::shared_ptr<TransfertFile>>& files() const { return transfertFileList; }
  const std::string& serverName() const { return destinationServerName; }
  bool deleteAfter() const { return deleteAfterTransfert; }
  bool useHttps() const { return https; }
  int32_t httpDestination() const { return destination_http_Post; }

  // The process's uploader (the spooler process installs its HTTP client; without one
  // every upload fails).
  static void setUploader(Uploader uploader, UploadError error);

 private:
  std::vector<std::shared_ptr<TransfertFile>> transfertFileList;
  std::string destinationServerName;
  bool deleteAfterTransfert;
  bool https;
  int32_t destination_http_Post;
};

}  // namespace export_

namespace spooler::client {

// A notification about another task (the spooler process makes these).
class MessageTask : public spooler::common::Task {
 public:
  MessageTask(GUID idTask, std::string message);
  std::shared_ptr<spooler::common::Task> clone() const override;
  const char* exportKey() const override { return "spooler::client::MessageTask"; }
  bool spoolerQuery() override { return false; }
  void spoolerHook() override {}
  void execute() override;

  const GUID& taskId() const { return idTask; }
  const std::string& text() const { return message; }

 private:
  GUID idTask;
  std::string message;
};

}  // namespace spooler::client
