// One folder of the spooler's exchange directory and the writing of task files into it.
#pragma once

#include <spoolkit/Task.h>

#include <cstdint>
#include <filesystem>
#include <memory>

namespace spooler::common {

class ExchangeDirectory {
 public:
  // Who writes task files into a folder.
  enum Owner : int32_t { Client = 1, Spooler = 2 };

  ExchangeDirectory(int32_t owner, int32_t category, std::filesystem::path path)
      : m_owner(owner), m_category(category), m_path(std::move(path)) {}
  virtual ~ExchangeDirectory() = default;

  // Creates the folder and its missing parents; a path that is still no folder afterwards is
  // reported ("Error : Directory '...' is not a directory ").
  void createPath() const;
  // Writes the task's file into the folder and answers its path. The writer must own the
  // folder (std::logic_error otherwise). The file is written beside its final name and then
  // renamed, so that the spooler process never reads a half-written task; a failure throws
  // std::runtime_error and leaves no file behind.
  std::filesystem::path write(int32_t writer, const std::shared_ptr<Task>& task) const;

  int32_t owner() const { return m_owner; }
  int32_t category() const { return m_category; }
  const std::filesystem::path& path() const { return m_path; }

 private:
  int32_t m_owner;
  int32_t m_category;
  std::filesystem::path m_path;
};

}  // namespace spooler::common
