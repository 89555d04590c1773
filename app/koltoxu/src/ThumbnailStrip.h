// The main view's thumbnail strip: one thumbnail per display position of the shown series,
// beside (or under) the view's cells, with the active image's thumbnail marked. The strip
// is made for one series and made again when the view shows another one.
// User-interface thread only.
#pragma once

#include <memory>

class CWnd;
class CVARNSerie;
class CViewerImage;
class CSerieThumbnailSource;
namespace cdbrowse {
class CGIconView;
}

class ThumbnailStrip {
 public:
  ThumbnailStrip();
  ~ThumbnailStrip();
  ThumbnailStrip(const ThumbnailStrip&) = delete;
  ThumbnailStrip& operator=(const ThumbnailStrip&) = delete;

  // The series asks for thumbnails, the preferences show them and its modality has them.
  static bool IsWanted(CVARNSerie* serie);
  // Makes the strip of the series in the parent window (kept when it shows that series
  // already); whether a strip exists afterwards.
  bool Ensure(CWnd* parent, CVARNSerie* serie);
  // Shows the strip when the series wants one, hides it otherwise.
  void ShowFor(CWnd* parent, CVARNSerie* serie);
  // The strip's window goes (the series it showed is no longer shown).
  void Destroy();
  bool IsShown() const;
  // The strip's size on the screen (0 when hidden).
  int Width() const;
  int Height() const;
  // Marks the thumbnail at display position `index` when the strip is shown.
  void SetActiveIcon(int index);
  // After images arrived: the thumbnails are drawn again, or, when the series announced
  // more images, the strip reads the series again and marks the active image's thumbnail
  // (the first without one); true in that second case (the view lays itself out again).
  bool Refresh(CVARNSerie* serie, CViewerImage* active);
  cdbrowse::CGIconView* GetIconView() const { return m_view.get(); }

 private:
  std::shared_ptr<cdbrowse::CGIconView> m_view;
  std::unique_ptr<CSerieThumbnailSource> m_source;
  CVARNSerie* m_serie = nullptr;  // the series the strip was made for
};
