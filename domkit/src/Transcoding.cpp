// ISO-8859-15 <-> UTF-16 conversions through one transcoder of the XML library, and a
// file manager for the library that hands file names to the system as UTF-8.
#include "Transcoding.h"

#include <domkit/XStr.h>
#include <win32/codepage.h>

#include <win32/files.h>
#include <win32/posixcalls.h>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/util/PlatformUtils.hpp>
#include <xercesc/util/XMLResourceIdentifier.hpp>
#include <xercesc/util/TransService.hpp>
#include <xercesc/util/XMLExceptMsgs.hpp>
#include <xercesc/util/XMLFileMgr.hpp>
#include <xercesc/util/XMLString.hpp>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <mutex>

// Converts texts between ISO-8859-15, UTF-16 and UTF-8, and decides which files a document may
// pull in. StartLayer and StopLayer count starts and keep one shared transcoder alive between
// them; ToLocal and ToUnicode use it under g_mutex and turn to the platform's tables when there is
// none. File names go another way: SystemPath produces UTF-16, which Utf8FileMgr turns into UTF-8
// for the C library. During a parse, FolderEntities compares an external entity's folder with the
// document's and answers with the file or with an empty source.
XERCES_CPP_NAMESPACE_USE

namespace {

// The system's narrow texts are ISO-8859-15 whatever the process locale.
constexpr const char* kLocalEncoding = "ISO-8859-15";
// The control character that the transcoder writes for an unrepresentable character.
constexpr char kSubstitute = '\x1A';

// Not recursive: code that holds it must not call ToLocal or ToUnicode, which lock it too.
std::mutex g_mutex;  // guards the transcoder (not thread-safe) and the start count
XMLTranscoder* g_transcoder = nullptr;
int g_started = 0;

// UTF-16 to UTF-8, for file names handed to the system.
std::string Utf16ToUtf8(const XMLCh* text) {
  std::string out;
  if (!text) return out;
  for (const XMLCh* p = text; *p; ++p) {
    uint32_t c = *p;
    // Joins a surrogate pair: D83D DE00 gives 0x10000 + (0x3D << 10) + 0x200 = 0x1F600. At the
    // last character p[1] is the terminator, which fails the range test.
    if (c >= 0xD800 && c <= 0xDBFF && p[1] >= 0xDC00 && p[1] <= 0xDFFF) {
      c = 0x10000 + ((c - 0xD800) << 10) + (p[1] - 0xDC00);
      ++p;
    }
    if (c < 0x80) {
      out += static_cast<char>(c);
    } else if (c < 0x800) {
      out += static_cast<char>(0xC0 | (c >> 6));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
      // The euro sign, 0x20AC, becomes the bytes E2 82 AC.
      out += static_cast<char>(0xE0 | (c >> 12));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
      out += static_cast<char>(0xF0 | (c >> 18));
      out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (c & 0x3F));
    }
  }
  return out;
}

// UTF-8 to UTF-16 (paths coming back from the system); bytes that are not UTF-8 are
// taken as ISO-8859-1.
std::u16string Utf8ToUtf16(const char* text) {
  std::u16string out;
  const auto* p = reinterpret_cast<const unsigned char*>(text);
  while (p && *p) {
    uint32_t c = *p;
    // The lead byte tells how many continuation bytes should follow. The terminator fails the test
    // below and ends it, so a text cut in mid-character is not read past its end.
    int extra = c >= 0xF0 ? 3 : c >= 0xE0 ? 2 : c >= 0xC0 ? 1 : 0;
    bool ok = extra > 0;
    for (int i = 1; ok && i <= extra; ++i) ok = (p[i] & 0xC0) == 0x80;
    if (ok) {
      // Keeps the payload of the lead byte: 5, 4 or 3 bits for one, two or three extra bytes. C3
      // A9 gives (3 << 6) | 0x29 = 0xE9.
      c &= 0x3F >> extra;
      for (int i = 1; i <= extra; ++i) c = (c << 6) | (p[i] & 0x3F);
      p += extra + 1;
    } else {
      // c still holds the byte itself, so a lone E9 gives the same character as the pair C3 A9.
      ++p;
    }
    if (c >= 0x10000) {
      // Splits a character above 16 bits into a surrogate pair, the inverse of the sum in
      // Utf16ToUtf8.
      c -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (c >> 10));
      out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
      out += static_cast<char16_t>(c);
    }
  }
  return out;
}

