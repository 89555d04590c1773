// The task classes: identity, copies and the execution of uploads and messages.
#include <spoolkit/Task.h>

#include <corekit/CGuid.h>
#include <win32/diagnostics.h>

#include <filesystem>
#include <mutex>

namespace spooler::common {

// Every newly built task draws its own id, and the file name follows from it; a copy keeps the id
// and therefore the name.
Task::Task() : m_id(VARN_Utils::CGuid::GenerateId()), m_state(static_cast<State>(1)) {}

bool Task::spoolerQuery() { return true; }

std::string Task::fileName() const { return VARN_Utils::CGuid::Id2string(m_id) + ".xml"; }

}  // namespace spooler::common

namespace export_ {

namespace {
// One process-wide pair of callbacks, shared by all transfer tasks; the lock covers both, so a
// reader never gets the uploader of one call with the error source of another.
struct UploadHooks {
  std::mutex lock;
  TransferTask::Uploader uploader;
  TransferTask::UploadError error;
};
UploadHooks& Hooks() {
  // Built on the first call, which C++ makes thread-safe for local statics.
  static UploadHooks hooks;
  return hooks;
}
}  // namespace

void TransferTask::setUploader(Uploader uploader, UploadError error) {
  std::lock_guard<std::mutex> guard(Hooks().lock);
  Hooks().uploader = std::move(uploader);
  Hooks().error = std::move(error);
}

TransferTask::TransferTask(std::string destinationServerName_, bool deleteAfterTransfert_, bool https_,
                           int32_t destination_http_Post_)
    : destinationServerName(std::move(destinationServerName_)),
      deleteAfterTransfert(deleteAfterTransfert_),
      https(https_),
      destination_http_Post(destination_http_Post_) {
  m_descriptor = "HTTP transfert";
}

std::shared_ptr<spooler::common::Task> TransferTask::clone() const {
  // A copy is the same task: same id, and equal (not shared) file entries.
  auto copy = std::make_shared<TransferTask>(*this);
  // The copy constructor duplicates only the pointers, so without this loop a change to an entry
  // would show in both tasks.
  for (auto& entry : copy->transfertFileList) entry = std::make_shared<TransfertFile>(*entry);
  return copy;
}

void TransferTask::addFile(std::string sourceDirName, std::string sourceFileName, std::string destinationDirName,
                           std::string destinationFileName) {
  transfertFileList.push_back(std::make_shared<TransfertFile>(TransfertFile{
      std::move(sourceDirName), std::move(sourceFileName), std::move(destinationDirName),
      std::move(destinationFileName)}));
}

// Tries every entry before reporting failure: if the second of three uploads returns 0, the first
// and third are still posted, then Failure is thrown.
void TransferTask::execute() {
  Uploader upload;
  UploadError lastError;
  {
    // The callbacks are copied under the lock and called after its release, so a long upload does
    // not hold up setUploader, and a replacement does not affect a run under way.
    std::lock_guard<std::mutex> guard(Hooks().lock);
    upload = Hooks().uploader;
    lastError = Hooks().error;
  }
  bool ok = true;
  for (const auto& entry : transfertFileList) {
    // Without an uploader each entry counts as not posted, while an empty list never gets here and
    // succeeds.
    const int posted = upload ? upload(std::string(), entry->sourceDirName, entry->sourceFileName,
                                       destinationServerName, https ? 1 : 0, destination_http_Post,
                                       entry->destinationFileName)
                              : 0;
    if (posted == 0) {
      ok = false;
      continue;
    }
    // Reached only after a nonzero result, so a source that was not posted stays on disk.
    if (deleteAfterTransfert) {
      // A file already gone is skipped; a refused deletion throws filesystem_error.
      std::filesystem::remove(std::filesystem::path(entry->sourceDirName) / entry->sourceFileName);
    }
  }
  if (!ok) {
    const std::string text = lastError ? lastError() : std::string("no HTTP uploader in this process");
    KxDiagnosticAt(KxLevel::Error, "%s\n", text.c_str());
    throw spooler::common::Failure();
  }
}

}  // namespace export_

namespace spooler::client {

// idTask is the task the message is about; the message has a separate id of its own from the Task
// constructor.
MessageTask::MessageTask(GUID idTask_, std::string message_) : idTask(idTask_), message(std::move(message_)) {}

std::shared_ptr<spooler::common::Task> MessageTask::clone() const { return std::make_shared<MessageTask>(*this); }

void MessageTask::execute() {
  // With no listener set the message is dropped and execution still succeeds.
  if (m_listener) m_listener->notify(idTask, message);
}

}  // namespace spooler::client
