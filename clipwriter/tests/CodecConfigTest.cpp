// Codec configuration folders: the installed ones, and folders made by the tests that show
// how lines, data files and missing files are read.
#include <clipwriter/AviGen.h>
#include <clipwriter/CodecConfig.h>
#include <testsupport/TempDir.h>

#include "ClipTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// A folder whose text file has the given lines (CR LF ends) and data files of the given
// sizes (a negative size leaves the file out); byte i of data file n is n * 16 + i.
std::string MakeFolder(const kxtest::TempDir& dir, const std::string& name, const std::vector<std::string>& lines,
                       const std::vector<int>& dataSizes) {
  std::string text;
  for (const auto& l : lines) text += l + "\r\n";
  dir.Write(name + "/codecConf.txt", text);
  for (size_t n = 0; n < dataSizes.size(); ++n) {
    if (dataSizes[n] < 0) continue;
    std::string bytes(static_cast<size_t>(dataSizes[n]), '\0');
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<char>(n * 16 + i);
    dir.Write(name + "/data" + std::to_string(n), bytes);
  }
  return dir.File(name);
}

// Every line of a whole file: integer i carries value 1000 + i, texts "text <i>".
std::vector<std::string> AllLines() {
  size_t count = 0;
  const CodecConfig::Field* fields = CodecConfig::Fields(count);
  std::vector<std::string> lines;
  for (size_t i = 0; i < count; ++i) {
    if (fields[i].kind == CodecConfig::FieldKind::Integer)
      lines.push_back(std::string(fields[i].key) + " " + std::to_string(1000 + i));
    else if (fields[i].kind == CodecConfig::FieldKind::Text)
      lines.push_back(std::string(fields[i].key) + " text with  spaces " + std::to_string(i));
  }
  return lines;
}

TEST(CodecConfig, InstalledFoldersGiveBothPasses) {
  for (const auto& [folder, mode] : {std::pair{cliptest::FirstPassFolder(), 1}, std::pair{cliptest::SecondPassFolder(), 2}}) {
    std::vector<unsigned char> state(CodecConfig::kBufferSize, 0);
    std::string error;
    ASSERT_TRUE(CodecConfig::LoadFolder(folder, state.data(), error)) << error;
    EXPECT_EQ(CodecConfig::ReadInt(state.data(), 0), mode);
    EXPECT_EQ(CodecConfig::ReadInt(state.data(), 4), 3000);
    EXPECT_STREQ(reinterpret_cast<const char*>(state.data() + 280), "(unrestricted)");
    EXPECT_EQ(state[548], 8);   // default intra matrix
    EXPECT_EQ(state[612], 16);  // default inter matrix
    EXPECT_EQ(CodecConfig::ReadInt(state.data(), 2912), 300);  // key interval
  }
}

TEST(CodecConfig, EveryFieldLandsAtItsOffset) {
  kxtest::TempDir dir("kx-codecconf");
  const std::string folder = MakeFolder(dir, "whole", AllLines(), {64, 64, 2048, 28});
  std::vector<unsigned char> state(CodecConfig::kBufferSize, 0);
  std::string error;
  ASSERT_TRUE(CodecConfig::LoadFolder(folder, state.data(), error)) << error;
  size_t count = 0;
  const CodecConfig::Field* fields = CodecConfig::Fields(count);
  ASSERT_EQ(count, 78u);
  int data = 0;
  for (size_t i = 0; i < count; ++i) {
    const auto& f = fields[i];
    if (f.kind == CodecConfig::FieldKind::Integer) {
      EXPECT_EQ(CodecConfig::ReadInt(state.data(), f.offset), static_cast<int>(1000 + i)) << f.key;
    } else if (f.kind == CodecConfig::FieldKind::Text) {
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(state.data() + f.offset)),
                "text with  spaces " + std::to_string(i))
          << f.key;
    } else {
      EXPECT_EQ(state[f.offset], static_cast<unsigned char>(data * 16)) << f.key;
      EXPECT_EQ(state[f.offset + 1], static_cast<unsigned char>(data * 16 + 1)) << f.key;
      ++data;
    }
  }
  EXPECT_EQ(fields[count - 1].offset + fields[count - 1].size, CodecConfig::kStateSize);
}

