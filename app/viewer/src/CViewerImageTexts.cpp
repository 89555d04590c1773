// An image of a series: its texts (orientation and side labels, the windowing preset's name,
// the information texts of the cells, the study, series and image index texts).
#include <viewer/CViewerImage.h>

#include "TextNumbers.h"

#include <viewer/CVARNExamen.h>
#include <viewer/CVARNSerie.h>
#include <viewer/ViewerContext.h>
#include <viewer/Vwr_GE_StaticText.h>

#include <settings/ViewerUtils.h>
#include <settings/WindowingPresets.h>
#include <shapekit/GE_Color.h>
#include <shapekit/GE_TextBox.h>

#include <corekit/nsModality.h>
#include <imagebank/CVARNImage.h>
#include <win32/cnumbers.h>

#include <libintl.h>

#include <algorithm>
#include <cmath>

#define _(text) gettext(text)

using viewer::ToNumber;

namespace {

// These three switches are shared by all images and start off. SetShowRealNumbers and
// SetShowStudyInfo store them, and the text builders load them at each call, so a change shows
// only when a text is built again.
std::atomic<bool> g_showRealSeriesNumber{false}, g_showRealImageNumber{false}, g_showStudyInfo{false};

// The word of an update status (1 new, 2 updating, 3 updated); null for none.
const char* StatusWord(int status) {
  // Null for 0 or an unknown status makes IndexText leave out the word and its trailing space.
  switch (status) {
    case 1: return _("New");
    case 2: return _("Updating...");
    case 3: return _("Updated");
    default: return nullptr;
  }
}

// "name: n/count" or "name: n/count status ", left-trimmed.
std::string IndexText(const char* name, int number, int count, int status) {
  // A negative count means that no total is known, so only the number is written. With name "Im",
  // number 3, count 20 and status 2 the result is "Im: 3/20 Updating... ", trailing space
  // included; with status 0 it is "Im: 3/20".
  char buffer[1024];
  const char* word = StatusWord(status);
  if (count < 0) {
    if (word) std::snprintf(buffer, sizeof buffer, "%s: %d %s ", name, number, word);
    else std::snprintf(buffer, sizeof buffer, "%s: %d", name, number);
  } else {
    if (word) std::snprintf(buffer, sizeof buffer, "%s: %d/%d %s ", name, number, count, word);
    else std::snprintf(buffer, sizeof buffer, "%s: %d/%d", name, number, count);
  }
  std::string text = buffer;
  // A translated name may start with blanks. The colon in each format gives the search something
  // to stop at, even when the name itself is empty.
  text.erase(0, text.find_first_not_of(' '));
  return text;
}

// " (#n)" when the real number is known and differs from the shown one.
std::string RealNumber(const std::string& real, int shown) {
  // A real number of "301" shown as 2 gives " (#301)", while "2" shown as 2 gives nothing, as it
  // would only repeat the index.
  if (real.empty() || ToNumber(real) == shown) return std::string();
  char buffer[1024];
  std::string format = std::string(_("(#")) + "%s)";
  std::snprintf(buffer, sizeof buffer, format.c_str(), real.c_str());
  return std::string(" ") + buffer;
}

// One preset set serves all images. It is created on first use and stays null until
// SetWindowingPresets fills it, so readers must test it. The reference returned is what lets the
// setter replace the shared pointer itself.
std::shared_ptr<const CWindowingPresets>& Presets() {
  static std::shared_ptr<const CWindowingPresets> presets;
  return presets;
}

}  // namespace

// Only mammography series get these texts. For others, or without a study, both strings come back
// empty with false. True does not promise a bottom text: it stays empty when the image's kind,
// side or view can't be found.
bool CViewerImage::BuildThumbnailTexts(std::string& top, std::string& bottom) const {
  top.clear();
  bottom.clear();
  CVARNExamen* study = m_series ? m_series->GetStudy() : nullptr;
  if (!study || m_series->GetModality() != nsModality::MG) return false;
  // Taking at most ten characters from position 0 is valid for an empty or shorter date too, which
  // is then kept whole.
  top = study->GetStudyDate().substr(0, 10);
  const CParametresImage* state = GetDisplayState();
  const std::shared_ptr<FWK::GParameterSet> properties = state ? state->GetParameterSet() : nullptr;
  // A missing state, a missing parameter set and a missing value all become an empty string, so
  // the fallbacks below need a single test.
  const auto property = [&](const char* name) {
    const char* value = properties ? properties->GetStringValue(name) : nullptr;
    return std::string(value ? value : "");
  };
  bottom = property("KindOfImage");
  if (bottom.empty()) {
    // The link file's texts, else the property rules' reading of the dataset.
    const std::string laterality = m_laterality.empty() ? property("Laterality") : m_laterality;
    const std::string view = m_view.empty() ? property("View") : m_view;
    // Both parts are required: "R" and "CC" give "RCC", but a side without a view gives no text
    // rather than half a name.
    if (!laterality.empty() && !view.empty()) bottom = laterality + view;
  }
  return true;
}

