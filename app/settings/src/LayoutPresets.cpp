// Layout, zoom and magnifier presets over derniere_config, modality, modality_presets,
// imagetype_presets, zoomtype_presets and magnify_wnd.
#include <settings/LayoutPresets.h>
#include <win32/diagnostics.h>

#include <settings/DbAccess.h>

#include "SettingsGuard.h"

#include <cstdio>

using settings::Execute;
using settings::FirstRow;
using settings::Guarded;
using settings::IntOr;
using settings::LeadingInt;

namespace {

// The modality's code, inserting the modality when the table lacks it. Throws.
bool ModalityCode(const std::string& modality, int& code) {
  // The lookup fills the code when the name is found; otherwise the insert supplies the id of the
  // new row.
  if (DbGetModalityCode(modality, code)) return true;
  return DbInsertModality(modality, code);
}

}  // namespace

// Image types are stored without backslashes: "ORIGINAL\PRIMARY" becomes "ORIGINALPRIMARY". Each
// query on an imagetype column here must use this form, or it would not find its row. Applying it
// twice changes nothing more, so callers may pass a type already converted.
std::string StoredImageType(const std::string& imageType) {
  std::string out;
  for (char c : imageType)
    if (c != '\\') out += c;
  return out;
}

// A missing row still returns true and leaves the four arguments as they came in, so the caller
// should set them to its defaults beforehand.
bool DbGetLastLayouts(int& imageRows, int& imageColumns, int& seriesRows, int& seriesColumns) {
  return Guarded([&] {
    auto row = FirstRow("SELECT nb_lignes_layout_image, nb_colonnes_layout_image, nb_lignes_layout_serie, "
                        "nb_colonnes_layout_serie FROM derniere_config");
    if (row) {
      imageRows = IntOr((*row)[0], imageRows);
      imageColumns = IntOr((*row)[1], imageColumns);
      seriesRows = IntOr((*row)[2], seriesRows);
      seriesColumns = IntOr((*row)[3], seriesColumns);
    }
    return true;
  });
}

// Columns come before rows here, while DbGetLastLayouts takes rows first; both are plain ints, so
// the compiler does not notice a swap. No WHERE is needed because derniere_config holds one row,
// which Execute makes again if it was lost.
bool DbSetLastImageLayout(int columns, int rows) {
  return Guarded([&] {
    Execute("UPDATE derniere_config SET nb_colonnes_layout_image = ?, nb_lignes_layout_image = ?", {columns, rows});
    return true;
  });
}

bool DbSetLastSeriesLayout(int columns, int rows) {
  return Guarded([&] {
    Execute("UPDATE derniere_config SET nb_colonnes_layout_serie = ?, nb_lignes_layout_serie = ?", {columns, rows});
    return true;
  });
}

// True does not prove that a placement was read: without a row the arguments keep the caller's
// values.
bool DbGetFilmComposerPlacement(int& x, int& y, int& width, int& height) {
  return Guarded([&] {
    auto row = FirstRow("SELECT PositionXFilmComposeur, PositionYFilmComposeur, WidthFilmComposeur, HeightFilmComposeur "
                        "FROM derniere_config");
    if (row) {
      x = IntOr((*row)[0], 0);
      y = IntOr((*row)[1], 0);
      width = IntOr((*row)[2], 0);
      height = IntOr((*row)[3], 0);
    }
    return true;
  });
}

// An update that changes nothing still returns true, as the count of affected rows is not looked
// at.
bool DbSetFilmComposerPlacement(int x, int y, int width, int height) {
  return Guarded([&] {
    Execute("UPDATE derniere_config SET PositionXFilmComposeur = ?, PositionYFilmComposeur = ?, WidthFilmComposeur = ?, "
            "HeightFilmComposeur = ?", {x, y, width, height});
    return true;
  });
}

// False stands both for a stored value other than "YES" and for a missing row.
bool DbGetDrawBoundingBox() { return DbReadYesNo("derniere_config", "DrawBoundingBox"); }
bool DbSetDrawBoundingBox(bool flag) { return DbWriteYesNo("derniere_config", "DrawBoundingBox", flag); }

