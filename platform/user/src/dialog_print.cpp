// The print and page set-up dialogs over Qt's, with the printer's settings handed over in
// DEVMODE / DEVNAMES global memory blocks.
#include "dialog_internal.h"
#include "dialog_qt.h"

#include <user/commdlg.h>
#include <user/input.h>

#include <gdi/gdi.h>
#include <gdi/globalmem.h>
#include <gdi/printing.h>
#include <gdi/surface.h>
#include <win32/errors.h>

#include <QDialog>
#include <QDialogButtonBox>
#include <QImage>
#include <QLabel>
#include <QPageLayout>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QVBoxLayout>
#include <QPageSetupDialog>
#include <QPageSize>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

// Carries print settings between the caller's global memory blocks and a QPrinter, and turns
// drawing on a printer context into printed pages, PDF files or PNG pictures. The dialogs load the
// blocks with ReadSettings, let Qt change the printer, then store the result with WriteSettings.
// HookCreateDC makes a job with a page surface and registers it in g_printers under its context.
// The other hooks look it up there and expect the order start document, start page, end page, end
// document, until HookDeleteDC releases it. Refusals leave a text per thread for KxLastPrintError.
DWORD KxSetCommDlgError(DWORD error);  // dialog_common.cpp

namespace {

// Records the error and yields FALSE, so a dialog can refuse in one return statement.
BOOL Fail(DWORD error) {
  KxSetCommDlgError(error);
  return FALSE;
}

struct PaperCode {
  short code;
  QPageSize::PageSizeId id;
};
// Read in both directions: ApplyDevMode looks up the Qt size by code, WriteSettings the code by Qt
// size. A pair added here therefore works for reading and writing alike.
const PaperCode kPapers[] = {{DMPAPER_LETTER, QPageSize::Letter}, {DMPAPER_LEGAL, QPageSize::Legal},
                             {DMPAPER_A3, QPageSize::A3},         {DMPAPER_A4, QPageSize::A4},
                             {DMPAPER_A5, QPageSize::A5}};

// Gives an empty string when there is no block or it cannot be locked, which ReadSettings takes as
// "no printer named".
std::string DeviceNameOf(HGLOBAL devNames) {
  if (!devNames) return {};
  auto* dn = static_cast<const DEVNAMES*>(GlobalLock(devNames));
  if (!dn) return {};
  // The offset counts from the start of the block, not from the end of the header. The text is
  // copied here because the pointer must not be used after the unlock.
  std::string name = reinterpret_cast<const char*>(dn) + dn->wDeviceOffset;
  GlobalUnlock(devNames);
  return name;
}

// The fields a device mode says it holds, onto the printer.
void ApplyDevMode(const DEVMODEA* dm, QPrinter& printer) {
  // Each setting is touched only when its bit in dmFields is set, so whatever the printer already
  // had stays for the rest.
  if (!dm) return;
  if (dm->dmFields & DM_ORIENTATION)
    printer.setPageOrientation(dm->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
  // A code that is not in kPapers matches nothing and leaves the printer's page size as it was.
  if (dm->dmFields & DM_PAPERSIZE)
    for (const PaperCode& p : kPapers)
      if (p.code == dm->dmPaperSize) printer.setPageSize(QPageSize(p.id));
  // A count of zero or less is ignored even when the field is marked as held.
  if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 0) printer.setCopyCount(dm->dmCopies);
  if (dm->dmFields & DM_COLLATE) printer.setCollateCopies(dm->dmCollate == DMCOLLATE_TRUE);
  if (dm->dmFields & DM_COLOR)
    printer.setColorMode(dm->dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
  if (dm->dmFields & DM_DUPLEX)
    printer.setDuplex(dm->dmDuplex == DMDUP_VERTICAL     ? QPrinter::DuplexLongSide
                      : dm->dmDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                         : QPrinter::DuplexNone);
}

bool IsPdfPrinter(const std::string& device) { return device == kKxPdfPrinterName; }

// The caller's settings onto the printer: the named printer when it exists ("Print to PDF"
// a PDF file), then the fields the device mode says it holds.
void ReadSettings(HGLOBAL devMode, HGLOBAL devNames, QPrinter& printer) {
  // The printer is chosen before the device mode is applied, so that the fields land on the
  // printer that will be used. A name the print service does not know is passed over, and the
  // printer object keeps the one it was built with.
  std::string device = DeviceNameOf(devNames);
  if (IsPdfPrinter(device))
    printer.setOutputFormat(QPrinter::PdfFormat);
  else if (!device.empty() && QPrinterInfo::availablePrinterNames().contains(kxdlg::ToQt(device)))
    printer.setPrinterName(kxdlg::ToQt(device));
  if (!devMode) return;
  auto* dm = static_cast<const DEVMODEA*>(GlobalLock(devMode));
  if (!dm) return;
  ApplyDevMode(dm, printer);
  GlobalUnlock(devMode);
}

// The resolution a printer's contexts draw at: its own, at most kKxMaxPrinterDpi.
int NativeDpi(const QString& name) {
  const QPrinterInfo info = QPrinterInfo::printerInfo(name);
  // 0 stands for "no such queue"; WriteSettings then leaves the resolution fields out. An empty
  // name, as a PDF output may have, ends here too.
  if (info.isNull()) return 0;
  const QPrinter high(info, QPrinter::HighResolution);
  return std::max(72, std::min(high.resolution(), kKxMaxPrinterDpi));
}

// A new block, or the caller's when it is large enough.
HGLOBAL Block(HGLOBAL old, size_t size) {
  // The old contents are not carried over to a new block, so the caller must fill all of it. A
  // block that is too small is freed, which makes the old handle invalid: callers must store the
  // returned one, as WriteSettings does through its references.
  if (old && GlobalSize(old) >= size) return old;
  if (old) GlobalFree(old);
  return GlobalAlloc(GHND, size);
}

// Replaces both blocks with the printer's present state. The handles are passed by reference
// because Block may exchange them, and a null handle simply gets a new block.
void WriteSettings(const QPrinter& printer, HGLOBAL& devMode, HGLOBAL& devNames) {
  // A PDF output of no print service queue is the PDF printer.
  std::string name = kxdlg::FromQt(printer.printerName());
  if (name.empty() && printer.outputFormat() == QPrinter::PdfFormat) name = kKxPdfPrinterName;
  devMode = Block(devMode, sizeof(DEVMODEA));
  if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(devMode))) {
    // A reused block still holds the caller's old values, so it is cleared first. The clearing
    // also supplies the final zero of the device name, since strncpy below copies at most
    // CCHDEVICENAME - 1 characters and adds none to a longer name. The full name goes into
    // DEVNAMES, which is where ReadSettings looks for it.
    std::memset(dm, 0, sizeof *dm);
    std::strncpy(reinterpret_cast<char*>(dm->dmDeviceName), name.c_str(), CCHDEVICENAME - 1);
    dm->dmSpecVersion = 0x0401;
    dm->dmSize = sizeof(DEVMODEA);
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_COLLATE |
                   DM_COLOR | DM_DUPLEX;
    QPageLayout layout = printer.pageLayout();
    dm->dmOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    // 0 stays for a size outside kPapers; the width and length below still describe the sheet.
    dm->dmPaperSize = 0;
    for (const PaperCode& p : kPapers)
      if (layout.pageSize().id() == p.id) dm->dmPaperSize = p.code;
    QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    // Tenths of a millimetre: A4, 210 by 297 mm, gives 2100 and 2970. The page size itself knows
    // no orientation, so these stay the same for landscape, which dmOrientation tells apart.
    dm->dmPaperWidth = static_cast<short>(std::lround(mm.width() * 10));
    dm->dmPaperLength = static_cast<short>(std::lround(mm.height() * 10));
    dm->dmCopies = static_cast<short>(printer.copyCount());
    dm->dmCollate = printer.collateCopies() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    dm->dmColor = printer.colorMode() == QPrinter::GrayScale ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    dm->dmDuplex = printer.duplex() == QPrinter::DuplexLongSide    ? DMDUP_VERTICAL
                   : printer.duplex() == QPrinter::DuplexShortSide ? DMDUP_HORIZONTAL
                                                                   : DMDUP_SIMPLEX;
    dm->dmScale = 100;
    // The printer's own resolution (a file has none: its contexts take the screen's).
    if (const int dpi = NativeDpi(printer.printerName()); dpi > 0 && printer.outputFormat() != QPrinter::PdfFormat) {
      // The two bits are added only together with real values, because DevModeDpi trusts them when
      // a context is made from this block later.
      dm->dmFields |= DM_PRINTQUALITY | DM_YRESOLUTION;
      dm->dmPrintQuality = static_cast<short>(dpi);
      dm->dmYResolution = static_cast<short>(dpi);
    }
    GlobalUnlock(devMode);
  }
  // DEVNAMES: the header, then driver, device and port names.
  static const char driver[] = "winspool";
  // Printing to a file: the file is the output (port) name.
  const std::string output =
      printer.outputFormat() == QPrinter::PdfFormat ? kxdlg::FromQt(printer.outputFileName()) : std::string();
  const size_t header = sizeof(DEVNAMES);
  // Each string counts its final zero. With an 8-byte header, "winspool" (9), a device "Office"
  // (7) and no output (1), the size is 25 and the offsets are 8, 17 and 24.
  const size_t size = header + sizeof driver + name.size() + 1 + output.size() + 1;
  devNames = Block(devNames, size);
  if (auto* dn = static_cast<DEVNAMES*>(GlobalLock(devNames))) {
    char* base = reinterpret_cast<char*>(dn);
    // Clears only the part in use; a reused block may be larger than size.
    std::memset(base, 0, size);
    dn->wDriverOffset = static_cast<WORD>(header);
    dn->wDeviceOffset = static_cast<WORD>(header + sizeof driver);
    dn->wOutputOffset = static_cast<WORD>(header + sizeof driver + name.size() + 1);
    QPrinterInfo def = QPrinterInfo::defaultPrinter();
    dn->wDefault = !def.isNull() && def.printerName() == printer.printerName() ? DN_DEFAULTPRN : 0;
    std::memcpy(base + dn->wDriverOffset, driver, sizeof driver);
    std::memcpy(base + dn->wDeviceOffset, name.c_str(), name.size() + 1);
    std::memcpy(base + dn->wOutputOffset, output.c_str(), output.size() + 1);
    GlobalUnlock(devNames);
  }
}

}  // namespace

