/*
 * Reads a mammography CAD structured report with DCMTK and turns it into a plain model of strings,
 * numbers and shared pointers. Load reads the file and runs Parse, which fills the header texts,
 * walks the content tree by concept code and ends with ReadEvidence, which collects the UIDs of
 * the images the report refers to. One cursor is shared by the whole walk, so each helper has to
 * leave it on the item where it found it. Coordinates name their image by a tree position, which
 * CImageLibrary resolves to a UID. ReferencesImage uses the collected UIDs to tell whether the
 * report concerns an image.
 */
#include <presentation/CadSR.h>

#include <imagebank/CDICOMImage.h>
#include <win32/diagnostics.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmsr/dsrcodtn.h>
#include <dcmtk/dcmsr/dsrdncsr.h>
#include <dcmtk/dcmsr/dsrdoc.h>
#include <dcmtk/dcmsr/dsrimgtn.h>
#include <dcmtk/dcmsr/dsrnumtn.h>
#include <dcmtk/dcmsr/dsrreftn.h>
#include <dcmtk/dcmsr/dsrscotn.h>
#include <dcmtk/dcmsr/dsrstrvl.h>

#include <libintl.h>

#include <climits>
#include <functional>

namespace {

using Node = DSRDocumentTreeNode;
using Cursor = DSRDocumentTreeNodeCursor;

struct Meaning {
  const char* code;
  const char* meaning;
};
// Codes are matched by value alone, without their coding scheme. The English texts are also the
// gettext message ids, so a reworded entry no longer finds a translation filed under the old
// wording.
constexpr Meaning kMeanings[] = {
    {"111001", "Algorithm Name"},
    {"111002", "Algorithm Parameters"},
    {"111003", "Algorithm Version"},
    {"111010", "Center"},
    {"111012", "Certainty of Finding"},
    {"111017", "CAD Processing and Findings Summary"},
    {"111018", "Image Library Content Date"},
    {"111019", "Image Library Content Time"},
    {"111025", "Failed Detections"},
    {"111026", "Imager Pixel Spacing"},
    {"111028", "Image Library Code Value"},
    {"111038", "Number of Calcifications"},
    {"111041", "Outline"},
    {"111043", "Patient Orientation Column"},
    {"111044", "Patient Orientation Row"},
    {"111047", "Probability Of Cancer"},
    {"111056", "Rendering Intent"},
    {"111059", "Single Image Finding"},
    {"111060", "Study Date"},
    {"111061", "Study Time"},
    {"111064", "Summary of Detections"},
    {"111065", "Summary of Analyses"},
    {"111066", "Vertical Imager Pixel Spacing"},
    {"111150", "Presentation Required"},
    {"111151", "Presentation Optional"},
    {"111222", "Succeeded"},
    {"111223", "Partially Succeeded"},
    {"111224", "Failed"},
    {"111225", "Not Attempted"},
    {"121049", "Content Item And Descendants"},
    {"F-01775", "Calcification Cluster"},
    {"F-01776", "Individual Calcification"},
    {"F-01796", "Mammography Breast Density"},
};

// Passes the length along, so a NUL byte inside the value does not cut the string short.
std::string ToString(const OFString& text) { return std::string(text.c_str(), text.length()); }

// An item without a concept name gives an empty string, which matches none of the codes the parser
// compares with.
std::string ConceptCode(const Node& node) { return ToString(node.getConceptName().getCodeValue()); }

// The code value of a CODE item; empty for any other item.
std::string CodeValue(const Node& node) {
  if (node.getValueType() != DSRTypes::VT_Code) return {};
  const auto* code = dynamic_cast<const DSRCodeTreeNode*>(&node);
  return code ? ToString(code->getCodeValue()) : std::string();
}

// The text of a TEXT, DATETIME, DATE, TIME, UIDREF or PNAME item; empty for others.
std::string StringValue(const Node& node) {
  switch (node.getValueType()) {
    case DSRTypes::VT_Text:
    case DSRTypes::VT_DateTime:
    case DSRTypes::VT_Date:
    case DSRTypes::VT_Time:
    case DSRTypes::VT_UIDRef:
    case DSRTypes::VT_PName:
      break;
    default:
      return {};
  }
  // DSRStringValue is not a node class but a second base of the string items' classes, so it takes
  // a dynamic_cast to cross over to it from the node.
  const auto* value = dynamic_cast<const DSRStringValue*>(&node);
  return value ? ToString(value->getValue()) : std::string();
}

// The optional sign and the leading decimal digits after leading blanks; 0 without digits.
int LeadingInteger(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  // Either sign is consumed here; only '-' sets the flag.
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  // Reading stops at the first character that is not a digit, so a fraction is dropped and not
  // rounded: "87.5" gives 87 and "0.92" gives 0.
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping at each digit keeps the long long from overflowing. The cap is one above INT_MAX so
    // that INT_MIN can still be reached by negation: with a 32-bit int, "-9999999999" stops at
    // 2147483648 and gives -2147483648, while "9999999999" is brought down to 2147483647 below.
    if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
  }
  if (negative) value = -value;
  if (value > INT_MAX) value = INT_MAX;
  return static_cast<int>(value);
}

