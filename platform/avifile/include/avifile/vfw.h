// The AVIFile subset the movie export calls: one file, one video stream, a compressed
// stream made from it by four-character code ("xvid" and "divx" as MPEG-4 Part 2,
// "DIB " uncompressed), bitmap formats and key-frame samples. Files are AVI 1.0 RIFF
// files (index "idx1", 32-bit sizes), written as frames arrive and completed when the
// last reference to the file goes.
#pragma once

#include <gdi/types.h>
#include <win32/guid.h>
#include <win32/types.h>

#include <cstdint>

struct IAVIFile;
struct IAVIStream;
using PAVIFILE = IAVIFile*;
using PAVISTREAM = IAVIStream*;
using FOURCC = DWORD;

constexpr FOURCC mmioFOURCC(char a, char b, char c, char d) {
  return static_cast<FOURCC>(static_cast<uint8_t>(a)) | (static_cast<FOURCC>(static_cast<uint8_t>(b)) << 8) |
         (static_cast<FOURCC>(static_cast<uint8_t>(c)) << 16) | (static_cast<FOURCC>(static_cast<uint8_t>(d)) << 24);
}
inline constexpr FOURCC streamtypeVIDEO = mmioFOURCC('v', 'i', 'd', 's');

#ifndef OF_WRITE
#define OF_READ 0x0000u
#define OF_WRITE 0x0001u
#define OF_READWRITE 0x0002u
#define OF_CREATE 0x1000u
#endif

// Results: 0 for success, else a facility-interface error (0x80044000 + n).
constexpr HRESULT MakeAviError(int n) { return static_cast<HRESULT>(0x80044000u + static_cast<uint32_t>(n)); }
inline constexpr HRESULT AVIERR_OK = 0;
inline constexpr HRESULT AVIERR_UNSUPPORTED = MakeAviError(101);
inline constexpr HRESULT AVIERR_BADFORMAT = MakeAviError(102);
inline constexpr HRESULT AVIERR_MEMORY = MakeAviError(103);
inline constexpr HRESULT AVIERR_INTERNAL = MakeAviError(104);
inline constexpr HRESULT AVIERR_BADFLAGS = MakeAviError(105);
inline constexpr HRESULT AVIERR_BADPARAM = MakeAviError(106);
inline constexpr HRESULT AVIERR_BADSIZE = MakeAviError(107);
inline constexpr HRESULT AVIERR_BADHANDLE = MakeAviError(108);
inline constexpr HRESULT AVIERR_FILEREAD = MakeAviError(109);
inline constexpr HRESULT AVIERR_FILEWRITE = MakeAviError(110);
inline constexpr HRESULT AVIERR_FILEOPEN = MakeAviError(111);
inline constexpr HRESULT AVIERR_COMPRESSOR = MakeAviError(112);
inline constexpr HRESULT AVIERR_NOCOMPRESSOR = MakeAviError(113);
inline constexpr HRESULT AVIERR_READONLY = MakeAviError(114);
inline constexpr HRESULT AVIERR_NODATA = MakeAviError(115);
inline constexpr HRESULT AVIERR_BUFFERTOOSMALL = MakeAviError(116);
inline constexpr HRESULT AVIERR_CANTCOMPRESS = MakeAviError(117);
inline constexpr HRESULT AVIERR_USERABORT = MakeAviError(198);
inline constexpr HRESULT AVIERR_ERROR = MakeAviError(199);
// No handler for the file's type (only ".avi" files have one here).
inline constexpr HRESULT REGDB_E_CLASSNOTREG = static_cast<HRESULT>(0x80040154u);

inline constexpr DWORD AVIIF_KEYFRAME = 0x10;
inline constexpr DWORD AVICOMPRESSF_VALID = 0x08;
inline constexpr DWORD AVIF_HASINDEX = 0x10;

struct AVISTREAMINFOA {
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwFlags;
  DWORD dwCaps;
  WORD wPriority;
  WORD wLanguage;
  DWORD dwScale;
  DWORD dwRate;
  DWORD dwStart;
  DWORD dwLength;
  DWORD dwInitialFrames;
  DWORD dwSuggestedBufferSize;
  DWORD dwQuality;
  DWORD dwSampleSize;
  RECT rcFrame;
  DWORD dwEditCount;
  DWORD dwFormatChangeCount;
  char szName[64];
};
using AVISTREAMINFO = AVISTREAMINFOA;

struct AVICOMPRESSOPTIONS {
  DWORD fccType;
  DWORD fccHandler;
  DWORD dwKeyFrameEvery;
  DWORD dwQuality;
  DWORD dwBytesPerSecond;
  DWORD dwFlags;
  LPVOID lpFormat;
  DWORD cbFormat;
  LPVOID lpParms;  // the compressor's private state
  DWORD cbParms;
  DWORD dwInterleaveEvery;
};

// Version of the layer, packed as major.minor in the high word (1.10 and later).
DWORD VideoForWindowsVersion();
void AVIFileInit();
void AVIFileExit();
// Opens (OF_WRITE | OF_CREATE: creates or truncates) an AVI file; reading is not offered.
HRESULT AVIFileOpenA(PAVIFILE* file, LPCSTR name, UINT mode, CLSID* handler);
#define AVIFileOpen AVIFileOpenA
// The file's one video stream (a second stream is refused).
HRESULT AVIFileCreateStreamA(PAVIFILE file, PAVISTREAM* stream, AVISTREAMINFOA* info);
#define AVIFileCreateStream AVIFileCreateStreamA
// A stream that compresses what is written to it into the source stream. Handlers:
// "xvid" (lpParms: the 3012-byte Xvid configuration), "divx" (lpParms: the command-line
// text), "DIB " (frames stored as given); any other one gives AVIERR_NOCOMPRESSOR.
HRESULT AVIMakeCompressedStream(PAVISTREAM* compressed, PAVISTREAM source, AVICOMPRESSOPTIONS* options,
                                CLSID* handler);
// The frames' bitmap format (header and colour table): a compressed stream starts its
// compressor with it; compressed frames need an even width and height.
HRESULT AVIStreamSetFormat(PAVISTREAM stream, LONG position, LPVOID format, LONG size);
// Writes samples (one frame here) at the position; the file's write errors come back as
// AVIERR_FILEWRITE with the system error as last error.
HRESULT AVIStreamWrite(PAVISTREAM stream, LONG start, LONG samples, LPVOID buffer, LONG size, DWORD flags,
                       LONG* samplesWritten, LONG* bytesWritten);
ULONG AVIStreamAddRef(PAVISTREAM stream);
ULONG AVIStreamRelease(PAVISTREAM stream);
ULONG AVIFileAddRef(PAVIFILE file);
// The last release completes the file (index and header sizes); the thread's last error
// is ERROR_SUCCESS when the file is whole, else the system error that stopped it.
ULONG AVIFileRelease(PAVIFILE file);
