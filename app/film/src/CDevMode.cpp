// The composer's paper printer: device mode copy, paper table, geometry and contexts.
#include <film/CDevMode.h>

#include <win32/diagnostics.h>

#include <gdi/gdi.h>
#include <gdi/globalmem.h>
#include <gdi/printing.h>
#include <mfc/CDC.h>

#include <cstring>

namespace {

// Keeps a byte copy of a printer's device mode with its driver and port names, and derives paper
// size, resolution, margins and device contexts from it. The bytes come from a print dialog's
// result or from the default printer; both go through SetFromPrintDialog, which measures the
// margins once the copy is in place. The geometry methods read the copy on each call and trust a
// field only when its dmFields bit is set. CreateDC loads the default printer first when no device
// is held.
struct Paper {
  short codes[3];
  double width, length;
};

// Paper sizes in millimetres by paper code (DMPAPER_ values).
const Paper kPapers[] = {
    {{1, 2, 18}, 215.9, 279.4},   {{3, 17, 0}, 279.4, 431.8},   {{4, 0, 0}, 431.8, 279.4},
    {{5, 0, 0}, 215.9, 355.6},    {{6, 0, 0}, 139.7, 215.9},    {{7, 0, 0}, 184.15, 266.7},
    {{8, 67, 0}, 297, 420},       {{9, 10, 55}, 210, 297},      {{11, 61, 0}, 148, 210},
    {{12, 0, 0}, 250, 354},       {{13, 62, 0}, 182, 257},      {{14, 41, 0}, 215.9, 330.2},
    {{15, 0, 0}, 215, 275},       {{16, 0, 0}, 254, 355.6},     {{19, 0, 0}, 98.425, 225.425},
    {{20, 0, 0}, 104.775, 241.3}, {{21, 0, 0}, 114.3, 263.525}, {{22, 0, 0}, 120.65, 279.4},
    {{23, 0, 0}, 127, 292.1},     {{27, 0, 0}, 110, 220},       {{28, 0, 0}, 162, 229},
    {{29, 0, 0}, 324, 458},       {{30, 0, 0}, 229, 324},       {{31, 0, 0}, 114, 162},
    {{32, 0, 0}, 114, 229},       {{33, 42, 0}, 250, 353},      {{34, 0, 0}, 176, 250},
    {{35, 0, 0}, 176, 125},       {{36, 0, 0}, 110, 230},       {{37, 0, 0}, 98.425, 190.5},
    {{38, 0, 0}, 92.075, 165.1},  {{39, 0, 0}, 377.825, 279.4}, {{40, 0, 0}, 215.9, 304.8},
    {{43, 0, 0}, 100, 148},       {{44, 0, 0}, 228.6, 279.4},   {{45, 0, 0}, 254, 279.4},
    {{46, 0, 0}, 381, 279.4},     {{47, 0, 0}, 220, 220},       {{52, 0, 0}, 296.926, 457.2},
    {{53, 0, 0}, 235.458, 322.326}, {{54, 0, 0}, 215.9, 279.4}, {{56, 0, 0}, 241.3, 304.8},
    {{57, 0, 0}, 227, 356},       {{58, 0, 0}, 305, 487},       {{59, 0, 0}, 215.9, 322.326},
    {{60, 0, 0}, 210, 330},       {{63, 68, 0}, 322, 445},      {{64, 0, 0}, 174, 235},
    {{65, 0, 0}, 201, 276},       {{66, 0, 0}, 420, 594},
};

}  // namespace

CDevMode::CDevMode() { Clear(); }

CDevMode::~CDevMode() = default;

void CDevMode::Clear() {
  // A zeroed device mode has no dmFields bit set, so the getters then report 300 dpi, portrait and
  // a 0 x 0 paper.
  m_bytes.assign(sizeof(DEVMODEA), 0);
  m_driver.clear();
  m_port.clear();
  m_marginX = m_marginY = 0;
}

// An unknown code leaves both sizes at 0, which callers receive as an empty paper.
void CDevMode::PaperSizeOfCode(int code, double& width, double& length) {
  width = length = 0;
  for (const Paper& p : kPapers)
    for (short c : p.codes)
      if (c != 0 && c == code) {
        width = p.width;
        length = p.length;
        return;
      }
}

double CDevMode::GetResolution() const {
  const DEVMODEA& dm = GetDevMode();
  if (dm.dmFields & DM_YRESOLUTION) return dm.dmYResolution;
  if (dm.dmFields & DM_PRINTQUALITY) {
    // A positive quality is a dpi value; the others are device-independent levels, mapped here to
    // 300 for -2 and 600 for the rest.
    if (dm.dmPrintQuality > 0) return dm.dmPrintQuality;
    return dm.dmPrintQuality == -2 ? 300 : 600;
  }
  return 300;
}

std::string CDevMode::GetDeviceName() const {
  const DEVMODEA& dm = GetDevMode();
  const char* name = reinterpret_cast<const char*>(dm.dmDeviceName);
  // The name is a fixed-size array that may be filled without a terminator, so the length is
  // bounded.
  return std::string(name, strnlen(name, sizeof dm.dmDeviceName));
}

bool CDevMode::IsLandscape() const {
  const DEVMODEA& dm = GetDevMode();
  return (dm.dmFields & DM_ORIENTATION) && dm.dmOrientation == DMORIENT_LANDSCAPE;
}

