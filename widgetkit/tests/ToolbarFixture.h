// A toolbar host for the layout model (colours, the DICOM test callback, section
// requests and repaints recorded), and the identifier and language documents the
// layout tests read with.
#pragma once

#include <widgetkit/ZRMFC_ConfigIDTagXML.h>
#include <widgetkit/ZRMFC_ConfigLangTagXml.h>
#include <widgetkit/ZRMFC_ControlBase.h>

#include <testsupport/XmlDocs.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kxtest {

// Toolbar host that answers from plain public fields, so a test can change a colour after a list
// has been read and check that the next getter call reports it. The four default colours differ
// from one another, which lets an expectation tell which getter supplied a value.
class FakeToolbar : public ZRMFC_IToolbarHost {
 public:
  COLORREF text = RGB(200, 200, 200), background = RGB(33, 33, 33), horizontal = RGB(0, 0, 0),
           vertical = RGB(64, 64, 64);
  VARN_Utils::CBCallBackHandleIntIntStr test;
  int invalidations = 0;
  // One entry per section request, in call order: "group/section", or "group/section/sub" when a
  // subsection was given.
  std::vector<std::string> requests;

  COLORREF o_GetColorText() const override { return text; }
  COLORREF o_GetBgColor() const override { return background; }
  COLORREF o_GetColorHorizontalSeparator() const override { return horizontal; }
  COLORREF o_GetColorVerticalSeparator() const override { return vertical; }
  VARN_Utils::CBCallBackHandleIntIntStr o_GetCallBackTestTagDicom() const override { return test; }
  void o_InvalidateToolbar() override { ++invalidations; }
  bool o_SetSection(const std::string& group, const std::string& section) override {
    requests.push_back(group + "/" + section);
    // Each request is accepted; the host only logs it and switches nothing.
    return true;
  }
  bool o_SetSubSection(const std::string& group, const std::string& section, const std::string& sub) override {
    requests.push_back(group + "/" + section + "/" + sub);
    return true;
  }
};

// Identifier and language documents, parsed and read.
struct ToolbarDocs {
  // Declared before the readers, so the parsed documents are destroyed after ids and lang.
  XML::CGXML idXml, langXml;
  ZRMFC_ConfigIDTagXML ids;
  ZRMFC_ConfigLangTagXml lang;

  // ASSERT_TRUE needs a void function and leaves only Load itself, so after a failed parse the
  // calling test still goes on.
  void Load(const std::string& idDoc, const std::string& langDoc) {
    ASSERT_TRUE(LoadText(idXml, idDoc));
    ASSERT_TRUE(LoadText(langXml, langDoc));
    ids.o_bSerializeFromXml(idXml.GetDocument()->getDocumentElement());
    lang.o_bSerializeFromXml(langXml.GetDocument()->getDocumentElement());
  }
};

// An identifier document with buttons b0..b9, sliders s0..s1 and static texts t0..t1.
inline std::string SmallConfigID() {
  // IDs start at 100, 200 and 300 for the three kinds, so an ID alone shows which kind was
  // matched: b3 gets 103, s1 gets 201. The remaining sections are present but empty.
  std::string d = "<ConfigID><ButtonsID>";
  for (int i = 0; i < 10; ++i)
    d += "<Button name='b" + std::to_string(i) + "' ID='" + std::to_string(100 + i) +
         "'><ImageBig ID='1'/><ImageSmall ID='2'/></Button>";
  d += "</ButtonsID><SliderID><Slider name='s0' ID='200'/><Slider name='s1' ID='201'/></SliderID>"
       "<StaticTextID><StaticText name='t0' ID='300'/><StaticText name='t1' ID='301'/></StaticTextID>"
       "<ButtonTextID/><ComboBoxID/><ListIconesID/><ToolBarsID/></ConfigID>";
  return d;
}

// The entries are pasted in as raw XML, so they must be complete Container elements. An empty
// argument gives a language without container titles.
inline std::string LangWithTitles(const std::string& containerEntries) {
  return "<ConfigLanguage><ContainerLang>" + containerEntries +
         "</ContainerLang><ButtonLang/><ButtonTextLang/><StaticTextLang/><ComboBoxLang/><SliderLang/>"
         "</ConfigLanguage>";
}

}  // namespace kxtest
