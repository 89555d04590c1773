// Grey-image filters on raw sample buffers of h rows of w samples without gaps between rows.
#pragma once

// Unsharp mask: adds a power-of-two multiple (0.5, 1, 2, 4 or 8, chosen from strength) of
// the difference between each sample and its 5 x 5 Gaussian-like blur. Only rows and
// columns 2 to n - 3 are computed. The 8-bit source-to-destination form sets the two-pixel
// frame of dst to 0; the 16-bit one leaves the source values there; the in-place forms do
// not touch it. Unsigned 16-bit samples must lie in 0 to 32767.
void TI_Unsharp3Filter(unsigned char* src, unsigned char* dst, int w, int h, float strength);
void TI_Unsharp3Filter(unsigned char* data, int w, int h, float strength);
void TI_Unsharp3Filter(short* src, short* dst, int w, int h, float strength, bool isSigned);
void TI_Unsharp3Filter(short* data, int w, int h, float strength, bool isSigned);

// Separable exponential low-pass in place: each sample becomes the normalised sum of all
// samples weighted by f^(|dx| + |dy|), the weight halving every halfDistance pixels.
void TI_ExpFilter(unsigned char* data, int w, int h, float halfDistance);
