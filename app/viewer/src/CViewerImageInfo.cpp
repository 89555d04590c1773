// The viewer image's text factory and its image-information facade.
#include <viewer/CViewerImageInfo.h>

#include <viewer/CViewerImage.h>
#include <viewer/Vwr_GE_StaticText.h>

#include <viewer/CParametresImage.h>
#include <viewer/CVARNSerie.h>

#include <corekit/CDate.h>
#include <corekit/nsModality.h>
#include <foundation/GParameterSet.h>
#include <imagebank/CVARNImage.h>
#include <shapekit/GE_Ruler.h>
#include <viewgrid/IIB_ImageInfoBuilder.h>

#include <libintl.h>

#include <mutex>

// Strings wrapped in _() are looked up by gettext at run time, so their text depends on the
// current locale, and a string without a translation comes back unchanged.
#define _(text) gettext(text)

namespace {

// The two builders shared by the facades of all images. The mutex guards both pointers. A build
// copies the pointer it needs under the lock and then works on its copy, so SetBuilders can swap
// the pair while a build runs without destroying the builder in use.
struct Builders {
  std::mutex mutex;
  std::shared_ptr<const IIB::CImageInfoBuilder> screen, print;
};

// The static is made on the first call, and the language guarantees that this happens once even if
// several threads arrive together.
Builders& TheBuilders() {
  static Builders builders;
  return builders;
}

}  // namespace

// Turns an item name into its index in the table, or -1 when the name is unknown. The index is the
// code later handed to the image's text callback, so the order of the names is part of the
// contract with that callback.
int CViewerImageInfoFactory::GetItemKind(const std::string& name) {
  // The empty slot at 10 holds its place so that the later names keep their codes:
  // "PatientOrientation" stays 11 and "ViewInfo" stays 15. Inserting or removing a name would
  // shift every code after it.
  static const char* const kNames[] = {"ImageIndex",  "SeriesIndex",       "StudyIndex",     "WindowLevelAndWidth",
                                       "WindowWidth", "WindowLevel",       "ZoomFactor",     "FrameNumber",
                                       "CompressionFormat", "FrameRate",   nullptr,          "PatientOrientation",
                                       "UserPatientOrientation", "StudyInfo", "PartialView", "ViewInfo"};
  for (int kind = 0; kind < static_cast<int>(sizeof kNames / sizeof kNames[0]); ++kind)
    if (kNames[kind] && name == kNames[kind]) return kind;
  return -1;
}

// Makes the one graphic kind known here, "scale". A null or different kind, or a position where
// CreateScale puts no scale, gives null, so the caller must check the result.
GE_Static* CViewerImageInfoFactory::CreateObject(const char* kind, const char* position, int layers) const {
  if (kind != nullptr && std::string(kind) == "scale") return CreateScale(position, layers);
  return nullptr;
}

// Places a ruler by the position code: left, right, or one of the codes 2, 6 and 8. Other codes
// give null. The turn flag that GetPosition returns is not used here, because rotation depends on
// the modality instead.
GE_Scale* CViewerImageInfoFactory::CreateScale(const char* position, int layers) const {
  bool turns = false;
  const int anchor = static_cast<int>(GetPosition(position ? position : "", turns));
  const CVARNSerie* series = m_image.GetSerie();
  // An image without a series counts as not being mammography, so its left or right scale is made
  // non-rotatable.
  const bool mammo = series != nullptr && series->GetModality() == nsModality::MG;
  GE_Scale* scale = nullptr;
  switch (anchor) {
    case GE_DIR_LEFT:
      scale = new GE_Scale(nullptr);
      scale->SetOriginalPosition(GE_DIR_LEFT);
      scale->SetRotatable(mammo);
      break;
    case GE_DIR_RIGHT:
      scale = new GE_Scale(nullptr);
      scale->SetRotatable(mammo);
      break;
    case 2:
    case 6:
    case 8:
      // A multi-frame image shows its cine bar along the top and bottom edges.
      if (m_image.GetFrameCount() > 1) return nullptr;
      // The frame count is tested before this allocation, so the early return leaves no scale
      // behind.
      scale = new GE_Scale(nullptr);
      scale->SetOriginalPosition(static_cast<GE_Dir>(anchor));
      break;
    default:
      return nullptr;
  }
  scale->SetLayers(layers);
  return scale;
}