// A NUM item as a number; empty for an item of another type.
std::shared_ptr<CCadSR::CNumber> Number(const Node& node) {
  if (node.getValueType() != DSRTypes::VT_Num) return {};
  const auto* num = dynamic_cast<const DSRNumTreeNode*>(&node);
  if (num == nullptr) return {};
  auto number = std::make_shared<CCadSR::CNumber>();
  // A NUM item whose text has no digits still yields a number, with value 0. Callers tell a
  // missing number from a zero by the null pointer.
  number->m_nValue = LeadingInteger(ToString(num->getNumericValue()));
  number->m_strUnit = ToString(num->getMeasurementUnit().getCodeMeaning());
  return number;
}

// The values of the position a by-reference item points to ("1.1.3" gives 1, 1, 3).
std::shared_ptr<CCadSR::CReferencedContentItemIdentifier> ReferenceOf(const Node& node) {
  const auto* byReference = dynamic_cast<const DSRByReferenceTreeNode*>(&node);
  if (byReference == nullptr) return {};
  auto identifier = std::make_shared<CCadSR::CReferencedContentItemIdentifier>();
  const std::string position = ToString(byReference->getReferencedContentItem());
  uint64_t value = 0;
  bool inNumber = false;
  for (char c : position) {
    if (c >= '0' && c <= '9') {
      value = value * 10 + static_cast<uint64_t>(c - '0');
      // Saturates instead of wrapping, so an oversized component stays out of range and cannot
      // turn into the number of an existing entry.
      if (value > UINT32_MAX) value = UINT32_MAX;
      inNumber = true;
    } else if (c == '.') {
      // An empty component adds nothing: "1..3" gives 1, 3.
      if (inNumber) identifier->m_values.push_back(static_cast<uint32_t>(value));
      value = 0;
      inNumber = false;
    }
  }
  // The last component has no dot after it, so it is still pending when the loop ends.
  if (inNumber) identifier->m_values.push_back(static_cast<uint32_t>(value));
  return identifier;
}

bool IsByReference(const Node& node) { return dynamic_cast<const DSRByReferenceTreeNode*>(&node) != nullptr; }

// Calls handle with the cursor on each child of the cursor's item, in document order,
// and puts the cursor back on the item; an item without children leaves it in place.
void ForEachChild(Cursor& cursor, const std::function<void(Cursor&, const Node&)>& handle) {
  // goDown returns 0 when there are no children and the cursor has not moved; a goUp would then
  // leave the item itself.
  if (cursor.goDown() == 0) return;
  do {
    // The handler may descend with the cursor but must bring it back to this child, or gotoNext
    // would go on among the wrong siblings. Handlers that descend through ForEachChild meet this
    // by themselves.
    if (const Node* child = cursor.getNode()) handle(cursor, *child);
  } while (cursor.gotoNext() > 0);
  cursor.goUp();
}

