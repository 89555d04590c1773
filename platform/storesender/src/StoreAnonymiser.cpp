// The basic confidentiality profile.
#include <storesender/StoreAnonymiser.h>

#include <win32/uids.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdatset.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcmetinf.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvr.h>
#include <dcmtk/dcmdata/dcxfer.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <vector>

namespace {

using R = StoreAnonymiser::Rule;

struct Row {
  uint16_t group, element, groupMask, elementMask;
  const char* action;
  bool retired;
  const char* keyword;
};

// The profile's table, made at build time from data/basic-confidentiality-profile.tsv,
// then the rows applied beyond it (data/beyond-the-table.tsv).
const Row kTableRows[] = {
#include "ConfidentialityTable.inc"
};
const Row kBeyondRows[] = {
#include "BeyondTheTable.inc"
};

StoreAnonymiser::Action ActionOf(const char* text) {
  using A = StoreAnonymiser;
  const std::string t = text;
  if (t == "X") return A::Remove;
  if (t == "Z") return A::Empty;
  if (t == "D") return A::Dummy;
  if (t == "U") return A::NewUid;
  if (t == "K") return A::Keep;
  if (t == "C") return A::Clean;
  if (t == "X/Z") return A::RemoveOrEmpty;
  if (t == "X/D") return A::RemoveOrDummy;
  if (t == "Z/D") return A::EmptyOrDummy;
  if (t == "X/Z/D") return A::RemoveEmptyOrDummy;
  return A::RemoveEmptyOrNewUids;  // "X/Z/U*", the last the table's script accepts
}

bool IsRepeatingCurve(uint16_t group) { return (group & 0xFF00) == 0x5000; }
bool IsRepeatingOverlay(uint16_t group) { return (group & 0xFF00) == 0x6000 && (group & 1) == 0; }
bool IsTrailingPadding(uint16_t group, uint16_t element) { return group == 0xFFFC && element == 0xFFFC; }

bool IsBinary(DcmEVR vr) {
  return vr == EVR_OB || vr == EVR_OW || vr == EVR_UN || vr == EVR_ox || vr == EVR_px || vr == EVR_pixelSQ;
}

// The value of an element as stored, whatever its representation (a UID read from a file
// whose syntax said nothing of its VR is a byte array).
std::vector<std::string> Values(DcmElement& element) {
  std::vector<std::string> out;
  if (IsBinary(element.ident())) {
    Uint8* bytes = nullptr;
    if (element.getUint8Array(bytes).bad() || !bytes) return out;
    std::string text(reinterpret_cast<const char*>(bytes), element.getLength());
    while (!text.empty() && (text.back() == '\0' || text.back() == ' ')) text.pop_back();
    size_t start = 0;
    for (size_t at; (at = text.find('\\', start)) != std::string::npos; start = at + 1)
      out.push_back(text.substr(start, at - start));
    out.push_back(text.substr(start));
    return out;
  }
  OFString value;
  for (unsigned long k = 0; k < element.getVM(); ++k)
    if (element.getOFString(value, k).good()) out.push_back(value.c_str());
  return out;
}

bool PutBytes(DcmElement& element, std::string bytes) {
  if (bytes.size() % 2) bytes.push_back('\0');
  if (element.ident() == EVR_OW) {
    std::vector<Uint16> words((bytes.size() + 1) / 2, 0);
    std::memcpy(words.data(), bytes.data(), bytes.size());
    return element.putUint16Array(words.data(), static_cast<unsigned long>(words.size())).good();
  }
  return element.putUint8Array(reinterpret_cast<const Uint8*>(bytes.data()), static_cast<unsigned long>(bytes.size()))
      .good();
}

}  // namespace

const std::vector<StoreAnonymiser::Rule>& StoreAnonymiser::Rules() {
  static const std::vector<Rule> rules = [] {
    std::vector<Rule> r;
    for (const Row& row : kTableRows)
      r.push_back(Rule{row.group, row.element, row.groupMask, row.elementMask, ActionOf(row.action), row.retired,
                       row.keyword});
    for (const Row& row : kBeyondRows)
      r.push_back(Rule{row.group, row.element, row.groupMask, row.elementMask, ActionOf(row.action), row.retired,
                       row.keyword});
    return r;
  }();
  return rules;
}

size_t StoreAnonymiser::TableRowCount() { return std::size(kTableRows); }

const StoreAnonymiser::Rule* StoreAnonymiser::Find(uint16_t group, uint16_t element) {
  // An exact row before a repeating one.
  const Rule* repeating = nullptr;
  for (const Rule& rule : Rules()) {
    if (!rule.Matches(group, element)) continue;
    if (rule.groupMask == 0xFFFF && rule.elementMask == 0xFFFF) return &rule;
    if (!repeating) repeating = &rule;
  }
  return repeating;
}

