// The printer tables read and written as the print client's records.
#include <settings/PrinterSettings.h>

#include <settings/DbAccess.h>

#include "SettingsGuard.h"

using nVARNBaseEmbedded::Params;
using settings::Execute;
using settings::FirstRow;
using settings::Guarded;
using settings::IntOr;
using settings::IsYes;
using settings::LeadingInt;
using settings::YesNo;

namespace {

// Maps the printer tables to DPt records and plain values, and back. The printer table goes
// through one column list for reading and one assignment list for writing, each tied by position
// to a conversion function. Film formats, film sizes and zoom presets hang off a printer through
// association tables keyed by code_printer, and the last used print choices sit in printer_config.
// The database work runs in lambdas passed to Guarded, whose bool result tells the caller how it
// went. Several loaders empty their output before querying, so a failed load does not leave the
// old list in place.
const char kPrinterColumns[] =
    "code_printer, description, ae_title, hostname, port, support_8_bits, support_12_bits, support_24_bits, "
    "support_requested_image_size, my_AE_Title, illumination, reflected_ambiant_light, nb_copies, border, "
    "need_landscape_dim, enableExtraConfiguration, FilmSessionLabel";

// r[i] is column i of kPrinterColumns, so the list and these indexes must change together. The
// second argument of IntOr is the fallback, such as port 104 or one copy.
DPt::PrinterParams PrinterFromRow(const settings::Row& r) {
  DPt::PrinterParams p;
  p.printerCode = IntOr(r[0], 0);
  p.description = r[1].value_or("");
  p.aeTitle = r[2].value_or("");
  p.hostName = r[3].value_or("");
  p.port = IntOr(r[4], 104);
  // Three yes/no columns become one number. 8 bits wins over 24, and 12 is the result when neither
  // is set, whatever the 12-bit column says.
  p.bitDepth = IsYes(r[5]) ? 8 : IsYes(r[7]) ? 24 : 12;
  p.supportRequestedImageSize = IsYes(r[8]);
  p.myAETitle = r[9].value_or("");
  p.illumination = IntOr(r[10], 150);
  p.reflectedAmbientLight = IntOr(r[11], 0);
  p.nbCopies = IntOr(r[12], 1);
  // StringToBorder is given a C string, so a NULL column is passed as "" and not as a null
  // pointer.
  p.border = DPt::Utils::StringToBorder(r[13] ? r[13]->c_str() : "");
  p.needLandscapeDim = IsYes(r[14]) ? 1 : 0;
  p.enableExtraConfiguration = IsYes(r[15]);
  p.filmSessionLabel = r[16].value_or("");
  return p;
}

// Shared by INSERT and UPDATE. Its sixteen marks must stay in the order of PrinterValues.
// code_printer is absent because an insert takes a generated key and an update binds the code in
// its WHERE clause.
const char kPrinterSet[] =
    "description = ?, ae_title = ?, hostname = ?, port = ?, support_8_bits = ?, support_12_bits = ?, "
    "support_24_bits = ?, support_requested_image_size = ?, my_AE_Title = ?, illumination = ?, "
    "reflected_ambiant_light = ?, nb_copies = ?, border = ?, need_landscape_dim = ?, enableExtraConfiguration = ?, "
    "FilmSessionLabel = ?";

// The mapped columns' values, then the extra values a statement adds after them.
Params PrinterValues(const DPt::PrinterParams& p, std::initializer_list<nVARNBaseEmbedded::Param> extra = {}) {
  // At most one of the three depth columns is written as yes: a bitDepth of 24 gives no, no, yes.
  // A depth other than 8, 12 or 24 gives three times no, which PrinterFromRow reads as 12. An
  // empty film session label is stored as the text NONE.
  Params values{p.description, p.aeTitle, p.hostName, p.port, YesNo(p.bitDepth == 8), YesNo(p.bitDepth == 12),
          YesNo(p.bitDepth == 24), YesNo(p.supportRequestedImageSize), p.myAETitle, p.illumination,
          p.reflectedAmbientLight, p.nbCopies, DPt::Utils::BorderToString(p.border), YesNo(p.needLandscapeDim != 0),
          YesNo(p.enableExtraConfiguration), p.filmSessionLabel.empty() ? std::string("NONE") : p.filmSessionLabel};
  // Extras must come last, since their marks follow those of kPrinterSet: the update's printerCode
  // is value seventeen.
  values.insert(values.end(), extra.begin(), extra.end());
  return values;
}

}  // namespace