// The cursor must stand on node: the coordinates are read from node, but its children can only be
// reached through the cursor.
std::shared_ptr<CCadSR::CGraphicData> GraphicData(Cursor& cursor, const Node& node) {
  const auto* scoord = dynamic_cast<const DSRSCoordTreeNode*>(&node);
  if (scoord == nullptr) return {};
  auto data = std::make_shared<CCadSR::CGraphicData>();
  switch (scoord->getGraphicType()) {
    case DSRTypes::GT_Point: data->m_eGraphicType = GT_POINT; break;
    case DSRTypes::GT_Multipoint: data->m_eGraphicType = GT_MULTIPOINT; break;
    case DSRTypes::GT_Polyline: data->m_eGraphicType = GT_POLYLINE; break;
    case DSRTypes::GT_Circle: data->m_eGraphicType = GT_CIRCLE; break;
    case DSRTypes::GT_Ellipse: data->m_eGraphicType = GT_ELLIPSE; break;
    default: return {};  // an invalid graphic type drops the item
  }
  data->m_strConceptCode = ConceptCode(node);
  // The list getter is not const in DCMTK; the list is only read here, so the const_cast changes
  // nothing in the tree.
  const DSRGraphicDataList& list = const_cast<DSRSCoordTreeNode*>(scoord)->getGraphicDataList();
  // DCMTK counts list items from 1. A pair that cannot be read is skipped, so m_points can be
  // shorter than the list.
  for (size_t i = 1; i <= list.getNumberOfItems(); ++i) {
    Float32 column = 0;
    Float32 row = 0;
    if (list.getItem(i, column, row).good()) data->m_points.emplace_back(column, row);
  }
  // The image the coordinates lie on: the reference of the last by-reference child.
  data->m_reference = std::make_shared<CCadSR::CReferencedContentItemIdentifier>();
  // The reference starts as an empty identifier, not as null. If no child replaces it, it has
  // fewer than three values and GetReferencedSOP finds no image for it.
  ForEachChild(cursor, [&](Cursor&, const Node& child) {
    if (auto reference = ReferenceOf(child)) data->m_reference = reference;
  });
  return data;
}

// Builds a finding from the children of the item the cursor stands on. Children may come in any
// order; where a single-valued concept is repeated, the last one wins, while nested findings and
// graphics are collected in document order.
std::shared_ptr<CCadSR::CSingleImageFinding> Finding(Cursor& cursor, const Node& node) {
  auto finding = std::make_shared<CCadSR::CSingleImageFinding>();
  // The type is the item's own code value, for example F-01775 for a calcification cluster. The
  // kind of mark drawn later is chosen by it.
  finding->m_strFindingType = CodeValue(node);
  ForEachChild(cursor, [&](Cursor& at, const Node& child) {
    const std::string code = ConceptCode(child);
    if (code == "111056") {
      finding->m_strRenderingIntent = CodeValue(child);
    } else if (code == "111001") {
      finding->m_strAlgorithmName = StringValue(child);
    } else if (code == "111002") {
      finding->m_strAlgorithmParameters = StringValue(child);
    } else if (code == "111003") {
      finding->m_strAlgorithmVersion = StringValue(child);
    } else if (code == "111038" || code == "111047" || code == "111012") {
      std::shared_ptr<CCadSR::CNumber> number = Number(child);
      if (!number) return;  // a value of another type is not a number
      if (code == "111038") finding->m_numberOfCalcifications = number;
      if (code == "111047") finding->m_probabilityOfCancer = number;
      if (code == "111012") finding->m_certaintyOfFinding = number;
    } else if (code == "111059") {
      // The cursor already stands on the nested finding, so the recursion reads that item's
      // children and returns with the cursor back on it, ready for the next sibling.
      finding->m_findings.push_back(Finding(at, child));
    } else if (child.getValueType() == DSRTypes::VT_SCoord) {
      // Coordinates are recognised by value type, whatever their concept name, and only after the
      // concept codes above have been tried. An item with an invalid graphic type comes back null
      // and is left out.
      if (auto data = GraphicData(at, child)) finding->m_graphicData.push_back(data);
    }
  });
  return finding;
}