// The result belongs to the caller, who must free it through the same manager. The extra unit
// holds the terminator, which s.size() does not count.
XMLCh* CopyToManager(const std::u16string& s, MemoryManager* manager) {
  auto* out = static_cast<XMLCh*>(manager->allocate((s.size() + 1) * sizeof(XMLCh)));
  std::memcpy(out, s.data(), s.size() * sizeof(XMLCh));
  out[s.size()] = 0;
  return out;
}

// The library's own POSIX file manager converts names through the process locale, which
// loses every accented letter under the "C" locale; this one uses UTF-8.
class Utf8FileMgr : public XMLFileMgr {
 public:
  FileHandle fileOpen(const XMLCh* path, bool toWrite, MemoryManager* const manager) override {
    return fileOpen(Utf16ToUtf8(path).c_str(), toWrite, manager);
  }
  FileHandle fileOpen(const char* path, bool toWrite, MemoryManager* const) override {
    // A file that cannot be opened gives a null handle, not an exception. Mode "wb" empties an
    // existing file.
    return std::fopen(path, toWrite ? "wb" : "rb");
  }
  FileHandle openStdIn(MemoryManager* const) override {
    // A duplicate, so that closing the stream leaves descriptor 0 open.
    int fd = dup(0);
    return fd < 0 ? nullptr : fdopen(fd, "rb");
  }
  void fileClose(FileHandle f, MemoryManager* const manager) override {
    if (!f) ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::CPtr_PointerIsZero, manager);
    // Closing writes out what is still buffered, so a failure here can mean lost data and is
    // raised.
    if (std::fclose(static_cast<FILE*>(f)) != 0)
      ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotCloseFile, manager);
  }
  void fileReset(FileHandle f, MemoryManager* const manager) override {
    if (std::fseek(static_cast<FILE*>(f), 0, SEEK_SET) != 0)
      ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotResetFile, manager);
  }
  XMLFilePos curPos(FileHandle f, MemoryManager* const manager) override {
    long pos = std::ftell(static_cast<FILE*>(f));
    if (pos < 0) ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotGetCurPos, manager);
    return static_cast<XMLFilePos>(pos);
  }
  XMLFilePos fileSize(FileHandle f, MemoryManager* const manager) override {
    FILE* file = static_cast<FILE*>(f);
    // The position is remembered and restored, so asking for the size does not disturb a read in
    // progress.
    long cur = std::ftell(file);
    if (cur < 0) ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotGetCurPos, manager);
    if (std::fseek(file, 0, SEEK_END) != 0)
      ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotSeekToEnd, manager);
    long end = std::ftell(file);
    if (end < 0 || std::fseek(file, cur, SEEK_SET) != 0)
      ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotSeekToPos, manager);
    return static_cast<XMLFilePos>(end);
  }
  XMLSize_t fileRead(FileHandle f, XMLSize_t byteCount, XMLByte* buffer, MemoryManager* const manager) override {
    FILE* file = static_cast<FILE*>(f);
    size_t n = std::fread(buffer, 1, byteCount, file);
    // A short count is normal at the end of the file; it is an exception when the stream reports
    // an error.
    if (n < byteCount && std::ferror(file))
      ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotReadFromFile, manager);
    return n;
  }
  void fileWrite(FileHandle f, XMLSize_t byteCount, const XMLByte* buffer, MemoryManager* const manager) override {
    if (!buffer) ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::CPtr_PointerIsZero, manager);
    // A partial write throws, and during a save that exception reaches the catch block of
    // CGXML::Save, which then returns false.
    if (std::fwrite(buffer, 1, byteCount, static_cast<FILE*>(f)) != byteCount)
      ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotWriteToFile, manager);
  }
  XMLCh* getFullPath(const XMLCh* const srcPath, MemoryManager* const manager) override {
    std::string resolved;
    if (!KxRealPath(Utf16ToUtf8(srcPath), resolved))
      ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotGetBasePathName, manager);
    return CopyToManager(Utf8ToUtf16(resolved.c_str()), manager);
  }
  XMLCh* getCurrentDirectory(MemoryManager* const manager) override {
    std::string dir;
    if (!KxCurrentFolder(dir))
      ThrowXMLwithMemMgr(XMLPlatformUtilsException, XMLExcepts::File_CouldNotGetBasePathName, manager);
    return CopyToManager(Utf8ToUtf16(dir.c_str()), manager);
  }
  bool isRelative(const XMLCh* const toCheck, MemoryManager* const) override {
    // A null or empty name counts as not relative.
    return toCheck && toCheck[0] != 0 && toCheck[0] != u'/';
  }
};

}  // namespace