// Copies the image's labels into m_orientation, which has to be either empty or four long because
// GetOrientationLabel indexes entries 0 to 3 directly. If the image gives fewer than four labels,
// the remaining sides keep what they had, " " the first time.
void CViewerImage::UpdateOrientationLabels() {
  if (!Image()) return;
  std::vector<CString> labels;
  Image()->GetOrientation(labels);
  if (m_orientation.empty()) m_orientation.assign(4, " ");
  for (size_t i = 0; i < 4 && i < labels.size(); ++i) m_orientation[i] = labels[i].GetString();
}

// Gives the label of a side as displayed, not as stored: the stored labels are copied and the copy
// is turned and flipped like the picture. Sides run clockwise from the left: 0 left, 1 top, 2
// right, 3 bottom. A side outside 0 to 3 gives an empty string.
std::string CViewerImage::GetOrientationLabel(int side) const {
  if (side < 0 || side > 3) return std::string();
  // Before its labels are read (a listed image holds none) every side shows " ".
  std::vector<std::string> labels = m_orientation.empty() ? std::vector<std::string>(4, " ") : m_orientation;
  if (const CParametresImage* state = GetDisplayState()) {
    // The rotation must come before the flips, which act on the turned picture. Stored R, A, L, P
    // becomes P, R, A, L when rotated, then A, R, P, L with the vertical flip; flipping first
    // would give P, L, A, R. The vertical flip exchanges left and right, the horizontal one top
    // and bottom.
    if (state->IsRotated()) labels = {labels[3], labels[0], labels[1], labels[2]};
    if (state->GetVerticalFlip()) std::swap(labels[0], labels[2]);
    if (state->GetHorizontalFlip()) std::swap(labels[1], labels[3]);
  }
  return labels[static_cast<size_t>(side)];
}

std::string CViewerImage::GetSideLabel(int direction, bool mammoNames) const {
  // Directions count in eighths of a turn from the right: 0 right, 2 top, 4 left, 6 bottom. The
  // corners, which are odd, and any other value have no side and give an empty label.
  int side = direction == 0 ? 2 : direction == 2 ? 1 : direction == 4 ? 0 : direction == 6 ? 3 : -1;
  if (side < 0) return std::string();
  std::string label = GetOrientationLabel(side);
  // The right side of the body is the outer side of a right breast and the inner side of a left
  // one, so the same "R" gets opposite names. Only the exact labels "R" and "L" are renamed; a
  // combined one such as "RA", or an image of unknown laterality, keeps its letters.
  if (mammoNames && (direction == 2 || direction == 6)) {
    int laterality = GetLaterality();
    if (laterality == E_LAT_RIGHT) {
      if (label == "R") label = _("Externe");
      else if (label == "L") label = _("Interne");
    } else if (laterality == E_LAT_LEFT) {
      if (label == "R") label = _("Interne");
      else if (label == "L") label = _("Externe");
    }
  }
  return label;
}

int CViewerImage::GetLaterality() const {
  if (!Image()) return 0;
  int code = Image()->GetLaterality();
  // The image's own laterality wins; the text in m_laterality is parsed only when the image gives
  // none.
  if (code != E_LAT_NONE) return code;
  if (!m_laterality.empty()) return CDICOMImage::GetLaterality(m_laterality.c_str());
  return 0;
}

bool CViewerImage::IsMammoFootUp() const {
  // The test looks at the first letter of the top label as displayed, so "F" and "FR" both count,
  // and rotating or flipping the image can change the answer. GetInfoPosition relies on this.
  return m_series && m_series->GetModality() == nsModality::MG && GetOrientationLabel(1).rfind('F', 0) == 0;
}

