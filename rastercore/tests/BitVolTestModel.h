// Shared by the bit-volume tests: a one-byte-per-voxel model of a mask, random masks,
// masks drawn from text rows and voxel-wise comparison.
#pragma once

#include <gtest/gtest.h>
#include <omp.h>

#include <cstdint>
#include <random>
#include <string>
#include <tuple>
#include <vector>

#include <rastercore/TI_BitVol.h>

namespace bitvol_test {

// One byte per voxel, x fastest.
struct Dense {
  int nx, ny, nz;
  std::vector<uint8_t> v;
  Dense(int x, int y, int z) : nx(x), ny(y), nz(z), v(static_cast<size_t>(x) * y * z, 0) {}
  uint8_t& at(int x, int y, int z) { return v[(static_cast<size_t>(z) * ny + y) * nx + x]; }
  uint8_t at(int x, int y, int z) const { return v[(static_cast<size_t>(z) * ny + y) * nx + x]; }
};

inline Dense ToDense(const TI_BitVol& b) {
  Dense d(b.GetX(), b.GetY(), b.GetZ());
  for (int z = 0; z < d.nz; ++z)
    for (int y = 0; y < d.ny; ++y)
      for (int x = 0; x < d.nx; ++x) d.at(x, y, z) = static_cast<uint8_t>(b.GetBit(x, y, z));
  return d;
}

// Random voxels with the given density; tail bits random too when dirtyTails is set,
// else 0 (the clean flag is left as it was).
inline void Randomize(TI_BitVol& b, std::mt19937& rng, double density, bool dirtyTails = false) {
  std::bernoulli_distribution on(density);
  for (int z = 0; z < b.GetZ(); ++z)
    for (int y = 0; y < b.GetY(); ++y) {
      unsigned int* line = b.GetLineAddress(y, z);
      for (int w = 0; w < b.GetLineWords(); ++w) {
        unsigned int v = 0;
        for (int k = 0; k < 32; ++k)
          if (on(rng)) v |= 1u << k;
        line[w] = v;
      }
      if (!dirtyTails && (b.GetX() & 31)) line[b.GetLineWords() - 1] &= (1u << (b.GetX() & 31)) - 1u;
    }
}

// A one-slice mask drawn from rows of text: 'x' set, anything else clear.
inline TI_BitVol FromRows(const std::vector<std::string>& rows, int nx) {
  TI_BitVol b(nx, static_cast<int>(rows.size()), 1);
  b.Clear();
  for (size_t y = 0; y < rows.size(); ++y)
    for (size_t x = 0; x < rows[y].size(); ++x)
      if (rows[y][x] == 'x') b.SetBitOn(static_cast<int>(x), static_cast<int>(y), 0);
  return b;
}

inline unsigned int TailBits(const TI_BitVol& b, int y, int z) {
  if ((b.GetX() & 31) == 0) return 0;
  return b.GetLineAddress(y, z)[b.GetLineWords() - 1] & ~((1u << (b.GetX() & 31)) - 1u);
}

inline bool AnyTailBit(const TI_BitVol& b) {
  for (int z = 0; z < b.GetZ(); ++z)
    for (int y = 0; y < b.GetY(); ++y)
      if (TailBits(b, y, z)) return true;
  return false;
}

inline bool SameWords(const TI_BitVol& a, const TI_BitVol& b) {
  for (int z = 0; z < a.GetZ(); ++z)
    for (int i = 0; i < a.GetSliceWords(); ++i)
      if (a.GetSliceP(z)[i] != b.GetSliceP(z)[i]) return false;
  return true;
}

inline std::vector<std::tuple<int, int, int>> SetVoxels(const TI_BitVol& b) {
  std::vector<std::tuple<int, int, int>> out;
  for (int z = 0; z < b.GetZ(); ++z)
    for (int y = 0; y < b.GetY(); ++y)
      for (int x = 0; x < b.GetX(); ++x)
        if (b.GetBit(x, y, z)) out.emplace_back(x, y, z);
  return out;
}

inline void ExpectSameVoxels(const Dense& want, const TI_BitVol& got, const std::string& what) {
  ASSERT_EQ(want.nx, got.GetX()) << what;
  ASSERT_EQ(want.ny, got.GetY()) << what;
  ASSERT_EQ(want.nz, got.GetZ()) << what;
  for (int z = 0; z < want.nz; ++z)
    for (int y = 0; y < want.ny; ++y)
      for (int x = 0; x < want.nx; ++x)
        if (want.at(x, y, z) != got.GetBit(x, y, z)) {
          FAIL() << what << ": voxel " << x << "," << y << "," << z << " is " << got.GetBit(x, y, z);
        }
}

// Runs f with n OpenMP threads and restores the thread count.
template <typename F>
void WithThreads(int n, F f) {
  const int before = omp_get_max_threads();
  omp_set_num_threads(n);
  f();
  omp_set_num_threads(before);
}

}  // namespace bitvol_test
