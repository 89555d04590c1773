// An image of a series: its link-file entry and its loaders (local file, folder, download,
// the error image and the thumbnail).
#include <viewer/CViewerImage.h>

#include "TextNumbers.h"

#include <viewer/CVARNSerie.h>
#include <viewer/ViewerContext.h>

#include <imagebank/CJPEGImage.h>
#include <imagebank/CVARNImage.h>
#include <win32/diagnostics.h>
#include <win32/files.h>
#include <win32/resources.h>

#include <libintl.h>

#include <algorithm>
#include <cstring>

#define _(text) gettext(text)

using viewer::ToNumber;

namespace {

// The image's load buffer made to the size and filled.
bool FillLoadBuffer(CImage* image, const unsigned char* data, size_t size) {
  // The load buffer takes a 32-bit length, so a larger size is refused here, before the cast could
  // cut it short. Empty data is refused as well, and callers treat both like a failed allocation.
  if (!image || size == 0 || size > 0xffffffffULL) return false;
  auto length = static_cast<uint32_t>(size);
  return image->o_bAllocateMemoryForLoadBuffer(length) && image->o_bSetLoadBuffer(data, length);
}

// Replaces a mammography code by its meaning. The conversion works in place on a copy, so the
// original value can still be returned when the code is unknown or the result is empty.
std::string MammoLabel(const std::string& value) {
  std::string text = value;
  if (CDICOMImage::mammoImageViewToCodeValueCodeMeaning(&text) && !text.empty()) return text;
  return value;
}

}  // namespace

// Reads one image's block of key=value lines from the series link file. Sizes start at -1, which
// means "not listed" and is tested that way throughout the loaders. Unknown keys are skipped, and
// the block ends at the first line without an equal sign or at the end of the file. The result is
// true if at least one of the four image sizes was listed; an icon size alone is not enough.
bool CViewerImage::ReadLinkFileEntry(FILE* file, int index, fpos_t* position) {
  m_sizeJpeg = m_sizeWavelet = m_sizeDicom = m_sizeNative = m_sizeIcon = -1;
  m_imageNumber = 0;
  m_compression = 0;
  m_uid.clear();
  m_rs.clear();
  m_sp.clear();
  m_keyObject = false;
  m_width = m_height = -1;
  m_position = index;
  if (!file || !position) return false;
  char line[260];
  bool readAny = false;
  for (;;) {
    // The position is saved before each line is read. When the loop ends, it therefore points at
    // the start of the line that closed the block, not behind it, and the caller can go back to
    // that line.
    if (fgetpos(file, position) != 0) {
      KxDiagnosticAt(KxLevel::Error, "fgetpos error\n");
      return false;
    }
    if (!std::fgets(line, sizeof line, file)) break;
    readAny = true;
    const char* equal = std::strchr(line, '=');
    if (!equal) break;
    std::string key(line, static_cast<size_t>(equal - line));
    std::string value(equal + 1);
    while (!value.empty() && (value.back() == '\n' || value.back() == '\r')) value.pop_back();
    // A key with nothing after the equal sign is ignored, so "SWL=" leaves the size at -1 instead
    // of turning it into a number.
    if (value.empty()) continue;
    if (key == "SJL") m_sizeJpeg = ToNumber(value);
    else if (key == "SWLs") m_sizeWavelet = ToNumber(value);
    else if (key == "SWL") m_sizeDicom = ToNumber(value);
    else if (key == "SDN") m_sizeNative = ToNumber(value);
    else if (key == "Num") m_imageNumber = static_cast<int>(ToNumber(value));
    else if (key == "UID") m_uid = value;
    else if (key == "SIco") m_sizeIcon = ToNumber(value);
    else if (key == "TxComp") m_compression = static_cast<int>(ToNumber(value));
    else if (key == "KO") m_keyObject = ToNumber(value) != 0;
    else if (key == "RS") m_rs = value;
    else if (key == "SP") m_sp = value;
    else if (key == "Wi") m_width = static_cast<int>(ToNumber(value));
    else if (key == "He") m_height = static_cast<int>(ToNumber(value));
    else if (key == "Frm") m_framesListed = std::max(1, static_cast<int>(ToNumber(value)));
    else if (key == "00540220") m_view = MammoLabel(value);
    else if (key == "00200060") m_laterality = MammoLabel(value);
  }
  if (!readAny) return false;
  // Either DICOM form is enough here, the "SWL" size or the native "SDN" size.
  m_hasDicom = m_sizeDicom != -1 || m_sizeNative != -1;
  return !(m_sizeJpeg == -1 && m_sizeWavelet == -1 && m_sizeDicom == -1 && m_sizeNative == -1);
}