StoreAnonymiser::Action StoreAnonymiser::Applied(Action action, bool sequence) {
  switch (action) {
    case RemoveOrEmpty: return Empty;
    case RemoveOrDummy: return sequence ? Remove : Dummy;
    case EmptyOrDummy:
    case RemoveEmptyOrDummy: return sequence ? Empty : Dummy;
    case Clean: return Dummy;
    case RemoveEmptyOrNewUids: return NewUid;
    default: return action;
  }
}

std::string StoreAnonymiser::DummyText(const char* vr) {
  const std::string v = vr ? vr : "";
  if (v == "PN") return "ANONYMOUS";
  if (v == "DA") return "19000101";
  if (v == "TM") return "000000";
  if (v == "DT") return "19000101000000";
  if (v == "AS") return "000Y";
  if (v == "AE") return "ANONYMOUS";
  if (v == "UR") return "urn:anonymous";
  if (v == "LO" || v == "SH" || v == "LT" || v == "ST" || v == "UT" || v == "CS" || v == "UC") return "ANONYMIZED";
  if (v == "DS" || v == "IS" || v == "US" || v == "SS" || v == "UL" || v == "SL" || v == "FL" || v == "FD" ||
      v == "UV" || v == "SV")
    return "0";
  return "";
}

StoreAnonymiser::StoreAnonymiser(std::string patientName, std::string patientId, std::string site,
                                 std::string seriesDescription, std::string uidRoot)
    : m_name(std::move(patientName)), m_id(std::move(patientId)), m_site(std::move(site)),
      m_description(std::move(seriesDescription)), m_root(std::move(uidRoot)) {
  if (!KxIsValidUid(m_root)) m_root = "2.25";
}

std::string StoreAnonymiser::MapUid(const std::string& original) {
  if (original.empty()) return original;
  auto it = m_uids.find(original);
  if (it != m_uids.end()) return it->second;
  std::string uid;
  if (!KxNewDicomUid(m_root, uid) && !KxNewRandomDicomUid(m_root, uid)) KxNewRandomDicomUid("2.25", uid);
  m_uids.emplace(original, uid);
  return uid;
}

void StoreAnonymiser::KeepUid(const std::string& uid) {
  if (!uid.empty()) m_uids[uid] = uid;
}

// Applies one action to an element of the item; true when the element stays and its items
// (a sequence's) are to be walked in turn.
bool StoreAnonymiser::ApplyRule(DcmItem& item, DcmElement* element, Action action) {
  const DcmEVR vr = element->ident();
  auto mapUids = [&] {
    std::string mapped;
    const std::vector<std::string> values = Values(*element);
    for (size_t k = 0; k < values.size(); ++k) {
      if (k) mapped += '\\';
      mapped += MapUid(values[k]);
    }
    if (IsBinary(vr)) return PutBytes(*element, mapped);
    return element->putString(mapped.c_str()).good();
  };
  switch (action) {
    case Keep: return true;
    case Remove: delete item.remove(element); return false;
    case Empty:
      if (vr == EVR_SQ) {
        auto* sequence = static_cast<DcmSequenceOfItems*>(element);
        while (sequence->card() > 0) delete sequence->remove(0UL);
      } else {
        element->clear();
      }
      return false;
    case NewUid:
      // A sequence of references keeps its items, whose UIDs the walk replaces.
      if (vr == EVR_SQ) return true;
      if (!mapUids()) delete item.remove(element);
      return false;
    default: break;
  }
  // A dummy: items of a sequence cleaned in turn; a value of the VR's kind that says
  // nothing of the original.
  if (vr == EVR_SQ) return true;
  bool done = false;
  if (vr == EVR_UI) {
    done = mapUids();
  } else if (IsBinary(vr)) {
    done = PutBytes(*element, std::string(std::max<size_t>(2, element->getLength()), '\0'));
  } else {
    const std::string dummy = DummyText(DcmVR(vr).getValidVRName());
    done = !dummy.empty() && element->putString(dummy.c_str()).good();
  }
  if (!done) delete item.remove(element);
  return false;
}

