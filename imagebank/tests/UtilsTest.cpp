// Folder, resource and memory functions.
#include <imagebank/ImageBankUtils.h>

#include <win32/resources.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

// Gives a path that does not exist yet; the test creates and removes it. The process id keeps test
// runs at the same time apart, and leftovers under the same name are deleted first.
fs::path Scratch(const char* name) {
  fs::path p = fs::temp_directory_path() / (std::string("imagebank_") + name + "_" + std::to_string(::getpid()));
  fs::remove_all(p);
  return p;
}

TEST(ImageBankUtils, FolderCreationAndExistence) {
  const fs::path dir = Scratch("folders");
  EXPECT_EQ(o_bCreationRepertoire(dir.string().c_str()), 1);
  EXPECT_EQ(o_bCreationRepertoire(dir.string().c_str()), 0);  // exists already
  EXPECT_EQ(o_bCreationRepertoire((dir / "a" / "b").string().c_str()), 0);  // parent missing
  EXPECT_EQ(o_bRepertoireExiste(dir.string().c_str()), 1);
  // The temporary stream closes at the end of the statement, so the file is on disk before the
  // next check, which wants a file not to count as a folder.
  std::ofstream(dir / "file.txt") << "x";
  EXPECT_EQ(o_bRepertoireExiste((dir / "file.txt").string().c_str()), 0);
  EXPECT_EQ(o_bRepertoireExiste((dir / "none").string().c_str()), 0);
  fs::remove_all(dir);
}

TEST(ImageBankUtils, MissingResourceGivesNull) {
  // Starts at a value other than 0, so that the 0 below shows that a failed load clears the
  // length.
  int length = 5;
  EXPECT_EQ(LoadFromRessource(GetModuleHandleA("imagebank_tests"), "NOPE", "XML", length), nullptr);
  EXPECT_EQ(length, 0);
  EXPECT_FALSE(GenerateFileFromRessource(GetModuleHandleA("imagebank_tests"), "unused.bin", 4242, "XML"));
}

TEST(ImageBankUtils, ResourceBytesAndFile) {
  int length = 0;
  HMODULE module = GetModuleHandleA("imagebank_tests");
  // The caller owns the returned array and frees it with delete[]. Its size comes only through
  // length.
  unsigned char* bytes = static_cast<unsigned char*>(LoadFromRessource(module, MAKEINTRESOURCEA(2001), "XML", length));
  ASSERT_NE(bytes, nullptr);
  const std::string text(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
  delete[] bytes;
  EXPECT_NE(text.find("resource bytes"), std::string::npos);
  const fs::path out = Scratch("resource.xml");
  ASSERT_TRUE(GenerateFileFromRessource(module, out.string().c_str(), 2001, "XML"));
  std::ifstream in(out, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>()), text);
  fs::remove(out);
}

TEST(ImageBankUtils, MemoryFigures) {
  const int usedKb = GetProcessUsedMemory();
  EXPECT_GT(usedKb, 0);
  // A ceiling below the resident set leaves 1 byte (or 0 when nothing is free).
  EXPECT_LE(GetAvailableMemory(1024), 1u);
  const uint64_t huge = GetAvailableMemory(~0ull >> 1);
  EXPECT_GT(huge, 1u);
  // The ceiling lies 64 MB above the memory in use. The cast makes the product 64-bit, as an int
  // would overflow from 2 GB on. Only upper limits are checked, because free memory varies.
  const uint64_t room = GetAvailableMemory(static_cast<uint64_t>(usedKb) * 1024 + (64ull << 20));
  EXPECT_LE(room, 64ull << 20);
  EXPECT_LE(room, huge);
}

}  // namespace
