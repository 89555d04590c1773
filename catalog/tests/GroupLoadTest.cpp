/*
 * Runs group loads on a background loader and checks the job order, the messages posted to a
 * window and the lifetime of the objects. Fixture puts the same Obj instances into a series and a
 * group, LoadData queues them, and Collect reads the reports back on the test's thread. A report
 * carries the object's index in wParam and the caller's extra value in lParam; its message is the
 * one given to LoadData, or 1026 for a progress step.
 */
#include <catalog/Dat_ObjectData.h>
#include <win32/messages.h>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace {

std::atomic<int> g_loadOrder{0};

// An object whose load takes a little time and records when it ran.
struct Obj : Dat_ObjectData {
  explicit Obj(Dat_Data* parent, std::atomic<int>* deleted = nullptr, int delayMs = 0)
      : Dat_ObjectData(parent), deleted(deleted), delayMs(delayMs) {}
  ~Obj() override {
    if (deleted) ++*deleted;
  }
  std::string GetFileName() override { return "obj"; }
  // The loader's thread writes this flag while the test's thread may read it, hence the atomic.
  bool IsLoaded() override { return loaded.load(); }
  bool Load() override {
    if (delayMs) std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
    // Set before loaded, so a thread that sees loaded as true after this load also sees the order.
    order = g_loadOrder++;
    loaded = true;
    return true;
  }
  std::atomic<int>* deleted;
  int delayMs;
  std::atomic<bool> loaded{false};
  std::atomic<int> order{-1};
};

// Makes the loading calls public for the tests and stubs the display-specific overrides.
struct Group : Dat_GrpData {
  using Dat_GrpData::AddObjectData;
  using Dat_GrpData::Dat_GrpData;
  using Dat_GrpData::LoadData;
  bool SetData(Dat_SeriesData*, HWND, unsigned int, unsigned int) override { return true; }
  bool SetObjectLoaded(unsigned int) override { return true; }
  bool SetObjectLoaded(Dat_Data*) override { return true; }
  Dat_Data* GetTypicalObject() override { return GetData(0u); }
};

struct Fixture {
  explicit Fixture(int count, std::atomic<int>* deleted = nullptr, int delayMs = 0) {
    for (int i = 0; i < count; ++i) {
      auto* o = new Obj(series, deleted, delayMs);
      series->AddData(o);
      // The group adds a reference of its own, so the object now has two, one per holder.
      group->AddObjectData(o);
      objects.push_back(o);
    }
  }
  ~Fixture() {
    // A test that releases a holder early sets its pointer to null, which keeps it from being
    // released twice here.
    if (group) group->Release();
    if (series) series->Release();
  }
  Dat_SeriesData* series = new Dat_SeriesData(nullptr);
  Group* group = new Group(nullptr);
  std::vector<Obj*> objects;
};

struct Report {
  unsigned int message;
  unsigned int index;
  long extra;
};

