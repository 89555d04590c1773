// Element base: serial numbers, change stamps, layers, the effective pen and font under
// the WYSIWYG and size-follows-zoom options, darkening, colour roles and copying.
#include <shapekit/GE_Cross.h>
#include <shapekit/GE_Interactive.h>
#include <shapekit/GE_Line.h>

#include "ShapeFixture.h"

using shapetest::ShapeTest;
using shapetest::View;

namespace {

// The smallest concrete elements: one interactive with a chosen vertex count, one static.
class Probe : public GE_Interactive {
 public:
  Probe(GE_Container* c, int n, GE_Mode mode = GE_MODE_CROSS) : GE_Interactive(c, n, mode) {}
  GE_Base* Clone() const override { return new Probe(*this); }
  using GE_Base::CalcTextZoomFactor;
};

class StaticProbe : public GE_Static {
 public:
  StaticProbe(GE_Container* c, GE_Dir dir, bool rotatable) : GE_Static(c, GE_MODE_STATICTEXT, dir, rotatable) {}
  GE_Base* Clone() const override { return new StaticProbe(*this); }
};

bool CountCall(void* user, GE_Base*) {
  ++*static_cast<int*>(user);
  return true;
}

}  // namespace

TEST_F(ShapeTest, SerialNumbersCountElementsOfTheSameType) {
  View view;
  GE_Container* c = view.container();
  EXPECT_EQ(GE_Line().GetSerialNumber(), 0);  // no container
  c->AddElement(new GE_Line(c, GE_MODE_LINE), true);
  c->AddElement(new GE_Cross(c), true);
  c->AddElement(new GE_Line(c, GE_MODE_LINE), true);
  GE_Line third(c, GE_MODE_LINE);
  EXPECT_EQ(third.GetSerialNumber(), 3);
  EXPECT_EQ(GE_Cross(c).GetSerialNumber(), 2);
}

TEST_F(ShapeTest, DisplayedFlagAndLayers) {
  View view;
  Probe e(view.container(), 1);
  const unsigned int stamp = e.GetID();
  e.SetDisplayedFlag(true);
  EXPECT_EQ(e.GetID(), stamp);
  e.SetDisplayedFlag(false);
  EXPECT_EQ(e.GetID(), stamp + 1);
  EXPECT_FALSE(e.IsDisplayed());
  e.SetDisplayedFlag(true);

  e.SetLayers(4);
  EXPECT_TRUE(e.IsDisplayed());
  e.SetLayers(32);  // bit 5 is not in the default mask
  EXPECT_FALSE(e.IsDisplayed());
  StaticProbe s(view.container(), GE_DIR_TOP, false);
  EXPECT_EQ(s.GetLayers(), 4);
  EXPECT_FALSE(s.IsInteractive());
  EXPECT_FALSE(s.IsResettable());
  EXPECT_EQ(e.IsKindOf("GE_Interactive"), true);
  EXPECT_EQ(e.IsKindOf("GE_Base"), true);
  EXPECT_EQ(e.IsKindOf("GE_Bas"), false);
  EXPECT_EQ(e.IsKindOf("GObject"), true);
}

