// The export-protocol model: defaults, the editing operations with constant count or
// constant spacing, balance, order, stamps and copies.
#include <raycaster/Vol_ExportProtocol.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

// A parallel protocol's ranges: spacing 1 to 30, total 1 to 500, count 2 to 1000.
struct Parallel : Vol_ExportProtocol {
  Parallel() {
    SetMesureBetweenSliceRange(1, 30);
    SetMesureBetweenExtremValueRange(1, 500);
    SetNbImageRange(2, 1000);
  }
};

void ExpectRange(Vol_ExportProtocol& p, float start, float end) {
  float s = 0, e = 0;
  p.GetExtremRelativePosition(s, e);
  EXPECT_FLOAT_EQ(s, start);
  EXPECT_FLOAT_EQ(e, end);
}

TEST(ExportProtocol, Defaults) {
  Parallel p;
  ExpectRange(p, -50, 50);
  EXPECT_EQ(p.GetNbSlices(), 11u);
  EXPECT_TRUE(p.IsConstantNbImage());
  EXPECT_FLOAT_EQ(p.GetMesureBetweenExtremValue(), 100);
  EXPECT_FLOAT_EQ(p.GetMesureBetweenSlice(), 10);
  EXPECT_FLOAT_EQ(p.GetBalance(), 0);
  EXPECT_TRUE(p.IsPositiveProgression());
  EXPECT_TRUE(p.IsKindOf("Vol_ExportProtocol"));
  EXPECT_TRUE(p.IsKindOf("Vol_ExportProtocolDesc"));
  EXPECT_EQ(p.GetProjectionMode(), -1);
}

TEST(ExportProtocol, TotalWithConstantCountOrConstantSpacing) {
  Parallel p;
  p.SetMesureBetweenExtremValue(500);  // spacing 50 is above 30: nothing changes
  ExpectRange(p, -50, 50);
  p.SetMesureBetweenExtremValue(200);
  ExpectRange(p, -100, 100);

  Parallel q;
  q.SetContantNbImage(false);
  q.SetMesureBetweenExtremValue(95);  // snaps to whole spacings: 11 images, total 100
  EXPECT_EQ(q.GetNbSlices(), 11u);
  EXPECT_FLOAT_EQ(q.GetMesureBetweenExtremValue(), 100);
  q.SetMesureBetweenSlice(20);  // the extremities stay, the count follows
  EXPECT_EQ(q.GetNbSlices(), 6u);
  ExpectRange(q, -50, 50);
}

TEST(ExportProtocol, ExtremitiesCountAndBalance) {
  Parallel p;
  p.SetMesureExtremValue(123, 2);  // neither extremity
  ExpectRange(p, -50, 50);
  p.SetNbSlices(1);
  EXPECT_EQ(p.GetNbSlices(), 2u);

  Parallel q;
  q.SetContantNbImage(false);
  q.SetMesureExtremValue(40, 0);  // spacing 10 kept: 2 images, start snapped to end - 10
  EXPECT_EQ(q.GetNbSlices(), 2u);
  ExpectRange(q, 40, 50);

  Parallel r;
  r.Init(100, true, 1, 5);
  ExpectRange(r, 0, 100);
  r.Init(100, true, -1, 5);
  ExpectRange(r, -100, 0);
  r.SetBalance(0);
  ExpectRange(r, -50, 50);
  r.ShiftBalance(1);  // a fifth of the balance range: 0.2
  EXPECT_NEAR(r.GetBalance(), 0.2f, 1e-5);
}

TEST(ExportProtocol, InverseOrderAndStamps) {
  Parallel p;
  p.InverseOrder();
  ExpectRange(p, 50, -50);
  EXPECT_FALSE(p.IsPositiveProgression());
  p.SetMesureBetweenExtremValue(100);
  float s = 0, e = 0;
  p.GetExtremRelativePosition(s, e);
  EXPECT_LE(s, e);

  EXPECT_EQ(p.GetID(0), 0u);
  const unsigned all = p.GetID(7);
  p.Invalidate(1);
  EXPECT_EQ(p.GetID(7), all + 1);
}

// Each range's getter answers what its setter stored, and the total range is the one the
// total is held in.
TEST(ExportProtocol, RangesReadBackAsSet) {
  Parallel p;
  float lo = 0, hi = 0;
  p.GetMesureBetweenExtremValueRange(lo, hi);
  EXPECT_FLOAT_EQ(lo, 1);
  EXPECT_FLOAT_EQ(hi, 500);
  p.SetMesureBetweenExtremValueRange(2.5f, 360);
  p.GetMesureBetweenExtremValueRange(lo, hi);
  EXPECT_FLOAT_EQ(lo, 2.5f);
  EXPECT_FLOAT_EQ(hi, 360);
  p.SetMesureBetweenSliceRange(0.5f, 40);
  p.GetMesureBetweenSliceRange(lo, hi);
  EXPECT_FLOAT_EQ(lo, 0.5f);
  EXPECT_FLOAT_EQ(hi, 40);
  // A longer total stops at the range's end (11 images 36 apart).
  p.SetMesureBetweenExtremValue(1000);
  EXPECT_FLOAT_EQ(p.GetMesureBetweenExtremValue(), 360);
  unsigned int few = 0, many = 0;
  p.SetNbImageRange(3, 900);
  p.GetNbImageRange(few, many);
  EXPECT_EQ(few, 3u);
  EXPECT_EQ(many, 900u);
}

TEST(ExportProtocol, CopiesAndClones) {
  Parallel p;
  p.SetName("Thorax");
  p.SetPermanent(true);
  p.SetMesureBetweenExtremValue(200);
  Vol_ExportProtocolDesc desc;
  p.Copy(&desc);  // only the description fields
  EXPECT_EQ(desc.GetName(), "Thorax");
  EXPECT_TRUE(desc.IsPermanent());

  std::unique_ptr<Vol_ExportProtocolDesc> clone(p.Clone());
  auto* c = dynamic_cast<Vol_ExportProtocol*>(clone.get());
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(c->GetName(), "Thorax");
  ExpectRange(*c, -100, 100);
  float lo = 0, hi = 0;
  c->GetMesureBetweenSliceRange(lo, hi);
  EXPECT_FLOAT_EQ(hi, 30);
  c->GetMesureBetweenExtremValueRange(lo, hi);
  EXPECT_FLOAT_EQ(lo, 1);
  EXPECT_FLOAT_EQ(hi, 500);

  // Equal extremities: the balance is the centre, not a division by zero.
  Parallel flat;
  flat.SetMesureExtremValues(5, 5);
  EXPECT_FLOAT_EQ(flat.GetBalance(), 0);
}

}  // namespace
