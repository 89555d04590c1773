// Objects: their modules in order, module replacement, private keys, copies; content
// items and the mammography CAD lookups.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <tagmodel/DE_Object.h>

namespace {

// Builds objects, modules and content items through their public setters and checks what the
// getters give back. A module is reached by its position in the object and told apart by its name
// number, so the order of modules can be compared as a plain list of numbers. String attributes
// are read through one helper that turns any failed read into a marker text, and a recursive walk
// renders a whole module as lines of text. The content item tests build small trees from the
// leaves up and then check lookups, ownership and copies on them. Each test makes its own objects,
// so no state passes between tests.
std::vector<int> ModuleNames(const DE_Object& object) {
  std::vector<int> names;
  for (unsigned int i = 0; i < object.getNumberOfModules(); ++i) names.push_back(object.getModuleByIndex(i)->getName());
  return names;
}

// Gives the marker text for every result other than DE_OK, so a comparison with "<unfilled>" shows
// that the read failed, not why. An attribute that was read as an empty string gives an empty
// result instead.
std::string Text(const DE_AttributeSet& set, E_DE_ATTRIBUTE_NAME tag) {
  const char* text = nullptr;
  return set.getAttributeValue(tag, text) == DE_OK ? std::string(text) : std::string("<unfilled>");
}

// Walks an object the way a writer does and lists "tag:kind:result" for every attribute.
void Walk(const DE_AttributeSet& set, std::vector<std::string>& out) {
  // The type is asked first because each kind needs its own overload of getAttributeValue; the
  // output variable's type picks the overload.
  for (unsigned int i = 0; i < set.getNumberOfAttributes(); ++i) {
    const DE_Tag tag = set.getAttributeTagByIndex(i);
    E_DE_ATTRIBUTE_TYPE kind;
    EXPECT_EQ(set.getAttributeType(tag, &kind), DE_OK);
    E_DE_ERROR_CODE result = DE_OK;
    switch (kind) {
      case DE_TYPE_STRING: {
        const char* t = nullptr;
        result = set.getAttributeValue(tag, t);
        break;
      }
      case DE_TYPE_USHORT: {
        unsigned short v = 0;
        result = set.getAttributeValue(tag, v);
        break;
      }
      case DE_TYPE_SEQUENCE: {
        const DE_Sequence* s = nullptr;
        result = set.getAttributeValue(tag, s);
        // Items are walked before the sequence's own line is added at the end of the loop body, so
        // nested lines come out ahead of their parent. The expected list further down has 00081155
        // before 00081140 for this reason.
        if (result == DE_OK)
          for (unsigned int k = 0; k < s->getNumberOfAttributeList(); ++k) {
            const DE_AttributeList* item = nullptr;
            s->getAttributeListByIndex(k, item);
            Walk(*item, out);
          }
        break;
      }
      case DE_TYPE_CONTENT_ITEM: {
        const DE_ContainerContentItem* c = nullptr;
        // A container is only fetched for its result code; its children add no lines.
        result = set.getAttributeValue(tag, c);
        break;
      }
      default: {
        void* buffer = nullptr;
        unsigned int size = 0;
        // Raw values take two calls: the first, with a null buffer, reports the size, and the
        // second fills a buffer of that size. If the first call fails, its code is the one listed.
        result = set.getAttributeValue(tag, buffer, size);
        if (result == DE_OK) {
          std::vector<char> bytes(size);
          buffer = bytes.data();
          result = set.getAttributeValue(tag, buffer, size);
        }
      }
    }
    char line[64];
    // The tag is printed as eight hex digits, then the kind and the result as decimal numbers.
    // Rows, for example, gives "00280010:1:0" once it is set. The expected strings depend on the
    // numeric values of both enums, so renumbering either one changes them.
    std::snprintf(line, sizeof line, "%08X:%d:%d", tag.getValue(), kind, result);
    out.push_back(line);
  }
}

}  // namespace

