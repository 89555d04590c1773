// The film composer: a modeless dialog in which the user collects images from the viewer
// onto film pages of columns x rows places, pages through them, selects and deletes them,
// chooses the layout, and prints, saves, archives or uploads them. The composer owns its
// cells (CImageBox). Place index of page p, row r, column c: c + columns * (r + rows * p).
// There is always one empty page after the last page that holds images. The page view
// (the current page drawn in the preview area) and the drawing of cells and pages are
// here too. User-interface thread only.
#pragma once

#include <film/CDevMode.h>
#include <film/CImageBox.h>

#include <widgetkit/ZRMFC_Dialog.h>
#include <widgetkit/ZRMFC_VARNButton.h>

#include <mfc/CRect.h>

#include <array>
#include <list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CDICOMImage;
class CGBitmap;
namespace DPt {
class CDicomPrintManagement;
struct FilmDesc;
struct PrinterParams;
}  // namespace DPt
class DcmDataset;
class GE_Base;
class GE_Manager;
class CDC;
class RPL_Pipeline;
class TI_Mat;
class TI_Raster;

// A rectangle shrunk by d on every side.
inline CRect InsetRect(const CRect& r, int d) { return CRect(r.left + d, r.top + d, r.right - d, r.bottom - d); }

class CFilmComposeurDlg : public ZRMFC_Dialog {
 public:
  // Messages of the composer: run the Archive and the Print command.
  static constexpr UINT kArchiveMessage = WM_USER + 301;  // 1325
  static constexpr UINT kPrintMessage = WM_USER + 302;    // 1326
  static constexpr int kMinWidth = 500;
  static constexpr int kMinHeight = 674;

  // What a drawing is for.
  enum Purpose { kSave = 0, kDicomPrint = 1, kArchive = 2, kWindowsPrint = 3, kJpeg = 4, kPreview = 5 };

  // One of the nine layout buttons.
  struct LayoutButton {
    UINT id;
    int columns, rows;
    const char* tooltip;
    UINT normalImage, pushedImage;
  };
  static const std::array<LayoutButton, 9>& LayoutButtons();

  explicit CFilmComposeurDlg(CWnd* parent = nullptr);
  ~CFilmComposeurDlg() override;

  // Creates the window from the template (as a child of parent, or of the main window),
  // then updates the controls and renders the preview.
  BOOL Create(UINT templateId, CWnd* parent = nullptr) override;
  BOOL Create(CWnd* parent) { return Create(IDD_TEMPLATE, parent); }

  // ---- operations of the rest of the program
  // Puts the cell into the first empty place from the first place of the current page on
  // (the composer owns it from now on). A null cell is ignored.
  void AddImage(CImageBox* cell);
  // Page navigation, title and the enabled state of the commands.
  void UpdateControls();
  // The number of places holding an image, over all pages.
  int GetImageCount() const;
  void SaveWindowPosition();
  // Puts the composer at the top-left corner of the viewer area (the minimum size) and
  // stores that placement.
  void ResetWindowPosition(const RECT& viewerArea);
  // Study fields of the upload link files, written by the viewer before it adds images.
  void SetStudy(const std::string& studyCode, int cu, int ce) {
    m_studyCode = studyCode;
    m_CU = cu;
    m_CE = ce;
  }

  // ---- pages and places
  int GetColumns() const { return m_columns; }
  int GetRows() const { return m_rows; }
  int GetPlacesPerPage() const { return m_columns * m_rows; }
  int GetPageCount() const { return m_pageCount; }
  int GetCurrentPage() const { return m_currentPage; }
  int GetPlaceCount() const { return static_cast<int>(m_cells.size()); }
  CImageBox* GetCell(int place) const;
  bool IsSelected(int place) const;
  // Sets the layout (columns x rows) as the layout buttons and the format list do.
  void SetLayout(int columns, int rows);
  void PreviousPage();
  void NextPage();
  // Deletes the selected cells ("Image", Delete key) or the cells of the current page ("Film").
  void DeleteSelectedImages();
  void DeleteCurrentPage();
  // Selection by a left click at a point of the client area, with Shift or Ctrl.
  void SelectAt(CPoint point, bool shift, bool ctrl);
  // Deletes every cell (frames released) and goes back to one empty film.
  void ClearFilm();
  // The closing step of Print, a JPEG save and "Add to report": clears the film and closes
  // unless "Keep film" is on (or force is set); otherwise only updates.
  void EndCommand(bool force);
  // The no-image message box; true when the film holds no image.
  bool RefuseWithoutImage();
  // The files of the cells that hold the error picture in place of an image that could not
  // be read, in place order (each file once).
  std::vector<std::string> ErrorImageFiles() const;
  // Print, Save as, Archive and the uploads refuse a film holding such a cell, whole and
  // before anything is written: one message box, the outcome (what was not done) and the
  // files; the pages stay as they are. True when it refused.
  bool RefuseErrorImages(const std::string& outcome);
  // Whether the local database holds a DICOM store destination or a gateway.
  static bool HasArchiveDestination();