void StoreAnonymiser::Walk(DcmItem& item) {
  for (long i = static_cast<long>(item.card()) - 1; i >= 0; --i) {
    DcmElement* element = item.getElement(static_cast<unsigned long>(i));
    if (!element) continue;
    const DcmTag& tag = element->getTag();
    const uint16_t group = tag.getGTag(), number = tag.getETag();
    // Private attributes, whole curves and whole overlays (their data, descriptions and
    // comments can hold identifying text or burnt-in marks), and the trailing padding
    // (whatever bytes the source left there) go.
    if ((group & 1) != 0 || IsRepeatingCurve(group) || IsRepeatingOverlay(group) || IsTrailingPadding(group, number)) {
      delete item.remove(element);
      continue;
    }
    if (const Rule* rule = Find(group, number))
      if (!ApplyRule(item, element, Applied(rule->action, element->ident() == EVR_SQ))) continue;
    if (element->ident() == EVR_SQ) {
      auto* sequence = static_cast<DcmSequenceOfItems*>(element);
      for (unsigned long k = 0; k < sequence->card(); ++k) Walk(*sequence->getItem(k));
    }
  }
}

// Overlays kept in unused bits of the pixel data (an old form: the overlay group gives the
// bit and no data of its own) would carry their marks in the pixels after their groups are
// gone: those bits are cleared. False when the pixel data is compressed (the bits cannot be
// reached without decoding it).
bool StoreAnonymiser::ClearEmbeddedOverlays(DcmItem& dataset, std::string& error) {
  Uint16 allocated = 0;
  if (dataset.findAndGetUint16(DCM_BitsAllocated, allocated).bad() || (allocated != 8 && allocated != 16)) return true;
  unsigned mask = 0;
  for (Uint16 group = 0x6000; group <= 0x601E; group = static_cast<Uint16>(group + 2)) {
    Uint16 bits = 0, position = 0;
    if (dataset.findAndGetUint16(DcmTagKey(group, 0x0100), bits).bad() || bits <= 1) continue;
    if (dataset.tagExists(DcmTagKey(group, 0x3000))) continue;  // its own data: removed with the group
    if (dataset.findAndGetUint16(DcmTagKey(group, 0x0102), position).bad() || position >= allocated) continue;
    mask |= 1u << position;
  }
  if (!mask) return true;
  DcmElement* pixels = nullptr;
  if (dataset.findAndGetElement(DCM_PixelData, pixels).bad() || !pixels) return true;
  const auto* whole = dynamic_cast<const DcmDataset*>(&dataset);
  if (pixels->getLength() == DCM_UndefinedLength || (whole && DcmXfer(whole->getOriginalXfer()).isEncapsulated())) {
    error = "an overlay kept in the pixel data of a compressed image cannot be removed";
    return false;
  }
  if (allocated == 16) {
    Uint16* words = nullptr;
    if (pixels->getUint16Array(words).bad() || !words) return true;
    const unsigned long n = pixels->getLength() / 2;
    for (unsigned long i = 0; i < n; ++i) words[i] = static_cast<Uint16>(words[i] & ~mask);
  } else {
    Uint8* bytes = nullptr;
    if (pixels->getUint8Array(bytes).bad() || !bytes) return true;
    for (unsigned long i = 0; i < pixels->getLength(); ++i) bytes[i] = static_cast<Uint8>(bytes[i] & ~mask);
  }
  return true;
}

bool StoreAnonymiser::Apply(DcmItem& dataset, DcmMetaInfo* meta, std::string& error) {
  if (!ClearEmbeddedOverlays(dataset, error)) return false;
  Walk(dataset);
  // The values the user typed (an empty name or ID is the profile's empty value), and the
  // record that the identity was removed.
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
    for (const DcmTagKey& key : {DCM_SourceApplicationEntityTitle, DCM_SendingApplicationEntityTitle,
                                 DCM_ReceivingApplicationEntityTitle, DCM_PrivateInformationCreatorUID,
                                 DCM_PrivateInformation})
      meta->findAndDeleteElement(key);
    Walk(*meta);
    OFString sop;
    if (dataset.findAndGetOFString(DCM_SOPInstanceUID, sop).good())
      meta->putAndInsertString(DCM_MediaStorageSOPInstanceUID, sop.c_str());
  }
  return true;
}

bool StoreAnonymiser::ApplyToFile(DcmFileFormat& file, std::string& error) {
  DcmDataset* dataset = file.getDataset();
  DcmMetaInfo* meta = file.getMetaInfo();
  if (!dataset || !meta) {
    error = "no data set";
    return false;
  }
  if (!Apply(*dataset, meta, error)) return false;
  // A new file object starts with a preamble of zeros: the meta information and the data
  // set move into it.
  DcmFileFormat fresh;
  for (unsigned long i = 0; i < meta->card(); ++i)
    if (fresh.getMetaInfo()->insert(static_cast<DcmElement*>(meta->getElement(i)->clone()), true).bad()) {
      error = "cannot copy the meta information";
      return false;
    }
  *fresh.getDataset() = *dataset;
  file = fresh;
  return true;
}
