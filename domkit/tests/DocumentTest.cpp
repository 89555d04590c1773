// Loading, creating, editing and saving documents, and the error policy.
#include <testsupport/TempDir.h>
#include <testsupport/XmlDocs.h>

#include <cstring>
#include <filesystem>
#include <functional>

using XML::CGXML;
using kxtest::ErrorList;
using kxtest::TempDir;

namespace {

// Two warnings (an attribute declared twice, an ATTLIST of an undeclared element).
const char* kTwoWarnings =
    "<?xml version=\"1.0\"?>\n"
    "<!DOCTYPE a [\n"
    "<!ELEMENT a (#PCDATA)>\n"
    "<!ATTLIST a x CDATA #IMPLIED>\n"
    "<!ATTLIST a x CDATA #IMPLIED>\n"
    "<!ATTLIST zz y CDATA #IMPLIED>\n"
    "]>\n"
    "<a x=\"1\">t</a>\n";

// The cast to const void* picks the overload that parses a buffer. A const char* with a size would
// not compile, as the static_asserts further down check.
bool LoadText(CGXML& xml, const std::string& text) {
  return xml.Load(static_cast<const void*>(text.data()), static_cast<unsigned int>(text.size()));
}

}  // namespace

// Load reports failure as soon as one entry is recorded, even a mere warning, but the parsed
// document stays available. A caller must therefore not take a non-null GetDocument as a sign of
// success.
TEST(CGXMLLoad, WarningAloneFailsTheLoadAndKeepsTheDocument) {
  TempDir dir;
  std::string path = dir.Write("warn.xml", kTwoWarnings);
  CGXML xml;
  EXPECT_FALSE(xml.Load(path.c_str(), false));
  ASSERT_NE(xml.GetErrors(), nullptr);
  EXPECT_TRUE(xml.GetErrors()->HasError());
  EXPECT_NE(xml.GetDocument(), nullptr);
  EXPECT_EQ(xml.GetErrors()->GetFirstErrorString(),
            path + ", lig=5 col=14, attribute 'x' has already been declared for element 'a'");
}

TEST(CGXMLLoad, TwoWarningsThenFatalAreRecordedInOrder) {
  // The constant already ends with the closing tag of a, so the appended element stands after the
  // root and makes the text ill-formed.
  std::string text = std::string(kTwoWarnings) + "<b/>";  // a second root element
  CGXML xml;
  EXPECT_FALSE(LoadText(xml, text));
  const auto& errors = ErrorList::Of(xml.GetErrors());
  ASSERT_EQ(errors.size(), 3u);
  EXPECT_EQ(errors[0].m_eType, XML::ERR_WARNING);
  EXPECT_EQ(errors[1].m_eType, XML::ERR_WARNING);
  EXPECT_EQ(errors[2].m_eType, XML::ERR_FATAL);
  // The first entry is the oldest one, so a warning hides the later fatal error from callers that
  // read only GetFirstErrorString.
  EXPECT_EQ(xml.GetErrors()->GetFirstErrorString(), errors[0].m_strText);
  EXPECT_EQ(errors[1].m_strText, "toto, lig=7 col=3, element 'zz' is referenced in an ATTLIST but was never declared");
}

TEST(CGXMLLoad, MemoryBufferReportsItsOwnErrors) {
  struct Case {
    const char* text;
    const char* first;
  } cases[] = {
      {"x", "toto, lig=1 col=1, invalid document structure"},
      {"<a><b></a>", "toto, lig=1 col=9, expected end of tag 'b'"},
      {"<?xml version='1.0'?>\n<a>&foo;</a>", "toto, lig=2 col=9, entity 'foo' not found"},
  };
  for (const auto& c : cases) {
    // A new object for each case makes sure that the first error cannot be left over from the case
    // before.
    CGXML xml;
    EXPECT_FALSE(LoadText(xml, c.text)) << c.text;
    XML::sError first;
    ASSERT_TRUE(xml.GetErrors()->GetFirstError(first));
    EXPECT_EQ(first.m_eType, XML::ERR_FATAL);
    EXPECT_EQ(first.m_strText, c.first);
  }
}

