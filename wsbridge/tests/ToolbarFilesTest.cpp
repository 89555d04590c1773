// The workspace's two toolbar files as the frame writes them from its resources, checked
// against the table of what each must hold: the toolbar's look, every container (place,
// grid, border) and every control in its cell, section by section, and the sliders'
// ranges. And a site's own one-screen file, beside a language file named the Windows way,
// is the one the workspace opens with and is left as it was.
#include <wsbridge/Ext_Interface.h>
#include <wsbridge/Ext_OXU_Frame.h>

#include "WorkspaceSite.h"

#include <advworkspace/OXU_LayoutXmlParser.h>
#include <domkit/CGXML.h>
#include <domkit/XStr.h>
#include <testsupport/TempDir.h>
#include <testsupport/WindowDriver.h>
#include <widgetkit/ZRMFC_VarnToolBarSection.h>

#include <testsupport/XmlDocs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

// A container: its place in percent of the toolbar, its grid, and its controls as
// "kind name row column" with " rows n" or " columns n" for a span.
struct Box {
  // The tables fill a Box by position, so the field order counts: {"Orientation", 13, 24, 2, 3, 1,
  // kOrientation} is 13 percent wide, starts at 24 percent, and has 2 rows, 3 columns and a border
  // of 1.
  std::string name;
  int width, x, rows, columns, border;
  std::vector<std::string> controls;
};

// One section together with the name of the SectionGroup it stands in. The file nests sections in
// groups; here they form a flat list, so each one carries its group.
struct Section {
  std::string group, name;
  std::vector<Box> boxes;
};

// What ExpectFile compares with a file: the root's height, the containers directly under the root,
// and the sections in document order.
struct File {
  int height;
  std::vector<Box> fixed;
  std::vector<Section> sections;
};

// Looks at direct children only and matches the local tag name exactly, case included. A null node
// gives an empty list. Callers that need one element use at(0), which throws when the element is
// absent, so the test fails there.
std::vector<XML::DOMElement*> Children(XML::DOMNode* node, const char* tag) {
  std::vector<XML::DOMElement*> out;
  for (XML::DOMNode* n = node ? node->getFirstChild() : nullptr; n; n = n->getNextSibling())
    if (n->getNodeType() == XML::DOMNode::ELEMENT_NODE && XML::ToLocal(n->getNodeName()) == tag)
      out.push_back(static_cast<XML::DOMElement*>(n));
  return out;
}

// Gives the attribute as text. Read takes an empty result to mean that the attribute is not there.
std::string Attr(XML::DOMNode* e, const char* name) {
  std::string v;
  XML::CGXML::GetAttributeValue(e, name, v);
  return v;
}

// atoi gives 0 for empty or non-numeric text, so an absent attribute reads the same as "0".
int Int(XML::DOMNode* e, const char* name) { return std::atoi(Attr(e, name).c_str()); }

// Turns a Container element into a Box that ExpectBox can compare with the tables. The full height
// and the zero vertical offset are the same for every container, so they are checked here and have
// no field in Box.
Box Read(XML::DOMElement* container) {
  XML::DOMElement* rect = Children(container, "Rect").at(0);
  EXPECT_EQ(Attr(rect, "heightPercent"), "100") << Attr(container, "name");
  EXPECT_EQ(Attr(rect, "posYRelativPercent"), "0") << Attr(container, "name");
  Box box{Attr(container, "name"), Int(rect, "widthPercent"), Int(rect, "posXRelativPercent"),
          Int(container, "NbRows"), Int(container, "NbColumns"), Int(container, "borderSize"), {}};
  for (XML::DOMNode* n = container->getFirstChild(); n; n = n->getNextSibling()) {
    if (n->getNodeType() != XML::DOMNode::ELEMENT_NODE) continue;
    const std::string kind = XML::ToLocal(n->getNodeName());
    // The container's other children, such as its Rect, are not controls and are passed over.
    if (kind != "Button" && kind != "StaticText" && kind != "Slider") continue;
    std::string text = kind + " " + Attr(n, "name") + " " + Attr(n, "Row") + " " + Attr(n, "Column");
    // A span is added only when the file states one. A file that writes a RowSpan of 1 gives "
    // rows 1" and does not match a table entry without a span.
    if (!Attr(n, "RowSpan").empty()) text += " rows " + Attr(n, "RowSpan");
    if (!Attr(n, "ColSpan").empty()) text += " columns " + Attr(n, "ColSpan");
    box.controls.push_back(text);
  }
  return box;
}

