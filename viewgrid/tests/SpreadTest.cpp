// Interactions spread over a manager tree: which appliers an all-windows and an
// active-managers spread reach and in what order, the spread chosen for each action
// type, and how queries and actions combine the answers of several appliers.
#include <viewgrid/Dsp_CWndManager.h>
#include <viewgrid/Dsp_GrpManager.h>
#include <viewgrid/Dsp_Interaction.h>
#include <viewgrid/Dsp_InteractionSpread.h>
#include <viewgrid/Dsp_RootManager.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

// An applier that logs every call with its manager's name and answers from a table.
class LogApplier : public Dsp_Applier {
 public:
  // The log belongs to the caller and is shared by several appliers, so it must outlive each of
  // them. Because all write to the one list, the order of its entries is the order in which
  // managers were reached.
  LogApplier(std::string who, std::vector<std::string>* log) : m_who(std::move(who)), m_log(log) {}
  bool ApplyFunctionality(std::string action) override {
    m_log->push_back(m_who + ":apply " + action);
    return applied;
  }
  // A const method can still append here: only the pointer m_log is const, not the list it points
  // to.
  bool IsFunctionalityAvailable(std::string action) const override {
    m_log->push_back(m_who + ":available " + action);
    return available;
  }
  bool IsModeActive(std::string action) const override {
    m_log->push_back(m_who + ":active " + action);
    return active;
  }
  // Accepts the value whatever `applied` holds and stores nothing; the log entry, such as
  // "Right:set THICKNESS=12", is the only trace.
  bool SetIntValue(std::string name, int value) override {
    m_log->push_back(m_who + ":set " + name + "=" + std::to_string(value));
    return true;
  }
  // With a null intValue the applier declines and leaves the caller's value untouched, so an
  // answer given by an earlier applier survives.
  bool GetIntValue(std::string name, int& value) override {
    m_log->push_back(m_who + ":int " + name);
    if (!intValue) return false;
    value = *intValue;
    return true;
  }
  // Answers even when stringValue is empty, so a query that asks this applier gets its string in
  // place of an earlier one.
  bool GetStringValue(std::string name, std::string& value) override {
    m_log->push_back(m_who + ":string " + name);
    value = stringValue;
    return true;
  }
  // The defaults offer and apply everything but report no mode as active; a test changes only the
  // answers it needs.
  bool applied = true, available = true, active = false;
  // Null means "no answer", which a plain int could not tell apart from an answer of 0.
  std::shared_ptr<int> intValue;
  std::string stringValue;

 private:
  std::string m_who;
  std::vector<std::string>* m_log;
};

// A window-hosting leaf with an applier; `active` makes it the active window.
class Window : public Dsp_CWndManager {
 public:
  explicit Window(const std::string& name) { SetName(name); }
  void Give(std::shared_ptr<Dsp_Applier> applier) { m_applier = std::move(applier); }
  // The spreads only ask whether an active window manager exists below a manager.
  Dsp_WndManager* GetActiveSubWndManager() override { return active ? reinterpret_cast<Dsp_WndManager*>(this) : nullptr; }
  void DownCopyParams() override {}
  void Initialize() override {}
  bool active = false;
};

class Group : public Dsp_GrpManager {
 public:
  explicit Group(const std::string& name) { SetName(name); }
  void Give(std::shared_ptr<Dsp_Applier> applier) { m_applier = std::move(applier); }
};

class Root : public Dsp_RootManager {
 public:
  void Give(std::shared_ptr<Dsp_Applier> applier) { m_applier = std::move(applier); }
};

// Root -> Left (A, B), Right (C, D), every manager with an applier except D.
class Spread : public ::testing::Test {
 protected:
  // Names and insertion order matter: the tests compare whole logs, so adding Right before Left,
  // or B before A, would change the expected lists.
  void SetUp() override {
    root.SetName("Root");
    root.Give(Applier("Root"));
    left = std::make_shared<Group>("Left");
    right = std::make_shared<Group>("Right");
    left->Give(Applier("Left"));
    right->Give(Applier("Right"));
    root.AddManager(left);
    root.AddManager(right);
    for (const char* name : {"A", "B", "C", "D"}) {
      auto window = std::make_shared<Window>(name);
      // The name is wrapped in a string because comparing two char pointers would compare
      // addresses. D also gets no entry in `appliers`, so appliers["D"] would insert a null
      // pointer.
      if (std::string(name) != "D") window->Give(Applier(name));
      windows[name] = window;
      (name[0] <= 'B' ? left : right)->AddManager(window);
    }
  }
  // The map keeps a second shared reference, so a test can change an applier's answers after Give
  // has handed it to its manager.
  std::shared_ptr<LogApplier> Applier(const std::string& who) {
    auto applier = std::make_shared<LogApplier>(who, &log);
    appliers[who] = applier;
    return applier;
  }
  // The spread is owned here and dies on return, while the interaction stays with the caller, who
  // reads its results afterwards. A failed ASSERT_TRUE leaves only this helper, before the null
  // spread is dereferenced; the calling test goes on.
  void Run(Dsp_Manager& from, Dsp_Interaction& interaction, const char* type) {
    std::unique_ptr<Dsp_InteractionSpread> spread(Dsp_InteractionSpreadFactory::CreateNew(&interaction, type));
    ASSERT_TRUE(spread);
    from.Accept(*spread);
  }

