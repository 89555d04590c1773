// The 256-entry grey palette (entry i = i, i, i) that icons and colour-keyed blits select
// while they draw 8-bit pictures.
#pragma once

#include <gdi/gdi.h>

#include <vector>

inline HPALETTE CreateGreyPalette() {
  std::vector<unsigned char> block(sizeof(LOGPALETTE) + 255 * sizeof(PALETTEENTRY));
  auto* palette = reinterpret_cast<LOGPALETTE*>(block.data());
  palette->palVersion = 0x300;
  palette->palNumEntries = 256;
  for (int i = 0; i < 256; ++i)
    palette->palPalEntry[i] = PALETTEENTRY{static_cast<BYTE>(i), static_cast<BYTE>(i), static_cast<BYTE>(i), 0};
  return CreatePalette(palette);
}
