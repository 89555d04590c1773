/*
 * Checks the catalog tree by building small trees and asking them back: ownership by reference
 * count, lookup by path and by running index, cloning, series numbering and menu titles. A new
 * node starts with one reference, which AddData hands to the parent, so releasing the root takes
 * the tree down unless someone else holds a node. The parent passed to a constructor is just a
 * back link; a node becomes a child through AddData.
 */
#include <catalog/Dat_Data.h>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// A leaf that counts its deletions, standing for an image object.
struct Leaf : Dat_Data {
  explicit Leaf(Dat_Data* parent, int* deleted = nullptr) : Dat_Data(parent), deleted(deleted) {}
  ~Leaf() override {
    if (deleted) ++*deleted;
  }
  std::string GetMenuTitle() override { return "leaf"; }
  int* deleted;
};

// Root -> one patient -> one study -> two series, each with the given number of leaves.
struct Tree {
  // Members are initialized in declaration order, so a parent must stay above the nodes that are
  // constructed with it.
  Dat_Manager* root = new Dat_Manager(nullptr);
  Dat_PatientData* patient = new Dat_PatientData(root);
  Dat_StudyData* study = new Dat_StudyData(patient);
  Dat_SeriesData* first = new Dat_SeriesData(study);
  Dat_SeriesData* second = new Dat_SeriesData(study);
  Tree() {
    root->AddData(patient);
    patient->AddData(study);
    study->AddData(first);
    study->AddData(second);
  }
  ~Tree() { root->Release(); }
};

TEST(DataTree, ChildrenDieWithTheirParentUnlessSomebodyElseHoldsThem) {
  int deleted = 0;
  auto* series = new Dat_SeriesData(nullptr);
  auto* kept = new Leaf(series, &deleted);
  auto* dropped = new Leaf(series, &deleted);
  series->AddData(kept);
  series->AddData(dropped);
  EXPECT_EQ(kept->GetParent(), series);

  kept->AddRef();  // a display group holds it as well
  series->Release();
  // The series gave up one reference per child: dropped went from 1 to 0 and was deleted, kept
  // from 2 to 1.
  EXPECT_EQ(deleted, 1);
  EXPECT_EQ(kept->GetRefCount(), 1);
  kept->Release();
  EXPECT_EQ(deleted, 2);
}

TEST(DataTree, PathLookupReadsThePathFromItsBack) {
  Tree t;
  // An empty path gives null, not the root itself.
  EXPECT_EQ(t.root->GetData(std::vector<unsigned int>{}), nullptr);
  EXPECT_EQ(t.root->GetData(std::vector<unsigned int>{0}), t.patient);
  // Read from the back: patient 0, study 0, then series 1. GetSeriesData below takes the same
  // steps in forward order, as 0, 0, 1.
  EXPECT_EQ(t.root->GetData(std::vector<unsigned int>{1, 0, 0}), t.second);
  EXPECT_EQ(t.root->GetData(std::vector<unsigned int>{2, 0, 0}), nullptr);  // one past the last
  EXPECT_EQ(t.root->GetData(std::vector<unsigned int>{0, 1}), nullptr);
  EXPECT_EQ(t.root->GetSeriesData(0, 0, 1), t.second);
  EXPECT_EQ(t.root->GetStudyData(0, 0), t.study);
  EXPECT_EQ(t.root->GetPatientData(1), nullptr);
}

TEST(DataTree, SeriesLookupChecksTheClassButStudyLookupDoesNot) {
  auto* root = new Dat_Manager(nullptr);
  auto* patient = new Dat_PatientData(root);
  root->AddData(patient);
  auto* notAStudy = new Leaf(patient);
  patient->AddData(notAStudy);
  auto* notASeries = new Leaf(notAStudy);
  notAStudy->AddData(notASeries);
  // A leaf sits where a series is expected, so the lookup answers null instead of a mistyped
  // pointer.
  EXPECT_EQ(root->GetSeriesData(0, 0, 0), nullptr);
  // The leaf comes back typed as a study. The test compares the address and calls nothing through
  // that pointer.
  EXPECT_EQ(static_cast<Dat_Data*>(root->GetStudyData(0, 0)), notAStudy);
  root->Release();
}

TEST(DataTree, RunningIndexNumbersTheTreeDepthFirst) {
  Tree t;
  struct Case {
    unsigned int index;
    Dat_SeriesData* expected;
  };
  Tree* tp = &t;
  // The root counts as 0, the patient as 1, the study as 2 and the two series as 3 and 4. Numbers
  // that land on another kind of node, or past the end like 5, give null.
  for (Case c : {Case{3, tp->first}, Case{4, tp->second}, Case{0, nullptr}, Case{1, nullptr},
                 Case{2, nullptr}, Case{5, nullptr}}) {
    // The index is passed by pointer, so the call gets a copy and the failure message can still
    // print the number asked for.
    unsigned int index = c.index;
    EXPECT_EQ(t.root->GetSeriesData(&index), c.expected) << "index " << c.index;
  }
}

TEST(DataTree, VolumeNeedsTenObjects) {
  auto* series = new Dat_SeriesData(nullptr);
  // Nine leaves stay one short of the limit; the tenth, added below, turns both answers to true.
  for (int i = 0; i < 9; ++i) series->AddData(new Leaf(series));
  EXPECT_FALSE(series->MayBeVolume());
  EXPECT_FALSE(series->IsActive());
  series->AddData(new Leaf(series));
  EXPECT_TRUE(series->MayBeVolume());
  EXPECT_TRUE(series->IsActive());
  series->Release();
}