namespace XML::detail {

// Requires an initialised library, whose transcoding service and file manager are used here.
void StartLayer() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // Later starts just raise the count and share what the first one set up.
  if (g_started++ > 0) return;
  XMLTransService::Codes result = XMLTransService::Ok;
  // When the library has no transcoder for the encoding, the pointer stays null and conversions
  // use the platform's tables.
  g_transcoder = XMLPlatformUtils::fgTransService->makeNewTranscoderFor(kLocalEncoding, result, 16 * 1024,
                                                                         XMLPlatformUtils::fgMemoryManager);
  // Replace the library's file manager; the library deletes whichever it holds when it stops.
  delete XMLPlatformUtils::fgFileMgr;
  XMLPlatformUtils::fgFileMgr = new Utf8FileMgr;
}

void StopLayer() {
  std::lock_guard<std::mutex> lock(g_mutex);
  // A stop without a start does nothing, and after two starts the first stop just lowers the count
  // to 1. The file manager is left to the library, which deletes it on termination.
  if (g_started == 0 || --g_started > 0) return;
  delete g_transcoder;
  g_transcoder = nullptr;
}

}  // namespace XML::detail

namespace XML {

std::string ToLocal(const XMLCh* text) {
  std::string out;
  if (!text || !*text) return out;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_transcoder) {
    // One byte a character at most; a character Latin-9 cannot hold takes the
    // transcoder's substitute, which is shown as '?'.
    const XMLSize_t length = XMLString::stringLen(text);
    XMLByte chunk[4096];
    for (XMLSize_t done = 0; done < length;) {
      XMLSize_t eaten = 0;
      const XMLSize_t made =
          g_transcoder->transcodeTo(text + done, length - done, chunk, sizeof chunk, eaten, XMLTranscoder::UnRep_RepChar);
      // Without progress the loop would not end; what has been converted so far is returned.
      if (eaten == 0) break;
      out.append(reinterpret_cast<const char*>(chunk), made);
      done += eaten;
    }
    for (char& c : out)
      if (c == kSubstitute) c = '?';
  } else {
    // Converted before the layer started: the platform's own table.
    for (const XMLCh* p = text; *p; ++p) {
      // A negative answer means that Latin-9 has no such character.
      const int byte = KxUnicodeToLatin9(*p);
      out += byte < 0 ? '?' : static_cast<char>(byte);
    }
  }
  return out;
}

std::u16string ToUnicode(const char* text) {
  std::u16string out;
  if (!text || !*text) return out;
  std::lock_guard<std::mutex> lock(g_mutex);
  if (g_transcoder) {
    TranscodeFromStr wide(reinterpret_cast<const XMLByte*>(text), std::strlen(text), g_transcoder);
    out.assign(wide.str(), wide.length());
  } else {
    // The cast matters where char is signed: the byte E9 would otherwise arrive as a negative
    // number.
    for (const char* p = text; *p; ++p) out += static_cast<char16_t>(KxLatin9ToUnicode(static_cast<unsigned char>(*p)));
  }
  return out;
}

std::u16string ToUnicode(const std::string& text) { return ToUnicode(text.c_str()); }

// A null text gives an empty local form, so localForm() is not null after this constructor.
XStr::XStr(const XMLCh* text) {
  std::string local = ToLocal(text);
  m_pLocalForm = new char[local.size() + 1];
  std::memcpy(m_pLocalForm, local.c_str(), local.size() + 1);
}

XStr::XStr(const char* text) {
  std::u16string wide = ToUnicode(text);
  m_pUnicodeForm = new XMLCh[wide.size() + 1];
  std::memcpy(m_pUnicodeForm, wide.c_str(), (wide.size() + 1) * sizeof(XMLCh));
}

// One of the two pointers is null, which delete[] accepts.
XStr::~XStr() {
  delete[] m_pLocalForm;
  delete[] m_pUnicodeForm;
}

}  // namespace XML

