// Colours (text form, grey rule, blending), the container defaults with their colour
// roles, and the process-wide style library.
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Line.h>
#include <shapekit/GE_Properties.h>
#include <shapekit/GE_Text.h>

#include "ShapeFixture.h"

using shapetest::ShapeTest;

TEST(GE_ColorTest, TextFormRoundTripsAndFollowsTheGreyRule) {
  // The text holds alpha, red, green, blue, two hex digits each: 80 is alpha 128 and FF is red
  // 255. The packed number keeps red in its lowest byte instead, so the text and the hex constants
  // below read in opposite colour order.
  const GE_Color c("80FF0000");
  EXPECT_EQ(c.GetA(), 128);
  EXPECT_EQ(c.GetR(), 255);
  EXPECT_EQ(c.GetG(), 0);
  EXPECT_EQ(c.GetB(), 0);
  // The channels weigh differently: full red gives 76 of 255, about 0.30, while full blue further
  // down gives 28, about 0.11.
  EXPECT_EQ(c.GetGrayscale(), 76);
  EXPECT_EQ(c.ToString(), "80FF0000");
  EXPECT_EQ(GE_Color("80ff0000").ToString(), "80FF0000");  // lower case read, upper case written
  EXPECT_EQ(GE_Color(GE_Color("01A0B0C0").ToString().c_str()), GE_Color("01A0B0C0"));

  const GE_Color blue(0u, 0u, 255u);
  EXPECT_EQ(static_cast<unsigned int>(blue), 0x00FF0000u);
  EXPECT_EQ(blue.GetA(), 0);
  EXPECT_EQ(blue.GetGrayscale(), 28);
  // The four-value form drops its first value.
  EXPECT_EQ(static_cast<unsigned int>(GE_Color(200u, 1u, 2u, 3u)), 0x00030201u);
  // A shorter text leaves the missing fields at 0; a null text is black.
  EXPECT_EQ(static_cast<unsigned int>(GE_Color("00FF")), 0x000000FFu);
  EXPECT_EQ(static_cast<unsigned int>(GE_Color(static_cast<const char*>(nullptr))), 0u);
}

TEST(GE_ColorTest, BlendMixesWithAWeightOf256ths) {
  struct Case {
    float t;
    unsigned int expected;
  } cases[] = {{0.5f, 0x007F7F7F}, {1.0f, 0x00000000}, {0.0f, 0x00FFFFFF}, {2.0f, 0x00000000}, {-1.0f, 0x00FFFFFF}};
  for (const Case& c : cases) {
    // Blend changes the colour in place, so each case needs a fresh white.
    GE_Color white(255u, 255u, 255u);
    white.Blend(GE_Color(0u, 0u, 0u), c.t);
    // At 0.5 the weight is 128 of 256, and half of 255, 127.5, is kept as 127 or 7F. Values of t
    // outside 0 to 1 act like the nearer end.
    EXPECT_EQ(static_cast<unsigned int>(white), c.expected) << "t = " << c.t;
    // Blend must bring the stored grey up to date with the new channels.
    EXPECT_EQ(white.GetGrayscale(), GE_Color::GreyOf(white.GetR(), white.GetG(), white.GetB()));
  }
  GE_Color grey(0x7F000000u | 0x00102030u);
  // The grey is a value of its own: setting it leaves the channels alone, so CalcGrayscale can
  // derive it again from 30, 20 and 10 hex.
  grey.SetGrayscale(9);
  EXPECT_EQ(grey.GetGrayscale(), 9);
  grey.CalcGrayscale();
  EXPECT_EQ(grey.GetGrayscale(), GE_Color::GreyOf(0x30, 0x20, 0x10));
}