  // ---- drawing (the page drawn on the film or the paper)
  // A cell into a bitmap at (x, y), width x height (0 or less: the bitmap's size).
  void RenderCellToBitmap(int purpose, CImageBox* cell, CGBitmap& bitmap, int x, int y, int width, int height);
  // One cardiac result strip of a cell (its graph or its text pipeline) at (x, y), w x h,
  // through the context dc, on the film's background.
  void RenderResultStrip(RPL_Pipeline* pipeline, CDC* dc, int x, int y, int w, int h, float mmPerPixel,
                         const TI_Mat& i2s) const;
  // A cell into a raster of rows x columns at the given depth (the DICOM cell files).
  bool RenderCellToRaster(CImageBox* cell, int rows, int columns, int purpose, int bits, bool isSigned,
                          TI_Raster& raster, bool monochrome1);
  // The page renderedPage into a new bitmap of width x height.
  void RenderPage(int purpose, CGBitmap& bitmap, int width, int height);
  // The size a cell is exported at (DICOM save and archive); keeps the values without image.
  void GetCellExportSize(CImageBox* cell, int& width, int& height);
  void SetRenderedPage(int page) { m_renderedPage = page; }

  // ---- the page view
  void ComputePageLayout();
  void RenderPreview(int purpose, int pageWidth = 0, int pageHeight = 0);
  CRect GetPageRect() const { return m_pageRect; }
  const std::vector<std::unique_ptr<CGBitmap>>& GetPageBitmaps() const { return m_pageBitmaps; }
  // Height / width (or width / height) of the page; negative: no page to show.
  double GetPageAspectRatio() const;
  // The film or paper the page stands for: its size in millimetres and the printed page's
  // size in pixels (0 when unknown). Printing sets them for the chosen printer.
  void SetFilmGeometry(double widthMm, double heightMm, int pageWidthPixels, int pageHeightPixels, double dpi);

  // ---- printing
  // Prints every page on the paper printer (m_printerKind 0) or the DICOM film printer;
  // a failure is shown in a message box and keeps the pages.
  bool PrintWindows();
  // Print: the pages on the printer of m_printerKind; ends the command after a success.
  bool PrintFilm();
  // The DICOM printer selected in the list with its first film size (false without them),
  // or the given printer and film: each page's cells written as print cell files at the
  // film's resolution into a folder of the job's own and printed by a print job.
  bool PrintDicom();
  bool PrintDicomOn(const DPt::PrinterParams& printer, const DPt::FilmDesc& film);
  // Runs the job: over a shown composer on a worker thread with the progress dialog and
  // its Cancel (the interface keeps answering), else here.
  bool RunPrintJob(DPt::CDicomPrintManagement& job, unsigned films, const std::string& printer);
  // The folder of the print association logs: <program data>/logfiles/VARNPRINTSCU, made
  // when missing; false when a level can neither be found nor made.
  bool GetPrintLogFolder(std::string& folder) const;
  // "PRINTSCU_<printer description>_<YYYYMMDD>_<HHMMSS>.log" in folder, now.
  static std::string PrintLogFileName(const std::string& folder, const std::string& printerDescription);
  // The program's data folder (the print logs go under it).
  void SetProgramDataPath(const std::string& path) { m_programDataPath = path; }
  // The page of a film in pixels for the orientation and the printer.
  void GetDicomPageSize(const DPt::PrinterParams& printer, const DPt::FilmDesc& film, int& width, int& height) const;
  // The film session label of an image after the printer's label setting.
  static std::string GetFilmSessionLabel(CDICOMImage* image, const std::string& setting);
  // The paper printer: its device mode and the page geometry taken from it.
  CDevMode& GetDevMode() { return m_devMode; }
  void ApplyWindowsPageGeometry();
  // The text of the last print failure ("" after a success).
  const std::string& GetLastPrintError() const { return m_lastPrintError; }

