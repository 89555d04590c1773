// A CAD report shown on an image: its marks, tooltip, count message and overlay texts.
#include <viewer/CCadPresentation.h>

#include <viewer/CVARNSerieCAD.h>

#include <presentation/CadSR.h>
#include <presentation/CadSrApplyer.h>

#include <foundation/GColor.h>
#include <foundation/GPen.h>
#include <imagebank/CDICOMImage.h>
#include <shapekit/GE_Container.h>
#include <shapekit/GE_Ellipse.h>
#include <shapekit/GE_Point.h>
#include <shapekit/GE_Polygon.h>
#include <shapekit/GE_TextBox.h>

#include <libintl.h>

#include <cstdio>
#include <cstring>

// Wraps a default presentation with the findings of one CAD report and turns them into drawable
// marks, counts and overlay text. The constructor creates the managers, then has the report apply
// itself to this object; Receive takes a mark element, styles it by kind and passes it through
// Keep into m_cadManager. That manager is then handed out beside the annotation and measure
// managers, so the marks are reached like other elements. Text goes the other way: an overlay
// element carries a code, FillCadInfoText passes it to GetCadInfoText, and the answer comes from
// the mark lists, the tooltip or the sensitivities of the series class.
#define _(text) gettext(text)

namespace {

// Bridges the two shared pointer types without a second owner. The deleter holds a copy of the
// boost pointer and drops that copy instead of deleting the manager, so the manager lives as long
// as either side refers to it. A null manager gives a null pointer.
std::shared_ptr<GE_Manager> Share(const boost::shared_ptr<GE_Manager>& manager) {
  if (!manager) return nullptr;
  return std::shared_ptr<GE_Manager>(manager.get(), [keep = manager](GE_Manager*) mutable { keep.reset(); });
}

unsigned int AppColour(const char* name) { return FWK::GAppColor::Get(FWK::GAppColor::Add(name)); }

// The code values of the tooltip lines and their meanings, in the order they are replaced.
struct CodeMeaning {
  const char* code;
  const char* meaning;
};
// The meanings are gettext keys, translated when a line is built rather than here, so changing the
// wording of one also loses its translation.
const CodeMeaning kCodeMeanings[] = {
    {"111001", "Algorithm Name"},
    {"111002", "Algorithm Parameters"},
    {"111003", "Algorithm Version"},
    {"111010", "Center"},
    {"111012", "Certainty of Finding"},
    {"111017", "CAD Processing and Findings Summary"},
    {"111018", "Image Library Content Date"},
    {"111019", "Image Library Content Time"},
    {"111026", "Imager Pixel Spacing"},
    {"111028", "Image Library Code Value"},
    {"111038", "Number of Calcifications"},
    {"111041", "Outline"},
    {"111043", "Patient Orientation Column"},
    {"F-01776", "Individual Calcification"},
    {"111044", "Patient Orientation Row"},
    {"111047", "Probability Of Cancer"},
    {"111056", "Rendering Intent"},
    {"111059", "Single Image Finding"},
    {"111060", "Study Date"},
    {"111061", "Study Time"},
    {"111064", "Summary of Detections"},
    {"111065", "Summary of Analyses"},
    {"111066", "Vertical Imager Pixel Spacing"},
    {"111150", "Presentation Required"},
    {"111151", "Presentation Optional"},
    {"121049", "Content Item And Descendants"},
    {"F-01775", "Calcification Cluster"},
    {"F-01796", "Mammography Breast Density"},
};

// The prefix of the labels the CAD applier gives its marks.
constexpr const char* kMarkLabelPrefix = "VARN-CAD-";

// Null entries are skipped here, while the totals shown beside this number come from the size of
// the list.
int VisibleCount(const std::vector<ISensitiveObject*>& marks) {
  int visible = 0;
  for (const ISensitiveObject* mark : marks)
    if (mark != nullptr && mark->IsVisible()) ++visible;
  return visible;
}

}  // namespace

bool IsCadPresentation(const CImagePresentation* presentation) {
  return presentation != nullptr && presentation->GetTypeName() == "CAD";
}

// Without a report the object still works as a plain decorator with a tooltip element: the report
// getters then answer empty strings.
CCadPresentation::CCadPresentation(std::shared_ptr<CCadSR> report,
                                   boost::shared_ptr<CImagePresentation> defaultPresentation, CDICOMImage* image)
    : CImagePresentationDecorator(std::move(defaultPresentation)), m_report(std::move(report)) {
  m_infoManager.reset(new GE_Manager());
  m_cadManager.reset(new GE_Manager());
  // The element receives the address of m_tooltip, not its text, so the string has to stay a
  // member that lives as long as the element uses it.
  m_cadManager->AddElement(new Vwr_GE_Tooltip(nullptr, &m_tooltip));
  if (!m_report) return;
  const CParametresImage& state = static_cast<const CImagePresentation&>(*this).GetParametresImage();
  if (state.HasDisplayedArea()) {
    const int* area = state.GetDisplayedArea();
    // The area comes as two corners and is turned into an origin and extents: 10, 20, 110, 220
    // becomes 10, 20, 100, 200.
    TI_Rect rect{area[0], area[1], area[2] - area[0], area[3] - area[1]};
    m_cadManager->GetContainer()->SetDisplayArea(&rect);
  }
  bool probabilitySeen = false;
  // The object hands itself out while still under construction, so whatever Receive relies on,
  // m_cadManager above all, must be set up before this call.
  m_report->Apply(this, this, image, &probabilitySeen);
  m_displayed = probabilitySeen ? 1 : 0;
}

