/*
 * Writes synthetic CT series, one DICOM file per slice, by handing dump2dcm a text dump and a raw
 * pixel file. CtAcquisitions supplies named slice layouts and CtStack turns one of them into
 * geometry per slice. The WriteCtSeries overload that takes geometry writes the files in vector
 * order; the one that takes a slice count builds a simple stack and passes it on. Slices that
 * bring no pixels are drawn by CtPhantomSlice.
 */
#include <testsupport/CtSeries.h>
#include <win32/cnumbers.h>

#include <testsupport/Process.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace kxtest {

// Hounsfield values + 1024 of one slice: body, bone and fat inserts, a little noise.
std::vector<uint16_t> CtPhantomSlice(int slice, int n) {
  std::vector<uint16_t> px(static_cast<size_t>(n) * n);
  // The noise depends on the slice number alone, so a repeated call gives identical pixels while
  // neighbouring slices differ.
  uint32_t seed = 12345u + static_cast<uint32_t>(slice);
  // Lengths are given for a 512 pixel image and scaled. The shift tells slices apart and starts
  // over after 40: with n = 256, slices 10 and 50 both shift by 5 pixels.
  const double c = n / 2.0, scale = n / 512.0, shift = (slice % 40) * scale;
  for (int y = 0; y < n; ++y)
    for (int x = 0; x < n; ++x) {
      const double dx = x - c, dy = y - c;
      int hu = std::hypot(dx, dy) < 220 * scale ? 40 : -1000;
      // Later inserts overwrite the body value. With rising slice number the bone insert moves
      // right and the fat insert moves up.
      if (std::hypot(dx - 80 * scale - shift, dy) < 30 * scale) hu = 900;
      if (std::hypot(dx + 80 * scale, dy + 40 * scale + shift) < 25 * scale) hu = -100;
      seed = seed * 1664525u + 1013904223u;
      // The top four bits give 0 to 15, so the noise runs from -8 to 7.
      hu += static_cast<int>(seed >> 28) - 8;
      // Before noise, body at 40 is stored as 1064 and air at -1000 as 24. The range 0 to 4095
      // matches the 12 bits stored that the dump declares.
      px[static_cast<size_t>(y) * n + x] = static_cast<uint16_t>(std::clamp(hu + 1024, 0, 4095));
    }
  return px;
}

std::vector<std::string> WriteCtSeries(const std::string& folder, int slices, int size, const std::string& uidRoot,
                                       const std::string& prefix) {
  // A negative count is treated as zero and yields an empty series.
  std::vector<CtSliceGeometry> geometry(static_cast<size_t>(std::max(slices, 0)));
  for (int s = 0; s < slices; ++s) {
    geometry[static_cast<size_t>(s)].position[2] = s;
    geometry[static_cast<size_t>(s)].size = size;
    geometry[static_cast<size_t>(s)].phantom = s;
  }
  return WriteCtSeries(folder, geometry, uidRoot, prefix);
}

