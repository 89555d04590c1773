// Frame cache: frames, the process-wide list, eviction with swap files, reload and decode.
#include <imagebank/CGDicomFrame.h>
#include "LocalFiles.h"
#include "DicomToolkit.h"
#include <win32/diagnostics.h>

#include <imagebank/CGLUT.h>
#include <imagebank/ImageBankUtils.h>

#include <corekit/CFileOperation.h>
#include <win32/codepage.h>

#include <dcmtk/dcmdata/dcfilefo.h>
#include <dcmtk/dcmimgle/dcmimage.h>


#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <list>
#include <type_traits>

#include <emmintrin.h>

namespace {

// Keeps decoded image frames in memory and moves them to swap files when memory runs short. Frames
// that receive pixels are queued in one process-wide list; ManageMemory walks it from the oldest
// end and has UnloadBuffer write or drop pixels until enough memory is free. GetBuffer brings
// pixels back, first from the swap file, then by decoding the DICOM file again, and pins the frame
// until unlock. Eviction starts working once CreateTempPath has made the swap folder. A thread
// holding a frame's mutex may wait for the list mutex, so code holding the list mutex may only try
// a frame's mutex.
std::mutex s_csList;
std::list<CGDicomFrame*> s_Bufferlist;
// Limits are held in bytes: 33554432 is 32 MB kept free, and 2147483648 below is 2048 MB for the
// process.
std::atomic<uint64_t> s_ulMinFreeMemorySize{33554432ull};
std::atomic<uint64_t> s_i64ProcessMaxMemory{2147483648ull};
std::atomic<int> s_nInstanceCount{0};
// Turned on by CreateTempPath. While it is false, ManageMemory evicts nothing and GetBuffer goes
// straight to decoding instead of trying a swap copy.
std::atomic<bool> m_bEnableMemoryManagement{false};
std::mutex s_pathMutex;
std::string s_szTempPath;  // private swap folder, native path without trailing separator
std::once_flag s_exitOnce;

}  // namespace

// Records where the frame comes from and its shape, but allocates no pixels; the first GetBuffer
// decodes them. The name arrives as Latin-9 and is kept as UTF-8, the form handed to the file
// functions later.
CGDicomFrame::CGDicomFrame(const CString& fileName, ibdcm::E_VarnTransferSyntax transferSyntax,
                           unsigned long frameIndex, int width, int height, int depth, bool isSigned, bool interlaced)
    : m_nLockCount(0),
      m_strFileName(KxLatin9ToUtf8(static_cast<const char*>(fileName))),
      m_eTransferSyntax(transferSyntax),
      m_ulFrameIndex(static_cast<uint32_t>(frameIndex)),
      m_bLoaded(false),
      m_bSwapped(false) {
  m_nWidth = width;
  m_nHeight = height;
  m_nDepth = depth;
  m_bSigned = isSigned;
  m_bInterlaced = interlaced;
  ++s_nInstanceCount;
}

CGDicomFrame::~CGDicomFrame() {
  // Must come first. ManageMemory holds the list mutex while it unloads frames, so once this
  // returns no eviction is using this frame and none can find it again.
  RemoveDicomFrame(this);
  std::lock_guard<std::recursive_mutex> lock(m_csFrame);
  if (!m_strSwapFile.empty()) ibfiles::RemoveFile(m_strSwapFile);
  --s_nInstanceCount;
  CBufferImage::Free();
}

// Size of the whole picture in bytes, used to tell ManageMemory how much room to make. A 512 x 512
// frame of depth 12 or 16 gives 512 * 512 * 2 = 524288; at depth 24 it gives 786432 either way, as
// 3 bytes in one plane or 1 byte in three. Negative dimensions count as 0.
uint64_t CGDicomFrame::FrameBytes() const {
  const int bpp = m_nDepth == 8 ? 1 : (m_nDepth == 24 ? (m_bInterlaced ? 3 : 1) : 2);
  const int planes = (m_nDepth == 24 && !m_bInterlaced) ? 3 : 1;
  return static_cast<uint64_t>(std::max(m_nWidth, 0)) * std::max(m_nHeight, 0) * bpp * planes;
}

