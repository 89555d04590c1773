// Static node functions: finding nodes, typed reads of texts and attributes, the element
// walk and the attribute setter.
#include <testsupport/TempDir.h>
#include <testsupport/Locale.h>
#include <testsupport/XmlDocs.h>

#include <cstring>

using XML::CGXML;
using XML::DOMNode;

namespace {

// Each test gets a fresh document parsed from memory, so a test that changes an attribute can't
// disturb another. The raw node pointers lead into the tree held by m_xml; the tests only borrow
// them and delete none. Most expectations rest on what a failed lookup does to the caller's
// variable, so variables are often preset to a value the call would have to change or must leave
// alone.
class NodeFunctions : public ::testing::Test {
 protected:
  void SetUp() override {
    // There is no white space between the tags, because it would become text nodes: a blank in
    // dict or tags would change the "#text" entry and the joined "onethree" expected below.
    // Without an XML declaration the bytes are read as UTF-8, so latin holds four characters, the
    // last of them a Greek omega.
    const std::string text =
        "<root>"
        "<item kind=\"a\"><item kind=\"nested\"/></item>"
        "<item kind=\"b\"/>"
        "<item kind=\"c\"/>"
        "<values i=\"12abc\" letters=\"abc\" minus=\"-1\" upper=\"TRUE\" t=\"true\" f=\"false\""
        " hex=\"0x10\" oct=\"010\" dec=\"10\" big=\"65537\" real=\"0.8\" empty=\"\" long=\"abcdef\">"
        "<n>12abc</n><w>letters</w><m>-1</m><T>TRUE</T><yes>true</yes><r>2.5x</r>"
        "</values>"
        "<tags><t>one</t><t></t><t>three</t><e/><e></e></tags>"
        "<dict>x<a>1</a><!--note--><a>2</a><b>3</b></dict>"
        "<latin>\xC3\xBF \xE2\x82\xAC \xC5\x93 \xCE\xA9</latin>"
        "</root>";
    // The cast picks the overload that parses a memory block of the given size; a plain char
    // pointer would be taken as a file path. A fatal failure here keeps the test body from
    // running, so the tests may use m_root and m_values unchecked.
    ASSERT_TRUE(m_xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned int>(text.size())))
        << m_xml.GetErrors()->GetFirstErrorString();
    m_root = m_xml.GetRootNode("root");
    ASSERT_NE(m_root, nullptr);
    m_values = CGXML::GetFirstNode(m_root, "values");
    ASSERT_NE(m_values, nullptr);
  }
  // Drops the found/not found result: a missing attribute and an empty one both give "".
  static std::string Attr(const DOMNode* node, const char* name) {
    std::string v;
    CGXML::GetAttributeValue(node, name, v);
    return v;
  }

  CGXML m_xml;
  DOMNode* m_root = nullptr;
  DOMNode* m_values = nullptr;
};

}  // namespace

TEST_F(NodeFunctions, DirectChildrenAndDescendants) {
  // n lies under values, two levels below root, so the two searches limited to direct children
  // miss it while GetFirstNode further down finds it.
  EXPECT_EQ(CGXML::GetNode(m_root, "n"), nullptr);
  EXPECT_EQ(CGXML::GetFirstSubNode(m_root, "n"), nullptr);
  EXPECT_EQ(Attr(CGXML::GetNode(m_root, "item"), "kind"), "a");
  EXPECT_EQ(Attr(CGXML::GetFirstSubNode(m_root, "item"), "kind"), "a");
  EXPECT_NE(CGXML::GetFirstNode(m_root, "n"), nullptr);  // two levels down
  EXPECT_EQ(Attr(CGXML::GetFirstNode(m_root, "item"), "kind"), "a");
  // Names compare exactly.
  EXPECT_EQ(CGXML::GetFirstNode(m_root, "Item"), nullptr);
  EXPECT_EQ(CGXML::GetFirstNode(nullptr, "item"), nullptr);
  // The searches need an element.
  EXPECT_EQ(CGXML::GetFirstNode(m_xml.GetDocument(), "item"), nullptr);
}