namespace XML::detail {

// The name is handled as UTF-8 between the two steps and leaves as UTF-16, the form the library's
// file classes take. On false, out is unchanged.
bool SystemPath(const char* path, std::u16string& out) {
  std::string posix;
  if (!KxToPosixPath(path, posix)) return false;
  out = Utf8ToUtf16(posix.c_str());
  return true;
}

namespace {

// The real folder of an existing file, or empty.
std::string RealFolder(const std::string& posix) {
  std::string r;
  if (!KxRealPath(posix, r)) return std::string();
  const size_t slash = r.rfind('/');
  // "/data/a.xml" gives "/data", while "/a.xml" gives "/": the slash of the root folder has to
  // stay.
  return slash == std::string::npos ? std::string() : r.substr(0, slash == 0 ? 1 : slash);
}

// A local path named by a system identifier: a plain path, or a file URL of this
// machine ("file:///x", "file://localhost/x"); empty for any other URL.
std::string LocalPath(std::string id) {
  if (id.compare(0, 7, "file://") == 0) {
    id.erase(0, 7);
    if (id.compare(0, 9, "localhost") == 0) id.erase(0, 9);
    if (id.empty() || id[0] != '/') return std::string();
    std::string decoded;  // %XX escapes of the URL
    for (size_t i = 0; i < id.size(); ++i) {
      // "%20" becomes a space. An incomplete escape, or one without two hexadecimal digits, is
      // kept as written.
      if (id[i] == '%' && i + 2 < id.size() && std::isxdigit(static_cast<unsigned char>(id[i + 1])) &&
          std::isxdigit(static_cast<unsigned char>(id[i + 2]))) {
        decoded += static_cast<char>(std::stoi(id.substr(i + 1, 2), nullptr, 16));
        i += 2;
      } else {
        decoded += id[i];
      }
    }
    return decoded;
  }
  // Any other scheme ("http:", "ftp:", "jar:", ...) names something that is not a local file.
  const size_t colon = id.find(':');
  const size_t slash = id.find_first_of("/\\");
  if (colon != std::string::npos && colon > 1 && (slash == std::string::npos || colon < slash)) return std::string();
  return id;
}

}  // namespace

FolderEntities::FolderEntities(const XMLCh* documentId, CError* errors) : m_errors(errors) {
  // m_folder stays empty for a document in memory, or when the real folder cannot be found;
  // resolveEntity then refuses what it is asked for.
  if (documentId) m_folder = RealFolder(Utf16ToUtf8(documentId));
}

InputSource* FolderEntities::resolveEntity(XMLResourceIdentifier* resource) {
  const XMLCh* systemId = resource ? resource->getSystemId() : nullptr;
  const std::string id = systemId ? Utf16ToUtf8(systemId) : std::string();
  if (!m_folder.empty() && !id.empty()) {
    const std::string path = LocalPath(id);
    std::string latin9, posix;
    // KxToPosixPath is given narrow text, so the UTF-8 name goes through Latin-9 first; a name
    // that fails either conversion is refused.
    if (!path.empty() && KxUtf8ToLatin9(path, latin9) && KxToPosixPath(latin9.c_str(), posix)) {
      // A relative name is taken from the document's folder, not from the process's current one.
      if (posix[0] != '/') posix = m_folder + "/" + posix;
      std::string resolved;
      // The real folders must be equal, so subfolders are excluded too: for a document in /data,
      // "a.dtd" passes, while "sub/a.dtd" lies in /data/sub and is refused. The source gets the
      // resolved path, and the parser takes ownership of it.
      if (RealFolder(posix) == m_folder && KxRealPath(posix, resolved))
        return new LocalFileInputSource(Utf8ToUtf16(resolved.c_str()).c_str());
    }
  }
  const std::string shown = id.empty() ? std::string("(public identifier only)") : id;
  // This entry makes Load return false, although the parser goes on with the empty source returned
  // below.
  if (m_errors) m_errors->AddError(ERR_FATAL, ("external entity refused: " + shown).c_str());
  // Static because the source does not adopt the buffer and is used after this function returns;
  // its length of 0 makes the entity empty.
  static const XMLByte kNothing[] = {0};
  return new MemBufInputSource(kNothing, 0, systemId ? systemId : u"refused", false);
}

}  // namespace XML::detail