// Stores the path without touching the disk; LoadLocalFile checks that the file exists. The
// position counts from 0 and the image number from 1, so index 4 becomes image number 5.
bool CViewerImage::SetLocalFile(const std::string& path, int index) {
  m_localPath = path;
  m_position = index;
  m_imageNumber = index + 1;
  return true;
}

// Checks for the file first, so that a missing file gets its own message instead of the loader's.
// The frame count and the full progress are set only after a successful load.
bool CViewerImage::LoadLocalFile() {
  if (!Image() || m_localPath.empty()) return false;
  if (GetFileAttributesA(m_localPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
    SetLastError(_("The image file does not exist"));
    return false;
  }
  if (!Image()->o_bLoadDICOM(m_localPath.c_str(), true)) {
    SetLastError(Image()->GetLoadError());
    return false;
  }
  m_frameCount.store(Image()->o_nGetNumberOfFrame());
  m_progress.store(100);
  return true;
}

// Gives the file name, or the query part for kind 5, and the size listed for it. The name is
// appended to a folder or a base URL by the callers. A size of -1 can come back with a true result
// for kinds 1 and 15, so callers that depend on the size must test it.
bool CViewerImage::GetRemoteName(int kind, std::string& name, long long& size) const {
  name.clear();
  size = -1;
  switch (kind) {
    case 0:
    case 2: {
      if (m_sizeDicom == -1 && m_sizeNative == -1) return false;
      const std::string& type = m_record->downloadType;
      // The native file is taken when the download type asks for it, when it is larger than the
      // threshold in kilobytes, or when there is no other DICOM file. With a threshold of 500 the
      // limit is 512000 bytes: a native file of 600000 bytes is fetched as it is, and one of
      // 400000 gives way to the "_IMAGE.dic" file if that is listed.
      bool native = (type == "ImagesNatives" && m_sizeNative != -1) ||
                    (type == "ImagesCompresseesSeuil" && m_sizeNative != -1 &&
                     m_sizeNative > static_cast<long long>(m_record->nativeThreshold) * 1024) ||
                    m_sizeDicom == -1;
      name = "/" + m_uid + (native ? ".dicom" : "_IMAGE.dic");
      size = native ? m_sizeNative : m_sizeDicom;
      return true;
    }
    case 1:
      name = "/" + m_uid + "_IMAGE.mtw";
      size = m_sizeWavelet;
      return true;
    case 5:
      // This kind is a request by UID, not a stored file, so its size is unknown beforehand and
      // the 0 is not an expected length.
      name = "&SOPUID=" + m_uid;
      size = 0;
      return true;
    case 15:
      name = "/" + m_uid + "_ICONE.jpg";
      size = m_sizeIcon;
      return true;
    default:
      return false;
  }
}

// An image with its own m_sp is looked up under the patients folder of the series' first record.
// Otherwise its own record's folder is used.
bool CViewerImage::GetImageFolder(std::string& folder) const {
  folder.clear();
  if (!m_series) return false;
  SDownloadSeriesInfos* first = m_series->GetFirstRecord();
  if (!first) return false;
  folder = m_sp.empty() ? m_record->imageFolder : first->patientsFolder + m_sp;
  return true;
}

// Finds the address that GetRemoteName's result is appended to. False means there is no series, no
// first record, or an empty address.
bool CViewerImage::GetImageBaseURL(int kind, std::string& url) const {
  url.clear();
  if (!m_series) return false;
  SDownloadSeriesInfos* first = m_series->GetFirstRecord();
  if (!first) return false;
  std::string scheme = first->imageSource == viewer::SOURCE_HTTPS ? "https" : "http";
  // Without m_rs the record's ready-made addresses are used, and the conversion address is chosen
  // only for kind 5 in a JPEG-only series. With m_rs the address is put together from the first
  // record's scheme and server.
  if (m_rs.empty())
    url = (kind == 5 && first->HasJpegOnly()) ? m_record->conversionURL : m_record->baseURL;
  else
    url = scheme + "://" + first->server + "/" + m_rs;
  return !url.empty();
}

// Loads the image from the image folder, with m_reloading raised for the duration. Each way out
// after that lowers the flag again, and a new exit must do the same or the image would stay marked
// as reloading.
bool CViewerImage::LoadFromFolder(int kind) {
  if (!Image()) return false;
  m_reloading.store(true);
  std::string name, folder;
  long long size = 0;
  if (!GetRemoteName(kind, name, size) || !GetImageFolder(folder)) {
    SetLastError(_("The image has no file in the image folder"));
    m_reloading.store(false);
    return false;
  }
  bool ok = Image()->o_bLoadDICOM((folder + name).c_str(), true) != 0;
  // Kind 2 gets a second try in the record's own folder. This matters when m_sp sent the first try
  // elsewhere, since kinds 0 and 2 give the same file name.
  if (!ok && kind == 2 && GetRemoteName(0, name, size))
    ok = Image()->o_bLoadDICOM((m_record->imageFolder + name).c_str(), true) != 0;
  if (!ok) SetLastError(Image()->GetLoadError());
  else m_frameCount.store(Image()->o_nGetNumberOfFrame());
  m_reloading.store(false);
  m_shown.store(false);
  return ok;
}

// Fetches the file into the image's load buffer without decoding it. answerMissing is only ever
// cleared here, never set: false tells the caller that asking again is pointless, and an untouched
// value leaves a retry open. The caller must therefore set it before the call.
bool CViewerImage::DownloadToMemory(int kind, bool& answerMissing) {
  if (!Image()) return false;
  m_reloading.store(true);
  std::string name, base;
  long long expected = -1;
  if (!GetRemoteName(kind, name, expected) || !GetImageBaseURL(kind, base)) {
    // Nothing can be asked for: no answer will ever come.
    answerMissing = false;
    SetLastError(_("The image has no file on the image server"));
    m_reloading.store(false);
    return false;
  }
  std::vector<unsigned char> body;
  // The body may pass the size the link file announces by a small margin only; an image
  // of the conversion service (kind 5) has no announced size.
  const long long cap = kind == 5 || expected < 0 ? intake::kUnannouncedImageMaxBytes
                                                  : expected + intake::kImageSizeMarginBytes;
  // For kind 5 the expected size is passed as -1, because the 0 from GetRemoteName would otherwise
  // be taken for a real length.
  viewer::FetchResult result =
      viewer::FetchUrl(base + name, m_record->server, body, this, kind == 5 ? -1 : expected, cap);
  if (!result.complete) {
    SetLastError(result.error);
    // A refusal (4xx/5xx but for "not found") or a cut answer is final; no answer, a
    // "not found" and a cancel may be tried again.
    bool final = (result.answered && result.status != 404 && !result.cancelled) ||
                 result.error == _("The server's answer ended before the whole file arrived");
    if (final) answerMissing = false;
    m_reloading.store(false);
    return false;
  }
  // The server may report a missing image with this 15-byte text in an otherwise complete answer.
  // The test must come before the size check, which would treat the text as a wrong length and
  // rule out another try.
  if (body.size() == 15 && std::memcmp(body.data(), "URL introuvable", 15) == 0) {
    SetLastError(_("The image server does not have this image"));
    m_reloading.store(false);
    return false;
  }
  // With no announced size, the received length is taken as the expected one, so the check below
  // passes for this kind.
  if (kind == 5) expected = static_cast<long long>(body.size());
  // The margin only limits the transfer; the length itself must match exactly. With 1000 bytes
  // announced, an answer of 999 is refused.
  if (expected < 0 || static_cast<long long>(body.size()) != expected) {
    answerMissing = false;
    SetLastError(_("The image server's answer does not have the size the series link file gives"));
    m_progress.store(0);
    m_reloading.store(false);
    return false;
  }
  if (!FillLoadBuffer(Image(), body.data(), body.size())) {
    answerMissing = false;
    SetLastError(_("Not enough memory for the image"));
    m_reloading.store(false);
    return false;
  }
  m_progress.store(100);
  m_reloading.store(false);
  m_shown.store(false);
  return true;
}

// Puts a built-in DICOM image in place of one that could not be loaded, going through the same
// load buffer as a download.
bool CViewerImage::LoadErrorImage() {
  if (!Image()) return false;
  KxDiagnosticAt(KxLevel::Trace, "--------------- Load Error Image --------------- \n");
  // The French image is chosen for the language "FR", and the other one for every other setting.
  int id = viewer::CViewerContext::Get().GetLanguage() == "FR" ? 2323 : 2324;
  HMODULE module = GetModuleHandleA("koltoxu_viewer");
  HRSRC found = FindResourceA(module, MAKEINTRESOURCE(id), "DCM");
  if (!found) {
    KxDiagnosticAt(KxLevel::Error, "the error image resource %d is missing\n", id);
    return false;
  }
  HGLOBAL loaded = LoadResource(module, found);
  const void* data = loaded ? LockResource(loaded) : nullptr;
  DWORD size = SizeofResource(module, found);
  if (!data || size == 0) return false;
  if (!FillLoadBuffer(Image(), static_cast<const unsigned char*>(data), size)) return false;
  // The image is marked as the special error image before decoding starts, so the mark is already
  // there while o_bLoadDICOM runs.
  Image()->SetSpecialErrorImage(true);
  bool ok = Image()->o_bLoadDICOM() != 0;
  if (!ok) KxDiagnosticAt(KxLevel::Error, "error image: %s\n", Image()->GetLoadError().c_str());
  // The error flag and the frame count change only if the built-in image itself could be decoded.
  if (ok) {
    m_errorImage.store(true);
    m_frameCount.store(Image()->o_nGetNumberOfFrame());
  }
  m_reloading.store(false);
  return ok;
}

// Records the percentage, then passes on the series' answer. An image without a series always
// answers true.
bool CViewerImage::ReportProgress(int percent) {
  m_progress.store(percent);
  if (!m_series) return true;
  return m_series->ReportProgress(percent);
}

// The decision to stop belongs to the series, so an image without one is never cancelled through
// this method.
bool CViewerImage::ShouldCancel() { return m_series && m_series->ShouldStop(); }

// A thumbnail that is already loaded counts as success and the path is not read. The new icon is
// decoded in a local object, so a failed load leaves the image's icon untouched.
bool CViewerImage::LoadIconFromFile(const std::string& path) {
  if (m_iconLoaded.load()) return true;
  auto icon = std::make_unique<CJPEGImage>();
  if (!icon->o_bLoadJPEG(path.c_str())) return false;
  // The icon is stored before the flag is raised, so code that sees m_iconLoaded set also finds
  // the icon in place.
  m_icon = std::move(icon);
  m_iconLoaded.store(true);
  return true;
}

// Joins the image folder with the thumbnail name; for UID "1.2" the file is "/1.2_ICONE.jpg" under
// that folder.
bool CViewerImage::LoadIconFromFolder() {
  std::string folder, name;
  long long size = 0;
  if (!GetImageFolder(folder) || !GetRemoteName(15, name, size)) return false;
  return LoadIconFromFile(folder + name);
}

// Downloads the thumbnail into a separate JPEG object. Failures return false without setting an
// error text, and the main image's progress and reloading state are not touched.
bool CViewerImage::DownloadIcon() {
  if (m_iconLoaded.load()) return true;
  std::string base, name;
  long long size = 0;
  // An unlisted icon size of -1 stops here, before any request, because both the limit and the
  // length check below need a real size.
  if (m_sizeIcon == -1 || !GetImageBaseURL(15, base) || !GetRemoteName(15, name, size)) return false;
  std::vector<unsigned char> body;
  viewer::FetchResult result =
      viewer::FetchUrl(base + name, m_record->server, body, nullptr, m_sizeIcon, m_sizeIcon + intake::kImageSizeMarginBytes);
  // The thumbnail must have exactly the listed size, as the main image must, so a shortened file
  // never reaches the JPEG decoder.
  if (!result.complete || static_cast<long long>(body.size()) != m_sizeIcon || body.size() > 0xffffffffULL)
    return false;
  auto icon = std::make_unique<CJPEGImage>();
  if (!FillLoadBuffer(icon.get(), body.data(), body.size()) || icon->o_bLoadJPEG() != 1)
    return false;
  // As with the file version, the icon is put in place first and the flag is raised afterwards.
  m_icon = std::move(icon);
  m_iconLoaded.store(true);
  return true;
}
