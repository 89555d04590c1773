// The destination of an images transfer driven through its controls over a settings
// database: the mode and entry it opens with (no stores, a remembered choice, the open
// study's gateway), selections reading their rows, the anonymisation fields, OK storing
// the choice and Cancel storing nothing, and a failing table.
#include <testsupport/DialogFixture.h>

#include <dialogs/CStoreSelect.h>
#include <dialogs/DialogIds.h>

namespace {

using namespace kxdlgtest;

std::string Shown(HWND h, int id) {
  HWND combo = Item(h, id);
  const int i = static_cast<int>(SendMessageA(combo, CB_GETCURSEL, 0, 0));
  if (i < 0) return "<none>";
  char text[256] = {0};
  SendMessageA(combo, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text));
  return text;
}

// What the dialog shows: the checked kind, the enabled list and its entry.
struct Opening {
  bool intranet = false, extranet = false, storesEnabled = false, gatewaysEnabled = false;
  std::string store, gateway;
  // Compares the six members together, so a test states the whole expected picture in one
  // EXPECT_EQ, including the list that is disabled.
  bool operator==(const Opening&) const = default;
};
// Google Test finds this by argument-dependent lookup and prints both pictures when a comparison
// fails. It has to stay in the namespace of Opening, otherwise the failure shows raw bytes.
std::ostream& operator<<(std::ostream& os, const Opening& o) {
  return os << "intranet " << o.intranet << " extranet " << o.extranet << " stores " << o.storesEnabled << " "
            << o.store << " gateways " << o.gatewaysEnabled << " " << o.gateway;
}
// The values follow the member order of Opening. The first four are all bool, so exchanging two of
// them still compiles and would silently check the wrong control. It must run while the dialog is
// open, hence the calls from inside the RunModal steps.
Opening Look(HWND h) {
  return {IsChecked(h, IDC_SS_INTRANET), IsChecked(h, IDC_SS_EXTRANET),   IsEnabled(h, IDC_SS_STORE_LIST),
          IsEnabled(h, IDC_SS_GATEWAY_LIST), Shown(h, IDC_SS_STORE_LIST), Shown(h, IDC_SS_GATEWAY_LIST)};
}

class StoreSelect : public DatabaseDialogTest {
 protected:
  // Leaves both destination tables empty and no remembered choice.
  void ResetTables() override {
    settings::Execute("DELETE FROM store");
    settings::Execute("DELETE FROM gateway");
    // The row is blanked, not deleted: Remember is an UPDATE and LastChoice reads row 0, so both
    // need the row to exist.
    settings::Execute("UPDATE derniere_config SET LastExportType = NULL, code_export = NULL");
  }
  static void AddStore(const char* description, const char* ae, const char* host, int port) {
    settings::Execute("INSERT INTO store SET description = ?, ae_title = ?, hostname = ?, port = ?",
                      {description, ae, host, port});
  }
  static void AddGateway(const char* description, const char* host) {
    settings::Execute("INSERT INTO gateway SET description = ?, hostname = ?, ConnectionMode = 'HTTPS'",
                      {description, host});
  }
  // Writes the two columns that OK writes, which lets a test open the dialog on a choice no
  // earlier dialog made. The index is a zero-based position in the list, not a key of the table.
  static void Remember(const char* kind, int index) {
    settings::Execute("UPDATE derniere_config SET LastExportType = ?, code_export = ?", {kind, index});
  }
  // The columns come back joined by a bar, with NULL spelled out: "Store|1" after a choice,
  // "NULL|NULL" when nothing was stored. at(0) throws if the configuration row is gone.
  static std::string LastChoice() {
    return Rows("SELECT LastExportType, code_export FROM derniere_config").at(0);
  }
};

// With no store the dialog opens on the extranet. The gateway whose host equals the study's image
// server is offered, else the first entry of the list.
TEST_F(StoreSelect, WithoutStoresItOpensOnTheFirstGatewayOrTheOneOfTheStudysServer) {
  AddGateway("Web north", "north.example.org");
  AddGateway("Web east", "east.example.org");
  struct Case {
    const char* serverHost;
    const char* gateway;
    const char* gatewayHost;
  };
  // The gateways are inserted north first, yet an empty server host gives "Web east": first means
  // first in the list's alphabetical order, not in insertion order. The north case is the one that
  // shows the host being matched, since east would be chosen anyway.
  for (const Case& c : {Case{"", "Web east", "east.example.org"},
                        Case{"north.example.org", "Web north", "north.example.org"},
                        Case{"east.example.org", "Web east", "east.example.org"}}) {
    SCOPED_TRACE(c.serverHost);
    CStoreSelect dlg;
    // Set before RunModal, because the opening selection depends on it.
    dlg.m_imageServerHost = c.serverHost;
    Opening seen;
    EXPECT_EQ(IDOK, RunModal(dlg, {[&](HWND h) {
                seen = Look(h);
                ClickItem(h, IDOK);
                return true;
              }}));
    EXPECT_EQ((Opening{false, true, false, true, "<none>", c.gateway}), seen);
    // Kind 1 is the gateway side, kind 0 the store side.
    EXPECT_EQ(1, dlg.m_destinationKind);
    EXPECT_EQ(c.gateway, std::string(dlg.m_gatewayDescription.GetString()));
    EXPECT_EQ(c.gatewayHost, std::string(dlg.m_gatewayHost.GetString()));
  }
}

