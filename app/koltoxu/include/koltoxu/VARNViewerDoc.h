// The one document of the viewer, as far as the main frame needs it while opening
// studies is not part of the program yet: it holds no study (a file named on the command
// line is refused with a clear message), coordinates its views for the frame's refreshes
// and keeps the displayed graphic-layer mask. The studies, their series and downloads
// come with the study model; the frame's calls that walk them then find them here.
#pragma once

#include <shell/DictationLink.h>

#include <mfcui/CDocument.h>

#include <cstdint>

class CVARNViewerView;

class CVARNViewerDoc : public CDocument, public IDictationDocument {
  DECLARE_DYNCREATE(CVARNViewerDoc)

 public:
  CVARNViewerDoc();
  ~CVARNViewerDoc() override;

  BOOL OnNewDocument() override;
  // Opening studies, DICOM files and link files is not available yet: refused with a
  // message naming the file, so that the start ends cleanly.
  BOOL OnOpenDocument(LPCSTR lpszPathName) override;

  // ---- studies (none until the study model exists)
  int GetExamenCount() const override { return 0; }
  IDictationStudy* GetExamen(int) const override { return nullptr; }

  // ---- the frame's coordination of the views
  // Every view of the document redraws its cells.
  void RefreshAllViews();
  // Every view re-applies the zoom of its active image.
  void ReapplyZoomInAllViews();
  // Pauses the downloads of every series not completely loaded.
  void PauseDownloads() {}
  // Resets the graphic elements of the series shown in the views.
  void ResetShownSeriesGraphics() {}
  // The first-view study and series indexes, reset when the grid changes.
  void ResetFirstViewIndexes() { m_firstViewStudy = m_firstViewSerie = 0; }
  // Shows a study from a position in the views; nothing without studies.
  void DisplayExamen(int /*study*/, int /*position*/, bool /*flag1*/, bool /*flag2*/, CVARNViewerView* /*start*/) {}
  // The direction of a linked view's cine (0 when none plays).
  int GetLinkedCineDirection(CVARNViewerView* view) const;
  // Stops the cine of the view and of the views linked to it; true when one changed.
  bool StopLinkedCines(CVARNViewerView* view);
  // Whether the current series of every view is completely downloaded.
  bool AreViewSeriesDownloaded() const { return true; }
  // The layer mask the graphic-element containers of every image show.
  void SetDisplayedLayers(uint32_t mask) { m_displayedLayers = mask; }
  uint32_t GetDisplayedLayers() const { return m_displayedLayers; }

 private:
  int m_firstViewStudy = 0, m_firstViewSerie = 0;
  uint32_t m_displayedLayers = 1073741791u;
};
