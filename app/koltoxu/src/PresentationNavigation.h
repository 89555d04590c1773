// The main view's navigation through the presentation-state and CAD objects of the active
// image: object `position` over the study of the image's own series (the next one after the
// shown one with position -1 + 1...), -1 shows the image's default presentation. The object
// applies to the active image, or to every image of the series when the series'
// synchronisation says so; every cell is refreshed 2 seconds later. User-interface thread only.
#pragma once

class CVARNExamen;
class CVARNPresentationSerie;
class CVARNViewerView;
class CViewerImage;

class PresentationNavigation {
 public:
  explicit PresentationNavigation(CVARNViewerView& view) : m_view(view) {}

  void ShowCadObject(int position);
  void ShowNextCadObject();
  void ShowPresentationStateObject(int position);
  void ShowNextPresentationStateObject();
  // Applies (series, index) -- no series: the default presentation.
  void ShowObject(CVARNPresentationSerie* series, int index);

 private:
  // The study whose presentation objects apply to the image (its own series' study).
  CVARNExamen* StudyOf(CViewerImage* image) const;

  CVARNViewerView& m_view;
};