bool DbLoadPrinters(std::list<DPt::PrinterParams>& printers) {
  return Guarded([&] {
    printers.clear();
    for (const auto& r : settings::AllRows((std::string("SELECT ") + kPrinterColumns + " FROM printer").c_str()))
      printers.push_back(PrinterFromRow(r));
    return true;
  });
}

// printer is both input and output: its printerCode selects the row, then the whole record is
// replaced. If no row matches, the result is false and the record is unchanged.
bool DbLoadPrinter(DPt::PrinterParams& printer) {
  return Guarded([&] {
    auto row = FirstRow((std::string("SELECT ") + kPrinterColumns + " FROM printer WHERE code_printer = ?").c_str(),
                        {printer.printerCode});
    if (!row) return false;
    printer = PrinterFromRow(*row);
    return true;
  });
}

bool DbInsertPrinter(DPt::PrinterParams& printer) {
  return Guarded([&] {
    // The code the record came with is ignored; the key generated by the INSERT is stored in it,
    // so the caller can go on to add formats and sizes.
    printer.printerCode =
        Execute((std::string("INSERT INTO printer SET ") + kPrinterSet).c_str(), PrinterValues(printer)).m_nIdGenere;
    return true;
  });
}

// The number of affected rows is not looked at, so true does not prove that a printer with this
// code exists.
bool DbUpdatePrinter(const DPt::PrinterParams& printer) {
  return Guarded([&] {
    Execute((std::string("UPDATE printer SET ") + kPrinterSet + " WHERE code_printer = ?").c_str(),
            PrinterValues(printer, {printer.printerCode}));
    return true;
  });
}

bool DbDeletePrinter(int printerCode) {
  // Association rows go before the printer they refer to, and the printer stays if either step
  // fails. The steps are separate calls, so the formats may already be gone when the result is
  // false.
  if (!DbDeletePrinterFilmFormats(printerCode) || !DbDeletePrinterFilmSizes(printerCode)) return false;
  return Guarded([&] {
    Execute("DELETE FROM printer WHERE code_printer = ?", {printerCode});
    return true;
  });
}

bool DbDeletePrinterFilmFormats(int printerCode) {
  return Guarded([&] {
    Execute("DELETE FROM printer_film_format_assoc WHERE code_printer = ?", {printerCode});
    return true;
  });
}

bool DbAddPrinterFilmFormat(DPt::PrinterParams printer, int columns, int rows) {
  return Guarded([&] {
    // nb_lignes is bound first, so rows goes before columns, the reverse of the parameter order: 2
    // columns by 3 rows binds {3, 2}. A grid that film_format does not list gives false and is not
    // created.
    auto row = FirstRow("SELECT code_film_format FROM film_format WHERE nb_lignes = ? AND nb_colonnes = ?", {rows, columns});
    if (!row) return false;
    Execute("INSERT INTO printer_film_format_assoc SET code_printer = ?, code_film_format = ?",
            {printer.printerCode, LeadingInt((*row)[0])});
    return true;
  });
}

bool DbDeletePrinterFilmSizes(int printerCode) {
  return Guarded([&] {
    Execute("DELETE FROM printer_film_size_assoc WHERE code_printer = ?", {printerCode});
    return true;
  });
}

// The three outputs are written only when the identification is found; otherwise the result is
// false and they keep their values.
bool DbGetFilmSizeId(const std::string& identification, int& code, int& width, int& height) {
  return Guarded([&] {
    auto row = FirstRow("SELECT code_film_size_id, largeur, hauteur FROM film_size_id WHERE identification = ?",
                        {identification});
    if (!row) return false;
    code = LeadingInt((*row)[0]);
    width = IntOr((*row)[1], 0);
    height = IntOr((*row)[2], 0);
    return true;
  });
}

