// The dataset side of matching an image to an image box of a hanging protocol.
#include <presentation/HPConfig.h>

#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcelem.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>

#include <algorithm>

namespace HP {
namespace {

std::string Trimmed(const OFString& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == OFString_npos) return std::string();
  const size_t last = text.find_last_not_of(" \t\r\n");
  return std::string(text.c_str() + first, last - first + 1);
}

// Whether some value of the element (any of a multi-valued one) equals the text.
bool ElementHolds(DcmElement* element, const std::string& value) {
  if (!element) return false;
  const unsigned long count = std::max<unsigned long>(element->getVM(), 1);
  for (unsigned long i = 0; i < count; ++i) {
    OFString text;
    if (element->getOFString(text, i).good() && Trimmed(text) == value) return true;
  }
  return false;
}

// Whether some element of the item, at any depth, holds the value.
bool ItemHolds(DcmItem* item, const std::string& value) {
  if (!item) return false;
  for (unsigned long e = 0; e < item->card(); ++e) {
    DcmElement* element = item->getElement(e);
    if (!element) continue;
    if (element->ident() == EVR_SQ) {
      auto* sequence = static_cast<DcmSequenceOfItems*>(element);
      for (unsigned long i = 0; i < sequence->card(); ++i)
        if (ItemHolds(sequence->getItem(i), value)) return true;
    } else if (ElementHolds(element, value)) {
      return true;
    }
  }
  return false;
}

bool TagHolds(DcmItem* dataset, const CHPMatchingTag& tag) {
  DcmElement* element = nullptr;
  if (dataset->findAndGetElement(DcmTagKey(tag.m_nGroup, tag.m_nElement), element, OFTrue).bad() || !element)
    return false;
  if (element->ident() != EVR_SQ) return ElementHolds(element, tag.m_strValue);
  auto* sequence = static_cast<DcmSequenceOfItems*>(element);
  for (unsigned long i = 0; i < sequence->card(); ++i)
    if (ItemHolds(sequence->getItem(i), tag.m_strValue)) return true;
  return false;
}

}  // namespace

bool CHPImageBox::MatchesTags(DcmItem* dataset) const {
  if (!dataset || m_matchingTags.empty()) return false;
  for (const CHPMatchingTag& tag : m_matchingTags)
    if (!TagHolds(dataset, tag)) return false;
  return true;
}

bool CHPImageBox::HasExcludedTag(DcmItem* dataset) const {
  if (!dataset) return false;
  for (const CHPMatchingTag& tag : m_missingTags)
    // Searched into the items of every sequence as well.
    if (dataset->tagExists(DcmTagKey(tag.m_nGroup, tag.m_nElement), OFTrue)) return true;
  return false;
}

bool CHPImageBox::AcceptsKind(const std::string& kind) const {
  return !kind.empty() && std::find(m_dicomProperties.begin(), m_dicomProperties.end(), kind) != m_dicomProperties.end();
}

}  // namespace HP