// Makes the frame a candidate for eviction, at the young end of the list. It does not look for an
// existing entry, so a frame loaded again can be listed more than once; RemoveDicomFrame copes
// with that. Callers already hold m_csFrame, which fixes the lock order frame, then list.
void CGDicomFrame::AppendToList() {
  std::lock_guard<std::mutex> lock(s_csList);
  s_Bufferlist.push_back(this);
  m_bLoaded = true;
}

bool CGDicomFrame::SetBuffer(int width, int height, int depth, bool isSigned, bool interlaced, bool aligned,
                             unsigned char* pixels) {
  std::lock_guard<std::recursive_mutex> lock(m_csFrame);
  m_bShared = false;  // shared pixels are let go, not freed
  if (!Set(width, height, depth, isSigned, interlaced, aligned, pixels, true)) return false;
  // New pixels make an old swap copy stale.
  if (!m_strSwapFile.empty()) ibfiles::RemoveFile(m_strSwapFile);
  m_strSwapFile.clear();
  m_bSwapped = false;
  AppendToList();
  return true;
}

bool CGDicomFrame::SetBufferFromSamples(const ibdcm::InterPixels& px) {
  std::lock_guard<std::recursive_mutex> lock(m_csFrame);
  // The mutex alone would not protect the frame here: it is recursive, so an eviction started on
  // this same thread would get it. The count is what makes UnloadBuffer leave the frame alone.
  ++m_nLockCount;  // held while it is filled: eviction passes it over
  const bool ok = AllocateForSamples() && StoreSamples(px);
  --m_nLockCount;
  if (!ok) {
    DropPixels();
    return false;
  }
  AppendToList();
  return true;
}

bool CGDicomFrame::Allocate() {
  // Asks for twice the frame's size, so a 524288-byte frame makes room for 1048576 bytes beyond
  // the configured minimum.
  if (m_bEnableMemoryManagement) ManageMemory(2 * FrameBytes());
  return CBufferImage::Allocate();
}

// Returns the pixels, loading them if needed, or null if neither the swap file nor the DICOM file
// yields them. The lock count goes up even when the result is null, so each call needs a matching
// unlock; until then the frame cannot be evicted.
unsigned char* CGDicomFrame::GetBuffer() {
  unsigned char* result = nullptr;
  bool reloadTried = false;
  {
    std::lock_guard<std::recursive_mutex> lock(m_csFrame);
    ++m_nLockCount;
    if (IsAllocate()) {
      result = CBufferImage::GetBuffer();
    } else {
      if (m_bEnableMemoryManagement && m_bSwapped) {
        reloadTried = true;
        ReloadBuffer();
        // ReloadBuffer also returns true when the swap copy turned out unreadable, so success is
        // judged by whether pixels exist. If not, decoding follows below.
        if (IsAllocate()) result = CBufferImage::GetBuffer();
      }
      if (!result) result = LoadDicomFrame();
    }
  }
  // ReloadBuffer allocates through the base class and so skips the eviction in Allocate; it is
  // made up for here, after the frame's mutex is released. The raised lock count keeps the pixels
  // about to be returned from being evicted.
  if (reloadTried) ManageMemory(2 * FrameBytes());
  return result;
}

void CGDicomFrame::unlock() {
  std::lock_guard<std::recursive_mutex> lock(m_csFrame);
  if (m_nLockCount > 0) --m_nLockCount;
}

int CGDicomFrame::GetLockCount() {
  std::lock_guard<std::recursive_mutex> lock(m_csFrame);
  return m_nLockCount;
}

