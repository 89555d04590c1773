// Reads and writes the application-colours file: groups ("ColorsGroup") of named colours
// ("AppColor" with "name", "Color" as 8 hexadecimal digits, optional "Config" and an
// "i18n" label), and applies its colours to the process-wide colour table.
#pragma once

#include <foundation/GColor.h>
#include <win32/types.h>

#include <xercesc/dom/DOMNode.hpp>

#include <string>
#include <vector>

namespace XML {
class CGXML;
}

namespace FWKS {

class AppColorXMLSerializer {
 public:
  // Bound to the caller's list, which it fills or writes from.
  explicit AppColorXMLSerializer(std::vector<FWK::GColor>& colors);
  AppColorXMLSerializer(const AppColorXMLSerializer& other) = default;
  virtual ~AppColorXMLSerializer();

  // Appends one colour per AppColor of the group (the last ColorsGroup of that name
  // below node); nothing when there is no such group.
  void DeSerializeGroupe(xercesc::DOMNode* node, const std::string& group);
  // Replaces the group's element under node by one built from the list; the rewritten
  // group becomes node's last child.
  void SerializeGroupe(XML::CGXML* document, xercesc::DOMNode* node, const std::string& group);

  // Sets every named colour found below node in the colour table.
  static void InitColorsFromXML(xercesc::DOMNode* node);
  // The element's "Color" read as hexadecimal; 0 when missing or not a number.
  static void GetColorFromNode(xercesc::DOMNode* node, COLORREF& color);

 private:
  static xercesc::DOMNode* GetGroupChildNode(xercesc::DOMNode* node, const std::string& group);

  std::vector<FWK::GColor>& m_colors;
};

}  // namespace FWKS