TEST(CodecConfig, LinesAndFilesAsTheyCome) {
  kxtest::TempDir dir("kx-codecconf");
  struct Case {
    const char* name;
    std::vector<std::string> lines;
    std::vector<int> data;
    bool ok;
    const char* missing;  // the file the error names
  };
  const std::vector<Case> cases = {
      {"bitrate", {"anything 1", "whatever 2500"}, {64, 64, 2048, 28}, true, nullptr},
      {"short", {"a 1", "b 2", "c 3", "d stats", "e 5", "f 6", "g name", "h 8", "i 9", "j 10"}, {64, 64, 2048, 28}, true,
       nullptr},
      {"nodata2", AllLines(), {64, 64, -1, 28}, false, "data2"},
      {"shortdata", AllLines(), {10, 64, 2048, 28}, true, nullptr},
      {"signs", {"mode   -7", "bitrate +12abc", "desired_size nothing", "stats  leading space"}, {64, 64, 2048, 28},
       true, nullptr},
  };
  for (const Case& c : cases) {
    const std::string folder = MakeFolder(dir, c.name, c.lines, c.data);
    std::vector<unsigned char> state(CodecConfig::kBufferSize, 0xAB);
    std::string error;
    EXPECT_EQ(CodecConfig::LoadFolder(folder, state.data(), error), c.ok) << c.name;
    if (c.missing) {
      EXPECT_EQ(error, "Codec config file not found: " + folder + "\\" + c.missing) << c.name;
    }
    const std::string name = c.name;
    if (name == "bitrate") {
      EXPECT_EQ(CodecConfig::ReadInt(state.data(), 4), 2500);
      EXPECT_EQ(CodecConfig::ReadInt(state.data(), 8), static_cast<int>(0xABABABAB));  // end of file: untouched
    } else if (name == "short") {
      EXPECT_EQ(CodecConfig::ReadInt(state.data(), 544), 9);                           // quant_type, the 9th line
      EXPECT_EQ(state[548], 0);                                                         // data0
      EXPECT_EQ(CodecConfig::ReadInt(state.data(), 676), 10);                          // lum_masking
      EXPECT_EQ(CodecConfig::ReadInt(state.data(), 680), static_cast<int>(0xABABABAB));  // after the last line
    } else if (name == "shortdata") {
      EXPECT_EQ(state[548 + 9], 9);
      EXPECT_EQ(state[548 + 10], 0xAB);  // beyond the short file
    } else if (name == "signs") {
      EXPECT_EQ(CodecConfig::ReadInt(state.data(), 0), -7);
      EXPECT_EQ(CodecConfig::ReadInt(state.data(), 4), 12);
      EXPECT_EQ(CodecConfig::ReadInt(state.data(), 8), 0);
      EXPECT_STREQ(reinterpret_cast<const char*>(state.data() + 12), " leading space");
    }
  }
  // No text file at all.
  std::vector<unsigned char> state(CodecConfig::kBufferSize, 0);
  std::string error;
  EXPECT_FALSE(CodecConfig::LoadFolder(dir.File("absent"), state.data(), error));
  EXPECT_EQ(error, "Codec config file not found: " + dir.File("absent") + "\\codecConf.txt");
}

TEST(CodecConfig, LongTextValueIsCutTo259Characters) {
  kxtest::TempDir dir("kx-codecconf");
  const std::string folder = MakeFolder(dir, "long", {"mode 1", "bitrate 2", "desired_size 3", "stats " + std::string(400, 'x')},
                                        {64, 64, 2048, 28});
  std::vector<unsigned char> state(CodecConfig::kBufferSize, 0xAB);
  std::string error;
  ASSERT_TRUE(CodecConfig::LoadFolder(folder, state.data(), error));
  EXPECT_EQ(std::strlen(reinterpret_cast<const char*>(state.data() + 12)), 259u);
  EXPECT_EQ(CodecConfig::ReadInt(state.data(), 272), static_cast<int>(0xABABABAB));
}

}  // namespace
