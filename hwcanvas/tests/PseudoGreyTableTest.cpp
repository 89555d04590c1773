// The pseudo-grey table of the NVIDIA path: its rules and its fixed rows.
#include <hwcanvas/COGL_ViewAdapters.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

using Entry = std::array<uint8_t, 3>;

double Luminance(const Entry& e) { return 0.299 * e[0] + 0.587 * e[1] + 0.114 * e[2]; }

TEST(PseudoGreyTable, FollowsItsRules) {
  // The table is indexed by grey level, and consecutive rows are compared as neighbours, so the
  // order of the rows is part of what is tested.
  const auto& t = COGL_NVidiaViewAdapter::PseudoGreyTable();
  std::set<int> greys;
  for (size_t i = 0; i < t.size(); ++i) {
    // The initializer-list form of minmax returns its pair by value, so lo and hi do not dangle. A
    // spread of at most one keeps the tint of a row slight: {1, 2, 1} passes, {1, 3, 1} would not.
    const auto [lo, hi] = std::minmax({t[i][0], t[i][1], t[i][2]});
    EXPECT_LE(hi - lo, 1) << i;
    // Brightness must rise strictly; two rows of equal luminance fail as well. The first rows give
    // 0, 0.299, 0.587, 0.701 and 1.
    if (i) {
      EXPECT_LT(Luminance(t[i - 1]), Luminance(t[i])) << i;
    }
    if (lo == hi) {
      EXPECT_TRUE(greys.insert(lo).second) << "grey " << int(lo) << " twice";
    }
  }
  // Six neutral greys must be absent and the other 250 present once, which the set's failed second
  // insert checks above.
  for (int b = 0; b < 256; ++b) {
    const bool left = b == 42 || b == 43 || b == 127 || b == 128 || b == 212 || b == 213;
    EXPECT_EQ(greys.count(b), left ? 0u : 1u) << b;
  }
}

TEST(PseudoGreyTable, HoldsTheFixedRows) {
  const auto& t = COGL_NVidiaViewAdapter::PseudoGreyTable();
  // The index is not simply four times the grey: 4 holds grey 1, but 501 holds grey 125 and 1023
  // holds grey 255.
  const std::vector<std::pair<int, Entry>> rows = {
      {0, {0, 0, 0}},         {1, {1, 0, 0}},         {2, {0, 1, 0}},         {3, {0, 1, 1}},
      {4, {1, 1, 1}},         {5, {2, 1, 1}},         {6, {1, 2, 1}},         {7, {1, 2, 2}},
      {8, {2, 2, 2}},         {500, {124, 125, 124}}, {501, {125, 125, 125}}, {502, {125, 125, 126}},
      {503, {126, 125, 125}}, {504, {125, 126, 125}}, {505, {126, 126, 126}}, {1019, {254, 254, 254}},
      {1020, {255, 254, 254}}, {1021, {254, 255, 254}}, {1022, {254, 255, 255}}, {1023, {255, 255, 255}}};
  for (const auto& [i, e] : rows) EXPECT_EQ(t[static_cast<size_t>(i)], e) << i;
}

TEST(ViewAdapters, AnswerTheirClassNames) {
  COGL_NVidiaViewAdapter nv;
  COGL_ATIViewAdapter ati;
  EXPECT_STREQ(nv.GClassName(), "COGL_NVidiaViewAdapter");
  EXPECT_TRUE(nv.IsKindOf("COGL_Renderer"));
  EXPECT_FALSE(nv.IsKindOf("COGL_ATIViewAdapter"));
  EXPECT_TRUE(ati.IsKindOf("COGL_ATIViewAdapter"));
  EXPECT_TRUE(ati.IsKindOf("COGL_Renderer"));
}

}  // namespace