TEST(CGXMLLoad, MemoryBufferLoads) {
  CGXML xml;
  ASSERT_TRUE(LoadText(xml, "<root><v>12</v></root>"));
  EXPECT_FALSE(xml.GetErrors()->HasError());
  int v = 0;
  // The overload is chosen by the type of v, so the text "12" must arrive converted to the integer
  // 12.
  EXPECT_TRUE(CGXML::GetChildValue(xml.GetRootNode("root"), "v", v));
  EXPECT_EQ(v, 12);
}

TEST(CGXMLLoad, MissingFileFails) {
  TempDir dir;
  CGXML xml;
  EXPECT_FALSE(xml.Load(dir.File("none.xml").c_str(), false));
  ASSERT_TRUE(xml.GetErrors()->HasError());
  // Only the file name is looked for in the message, which leaves the rest of the wording free.
  EXPECT_NE(xml.GetErrors()->GetFirstErrorString().find("none.xml"), std::string::npos);
}

TEST(CGXMLLoad, SecondLoadReplacesEntriesAndDocument) {
  TempDir dir;
  std::string bad = dir.Write("bad.xml", "<a><b></a>");
  std::string good = dir.Write("good.xml", "<other/>");
  // Both loads go through the same object, since the point is what the second leaves of the first:
  // neither the error entries nor the root a may survive.
  CGXML xml;
  EXPECT_FALSE(xml.Load(bad.c_str()));
  EXPECT_TRUE(xml.Load(good.c_str()));
  EXPECT_FALSE(xml.GetErrors()->HasError());
  EXPECT_EQ(xml.GetRootNode("a"), nullptr);
  EXPECT_NE(xml.GetRootNode("other"), nullptr);
}

TEST(CGXMLLoad, PathWithAccentsIsFoundOnDisk) {
  TempDir dir;
  // The file name on disk is UTF-8; the path given to Load is ISO-8859-15.
  dir.Write("pr\xC3\xA9" "f\xC3\xA9rences.xml", "<root/>");
  // Byte E9 is é in ISO-8859-15, while the file on disk has the two bytes C3 A9. Load finds it
  // only if the path is transcoded before the file is opened.
  std::string latin9 = dir.File("pr\xE9" "f\xE9rences.xml");
  CGXML xml;
  EXPECT_TRUE(xml.Load(latin9.c_str())) << xml.GetErrors()->GetFirstErrorString();
  // Byte A4 tells ISO-8859-15 from ISO-8859-1: it is the euro sign in the first and the generic
  // currency sign in the second. The name expected on disk has E2 82 AC, the euro sign in UTF-8,
  // so a Latin-1 conversion would fail here.
  std::string copy = dir.File("copie \xE9t\xE9 \xA4.xml");
  EXPECT_TRUE(xml.Save(copy.c_str(), false));
  EXPECT_TRUE(std::filesystem::exists(dir.File("copie \xC3\xA9t\xC3\xA9 \xE2\x82\xAC.xml")));
}

// ---- Schema validation ------------------------------------------------------------------

namespace {
// The element n must hold an xs:int and may repeat, so "<n>1</n><n>2</n>" is valid and
// "<n>one</n>" is not.
const char* kSchema =
    "<?xml version=\"1.0\"?>\n"
    "<xs:schema xmlns:xs=\"http://www.w3.org/2001/XMLSchema\">\n"
    "  <xs:element name=\"root\">\n"
    "    <xs:complexType><xs:sequence>\n"
    "      <xs:element name=\"n\" type=\"xs:int\" maxOccurs=\"unbounded\"/>\n"
    "    </xs:sequence></xs:complexType>\n"
    "  </xs:element>\n"
    "</xs:schema>\n";
std::string Instance(const char* body) {
  return std::string(
             "<?xml version=\"1.0\"?>\n"
             "<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" xsi:noNamespaceSchemaLocation=\"s.xsd\">") +
         body + "</root>\n";
}
}  // namespace

