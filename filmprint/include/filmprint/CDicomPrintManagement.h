// The DICOM print job: Basic Grayscale Print Management over one association. A job
// has films of columns x rows cells, each naming a cell file whose pixels fill one
// image box; Print sends the film session, its film boxes and image boxes, prints them
// and reports the first failure through GetLastError.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include <foundation/GObject.h>
#include <filmprint/DPtRecords.h>

class DVPSStoredPrint;
class DVPSPrintMessageHandler;
class OFCondition;
class DcmDataset;

namespace DPt {

struct PrintWatch;
class WatchedTransportLayer;

class CDicomPrintManagement : public FWK::GObject {
 public:
  CDicomPrintManagement(unsigned int films = 1, unsigned int columns = 1, unsigned int rows = 1);
  // Copies settings and cells; toolkit objects are never shared.
  CDicomPrintManagement(const CDicomPrintManagement& other);
  CDicomPrintManagement& operator=(const CDicomPrintManagement& other);
  // Aborts an association still open.
  ~CDicomPrintManagement() override;

  bool IsKindOf(const char* name) const override;
  const char* GClassName() const override;

  void SelectPrinter(const PrinterParams& printer);
  void SelectFilm(const FilmDesc& film);
  bool GetFilmSelected(FilmDesc& film) const;
  void SetNbCopies(unsigned long copies) { m_nbCopies = static_cast<uint32_t>(copies); }
  unsigned long GetNbCopies() const { return m_nbCopies; }
  void SetFilmOrientation(E_FILM_ORIENTATION orientation) { m_orientation = orientation; }
  E_FILM_ORIENTATION GetFilmOrientation() const { return m_orientation; }
  void SetFilmSessionLabel(const char* label) { m_filmSessionLabel = label ? label : ""; }
  // true is "WHITE", false "BLACK".
  void SetBorderDensity(bool white) { m_borderDensity = white ? "WHITE" : "BLACK"; }
  bool GetBorderDensity() const { return m_borderDensity == "WHITE"; }
  void SetEmptyImageDensity(bool white) { m_emptyImageDensity = white ? "WHITE" : "BLACK"; }
  bool GetEmptyImageDensity() const { return m_emptyImageDensity == "WHITE"; }
  void PrintInRealSize(bool realSize) { m_printInRealSize = realSize; }
  void DeleteFilmBoxFileAfterPrint(bool remove) { m_deleteCellsAfterPrint = remove; }
  void SetLogFile(const char* path) { m_logFile = path ? path : ""; }
  static void EnableLog(bool enable);
  static bool IsLogEnable();

  unsigned int GetNbFilm() const { return m_nbFilms; }
  unsigned int GetNbColumn() const { return m_nbColumns; }
  unsigned int GetNbRows() const { return m_nbRows; }
  unsigned int FilmBoxIdx(unsigned int page, unsigned int row, unsigned int column) const {
    return column + (row + page * m_nbRows) * m_nbColumns;
  }
  bool SetFilmBox(unsigned int page, unsigned int row, unsigned int column, const CFilmBox& cell);

  // True when every page was printed. A cell whose file cannot be read as an image
  // fails the job before anything is sent.
  bool Print();
  const char* GetLastError() const { return m_lastError.c_str(); }

  // The time-outs of the association, in seconds: the connection to the printer, and each
  // wait for the printer's next bytes (a printer silent that long ends the job, named so).
  void SetTimeouts(int connectSeconds, int responseSeconds);
  int GetConnectTimeout() const { return m_connectTimeout; }
  int GetResponseTimeout() const { return m_responseTimeout; }
  // From any thread while Print runs: a wait for the printer ends within a second, the
  // association is aborted and Print fails with the cancel named as the reason. Before
  // Print, the next Print fails at once; Print clears it only when it ends.
  void Cancel();
  bool WasCancelled() const;
  // Whether the last Print failed because the printer stayed silent past the time-out.
  bool TimedOut() const;
  // The films printed so far by the running (or last) Print; readable from any thread.
  unsigned GetPrintedFilms() const;

 protected:
  bool OpenCommunicationWithPrinter();
  bool DumpPrinterProperty();
  bool SetImageDisplayFormat();
  bool SetFilmOrientation();
  bool SetTypeOfPaper(DcmDataset& dataset);
  bool SetNumberOfCopies(DcmDataset& dataset);
  bool SetFilmSessionLabel(DcmDataset& dataset);
  bool CreateFilmSession(DcmDataset& dataset);
  bool SetPresentationLUT();
  bool CreatePresentationLUT();
  bool SetBorderDensity();
  bool SetEmptyImageDensity();
  bool SetMinAndMaxDensity();
  bool AddImageBox(unsigned int page);
  bool CreateFilmBox();
  bool SetFilmBox(unsigned int page);
  bool DoPrint();
  // The film box, presentation LUT and film session of the association deleted in the printer.
  bool DeletePrintObjects();
  bool ReleaseAssociation();
  void DeleteTemporyFile();
  bool SelectFilm();
  void BuildLastErrorMessage(const std::string& text, const OFCondition* condition);
  bool IsLutPresent() const { return false; }
  // The steps of Print after the checks of the cells; the reason of a failure is added by
  // Print.
  bool RunPrintSteps();
  bool IsRequestedImageSize() const { return m_printer.supportRequestedImageSize && m_printInRealSize; }
  // Every cell naming a file must hold an image DCMTK can render.
  bool CheckCellFiles();
  void DefaultImageBoxValues();

 private:
  void releaseToolkitObjects();

  uint32_t m_nbFilms;
  uint32_t m_nbColumns;
  uint32_t m_nbRows;
  uint32_t m_nbCopies = 1;
  E_FILM_ORIENTATION m_orientation = PORTRAIT;
  CPrinterParams m_printer;
  CFilmDesc m_film;
  std::vector<CFilmBox> m_cells;
  std::string m_filmSessionLabel;
  std::string m_borderDensity = "BLACK";
  std::string m_emptyImageDensity;
  bool m_printInRealSize = false;
  bool m_deleteCellsAfterPrint = false;
  std::string m_logFile;
  std::string m_lastError;
  DVPSStoredPrint* m_storedPrint = nullptr;
  DVPSPrintMessageHandler* m_association = nullptr;

  int m_connectTimeout = 15;
  int m_responseTimeout = 60;
  // Shared with the association's connection, which reads it while Print runs.
  std::shared_ptr<PrintWatch> m_watch;
  std::unique_ptr<WatchedTransportLayer> m_transport;

  static bool m_bEnableLog;
};

}  // namespace DPt
