// Fills the process-wide button registry (RC_Library) from a toolbar identifier document
// ("ConfigID") and a language document ("ConfigLanguage"): one nested parameter set per
// button with its identifier (automatic ones counted as the toolbar's reader counts
// them), action type, image identifiers, text and tooltip.
#pragma once

#include <domkit/CGXML.h>
#include <foundation/GParameterSet.h>

#include <memory>

class ZRMFC_XMLToRCLibraryEngine {
 public:
  ZRMFC_XMLToRCLibraryEngine() = default;
  ZRMFC_XMLToRCLibraryEngine(const ZRMFC_XMLToRCLibraryEngine&) {}
  ZRMFC_XMLToRCLibraryEngine& operator=(const ZRMFC_XMLToRCLibraryEngine&) { return *this; }
  virtual ~ZRMFC_XMLToRCLibraryEngine() = default;

  // The ConfigID document from the resource of that identifier and type of the current
  // resource module, the language document from the file; false when either cannot be
  // loaded or parsed, or when the extraction fails.
  bool ExtractButtons(int resourceId, const char* resourceType, const char* languageFile);
  // The buttons of idDoc into the registry, then (only when that succeeded) their texts
  // from langDoc.
  bool ExtractButtons(XML::CGXML& idDoc, XML::CGXML& langDoc);

 protected:
  bool ExtractButtonsID(XML::CGXML& idDoc, FWK::GParameterSet& registry);
  bool ExtractButtonsLang(XML::CGXML& langDoc, FWK::GParameterSet& registry);
  bool ExtractPSFromButtonNode(XML::DOMNode* button, std::shared_ptr<FWK::GParameterSet>& entry, int& autoId);
};