  // ---- export ("Save as...")
  // The file of an exported item (a cell's place index or a page number) in the chosen
  // folder: "<name>_<index>_SE<series>_IM<instance><extension>" with the Series and
  // Instance Number of the cell at place index (empty when there is none).
  std::string ExportFileName(const std::string& folder, const std::string& name, int index,
                             const char* extension) const;
  // One JPEG per page at jpegResolution dpi (8.17 x 11.55 inches); the count written.
  int ExportPagesAsJpeg(const std::string& folder, const std::string& name);
  // One JPEG per cell at its image's size; the count written.
  int ExportCellsAsJpeg(const std::string& folder, const std::string& name);
  // One cell as JPEG (quality 80) of width x height (-1: the image's size).
  bool ExportCellAsJpeg(CImageBox* cell, const std::string& path, bool whiteBackground, int width, int height);
  // One DICOM file per cell at its export size; the count written.
  int ExportCellsAsDicom(const std::string& folder, const std::string& name);
  // "Save as...": the save dialog, then the export of the chosen type into the chosen folder.
  void SaveAs();

  // ---- printer choice and page options (local database)
  // keep_film and resolution_jpg of the last session.
  void LoadStartValues();
  void StoreKeepFilm();
  void StoreJpegResolution();
  // The code of the current printer: 0 for paper printers, the selected DICOM printer's,
  // -1 when none is selected.
  int CurrentPrinterCode() const;
  // The page options stored for the current printer (and for paper, the printer chosen
  // last, else the default printer), then the layout.
  void LoadPrinterSettings();
  void StorePrinterSettings();
  // A paper printer chosen by the user: kept as the last printer, its orientation taken.
  void ChoosePaperPrinter(const DEVMODEA* devMode, const std::string& device, HDC dc = nullptr);
  // The DICOM printers of the database (code, description) into the printer list, the
  // first selected; "DICOM printers" is disabled when there is none.
  void LoadDicomPrinters();
  const std::vector<std::pair<int, std::string>>& GetDicomPrinters() const { return m_dicomPrinters; }
  // Selects the DICOM printer of that code in the list (false when it is not listed) and,
  // while the printer kind is DICOM, loads its settings.
  bool SelectDicomPrinter(int code);
  // Switches between paper printers (0) and DICOM printers (1): the settings of the chosen
  // printer are loaded and the page is laid out again.
  void SetPrinterKind(int kind);
  // The selected DICOM printer's record and the film it prints on (its first film size);
  // false without them.
  bool GetSelectedDicomPrinter(DPt::PrinterParams& printer, DPt::FilmDesc& film) const;
  // The layouts (columns, rows) the current printer offers: a DICOM printer's own, or
  // every film format for paper printers.
  std::vector<std::pair<int, int>> CurrentFormats() const;
  // Whether the layout button of columns x rows may be used with the current printer.
  bool IsLayoutOffered(int columns, int rows) const;
  // Whether "Color to\nGrayscale" may be changed by the user (the colour rule).
  bool IsColorToGrayEnabled() const { return m_colorToGrayEnabled; }
  // The film orientation asked in the "Configuration" dialog of a DICOM printer, or the
  // paper printer's page set-up ("Configuration ...").
  void Configure();

  // ---- cells written as DICOM files
  // The identity a written cell takes (archive): Study, Series and SOP Instance UID,
  // Patient's Name, Patient ID, Institution Name, Series Description, Instance Number,
  // Series Number, Window Width, Window Center, Series Date, Series Time. An empty text
  // leaves the attribute as it is, except the series description, always written.
  struct CellIdentity {
    std::array<std::string, 13> texts;
  };
  // The cell as a DICOM file of width x height pixels rendered for purpose (kSave,
  // kDicomPrint with the printer's bits 8, 12 or 24, kArchive). False without an image or
  // when the file could not be written.
  bool WriteCellDicomFile(CImageBox* cell, const std::string& path, int purpose, int width, int height,
                          const CellIdentity* identity, int bits);
  // Whether a print cell is turned by 180 degrees: a printer whose film border is on one
  // side (DPt::E_PRINT_BORDER) gets the image side the viewer kept against the screen's
  // edge (the display state's pan constraint, 1 left or 2 right) on that side.
  static bool NeedsPrintTurn(int border, int side, bool flippedVertically);
  // Turns rows x columns pixels of pixelBytes each, rows lineBytes apart, by 180 degrees.
  static void TurnHalf(unsigned char* pixels, int columns, int rows, int lineBytes, int pixelBytes);
  // The film border side of the printer a DICOM print is running on (0 any).
  void SetPrintBorder(int border) { m_printBorder = border; }
  // The pixel module of rows x columns from a buffer of the given bits (8, 12, 16 or 24)
  // whose rows are lineBytes apart (0: no padding). False at the first put that failed.
  static bool WriteCellPixels(int rows, int columns, int bufferBits, int bitsAllocated, int bitsStored, bool isSigned,
                              bool secondaryCapture, bool monochrome1, const unsigned char* pixels, int lineBytes,
                              DcmDataset& dataset);

