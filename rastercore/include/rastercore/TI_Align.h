// Buffer alignment on power-of-two boundaries, the processor's SIMD feature bits and the
// min/max filter entry point.
#pragma once

// First address at or above p that is a multiple of alignment, plus offset bytes.
void* TI_AlignPointer(void* const& p, unsigned alignment, unsigned offset);
// How far p lies past the previous multiple of alignment.
unsigned TI_GetAlignment(void* const& p, unsigned alignment);

// Feature bits: 0 MMX, 1 SSE, 2 SSE2, 3 SSE3, 4 SSSE3, 5 SSE4.1, 6 SSE4.2. Computed once.
int TI_CPU_ID();
void TI_CPU_ID_Print();

// Copies width × height bytes from src to dst; the last four parameters have no effect.
void TI_MinMaxFilter(void* src, void* dst, int width, int height, int, float, float, float);
