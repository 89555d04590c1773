// What a layout cell learns from the view that contains it: the record of the image it
// shows (CaseImageInfo, filled by the view) and the small interface the view implements
// for its cells (ICaseInfoHost). The cells never own the images; the view answers by
// index from its current series.
#pragma once

class CUneImage;
class CViewerImage;
class CVARNSerie;

// The record a view fills for one cell. Callers zero it and set the scale to 1.0 first
// (the constructor does both).
struct CaseImageInfo {
  CViewerImage* image = nullptr;  // the cell's image; with loaded only, only a usable one
  int modality = 0;               // modality code of the view's current series
  double scale = 1.0;             // the view's scale factor
  int studyNumber = 0, studyCount = 0;
  int seriesNumber = 0, seriesCount = 0;
  int imageCount = 0;
  // Filled only for requests that are not "loaded only".
  bool referenceLinesShown = false;
  bool seriesSynchronised = false;
  bool showSeriesProgress = false;
  bool showImageProgress = false;
  bool startCine = false;
};

// The view as its cells see it. The view implements it; the cell finds it on the parent
// window it is created in (or is given another one).
class ICaseInfoHost {
 public:
  virtual ~ICaseInfoHost() = default;

  // Fills the record for this cell; false when the record is incomplete (no cell, image,
  // document, study or series).
  virtual bool GetCaseInfo(CUneImage* cell, CaseImageInfo* record, bool loadedOnly) = 0;
  // Index of the cell in the view's grid; -1 when the view does not hold it.
  virtual int GetCaseIndex(const CUneImage* cell) const = 0;
  // Number of cells of the grid (columns x rows).
  virtual int GetCaseCount() const = 0;
  // The series the view shows; null when none.
  virtual CVARNSerie* GetCurrentSerie() const = 0;

  // The view's cine (the series' or, for a multi-frame image, the image window's):
  // direction 1 forward, -1 backward, 0 stops. Named apart from the view's own cine calls
  // so that an override cannot be hidden by an overload of another signature.
  virtual void PlayCine(int direction) { (void)direction; }
  // 1 forward, -1 backward, 0 while no cine of the view runs.
  virtual int GetCineState() const { return 0; }
  // The view's previous-image and next-image commands (the cine bar's buttons), told
  // whether the cine runs forward (previous) or backward (next).
  virtual void PreviousImage(bool cineForward) { (void)cineForward; }
  virtual void NextImage(bool cineBackward) { (void)cineBackward; }
  // The cine interval (ms) of the active view of the main frame.
  virtual int GetCineInterval() const { return 83; }
  virtual void SetCineInterval(int ms) { (void)ms; }
  // The active cell showed its first image: the frame's toolbar sections re-evaluate
  // their criteria.
  virtual void UpdateToolbarSections() {}
  // The movie-export dialog follows the images shown.
  virtual void UpdateAviExportDialog() {}
};
