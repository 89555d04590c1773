// The basic confidentiality profile.
#include <storesender/StoreAnonymiser.h>

#include <win32/uids.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <algorithm>

namespace {

// New UIDs go under the project's UID root, in a branch of their own.
constexpr const char* kUidRoot = "1.2.276.0.7230010.3.7";

using R = StoreAnonymiser::Rule;
constexpr auto X = StoreAnonymiser::Remove;
constexpr auto Z = StoreAnonymiser::Empty;
constexpr auto D = StoreAnonymiser::Dummy;
constexpr auto U = StoreAnonymiser::NewUid;

// The profile's table of attributes (action for each); sorted at first use. The image
// references (Referenced Image Sequence, Source Image Sequence) are kept with their UIDs
// replaced, which the profile allows, so that references within what is sent stay valid.
const R kRules[] = {
    {0x0008, 0x0012, X}, {0x0008, 0x0013, X},
    {0x0008, 0x0014, U}, {0x0008, 0x0015, X}, {0x0008, 0x0018, U}, {0x0008, 0x0020, Z}, {0x0008, 0x0021, X},
    {0x0008, 0x0022, X}, {0x0008, 0x0023, Z}, {0x0008, 0x0024, X}, {0x0008, 0x0025, X}, {0x0008, 0x002A, X},
    {0x0008, 0x0030, Z}, {0x0008, 0x0031, X}, {0x0008, 0x0032, X}, {0x0008, 0x0033, Z}, {0x0008, 0x0034, X},
    {0x0008, 0x0035, X}, {0x0008, 0x0050, Z}, {0x0008, 0x0058, U}, {0x0008, 0x0080, D}, {0x0008, 0x0081, X},
    {0x0008, 0x0082, X}, {0x0008, 0x0090, Z}, {0x0008, 0x0092, X}, {0x0008, 0x0094, X}, {0x0008, 0x0096, X},
    {0x0008, 0x010D, U}, {0x0008, 0x0201, X}, {0x0008, 0x1010, X}, {0x0008, 0x1030, X}, {0x0008, 0x103E, X},
    {0x0008, 0x1040, X}, {0x0008, 0x1048, X}, {0x0008, 0x1049, X}, {0x0008, 0x1050, X}, {0x0008, 0x1052, X},
    {0x0008, 0x1060, X}, {0x0008, 0x1062, X}, {0x0008, 0x1070, X}, {0x0008, 0x1072, X}, {0x0008, 0x1080, X},
    {0x0008, 0x1084, X}, {0x0008, 0x1110, X}, {0x0008, 0x1111, X}, {0x0008, 0x1120, X},
    {0x0008, 0x1155, U}, {0x0008, 0x1195, U}, {0x0008, 0x2111, X}, {0x0008, 0x3010, U},
    {0x0008, 0x4000, X}, {0x0008, 0x9123, U}, {0x0010, 0x0010, Z}, {0x0010, 0x0020, Z}, {0x0010, 0x0021, X},
    {0x0010, 0x0030, Z}, {0x0010, 0x0032, X}, {0x0010, 0x0040, Z}, {0x0010, 0x0050, X}, {0x0010, 0x0101, X},
    {0x0010, 0x0102, X}, {0x0010, 0x1000, X}, {0x0010, 0x1001, X}, {0x0010, 0x1002, X}, {0x0010, 0x1005, X},
    {0x0010, 0x1010, X}, {0x0010, 0x1020, X}, {0x0010, 0x1030, X}, {0x0010, 0x1040, X}, {0x0010, 0x1050, X},
    {0x0010, 0x1060, X}, {0x0010, 0x1080, X}, {0x0010, 0x1081, X}, {0x0010, 0x1090, X}, {0x0010, 0x2000, X},
    {0x0010, 0x2110, X}, {0x0010, 0x2150, X}, {0x0010, 0x2152, X}, {0x0010, 0x2154, X}, {0x0010, 0x2160, X},
    {0x0010, 0x2180, X}, {0x0010, 0x21A0, X}, {0x0010, 0x21B0, X}, {0x0010, 0x21C0, X}, {0x0010, 0x21D0, X},
    {0x0010, 0x21F0, X}, {0x0010, 0x2203, X}, {0x0010, 0x2297, X}, {0x0010, 0x2299, X}, {0x0010, 0x4000, X},
    {0x0018, 0x0010, Z}, {0x0018, 0x1000, X}, {0x0018, 0x1002, U}, {0x0018, 0x1004, X}, {0x0018, 0x1005, X},
    {0x0018, 0x1007, X}, {0x0018, 0x1008, X}, {0x0018, 0x1030, X}, {0x0018, 0x1400, X}, {0x0018, 0x4000, X},
    {0x0018, 0x700A, X}, {0x0018, 0x9424, X}, {0x0018, 0xA003, X}, {0x0020, 0x000D, U}, {0x0020, 0x000E, U},
    {0x0020, 0x0010, Z}, {0x0020, 0x0052, U}, {0x0020, 0x0200, U}, {0x0020, 0x3401, X}, {0x0020, 0x3404, X},
    {0x0020, 0x3406, X}, {0x0020, 0x4000, X}, {0x0020, 0x9158, X}, {0x0020, 0x9161, U}, {0x0020, 0x9164, U},
    {0x0028, 0x1199, U}, {0x0028, 0x1214, U}, {0x0028, 0x4000, X}, {0x0032, 0x0012, X}, {0x0032, 0x1020, X},
    {0x0032, 0x1021, X}, {0x0032, 0x1030, X}, {0x0032, 0x1032, X}, {0x0032, 0x1033, X}, {0x0032, 0x1060, X},
    {0x0032, 0x1070, X}, {0x0038, 0x0010, X}, {0x0038, 0x0011, X}, {0x0038, 0x001E, X}, {0x0038, 0x0020, X},
    {0x0038, 0x0021, X}, {0x0038, 0x0040, X}, {0x0038, 0x0050, X}, {0x0038, 0x0060, X}, {0x0038, 0x0061, X},
    {0x0038, 0x0062, X}, {0x0038, 0x0300, X}, {0x0038, 0x0400, X}, {0x0038, 0x0500, X}, {0x0038, 0x1234, X},
    {0x0038, 0x4000, X}, {0x0040, 0x0001, X}, {0x0040, 0x0002, X}, {0x0040, 0x0003, X}, {0x0040, 0x0004, X},
    {0x0040, 0x0005, X}, {0x0040, 0x0006, X}, {0x0040, 0x0007, X}, {0x0040, 0x000B, X}, {0x0040, 0x0010, X},
    {0x0040, 0x0011, X}, {0x0040, 0x0012, X}, {0x0040, 0x0241, X}, {0x0040, 0x0242, X}, {0x0040, 0x0243, X},
    {0x0040, 0x0244, X}, {0x0040, 0x0245, X}, {0x0040, 0x0248, X}, {0x0040, 0x0253, X}, {0x0040, 0x0254, X},
    {0x0040, 0x0275, X}, {0x0040, 0x0280, X}, {0x0040, 0x0555, X}, {0x0040, 0x1001, X}, {0x0040, 0x1004, X},
    {0x0040, 0x1005, X}, {0x0040, 0x1010, X}, {0x0040, 0x1011, X}, {0x0040, 0x1101, X}, {0x0040, 0x1102, X},
    {0x0040, 0x1103, X}, {0x0040, 0x1400, X}, {0x0040, 0x2001, X}, {0x0040, 0x2008, X}, {0x0040, 0x2009, X},
    {0x0040, 0x2010, X}, {0x0040, 0x2016, Z}, {0x0040, 0x2017, Z}, {0x0040, 0x2400, X}, {0x0040, 0x3001, X},
    {0x0040, 0x4023, U}, {0x0040, 0x4025, X}, {0x0040, 0x4027, X}, {0x0040, 0x4030, X}, {0x0040, 0x4034, X},
    {0x0040, 0x4035, X}, {0x0040, 0x4036, X}, {0x0040, 0x4037, X}, {0x0040, 0xA027, X}, {0x0040, 0xA073, X},
    {0x0040, 0xA075, D}, {0x0040, 0xA078, X}, {0x0040, 0xA07A, X}, {0x0040, 0xA07C, X}, {0x0040, 0xA088, Z},
    {0x0040, 0xA123, D}, {0x0040, 0xA124, U}, {0x0040, 0xA730, X}, {0x0040, 0xDB0C, U}, {0x0040, 0xDB0D, U},
    {0x0070, 0x0001, X}, {0x0070, 0x0084, Z}, {0x0070, 0x0086, X}, {0x0070, 0x031A, U}, {0x0088, 0x0140, U},
    {0x0088, 0x0200, X}, {0x0088, 0x0904, X}, {0x0088, 0x0906, X}, {0x0088, 0x0910, X}, {0x0088, 0x0912, X},
    {0x0400, 0x0100, X}, {0x0400, 0x0402, X}, {0x0400, 0x0403, X}, {0x0400, 0x0404, X}, {0x0400, 0x0550, X},
    {0x0400, 0x0561, X}, {0x2030, 0x0020, X}, {0x3006, 0x0024, U}, {0x3006, 0x00C2, U}, {0x300A, 0x0013, U},
    {0x300E, 0x0008, X}, {0x4000, 0x0010, X}, {0x4000, 0x4000, X}, {0x4008, 0x0042, X}, {0x4008, 0x0102, X},
    {0x4008, 0x010A, X}, {0x4008, 0x010B, X}, {0x4008, 0x010C, X}, {0x4008, 0x0111, X}, {0x4008, 0x0114, X},
    {0x4008, 0x0115, X}, {0x4008, 0x0118, X}, {0x4008, 0x0119, X}, {0x4008, 0x011A, X}, {0x4008, 0x0202, X},
    {0x4008, 0x0300, X}, {0x4008, 0x4000, X}, {0x5000, 0x0000, X}, {0x6000, 0x0022, X}, {0x6000, 0x3000, X},
    {0x6000, 0x4000, X}, {0xFFFA, 0xFFFA, X},
    // Later rows of the table: dates and times of capture, calibration, acquisition and
    // procedure steps, study comments, and the acquisition, observation, tracking and
    // specimen UIDs.
    {0x0008, 0x0017, U}, {0x0018, 0x1012, X}, {0x0018, 0x1014, X}, {0x0018, 0x1200, X}, {0x0018, 0x1201, X},
    {0x0018, 0x700C, X}, {0x0018, 0x9074, X}, {0x0018, 0x9151, X}, {0x0018, 0x9516, X}, {0x0018, 0x9517, X},
    {0x0032, 0x4000, X}, {0x0040, 0x0250, X}, {0x0040, 0x0251, X}, {0x0040, 0x0554, U}, {0x0040, 0xA171, U},
    {0x0062, 0x0021, U},
};

bool IsRepeatingCurve(uint16_t group) { return (group & 0xFF00) == 0x5000; }
bool IsRepeatingOverlay(uint16_t group) { return (group & 0xFF00) == 0x6000 && (group & 1) == 0; }

const R* Find(uint16_t group, uint16_t element) {
  const auto& rules = StoreAnonymiser::Rules();
  const uint16_t g = IsRepeatingOverlay(group) ? 0x6000 : group;
  const auto it = std::lower_bound(rules.begin(), rules.end(), std::make_pair(g, element),
                                   [](const R& r, const std::pair<uint16_t, uint16_t>& key) {
                                     return r.group != key.first ? r.group < key.first : r.element < key.second;
                                   });
  return it != rules.end() && it->group == g && it->element == element ? &*it : nullptr;
}

const char* DummyFor(DcmEVR vr) {
  switch (vr) {
    case EVR_PN: return "ANONYMOUS";
    case EVR_DA: return "19000101";
    case EVR_TM: return "000000";
    case EVR_DT: return "19000101000000";
    case EVR_AS: return "000Y";
    case EVR_LO: case EVR_SH: case EVR_LT: case EVR_ST: case EVR_UT: case EVR_CS: case EVR_UC: return "ANONYMIZED";
    default: return nullptr;
  }
}

}  // namespace