TEST(DataTree, FrameOfReferenceComparison) {
  // These nodes live on the stack, so nothing may drop their last reference: Release would call
  // delete on them.
  Dat_SeriesData a(nullptr), b(nullptr);
  // Two unset UIDs do not count as equal, so series without a frame of reference are not taken to
  // share one.
  EXPECT_FALSE(a.IsSameFrameOfReferenceUID(&b));  // both empty
  EXPECT_FALSE(a.IsSameFrameOfReferenceUID(nullptr));
  a.SetFrameOfReferenceUID("1.2.3");
  EXPECT_FALSE(a.IsSameFrameOfReferenceUID(&b));
  b.SetFrameOfReferenceUID("1.2.3");
  EXPECT_TRUE(a.IsSameFrameOfReferenceUID(&b));
  b.SetFrameOfReferenceUID("1.2.4");
  EXPECT_FALSE(a.IsSameFrameOfReferenceUID(&b));
}

TEST(DataTree, CloneSharesTheImagesAndCopiesTheSeriesFields) {
  int deleted = 0;
  auto* study = new Dat_StudyData(nullptr);
  auto* source = new Dat_SeriesData(study);
  study->AddData(source);
  auto* image = new Leaf(source, &deleted);
  source->AddData(image);
  source->SetSeriesDescription("AXIAL");
  source->SetModality(nsModality::CT);
  source->SetSeriesNumber(7);
  source->SetWindowing(40, 400, true);
  source->SetFrameOfReferenceUID("1.2.840.1");

  Dat_SeriesData* clone = source->Clone();
  // The clone takes its own reference to the image instead of copying it, which raises the count
  // from 1 to 2.
  EXPECT_EQ(image->GetRefCount(), 2);
  // An image has one parent link though two series hold it, and cloning moves that link to the
  // clone.
  EXPECT_EQ(image->GetParent(), clone);
  EXPECT_EQ(clone->GetParent(), study);
  // The clone names the study as its parent but is not in its list, so the caller owns it and must
  // release it separately.
  EXPECT_EQ(study->GetCount(), 1u);
  EXPECT_EQ(clone->GetSeriesDescription(), "AXIAL");
  EXPECT_EQ(clone->GetModality(), nsModality::CT);
  EXPECT_EQ(clone->GetSeriesNumber(), 7u);
  EXPECT_TRUE(clone->DoesWindowingExist());
  EXPECT_TRUE(clone->IsWindowingInverted());
  EXPECT_EQ(clone->GetWindowCenter(), 40);
  EXPECT_EQ(clone->GetWindowWidth(), 400);
  EXPECT_TRUE(clone->IsSameFrameOfReferenceUID(source));

  study->Release();  // the source series goes, the image lives on in the clone
  EXPECT_EQ(deleted, 0);
  clone->Release();
  EXPECT_EQ(deleted, 1);
}

TEST(DataTree, HighestSeriesNumberIsRaisedNeverLowered) {
  Dat_StudyData study(nullptr);
  auto* a = new Dat_SeriesData(&study);
  a->SetSeriesNumber(3);
  auto* b = new Dat_SeriesData(&study);
  b->SetSeriesNumber(5);
  study.AddData(a);
  study.AddData(b);
  study.InitializeMaxSeriesNumber();
  EXPECT_EQ(study.GetMaxSerieNumber(), 5u);
  b->SetSeriesNumber(9);
  study.InitializeMaxSeriesNumber();
  EXPECT_EQ(study.GetMaxSerieNumber(), 9u);
  // The series now carry 3 and 1, yet the study keeps the 9 it saw earlier.
  b->SetSeriesNumber(1);
  study.InitializeMaxSeriesNumber();
  EXPECT_EQ(study.GetMaxSerieNumber(), 9u);
}

TEST(DataTree, MenuTitlesWithoutTranslation) {
  auto* series = new Dat_SeriesData(nullptr);
  series->SetSeriesDescription("T2 FLAIR");
  for (int i = 0; i < 20; ++i) series->AddData(new Leaf(series));
  // The number in brackets is the child count, here the 20 leaves added above.
  EXPECT_EQ(series->GetMenuTitle(), "         - T2 FLAIR (20 im)");
  series->Release();

  Dat_StudyData study(nullptr);
  study.SetStudyDescription("IRM CEREBRALE");
  study.SetStudyDate("20240131");
  EXPECT_EQ(study.GetMenuTitle(), "     < Examen IRM CEREBRALE du 20240131 >");

  Dat_PatientData patient(nullptr);
  patient.SetPatientName("DOE^JOHN");
  EXPECT_EQ(patient.GetMenuTitle(), "DOE^JOHN");
  EXPECT_EQ(Dat_Manager(nullptr).GetMenuTitle(), "");
}

TEST(DataTree, ReferencesFromManyThreadsCountExactly) {
  int deleted = 0;
  auto* leaf = new Leaf(nullptr, &deleted);
  std::vector<std::thread> threads;
  // The creating reference is held throughout, so no Release in a thread can reach zero. After
  // 80,000 pairs the count must be exactly 1; a lost update would leave another value or delete
  // the leaf early.
  for (int t = 0; t < 8; ++t) {
    threads.emplace_back([leaf] {
      for (int i = 0; i < 10000; ++i) {
        leaf->AddRef();
        leaf->Release();
      }
    });
  }
  for (auto& th : threads) th.join();
  EXPECT_EQ(leaf->GetRefCount(), 1);
  EXPECT_EQ(deleted, 0);
  leaf->Release();
  EXPECT_EQ(deleted, 1);
}

}  // namespace