bool CViewerImage::IsMammoMirrored() const {
  const CParametresImage* state = GetDisplayState();
  // The vertical flip is the one that exchanges left and right in GetOrientationLabel, hence a
  // mirrored breast.
  return m_series && m_series->GetModality() == nsModality::MG && state && state->GetVerticalFlip();
}

void CViewerImage::SwitchVerticalFlip() {
  if (CParametresImage* state = GetDisplayState()) state->SwitchVerticalFlip();
}

// Turns a position name into its code, 0 to 7 around the cell, or 8 for an unknown name.
// `opposite` is only ever set to true here, so the caller must initialise it to false.
int CViewerImage::GetInfoPosition(const std::string& name, bool& opposite) const {
  static const struct {
    const char* name;
    int code;
    bool opposite;
  } kPositions[] = {{"RightMiddle", 0, false},       {"TopRight", 1, false},          {"TopMiddle", 2, false},
                    {"TopLeft", 3, false},           {"LeftMiddle", 4, false},        {"BottomLeft", 5, false},
                    {"BottomMiddle", 6, false},      {"BottomRight", 7, false},       {"MammoTopOpposite", 3, true},
                    {"MammoBottomOpposite", 5, true}, {"MammoOppositeSide", 4, true}};
  int code = 8;
  for (const auto& position : kPositions)
    if (name == position.name) {
      code = position.code;
      if (position.opposite) opposite = true;
    }
  if (IsMammoFootUp()) {
    // Foot up: the top and bottom rows change places.
    static const int kSwapped[9] = {0, 7, 6, 5, 4, 3, 2, 1, 8};
    // TopRight goes from 1 to 7 and TopLeft from 3 to 5, while the middles of the left and right
    // sides (0 and 4) and the unknown code 8 stay. The table needs an entry for each code the loop
    // can produce.
    code = kSwapped[code];
  }
  return code;
}

void CViewerImage::SetWindowingPresets(std::shared_ptr<const CWindowingPresets> presets) {
  Presets() = std::move(presets);
}

std::string CViewerImage::GetWindowingPresetName() const {
  const CParametresImage* state = GetDisplayState();
  if (!state || !Image()) return std::string();
  std::string found;
  // This copy of the shared pointer keeps the preset set alive for the whole search, even if
  // SetWindowingPresets replaces the shared one meanwhile.
  std::shared_ptr<const CWindowingPresets> presets = Presets();
  int modality = m_series ? m_series->GetModality() : Image()->GetModalityType();
  CWindowingPresetsCollection collection;
  if (presets && presets->GetModalityPresets(nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(modality)),
                                             collection)) {
    std::string language = viewer::CViewerContext::Get().GetLanguage();
    for (int i = 0; i < collection.GetCount(); ++i) {
      const CPreset& preset = collection.GetAt(i);
      // Level and width must both match exactly, so a slight change of the window by hand drops
      // the name. The loop runs on after a match: when two presets have the same values, the later
      // one gives the name.
      if (preset.GetLevel() == state->GetWindowCenter() &&
          static_cast<double>(preset.GetWidth()) == state->GetWindowWidth())
        found = preset.GetName(language.empty() ? "EN" : language);
    }
  }
  // The image's original window is called default only if no preset claimed those values first.
  if (found.empty() && state->GetWindowCenter() == Image()->o_dGetOriginalWindowLevel() &&
      state->GetWindowWidth() == Image()->o_dGetOriginalWindowWidth())
    found = _("default");
  return found;
}

std::string CViewerImage::GetStudyInfoText() const {
  CVARNExamen* study = m_series ? m_series->GetStudy() : nullptr;
  if (!study) return std::string();
  if (m_series->GetSourceKind() == viewer::KIND_CD) return _("Study On CD");
  // Study numbers count from 0 and the first study gets no text. Number 2 gives "Study N-2" here,
  // although BuildIndexTexts shows the same study as 3. A study from a CD is handled before this
  // test, so its text appears whatever its number.
  if (study->GetStudyNumber() == 0) return std::string();
  return std::string(_("Study N-")) + std::to_string(study->GetStudyNumber());
}

GE_Color CViewerImage::HighlightColor() {
  GE_Color color(IViewerApplication::CurrentDisplayBitDepth() >= 24 ? 0x0080FFu : 0xFFFFFFu);
  color.CalcGrayscale();
  return color;
}