TEST_F(ShapeTest, PenWidthUnderTheDisplayOptions) {
  struct Case {
    bool wysiwyg, follow, supported;
    float coeff, scale;  // scale: screen pixels per image unit
    unsigned int ownWidth;
    int ownMask;
    unsigned int zoomed, plain;
  } cases[] = {
      {false, false, true, 1.0f, 1.0f, 3, 0, 1, 1},   // options off: the container's width
      {false, false, true, 1.0f, 1.0f, 3, 1, 3, 3},   // own width by mask
      {true, false, true, 2.0f, 1.0f, 3, 0, 2, 1},    // WYSIWYG: coefficient on request
      {true, false, false, 2.0f, 1.0f, 3, 0, 1, 1},   // element without WYSIWYG support
      {true, true, true, 1.0f, 2.0f, 3, 0, 6, 3},     // follow zoom: own width times zoom
      {false, true, true, 1.0f, 2.0f, 3, 0, 1, 1},    // follow zoom alone does nothing
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.wysiwyg << c.follow << c.supported << " coeff " << c.coeff);
    GE_Base::SetWysiwygOption(c.wysiwyg);
    GE_Base::SetSizeFollowZoomOption(c.follow);
    View view(shapetest::Scale(c.scale));
    view.container()->GetProperties()->SetFollowingZoomExtraCoeff(c.coeff);
    view.container()->GetProperties()->GetPen().SetSize(1);
    Probe e(view.container(), 1);
    e.SetWysiwygSupported(c.supported);
    FWK::GPen own(FWK::GPen::DASH, c.ownWidth, 0x123456);
    e.SetPen(own, c.ownMask);
    EXPECT_EQ(e.GetPen(true).GetSize(), c.zoomed);
    EXPECT_EQ(e.GetPen(false).GetSize(), c.plain);
    EXPECT_EQ(e.GetPen(false).GetStyle(), FWK::GPen::SOLID);  // style not overridden
  }
}

TEST_F(ShapeTest, FontSizeUnderTheDisplayOptions) {
  // Both options on, a view at twice the image size: an own font of 20 becomes 40.
  GE_Base::SetWysiwygOption(true);
  GE_Base::SetSizeFollowZoomOption(true);
  View view(shapetest::Scale(2.0f));
  EXPECT_FLOAT_EQ(view.container()->GetI2SZoom(), 0.5f);
  Probe e(view.container(), 1);
  e.SetWysiwygSupported(true);
  FWK::GFont own;
  own.SetSize(20);
  e.SetTextFont(own, 0);
  EXPECT_EQ(e.GetTextFont(true).GetSize(), 40u);
  EXPECT_EQ(e.GetTextFont(false).GetSize(), 20u);

  // Text scaling with no override: 1.5 x 20 = 30, remembered by the own font.
  GE_Base::SetWysiwygOption(false);
  GE_Base::SetSizeFollowZoomOption(false);
  Probe scaled(view.container(), 1);
  scaled.SetTextScaling(1.5f);
  EXPECT_EQ(scaled.GetTextFont(false).GetSize(), 30u);
  EXPECT_EQ(scaled.GetOwnFont().GetSize(), 30u);

  // Face and style come from the own font only under mask bit 2.
  FWK::GFont styled("Tahoma", 9, 0x0000FF, FWK::GFont::BOLD);
  scaled.SetTextFont(styled, 2);
  EXPECT_STREQ(scaled.GetTextFont(false).GetFaceName(), "Tahoma");
  EXPECT_EQ(scaled.GetTextFont(false).GetStyle(), static_cast<unsigned int>(FWK::GFont::BOLD));
  scaled.SetTextFont(styled, 0);
  EXPECT_STREQ(scaled.GetTextFont(false).GetFaceName(), "Arial");
}

TEST_F(ShapeTest, InactiveWindowDarkensEveryByte) {
  View view;
  Probe e(view.container(), 1);
  FWK::GPen own(FWK::GPen::SOLID, 1, 0xFF0301FFu);
  e.SetPen(own, 4);
  e.SetActive(true);
  e.SetActive(false);
  view.manager.SetWindowActive(false);
  // The own colour passes through darkening, then an interactive element keeps it.
  EXPECT_EQ(e.GetPen(false).GetColor(), 0xAA0200AAu);
  view.manager.SetWindowActive(true);
  EXPECT_EQ(e.GetPen(false).GetColor(), 0xFF0301FFu);
  // Font colours are darkened as well.
  view.manager.SetWindowActive(false);
  FWK::GFont font;
  font.SetColor(0x00FFFFFF);
  e.SetTextFont(font, 4);
  EXPECT_EQ(e.GE_Base::GetTextFont(false).GetColor(), 0x00AAAAAAu);
}