TEST_F(NodeFunctions, CountsWithAndWithoutRecursion) {
  unsigned int count = 99;
  // Three items are direct children of root; the recursive count below adds the one nested in the
  // first item and gives 4.
  EXPECT_TRUE(CGXML::GetNbChildInNodeWithoutRecursive(m_root, "item", count));
  EXPECT_EQ(count, 3u);
  EXPECT_TRUE(CGXML::GetNbChildInNode(m_root, "item", count));
  EXPECT_EQ(count, 4u);
  // No match under a valid parent is a success with a count of 0, unlike a bad parent, which
  // returns false.
  EXPECT_TRUE(CGXML::GetNbChildInNode(m_root, "none", count));
  EXPECT_EQ(count, 0u);
  // Preset to 99 to show that a failing call still writes 0 to the count.
  count = 99;
  EXPECT_FALSE(CGXML::GetNbChildInNode(nullptr, "item", count));
  EXPECT_EQ(count, 0u);
  count = 99;
  EXPECT_FALSE(CGXML::GetNbChildInNodeWithoutRecursive(m_xml.GetDocument(), "root", count));
  EXPECT_EQ(count, 0u);
}

TEST_F(NodeFunctions, ChildValues) {
  int i = 7;
  // The search goes below the direct children, since n is inside values. The number is read from
  // the leading digits: "12abc" gives 12.
  EXPECT_TRUE(CGXML::GetChildValue(m_root, "n", i));
  EXPECT_EQ(i, 12);
  // True means only that the child was found: "letters" has no digits, yet the call succeeds and
  // stores 0.
  EXPECT_TRUE(CGXML::GetChildValue(m_root, "w", i));
  EXPECT_EQ(i, 0);
  // Preset again because a missing child must leave the caller's value as it was.
  i = 7;
  EXPECT_FALSE(CGXML::GetChildValue(m_root, "missing", i));
  EXPECT_EQ(i, 7);
  float f = 0;
  EXPECT_TRUE(CGXML::GetChildValue(m_root, "r", f));
  EXPECT_FLOAT_EQ(f, 2.5f);
  std::string s = "keep";
  EXPECT_FALSE(CGXML::GetChildValue(m_root, "missing", s));
  EXPECT_EQ(s, "keep");
  EXPECT_TRUE(CGXML::GetChildValue(m_root, "w", s));
  EXPECT_EQ(s, "letters");
}

// Only the lower-case words are words; numbers count as true above zero for child texts
// and when not zero for attributes.
TEST_F(NodeFunctions, BooleansOfTextsAndAttributes) {
  struct Case {
    const char* child;
    const char* attribute;
    bool childValue;
    bool attributeValue;
  } cases[] = {
      {"m", "minus", false, true},
      {"T", "upper", false, false},
      {"yes", "t", true, true},
      {"n", "i", true, true},
  };
  for (const auto& c : cases) {
    // Starts at the opposite of the expected value, so a call that returned true without writing b
    // would be caught.
    bool b = !c.childValue;
    EXPECT_TRUE(CGXML::GetChildValue(m_root, c.child, b));
    EXPECT_EQ(b, c.childValue) << c.child;
    b = !c.attributeValue;
    EXPECT_TRUE(CGXML::GetAttributeValue(m_values, c.attribute, b));
    EXPECT_EQ(b, c.attributeValue) << c.attribute;
  }
  bool b = true;
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "f", b));
  EXPECT_FALSE(b);
  EXPECT_FALSE(CGXML::GetAttributeValue(m_values, "missing", b));
  EXPECT_FALSE(b);
}

TEST_F(NodeFunctions, NumericAttributes) {
  struct Case {
    const char* name;
    // Unsigned reads follow the C prefixes: "0x10" is 16, "010" is octal 8, "10" is 10, and
    // "12abc" stops at the letter with 12.
    unsigned long value;
  } unsignedCases[] = {{"hex", 16}, {"oct", 8}, {"dec", 10}, {"i", 12}};
  for (const auto& c : unsignedCases) {
    unsigned long ul = 0;
    unsigned int ui = 0;
    EXPECT_TRUE(CGXML::GetAttributeValue(m_values, c.name, ul));
    EXPECT_TRUE(CGXML::GetAttributeValue(m_values, c.name, ui));
    EXPECT_EQ(ul, c.value) << c.name;
    EXPECT_EQ(ui, c.value) << c.name;
  }
  unsigned int ui = 42;
  EXPECT_FALSE(CGXML::GetAttributeValue(m_values, "missing", ui));
  EXPECT_EQ(ui, 42u);
  int i = 0;
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "i", i));
  EXPECT_EQ(i, 12);
  // The signed read takes the 0 and stops at the x, and still reports success.
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "hex", i));  // decimal only
  EXPECT_EQ(i, 0);
  long l = 0;
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "minus", l));
  EXPECT_EQ(l, -1);
  unsigned short us = 0;
  // There is no range check: 65537 is 65536 + 1, and the 16-bit result keeps the 1.
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "big", us));
  EXPECT_EQ(us, 1);
  float f = 0;
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "real", f));
  EXPECT_FLOAT_EQ(f, 0.8f);
}

