// The XML document of a Mammography CAD report as DCMTK's XML format writes it, for
// xml2dsr to turn into a structured report: two images (right and left), the findings
// given by the test.
#pragma once

#include <string>

namespace {

const char* const kRight = "1.2.826.0.1.3680043.9.7433.2.1";
const char* const kLeft = "1.2.826.0.1.3680043.9.7433.2.2";
const char* const kElsewhere = "1.2.826.0.1.3680043.9.7433.2.3";
constexpr int kRightItem = 3, kLeftItem = 4;

// ---- the XML document of a Mammography CAD report, as DCMTK's XML format writes it ----

inline std::string Concept(const std::string& code, const std::string& meaning) {
  return "<concept><value>" + code + "</value><scheme><designator>DCM</designator></scheme><meaning>" + meaning +
         "</meaning></concept>";
}
inline std::string Rel(const std::string& relationship) { return "<relationship>" + relationship + "</relationship>"; }
inline std::string XmlCode(const std::string& rel, const std::string& code, const std::string& meaning,
                    const std::string& value, const std::string& valueMeaning, const std::string& children = "") {
  return "<code>" + Rel(rel) + Concept(code, meaning) + children + "<value>" + value +
         "</value><scheme><designator>DCM</designator></scheme><meaning>" + valueMeaning + "</meaning></code>";
}
inline std::string XmlContainer(const std::string& rel, const std::string& code, const std::string& meaning,
                         const std::string& children) {
  return "<container flag=\"SEPARATE\">" + Rel(rel) + Concept(code, meaning) + children + "</container>";
}
inline std::string XmlImage(int id, const std::string& uid) {
  return "<image id=\"" + std::to_string(id) + "\">" + Rel("CONTAINS") +
         "<value><sopclass uid=\"1.2.840.10008.5.1.4.1.1.1.2\">DigitalMammographyXRayImageStorageForPresentation"
         "</sopclass><instance uid=\"" +
         uid + "\"/></value></image>";
}
inline std::string XmlProbability(const std::string& value) {
  return "<num>" + Rel("HAS PROPERTIES") + Concept("111047", "Probability of cancer") + "<value>" + value +
         "</value><unit><value>%</value><scheme><designator>UCUM</designator></scheme><meaning>Percent</meaning>"
         "</unit></num>";
}
// The probability written as a text: a content item of the wrong value type.
inline std::string XmlProbabilityAsText(const std::string& value) {
  return "<text>" + Rel("HAS PROPERTIES") + Concept("111047", "Probability of cancer") + "<value>" + value +
         "</value></text>";
}
inline std::string XmlOutline(const std::string& type, const std::string& data, int imageId) {
  return "<scoord type=\"" + type + "\">" + Rel("HAS PROPERTIES") + Concept("111041", "Outline") + "<reference ref=\"" +
         std::to_string(imageId) + "\">" + Rel("SELECTED FROM") + "</reference><data>" + data + "</data></scoord>";
}
inline std::string XmlFinding(const std::string& type, const std::string& meaning, const std::string& children) {
  return XmlCode("CONTAINS", "111059", "Single Image Finding", type, meaning,
                 "<text>" + Rel("HAS PROPERTIES") + Concept("111001", "Algorithm Name") +
                     "<value>BreastCheck</value></text>" + children);
}

// The library, the findings, and the report around them. xml2dsr numbers the content items
// in document order (the report 1, the library 2): the right image is item 3, the left 4,
// which is what the outlines' references name.
inline std::string XmlReport(const std::string& uid, const std::string& findings, const std::string& description) {
  const std::string content =
      XmlContainer("CONTAINS", "111028", "Image Library", XmlImage(kRightItem, kRight) + XmlImage(kLeftItem, kLeft)) +
      XmlCode("CONTAINS", "111017", "CAD Processing and Findings Summary", "111242",
              "All algorithms succeeded; with findings",
              XmlCode("CONTAINS", "111034", "Individual Impression/Recommendation", "111099", "Selected region",
                      findings));
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<report type=\"Mammography CAD SR\">"
         "<sopclass uid=\"1.2.840.10008.5.1.4.1.1.88.50\">MammographyCADSRStorage</sopclass>"
         "<modality>SR</modality><manufacturer>Detection Systems</manufacturer>"
         "<patient><id>P1</id><name><first>Patient</first><last>Test</last></name><sex>F</sex></patient>"
         "<study uid=\"1.2.826.0.1.3680043.9.7433.2.10\"><id>S1</id><date>2026-12-17</date><time>10:15:00</time>"
         "<description>Screening</description></study>"
         "<series uid=\"1.2.826.0.1.3680043.9.7433.2.11\"><number>1</number><description>" +
         description +
         "</description></series>"
         "<instance uid=\"" +
         uid +
         "\"><number>1</number></instance>"
         "<evidence type=\"Current Requested Procedure\"><study uid=\"1.2.826.0.1.3680043.9.7433.2.10\">"
         "<series uid=\"1.2.826.0.1.3680043.9.7433.2.12\"><value><sopclass uid=\"1.2.840.10008.5.1.4.1.1.1.2\">"
         "DigitalMammographyXRayImageStorageForPresentation</sopclass><instance uid=\"" +
         std::string(kRight) +
         "\"/></value><value><sopclass uid=\"1.2.840.10008.5.1.4.1.1.1.2\">"
         "DigitalMammographyXRayImageStorageForPresentation</sopclass><instance uid=\"" +
         kLeft +
         "\"/></value></series></study></evidence>"
         "<document><completion flag=\"COMPLETE\"></completion><verification flag=\"UNVERIFIED\"></verification>"
         "<content><date>2026-12-17</date><time>10:15:00</time><container flag=\"SEPARATE\">" +
         Concept("111036", "Mammography CAD Report") + content + "</container></content></document></report>\n";
}

}  // namespace