TEST(CGXMLLoad, SchemaValidityErrorFailsTheLoad) {
  TempDir dir;
  dir.Write("s.xsd", kSchema);
  std::string good = dir.Write("good.xml", Instance("<n>1</n><n>2</n>"));
  std::string bad = dir.Write("bad.xml", Instance("<n>one</n>"));
  // Both values of the flag must give the same result: once a document names a schema, it is
  // checked against it even when validate is false.
  for (bool validate : {true, false}) {
    CGXML xml;
    EXPECT_TRUE(xml.Load(good.c_str(), validate)) << xml.GetErrors()->GetFirstErrorString();
    EXPECT_FALSE(xml.Load(bad.c_str(), validate));
    XML::sError first;
    ASSERT_TRUE(xml.GetErrors()->GetFirstError(first));
    EXPECT_EQ(first.m_eType, XML::ERR_ERROR);
    // Searching backwards from position 0 with a result of 0 is a prefix test. It fixes the file
    // and the line but leaves the column open.
    EXPECT_EQ(first.m_strText.rfind(bad + ", lig=2 col=", 0), 0u) << first.m_strText;
    EXPECT_NE(first.m_strText.find("'one'"), std::string::npos) << first.m_strText;
  }
}

// Here the flag does make a difference. A document that names neither DTD nor schema loads with
// false, but with true the lack of a grammar is itself recorded as an error and the load fails.
TEST(CGXMLLoad, ValidateAlwaysNeedsAGrammar) {
  TempDir dir;
  std::string path = dir.Write("plain.xml", "<root/>");
  CGXML xml;
  EXPECT_TRUE(xml.Load(path.c_str(), false));
  EXPECT_FALSE(xml.Load(path.c_str(), true));
  EXPECT_EQ(ErrorList::Of(xml.GetErrors()).front().m_eType, XML::ERR_ERROR);
}

// ---- Creating, editing, saving ------------------------------------------------------------

TEST(CGXMLEdit, CreatedDocumentIsSavedPrettyPrinted) {
  TempDir dir;
  CGXML xml;
  ASSERT_TRUE(xml.CreateDoc("root"));
  XML::DOMNode* root = xml.GetRootNode("root");
  ASSERT_NE(root, nullptr);
  XML::DOMElement* item = xml.AddNewElementNode("item", root);
  ASSERT_NE(item, nullptr);
  // Names and values are passed in ISO-8859-15, like the paths: the single byte E9 here must come
  // out as C3 A9 in the UTF-8 file.
  EXPECT_NE(xml.AddNewAttribute("name", "caf\xE9", item), nullptr);
  EXPECT_TRUE(xml.AddChildNodeValue(item, "count", 12u));
  EXPECT_TRUE(xml.AddChildNodeValue(item, "label", "\xE9t\xE9"));
  EXPECT_NE(xml.AddNewElementNode("empty", root), nullptr);
  std::string path = dir.File("out.xml");
  ASSERT_TRUE(xml.Save(path.c_str(), false));
  // The whole file is compared, so the layout is part of the contract: two spaces per level, blank
  // lines around the children of the root, and a short tag for an element without content.
  EXPECT_EQ(TempDir::Read(path),
            "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?>\n"
            "<root>\n"
            "\n"
            "  <item name=\"caf\xC3\xA9\">\n"
            "    <count>12</count>\n"
            "    <label>\xC3\xA9t\xC3\xA9</label>\n"
            "  </item>\n"
            "\n"
            "  <empty/>\n"
            "\n"
            "</root>\n");
  EXPECT_FALSE(xml.GetErrors()->HasError());
}

