/*
 * Rounds pointers up to power-of-two boundaries, measures their misalignment and reports processor
 * features as a bit mask. Leaf1 is the one reader of CPUID leaf 1: the mask query keeps its result
 * in a static atomic, while the printing routine reads the leaf again on each call. The filter at
 * the end copies width times height bytes unchanged.
 */
#include <rastercore/TI_Align.h>

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <cstring>

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <win32/cnumbers.h>
#endif

void* TI_AlignPointer(void* const& p, unsigned alignment, unsigned offset) {
  uintptr_t a = reinterpret_cast<uintptr_t>(p);
  uintptr_t m = static_cast<uintptr_t>(alignment) - 1;
  // Address 0x1003 with alignment 16 and offset 4 gives 0x1010, then 0x1014: the offset comes
  // after the rounding.
  return reinterpret_cast<void*>(((a + m) & ~m) + offset);
}

unsigned TI_GetAlignment(void* const& p, unsigned alignment) {
  return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p) & (static_cast<uintptr_t>(alignment) - 1));
}

namespace {

bool Leaf1(unsigned& eax, unsigned& ecx, unsigned& edx) {
#if defined(__x86_64__) || defined(__i386__)
  unsigned ebx = 0;
  return __get_cpuid(1, &eax, &ebx, &ecx, &edx) != 0;
#else
  eax = ecx = edx = 0;
  return false;
#endif
}

}  // namespace

int TI_CPU_ID() {
  // Two threads asking first compute the same value: a relaxed cache is enough.
  static std::atomic<int> cached{-1};
  int v = cached.load(std::memory_order_relaxed);
  if (v >= 0) return v;
  unsigned eax = 0, ecx = 0, edx = 0;
  // A failed query caches 0, so the leaf is not asked again.
  v = 0;
  if (Leaf1(eax, ecx, edx)) {
    if (edx & (1u << 23)) v |= 1;
    if (edx & (1u << 25)) v |= 2;
    if (edx & (1u << 26)) v |= 4;
    if (ecx & (1u << 0)) v |= 8;
    if (ecx & (1u << 9)) v |= 16;
    if (ecx & (1u << 19)) v |= 32;
    if (ecx & (1u << 20)) v |= 64;
  }
  cached.store(v, std::memory_order_relaxed);
  return v;
}

void TI_CPU_ID_Print() {
  unsigned eax = 0, ecx = 0, edx = 0;
  Leaf1(eax, ecx, edx);
  KxPrintfC("Model:%x\n", (eax >> 4) & 0xF);
  KxPrintfC("Family ID:%x\n", (eax >> 8) & 0xF);
  KxPrintfC("Extended Model ID:%x\n", (eax >> 16) & 0xF);
  KxPrintfC("Extended Family ID:%x\n", (eax >> 20) & 0xFF);
}

void TI_MinMaxFilter(void* src, void* dst, int width, int height, int, float, float, float) {
  if (width <= 0 || height <= 0) return;
  std::memcpy(dst, src, static_cast<size_t>(width) * static_cast<size_t>(height));
}
