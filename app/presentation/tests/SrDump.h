// Structured reports for the tests, written as DCMTK dump text and made into DICOM files by
// DCMTK's dump2dcm, so that a test can also write what a report should not hold (content
// items of the wrong value type, a graphic type no reader knows).
#pragma once

#include "TestFiles.h"

#include <string>
#include <vector>

namespace prestest {

// Builds a structured report as a tree of items and turns it into a DICOM file. A test nests the
// builder functions to describe the content, then hands the list to WriteSr with a header. WriteSr
// writes the header attributes and the root container as dump text, lets Children and Content call
// each other down the tree, and runs dump2dcm on the result. Nothing checks the items on the way,
// so invalid relationships, types or graphics reach the dump as given.
struct SrItem {
  std::string relationship;  // "CONTAINS", "HAS PROPERTIES", "SELECTED FROM"...
  std::string valueType;     // "CONTAINER", "CODE", "TEXT", "NUM", "SCOORD", "IMAGE"; empty: by reference
  std::string conceptCode;      // concept code value ("111028"); meaning taken from conceptMeaning
  std::string conceptMeaning;
  std::string value;    // CODE: code value; TEXT: text; NUM: numeric text; SCOORD: graphic type;
                        // IMAGE: SOP instance UID; by reference: "1\1\3"
  std::string extra;    // CODE: code meaning; NUM: unit meaning; SCOORD: points "x\y\x\y"
  // A vector may hold the still incomplete SrItem, which is what lets the items nest. The builders
  // fill the struct by position, so a new or moved field must be matched in each of them.
  std::vector<SrItem> children;
};

inline SrItem Container(const std::string& rel, const std::string& code, const std::string& meaning,
                        std::vector<SrItem> children = {}) {
  return {rel, "CONTAINER", code, meaning, "", "", std::move(children)};
}
inline SrItem Code(const std::string& rel, const std::string& code, const std::string& meaning,
                   const std::string& value, const std::string& valueMeaning, std::vector<SrItem> children = {}) {
  return {rel, "CODE", code, meaning, value, valueMeaning, std::move(children)};
}
inline SrItem Text(const std::string& rel, const std::string& code, const std::string& meaning, const std::string& text) {
  return {rel, "TEXT", code, meaning, text, "", {}};
}
// The unit is just the meaning of the unit code; Content writes the code itself as "%" whatever is
// passed here.
inline SrItem Num(const std::string& rel, const std::string& code, const std::string& meaning, const std::string& number,
                  const std::string& unit) {
  return {rel, "NUM", code, meaning, number, unit, {}};
}
// Points are x and y values joined by backslashes, which a C++ literal has to double:
// "10\\20\\30\\40" is two points.
inline SrItem Scoord(const std::string& rel, const std::string& code, const std::string& meaning,
                     const std::string& graphicType, const std::string& points, std::vector<SrItem> children = {}) {
  return {rel, "SCOORD", code, meaning, graphicType, points, std::move(children)};
}
// An image item carries no concept name; the empty code makes Content leave that sequence out.
inline SrItem Image(const std::string& rel, const std::string& sopInstance, std::vector<SrItem> children = {}) {
  return {rel, "IMAGE", "", "", sopInstance, "", std::move(children)};
}
// The empty value type is what marks a reference. The position counts from 1 and starts at the
// root: "1\1\3" is the third child of the root's first child.
inline SrItem ByReference(const std::string& rel, const std::string& position) {
  return {rel, "", "", "", position, "", {}};
}

// Written both in the evidence list and in the image items, so that the two name the same class
// for an image.
inline const char* kDigitalMammo = "1.2.840.10008.5.1.4.1.1.1.2";

namespace detail {
// Appends a sequence with exactly one code item under the given tag. The lengths are undefined, so
// the item delimiter and then the sequence delimiter must close it; without them the following
// attributes would land inside the item.
inline void CodeItem(std::string& out, const std::string& tag, const std::string& code, const std::string& scheme,
                     const std::string& meaning) {
  out += tag + " SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n";
  out += "(0008,0100) SH [" + code + "]\n(0008,0102) SH [" + scheme + "]\n(0008,0104) LO [" + meaning + "]\n";
  out += "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
}
// Declared ahead because Children and Content call each other.
inline void Content(std::string& out, const SrItem& item);
inline void Children(std::string& out, const std::vector<SrItem>& children) {
  // A leaf gets no content sequence at all, instead of an empty one.
  if (children.empty()) return;
  out += "(0040,a730) SQ (Sequence with undefined length)\n";
  // The order of the vector becomes the order in the file, and positions of by-reference items
  // depend on it: inserting a child shifts those after it.
  for (const SrItem& child : children) {
    out += "(fffe,e000) na (Item with undefined length)\n";
    Content(out, child);
    out += "(fffe,e00d) na (ItemDelimitationItem)\n";
  }
  out += "(fffe,e0dd) na (SequenceDelimitationItem)\n";
}
inline void Content(std::string& out, const SrItem& item) {
  if (!item.relationship.empty()) out += "(0040,a010) CS [" + item.relationship + "]\n";
  // A reference consists of its relationship and position alone. Returning here means that a
  // concept or children set on such an item are not written.
  if (item.valueType.empty()) {
    out += "(0040,db73) UL " + item.value + "\n";
    return;
  }
  out += "(0040,a040) CS [" + item.valueType + "]\n";
  if (!item.conceptCode.empty()) CodeItem(out, "(0040,a043)", item.conceptCode, "DCM", item.conceptMeaning);
  // The value types are tested one by one without a final else, so an unknown type still yields an
  // item with its type, concept and children, but no value.
  if (item.valueType == "CONTAINER") out += "(0040,a050) CS [SEPARATE]\n";
  if (item.valueType == "CODE") CodeItem(out, "(0040,a168)", item.value, "DCM", item.extra);
  if (item.valueType == "TEXT") out += "(0040,a160) UT [" + item.value + "]\n";
  // Number and unit sit together in one item of a nested sequence, not directly in the content
  // item.
  if (item.valueType == "NUM") {
    out += "(0040,a300) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n";
    CodeItem(out, "(0040,08ea)", "%", "UCUM", item.extra);
    out += "(0040,a30a) DS [" + item.value + "]\n";
    out += "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
  }
  if (item.valueType == "SCOORD") {
    out += "(0070,0022) FL " + item.extra + "\n";
    out += "(0070,0023) CS [" + item.value + "]\n";
  }
  if (item.valueType == "IMAGE") {
    out += "(0008,1199) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n";
    out += std::string("(0008,1150) UI ") + kDigitalMammo + "\n(0008,1155) UI " + item.value + "\n";
    out += "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
  }
  Children(out, item.children);
}
}  // namespace detail

// The defaults make a complete header, so a test sets just the fields it is about.
struct SrHeader {
  std::string seriesDescription = "CAD results";
  std::string studyDescription = "Screening mammography";
  std::string manufacturer = "Detection Systems";
  std::string model = "MammoCheck";
  std::string software = "4.2";
  std::string contentDate = "20261217";
  std::string contentTime = "101500";
  std::string studyUID = "1.2.826.0.1.3680043.2.1125.9.1";
  // The series of the evidence images. The report's own series UID is a constant in WriteSr, while
  // studyUID serves both the report and its evidence.
  std::string seriesUID = "1.2.826.0.1.3680043.2.1125.9.2";
  // If empty, the whole evidence sequence is left out.
  std::vector<std::string> evidenceUIDs;  // the images of one series
};

// Writes the report (Mammography CAD SR) and answers the path of the DICOM file.
inline std::string WriteSr(const kxtest::TempDir& dir, const std::string& name, const SrHeader& header,
                           const std::vector<SrItem>& content) {
  std::string dump;
  dump += "(0008,0016) UI 1.2.840.10008.5.1.4.1.1.88.50\n";
  // The report's instance UID is fixed, so two reports written by one test share it even under
  // different file names.
  dump += "(0008,0018) UI 1.2.826.0.1.3680043.2.1125.9.3\n";
  dump += "(0008,0020) DA [20261217]\n(0008,0030) TM [101500]\n(0008,0050) SH [A1]\n(0008,0060) CS [SR]\n";
  dump += "(0008,0090) PN (no value available)\n";
  dump += "(0008,0070) LO [" + header.manufacturer + "]\n";
  dump += "(0008,1030) LO [" + header.studyDescription + "]\n";
  // An empty series description drops the attribute; the other header texts are written even when
  // empty.
  if (!header.seriesDescription.empty()) dump += "(0008,103e) LO [" + header.seriesDescription + "]\n";
  dump += "(0008,1090) LO [" + header.model + "]\n";
  dump += "(0008,0023) DA [" + header.contentDate + "]\n(0008,0033) TM [" + header.contentTime + "]\n";
  dump += "(0010,0010) PN [Test^Patient]\n(0010,0020) LO [P1]\n(0010,0030) DA (no value available)\n";
  dump += "(0010,0040) CS [F]\n(0018,1020) LO [" + header.software + "]\n";
  dump += "(0020,000d) UI " + header.studyUID + "\n(0020,000e) UI 1.2.826.0.1.3680043.2.1125.9.4\n";
  dump += "(0020,0010) SH [S1]\n(0020,0011) IS [1]\n(0020,0013) IS [1]\n";
  dump += "(0040,a491) CS [COMPLETE]\n(0040,a493) CS [UNVERIFIED]\n";
  // Three levels nest here: study, series, images. Each UID has to come before its own item's
  // delimiter.
  if (!header.evidenceUIDs.empty()) {
    dump += "(0040,a375) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n";
    dump += "(0008,1115) SQ (Sequence with undefined length)\n(fffe,e000) na (Item with undefined length)\n";
    dump += "(0008,1199) SQ (Sequence with undefined length)\n";
    for (const std::string& uid : header.evidenceUIDs)
      dump += std::string("(fffe,e000) na (Item with undefined length)\n(0008,1150) UI ") + kDigitalMammo +
              "\n(0008,1155) UI " + uid + "\n(fffe,e00d) na (ItemDelimitationItem)\n";
    dump += "(fffe,e0dd) na (SequenceDelimitationItem)\n";
    // The image sequence is closed but the series item is still open, so this UID belongs to the
    // series; the study UID follows once that level is closed too.
    dump += "(0020,000e) UI " + header.seriesUID + "\n";
    dump += "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
    dump += "(0020,000d) UI " + header.studyUID + "\n";
    dump += "(fffe,e00d) na (ItemDelimitationItem)\n(fffe,e0dd) na (SequenceDelimitationItem)\n";
  }
  // The root is written here and not through Content, as it has no relationship and a fixed title.
  // The caller's items become its children.
  dump += "(0040,a040) CS [CONTAINER]\n";
  detail::CodeItem(dump, "(0040,a043)", "111036", "DCM", "Mammography CAD Report");
  dump += "(0040,a050) CS [SEPARATE]\n";
  detail::Children(dump, content);
  const std::string dumpPath = dir.Write(name + ".dump", dump);
  const std::string path = dir.File(name);
  std::string output;
  // An ASSERT would not compile in a function that returns a value, so a failed conversion is
  // recorded, with the tool's output and the dump, and the path is returned even if no file exists
  // there.
  EXPECT_EQ(kxtest::RunProgram({"dump2dcm", "-q", dumpPath, path}, &output, true), 0) << output << "\n" << dump;
  return path;
}

}  // namespace prestest
