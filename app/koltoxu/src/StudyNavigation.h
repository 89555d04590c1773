// The main view's moves between the studies and series of the document and the state of
// the commands that page, move or choose a series: the next and previous study and
// series, the frame's series choice and running list, the page commands' enabled state.
// The view keeps the study and series it shows; this object asks it and the document.
// User-interface thread only.
#pragma once

class CVARNViewerView;

class StudyNavigation {
 public:
  explicit StudyNavigation(CVARNViewerView& view) : m_view(view) {}

  // Series `serie` of the shown study.
  void ShowSerie(int serie);
  // The frame's position: with film paging series `entry` of the shown study (the films
  // keep the keyboard focus where it was); else entry `entry` of the running list (each
  // study followed by its series).
  void ShowPosition(int entry, bool filmPaging);
  void NextStudy();
  void PreviousStudy();
  bool CanShowNextStudy() const;
  bool CanShowPreviousStudy() const;
  void NextSerie();
  void PreviousSerie();
  bool CanShowNextSerie() const;
  bool CanShowPreviousSerie() const;
  // The page commands (in film mode always, the frame pages the grid by films).
  bool CanShowPreviousPage() const;
  bool CanShowNextPage() const;
  // The page command of direction -1 or 1: in film mode the frame pages the grid; false
  // when the view pages itself.
  static bool PageByFilm(int direction);

 private:
  CVARNViewerView& m_view;
};
