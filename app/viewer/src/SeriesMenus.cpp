// The series menu of a study and the mammography menu: owner-drawn items of widgetkit.
// Apart from the other sources: the window layer's headers rename a few names
// (LoadImage) that the series use for their own operations.
#include <viewer/CVARNExamen.h>

#include <widgetkit/ZRMFC_MenuXP.h>

#include <libintl.h>

#include <cstdio>

// Format strings go through this lookup too, so a translation must keep conversions that match the
// arguments passed.
#define _(text) gettext(text)

// Builds the item from a zero-based series index shown from one: index 2 with 24 images in state 1
// gives "     - Series 3: name", a tab, then "NEW (24 Im)". A series without a description shows
// its modality in brackets.
std::string CVARNSerie::GetMenuText() const {
  std::string name = GetDescription();
  if (name.empty())
    name = std::string(1, '[').append(nsModality::GetModalityNameEx(static_cast<nsModality::E_MODALITIES>(GetModality()))).append(1, ']');
  // Read once, so the number shown and the choice of suffix below agree even if the count changes
  // meanwhile.
  const int count = m_imageCount.load();
  char text[512];
  const int state = GetState();
  if (state >= 1 && state <= 3) {
    const char* word = state == 1 ? _("NEW") : state == 2 ? _("UPDATING") : _("UPDATED");
    std::snprintf(text, sizeof text, _("%s %d: %s \t%s (%d Im)"), _("Series"), m_seriesIndex.load() + 1, name.c_str(), word,
                  count);
  } else {
    std::snprintf(text, sizeof text, _("%s %d: %s \t(%d Im)"), _("Series"), m_seriesIndex.load() + 1, name.c_str(), count);
  }
  // The suffixes are added to the string after formatting, so a long name cut at the buffer's 511
  // characters does not lose them.
  std::string item = std::string("     - ") + text;
  if (count > 0) {
    if (!HasNativeDicom() && !HasDicom()) {
      if (HasWavelet()) item += " (WAVELET)";
      else if (HasJpeg()) item += " (JPEG)";
    }
  } else if (GetModality() != nsModality::SR) {
    item += " (JPEG)";
  }
  return item;
}

// The id moves on even when the append fails, so each series keeps its place in the id range.
bool CVARNSerie::AppendMenuItem(ZRMFC_MenuXP& menu, UINT& id, UINT flags) {
  if (m_imageCount.load() <= 0 && GetModality() != nsModality::SR) flags |= MF_GRAYED;
  BOOL ok = menu.AppendMenuString(flags, id, GetMenuText());
  ++id;
  return ok != FALSE;
}

// The first ten characters of the study date are shown; a shorter or empty date is taken as it is.
std::string CVARNExamen::GetSeriesMenuTitle() const {
  std::string date = m_studyDate.substr(0, 10);
  char text[512];
  std::snprintf(text, sizeof text, "< %s %d, %s >", _("Study"), m_studyNumber + 1, date.c_str());
  std::string title = text;
  if (!m_description.empty()) title += " " + m_description;
  if (m_updateState == 3) {
    // The title is a separate string from the buffer, as snprintf must not read from the memory it
    // writes.
    std::snprintf(text, sizeof text, "%s\t*%s*", title.c_str(), _("UPDATED"));
    title = text;
  }
  return title;
}

// The title uses up an id of its own. Starting from 100 with three series, the title gets 100, the
// series 101 to 103, and the caller finds 104 in id.
bool CVARNExamen::AppendSeriesMenu(bool checkSelected, ZRMFC_MenuXP& menu, UINT& id) {
  menu.AppendMenuString(MF_STRING, id, RGB(92, 92, 92), GetSeriesMenuTitle());
  ++id;
  for (int i = 0; i < GetSerieListCount(); ++i) {
    CVARNSerie* series = m_series[i];
    UINT flags = MF_STRING;
    if (checkSelected && series->GetSeriesIndex() == m_selectedSeries) flags |= MF_CHECKED;
    series->AppendMenuItem(menu, id, flags);
  }
  return true;
}

// Position 2 gives "Mammo N-2 :   " and position 0, which stands for no number, gives "Mammo N
// :   ".
std::string CVARNExamen::GetMammoMenuText(int position) const {
  std::string text = _("Mammo N");
  if (position != 0)
    text.append(1, '-').append(std::to_string(position)).append(" :   ");
  else
    text.append("    :   ");
  text += m_studyDate.substr(0, 10) + ", " + m_description;
  return text;
}

bool CVARNExamen::AddMammoMenuItems(int position, bool tick, ZRMFC_MenuXP& menu, UINT& id) {
  menu.AppendMenuString(MF_STRING | (tick ? MF_CHECKED : 0), id, GetMammoMenuText(position));
  ++id;
  return true;
}

