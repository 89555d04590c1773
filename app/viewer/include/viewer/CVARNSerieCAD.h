// The mammography CAD reports (modality SR) of a study: read from the series link file's
// "[%d]" records, loaded from "<UID>_SR.dic" files, offered per image in the context menu
// and shown on an image through a CCadPresentation. Owns the two program-wide CAD
// sensitivities (masses, microcalcifications), kept in the settings database.
#pragma once

#include <viewer/PresentationObjectSerie.h>

#include <presentation/CadSrApplyer.h>

#include <memory>
#include <vector>

class CCadSR;

class CVARNSerieCAD : public PresentationObjectSerie<CCadSR, std::shared_ptr<CCadSR>> {
  DECLARE_DYNAMIC(CVARNSerieCAD)

 public:
  // Reads both sensitivities from derniere_config (a failing query is shown in a message
  // box; the values then stay as they were).
  CVARNSerieCAD();
  ~CVARNSerieCAD() override;

  static int GetMassesSensitivity();
  static int GetMicrosSensitivity();
  // Values above 99 (as unsigned numbers, so any negative one too) become 100; a changed
  // value is stored in the settings database and in memory.
  static void SetMassesSensitivity(int value);
  static void SetMicrosSensitivity(int value);

  // Complete as soon as it holds a report.
  bool IsFullyLoaded() override;
  int GetLoadedCount() override;
  bool ReadLinkRecord(const char* line, FILE* file, int& count, fpos_t* position) override;
  bool LoadSerie(int format, int worker, bool allImages, int firstImage) override;
  bool CanPresent(int index, CViewerImage& image) override;
  bool HasActiveObject(CViewerImage& image) override { return HasActiveCadSR(image); }
  bool HasObjectFor(const std::string& sopInstanceUid) override;

  bool GetCorrespondingCadSR(std::vector<std::shared_ptr<CCadSR>>& found, const std::string& seriesUid,
                             CViewerImage& image);
  std::shared_ptr<CCadSR> GetCadSR(int index);
  int GetCadSRCount();
  static bool IsPresentedBy(const CImagePresentation* presentation, const CCadSR* report);
  // Refuses a report whose SOP Instance UID equals (letter case included) a held one.
  bool AddCadSR(const std::shared_ptr<CCadSR>& report);
  bool HasActiveCadSR(CViewerImage& image);

  // The menu label of a report: its Study Description when its Series Description is
  // given, else its SOP Instance UID.
  static std::string GetLabel(const CCadSR& report);
  std::string GetMenuEntryText(int index, const CCadSR& report) const;

 protected:
  std::vector<std::shared_ptr<CCadSR>> ObjectsOf(CViewerImage& image) override;
  bool Shows(const CImagePresentation* presentation, const CCadSR& report) const override {
    return IsPresentedBy(presentation, &report);
  }
  std::string EntryText(int index, const CCadSR& report) const override { return GetMenuEntryText(index, report); }
  CImagePresentation* NewPresentation(const std::shared_ptr<CCadSR>& report,
                                      const boost::shared_ptr<CImagePresentation>& byDefault,
                                      CViewerImage& image) override;
  // The report's place among the image's reports over all CAD series of the study.
  void Created(CImagePresentation& created, CViewerImage& image, int index) override;

 private:
  static void SetSensitivity(const char* column, int value, bool masses);

  CCadSrArray m_reports;  // guarded by the series' lock
};
