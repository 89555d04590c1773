// The shipped identifier documents against the command tables of the program: every viewer
// button carries the identifier that its handler answers (so that a click reaches it), no
// viewer toolbar gives one identifier to two controls, and the workspace keeps its fixed
// identifiers and hands the others out automatically.
#include <testsupport/ShippedDocs.h>

#include <widgetkit/ZRMFC_ConfigIDTagXML.h>

#include <domkit/CGXML.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {

using kxtest::LoadShipped;

// Collects the descendants of scope that have the given tag, at any depth and in document order;
// scope itself is not among them. It is dereferenced at once, so it must not be null. The vector
// holds plain pointers to nodes that the document still owns, so they must not be used after the
// XML object they were loaded through has gone.
std::vector<XML::DOMElement*> Elements(XML::DOMElement* scope, const char* tag) {
  std::vector<XML::DOMElement*> out;
  xercesc::DOMNodeList* list = scope->getElementsByTagName(XML::ToUnicode(tag).c_str());
  // The downcast from node to element holds because getElementsByTagName lists elements only.
  for (XMLSize_t i = 0; i < list->getLength(); ++i) out.push_back(static_cast<XML::DOMElement*>(list->item(i)));
  return out;
}

// Returns the attribute as text. Only the string comes back, so callers test it with empty() to
// skip elements that have no identifier, and turn it into a number themselves.
std::string Attr(XML::DOMElement* e, const char* name) {
  std::string v;
  XML::CGXML::GetAttributeValue(e, name, v);
  return v;
}

