// File-system utilities: path texts, existence tests, creation, deletion, copy, move,
// listing and size of folders, the temporary, special and application folders. Paths are
// ISO-8859-15 texts where '\' and '/' both separate. Member operations answer false (or
// -1) on failure and keep the error's text and system code in the object; static ones
// keep nothing.
#pragma once

#include <corekit/CFExeption.h>
#include <mfc/CString.h>

#include <cstdint>
#include <string>
#include <vector>

namespace VARN_Utils {

class CFileOperation : public CFExeption {
 public:
  CFileOperation() = default;
  CFileOperation(const CFileOperation&) = default;
  CFileOperation& operator=(const CFileOperation&) = default;
  ~CFileOperation() = default;

  // The file opens for reading.
  static bool IsFileExistEx(const char* path);
  static bool IsFileExist(CString path);
  // Creates the file only when it does not exist; true when created.
  static bool CreateNewFile(const char* path);
  // The path exists (a file passes too).
  static bool IsDirectoryExist(CString path);
  // Appends '\' to a path of 2 or more characters that does not end with '\'.
  static void EnsureEndBackSlashDirectoryPath(CString& path);
  // Removes one trailing '\' ('/' is left).
  static void RemoveEndBackSlashDirectoryPath(CString& path);
  // The text after the last separator (the whole path when there is none).
  static CString GetFileName(const CString& path);
  // The text before the last separator (the whole path when there is none).
  static CString GetFolderName(const char* path);
  // first + second with exactly one separator between them.
  static CString ConcatPaths(CString first, const CString& second, bool unused = false);
  // The size of a file in bytes; false (size untouched) when it does not exist. The int
  // form also fails for a file of 2 GB or more rather than cutting its size.
  static bool GetFileSize(CString path, int64_t& size);
  static bool GetFileSize(CString path, int& size);
  // Deletes everything in the folder, then the folder unless keepFolder; true when all
  // succeeded. Links inside are removed as links: what they lead to is never touched.
  static bool DeleteRecursiveFolder(const char* folder, bool keepFolder);
  // The path of a shell special folder (CSIDL value); empty when there is none.
  static CString GetSpecialFolderLocation(int csidl);
  // The folder of the program's executable.
  static bool GetAppPath(std::string* path);
  // The whole file in a buffer from malloc (the caller frees it with free).
  static bool LoadFileInMemory(const char* path, char*& buffer, int& size);

  // Creates one folder (one trailing '\' removed first); an existing folder fails.
  bool o_bCreateFolder(const CString& folder);
  // Creates the folders along the path; the last one must be new.
  bool createRecursiveFolder(const CString& folder);
  // Creates the missing folders along an absolute path; true when the path exists.
  bool CreateRecursiveFolder(const char* folder);
  // Total size in bytes of the files below the folder (0 when it is missing), -1 on
  // failure. Links to folders are not followed.
  int64_t o_bGetFolderSize(CString folder);
  // *empty := the folder holds no entry (a missing folder reads as empty).
  bool IsFolderEmpty(const CString& folder, bool* empty);
  // The user's private temporary folder, ending with a separator.
  bool GetWindowDirectoryTemp(CString& folder);
  bool GetFullWindowDirectoryTemp(CString& folder);
  bool o_bMoveFileWithOverride(const char* from, const char* to);
  bool o_bDeleteFile(const char* path);
  // Copies over an existing target; with createFolder the target's folder is made first.
  bool o_CopyFileWithOverride(const char* from, const char* to, bool createFolder);
  // Appends the path of every sub-folder (depth first when recursive).
  bool o_GetFoldersInFolder(const char* folder, std::vector<std::string>& list, bool recursive);
  // Appends the path of every file matching the wildcard pattern: the folder's own
  // first, then each sub-folder's in depth-first folder order when recursive.
  bool o_GetFilesWithExtInFolder(const char* folder, const char* pattern, std::vector<std::string>& list,
                                 bool recursive);
  // Copies a folder tree, empty folders included, over what exists at the target.
  bool CopyFolderWithOverride(const char* from, const char* to, bool createTarget);

 private:
  bool KeepSystemError(unsigned long code);
  bool KeepText(const std::string& text);
  // The temporary folder from a system answer of that length, or the failure kept.
  bool TempFolderAnswer(unsigned long length, const char* buffer, CString& folder);
  bool ListFolders(const std::string& folder, std::vector<std::string>& list, bool recursive);
  bool ListFiles(const std::string& folder, const char* pattern, std::vector<std::string>& list);
};

}  // namespace VARN_Utils