// Reads one detection from the item under the cursor. By-reference children are the images it ran
// on and are handled first, because they are identified by their node class and not by a concept
// code.
std::shared_ptr<CCadSR::CDetectionPerformed> Detection(Cursor& cursor) {
  auto detection = std::make_shared<CCadSR::CDetectionPerformed>();
  ForEachChild(cursor, [&](Cursor&, const Node& child) {
    if (IsByReference(child)) {
      if (auto reference = ReferenceOf(child)) detection->m_imageReferences.push_back(reference);
      return;
    }
    const std::string code = ConceptCode(child);
    if (code == "111001") detection->m_strAlgorithmName = StringValue(child);
    if (code == "111003") detection->m_strAlgorithmVersion = StringValue(child);
  });
  return detection;
}

// Reads a UID element when its representation is UI and its value can be read.
void ReadUID(DcmElement& element, std::string& out) {
  // On either failure out keeps its value, so a freshly made record simply stays with an empty
  // UID.
  if (element.ident() != EVR_UI) return;
  OFString value;
  if (element.getOFString(value, 0, OFTrue).good()) out = ToString(value);
}

// Returns null for an element that is not encoded as a sequence, even if its tag says it should be
// one; ReadEvidence then skips it. The result still belongs to the dataset.
DcmSequenceOfItems* AsSequence(DcmElement& element) {
  if (element.ident() != EVR_SQ) return nullptr;
  return dynamic_cast<DcmSequenceOfItems*>(&element);
}

}  // namespace

// ---- image library ----

std::shared_ptr<CCadSR::CReferencedSOP> CCadSR::CImageLibrary::GetReferencedSOP(
    const CReferencedContentItemIdentifier& identifier) const {
  // A position runs root, library, entry, so "1.1.3" means the third entry and reads
  // m_contents[2]. Deeper components are ignored, and a shorter position names no entry.
  if (identifier.m_values.size() < 3) return {};
  const uint32_t entry = identifier.m_values[2];
  // Positions count from 1. Zero has to be refused before the subtraction below, which would wrap
  // it to a huge index.
  if (entry == 0 || entry > m_contents.size()) return {};
  const std::shared_ptr<CImageLibraryContent>& content = m_contents[entry - 1];
  return content ? content->m_referencedSOP : nullptr;
}

// ---- the report ----

CCadSR::CCadSR() : m_document(std::make_unique<DSRDocument>(DSRTypes::DT_BasicTextSR)), m_file(std::make_unique<DcmFileFormat>()) {}

// Defined here, where DSRDocument and DcmFileFormat are complete types, as deleting them requires.
CCadSR::~CCadSR() = default;

// Checks length and characters only: 1 to 64 digits and dots. How the dots divide the digits is
// not examined.
bool CCadSR::IsValidUID(const std::string& uid) {
  if (uid.empty() || uid.size() > 64) return false;
  for (char c : uid)
    if (!((c >= '0' && c <= '9') || c == '.')) return false;
  return true;
}

// Reads the "key=value" lines of one record, whose own header line the caller must already have
// consumed. Finding the end means reading one line too far, so position receives the place just
// after the last key line, from which the next header can be read again. If the first line has no
// '=', the result is true and position is left unwritten. False means nothing left to read, a null
// argument or a failed fgetpos.
bool CCadSR::ReadLinkRecord(FILE* file, fpos_t* position) {
  if (file == nullptr || position == nullptr) return false;
  // One whole line (without a length limit); false at the end of the file.
  auto readLine = [file](std::string& line) {
    line.clear();
    // An int and not a char, so that EOF stays distinct from the byte 0xFF.
    int c = 0;
    // Tells the end of the file from a last line that merely lacks its newline, which still counts
    // as a line.
    bool any = false;
    while ((c = std::fgetc(file)) != EOF) {
      any = true;
      line.push_back(static_cast<char>(c));
      if (c == '\n') break;
    }
    return any;
  };
  std::string line;
  if (!readLine(line)) return false;
  for (;;) {
    // Only the first '=' separates, so a value may contain more of them. A blank line has none and
    // therefore ends the record too.
    const size_t equals = line.find('=');
    if (equals == std::string::npos) return true;  // the next record's header
    const std::string key = line.substr(0, equals);
    std::string value;
    // Removes both line-end characters, so "UID=1.2.3" followed by CR LF gives 1.2.3, which the
    // character check would otherwise refuse because of the CR.
    for (char c : line.substr(equals + 1))
      if (c != '\n' && c != '\r') value.push_back(c);
    if (key == "UID") {
      if (IsValidUID(value)) {
        m_strUID = value;
      } else {
        // Drops a UID set earlier, so that a refused record does not go on under the previous one.
        m_strUID.clear();
        // Shown with its control and non-ASCII bytes as '?', so the journal gets one plain line.
        std::string shown = value.substr(0, 80);
        for (char& c : shown)
          if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) > 0x7E) c = '?';
        KxDiagnosticAt(KxLevel::Warning, "CAD report record: the UID \"%s\" is not a DICOM UID; the report is ignored\n", shown.c_str());
      }
    }
    // Saved before the next line is read, since that line may already be the next record's header.
    if (std::fgetpos(file, position) != 0) return false;
    if (!readLine(line)) return true;
  }
}

