// Structures and constants of the drawing layer: bitmap headers and colour tables,
// bitmaps and DIB sections, palettes, logical pens, brushes and fonts, text metrics,
// glyph metrics, alpha blending and gradient vertices, with their binary layouts (a
// packed device-independent bitmap is a 40-byte header, a colour table and the rows).
#pragma once

#include <win32/types.h>

KX_DECLARE_HANDLE(HPALETTE);
KX_DECLARE_HANDLE(HRGN);

using COLOR16 = USHORT;

// Colours beyond plain RGB: an index into the selected palette, or an RGB value matched
// against it.
constexpr COLORREF PALETTEINDEX(WORD i) { return 0x01000000u | i; }
// The top byte tells the forms apart: 0 for plain RGB, 1 for a palette index, 2 for this one. Red
// 255 alone gives 0x020000FF.
constexpr COLORREF PALETTERGB(BYTE r, BYTE g, BYTE b) { return 0x02000000u | RGB(r, g, b); }
// With a top byte of 0xFF this value matches none of the three colour forms above, so it cannot be
// mistaken for a colour.
inline constexpr DWORD CLR_INVALID = 0xFFFFFFFFu;

// ---- device-independent bitmaps -----------------------------------------------------
struct BITMAPINFOHEADER {
  // Tells the header kinds apart (12 is a BITMAPCOREHEADER) and also places the colour table,
  // which GetDIBits writes biSize bytes from the start of the header. Longer headers therefore
  // push the table back.
  DWORD biSize;
  LONG biWidth;
  LONG biHeight;  // positive: bottom row first; negative: top row first
  WORD biPlanes;
  // Zero on entry to GetDIBits asks for the bitmap's own description and no pixels.
  WORD biBitCount;
  DWORD biCompression;
  // For run-length output GetDIBits first reads this as the room in the caller's buffer, then
  // replaces it with the coded size.
  DWORD biSizeImage;
  LONG biXPelsPerMeter;
  LONG biYPelsPerMeter;
  DWORD biClrUsed;
  DWORD biClrImportant;
};
// The older, shorter header. Its sizes are unsigned 16-bit values, so it cannot express a top-down
// picture by a negative height, and the colours behind it are RGBTRIPLE, not RGBQUAD.
struct BITMAPCOREHEADER {
  DWORD bcSize;
  WORD bcWidth;
  WORD bcHeight;
  WORD bcPlanes;
  WORD bcBitCount;
};
// Blue comes first, the reverse of a COLORREF, whose lowest byte is red. Copying one over the
// other swaps red and blue.
struct RGBQUAD {
  BYTE rgbBlue;
  BYTE rgbGreen;
  BYTE rgbRed;
  BYTE rgbReserved;
};
// Three bytes without padding: entry i of a table lies at 3 * i, so the table must not be walked
// as RGBQUAD.
struct RGBTRIPLE {
  BYTE rgbtBlue;
  BYTE rgbtGreen;
  BYTE rgbtRed;
};
// The one-entry array stands for a table of variable length, so sizeof is too small for most
// palettes: a full 8-bit table needs 40 + 256 * 4 = 1064 bytes. With BI_BITFIELDS the three
// channel masks take the place at byte 40.
struct BITMAPINFO {
  BITMAPINFOHEADER bmiHeader;
  RGBQUAD bmiColors[1];
};
struct BITMAPCOREINFO {
  BITMAPCOREHEADER bmciHeader;
  RGBTRIPLE bmciColors[1];
};
#pragma pack(push, 2)
// The 2-byte packing puts bfSize at offset 2. Under natural alignment it would move to offset 4
// and the structure would grow to 16 bytes, and LoadBitmap, which steps over it by sizeof, would
// land inside the next header.
struct BITMAPFILEHEADER {
  WORD bfType;  // "BM"
  DWORD bfSize;
  WORD bfReserved1;
  WORD bfReserved2;
  DWORD bfOffBits;
};
#pragma pack(pop)
using LPBITMAPINFOHEADER = BITMAPINFOHEADER*;
using PBITMAPINFOHEADER = BITMAPINFOHEADER*;
using LPBITMAPINFO = BITMAPINFO*;
using LPBITMAPCOREHEADER = BITMAPCOREHEADER*;
using LPRGBQUAD = RGBQUAD*;