bool DbAddPrinterFilmSize(int printerCode, const DPt::FilmDesc& film) {
  int code = 0, width = 0, height = 0;
  // An identification that cannot be looked up is stored with code 0 and does not stop the insert.
  // The looked-up width and height are not stored; the dimensions come from film.
  if (!DbGetFilmSizeId(film.filmSizeId, code, width, height)) code = 0;
  return Guarded([&] {
    // An empty LUT text is bound as a default-constructed Param, not as an empty string.
    std::string lut = DPt::Utils::LUTtoString(film.lut);
    // Unlike most writers here, this one checks the affected rows and returns true only if a row
    // was added.
    return Execute("INSERT INTO printer_film_size_assoc SET code_printer = ?, code_film_size = ?, FilmWidth = ?, "
                   "FilmLength = ?, FilmWidthLandscape = ?, FilmLengthLandscape = ?, Resolution = ?, FilmType = ?, "
                   "LUT = ?, minDensity = ?, maxDensity = ?, landscape = ?",
                   {printerCode, code, film.width, film.length, film.landscapeWidth, film.landscapeLength,
                    film.resolution, DPt::Utils::TypeFilmToString(film.filmType),
                    lut.empty() ? nVARNBaseEmbedded::Param() : nVARNBaseEmbedded::Param(lut), film.minDensity,
                    film.maxDensity, YesNo(film.landscape)})
               .m_nNbLignesAffectees > 0;
  });
}

bool DbLoadPrinterFilmSizes(std::vector<DPt::FilmDesc>& films, int printerCode) {
  return Guarded([&] {
    films.clear();
    // The inner join leaves out an association whose code_film_size has no row in film_size_id.
    // Sorting by code_assoc gives the films a stable order.
    for (const auto& r : settings::AllRows(
             "SELECT f.identification, a.FilmWidth, a.FilmLength, a.FilmWidthLandscape, a.FilmLengthLandscape, "
             "a.Resolution, a.FilmType, a.LUT, a.minDensity, a.maxDensity, a.landscape FROM printer_film_size_assoc a "
             "JOIN film_size_id f ON a.code_film_size = f.code_film_size_id WHERE a.code_printer = ? ORDER BY a.code_assoc",
             {printerCode})) {
      DPt::FilmDesc film;
      film.filmSizeId = r[0].value_or("");
      film.width = IntOr(r[1], 0);
      film.length = IntOr(r[2], 0);
      film.landscapeWidth = IntOr(r[3], 0);
      film.landscapeLength = IntOr(r[4], 0);
      film.resolution = IntOr(r[5], 0);
      film.filmType = DPt::Utils::StringToTypeFilm(r[6] ? r[6]->c_str() : "");
      film.lut = DPt::Utils::StringToLUT(r[7] ? r[7]->c_str() : "");
      // Densities fall back to 20 and 320, not to 0 like the dimensions.
      film.minDensity = IntOr(r[8], 20);
      film.maxDensity = IntOr(r[9], 320);
      film.landscape = IsYes(r[10]);
      films.push_back(film);
    }
    return true;
  });
}

// Each pair is (columns, rows), the order DbAddPrinterFilmFormat takes them in. A missing number
// counts as 1.
bool DbLoadPrinterFilmFormats(std::list<std::pair<int, int>>& formats, int printerCode) {
  return Guarded([&] {
    formats.clear();
    for (const auto& r : settings::AllRows("SELECT f.nb_colonnes, f.nb_lignes FROM printer_film_format_assoc a JOIN "
                                           "film_format f ON f.code_film_format = a.code_film_format WHERE "
                                           "a.code_printer = ?", {printerCode}))
      formats.emplace_back(IntOr(r[0], 1), IntOr(r[1], 1));
    return true;
  });
}

bool DbInsertPrinterZoomPreset(int percent) {
  return Guarded([&] {
    Execute("INSERT INTO printer_zoom_presets SET percent = ?", {percent});
    return true;
  });
}

bool DbLoadZoomPresets(std::list<int>& percents) {
  return Guarded([&] {
    percents.clear();
    for (const auto& r : settings::AllRows("SELECT percent FROM printer_zoom_presets ORDER BY percent"))
      percents.push_back(LeadingInt(r[0]));
    return true;
  });
}

bool DbLoadPrinterZoomPresets(std::list<int>& percents, int printerCode) {
  return Guarded([&] {
    percents.clear();
    // Sorted by the association's own key, whereas DbLoadZoomPresets sorts by percent.
    for (const auto& r : settings::AllRows("SELECT z.percent FROM printer_zoom_assoc a JOIN printer_zoom_presets z ON "
                                           "z.code_printer_zoom_presets = a.code_printer_zoom_presets WHERE "
                                           "a.code_printer = ? ORDER BY a.code_printer_zoom_assoc", {printerCode}))
      percents.push_back(LeadingInt(r[0]));
    return true;
  });
}