namespace {
// Calls f with the samples at base typed as the decoder left them (width and sign).
template <typename F>
void ForSamples(const ibdcm::InterPixels& px, const void* base, F&& f) {
  // The base pointer is separate from px.data because colour data is passed one plane at a time.
  // Widths other than 1 and 2 bytes are read as 32-bit samples.
  switch (px.bytesPerSample) {
    case 1:
      if (px.isSigned) f(static_cast<const int8_t*>(base));
      else f(static_cast<const uint8_t*>(base));
      break;
    case 2:
      if (px.isSigned) f(static_cast<const int16_t*>(base));
      else f(static_cast<const uint16_t*>(base));
      break;
    default:
      if (px.isSigned) f(static_cast<const int32_t*>(base));
      else f(static_cast<const uint32_t*>(base));
      break;
  }
}
}  // namespace

// Lets the frame point at the decoder's samples without copying them, so they must stay alive
// until KeepOwnCopy has run or the frame has let them go. Returns false, leaving the frame
// unchanged, when there are too few samples or they would need conversion; such samples have to go
// through SetBufferFromSamples.
bool CGDicomFrame::ShareSamples(const ibdcm::InterPixels& px) {
  std::lock_guard<std::recursive_mutex> lock(m_csFrame);
  const int64_t n = static_cast<int64_t>(m_nWidth) * m_nHeight;
  if (!px.data || px.count < static_cast<unsigned long>(n)) return false;
  // The forms StoreSamples copies as they are.
  const bool grey = px.planes == 1 && m_nDepth != 24 &&
                    ((m_nDepth == 8 && px.bytesPerSample == 1) ||
                     (m_nDepth != 8 && px.bytesPerSample == 2 && px.isSigned == m_bSigned));
  const bool colour =
      m_nDepth == 24 && px.planes == 3 && px.bytesPerSample == 1 && !px.isSigned && px.depth <= 8 && !m_bInterlaced;
  if (!grey && !colour) return false;
  // Grey: the samples; colour: the address of the decoder's three plane pointers.
  unsigned char* pixels = const_cast<unsigned char*>(static_cast<const unsigned char*>(px.data));
  if (!Set(m_nWidth, m_nHeight, m_nDepth, m_bSigned, m_bInterlaced, false, pixels, false)) return false;
  if (!m_strSwapFile.empty()) ibfiles::RemoveFile(m_strSwapFile);
  m_strSwapFile.clear();
  m_bSwapped = false;
  m_bShared = true;
  AppendToList();
  return true;
}

// Turns shared pixels into the frame's own, to be called while the decoder's samples still exist.
// A frame that shares nothing succeeds at once. If allocation fails the frame ends up without
// pixels.
bool CGDicomFrame::KeepOwnCopy() {
  std::lock_guard<std::recursive_mutex> lock(m_csFrame);
  if (!m_bShared) return true;
  // The source pointers and the plane size are saved before AllocateForSamples, which replaces the
  // frame's pointers with new memory.
  unsigned char* const from[3] = {m_bColor && !m_bInterlaced ? m_pRed : m_pData, m_pGreen, m_pBlue};
  const bool planar = m_bColor && !m_bInterlaced;
  const size_t bytes = static_cast<size_t>(PlaneBytes());
  const bool ok = AllocateForSamples();  // the shared pointers are let go, not freed
  if (!ok) {
    DropPixels();
    return false;
  }
  if (planar) {
    std::memcpy(m_pRed, from[0], bytes);
    std::memcpy(m_pGreen, from[1], bytes);
    std::memcpy(m_pBlue, from[2], bytes);
  } else {
    std::memcpy(m_pData, from[0], bytes);
  }
  return true;
}

// The frame's own pixels, left as they come: StoreSamples writes every byte of them.
bool CGDicomFrame::AllocateForSamples() {
  // Cleared first so that the shared pointers are not treated as memory to free. Clearing on
  // allocation is switched off just for this call, so a caller that fails to fill the pixels must
  // call DropPixels.
  m_bShared = false;
  m_bClearOnAllocate = false;
  const bool ok = Set(m_nWidth, m_nHeight, m_nDepth, m_bSigned, m_bInterlaced, false, nullptr, true);
  m_bClearOnAllocate = true;
  return ok;
}