  // Declared first, hence destroyed last: the managers and appliers below hold a pointer to this
  // list.
  std::vector<std::string> log;
  Root root;
  std::shared_ptr<Group> left, right;
  std::map<std::string, std::shared_ptr<Window>> windows;
  std::map<std::string, std::shared_ptr<LogApplier>> appliers;
};

// The expected order is depth first, each group ahead of its own children and Left's whole branch
// ahead of Right. D is visited without an applier and so leaves no entry.
TEST_F(Spread, AllWindowsReachesEveryApplierOnceGroupsBeforeChildren) {
  Dsp_ActionModeChanger action("ACTION_CONTRAST_INVERSION");
  Run(root, action, "global");
  EXPECT_EQ(log, (std::vector<std::string>{"Root:apply ACTION_CONTRAST_INVERSION", "Left:apply ACTION_CONTRAST_INVERSION",
                                           "A:apply ACTION_CONTRAST_INVERSION", "B:apply ACTION_CONTRAST_INVERSION",
                                           "Right:apply ACTION_CONTRAST_INVERSION", "C:apply ACTION_CONTRAST_INVERSION"}));
}

TEST_F(Spread, FromOneGroupOnlyThatGroupsWindowsAreReached) {
  Dsp_ActionModeChanger action("ACTION_RESET");
  Run(*right, action, "");
  EXPECT_EQ(log, (std::vector<std::string>{"Right:apply ACTION_RESET", "C:apply ACTION_RESET"}));
}

TEST_F(Spread, ActiveManagersReachOnlyTheChainToTheActiveWindow) {
  windows["C"]->active = true;
  Dsp_ActionModeChanger action("ACTION_RESET");
  Run(root, action, "active");
  EXPECT_EQ(log, (std::vector<std::string>{"Root:apply ACTION_RESET", "Right:apply ACTION_RESET", "C:apply ACTION_RESET"}));
  // Without an active window only the root is reached.
  windows["C"]->active = false;
  // Entries accumulate over runs, so the list is emptied before each new comparison.
  log.clear();
  Run(root, action, "active");
  EXPECT_EQ(log, (std::vector<std::string>{"Root:apply ACTION_RESET"}));
}

TEST_F(Spread, MixedSpreadsQueriesToTheActiveChainAndActionsToAll) {
  windows["A"]->active = true;
  Dsp_QueryModeInfo query("ACTION_WINDOWING");
  Run(root, query, "mixed");
  std::vector<std::string> asked;
  for (const auto& entry : log) {
    // One applier may log several calls for a single query. Keeping the text before the colon and
    // dropping consecutive repeats turns "Root:available ..." and any further Root entries into
    // one "Root".
    const std::string who = entry.substr(0, entry.find(':'));
    if (asked.empty() || asked.back() != who) asked.push_back(who);
  }
  EXPECT_EQ(asked, (std::vector<std::string>{"Root", "Left", "A"}));
  log.clear();
  Dsp_ActionModeChanger action("ACTION_WINDOWING");
  Run(root, action, "mixed");
  // An action logs one entry per applier: Root, Left, A, B, Right and C make 6.
  EXPECT_EQ(log.size(), 6u);
}

