// What the main view sends to the film composer: a cell's picture, the image under the
// cursor, the displayed page, every N-th image of the series (series printing) and the
// images marked in the study; the composer's film record takes the study first.
// User-interface thread only.
#pragma once

class CVARNViewerView;
class CFilmComposeurDlg;

class FilmComposerSender {
 public:
  explicit FilmComposerSender(CVARNViewerView& view) : m_view(view) {}

  // The program's composer holds images.
  static bool IsComposerUsed();
  // Adds a copy of the view's cell to the composer; false when it has no usable image.
  bool AddCell(CFilmComposeurDlg* composer, int cell);
  // The picture of one cell (nothing for -1); a hidden composer stays hidden with keepHidden.
  void SendCase(int cell, bool keepHidden);
  // The cell whose window holds the mouse cursor.
  void SendImageUnderCursor(bool careExport);
  // The page's cells in order, up to the first whose image is missing or still loading.
  void SendDisplayedImages();
  // The composer whose images go to the image server: null without the CARE export switch
  // or without a composer.
  static CFilmComposeurDlg* CareExportComposer();
  static void SendToServer(CFilmComposeurDlg* composer);
  // The series print dialog, then every N-th image of the fully loaded series.
  void PrintSerie();
  // The study's marked images into the composer (the user is told when none is marked).
  void LoadMarkedImages();

 private:
  CVARNViewerView& m_view;
  bool m_seriesPrintOpen = false;  // the series print dialog is open
};