CCadPresentation::~CCadPresentation() {
  // The lists point at elements the mark manager owns.
  m_micros.clear();
  m_clusters.clear();
  m_masses.clear();
}

GE_ManagerArray CCadPresentation::GetAllManagers() const {
  GE_ManagerArray managers;
  managers.AddManager(Share(GetAnnotationManager()));
  managers.AddManager(Share(GetMeasureManager()));
  managers.AddManager(Share(m_cadManager));
  managers.AddManager(Share(GetInfoManager()));
  return managers;
}

GE_ManagerArray CCadPresentation::GetMeasureManagers() const {
  GE_ManagerArray managers;
  managers.AddManager(Share(GetMeasureManager()));
  managers.AddManager(Share(m_cadManager));
  return managers;
}

bool CCadPresentation::IsOfKind(int kind) const {
  return kind == kKindCad || CImagePresentationDecorator::IsOfKind(kind);
}

void CCadPresentation::BuildImageInfos(IIBFacade& facade) {
  // A facade that does not offer the CAD interface is silently left alone.
  auto* cad = dynamic_cast<ICadInfoFacade*>(&facade);
  if (cad == nullptr) return;
  cad->BuildCadInfos(*this, IIBFacade::kScreenLayer);
  cad->BuildCadInfos(*this, IIBFacade::kPrintLayer);
}

// The position counts from 0 and is shown from 1: position 1 of 3 gives "3 CADs are available..."
// and a large "CAD 2". A single report needs no switching hint, so counts below 2 add nothing. A
// second call would add another pair of messages over the first.
void CCadPresentation::ShowCadCount(int position, int count) {
  if (count < 2) return;
  GE_Container* container = m_cadManager->GetContainer();
  char text[1024];
  auto* message = new Vwr_GE_CadMessage(container, 0.0f);
  std::snprintf(text, sizeof text, "%d %s", count, _("CADs are available, press F12 to switch between them"));
  message->SetText(text);
  message->SetTextScaling(1.5f);
  m_cadManager->AddElement(message);
  auto* number = new Vwr_GE_CadMessage(container, 1.0f);
  std::snprintf(text, sizeof text, "CAD %d", position + 1);
  number->SetText(text);
  number->SetTextScaling(9.0f);
  m_cadManager->AddElement(number);
}

std::string CCadPresentation::GetContentDate() const { return m_report ? m_report->GetContentDate() : ""; }
std::string CCadPresentation::GetContentTime() const { return m_report ? m_report->GetContentTime() : ""; }
std::string CCadPresentation::GetManufacturer() const { return m_report ? m_report->GetManufacturer() : ""; }
std::string CCadPresentation::GetManufacturerModelName() const {
  return m_report ? m_report->GetManufacturerModelName() : "";
}
std::string CCadPresentation::GetSoftwareVersions() const { return m_report ? m_report->GetSoftwareVersions() : ""; }
std::string CCadPresentation::GetSummaryOfAnalyses() const {
  return m_report ? m_report->GetSummaryOfAnalyses() : std::string();
}
std::string CCadPresentation::GetSummaryOfDetections() const {
  return m_report ? m_report->GetSummaryOfDetections() : std::string();
}

// Replaces the first occurrence of a code in the line; a repeated code keeps its later
// occurrences. In English "111047: 85" becomes "Probability Of Cancer: 85".
std::string CCadPresentation::ReplaceCodeValues(const std::string& line) {
  std::string out = line;
  for (const CodeMeaning& entry : kCodeMeanings) {
    const size_t at = out.find(entry.code);
    if (at != std::string::npos) out.replace(at, std::strlen(entry.code), _(entry.meaning));
  }
  return out;
}

std::string CCadPresentation::GetTooltipLines() const {
  // The added line feed lets the loop treat a last line without an ending like the others; an
  // empty tooltip yields one empty line, which the filter drops.
  std::string text = m_tooltip + "\n";
  std::string result;
  size_t start = 0;
  for (size_t end = text.find('\n'); end != std::string::npos; start = end + 1, end = text.find('\n', start)) {
    std::string line = text.substr(start, end - start);
    // A carriage return of a CR LF line end goes; the last character of a line that
    // ends with a bare line feed is text and stays.
    if (!line.empty() && line.back() == '\r') line.pop_back();
    // The filter must look at the raw line, since the codes are gone after the replacement. From
    // "111047: 85", "111012: 3" and "111001: X" the first and third remain, joined by CR LF with
    // none at the end.
    const bool kept = line.find("111047") != std::string::npos || line.find(kMarkLabelPrefix) != std::string::npos ||
                      line.find("111001") != std::string::npos || line.find("111003") != std::string::npos;
    if (!kept) continue;
    if (!result.empty()) result += "\r\n";
    result += ReplaceCodeValues(line);
  }
  return result;
}

