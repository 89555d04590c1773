// Packed device-independent bitmaps in movable global memory: creation from raw pixels,
// inspection of headers and colour tables, conversion to and from device-dependent
// bitmaps and palettes. Handles returned belong to the caller.
#pragma once

#include <gdi/gdi.h>
#include <gdi/globalmem.h>
#include <gdi/types.h>
#include <win32/types.h>

// Inspection of a locked DIB (information header of 40 bytes, or the 12-byte core header).
DWORD ReadDIBWidth(const void* header);
DWORD ReadDIBHeight(const void* header);
WORD CountDIBColors(const void* header);
DWORD DIBColorTableBytes(const void* header);
unsigned char* LocateDIBBits(void* header);
unsigned char* LockAndLocateDIBBits(HGLOBAL dib);
bool CopyDIBColorTable(HGLOBAL destination, HGLOBAL source);
HPALETTE MakePaletteFromDIB(HGLOBAL dib);
int CountDeviceColors(HDC dc);
HGLOBAL AllocateDIBForBitmap(const BITMAPINFOHEADER& header, HBITMAP bitmap);

HPALETTE GetSystemPalette();
HGLOBAL BitmapToDIB(HBITMAP bitmap, HPALETTE palette);
HGLOBAL ChangeBitmapFormat(HBITMAP bitmap, WORD bitCount, DWORD compression, HPALETTE palette);
HGLOBAL CreateDIB(DWORD width, DWORD height, WORD bitCount);
HBITMAP DIBToBitmap(HGLOBAL dib, HPALETTE palette);
HGLOBAL ChangeDIBFormat(HGLOBAL dib, WORD bitCount, DWORD compression);
// A DIB of the pixels (8 or 24 bits, rows without padding); bottomUp set: the first source
// row becomes the bottom row as is; clear: it becomes the top row and 24-bit R, G, B is
// stored B, G, R.
HGLOBAL o_HRawToHDIB(int width, int height, const unsigned char* pixels, int bitCount, HGLOBAL paletteDib,
                     int bottomUp);
// The same with blank borders: n blank rows below and above, or m blank pixels each side.
HGLOBAL o_HRawToHDIB(int blankRows, int sideMargin, int sourceWidth, int unused, int dibWidth, int dibHeight,
                     const unsigned char* pixels, int bitCount, HGLOBAL paletteDib, int bottomUp);
// Row bytes of a DIB row: ((width × bit count + 31) / 32) × 4.
inline int64_t DIBRowBytes(int64_t width, int bitCount) { return (width * bitCount + 31) / 32 * 4; }
