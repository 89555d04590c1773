// dcmj2pnm's renderings and the binary PGM and PPM pictures it writes, for the
// tests that compare renderings with it.
#pragma once

#include <imagebank/CGBitmap.h>

#include <testsupport/Process.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ibtest {

// A binary PGM or PPM as written by dcmj2pnm.
inline bool ReadPnm(const std::filesystem::path &path, int &w, int &h,
                    int &channels, std::vector<unsigned char> &px) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  if (!in || (magic != "P5" && magic != "P6") || maxval != 255)
    return false;
  channels = magic == "P5" ? 1 : 3;
  px.resize(static_cast<size_t>(w) * h * channels);
  in.read(reinterpret_cast<char *>(px.data()),
          static_cast<std::streamsize>(px.size()));
  return static_cast<size_t>(in.gcount()) == px.size();
}

// dcmj2pnm's 8-bit rendering of one frame (0-based) with the given window
// (monochrome only); false with dcmj2pnm's message when it cannot render it.
inline bool ReferenceFrame(const std::filesystem::path &file, int frame,
                           bool window, int centre, int width,
                           const std::filesystem::path &dir, int &w, int &h,
                           int &channels, std::vector<unsigned char> &px,
                           std::string &message) {
  const std::filesystem::path ref =
      dir / ("ref" + std::to_string(frame) + ".pnm");
  std::vector<std::string> args = {"dcmj2pnm", "--write-raw-pnm", "--frame",
                                   std::to_string(frame + 1)};
  if (window)
    args.insert(args.end(), {"--set-window", std::to_string(centre),
                             std::to_string(width)});
  args.insert(args.end(), {file.string(), ref.string()});
  const int rc = kxtest::RunProgram(args, &message, true);
  if (rc != 0 || !std::filesystem::exists(ref)) {
    if (message.empty())
      message = "exit status " + std::to_string(rc);
    while (!message.empty() &&
           (message.back() == '\n' || message.back() == '\r'))
      message.pop_back();
    return false;
  }
  const bool ok = ReadPnm(ref, w, h, channels, px);
  if (!ok)
    message = "unreadable output";
  return ok;
}

// Largest difference between a bottom-up bitmap (8-bit grey, or 24-bit in the
// bitmap's byte order) and a top-down PNM of the same size.
inline int LargestDifference(const CGBitmap &bitmap, int w, int h, int channels,
                             const std::vector<unsigned char> &expected) {
  int maxDiff = 0;
  const bool bgr = channels == 3 && bitmap.IsBGRFormat();
  for (int y = 0; y < h; ++y) {
    const unsigned char *row =
        bitmap.GetData() +
        static_cast<int64_t>(h - 1 - y) * bitmap.GetNBytesPerLine();
    for (int x = 0; x < w; ++x)
      for (int c = 0; c < channels; ++c) {
        const int got = row[x * channels + (bgr ? 2 - c : c)];
        maxDiff = std::max(
            maxDiff,
            std::abs(
                got -
                expected[(static_cast<size_t>(y) * w + x) * channels + c]));
      }
  }
  return maxDiff;
}

} // namespace ibtest
