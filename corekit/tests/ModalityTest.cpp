/*
 * Checks the mapping between modality codes and their numbers, and which modalities count as
 * series of images. The first test runs one table through the lookups in both directions, so a
 * changed number shows up from either side. The second feeds in codes and numbers outside the
 * table and expects -1, an empty name or false.
 */
#include <corekit/nsModality.h>

#include <gtest/gtest.h>

using namespace nsModality;

TEST(Modality, CodesBothWays) {
  struct Case {
    const char* code;
    int value;
    bool images;
  } cases[] = {
      {"CT", 0, true},  {"CR", 1, true},  {"DS", 2, true},   {"DX", 3, true},  {"KO", 4, false},
      {"MG", 5, true},  {"MR", 6, true},  {"NM", 7, true},   {"OT", 8, true},  {"PR", 9, false},
      {"PT", 10, true}, {"PX", 11, true}, {"RF", 12, true},  {"RG", 13, true}, {"SC", 14, true},
      {"SR", 15, false}, {"XA", 16, true}, {"XC", 17, true}, {"US", 18, true},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(GetModalityTypeEx(c.code), c.value) << c.code;
    EXPECT_EQ(GetModalityType(CString(c.code)), c.value) << c.code;
    EXPECT_EQ(GetModalityNameEx(static_cast<E_MODALITIES>(c.value)), c.code);
    EXPECT_EQ(GetModalityName(static_cast<E_MODALITIES>(c.value)), c.code);
    EXPECT_EQ(IsSeriesOfImages(static_cast<E_MODALITIES>(c.value)), c.images) << c.code;
  }
}

TEST(Modality, UnknownCodesAndValues) {
  // Matching is exact: lower case, a space at either end, a prefix and a longer code are refused.
  for (const char* code : {"ct", "CT ", " CT", "", "C", "CTX", "ES", "SEG"}) EXPECT_EQ(GetModalityTypeEx(code), -1) << code;
  EXPECT_EQ(GetModalityTypeEx(nullptr), -1);
  // 19 is the first value past US (18).
  for (int value : {-1, 19, 100, -7}) {
    EXPECT_EQ(GetModalityNameEx(static_cast<E_MODALITIES>(value)), "") << value;
    EXPECT_EQ(GetModalityName(static_cast<E_MODALITIES>(value)), "") << value;
    EXPECT_FALSE(IsSeriesOfImages(static_cast<E_MODALITIES>(value))) << value;
  }
}
