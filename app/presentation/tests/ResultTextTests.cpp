// The result lines of the text window, built from hand-made profiles with the cases of the
// stenosis arithmetic and from ventriculography volumes with the patient data's cases, in
// English and French; the block's drawing in columns that wrap to the right.
#include "CardioFixture.h"
#include <testsupport/DialogFixture.h>
#include <testsupport/SurfaceFixture.h>

namespace {

using namespace cardiotest;

// Checks the text lines CGTextWnd builds for a stenosis or a ventricle, and how CTextResult draws
// such lines. The tests put chosen numbers into the fixture's image, call BuildQCALines or
// BuildVGLines, and read the outcome back from image.text.lines. Two helpers flatten that array
// into plain structs and strings, so a whole list compares in one assertion. The cases of a table
// share one image, so each case frees the lines and rewrites its inputs before building.
struct Line {
  std::string label, value, unit;
  COLORREF labelColour, valueColour, unitColour;
};

// Texts 0, 1 and 2 of an entry are its label, value and unit, each with its own colour. The
// strings are copied, so the result outlives a later Free of the array.
std::vector<Line> Lines(const CGInfoTextArray& a) {
  std::vector<Line> out;
  for (INT_PTR i = 0; i < a.GetSize(); ++i) {
    const CGInfoText* t = a.GetAt(i);
    out.push_back({t->m_aText[0].m_strText, t->m_aText[1].m_strText, t->m_aText[2].m_strText,
                   static_cast<COLORREF>(t->m_aText[0].m_rgbColor), static_cast<COLORREF>(t->m_aText[1].m_rgbColor),
                   static_cast<COLORREF>(t->m_aText[2].m_rgbColor)});
  }
  return out;
}

// Blank values stay in the list: an uncalibrated stenosis gives three percentages and seven empty
// strings, not three entries.
std::vector<std::string> Values(const CGInfoTextArray& a) {
  std::vector<std::string> out;
  for (const Line& l : Lines(a)) out.push_back(l.value);
  return out;
}

class ResultText : public kxdlgtest::DialogTest {
 protected:
  // A profile of ten centre-line points on a horizontal line, 1 pixel apart; the stenosis
  // at 5, the reference at 2, the limits at 1 and 7.
  void SetProfile(int s3, int g3, int s2, int g2) {
    CQCAParam& q = image.qca;
    // EndAdd appends, so without fresh lists a second call would leave the previous case's ten
    // points in front of the new ones.
    q.profile = TI_List();
    q.centreLine = TI_List();
    for (int i = 0; i < 10; ++i) {
      q.centreLine.EndAdd(static_cast<short>(20 + i));
      q.centreLine.EndAdd(40);
      // A point takes two entries, s then g. The expected texts show s as a squared diameter in
      // pixels: 16 at 0.5 mm reads sqrt(16) * 0.5 = 2.00 mm. g is an area on the same scale: 20
      // reads pi/4 * 0.25 * 20 = 3.93 mm2.
      q.profile.EndAdd(static_cast<short>(i == 5 ? s3 : i == 2 ? s2 : 100));
      q.profile.EndAdd(static_cast<short>(i == 5 ? g3 : i == 2 ? g2 : 100));
    }
    // Slots 0 and 1 hold the limits, 2 the reference and 3 the stenosis. Limits 1 and 7 lie 6
    // pixels apart, which gives the section length 3.00 at 0.5 mm.
    q.positions[0] = 1;
    q.positions[1] = 7;
    q.positions[2] = 2;
    q.positions[3] = 5;
    q.state = 2;
  }
  // The test framework makes a new fixture object for each test, so changes to the image carry
  // over between the cases of one test but not between tests.
  TestCardioImage image;
};

TEST_F(ResultText, StenosisLinesFollowTheProfile) {
  struct Case {
    const char* name;
    float spacing;
    int s3, g3, s2, g2;
    std::vector<std::string> values;
  };
  // The first three values are percentages against the reference: 1 - 4/8 = 50, 1 - 20/40 = 50 and
  // 1 - 16/64 = 75. They are ratios, so they survive a missing calibration, while the lengths and
  // areas after them go blank when the spacing is 0 or negative.
  const Case cases[] = {
      {"calibrated half millimetre", 0.5f, 16, 20, 64, 40,
       {"50", "50", "75", "3.00", "2.00", "4.00", "3.93", "3.14", "7.85", "12.57"}},
      // sqrt(2510 / 10000) = 0.501: 49.9 % shows as 49.
      {"truncation", 0.5f, 2510, 2000, 10000, 3000,
       {"49", "33", "74", "3.00", "25.05", "50.00", "392.70", "492.84", "589.05", "1963.50"}},
      // Wider than the reference: no percentage, only its unit.
      {"negative percentages", 1.0f, 81, 90, 64, 60,
       {"", "", "", "6.00", "9.00", "8.00", "70.69", "63.62", "47.12", "50.27"}},
      {"uncalibrated", 0.0f, 16, 20, 64, 40, {"50", "50", "75", "", "", "", "", "", "", ""}},
      {"negative spacing", -1.0f, 16, 20, 64, 40, {"50", "50", "75", "", "", "", "", "", "", ""}},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    image.text.lines.Free();
    image.pixelSpacing = k.spacing;
    SetProfile(k.s3, k.g3, k.s2, k.g2);
    CGTextWnd wnd;
    ASSERT_TRUE(wnd.BuildQCALines(image));
    EXPECT_EQ(k.values, Values(image.text.lines));
    ASSERT_NE(image.ElementLines(), nullptr);
    EXPECT_EQ(k.values, Values(*image.ElementLines())) << "the element shows a copy of the lines";
  }
  // Labels, units and colours of the ten lines.
  const COLORREF w = 0xFFFFFF, red = 255, grey = 0x808080, orange = 0x4080FF;
  const COLORREF c = GetStenosisCenterColor(), r = GetStenosisReferenceColor(), l = GetStenosisLimitColor();
  const std::vector<Line> expected = {
      {"% Stenosis Diameter", "", "%", w, w, w},
      {"% Densitometric Stenosis Area", "", "%", w, red, red},
      {"% Circular Stenosis Area", "", "%", w, grey, grey},
      {"Stenosis Section Length", "", "mm", l, l, l},
      {"MLD", "", "mm", c, c, c},
      {"Reference Diameter", "", "mm", r, r, r},
      {"Densitometric MLA", "", "mm\xb2", c, orange, orange},
      {"Circular MLA", "", "mm\xb2", c, grey, grey},
      {"Densitometric Reference Area", "", "mm\xb2", r, orange, orange},
      {"Circular Reference Area", "", "mm\xb2", r, grey, grey},
  };
  // These lines are left from the last case of the loop, the negative spacing. Labels, units and
  // colours are expected even where the value is blank; the values themselves are not compared
  // here.
  const std::vector<Line> got = Lines(image.text.lines);
  ASSERT_EQ(expected.size(), got.size());
  for (size_t i = 0; i < got.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(expected[i].label, got[i].label);
    EXPECT_EQ(expected[i].unit, got[i].unit);
    EXPECT_EQ(expected[i].labelColour, got[i].labelColour);
    EXPECT_EQ(expected[i].valueColour, got[i].valueColour);
    EXPECT_EQ(expected[i].unitColour, got[i].unitColour);
  }
}

// The profile has points 0 to 9, so 10 and -1 fall just outside it. A reference of 0 would leave
// the percentages without a divisor. A refusal must also leave the list empty, not half filled.
TEST_F(ResultText, StenosisLinesRefusedWithoutUsableProfile) {
  struct Case {
    const char* name;
    int p2, p3, s2;
  };
  const Case cases[] = {{"stenosis outside the profile", 2, 10, 64},
                        {"reference outside the profile", -1, 5, 64},
                        {"reference diameter 0", 2, 5, 0}};
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    image.text.lines.Free();
    SetProfile(16, 20, k.s2, 40);
    image.qca.positions[2] = k.p2;
    image.qca.positions[3] = k.p3;
    CGTextWnd wnd;
    EXPECT_FALSE(wnd.BuildQCALines(image));
    EXPECT_EQ(0, image.text.lines.GetSize());
  }
  // An empty profile asks the viewer for the centre line first, then fails.
  image.qca.profile = TI_List();
  CGTextWnd wnd;
  EXPECT_FALSE(wnd.BuildQCALines(image));
  // The count covers the whole test, so the three refusals above must not have asked for a centre
  // line.
  EXPECT_EQ(1, image.centrelineRequests);
  // A manager without the text-result element: failure.
  SetProfile(16, 20, 64, 40);
  // SetProfile has just restored a usable profile and valid positions, so the refusal below comes
  // from the text element alone.
  image.withTextElement = false;
  image.textManager.reset();
  EXPECT_FALSE(wnd.BuildQCALines(image));
}