// Copies or converts the decoder's samples into pixels already allocated. Matching layouts are
// copied in bulk; others are converted sample by sample. False means the layouts cannot be matched
// or there are fewer samples than pixels, and the callers then drop the buffer.
bool CGDicomFrame::StoreSamples(const ibdcm::InterPixels& px) {
  const int64_t n = static_cast<int64_t>(m_nWidth) * m_nHeight;
  if (px.count < static_cast<unsigned long>(n)) return false;
  // Samples already in the frame's form are copied as they are: 8-bit samples of either
  // sign (the byte is kept), 16-bit samples of the frame's sign, unsigned 8-bit colour.
  const bool sameGrey = px.planes == 1 && m_nDepth != 24 &&
                        ((m_nDepth == 8 && px.bytesPerSample == 1) ||
                         (m_nDepth != 8 && px.bytesPerSample == 2 && px.isSigned == m_bSigned));
  if (sameGrey) {
    if (!m_pData) return false;
    std::memcpy(m_pData, px.data, static_cast<size_t>(n) * px.bytesPerSample);
    return true;
  }
  if (m_nDepth == 24 && px.planes == 3 && px.bytesPerSample == 1 && !px.isSigned && px.depth <= 8 && !m_bInterlaced) {
    if (!(m_pRed && m_pGreen && m_pBlue)) return false;
    const void* const* planes = static_cast<const void* const*>(px.data);
    unsigned char* dst[3] = {m_pRed, m_pGreen, m_pBlue};
    for (int c = 0; c < 3; ++c) std::memcpy(dst[c], planes[c], static_cast<size_t>(n));
    return true;
  }
  if (m_nDepth == 24) {
    if (px.planes != 3 || m_bInterlaced || !(m_pRed && m_pGreen && m_pBlue)) return false;
    const void* const* planes = static_cast<const void* const*>(px.data);
    unsigned char* dst[3] = {m_pRed, m_pGreen, m_pBlue};
    // Brings deeper colour down to 8 bits: depth 12 gives a shift of 4, so 4095 becomes 255 and
    // 2048 becomes 128. Depths up to 8 are not shifted.
    const int shift = std::max(0, px.depth - 8);
    // The top 8 bits of each sample, limited to 0..255 (32-bit arithmetic holds every
    // sample width: unsigned samples shift logically, signed ones arithmetically).
    for (int c = 0; c < 3; ++c)
      ForSamples(px, planes[c], [&](auto* src) {
        using T = std::remove_const_t<std::remove_pointer_t<decltype(src)>>;
        unsigned char* d = dst[c];
        if constexpr (std::is_unsigned_v<T>) {
          int64_t i = 0;
          if constexpr (sizeof(T) == 2) {
            // Eight samples a lane: shifted by one bit at least they fit signed 16 bits, so
            // the saturating pack gives min(sample >> shift, 255).
            if (shift >= 1) {
              const __m128i count = _mm_cvtsi32_si128(shift);
              for (; i + 16 <= n; i += 16) {
                const __m128i a = _mm_srl_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i)), count);
                const __m128i b = _mm_srl_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + i + 8)), count);
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_packus_epi16(a, b));
              }
            }
          }
          // Finishes what the 16-sample steps left over, for example the last 4 of 20 samples, or
          // does the whole plane when they did not run.
          for (; i < n; ++i) d[i] = static_cast<unsigned char>(std::min<uint32_t>(uint32_t{src[i]} >> shift, 255u));
        } else {
          for (int64_t i = 0; i < n; ++i)
            d[i] = static_cast<unsigned char>(std::clamp<int32_t>(int32_t{src[i]} >> shift, 0, 255));
        }
      });
    return true;
  }
  if (px.planes != 1 || !m_pData) return false;
  if (m_nDepth == 8) {
    ForSamples(px, px.data, [&](auto* src) {
      // Keeps the low byte of wider samples without limiting them: 300 is stored as 44.
      for (int64_t i = 0; i < n; ++i) m_pData[i] = static_cast<unsigned char>(src[i]);
    });
  } else if (m_bSigned) {
    int16_t* d = reinterpret_cast<int16_t*>(m_pData);
    ForSamples(px, px.data, [&](auto* src) {
      for (int64_t i = 0; i < n; ++i)
        d[i] = static_cast<int16_t>(std::clamp<int64_t>(static_cast<int64_t>(src[i]), -32768, 32767));
    });
  } else {
    uint16_t* d = reinterpret_cast<uint16_t*>(m_pData);
    ForSamples(px, px.data, [&](auto* src) {
      for (int64_t i = 0; i < n; ++i)
        d[i] = static_cast<uint16_t>(std::clamp<int64_t>(static_cast<int64_t>(src[i]), 0, 65535));
    });
  }
  return true;
}