// The bitmap code writes channel masks at a literal byte 40 and recognises the core header by its
// size, so a changed field type must stop the build here.
static_assert(sizeof(BITMAPINFOHEADER) == 40 && sizeof(BITMAPCOREHEADER) == 12);
static_assert(sizeof(RGBQUAD) == 4 && sizeof(RGBTRIPLE) == 3 && sizeof(BITMAPFILEHEADER) == 14);

inline constexpr int BI_RGB = 0u;
inline constexpr int BI_RLE8 = 1u;
// Both run-length forms are tied to their depth, 8 bits here and 4 bits for BI_RLE4, and to
// bottom-up rows: GetDIBits answers 0 when asked for them with a negative height.
inline constexpr int BI_RLE4 = 2u;
// Three DWORD masks for red, green and blue follow the 40-byte header. GetDIBits accepts this with
// 16 or 32 bits a pixel.
inline constexpr int BI_BITFIELDS = 3u;

inline constexpr int DIB_RGB_COLORS = 0u;
// The table then holds 16-bit palette indices in place of RGBQUAD entries, so it takes half the
// bytes.
inline constexpr int DIB_PAL_COLORS = 1u;
// Without this flag CreateDIBitmap makes the bitmap but does not read the pixels passed with it.
inline constexpr DWORD CBM_INIT = 0x04u;

// Bytes of one row of a DIB: padded to a multiple of 4.
constexpr DWORD KxDibRowBytes(LONG width, WORD bitCount) {
  // The product is formed in 64 bits so that a large width times the depth does not wrap before
  // the division. Width 5 at 24 bits: 120 + 31 = 151, 151 / 32 = 4, times 4 gives 16 bytes for 15
  // bytes of pixels.
  return static_cast<DWORD>(((static_cast<uint64_t>(width < 0 ? -width : width) * bitCount + 31) / 32) * 4);
}

// ---- bitmaps --------------------------------------------------------------------------
struct BITMAP {
  LONG bmType;
  LONG bmWidth;
  LONG bmHeight;
  LONG bmWidthBytes;  // device-dependent bitmaps: rows padded to 2 bytes; DIB sections: 4
  WORD bmPlanes;
  WORD bmBitsPixel;
  LPVOID bmBits;  // DIB sections only
};
// The BITMAP comes first, so the front of this structure can be read as a plain BITMAP.
struct DIBSECTION {
  BITMAP dsBm;
  BITMAPINFOHEADER dsBmih;
  DWORD dsBitfields[3];
  HANDLE dshSection;
  DWORD dsOffset;
};
using LPBITMAP = BITMAP*;

// ---- palettes -------------------------------------------------------------------------
struct PALETTEENTRY {
  // Red leads here while RGBQUAD starts with blue, so entries must be converted field by field
  // between the two.
  BYTE peRed;
  BYTE peGreen;
  BYTE peBlue;
  BYTE peFlags;
};
// Variable length like BITMAPINFO: n entries need 4 + 4 * n bytes, 1028 for a full palette of 256.
struct LOGPALETTE {
  WORD palVersion;  // 0x300
  WORD palNumEntries;
  PALETTEENTRY palPalEntry[1];
};
using LPLOGPALETTE = LOGPALETTE*;
using LPPALETTEENTRY = PALETTEENTRY*;
inline constexpr int PC_RESERVED = 0x01;
inline constexpr int PC_EXPLICIT = 0x02;
inline constexpr int PC_NOCOLLAPSE = 0x04;

// ---- pens and brushes -----------------------------------------------------------------
struct LOGPEN {
  UINT lopnStyle;
  POINT lopnWidth;  // x is the width
  COLORREF lopnColor;
};
struct LOGBRUSH {
  UINT lbStyle;
  COLORREF lbColor;
  ULONG_PTR lbHatch;
};
using LPLOGBRUSH = LOGBRUSH*;