// Works on local objects until the file has been read and accepted, so a failed load leaves the
// previous report and model as they were.
bool CCadSR::Load(const char* path) {
  if (path == nullptr) return false;
  auto file = std::make_unique<DcmFileFormat>();
  // Accepts files with or without a meta header in any transfer syntax DCMTK can detect. Values
  // longer than 4096 bytes are not read into memory now but fetched from the file when needed.
  if (file->loadFile(path, EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect).bad()) return false;
  auto document = std::make_unique<DSRDocument>();
  // Tolerant reading: unusual relationships are accepted and invalid content items are skipped,
  // where strict reading would reject the whole report.
  const size_t flags = DSRTypes::RF_acceptUnknownRelationshipType | DSRTypes::RF_ignoreRelationshipConstraints |
                       DSRTypes::RF_skipInvalidContentItems;
  DcmDataset* dataset = file->getDataset();
  if (dataset == nullptr || document->read(*dataset, flags).bad()) return false;
  // The model is built from scratch and replaces what a previous load made.
  m_file = std::move(file);
  // Both members must be replaced before Parse runs, because Parse reads the tree from m_document
  // and the evidence from m_file.
  m_document = std::move(document);
  Parse();
  m_bLoaded = true;
  return true;
}

// Rebuilds the whole model from m_document and m_file. Neither pointer may be null: the
// constructor creates both, and Load replaces them only with objects it has read.
void CCadSR::Parse() {
  // Leaves out untouched when the element is missing or empty, which is why each target string is
  // cleared first; otherwise a text of the previous report would survive.
  auto copy = [](OFCondition status, const OFString& value, std::string& out) {
    if (status.good() && !value.empty()) out = ToString(value);
  };
  OFString value;
  m_strSeriesDescription.clear();
  m_strStudyDescription.clear();
  m_strManufacturer.clear();
  m_strManufacturerModelName.clear();
  m_strSoftwareVersions.clear();
  m_strContentDate.clear();
  m_strContentTime.clear();
  // The getter fills value while the arguments are evaluated, and copy takes value by reference.
  // It therefore sees the new text in whatever order the compiler evaluates the arguments.
  copy(m_document->getSeriesDescription(value), value, m_strSeriesDescription);
  copy(m_document->getStudyDescription(value), value, m_strStudyDescription);
  copy(m_document->getManufacturer(value), value, m_strManufacturer);
  copy(m_document->getManufacturerModelName(value), value, m_strManufacturerModelName);
  copy(m_document->getSoftwareVersions(value), value, m_strSoftwareVersions);
  copy(m_document->getContentDate(value), value, m_strContentDate);
  copy(m_document->getContentTime(value), value, m_strContentTime);

  // Starts with no sections. A section the report lacks stays null, which readers of the model
  // must check; a section that appears twice is taken from its last occurrence.
  m_report = CMammographyCadReport();
  Cursor cursor;
  if (m_document->getTree().getCursorToRootNode(cursor) && cursor.getNode() != nullptr) {
    ForEachChild(cursor, [&](Cursor& at, const Node& child) {
      const std::string code = ConceptCode(child);
      if (code == "111028") {
        auto library = std::make_shared<CImageLibrary>();
        ForEachChild(at, [&](Cursor&, const Node& entry) {
          // One content is added per child, because by-reference positions count children:
          // dropping one would shift every later image by one.
          auto content = std::make_shared<CImageLibrary::CImageLibraryContent>();
          // An entry that is no IMAGE item keeps its place but designates no image.
          if (entry.getValueType() == DSRTypes::VT_Image)
            if (const auto* image = dynamic_cast<const DSRImageTreeNode*>(&entry)) {
              content->m_referencedSOP = std::make_shared<CReferencedSOP>();
              content->m_referencedSOP->m_strSOPClassUID = ToString(image->getSOPClassUID());
              content->m_referencedSOP->m_strSOPInstanceUID = ToString(image->getSOPInstanceUID());
            }
          library->m_contents.push_back(content);
        });
        m_report.m_imageLibrary = library;
      } else if (code == "111017") {
        auto summary = std::make_shared<CCadProcessingAndFindingsSummary>();
        summary->m_strCodeValue = CodeValue(child);
        // Each child of the summary becomes one impression, whatever its concept name, even if it
        // holds neither a rendering intent nor a finding.
        ForEachChild(at, [&](Cursor& impressionAt, const Node&) {
          auto impression = std::make_shared<CIndividualImpressionRecommendation>();
          ForEachChild(impressionAt, [&](Cursor& itemAt, const Node& item) {
            const std::string itemCode = ConceptCode(item);
            if (itemCode == "111056") impression->m_strRenderingIntent = CodeValue(item);
            if (itemCode == "111059") impression->m_findings.push_back(Finding(itemAt, item));
          });
          summary->m_impressions.push_back(impression);
        });
        m_report.m_findingsSummary = summary;
      } else if (code == "111064") {
        auto detections = std::make_shared<CSummaryOfDetections>();
        detections->m_strCodeValue = CodeValue(child);
        ForEachChild(at, [&](Cursor& groupAt, const Node& group) {
          const std::string groupCode = ConceptCode(group);
          if (groupCode != "111063" && groupCode != "111025") return;
          // Picks the list once per group; the handler below appends one detection to it for each
          // child of the group.
          auto& target = groupCode == "111063" ? detections->m_successfulDetections : detections->m_failedDetections;
          ForEachChild(groupAt, [&](Cursor& performedAt, const Node&) { target.push_back(Detection(performedAt)); });
        });
        m_report.m_summaryOfDetections = detections;
      } else if (code == "111065") {
        auto analyses = std::make_shared<CSummaryOfAnalyses>();
        // Only the overall result code is kept; the children of this section are not read.
        analyses->m_strCodeValue = CodeValue(child);
        m_report.m_summaryOfAnalyses = analyses;
      }
    });
  }
  // Runs even when the content tree is empty, so the evidence never stays behind from an earlier
  // report.
  ReadEvidence();
}