  // ---- archive and upload (src/FilmArchive.cpp)
  // The study the cells come from: its number of series (the first archive's series
  // number follows it) and the image server it was opened from ("" for none).
  void SetStudyOrigin(int seriesCount, const std::string& imageServerHost) {
    m_studySeriesCount = seriesCount;
    m_imageServerHost = imageServerHost;
  }
  // The CARE export: when enabled, "Add to report" becomes "Export to CARE" and uploads one
  // picture per cell of width x height pixels (-1: the image's own size) instead of pages.
  void SetCareExport(bool enabled, int width, int height);
  bool IsCareExport() const { return m_careExport; }
  // What the user asked of an archive: the new identity (empty texts keep the source's)
  // and the series description.
  struct ArchiveRequest {
    std::string patientName, patientId, site, seriesDescription;
    // "Allow anonymization" ticked: anonymised even with the three values left empty (the
    // profile's empty and dummy values then stand).
    bool anonymise = false;
  };
  // Archive's writing: advances the series number and writes every occupied place, in
  // order, as one file "<SOP Instance UID>.dic" of a new series in folder (new series and
  // instance UIDs; with a new identity also a new study and nothing of the source's
  // identity). Answers the files written, in place order. A cell that cannot be written
  // (the error picture among them) leaves no file at all: the answer is empty and, when
  // asked, unwritten holds the files of those cells (nothing half-made is sent).
  std::vector<std::string> WriteArchiveSeries(const ArchiveRequest& request, const std::string& folder,
                                              std::vector<std::string>* unwritten = nullptr);
  // The gateway upload task of the files of folder (destination folder "ImportationGateway"),
  // submitted into the spooler's exchange directory: the task file, "" (and why) on failure.
  static std::string SubmitGatewayTask(const std::string& host, bool https, const std::string& folder,
                                       const std::vector<std::string>& files, const std::string& description,
                                       std::string& error);
  // The Archive command: destination chosen in the store selection, files written, then
  // sent by DICOM store or handed to the spooler.
  void Archive();
  // "Add to report": each page as a JPEG picture with its link file posted to the image
  // server of the study. False when any item failed (each failure shown).
  bool SendPagesToServer();
  // The link file of an uploaded picture (CR LF lines, Latin-1); false when not written.
  bool WriteLinkFile(const std::string& folder, const std::string& name, const std::string& pictureName,
                     const std::string& timeStamp) const;
  // The upload time stamp: day of the year (1 on 1 January), hour, minute, second, each
  // without leading zeros, one after the other.
  static std::string UploadTimeStamp(int dayOfYear, int hour, int minute, int second);

  // ---- settings (dialog members)
  int m_printerKind = 0;
  int m_information = 1;
  bool m_preview = false;
  bool m_predefinedZoom = false;
  bool m_colorToGray = false;
  bool m_whiteBackground = false;
  bool m_deleteAndShift = true;
  bool m_keepFilm = false;
  bool m_landscape = false;
  int m_filmSizeCode = 0;
  std::string m_jpegResolution = "200";
  bool m_rawPixels = false;
  // Set while an anonymised archive renders its cells: nothing drawn over the pixels
  // (overlays, corner texts, annotations), which could carry the patient's identity.
  bool m_anonymisedRendering = false;
  int m_archiveSeriesNumber = 0;

  const std::string& GetStudyCode() const { return m_studyCode; }

 protected:
  enum { IDD_TEMPLATE = 1578 };
  BOOL OnInitDialog() override;
  void DoDataExchange(CDataExchange* pDX) override;
  BOOL PreTranslateMessage(MSG* msg) override;
  void OnCancel() override;

  afx_msg void OnPaint();
  afx_msg BOOL OnEraseBkgnd(CDC* dc);
  afx_msg void OnSize(UINT type, int cx, int cy);
  afx_msg void OnGetMinMaxInfo(MINMAXINFO* info);
  afx_msg void OnShowWindow(BOOL show, UINT status);
  afx_msg void OnDestroy();
  afx_msg void OnLButtonDown(UINT flags, CPoint point);
  afx_msg BOOL OnMouseWheel(UINT flags, short delta, CPoint point);
  afx_msg void OnPrevious();
  afx_msg void OnNext();
  afx_msg void OnDeleteImage();
  afx_msg void OnDeleteFilm();
  afx_msg void OnPrint();
  afx_msg void OnSaveAs();
  afx_msg void OnArchive();
  afx_msg void OnAddToReport();
  afx_msg void OnLayoutButton(UINT id);
  afx_msg void OnFormatChange();
  afx_msg void OnInformation(UINT id);
  afx_msg void OnWhiteBackground();
  afx_msg void OnColorToGray();
  afx_msg void OnDeleteAndShift();
  afx_msg void OnKeepFilm();
  afx_msg void OnPreviewCheck();
  afx_msg void OnPrinterKind(UINT id);
  afx_msg void OnPrinterChange();
  afx_msg void OnZoomPresetChange();
  afx_msg void OnPredefinedZoom();
  afx_msg void OnConfiguration();
  afx_msg LRESULT OnArchiveMessage(WPARAM, LPARAM);
  afx_msg LRESULT OnPrintMessage(WPARAM, LPARAM);
  DECLARE_MESSAGE_MAP()