const std::vector<StoreAnonymiser::Rule>& StoreAnonymiser::Rules() {
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> r(std::begin(kRules), std::end(kRules));
    std::sort(r.begin(), r.end(),
              [](const Rule& a, const Rule& b) { return a.group != b.group ? a.group < b.group : a.element < b.element; });
    return r;
  }();
  return rules;
}

StoreAnonymiser::StoreAnonymiser(std::string patientName, std::string patientId, std::string site,
                                 std::string seriesDescription)
    : m_name(std::move(patientName)), m_id(std::move(patientId)), m_site(std::move(site)),
      m_description(std::move(seriesDescription)) {}

std::string StoreAnonymiser::MapUid(const std::string& original) {
  if (original.empty()) return original;
  auto it = m_uids.find(original);
  if (it != m_uids.end()) return it->second;
  std::string uid;
  if (!KxNewDicomUid(kUidRoot, uid)) KxNewRandomDicomUid(kUidRoot, uid);
  m_uids.emplace(original, uid);
  return uid;
}

void StoreAnonymiser::Walk(DcmItem& item) {
  for (long i = static_cast<long>(item.card()) - 1; i >= 0; --i) {
    DcmElement* element = item.getElement(static_cast<unsigned long>(i));
    if (!element) continue;
    const DcmTag& tag = element->getTag();
    const uint16_t group = tag.getGTag(), number = tag.getETag();
    // Private attributes, whole curves and whole overlays (their data, descriptions and
    // comments can hold identifying text or burnt-in marks) go.
    if ((group & 1) != 0 || IsRepeatingCurve(group) || IsRepeatingOverlay(group)) {
      delete item.remove(element);
      continue;
    }
    const R* rule = Find(group, number);
    if (rule) {
      switch (rule->action) {
        case Remove:
          delete item.remove(element);
          continue;
        case Empty:
          if (element->ident() == EVR_SQ) {
            auto* sequence = static_cast<DcmSequenceOfItems*>(element);
            while (sequence->card() > 0) delete sequence->remove(0UL);
          } else {
            element->clear();
          }
          continue;
        case Dummy:
          if (const char* dummy = DummyFor(element->ident())) {
            element->putString(dummy);
          } else {
            delete item.remove(element);
          }
          continue;
        case NewUid: {
          OFString value;
          std::string mapped;
          const unsigned long n = element->getVM();
          for (unsigned long k = 0; k < n; ++k) {
            if (element->getOFString(value, k).good()) {
              if (k) mapped += '\\';
              mapped += MapUid(value.c_str());
            }
          }
          element->putString(mapped.c_str());
          continue;
        }
      }
    }
    if (element->ident() == EVR_SQ) {
      auto* sequence = static_cast<DcmSequenceOfItems*>(element);
      for (unsigned long k = 0; k < sequence->card(); ++k) Walk(*sequence->getItem(k));
    }
  }
}