TEST(Object, ModulesOfEachKindInOrder) {
  const DE_Image image;
  const DE_ImageBoxPixelPresentation box;
  const DE_BasicTextSr text;
  const DE_MammographyCadSr cad;
  EXPECT_EQ(image.getType(), DE_OBJECT_IMAGE);
  EXPECT_EQ(box.getType(), DE_OBJECT_IMAGE_BOX_PIXEL_PRESENTATION);
  EXPECT_EQ(text.getType(), DE_OBJECT_BASIC_TEXT_SR);
  EXPECT_EQ(cad.getType(), DE_OBJECT_MAMMOGRAPHY_CAD_SR);
  // These are module names in positional order, and the two numberings differ: position 3 of an
  // image holds the module named 9. The five modules take positions 0 to 4, so asking for position
  // 5 gives null.
  EXPECT_EQ(ModuleNames(image), (std::vector<int>{0, 1, 2, 9, 7}));
  EXPECT_EQ(image.getModuleByIndex(5), nullptr);
  EXPECT_EQ(ModuleNames(box), (std::vector<int>{11, 10}));
  EXPECT_EQ(ModuleNames(text), (std::vector<int>{0, 1, 3, 4, 5, 6, 7, 2}));
  EXPECT_EQ(ModuleNames(cad), ModuleNames(text));
}

TEST(Object, SetModuleReplacesByNameAndRefusesMissing) {
  DE_Image image;
  // setModule replaces a module the object already has and does not add a new kind, so a pixel
  // module offered to an image is turned down.
  EXPECT_EQ(image.setModule(DE_ImagePixel()), DE_ERR_NOT_FOUND);
  DE_Patient first, second;
  first.setPatientName("FIRST");
  second.setPatientName("SECOND");
  // Both calls aim at the same slot. The second patient takes the place of the first, the count
  // stays at five and the patient module stays at position 0.
  image.setPatientModule(first);
  image.setPatientModule(second);
  EXPECT_EQ(image.getNumberOfModules(), 5u);
  EXPECT_EQ(Text(*image.getModuleByIndex(0), DE_PatientName), "SECOND");
  // The module given stays the caller's: changing it later changes nothing inside.
  second.setPatientName("LATER");
  EXPECT_EQ(Text(*image.getModuleByIndex(0), DE_PatientName), "SECOND");
  DE_ViewCodeSequence view;
  view.setViewCodeSequence("R-10242", nullptr);
  image.setViewCodeSequenceModule(view);
  EXPECT_EQ(image.getNumberOfModules(), 5u);

  // clear() empties the values but keeps the structure: the five modules remain, and the patient
  // module still lists its four attributes, now without a name.
  image.clear();
  EXPECT_EQ(image.getNumberOfModules(), 5u);
  EXPECT_EQ(image.getModuleByIndex(0)->getNumberOfAttributes(), 4u);
  EXPECT_EQ(Text(*image.getModuleByIndex(0), DE_PatientName), "<unfilled>");
}

// Only some attributes are set, so the list shows both outcomes: set ones end in 0 and unset ones
// in 4. Unset attributes are still listed, which means a walk covers every declared attribute and
// not just the filled ones. The order is the module's own and not ascending by tag, since 00200013
// follows 00280103.
TEST(Object, WriterWalkYieldsDeclaredAttributesInOrder) {
  DE_ModuleImage module;
  module.SetRows(2);
  module.SetColumns(2);
  module.SetWindowCenter("40");
  const unsigned char px[4] = {0, 1, 2, 3};
  module.SetPixelData(px, 4);
  DE_SopCommon ref;
  ref.setSopInstanceUid("1.2.3");
  // Adds one item to the sequence 00081140; its UID is the single nested line in the expected
  // list.
  module.AddRefImage(ref);
  DE_Image image;
  image.setImageModule(module);
  std::vector<std::string> walked;
  // Position 3 is the image module's place in a DE_Image, as the order test above establishes.
  Walk(*image.getModuleByIndex(3), walked);
  const std::vector<std::string> expected = {
      "00280002:1:4", "00280004:0:4", "00280010:1:0", "00280011:1:0", "00280100:1:4", "00280101:1:4",
      "00280102:1:4", "00280103:1:4", "00200013:0:4", "00080023:0:4", "00080033:0:4", "00080008:0:4",
      "00081155:0:0", "00081140:3:0", "00282110:0:4", "00200012:0:4", "00281050:0:0", "7FE00010:4:0"};
  EXPECT_EQ(walked, expected);
}