// Button name and the command identifier its handler answers.
const std::vector<std::pair<std::string, int>>& HandledButtons() {
  // Built on the first call and kept for the whole run, so the returned reference stays valid and
  // both viewer tests walk the same rows. It is a list of pairs keyed by name, not by identifier,
  // because one identifier may belong to two names: 1388 stands here for both reset buttons.
  static const std::vector<std::pair<std::string, int>> rows = {
    // The main frame's own commands.
    {"Quitter", 997}, {"Compte Rendu", 996}, {"Aide", 1201}, {"Info Version", 16181},
    {"Configuration Preferences", 1480}, {"Configuration Serveurs KOLT4 Distants", 1481},
    {"Configuration Config Reprographe", 1037}, {"Configuration Config Transferts", 1116},
    {"Ctrl Dictee vocale", 1546}, {"Ctrl standard Explorateur Dicom", 1019}, {"Ctrl standard MIP ou MPR", 1429},
    {"Ctrl standard MIP ou MPR en mode comparaison", 2305}, {"Ctrl standard Serie prec", 1010},
    {"Ctrl standard Serie suiv", 1016}, {"Ctrl standard Page prec", 1212}, {"Ctrl standard Page suiv", 1214},
    {"Cine Image Prec", 1313}, {"Cine Image Suiv", 1507}, {"Affichage Inversion Ordre Image", 1272},
    {"Cine Arriere", 1239}, {"Cine Avant", 1243}, {"Cine Arret", 1245}, {"Cine Boucle", 1505}, {"Cine moins", 10403},
    {"Cine plus", 10404}, {"Loop Sequences", 16141}, {"ACTION_SHOW_HIDE_OVERLAY", 1017},
    {"Affichage Afficher Lignes Ref", 1303}, {"Affichage Zoom Rectangle", 1372}, {"Decoupage Series 2 CD", 16080},
    {"Decoupage Series 1 CD", 16081}, {"Ctrl standard Syncho deplacement", 1034},
    {"Affichage Synchro Manu Series exam diff", 1640}, {"ShowReferencePoint", 16200}, {"ActivateHP", 16153},
    {"PreviousHPSequence", 16154}, {"NextHPSequence", 16155}, {"PreviousHPStep", 16202}, {"NextHPStep", 16201},
    {"Cardio Calibration", 10301}, {"Cardio Stenose", 10302}, {"Cardio VG", 10303},
    {"Cardio Stenose StenoseDef", 1380}, {"Cardio Stenose CorrigerForcer", 1382},
    {"Cardio Stenose CorrigerInterdire", 1384}, {"Cardio Stenose Reset", 1388}, {"Cardio VG Reset", 1388},
    {"Cardio VG Systole", 16002}, {"Cardio VG Diastole", 16003}, {"Cardio VG Systole Auto", 16098},
    {"Cardio VG Diastole Auto", 16099}, {"Cardio VG Delete Systole", 16100}, {"Cardio VG Delete Diastole", 16103},
    {"Mesures Interior Shutter", 16046}, {"Mesures Exterior Shutter", 16047}, {"Mesures Delete Shutter", 16048},
    {"Exterior Rectangular Shutter", 16164}, {"Interior Rectangular Shutter", 16165},
    {"Exterior Circular Shutter", 16166}, {"Interior Circular Shutter", 16167},
    {"Prefenetres Configurer Button", 16063}, {"padrail section prec", 10401}, {"padrail section suiv", 10402},
    // The view's working modes.
    {"ACTION_NEUTRAL", 10405}, {"ACTION_WINDOWING", 1026}, {"Affichage Loupe", 1006}, {"ACTION_PAN", 16078},
    {"ACTION_HU_VALUE", 1005}, {"ACTION_ZOOM", 16079}, {"ACTION_SCROLL", 1022}, {"LoupeInversee", 16162},
    {"SynchroLoupe", 16160}, {"ACTION_DISTANCE", 303}, {"ACTION_TEXT", 1419}, {"ACTION_ARROW", 308},
    {"ACTION_ARROW_TEXT", 16233}, {"Mesures Mesures Rectangle", 305}, {"Mesures Mesures Ellipse", 1418},
    {"ACTION_ANGLE", 1039}, {"Mesures Caliper", 16042}, {"DISTANCE_POINT_TO_RIGHT", 16251},
    {"ACTION_RECIST_MANUAL", 16306}, {"ACTION_RECIST_CONTOUR", 16307}, {"DISTANCE_RATIO", 16252},
    {"Mesures Step", 16178}, {"Mesures Angle Foot", 16043}, {"Mesures Angle Vertebrae", 16044},
    {"Calibration Catheter", 16062}, {"Calibration Sphere", 16060}, {"Calibration Grid", 16061},
    {"Valid Calibration", 16091}, {"GONOMETRY", 16253},
    // The view's image display commands.
    {"Affichage Miroir Horizontal", 1007}, {"Affichage Miroir Vertical", 1008}, {"Affichage Rotation 90", 1009},
    {"Affichage Rotation M90", 1011}, {"ACTION_CONTRAST_INVERSION", 1015}, {"ACTION_RESET", 1025},
    {"ACTION_ERASE_MEASUREMENTS", 1064}, {"ACTION_FIT_IMAGE_TO_WINDOW", 1369}, {"Affichage 1:1", 1371},
    {"Ctrl standard Telecharger Image Dicom", 1018}, {"Export Avi", 16084},
    // Commands the view maps to no action.
    {"Truesize", 16149}, {"ActivatePartialView", 16288}, {"NextPartialView", 16289}, {"PreviousPartialView", 16290},
    // Key objects.
    {"KO", 16180}, {"Reject For Quality", 16298}, {"Reject For Security", 16299},
    // Synchronisation between views.
    {"Decoupage Synchro Images", 1033}, {"Decoupage Synchro Series", 1079}, {"SynchroZoom", 16152},
    // Cardiac analysis.
    {"Cardio Stenose Analyse", 16040}, {"Cardio VG Analyse", 1390}, {"Stenosis Area", 16054}, {"Wall Motion", 16053},
    {"Calibration Size and Weight", 16177}, {"Cardio Care Export", 16045},
    // The image window's zoom on the stenosis.
    {"Cardio Stenose Target", 16035},
    // Study navigation.
    {"Ctrl standard Examen prec", 16147}, {"Ctrl standard Examen suiv", 16148},
    // Image layouts, series layouts and the thumbnail strip.
    {"Affichage Afficher Liste Icons", 1001}, {"Decoupage Images 1C1L", 1579}, {"Decoupage Images 1C2L", 1580},
    {"Decoupage Images 2C1L", 1581}, {"Decoupage Images 2C2L", 1583}, {"Decoupage Images 2C3L", 1584},
    {"Decoupage Images 3C2L", 1586}, {"Decoupage Images 3C3L", 1379}, {"Decoupage Images 2C4L", 1588},
    {"Decoupage Images 4C2L", 1587}, {"Decoupage Images 3C4L", 1590}, {"Decoupage Images 4C3L", 1592},
    {"Decoupage Images 4C5L", 1595}, {"Decoupage Images 5C4L", 1683}, {"Decoupage Images 6C4L", 1687},
    {"Decoupage Images 5C6L", 1689}, {"Decoupage Images 6C5L", 1691}, {"Decoupage Images 4C1L", 16156},
    {"Decoupage Series 1C1L", 1693}, {"Decoupage Series 1C2L", 1694}, {"Decoupage Series 2C1L", 1695},
    {"Decoupage Series 2C2L", 1696}, {"Decoupage Series 4C2L", 1699}, {"Decoupage Series 3C1L", 16195},
    {"Decoupage Series 3C2L", 16196}, {"Decoupage Series 4C3L", 16283}, {"Decoupage Series 4C4L", 16324},
    {"Decoupage Series 6C1L", 16327}, {"Decoupage Series 6C2L", 16325}, {"Decoupage Series 8C1L", 16328},
    {"Decoupage Series 8C2L", 16329}, {"Decoupage Series 8C3L", 16326}, {"Decoupage Series 2C3L", 16322},
    {"Decoupage Series 4C1L", 16323},
    // Cine.
    {"Cine Reset Control Vitesse", 16146},
    // Film composer.
    {"ACTION_FILM_COMPOSER", 1020}, {"ACTION_ADD_TO_FILM_COMPOSER", 16059}, {"WYSIWYG_MODE", 16265},
    // Mammography views, CAD and presentation states.
    {"Mammo_CC", 16206}, {"Mammo_ML", 16207}, {"Mammo_MLO", 16208}, {"Affichage Ajuster Sein Taille fenetre", 16159},
    {"CAD", 16291}, {"GSPS", 16292},
    // Study update.
    {"Study Update", 16330},
    // The 3D display on the control screen.
    {"Configuration Ecran control", 16302},
  };
  return rows;
}