TEST(CGXMLEdit, CanonicalSaveIsPlainWhenTheLibraryRefusesIt) {
  TempDir dir;
  CGXML xml;
  ASSERT_TRUE(xml.CreateDoc("root"));
  xml.AddChildNodeValue(xml.GetRootNode("root"), "a", "1");
  std::string path = dir.File("c.xml");
  ASSERT_TRUE(xml.Save(path.c_str(), true));
  // A canonical form would have no XML declaration. Its presence here shows the fallback to the
  // ordinary writer, and Save still returns true. Unlike a save with false, this output has no
  // indentation or line breaks.
  EXPECT_EQ(TempDir::Read(path), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?><root><a>1</a></root>");
}

TEST(CGXMLEdit, SaveOfOneNodeWritesItsSubtree) {
  TempDir dir;
  CGXML xml;
  ASSERT_TRUE(LoadText(xml, "<root><keep><x>1</x></keep><other/></root>"));
  std::string path = dir.File("node.xml");
  // This overload takes the node to write. For an element the output is the bare subtree, without
  // the XML declaration that a save of the whole document puts first.
  ASSERT_TRUE(xml.Save(path.c_str(), CGXML::GetFirstNode(xml.GetRootNode("root"), "keep"), true));
  EXPECT_EQ(TempDir::Read(path), "<keep><x>1</x></keep>");
}

TEST(CGXMLEdit, LoadedDocumentIsEditedAndSaved) {
  TempDir dir;
  std::string path = dir.Write("doc.xml", "<root><s a=\"1\"/><old/></root>");
  CGXML xml;
  ASSERT_TRUE(xml.Load(path.c_str()));
  XML::DOMNode* root = xml.GetRootNode("root");
  // GetFirstNode returns a plain DOMNode. The downcast holds because s is an element in the text
  // loaded above; a node of another type must not be cast this way.
  auto* s = static_cast<XML::DOMElement*>(CGXML::GetFirstNode(root, "s"));
  // ModifyAttribute needs an attribute that already exists, while AddNewAttribute accepts both
  // cases. The value of a thus goes from 1 to 2 to 3, and the saved file must show only the last.
  XML::DOMAttr* a = xml.ModifyAttribute("a", "2", s);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(XML::ToLocal(a->getValue()), "2");
  EXPECT_NE(xml.AddNewAttribute("a", "3", s), nullptr);  // replaces the attribute
  // A non-null result means the child was removed.
  EXPECT_NE(xml.RemoveChildNode(root, CGXML::GetFirstNode(root, "old")), nullptr);
  // The save goes to the path the document was loaded from, so the file must be free to be
  // overwritten while the document is still in memory.
  ASSERT_TRUE(xml.Save(path.c_str(), true));
  EXPECT_EQ(TempDir::Read(path), "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\" ?><root><s a=\"3\"/></root>");
  EXPECT_FALSE(xml.GetErrors()->HasError());
}

// Each misuse records one entry of the given type and text and returns null or false.
TEST(CGXMLEdit, MisuseIsRecorded) {
  // Each row is one call on a fresh object. The lambdas negate the result, so a null pointer and a
  // false both become true, meaning that failure was reported. A null text leaves the message
  // unchecked, for the row where only the type matters.
  struct Case {
    const char* what;
    bool create;
    std::function<bool(CGXML&)> call;  // true when the call reported failure
    XML::E_TYPE_ERROR type;
    const char* text;
  } cases[] = {
      {"save without document", false, [](CGXML& x) { return !x.Save("/nonexistent/x.xml", false); }, XML::ERR_USAGE,
       "DOMDOCUMENT undefined"},
      {"root of no document", false, [](CGXML& x) { return !x.GetRootNode("root"); }, XML::ERR_USAGE,
       "DOMDOCUMENT undefined"},
      {"element without document", false, [](CGXML& x) { return !x.AddNewElementNode("a", nullptr); },
       XML::ERR_USAGE, "DOMDOCUMENT undefined"},
      {"element without parent", true, [](CGXML& x) { return !x.AddNewElementNode("a", nullptr); }, XML::ERR_USAGE,
       "ParentNode undefined"},
      {"attribute without element", true, [](CGXML& x) { return !x.AddNewAttribute("a", "1", nullptr); },
       XML::ERR_USAGE, "ParentNode undefined"},
      {"modify without element", true, [](CGXML& x) { return !x.ModifyAttribute("a", "1", nullptr); },
       XML::ERR_USAGE, "ParentNode undefined"},
      {"modify missing attribute", true,
       [](CGXML& x) {
         // The root made by CreateDoc has no attributes, so the element is valid and the failure
         // comes from the search for "a", not from a null argument.
         return !x.ModifyAttribute("a", "1", static_cast<XML::DOMElement*>(x.GetRootNode("root")));
       },
       XML::ERR_USAGE, "unable to find attribute Node with name specified"},
      {"remove without parent", true, [](CGXML& x) { return !x.RemoveChildNode(nullptr, nullptr); },
       XML::ERR_USAGE, "ParentNode undefined"},
      {"child value without parent", true, [](CGXML& x) { return !x.AddChildNodeValue(nullptr, "a", "1"); },
       XML::ERR_USAGE, "ParentNode undefined"},
      {"invalid element name", true, [](CGXML& x) { return !x.AddNewElementNode("1 a", x.GetRootNode("root")); },
       XML::ERR_EXCEPTION, "invalid or illegal XML character"},
      {"second root element", true, [](CGXML& x) { return !x.AddNewElementNode("b", x.GetDocument()); },
       XML::ERR_EXCEPTION, nullptr},
  };
  for (auto& c : cases) {
    CGXML xml;
    // Rows without a document reach the "DOMDOCUMENT undefined" check. The others need a root so
    // that they get past it to the check on their own argument.
    if (c.create) {
      ASSERT_TRUE(xml.CreateDoc("root"));
    }
    EXPECT_TRUE(c.call(xml)) << c.what;
    const auto& errors = ErrorList::Of(xml.GetErrors());
    // Exactly one entry is allowed: a method that calls another must not record the same misuse a
    // second time.
    ASSERT_EQ(errors.size(), 1u) << c.what;
    EXPECT_EQ(errors[0].m_eType, c.type) << c.what;
    if (c.text) {
      EXPECT_EQ(errors[0].m_strText, c.text) << c.what;
    }
  }
}

TEST(CGXMLEdit, RemovingAMissingSectionStillLetsTheDocumentSave) {
  TempDir dir;
  CGXML xml;
  ASSERT_TRUE(xml.CreateDoc("root"));
  XML::DOMNode* root = xml.GetRootNode("root");
  // GetFirstNode finds no section and returns null, which goes straight into RemoveChildNode. That
  // records "oldChild undefined" and returns null, so callers may chain the two calls without a
  // test in between.
  EXPECT_EQ(xml.RemoveChildNode(root, CGXML::GetFirstNode(root, "section")), nullptr);
  EXPECT_EQ(xml.GetErrors()->GetFirstErrorString(), "oldChild undefined");
  // Earlier entries do not make Save fail. Its result speaks for this save alone, whereas Load
  // fails on any entry recorded while parsing.
  EXPECT_TRUE(xml.Save(dir.File("x.xml").c_str(), false));
}

TEST(CGXMLEdit, RootNodeOfAnotherNameIsNullWithoutEntry) {
  CGXML xml;
  // The DOCTYPE node is also named root and comes before the element, with a comment between them.
  // Matching on the name alone would return the wrong node, which is why the node type is checked
  // below.
  ASSERT_TRUE(LoadText(xml, "<!DOCTYPE root><!-- c --><root/>"));
  // A different root name is an ordinary answer, not a misuse: null comes back and nothing is
  // recorded. Asking when there is no document does record an entry.
  EXPECT_EQ(xml.GetRootNode("other"), nullptr);
  EXPECT_FALSE(xml.GetErrors()->HasError());
  XML::DOMNode* root = xml.GetRootNode("root");
  ASSERT_NE(root, nullptr);
  EXPECT_EQ(root->getNodeType(), XML::DOMNode::ELEMENT_NODE);
}

TEST(CGXMLCreate, InvalidRootNameFails) {
  CGXML xml;
  // The second root element makes this load fail, which leaves entries behind for CreateDoc to
  // clear.
  ASSERT_TRUE(LoadText(xml, "<x><y/></x><z/>") == false);  // errors of an earlier load are dropped
  // An XML name cannot start with a digit, so the creation fails. The earlier document is gone all
  // the same: after a failed CreateDoc there is none.
  EXPECT_FALSE(xml.CreateDoc("1root"));
  EXPECT_EQ(xml.GetDocument(), nullptr);
  const auto& errors = ErrorList::Of(xml.GetErrors());
  // A single entry proves that those of the failed load were dropped before the new one was added.
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].m_eType, XML::ERR_EXCEPTION);
}