bool DbGetAddImagesFrequency(int& frequency) {
  return Guarded([&] {
    auto row = FirstRow("SELECT add_images_2_FC_frequency FROM derniere_config");
    if (row) frequency = IntOr((*row)[0], 0);
    return true;
  });
}

bool DbSetAddImagesFrequency(int frequency) {
  return Guarded([&] {
    Execute("UPDATE derniere_config SET add_images_2_FC_frequency = ?", {frequency});
    return true;
  });
}

// False means that no modality has this name, and the code is then left untouched; ModalityCode
// relies on this to decide on an insert.
bool DbGetModalityCode(const std::string& modality, int& code) {
  return Guarded([&] {
    auto row = FirstRow("SELECT code_modality FROM modality WHERE name = ?", {modality});
    if (!row) return false;
    code = LeadingInt((*row)[0]);
    return true;
  });
}

bool DbInsertModality(const std::string& modality, int& code) {
  return Guarded([&] {
    // The id generated by the insert is the code under which the preset tables refer to this
    // modality.
    code = Execute("INSERT INTO modality SET name = ?", {modality}).m_nIdGenere;
    return true;
  });
}

// A missing presets row is no error: the result is true with code 0. The save functions read 0 as
// "insert" and another value as "update", so the code is cleared before the query.
bool DbGetModalityPresetsCode(int modalityCode, int& presetsCode) {
  presetsCode = 0;
  return Guarded([&] {
    auto row = FirstRow("SELECT code_modality_presets FROM modality_presets WHERE code_modality = ?", {modalityCode});
    if (row) presetsCode = LeadingInt((*row)[0]);
    return true;
  });
}

// The join needs both the modality and its presets row; if either is missing the result is false
// and the layout arguments stay as they were.
bool DbGetModalitySeriesLayout(const std::string& modality, int& columns, int& rows) {
  return Guarded([&] {
    auto row = FirstRow("SELECT p.nb_col_serie, p.nb_lig_serie FROM modality_presets p JOIN modality m ON "
                        "m.code_modality = p.code_modality WHERE m.name = ?", {modality});
    if (!row) return false;
    columns = IntOr((*row)[0], columns);
    rows = IntOr((*row)[1], rows);
    return true;
  });
}

bool DbGetModalitySeriesLayoutByCode(nsModality::E_MODALITIES modality, int& columns, int& rows) {
  return DbGetModalitySeriesLayout(nsModality::GetModalityNameEx(modality), columns, rows);
}

// Makes the modality if needed, then updates its presets row or inserts one. The result tells
// whether a row was affected, not merely that the statement ran.
bool DbSaveModalitySeriesLayout(const std::string& modality, int columns, int rows) {
  int code = 0, presets = 0;
  if (!ModalityCode(modality, code) || !DbGetModalityPresetsCode(code, presets)) return false;
  return Guarded([&] {
    if (presets)
      return Execute("UPDATE modality_presets SET nb_col_serie = ?, nb_lig_serie = ? WHERE code_modality = ?",
                     {columns, rows, code}).m_nNbLignesAffectees > 0;
    return Execute("INSERT INTO modality_presets SET code_modality = ?, nb_col_serie = ?, nb_lig_serie = ?",
                   {code, columns, rows}).m_nNbLignesAffectees > 0;
  });
}

// This read can write: an unknown modality is inserted on the way. If that fails too, code 0 is
// used for the query.
bool DbGetZoomFollowingCoefficient(nsModality::E_MODALITIES modality, float& coefficient) {
  int code = 0;
  std::string name = nsModality::GetModalityNameEx(modality);
  if (!DbGetModalityCode(name, code) && !DbInsertModality(name, code)) code = 0;
  return Guarded([&] {
    auto row = FirstRow("SELECT coeff_zoom_following FROM modality_presets WHERE code_modality = ?", {code});
    // A presets row can exist with no coefficient; NULL is treated like a missing row, and the
    // caller's value is kept.
    if (!row || !(*row)[0]) return false;
    coefficient = static_cast<float>(settings::LeadingReal((*row)[0]));
    return true;
  });
}

