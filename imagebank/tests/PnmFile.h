// Reading the binary PGM and PPM pictures dcmj2pnm writes, for the tests that compare
// renderings with it.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ibtest {

// A binary PGM or PPM as written by dcmj2pnm.
inline bool ReadPnm(const std::filesystem::path& path, int& w, int& h, int& channels, std::vector<unsigned char>& px) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  int maxval = 0;
  in >> magic >> w >> h >> maxval;
  in.get();
  if (!in || (magic != "P5" && magic != "P6") || maxval != 255) return false;
  channels = magic == "P5" ? 1 : 3;
  px.resize(static_cast<size_t>(w) * h * channels);
  in.read(reinterpret_cast<char*>(px.data()), static_cast<std::streamsize>(px.size()));
  return static_cast<size_t>(in.gcount()) == px.size();
}

}  // namespace ibtest