inline constexpr int PS_SOLID = 0;
inline constexpr int PS_DASH = 1;
inline constexpr int PS_DOT = 2;
inline constexpr int PS_DASHDOT = 3;
inline constexpr int PS_DASHDOTDOT = 4;
inline constexpr int PS_NULL = 5;
inline constexpr int PS_INSIDEFRAME = 6;
inline constexpr int PS_USERSTYLE = 7;
inline constexpr int PS_ALTERNATE = 8;
// A pen style packs four fields, each with its own mask: pattern in bits 0 to 3, end cap in 8 to
// 11, join in 12 to 15, type in 16 to 19. For example 0x00011201 is a geometric, bevel-joined,
// flat-capped dashed pen.
inline constexpr int PS_STYLE_MASK = 0x0000000F;
// Round caps, round joins and cosmetic pens are all zero, so they cannot be tested with a bare
// AND: mask the field first, then compare.
inline constexpr int PS_ENDCAP_ROUND = 0x00000000;
inline constexpr int PS_ENDCAP_SQUARE = 0x00000100;
inline constexpr int PS_ENDCAP_FLAT = 0x00000200;
inline constexpr int PS_ENDCAP_MASK = 0x00000F00;
inline constexpr int PS_JOIN_ROUND = 0x00000000;
inline constexpr int PS_JOIN_BEVEL = 0x00001000;
inline constexpr int PS_JOIN_MITER = 0x00002000;
inline constexpr int PS_JOIN_MASK = 0x0000F000;
inline constexpr int PS_COSMETIC = 0x00000000;
inline constexpr int PS_GEOMETRIC = 0x00010000;
inline constexpr int PS_TYPE_MASK = 0x000F0000;

inline constexpr int BS_SOLID = 0;
inline constexpr int BS_NULL = 1;
inline constexpr int BS_HOLLOW = BS_NULL;
inline constexpr int BS_HATCHED = 2;
inline constexpr int BS_PATTERN = 3;

inline constexpr int HS_HORIZONTAL = 0;
inline constexpr int HS_VERTICAL = 1;
inline constexpr int HS_FDIAGONAL = 2;
inline constexpr int HS_BDIAGONAL = 3;
inline constexpr int HS_CROSS = 4;
inline constexpr int HS_DIAGCROSS = 5;

// ---- fonts and text -------------------------------------------------------------------
inline constexpr int LF_FACESIZE = 32;
struct LOGFONTA {
  LONG lfHeight;  // < 0: character height; > 0: cell height; 0: default
  LONG lfWidth;
  LONG lfEscapement;   // tenths of a degree, counter-clockwise: angle of the text line
  LONG lfOrientation;  // tenths of a degree
  LONG lfWeight;
  BYTE lfItalic;
  BYTE lfUnderline;
  BYTE lfStrikeOut;
  BYTE lfCharSet;
  BYTE lfOutPrecision;
  BYTE lfClipPrecision;
  BYTE lfQuality;
  BYTE lfPitchAndFamily;
  // The terminating zero counts, which leaves 31 characters for the name.
  CHAR lfFaceName[LF_FACESIZE];
};
using LOGFONT = LOGFONTA;
using LPLOGFONTA = LOGFONTA*;
using LPLOGFONT = LOGFONTA*;

struct TEXTMETRICA {
  // Equals ascent plus descent. Internal leading lies within this height, external leading is
  // extra space between lines.
  LONG tmHeight;
  LONG tmAscent;
  LONG tmDescent;
  LONG tmInternalLeading;
  LONG tmExternalLeading;
  LONG tmAveCharWidth;
  LONG tmMaxCharWidth;
  LONG tmWeight;
  LONG tmOverhang;
  LONG tmDigitizedAspectX;
  LONG tmDigitizedAspectY;
  BYTE tmFirstChar;
  BYTE tmLastChar;
  BYTE tmDefaultChar;
  BYTE tmBreakChar;
  BYTE tmItalic;
  BYTE tmUnderlined;
  BYTE tmStruckOut;
  BYTE tmPitchAndFamily;
  BYTE tmCharSet;
};
using TEXTMETRIC = TEXTMETRICA;
using LPTEXTMETRICA = TEXTMETRICA*;