// The type must match exactly: "Global" and "mixed " with its trailing space give no spread. Only
// "mixed" depends on the kind of interaction.
TEST(SpreadFactory, ActionTypesGiveTheirSpreads) {
  Dsp_ActionModeChanger action("X");
  Dsp_QueryModeInfo query("X");
  struct Case {
    const char* type;
    Dsp_Interaction* interaction;
    const char* expected;  // "all", "active" or null
  } cases[] = {
      {"", &action, "all"},         {"global", &action, "all"},     {"global", &query, "all"},
      {"active", &action, "active"}, {"active", &query, "active"},  {"mixed", &query, "active"},
      {"mixed", &action, "all"},     {"Global", &action, nullptr},  {"Active", &query, nullptr},
      {"mixed ", &action, nullptr},  {"other", &query, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string("type '") + c.type + "'");
    std::unique_ptr<Dsp_InteractionSpread> spread(Dsp_InteractionSpreadFactory::CreateNew(c.interaction, c.type));
    if (!c.expected) {
      EXPECT_EQ(spread, nullptr);
    } else if (std::string(c.expected) == "all") {
      // A dynamic_cast of a null pointer yields null, so this check also fails when the factory
      // returned nothing.
      EXPECT_NE(dynamic_cast<Dsp_InteractionSpreadAllWindows*>(spread.get()), nullptr);
    } else {
      EXPECT_NE(dynamic_cast<Dsp_InteractionSpreadActiveManagers*>(spread.get()), nullptr);
    }
  }
  EXPECT_EQ(Dsp_InteractionSpreadFactory::CreateNew(nullptr, "global"), nullptr);
}

// One query gathers answers across three separate spreads. In the first case A is active but
// offers nothing, so it is ignored; B offers the name but is inactive; C's activity then counts
// although C itself does not offer the name, giving available and active.
TEST_F(Spread, ModeQueryCountsActivityFromTheFirstApplierThatOffersTheName) {
  // Only A, B and C are reached (from the left group: A, B; then C alone).
  struct Case {
    bool available[3], active[3];
    bool expectAvailable, expectActive;
  } cases[] = {
      {{false, true, false}, {true, false, true}, true, true},    // the third counts
      {{false, true, false}, {true, false, false}, true, false},  // the first "yes" is ignored
      {{false, false, false}, {true, true, true}, false, false},  // nothing offered
      {{true, false, false}, {true, false, false}, true, true},
  };
  for (const Case& c : cases) {
    const char* names[] = {"A", "B", "C"};
    for (int i = 0; i < 3; ++i) {
      appliers[names[i]]->available = c.available[i];
      appliers[names[i]]->active = c.active[i];
    }
    // A fresh query for each case, since availability found once stays set. The temporary spread
    // lives until the end of the full Accept statement.
    Dsp_QueryModeInfo query("ACTION_MODE");
    for (const char* name : names) windows[name]->Accept(*std::unique_ptr<Dsp_InteractionSpread>(
        Dsp_InteractionSpreadFactory::CreateNew(&query, "global")));
    EXPECT_EQ(query.GetIsAvailable(), c.expectAvailable);
    EXPECT_EQ(query.GetIsActive(), c.expectActive);
  }
}

TEST_F(Spread, ValueQueriesAndValueActions) {
  // The last applier that answers an integer wins; one that does not answer keeps it.
  appliers["Root"]->intValue = std::make_shared<int>(1);
  // Root answers 1, then A answers 7; Left, B, Right and C decline, so 7 remains.
  appliers["A"]->intValue = std::make_shared<int>(7);
  Dsp_QueryIntValue number("SLAB");
  Run(root, number, "global");
  EXPECT_EQ(number.GetValue(), 7);
  EXPECT_TRUE(number.GetIsAvailable());

  // A string is read only from appliers reached once the name is available.
  appliers["Root"]->available = false;
  appliers["Root"]->stringValue = "root";
  // Left is reached first and does not offer the name, so its string is never requested. A offers
  // it and gives "a", then B replaces that with "b" and, being active, makes the query active.
  appliers["Left"]->available = false;
  appliers["A"]->stringValue = "a";
  appliers["B"]->stringValue = "b";
  appliers["B"]->active = true;
  Dsp_QueryStringValue text("NAME");
  log.clear();
  Run(*left, text, "global");
  EXPECT_EQ(text.GetValue(), "b");
  EXPECT_TRUE(text.GetIsActive());
  EXPECT_EQ(std::count(log.begin(), log.end(), "Left:string NAME"), 0);

  Dsp_ActionValueChanger set;
  set.SetActionName("THICKNESS");
  set.SetValue(12);
  log.clear();
  Run(*right, set, "global");
  EXPECT_EQ(log, (std::vector<std::string>{"Right:set THICKNESS=12", "C:set THICKNESS=12"}));

  // A clone is an independent copy owned by the caller.
  std::unique_ptr<Dsp_Interaction> copy(&set.Clone());
  // Changing the source after cloning shows the independence: the copy still holds 12, not 3.
  set.SetValue(3);
  // Casting to a reference throws on a wrong type instead of yielding a null pointer to
  // dereference.
  EXPECT_EQ(dynamic_cast<Dsp_ActionValueChanger&>(*copy).GetValue(), 12);
  EXPECT_EQ(dynamic_cast<Dsp_ActionValueChanger&>(*copy).GetActionName(), "THICKNESS");
}

}  // namespace