TEST(CGXMLCreate, CreateDropsTheLoadedDocumentAndItsErrors) {
  CGXML xml;
  EXPECT_FALSE(LoadText(xml, "<x>"));
  ASSERT_TRUE(xml.CreateDoc("fresh"));
  // After a successful CreateDoc the list is a null pointer, not an empty list as after a
  // successful Load. Code that runs right after a creation must test the pointer before using it.
  EXPECT_EQ(xml.GetErrors(), nullptr);
  EXPECT_NE(xml.GetRootNode("fresh"), nullptr);
}

TEST(CGXMLSave, UnwritableTargetFailsWithoutThrowing) {
  TempDir dir;
  CGXML xml;
  ASSERT_TRUE(xml.CreateDoc("root"));
  std::string path = dir.File("missing-folder/out.xml");
  // Save does not create the missing folder. The failure to open the target comes back as false
  // plus one ERR_EXCEPTION entry, so callers need no try block.
  EXPECT_FALSE(xml.Save(path.c_str(), false));
  const auto& errors = ErrorList::Of(xml.GetErrors());
  ASSERT_EQ(errors.size(), 1u);
  EXPECT_EQ(errors[0].m_eType, XML::ERR_EXCEPTION);
  EXPECT_FALSE(std::filesystem::exists(path));
}