bool DbSetZoomFollowingCoefficient(nsModality::E_MODALITIES modality, float coefficient) {
  int code = 0, presets = 0;
  std::string name = nsModality::GetModalityNameEx(modality);
  if (!ModalityCode(name, code) || !DbGetModalityPresetsCode(code, presets)) return false;
  return Guarded([&] {
    // Both statements take the coefficient first and the modality's code second, so one parameter
    // list serves them; a change to one must keep that order in the other. A new row also gets a
    // series layout of 1 by 1.
    const char* sql = presets ? "UPDATE modality_presets SET coeff_zoom_following = ? WHERE code_modality = ?"
                              : "INSERT INTO modality_presets SET coeff_zoom_following = ?, code_modality = ?, "
                                "nb_col_serie = 1, nb_lig_serie = 1";
    KxDiagnosticAt(KxLevel::Trace, "%s\n", sql);
    return Execute(sql, {static_cast<double>(coefficient), code}).m_nNbLignesAffectees > 0;
  });
}

// Goes from the modality through its presets row to the image type's row. False if one of the
// three is missing, with the arguments untouched.
bool DbGetImageTypeLayout(const std::string& modality, const std::string& imageType, int& columns, int& rows) {
  return Guarded([&] {
    auto row = FirstRow("SELECT i.nb_col_image, i.nb_lig_image FROM imagetype_presets i JOIN modality_presets p ON "
                        "p.code_modality_presets = i.code_modality_presets JOIN modality m ON m.code_modality = "
                        "p.code_modality WHERE m.name = ? AND i.imagetype = ?", {modality, StoredImageType(imageType)});
    if (!row) return false;
    columns = IntOr((*row)[0], columns);
    rows = IntOr((*row)[1], rows);
    return true;
  });
}

// As with DbGetModalityPresetsCode, true with code 0 means that there is no row yet. The image
// type hangs on the presets row, so a modality without presets also gives 0.
bool DbGetImageTypePresetsCode(int modalityCode, const std::string& imageType, int& code) {
  code = 0;
  return Guarded([&] {
    auto row = FirstRow("SELECT i.code_imagetype_presets FROM imagetype_presets i JOIN modality_presets p ON "
                        "p.code_modality_presets = i.code_modality_presets WHERE p.code_modality = ? AND i.imagetype = ?",
                        {modalityCode, StoredImageType(imageType)});
    if (row) code = LeadingInt((*row)[0]);
    return true;
  });
}

// An existing image type row is updated by its own key. A new one needs a parent row in
// modality_presets, which is looked up, and if need be made, before the insert.
bool DbSaveImageTypeLayout(const std::string& modality, const std::string& imageType, int columns, int rows) {
  std::string type = StoredImageType(imageType);
  int code = 0, preset = 0;
  if (!ModalityCode(modality, code) || !DbGetImageTypePresetsCode(code, type, preset)) return false;
  if (preset)
    return Guarded([&] {
      return Execute("UPDATE imagetype_presets SET nb_col_image = ?, nb_lig_image = ?, imagetype = ? WHERE "
                     "code_imagetype_presets = ?", {columns, rows, type, preset}).m_nNbLignesAffectees > 0;
    });
  int modalityPresets = 0;
  if (!DbGetModalityPresetsCode(code, modalityPresets)) return false;
  return Guarded([&] {
    // The parent comes first because the image type row stores its key. If the modality has code 7
    // and no presets, a row for 7 is inserted with a 1 by 1 series layout; if that row gets id 12,
    // the image type is stored with code_modality_presets 12.
    if (!modalityPresets) {
      auto r = Execute("INSERT INTO modality_presets SET code_modality = ?, nb_col_serie = 1, nb_lig_serie = 1", {code});
      if (r.m_nNbLignesAffectees < 1) return false;
      modalityPresets = r.m_nIdGenere;
    }
    return Execute("INSERT INTO imagetype_presets SET nb_col_image = ?, nb_lig_image = ?, code_modality_presets = ?, "
                   "imagetype = ?", {columns, rows, modalityPresets, type}).m_nNbLignesAffectees > 0;
  });
}

