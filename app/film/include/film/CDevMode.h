// The paper printer of the film composer: a copy of the printer's device mode (with the
// driver's private bytes) and its driver and port names, from which the composer takes
// the paper size, the printable area, the resolution and the margins of its pages.
#pragma once

#include <user/commdlg.h>

#include <string>
#include <vector>

class CDC;

class CDevMode {
 public:
  CDevMode();
  virtual ~CDevMode();

  // Dots per inch: the y resolution, else a positive print quality (-2, draft: 300; 0 or
  // another negative quality: 600), else 300.
  double GetResolution() const;
  std::string GetDeviceName() const;
  const std::string& GetDriverName() const { return m_driver; }
  const std::string& GetPortName() const { return m_port; }
  bool HasDevice() const { return !GetDeviceName().empty(); }
  bool IsLandscape() const;
  void SetLandscape(bool landscape);
  void GetMargins(int& x, int& y) const {
    x = m_marginX;
    y = m_marginY;
  }
  // The paper in whole millimetres (width, length), exchanged in landscape.
  void GetPaperSizeMm(int& width, int& length) const;
  // The paper in device pixels; without wholePaper, less the margins on each side.
  void GetPageSizePixels(bool wholePaper, int& width, int& height) const;
  // The margins from a device context's clip box (the printable area) and the paper.
  void ComputeMargins(HDC dc);
  // The system's default printer; false (and an empty copy) when there is none.
  bool LoadDefaultPrinter();
  // The choice of a print dialog; false (and an empty copy) without a device mode.
  bool SetFromPrintDialog(const DEVMODEA* devMode, const std::string& driver, const std::string& port, HDC dc);
  // A context of the printer (the default printer first when none is known), attached to dc.
  bool CreateDC(CDC& dc);

  const DEVMODEA& GetDevMode() const { return *reinterpret_cast<const DEVMODEA*>(m_bytes.data()); }
  // Paper width x length in millimetres of a paper code (0 x 0 for an unknown code).
  static void PaperSizeOfCode(int code, double& width, double& length);

 private:
  void Clear();
  DEVMODEA& Mode() { return *reinterpret_cast<DEVMODEA*>(m_bytes.data()); }

  std::vector<unsigned char> m_bytes;  // the device mode and the driver's private bytes
  std::string m_driver;
  std::string m_port;
  int m_marginX = 0;
  int m_marginY = 0;
};
