// Printer, film and cell records and the texts of their enumerations.
#include <gtest/gtest.h>

#include <clocale>
#include <cstring>

#include <filmprint/CDicomPrintManagement.h>

// The record is complete to begin with, and each check spoils one thing, so a failure points at
// the field that was changed.
TEST(PrinterRecord, AvailabilityNeedsConnectionAndOneToTenCopies) {
  DPt::PrinterParams plain;
  plain.description = "Film printer";
  plain.myAETitle = "KOLTOXU";
  plain.aeTitle = "PRINTER";
  plain.hostName = "printer.example";
  plain.port = 104;
  // Both ends of the range and the values just past them: 1 and 10 pass, 0 and 11 fail, and a
  // negative count fails like zero.
  struct Case {
    int copies;
    bool available;
  } cases[] = {{1, true}, {10, true}, {11, false}, {0, false}, {-1, false}};
  for (const Case& c : cases) {
    plain.nbCopies = c.copies;
    EXPECT_EQ(DPt::CPrinterParams(plain).IsAvailable(), c.available) << c.copies;
  }
  // The loop above leaves -1 here. Without this reset the checks below would get false because of
  // the copies and prove nothing about their own field.
  plain.nbCopies = 1;
  // The pointers to members let one loop body empty four different strings; a fresh copy per pass
  // keeps the other three filled.
  for (std::string DPt::PrinterParams::*field : {&DPt::PrinterParams::description, &DPt::PrinterParams::myAETitle,
                                                 &DPt::PrinterParams::aeTitle, &DPt::PrinterParams::hostName}) {
    DPt::PrinterParams missing = plain;
    missing.*field = "";
    EXPECT_FALSE(DPt::CPrinterParams(missing).IsAvailable());
  }
  DPt::PrinterParams noPort = plain;
  noPort.port = 0;
  EXPECT_FALSE(DPt::CPrinterParams(noPort).IsAvailable());
  const DPt::CPrinterParams defaults;
  EXPECT_EQ(defaults.illumination, 2000);
  EXPECT_EQ(defaults.reflectedAmbientLight, 10);
  EXPECT_EQ(defaults.nbCopies, 1);
  EXPECT_EQ(defaults.border, DPt::BORDER_ANY);
}

TEST(FilmRecord, AvailabilityAndLandscapeFlagCopy) {
  // The densities, the landscape sizes and the LUT keep their defaults, so the first check also
  // shows that those defaults are accepted.
  DPt::FilmDesc film;
  film.filmSizeId = "14INX17IN";
  film.width = 3500;
  film.length = 4300;
  film.resolution = 300;
  EXPECT_TRUE(DPt::CFilmDesc(film).IsAvailable());
  struct Case {
    const char* what;
    // The lambdas capture nothing and so convert to plain function pointers, which lets a table
    // row carry its own edit of the film.
    void (*change)(DPt::FilmDesc&);
  } cases[] = {
      {"equal densities", [](DPt::FilmDesc& f) { f.minDensity = f.maxDensity = 320; }},
      {"negative minimum", [](DPt::FilmDesc& f) { f.minDensity = -1; }},
      {"no size ID", [](DPt::FilmDesc& f) { f.filmSizeId.clear(); }},
      {"resolution 0", [](DPt::FilmDesc& f) { f.resolution = 0; }},
      {"resolution 2001", [](DPt::FilmDesc& f) { f.resolution = 2001; }},
      {"width 32768", [](DPt::FilmDesc& f) { f.width = 32768; }},
      {"length 0", [](DPt::FilmDesc& f) { f.length = 0; }},
      {"landscape length", [](DPt::FilmDesc& f) { f.landscapeLength = 32768; }},
      {"landscape width negative", [](DPt::FilmDesc& f) { f.landscapeWidth = -5; }},
  };
  // Each row edits its own copy, so faults do not add up. Limits are probed one step outside:
  // resolution 2001 and width 32768 are refused.
  for (const Case& c : cases) {
    DPt::FilmDesc changed = film;
    c.change(changed);
    EXPECT_FALSE(DPt::CFilmDesc(changed).IsAvailable()) << c.what;
  }
  // Conversion from the plain description drops the landscape flag but keeps the LUT set beside
  // it. Copying one CFilmDesc to another keeps the flag.
  film.landscape = true;
  film.lut = DPt::LUT_LIN_OD;
  const DPt::CFilmDesc fromPlain(film);
  EXPECT_FALSE(fromPlain.landscape);
  EXPECT_EQ(fromPlain.lut, DPt::LUT_LIN_OD);
  DPt::CFilmDesc withFlag;
  withFlag.landscape = true;
  const DPt::CFilmDesc copy(withFlag);
  EXPECT_TRUE(copy.landscape);
  const DPt::CFilmDesc defaults;
  EXPECT_EQ(defaults.minDensity, 20);
  EXPECT_EQ(defaults.maxDensity, 320);
  EXPECT_EQ(defaults.filmType, DPt::BLUE_FILM);
  EXPECT_EQ(defaults.lut, DPt::LUT_NONE);
}

