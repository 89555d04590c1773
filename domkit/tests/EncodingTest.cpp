// French accented texts survive a load/save round trip whatever the document's encoding.
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

using XML::CGXML;
using kxtest::TempDir;

namespace {

// The same French text in the system's local code page (ISO-8859-15).
const std::string kLocal = "\xC9l\xE8ve \xE0 l'\xE9" "cole : \xE7" "a co\xFBte 5 \xA4, c\xBD" "ur na\xEFve, No\xEBl, o\xF9 ?";

struct Encoding {
  const char* name;
  std::string text;  // kLocal as it stands in a document of that encoding
};

// Latin-1 holds every letter but the euro sign and the oe ligature: those stand as
// character references.
const Encoding kEncodings[] = {
    {"ISO-8859-1", "\xC9l\xE8ve \xE0 l'\xE9" "cole : \xE7" "a co\xFBte 5 &#8364;, c&#339;ur na\xEFve, No\xEBl, o\xF9 ?"},
    {"ISO-8859-15", kLocal},
    {"UTF-8",
     "\xC3\x89l\xC3\xA8ve \xC3\xA0 l'\xC3\xA9" "cole : \xC3\xA7" "a co\xC3\xBBte 5 \xE2\x82\xAC, c\xC5\x93ur "
     "na\xC3\xAFve, No\xC3\xABl, o\xC3\xB9 ?"},
};

}  // namespace

TEST(Encodings, FrenchTextsRoundTrip) {
  for (const auto& e : kEncodings) {
    SCOPED_TRACE(e.name);
    TempDir dir;
    std::string path = dir.Write("doc.xml", std::string("<?xml version=\"1.0\" encoding=\"") + e.name +
                                                "\"?>\n<root><texte titre=\"" + e.text + "\">" + e.text +
                                                "</texte></root>\n");
    CGXML xml;
    ASSERT_TRUE(xml.Load(path.c_str())) << xml.GetErrors()->GetFirstErrorString();
    XML::DOMNode* texte = CGXML::GetFirstNode(xml.GetRootNode("root"), "texte");
    std::string value, title;
    ASSERT_TRUE(CGXML::GetValue(texte, value));
    ASSERT_TRUE(CGXML::GetAttributeValue(texte, "titre", title));
    EXPECT_EQ(value, kLocal);
    EXPECT_EQ(title, kLocal);

    // Edit with local texts and save: the document keeps its encoding.
    ASSERT_TRUE(xml.AddChildNodeValue(xml.GetRootNode("root"), "ajout\xE9", (kLocal + " bis").c_str()));
    ASSERT_NE(xml.AddNewAttribute("d\xE9j\xE0", "\xE9t\xE9 \xA4", static_cast<XML::DOMElement*>(texte)), nullptr);
    std::string saved = dir.File("saved.xml");
    ASSERT_TRUE(xml.Save(saved.c_str(), false)) << xml.GetErrors()->GetFirstErrorString();
    std::string bytes = TempDir::Read(saved);
    EXPECT_EQ(bytes.rfind(std::string("<?xml version=\"1.0\" encoding=\"") + e.name + "\"", 0), 0u) << bytes;

    CGXML again;
    ASSERT_TRUE(again.Load(saved.c_str())) << again.GetErrors()->GetFirstErrorString();
    XML::DOMNode* root = again.GetRootNode("root");
    std::string added, attribute;
    EXPECT_TRUE(CGXML::GetChildValue(root, "texte", value));
    EXPECT_EQ(value, kLocal);
    EXPECT_TRUE(CGXML::GetChildValue(root, "ajout\xE9", added));
    EXPECT_EQ(added, kLocal + " bis");
    EXPECT_TRUE(CGXML::GetAttributeValue(CGXML::GetFirstNode(root, "texte"), "d\xE9j\xE0", attribute));
    EXPECT_EQ(attribute, "\xE9t\xE9 \xA4");
  }
}

// A Latin-1 document cannot hold the euro sign in its text: the saved file carries it
// as a character reference and reads back the same.
TEST(Encodings, Latin1DocumentWritesEuroAsReference) {
  TempDir dir;
  std::string path = dir.Write("l1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?><root>caf\xE9</root>");
  CGXML xml;
  ASSERT_TRUE(xml.Load(path.c_str()));
  ASSERT_TRUE(xml.AddChildNodeValue(xml.GetRootNode("root"), "prix", "5 \xA4"));
  ASSERT_TRUE(xml.Save(path.c_str(), true));
  std::string bytes = TempDir::Read(path);
  EXPECT_NE(bytes.find("caf\xE9"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find("<prix>5 &#x20AC;</prix>"), std::string::npos) << bytes;
}
