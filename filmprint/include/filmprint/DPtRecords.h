// Records of the print client: the printer a job prints on, the film it prints on, one
// cell of a film page, and the DICOM texts of their enumerations.
#pragma once

#include <cstdint>
#include <string>

namespace DPt {

enum E_LUT_PRESENTATION { LUT_NONE = 0, LUT_IDENTITY = 1, LUT_LIN_OD = 2 };
enum E_TYPE_FILM { PAPER = 0, CLEAR_FILM = 1, BLUE_FILM = 2, MAMMO_CLEAR_FILM = 3, MAMMO_BLUE_FILM = 4 };
enum E_PRINT_BORDER { BORDER_ANY = 0, BORDER_RIGHT = 1, BORDER_LEFT = 2 };
enum E_FILM_ORIENTATION { PORTRAIT = 0, LANDSCAPE = 1 };

// A printer as the settings store it.
struct PrinterParams {
  int32_t printerCode = 0;
  int32_t reserved = 0;
  std::string description;
  std::string myAETitle;      // calling AE title
  std::string aeTitle;        // the printer's (called) AE title
  std::string hostName;
  int32_t port = 0;
  int32_t bitDepth = 0;       // 8, 12 or 24
  std::string filmSessionLabel;
  bool enableExtraConfiguration = false;
  bool supportRequestedImageSize = false;
  int32_t illumination = 2000;            // cd/m2, sent as 16 bits
  int32_t reflectedAmbientLight = 10;     // cd/m2, sent as 16 bits
  int32_t nbCopies = 1;
  int32_t needLandscapeDim = 0;
  E_PRINT_BORDER border = BORDER_ANY;
  // Seconds: the connection to the printer, and each wait for its answer (a store
  // destination's defaults; the printer table holds no time-outs of its own).
  int32_t connectTimeout = 15;
  int32_t responseTimeout = 60;
};

class CPrinterParams : public PrinterParams {
 public:
  CPrinterParams() = default;
  CPrinterParams(const PrinterParams& params) : PrinterParams(params) {}
  CPrinterParams(const CPrinterParams&) = default;
  CPrinterParams& operator=(const CPrinterParams&) = default;
  ~CPrinterParams() = default;

  // Port, host, both AE titles and description set, and 1 to 10 copies.
  bool IsAvailable() const;
};

// A film size with its densities, medium and presentation LUT.
struct FilmDesc {
  std::string filmSizeId;
  int32_t width = 0;
  int32_t length = 0;
  int32_t landscapeWidth = 0;
  int32_t landscapeLength = 0;
  int32_t resolution = 0;
  int32_t minDensity = 20;    // hundredths of optical density
  int32_t maxDensity = 320;
  E_TYPE_FILM filmType = BLUE_FILM;
  E_LUT_PRESENTATION lut = LUT_NONE;
  int32_t reserved = 0;
  bool landscape = false;
};

class CFilmDesc : public FilmDesc {
 public:
  CFilmDesc() = default;
  // Copies the size ID and the integers; the landscape flag keeps its default.
  CFilmDesc(const FilmDesc& film);
  CFilmDesc(const CFilmDesc&) = default;
  CFilmDesc& operator=(const CFilmDesc&) = default;
  ~CFilmDesc() = default;

  bool IsAvailable() const;
};

// One cell of a film page: the cell file to print and the requested image size.
class CFilmBox {
 public:
  CFilmBox() = default;
  CFilmBox(const CFilmBox& other) = default;
  CFilmBox& operator=(const CFilmBox& other);
  virtual ~CFilmBox();

  void SetDcmFile(std::string path) { m_dicomFile = std::move(path); }
  std::string GetDcmFile() const { return m_dicomFile; }
  // Stores the size in millimetres and its text with two decimals.
  void SetReQuestedImageSize(float size);
  // The size text, null when the size is 0.
  const char* GetRequestedImageSize() const;

 private:
  float m_requestedImageSize = 0;
  char m_requestedImageSizeText[256] = {0};
  std::string m_dicomFile;
};

struct Utils {
  Utils& operator=(const Utils&) { return *this; }
  static E_LUT_PRESENTATION StringToLUT(const char* text);
  static std::string LUTtoString(E_LUT_PRESENTATION lut);
  static E_TYPE_FILM StringToTypeFilm(const char* text);
  static std::string TypeFilmToString(E_TYPE_FILM type);
  static E_PRINT_BORDER StringToBorder(const char* text);
  static std::string BorderToString(E_PRINT_BORDER border);
};

}  // namespace DPt