// French writes a decimal comma, so formatting that followed the locale would give "123,46" here.
// When that locale is not installed, setlocale returns null and the test runs under the current
// one.
TEST(CellRecord, RequestedSizeTextUnderAnyLocale) {
  const char* french = std::setlocale(LC_NUMERIC, "fr_FR.UTF-8");
  DPt::CFilmBox cell;
  EXPECT_EQ(cell.GetRequestedImageSize(), nullptr);
  cell.SetReQuestedImageSize(123.456f);
  ASSERT_NE(cell.GetRequestedImageSize(), nullptr);
  // The text is rounded to two decimals, not cut: 123.456 becomes 123.46.
  EXPECT_STREQ(cell.GetRequestedImageSize(), "123.46");
  cell.SetDcmFile("cell.dcm");
  DPt::CFilmBox assigned;
  assigned = cell;
  EXPECT_STREQ(assigned.GetRequestedImageSize(), "123.46");
  EXPECT_EQ(assigned.GetDcmFile(), "cell.dcm");
  // Zero takes the request back: the getter returns null again, as for a new cell, and not the
  // text "0.00".
  cell.SetReQuestedImageSize(0);
  EXPECT_EQ(cell.GetRequestedImageSize(), nullptr);
  // The locale belongs to the whole process, so it is put back for the tests that run afterwards.
  if (french) std::setlocale(LC_NUMERIC, "C");
}

// Matching is case-sensitive, and null is accepted. Unknown text falls back to LUT_NONE, BLUE_FILM
// or BORDER_ANY, depending on the enumeration.
TEST(Utils, TextsOfTheEnumerations) {
  struct Lut {
    const char* text;
    DPt::E_LUT_PRESENTATION value;
  } luts[] = {{"IDENTITY", DPt::LUT_IDENTITY}, {"LIN OD", DPt::LUT_LIN_OD}, {"identity", DPt::LUT_NONE}, {nullptr, DPt::LUT_NONE}};
  for (const Lut& l : luts) EXPECT_EQ(DPt::Utils::StringToLUT(l.text), l.value);
  EXPECT_EQ(DPt::Utils::LUTtoString(DPt::LUT_LIN_OD), "LIN OD");
  // A number outside the enumeration gives an empty text for a LUT, whereas film type and border
  // below give the text of their fallback value.
  EXPECT_EQ(DPt::Utils::LUTtoString(static_cast<DPt::E_LUT_PRESENTATION>(9)), "");
  struct Film {
    const char* text;
    DPt::E_TYPE_FILM value;
  } films[] = {{"PAPER", DPt::PAPER},           {"CLEAR FILM", DPt::CLEAR_FILM}, {"BLUE FILM", DPt::BLUE_FILM},
               {"MAMMO CLEAR FILM", DPt::MAMMO_CLEAR_FILM}, {"MAMMO BLUE FILM", DPt::MAMMO_BLUE_FILM},
               {"paper", DPt::BLUE_FILM},       {nullptr, DPt::BLUE_FILM}};
  for (const Film& f : films) EXPECT_EQ(DPt::Utils::StringToTypeFilm(f.text), f.value) << (f.text ? f.text : "null");
  EXPECT_EQ(DPt::Utils::TypeFilmToString(DPt::MAMMO_CLEAR_FILM), "MAMMO CLEAR FILM");
  EXPECT_EQ(DPt::Utils::TypeFilmToString(static_cast<DPt::E_TYPE_FILM>(7)), "BLUE FILM");
  EXPECT_EQ(DPt::Utils::StringToBorder("RIGHT"), DPt::BORDER_RIGHT);
  EXPECT_EQ(DPt::Utils::StringToBorder("LEFT"), DPt::BORDER_LEFT);
  EXPECT_EQ(DPt::Utils::StringToBorder("left"), DPt::BORDER_ANY);
  EXPECT_EQ(DPt::Utils::StringToBorder(nullptr), DPt::BORDER_ANY);
  EXPECT_EQ(DPt::Utils::BorderToString(DPt::BORDER_LEFT), "LEFT");
  EXPECT_EQ(DPt::Utils::BorderToString(static_cast<DPt::E_PRINT_BORDER>(5)), "ANY");
}