TEST(Object, PrivateKeysAndCopiesOwnTheirModules) {
  DE_Image image;
  DE_Attribute key(DE_Tag(0x0029, 0x0010), DE_TYPE_STRING);
  key.setValue("CREATOR");
  EXPECT_EQ(image.addPrivateKey(key), DE_OK);
  EXPECT_EQ(image.getPrivateKeys().getNumberOfAttributes(), 1u);
  DE_AttributeList keys;
  keys.addAttribute(DE_Tag(0x0029, 0x0011), "A");
  keys.addAttribute(DE_Tag(0x0029, 0x0012), "B");
  // Setting the list replaces what addPrivateKey stored: the count becomes 2, not 1 + 2 = 3.
  image.setPrivateKeys(keys);
  EXPECT_EQ(image.getPrivateKeys().getNumberOfAttributes(), 2u);

  DE_Patient patient;
  patient.setPatientId("P1");
  image.setPatientModule(patient);
  // The copy must hold modules of its own. Different pointers show that, and so does the patient
  // ID: after the source moves on to P2, the copy still reads P1.
  DE_Image copy(image);
  EXPECT_NE(copy.getModuleByIndex(0), image.getModuleByIndex(0));
  patient.setPatientId("P2");
  image.setPatientModule(patient);
  EXPECT_EQ(Text(*copy.getModuleByIndex(0), DE_PatientId), "P1");
  // Assignment goes onto an object that already has modules and private keys, so the old contents
  // must give way: P1 becomes P2.
  copy = image;
  EXPECT_EQ(Text(*copy.getModuleByIndex(0), DE_PatientId), "P2");
  EXPECT_EQ(copy.getPrivateKeys().getNumberOfAttributes(), 2u);
}

TEST(ContentItem, CodesChildrenAndCopies) {
  DE_TextContentItem text;
  EXPECT_EQ(text.getCodeValue(), nullptr);
  // The three setters fill one shared sequence item, which is why the sequence below has a single
  // entry. The version was not set and stays null, and the concept code sequence is a separate
  // attribute that these setters leave alone.
  text.setCodeValue("121071");
  text.setCodeMeaning("Finding");
  text.setCodingSchemeDesignator("DCM");
  EXPECT_STREQ(text.getCodeValue(), "121071");
  EXPECT_STREQ(text.getCodeMeaning(), "Finding");
  EXPECT_STREQ(text.getCodingSchemeDesignator(), "DCM");
  EXPECT_EQ(text.getCodingSchemeVersion(), nullptr);
  ASSERT_NE(text.getConceptNameCodeSequence(), nullptr);
  EXPECT_EQ(text.getConceptNameCodeSequence()->getNumberOfAttributeList(), 1u);
  EXPECT_EQ(text.getConceptCodeSequence(), nullptr);
  text.setText("No mass.");
  EXPECT_STREQ(text.getText(), "No mass.");
  text.setReferencedContentItemIdentifier("1\\2");
  EXPECT_STREQ(text.getReferencedContentItemIdentifier(), "1\\2");

  DE_ContainerContentItem leaf;
  // The pointer starts out non-null on purpose, so the check below proves that a failed lookup
  // resets it to null.
  const DE_ContentItem* item = &leaf;
  E_DE_RELATIONSHIP_TYPE rel = DE_RELATIONSHIP_SELECTED_FROM;
  EXPECT_EQ(leaf.getContentItemByIndex(0, item, rel), DE_ERR_OUT_OF_RANGE);
  EXPECT_EQ(item, nullptr);

  DE_ContainerContentItem inner;
  inner.addContentItem(text, DE_RELATIONSHIP_CONTAINS);
  DE_ContainerContentItem outer;
  outer.addContentItem(inner, DE_RELATIONSHIP_HAS_PROPERTIES);
  // Copying must reach every level. The pointers are compared for the child and then for the
  // grandchild, because a copy that shared the inner container's children would pass the first
  // check alone.
  DE_ContainerContentItem copy(outer);
  const DE_ContentItem* a = nullptr;
  const DE_ContentItem* b = nullptr;
  ASSERT_EQ(outer.getContentItemByIndex(0, a, rel), DE_OK);
  EXPECT_EQ(rel, DE_RELATIONSHIP_HAS_PROPERTIES);
  copy.getContentItemByIndex(0, b);
  EXPECT_NE(a, b);
  const DE_ContentItem* ta = nullptr;
  const DE_ContentItem* tb = nullptr;
  a->getContentItemByIndex(0, ta);
  b->getContentItemByIndex(0, tb);
  EXPECT_NE(ta, tb);
  // Lookups return the base type. The cast is valid because the grandchild is known to be the text
  // item added above.
  EXPECT_STREQ(static_cast<const DE_TextContentItem*>(tb)->getText(), "No mass.");

  const DE_ContentItem* found = nullptr;
  const DE_ContentItem* own = nullptr;
  inner.getContentItemByIndex(0, own);
  // The lookup returns the stored child itself, hence the same pointer as the lookup by index. It
  // covers direct children only: the outer container's one child has no code, and the text with
  // 121071 lies a level deeper, so the same search there ends out of range.
  EXPECT_EQ(inner.getContentItemByCodeValue("121071", found, rel), DE_OK);
  EXPECT_EQ(found, own);
  EXPECT_EQ(outer.getContentItemByCodeValue("121071", found, rel), DE_ERR_OUT_OF_RANGE);
}

