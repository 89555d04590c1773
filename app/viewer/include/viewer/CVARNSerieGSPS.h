// The presentation states (modality PR) of a study: read from the series link file's
// "[PR%d]" records, loaded from "<UID>_PR.dic" files, offered per image in the context menu
// and shown on an image through a CGspsPresentation.
#pragma once

#include <viewer/PresentationObjectSerie.h>

#include <imagebank/CGsps.h>

#include <boost/shared_ptr.hpp>

#include <vector>

class CVARNSerieGSPS : public PresentationObjectSerie<CGsps, boost::shared_ptr<const CGsps>> {
  DECLARE_DYNAMIC(CVARNSerieGSPS)

 public:
  CVARNSerieGSPS();
  ~CVARNSerieGSPS() override;

  // Loaded states, under the series' lock.
  int GetLoadedCount() override;
  bool ReadLinkRecord(const char* line, FILE* file, int& count, fpos_t* position) override;
  bool LoadSerie(int format, int worker, bool allImages, int firstImage) override;
  // False outside the image's list, for a state that no longer matches, and for one whose
  // pixels are not square (with a message box).
  bool CanPresent(int index, CViewerImage& image) override;
  bool HasActiveObject(CViewerImage& image) override { return HasActiveGsps(image); }
  bool HasObjectFor(const std::string& sopInstanceUid) override;

  bool GetCorrespondingGsps(std::vector<boost::shared_ptr<const CGsps>>& found, const std::string& seriesUid,
                            const std::string& sopInstanceUid);
  boost::shared_ptr<CGsps> GetGsps(int index);
  int GetGspsCount();
  static bool IsPresentedBy(const CImagePresentation* presentation, const CGsps* gsps);
  // Refuses (false) a state whose SOP Instance UID, letter case ignored, is already held;
  // a state added while the series is new or updating is flagged new.
  bool AddGsps(const boost::shared_ptr<CGsps>& gsps);
  bool HasActiveGsps(CViewerImage& image);

  // The menu text of entry i.
  static std::string GetMenuEntryText(int index, const CGsps& gsps);

 protected:
  std::vector<boost::shared_ptr<const CGsps>> ObjectsOf(CViewerImage& image) override;
  bool Shows(const CImagePresentation* presentation, const CGsps& gsps) const override {
    return IsPresentedBy(presentation, &gsps);
  }
  std::string EntryText(int index, const CGsps& gsps) const override { return GetMenuEntryText(index, gsps); }
  CImagePresentation* NewPresentation(const boost::shared_ptr<const CGsps>& gsps,
                                      const boost::shared_ptr<CImagePresentation>& byDefault,
                                      CViewerImage& image) override;

 private:

  CGSPSArray m_gspsArray;  // guarded by the series' lock
};