 private:
  // The record behind the texts the composer writes into a cell's elements.
  struct TextHook {
    CImageBox* cell;
    CFilmComposeurDlg* composer;
  };
  static bool CellTextCallback(void* user, GE_Base* element);
  void InstallTextCallbacks(CImageBox* cell);
  void RemoveTextCallbacks(CImageBox* cell);
  // Millimetres per output pixel of a cell drawn at w x h.
  double CellMillimetresPerPixel(CImageBox* cell, int w, int h, int purpose) const;
  // The information choice (layers shown, colours) on a manager before a bitmap drawing.
  void ApplyInformation(GE_Manager& manager) const;
  // Moves the window to a stored placement (on no monitor: 0, 0 at the minimum size).
  void PlaceWindow(int x, int y, int width, int height);
  // Removes the cell of a place (deleted, place emptied and unselected).
  void RemoveCell(int place);
  // Grows the places by one page.
  void GrowOnePage();
  // Makes exactly one empty page follow the last page that holds images.
  void CompactPages();
  void UpdateActionButtons();
  // Whether every cell's image has a pixel spacing, not negative in either direction.
  bool EveryImageHasPixelSpacing() const;
  void UpdateLayoutButtons();
  void FillFormatList();
  void FillZoomPresets();
  // The film size of the selected DICOM printer (the stored one, else its first).
  void SetupFilmSize();
  // The colour rule: a DICOM printer below 24 bits prints grey only.
  void ApplyColourRule();
  // The page proportions of the selected DICOM printer's film.
  void ApplyDicomPageGeometry();
  void ArrangeControls(int cx, int cy);
  std::string Title() const;
  // Draws one place of the current page into its page bitmap.
  void RenderPlace(int place, int purpose);

  std::vector<CImageBox*> m_cells;
  std::vector<bool> m_selected;
  int m_pageCount = 2;
  int m_currentPage = 0;
  int m_columns = 1;
  int m_rows = 1;
  int m_renderedPage = 0;
  int m_selectionAnchor = 0;
  std::string m_studyCode;
  int m_studySeriesCount = 0;
  std::string m_imageServerHost;
  bool m_careExport = false;
  int m_careImageWidth = -1;
  int m_careImageHeight = -1;
  int m_CU = 0;
  int m_CE = 0;
  std::string m_noImageMessage;

  // The page view.
  CRect m_previewRect;
  CRect m_pageRect;
  int m_cellWidth = 0;
  int m_cellHeight = 0;
  std::vector<std::unique_ptr<CGBitmap>> m_pageBitmaps;
  CSize m_lastClientSize{kMinWidth, kMinHeight};
  int m_arrangement = 0;  // 0 none yet, 1 one row, 2 two rows
  bool m_initialised = false;  // OnInitDialog has run: size changes arrange the controls

  // The film: size in millimetres, the printed page in pixels, the print resolution.
  double m_filmWidthMm = 355.6;
  double m_filmHeightMm = 431.8;
  int m_printWidth = 0;
  int m_printHeight = 0;
  double m_printDpi = 0.0;

  std::array<ZRMFC_VARNButton, 9> m_layoutButtons;
  CComboBox m_formats;
  CComboBox m_printers;
  CComboBox m_zoomPresets;
  CToolTipCtrl m_tooltips;
  bool m_tooltipsMade = false;
  std::list<std::unique_ptr<TextHook>> m_textHooks;

  // The DICOM printers (code, description) and the index of the selected one (-1: none).
  std::vector<std::pair<int, std::string>> m_dicomPrinters;
  int m_dicomPrinterIndex = -1;
  std::vector<int> m_zoomPresetValues;
  bool m_colorToGrayEnabled = true;

  // Printing.
  CDevMode m_devMode;
  std::string m_lastPrintError;
  std::string m_programDataPath;
  int m_printBorder = 0;
};
