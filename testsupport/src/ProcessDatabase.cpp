/*
 * Gives the process one database folder and turns free text into database names.
 */
#include <testsupport/ProcessDatabase.h>

#include <testsupport/TempDir.h>

#include <cctype>
#include <functional>

namespace kxtest {

const std::string& ProcessDatabaseFolder() {
  static TempDir dir("kx-db");
  static const std::string folder = dir.Path() + "/db";
  return folder;
}

std::string DatabaseName(const std::string& text) {
  std::string name = text;
  for (char& c : name)
    if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
  // At most 40 + 1 + 6 = 47 characters; the hash covers the full, unreplaced text.
  if (name.size() > 48) name = name.substr(0, 40) + "_" + std::to_string(std::hash<std::string>()(text) % 1000000);
  return name;
}

}  // namespace kxtest
