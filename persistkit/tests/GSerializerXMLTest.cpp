// Pens, brushes and fonts written as child elements and read back.
#include "PersistSupport.h"

#include <persistkit/GSerializerXML.h>

#include <foundation/GIcon.h>

#include <cstring>

using FWKS::GSerializerXML;
using XML::CGXML;
using kxtest::TempDir;

namespace {

// Each test starts with a document that holds an empty Style element below root, and the
// serializer adds its output there. Written() turns that element into text, and ReadBack() parses
// the text again, so a round trip really passes through XML.
class AttributeXml : public ::testing::Test {
 protected:
  // Loops call this again for every case to get an empty Style element; without it the output of
  // earlier cases would still be there and be read first.
  void SetUp() override {
    ASSERT_TRUE(m_xml.CreateDoc("root"));
    m_element = m_xml.AddNewElementNode("Style", m_xml.GetRootNode("root"));
    ASSERT_NE(m_element, nullptr);
  }
  // Saves only m_element, so the text starts at Style and leaves root out.
  std::string Written() {
    TempDir dir;
    std::string path = dir.File("x.xml");
    EXPECT_TRUE(m_xml.Save(path.c_str(), m_element, true));
    return TempDir::Read(path);
  }
  // Reads back through a fresh document, as a later start of the program would.
  template <class T>
  T ReadBack(T object) {
    // Style was saved alone and is therefore the root of the new document. The object passed in
    // carries preset values, which show up in the result wherever reading fails to replace them.
    std::string text = Written();
    CGXML again;
    EXPECT_TRUE(again.Load(static_cast<const void*>(text.data()), static_cast<unsigned int>(text.size())));
    GSerializerXML(again.GetRootNode("Style"), &again) >> object;
    return object;
  }

  CGXML m_xml;
  XML::DOMElement* m_element = nullptr;
};

}  // namespace

// The whole text is compared, so element order, the eight lower-case hexadecimal digits of a
// colour and the lack of line breaks all count. A font writes one Style element per flag, but a
// pen or a brush has just one.
TEST_F(AttributeXml, WritesTheThreeFormsInOrder) {
  FWK::GFont font("Verdana", 10, 0x00c8c8c8, FWK::GFont::BOLD | FWK::GFont::ITALIC);
  font.SetAngle(-90);
  FWK::GPen pen(FWK::GPen::ALTERNATE, 3, 0x00ff8000);
  FWK::GBrush brush(0x000000ff, FWK::GBrush::HATCHCROSS);
  GSerializerXML(m_element, &m_xml) << font << pen << brush;
  EXPECT_EQ(Written(),
            "<Style>"
            "<GFont><FaceName>Verdana</FaceName><Size>10</Size><Color>00c8c8c8</Color><Angle>-90</Angle>"
            "<Style>BOLD</Style><Style>ITALIC</Style></GFont>"
            "<GPen><Color>00ff8000</Color><Size>3</Size><Style>ALTERNATE</Style></GPen>"
            "<GBrush><Color>000000ff</Color><Style>HATCHCROSS</Style></GBrush>"
            "</Style>");
}

// The cases cover a negative angle, a style of 0, a face name with a non-ASCII byte and a style
// with all four low bits set. The blank after \xE9 also ends the escape.
TEST_F(AttributeXml, FontsRoundTrip) {
  struct Case {
    const char* face;
    unsigned int size, color, style;
    int angle;
  } cases[] = {{"Verdana", 10, 0x00c8c8c8, FWK::GFont::BOLD | FWK::GFont::ITALIC, -90},
               {"Tahoma", 12, 0x00ffffff, 0, 0},
               {"Caf\xE9 Sans", 18, 0x00000000, 15, 450}};
  for (const auto& c : cases) {
    SetUp();
    FWK::GFont font(c.face, c.size, c.color, c.style);
    font.SetAngle(c.angle);
    GSerializerXML(m_element, &m_xml) << font;
    FWK::GFont back = ReadBack(FWK::GFont("x", 1, 1, 1));
    EXPECT_STREQ(back.GetFaceName(), c.face);
    EXPECT_EQ(back.GetSize(), c.size);
    EXPECT_EQ(back.GetColor(), c.color);
    EXPECT_EQ(back.GetStyle(), c.style) << c.face;
    EXPECT_EQ(back.GetAngle(), c.angle);
  }
}