// Checks one container field by field without stopping at the first difference, so that one run
// shows all that differ.
void ExpectBox(const Box& want, const Box& got) {
  SCOPED_TRACE(want.name);
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.width, want.width);
  EXPECT_EQ(got.x, want.x);
  EXPECT_EQ(got.rows, want.rows);
  EXPECT_EQ(got.columns, want.columns);
  EXPECT_EQ(got.border, want.border);
  // The cells matter, not the order the file lists the controls in.
  std::vector<std::string> wanted = want.controls, found = got.controls;
  // Sorted copies keep duplicates, so a control listed twice in the file still fails against a
  // table that has it once.
  std::sort(wanted.begin(), wanted.end());
  std::sort(found.begin(), found.end());
  EXPECT_EQ(found, wanted);
}

// Checks one written file against its table. A failed ASSERT leaves this function only: the
// calling test goes on with its next block.
void ExpectFile(const std::string& path, const File& want) {
  XML::CGXML xml;
  // Must be fatal, because the lines below use the loaded document.
  ASSERT_TRUE(xml.Load(path.c_str())) << path;
  XML::DOMElement* root = xml.GetDocument()->getDocumentElement();
  EXPECT_EQ(Attr(root, "name"), "ToolBarViewer");
  EXPECT_EQ(Int(root, "height"), want.height);
  EXPECT_EQ(Attr(root, "posDocking"), "bottom");
  EXPECT_EQ(Attr(root, "type"), "etendue");
  XML::DOMElement* font = Children(root, "FontDefault").at(0);
  EXPECT_EQ(Attr(font, "FontName"), "Verdana");
  EXPECT_EQ(Int(font, "FontSize"), 10);
  const struct {
    const char* tag;
    int r, g, b;
  } colours[] = {{"BackGroundColor", 33, 33, 33},          {"TextColor", 200, 200, 200},
                 {"SelectedColor", 79, 96, 120},           {"SelectedColorCombo", 33, 33, 33},
                 {"ColorVerticalSeparator", 64, 64, 64},   {"ColorHorizontalSeparator", 0, 0, 0}};
  // Each colour is an element of its own under the root, with one attribute per channel.
  for (const auto& c : colours) {
    XML::DOMElement* e = Children(root, c.tag).at(0);
    // The channels are packed into one number, so a colour takes one comparison: 79, 96, 120
    // becomes 79 * 65536 + 96 * 256 + 120 = 5202040. A failure prints the packed numbers.
    EXPECT_EQ(Int(e, "colorR") * 65536 + Int(e, "colorG") * 256 + Int(e, "colorB"), c.r * 65536 + c.g * 256 + c.b)
        << c.tag;
  }
  std::string alpha;
  // The alpha is the content of a child element, not an attribute, hence the other accessor. It is
  // compared as text, so "0.80" would fail.
  ASSERT_TRUE(XML::CGXML::GetChildValue(root, "ButtonNormalAlpha", alpha));
  EXPECT_EQ(alpha, "0.8");

  // Only containers directly under the root count as fixed; those inside sections are read further
  // down.
  const std::vector<XML::DOMElement*> fixed = Children(root, "Container");
  ASSERT_EQ(fixed.size(), want.fixed.size());
  // Containers are compared by position, not by name: the two-screen file has two called
  // "Orientation". The size check above keeps the index within the table.
  for (size_t i = 0; i < fixed.size(); ++i) ExpectBox(want.fixed[i], Read(fixed[i]));
  // Flattens groups and sections into one list in document order, the order in which the tables
  // give them.
  std::vector<Section> sections;
  for (XML::DOMElement* group : Children(root, "SectionGroup"))
    for (XML::DOMElement* section : Children(group, "section")) {
      Section s{Attr(group, "name"), Attr(section, "name"), {}};
      for (XML::DOMElement* c : Children(section, "Container")) s.boxes.push_back(Read(c));
      sections.push_back(s);
    }
  // Fatal, since the loop below indexes both lists with the same i.
  ASSERT_EQ(sections.size(), want.sections.size());
  for (size_t i = 0; i < sections.size(); ++i) {
    SCOPED_TRACE(want.sections[i].name);
    EXPECT_EQ(sections[i].group, want.sections[i].group);
    EXPECT_EQ(sections[i].name, want.sections[i].name);
    // Fatal for the same reason as above: the next loop uses b on both box lists.
    ASSERT_EQ(sections[i].boxes.size(), want.sections[i].boxes.size());
    for (size_t b = 0; b < sections[i].boxes.size(); ++b) ExpectBox(want.sections[i].boxes[b], sections[i].boxes[b]);
  }

  // Every slider's range, wherever it stands.
  const struct {
    // Compared as text, exactly as written in the file. The thickness is in thousandths of a
    // millimetre: 100 to 100000 is 0.1 to 100 mm, with a tick every 5 mm.
    const char* name;
    const char *min, *max, *tick, *line, *page;
  } ranges[] = {{"ACTION_THICKNESS", "100", "100000", "5000", "1", "10000"},
                {"ACTION_SEGMENTATION_THRESHOLD", "0", "100", "10", "1", "10"},
                {"ACTION_PANORAMIC_ROTATE", "0", "359", "20", "1", "20"}};
  // Unlike Children, this searches all descendants, so it reaches the sliders inside the sections'
  // containers.
  xercesc::DOMNodeList* sliders = root->getElementsByTagName(XML::ToUnicode("Slider").c_str());
  // Both files hold the thickness slider in the MPR window section and two more in the VA mode
  // section.
  ASSERT_EQ(sliders->getLength(), 3u);
  for (XMLSize_t i = 0; i < sliders->getLength(); ++i) {
    XML::DOMNode* slider = sliders->item(i);
    // Stays false for a slider that the table does not name; without it such a slider would pass
    // with no range checked.
    bool known = false;
    for (const auto& r : ranges) {
      if (Attr(slider, "name") != r.name) continue;
      known = true;
      EXPECT_EQ(Attr(slider, "RangeMin"), r.min) << r.name;
      EXPECT_EQ(Attr(slider, "RangeMax"), r.max) << r.name;
      EXPECT_EQ(Attr(slider, "TicFreq"), r.tick) << r.name;
      EXPECT_EQ(Attr(slider, "LineSize"), r.line) << r.name;
      EXPECT_EQ(Attr(slider, "PageSize"), r.page) << r.name;
    }
    EXPECT_TRUE(known) << Attr(slider, "name");
  }
}