// Descends from study to series to image by going through the elements of each item and comparing
// tags, so the order of the elements does not matter. An element of the wrong representation is
// skipped without giving up the rest of its item.
void CCadSR::ReadEvidence() {
  m_evidence.clear();
  m_referencedSOPInstanceUIDs.clear();
  DcmDataset* dataset = m_file->getDataset();
  // Will point into the dataset, which keeps ownership, so nothing is deleted here.
  DcmSequenceOfItems* studies = nullptr;
  if (dataset == nullptr ||
      dataset->findAndGetSequence(DCM_CurrentRequestedProcedureEvidenceSequence, studies).bad() || studies == nullptr)
    return;
  for (unsigned long s = 0; s < studies->card(); ++s) {
    DcmItem* studyItem = studies->getItem(s);
    // An empty study item leaves no record, whereas empty series and image items are kept as
    // records with empty UIDs.
    if (studyItem == nullptr || studyItem->card() == 0) continue;
    auto evidence = std::make_shared<CCurrentRequestedProcedureEvidence>();
    for (unsigned long e = 0; e < studyItem->card(); ++e) {
      DcmElement* element = studyItem->getElement(e);
      if (element == nullptr) continue;
      if (element->getTag() == DCM_StudyInstanceUID) ReadUID(*element, evidence->m_strStudyInstanceUID);
      if (element->getTag() != DCM_ReferencedSeriesSequence) continue;
      DcmSequenceOfItems* seriesSequence = AsSequence(*element);
      if (seriesSequence == nullptr) continue;
      for (unsigned long r = 0; r < seriesSequence->card(); ++r) {
        DcmItem* seriesItem = seriesSequence->getItem(r);
        if (seriesItem == nullptr) continue;
        auto series = std::make_shared<CReferencedSeries>();
        for (unsigned long f = 0; f < seriesItem->card(); ++f) {
          DcmElement* field = seriesItem->getElement(f);
          if (field == nullptr) continue;
          if (field->getTag() == DCM_SeriesInstanceUID) ReadUID(*field, series->m_strSeriesInstanceUID);
          if (field->getTag() != DCM_ReferencedSOPSequence) continue;
          DcmSequenceOfItems* sops = AsSequence(*field);
          if (sops == nullptr) continue;
          for (unsigned long i = 0; i < sops->card(); ++i) {
            DcmItem* sopItem = sops->getItem(i);
            if (sopItem == nullptr) continue;
            auto sop = std::make_shared<CReferencedSOP>();
            for (unsigned long k = 0; k < sopItem->card(); ++k) {
              DcmElement* uid = sopItem->getElement(k);
              if (uid == nullptr) continue;
              if (uid->getTag() == DCM_ReferencedSOPClassUID) ReadUID(*uid, sop->m_strSOPClassUID);
              if (uid->getTag() == DCM_ReferencedSOPInstanceUID) ReadUID(*uid, sop->m_strSOPInstanceUID);
            }
            series->m_referencedSOPs.push_back(sop);
          }
        }
        evidence->m_referencedSeries.push_back(series);
      }
    }
    m_evidence.push_back(evidence);
  }
  // Flattens the tree into one list in document order for ReferencesImage; a UID listed twice
  // appears twice. No null checks are needed, as the records were all created just above.
  for (const auto& evidence : m_evidence)
    for (const auto& series : evidence->m_referencedSeries)
      for (const auto& sop : series->m_referencedSOPs) m_referencedSOPInstanceUIDs.push_back(sop->m_strSOPInstanceUID);
}