TEST(ContentItem, SecondCodeSetterKeepsTheFirstAndDropsLaterItems) {
  DE_ContainerContentItem item;
  DE_AttributeList a, b;
  a.addAttribute(DE_Tag(DE_CodeValue), "A");
  b.addAttribute(DE_Tag(DE_CodeValue), "B");
  DE_Sequence two;
  two.addAttributeList(a);
  two.addAttributeList(b);
  item.setConceptNameCodeSequence(two);
  // After this call one item is left, the one with code A, and the meaning has joined it; B is
  // gone.
  item.setCodeMeaning("Meaning");
  EXPECT_STREQ(item.getCodeValue(), "A");
  EXPECT_STREQ(item.getCodeMeaning(), "Meaning");
  EXPECT_EQ(item.getConceptNameCodeSequence()->getNumberOfAttributeList(), 1u);
}

TEST(ContentItem, CoordinatesNumbersAndGraphicTypes) {
  DE_ScoordContentItem scoord;
  // An unset graphic type reads as POINT, so the getter alone cannot tell unset from a stored
  // POINT.
  EXPECT_EQ(scoord.getGraphicalType(), DE_GRAPHIC_POINT);
  double v = 0;
  EXPECT_EQ(scoord.getValueByIndex(0, &v), DE_ERR_NOT_FILLED);
  // The null output is reported although the item has no values yet, so the argument check comes
  // ahead of the check for data.
  EXPECT_EQ(scoord.getValueByIndex(0, nullptr), DE_ERR_MISSING_ARGUMENT);
  // Values are appended to one backslash-separated string: whole numbers are written without
  // decimals, others with four, giving 2\1.2500\-3. Reading by index parses that text again.
  scoord.addValue(2.0f);
  scoord.addValue(1.25f);
  scoord.addValue(-3.0f);
  EXPECT_EQ(Text(scoord, DE_GraphicData), "2\\1.2500\\-3");
  EXPECT_EQ(scoord.getValueByIndex(1, &v), DE_OK);
  EXPECT_DOUBLE_EQ(v, 1.25);
  EXPECT_EQ(scoord.getValueByIndex(2, &v), DE_OK);
  EXPECT_DOUBLE_EQ(v, -3);
  EXPECT_EQ(scoord.getValueByIndex(3, &v), DE_ERR_OUT_OF_RANGE);
  // An empty string counts as no data, so index 0 gives the not-filled code and not the
  // out-of-range one.
  scoord.setValue("");
  EXPECT_EQ(scoord.getValueByIndex(0, &v), DE_ERR_NOT_FILLED);
  scoord.setGraphicalType(static_cast<E_DE_GRAPHICAL_TYPE>(9));
  EXPECT_EQ(Text(scoord, DE_GraphicType), "POINT");
  scoord.setGraphicalType(DE_GRAPHIC_CIRCLE);
  EXPECT_EQ(scoord.getGraphicalType(), DE_GRAPHIC_CIRCLE);

  DE_NumContentItem num;
  EXPECT_EQ(num.getNumericValue(), 0);
  num.setNumericValue(-12);
  EXPECT_EQ(num.getNumericValue(), -12);
  // Writing the attribute as text goes round the numeric setter. The getter then gives the value
  // reduced to 16 bits: 70000 - 65536 = 4464.
  num.setAttributeValue(DE_NumericValue, "70000");
  EXPECT_EQ(num.getNumericValue(), 4464);
  num.setMeasurementUnitsCode("mm");
  EXPECT_STREQ(num.getMeasurementUnitsCode(), "mm");

  DE_ImageContentItem image;
  image.setReferencedSOPInstanceUID("1.2.3");
  EXPECT_EQ(Text(image, DE_ReferencedSopInstanceUid), "1.2.3");
  EXPECT_EQ(image.getType(), DE_CONTENT_IMAGE);
}