void CDevMode::SetLandscape(bool landscape) {
  // IsLandscape ignores the orientation unless this bit is set.
  Mode().dmFields |= DM_ORIENTATION;
  Mode().dmOrientation = landscape ? DMORIENT_LANDSCAPE : DMORIENT_PORTRAIT;
}

void CDevMode::GetPaperSizeMm(int& width, int& length) const {
  const DEVMODEA& dm = GetDevMode();
  double w = 0, l = 0;
  if (dm.dmFields & DM_PAPERSIZE) {
    PaperSizeOfCode(dm.dmPaperSize, w, l);
  } else {
    // Custom sizes are in tenths of a millimetre: 2100 gives 210.
    w = (dm.dmFields & DM_PAPERWIDTH) ? dm.dmPaperWidth / 10.0 : 0;
    l = (dm.dmFields & DM_PAPERLENGTH) ? dm.dmPaperLength / 10.0 : 0;
  }
  // Fractions are dropped: Letter, 215.9 x 279.4, becomes 215 x 279, and 279 x 215 in landscape.
  width = static_cast<int>(w);
  length = static_cast<int>(l);
  if (IsLandscape()) std::swap(width, length);
}

void CDevMode::GetPageSizePixels(bool wholePaper, int& width, int& height) const {
  int w = 0, l = 0;
  GetPaperSizeMm(w, l);
  const double dpi = GetResolution();
  // A4 at 300 dpi gives 2480 x 3507 pixels.
  width = static_cast<int>(w * dpi / 25.4);
  height = static_cast<int>(l * dpi / 25.4);
  if (!wholePaper) {
    width -= 2 * m_marginX;
    height -= 2 * m_marginY;
  }
}

void CDevMode::ComputeMargins(HDC dc) {
  int w = 0, h = 0;
  GetPageSizePixels(true, w, h);
  RECT clip{0, 0, 0, 0};
  // Without a context or a known paper size the margins are 0; the size test also prevents a
  // division by zero below.
  if (!dc || GetClipBox(dc, &clip) == ERROR || w <= 0 || h <= 0) {
    m_marginX = m_marginY = 0;
    return;
  }
  // Half of what the clip box leaves uncovered: a clip 2399 wide on 2480 pixels leaves 81, so the
  // margin is 40.
  m_marginX = static_cast<int>((1.0 - static_cast<double>(clip.right - clip.left) / w) * w * 0.5);
  m_marginY = static_cast<int>((1.0 - static_cast<double>(clip.bottom - clip.top) / h) * h * 0.5);
}

bool CDevMode::SetFromPrintDialog(const DEVMODEA* devMode, const std::string& driver, const std::string& port,
                                  HDC dc) {
  if (!devMode) {
    Clear();
    return false;
  }
  // The driver's private data follows the public structure, so dmDriverExtra bytes are copied with
  // it.
  m_bytes.assign(reinterpret_cast<const unsigned char*>(devMode),
                 reinterpret_cast<const unsigned char*>(devMode) +
                     std::max<size_t>(sizeof(DEVMODEA), devMode->dmSize + devMode->dmDriverExtra));
  m_driver = driver;
  m_port = port;
  // Must follow the copy, because the margins depend on its paper, orientation and resolution.
  ComputeMargins(dc);
  return true;
}

bool CDevMode::LoadDefaultPrinter() {
  PRINTDLGA pd;
  // PD_RETURNDEFAULT requires null hDevMode and hDevNames on entry; with it no dialog appears.
  std::memset(&pd, 0, sizeof pd);
  pd.lStructSize = sizeof pd;
  pd.Flags = PD_RETURNDEFAULT | PD_RETURNDC;
  const bool found = PrintDlgA(&pd) && pd.hDevMode;
  bool ok = false;
  if (found) {
    const auto* dm = static_cast<const DEVMODEA*>(GlobalLock(pd.hDevMode));
    std::string driver, port;
    if (pd.hDevNames) {
      if (const auto* dn = static_cast<const DEVNAMES*>(GlobalLock(pd.hDevNames))) {
        // The offsets count from the start of the DEVNAMES block; the strings are copied before it
        // is unlocked.
        driver = reinterpret_cast<const char*>(dn) + dn->wDriverOffset;
        port = reinterpret_cast<const char*>(dn) + dn->wOutputOffset;
        GlobalUnlock(pd.hDevNames);
      }
    }
    // If the lock failed, dm is null and this call clears the object and returns false.
    ok = SetFromPrintDialog(dm, driver, port, pd.hDC);
    GlobalUnlock(pd.hDevMode);
  } else {
    Clear();
  }
  // The context and both memory blocks belong to the caller of PrintDlgA, and their contents have
  // been copied by now.
  if (pd.hDC) DeleteDC(pd.hDC);
  if (pd.hDevMode) GlobalFree(pd.hDevMode);
  if (pd.hDevNames) GlobalFree(pd.hDevNames);
  return ok;
}

bool CDevMode::CreateDC(CDC& dc) {
  if (!HasDevice() && !LoadDefaultPrinter()) return false;
  const std::string device = GetDeviceName();
  HDC handle = ::CreateDC(m_driver.empty() ? "winspool" : m_driver.c_str(), device.c_str(),
                          m_port.empty() ? nullptr : m_port.c_str(), m_bytes.data());
  // After a successful Attach the CDC owns the handle; otherwise it is deleted here.
  if (!handle || !dc.Attach(handle)) {
    if (handle) DeleteDC(handle);
    KxDiagnostic("Error in dc creation.\n");
    return false;
  }
  return true;
}