// Decodes this one frame from its DICOM file. It does not touch the lock count, which GetBuffer
// has raised beforehand so that evictions during the load pass the frame over. A frame made from
// memory has no file name and yields null.
unsigned char* CGDicomFrame::LoadDicomFrame() {
  if (m_strFileName.empty() || !ibdcm::IsRegularFileToRead(m_strFileName)) return nullptr;
  DcmFileFormat* file = ibdcm::NewFileFormat();
  const OFCondition st = file->loadFile(m_strFileName.c_str(), EXS_Unknown, EGL_noChange, 4096, ERM_autoDetect);
  if (st.bad() || !file->getDataset()) {
    delete file;
    return nullptr;
  }
  unsigned long flags = ibdcm::IB_CIF_MayDetachPixelData | ibdcm::IB_CIF_TakeOverExternalDataset;
  // With new drawing on, grey samples are taken before the modality transformation; colour frames
  // are decoded without this flag.
  if (CGLUT::IsNewDrawing() && m_nDepth != 24) flags |= ibdcm::IB_CIF_IgnoreModalityTransformation;
  const ibdcm::E_VarnTransferSyntax xfer = ibdcm::FromToolkitXfer(file->getDataset()->getOriginalXfer());
  OFCondition status;
  DicomImage* image = ibdcm::CreateImage(file, xfer, flags, m_ulFrameIndex, 1, &status);
  if (image) {
    ibdcm::InterPixels px;
    // The pixels are accepted only if the file's picture has the size this frame was created with,
    // because StoreSamples works from the frame's own width and height.
    if (ibdcm::GetInterPixels(image, px) && static_cast<int>(image->getWidth()) == m_nWidth &&
        static_cast<int>(image->getHeight()) == m_nHeight) {
      if (AllocateForSamples() && StoreSamples(px)) {
        AppendToList();
      } else {
        DropPixels();
      }
    }
    delete image;  // deletes the file object with it
  }
  return IsAllocate() ? CBufferImage::GetBuffer() : nullptr;
}

void CGDicomFrame::DropPixels() {
  FreeMonochromeAndPacked();
  FreeColor();
  m_bShared = false;
}