// The other controls of the viewer's toolbars.
const std::pair<const char*, int> kOtherControls[] = {
    {"Cine Slider Vitesse Lecture", 1229}, {"Image Slider", 1200}, {"Slider Rehaussement contraste", 16082},
    {"Red Level Slider", 16271}, {"Green Level Slider", 16272}, {"Blue Level Slider", 16273},
    {"ACTION_WINDOWING_WIDTH", 16256}, {"ACTION_WINDOWING_LEVEL", 16257}, {"Slider Sensibilite masses CAD", 16286},
    {"Slider Sensibilite micros CAD", 16296}, {"Prefenetres Prefenetres Combo", 1266}, {"liste series", 1424},
    {"Numero Image", 16075}, {"Cine Texte Vitesse", 1071}, {"Rehaussement constraste Text", 16083},
    {"Sensibilite CAD pour les masses", 16287}, {"Sensibilite CAD pour les micros", 16297},
    {"HP Description", 16157}, {"HP Sequence Description", 16158}, {"TEXT_WINDOWING_WIDTH", 16254},
    {"TEXT_WINDOWING_LEVEL", 16255}, {"Red Value", 16277}, {"Green Value", 16278}, {"Blue Value", 16279}};

// Loads the viewer's identifier document and fills the lookup table from it. Each test makes its
// own, so no state passes between tests. The raw elements stay reachable through root, for checks
// that need the document itself and not just the lookup by name.
struct ViewerIds {
  XML::CGXML xml;
  ZRMFC_ConfigIDTagXML ids;
  // Members are initialised in the order of their declaration, so xml must stay above root, whose
  // initialiser loads through it. Both are ready when the constructor body hands root to ids.
  XML::DOMElement* root = LoadShipped(xml, "ConfigID_Viewer.xml");
  // An EXPECT, since the fatal ASSERT macros return from the function and cannot be used in a
  // constructor. After a failure here the test still runs on, and its lookups add their own
  // failures.
  ViewerIds() { EXPECT_TRUE(ids.o_bSerializeFromXml(root)); }
};

