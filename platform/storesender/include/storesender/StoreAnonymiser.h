// DICOM's basic application level confidentiality profile applied to a dataset: every row
// of the profile's table (data/basic-confidentiality-profile.tsv, compiled in) at every
// depth, every private attribute, overlay, curve and trailing padding removed, UIDs
// replaced by new ones under the site's UID root that stay the same for the same original
// UID (so a series stays one series and references between the objects sent stay valid),
// and the values the user typed put in.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DcmElement;
class DcmFileFormat;
class DcmItem;
class DcmMetaInfo;

class StoreAnonymiser {
 public:
  // What the profile does to an attribute: the table's single actions, and its combined
  // ones, which leave the choice to the type the attribute has in its object's definition.
  enum Action : char {
    Remove = 'X',
    Empty = 'Z',
    Dummy = 'D',
    NewUid = 'U',
    Keep = 'K',
    Clean = 'C',
    RemoveOrEmpty = 'z',          // X/Z
    RemoveOrDummy = 'd',          // X/D
    EmptyOrDummy = 'e',           // Z/D
    RemoveEmptyOrDummy = 'a',     // X/Z/D
    RemoveEmptyOrNewUids = 'u',   // X/Z/U*: a sequence of references
  };
  struct Rule {
    uint16_t group, element;
    // The digits that count: 0xFF00 for a repeating group (50xx, 60xx), 0 for any element.
    uint16_t groupMask, elementMask;
    Action action;
    bool retired;
    const char* keyword;
    bool Matches(uint16_t g, uint16_t e) const {
      return (g & groupMask) == group && (e & elementMask) == element;
    }
  };
  // The profile's table, in the order of its file, then the rows applied beyond it.
  static const std::vector<Rule>& Rules();
  // How many of the rules are the table's.
  static size_t TableRowCount();
  // The rule of an attribute (null when the table has none).
  static const Rule* Find(uint16_t group, uint16_t element);
  // What is done for a combined action. The sender does not know the type each object's
  // definition gives an attribute, so it takes the choice that keeps every definition
  // valid and still carries nothing of the original: an empty value where empty is
  // allowed (X/Z), a dummy where one may be required (X/D, Z/D, X/Z/D), the references
  // kept with new UIDs (X/Z/U*). A sequence is never made a dummy by a combined action
  // (its items' codes and texts are no rows of the table): emptied for X/Z/D and Z/D,
  // removed for X/D. K and C are applied as K and as D.
  static Action Applied(Action action, bool sequence = false);
  // The dummy value of a text value representation ("" when the VR has none: numbers get
  // 0, binary values zeros, UIDs a new UID).
  static std::string DummyText(const char* vr);

  // uidRoot: the site's UID root and branch under which new UIDs are made (empty: the
  // random UUID-derived root 2.25).
  StoreAnonymiser(std::string patientName, std::string patientId, std::string site, std::string seriesDescription,
                  std::string uidRoot = std::string());

  // Applies the profile to the dataset (and, when given, the meta information). False with
  // the reason when a value could not be set.
  bool Apply(DcmItem& dataset, DcmMetaInfo* meta, std::string& error);
  // Applies the profile to a whole file: dataset, meta information, and a preamble of
  // zeros (a copied file keeps its source's 128 bytes otherwise).
  bool ApplyToFile(DcmFileFormat& file, std::string& error);
  // The new UID of an original one (made at the first meeting).
  std::string MapUid(const std::string& original);
  // A UID that is new already (made by the caller for what it sends): kept as it is.
  void KeepUid(const std::string& uid);

 private:
  void Walk(DcmItem& item);
  bool ClearEmbeddedOverlays(DcmItem& dataset, std::string& error);
  bool ApplyRule(DcmItem& item, DcmElement* element, Action action);
  std::string m_name, m_id, m_site, m_description, m_root;
  std::map<std::string, std::string> m_uids;
};