TEST_F(NodeFunctions, TextAttributes) {
  std::string s = "old";
  // The overload taking a reference empties the string when the attribute is missing, so a default
  // put there beforehand is lost.
  EXPECT_FALSE(CGXML::GetAttributeValue(m_values, "missing", s));
  EXPECT_EQ(s, "");
  s = "caller";
  // The cast is needed to choose the pointer overload; a null output is refused.
  EXPECT_FALSE(CGXML::GetAttributeValue(m_values, "missing", static_cast<std::string*>(nullptr)));
  // With a pointer, a non-empty string acts as the caller's default: it is kept and the call
  // returns true although nothing was found.
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "missing", &s));  // keeps a non-empty text
  EXPECT_EQ(s, "caller");
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "empty", &s));  // found, even empty
  EXPECT_EQ(s, "");
  // The same call as above now fails, because the read of "empty" left s without a default to fall
  // back on.
  EXPECT_FALSE(CGXML::GetAttributeValue(m_values, "missing", &s));
}

TEST_F(NodeFunctions, CharBufferIsZeroFilledAndBounded) {
  char buffer[8];
  std::memset(buffer, 'x', sizeof buffer);
  // Even a failed read clears all eight bytes, not just the first.
  EXPECT_FALSE(CGXML::GetAttributeValue(m_values, "missing", buffer, sizeof buffer));
  for (char c : buffer) EXPECT_EQ(c, 0);
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "long", buffer, sizeof buffer));
  EXPECT_STREQ(buffer, "abcdef");
  // A value longer than the buffer is cut, and nothing is written past its end.
  char small[6];
  std::memset(small, 'x', sizeof small);
  // The size passed is 4, less than the real 6, so three letters and the terminator fill indexes 0
  // to 3. Index 4 is the first byte the call must not touch.
  EXPECT_TRUE(CGXML::GetAttributeValue(m_values, "long", small, 4));
  EXPECT_STREQ(small, "abc");
  EXPECT_EQ(small[4], 'x');
}

TEST_F(NodeFunctions, ArrayOfTagValuesSkipsEmptyTexts) {
  DOMNode* tags = CGXML::GetFirstNode(m_root, "tags");
  // Found values are appended; what the vector held before stays in front.
  std::vector<std::string> values{"before"};
  EXPECT_TRUE(CGXML::GetArrayOfTagValues(tags, "t", values));
  EXPECT_EQ(values, (std::vector<std::string>{"before", "one", "three"}));
  std::vector<std::string> none;
  // Both spellings of an empty element yield no text, so nothing is gathered and the result is
  // false.
  EXPECT_FALSE(CGXML::GetArrayOfTagValues(tags, "e", none));
  EXPECT_TRUE(none.empty());
  EXPECT_FALSE(CGXML::GetArrayOfTagValues(nullptr, "t", none));
}

TEST_F(NodeFunctions, ValueOfNamedChild) {
  std::string out = "keep";
  EXPECT_FALSE(CGXML::GetValue(m_root, "values", nullptr));
  EXPECT_TRUE(CGXML::GetValue(m_root, "missing", &out));  // keeps a non-empty text
  EXPECT_EQ(out, "keep");
  // tags has no text of its own: the value joins the texts of its descendants, "one", "" and
  // "three".
  EXPECT_TRUE(CGXML::GetValue(m_root, "tags", &out));
  EXPECT_EQ(out, "onethree");
  // Once the string is empty there is no default left, and the missing child becomes a failure.
  out.clear();
  EXPECT_FALSE(CGXML::GetValue(m_root, "missing", &out));
}

// Wide texts hold the local code page's characters: bytes are widened to their own
// character, never to an end-of-file mark; what Latin-9 cannot hold becomes '?'.
TEST_F(NodeFunctions, WideValueThroughTheLocalCodePage) {
  DOMNode* latin = CGXML::GetFirstNode(m_root, "latin");
  std::string narrow;
  EXPECT_TRUE(CGXML::GetValue(latin, narrow));
  // The omega is already lost in this one-byte form, which is why the wide results below also show
  // '?' in its place.
  EXPECT_EQ(narrow, "\xFF \xA4 \xBD ?");
  std::wstring wide;
  EXPECT_TRUE(CGXML::GetValue(latin, wide));
  EXPECT_EQ(wide, L"\u00FF \u20AC \u0153 ?");
  std::u16string wide16;
  EXPECT_TRUE(CGXML::GetValue(latin, wide16));
  EXPECT_EQ(wide16, u"\u00FF \u20AC \u0153 ?");
  EXPECT_FALSE(CGXML::GetValue(nullptr, wide));
}