inline constexpr int FW_DONTCARE = 0;
inline constexpr int FW_THIN = 100;
inline constexpr int FW_LIGHT = 300;
inline constexpr int FW_NORMAL = 400;
inline constexpr int FW_MEDIUM = 500;
inline constexpr int FW_SEMIBOLD = 600;
inline constexpr int FW_BOLD = 700;
inline constexpr int FW_HEAVY = 900;

inline constexpr int ANSI_CHARSET = 0;
inline constexpr int DEFAULT_CHARSET = 1;
inline constexpr int OUT_DEFAULT_PRECIS = 0;
inline constexpr int OUT_TT_PRECIS = 4;
inline constexpr int CLIP_DEFAULT_PRECIS = 0;
inline constexpr int DEFAULT_QUALITY = 0;
inline constexpr int NONANTIALIASED_QUALITY = 3;
inline constexpr int ANTIALIASED_QUALITY = 4;
inline constexpr int DEFAULT_PITCH = 0;
// The pitch sits in the lowest two bits and the family from bit 4 up, so both share
// lfPitchAndFamily: FIXED_PITCH with FF_MODERN is 0x31.
inline constexpr int FIXED_PITCH = 1;
inline constexpr int VARIABLE_PITCH = 2;
inline constexpr int FF_DONTCARE = 0x00;
inline constexpr int FF_ROMAN = 0x10;
inline constexpr int FF_SWISS = 0x20;
inline constexpr int FF_MODERN = 0x30;

// A 16.16 number worth value + fract / 65536. The fraction is unsigned even for negative numbers:
// 1.5 is value 1, fract 0x8000, and -0.25 is value -1, fract 0xC000.
struct FIXED {
  WORD fract;
  short value;
};
// The identity has value 1 in eM11 and eM22 and zero elsewhere; a zero-filled matrix is not the
// identity.
struct MAT2 {
  FIXED eM11;
  FIXED eM12;
  FIXED eM21;
  FIXED eM22;
};
struct GLYPHMETRICS {
  UINT gmBlackBoxX;
  UINT gmBlackBoxY;
  POINT gmptGlyphOrigin;  // upper-left corner of the black box from the origin, y upwards
  short gmCellIncX;
  short gmCellIncY;
};
inline constexpr int GGO_METRICS = 0;
inline constexpr int GGO_BITMAP = 1;
inline constexpr DWORD GDI_ERROR = 0xFFFFFFFFu;

// Text alignment (SetTextAlign) and background modes.
inline constexpr int TA_NOUPDATECP = 0;
inline constexpr int TA_UPDATECP = 1;
inline constexpr int TA_LEFT = 0;
inline constexpr int TA_RIGHT = 2;
// Contains the bit of TA_RIGHT, just as TA_BASELINE contains the bit of TA_BOTTOM. Test the masked
// field for equality, (align & 6) == 6, because a single-bit test takes centred text for
// right-aligned.
inline constexpr int TA_CENTER = 6;
inline constexpr int TA_TOP = 0;
inline constexpr int TA_BOTTOM = 8;
inline constexpr int TA_BASELINE = 24;
inline constexpr int TRANSPARENT = 1;
inline constexpr int OPAQUE = 2;

// DrawText formats.
inline constexpr int DT_TOP = 0x00000000;
inline constexpr int DT_LEFT = 0x00000000;
inline constexpr int DT_CENTER = 0x00000001;
inline constexpr int DT_RIGHT = 0x00000002;
inline constexpr int DT_VCENTER = 0x00000004;
inline constexpr int DT_BOTTOM = 0x00000008;
inline constexpr int DT_WORDBREAK = 0x00000010;
inline constexpr int DT_SINGLELINE = 0x00000020;
inline constexpr int DT_EXPANDTABS = 0x00000040;
inline constexpr int DT_NOCLIP = 0x00000100;
inline constexpr int DT_CALCRECT = 0x00000400;
inline constexpr int DT_NOPREFIX = 0x00000800;
inline constexpr int DT_END_ELLIPSIS = 0x00008000;
inline constexpr int DT_HIDEPREFIX = 0x00100000;