bool StoreAnonymiser::Apply(DcmItem& dataset, DcmMetaInfo* meta, std::string& error) {
  Walk(dataset);
  // The values the user typed, and the record that the identity was removed.
  const std::pair<DcmTagKey, std::string> values[] = {
      {DCM_PatientName, m_name},
      {DCM_PatientID, m_id},
      {DCM_PatientIdentityRemoved, "YES"},
      {DCM_DeidentificationMethod, "Basic Application Confidentiality Profile"},
  };
  for (const auto& [key, value] : values) {
    if (dataset.putAndInsertString(key, value.c_str()).bad()) {
      error = "cannot set the anonymised value of " + std::string(DcmTag(key).getTagName());
      return false;
    }
  }
  if (!m_site.empty()) dataset.putAndInsertString(DCM_InstitutionName, m_site.c_str());
  if (!m_description.empty()) dataset.putAndInsertString(DCM_SeriesDescription, m_description.c_str());
  if (meta) {
    // The file meta information: the new instance UID, and no sender's or private marks.
    OFString sop;
    if (dataset.findAndGetOFString(DCM_SOPInstanceUID, sop).good())
      meta->putAndInsertString(DCM_MediaStorageSOPInstanceUID, sop.c_str());
    for (const DcmTagKey& key : {DCM_SourceApplicationEntityTitle, DCM_SendingApplicationEntityTitle,
                                 DCM_ReceivingApplicationEntityTitle, DCM_PrivateInformationCreatorUID,
                                 DCM_PrivateInformation})
      meta->findAndDeleteElement(key);
  }
  return true;
}