// Size and colour change with the style, so a value left from another round is noticed: style 9
// gives size 11 and colour 0x0009121b.
TEST_F(AttributeXml, PensAndBrushesRoundTripEveryStyle) {
  for (int style = 0; style <= 9; ++style) {
    SetUp();
    FWK::GPen pen(static_cast<FWK::GPen::E_PEN_STYLE>(style), 2 + style, 0x00010203u * style);
    GSerializerXML(m_element, &m_xml) << pen;
    FWK::GPen back = ReadBack(FWK::GPen(FWK::GPen::DOT, 99, 0));
    EXPECT_EQ(back.GetStyle(), style);
    EXPECT_EQ(back.GetSize(), 2u + style);
    EXPECT_EQ(back.GetColor(), 0x00010203u * style);
  }
  for (int style = 0; style <= 6; ++style) {
    SetUp();
    FWK::GBrush brush(0x00abcdefu, static_cast<FWK::GBrush::E_BRUSH_STYLE>(style));
    GSerializerXML(m_element, &m_xml) << brush;
    FWK::GBrush back = ReadBack(FWK::GBrush(0, FWK::GBrush::HATCHVERTICAL));
    EXPECT_EQ(back.GetStyle(), style);
    EXPECT_EQ(back.GetColor(), 0x00abcdefu);
  }
}

// Values above and below the known styles are both tried. The pen falls back to SOLID and the
// brush to NORMAL, so the file still holds a valid word.
TEST_F(AttributeXml, UnknownStyleValuesWriteTheFirstWord) {
  FWK::GPen pen(static_cast<FWK::GPen::E_PEN_STYLE>(12), 1, 0);
  FWK::GBrush brush(0, static_cast<FWK::GBrush::E_BRUSH_STYLE>(-1));
  GSerializerXML(m_element, &m_xml) << pen << brush;
  std::string text = Written();
  EXPECT_NE(text.find("<Style>SOLID</Style>"), std::string::npos) << text;
  EXPECT_NE(text.find("<Style>NORMAL</Style>"), std::string::npos) << text;
}

// Reading documents written by hand.
TEST(AttributeXmlRead, WordsAndMissingValues) {
  const char* text =
      "<Style>"
      "<GPen><Color>00FF0000</Color><Size>4</Size><Style>ALTERNATE </Style></GPen>"
      "<GBrush><Color>0x10</Color></GBrush>"
      "<GFont><Size>0</Size><Style>BOLD</Style><Style>bold</Style><x><Style>STRIKEOUT</Style></x></GFont>"
      "</Style>";
  CGXML xml;
  ASSERT_TRUE(xml.Load(static_cast<const void*>(text), std::strlen(text)));
  GSerializerXML reader(xml.GetRootNode("Style"), &xml);
  FWK::GPen pen(FWK::GPen::DOT, 1, 0);
  FWK::GBrush brush(0, FWK::GBrush::HATCHCROSS);
  FWK::GFont font("Verdana", 10, 0x123456, 1);
  font.SetAngle(30);
  // The chain reads three objects from one reader, each from the element named after its class.
  reader >> pen >> brush >> font;
  EXPECT_EQ(pen.GetStyle(), FWK::GPen::SOLID);  // a word followed by a blank is no word
  EXPECT_EQ(pen.GetSize(), 4u);
  EXPECT_EQ(pen.GetColor(), 0xff0000u);
  EXPECT_EQ(brush.GetStyle(), FWK::GBrush::HATCHCROSS);  // no Style: unchanged
  EXPECT_EQ(brush.GetColor(), 0x10u);
  // Unlike the brush's style, missing font values are not kept: the face becomes Arial, colour and
  // angle become 0, and a size of 0 is raised to 1.
  EXPECT_STREQ(font.GetFaceName(), "Arial");
  EXPECT_EQ(font.GetSize(), 1u);
  EXPECT_EQ(font.GetColor(), 0u);
  EXPECT_EQ(font.GetAngle(), 0);
  // Lower-case "bold" adds nothing, but STRIKEOUT counts although it lies one level deeper.
  EXPECT_EQ(font.GetStyle(), static_cast<unsigned int>(FWK::GFont::BOLD | FWK::GFont::STRIKEOUT));
}

TEST(AttributeXmlRead, MissingElementLeavesTheObject) {
  const char* text = "<Style><x><GPen><Size>7</Size></GPen></x></Style>";
  CGXML xml;
  ASSERT_TRUE(xml.Load(static_cast<const void*>(text), std::strlen(text)));
  FWK::GPen pen(FWK::GPen::DOT, 3, 0x42);
  GSerializerXML(xml.GetRootNode("Style"), &xml) >> pen;  // only direct children count
  EXPECT_EQ(pen.GetStyle(), FWK::GPen::DOT);
  EXPECT_EQ(pen.GetSize(), 3u);
  EXPECT_EQ(pen.GetColor(), 0x42u);
  // With no element to read from, the pen is left as it is.
  GSerializerXML(nullptr, &xml) >> pen;
  EXPECT_EQ(pen.GetSize(), 3u);
}

// A type without a written form gets an empty element with its class name. With a null element or
// a null document nothing is written, so the second text equals the first.
TEST_F(AttributeXml, OtherObjectsLeaveAnEmptyElement) {
  FWK::GIcon icon;
  GSerializerXML(m_element, &m_xml) << icon;
  EXPECT_EQ(Written(), "<Style><GIcon/></Style>");
  GSerializerXML(nullptr, &m_xml) << icon;
  GSerializerXML(m_element, nullptr) << icon;
  EXPECT_EQ(Written(), "<Style><GIcon/></Style>");
}
