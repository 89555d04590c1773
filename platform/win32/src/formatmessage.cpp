/*
 * Turns a system error code into a fixed sentence and hands it back in the caller's buffer or in a
 * newly allocated block. The return value is the text length without the terminator, and zero
 * means failure with the last error set. An allocated block comes from malloc, so it has to be
 * released through LocalFree, which calls free.
 */
#include <win32/errors.h>
#include <win32/formatmessage.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>

#ifndef ERROR_MR_MID_NOT_FOUND
#define ERROR_MR_MID_NOT_FOUND 317L
#endif

namespace {
struct Text {
  DWORD code;
  const char* text;
};
// Our own wording of what each code means.
constexpr Text kTexts[] = {
    {0, "The operation succeeded."},
    {2, "The file cannot be found."},
    {3, "The path cannot be found."},
    {5, "Access is denied."},
    {6, "The handle is not valid."},
    {8, "There is not enough memory to complete the operation."},
    {11, "The file has a wrong format."},
    {13, "The data is not valid."},
    {17, "The file cannot be moved to another disk."},
    {18, "There are no more files."},
    {21, "The device is not ready."},
    {31, "A device attached to the system is not working."},
    {32, "The file is in use by another process."},
    {38, "The end of the file has been reached."},
    {50, "The request is not supported."},
    {53, "The network path cannot be found."},
    {80, "The file exists."},
    {87, "A parameter is not valid."},
    {112, "There is not enough space on the disk."},
    {122, "The data area passed is too small."},
    {123, "The file name, folder name or volume label syntax is not valid."},
    {126, "The module cannot be found."},
    {131, "An attempt was made to move the file pointer before the beginning of the file."},
    {145, "The folder is not empty."},
    {183, "The file already exists."},
    {234, "More data is available."},
    {259, "No more data is available."},
    {267, "The folder name is not valid."},
    {1009, "The configuration registry database is corrupt."},
    {1010, "The configuration registry key is not valid."},
    {1011, "The configuration registry key cannot be opened."},
    {1012, "The configuration registry key cannot be read."},
    {1013, "The configuration registry key cannot be written."},
    {1018, "The configuration registry key has been marked for deletion."},
    {1400, "The window handle is not valid."},
    {1444, "The thread identifier is not valid."},
    {1812, "The resource data cannot be found in the image file."},
    {1813, "The resource type cannot be found in the image file."},
    {1814, "The resource name cannot be found in the image file."},
};
}  // namespace

DWORD FormatMessageA(DWORD flags, [[maybe_unused]] LPCVOID source, DWORD messageId, [[maybe_unused]] DWORD languageId, LPSTR buffer,
                     DWORD size, [[maybe_unused]] va_list* arguments) {
  // The buffer is needed in both modes, because the allocating mode writes the block's address
  // through it.
  if ((flags & FORMAT_MESSAGE_FROM_SYSTEM) == 0 || buffer == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  const char* found = nullptr;
  // The scan runs on past a match, so if a code were listed twice the later entry would win.
  for (const Text& t : kTexts)
    if (t.code == messageId) found = t.text;
  if (found == nullptr) {
    SetLastError(ERROR_MR_MID_NOT_FOUND);
    return 0;
  }
  const std::string text = std::string(found) + "\r\n";
  if (flags & FORMAT_MESSAGE_ALLOCATE_BUFFER) {
    // In this mode size is a minimum, not a limit. Code 5 gives 17 characters plus CR LF, so 20
    // bytes with the terminator: size 0 allocates 20, size 64 allocates 64.
    size_t bytes = std::max<size_t>(text.size() + 1, size);
    char* block = static_cast<char*>(std::malloc(bytes));
    if (block == nullptr) {
      SetLastError(ERROR_NOT_ENOUGH_MEMORY);
      return 0;
    }
    // Here buffer is the address of the caller's pointer, not room for text. That pointer is set
    // once the block is filled.
    std::memcpy(block, text.c_str(), text.size() + 1);
    *reinterpret_cast<LPSTR*>(buffer) = block;
    return static_cast<DWORD>(text.size());
  }
  // An equal size is refused too, since the terminator needs one more byte: the 19 characters for
  // code 5 need a size of at least 20. Nothing is written on this path.
  if (size <= text.size()) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return 0;
  }
  std::memcpy(buffer, text.c_str(), text.size() + 1);
  return static_cast<DWORD>(text.size());
}

HLOCAL LocalFree(HLOCAL memory) {
  // Freeing null does nothing, and the null result is how success is reported.
  std::free(memory);
  return nullptr;
}