// Returns FALSE both for a failure and for a cancelled dialog. The error was reset to 0 on entry,
// so a cancel is the case where it is still 0.
BOOL PrintDlgA(LPPRINTDLGA pd) {
  KxSetCommDlgError(0);
  if (!pd || pd->lStructSize < sizeof(PRINTDLGA)) return Fail(CDERR_STRUCTSIZE);
  if (!kxdlg::EnsureWidgetApplication()) return Fail(CDERR_DIALOGFAILURE);
  pd->hDC = nullptr;
  // Must run after WriteSettings, since the context is made from the blocks as they stand then. An
  // information context is made the same way as a drawing one.
  const auto returnDc = [pd]() -> BOOL {
    if (!(pd->Flags & (PD_RETURNDC | PD_RETURNIC))) return TRUE;
    // The choice stands even when no context can be made of it (no printer installed, a
    // file without a name): hDC stays null and KxLastPrintError says why.
    pd->hDC = KxCreatePrinterDC(pd->hDevMode, pd->hDevNames);
    return TRUE;
  };
  if (pd->Flags & PD_RETURNDEFAULT) {
    // The caller must pass both handles as null when asking for the defaults, as the blocks are to
    // be made here. No dialog is shown on this path.
    if (pd->hDevMode || pd->hDevNames) return Fail(PDERR_RETDEFFAILURE);
    // Without a default queue of the print service, the PDF printer.
    QPrinterInfo def = QPrinterInfo::defaultPrinter();
    QPrinter printer(def);
    if (def.isNull()) printer.setOutputFormat(QPrinter::PdfFormat);
    WriteSettings(printer, pd->hDevMode, pd->hDevNames);
    pd->nCopies = 1;
    return returnDc();
  }
  QPrinter printer;
  ReadSettings(pd->hDevMode, pd->hDevNames, printer);
  // Comes after ReadSettings so that nCopies wins over the device mode: dmCopies 3 with nCopies 2
  // opens the dialog at 2. With PD_USEDEVMODECOPIES, or nCopies 0, the device mode's 3 stays.
  if (!(pd->Flags & PD_USEDEVMODECOPIES) && pd->nCopies > 0) printer.setCopyCount(pd->nCopies);
  if (pd->Flags & PD_COLLATE) printer.setCollateCopies(true);
  if (pd->Flags & PD_PAGENUMS) {
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(pd->nFromPage, pd->nToPage);
  }
  QPrintDialog dlg(&printer, kxdlg::ParentWidgetOf(pd->hwndOwner));
  dlg.setObjectName("KxPrintDialog");
  // setOptions replaces the whole set, so everything the dialog is to offer has to be gathered
  // here, including the choices that no flag controls.
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintCollateCopies |
                                                     QAbstractPrintDialog::PrintShowPageSize;
  if (!(pd->Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE))) options |= QAbstractPrintDialog::PrintToFile;
  if (!(pd->Flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
  if (!(pd->Flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
  dlg.setOptions(options);
  // A maximum of 0 or one below the minimum sets no limits, so a caller that leaves both at 0 gets
  // an unbounded page range.
  if (pd->nMaxPage >= pd->nMinPage && pd->nMaxPage > 0) dlg.setMinMax(pd->nMinPage, pd->nMaxPage);
  // Cancelling returns before anything is written back, so the caller's blocks, flags and counts
  // stay as they came in.
  if (kxdlg::RunQtDialog(&dlg, pd->hwndOwner) != QDialog::Accepted) return FALSE;

  WriteSettings(printer, pd->hDevMode, pd->hDevNames);
  // These flags carry the caller's wishes in and the user's choices out. They are cleared first,
  // or a choice the user took back would still be reported.
  pd->Flags &= ~static_cast<DWORD>(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
  if (printer.printRange() == QPrinter::PageRange) pd->Flags |= PD_PAGENUMS;
  if (printer.printRange() == QPrinter::Selection) pd->Flags |= PD_SELECTION;
  // With PD_USEDEVMODECOPIES collation is reported in dmCollate alone.
  if (printer.collateCopies() && !(pd->Flags & PD_USEDEVMODECOPIES)) pd->Flags |= PD_COLLATE;
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    pd->Flags |= PD_PRINTTOFILE;
  // With the flag set the count stands in dmCopies, and nCopies is 1 so that a caller repeating
  // its output nCopies times does not multiply it. Choosing 3 copies gives dmCopies 3 and nCopies
  // 1; without the flag both are 3.
  pd->nCopies = (pd->Flags & PD_USEDEVMODECOPIES) ? 1 : static_cast<WORD>(printer.copyCount());
  pd->nFromPage = static_cast<WORD>(printer.fromPage());
  pd->nToPage = static_cast<WORD>(printer.toPage());
  return returnDc();
}

// Works like PrintDlgA, but also converts paper size and margins between the structure's units and
// Qt's millimetres. FALSE with the error still at 0 means that the user cancelled.
BOOL PageSetupDlgA(LPPAGESETUPDLGA psd) {
  KxSetCommDlgError(0);
  if (!psd || psd->lStructSize < sizeof(PAGESETUPDLGA)) return Fail(CDERR_STRUCTSIZE);
  if (!kxdlg::EnsureWidgetApplication()) return Fail(CDERR_DIALOGFAILURE);
  const bool inches = (psd->Flags & PSD_INTHOUSANDTHSOFINCHES) != 0;
  // About 39.37 units for thousandths of an inch, 100 for hundredths of a millimetre. A margin of
  // 1000 thousandths becomes 25.4 mm, and an A4 width of 210 mm comes back as 8268 or 21000.
  const double perMm = inches ? 1000.0 / 25.4 : 100.0;  // units of the structure per millimetre
  QPrinter printer;
  if (psd->Flags & PSD_RETURNDEFAULT) {
    if (psd->hDevMode || psd->hDevNames) return Fail(PDERR_RETDEFFAILURE);
    QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (def.isNull())
      printer.setOutputFormat(QPrinter::PdfFormat);
    else
      printer.setPrinterName(def.printerName());
  } else {
    ReadSettings(psd->hDevMode, psd->hDevNames, printer);
    // Without this flag rtMargin is ignored on the way in, though it is always filled on success.
    if (psd->Flags & PSD_MARGINS) {
      QMarginsF m(psd->rtMargin.left / perMm, psd->rtMargin.top / perMm, psd->rtMargin.right / perMm,
                  psd->rtMargin.bottom / perMm);
      printer.setPageMargins(m, QPageLayout::Millimeter);
    }
    QPageSetupDialog dlg(&printer, kxdlg::ParentWidgetOf(psd->hwndOwner));
    dlg.setObjectName("KxPageSetupDialog");
    if (kxdlg::RunQtDialog(&dlg, psd->hwndOwner) != QDialog::Accepted) return FALSE;
  }
  WriteSettings(printer, psd->hDevMode, psd->hDevNames);
  QPageLayout layout = printer.pageLayout();
  // Unlike the size written to the device mode, this rectangle follows the orientation: landscape
  // A4 is 297 mm wide here.
  QRectF full = layout.fullRect(QPageLayout::Millimeter);
  QMarginsF m = layout.margins(QPageLayout::Millimeter);
  psd->ptPaperSize = {static_cast<LONG>(std::lround(full.width() * perMm)),
                      static_cast<LONG>(std::lround(full.height() * perMm))};
  psd->rtMargin = {static_cast<LONG>(std::lround(m.left() * perMm)), static_cast<LONG>(std::lround(m.top() * perMm)),
                   static_cast<LONG>(std::lround(m.right() * perMm)),
                   static_cast<LONG>(std::lround(m.bottom() * perMm))};
  // The caller named no unit, so the flag tells it which one the numbers above are in.
  if (!(psd->Flags & (PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS)))
    psd->Flags |= PSD_INHUNDREDTHSOFMILLIMETERS;
  return TRUE;
}

// ---- printer device contexts ------------------------------------------------------------
//
// A printer context draws into a 32-bit surface of the printable area at the printer's
// resolution; EndPage hands the surface to Qt Print Support, which prints through CUPS (or
// writes the PDF file named as output; ".png" outputs keep each page as a picture).

namespace {

// One text per thread, so a failure on one thread does not replace the reason another is about to
// read. HookCreateDC and an accepted HookStartDoc call clear it; the other hooks only write it
// when they refuse.
thread_local std::string t_printError;

constexpr DWORD kInvalidPrinterName = 1801;  // ERROR_INVALID_PRINTER_NAME
constexpr DWORD kCancelled = 1223;           // ERROR_CANCELLED

int Clamp(int dpi) { return std::max(72, std::min(dpi, kKxMaxPrinterDpi)); }

// The resolution a device mode asks for: the y resolution, else a positive print quality;
// 0 when it names none.
int DevModeDpi(const DEVMODEA* dm) {
  // With both fields held, 600 in y and a print quality of 300 give 600. Negative print qualities
  // are levels such as draft or high, not dots per inch, so they count as no resolution.
  if (!dm) return 0;
  if ((dm->dmFields & DM_YRESOLUTION) && dm->dmYResolution > 0) return dm->dmYResolution;
  if ((dm->dmFields & DM_PRINTQUALITY) && dm->dmPrintQuality > 0) return dm->dmPrintQuality;
  return 0;
}

// One printer context's job, owned by g_printers from HookCreateDC until HookDeleteDC. It can
// print several documents in turn, since HookStartDoc resets the page count and the failure mark.
struct PrinterDc {
  std::unique_ptr<QPrinter> printer;  // null when the pages go to PNG files
  std::string pngFile;
  std::string name;  // printer or file, for the messages
  HBITMAP surface = nullptr;
  // The surface's own pixels, 4 bytes each, with the top row first; they are gone once the surface
  // is deleted.
  void* bits = nullptr;
  int width = 0, height = 0;
  // Declared after the printer so that it is destroyed before it: a painter must not outlive the
  // device it paints on.
  QPainter painter;
  bool inDoc = false, inPage = false;
  // Pages finished in the present document. HookEndPage uses it to number PNG files and to know
  // whether a new sheet is needed.
  int pages = 0;
  // Set when a page could not be delivered, so that HookEndDoc reports the whole document as
  // failed.
  bool failed = false;
  bool askFile = false;  // the PDF printer: the file is asked for when the document starts
};

// Guards the map only, not the jobs in it.
std::mutex g_printersMutex;
std::unordered_map<HDC, std::unique_ptr<PrinterDc>> g_printers;

// The pointer is used after the lock is released. It stays good when the map grows, as the job
// lives on the heap, but only until HookDeleteDC is called for that context.
PrinterDc* PrinterOf(HDC dc) {
  std::lock_guard<std::mutex> g(g_printersMutex);
  auto it = g_printers.find(dc);
  return it == g_printers.end() ? nullptr : it->second.get();
}

// Only the text is lowered, so the tail must be given in lower case: "OUT.PNG" matches ".png".
bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != tail[i]) return false;
  return true;
}

// The first page keeps the given name and later ones get a number counted from 1: "out.png", then
// "out-2.png" for index 1. Four characters are cut off unchecked; HookCreateDC sets pngFile only
// for names ending in ".png".
QString PngName(const std::string& file, int index) {
  if (index == 0) return kxdlg::ToQt(file);
  return kxdlg::ToQt(file.substr(0, file.size() - 4) + "-" + std::to_string(index + 1) + ".png");
}

HDC FailDc(const std::string& why, DWORD error) {
  t_printError = why;
  SetLastError(error);
  return nullptr;
}

// Picks the target in a fixed order: an output name ending in .png or .pdf wins over the device,
// then comes the PDF printer, then a queue of the print service. An empty device means the default
// queue, or the PDF printer when there is none. The driver name is not looked at.
HDC HookCreateDC(LPCSTR, LPCSTR deviceName, LPCSTR outputName, const void* devModeData) {
  t_printError.clear();
  if (!kxdlg::EnsureWidgetApplication()) return FailDc("The printers cannot be reached without a user interface", ERROR_NOT_SUPPORTED);
  const auto* dm = static_cast<const DEVMODEA*>(devModeData);
  const std::string output = outputName ? outputName : "";
  std::string device = deviceName ? deviceName : "";
  auto job = std::make_unique<PrinterDc>();
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  int dpi = DevModeDpi(dm);
  const bool png = EndsWith(output, ".png");
  if (png || EndsWith(output, ".pdf")) {
    // A file in place of the printer: a PDF page of the device mode's paper; without a
    // resolution in the device mode, the screen's.
    printer->setOutputFormat(QPrinter::PdfFormat);
    // Needed for PNG output as well: the printer object is then used only to work out the paper
    // and its printable area.
    ApplyDevMode(dm, *printer);
    if (png)
      job->pngFile = output;
    else
      printer->setOutputFileName(kxdlg::ToQt(output));
    if (dpi == 0) dpi = 96;
    job->name = output;
  } else if (device.empty() && QPrinterInfo::defaultPrinter().isNull()) {
    device = kKxPdfPrinterName;  // no queue at all: the PDF printer is the default one
  }
  if (png || EndsWith(output, ".pdf")) {
    // the file named above
  } else if (IsPdfPrinter(device)) {
    // The PDF printer: a PDF page of the device mode's paper, at a printer's resolution.
    printer->setOutputFormat(QPrinter::PdfFormat);
    ApplyDevMode(dm, *printer);
    if (dpi == 0) dpi = kKxPdfPrinterDpi;
    job->askFile = true;
    job->name = device;
  } else {
    if (device.empty()) device = kxdlg::FromQt(QPrinterInfo::defaultPrinter().printerName());
    const QPrinterInfo info = QPrinterInfo::printerInfo(kxdlg::ToQt(device));
    if (info.isNull())
      return FailDc("The printer \"" + device + "\" does not answer: it is not among the printers of the print service",
                    kInvalidPrinterName);
    if (info.state() == QPrinter::Error)
      return FailDc("The printer \"" + device + "\" does not answer: the print service reports it in error",
                    kInvalidPrinterName);
    // Replaces the general printer made above by one bound to this queue, so its own resolution
    // can be read before the device mode is applied.
    printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    if (dpi == 0) dpi = printer->resolution();
    ApplyDevMode(dm, *printer);
    job->name = device;
  }
  dpi = Clamp(dpi);
  // The printer must run at the same resolution as the surface, because HookEndPage copies pixel
  // for pixel.
  printer->setResolution(dpi);
  // Puts the painter's origin at the corner of the printable area, which is also the surface's
  // corner.
  printer->setFullPage(false);
  const QPageLayout layout = printer->pageLayout();
  const QRect paint = layout.paintRectPixels(dpi);
  const QRect full = layout.fullRectPixels(dpi);
  if (paint.isEmpty()) return FailDc("The page of \"" + job->name + "\" has no printable area", ERROR_INVALID_PARAMETER);
  BITMAPINFO bi;
  std::memset(&bi, 0, sizeof bi);
  bi.bmiHeader.biSize = sizeof bi.bmiHeader;
  bi.bmiHeader.biWidth = paint.width();
  // The negative height makes the first row in memory the top one, as the QImage in HookEndPage
  // expects. Memory grows with the square of the resolution: a full A4 sheet at 300 dpi is 2480 by
  // 3508 pixels, about 35 million bytes.
  bi.bmiHeader.biHeight = -paint.height();  // top-down rows
  bi.bmiHeader.biPlanes = 1;
  bi.bmiHeader.biBitCount = 32;
  bi.bmiHeader.biCompression = BI_RGB;
  job->surface = CreateDIBSection(nullptr, &bi, DIB_RGB_COLORS, &job->bits, nullptr, 0);
  if (!job->surface || !job->bits) return FailDc("The page of \"" + job->name + "\" is too large for memory", ERROR_NOT_ENOUGH_MEMORY);
  job->width = paint.width();
  job->height = paint.height();
  std::memset(job->bits, 0xFF, static_cast<size_t>(job->width) * static_cast<size_t>(job->height) * 4);
  HDC dc = KxCreateSurfaceDC(job->surface, 0, 0, nullptr);
  if (!dc) {
    DeleteObject(job->surface);
    return FailDc("The page of \"" + job->name + "\" could not be made", ERROR_NOT_ENOUGH_MEMORY);
  }
  KxPrinterCaps caps;
  caps.dpiX = caps.dpiY = dpi;
  caps.physicalWidth = full.width();
  caps.physicalHeight = full.height();
  // How far the surface's corner lies from the sheet's, for callers that place things by the
  // paper's edge.
  caps.offsetX = paint.left() - full.left();
  caps.offsetY = paint.top() - full.top();
  KxSetPrinterCaps(dc, caps);
  // For PNG the printer is dropped here, and its absence is what tells the later hooks to write
  // pictures.
  if (!png) job->printer = std::move(printer);
  // Registered as the last step, so a failure above leaves no entry behind.
  std::lock_guard<std::mutex> g(g_printersMutex);
  g_printers[dc] = std::move(job);
  return dc;
}

int Refuse(const std::string& why) {
  t_printError = why;
  return SP_ERROR;
}

// Returns a job number above 0, or SP_ERROR. The output is settled before the painter begins,
// because beginning opens it. inDoc is set only at the end, so after a refusal the document can be
// started again on the same context.
int HookStartDoc(HDC dc, const DOCINFOA* info) {
  PrinterDc* job = PrinterOf(dc);
  if (!job || job->inDoc) return Refuse("A document is already being printed");
  t_printError.clear();
  job->pages = 0;
  job->failed = false;
  if (job->printer) {
    if (info && info->lpszDocName) job->printer->setDocName(kxdlg::ToQt(info->lpszDocName));
    if (info && info->lpszOutput && *info->lpszOutput) {
      job->printer->setOutputFormat(QPrinter::PdfFormat);
      job->printer->setOutputFileName(kxdlg::ToQt(info->lpszOutput));
      job->name = info->lpszOutput;
    } else if (job->askFile) {
      // The PDF printer asks the user for its file, proposing the document's name.
      char file[MAX_PATH] = "";
      std::string proposed = info && info->lpszDocName ? info->lpszDocName : "";
      // Separators would make the title look like a path: "Q1/Q2" is proposed as "Q1_Q2.pdf".
      for (char& c : proposed)
        if (c == '/' || c == '\\' || c == ':') c = '_';
      if (!proposed.empty()) std::snprintf(file, sizeof file, "%s.pdf", proposed.c_str());
      OPENFILENAMEA ofn{};
      ofn.lStructSize = sizeof ofn;
      ofn.hwndOwner = GetActiveWindow();
      // The list ends with two zeros; the second is the literal's own.
      ofn.lpstrFilter = "PDF files (*.pdf)\0*.pdf\0";
      ofn.lpstrFile = file;
      ofn.nMaxFile = sizeof file;
      ofn.lpstrTitle = kKxPdfPrinterName;
      ofn.lpstrDefExt = "pdf";
      ofn.Flags = OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY;
      if (!GetSaveFileNameA(&ofn)) {
        // Refuse sets only the text, so the error code that marks a cancel is set here.
        SetLastError(kCancelled);
        return Refuse("No file was chosen for \"" + job->name + "\": nothing was printed");
      }
      job->printer->setOutputFileName(kxdlg::ToQt(file));
      job->name = file;
    }
    if (!job->painter.begin(job->printer.get()))
      return Refuse(job->printer->outputFormat() == QPrinter::PdfFormat
                        ? "The file \"" + job->name + "\" cannot be written"
                        : "The printer \"" + job->name + "\" does not answer: it refused the document");
  }
  job->inDoc = true;
  static std::atomic<int> jobs{0};
  return ++jobs;
}

int HookStartPage(HDC dc) {
  PrinterDc* job = PrinterOf(dc);
  if (!job || !job->inDoc || job->inPage) return Refuse("No document is being printed");
  // All pages share the one surface, so the previous page's drawing has to be wiped.
  std::memset(job->bits, 0xFF, static_cast<size_t>(job->width) * static_cast<size_t>(job->height) * 4);  // white paper
  job->inPage = true;
  return 1;
}

int HookEndPage(HDC dc) {
  PrinterDc* job = PrinterOf(dc);
  if (!job || !job->inPage) return Refuse("No page is being printed");
  job->inPage = false;
  // Wraps the surface's pixels without copying them; rows are exactly width * 4 bytes apart.
  const QImage image(static_cast<const uchar*>(job->bits), job->width, job->height, job->width * 4,
                     QImage::Format_RGB32);
  if (!job->printer) {
    if (!image.save(PngName(job->pngFile, job->pages), "PNG")) {
      job->failed = true;
      return Refuse("The file \"" + kxdlg::FromQt(PngName(job->pngFile, job->pages)) + "\" cannot be written");
    }
  } else {
    // Beginning the painter already opened the first sheet, so only pages from the second on ask
    // for a new one.
    if (job->pages > 0 && !job->printer->newPage()) {
      job->failed = true;
      return Refuse("The printer \"" + job->name + "\" did not take the page");
    }
    // The surface is the printable area in device pixels, the painter's own space.
    job->painter.drawImage(QRect(0, 0, job->width, job->height), image);
  }
  // Reached only by delivered pages, so a failed one does not use up a number.
  ++job->pages;
  return 1;
}

// A page still open is dropped, since only HookEndPage hands pixels over.
int HookEndDoc(HDC dc) {
  PrinterDc* job = PrinterOf(dc);
  if (!job || !job->inDoc) return Refuse("No document is being printed");
  job->inDoc = false;
  job->inPage = false;
  // For PNG output the painter was never begun, which counts as success.
  const bool painted = job->painter.isActive() ? job->painter.end() : true;
  // Returns without a new text, so the reason HookEndPage gave is kept.
  if (job->failed) return SP_ERROR;
  if (!painted) return Refuse("The printer \"" + job->name + "\" did not take the document");
  return 1;
}

int HookAbortDoc(HDC dc) {
  PrinterDc* job = PrinterOf(dc);
  if (!job || !job->inDoc) return Refuse("No document is being printed");
  // The abort comes before the painter's end, which would otherwise complete the job. PNG pages
  // already saved stay on disk.
  if (job->printer) job->printer->abort();
  if (job->painter.isActive()) job->painter.end();
  job->inDoc = false;
  job->inPage = false;
  return 1;
}

void HookDeleteDC(HDC dc) {
  // The job is taken out of the map under the lock but closed after it, so a slow printer does not
  // hold up other contexts. A context that is not in the map is ignored.
  std::unique_ptr<PrinterDc> job;
  {
    std::lock_guard<std::mutex> g(g_printersMutex);
    auto it = g_printers.find(dc);
    if (it == g_printers.end()) return;
    job = std::move(it->second);
    g_printers.erase(it);
  }
  // A document left open is dropped, not printed half.
  if (job->inDoc && job->printer) job->printer->abort();
  if (job->painter.isActive()) job->painter.end();
  // Comes last because the job's pixels belong to this surface.
  DeleteObject(job->surface);
}

// Its constructor runs when the static objects are set up, so no call is needed to connect the
// hooks. KxSetPrintDcHooks must therefore work that early.
struct PrintHooksInstaller {
  PrintHooksInstaller() {
    KxPrintDcHooks h;
    h.createDC = HookCreateDC;
    h.startDoc = HookStartDoc;
    h.endDoc = HookEndDoc;
    h.startPage = HookStartPage;
    h.endPage = HookEndPage;
    h.abortDoc = HookAbortDoc;
    h.deleteDC = HookDeleteDC;
    KxSetPrintDcHooks(h);
  }
} const printHooksInstaller;

std::string DevNamesString(HGLOBAL devNames, bool output) {
  if (!devNames) return {};
  auto* dn = static_cast<const DEVNAMES*>(GlobalLock(devNames));
  if (!dn) return {};
  std::string text = reinterpret_cast<const char*>(dn) + (output ? dn->wOutputOffset : dn->wDeviceOffset);
  GlobalUnlock(devNames);
  return text;
}

}  // namespace

const std::string& KxLastPrintError() { return t_printError; }

std::string KxDevNamesDevice(HGLOBAL devNames) { return DevNamesString(devNames, false); }
std::string KxDevNamesOutput(HGLOBAL devNames) { return DevNamesString(devNames, true); }

// The device mode stays locked during CreateDC because the hook reads it through the bare pointer.
// Null handles are allowed and lead to the default printer at its own resolution. The caller owns
// the context.
HDC KxCreatePrinterDC(HGLOBAL devMode, HGLOBAL devNames) {
  const auto* dm = devMode ? static_cast<const DEVMODEA*>(GlobalLock(devMode)) : nullptr;
  HDC dc = CreateDC("winspool", KxDevNamesDevice(devNames).c_str(), KxDevNamesOutput(devNames).c_str(), dm);
  if (dm) GlobalUnlock(devMode);
  return dc;
}

// Builds the same layout as WriteSettings, for a device and output given by name. GHND memory
// starts zeroed, so no clearing is needed. The caller owns the block.
HGLOBAL KxMakeDevNames(const std::string& device, const std::string& output) {
  static const char driver[] = "winspool";
  const size_t header = sizeof(DEVNAMES);
  const size_t size = header + sizeof driver + device.size() + 1 + output.size() + 1;
  HGLOBAL block = GlobalAlloc(GHND, size);
  if (auto* dn = static_cast<DEVNAMES*>(GlobalLock(block))) {
    char* base = reinterpret_cast<char*>(dn);
    dn->wDriverOffset = static_cast<WORD>(header);
    dn->wDeviceOffset = static_cast<WORD>(header + sizeof driver);
    dn->wOutputOffset = static_cast<WORD>(header + sizeof driver + device.size() + 1);
    dn->wDefault = 0;
    std::memcpy(base + dn->wDriverOffset, driver, sizeof driver);
    std::memcpy(base + dn->wDeviceOffset, device.c_str(), device.size() + 1);
    std::memcpy(base + dn->wOutputOffset, output.c_str(), output.size() + 1);
    GlobalUnlock(block);
  }
  return block;
}

// Prints nothing itself: TRUE means that the user pressed "Print..." and the caller should go on
// to print. Without pages it returns FALSE and shows no window.
BOOL KxShowPrintPreview(HWND owner, const std::vector<QImage>* pages, LPCSTR title) {
  if (!pages || pages->empty() || !kxdlg::EnsureWidgetApplication()) return FALSE;
  QDialog dlg(kxdlg::ParentWidgetOf(owner));
  dlg.setObjectName("KxPrintPreview");
  dlg.setWindowTitle(kxdlg::ToQt(title ? title : ""));
  // Everything made with new here has a parent under dlg, which deletes it when the function
  // returns.
  auto* layout = new QVBoxLayout(&dlg);
  auto* area = new QScrollArea(&dlg);
  auto* sheets = new QWidget(area);
  auto* column = new QVBoxLayout(sheets);
  // Each page at half its size on a grey desk, as the paper would show.
  for (const QImage& page : *pages) {
    auto* sheet = new QLabel(sheets);
    sheet->setObjectName("KxPreviewPage");
    sheet->setPixmap(QPixmap::fromImage(page.scaled(page.size() / 2, Qt::KeepAspectRatio, Qt::SmoothTransformation)));
    sheet->setFrameShape(QFrame::Box);
    column->addWidget(sheet, 0, Qt::AlignHCenter);
  }
  sheets->setStyleSheet("background: rgb(128, 128, 128);");
  area->setWidget(sheets);
  area->setWidgetResizable(true);
  layout->addWidget(area);
  auto* buttons = new QDialogButtonBox(&dlg);
  QPushButton* print = buttons->addButton(kxdlg::ToQt("Print..."), QDialogButtonBox::AcceptRole);
  print->setObjectName("KxPreviewPrint");
  QPushButton* close = buttons->addButton(kxdlg::ToQt("Close"), QDialogButtonBox::RejectRole);
  close->setObjectName("KxPreviewClose");
  QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
  layout->addWidget(buttons);
  const QSize first = pages->front().size() / 2;
  // Sized by the first page, with room for the frame and buttons: a page of 1240 by 1754 gives 620
  // by 877 and a window of 680 by 900, the height being capped. Longer content scrolls.
  dlg.resize(first.width() + 60, std::min(first.height() + 90, 900));
  return kxdlg::RunQtDialog(&dlg, owner) == QDialog::Accepted ? TRUE : FALSE;
}

// Makes both blocks for a printer given by name, without a dialog; an unknown name gives FALSE and
// leaves the caller's handles alone. On success the old handles are overwritten with null first,
// so WriteSettings allocates new blocks and frees nothing of the caller's, who owns the new ones.
BOOL KxGetPrinterDevice(LPCSTR name, HGLOBAL* devMode, HGLOBAL* devNames) {
  if (!name || !*name || !devMode || !devNames || !kxdlg::EnsureWidgetApplication()) return FALSE;
  const QPrinterInfo info = QPrinterInfo::printerInfo(kxdlg::ToQt(name));
  if (info.isNull() && !IsPdfPrinter(name)) return FALSE;
  QPrinter printer(info);
  if (info.isNull()) printer.setOutputFormat(QPrinter::PdfFormat);
  *devMode = nullptr;
  *devNames = nullptr;
  WriteSettings(printer, *devMode, *devNames);
  return *devMode && *devNames;
}
