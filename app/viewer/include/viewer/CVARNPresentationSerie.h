// The series whose members are presentation objects instead of images: presentation states
// (CVARNSerieGSPS) and mammography CAD reports (CVARNSerieCAD). They learn their objects
// from the records of their series link file, load the object files on their download
// worker (message 1353 to the main window when a pass ends), and make the presentation of
// one of their objects for an image.
#pragma once

#include <viewer/CImagePresentation.h>
#include <viewer/CVARNSerie.h>

#include <cstdio>
#include <functional>
#include <string>

class CViewerImage;
class ZRMFC_MenuXP;

namespace viewer {
// Worker to main window: a load pass of a presentation series ended.
constexpr UINT UM_PRESENTATION_LOADED = WM_USER + 329;  // 1353
// First command of the image context menu's presentation-state and CAD entries.
constexpr UINT kFirstGspsCommand = 31111;
constexpr UINT kFirstCadCommand = 31211;
}  // namespace viewer

class CVARNPresentationSerie : public CVARNSerieBase, public IImagePresentationFactory {
  DECLARE_DYNAMIC(CVARNPresentationSerie)

 public:
  explicit CVARNPresentationSerie(int modality);
  ~CVARNPresentationSerie() override;

  int GetModality() const { return m_modality; }
  bool IsImageSeries() const override { return false; }
  // A line of the series link file: the series' own record reader.
  bool ParseImageSection(const char* line, FILE* file, fpos_t* position, int& expected,
                         const SDownloadSeriesInfos& record) override {
    (void)record;
    return ReadLinkRecord(line, file, expected, position);
  }

  // One non-blank line of the link file; a record header with the current count makes an
  // object that reads its record. False when that record cannot be read (reading ends).
  virtual bool ReadLinkRecord(const char* line, FILE* file, int& count, fpos_t* position) = 0;
  // The entries of the image's objects, from the running command id; true when any.
  virtual bool FillMenu(ZRMFC_MenuXP& menu, CViewerImage& image, UINT& id) = 0;
  // Index, among the image's objects of this series, of the one it shows; -1 when none.
  virtual int GetPresentationPosition(CViewerImage& image) = 0;
  virtual int GetPresentationCount(CViewerImage& image) = 0;
  virtual bool CanPresent(int index, CViewerImage& image) = 0;
  // Some object of the image is flagged new.
  virtual bool HasActiveObject(CViewerImage& image) = 0;
  // Some object applies to the image with that SOP Instance UID (letter case ignored).
  virtual bool HasObjectFor(const std::string& sopInstanceUid) = 0;

  // The file of an object, named by its UID and suffix ("_PR.dic", "_SR.dic"), from the
  // series' first record: in its folder for a share or a local folder, fetched into a new
  // private temporary file (temporary set) for the image server. Empty when there is none.
  std::string GetObjectFile(const std::string& uid, const char* suffix, bool& temporary);

 protected:
  // Loads the objects of the series in order while no download command waits, then posts
  // 1353 (nothing at all without a first record); load(i) answers false when there is no object i (the pass stops).
  template <class Load>
  void RunLoadPass(Load load);
  // Loads one object: its file (GetObjectFile) is handed to load under the series' lock (the
  // user-interface thread reads the toolkit state), a temporary copy is removed after; false,
  // with the diagnostic failure, when it did not load.
  bool LoadObjectFile(const std::string& uid, const char* suffix, const std::function<bool(const char*)>& load,
                      const char* failure);
  // A load pass (RunLoadPass) over the objects objectAt(i) gives, up to the first empty
  // pointer, each loaded from its file (LoadObjectFile) named by uidOf(object) and the
  // suffix; true when every one loaded.
  template <class Find, class UidOf>
  bool LoadObjects(Find objectAt, UidOf uidOf, const char* suffix, const char* failure);

  // What the presentation-state and CAD series do alike with their list of objects (a
  // vector of shared pointers, guarded by the series' lock).
  // The number of objects, and of those loaded(object) answers true for.
  template <class List>
  int CountObjects(const List& objects);
  template <class List, class Loaded>
  int CountLoadedObjects(const List& objects, Loaded loaded);
  // Object i, or an empty pointer outside the list.
  template <class List>
  typename List::value_type ObjectAt(const List& objects, int index);
  // Appends the object unless same(held, object) for one held (false); an object added
  // while the series is new or updating gets markNew(object).
  template <class List, class Same, class MarkNew>
  bool AddUniqueObject(List& objects, const typename List::value_type& object, Same same, MarkNew markNew);
  // The image's objects as menu entries from the running command id, the shown one
  // checked; true when any.
  static bool AppendObjectEntries(ZRMFC_MenuXP& menu, UINT& id, size_t count, const std::function<bool(size_t)>& shown,
                                  const std::function<std::string(size_t)>& text);
  // Index of the object shows(object) answers true for; -1 when none.
  template <class Objects, class Shows>
  static int ShownObjectIndex(const Objects& objects, Shows shows);
  // The line is a record header: prefix, the count and "]", then a line end (a carriage
  // return before it is allowed).
  static bool IsRecordHeader(const char* line, const char* prefix, int count);

 private:
  int m_modality;
};

template <class Load>
void CVARNPresentationSerie::RunLoadPass(Load load) {
  if (GetFirstRecord() == nullptr) return;
  for (int i = 0; !viewer::HasPendingDownloadMessage() && !m_stop.load(); ++i)
    if (!load(i)) break;
  viewer::PostToMainWindow(viewer::UM_PRESENTATION_LOADED, 0, 0);
}

template <class Find, class UidOf>
bool CVARNPresentationSerie::LoadObjects(Find objectAt, UidOf uidOf, const char* suffix, const char* failure) {
  int failures = 0;
  RunLoadPass([&](int i) {
    auto object = objectAt(i);
    if (!object) return false;
    if (!LoadObjectFile(uidOf(*object), suffix, [&](const char* path) { return object->Load(path); }, failure))
      ++failures;
    return true;
  });
  return failures == 0;
}

template <class List>
int CVARNPresentationSerie::CountObjects(const List& objects) {
  Lock();
  const int count = static_cast<int>(objects.size());
  Unlock();
  return count;
}

template <class List, class Loaded>
int CVARNPresentationSerie::CountLoadedObjects(const List& objects, Loaded loaded) {
  Lock();
  int count = 0;
  for (const auto& object : objects)
    if (object && loaded(*object)) ++count;
  Unlock();
  return count;
}

template <class List>
typename List::value_type CVARNPresentationSerie::ObjectAt(const List& objects, int index) {
  typename List::value_type found;
  Lock();
  if (index >= 0 && index < static_cast<int>(objects.size())) found = objects[static_cast<size_t>(index)];
  Unlock();
  return found;
}

template <class List, class Same, class MarkNew>
bool CVARNPresentationSerie::AddUniqueObject(List& objects, const typename List::value_type& object, Same same,
                                             MarkNew markNew) {
  if (!object) return false;
  Lock();
  for (const auto& held : objects) {
    if (held && same(*held, *object)) {
      Unlock();
      return false;
    }
  }
  if (GetState() == 1 || GetState() == 2) markNew(*object);
  objects.push_back(object);
  Unlock();
  return true;
}

template <class Objects, class Shows>
int CVARNPresentationSerie::ShownObjectIndex(const Objects& objects, Shows shows) {
  for (size_t i = 0; i < objects.size(); ++i)
    if (shows(*objects[i])) return static_cast<int>(i);
  return -1;
}

// A new presentation-state (PR) or CAD report (SR) series; none for other modalities.
CVARNPresentationSerie* CreatePresentationSerieByModality(int modality);
