// A single-row settings table damaged on the disk while no program ran (the page of its row
// zeroed): the next start reports it, repairs it and makes its row again, and no write
// answers true without storing.
#include <gtest/gtest.h>
#include <testsupport/ChildProcess.h>
#include <testsupport/TempDir.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace {

// What a child of the settings tests printed, up to its end.
std::string Output(const std::string& mode, const std::string& folder, const std::string& config) {
  kxtest::ChildProcess child(KX_SETTINGS_CHILD, {mode, folder}, {"XDG_CONFIG_HOME=" + config});
  const std::string text = child.RestOfOutput();
  child.Wait();
  return text;
}

}  // namespace

TEST(DamagedTable, AZeroedPageOfASingleRowTableIsReportedAndRepairedAndTheWritesStore) {
  const std::string whole = "layout 1: 4 in 1 rows\npreference 1: YES in 1 rows\n";
  for (const char* table : {"derniere_config", "preferences"}) {
    SCOPED_TRACE(table);
    kxtest::TempDir dir("kx-settings-damaged");
    const std::string folder = dir.Path() + "/db";
    ASSERT_NE(Output("update", folder, dir.Path()).find("done\n"), std::string::npos);
    // The table's data file: a bitmap page, then the page of its one row (pages of 8 KB).
    const std::string data = folder + "/varnviewer/" + table + ".MAD";
    ASSERT_GE(std::filesystem::file_size(data), 16384u);
    {
      std::fstream file(data, std::ios::in | std::ios::out | std::ios::binary);
      file.seekp(8192);
      const std::string zeros(8192, '\0');
      file.write(zeros.data(), static_cast<std::streamsize>(zeros.size()));
    }
    const std::string out = Output("write", folder, dir.Path());
    // The opening said so, naming the table, before anything was written: damaged and
    // repaired, its row made again with the defaults.
    const std::string name = std::string("\"") + table + "\"";
    const size_t damaged = out.find("message: The settings table " + name + " is damaged: ");
    ASSERT_NE(damaged, std::string::npos) << out;
    EXPECT_NE(out.find(". It was repaired.\n", damaged), std::string::npos) << out;
    EXPECT_NE(out.find("message: The settings table " + name + " had lost its row"), std::string::npos) << out;
    // Then every write stored what it answered, in the one row of its table.
    EXPECT_EQ(out.substr(out.find("layout ")), whole) << out;
    // The next start finds the tables whole and says nothing.
    EXPECT_EQ(Output("write", folder, dir.Path()), whole);
  }
}