// Builds the text of one cell element, chosen by `kind`. False means there is nothing to show and
// leaves `text` empty; `highlighted` may be null. Cases that fill `buffer` break to the common
// end, while those that write `text` themselves return directly, since the end would overwrite it.
bool CViewerImage::GetImageInfoText(int kind, int direction, std::string& text, bool* highlighted) const {
  text.clear();
  bool highlight = false;
  if (highlighted) *highlighted = false;
  const CParametresImage* state = GetDisplayState();
  CVARNExamen* study = m_series ? m_series->GetStudy() : nullptr;
  if (!Image() || !state || !m_series) return false;
  char buffer[1024];
  auto round = [](double value) { return static_cast<int>(std::lround(value)); };
  auto updating = [](int status) { return status >= 1 && status <= 3; };
  bool multiFrame = m_frameCount.load() > 1;
  switch (kind) {
    case 0:
    case 1:
    case 2: {
      std::string studyText, seriesText, imageText;
      if (!BuildIndexTexts(studyText, seriesText, imageText)) return false;
      text = kind == 0 ? imageText : kind == 1 ? seriesText : studyText;
      // Each index text is highlighted by the status of its own level, for the same values 1 to 3
      // that make StatusWord add a word.
      highlight = updating(kind == 0   ? m_updateStatus.load()
                           : kind == 1 ? m_series->GetState()
                                       : (study ? study->GetUpdateState() : 0));
      if (highlighted) *highlighted = highlight;
      return !text.empty();
    }
    case 3: {
      std::string preset = GetWindowingPresetName();
      if (preset.empty())
        std::snprintf(buffer, sizeof buffer, "L : %d, W : %d", round(state->GetWindowCenter()),
                      round(state->GetWindowWidth()));
      else
        std::snprintf(buffer, sizeof buffer, "L : %d, W : %d (%s)", round(state->GetWindowCenter()),
                      round(state->GetWindowWidth()), preset.c_str());
      break;
    }
    case 4:
      std::snprintf(buffer, sizeof buffer, "W: %d", round(state->GetWindowWidth()));
      break;
    case 5:
      std::snprintf(buffer, sizeof buffer, "L: %d", round(state->GetWindowCenter()));
      break;
    case 6: {
      text = state->GetZoomText();
      // Projection radiographs and mammograms also give the millimetres one screen pixel
      // shows and the size against the detector, when the pixel spacing is known.
      const int modality = m_series->GetModality();
      // The magnification test protects the division. With a spacing of 0.1 mm and a magnification
      // of 2, one screen pixel shows 0.05 mm; on a screen with 0.25 mm pixels the size is 500 %,
      // so "[0.050 mm], (500%) " is added.
      if ((modality == nsModality::CR || modality == nsModality::DX || modality == nsModality::MG) &&
          state->HasPixelSpacing() && state->GetMagnification() > 0) {
        const double perScreenPixel = state->GetPixelSpacing() / state->GetMagnification();
        char suffix[256];
        KxSnprintfC(suffix, sizeof suffix, "[%5.3f mm], (%d%%) ", perScreenPixel,
                      round(100.0 * state->GetScreenPixelSize() / perScreenPixel));
        text += suffix;
      }
      return true;
    }
    case 7:
      if (!multiFrame) return false;
      // Frames count from 0 inside and from 1 on screen.
      std::snprintf(buffer, sizeof buffer, "Frm:%4d/%d", m_currentFrame.load() + 1, m_frameCount.load());
      break;
    case 8: {
      // Only a series sent compressed names its compression.
      if (!m_series->HasCompressedFormat()) return false;
      const SDownloadSeriesInfos* first = m_series->GetFirstRecord();
      int format = first ? first->imageFormat : viewer::FORMAT_OWN;
      // FORMAT_OWN in the first record, or no record at all, means that the image's own format is
      // to be named.
      if (format == viewer::FORMAT_OWN) format = Image()->o_eGetFormatImage();
      int ratio = 0;
      if (format == viewer::FORMAT_WAVELET) {
        ratio = m_compression;
      } else if (format == viewer::FORMAT_JPEG && m_sizeJpeg > 0) {
        // The JPEG ratio is estimated from the unstretched size at one byte per sample: a 1024 x
        // 1024 grey image stored in 131072 bytes gives 8, shown as "8:1". A ratio of 0 means
        // unknown, and only the format is written.
        const double samples = Image()->o_bIsMonochrome() ? 1.0 : 3.0;
        ratio = round(static_cast<double>(Image()->GetUnstrechedImageWidth()) * Image()->GetUnstrechedImageHeight() *
                      samples / static_cast<double>(m_sizeJpeg));
      }
      text = GetImageFormatLabel(format, 0);
      if (ratio > 0) text.append(1, ' ').append(std::to_string(ratio)).append(":1");
      if (highlighted) *highlighted = true;
      return true;
    }
    case 9:
      // The frame time is in milliseconds and the rate is cut to a whole number: 40 gives 25
      // frm/s, 30 gives 33. A time of 0 or less is refused before the division.
      if (!multiFrame || Image()->GetFrameTime() <= 0) return false;
      std::snprintf(buffer, sizeof buffer, "%2d frm/s", static_cast<int>(1000 / Image()->GetFrameTime()));
      break;
    case 11:
    case 12:
      text = GetSideLabel(direction, kind == 12);
      return !text.empty();
    case 13:
      if (!g_showStudyInfo.load()) return false;
      text = GetStudyInfoText();
      if (highlighted) *highlighted = !text.empty();
      return !text.empty();
    case 14: {
      if (!Image()->HasPartialView()) return false;
      std::string code = Image()->GetPartialViewCodeSequence();
      // A code made only of blanks is erased entirely, because the search then returns npos.
      code.erase(0, code.find_first_not_of(' '));
      std::snprintf(buffer, sizeof buffer, "%s = %s", _("SECTION"), code.c_str());
      break;
    }
    case 15:
      text = state->GetZoomLabel();
      return true;
    default:
      return false;
  }
  text = buffer;
  return true;
}