// Writes a grid of names in the form Read produces, numbering cells from firstRow and firstColumn.
// With 1, 1 a row of two names lands in cells 1 1 and 1 2. A null name leaves its cell empty but
// still counts as a column.
std::vector<std::string> Buttons(const std::vector<std::vector<const char*>>& rows, int firstRow = 0,
                                 int firstColumn = 0) {
  std::vector<std::string> out;
  for (size_t r = 0; r < rows.size(); ++r)
    for (size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c])
        out.push_back(std::string("Button ") + rows[r][c] + " " + std::to_string(firstRow + r) + " " +
                      std::to_string(firstColumn + c));
  return out;
}

// Takes the first list by value and appends the second, so the shared constants passed in stay
// unchanged.
std::vector<std::string> Join(std::vector<std::string> a, const std::vector<std::string>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The values of the SectionGroup elements' name attribute, matched exactly. The first group's
// sections follow the window that is active, the second's the mode.
const char* const kWindow = "Section dependent on the active window";
const char* const kMode = "Section dependent on the active mode";

// The control lists from here on are shared by both tables. The ones two toolbars have in common
// are written once, so a change here alters what is expected of each file that uses them.
const std::vector<std::string> kFilm = Buttons({{"ACTION_ADD_TO_FILM_COMPOSER"}, {"ACTION_FILM_COMPOSER"}});
const std::vector<std::string> kClose = Buttons({{"ACTION_HELP"}, {"ACTION_EXIT"}});
const std::vector<std::string> kStandard =
    Buttons({{"ACTION_SCROLL", "ACTION_ZOOM", "ACTION_PAN", "ACTION_WINDOWING", "ACTION_NEUTRAL"},
             {"ACTION_DISTANCE", "ACTION_ROTATION_3D", "ACTION_LAUNCH_DICTATION", "ACTION_CONTRAST_INVERSION",
              "ACTION_RESET"}});
// Each column pairs two opposite views. The two-screen table uses this block twice, once for each
// screen.
const std::vector<std::string> kOrientation =
    Buttons({{"ACTION_AXIAL_INFERIOR", "ACTION_CORONAL_ANTERIOR", "ACTION_SAGITTAL_LEFT"},
             {"ACTION_AXIAL_SUPERIOR", "ACTION_CORONAL_POSTERIOR", "ACTION_SAGITTAL_RIGHT"}});
// Meant for a grid of four rows and one column: the text in row 0, the slider over rows 1 and 2,
// row 3 left empty.
const std::vector<std::string> kThickness = {"StaticText TEXT_THICKNESS 0 0", "Slider ACTION_THICKNESS 1 0 rows 2"};
// The one-screen table uses this full 2 by 5 grid for both the MIP and the VRT window.
const std::vector<std::string> kVoiTools =
    Buttons({{"ACTION_VOI_FREEHAND_KEEP", "ACTION_VOI_RECTANGLE_KEEP", "ACTION_UNDO_VOI", "ACTION_CLIPPING_TO_VOI",
              "ACTION_CLIPPING_SPHERE"},
             {"ACTION_VOI_FREEHAND_REMOVE", "ACTION_VOI_RECTANGLE_REMOVE", "ACTION_RESET_VOI", "ACTION_REMOVE_BONES",
              "ACTION_CLIPPING_PLANE"}});
const std::vector<std::string> kCurve = Buttons({{"ACTION_CURVE", "ACTION_PARAAXIAL", "ACTION_PARACORONAL",
                                                  "ACTION_PARASAGITTAL", "ACTION_FIT_TO_CURVE", "ACTION_FIT_ALL"}});
// Spelled out by hand because Buttons can express neither texts, sliders nor spans. In the 2 by 6
// grid the step's text spans columns 0 and 1 below the two step buttons, and cell 1 5 stays empty.
const std::vector<std::string> kVessel = {"Button ACTION_VA_PREVIOUS_STEP 0 0",
                                          "Button ACTION_VA_NEXT_STEP 0 1",
                                          "Button ACTION_SWITCH_ILIAC 0 4",
                                          "Button ACTION_ADD_STENOSIS 0 5",
                                          "Button ACTION_CORRECT_CONTOUR 1 4",
                                          "StaticText TEXT_CURRENT_STEP 1 0 columns 2",
                                          "StaticText TEXT_SEGMENTATION_THRESHOLD 0 2",
                                          "StaticText TEXT_PANORAMIC_ROTATE 1 2",
                                          "Slider ACTION_SEGMENTATION_THRESHOLD 0 3",
                                          "Slider ACTION_PANORAMIC_ROTATE 1 3"};
// One row of buttons in a box of two rows; the second row stays empty.
const std::vector<std::string> kCompare = Buttons({{"ACTION_SYNCHRO_AUTO", "ACTION_SYNCHRO_MANUAL"}});
// The synchronisation, then the volume-of-interest tools by columns.
const std::vector<std::string> kMpr3D = {"Button ACTION_SYNCHRO_AUTO 0 0",          "Button ACTION_VOI_FREEHAND_KEEP 0 1",
                                         "Button ACTION_VOI_FREEHAND_REMOVE 1 1",   "Button ACTION_VOI_RECTANGLE_KEEP 0 2",
                                         "Button ACTION_VOI_RECTANGLE_REMOVE 1 2", "Button ACTION_UNDO_VOI 0 3",
                                         "Button ACTION_RESET_VOI 1 3",             "Button ACTION_CLIPPING_SPHERE 0 4",
                                         "Button ACTION_CLIPPING_PLANE 1 4"};
// Only the one-screen file needs these in its undefined mode. The two-screen file spreads the same
// twelve over its Display, annotations and Rotation containers and its MPR window section.
const std::vector<std::string> kMoreButtons =
    Buttons({{"ACTION_ARROW", "ACTION_TEXT", "ACTION_ERASE_MEASUREMENTS", "ACTION_ROTATION_Z",
              "ACTION_RESET_ORIENTATION", "ACTION_RESET_LANDMARK"},
             {"ACTION_SHOW_HIDE_OVERLAY", "ACTION_FIT_IMAGE_TO_WINDOW", "ACTION_ANGLE", "ACTION_ROTATION_X",
              "ACTION_ROTATION_Y", "ACTION_LANDMARK"}});

// Toolbar3D.xml.
File OneScreen() {
  // The mode sections all take the same place, 74 to 96 percent, between the section buttons and
  // Close. Only the number of rows and the controls differ.
  auto modeBox = [](int rows, std::vector<std::string> controls) {
    return std::vector<Box>{{"Configuration", 22, 74, rows, 6, 1, std::move(controls)}};
  };
  // The places follow on from one another: the first three fixed containers end at 4 + 20 + 13 =
  // 37 percent, the MPR, MIP and VRT sections run from 37 to 69, and the section buttons from 69
  // to 74. Thickness, at 58, lies over the right part of Measures: that box has five columns of
  // 3.8 percent, and its buttons use only the first two, up to 57.6.
  return {96,
          {{"In / Out standards", 4, 0, 2, 1, 1, kFilm},
           {"Controls standards fonctions", 20, 4, 2, 5, 1, kStandard},
           {"Orientation", 13, 24, 2, 3, 1, kOrientation},
           {"Sections Buttons", 5, 69, 2, 1, 1, Buttons({{"Section Boutons supp"}, {"Section Option"}})},
           {"Close", 4, 96, 2, 1, 1, kClose}},
          {{kWindow,
            "active window MPR",
            {{"Configuration", 13, 37, 2, 3, 1,
              Buttons({{"ACTION_MOY", "ACTION_MIP", "ACTION_MINIP"},
                       {"ACTION_DISPLAY_REF_LINES_MPR", "ACTION_SHOW_HIDE_OVERLAY", "ACTION_FIT_IMAGE_TO_WINDOW"}})},
             {"Measures", 19, 50, 2, 5, 1,
              Buttons({{"ACTION_HU_VALUE", "ACTION_RECIST_MANUAL"}, {"ACTION_ANGLE", "ACTION_RECIST_CONTOUR"}})},
             {"Thickness", 11, 58, 4, 1, 0, kThickness}}},
           {kWindow,
            "active window MIP",
            {{"Configuration", 12, 37, 2, 3, 1,
              Join(Buttons({{"ACTION_3D_VOLR", "ACTION_3D_MIP", "ACTION_3D_SUM"}}),
                   Buttons({{"ACTION_SHOW_HIDE_OVERLAY", "ACTION_CONTRAST_INVERSION"}}, 1, 1))},
             {"VOI", 20, 49, 2, 5, 1, kVoiTools}}},
           {kWindow,
            "active window VRT",
            {{"Configuration", 12, 37, 2, 3, 1,
              Buttons({{"ACTION_3D_VOLR", "ACTION_3D_MIP", "ACTION_3D_SUM"},
                       {"ACTION_PROTOCOLES_DISPLAY", "ACTION_RESET_PROTOCOLE", "ACTION_LIGHT"}})},
             {"VOI", 20, 49, 2, 5, 1, kVoiTools}}},
           {kWindow, "active window undefined", {{"Configuration", 29, 36, 1, 1, 1, {}}}},
           {kMode, "mode MPR curviligne", modeBox(1, kCurve)},
           {kMode, "mode VA", modeBox(2, kVessel)},
           {kMode, "mode Compare", modeBox(2, kCompare)},
           {kMode, "mode MPR+3D", modeBox(2, Join(kMpr3D, {"Button ACTION_CLIPPING_TO_VOI 0 5"}))},
           {kMode, "mode undefined", modeBox(2, kMoreButtons)}}};
}

// Toolbar3DMultiScreen.xml: the fixed controls on the left screen, the sections around a
// second orientation block on the right one; no section buttons.
File TwoScreens() {
  // Here the mode sections start at 78 percent, where the second orientation block ends (70 + 8).
  auto modeBox = [](int rows, std::vector<std::string> controls) {
    return std::vector<Box>{{"Configuration", 20, 78, rows, 6, 1, std::move(controls)}};
  };
  // Eight names for the eight columns of row 0; the VOI and clipping tools begin at column 3.
  const std::vector<const char*> renderings = {"ACTION_3D_VOLR", "ACTION_3D_MIP", "ACTION_3D_SUM",
                                               "ACTION_VOI_FREEHAND_KEEP", "ACTION_VOI_RECTANGLE_KEEP",
                                               "ACTION_UNDO_VOI", "ACTION_CLIPPING_TO_VOI", "ACTION_CLIPPING_SPHERE"};
  // Placed from row 1, column 3, so that each stands under its counterpart: the freehand removal
  // under the freehand keep in column 3, the clipping plane under the sphere in column 7.
  const std::vector<const char*> removals = {"ACTION_VOI_FREEHAND_REMOVE", "ACTION_VOI_RECTANGLE_REMOVE",
                                             "ACTION_RESET_VOI", "ACTION_REMOVE_BONES", "ACTION_CLIPPING_PLANE"};
  // The first seven containers fill the left half: 3 + 4 + 6 + 8 + 15 + 11 + 3 = 50 percent. The
  // window sections run from 50 to 70. The annotations sit in the middle row of three, hence the
  // first row of 1 given to Buttons.
  return {102,
          {{"In / Out standards", 3, 0, 2, 1, 1, kFilm},
           {"Display", 4, 3, 2, 1, 1, Buttons({{"ACTION_SHOW_HIDE_OVERLAY"}, {"ACTION_FIT_IMAGE_TO_WINDOW"}})},
           {"annotations", 6, 7, 3, 3, 1, Buttons({{"ACTION_ARROW", "ACTION_TEXT", "ACTION_ERASE_MEASUREMENTS"}}, 1)},
           {"Orientation", 8, 13, 2, 3, 1, kOrientation},
           {"Controls standards fonctions", 15, 21, 2, 5, 1, kStandard},
           {"Rotation", 11, 36, 2, 2, 1,
            Buttons({{"ACTION_ROTATION_Z", "ACTION_RESET_ORIENTATION"}, {"ACTION_ROTATION_X", "ACTION_ROTATION_Y"}})},
           {"Close", 3, 47, 2, 1, 1, kClose},
           {"Orientation", 8, 70, 2, 3, 1, kOrientation}},
          {{kWindow,
            "active window MPR",
            {{"Configuration", 12, 50, 2, 5, 1,
              Buttons({{"ACTION_MOY", "ACTION_MIP", "ACTION_MINIP", "ACTION_LANDMARK", "ACTION_RESET_LANDMARK"},
                       {"ACTION_DISPLAY_REF_LINES_MPR", "ACTION_HU_VALUE", "ACTION_ANGLE", "ACTION_RECIST_MANUAL",
                        "ACTION_RECIST_CONTOUR"}})},
             {"Thickness", 8, 62, 4, 1, 0, kThickness}}},
           {kWindow,
            "active window MIP",
            {{"Configuration", 20, 50, 2, 8, 1, Join(Buttons({renderings}), Buttons({removals}, 1, 3))}}},
           {kWindow,
            "active window VRT",
            {{"Configuration", 20, 50, 2, 8, 1,
              Join(Buttons({renderings}),
                   Buttons({{"ACTION_PROTOCOLES_DISPLAY", "ACTION_RESET_PROTOCOLE", "ACTION_LIGHT",
                             "ACTION_VOI_FREEHAND_REMOVE", "ACTION_VOI_RECTANGLE_REMOVE", "ACTION_RESET_VOI",
                             "ACTION_REMOVE_BONES", "ACTION_CLIPPING_PLANE"}},
                           1))}}},
           {kWindow, "active window undefined", {{"Configuration", 20, 50, 1, 1, 1, {}}}},
           {kMode, "mode MPR curviligne", modeBox(1, kCurve)},
           {kMode, "mode VA", modeBox(2, kVessel)},
           {kMode, "mode Compare", modeBox(2, kCompare)},
           {kMode, "mode MPR+3D", modeBox(2, kMpr3D)},
           {kMode, "mode undefined", modeBox(2, {})}}};
}

// Both files are written into a temporary folder by a frame object on which no window is created
// here, then read back and compared with the tables.
TEST(WorkspaceToolbarFiles, EachFileHoldsItsContainersAndControlsCellByCell) {
  kxtest::TempDir dir("wsbridge-toolbar-files");
  Ext_OXU_Frame frame;
  // Fatal, because without the written file every later check would only report its absence.
  ASSERT_TRUE(frame.WriteToolbarFile(dir.File("Toolbar3D.xml")));
  ASSERT_TRUE(frame.WriteMultiScreenToolbarFile(dir.File("Toolbar3DMultiScreen.xml")));
  {
    // Names the file in each failure of this block, as both files go through the same checks.
    SCOPED_TRACE("Toolbar3D.xml");
    ExpectFile(dir.File("Toolbar3D.xml"), OneScreen());
  }
  {
    SCOPED_TRACE("Toolbar3DMultiScreen.xml");
    ExpectFile(dir.File("Toolbar3DMultiScreen.xml"), TwoScreens());
  }
  // The two-screen file has no section buttons; the one-screen file has both.
  const std::string one = kxtest::TempDir::Read(dir.File("Toolbar3D.xml"));
  // The raw text is searched, so the names are found wherever they stand, not only in the
  // containers read above. The quotes are part of the search, so only a whole attribute value
  // matches.
  const std::string two = kxtest::TempDir::Read(dir.File("Toolbar3DMultiScreen.xml"));
  for (const char* button : {"\"Section Boutons supp\"", "\"Section Option\""}) {
    EXPECT_NE(one.find(button), std::string::npos) << button;
    EXPECT_EQ(two.find(button), std::string::npos) << button;
  }
}

// The one-screen file of a site, with its own height, beside a language file whose path
// the caller gives the Windows way (a backslash before the last folder).
class SiteToolbar : public wstest::Workspace {
 protected:
  // Gives each test of this fixture a site whose layout file is a copy of the built-in one.
  void SetUp() override {
    wstest::Workspace::SetUp();
    site.Write("config/OxuLayouts.xml", kxtest::TempDir::Read(OXU_BuiltInLayouts().File()));
  }
};

// Opens the workspace on a site that has only the one-screen toolbar file, and compares that file
// byte for byte while the workspace is open and again after it has closed.
TEST_F(SiteToolbar, ASiteFileBesideAWindowsLanguagePathSurvivesTheOpening) {
  std::string edited = kxtest::TempDir::Read(std::string(KX_SOURCE_DIR) + "/widgetkit/toolbars/ToolBar_Workspace.xml");
  // The height is the mark that tells the files apart: 96 is what the frame writes by itself, 90
  // can only come from the site's file.
  const std::string shipped = "height=\"96\"";
  const size_t at = edited.find(shipped);
  // Must stop the test when the text is not found, since replace throws for a position past the
  // end.
  ASSERT_NE(at, std::string::npos);
  edited.replace(at, shipped.size(), "height=\"90\"");
  site.Write("Languages/Toolbar3D.xml", edited);
  // The path mixes both separators. The toolbar files belong beside the language file, so its
  // folder has to be found with either one.
  const std::string language = site.Path() + "\\Languages/LangEN.xml";

  wstest::ViewerSeries series(8, 64);
  entry = std::make_unique<Ext_Interface>();
  // The caller gets the address of the owning pointer, not of the object, so it also sees when the
  // entry is reset.
  caller.entry = &entry;
  ASSERT_TRUE(entry->CreateFrame(DM_MAIN_MONITOR, language, false));
  auto* frame = static_cast<Ext_OXU_Frame*>(entry->getWnd());
  int x = 0, y = 0, width = 0, height = 0;
  ASSERT_TRUE(frame->GetViewerArea(x, y, width, height));
  // The site's file is the one read (the one-screen toolbar is the one of this screen) and
  // stays as the site wrote it; the missing two-screen file is written beside it.
  if (width <= 1680) {
    // Up to 1680 pixels the one-screen file is used. A wider area loads the two-screen one, whose
    // height is 102, so the mark cannot be checked there.
    EXPECT_EQ(frame->GetToolbar()->o_GetHeight(), 90);
  }
  // The whole text is compared, so even a rewrite with the same meaning would fail.
  EXPECT_EQ(kxtest::TempDir::Read(site.File("Languages/Toolbar3D.xml")), edited);
  // 102 is the height in the TwoScreens table, which shows that the frame's own file was written.
  EXPECT_NE(kxtest::TempDir::Read(site.File("Languages/Toolbar3DMultiScreen.xml")).find("height=\"102\""),
            std::string::npos);
  entry->Close();
  entry.reset();
  // Read once more after the closing, so that a write made while shutting down is noticed too.
  EXPECT_EQ(kxtest::TempDir::Read(site.File("Languages/Toolbar3D.xml")), edited);
}

// The site's toolbar files holding entities that would expand to gigabytes: the workspace
// does not open and says so once ("Cannot load frame"), the files are left as they were
// and the memory stays bounded.
TEST_F(SiteToolbar, AnEntityBombInTheToolbarFileIsToldAndTheWorkspaceDoesNotOpen) {
  // Taken before the first file is loaded, as the base for the memory limit at the end.
  const long long before = kxtest::ResidentBytesNow();
  for (const auto& [name, text] : kxtest::EntityBombs("ToolBar")) {
    SCOPED_TRACE(name);
    // Each round expects exactly one message, so the previous round's must go first.
    messages.clear();
    // Both files get the same text, so the refusal does not depend on which one the screen's width
    // selects.
    site.Write("Languages/Toolbar3D.xml", text);
    site.Write("Languages/Toolbar3DMultiScreen.xml", text);
    entry = std::make_unique<Ext_Interface>();
    caller.entry = &entry;
    EXPECT_FALSE(entry->CreateFrame(DM_MAIN_MONITOR, site.File("Languages/LangEN.xml"), false));
    // The entry is destroyed and the queue emptied before the messages are compared, so that a
    // second message arriving late is counted as well.
    entry.reset();
    kxtest::PumpMessages();
    EXPECT_EQ(messages, std::vector<std::string>{"Cannot load frame"});
    EXPECT_EQ(kxtest::TempDir::Read(site.File("Languages/Toolbar3D.xml")), text);
    EXPECT_EQ(kxtest::TempDir::Read(site.File("Languages/Toolbar3DMultiScreen.xml")), text);
  }
  // Without a usable first reading there is no base, and the limit is not checked.
  if (before > 0) {
    // The peak is used, not the present size, so memory taken and given back during a load counts
    // too. The limit is 300 MiB for all rounds together.
    EXPECT_LT(kxtest::PeakResidentBytes() - before, 300LL * 1024 * 1024);
  }
  // Drops the last round's expected message before the fixture's TearDown runs.
  messages.clear();
}

}  // namespace