TEST(MammographyCadSr, LookupsByCode) {
  DE_MammographyCadSr empty;
  EXPECT_EQ(empty.getNumberOfCad(), 0u);
  EXPECT_EQ(empty.getNumberOfImageInLibrary(), 0u);
  EXPECT_EQ(empty.getCadByIndex(0), nullptr);

  // The lookups find their containers by code among the root's children: the children of 111028
  // are counted as library images and those of 111017 as CAD entries.
  DE_ContainerContentItem library;
  library.setCodeValue("111028");
  DE_ImageContentItem first, second;
  first.setReferencedSOPInstanceUID("1.2.3.1");
  second.setReferencedSOPInstanceUID("1.2.3.2");
  library.addContentItem(first, DE_RELATIONSHIP_CONTAINS);
  library.addContentItem(second, DE_RELATIONSHIP_CONTAINS);
  DE_ContainerContentItem summary;
  summary.setCodeValue("111017");
  DE_TextContentItem finding;
  finding.setText("calcification");
  summary.addContentItem(finding, DE_RELATIONSHIP_CONTAINS);
  DE_ContainerContentItem root;
  root.setCodeValue("111036");
  // A temporary is passed, so addContentItem has to keep a copy of its own. This is also why
  // library and summary are filled before they are added to the root. Placed first, the uncoded
  // item makes both lookups pass over a child whose code is null.
  root.addContentItem(DE_TextContentItem(), DE_RELATIONSHIP_CONTAINS);  // no code: skipped
  root.addContentItem(library, DE_RELATIONSHIP_CONTAINS);
  root.addContentItem(summary, DE_RELATIONSHIP_CONTAINS);
  DE_SrDocumentContent content;
  content.setConceptNameCodeSequence(root);
  DE_MammographyCadSr cad;
  cad.setSrDocumentContentModule(content);
  EXPECT_EQ(cad.getNumberOfImageInLibrary(), 2u);
  ASSERT_NE(cad.getImageInLibraryByIndex(1), nullptr);
  EXPECT_EQ(Text(*cad.getImageInLibraryByIndex(1), DE_ReferencedSopInstanceUid), "1.2.3.2");
  EXPECT_EQ(cad.getImageInLibraryByIndex(2), nullptr);
  EXPECT_EQ(cad.getNumberOfCad(), 1u);
  EXPECT_STREQ(static_cast<const DE_TextContentItem*>(cad.getCadByIndex(0))->getText(), "calcification");

  DE_SrDocumentContent out;
  // Hands out the whole tree, so the root has all three children again, the uncoded one included.
  cad.getSrDocumentContentModule(&out);
  const DE_ContainerContentItem* copied = nullptr;
  out.getConceptNameCodeSequence(copied);
  ASSERT_NE(copied, nullptr);
  EXPECT_EQ(copied->getNumberOfContentItems(), 3u);
  cad.getSrDocumentContentModule(nullptr);
}