// The constructor takes pages, columns, rows, but SetFilmBox and FilmBoxIdx take page, row,
// column, all counted from 0.
TEST(PrintJobSettings, CellSlotsAndRangeErrors) {
  DPt::CDicomPrintManagement job(2, 3, 2);
  EXPECT_EQ(job.GetNbFilm(), 2u);
  EXPECT_EQ(job.GetNbColumn(), 3u);
  EXPECT_EQ(job.GetNbRows(), 2u);
  // Slots run along a row, then down the rows, then to the next page: 2 + (1 + 1 * 2) * 3 = 11,
  // the last of the 2 * 3 * 2 = 12 slots.
  EXPECT_EQ(job.FilmBoxIdx(1, 1, 2), 2u + (1u + 1u * 2u) * 3u);
  DPt::CFilmBox cell;
  cell.SetDcmFile("x.dcm");
  EXPECT_TRUE(job.SetFilmBox(1, 1, 2, cell));
  // The first row breaks all three limits and the second breaks two, which fixes the order of the
  // checks: page, then row, then column.
  struct Case {
    unsigned int page, row, column;
    const char* message;
  } cases[] = {{2, 5, 7, "page number is out of range"}, {0, 2, 7, "row number is out of range"},
               {0, 1, 3, "column number is out of range"}};
  for (const Case& c : cases) {
    EXPECT_FALSE(job.SetFilmBox(c.page, c.row, c.column, cell));
    EXPECT_NE(std::string(job.GetLastError()).find(c.message), std::string::npos) << job.GetLastError();
  }
  EXPECT_TRUE(job.IsKindOf("CDicomPrintManagement"));
  // A leading part of the class name is not enough for a match.
  EXPECT_FALSE(job.IsKindOf("CDicomPrint"));
  EXPECT_STREQ(job.GClassName(), "CDicomPrintManagement");
  DPt::PrinterParams printer;
  printer.nbCopies = 4;
  job.SelectPrinter(printer);
  // The job takes its number of copies from the selected printer record.
  EXPECT_EQ(job.GetNbCopies(), 4u);
  job.SetBorderDensity(true);
  EXPECT_TRUE(job.GetBorderDensity());
  job.SetEmptyImageDensity(false);
  EXPECT_FALSE(job.GetEmptyImageDensity());
  DPt::FilmDesc film;
  film.filmSizeId = "8INX10IN";
  job.SelectFilm(film);
  DPt::FilmDesc out;
  EXPECT_TRUE(job.GetFilmSelected(out));
  EXPECT_EQ(out.filmSizeId, "8INX10IN");
  DPt::CDicomPrintManagement copy(job);
  EXPECT_EQ(copy.GetNbCopies(), 4u);
  EXPECT_EQ(copy.GetNbColumn(), 3u);
}

// The job has no film or cells and the printer no host name, so no print server is needed: a bit
// depth of 24 is enough to get this message.
TEST(PrintJobSettings, ColourPrinterIsRefusedClearly) {
  DPt::CDicomPrintManagement job;
  DPt::PrinterParams printer;
  printer.bitDepth = 24;
  job.SelectPrinter(printer);
  EXPECT_FALSE(job.Print());
  EXPECT_NE(std::string(job.GetLastError()).find("colour printing is not available"), std::string::npos);
}