// True with an empty text means a known code with nothing to show; false means an unknown code and
// leaves the text untouched.
bool CCadPresentation::GetCadInfoText(int code, std::string& text) const {
  char buffer[1024];
  const bool displayed = IsDisplayed();
  // With 5 masses of which 2 are visible, the text is "2/5 Masses" while displayed and "5 Masses"
  // otherwise.
  auto counted = [&](const std::vector<ISensitiveObject*>& marks, const char* word) {
    if (displayed)
      std::snprintf(buffer, sizeof buffer, "%d/%d %s", VisibleCount(marks), static_cast<int>(marks.size()), _(word));
    else
      std::snprintf(buffer, sizeof buffer, "%d %s", static_cast<int>(marks.size()), _(word));
    return std::string(buffer);
  };
  switch (code) {
    case INFO_MICROS_SENSITIVITY:
    case INFO_MASSES_SENSITIVITY:
      if (displayed) {
        const int value = code == INFO_MICROS_SENSITIVITY ? CVARNSerieCAD::GetMicrosSensitivity()
                                                          : CVARNSerieCAD::GetMassesSensitivity();
        std::snprintf(buffer, sizeof buffer, "%s %d%%", _("Se."), value);
        text = buffer;
      } else {
        text.clear();
      }
      return true;
    case INFO_MASSES:
      text = counted(m_masses, "Masses");
      return true;
    case INFO_MICROS:
      // The line is blank when there are clusters but no single microcalcifications; with neither,
      // it still reports a zero count.
      text = (!m_micros.empty() || m_clusters.empty()) ? counted(m_micros, "Microcalcs.") : std::string();
      return true;
    case INFO_CLUSTERS:
      text = counted(m_clusters, "Clusters");
      return true;
    case INFO_TOOLTIP:
      text = GetTooltipLines();
      return true;
    default:
      return false;
  }
}

// The untyped pointer must have been made from a CCadPresentation pointer itself: the cast back
// cannot adjust the address of a base class pointer. On false the element keeps its text.
bool CCadPresentation::FillCadInfoText(void* presentation, GE_Base* element) {
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (presentation == nullptr || text == nullptr) return false;
  std::string value;
  if (!static_cast<const CCadPresentation*>(presentation)->GetCadInfoText(text->GetCBParam(), value)) return false;
  if (value.size() > 1023) value.resize(1023);
  text->SetText(value);
  return true;
}

void CCadPresentation::Keep(GE_Base* element, int penStyle, unsigned int colour, int size, int priority) {
  FWK::GPen pen(static_cast<FWK::GPen::E_PEN_STYLE>(penStyle), static_cast<unsigned int>(size), colour);
  // Outputs of one grey channel draw the colour's grey level.
  GE_Color grey(colour);
  grey.CalcGrayscale();
  pen.SetGrayscale(grey.GetGrayscale());
  element->SetPen(pen, 0xFFFF);
  element->SetWysiwygSupported(true);
  element->SetPriority(priority);
  m_cadManager->AddElement(element);
}

// Takes over the element in every case: it ends in the mark manager or, for an unhandled kind, is
// deleted, so after false the caller must not touch it. The handled kinds need a non-null element.
bool CCadPresentation::Receive(Kind kind, GE_Base* element) {
  switch (kind) {
    case Kind::Ellipse:
      element->SetDisplayText(false);
      Keep(element, FWK::GPen::SOLID, AppColour("cCadMassColor"), 2, 0);
      return true;
    case Kind::Polygon:
      Keep(element, FWK::GPen::SOLID, AppColour("cCadMassColor"), 2, 0);
      return true;
    case Kind::CadMark:
      if (auto* point = dynamic_cast<GE_Point*>(element)) point->SetCrossSize(15);
      Keep(element, FWK::GPen::SOLID, 0, 2, 1);
      return true;
    case Kind::CadCluster:
      // The rectangle is rebuilt from its vertices 0 and 2, copied out first; with fewer than
      // three vertices there is no vertex 2 to read and its shape is left as it came.
      if (auto* rectangle = dynamic_cast<GE_Rectangle*>(element); rectangle && rectangle->GetVertexVector().size() >= 3) {
        const TI_3Vec first = rectangle->GetVertex(0), third = rectangle->GetVertex(2);
        rectangle->SetRectangleParams(first, third);
      }
      element->SetDisplayText(false);
      Keep(element, FWK::GPen::DASH, AppColour("cCadClusterColor"), 2, 1000);
      return true;
    case Kind::CadFailure:
      Keep(element, FWK::GPen::SOLID, AppColour("cCadFailureColor"), 3, 1000000);
      return true;
    default:
      delete element;
      return false;
  }
}