TEST(CGXMLSave, NullNodeIsRefused) {
  TempDir dir;
  CGXML xml;
  ASSERT_TRUE(xml.CreateDoc("root"));
  // The null selects the overload that writes one node. It is refused as a misuse and does not
  // fall back to writing the whole document.
  EXPECT_FALSE(xml.Save(dir.File("x.xml").c_str(), nullptr, false));
  EXPECT_EQ(ErrorList::Of(xml.GetErrors()).at(0).m_eType, XML::ERR_USAGE);
}

TEST(CError, EmptyAndReset) {
  XML::CError list;
  // The values are set beforehand so that the checks below can show that a failed GetFirstError
  // changes neither field.
  XML::sError out{XML::ERR_USAGE, "keep"};
  EXPECT_FALSE(list.HasError());
  EXPECT_FALSE(list.GetFirstError(out));
  EXPECT_EQ(out.m_eType, XML::ERR_USAGE);
  EXPECT_EQ(out.m_strText, "keep");
  EXPECT_EQ(list.GetFirstErrorString(), "");
  list.AddError(XML::ERR_WARNING, "first");
  list.AddError(XML::ERR_FATAL, "second");
  EXPECT_TRUE(list.GetFirstError(out));
  EXPECT_EQ(out.m_eType, XML::ERR_WARNING);
  EXPECT_EQ(out.m_strText, "first");
  list.ResetError();
  EXPECT_FALSE(list.HasError());
}

// ---- File names and the in-memory form --------------------------------------------------

TEST(CGXMLLoad, BackslashPathsFollowTheFileRule) {
  TempDir dir;
  dir.Write("sub/doc.xml", "<root><a>1</a></root>");
  // On a POSIX system a backslash is an ordinary character in a file name, so this path opens only
  // if Load turns the separators into slashes first.
  std::string windowsForm = dir.Path() + "\\sub\\doc.xml";
  CGXML xml;
  ASSERT_TRUE(xml.Load(windowsForm.c_str())) << xml.GetErrors()->GetFirstErrorString();
  EXPECT_NE(xml.GetRootNode("root"), nullptr);
  EXPECT_TRUE(xml.Save((dir.Path() + "\\sub\\copy.xml").c_str(), true));
  // Reading the copy back through forward slashes shows that Save wrote into the folder sub, and
  // not to a file with backslashes in its name.
  EXPECT_NE(TempDir::Read(dir.File("sub/copy.xml")).find("<a>1</a>"), std::string::npos);
}

// A text with a size is never taken for a file name: the call does not compile.
template <class Buffer, class Size>
concept LoadsWith = requires(CGXML& xml, Buffer buffer, Size size) { xml.Load(buffer, size); };
// An integer converts silently to bool. If this call compiled, Load(text, 12) could take the text
// for a path and 12 for a validate flag of true.
static_assert(!LoadsWith<const char*, int>);
static_assert(!LoadsWith<const char*, unsigned int>);
static_assert(!LoadsWith<char*, std::size_t>);
// The legitimate forms must stay callable: a path with a real bool, and an untyped buffer with a
// size of either width.
static_assert(LoadsWith<const char*, bool>);
static_assert(LoadsWith<const void*, unsigned int>);
static_assert(LoadsWith<const void*, std::size_t>);

// ---- External entities ------------------------------------------------------------------