TEST_F(NodeFunctions, DictionaryOfChildren) {
  std::map<std::string, std::string> dictionary;
  EXPECT_TRUE(CGXML::o_GetDictionaryFromNode(CGXML::GetFirstNode(m_root, "dict"), dictionary));
  // Keys are node names, so texts and comments enter as "#text" and "#comment". A repeated name
  // keeps its last value: a is 2, not 1.
  EXPECT_EQ(dictionary, (std::map<std::string, std::string>{{"#text", "x"}, {"#comment", "note"}, {"a", "2"}, {"b", "3"}}));
  EXPECT_FALSE(CGXML::o_GetDictionaryFromNode(nullptr, dictionary));
  std::map<std::string, std::string> empty;
  // An element without children is a success with an empty map; only the null node fails.
  EXPECT_TRUE(CGXML::o_GetDictionaryFromNode(CGXML::GetFirstNode(m_root, "e"), empty));
  EXPECT_TRUE(empty.empty());
}

TEST_F(NodeFunctions, SeveralAttributesAtOnce) {
  const std::string names[3] = {"dec", "missing", "hex"};
  std::string values[3] = {"", "unchanged", ""};
  // With the last argument false, a missing attribute is skipped and its slot keeps what the
  // caller put there.
  EXPECT_TRUE(CGXML::GetAttributeValues(m_values, names, values, 3, false));
  EXPECT_EQ(values[0], "10");
  EXPECT_EQ(values[1], "unchanged");
  EXPECT_EQ(values[2], "0x10");
  std::string again[3];
  // With true, the first missing name ends the reading: slot 0 is already filled, and slot 2 is
  // never reached although "hex" exists.
  EXPECT_FALSE(CGXML::GetAttributeValues(m_values, names, again, 3, true));
  EXPECT_EQ(again[0], "10");
  EXPECT_EQ(again[2], "");
  EXPECT_TRUE(CGXML::GetAttributeValues(m_values, names, again, 0, true));
}

TEST_F(NodeFunctions, SpecificValueAndSetter) {
  EXPECT_TRUE(CGXML::HasAttributeSpecificValue(m_values, "dec", "10"));
  // Values compare as text, not as numbers.
  EXPECT_FALSE(CGXML::HasAttributeSpecificValue(m_values, "dec", "010"));
  // A missing attribute does not count as an empty one.
  EXPECT_FALSE(CGXML::HasAttributeSpecificValue(m_values, "missing", ""));
  EXPECT_TRUE(CGXML::SetAttributeValue(m_values, "dec", "\xE9t\xE9"));
  EXPECT_EQ(Attr(m_values, "dec"), "\xE9t\xE9");
  // The setter only changes attributes that exist; it returns false and adds nothing otherwise.
  EXPECT_FALSE(CGXML::SetAttributeValue(m_values, "added", "1"));
  EXPECT_FALSE(static_cast<XML::DOMElement*>(m_values)->hasAttribute(u"added"));
  EXPECT_FALSE(CGXML::SetAttributeValue(nullptr, "dec", "1"));
}

// ---- LoopElements ---------------------------------------------------------------------

namespace {

// Callback target for LoopElements: logs each call as one line and replies with the scripted
// answers in order, then with true once they run out.
struct Recorder {
  std::vector<std::string> calls;
  std::vector<bool> answers;
  bool OnElement([[maybe_unused]] DOMNode* node, std::string name, std::string text, std::string* attributes, void* data) {
    std::string line = name + "|" + text;
    // data carries the number of attributes, since the array itself has no length; each caller
    // passes the address of its own count.
    for (int i = 0; i < *static_cast<int*>(data); ++i) line += "|" + attributes[i];
    calls.push_back(line);
    // The call was just logged, so the first call sees a size of 1 and takes answers[0].
    return calls.size() <= answers.size() ? answers[calls.size() - 1] : true;
  }
};

// The second font lacks size, and other sits between the two fonts to show that elements of
// another name are passed over.
const char* kSplash =
    "<root><splash>"
    "<font face=\"Tahoma\" size=\"12\" r=\"1\" g=\"2\" b=\"3\">first</font>"
    "<other/>"
    "<font face=\"Arial\" r=\"4\" g=\"5\" b=\"6\">second</font>"
    "</splash></root>";

}  // namespace