// Frees the pixels if nobody uses them, writing a swap file first unless a whole one exists. The
// result tells whether a swap copy exists, except that pixels the frame does not own are left in
// place and reported as true.
bool CGDicomFrame::UnloadBuffer() {
  // Must not wait: ManageMemory calls this with the list mutex held, while the thread holding this
  // frame may be waiting for that mutex in AppendToList. Waiting here would deadlock the two.
  std::unique_lock<std::recursive_mutex> lock(m_csFrame, std::try_to_lock);
  if (!lock.owns_lock()) return m_bSwapped;  // busy: another thread is loading or using it
  if (!m_bOwner) return true;
  if (m_nLockCount != 0) return m_bSwapped;
  if (!IsAllocate()) return m_bSwapped;
  // A reload leaves the swap file and this flag in place, so a second eviction just frees the
  // memory without writing again.
  if (m_bSwapped) {
    KxDiagnosticAt(KxLevel::Trace, ".......... SWAP Free memory............ \n");
  } else {
    KxDiagnosticAt(KxLevel::Trace, ".......... SWAP Write ............ \n");
    std::string folder;
    {
      std::lock_guard<std::mutex> pl(s_pathMutex);
      folder = s_szTempPath;
    }
    std::string name;
    if (!folder.empty() && ibfiles::NewTempFile(folder, "G-", name)) {
      // Noted before the file is opened, so that the clean-up below also removes it when opening
      // or writing fails.
      m_strSwapFile = name;
      const HANDLE file = ibfiles::OpenForWriting(name);
      if (file != INVALID_HANDLE_VALUE) {
        // Bytes of one plane; planar colour writes three such blocks in the order red, green,
        // blue, which ReloadBuffer relies on.
        const uint64_t size = static_cast<uint64_t>(m_nBytesPerPixel) * m_nHeight * m_nWidth;
        bool ok;
        if (m_bColor && !m_bInterlaced)
          ok = ibfiles::WriteAll(file, m_pRed, size) && ibfiles::WriteAll(file, m_pGreen, size) &&
               ibfiles::WriteAll(file, m_pBlue, size);
        else
          ok = ibfiles::WriteAll(file, m_pData, size);
        // CloseHandle stands first so that the handle is closed even after a failed write; a
        // failed close also makes the copy invalid.
        ok = CloseHandle(file) && ok;
        m_bSwapped = ok;
      }
    }
    if (!m_bSwapped && !m_strSwapFile.empty()) {
      ibfiles::RemoveFile(m_strSwapFile);
      m_strSwapFile.clear();
    }
  }
  // Pixels that could be brought back from nowhere stay: a frame made from memory keeps
  // them unless the swap copy is whole.
  if (m_bSwapped || !m_strFileName.empty()) DropPixels();
  return m_bSwapped;
}

// Reads the swap copy back into new memory. The caller must hold m_csFrame and check IsAllocate
// afterwards.
bool CGDicomFrame::ReloadBuffer() {
  if (IsAllocate()) return true;
  if (!m_bSwapped || m_strSwapFile.empty()) return false;
  const HANDLE file = ibfiles::OpenForReading(m_strSwapFile);
  if (file == INVALID_HANDLE_VALUE) return true;
  m_bClearOnAllocate = false;  // read whole below, else dropped
  bool ok = CBufferImage::Allocate();
  m_bClearOnAllocate = true;
  const uint64_t size = static_cast<uint64_t>(m_nBytesPerPixel) * m_nHeight * m_nWidth;
  if (ok) {
    if (m_bColor && !m_bInterlaced)
      ok = ibfiles::ReadAll(file, m_pRed, size) && ibfiles::ReadAll(file, m_pGreen, size) &&
           ibfiles::ReadAll(file, m_pBlue, size);
    else
      ok = ibfiles::ReadAll(file, m_pData, size);
  }
  CloseHandle(file);
  if (!ok) {
    // A swap copy that cannot be read whole is dropped; the caller decodes the file again.
    KxDiagnosticAt(KxLevel::Warning, "Swap file %s could not be read whole; the frame is decoded again\n", m_strSwapFile.c_str());
    DropPixels();
    ibfiles::RemoveFile(m_strSwapFile);
    m_strSwapFile.clear();
    m_bSwapped = false;
  }
  return true;
}

// Evicts frames, oldest first, until the available memory exceeds the configured minimum plus
// bytesNeeded. With the 32 MB default and a request of 1048576, it stops once more than 34603008
// bytes are available. Pinned or busy frames are passed over, so the goal may not be reached.
void CGDicomFrame::ManageMemory(uint64_t bytesNeeded) {
  if (!m_bEnableMemoryManagement || s_nInstanceCount == 0) return;
  std::lock_guard<std::mutex> lock(s_csList);
  // Visited entries move to the end of the list, so the starting size limits the walk to one pass;
  // otherwise it could circle forever over frames that cannot be unloaded.
  size_t n = s_Bufferlist.size();
  auto it = s_Bufferlist.begin();
  const uint64_t wanted = s_ulMinFreeMemorySize.load() + bytesNeeded;
  while (n-- > 0 && it != s_Bufferlist.end()) {
    if (GetAvailableMemory(s_i64ProcessMaxMemory.load()) > wanted) break;
    CGDicomFrame* frame = *it;
    // Taken before the splice, since afterwards the iterator sits at the end of the list and its
    // successor is no longer the next candidate.
    auto next = std::next(it);
    frame->UnloadBuffer();
    s_Bufferlist.splice(s_Bufferlist.end(), s_Bufferlist, it);
    it = next;
  }
}