// A null position is treated as an empty one, and GetPosition decides which direction that gives.
GE_StaticText* CViewerImageInfoFactory::CreateStaticText(const char* position) const {
  bool turns = false;
  GE_Dir direction = GetPosition(position ? position : "", turns);
  // Only the top-left texts know the image's cell, so only they move aside for its side
  // controls.
  return new Vwr_GE_StaticText(nullptr, direction, turns, direction == GE_DIR_TOPLEFT ? &m_image : nullptr);
}

// Fills a text from something other than a plain DICOM attribute. Names with the property prefix
// are read from the display state's parameter set and put in as fixed text. The other known names
// get a callback instead, so that values such as the zoom factor can follow the image.
bool CViewerImageInfoFactory::BuildNonDicomString(std::string name, GE_StaticText& element) const {
  static const std::string kPropertyPrefix = "DicomProperty:";
  if (name.compare(0, kPropertyPrefix.size(), kPropertyPrefix) == 0) {
    const CParametresImage* state = m_image.GetDisplayState();
    std::shared_ptr<FWK::GParameterSet> properties = state ? state->GetParameterSet() : nullptr;
    if (properties) {
      FWK::EPS_ERROR_CODE error = FWK::EPS_OK;
      // The part after the prefix is the key: "DicomProperty:Abc" looks up "Abc". A failed lookup
      // or a null value empties the element, while an image without a parameter set leaves the
      // element's text as it was.
      const char* value = properties->GetStringValue(name.substr(kPropertyPrefix.size()), 0, &error);
      element.SetText(error == FWK::EPS_OK && value ? value : "");
    }
    return false;
  }
  int kind = GetItemKind(name);
  if (kind < 0) return false;
  // Frame number and frame rate mean nothing for a single frame.
  if ((kind == 7 || kind == 9) && m_image.GetFrameCount() <= 1) return false;
  // The element receives the image's address, so the image must outlive every text that may still
  // call back.
  element.SetCallback(&CViewerImage::ImageInfoTextCallback, &m_image, kind);
  return true;
}

// Asks the image for the position, which gives both the direction code and whether the position
// turns with the image. The code is cast unchecked, so GetInfoPosition must return values that fit
// GE_Dir.
GE_Dir CViewerImageInfoFactory::GetPosition(std::string position, bool& turnsWithImage) const {
  bool opposite = false;
  int code = m_image.GetInfoPosition(position, opposite);
  // Corner texts stay where they are; the mammography positions follow the image side.
  turnsWithImage = opposite;
  return static_cast<GE_Dir>(code);
}

// Converts a DICOM date to its display form. A date that does not parse gives an empty string, not
// the raw input.
std::string FormatDicomDate(const std::string& text) {
  VARN_Utils::CDateDICOM date(text.c_str());
  if (!date.o_bIsValid()) return std::string();
  std::string shown = date.o_strGetDisplayString().GetString();
  // Leading blanks are cut, so " 3 May" becomes "3 May". A string of blanks alone becomes empty,
  // which also keeps substr from being called with npos.
  const size_t first = shown.find_first_not_of(" \t");
  return first == std::string::npos ? std::string() : shown.substr(first);
}

// Composes the texts that come straight from the CAD report. False means that the name is not one
// of these or, for the model information, that there is nothing to show. The other items return
// true even when the report's value is empty, so their label still appears.
bool CViewerCadImageInfoFactory::GetReportText(const std::string& name, std::string& text) const {
  if (name == "Manufacturer") {
    text = std::string("CAD : ") + m_presentation.GetManufacturer();
  } else if (name == "CAD:ModelInfo") {
    // Either half may be missing. Model "M1" with version "2.0" gives "M1 (SoftVer: 2.0)", the
    // version alone gives "SoftVer: 2.0", and the model alone gives "M1".
    const std::string model = m_presentation.GetManufacturerModelName();
    const std::string version = m_presentation.GetSoftwareVersions();
    if (!model.empty() && !version.empty())
      text = model + " (" + _("SoftVer: ") + version + ")";
    else if (!version.empty())
      text = std::string(_("SoftVer: ")) + version;
    else if (!model.empty())
      text = model;
    else
      return false;
  } else if (name == "ContentDate") {
    text = FormatDicomDate(m_presentation.GetContentDate());
  } else if (name == "ContentTime") {
    text = m_presentation.GetContentTime();
  } else if (name == "CAD:SummaryOfAnalyses") {
    text = std::string(_("Analysis Summary")) + ": " + m_presentation.GetSummaryOfAnalyses();
  } else if (name == "CAD:SummaryOfDetections") {
    text = std::string(_("Detection Summary")) + ": " + m_presentation.GetSummaryOfDetections();
  } else {
    return false;
  }
  // The texts are formatted into a buffer of 512 characters.
  if (text.size() > 511) text.resize(511);
  return true;
}

