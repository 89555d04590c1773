// The print and page set-up dialogs over Qt's, with the printer's settings handed over in
// DEVMODE / DEVNAMES global memory blocks.
#include "dialog_internal.h"
#include "dialog_qt.h"

#include <user/commdlg.h>

#include <gdi/globalmem.h>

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

#include <cctype>
#include <cmath>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

DWORD KxSetCommDlgError(DWORD error);  // dialog_common.cpp

namespace {

BOOL Fail(DWORD error) {
  KxSetCommDlgError(error);
  return FALSE;
}

struct PaperCode {
  short code;
  QPageSize::PageSizeId id;
};
const PaperCode kPapers[] = {{DMPAPER_LETTER, QPageSize::Letter}, {DMPAPER_LEGAL, QPageSize::Legal},
                             {DMPAPER_A3, QPageSize::A3},         {DMPAPER_A4, QPageSize::A4},
                             {DMPAPER_A5, QPageSize::A5}};

std::string DeviceNameOf(HGLOBAL devNames) {
  if (!devNames) return {};
  auto* dn = static_cast<const DEVNAMES*>(GlobalLock(devNames));
  if (!dn) return {};
  std::string name = reinterpret_cast<const char*>(dn) + dn->wDeviceOffset;
  GlobalUnlock(devNames);
  return name;
}

// The caller's settings onto the printer: the named printer when it exists, then the
// fields the device mode says it holds.
void ReadSettings(HGLOBAL devMode, HGLOBAL devNames, QPrinter& printer) {
  std::string device = DeviceNameOf(devNames);
  if (!device.empty() && QPrinterInfo::availablePrinterNames().contains(kxdlg::ToQt(device)))
    printer.setPrinterName(kxdlg::ToQt(device));
  if (!devMode) return;
  auto* dm = static_cast<const DEVMODEA*>(GlobalLock(devMode));
  if (!dm) return;
  if (dm->dmFields & DM_ORIENTATION)
    printer.setPageOrientation(dm->dmOrientation == DMORIENT_LANDSCAPE ? QPageLayout::Landscape
                                                                       : QPageLayout::Portrait);
  if (dm->dmFields & DM_PAPERSIZE)
    for (const PaperCode& p : kPapers)
      if (p.code == dm->dmPaperSize) printer.setPageSize(QPageSize(p.id));
  if ((dm->dmFields & DM_COPIES) && dm->dmCopies > 0) printer.setCopyCount(dm->dmCopies);
  if (dm->dmFields & DM_COLLATE) printer.setCollateCopies(dm->dmCollate == DMCOLLATE_TRUE);
  if (dm->dmFields & DM_COLOR)
    printer.setColorMode(dm->dmColor == DMCOLOR_MONOCHROME ? QPrinter::GrayScale : QPrinter::Color);
  if (dm->dmFields & DM_DUPLEX)
    printer.setDuplex(dm->dmDuplex == DMDUP_VERTICAL     ? QPrinter::DuplexLongSide
                      : dm->dmDuplex == DMDUP_HORIZONTAL ? QPrinter::DuplexShortSide
                                                         : QPrinter::DuplexNone);
  GlobalUnlock(devMode);
}

// A new block, or the caller's when it is large enough.
HGLOBAL Block(HGLOBAL old, size_t size) {
  if (old && GlobalSize(old) >= size) return old;
  if (old) GlobalFree(old);
  return GlobalAlloc(GHND, size);
}

void WriteSettings(const QPrinter& printer, HGLOBAL& devMode, HGLOBAL& devNames) {
  const std::string name = kxdlg::FromQt(printer.printerName());
  devMode = Block(devMode, sizeof(DEVMODEA));
  if (auto* dm = static_cast<DEVMODEA*>(GlobalLock(devMode))) {
    std::memset(dm, 0, sizeof *dm);
    std::strncpy(reinterpret_cast<char*>(dm->dmDeviceName), name.c_str(), CCHDEVICENAME - 1);
    dm->dmSpecVersion = 0x0401;
    dm->dmSize = sizeof(DEVMODEA);
    dm->dmFields = DM_ORIENTATION | DM_PAPERSIZE | DM_PAPERLENGTH | DM_PAPERWIDTH | DM_COPIES | DM_COLLATE |
                   DM_COLOR | DM_DUPLEX;
    QPageLayout layout = printer.pageLayout();
    dm->dmOrientation = layout.orientation() == QPageLayout::Landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
    dm->dmPaperSize = 0;
    for (const PaperCode& p : kPapers)
      if (layout.pageSize().id() == p.id) dm->dmPaperSize = p.code;
    QSizeF mm = layout.pageSize().size(QPageSize::Millimeter);
    dm->dmPaperWidth = static_cast<short>(std::lround(mm.width() * 10));
    dm->dmPaperLength = static_cast<short>(std::lround(mm.height() * 10));
    dm->dmCopies = static_cast<short>(printer.copyCount());
    dm->dmCollate = printer.collateCopies() ? DMCOLLATE_TRUE : DMCOLLATE_FALSE;
    dm->dmColor = printer.colorMode() == QPrinter::GrayScale ? DMCOLOR_MONOCHROME : DMCOLOR_COLOR;
    dm->dmDuplex = printer.duplex() == QPrinter::DuplexLongSide    ? DMDUP_VERTICAL
                   : printer.duplex() == QPrinter::DuplexShortSide ? DMDUP_HORIZONTAL
                                                                   : DMDUP_SIMPLEX;
    dm->dmScale = 100;
    dm->dmPrintQuality = static_cast<short>(printer.resolution());
    dm->dmYResolution = static_cast<short>(printer.resolution());
    GlobalUnlock(devMode);
  }
  // DEVNAMES: the header, then driver, device and port names.
  static const char driver[] = "winspool";
  // Printing to a file: the file is the output (port) name.
  const std::string output =
      printer.outputFormat() == QPrinter::PdfFormat ? kxdlg::FromQt(printer.outputFileName()) : std::string();
  const size_t header = sizeof(DEVNAMES);
  const size_t size = header + sizeof driver + name.size() + 1 + output.size() + 1;
  devNames = Block(devNames, size);
  if (auto* dn = static_cast<DEVNAMES*>(GlobalLock(devNames))) {
    char* base = reinterpret_cast<char*>(dn);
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

BOOL PrintDlgA(LPPRINTDLGA pd) {
  KxSetCommDlgError(0);
  if (!pd || pd->lStructSize < sizeof(PRINTDLGA)) return Fail(CDERR_STRUCTSIZE);
  if (!kxdlg::EnsureWidgetApplication()) return Fail(CDERR_DIALOGFAILURE);
  pd->hDC = nullptr;  // the drawing layer has no printer contexts
  if (pd->Flags & PD_RETURNDEFAULT) {
    if (pd->hDevMode || pd->hDevNames) return Fail(PDERR_RETDEFFAILURE);
    QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (def.isNull()) return Fail(PDERR_NODEFAULTPRN);
    QPrinter printer(def);
    WriteSettings(printer, pd->hDevMode, pd->hDevNames);
    pd->nCopies = 1;
    return TRUE;
  }
  QPrinter printer;
  ReadSettings(pd->hDevMode, pd->hDevNames, printer);
  if (!(pd->Flags & PD_USEDEVMODECOPIES) && pd->nCopies > 0) printer.setCopyCount(pd->nCopies);
  if (pd->Flags & PD_COLLATE) printer.setCollateCopies(true);
  if (pd->Flags & PD_PAGENUMS) {
    printer.setPrintRange(QPrinter::PageRange);
    printer.setFromTo(pd->nFromPage, pd->nToPage);
  }
  QPrintDialog dlg(&printer, kxdlg::ParentWidgetOf(pd->hwndOwner));
  dlg.setObjectName("KxPrintDialog");
  QAbstractPrintDialog::PrintDialogOptions options = QAbstractPrintDialog::PrintCollateCopies |
                                                     QAbstractPrintDialog::PrintShowPageSize;
  if (!(pd->Flags & (PD_HIDEPRINTTOFILE | PD_DISABLEPRINTTOFILE))) options |= QAbstractPrintDialog::PrintToFile;
  if (!(pd->Flags & PD_NOSELECTION)) options |= QAbstractPrintDialog::PrintSelection;
  if (!(pd->Flags & PD_NOPAGENUMS)) options |= QAbstractPrintDialog::PrintPageRange;
  dlg.setOptions(options);
  if (pd->nMaxPage >= pd->nMinPage && pd->nMaxPage > 0) dlg.setMinMax(pd->nMinPage, pd->nMaxPage);
  if (kxdlg::RunQtDialog(&dlg, pd->hwndOwner) != QDialog::Accepted) return FALSE;

  WriteSettings(printer, pd->hDevMode, pd->hDevNames);
  pd->Flags &= ~static_cast<DWORD>(PD_PAGENUMS | PD_SELECTION | PD_COLLATE | PD_PRINTTOFILE);
  if (printer.printRange() == QPrinter::PageRange) pd->Flags |= PD_PAGENUMS;
  if (printer.printRange() == QPrinter::Selection) pd->Flags |= PD_SELECTION;
  if (printer.collateCopies() && !(pd->Flags & PD_USEDEVMODECOPIES)) pd->Flags |= PD_COLLATE;
  if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
    pd->Flags |= PD_PRINTTOFILE;
  pd->nCopies = (pd->Flags & PD_USEDEVMODECOPIES) ? 1 : static_cast<WORD>(printer.copyCount());
  pd->nFromPage = static_cast<WORD>(printer.fromPage());
  pd->nToPage = static_cast<WORD>(printer.toPage());
  return TRUE;
}

BOOL PageSetupDlgA(LPPAGESETUPDLGA psd) {
  KxSetCommDlgError(0);
  if (!psd || psd->lStructSize < sizeof(PAGESETUPDLGA)) return Fail(CDERR_STRUCTSIZE);
  if (!kxdlg::EnsureWidgetApplication()) return Fail(CDERR_DIALOGFAILURE);
  const bool inches = (psd->Flags & PSD_INTHOUSANDTHSOFINCHES) != 0;
  const double perMm = inches ? 1000.0 / 25.4 : 100.0;  // units of the structure per millimetre
  QPrinter printer;
  if (psd->Flags & PSD_RETURNDEFAULT) {
    if (psd->hDevMode || psd->hDevNames) return Fail(PDERR_RETDEFFAILURE);
    QPrinterInfo def = QPrinterInfo::defaultPrinter();
    if (def.isNull()) return Fail(PDERR_NODEFAULTPRN);
    printer.setPrinterName(def.printerName());
  } else {
    ReadSettings(psd->hDevMode, psd->hDevNames, printer);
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
  QRectF full = layout.fullRect(QPageLayout::Millimeter);
  QMarginsF m = layout.margins(QPageLayout::Millimeter);
  psd->ptPaperSize = {static_cast<LONG>(std::lround(full.width() * perMm)),
                      static_cast<LONG>(std::lround(full.height() * perMm))};
  psd->rtMargin = {static_cast<LONG>(std::lround(m.left() * perMm)), static_cast<LONG>(std::lround(m.top() * perMm)),
                   static_cast<LONG>(std::lround(m.right() * perMm)),
                   static_cast<LONG>(std::lround(m.bottom() * perMm))};
  if (!(psd->Flags & (PSD_INTHOUSANDTHSOFINCHES | PSD_INHUNDREDTHSOFMILLIMETERS)))
    psd->Flags |= PSD_INHUNDREDTHSOFMILLIMETERS;
  return TRUE;
}

// ---- print jobs ---------------------------------------------------------------------------

namespace {

constexpr int kPageDpi = 96;

struct PrintJob {
  std::unique_ptr<QPrinter> printer;  // null when the pages go to PNG files
  std::string pngFile;
  QRect page;  // page pixels at kPageDpi, relative to the printable area
  std::vector<QImage> pages;
};

std::string DevNamesString(HGLOBAL devNames, bool output) {
  if (!devNames) return {};
  auto* dn = static_cast<const DEVNAMES*>(GlobalLock(devNames));
  if (!dn) return {};
  std::string text = reinterpret_cast<const char*>(dn) + (output ? dn->wOutputOffset : dn->wDeviceOffset);
  GlobalUnlock(devNames);
  return text;
}

bool EndsWith(const std::string& text, const char* tail) {
  const size_t n = std::strlen(tail);
  if (text.size() < n) return false;
  for (size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(text[text.size() - n + i])) != tail[i]) return false;
  return true;
}

QString PngName(const std::string& file, size_t index) {
  if (index == 0) return kxdlg::ToQt(file);
  return kxdlg::ToQt(file.substr(0, file.size() - 4) + "-" + std::to_string(index + 1) + ".png");
}

}  // namespace

std::string KxDevNamesDevice(HGLOBAL devNames) { return DevNamesString(devNames, false); }
std::string KxDevNamesOutput(HGLOBAL devNames) { return DevNamesString(devNames, true); }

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

HANDLE KxOpenPrintJob(HGLOBAL devMode, HGLOBAL devNames, LPCSTR title, SIZE* page, std::string* error) {
  const auto fail = [&](const char* why) -> HANDLE {
    if (error) *error = why;
    return nullptr;
  };
  if (!kxdlg::EnsureWidgetApplication()) return fail("no user interface");
  auto job = std::make_unique<PrintJob>();
  const std::string output = KxDevNamesOutput(devNames);
  const std::string device = KxDevNamesDevice(devNames);
  auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
  if (EndsWith(output, ".png") || EndsWith(output, ".pdf")) {
    printer->setOutputFormat(QPrinter::PdfFormat);  // the paper and margins of a PDF page
    ReadSettings(devMode, nullptr, *printer);
    if (EndsWith(output, ".png"))
      job->pngFile = output;
    else
      printer->setOutputFileName(kxdlg::ToQt(output));
  } else {
    if (!device.empty() && !QPrinterInfo::availablePrinterNames().contains(kxdlg::ToQt(device)))
      return fail("The printer is not available");
    if (device.empty() && QPrinterInfo::defaultPrinter().isNull()) return fail("No printer is installed");
    ReadSettings(devMode, devNames, *printer);
  }
  if (title) printer->setDocName(kxdlg::ToQt(title));
  const QRectF inches = printer->pageLayout().paintRect(QPageLayout::Inch);
  job->page = QRect(0, 0, static_cast<int>(inches.width() * kPageDpi), static_cast<int>(inches.height() * kPageDpi));
  if (job->page.isEmpty()) return fail("The page has no printable area");
  if (job->pngFile.empty()) job->printer = std::move(printer);
  if (page) *page = SIZE{job->page.width(), job->page.height()};
  return job.release();
}

BOOL KxPrintJobPage(HANDLE handle, const void* bgra, int width, int height, int stride) {
  auto* job = static_cast<PrintJob*>(handle);
  if (!job || !bgra || width <= 0 || height <= 0 || stride < width * 4) return FALSE;
  QImage image(static_cast<const uchar*>(bgra), width, height, stride, QImage::Format_RGB32);
  job->pages.push_back(image.copy());
  return TRUE;
}

BOOL KxClosePrintJob(HANDLE handle, BOOL abort) {
  std::unique_ptr<PrintJob> job(static_cast<PrintJob*>(handle));
  if (!job) return FALSE;
  if (abort || job->pages.empty()) return !abort;
  if (!job->printer) {
    for (size_t i = 0; i < job->pages.size(); ++i)
      if (!job->pages[i].save(PngName(job->pngFile, i), "PNG")) return FALSE;
    return TRUE;
  }
  QPainter painter;
  if (!painter.begin(job->printer.get())) return FALSE;
  // Each page bitmap covers the printable area.
  const QRect target = painter.viewport();
  for (size_t i = 0; i < job->pages.size(); ++i) {
    if (i > 0 && !job->printer->newPage()) return FALSE;
    painter.drawImage(target, job->pages[i]);
  }
  return painter.end() ? TRUE : FALSE;
}

BOOL KxShowPrintPreview(HWND owner, const std::vector<QImage>* pages, LPCSTR title) {
  if (!pages || pages->empty() || !kxdlg::EnsureWidgetApplication()) return FALSE;
  QDialog dlg(kxdlg::ParentWidgetOf(owner));
  dlg.setObjectName("KxPrintPreview");
  dlg.setWindowTitle(kxdlg::ToQt(title ? title : ""));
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
  dlg.resize(first.width() + 60, std::min(first.height() + 90, 900));
  return kxdlg::RunQtDialog(&dlg, owner) == QDialog::Accepted ? TRUE : FALSE;
}

BOOL KxGetPrinterDevice(LPCSTR name, HGLOBAL* devMode, HGLOBAL* devNames) {
  if (!name || !*name || !devMode || !devNames || !kxdlg::EnsureWidgetApplication()) return FALSE;
  const QPrinterInfo info = QPrinterInfo::printerInfo(kxdlg::ToQt(name));
  if (info.isNull()) return FALSE;
  QPrinter printer(info);
  *devMode = nullptr;
  *devNames = nullptr;
  WriteSettings(printer, *devMode, *devNames);
  return *devMode && *devNames;
}