// An image is concerned if the report lists its own UID, or the UID of its first source image when
// the spatial location was preserved, as only then do positions on the source also hold on this
// image.
bool CCadSR::ReferencesImage(const CDICOMImage& image) const {
  auto equalsIgnoringCase = [](const std::string& a, const char* b) {
    if (b == nullptr || a.size() != std::char_traits<char>::length(b)) return false;
    for (size_t i = 0; i < a.size(); ++i) {
      // Folds only A to Z, independent of the locale.
      auto lower = [](unsigned char c) { return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + 32) : c; };
      if (lower(static_cast<unsigned char>(a[i])) != lower(static_cast<unsigned char>(b[i]))) return false;
    }
    return true;
  };
  const SourceImageSequenceItem* source = image.GetSourceImagesSequence(0);
  for (const std::string& uid : m_referencedSOPInstanceUIDs) {
    if (source != nullptr && source->m_bSpatialLocationPreserved &&
        equalsIgnoringCase(uid, source->m_strUID.GetString()))
      return true;
    if (equalsIgnoringCase(uid, image.GetSOPInstanceUID())) return true;
  }
  return false;
}

// Compares the whole code, case included; an unknown code gives an empty string.
std::string CCadSR::GetCodeMeaning(const std::string& codeValue) {
  for (const Meaning& meaning : kMeanings)
    if (codeValue == meaning.code) return meaning.meaning;
  return {};
}

namespace {
std::string TranslatedMeaning(const std::string& code) {
  if (code.empty()) return {};
  const std::string meaning = CCadSR::GetCodeMeaning(code);
  // An unknown code must not reach gettext, since gettext("") returns the header of the message
  // catalogue instead of an empty text.
  return meaning.empty() ? std::string() : std::string(gettext(meaning.c_str()));
}
}  // namespace

// Empty when the section is absent, has no code, or has a code missing from the table.
std::string CCadSR::GetSummaryOfAnalyses() const {
  return m_report.m_summaryOfAnalyses ? TranslatedMeaning(m_report.m_summaryOfAnalyses->m_strCodeValue) : std::string();
}

std::string CCadSR::GetSummaryOfDetections() const {
  return m_report.m_summaryOfDetections ? TranslatedMeaning(m_report.m_summaryOfDetections->m_strCodeValue)
                                        : std::string();
}
