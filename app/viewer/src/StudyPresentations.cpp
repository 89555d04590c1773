// The study's operations over its presentation-state and CAD report series: counts and
// positions of an image's objects, the context-menu entries, and the answers the images
// ask through HasPresentationOfKind. Apart from CVARNExamen.cpp: the menus need the window
// layer's headers.
#include <viewer/CVARNExamen.h>

#include <viewer/CVARNPresentationSerie.h>
#include <viewer/CViewerImage.h>

#include <widgetkit/ZRMFC_MenuXP.h>

namespace {

using SeriesList = std::vector<CVARNPresentationSerie*>;

// Adds up the image's objects over the list. A null entry ends the walk, here and in the other
// helpers alike; they must keep the same stop, or counts and positions would no longer agree.
int CountOf(const SeriesList& list, CViewerImage& image) {
  int count = 0;
  for (CVARNPresentationSerie* series : list) {
    if (series == nullptr) break;
    count += series->GetPresentationCount(image);
  }
  return count;
}

// Turns a place inside one series into a place in the whole list by adding the counts of the
// series before it. With counts 2, 0 and 3, index 1 in the third series gives 2 + 0 + 1 = 3. The
// answer is -1 when no series has a position for the image.
int PositionOf(const SeriesList& list, CViewerImage& image) {
  int before = 0;
  for (CVARNPresentationSerie* series : list) {
    if (series == nullptr) break;
    const int index = series->GetPresentationPosition(image);
    if (index >= 0) return before + index;
    before += series->GetPresentationCount(image);
  }
  return -1;
}

// The reverse of PositionOf: each series passed takes its count off the position. With counts 2, 0
// and 3, position 3 becomes 1 after the first series, stays 1 after the second and is index 1 of
// the third. A negative position or one past the end answers null and leaves index at -1.
CVARNPresentationSerie* Find(const SeriesList& list, int position, CViewerImage& image, int& index) {
  index = -1;
  if (position < 0) return nullptr;
  for (CVARNPresentationSerie* series : list) {
    if (series == nullptr) break;
    const int count = series->GetPresentationCount(image);
    if (position < count) {
      index = position;
      return series;
    }
    position -= count;
  }
  return nullptr;
}

bool AppendAll(const SeriesList& list, ZRMFC_MenuXP& menu, CViewerImage& image, UINT first) {
  UINT id = first;
  bool any = false;
  for (CVARNPresentationSerie* series : list) {
    if (series == nullptr) break;
    // FillMenu stands left of the ||, so it runs for every series reached; the other way round,
    // the first success would keep later series out of the menu. The same id variable is handed to
    // each of them.
    any = series->FillMenu(menu, image, id) || any;
  }
  return any;
}

bool AnyActive(const SeriesList& list, CViewerImage& image) {
  for (CVARNPresentationSerie* series : list) {
    if (series == nullptr) break;
    if (series->HasActiveObject(image)) return true;
  }
  return false;
}

bool AnyFor(const SeriesList& list, const std::string& uid) {
  for (CVARNPresentationSerie* series : list) {
    if (series == nullptr) break;
    if (series->HasObjectFor(uid)) return true;
  }
  return false;
}

// The position counts over the whole list, while the image is given the series and the index
// within it. True means that an object was found and handed to the image; false leaves the image
// untouched.
bool Apply(const SeriesList& list, int position, CViewerImage& image) {
  int index = -1;
  CVARNPresentationSerie* series = Find(list, position, image, index);
  if (series == nullptr) return false;
  image.ApplyPresentation(series, index);
  return true;
}

}  // namespace

int CVARNExamen::GetPresentationObjectPosition(CViewerImage& image) const {
  return PositionOf(m_presentationSeries, image);
}
int CVARNExamen::GetCadObjectPosition(CViewerImage& image) const { return PositionOf(m_reportSeries, image); }
int CVARNExamen::GetPresentationObjectCount(CViewerImage& image) const {
  return CountOf(m_presentationSeries, image);
}
int CVARNExamen::GetCadObjectCount(CViewerImage& image) const { return CountOf(m_reportSeries, image); }

CVARNPresentationSerie* CVARNExamen::FindPresentationObject(int position, CViewerImage& image, int& index) const {
  return Find(m_presentationSeries, position, image, index);
}
CVARNPresentationSerie* CVARNExamen::FindCadObject(int position, CViewerImage& image, int& index) const {
  return Find(m_reportSeries, position, image, index);
}

// Position 0 is found exactly when some series reached has at least one object for the image, so
// no full count is needed.
bool CVARNExamen::HasPresentationObject(CViewerImage& image) const {
  int index = -1;
  return Find(m_presentationSeries, 0, image, index) != nullptr;
}
bool CVARNExamen::HasCadObject(CViewerImage& image) const {
  int index = -1;
  return Find(m_reportSeries, 0, image, index) != nullptr;
}

// Presentation states and CAD reports start from different first commands, and a chosen command
// must be resolved against the list it was made from.
bool CVARNExamen::AppendPresentationMenuItems(ZRMFC_MenuXP& menu, CViewerImage& image) const {
  return AppendAll(m_presentationSeries, menu, image, viewer::kFirstGspsCommand);
}
bool CVARNExamen::AppendCadMenuItems(ZRMFC_MenuXP& menu, CViewerImage& image) const {
  return AppendAll(m_reportSeries, menu, image, viewer::kFirstCadCommand);
}

bool CVARNExamen::HasActiveGsps(CViewerImage& image) const { return AnyActive(m_presentationSeries, image); }
bool CVARNExamen::HasActiveCadSR(CViewerImage& image) const { return AnyActive(m_reportSeries, image); }

bool CVARNExamen::ApplyPresentationObject(int position, CViewerImage& image) const {
  return Apply(m_presentationSeries, position, image);
}
bool CVARNExamen::ApplyCadObject(int position, CViewerImage& image) const {
  return Apply(m_reportSeries, position, image);
}

// Asks by instance UID alone, so it can be answered without an image object, unlike the queries
// above.
bool CVARNExamen::HasPresentationStateFor(const std::string& sopInstanceUid) const {
  return AnyFor(m_presentationSeries, sopInstanceUid);
}
bool CVARNExamen::HasCadReportFor(const std::string& sopInstanceUid) const {
  return AnyFor(m_reportSeries, sopInstanceUid);
}