// A remembered choice is used when its index exists in the list of its kind. Otherwise the dialog
// falls back to the first store, on the intranet.
TEST_F(StoreSelect, TheRememberedChoiceIsOfferedWhileItsListHoldsTheEntry) {
  AddStore("Lab's PACS", "LAB", "lab.local", 11112);  // a quote in a bound value
  AddStore("Archive", "ARCH", "archive.local", 104);
  AddStore("Cardiology", "CARDIO", "cardio.local", 4242);
  AddGateway("Web north", "north.example.org");
  AddGateway("Web east", "east.example.org");
  struct Case {
    const char* kind;
    int index;
    const char* serverHost;
    Opening expected;
  };
  // The list order is Archive 0, Cardiology 1, Lab's PACS 2, and Web east 0, Web north 1. So
  // "Store" 2 gives "Lab's PACS" although it was inserted first, "Store" 3 is one past the end,
  // and "Gateway" 7 fails and even changes the side back to the intranet. In the "Gateway" 0 case
  // the study's server wins over the remembered "Web east".
  const Case cases[] = {
      // The gateway list shows the first gateway row while the store list is in use.
      {"Store", 2, "", {true, false, true, false, "Lab's PACS", "Web north"}},
      {"Store", 3, "", {true, false, true, false, "Archive", "Web north"}},  // no such entry: the first store
      {"Gateway", 1, "", {false, true, false, true, "Archive", "Web north"}},
      {"Gateway", 0, "north.example.org", {false, true, false, true, "Archive", "Web north"}},  // the study's own
      {"Gateway", 7, "", {true, false, true, false, "Archive", "Web north"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.kind) + " " + std::to_string(c.index) + " " + c.serverHost);
    Remember(c.kind, c.index);
    // A new dialog per case, so that no member filled by the previous opening can influence this
    // one.
    CStoreSelect dlg;
    dlg.m_imageServerHost = c.serverHost;
    Opening seen;
    RunModal(dlg, {[&](HWND h) {
      seen = Look(h);
      ClickItem(h, IDCANCEL);
      return true;
    }});
    EXPECT_EQ(c.expected, seen);
  }
  // The chosen store's row, the port as text.
  Remember("Store", 2);
  // OK is clicked without touching a list: the row of the entry selected at opening must already
  // be in the members.
  CStoreSelect dlg;
  RunModal(dlg, {[&](HWND h) {
    ClickItem(h, IDOK);
    return true;
  }});
  EXPECT_EQ(0, dlg.m_destinationKind);
  EXPECT_EQ((std::vector<std::string>{"Lab's PACS", "lab.local", "11112", "LAB"}),
            (std::vector<std::string>{dlg.m_storeDescription.GetString(), dlg.m_storeHost.GetString(),
                                      dlg.m_storePort.GetString(), dlg.m_storeAeTitle.GetString()}));
}