TEST_F(ResultText, VentriculographyLinesAndPatientData) {
  struct Case {
    const char* name;
    float spacing, systole, diastole, ef;
    // Height in metres, weight, then body surface; -1 marks an unknown one. 1.80 shows as 180 cm.
    CardioPatientData patient;
    std::vector<std::string> values;
    // Red when the body surface is known, white otherwise. It does not depend on the calibration:
    // the uncalibrated case has blank indexed volumes and still expects red.
    COLORREF indexedColour;
  };
  // 0.5 mm pixels: a pixel is 1/8000 ml.
  const Case cases[] = {
      {"calibrated with patient data", 0.5f, 400000, 800000, 0.5f, {1.80f, 75.0f, 2.0f},
       {"", "100", "50", "50", "25", "50", "", "", "180", "75", "2.0"}, 255},
      {"body surface unknown", 0.5f, 400000, 800000, 0.5f, {1.80f, 75.0f, -1.0f},
       {"", "100", "50", "", "", "50", "", "", "180", "75"}, 0xFFFFFF},
      {"weight unknown", 0.5f, 400000, 800000, 0.5f, {1.80f, -1.0f, -1.0f}, {"", "100", "50", "", "", "50"}, 0xFFFFFF},
      {"no ejection fraction", 0.5f, 400000, 800000, 0.0f, {-1.0f, -1.0f, -1.0f}, {"", "100", "50", "", "", ""},
       0xFFFFFF},
      {"uncalibrated", 0.0f, 400000, 800000, 0.5f, {-1.0f, -1.0f, 2.0f}, {"", "", "", "", "", "50"}, 255},
      // 99.4 ml is 99, 99.6 ml 100: rounded to the nearest millilitre.
      {"rounding", 0.5f, 795200, 796800, 0.002f, {-1.0f, -1.0f, -1.0f}, {"", "100", "99", "", "", "0"}, 0xFFFFFF},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    image.text.lines.Free();
    image.qca = CQCAParam();
    AnalyseVentricle(image.vg);
    // Set after the analysis, so the case's figures stand whatever the analysis stored. At 0.5 mm,
    // 400000 / 8000 = 50 ml and 800000 / 8000 = 100 ml; a body surface of 2.0 then gives the
    // indexed 50 and 25.
    image.vg.systoleVolume = k.systole;
    image.vg.diastoleVolume = k.diastole;
    image.vg.ejectionFraction = k.ef;
    image.pixelSpacing = k.spacing;
    image.patient = k.patient;
    CGTextWnd wnd;
    ASSERT_TRUE(wnd.BuildVGLines(image));
    EXPECT_EQ(k.values, Values(image.text.lines));
    const std::vector<Line> got = Lines(image.text.lines);
    // Stops the test before the fixed indices below could run past a short list.
    ASSERT_GE(got.size(), 6u);
    EXPECT_EQ("GLOBAL CONTRACTION:", got[0].label);
    EXPECT_EQ("End-Diastolic Volume EDV", got[1].label);
    EXPECT_EQ("End-Systolic Volume ESV", got[2].label);
    EXPECT_EQ("Indexed EDV", got[3].label);
    EXPECT_EQ("ml/m\xb2", got[3].unit);
    EXPECT_EQ(k.indexedColour, got[3].valueColour);
    EXPECT_EQ(k.indexedColour, got[4].unitColour);
    EXPECT_EQ(0xFFFFFFu, got[3].labelColour);
    EXPECT_EQ("Ejection Fraction EF", got[5].label);
    EXPECT_EQ(255u, got[5].labelColour);
    // The information block needs height and weight: it is missing when the weight is unknown,
    // even with a known height. It adds a blank line, a heading, height and weight, and a fifth
    // line if the body surface is known.
    if (got.size() > 6) {
      EXPECT_EQ(" ", got[6].label);
      EXPECT_EQ("INFORMATION:", got[7].label);
      EXPECT_EQ("cm", got[8].unit);
      EXPECT_EQ("Kg", got[9].unit);
    }
  }
  // Without a loaded image object nothing is built.
  image.text.lines.Free();
  image.loaded = false;
  CGTextWnd wnd;
  EXPECT_FALSE(wnd.BuildVGLines(image));
  EXPECT_EQ(0, image.text.lines.GetSize());
}