TEST_F(ShapeTest, PropertiesDefaultsAndColourRoles) {
  GE_Properties p;
  // A squared distance: 225 stands for 15 pixels.
  EXPECT_FLOAT_EQ(p.m_fHitThreshold, 225.0f);
  EXPECT_FLOAT_EQ(p.m_fVertexAppearanceDist, 50.0f);
  EXPECT_EQ(p.m_iVertexSize, 3);
  EXPECT_EQ(p.m_iCrossSizeFactor, 5);
  EXPECT_EQ(p.m_iIconSize, 32);
  EXPECT_STREQ(p.GetTextFont().GetFaceName(), "Arial");
  EXPECT_EQ(p.GetTextFont().GetSize(), 20u);
  EXPECT_EQ(static_cast<unsigned int>(p.GetColor(GE_COLOR_INTERACTIVE)), shapetest::kInteractive);
  EXPECT_EQ(static_cast<unsigned int>(p.GetColor(GE_COLOR_HIGHLIGHT)), shapetest::kHighlight);
  EXPECT_EQ(static_cast<unsigned int>(p.GetColor(GE_COLOR_CONTRAST)), 0u);
  EXPECT_EQ(static_cast<unsigned int>(p.GetColor(GE_COLOR_STATIC)), shapetest::kStatic);
  // A role outside the known ones yields black instead of failing.
  EXPECT_EQ(static_cast<unsigned int>(p.GetColor(static_cast<GE_ColorMode>(7))), 0u);

  p.EnableStaticColorWhite(true);
  EXPECT_EQ(static_cast<unsigned int>(p.GetColor(GE_COLOR_STATIC)), 0x00FFFFFFu);
  // Switching white off brings the former static colour back, so the switch must not overwrite it
  // for good.
  p.EnableStaticColorWhite(false);
  EXPECT_EQ(static_cast<unsigned int>(p.GetColor(GE_COLOR_STATIC)), shapetest::kStatic);

  // Role 3 recolours the default pen, brush and font; the top byte is ignored.
  p.SetColor(0xAA336699ul, GE_COLOR_STATIC);
  // Red is the lowest byte: 99 hex is 153, 66 is 102, 33 is 51. The AA on top is dropped, hence
  // alpha 0.
  const GE_Color s = p.GetColor(GE_COLOR_STATIC);
  EXPECT_EQ(s.GetR(), 153);
  EXPECT_EQ(s.GetG(), 102);
  EXPECT_EQ(s.GetB(), 51);
  EXPECT_EQ(s.GetA(), 0);
  EXPECT_EQ(p.GetPen().GetColor(), 0x00336699u);
  EXPECT_EQ(p.GetBrush().GetColor(), 0x00336699u);
  EXPECT_EQ(p.GetTextFont().GetColor(), 0x00336699u);
  // Other roles leave the defaults alone.
  p.SetColor(1, 2, 3, GE_COLOR_CONTRAST);
  EXPECT_EQ(static_cast<unsigned int>(p.GetColor(GE_COLOR_CONTRAST)), 0x00030201u);
  // The pen still has the static colour set above.
  EXPECT_EQ(p.GetPen().GetColor(), 0x00336699u);

  // The grey of the static role is passed on to the default pen and font, as its colour is.
  p.SetGrayScale(42, GE_COLOR_STATIC);
  EXPECT_EQ(p.GetGrayScale(GE_COLOR_STATIC), 42);
  EXPECT_EQ(p.GetPen().GetGrayscale(), 42);
  EXPECT_EQ(p.GetTextFont().GetGrayscale(), 42);
  p.SetGrayScale(7, GE_COLOR_HIGHLIGHT);
  EXPECT_EQ(p.GetGrayScale(GE_COLOR_HIGHLIGHT), 7);

  p.Init();
  EXPECT_EQ(static_cast<unsigned int>(p.GetColor(GE_COLOR_STATIC)), shapetest::kStatic);
}

TEST_F(ShapeTest, StyleLibraryCreatesMissingEntriesAndWalksInNameOrder) {
  // One library serves the whole process, so entries left by other tests would show up in the
  // walk. It is emptied here and again at the end.
  auto& library = FWK::Singleton<GE_InteractivePropertiesLibrary>::instance();
  library.Clear();
  std::string name;
  GE_InteractiveProperties props;
  EXPECT_FALSE(library.Next(name, props));  // no walk begun
  EXPECT_FALSE(library.Begin(name, props));

  GE_Line line;
  // Asking for an unknown class stores a default entry under its class name, which the walk below
  // then finds. A read can therefore change the library.
  const GE_InteractiveProperties fresh = library.GetDefaultProperties(line);
  EXPECT_EQ(fresh.m_validity, 0);
  EXPECT_EQ(fresh.m_arrowType, FWK::SIMPLE);
  EXPECT_EQ(fresh.m_size, 1);
  EXPECT_TRUE(fresh.m_text.empty());
  ASSERT_TRUE(library.Begin(name, props));
  EXPECT_EQ(name, "GE_Line");
  EXPECT_FALSE(library.Next(name, props));

  library.Clear();
  GE_InteractiveProperties text;
  text.m_validity = 17;
  text.m_text = "note";
  // The entries go in as Text, Arrow, SimpleArrow, so an insertion-ordered walk would fail the
  // check below.
  library.SetDefaultProperties("GE_Text", text);
  library.SetDefaultProperties("GE_Arrow", GE_InteractiveProperties());
  library.SetDefaultProperties("GE_SimpleArrow", GE_InteractiveProperties());
  std::vector<std::string> walk;
  // Begin already delivers the first entry, so the body runs before Next is called.
  for (bool more = library.Begin(name, props); more; more = library.Next(name, props)) walk.push_back(name);
  EXPECT_EQ(walk, (std::vector<std::string>{"GE_Arrow", "GE_SimpleArrow", "GE_Text"}));
  EXPECT_FALSE(library.Next(name, props));  // stays at the end

  // An element class reads its own entry by class name.
  GE_Text element(nullptr, GE_MODE_TEXT);
  // The element has no container; its class name is enough to find the entry.
  const GE_InteractiveProperties got = library.GetDefaultProperties(element);
  EXPECT_EQ(got.m_text, "note");
  library.Clear();
}
