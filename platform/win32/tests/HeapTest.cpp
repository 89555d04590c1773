// Giving the heap's free memory back to the system.
#include <win32/heap.h>

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace {

// The process's resident memory in KiB (/proc/self/status).
long ResidentKiB() {
  std::ifstream in("/proc/self/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("VmRSS:", 0) == 0) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

// Many blocks below the allocator's map threshold, touched, and three of every four freed:
// the kept ones around them hold the freed ones inside the heap (they cannot join its top,
// which the allocator would give back by itself), free but resident until the heap is
// compacted, which gives most of them back.
TEST(Heap, CompactGivesFreedBlocksBack) {
  constexpr size_t kBlock = 96 << 10, kBlocks = 400;  // 37.5 MiB, 28 MiB of it freed
  std::vector<std::unique_ptr<char[]>> blocks;
  for (size_t i = 0; i < kBlocks; ++i) {
    blocks.emplace_back(new char[kBlock]);
    for (size_t b = 0; b < kBlock; b += 4096) blocks.back()[b] = static_cast<char>(i);
  }
  size_t freedBytes = 0;
  for (size_t i = 0; i < kBlocks; ++i)
    if (i % 4 != 3) {
      blocks[i].reset();
      freedBytes += kBlock;
    }
  const long freed = ResidentKiB();
  const SIZE_T stillFree = HeapCompact(GetProcessHeap(), 0);
  const long compacted = ResidentKiB();
  ASSERT_GT(freed, 0);
  EXPECT_LT(compacted, freed - static_cast<long>(freedBytes / 1024 / 2))
      << "at least half of the freed blocks go back to the system";
  EXPECT_GE(stillFree, freedBytes / 2) << "between the kept blocks they stay free blocks of the heap";
  int other = 0;
  EXPECT_EQ(HeapCompact(&other, 0), 0u) << "not a heap";
}