// Polls until count messages have arrived or 30 seconds have passed. On a timeout the list is
// shorter, so callers check its size before indexing it.
std::vector<Report> Collect(HWND window, size_t count) {
  std::vector<Report> reports;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (reports.size() < count && std::chrono::steady_clock::now() < deadline) {
    MSG msg;
    if (PeekMessageA(&msg, window, 0, 0, PM_REMOVE)) {
      reports.push_back({msg.message, static_cast<unsigned int>(msg.wParam), static_cast<long>(msg.lParam)});
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
  }
  return reports;
}

TEST(GroupLoad, ObjectsKeepTheirSeriesAsParentAndOutliveEitherHolder) {
  std::atomic<int> deleted{0};
  // Allocated with new so that the group can be released between the two checks of the counter.
  auto* f = new Fixture(3, &deleted);
  EXPECT_EQ(f->objects[0]->GetParent(), f->series);
  EXPECT_EQ(f->objects[0]->GetRefCount(), 2);
  f->series->Release();
  f->series = nullptr;
  EXPECT_EQ(deleted.load(), 0);
  delete f;  // the group goes too
  EXPECT_EQ(deleted.load(), 3);
}

TEST(GroupLoad, EmptyGroupOrUnknownOrderStartsNothing) {
  Fixture empty(0);
  // LoadData answers true even with nothing to do; the null loader is what shows that no job was
  // started.
  EXPECT_TRUE(empty.group->LoadData(LO_LOAD_IN_SEQUENCE, nullptr, nullptr, 1500, 0, 20));
  EXPECT_EQ(empty.group->GetLoader(), nullptr);
  Fixture some(3);
  EXPECT_TRUE(some.group->LoadData(static_cast<LO_E_LOAD_ORDER>(3), nullptr, nullptr, 1500, 0, 20));
  EXPECT_EQ(some.group->GetLoader(), nullptr);
}

TEST(GroupLoad, InSequenceMarksEveryStepAndTheLast) {
  KxEnsureMessageQueue();
  HWND window = KxCreateWindowHandle(nullptr);
  Fixture f(45);
  // 1500 is the ordinary message, 9 the extra value and 20 the distance between progress steps.
  ASSERT_TRUE(f.group->LoadData(LO_LOAD_IN_SEQUENCE, nullptr, window, 1500, 9, 20));
  std::vector<Report> reports = Collect(window, 45);
  ASSERT_EQ(reports.size(), 45u);
  for (unsigned int i = 0; i < 45; ++i) {
    EXPECT_EQ(reports[i].index, i);
    EXPECT_EQ(reports[i].extra, 9);
    // Multiples of 20 give 0, 20 and 40; 44 is the last of the 45 jobs.
    bool progress = i == 0 || i == 20 || i == 40 || i == 44;
    EXPECT_EQ(reports[i].message, progress ? 1026u : 1500u) << "job " << i;
  }
  DestroyWindow(window);
}

TEST(GroupLoad, FromTheMiddleOutwards) {
  KxEnsureMessageQueue();
  HWND window = KxCreateWindowHandle(nullptr);
  struct Case {
    int count;
    std::vector<unsigned int> order;
    std::vector<unsigned int> messages;
  };
  // A step pairs an index going down from count / 2 with one going up from its neighbour. Five
  // objects give 2 and 3, 1 and 4, then 0 alone; four give 2 and 3, 1, 0. Both jobs of a step
  // carry 1026 when the lower index is a multiple of 20 or the upper one is the last, so four
  // objects start with 1026 because 3 is their last index.
  for (const Case& c : {Case{5, {2, 3, 1, 4, 0}, {1500, 1500, 1026, 1026, 1026}},
                        Case{4, {2, 3, 1, 0}, {1026, 1026, 1500, 1026}}}) {
    Fixture f(c.count);
    ASSERT_TRUE(f.group->LoadData(LO_LOAD_FROM_MIDDLE, nullptr, window, 1500, 0, 20));
    std::vector<Report> reports = Collect(window, c.order.size());
    ASSERT_EQ(reports.size(), c.order.size());
    for (size_t k = 0; k < reports.size(); ++k) {
      EXPECT_EQ(reports[k].index, c.order[k]) << c.count << " objects, job " << k;
      EXPECT_EQ(reports[k].message, c.messages[k]) << c.count << " objects, job " << k;
    }
    f.group->GetLoader()->StopLoading();
  }
  DestroyWindow(window);
}

TEST(GroupLoad, LoadedObjectsAreSkippedFromTheMiddleButNotInSequence) {
  Fixture f(4);
  // Sets the flag without running Load, so order stays at -1 and later tells whether a job really
  // ran.
  for (Obj* o : f.objects) o->loaded = true;
  EXPECT_TRUE(f.group->LoadData(LO_LOAD_FROM_MIDDLE, nullptr, nullptr, 1500, 0, 20));
  EXPECT_EQ(f.group->GetLoader(), nullptr);
  g_loadOrder = 0;
  EXPECT_TRUE(f.group->LoadData(LO_LOAD_IN_SEQUENCE, nullptr, nullptr, 1500, 0, 20));
  ASSERT_NE(f.group->GetLoader(), nullptr);
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  // Without a window there are no reports to collect, so the test polls the loader itself.
  while (f.group->GetLoader()->IsLoading() && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  for (Obj* o : f.objects) EXPECT_GE(o->order.load(), 0);
}

TEST(GroupLoad, DestroyingAGroupWhileItLoadsStopsTheLoaderFirst) {
  // Declared outside the block because the objects' destructors still count into it as the fixture
  // goes.
  std::atomic<int> deleted{0};
  {
    // A hundred loads of 5 ms in sequence need at least half a second, so after the 20 ms wait
    // most jobs are still pending.
    Fixture f(100, &deleted, 5);
    f.series->Release();  // only the group holds the objects now
    f.series = nullptr;
    ASSERT_TRUE(f.group->LoadData(LO_LOAD_IN_SEQUENCE, nullptr, nullptr, 1500, 0, 20));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }  // the group is released here while jobs still run
  EXPECT_EQ(deleted.load(), 100);
}

}  // namespace