// Tries three sources in order: values served by the presentation's callback, texts from the
// report, then the image items of the base class. A name found earlier hides the same name further
// on.
bool CViewerCadImageInfoFactory::BuildNonDicomString(std::string name, GE_StaticText& element) const {
  static const struct {
    const char* name;
    int code;
  } kCallbackItems[] = {{"CAD:MicrosSensitivity", CCadPresentation::INFO_MICROS_SENSITIVITY},
                        {"CAD:MassesSensitivity", CCadPresentation::INFO_MASSES_SENSITIVITY},
                        {"CAD:NbMasses", CCadPresentation::INFO_MASSES},
                        {"CAD:NbMicros", CCadPresentation::INFO_MICROS},
                        {"CAD:NbClusters", CCadPresentation::INFO_CLUSTERS},
                        {"Tooltip", CCadPresentation::INFO_TOOLTIP}};
  for (const auto& item : kCallbackItems)
    if (name == item.name) {
      // The presentation's address is kept for the callback, so the presentation must live as long
      // as the text can be refreshed.
      element.SetCallback(&CCadPresentation::FillCadInfoText, &m_presentation, item.code);
      return true;
    }
  std::string text;
  if (GetReportText(name, text)) {
    element.SetText(text);
    return true;
  }
  if (name == "CAD:ModelInfo") return false;
  return CViewerImageInfoFactory::BuildNonDicomString(name, element);
}

// Replaces both builders in one locked step, so a build never sees a new screen builder beside an
// old print builder. Passing null for one makes builds for that target return false.
void CViewerImageInfoFacade::SetBuilders(std::shared_ptr<const IIB::CImageInfoBuilder> screen,
                                         std::shared_ptr<const IIB::CImageInfoBuilder> print) {
  Builders& builders = TheBuilders();
  std::lock_guard<std::mutex> lock(builders.mutex);
  builders.screen = std::move(screen);
  builders.print = std::move(print);
}

bool CViewerImageInfoFacade::BuildInfos(int layer, GE_Manager& manager) {
  std::shared_ptr<const IIB::CImageInfoBuilder> builder;
  {
    Builders& builders = TheBuilders();
    std::lock_guard<std::mutex> lock(builders.mutex);
    // Just the pointer copy happens under the lock. The build itself runs after the lock is
    // released, so images do not wait for each other.
    builder = layer == kPrintLayer ? builders.print : builders.screen;
  }
  const CVARNImage* object = m_image.GetImageObject();
  if (!builder || !object) return false;
  // The configuration that matches the image comes first, and the one named "default" is used when
  // none matches.
  int index = builder->FindConfigForImage(*object);
  if (index < 0) index = builder->FindConfigByName("default");
  // Without a configuration the layer keeps the texts it has.
  if (index < 0) return false;
  // The layer is emptied only once a configuration is known, and before the new texts are added,
  // so repeated builds do not pile up.
  manager.DeleteAllOfLayer(static_cast<unsigned int>(layer));
  // The image's pixel size, which its scale reads (the manager may be made with the texts).
  if (object->HasPixelSize()) manager.SetPixelSize(object->GetXPixelSize(), object->GetYPixelSize());
  CViewerImageInfoFactory factory(m_image);
  return builder->BuildInfos(*object, index, layer, factory, manager);
}

// Builds the CAD texts into the presentation's own manager, not one given by the caller. The
// configuration is looked up by the fixed name "CAD" with no fallback, so without it nothing is
// deleted or built.
bool CViewerImageInfoFacade::BuildCadInfos(CCadPresentation& presentation, int layer) {
  std::shared_ptr<const IIB::CImageInfoBuilder> builder;
  {
    Builders& builders = TheBuilders();
    std::lock_guard<std::mutex> lock(builders.mutex);
    builder = layer == kPrintLayer ? builders.print : builders.screen;
  }
  const CVARNImage* object = m_image.GetImageObject();
  // Holding this shared pointer keeps the manager alive until the build has finished.
  boost::shared_ptr<GE_Manager> manager = presentation.GetInfoManager();
  if (!builder || !object || !manager) return false;
  const int index = builder->FindConfigByName("CAD");
  if (index < 0) return false;
  // A second build (the image reloaded) replaces the texts instead of doubling them.
  manager->DeleteAllOfLayer(static_cast<unsigned int>(layer));
  CViewerCadImageInfoFactory factory(m_image, presentation);
  return builder->BuildInfos(*object, index, layer, factory, *manager);
}