// Four dialogs run one after the other on the same tables, and each one after the first depends on
// what the one before it stored or left unstored. Their order therefore matters.
TEST_F(StoreSelect, OkStoresTheChoiceWhichTheNextOpeningOffersAndCancelStoresNothing) {
  for (const char* lang : {"FR", "EN"}) {
    SetLanguage(lang);
    // The first language ends with "Gateway|1" stored and its rows still in the tables. Without
    // this reset the second pass would open on that choice and hold every destination twice.
    ResetTables();
    AddStore("Archive", "ARCH", "archive.local", 104);
    AddStore("Cardiology", "CARDIO", "cardio.local", 4242);
    // AddStore fills four columns; these others show that the complete row reaches m_store, with
    // 'YES' read as true.
    settings::Execute("UPDATE store SET transfer_syntax = '1.2.840.10008.1.2.5', use_tls = 'YES', "
                      "tls_trusted_certificates_file = '/etc/pacs/ca.pem', response_timeout = 5 "
                      "WHERE description = 'Cardiology'");
    AddGateway("Web east", "east.example.org");
    AddGateway("Web north", "north.example.org");
    // Cancel after choosing: nothing stored.
    CStoreSelect cancelled;
    Opening afterExtranet;
    EXPECT_EQ(IDCANCEL, RunModal(cancelled, {[&](HWND h) {
                // Entry 1 is "Cardiology". Going to the extranet afterwards disables the store
                // list but keeps its selection, as the comparison below expects.
                SelectComboEntry(h, IDC_SS_STORE_LIST, 1);
                ClickItem(h, IDC_SS_EXTRANET);
                afterExtranet = Look(h);
                ClickItem(h, IDCANCEL);
                return true;
              }}));
    EXPECT_EQ((Opening{false, true, false, true, "Cardiology", "Web east"}), afterExtranet);
    EXPECT_EQ("NULL|NULL", LastChoice());
    // A store chosen in the list reads its row; OK stores the kind and the entry.
    CStoreSelect store;
    store.m_seriesDescriptionEnabled = 1;  // as the film composer opens it
    EXPECT_EQ(IDOK, RunModal(store, {[&](HWND h) {
                SelectComboEntry(h, IDC_SS_STORE_LIST, 1);
                SavePicture(h, "store_select");
                ClickItem(h, IDOK);
                return true;
              }}));
    EXPECT_EQ((std::vector<std::string>{"Cardiology", "cardio.local", "4242", "CARDIO"}),
              (std::vector<std::string>{store.m_storeDescription.GetString(), store.m_storeHost.GetString(),
                                        store.m_storePort.GetString(), store.m_storeAeTitle.GetString()}));
    EXPECT_EQ("Store|1", LastChoice());
    // The whole row is read: how the destination is reached goes to the sender.
    EXPECT_EQ(store.m_store.description, "Cardiology");
    EXPECT_EQ(store.m_store.port, 4242);
    EXPECT_EQ(store.m_store.transferSyntax, "1.2.840.10008.1.2.5");
    EXPECT_TRUE(store.m_store.tls);
    EXPECT_EQ(store.m_store.tlsTrustedCertificatesFile, "/etc/pacs/ca.pem");
    EXPECT_EQ(store.m_store.responseTimeout, 5);
    // A gateway chosen after the intranet: the extranet and its entry are stored.
    CStoreSelect gateway;
    Opening reopened;
    EXPECT_EQ(IDOK, RunModal(gateway, {[&](HWND h) {
                reopened = Look(h);
                ClickItem(h, IDC_SS_EXTRANET);
                // Entry 1 is "Web north", as "Web east" sorts before it.
                SelectComboEntry(h, IDC_SS_GATEWAY_LIST, 1);
                ClickItem(h, IDOK);
                return true;
              }}));
    EXPECT_EQ((Opening{true, false, true, false, "Cardiology", "Web east"}), reopened);
    EXPECT_EQ(1, gateway.m_destinationKind);
    EXPECT_EQ("north.example.org", std::string(gateway.m_gatewayHost.GetString()));
    EXPECT_EQ("Gateway|1", LastChoice());
    CStoreSelect last;
    Opening again;
    RunModal(last, {[&](HWND h) {
      again = Look(h);
      ClickItem(h, IDCANCEL);
      return true;
    }});
    // One index is stored for both kinds, so the store chosen two dialogs earlier is forgotten:
    // the store list is back on "Archive" while the gateway is the remembered one.
    EXPECT_EQ((Opening{false, true, false, true, "Archive", "Web north"}), again);
  }
}