// An empty result means that a slice failed, or that no slices were given. Files are named by
// index, so the order of the vector sets both file names and instance numbers.
std::vector<std::string> WriteCtSeries(const std::string& folder, const std::vector<CtSliceGeometry>& slices,
                                       const std::string& uidRoot, const std::string& prefix) {
  namespace fs = std::filesystem;
  std::vector<std::string> files;
  fs::create_directories(folder);
  const std::string raw = folder + "/.slice.raw", dump = folder + "/.slice.dump";
  for (size_t s = 0; s < slices.size(); ++s) {
    const CtSliceGeometry& g = slices[s];
    // rows of 0 stands for a square image, and rowSpacing of 0 for equal spacing both ways.
    const int size = g.size, rows = g.rows > 0 ? g.rows : g.size;
    // Pixel Spacing: between the rows first, then between the columns.
    const double betweenRows = g.rowSpacing > 0.0 ? g.rowSpacing : g.spacing;
    const std::vector<uint16_t> px = g.pixels.empty() ? CtPhantomSlice(g.phantom, size) : g.pixels;
    // The phantom is always square, so a slice whose rows differ from size has to bring its own
    // pixels to pass this check.
    if (px.size() != static_cast<size_t>(size) * static_cast<size_t>(rows)) return {};
    {
      std::ofstream out(raw, std::ios::binary | std::ios::trunc);
      out.write(reinterpret_cast<const char*>(px.data()), static_cast<std::streamsize>(px.size() * 2));
    }
    char thickness[64] = "";
    // Without a positive thickness the element is left out of the dump altogether.
    if (g.thickness > 0.0) KxSnprintfC(thickness, sizeof thickness, "(0018,0050) DS [%.10g]\n", g.thickness);
    char text[2048];
    // Index 0 gets instance number 1 and a UID ending in .0. Rescale intercept -1024 with slope 1
    // undoes the phantom's offset: stored 1064 reads as 40 again.
    std::snprintf(text, sizeof text,
                  "(0008,0016) UI [1.2.840.10008.5.1.4.1.1.2]\n"
                  "(0008,0018) UI [%s.%d]\n"
                  "(0008,0060) CS [CT]\n"
                  "(0010,0010) PN [Test^Series]\n"
                  "%s"
                  "(0020,000d) UI [%s.1000]\n"
                  "(0020,000e) UI [%s.1001]\n"
                  "(0020,0013) IS [%d]\n"
                  "(0020,0032) DS [%.10g\\%.10g\\%.10g]\n"
                  "(0020,0037) DS [%.10g\\%.10g\\%.10g\\%.10g\\%.10g\\%.10g]\n"
                  "(0028,0002) US 1\n"
                  "(0028,0004) CS [MONOCHROME2]\n"
                  "(0028,0010) US %d\n"
                  "(0028,0011) US %d\n"
                  "(0028,0030) DS [%.10g\\%.10g]\n"
                  "(0028,0100) US 16\n"
                  "(0028,0101) US 12\n"
                  "(0028,0102) US 11\n"
                  "(0028,0103) US 0\n"
                  "(0028,1050) DS [40]\n"
                  "(0028,1051) DS [400]\n"
                  "(0028,1052) DS [-1024]\n"
                  "(0028,1053) DS [1]\n"
                  "(7fe0,0010) OW =%s\n",
                  uidRoot.c_str(), static_cast<int>(s), thickness, uidRoot.c_str(), uidRoot.c_str(), static_cast<int>(s) + 1,
                  g.position[0], g.position[1], g.position[2], g.orientation[0], g.orientation[1], g.orientation[2],
                  g.orientation[3], g.orientation[4], g.orientation[5], rows, size, betweenRows, g.spacing, raw.c_str());
    { std::ofstream(dump, std::ios::trunc) << text; }
    char name[64];
    // With prefix "ct", index 7 becomes ct007.dcm.
    std::snprintf(name, sizeof name, "%s%03d.dcm", prefix.c_str(), static_cast<int>(s));
    const std::string path = folder + "/" + name;
    if (RunProgram({"dump2dcm", "+te", dump, path}) != 0) return {};
    files.push_back(path);
  }
  fs::remove(raw);
  fs::remove(dump);
  return files;
}

std::vector<CtAcquisition> CtAcquisitions(double h) {
  // The angle is 30 degrees in radians.
  const double c30 = std::cos(0.5235987756), s30 = std::sin(0.5235987756);
  // Row and column are unit vectors at right angles: their dot product is -s30*c30*c30 +
  // s30*c30*c30 = 0. The zero step is a placeholder until the normal is known.
  CtAcquisition oblique{"oblique", {3.3, -7.1, 20.6}, {0, 0, 0}, {c30, s30, 0}, {-s30 * c30, c30 * c30, -s30}, false};
  const double* r = oblique.row;
  const double* c = oblique.col;
  // The cross product of row and column is the unit slice normal, so a step of 1.5 times it gives
  // parallel slices 1.5 apart.
  const double n[3] = {r[1] * c[2] - r[2] * c[1], r[2] * c[0] - r[0] * c[2], r[0] * c[1] - r[1] * c[0]};
  for (int i = 0; i < 3; ++i) oblique.step[i] = 1.5 * n[i];
  // The reversed entries repeat the axial and sagittal geometry; the flag alone sets them apart.
  return {{"axial", {-h, -h, -40.0}, {0, 0, 1.25}, {1, 0, 0}, {0, 1, 0}, false},
          {"sagittal", {12.5, -h, h}, {-2.0, 0, 0}, {0, 1, 0}, {0, 0, -1}, false},
          oblique,
          {"axial reversed", {-h, -h, -40.0}, {0, 0, 1.25}, {1, 0, 0}, {0, 1, 0}, true},
          {"sagittal reversed", {12.5, -h, h}, {-2.0, 0, 0}, {0, 1, 0}, {0, 0, -1}, true}};
}

std::vector<CtSliceGeometry> CtStack(const CtAcquisition& a, int count, int size, double spacing, int phantomStep) {
  std::vector<CtSliceGeometry> slices;
  for (int k = 0; k < count; ++k) {
    CtSliceGeometry g;
    for (int i = 0; i < 3; ++i) {
      // Computed from the origin each time, so rounding does not pile up. For the axial layout, k
      // = 2 gives z = -40 + 2.5 = -37.5.
      g.position[i] = a.origin[i] + k * a.step[i];
      g.orientation[i] = a.row[i];
      g.orientation[3 + i] = a.col[i];
    }
    g.size = size;
    g.spacing = spacing;
    // A phantomStep of 0 puts the same picture on all slices.
    g.phantom = k * phantomStep;
    slices.push_back(g);
  }
  // Reversing comes last, so a slice keeps its position and phantom, and just the file order runs
  // backwards.
  if (a.reversed) std::reverse(slices.begin(), slices.end());
  return slices;
}

}  // namespace kxtest