// Goes from name to identifier: each expected name must be found in the loaded table with exactly
// the expected number, for instance "Quitter" with 997. The checks are not fatal, so one run
// reports every row that differs. Buttons of the document that are in neither list go unnoticed
// here; the next test covers that direction.
TEST(ViewerCommandIds, EveryButtonCarriesTheIdentifierItsHandlerAnswers) {
  ViewerIds viewer;
  for (const auto& [name, want] : HandledButtons()) {
    // Reset for each row, so that a failed lookup cannot be compared with the number found for the
    // row before.
    int id = -1;
    EXPECT_TRUE(viewer.ids.o_GetInfosID(name, id)) << name;
    EXPECT_EQ(want, id) << name;
  }
  for (const auto& [name, want] : kOtherControls) {
    int id = -1;
    EXPECT_TRUE(viewer.ids.o_GetInfosID(name, id)) << name;
    EXPECT_EQ(want, id) << name;
  }
}

// Goes the other way, from the document to the lists: it walks the Button elements and groups
// their names by identifier, which brings out a button that has taken a number belonging to
// another control.
TEST(ViewerCommandIds, NoOtherButtonTakesAHandledIdentifierAndTheTabsKeepTheirRange) {
  ViewerIds viewer;
  // The names allowed for each identifier. A set is needed because 1388 has two. Sliders, combos
  // and texts are entered as well, so a button numbered 1200 fails against "Image Slider" although
  // the loop below reads buttons only.
  std::map<int, std::set<std::string>> handled;
  for (const auto& [name, id] : HandledButtons()) handled[id].insert(name);
  for (const auto& [name, id] : kOtherControls) handled[id].insert(name);
  int tabs = 0;
  std::map<int, std::vector<std::string>> byId;
  for (XML::DOMElement* b : Elements(viewer.root, "Button")) {
    if (Attr(b, "ID").empty()) continue;  // the background and tab images
    const std::string name = Attr(b, "name");
    // atoi gives 0 for text that does not start with a number, so two such buttons would meet
    // under 0 and fail the uniqueness check further down.
    const int id = std::atoi(Attr(b, "ID").c_str());
    byId[id].push_back(name);
    // An identifier in neither list passes here and is held only to the uniqueness check. A listed
    // one must come with one of its own names: a new button given 997 would fail, as the set for
    // 997 holds just "Quitter".
    if (auto it = handled.find(id); it != handled.end()) {
      EXPECT_TRUE(it->second.count(name)) << name << " takes " << id << ", the identifier of " << *it->second.begin();
    }
    // rfind with position 0 can match only at the start of the name, so this is a prefix test;
    // "Section " in the middle of a name does not count as a tab.
    if (name.rfind("Section ", 0) == 0) {
      ++tabs;
      EXPECT_GE(id, 10100) << name;
      EXPECT_LE(id, 10119) << name;
    }
  }
  // The exact count also keeps the range checks from passing because no tab was found. The range
  // has room for twenty identifiers, so a tab may be added within it, but this number must then
  // change too.
  EXPECT_EQ(17, tabs);
  // The two reset buttons share the one reset command; every other identifier is one button's.
  for (const auto& [id, names] : byId)
    if (id != 1388) {
      // names is never empty, as an entry of byId comes into being only with its first name, so
      // front() and back() can be called.
      EXPECT_EQ(1u, names.size()) << id << ": " << names.front() << ", " << names.back();
    }
  // Compares vectors, so the order counts: the stenosis button must come before the VG one in the
  // document. If no button had 1388, operator[] would add an empty list and the comparison would
  // fail cleanly.
  EXPECT_EQ((std::vector<std::string>{"Cardio Stenose Reset", "Cardio VG Reset"}), byId[1388]);
}