// ExtTextOut options.
inline constexpr int ETO_OPAQUE = 0x0002;
inline constexpr int ETO_CLIPPED = 0x0004;

// ---- raster operations ----------------------------------------------------------------
// Binary (pen against destination) mix modes, 1 to 16.
inline constexpr int R2_BLACK = 1;
// One less than the code is a truth table with bit index P*2 + D. Here 2 - 1 = 1 sets bit 0 alone,
// so the result is 1 where pen and destination are both 0; R2_COPYPEN gives 12, bits 2 and 3,
// which is the pen itself.
inline constexpr int R2_NOTMERGEPEN = 2;
inline constexpr int R2_MASKNOTPEN = 3;
inline constexpr int R2_NOTCOPYPEN = 4;
inline constexpr int R2_MASKPENNOT = 5;
inline constexpr int R2_NOT = 6;
inline constexpr int R2_XORPEN = 7;
inline constexpr int R2_NOTMASKPEN = 8;
inline constexpr int R2_MASKPEN = 9;
inline constexpr int R2_NOTXORPEN = 10;
inline constexpr int R2_NOP = 11;
inline constexpr int R2_MERGENOTPEN = 12;
inline constexpr int R2_COPYPEN = 13;
inline constexpr int R2_MERGEPENNOT = 14;
inline constexpr int R2_MERGEPEN = 15;
inline constexpr int R2_WHITE = 16;

// Ternary operations: bits 16 to 23 are the truth table over pattern, source and
// destination (bit index P*4 + S*2 + D).
inline constexpr DWORD SRCCOPY = 0x00CC0020u;
inline constexpr DWORD SRCPAINT = 0x00EE0086u;
// 0x88 has bits 3 and 7 set, the two places where S and D are both 1, whatever the pattern holds.
inline constexpr DWORD SRCAND = 0x008800C6u;
inline constexpr DWORD SRCINVERT = 0x00660046u;
inline constexpr DWORD SRCERASE = 0x00440328u;
inline constexpr DWORD NOTSRCCOPY = 0x00330008u;
inline constexpr DWORD NOTSRCERASE = 0x001100A6u;
inline constexpr DWORD MERGECOPY = 0x00C000CAu;
inline constexpr DWORD MERGEPAINT = 0x00BB0226u;
// 0xF0 sets bits 4 to 7, where P is 1. Both halves of each nibble agree, so the source plays no
// part and none is needed.
inline constexpr DWORD PATCOPY = 0x00F00021u;
// 0xFB lacks bit 2 alone (P 0, S 1, D 0), which makes it pattern OR inverted source OR
// destination.
inline constexpr DWORD PATPAINT = 0x00FB0A09u;
inline constexpr DWORD PATINVERT = 0x005A0049u;
inline constexpr DWORD DSTINVERT = 0x00550009u;
inline constexpr DWORD BLACKNESS = 0x00000042u;
inline constexpr DWORD WHITENESS = 0x00FF0062u;

// Stretching modes.
inline constexpr int BLACKONWHITE = 1;
inline constexpr int WHITEONBLACK = 2;
inline constexpr int COLORONCOLOR = 3;
inline constexpr int HALFTONE = 4;
inline constexpr int STRETCH_ANDSCANS = BLACKONWHITE;
inline constexpr int STRETCH_ORSCANS = WHITEONBLACK;
inline constexpr int STRETCH_DELETESCANS = COLORONCOLOR;
inline constexpr int STRETCH_HALFTONE = HALFTONE;

// ---- alpha blending and gradients -----------------------------------------------------
struct BLENDFUNCTION {
  BYTE BlendOp;
  BYTE BlendFlags;
  BYTE SourceConstantAlpha;
  BYTE AlphaFormat;
};
inline constexpr int AC_SRC_OVER = 0x00;
inline constexpr int AC_SRC_ALPHA = 0x01;