TEST_F(ResultText, LabelsInFrench) {
  SetLanguage("FR");
  CGTextWnd wnd;
  EXPECT_EQ("% St\xe9nose en diam\xe8tre", wnd.GetLabels().diameterStenosis);
  EXPECT_EQ("Fraction d'\xe9jection FE", wnd.GetLabels().ejectionFraction);
  EXPECT_EQ("DLM", wnd.GetLabels().minimalDiameter);
  // A new window is built for the second language, and English is left set for the tests that
  // follow.
  SetLanguage("EN");
  CGTextWnd english;
  EXPECT_EQ("% Stenosis Diameter", english.GetLabels().diameterStenosis);
}

TEST_F(ResultText, BlockDrawsInColumnsAndWrapsToTheRight) {
  CTextResult block;
  for (int i = 0; i < 12; ++i)
    block.lines.Add(("Label " + std::to_string(i)).c_str(), i == 0 ? 255 : 0xFFFFFF, std::to_string(i * 7).c_str(),
                    0x00FF00, "mm", 0xFF0000);
  // Twelve lines of a 15 pixel font need at least 180 pixels, so a height of 260 can hold them in
  // one column, while the 100 of the second canvas cannot.
  kxtest::Canvas tall(400, 260, RGB(50, 50, 50));
  CFont font;
  font.CreateFont(-15, 0, 0, 0, 400, 0, 0, 0, ANSI_CHARSET, 0, 0, 0, 0, "Arial");
  tall.dc()->SelectObject(&font);
  block.Draw(tall.dc(), RECT{0, 0, 400, 260});
  tall.Save("cardio_text_block_one_column");
  const RECT ink = tall.InkBox(RGB(50, 50, 50));
  EXPECT_LT(ink.right, 200) << "one column";
  EXPECT_GT(tall.Count(255), 5) << "the first label in red";
  EXPECT_GT(tall.Count(0x00FF00), 5) << "values in green";
  EXPECT_GT(tall.Count(0xFF0000), 5) << "units in blue";

  kxtest::Canvas low(400, 100, RGB(50, 50, 50));
  low.dc()->SelectObject(&font);
  block.Draw(low.dc(), RECT{0, 0, 400, 100});
  low.Save("cardio_text_block_wrapped");
  EXPECT_GT(low.InkBox(RGB(50, 50, 50)).right, 200) << "a second column block to the right";
  EXPECT_LE(low.InkBox(RGB(50, 50, 50)).bottom, 100);

  // Forced inversion draws every text in the complement of the inverted colour.
  kxtest::Canvas inverted(400, 260, RGB(50, 50, 50));
  inverted.dc()->SelectObject(&font);
  block.forceInvert = 1;
  // The complement of white is black, so the green of the values must vanish and black must
  // appear; the background of 50, 50, 50 counts as neither.
  block.invertColour = 0xFFFFFF;
  block.Draw(inverted.dc(), RECT{0, 0, 400, 260});
  EXPECT_EQ(0, inverted.Count(0x00FF00));
  EXPECT_GT(inverted.Count(0), 50);

  // The caller owns the clone. It takes over the lines but not the forced inversion, which is
  // still 1 in the source.
  std::unique_ptr<CTextResult> copy(CTextResult::Clone(&block));
  ASSERT_NE(copy, nullptr);
  EXPECT_EQ(12, copy->lines.GetSize());
  EXPECT_EQ(0, copy->forceInvert);
  EXPECT_EQ(nullptr, CTextResult::Clone(nullptr));
}

}  // namespace
