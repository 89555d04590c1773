// One frame of a DICOM image in the process-wide frame cache. When memory runs short the
// cache frees the pixels of the frames loaded longest ago that nobody holds, after writing
// them once to a swap file in a private folder; a frame whose pixels are gone reads them
// back from its swap file, or decodes them again from its DICOM file.
#pragma once

#include <imagebank/CBufferImage.h>
#include <imagebank/DicomTypes.h>
#include <mfc/CString.h>

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

class CGDicomFrame : public CBufferImage {
 public:
  CGDicomFrame(const CString& fileName, ibdcm::E_VarnTransferSyntax transferSyntax, unsigned long frameIndex,
               int width, int height, int depth, bool isSigned, bool interlaced);
  // A frame is one entry of the cache with its own lock and swap file: it is not copied.
  CGDicomFrame(const CGDicomFrame&) = delete;
  CGDicomFrame& operator=(const CGDicomFrame&) = delete;
  ~CGDicomFrame() override;

  // Takes ownership of `pixels` (or allocates, when null) and puts the frame on the cache list.
  bool SetBuffer(int width, int height, int depth, bool isSigned, bool interlaced, bool aligned,
                 unsigned char* pixels);
  // Locks the frame in memory and returns its pixels, loading them when needed; null when
  // they cannot be had. Every call is matched by one unlock, also after a null result.
  unsigned char* GetBuffer() override;
  void unlock();
  // Allocates the frame's own pixels, fills them from decoded samples (converting their
  // width) and puts the frame on the cache list.
  bool SetBufferFromSamples(const ibdcm::InterPixels& pixels);
  // Takes decoded samples that already have the frame's form as its pixels without a copy
  // and puts the frame on the cache list; the decoder keeps owning them (so the frame is
  // never evicted) until KeepOwnCopy. False, and nothing changed, when they need converting.
  bool ShareSamples(const ibdcm::InterPixels& pixels);
  // A frame sharing a decoder's samples copies them into memory of its own, before that
  // decoder goes; false when the copy could not be made (the frame then has no pixels).
  bool KeepOwnCopy();
  bool IsShared() const { return m_bShared; }
  int GetLockCount();
  bool IsSwapped() const { return m_bSwapped.load(); }

  // Frees frames, oldest first, until bytesNeeded fits beside the minimum free memory.
  static void ManageMemory(uint64_t bytesNeeded);
  static bool RemoveDicomFrame(CGDicomFrame* frame);
  // Makes the process's private swap folder (mode 0700) named after folderName under the
  // user's temporary folder and switches memory management on. The folder and what is
  // left in it are removed at exit (or by RemoveTempPath).
  static bool CreateTempPath(const char* folderName);
  static void RemoveTempPath();
  static void SetMinFreeMemorySize(int megabytes);
  static int GetMinFreeMemorySize();
  static void SetProcessMaxMemory(uint64_t megabytes);
  static uint64_t GetProcessMaxMemory();
  static std::string GetFrameTempPath();
  static void o_InitializeCriticalSectionCsList();
  static void o_DeleteCriticalSectionCsList();
  static int GetInstanceCount();
  // Entries on the cache list (a frame may appear more than once).
  static size_t GetListCount();
  static bool IsMemoryManagementEnabled();

 protected:
  unsigned char* LoadDicomFrame();
  bool ReloadBuffer();
  bool UnloadBuffer();
  bool WasLoaded() const { return m_bLoaded; }
  bool Allocate() override;
  // Bytes of all planes: width × height × bytes per pixel × planes.
  uint64_t FrameBytes() const;
  void AppendToList();
  // Frees the pixels (and only them) without touching the cache list.
  void DropPixels();
  // Copies decoded samples into the (already allocated) buffer, converting their width.
  bool StoreSamples(const ibdcm::InterPixels& pixels);
  // Allocates the frame's pixels without clearing them, for StoreSamples to fill.
  bool AllocateForSamples();

  std::recursive_mutex m_csFrame;
  int32_t m_nLockCount;
  std::string m_strFileName;  // native (UTF-8) path of the DICOM file; empty for frames from memory
  ibdcm::E_VarnTransferSyntax m_eTransferSyntax;
  uint32_t m_ulFrameIndex;
  bool m_bLoaded;
  std::atomic<bool> m_bSwapped;
  bool m_bShared = false;  // the pixels belong to the decoder that made them (ShareSamples)
  std::string m_strSwapFile;
};
