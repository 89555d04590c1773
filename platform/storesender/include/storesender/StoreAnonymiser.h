// DICOM's basic application level confidentiality profile applied to a dataset: the
// attributes of its table removed, emptied or replaced, every private attribute, overlay
// description and comment, curve and identifying sequence removed, UIDs replaced by new ones
// that stay the same for the same original UID (so a series stays one series), and the
// values the user typed put in.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

class DcmItem;
class DcmMetaInfo;

class StoreAnonymiser {
 public:
  // What the profile does to an attribute.
  enum Action : char { Remove = 'X', Empty = 'Z', Dummy = 'D', NewUid = 'U' };
  struct Rule {
    uint16_t group, element;
    Action action;
  };
  // The profile's table (repeating groups 50xx and 60xx given with their first group).
  static const std::vector<Rule>& Rules();

  StoreAnonymiser(std::string patientName, std::string patientId, std::string site, std::string seriesDescription);

  // Applies the profile to the dataset (and, when given, the meta information). False with
  // the reason when a value could not be set.
  bool Apply(DcmItem& dataset, DcmMetaInfo* meta, std::string& error);
  // The new UID of an original one (made at the first meeting).
  std::string MapUid(const std::string& original);

 private:
  void Walk(DcmItem& item);
  std::string m_name, m_id, m_site, m_description;
  std::map<std::string, std::string> m_uids;
};