bool CGDicomFrame::RemoveDicomFrame(CGDicomFrame* frame) {
  if (!frame) return false;
  std::lock_guard<std::mutex> lock(s_csList);
  const size_t before = s_Bufferlist.size();
  // Erases every entry equal to frame, including repeats left by several loads.
  s_Bufferlist.remove(frame);
  return s_Bufferlist.size() != before;
}

// Creates the private swap folder and turns memory management on. A name containing a separator is
// refused, so the folder lands directly in the temporary directory. Once a folder exists, later
// calls keep it whatever name they pass.
bool CGDicomFrame::CreateTempPath(const char* folderName) {
  if (!folderName || !*folderName || std::strchr(folderName, '/') || std::strchr(folderName, '\\')) return false;
  std::lock_guard<std::mutex> pl(s_pathMutex);
  if (!s_szTempPath.empty()) {
    m_bEnableMemoryManagement = true;
    return true;
  }
  VARN_Utils::CFileOperation files;
  CString temp;
  if (!files.GetFullWindowDirectoryTemp(temp)) return false;
  std::string base = KxLatin9ToUtf8(static_cast<const char*>(temp));
  for (char& c : base)
    if (c == '\\') c = '/';
  if (!base.empty() && base.back() != '/') base += '/';
  // A new folder of the user's own (mode 0700).
  std::string created;
  if (!KxCreateUniqueFolder(ibfiles::SystemPath(base + folderName + "-").c_str(), created)) return false;
  s_szTempPath = ibfiles::NativePath(created);
  if (s_szTempPath.empty()) return false;
  // Registered once per process, even if the folder is removed and another one is created later.
  std::call_once(s_exitOnce, [] { std::atexit(&CGDicomFrame::RemoveTempPath); });
  m_bEnableMemoryManagement = true;
  return true;
}

// Leaves memory management on. With the path empty, UnloadBuffer writes no new swap files, and
// frames without a DICOM file or an existing swap copy keep their pixels.
void CGDicomFrame::RemoveTempPath() {
  std::lock_guard<std::mutex> pl(s_pathMutex);
  ibfiles::RemoveFolder(s_szTempPath);
  s_szTempPath.clear();
}

// Takes megabytes and stores bytes: 32 becomes 33554432. Negative values count as 0.
void CGDicomFrame::SetMinFreeMemorySize(int megabytes) {
  s_ulMinFreeMemorySize = static_cast<uint64_t>(std::max(megabytes, 0)) * 1048576ull;
}
int CGDicomFrame::GetMinFreeMemorySize() {
  return static_cast<int>(std::min<uint64_t>(s_ulMinFreeMemorySize.load(), 0x7FFFFFFF));
}
void CGDicomFrame::SetProcessMaxMemory(uint64_t megabytes) { s_i64ProcessMaxMemory = megabytes * 1048576ull; }
uint64_t CGDicomFrame::GetProcessMaxMemory() { return s_i64ProcessMaxMemory.load(); }
std::string CGDicomFrame::GetFrameTempPath() {
  std::lock_guard<std::mutex> pl(s_pathMutex);
  return s_szTempPath;
}
// Nothing to set up or tear down: s_csList is a std::mutex that constructs and destroys itself.
void CGDicomFrame::o_InitializeCriticalSectionCsList() {}
void CGDicomFrame::o_DeleteCriticalSectionCsList() {}
int CGDicomFrame::GetInstanceCount() { return s_nInstanceCount.load(); }
size_t CGDicomFrame::GetListCount() {
  std::lock_guard<std::mutex> lock(s_csList);
  return s_Bufferlist.size();
}
bool CGDicomFrame::IsMemoryManagementEnabled() { return m_bEnableMemoryManagement.load(); }