namespace {
// The brackets around the reference mark where the entity's text lands: a file holding "abc" gives
// "[abc]", and an entity read as empty adds nothing between them.
std::string WithEntity(const std::string& systemId) {
  return "<?xml version=\"1.0\"?>\n<!DOCTYPE root [\n<!ELEMENT root (#PCDATA)>\n<!ENTITY e SYSTEM \"" + systemId +
         "\">\n]>\n<root>[&e;]</root>\n";
}
// All entries are searched, not just the first, because a refusal may be recorded among other
// errors. A null list counts as not reported.
bool Reported(CGXML& xml, const std::string& text) {
  if (!xml.GetErrors()) return false;
  for (const XML::sError& e : ErrorList::Of(xml.GetErrors()))
    if (e.m_strText.find(text) != std::string::npos) return true;
  return false;
}
// Without a matching root the result is empty, so it can be used after a failed load. GetRootNode
// may then add an entry of its own, which does not disturb Reported.
std::string RootText(CGXML& xml) {
  std::string text;
  XML::DOMNode* root = xml.GetRootNode("root");
  if (root) CGXML::GetValue(root, text);
  return text;
}
}  // namespace

TEST(CGXMLEntities, OnlyTheDocumentsOwnFolderIsRead) {
  TempDir dir;
  // A second folder holds a file that exists and can be read, so a refusal comes from the folder
  // rule and not from a missing file.
  TempDir elsewhere;
  const std::string secret = elsewhere.Write("secret.txt", "TOP SECRET");
  dir.Write("part.txt", "from the same folder");
  struct Case {
    std::string systemId;
    bool allowed;
  } cases[] = {
      {"part.txt", true},
      {"file://" + dir.File("part.txt"), true},
      {"file://" + secret, false},
      {secret, false},
      {"../" + std::filesystem::path(elsewhere.Path()).filename().string() + "/secret.txt", false},
      {"file:///etc/hostname", false},
      {"http://127.0.0.1:9/entity.txt", false},
      {"ftp://example.invalid/x", false},
  };
  for (const Case& c : cases) {
    // The document is rewritten for each case in the folder of part.txt, which makes that folder
    // the only one it may read from.
    const std::string path = dir.Write("doc.xml", WithEntity(c.systemId));
    CGXML xml;
    const bool loaded = xml.Load(path.c_str());
    // A refused entity is recorded as an error, and that alone makes Load return false.
    EXPECT_EQ(loaded, c.allowed) << c.systemId;
    if (c.allowed) {
      EXPECT_EQ(RootText(xml), "[from the same folder]") << c.systemId;
    } else {
      EXPECT_EQ(RootText(xml).find("SECRET"), std::string::npos) << c.systemId;
      // The message quotes the identifier as the document wrote it, for example the "../" form,
      // not the path it resolves to.
      EXPECT_TRUE(Reported(xml, "external entity refused: " + c.systemId)) << c.systemId;
    }
  }
}

TEST(CGXMLEntities, DocumentsInMemoryNameNone) {
  TempDir elsewhere;
  const std::string secret = elsewhere.Write("secret.txt", "TOP SECRET");
  CGXML xml;
  // A document in memory has no folder of its own, so even a file that exists is refused.
  EXPECT_FALSE(kxtest::LoadText(xml, WithEntity("file://" + secret)));
  EXPECT_EQ(RootText(xml).find("SECRET"), std::string::npos);
  EXPECT_TRUE(Reported(xml, "external entity refused: file://" + secret));
  // Internal entities still expand.
  EXPECT_TRUE(kxtest::LoadText(xml, "<!DOCTYPE root [<!ELEMENT root (#PCDATA)><!ENTITY e \"inside\">]><root>&e;</root>"))
      << xml.GetErrors()->GetFirstErrorString();
  // The same object is used after the refused load, so this also shows that the refusal leaves
  // nothing behind that would block the next document.
  EXPECT_EQ(RootText(xml), "inside");
}

TEST(CGXMLEntities, ExternalDtdOfTheSameFolder) {
  TempDir dir;
  // The DTD supplies both the declaration that validation needs and the entity used in the text.
  // If it were not read, the load with validate set to true could not succeed.
  dir.Write("doc.dtd", "<!ELEMENT root (#PCDATA)>\n<!ENTITY who \"the folder's DTD\">\n");
  const std::string path =
      dir.Write("doc.xml", "<?xml version=\"1.0\"?>\n<!DOCTYPE root SYSTEM \"doc.dtd\">\n<root>&who;</root>\n");
  CGXML xml;
  ASSERT_TRUE(xml.Load(path.c_str(), true)) << xml.GetErrors()->GetFirstErrorString();
  EXPECT_EQ(RootText(xml), "the folder's DTD");
}

