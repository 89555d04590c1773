// The database of the settings tests and of the libraries above them: one embedded server
// per test process on a private folder, a database of its own per test registered as the program's client, and the
// message boxes the operations show, collected instead of printed.
#pragma once

#include <settings/DatabaseSchema.h>
#include <settings/DbAccess.h>

#include <gtest/gtest.h>
#include <testsupport/ProcessDatabase.h>
#include <testsupport/TempDir.h>
#include <win32/messagebox.h>

#include <functional>
#include <mutex>
#include <string>
#include <vector>

class SettingsTest : public ::testing::Test {
 public:
  static const std::string& Folder() { return kxtest::ProcessDatabaseFolder(); }
  void SetUp() override {
    const std::string name = kxtest::DatabaseNameOfTest("");
    m_db.o_InitDataBaseDir(Folder().c_str(), "");
    ASSERT_EQ(m_db.o_bConnexion(name.c_str(), "", "", "", 3306, 0, 50, "", 0), 1) << m_db.o_strGetLastError();
    // What the test replaces is put back afterwards (an application started earlier in the
    // process keeps its database and message boxes).
    m_previousDb = SetSettingsDatabase(&m_db);
    m_previousBoxes = KxSetMessageBoxHandler([this](HWND, LPCSTR text, LPCSTR, UINT) {
      std::lock_guard<std::mutex> lock(m_messagesMutex);
      m_messages.push_back(text ? text : "");
      return IDOK;
    });
  }
  void TearDown() override {
    KxSetMessageBoxHandler(m_previousBoxes);
    SetSettingsDatabase(m_previousDb);
  }
  // A database at the given schema version, made by the steps up to it.
  void MakeDatabaseAt(int version) {
    ASSERT_TRUE(CreateVersion1Database());
    const DbUpdateStep* steps = GetDbUpdateSteps();
    for (int i = 0; i < GetDbUpdateStepCount() && steps[i].version <= version; ++i) {
      if (std::string(steps[i].statement).rfind("VARN_SOFT_DBUPDATE ", 0) == 0)
        CSoftDatabaseUpdater().Update(steps[i].statement + 19);
      else
        settings::Execute(steps[i].statement);
    }
    settings::Execute("UPDATE version SET DBVersion = ?", {version});
  }
  // A fresh database brought to the current version.
  void MakeCurrentDatabase() {
    UpdateDatabase();
    ASSERT_TRUE(Messages().empty()) << Messages().front();
  }
  std::vector<std::string> Messages() {
    std::lock_guard<std::mutex> lock(m_messagesMutex);
    return m_messages;
  }
  void ClearMessages() {
    std::lock_guard<std::mutex> lock(m_messagesMutex);
    m_messages.clear();
  }
  // The first value of a query's first row, "NULL" for SQL NULL, "" without a row.
  static std::string Value(const char* sql, const nVARNBaseEmbedded::Params& params = {}) {
    auto row = settings::FirstRow(sql, params);
    if (!row) return "";
    return (*row)[0] ? *(*row)[0] : "NULL";
  }

  nVARNBaseEmbedded::CVARNDbEmbedded m_db;
  std::mutex m_messagesMutex;
  std::vector<std::string> m_messages;

 private:
  nVARNBaseEmbedded::CVARNDbEmbedded* m_previousDb = nullptr;
  KxMessageBoxHandler m_previousBoxes;
};