// The tick box governs the name, ID and site fields. The series description follows
// m_seriesDescriptionEnabled instead, so both values of that flag are run.
TEST_F(StoreSelect, UncheckingAnonymizationDisablesTheFieldsAndKeepsWhatTheyHold) {
  AddStore("Archive", "ARCH", "archive.local", 104);
  for (int seriesFlag : {1, 0}) {
    SCOPED_TRACE(seriesFlag);
    CStoreSelect dlg;
    dlg.m_seriesDescriptionEnabled = seriesFlag;
    std::vector<bool> enabledAtOpening, enabledAfterTick, enabledAfterUntick;
    std::vector<std::string> texts;
    bool seriesEnabled = false;
    const std::vector<int> fields = {IDC_SS_NEW_PATIENT_NAME, IDC_SS_NEW_PATIENT_ID, IDC_SS_NEW_SITE};
    // Reads the states in the order of fields, which is the order of the expected vectors below.
    auto enabled = [&](HWND h) {
      std::vector<bool> out;
      for (int id : fields) out.push_back(IsEnabled(h, id));
      return out;
    };
    EXPECT_EQ(IDOK, RunModal(dlg, {[&](HWND h) {
                enabledAtOpening = enabled(h);
                seriesEnabled = IsEnabled(h, IDC_SS_SERIES_DESCRIPTION);
                // The box starts unticked, so this click ticks it and the same click further down
                // unticks it.
                ClickItem(h, IDC_SS_ALLOW_ANONYMIZATION);
                enabledAfterTick = enabled(h);
                TypeInto(h, IDC_SS_NEW_PATIENT_NAME, "ANONYMOUS PATIENT");
                TypeInto(h, IDC_SS_NEW_PATIENT_ID, "ANON-0001");
                TypeInto(h, IDC_SS_NEW_SITE, "Teaching file");
                // With the flag at 0 the field is disabled; nothing is typed and the member is
                // expected to come back empty.
                if (seriesFlag) TypeInto(h, IDC_SS_SERIES_DESCRIPTION, "Film pages");
                ClickItem(h, IDC_SS_ALLOW_ANONYMIZATION);
                enabledAfterUntick = enabled(h);
                for (int id : fields) texts.push_back(ItemText(h, id));
                ClickItem(h, IDOK);
                return true;
              }}));
    EXPECT_EQ((std::vector<bool>{false, false, false}), enabledAtOpening);
    EXPECT_EQ((std::vector<bool>{true, true, true}), enabledAfterTick);
    EXPECT_EQ((std::vector<bool>{false, false, false}), enabledAfterUntick);
    EXPECT_EQ(seriesFlag != 0, seriesEnabled);
    EXPECT_EQ((std::vector<std::string>{"ANONYMOUS PATIENT", "ANON-0001", "Teaching file"}), texts);
    // The typed texts are returned although the box is unticked. A caller has to look at this
    // flag, not at whether the texts are empty, to know if anonymisation was asked for.
    EXPECT_EQ(0, dlg.m_allowAnonymization);
    EXPECT_EQ((std::vector<std::string>{"ANONYMOUS PATIENT", "ANON-0001", "Teaching file",
                                        seriesFlag ? "Film pages" : ""}),
              (std::vector<std::string>{dlg.m_newPatientName.GetString(), dlg.m_newPatientId.GetString(),
                                        dlg.m_newSite.GetString(), dlg.m_newSeriesDescription.GetString()}));
    // The compression values were not touched by the steps and keep what the dialog starts with.
    EXPECT_EQ(0, dlg.m_lossyCompression);
    EXPECT_EQ(20, dlg.m_compressionRate);
  }
}

// With both tables empty, OK still closes with IDOK and the kind follows the button clicked, but
// the hosts stay empty. IDOK alone therefore does not mean that a destination exists.
TEST_F(StoreSelect, WithoutDestinationsNothingIsChosenOrStored) {
  CStoreSelect dlg;
  Opening seen;
  EXPECT_EQ(IDOK, RunModal(dlg, {[&](HWND h) {
              seen = Look(h);
              ClickItem(h, IDC_SS_EXTRANET);
              ClickItem(h, IDOK);
              return true;
            }}));
  EXPECT_EQ((Opening{true, false, true, false, "<none>", "<none>"}), seen);
  EXPECT_EQ(1, dlg.m_destinationKind);
  EXPECT_TRUE(dlg.m_gatewayHost.IsEmpty() && dlg.m_storeHost.IsEmpty());
  EXPECT_EQ("NULL|NULL", LastChoice());
}

TEST_F(StoreSelect, AFailingTableIsReportedAndTheDialogGoesOnWithTheOther) {
  AddStore("Archive", "ARCH", "archive.local", 104);
  AddGateway("Web east", "east.example.org");
  // Renaming the table makes the gateway query fail for real, while the store query goes on
  // working.
  settings::Execute("RENAME TABLE gateway TO gateway_aside");
  CStoreSelect dlg;
  // Must exist before the dialog runs, since the failure is reported during the run.
  MessageBoxes boxes;
  Opening seen;
  const INT_PTR result = RunModal(dlg, {[&](HWND h) {
    seen = Look(h);
    ClickItem(h, IDOK);
    return true;
  }});
  // The name is put back before the first check: the ASSERT below leaves the test at once on
  // failure, and the later tests empty this table by its own name.
  settings::Execute("RENAME TABLE gateway_aside TO gateway");
  EXPECT_EQ(IDOK, result);
  // An ASSERT, because the next line reads the first text. Exactly one box is expected for the one
  // failing table.
  ASSERT_EQ(1u, boxes.Texts().size());
  EXPECT_NE(std::string::npos, boxes.Texts()[0].find("gateway")) << boxes.Texts()[0];
  EXPECT_EQ((Opening{true, false, true, false, "Archive", "<none>"}), seen);
  EXPECT_EQ("archive.local", std::string(dlg.m_storeHost.GetString()));
  EXPECT_EQ("Store|0", LastChoice());
}

}  // namespace