// Takes the control names from each toolbar layout and their numbers from the shared identifier
// table, then looks for two different names that end up with one number in the same toolbar.
TEST(ViewerCommandIds, NoViewerToolbarGivesOneIdentifierToTwoControls) {
  ViewerIds viewer;
  const char* documents[] = {"ToolBar_Viewer.xml",          "ToolBar_ViewerCD.xml",
                             "ToolBar_ViewerOption.xml",    "ToolBar_ViewerPadrail.xml",
                             "ToolBar_ViewerPadrailSetup.xml", "ToolBar_Viewer_Diffusion.xml",
                             "ToolBar_Viewer_Mammography.xml", "ToolBar_Viewer_MultiScreen.xml"};
  for (const char* document : documents) {
    // Adds the document's name to each failure in this pass, since the messages below name only
    // controls.
    SCOPED_TRACE(document);
    XML::CGXML xml;
    XML::DOMElement* layout = LoadShipped(xml, document);
    // Fatal, because Elements dereferences layout; the documents after this one are then not
    // checked.
    ASSERT_NE(layout, nullptr);
    // Made afresh for each document, so the same identifier may appear in several toolbars.
    std::map<int, std::string> owner;  // static texts share their one identifier: left out
    size_t controls = 0;
    for (const char* kind : {"Button", "ButtonText", "Slider", "ComboBox", "ListIcones"})
      for (XML::DOMElement* e : Elements(layout, kind)) {
        const std::string name = Attr(e, "name");
        int id = -1;
        // Fatal as well: an unknown name could leave id at -1, and a second one would then be
        // reported as a clash that does not exist.
        ASSERT_TRUE(viewer.ids.o_GetInfosID(name, id)) << name;
        ++controls;
        // emplace leaves an existing entry alone, so on a repeat the iterator points to the first
        // owner. The same control placed twice passes. The two reset buttons both resolve to 1388,
        // so a single toolbar holding both would fail.
        auto [it, fresh] = owner.emplace(id, name);
        EXPECT_TRUE(fresh || it->second == name) << id << " given to " << it->second << " and " << name;
      }
    // Without this, a layout in which none of the five tags occurs would pass with nothing
    // compared.
    EXPECT_GT(controls, 0u);
  }
}

