// DICOM printers with their film sizes, film formats, zoom presets and last print
// settings, exchanged as the print client's records.
#pragma once

#include <filmprint/DPtRecords.h>

#include <list>
#include <utility>
#include <vector>

bool DbLoadPrinters(std::list<DPt::PrinterParams>& printers);
bool DbLoadPrinter(DPt::PrinterParams& printer);
bool DbInsertPrinter(DPt::PrinterParams& printer);
bool DbUpdatePrinter(const DPt::PrinterParams& printer);
bool DbDeletePrinter(int printerCode);
bool DbDeletePrinterFilmFormats(int printerCode);
bool DbAddPrinterFilmFormat(DPt::PrinterParams printer, int columns, int rows);
bool DbDeletePrinterFilmSizes(int printerCode);
bool DbGetFilmSizeId(const std::string& identification, int& code, int& width, int& height);
bool DbAddPrinterFilmSize(int printerCode, const DPt::FilmDesc& film);
bool DbLoadPrinterFilmSizes(std::vector<DPt::FilmDesc>& films, int printerCode);
// (columns, rows) pairs.
bool DbLoadPrinterFilmFormats(std::list<std::pair<int, int>>& formats, int printerCode);
bool DbInsertPrinterZoomPreset(int percent);
bool DbLoadZoomPresets(std::list<int>& percents);
bool DbLoadPrinterZoomPresets(std::list<int>& percents, int printerCode);
bool DbSavePrinterZoomPresets(const std::list<int>& percents, int printerCode);
// orientation: 1 landscape, else portrait; information: 0 none, 1 max, other min.
bool DbSavePrinterConfig(int printerCode, int zoomPreset, int filmSizeCode, int columns, int rows, int orientation,
                         int information, bool whiteBackground, bool colorToGray);
bool DbLoadPrinterConfig(int printerCode, int& zoomPreset, int& filmSizeCode, int& columns, int& rows, int& orientation,
                         int& information, bool& whiteBackground, bool& colorToGray);