// Replaces the printer's whole selection, so an empty list leaves it with no presets. Each INSERT
// takes its codes from the existing tables: saving 100 and 150 when only 100 is in
// printer_zoom_presets links 100, adds nothing for 150 and still returns true.
bool DbSavePrinterZoomPresets(const std::list<int>& percents, int printerCode) {
  return Guarded([&] {
    Execute("DELETE FROM printer_zoom_assoc WHERE code_printer = ?", {printerCode});
    for (int percent : percents)
      Execute("INSERT INTO printer_zoom_assoc (code_printer, code_printer_zoom_presets) SELECT p.code_printer, "
              "z.code_printer_zoom_presets FROM printer p, printer_zoom_presets z WHERE p.code_printer = ? AND "
              "z.percent = ?", {printerCode, percent});
    return true;
  });
}

bool DbSavePrinterConfig(int printerCode, int zoomPreset, int filmSizeCode, int columns, int rows, int orientation,
                         int information, bool whiteBackground, bool colorToGray) {
  return Guarded([&] {
    auto format = FirstRow("SELECT code_film_format FROM film_format WHERE nb_lignes = ? AND nb_colonnes = ? LIMIT 1",
                           {rows, columns});
    // A grid that is not in film_format is saved as format code 1.
    int formatCode = format ? LeadingInt((*format)[0]) : 1;
    bool exists = FirstRow("SELECT 1 FROM printer_config WHERE code_printer = ?", {printerCode}).has_value();
    const char* orientationText = orientation == 1 ? "LANDSCAPE" : "PORTRAIT";
    // 0 is NONE, 1 is MAX and anything else is MIN. DbLoadPrinterConfig reverses this, so a 5
    // saved here comes back as 2.
    const char* informationText = information == 0 ? "NONE" : information == 1 ? "MAX" : "MIN";
    // One value list serves both statements because code_printer is the last mark in each, in the
    // WHERE clause or in the SET list.
    Params values = {zoomPreset, formatCode, filmSizeCode, orientationText, informationText, YesNo(whiteBackground),
                     YesNo(colorToGray), printerCode};
    Execute(exists ? "UPDATE printer_config SET last_zoom_presets = ?, last_film_format = ?, last_code_film_size = ?, "
                     "last_orientation = ?, display_information = ?, white_background = ?, color_to_gray = ? WHERE "
                     "code_printer = ?"
                   : "INSERT INTO printer_config SET last_zoom_presets = ?, last_film_format = ?, last_code_film_size = ?, "
                     "last_orientation = ?, display_information = ?, white_background = ?, color_to_gray = ?, "
                     "code_printer = ?",
            values);
    return true;
  });
}

bool DbLoadPrinterConfig(int printerCode, int& zoomPreset, int& filmSizeCode, int& columns, int& rows, int& orientation,
                         int& information, bool& whiteBackground, bool& colorToGray) {
  return Guarded([&] {
    // The LEFT JOIN keeps the configuration when its film format no longer exists; columns and
    // rows are then NULL and fall back to 1.
    auto row = FirstRow("SELECT c.last_zoom_presets, c.last_code_film_size, f.nb_colonnes, f.nb_lignes, "
                        "c.last_orientation, c.display_information, c.white_background, c.color_to_gray FROM "
                        "printer_config c LEFT JOIN film_format f ON f.code_film_format = c.last_film_format WHERE "
                        "c.code_printer = ?", {printerCode});
    // A printer without saved configuration is not an error: the outputs get a portrait 1 x 1
    // layout with information 1 (MAX), and the result is true.
    if (!row) {
      zoomPreset = 0;
      filmSizeCode = 0;
      columns = rows = 1;
      orientation = 0;
      information = 1;
      whiteBackground = colorToGray = false;
      return true;
    }
    const auto& r = *row;
    zoomPreset = IntOr(r[0], 0);
    filmSizeCode = IntOr(r[1], 0);
    columns = IntOr(r[2], 1);
    rows = IntOr(r[3], 1);
    orientation = r[4] && *r[4] == "LANDSCAPE" ? 1 : 0;
    // NULL or unknown text counts as MAX, the same value as for a printer with no saved row.
    information = r[5] && *r[5] == "NONE" ? 0 : r[5] && *r[5] == "MIN" ? 2 : 1;
    whiteBackground = IsYes(r[6]);
    colorToGray = IsYes(r[7]);
    return true;
  });
}
