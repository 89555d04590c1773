// Class-name type tests, pens, brushes, fonts, icons and points.
#include <foundation/GBrush.h>
#include <foundation/GColor.h>
#include <foundation/GDeserializerBase.h>
#include <foundation/GFont.h>
#include <foundation/GIcon.h>
#include <foundation/GPen.h>
#include <foundation/GPoint.h>

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

namespace {

// One row of the class-name table: an object held by its root type, the text GClassName must
// return, and the names IsKindOf must accept or refuse. The unique_ptr member makes a row movable
// but not copyable.
struct KindCase {
  std::string what;
  std::unique_ptr<FWK::GObject> object;
  std::string className;
  std::vector<std::string> accepted;
  std::vector<std::string> refused;
};

// Rows are pushed one at a time because a braced list for the whole vector would have to copy
// them, and a row holding a unique_ptr cannot be copied.
std::vector<KindCase> KindCases() {
  std::vector<KindCase> cases;
  // The refused names differ from the real one by case, namespace prefix, one letter missing or
  // one letter added, so only a case-sensitive comparison of the whole text passes; a prefix match
  // would fail here.
  cases.push_back({"object", std::make_unique<FWK::GObject>(), "GObject", {"GObject"},
                   {"GGraphicsObject", "gobject", "FWK::GObject", "", "GObjec", "GObjectX"}});
  cases.push_back({"graphics object", std::make_unique<FWK::GGraphicsObject>(), "GGraphicsObject",
                   {"GGraphicsObject", "GObject"}, {"GPen", "ggraphicsobject"}});
  cases.push_back({"pen", std::make_unique<FWK::GPen>(), "GPen", {"GPen", "GGraphicsObject", "GObject"},
                   {"GBrush", "FWK::GPen", "gpen", "", "GPe", "GPen "}});
  cases.push_back({"brush", std::make_unique<FWK::GBrush>(), "GBrush", {"GBrush", "GGraphicsObject", "GObject"},
                   {"GPen", "FWK::GBrush"}});
  // "ISerializable" is refused although a GFont converts to that interface: IsKindOf answers for
  // the chain of class names, not for each C++ base.
  cases.push_back({"font", std::make_unique<FWK::GFont>(), "GFont", {"GFont", "GGraphicsObject", "GObject"},
                   {"ISerializable", "GColor"}});
  cases.push_back({"icon", std::make_unique<FWK::GIcon>(), "GIcon", {"GIcon", "GGraphicsObject", "GObject"},
                   {"GFont"}});
  // The colour's chain goes straight to GObject, so code that filters on GGraphicsObject does not
  // see colours.
  cases.push_back({"colour", std::make_unique<FWK::GColor>(), "GColor", {"GColor", "GObject"},
                   {"GGraphicsObject", "GAppColor"}});
  return cases;
}

TEST(ClassNameTest, EachClassAcceptsItsOwnTextAndItsBasesOnly) {
  // The vector returned by KindCases lives until the loop ends, so the references to its rows stay
  // valid.
  for (const KindCase& c : KindCases()) {
    SCOPED_TRACE(c.what);
    EXPECT_STREQ(c.object->GClassName(), c.className.c_str());
    for (const std::string& name : c.accepted) EXPECT_TRUE(c.object->IsKindOf(name.c_str())) << name;
    for (const std::string& name : c.refused) EXPECT_FALSE(c.object->IsKindOf(name.c_str())) << name;
    // A null name must give false for each class instead of being compared as text.
    EXPECT_FALSE(c.object->IsKindOf(nullptr));
  }
}

TEST(ClassNameTest, DispatchThroughTheRootPointer) {
  // The static type is the root class, so both calls must be virtual to reach GPen. The object is
  // also destroyed through this pointer, which needs a virtual destructor in GObject.
  std::unique_ptr<FWK::GObject> pen = std::make_unique<FWK::GPen>();
  EXPECT_STREQ(pen->GClassName(), "GPen");
  EXPECT_TRUE(pen->IsKindOf("GGraphicsObject"));
}

TEST(PenTest, DefaultsAndConstructor) {
  const FWK::GPen pen;
  EXPECT_EQ(pen.GetStyle(), FWK::GPen::SOLID);
  EXPECT_EQ(pen.GetSize(), 1u);
  EXPECT_EQ(pen.GetColor(), 0x00FF00u);
  EXPECT_FALSE(pen.GetShadowMode());

  // The arguments run style, size, colour. Shadow mode is not among them and keeps its default of
  // false.
  const FWK::GPen dashed(FWK::GPen::LONGDASH, 3, 0x123456);
  EXPECT_EQ(dashed.GetStyle(), FWK::GPen::LONGDASH);
  EXPECT_EQ(dashed.GetSize(), 3u);
  EXPECT_EQ(dashed.GetColor(), 0x123456u);
  EXPECT_FALSE(dashed.GetShadowMode());
}

TEST(PenTest, SettersStoreUncheckedValuesAndCopiesTakeAllFields) {
  FWK::GPen pen;
  pen.SetStyle(FWK::GPen::ALTERNATE);
  // A pen keeps size 0, whereas GFont::SetSize raises 0 to 1. The full 32-bit colour and the
  // negative grey below are likewise stored without clamping.
  pen.SetSize(0);
  pen.SetColor(0xFFFFFFFF);
  pen.SetGrayscale(-7);
  pen.SetShadowMode(true);
  EXPECT_EQ(pen.GetStyle(), FWK::GPen::ALTERNATE);
  EXPECT_EQ(pen.GetSize(), 0u);
  EXPECT_EQ(pen.GetColor(), 0xFFFFFFFFu);
  EXPECT_EQ(pen.GetGrayscale(), -7);
  EXPECT_TRUE(pen.GetShadowMode());

  const FWK::GPen copy(pen);
  FWK::GPen assigned;
  assigned = pen;
  // The element type is spelled out because &copy points to a const pen and &assigned to a
  // non-const one, so a bare braced list would not deduce a single type.
  for (const FWK::GPen* p : std::initializer_list<const FWK::GPen*>{&copy, &assigned}) {
    EXPECT_EQ(p->GetStyle(), FWK::GPen::ALTERNATE);
    EXPECT_EQ(p->GetSize(), 0u);
    EXPECT_EQ(p->GetColor(), 0xFFFFFFFFu);
    EXPECT_EQ(p->GetGrayscale(), -7);
    EXPECT_TRUE(p->GetShadowMode());
  }
}

TEST(PenTest, StyleNumbersFollowTheXmlWords) {
  // The enumerators are pinned at 0, 3, 6 and 9, so inserting or reordering a style ahead of any
  // of them shifts a number and fails here.
  EXPECT_EQ(FWK::GPen::SOLID, 0);
  EXPECT_EQ(FWK::GPen::DOT, 3);
  EXPECT_EQ(FWK::GPen::NULL_PEN, 6);
  EXPECT_EQ(FWK::GPen::ALTERNATE, 9);
  EXPECT_EQ(sizeof(FWK::GPen::E_PEN_STYLE), 4u);
}

TEST(BrushTest, DefaultsConstructorSettersAndCopies) {
  const FWK::GBrush brush;
  EXPECT_EQ(brush.GetStyle(), FWK::GBrush::NORMAL);
  EXPECT_EQ(brush.GetColor(), 0xFFFFFFu);

  FWK::GBrush hatched(0x0000FF, FWK::GBrush::HATCHBDIAGONAL);  // colour comes first
  EXPECT_EQ(hatched.GetColor(), 0x0000FFu);
  EXPECT_EQ(hatched.GetStyle(), FWK::GBrush::HATCHBDIAGONAL);

  // Both fields are changed after construction, so the copies must carry the current values, not
  // defaults or constructor arguments.
  hatched.SetColor(0xABCDEF);
  hatched.SetStyle(FWK::GBrush::HATCHDIAGCROSS);
  FWK::GBrush assigned;
  assigned = hatched;
  const FWK::GBrush copy(hatched);
  for (const FWK::GBrush* b : std::initializer_list<const FWK::GBrush*>{&assigned, &copy}) {
    EXPECT_EQ(b->GetColor(), 0xABCDEFu);
    EXPECT_EQ(b->GetStyle(), FWK::GBrush::HATCHDIAGCROSS);
  }
}

TEST(FontTest, Defaults) {
  const FWK::GFont font;
  EXPECT_STREQ(font.GetFaceName(), "Tahoma");
  EXPECT_EQ(font.GetSize(), 12u);
  EXPECT_EQ(font.GetColor(), 0xFFFFFFu);
  EXPECT_EQ(font.GetStyle(), 0u);
  EXPECT_EQ(font.GetAngle(), 0);
}

TEST(FontTest, FourArgumentConstructorStoresValuesUnchanged) {
  // The constructor bypasses the setters' rules: the empty face and size 0 stay as given, where
  // SetFaceName and SetSize would store "Arial" and 1.
  const FWK::GFont empty("", 0, 0x102030, FWK::GFont::BOLD | FWK::GFont::ITALIC);
  EXPECT_STREQ(empty.GetFaceName(), "");
  EXPECT_EQ(empty.GetSize(), 0u);
  EXPECT_EQ(empty.GetColor(), 0x102030u);
  // BOLD | ITALIC gives 6 (binary 0110), while UNDERLINE | STRIKEOUT gives 9 (1001) in the copy
  // test, so the two pairs share no bit and can be combined.
  EXPECT_EQ(empty.GetStyle(), 6u);
  EXPECT_EQ(empty.GetAngle(), 0);
}

TEST(FontTest, FaceAndSizeSettersReplaceInvalidValues) {
  FWK::GFont font;
  // The fallback for an empty or null name is "Arial", not the "Tahoma" of a default font. The
  // valid name set in between shows that null really replaces the face and does not just leave an
  // earlier fallback standing.
  font.SetFaceName("");
  EXPECT_STREQ(font.GetFaceName(), "Arial");
  font.SetFaceName("DejaVu Sans");
  EXPECT_STREQ(font.GetFaceName(), "DejaVu Sans");
  font.SetFaceName(nullptr);
  EXPECT_STREQ(font.GetFaceName(), "Arial");

  // Only 0 is altered, to 1; from 1 upwards the size is stored as given.
  const struct { unsigned int in, stored; } sizes[] = {{0, 1}, {1, 1}, {2, 2}, {72, 72}};
  for (const auto& s : sizes) {
    font.SetSize(s.in);
    EXPECT_EQ(font.GetSize(), s.stored) << s.in;
  }
}

TEST(FontTest, OtherSettersAndDeepCopies) {
  FWK::GFont font;
  font.SetFaceName("Liberation Sans");
  font.SetColor(0x0000FF);
  font.SetGrayscale(200);
  font.SetStyle(FWK::GFont::UNDERLINE | FWK::GFont::STRIKEOUT);
  font.SetAngle(-900);

  FWK::GFont copy(font);
  FWK::GFont assigned;
  assigned = font;
  font.SetFaceName("Other");  // the copies keep their own face text
  for (const FWK::GFont* f : std::initializer_list<const FWK::GFont*>{&copy, &assigned}) {
    EXPECT_STREQ(f->GetFaceName(), "Liberation Sans");
    // The size was never set on the source, so 12 is the constructor default carried over by the
    // copy.
    EXPECT_EQ(f->GetSize(), 12u);
    EXPECT_EQ(f->GetColor(), 0x0000FFu);
    EXPECT_EQ(f->GetGrayscale(), 200);
    EXPECT_EQ(f->GetStyle(), 9u);
    EXPECT_EQ(f->GetAngle(), -900);
  }
}

TEST(FontTest, DumpHasTheExactForm) {
  // ToString must replace the text it is given, not append to it; the leftover words would
  // otherwise show up in the comparison.
  std::string text = "previous content";
  FWK::GFont().ToString(text);
  // The colour is written in lower-case hex without prefix or padding, so 0 prints as "0" and
  // 0x00A0B0C as "a0b0c". The dump ends with a full stop and no newline.
  EXPECT_EQ(text, "GFont\n\tfaceName = Tahoma\n\tSize     = 12\n\tColor    = ffffff.");

  FWK::GFont black("Arial", 9, 0, 0);
  black.ToString(text);
  EXPECT_EQ(text, "GFont\n\tfaceName = Arial\n\tSize     = 9\n\tColor    = 0.");

  // 4000000000 is above 2147483647, so the size must be formatted as unsigned; as a signed 32-bit
  // value it would print as -294967296. The empty face leaves the space after "=" in place.
  FWK::GFont odd("", 4000000000u, 0x00A0B0C, 0);
  odd.ToString(text);
  EXPECT_EQ(text, "GFont\n\tfaceName = \n\tSize     = 4000000000\n\tColor    = a0b0c.");
}

// A reader that records which operation a font handed itself to.
class FontReader : public FWK::GDeserializerBase {
 public:
  // Mutable because the Deserialize overloads are const yet must record the call. The pointers
  // serve only for comparing identity and are not dereferenced.
  mutable std::vector<const void*> fonts;
  // The other overloads do nothing, so a font that dispatched to the wrong one would leave the
  // list empty and fail the test's count.
  void Deserialize(FWK::GTagDicom*) const override {}
  void Deserialize(FWK::GCriterion*) const override {}
  void Deserialize(FWK::GContainerSection*) const override {}
  void Deserialize(FWK::GToolbar*) const override {}
  void Deserialize(FWK::GContainerWidget*) const override {}
  void Deserialize(FWK::GContainerData*) const override {}
  void Deserialize(FWK::GContainerPos*) const override {}
  void Deserialize(FWK::GContainer*) const override {}
  void Deserialize(FWK::GPen*) const override {}
  void Deserialize(FWK::GFont* font) const override {
    fonts.push_back(font);
    font->SetFaceName("FromReader");
  }
  void Deserialize(FWK::GToolbarConfigRc*) const override {}
  void Deserialize(FWK::GButton*) const override {}
  void Deserialize(FWK::GBitmapButtonRc*) const override {}
  void Deserialize(FWK::GToolbarRc*) const override {}
  void Deserialize(FWK::GComboBoxRc*) const override {}
  void Deserialize(FWK::GSlider*) const override {}
  void Deserialize(FWK::GTooltip*) const override {}
  void Deserialize(FWK::GWidgetBase*) const override {}
  void Deserialize(FWK::GWidgetBaseRc*) const override {}
  void Deserialize(FWK::GControl*) const override {}
  void Deserialize(FWK::GControlRc*) const override {}
};

TEST(FontTest, DeserializeHandsTheFontToTheReaderAndSerializeDoesNothing) {
  FWK::GFont font;
  FontReader reader;
  FWK::ISerializable& serializable = font;
  serializable.Deserialize(reader);
  // A fatal assertion, since the next line indexes element 0.
  ASSERT_EQ(reader.fonts.size(), 1u);
  EXPECT_EQ(reader.fonts[0], &font);
  EXPECT_STREQ(font.GetFaceName(), "FromReader");

  // Serialize must not call back into the reader: the count stays at one and the face name is
  // unchanged.
  serializable.Serialize(reader);
  EXPECT_EQ(reader.fonts.size(), 1u);
  EXPECT_STREQ(font.GetFaceName(), "FromReader");
}

// The image library's way of building an icon: a derived class fills the fields.
class FilledIcon : public FWK::GIcon {
 public:
  // The four fields must be set before the allocation because GetBufferSize is worked out from
  // them. The buffer comes from array new and is left to the GIcon base; this class never frees
  // it.
  FilledIcon(unsigned w, unsigned h, uint16_t bpp, uint16_t planes) {
    m_width = w;
    m_height = h;
    m_bitsPerPixel = bpp;
    m_planes = planes;
    m_buffer = new unsigned char[GetBufferSize()];
    // The bytes run 1, 8, 15 and so on, wrapping at 256. Neighbouring bytes differ, so a shifted
    // or partial copy shows up in memcmp.
    for (size_t i = 0; i < GetBufferSize(); ++i) m_buffer[i] = static_cast<unsigned char>(i * 7 + 1);
  }
};

TEST(IconTest, BufferSizeFollowsBitsAndPlanes) {
  // A pixel takes at least a whole byte: 3x2 at 1 bit needs 6 bytes, not 1. At 24 bits, or as
  // three 8-bit planes, it takes 3 bytes, giving 18. Zero width gives 0 bytes, and new[] accepts
  // that length.
  const struct { unsigned w, h; uint16_t bpp, planes; size_t bytes; } cases[] = {
      {3, 2, 1, 1, 6}, {3, 2, 24, 1, 18}, {3, 2, 8, 3, 18}, {4, 4, 32, 1, 64}, {5, 1, 4, 1, 5}, {0, 9, 24, 1, 0}};
  for (const auto& c : cases) {
    const FilledIcon icon(c.w, c.h, c.bpp, c.planes);
    EXPECT_EQ(icon.GetBufferSize(), c.bytes) << c.w << "x" << c.h << "x" << c.bpp << "x" << c.planes;
    const FWK::GIcon copy(icon);
    EXPECT_EQ(copy.GetBufferSize(), c.bytes);
  }
}

TEST(IconTest, DefaultIconHasNoBuffer) {
  const FWK::GIcon icon;
  EXPECT_EQ(icon.GetBuffer(), nullptr);
  EXPECT_EQ(icon.GetWidth(), 0u);
  // Copying an icon without pixels must keep the null pointer.
  const FWK::GIcon copy(icon);
  EXPECT_EQ(copy.GetBuffer(), nullptr);
}

TEST(IconTest, CopiesAreDeepAndIndependent) {
  FilledIcon source(3, 2, 24, 1);
  source.SetTransparentColor(0xFF00FF);

  FWK::GIcon constructed(source);
  FilledIcon assigned(1, 1, 8, 1);  // holds a buffer that assignment must replace
  // The implicit FilledIcon assignment runs GIcon's operator=. The target's buffer holds 1 byte
  // and the source's 18, so keeping the old allocation would overrun it.
  assigned = source;
  for (const FWK::GIcon* copy : std::initializer_list<const FWK::GIcon*>{&constructed, &assigned}) {
    EXPECT_EQ(copy->GetWidth(), 3u);
    EXPECT_EQ(copy->GetHeight(), 2u);
    EXPECT_EQ(copy->GetBitsPerPixel(), 24);
    EXPECT_EQ(copy->GetPlanes(), 1);
    EXPECT_EQ(copy->GetTransparentColor(), 0xFF00FFu);
    ASSERT_NE(copy->GetBuffer(), nullptr);
    EXPECT_NE(copy->GetBuffer(), source.GetBuffer());
    EXPECT_EQ(std::memcmp(copy->GetBuffer(), source.GetBuffer(), 18), 0);
  }
  // The first byte was 1 in all three icons, so seeing 0xEE in a copy would mean it shares the
  // source's buffer.
  source.GetBuffer()[0] = 0xEE;
  EXPECT_NE(constructed.GetBuffer()[0], 0xEE);
  EXPECT_NE(assigned.GetBuffer()[0], 0xEE);
}

TEST(IconTest, SelfAssignmentAndEmptySourceAssignment) {
  FilledIcon icon(2, 2, 8, 1);
  unsigned char* before = icon.GetBuffer();
  const unsigned char first = before[0];
  FWK::GIcon& same = icon;
  // Self-assignment must leave the buffer alone: freeing it before copying would destroy the
  // pixels about to be read. Hence the check for the same pointer as well as the same byte.
  static_cast<FWK::GIcon&>(icon) = same;
  EXPECT_EQ(icon.GetBuffer(), before);
  EXPECT_EQ(icon.GetBuffer()[0], first);

  // The cast is needed because FilledIcon's own assignment hides the base one and does not take a
  // plain GIcon. An empty source must clear the buffer and the size together.
  static_cast<FWK::GIcon&>(icon) = FWK::GIcon();
  EXPECT_EQ(icon.GetBuffer(), nullptr);
  EXPECT_EQ(icon.GetWidth(), 0u);
}

TEST(PointTest, ArithmeticAndComparison) {
  const FWK::GPoint p(2, 3);
  EXPECT_EQ(p * -2, FWK::GPoint(-4, -6));
  EXPECT_EQ(p + FWK::GPoint(1, 1), FWK::GPoint(3, 4));
  // 2 - 5 = -3 and 3 - (-1) = 4. The parentheses keep the preprocessor from splitting the macro
  // argument at the comma inside the braces.
  EXPECT_EQ(p - (FWK::Point{5, -1}), FWK::GPoint(-3, 4));
  const FWK::Point plain{2, 3};
  EXPECT_TRUE(p == plain);
  EXPECT_FALSE(p != plain);
  EXPECT_TRUE(p != (FWK::Point{3, 2}));

  FWK::GPoint q;
  EXPECT_EQ(q.x, 0);
  EXPECT_EQ(q.y, 0);
  q = plain;
  EXPECT_EQ(q, p);
  const FWK::GPoint fromPlain(plain);
  EXPECT_EQ(fromPlain, p);
}

TEST(PointTest, IntegerArithmeticWrapsAt32Bits) {
  // The lowest int is written as -2147483647 - 1 because 2147483648 does not fit an int literal.
  const FWK::GPoint big(2147483647, -2147483647 - 1);
  // 2147483647 + 1 must come out as -2147483648. Overflow in plain signed addition is undefined in
  // C++, so the operators cannot rely on it for this result.
  EXPECT_EQ(big + (FWK::Point{1, 0}), FWK::GPoint(-2147483647 - 1, -2147483647 - 1));
  EXPECT_EQ(big - (FWK::Point{0, 1}), FWK::GPoint(2147483647, 2147483647));
  EXPECT_EQ(sizeof(FWK::Point), 8u);
}

}  // namespace