TEST_F(ShapeTest, ColourRolesAndOwnColour) {
  View view;
  Probe e(view.container(), 1);
  EXPECT_EQ(static_cast<unsigned int>(e.GetColor()), shapetest::kInteractive);
  e.SetLayers(4);
  EXPECT_EQ(static_cast<unsigned int>(e.GetColor()), shapetest::kStatic);
  e.SetColor(GE_Color(10u, 20u, 30u));
  EXPECT_EQ(static_cast<unsigned int>(e.GetColor()), 0x001E140Au);
  EXPECT_EQ(e.GetPenMask() & 4u, 4u);
  EXPECT_EQ(e.GetOwnPen().GetColor(), 0x001E140Au);
  e.ResetColor();
  EXPECT_EQ(static_cast<unsigned int>(e.GetColor()), shapetest::kStatic);

  // An interactive element draws in the highlight colour while active.
  e.SetLayers(1);
  e.SetActive(true);
  EXPECT_EQ(e.GetPen(false).GetColor(), shapetest::kHighlight);
  EXPECT_EQ(e.GetTextFont(false).GetColor(), shapetest::kHighlight);
  e.SetActive(false);
  EXPECT_EQ(e.GetPen(false).GetColor(), 0x001E140Au);  // own colour still masked in
  Probe plain(view.container(), 1);
  EXPECT_EQ(plain.GetPen(false).GetColor(), shapetest::kInteractive);
  plain.SetDashed(true);
  EXPECT_EQ(plain.GetPen(false).GetStyle(), FWK::GPen::LONGDASH);
}

TEST_F(ShapeTest, CopyKeepsIdentityAndClearsTheCallback) {
  View view;
  View other;
  int fired = 0;
  Probe source(view.container(), 2);
  source.SetCallback(&CountCall, &fired, 7);
  source.SetPriority(5);
  source.SetColor(GE_Color(1u, 2u, 3u));
  source.Draw(nullptr);
  EXPECT_EQ(fired, 1);
  Probe target(other.container(), 2);
  target.SetSerialNumber(9);
  target.GE_Base::Copy(&source);
  EXPECT_EQ(target.GetSerialNumber(), 9);
  EXPECT_EQ(target.GetContainer(), other.container());
  EXPECT_FALSE(target.HaveCallback());
  EXPECT_EQ(target.GetCBParam(), 7);
  EXPECT_EQ(target.GetPriority(), 5);
  EXPECT_EQ(static_cast<unsigned int>(target.GetColor()), 0x00030201u);
  target.Draw(nullptr);
  EXPECT_EQ(fired, 1);
}

TEST_F(ShapeTest, CopiesOwnTheirBrushes) {
  View view;
  auto* source = new Probe(view.container(), 1);
  FWK::GBrush brush(0x112233, FWK::GBrush::NORMAL);
  source->SetBrush(&brush);
  auto* copy = new Probe(*source);
  Probe assigned(view.container(), 1);
  assigned = *source;
  delete source;  // each element frees its own copy once (checked under AddressSanitizer)
  EXPECT_EQ(copy->GetBrush().GetColor(), 0x112233u);
  EXPECT_EQ(assigned.GetBrush().GetColor(), 0x112233u);
  copy->SetBrush(nullptr);
  EXPECT_FALSE(copy->HasOwnBrush());
  EXPECT_EQ(copy->GetBrush().GetColor(), view.container()->GetProperties()->GetBrush().GetColor());
  delete copy;
}

TEST_F(ShapeTest, CurrentPenPropertiesRecolourOwnAttributes) {
  View view;
  Probe e(view.container(), 1);
  FWK::GBrush brush;
  e.SetBrush(&brush);
  e.SetCurPenProperties(GE_Color(0x00ABCDEFu), 4);
  GE_Color colour;
  int width = 0;
  e.GetCurPenProperties(colour, width);
  EXPECT_EQ(static_cast<unsigned int>(colour), 0x00ABCDEFu);
  EXPECT_EQ(width, 4);
  EXPECT_EQ(e.GetOwnPen().GetColor(), 0x00ABCDEFu);
  EXPECT_EQ(e.GetOwnFont().GetColor(), 0x00ABCDEFu);
  EXPECT_EQ(e.GetBrush().GetColor(), 0x00ABCDEFu);
  EXPECT_EQ(e.GetPenMask(), 0u);  // masks untouched
}
