/*
 * Checks printer and film settings before use, keeps a film box's requested size as both number
 * and text, and converts LUT, film type and border enums to and from their text. Conversions don't
 * report failure: text or values they don't recognise become a default, so a caller can't tell a
 * bad word from the default itself. The film box keeps its two size forms in step by routing
 * changes, assignment included, through one setter.
 */
#include <filmprint/DPtRecords.h>

#include <charconv>
#include <cstring>

namespace DPt {

bool CPrinterParams::IsAvailable() const {
  // Both ends of the copy range are allowed, so 1 and 10 pass while 0 and 11 fail.
  return port != 0 && !hostName.empty() && !aeTitle.empty() && !myAETitle.empty() && !description.empty() &&
         nbCopies >= 1 && nbCopies <= 10;
}

CFilmDesc::CFilmDesc(const FilmDesc& film) {
  filmSizeId = film.filmSizeId;
  width = film.width;
  length = film.length;
  landscapeWidth = film.landscapeWidth;
  landscapeLength = film.landscapeLength;
  resolution = film.resolution;
  minDensity = film.minDensity;
  maxDensity = film.maxDensity;
  filmType = film.filmType;
  lut = film.lut;
  reserved = film.reserved;
}

bool CFilmDesc::IsAvailable() const {
  // Comparing as unsigned lets one upper bound reject negatives too: -1 becomes 4294967295, which
  // is above 32767.
  const auto u = [](int32_t v) { return static_cast<uint32_t>(v); };
  return u(minDensity) < u(maxDensity) && u(landscapeLength) <= 32767 && u(landscapeWidth) <= 32767 &&
         !filmSizeId.empty() && u(resolution) >= 1 && u(resolution) <= 2000 && u(width) >= 1 && u(width) <= 32767 &&
         u(length) >= 1 && u(length) <= 32767;
}

CFilmBox& CFilmBox::operator=(const CFilmBox& other) {
  if (this != &other) {
    m_dicomFile = other.m_dicomFile;
    // Goes through the setter so that the text is rebuilt from the copied number.
    SetReQuestedImageSize(other.m_requestedImageSize);
  }
  return *this;
}

CFilmBox::~CFilmBox() = default;

void CFilmBox::SetReQuestedImageSize(float size) {
  // One byte is held back for the terminator. A size of 80 gives "80.00"; one too long for the
  // buffer gives empty text.
  m_requestedImageSize = size;
  // Two decimals, always with a point whatever the process locale.
  const auto r = std::to_chars(m_requestedImageSizeText, m_requestedImageSizeText + sizeof m_requestedImageSizeText - 1,
                               static_cast<double>(size), std::chars_format::fixed, 2);
  *(r.ec == std::errc() ? r.ptr : m_requestedImageSizeText) = '\0';
}

const char* CFilmBox::GetRequestedImageSize() const {
  // Zero means no size was requested, so callers must expect null. Otherwise the pointer refers to
  // this object's own buffer, which the next size change overwrites.
  return m_requestedImageSize == 0 ? nullptr : m_requestedImageSizeText;
}

E_LUT_PRESENTATION Utils::StringToLUT(const char* text) {
  if (text && std::strcmp(text, "IDENTITY") == 0) return LUT_IDENTITY;
  if (text && std::strcmp(text, "LIN OD") == 0) return LUT_LIN_OD;
  return LUT_NONE;
}

std::string Utils::LUTtoString(E_LUT_PRESENTATION lut) {
  return lut == LUT_IDENTITY ? "IDENTITY" : lut == LUT_LIN_OD ? "LIN OD" : "";
}

namespace {
// The index is the E_TYPE_FILM value, so the order here must follow the enumerators.
const char* const kFilmTypes[] = {"PAPER", "CLEAR FILM", "BLUE FILM", "MAMMO CLEAR FILM", "MAMMO BLUE FILM"};
}

E_TYPE_FILM Utils::StringToTypeFilm(const char* text) {
  for (int i = 0; i < 5; ++i)
    if (text && std::strcmp(text, kFilmTypes[i]) == 0) return static_cast<E_TYPE_FILM>(i);
  return BLUE_FILM;
}

std::string Utils::TypeFilmToString(E_TYPE_FILM type) {
  const int i = static_cast<int>(type);
  return i >= 0 && i < 5 ? kFilmTypes[i] : kFilmTypes[BLUE_FILM];
}

E_PRINT_BORDER Utils::StringToBorder(const char* text) {
  if (text && std::strcmp(text, "RIGHT") == 0) return BORDER_RIGHT;
  if (text && std::strcmp(text, "LEFT") == 0) return BORDER_LEFT;
  return BORDER_ANY;
}

std::string Utils::BorderToString(E_PRINT_BORDER border) {
  return border == BORDER_RIGHT ? "RIGHT" : border == BORDER_LEFT ? "LEFT" : "ANY";
}

}  // namespace DPt