// ---- Entity bombs -----------------------------------------------------------------------

// Entities that would expand to gigabytes: each document is refused with a message, from a
// file and from memory, and the memory the process took stays bounded.
TEST(CGXMLEntities, DocumentsWhoseEntitiesExpandWithoutEndAreRefused) {
  TempDir dir;
  // Taken before the first document is parsed, as the base for the growth measured at the end.
  const long long before = kxtest::ResidentBytesNow();
  for (const auto& [name, text] : kxtest::EntityBombs("root")) {
    SCOPED_TRACE(name);
    const std::string path = dir.Write("bomb.xml", text);
    for (bool fromFile : {true, false}) {
      // File and memory loads each get their own object, so the message found below belongs to
      // that very load.
      CGXML xml;
      const bool loaded = fromFile ? xml.Load(path.c_str(), false) : LoadText(xml, text);
      EXPECT_FALSE(loaded);
      ASSERT_NE(xml.GetErrors(), nullptr);
      EXPECT_FALSE(xml.GetErrors()->GetFirstErrorString().empty());
    }
  }
  // Without a positive starting value there is nothing to compare with, and the memory check is
  // skipped. Otherwise the growth over the whole loop, not per document, must stay below 300 MiB.
  if (before > 0) {
    EXPECT_LT(kxtest::PeakResidentBytes() - before, 300LL * 1024 * 1024);
  }
}

TEST(CGXMLEntities, ALongEntityIsRefusedByNameAndAFewExpansionsStillRead) {
  CGXML xml;
  // One character above the limit, the smallest length that must be refused. The next part uses
  // exactly the limit, so the two together pin the boundary.
  const std::string longValue(XML::kMaxEntityValue + 1, 'y');
  EXPECT_FALSE(kxtest::LoadText(
      xml, "<!DOCTYPE root [<!ELEMENT root (#PCDATA)><!ENTITY huge \"" + longValue + "\">]><root>&huge;</root>"));
  EXPECT_TRUE(Reported(xml, "\"huge\" is longer than"));
  // At the bounds: the longest value, nested, expanded a few hundred times, reads whole.
  std::string refs;
  // Each reference to two expands to one twice, so 100 references yield 200 copies of the longest
  // value. The size check at the end counts on that product to show that nothing was cut off.
  for (int i = 0; i < 100; ++i) refs += "&two;";
  ASSERT_TRUE(kxtest::LoadText(xml, "<!DOCTYPE root [<!ELEMENT root (#PCDATA)><!ENTITY one \"" +
                                        std::string(XML::kMaxEntityValue, 'z') +
                                        "\"><!ENTITY two \"&one;&one;\">]><root>" + refs + "</root>"))
      << xml.GetErrors()->GetFirstErrorString();
  EXPECT_EQ(RootText(xml).size(), 200 * XML::kMaxEntityValue);
}

TEST(CGXMLEntities, NoGrammarIsFetchedFromTheNetwork) {
  TempDir dir;
  // The three ways to name a remote grammar: a DTD by system identifier, a DTD with a public
  // identifier beside its URL, and a schema location hint.
  const std::string documents[] = {
      "<?xml version=\"1.0\"?>\n<!DOCTYPE root SYSTEM \"http://127.0.0.1:9/root.dtd\">\n<root/>\n",
      "<?xml version=\"1.0\"?>\n<!DOCTYPE root PUBLIC \"-//X//DTD X//EN\" \"http://127.0.0.1:9/x.dtd\">\n<root/>\n",
      "<?xml version=\"1.0\"?>\n<root xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:noNamespaceSchemaLocation=\"http://127.0.0.1:9/root.xsd\"/>\n",
  };
  for (const std::string& text : documents) {
    const std::string path = dir.Write("net.xml", text);
    CGXML xml;
    EXPECT_FALSE(xml.Load(path.c_str(), true)) << text;
    // The search starts at "refused:" and stops before the file name, so the same check fits the
    // DTD and the schema messages.
    EXPECT_TRUE(Reported(xml, "refused: http://127.0.0.1:9/")) << text << xml.GetErrors()->GetFirstErrorString();
  }
}