TEST(LoopElements, CallsOncePerMatchingChildWithAttributeValues) {
  CGXML xml;
  ASSERT_TRUE(xml.Load(static_cast<const void*>(kSplash), std::strlen(kSplash)));
  Recorder recorder;
  XML::TSpecificFunctor<Recorder> functor(&recorder, &Recorder::OnElement);
  std::string names[5] = {"face", "size", "r", "g", "b"};
  int count = 5;
  // The path starts below the given node, so root is not named in it; its last part names the
  // elements to visit. Values arrive in the order of names, and the missing size of the second
  // font comes as an empty text, hence the "||" expected below.
  EXPECT_TRUE(CGXML::LoopElements(&functor, xml.GetRootNode("root"), "splash\\font", names, count, &count, false,
                                  false, false));
  EXPECT_EQ(recorder.calls,
            (std::vector<std::string>{"font|first|Tahoma|12|1|2|3", "font|second|Arial||4|5|6"}));
}

TEST(LoopElements, StopsAndRequiresAsAsked) {
  CGXML xml;
  ASSERT_TRUE(xml.Load(static_cast<const void*>(kSplash), std::strlen(kSplash)));
  DOMNode* root = xml.GetRootNode("root");
  std::string names[2] = {"size", "face"};
  int count = 2;
  struct Case {
    const char* what;
    std::string path;
    std::vector<bool> answers;
    bool stopOnTrue, stopOnFalse, requireAll;
    bool result;
    // The number of calls shows where the loop ended, which the result alone can't: "stop on
    // false" and "last answer wins" both return false, after one call and two calls.
    size_t calls;
  } cases[] = {
      {"first part names no child", "nothing\\font", {}, false, false, false, false, 0},
      {"no matching child", "splash\\none", {}, false, false, false, false, 0},
      {"stop on true", "splash\\font", {true, true}, true, false, false, true, 1},
      {"stop on false", "splash\\font", {false, true}, false, true, false, false, 1},
      {"last answer wins", "splash\\font", {true, false}, false, false, false, false, 2},
      {"require all, second lacks size", "splash\\font", {true, true}, false, false, true, false, 1},
  };
  for (const auto& c : cases) {
    // A new recorder for each case, as the calls logged so far also choose the next answer.
    Recorder recorder;
    recorder.answers = c.answers;
    XML::TSpecificFunctor<Recorder> functor(&recorder, &Recorder::OnElement);
    EXPECT_EQ(CGXML::LoopElements(&functor, root, c.path, names, count, &count, c.stopOnTrue, c.stopOnFalse,
                                  c.requireAll),
              c.result)
        << c.what;
    EXPECT_EQ(recorder.calls.size(), c.calls) << c.what;
  }
  Recorder recorder;
  XML::TSpecificFunctor<Recorder> functor(&recorder, &Recorder::OnElement);
  EXPECT_FALSE(CGXML::LoopElements(&functor, nullptr, "font", names, count, &count, false, false, false));
}

TEST(LoopElements, RequireAllWithMissingAttributeOnFirstChildCallsNothing) {
  CGXML xml;
  ASSERT_TRUE(xml.Load(static_cast<const void*>(kSplash), std::strlen(kSplash)));
  Recorder recorder;
  XML::TSpecificFunctor<Recorder> functor(&recorder, &Recorder::OnElement);
  std::string names[1] = {"missing"};
  int count = 1;
  // Attributes are checked before the callback runs, so a first child that lacks one ends the loop
  // with no call at all. In the table above the first font had both, so one call came before the
  // failure.
  EXPECT_FALSE(CGXML::LoopElements(&functor, xml.GetRootNode("root"), "splash\\font", names, count, &count, false,
                                   false, true));
  EXPECT_TRUE(recorder.calls.empty());
}

// Reals in attributes and texts read with a point whatever the process locale.
TEST(NodeFunctionsLocale, RealsIgnoreTheLocale) {
  // French writes decimals with a comma. A read that followed the locale would stop at the point
  // and give 1 for "1.75" and 0 for "0.5", so both values have a fraction that would be lost.
  KX_FRENCH_LOCALE(french);
  CGXML xml;
  ASSERT_TRUE(kxtest::LoadText(xml, "<root><pen w=\"1.75\"><scale>0.5</scale></pen></root>"));
  DOMNode* pen = CGXML::GetFirstNode(xml.GetRootNode("root"), "pen");
  ASSERT_NE(pen, nullptr);
  float w = 0, scale = 0;
  EXPECT_TRUE(CGXML::GetAttributeValue(pen, "w", w));
  EXPECT_FLOAT_EQ(w, 1.75f);
  EXPECT_TRUE(CGXML::GetChildValue(pen, "scale", scale));
  EXPECT_FLOAT_EQ(scale, 0.5f);
}
