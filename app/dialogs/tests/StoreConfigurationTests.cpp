// The store and gateway configuration driven through its controls over a settings
// database: adding, sorting, Set by the description as it stood, Delete and the row it
// selects next, duplicates and empty fields, the port and the gateway's connection mode.
#include <testsupport/DialogFixture.h>

#include <dialogs/CStoreConfiguration.h>
#include <dialogs/DialogIds.h>

namespace {

using namespace kxdlgtest;

std::vector<std::string> Column(HWND h, int listId, int column) {
  HWND list = Item(h, listId);
  std::vector<std::string> out;
  const int n = static_cast<int>(SendMessageA(list, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < n; ++i) {
    char text[256] = {0};
    LVITEMA item{};
    item.iSubItem = column;
    item.pszText = text;
    item.cchTextMax = sizeof text;
    SendMessageA(list, LVM_GETITEMTEXTA, i, reinterpret_cast<LPARAM>(&item));
    out.emplace_back(text);
  }
  return out;
}
void ClickRow(HWND h, int listId, int row) {
  HWND list = Item(h, listId);
  RECT r{LVIR_BOUNDS, 0, 0, 0};
  SendMessageA(list, LVM_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&r));
  kxtest::Click(list, POINT{r.left + 10, (r.top + r.bottom) / 2});
}
// A click on the column's part of the header row at the top of the list.
// offset: where in the column (two quick clicks at one place would be a double click).
void ClickHeader(HWND h, int listId, int column, int offset = 5) {
  HWND list = Item(h, listId);
  int x = 0;
  for (int c = 0; c < column; ++c) x += static_cast<int>(SendMessageA(list, LVM_GETCOLUMNWIDTH, c, 0));
  kxtest::Click(list, POINT{x + offset, 4});
}
void FillStore(HWND h, const char* description, const char* ae, const char* host, const char* port) {
  TypeInto(h, IDC_ST_DESCRIPTION, description);
  TypeInto(h, IDC_ST_AETITLE, ae);
  TypeInto(h, IDC_ST_HOST, host);
  TypeInto(h, IDC_ST_PORT, port);
}

class StoreConfiguration : public DatabaseDialogTest {
 protected:
  void ResetTables() override {
    settings::Execute("DELETE FROM store");
    settings::Execute("DELETE FROM gateway");
  }
  void AddStore(const char* description, const char* ae, const char* host, int port) {
    settings::Execute("INSERT INTO store SET description = ?, ae_title = ?, hostname = ?, port = ?",
                      {description, ae, host, port});
  }
};

TEST_F(StoreConfiguration, AddsStoresAndGatewaysThatTheNextOpeningLists) {
  for (const char* lang : {"FR", "EN"}) {
    SetLanguage(lang);
    ResetTables();
    {
      CStoreConfiguration dlg;
      MessageBoxes boxes;
      RunModal(dlg, {[&](HWND h) {
        FillStore(h, "PACS", "PACS-AE", "pacs.local", "11112");
        ClickItem(h, IDC_ST_ADD);
        FillStore(h, "Archive", "ARCH", "archive.local", "104");
        ClickItem(h, IDC_ST_ADD);
        TypeInto(h, IDC_GW_DESCRIPTION, "Web server");
        TypeInto(h, IDC_GW_HOST, "kolt.example.org");
        SelectComboEntry(h, IDC_GW_MODE, 1);
        ClickItem(h, IDC_GW_ADD);
        ClickRow(h, IDC_ST_LIST, 1);
        ClickRow(h, IDC_GW_LIST, 0);
        SavePicture(h, "store_configuration");
        ClickItem(h, IDOK);
        return true;
      }});
      EXPECT_TRUE(boxes.Texts().empty());
    }
    EXPECT_EQ((std::vector<std::string>{"Archive|ARCH|archive.local|104", "PACS|PACS-AE|pacs.local|11112"}),
              Rows("SELECT description, ae_title, hostname, port FROM store ORDER BY description"));
    EXPECT_EQ((std::vector<std::string>{"Web server|kolt.example.org|HTTPS"}),
              Rows("SELECT description, hostname, ConnectionMode FROM gateway"));
    CStoreConfiguration again;
    std::vector<std::string> stores, gatewayShown;
    RunModal(again, {[&](HWND h) {
      stores = Column(h, IDC_ST_LIST, 0);
      ClickRow(h, IDC_GW_LIST, 0);
      gatewayShown = {ItemText(h, IDC_GW_DESCRIPTION), ItemText(h, IDC_GW_HOST), ItemText(h, IDC_GW_MODE)};
      ClickItem(h, IDOK);
      return true;
    }});
    EXPECT_EQ((std::vector<std::string>{"Archive", "PACS"}), stores);  // sorted by description
    EXPECT_EQ((std::vector<std::string>{"Web server", "kolt.example.org", "HTTPS"}), gatewayShown);
  }
}

TEST_F(StoreConfiguration, PortsSortByTheirNumericValue) {
  AddStore("A", "A", "a", 2000);
  AddStore("B", "B", "b", 104);
  AddStore("C", "C", "c", 11112);
  CStoreConfiguration dlg;
  std::vector<std::vector<std::string>> orders;
  RunModal(dlg, {[&](HWND h) {
    orders.push_back(Column(h, IDC_ST_LIST, 3));
    ClickHeader(h, IDC_ST_LIST, 3);
    orders.push_back(Column(h, IDC_ST_LIST, 3));
    ClickHeader(h, IDC_ST_LIST, 3, 30);
    orders.push_back(Column(h, IDC_ST_LIST, 3));
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::vector<std::string>>{
                {"2000", "104", "11112"}, {"11112", "2000", "104"}, {"104", "2000", "11112"}}),
            orders);
}

TEST_F(StoreConfiguration, TextColumnsSortByteByByteAndEachClickReversesTheDirection) {
  AddStore("beta", "C-AE", "h2", 1);
  AddStore("Zulu", "A-AE", "h3", 2);
  AddStore("alpha", "B-AE", "h1", 3);
  settings::Execute("INSERT INTO gateway SET description = 'web', hostname = 'b.example.org', ConnectionMode = 'HTTP'");
  settings::Execute("INSERT INTO gateway SET description = 'Web 2', hostname = 'c.example.org', ConnectionMode = 'HTTP'");
  settings::Execute("INSERT INTO gateway SET description = 'Archive', hostname = 'a.example.org', ConnectionMode = 'HTTP'");
  CStoreConfiguration dlg;
  std::vector<std::vector<std::string>> stores, gateways;
  RunModal(dlg, {[&](HWND h) {
    stores.push_back(Column(h, IDC_ST_LIST, 0));
    gateways.push_back(Column(h, IDC_GW_LIST, 0));
    for (int column : {1, 2, 0}) {
      ClickHeader(h, IDC_ST_LIST, column, 5 + column);
      stores.push_back(Column(h, IDC_ST_LIST, 0));
    }
    int offset = 5;  // a new place each time: no double click
    for (int column : {1, 1, 0}) {
      ClickHeader(h, IDC_GW_LIST, column, offset += 20);
      gateways.push_back(Column(h, IDC_GW_LIST, 0));
    }
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::vector<std::string>>{
                {"Zulu", "alpha", "beta"},  // opened by description, upper case first
                {"beta", "alpha", "Zulu"},  // AE title descending: C, B, A
                {"alpha", "beta", "Zulu"},  // host ascending: h1, h2, h3
                {"beta", "alpha", "Zulu"},  // description descending
            }),
            stores);
  EXPECT_EQ((std::vector<std::vector<std::string>>{
                {"Archive", "Web 2", "web"},
                {"Web 2", "web", "Archive"},  // host descending: c, b, a
                {"Archive", "web", "Web 2"},  // host ascending
                {"web", "Web 2", "Archive"},  // description descending
            }),
            gateways);
}

TEST_F(StoreConfiguration, SetRenamesTheChosenRowAndDoesNothingBeforeAChoice) {
  AddStore("PACS", "PACS-AE", "pacs.local", 104);
  CStoreConfiguration dlg;
  RunModal(dlg, {[&](HWND h) {
    ClickItem(h, IDC_ST_SET);  // the edits are empty: no listed row has an empty description
    ClickRow(h, IDC_ST_LIST, 0);
    TypeInto(h, IDC_ST_DESCRIPTION, "Main PACS");
    TypeInto(h, IDC_ST_PORT, "4242");
    ClickItem(h, IDC_ST_SET);
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::string>{"Main PACS|PACS-AE|pacs.local|4242"}),
            Rows("SELECT description, ae_title, hostname, port FROM store"));
}

TEST_F(StoreConfiguration, DeleteSelectsTheNewLastRowAndEmptiesTheEditsAfterTheOnlyOne) {
  AddStore("A", "A", "a", 1);
  AddStore("B", "B", "b", 2);
  CStoreConfiguration dlg;
  std::vector<std::string> shown;
  RunModal(dlg, {[&](HWND h) {
    ClickRow(h, IDC_ST_LIST, 1);
    ClickItem(h, IDC_ST_DELETE);
    shown.push_back(ItemText(h, IDC_ST_DESCRIPTION));
    ClickItem(h, IDC_ST_DELETE);
    shown.push_back(ItemText(h, IDC_ST_DESCRIPTION) + ItemText(h, IDC_ST_PORT));
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::string>{"A", ""}), shown);
  EXPECT_EQ("0", Value("SELECT COUNT(*) FROM store"));
}

TEST_F(StoreConfiguration, DuplicatesEmptyFieldsAndBadPortsStoreNothing) {
  AddStore("PACS", "PACS-AE", "pacs.local", 104);
  settings::Execute("INSERT INTO gateway SET description = 'Web', hostname = 'one.example.org', ConnectionMode = 'HTTP'");
  CStoreConfiguration dlg;
  MessageBoxes boxes;
  RunModal(dlg, {[&](HWND h) {
    FillStore(h, "pacs", "X", "x.local", "104");  // same description in other letters
    ClickItem(h, IDC_ST_ADD);
    FillStore(h, "New", "", "x.local", "104");  // an empty field: ignored without a message
    ClickItem(h, IDC_ST_ADD);
    FillStore(h, "New", "NEW", "x.local", "www");
    ClickItem(h, IDC_ST_ADD);
    TypeInto(h, IDC_GW_DESCRIPTION, "WEB");
    TypeInto(h, IDC_GW_HOST, "two.example.org");
    ClickItem(h, IDC_GW_ADD);
    TypeInto(h, IDC_GW_DESCRIPTION, "Other");
    TypeInto(h, IDC_GW_HOST, "one.example.org");  // only the host in common: accepted
    ClickItem(h, IDC_GW_ADD);
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::string>{"This description already exists. Please choose a different one.",
                                      "The port must be a number between 1 and 65535.",
                                      "This description already exists. Please choose a different one."}),
            boxes.Texts());
  EXPECT_EQ("1", Value("SELECT COUNT(*) FROM store"));
  EXPECT_EQ((std::vector<std::string>{"Other|one.example.org", "Web|one.example.org"}),
            Rows("SELECT description, hostname FROM gateway ORDER BY description"));
}

// How a destination is reached: the compression chosen, TLS with its three files and the
// two time-outs are stored with the row and shown again when the row is chosen; a TLS
// destination without the certificates to trust, a key without its certificate and a
// time-out that is no number of seconds store nothing; a syntax the list does not name
// (set elsewhere) is shown by its UID and kept by Set.
TEST_F(StoreConfiguration, CompressionTlsAndTimeOutsAreStoredShownAndChecked) {
  AddStore("Other", "OTHER", "other.local", 104);
  settings::Execute("UPDATE store SET transfer_syntax = '1.2.840.10008.1.2.4.90' WHERE description = 'Other'");
  CStoreConfiguration dlg;
  MessageBoxes boxes;
  std::vector<std::string> shown;
  RunModal(dlg, {[&](HWND h) {
    FillStore(h, "Secure", "SECURE", "pacs.local", "2762");
    SelectComboEntry(h, IDC_ST_COMPRESSION, 1);  // JPEG lossless
    ClickItem(h, IDC_ST_TLS);
    TypeInto(h, IDC_ST_TLS_KEY, "/home/me/keys/station.key");
    TypeInto(h, IDC_ST_TLS_CERTIFICATE, "/home/me/keys/station.pem");
    ClickItem(h, IDC_ST_ADD);  // no certificates to trust: refused
    TypeInto(h, IDC_ST_TLS_TRUSTED, "/etc/pacs/ca.pem");
    TypeInto(h, IDC_ST_TLS_CERTIFICATE, "");
    ClickItem(h, IDC_ST_ADD);  // a key without its certificate: refused
    TypeInto(h, IDC_ST_TLS_CERTIFICATE, "/home/me/keys/station.pem");
    TypeInto(h, IDC_ST_CONNECT_TIMEOUT, "0");
    ClickItem(h, IDC_ST_ADD);  // no time-out of 0 seconds
    TypeInto(h, IDC_ST_CONNECT_TIMEOUT, "5");
    TypeInto(h, IDC_ST_RESPONSE_TIMEOUT, "20");
    ClickItem(h, IDC_ST_ADD);
    // The list is sorted: "Other" first, then "Secure".
    ClickRow(h, IDC_ST_LIST, 1);
    shown = {ItemText(h, IDC_ST_COMPRESSION), IsChecked(h, IDC_ST_TLS) ? "TLS" : "plain",
             ItemText(h, IDC_ST_TLS_KEY),     ItemText(h, IDC_ST_TLS_CERTIFICATE),
             ItemText(h, IDC_ST_TLS_TRUSTED), ItemText(h, IDC_ST_CONNECT_TIMEOUT),
             ItemText(h, IDC_ST_RESPONSE_TIMEOUT)};
    EXPECT_TRUE(IsEnabled(h, IDC_ST_COMPRESSION));
    SavePicture(h, "store_configuration_tls");
    ClickRow(h, IDC_ST_LIST, 0);
    shown.push_back(ItemText(h, IDC_ST_COMPRESSION));
    shown.push_back(IsChecked(h, IDC_ST_TLS) ? "TLS" : "plain");
    TypeInto(h, IDC_ST_PORT, "105");
    ClickItem(h, IDC_ST_SET);
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ((std::vector<std::string>{"A secure connection needs the file of the certificates trusted for the destination.",
                                      "The private key and the certificate files go together: give both or neither.",
                                      "The time-outs must be numbers of seconds between 1 and 3600."}),
            boxes.Texts());
  EXPECT_EQ((std::vector<std::string>{"Other|105|1.2.840.10008.1.2.4.90|NO|||15|60",
                                      "Secure|2762|1.2.840.10008.1.2.4.70|YES|/home/me/keys/station.key|"
                                      "/etc/pacs/ca.pem|5|20"}),
            Rows("SELECT description, port, transfer_syntax, use_tls, tls_private_key_file, "
                 "tls_trusted_certificates_file, connect_timeout, response_timeout FROM store ORDER BY description"));
  EXPECT_EQ((std::vector<std::string>{"JPEG lossless", "TLS", "/home/me/keys/station.key", "/home/me/keys/station.pem",
                                      "/etc/pacs/ca.pem", "5", "20", "1.2.840.10008.1.2.4.90", "plain"}),
            shown);
}

}  // namespace