void CViewerImage::SetShowStudyInfo(bool on) { g_showStudyInfo.store(on); }

void CViewerImage::SetShowRealNumbers(bool seriesNumber, bool imageNumber) {
  g_showRealSeriesNumber.store(seriesNumber);
  g_showRealImageNumber.store(imageNumber);
}

bool CViewerImage::BuildIndexTexts(std::string& study, std::string& series, std::string& image) const {
  study.clear();
  series.clear();
  image.clear();
  CVARNExamen* exam = m_series ? m_series->GetStudy() : nullptr;
  if (!exam) return false;
  // The study's place among the document's studies (its study number is that place).
  const int studies = std::max(viewer::CViewerContext::Get().documentStudyCount.load(), exam->GetStudyNumber() + 1);
  study = IndexText(_("St"), exam->GetStudyNumber() + 1, studies, exam->GetUpdateState());
  int seriesShown = m_series->GetSeriesIndex() + 1;
  series = IndexText(_("Se"), seriesShown, std::max(exam->GetSeriesCount(), exam->GetSerieListCount()),
                     m_series->GetState());
  if (g_showRealSeriesNumber.load()) series += RealNumber(m_seriesNumber, seriesShown);
  // A multi-frame image is labelled as a sequence by its position, with no total and no real
  // number; the other images use their display index in the series.
  if (m_frameCount.load() > 1) {
    image = IndexText(_("Seq"), m_position + 1, -1, m_updateStatus.load());
  } else {
    int imageShown = m_series->GetDisplayIndex(const_cast<CViewerImage*>(this)) + 1;
    image = IndexText(_("Im"), imageShown, m_series->GetImageCount(), m_updateStatus.load());
    if (g_showRealImageNumber.load()) image += RealNumber(m_instanceNumber, imageShown);
  }
  return true;
}

// `image` must have been passed as a CViewerImage pointer, since the cast from void* can't check
// it. Null is accepted and shows nothing.
bool CViewerImage::ImageInfoTextCallback(void* image, GE_Base* element) {
  auto* text = dynamic_cast<GE_StaticText*>(element);
  if (!text) return false;
  std::string value;
  bool highlighted = false;
  bool shown = image && static_cast<const CViewerImage*>(image)->GetImageInfoText(
                            text->GetCBParam(), static_cast<int>(text->GetOriginalDirection()), value, &highlighted);
  // The text is also set when nothing is shown, otherwise the previous image's text would remain
  // in the cell.
  text->SetText(shown ? value : std::string());
  // Orange exactly while highlighted: the text's own colour comes back when the state that
  // highlighted it ends (an update finished).
  if (auto* own = dynamic_cast<Vwr_GE_StaticText*>(text))
    own->SetHighlighted(shown && highlighted, HighlightColor());
  else if (shown && highlighted)
    text->SetColor(HighlightColor());
  return shown;
}