struct TRIVERTEX {
  LONG x;
  LONG y;
  // Channels have 16 bits, with an 8-bit colour in the high byte: 0xFF becomes 0xFF00.
  COLOR16 Red;
  COLOR16 Green;
  COLOR16 Blue;
  COLOR16 Alpha;
};
// Both members are positions in the TRIVERTEX array passed along with the mesh, not coordinates.
// The same holds for the three members of GRADIENT_TRIANGLE.
struct GRADIENT_RECT {
  ULONG UpperLeft;
  ULONG LowerRight;
};
struct GRADIENT_TRIANGLE {
  ULONG Vertex1;
  ULONG Vertex2;
  ULONG Vertex3;
};
inline constexpr int GRADIENT_FILL_RECT_H = 0x00;
inline constexpr int GRADIENT_FILL_RECT_V = 0x01;
inline constexpr int GRADIENT_FILL_TRIANGLE = 0x02;

// ---- objects, devices and regions ----------------------------------------------------
inline constexpr int OBJ_PEN = 1;
inline constexpr int OBJ_BRUSH = 2;
inline constexpr int OBJ_DC = 3;
inline constexpr int OBJ_PAL = 5;
inline constexpr int OBJ_FONT = 6;
inline constexpr int OBJ_BITMAP = 7;
inline constexpr int OBJ_REGION = 8;
inline constexpr int OBJ_MEMDC = 10;

inline constexpr int WHITE_BRUSH = 0;
inline constexpr int LTGRAY_BRUSH = 1;
inline constexpr int GRAY_BRUSH = 2;
inline constexpr int DKGRAY_BRUSH = 3;
inline constexpr int BLACK_BRUSH = 4;
inline constexpr int NULL_BRUSH = 5;
inline constexpr int HOLLOW_BRUSH = NULL_BRUSH;
inline constexpr int WHITE_PEN = 6;
inline constexpr int BLACK_PEN = 7;
inline constexpr int NULL_PEN = 8;
inline constexpr int OEM_FIXED_FONT = 10;
inline constexpr int ANSI_FIXED_FONT = 11;
inline constexpr int ANSI_VAR_FONT = 12;
inline constexpr int SYSTEM_FONT = 13;
inline constexpr int DEVICE_DEFAULT_FONT = 14;
inline constexpr int DEFAULT_PALETTE = 15;
inline constexpr int SYSTEM_FIXED_FONT = 16;
inline constexpr int DEFAULT_GUI_FONT = 17;

// GetDeviceCaps indices.
inline constexpr int HORZSIZE = 4;
inline constexpr int VERTSIZE = 6;
inline constexpr int HORZRES = 8;
inline constexpr int VERTRES = 10;
inline constexpr int BITSPIXEL = 12;
inline constexpr int PLANES = 14;
inline constexpr int NUMCOLORS = 24;
inline constexpr int RASTERCAPS = 38;
inline constexpr int LOGPIXELSX = 88;
inline constexpr int LOGPIXELSY = 90;
inline constexpr int SIZEPALETTE = 104;
// From here to RC_STRETCHDIB the values are bits within the RASTERCAPS answer, not indices to ask
// for.
inline constexpr int RC_BITBLT = 1;
inline constexpr int RC_PALETTE = 0x0100;
inline constexpr int RC_DIBTODEV = 0x0200;
inline constexpr int RC_STRETCHBLT = 0x0800;
inline constexpr int RC_STRETCHDIB = 0x2000;

// Region answers.
inline constexpr int ERROR = 0;
// An empty region is a successful answer and differs from zero, which is kept for failure.
inline constexpr int NULLREGION = 1;
inline constexpr int SIMPLEREGION = 2;
inline constexpr int COMPLEXREGION = 3;
inline constexpr int RGN_AND = 1;
inline constexpr int RGN_COPY = 5;

// Arc direction, polygon fill mode.
inline constexpr int AD_COUNTERCLOCKWISE = 1;
inline constexpr int AD_CLOCKWISE = 2;
// The two modes differ where an outline overlaps itself: the middle of a five-pointed star drawn
// in one stroke stays empty with ALTERNATE and is filled with WINDING.
inline constexpr int ALTERNATE = 1;
inline constexpr int WINDING = 2;

// Bitmap resources.
#ifndef RT_BITMAP
#define RT_BITMAP (reinterpret_cast<LPSTR>(static_cast<uintptr_t>(2)))
#endif
