/*
 * Turns a loaded overlay description into text and graphic elements for one DICOM image. A caller
 * loads a section, finds a configuration by the image's tags or by its name, and passes the
 * resulting index to the build step. That step walks the configuration's groups, composes a line
 * for each item that shows DICOM data, and hands the elements from the factory to the manager.
 * Finding and building only read the loaded configurations, so one load can serve many images.
 */
#include <viewgrid/IIB_ImageInfoBuilder.h>

#include <corekit/CDate.h>
#include <corekit/CDateHeure.h>
#include <corekit/CHeure.h>
#include <foundation/GFont.h>
#include <imagebank/CDICOMImage.h>
#include <imagebank/DicomTextHelpers.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_Manager.h>
#include <shapekit/GE_TextBox.h>
#include <win32/cnumbers.h>

#include <dcmtk/dcmdata/dctk.h>
#include <libintl.h>

#include <algorithm>
#include <cmath>
#include <list>

namespace IIB {

namespace {

const DcmTagKey kViewCodeSequence(0x0054, 0x0220);
const DcmTagKey kViewModifierCodeSequence(0x0054, 0x0222);
const DcmTagKey kViewPosition(0x0018, 0x5101);

std::string LeftTrimmed(const CString& text) {
  std::string s = text.GetString();
  // For a text of spaces only, the search gives npos and erase removes everything, so the result
  // is empty and needs no check of its own.
  s.erase(0, s.find_first_not_of(' '));
  return s;
}

// A decimal value by the factor and precision of its part.
std::string FormatDecimal(const std::string& value, const CImageInfosPart& part) {
  double v = KxAtofC(value.c_str());
  // A factor within 1e-10 of zero counts as not set and leaves the value unscaled instead of
  // turning it into 0.
  if (std::fabs(part.factor) >= 1e-10 && std::fabs(part.factor - 1.0) >= 1e-10) v *= part.factor;
  // A negative precision wraps to a huge unsigned number, so the single test against 10 also sends
  // it to the plain "%f" form with six decimals.
  const unsigned precision = static_cast<unsigned>(part.precision);
  if (precision > 10) return KxFormatC("%f", v);
  // Whole numbers lose their decimals whatever the precision: with precision 2, 3.0 gives "3"
  // while 2.5 gives "2.50".
  if (std::fabs(v - std::trunc(v)) < 1e-10) return KxFormatC("%.0f", v);
  return KxFormatC("%.*f", static_cast<int>(precision), v);
}

// A DICOM value as the overlay shows it, by its value representation.
std::string FormatValue(const CDICOMImage& image, const CImageInfosPart& part) {
  const DcmTagKey key(part.group, part.element);
  std::string value;
  if (!image.GetInfoInDataset(key, &value) || value.empty()) {
    // Only the view code has a substitute: when it is absent or empty, the view position is read
    // and converted in place. The key stays that of the view code, so the switch below works with
    // that tag's representation.
    if (key != kViewCodeSequence || !image.GetInfoInDataset(kViewPosition, &value) || value.empty()) return {};
    CDICOMImage::mammoImageViewCodeMeaningToCodeValue(&value);
  }
  DcmTag tag(key);
  switch (tag.getEVR()) {
    case EVR_DA: {
      VARN_Utils::CDateDICOM date(value.c_str());
      // An invalid date gives an empty text, which BuildLine counts as no value. An invalid time
      // or date-time below keeps its raw text instead.
      value = date.o_bIsValid() ? LeftTrimmed(date.o_strGetDisplayString()) : std::string();
      break;
    }
    case EVR_TM: {
      VARN_Utils::CHeureDICOM time(value.c_str());
      if (time.o_bIsValid()) value = LeftTrimmed(time.o_strGetDisplayString());
      break;
    }
    case EVR_DT: {
      VARN_Utils::CDateHeureDICOM stamp(value.c_str());
      if (stamp.o_bIsValid()) value = LeftTrimmed(stamp.o_strGetDisplayString());
      break;
    }
    case EVR_PN: {
      CString first, last, middle, prefix, suffix;
      ConvertFromDicomName(CString(value.c_str()), first, last, middle, prefix, suffix);
      // The first name comes before the last name, and the separating space is added only when
      // there is a last name. Middle name, prefix and suffix are parsed but not shown.
      value = last.IsEmpty() ? std::string(first.GetString())
                             : std::string(first.GetString()) + " " + last.GetString();
      break;
    }
    default:
      break;
  }
  // Factor and precision take effect only for floating-point representations; other numeric values
  // keep the text of the dataset.
  if (IsFloatValueRepresentation(&tag) && !value.empty()) value = FormatDecimal(value, part);
  CDICOMImage::mammoImageViewToCodeValueCodeMeaning(&value);
  return value;
}

// The labels of the view modifiers, as the part asks for them.
std::string FormatViewModifiers(const CDICOMImage& image, const CImageInfosPart& part) {
  std::list<std::string> codes;
  if (!image.GetSubValues(kViewCodeSequence, kViewModifierCodeSequence, codes)) return {};
  std::vector<std::string> labels;
  // Each code is taken by copy because the conversion rewrites its argument.
  for (std::string code : codes) {
    CDICOMImage::mammoImageViewToCodeValueCodeMeaning(&code);
    labels.push_back(code);
  }
  std::sort(labels.begin(), labels.end());
  // The part picks one of two label sets, and prefix wins when both flags are set. For the labels
  // M and RL, suffix alone gives "RL"; any other combination of flags gives "M".
  const bool suffixes = part.suffix && !part.prefix;
  std::string text;
  for (const std::string& label : labels) {
    // These labels stand alone and discard what was collected before them: ID and TAN with the
    // suffix set give "TAN", not "IDTAN".
    if (label == "CV" || label == "AT" || label == "TAN") return label;
    const bool wanted = suffixes ? (label == "RL" || label == "RM" || label == "RI" || label == "RS" || label == "ID")
                                 : (label == "M" || label == "S");
    if (wanted) text += label;
  }
  return text;
}

}  // namespace

CImageInfoBuilder::CImageInfoBuilder() : m_infos(std::make_unique<CImageInfos>()) {}
CImageInfoBuilder::~CImageInfoBuilder() = default;

bool CImageInfoBuilder::Load(const char* path, const char* section) { return m_infos->Load(path, section); }

// As with a load from a file, the configurations found are appended to those already held. Both
// searches return the first hit, so earlier loads take precedence.
bool CImageInfoBuilder::Load(const void* xml, unsigned length, const char* section) {
  return m_infos->Load(xml, length, section);
}

// Configurations are tried in load order and the first one accepted wins, so a narrow one has to
// stand before a broader one. The result is -1 when none is accepted, which BuildInfos refuses.
int CImageInfoBuilder::FindConfigForImage(const CDICOMImage& image) const {
  for (size_t i = 0; i < m_infos->configs.size(); ++i) {
    const CImageInfosConfig& config = m_infos->configs[i];
    if (config.matchingTags.empty()) continue;  // found by name only
    bool result = false, rejected = false;
    for (const auto& matching : config.matchingTags) {
      CString value;
      if (image.GetStringVR(DcmTagKey(matching.group, matching.element), value, false))
        result = FindStringWithWildCard(value, CString(matching.pattern.c_str())) != 0;
      if (!result) {
        rejected = true;
        break;
      }
    }
    if (!rejected) return static_cast<int>(i);
  }
  return -1;
}

int CImageInfoBuilder::FindConfigByName(const std::string& name) const {
  for (size_t i = 0; i < m_infos->configs.size(); ++i)
    if (m_infos->configs[i].name == name) return static_cast<int>(i);
  return -1;
}

std::string CImageInfoBuilder::BuildLine(const CDICOMImage& image, const CImageInfosItem& item) {
  std::string line;
  bool hasValues = false, anyValue = false;
  for (const CImageInfosPart& part : item.parts) {
    if (part.kind == CImageInfosPart::kLiteral) {
      line += part.translate ? dgettext("KoltOXU", part.text.c_str()) : part.text;
    } else if (part.group == 0x0054 && part.element == 0x0222) {
      // View modifiers do not count as a value: they neither keep a line whose values are all
      // empty nor cause a line without values to be dropped.
      line += FormatViewModifiers(image, part);
    } else {
      hasValues = true;
      const std::string value = FormatValue(image, part);
      if (!value.empty()) anyValue = true;
      line += value;
    }
  }
  // A label is not shown without its value.
  if (hasValues && !anyValue) return {};
  return line;
}

bool CImageInfoBuilder::BuildInfos(const CDICOMImage& image, int index, int layers, IImageInfoFactory& factory,
                                   GE_Manager& manager) const {
  // The lower bound also catches the -1 of a failed search, before the cast to size_t could turn
  // it into a huge index.
  if (index < 0 || index >= static_cast<int>(m_infos->configs.size())) return false;
  const CImageInfosConfig& config = m_infos->configs[static_cast<size_t>(index)];
  for (const CImageInfosItemGroup& group : config.groups) {
    for (const CImageInfosItem& item : group.items) {
      GE_StaticText* element =
          item.nonDicomInfo.empty()
              ? factory.CreateText(BuildLine(image, item).c_str(), group.position.c_str(), layers)
              : factory.CreateNonDicomText(item.nonDicomInfo.c_str(), group.position.c_str(), layers);
      if (!element) continue;
      element->SetTextScaling(item.fontScaling);
      element->SetTextExtent(0.45f);
      element->SetTextOffset(0.5f);
      FWK::GFont font;
      font.SetFaceName(item.font.c_str());
      int mask = 2;
      // The colour and its grayscale are set only for an item that has a colour, and the mask
      // passed with the font differs accordingly.
      if (item.colour != CImageInfosItem::kNoColour) {
        GE_Color colour(item.colour);
        colour.CalcGrayscale();
        font.SetColor(colour);
        font.SetGrayscale(colour.GetGrayscale());
        mask = 6;
      }
      element->SetTextFont(font, mask);
      // The container is set before the manager receives the element, here and for the objects
      // below.
      element->SetContainer(manager.GetContainer());
      manager.AddElement(element);
    }
    for (const std::string& kind : group.objects) {
      GE_Static* object = factory.CreateObject(kind.c_str(), group.position.c_str(), layers);
      if (!object) continue;
      object->SetContainer(manager.GetContainer());
      manager.AddElement(object);
    }
  }
  return true;
}

}  // namespace IIB