// Zoom presets refer to the modality directly, so no modality_presets row is involved. Code 0 with
// a true result again means that there is no row.
bool DbGetZoomTypePresetsCode(int modalityCode, const std::string& imageType, int& code) {
  code = 0;
  return Guarded([&] {
    auto row = FirstRow("SELECT code_zoomtype_presets FROM zoomtype_presets WHERE code_modality = ? AND imagetype = ?",
                        {modalityCode, StoredImageType(imageType)});
    if (row) code = LeadingInt((*row)[0]);
    return true;
  });
}

// The result says whether a preset exists, the flag what it holds: a stored "NO" gives true with
// the flag false, a missing row gives false with the flag false.
bool DbGetUseBilinearZoom(const std::string& modality, const std::string& imageType, bool& flag) {
  flag = false;
  return Guarded([&] {
    auto row = FirstRow("SELECT z.UseBilinearZoom FROM zoomtype_presets z JOIN modality m ON m.code_modality = "
                        "z.code_modality WHERE m.name = ? AND z.imagetype = ?", {modality, StoredImageType(imageType)});
    if (!row) return false;
    flag = settings::IsYes((*row)[0]);
    return true;
  });
}

// The image type is converted once for both the lookup and the insert, so that a later read finds
// the row under the same text.
bool DbSetUseBilinearZoom(const std::string& modality, const std::string& imageType, bool flag) {
  std::string type = StoredImageType(imageType);
  int code = 0, preset = 0;
  if (!ModalityCode(modality, code) || !DbGetZoomTypePresetsCode(code, type, preset)) return false;
  return Guarded([&] {
    if (preset)
      return Execute("UPDATE zoomtype_presets SET UseBilinearZoom = ? WHERE code_zoomtype_presets = ?",
                     {settings::YesNo(flag), preset}).m_nNbLignesAffectees > 0;
    return Execute("INSERT INTO zoomtype_presets SET UseBilinearZoom = ?, code_modality = ?, imagetype = ?",
                   {settings::YesNo(flag), code, type}).m_nNbLignesAffectees > 0;
  });
}

// Settings are kept per layout, with x and y together as the key. Both outputs are zeroed before
// the query, so a caller's defaults do not survive a missing row and must be set after a false
// result.
bool DbGetMagnifierSettings(int x, int y, int& size, float& zoomFactor) {
  size = 0;
  zoomFactor = 0;
  return Guarded([&] {
    auto row = FirstRow("SELECT size, zoom_factor FROM magnify_wnd WHERE layout_x = ? AND layout_y = ?", {x, y});
    if (!row) {
      KxDiagnosticAt(KxLevel::Trace, "No saved valued for magnify wnd (layout = %d,%d)\n", x, y);
      return false;
    }
    size = IntOr((*row)[0], 0);
    // LeadingReal reads the text with a decimal point whatever the locale, so "1.5" gives 1.5;
    // NULL gives 0.
    zoomFactor = static_cast<float>(settings::LeadingReal((*row)[1]));
    return true;
  });
}

// Reads first to choose between update and insert; the old size and zoom serve no other purpose.
// Nothing is returned, so the caller does not learn whether the values were stored.
void DbSetMagnifierSettings(int x, int y, int size, float zoomFactor) {
  int oldSize = 0;
  float oldZoom = 0;
  bool found = DbGetMagnifierSettings(x, y, oldSize, oldZoom);
  Guarded([&] {
    if (found)
      Execute("UPDATE magnify_wnd SET size = ?, zoom_factor = ? WHERE layout_x = ? AND layout_y = ?",
              {size, static_cast<double>(zoomFactor), x, y});
    else
      Execute("INSERT INTO magnify_wnd SET layout_x = ?, layout_y = ?, size = ?, zoom_factor = ?",
              {x, y, size, static_cast<double>(zoomFactor)});
    return true;
  });
}
