// Exchange folders: creation and the task file written beside, then renamed.
#include <spoolkit/ExchangeDirectory.h>

#include <spoolkit/Config.h>
#include <spoolkit/ExchangeFile.h>

#include <win32/diagnostics.h>

#include <fstream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace spooler::common {

// A path that exists but is no folder is only reported here; callers get no return value, whereas
// an exception from createDirectories passes through to them.
void ExchangeDirectory::createPath() const {
  config::createDirectories(m_path);
  if (!fs::is_directory(m_path))
    KxDiagnosticAt(KxLevel::Error, "Error : Directory '%s' is not a directory \n", m_path.generic_string().c_str());
}

fs::path ExchangeDirectory::write(int32_t writer, const std::shared_ptr<Task>& task) const {
  if (!task) throw std::invalid_argument("no task to write");
  // Only the owner of a folder may add files to it, so a client writing into a Spooler folder is
  // refused before anything touches the disk.
  if (writer != m_owner)
    throw std::logic_error("writer " + std::to_string(writer) + " may not write into " + m_path.generic_string());
  const fs::path final = m_path / task->fileName();
  // A dot name that the spooler process's pattern (*.xml) never matches.
  const fs::path partial = m_path / std::string(1, '.').append(task->fileName()).append(".part");
  {
    // Truncation clears a partial file left by an earlier attempt at the same task, and binary
    // mode keeps the bytes as serialised.
    std::ofstream out(partial, std::ios::out | std::ios::trunc | std::ios::binary);
    if (!out) throw std::runtime_error("cannot open the task file " + partial.generic_string());
    try {
      writeExchangeFile(out, task);
    } catch (...) {
      out.close();
      std::error_code ignored;
      fs::remove(partial, ignored);
      throw;
    }
    // Buffered bytes may fail to reach the disk only now, so the stream is tested after flush and
    // close, before the file gets its final name.
    out.flush();
    out.close();
    if (!out) {
      std::error_code ignored;
      fs::remove(partial, ignored);
      throw std::runtime_error("cannot write the task file " + partial.generic_string());
    }
  }
  std::error_code error;
  fs::rename(partial, final, error);  // replaces a file of the same name at once
  if (error) {
    std::error_code ignored;
    fs::remove(partial, ignored);
    throw std::runtime_error("cannot place the task file " + final.generic_string() + ": " + error.message());
  }
  return final;
}

}  // namespace spooler::common