// Reads the attributes straight from the document, without the lookup table used for the viewer.
// An element outside the fixed list must carry 0, the mark for a number handed out automatically.
TEST(WorkspaceCommandIds, FixedIdentifiersAndActionTypesAsTheWorkspaceGivesThem) {
  XML::CGXML xml;
  XML::DOMElement* root = LoadShipped(xml, "ConfigID_Workspace.xml");
  ASSERT_NE(root, nullptr);
  // These run from 13000 to 13018 without a gap or a repeat; the last two rows are out of
  // numerical order.
  const std::map<std::string, int> fixed = {
      {"ACTION_EXIT", 13000}, {"ACTION_HELP", 13001}, {"ACTION_FILM_COMPOSER", 13002},
      {"ACTION_SECTION_TEST1", 13003}, {"ACTION_SECTION_TEST2", 13004}, {"ACTION_SECTION_BUTTONS_TO_ADD", 13005},
      {"ACTION_SECTION_CURVILIGNE", 13006}, {"ACTION_SECTION_BUTTONS_TO_ADD2", 13007},
      {"ACTION_SECTION_BUTTONS_TO_ADD3", 13008}, {"ACTION_SECTION_BUTTONS_TO_ADD4", 13009},
      {"ACTION_SECTION_TORVALE", 13010}, {"ACTION_ADD_TO_FILM_COMPOSER", 13011}, {"ACTION_VA_PREVIOUS_STEP", 13012},
      {"ACTION_VA_NEXT_STEP", 13013}, {"Section Boutons supp", 13016}, {"Section Option", 13017},
      {"ACTION_LAUNCH_DICTATION", 13018}, {"TEXT_THICKNESS", 13014}, {"TEXT_CURRENT_STEP", 13015}};
  const std::set<std::string> mixed = {
      "ACTION_DISTANCE", "ACTION_ANGLE", "ACTION_ARROW", "ACTION_TEXT", "ACTION_HU_VALUE", "ACTION_ZOOM",
      "ACTION_PAN", "ACTION_NEUTRAL", "ACTION_SCROLL", "ACTION_WINDOWING", "ACTION_ROTATION_3D",
      "ACTION_ARROW_TEXT", "ACTION_VOI_FREEHAND_KEEP", "ACTION_VOI_RECTANGLE_KEEP", "ACTION_VOI_FREEHAND_REMOVE",
      "ACTION_VOI_RECTANGLE_REMOVE"};
  const std::set<std::string> global = {
      "ACTION_PARAAXIAL", "ACTION_PARACORONAL", "ACTION_PARASAGITTAL", "ACTION_SYNCHRO_MANUAL",
      "ACTION_SYNCHRO_AUTO", "ACTION_FIT_TO_CURVE", "ACTION_FIT_ALL", "ACTION_SHOW_HIDE_OVERLAY",
      "ACTION_SWITCH_ILIAC", "ACTION_CLIPPING_SPHERE", "ACTION_CLIPPING_PLANE", "ACTION_DISPLAY_REF_LINES_MPR",
      "ACTION_TRIVIAL_SYNCHRO", "ACTION_DESYNCHRO"};
  size_t buttons = 0, seenFixed = 0;
  for (const char* kind : {"Button", "Slider", "StaticText"})
    for (XML::DOMElement* e : Elements(root, kind)) {
      // Elements without an identifier are left out of both the checks and the counts, so the
      // totals below are not the number of tags in the document.
      if (Attr(e, "ID").empty()) continue;
      const std::string name = Attr(e, "name");
      const int id = std::atoi(Attr(e, "ID").c_str());
      const auto f = fixed.find(name);
      // "ACTION_EXIT" must give 13000, while "ACTION_ZOOM", not being in the map, must give 0.
      EXPECT_EQ(f == fixed.end() ? 0 : f->second, id) << name;
      seenFixed += f != fixed.end();
      // Sliders and static texts are checked for their identifier only; the action type and the
      // button count concern buttons.
      if (std::string(kind) != "Button") continue;
      ++buttons;
      // The first match decides: mixed, then global, then an empty type for fixed buttons, and
      // "active" for the rest. "ACTION_LAUNCH_DICTATION" is the exception, fixed at 13018 and yet
      // expected to be "active".
      const std::string want = mixed.count(name) ? "mixed" : global.count(name) ? "global" : (f != fixed.end() && name != "ACTION_LAUNCH_DICTATION") ? "" : "active";
      EXPECT_EQ(want, Attr(e, "actionType")) << name;
    }
  // Adding or removing a workspace button that has an identifier means changing this number.
  EXPECT_EQ(83u, buttons);
  // The loop meets only names that are in the document, so a fixed name that had vanished would
  // raise no failure there; this total shows it. It counts elements, so a fixed name that appears
  // twice changes it too.
  EXPECT_EQ(fixed.size(), seenFixed);
}

}  // namespace
