// The shipped toolbar documents (widgetkit/toolbars), loaded once per test.
#pragma once

#include <widgetkit/ZRMFC_ConfigIDTagXML.h>

#include <domkit/CGXML.h>

#include <gtest/gtest.h>

#include <string>

namespace kxtest {

inline std::string ToolbarDocument(const std::string& name) {
  return std::string(KX_SOURCE_DIR) + "/widgetkit/toolbars/" + name;
}

// Parses a shipped document; the root element or null.
inline XML::DOMElement* LoadShipped(XML::CGXML& xml, const std::string& name) {
  EXPECT_TRUE(xml.Load(ToolbarDocument(name).c_str())) << name;
  return xml.GetDocument() ? xml.GetDocument()->getDocumentElement() : nullptr;
}

// Reads the viewer's identifier document in image-button mode, which sets the image
// module, types and background identifiers for every later image lookup.
struct ViewerImages {
  XML::CGXML xml;
  ZRMFC_ConfigIDTagXML ids;
  bool saved = ZRMFC_ImageButtonSwitch::NEWBUTTON;
  ViewerImages() {
    ZRMFC_ImageButtonSwitch::NEWBUTTON = true;
    EXPECT_TRUE(ids.o_bSerializeFromXml(LoadShipped(xml, "ConfigID_Viewer.xml")));
  }
  ~ViewerImages() { ZRMFC_ImageButtonSwitch::NEWBUTTON = saved; }
};

}  // namespace kxtest
