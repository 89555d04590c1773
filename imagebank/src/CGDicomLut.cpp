// DICOM LUTs and VOI windows, and the library's exception.
#include <imagebank/CGDicomLut.h>
#include <win32/diagnostics.h>

#include <dcmtk/config/osconfig.h>
#include <dcmtk/dcmdata/dcdeftag.h>
#include <dcmtk/dcmdata/dcitem.h>
#include <dcmtk/dcmdata/dcsequen.h>
#include <dcmtk/dcmdata/dcvrlo.h>
#include <dcmtk/dcmdata/dcvrus.h>
#include <dcmtk/dcmimgle/didocu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <tuple>

namespace {
// Builds and reads lookup tables that turn stored pixel values into output values, and wraps the
// library's error text. A table comes from a DICOM sequence item, from separate DICOM elements,
// from a linear rescale, or from a rescale passed through another table. Each path sets the entry
// count, bit depth and byte size first, because Allocate sizes the table from m_nTableBytes. The
// bytes sit in a shared pointer, so copies and equal rescales use one block, and m_pLut is a plain
// view of it that must change whenever m_table does. GetEntry turns the bytes back into numbers
// using the bit depth and the output sign.
const char kPrefix[] = "ERREUR IMAGEBANK : ";

// The modality LUTs made from a rescale, by what makes their table (input depth and sign, the
// samples' range, slope and intercept as their bits): the images of a series loaded on several
// threads share one table as long as one of them holds it.
using RescaleKey = std::tuple<int, bool, int, int, uint64_t, uint64_t>;
// The map holds weak pointers, so it never keeps a table alive by itself; an entry expires when
// the last LUT using that table lets go. Every use of the map happens under the lock.
struct RescaleTables {
  std::mutex lock;
  std::map<RescaleKey, std::weak_ptr<unsigned char[]>> tables;
};
// The static is initialised once even when several threads arrive together, and the object is
// never deleted, so a LUT made during process shutdown still finds a valid lock and map.
RescaleTables& TheRescaleTables() {
  static RescaleTables* tables = new RescaleTables;  // used until the process ends
  return *tables;
}
// Comparing bit patterns makes the key exact and keeps the map's ordering valid for every double.
// 0.0 and -0.0 count as different keys, which costs at most a second table.
uint64_t Bits(double v) {
  uint64_t b = 0;
  std::memcpy(&b, &v, sizeof b);
  return b;
}
}  // namespace

// The prefix is added only when the text doesn't hold it anywhere yet, so a message taken from one
// exception and put into another keeps a single prefix.
CImageBankException::CImageBankException(const std::string& message)
    : m_strMessage(message.find(kPrefix) != std::string::npos ? message : kPrefix + message) {}

CGDicomLut::CGDicomLut()
    : m_dCenter(0), m_dWidth(1.0), m_nMax(0), m_nMin(0), m_bInputSigned(false), m_bOutputSigned(false),
      m_nInputDepth(0), m_nOutputDepth(0), m_pLut(nullptr), m_nTableBytes(0), m_nBits(0), m_nEntries(0),
      m_nItemCount(0), m_usFirstEntry(0), m_nSeqGroup(-1), m_nSeqElement(-1), m_nLutNumber(0),
      m_eType(E_LUT_NONE) {}

// Delegating to the default constructor gives every member a defined value before the assignment
// runs.
CGDicomLut::CGDicomLut(const CGDicomLut& other) : CGDicomLut() { *this = other; }

CGDicomLut& CGDicomLut::operator=(const CGDicomLut& other) {
  if (this != &other) {
    // Copy leaves out the explanation and the two depths, so assignment adds them here. Clone
    // calls Copy alone, and its result has an empty explanation and depths of 0.
    Copy(other);
    m_strExplanation = other.m_strExplanation;
    m_nInputDepth = other.m_nInputDepth;
    m_nOutputDepth = other.m_nOutputDepth;
  }
  return *this;
}

CGDicomLut::~CGDicomLut() { Free(); }

void CGDicomLut::Copy(const CGDicomLut& o) {
  // Without this test a self-copy would free the table and then copy the empty pointer back.
  if (this == &o) return;
  Free();
  m_dCenter = o.m_dCenter;
  m_dWidth = o.m_dWidth;
  m_nMin = o.m_nMin;
  m_nMax = o.m_nMax;
  m_bInputSigned = o.m_bInputSigned;
  m_bOutputSigned = o.m_bOutputSigned;
  m_eType = o.m_eType;
  m_usFirstEntry = o.m_usFirstEntry;
  m_nSeqGroup = o.m_nSeqGroup;
  m_nSeqElement = o.m_nSeqElement;
  m_nLutNumber = o.m_nLutNumber;
  m_nBits = o.m_nBits;
  m_nEntries = o.m_nEntries;
  m_nItemCount = o.m_nItemCount;
  m_nTableBytes = o.m_nTableBytes;
  // The table is never written after it is made: the copy shares it.
  m_table = o.m_table;
  m_pLut = m_table.get();
  // Keeps the rule that a LUT without a table reports zero bytes.
  if (!m_pLut) m_nTableBytes = 0;
}

// Gives this LUT a private copy of a table that others also hold; a sole owner keeps what it has.
// If the new block can't be allocated, the LUT ends up without a table.
void CGDicomLut::Unshare() {
  if (!m_table || m_table.use_count() <= 1) return;
  // This extra reference keeps the old bytes alive, since Allocate drops m_table before the copy
  // below reads them.
  const std::shared_ptr<unsigned char[]> shared = m_table;
  if (Allocate()) std::memcpy(m_pLut, shared.get(), static_cast<size_t>(m_nTableBytes));
}

void CGDicomLut::SetInputSigned(bool v) {
  if (v != m_bInputSigned) Unshare();
  m_bInputSigned = v;
}

// Changes how GetEntry reads the bytes, not the bytes themselves: 0x9C reads as 156 unsigned and
// as -100 signed. The minimum, maximum and window aren't recomputed here.
void CGDicomLut::SetOutputSigned(bool v) {
  if (v != m_bOutputSigned) Unshare();
  m_bOutputSigned = v;
}

// The caller owns the returned object and must delete it. The table is shared with this LUT, not
// duplicated.
CGDicomLut* CGDicomLut::Clone() const {
  CGDicomLut* lut = new CGDicomLut();
  lut->Copy(*this);
  return lut;
}

// A new table of its own (the one held before, shared or not, is let go).
bool CGDicomLut::Allocate() {
  m_table.reset();
  m_pLut = nullptr;
  // The upper limit is 65536 entries of two bytes each. Callers set m_nTableBytes beforehand; on
  // failure it is put back to 0.
  if (m_nTableBytes < 1 || m_nTableBytes > 131072) {
    m_nTableBytes = 0;
    return false;
  }
  // The block is zero-filled and one byte longer than m_nTableBytes. A failed allocation of it
  // gives a null pointer, handled below, instead of an exception.
  m_table = std::shared_ptr<unsigned char[]>(new (std::nothrow) unsigned char[static_cast<size_t>(m_nTableBytes) + 1](),
                                             std::default_delete<unsigned char[]>());
  m_pLut = m_table.get();
  if (!m_pLut) {
    m_table.reset();
    m_nTableBytes = 0;
  }
  return m_pLut != nullptr;
}

void CGDicomLut::Free() {
  m_table.reset();
  m_pLut = nullptr;
  m_nTableBytes = 0;
}

// Returns 0 for a missing table, a negative index or an index past the stored bytes, so a 0
// doesn't prove that the entry exists. Up to 8 bits an entry takes one byte, above that two bytes
// in the machine's own order.
int CGDicomLut::GetEntry(int i) const {
  if (!m_pLut || i < 0) return 0;
  if (m_nBits <= 8) {
    if (i >= m_nTableBytes) return 0;
    return m_bOutputSigned ? static_cast<int>(static_cast<int8_t>(m_pLut[i])) : static_cast<int>(m_pLut[i]);
  }
  if (2 * i + 1 >= m_nTableBytes) return 0;
  uint16_t v;
  std::memcpy(&v, m_pLut + 2 * i, 2);
  return m_bOutputSigned ? static_cast<int16_t>(v) : v;
}

bool CGDicomLut::LoadLUT(const DiDocument* doc, const DcmTagKey& sequence, int index) {
  if (!doc) return false;
  return LoadLUT(doc->getDataset(), sequence, index);
}

// An unsupported sequence tag returns before anything changes. After that point the old table is
// gone, even if the load then fails. A good load ends in FillLut, which checks the size and
// computes the window.
bool CGDicomLut::LoadLUT(DcmItem* dataset, const DcmTagKey& sequence, int index) {
  if (!dataset) return false;
  if (sequence == DCM_ModalityLUTSequence)
    m_eType = E_LUT_MODALITY_SEQUENCE;
  else if (sequence == DCM_VOILUTSequence)
    m_eType = E_LUT_VOI;
  else if (sequence == DCM_PresentationLUTSequence)
    m_eType = E_LUT_PRESENTATION;
  else
    return false;
  Free();
  m_nSeqGroup = static_cast<int16_t>(sequence.getGroup());
  m_nSeqElement = static_cast<int16_t>(sequence.getElement());
  DcmSequenceOfItems* seq = nullptr;
  if (dataset->findAndGetSequence(sequence, seq).bad() || !seq) return false;
  const unsigned long count = seq->card();
  if (count == 0) return false;
  m_nItemCount = static_cast<int32_t>(count);
  // The item count and the requested index are recorded before the range test, so they can still
  // be read after an index out of range returned false.
  m_nLutNumber = index;
  if (index < 0 || static_cast<unsigned long>(index) >= count) return false;
  DcmItem* item = seq->getItem(static_cast<unsigned long>(index));
  if (!item) return false;
  const Uint16* desc = nullptr;
  unsigned long descCount = 0;
  DcmElement* descElem = nullptr;
  if (item->findAndGetElement(DCM_LUTDescriptor, descElem).good()) {
    // The descriptor's first two values may be stored as SS; read the raw 16-bit words.
    Uint16* words = nullptr;
    if (descElem->getUint16Array(words).good()) {
      desc = words;
      descCount = descElem->getLength() / 2;
    }
  }
  if (!desc || descCount < 3) {
    KxDiagnosticAt(KxLevel::Warning, "ERROR: incomplete information in LUT Descriptor");
    return false;
  }
  // The count is a 16-bit word and can't hold 65536, so 0 stands for that value.
  m_nEntries = desc[0] == 0 ? 65536 : desc[0];
  m_usFirstEntry = desc[1];
  m_nBits = desc[2];
  const Uint16* data = nullptr;
  unsigned long dataCount = 0;
  DcmElement* dataElem = nullptr;
  if (item->findAndGetElement(DCM_LUTData, dataElem).good()) {
    Uint16* words = nullptr;
    if (dataElem->getUint16Array(words).good() && words) {
      data = words;
      dataCount = dataElem->getLength() / 2;
    }
  }
  const char* explanation = nullptr;
  if (item->findAndGetString(DCM_LUTExplanation, explanation).good() && explanation)
    m_strExplanation = explanation;
  else
    m_strExplanation.clear();
  if (!data || dataCount == 0) {
    KxDiagnosticAt(KxLevel::Warning, "CGDicomLut::SetLUT - data are NULL\n");
    return false;
  }
  // Above 8 bits the words go on unchanged as bytes, so 4096 values arrive in FillLut as 8192
  // bytes.
  if (m_nBits > 8) {
    return FillLut(static_cast<int>(dataCount * 2), reinterpret_cast<const unsigned char*>(data));
  }
  // 8-bit entries: the low-order byte of each 16-bit value, one byte per entry.
  std::string bytes(dataCount, '\0');
  for (unsigned long i = 0; i < dataCount; ++i) bytes[i] = static_cast<char>(data[i] & 0xFF);
  return FillLut(static_cast<int>(dataCount), reinterpret_cast<const unsigned char*>(bytes.data()));
}

// Does the same work from three separate elements instead of a sequence item. The old table is
// dropped first, so every false return leaves the LUT empty. The data goes to FillLut as raw
// bytes, and 8-bit entries stored one per word are narrowed there.
bool CGDicomLut::LoadLUT(DcmUnsignedShort& descriptor, DcmLongString& explanation, DcmUnsignedShort& data,
                         E_DICOM_LUT_TYPE type) {
  Free();
  m_eType = type;
  m_nItemCount = 1;
  m_nLutNumber = 0;
  if (descriptor.getVM() != 3) return false;
  Uint16 v[3];
  for (unsigned long i = 0; i < 3; ++i)
    if (descriptor.getUint16(v[i], i).bad()) return false;
  m_nEntries = v[0] == 0 ? 65536 : v[0];
  m_usFirstEntry = v[1];
  m_nBits = v[2];
  OFString text;
  if (explanation.getOFString(text, 0).good())
    m_strExplanation = text.c_str();
  else
    m_strExplanation.clear();
  const int byteCount = static_cast<int>(data.getLength());
  Uint16* words = nullptr;
  if (byteCount > 0 && data.getUint16Array(words).bad()) {
    KxDiagnosticAt(KxLevel::Error, "CGDicomLut::SetLUT - ERROR Can't load data\n");
    return false;
  }
  if (!words || byteCount == 0) {
    KxDiagnosticAt(KxLevel::Warning, "CGDicomLut::SetLUT - data are NULL\n");
    return false;
  }
  return FillLut(byteCount, reinterpret_cast<const unsigned char*>(words));
}

// Takes a byte count equal to the entries, twice the entries, or the entries times the bytes each
// needs, and refuses others. With 256 entries of 8 bits, 256 bytes are copied as they are, while
// 512 bytes are read as words. The descriptor members must be set before the call.
bool CGDicomLut::FillLut(int byteCount, const unsigned char* data) {
  const int perEntry = (m_nBits + 7) / 8;
  const int64_t entries = m_nEntries;
  if (byteCount != entries * perEntry && byteCount != entries && byteCount != entries * 2) {
    KxDiagnosticAt(KxLevel::Warning, "CGDicomLut::SetLUT - ERROR in number of value in the LUT\n");
    return false;
  }
  if (byteCount == entries * 2 && m_nBits == 8) {
    m_nTableBytes = m_nEntries;
    if (!Allocate()) return false;
    // Takes the first byte of each word, which is the low-order one on a little-endian machine, so
    // the table ends up with one byte per entry.
    for (int i = 0; i < m_nEntries; ++i) m_pLut[i] = data[2 * i];
  } else {
    m_nTableBytes = byteCount;
    if (!Allocate()) return false;
    std::memcpy(m_pLut, data, static_cast<size_t>(byteCount));
  }
  // InitParams fails when all entries are equal, so a constant table is refused and freed.
  const bool ok = InitParams();
  if (!ok) Free();
  return ok;
}

// Finds the smallest entry not below low and the largest not above high. Entries 10, 30, 90 and
// 200 with the range 20 to 100 give 30 and 90. The results start crossed over, so when nothing
// fits, smallest can stay above largest; callers therefore test smallest < largest as well as the
// return value.
bool CGDicomLut::ScanRange(int low, int high, int& smallest, int& largest) const {
  if (!m_pLut) return false;
  if (m_nBits <= 8 && m_bOutputSigned) {
    smallest = 127;
    largest = -128;
  } else if (m_nBits <= 8) {
    smallest = 255;
    largest = 0;
  } else if (m_nBits <= 16 && m_bOutputSigned) {
    smallest = 32767;
    largest = -32768;
  } else if (m_nBits <= 16) {
    smallest = 65535;
    largest = 0;
  } else {
    // Depths above 16 bits aren't scanned. Equal results make both callers return false.
    smallest = largest = 0;
    return true;
  }
  // The scan stops at whichever is smaller, the declared entry count or what the stored bytes
  // hold.
  const int n = m_nBits <= 8 ? std::min(m_nEntries, m_nTableBytes) : std::min(m_nEntries, m_nTableBytes / 2);
  for (int i = 0; i < n; ++i) {
    const int v = GetEntry(i);
    if (v >= low && v < smallest) smallest = v;
    if (v <= high && v > largest) largest = v;
  }
  return true;
}

// Scans without limits and derives the full window: entries from 0 to 255 give width 255 and
// centre 127.5. The width is the plain difference, without adding 1.
bool CGDicomLut::InitParams() {
  int smallest = 0, largest = 0;
  if (!ScanRange(INT32_MIN, INT32_MAX, smallest, largest)) return false;
  m_nMin = smallest;
  m_nMax = largest;
  m_dWidth = largest - smallest;
  m_dCenter = largest - m_dWidth / 2;
  return smallest < largest;
}

// Moves only the window; m_nMin and m_nMax stay. When the scan ran but found no spread, the window
// has already been overwritten with a width of zero or less, so a false result must be heeded.
bool CGDicomLut::SetOptimumWindowingInRange(int low, int high) {
  int smallest = 0, largest = 0;
  if (!ScanRange(low, high, smallest, largest)) return false;
  m_dWidth = largest - smallest;
  m_dCenter = largest - m_dWidth / 2;
  return smallest < largest;
}

// Changes how the table is described, not its bytes. A signed input counts only with more than 256
// entries, and the output depth follows the table's own bit count.
bool CGDicomLut::SetLUTParams(int inputDepth, bool inputSigned, bool outputSigned) {
  if (!m_pLut) return false;
  if (inputDepth != m_nInputDepth || (inputSigned && m_nEntries > 256) != m_bInputSigned ||
      m_nOutputDepth != m_nBits || outputSigned != m_bOutputSigned)
    Unshare();
  m_nInputDepth = inputDepth;
  m_bInputSigned = inputSigned && m_nEntries > 256;
  m_nOutputDepth = m_nBits;
  m_bOutputSigned = outputSigned;
  return true;
}

// The first entry is kept as a 16-bit pattern, and the input sign decides its reading: 64512
// unsigned is -1024 signed.
int CGDicomLut::GetFirstEntry() const {
  return m_bInputSigned ? static_cast<int16_t>(m_usFirstEntry) : m_usFirstEntry;
}

// Answers 8 or 16 only, the larger of what the declared depth and the entry count call for. An
// 8-bit input with 4096 entries gives 16.
int CGDicomLut::GetInputDepth() const {
  const int a = m_nInputDepth <= 8 ? 8 : 16;
  const int b = m_nEntries <= 256 ? 8 : 16;
  return std::max(a, b);
}

// Tabulates slope * value + intercept for each stored value from first to last. It returns false
// without a table for a rescale that changes nothing, an inverted range or more than 65536 values.
bool CGDicomLut::CreateModalityLut(int inputDepth, bool inputSigned, int first, int last, double slope,
                                   double intercept) {
  Free();
  if (std::fabs(1.0 - slope) < 0.00001 && std::fabs(intercept) < 0.00001) return false;
  if (last < first) return false;
  // Here m_nMin and m_nMax take the range of the stored values, whereas InitParams fills them with
  // the range of the output.
  m_nMin = first;
  m_usFirstEntry = static_cast<uint16_t>(first);
  m_nMax = last;
  // Widened to 64 bits first, because last - first can overflow an int.
  const int64_t entries = static_cast<int64_t>(last) - first + 1;
  if (entries > 65536) return false;
  m_nEntries = static_cast<int32_t>(entries);
  m_eType = E_LUT_MODALITY_RESCALE;
  // A linear rescale has its extremes at the two ends, and a negative slope swaps them, hence the
  // max and min below. Values 0 to 4095 with slope 1 and intercept -1024 give -1024 and 3071, so
  // width 4095 and centre 1023.5.
  const float a = static_cast<float>(intercept + slope * first);
  const float b = static_cast<float>(intercept + slope * last);
  const float high = std::max(a, b), low = std::min(a, b);
  m_dWidth = high - low;
  m_dCenter = high - static_cast<float>(m_dWidth) / 2;
  const int64_t value = static_cast<int64_t>(std::fabs(high) + 0.5f);
  const int64_t lowValue = low < 0 ? static_cast<int64_t>(std::fabs(low)) : 0;
  // Counts the bits both magnitudes need, then rounds up to an even number of at least 8. For 3071
  // and 1024 the loop stops at 12; a count of 9 would become 10.
  int bits = 1;
  while (bits < 16 && ((value >> bits) != 0 || (lowValue >> bits) != 0)) ++bits;
  bits = std::max(8, (bits + 1) / 2 * 2);
  // Signed bytes hold -128 .. 127 only: wider signed values take 16-bit entries, or they
  // would come back with another sign (-156 read as 100).
  if (bits == 8 && low < 0 && (low < -128.0f || high > 127.0f)) bits = 10;
  m_nBits = bits;
  m_bInputSigned = inputSigned;
  m_bOutputSigned = low < 0;
  m_nOutputDepth = bits;
  m_nInputDepth = inputDepth;
  m_nTableBytes = static_cast<int32_t>(entries * (bits <= 8 ? 1 : 2));
  // The same rescale over the same samples gives the same table: one held already is shared.
  RescaleTables& tables = TheRescaleTables();
  // The key holds every input the table bytes depend on, so equal keys mean equal bytes.
  const RescaleKey key{inputDepth, inputSigned, first, last, Bits(slope), Bits(intercept)};
  // Held while the table is built too, so a second thread asking for the same rescale waits and
  // then finds it.
  std::lock_guard<std::mutex> guard(tables.lock);
  if (auto found = tables.tables.find(key); found != tables.tables.end()) {
    // lock() yields null when the last owner has gone, and the table is then built again. All
    // other members are set by now, so a hit only needs the pointers.
    if (std::shared_ptr<unsigned char[]> held = found->second.lock()) {
      m_table = std::move(held);
      m_pLut = m_table.get();
      return true;
    }
  }
  if (!Allocate()) return false;
  for (int j = 0; j < m_nEntries; ++j) {
    // Fractions are cut towards zero: 1.5 becomes 1 and -1.5 becomes -1.
    const int v = static_cast<int>(std::trunc(static_cast<double>(a) + slope * j));
    if (bits <= 8) {
      // The cast keeps the low 8 bits, so -100 is stored as 156, and GetEntry restores it through
      // m_bOutputSigned.
      m_pLut[j] = static_cast<unsigned char>(v);
    } else {
      const uint16_t w = static_cast<uint16_t>(v);
      std::memcpy(m_pLut + 2 * j, &w, 2);
    }
  }
  // Tables no LUT holds any more are forgotten as new ones come.
  for (auto it = tables.tables.begin(); it != tables.tables.end();) it = it->second.expired() ? tables.tables.erase(it) : std::next(it);
  tables.tables[key] = m_table;
  return true;
}

// Folds a rescale and an existing table into one: each stored value is rescaled, rounded, turned
// into an index of the given table and looked up. The result has one entry for each value from
// first to last.
bool CGDicomLut::CreateModalityLutThrough(int inputDepth, bool inputSigned, int first, int last, double slope,
                                          double intercept, const CGDicomLut& table) {
  // Free below would destroy the source if it were this same object.
  if (&table == this) return false;
  Free();
  if (!table.HasLut() || table.GetNumberOfEntry() <= 0 || last < first) return false;
  const int64_t entries = static_cast<int64_t>(last) - first + 1;
  if (entries > 65536) return false;
  m_nEntries = static_cast<int32_t>(entries);
  m_usFirstEntry = static_cast<uint16_t>(first);
  m_eType = E_LUT_MODALITY_SEQUENCE;
  m_strExplanation = table.GetExplantion();
  // Entries are written as whole bytes or words, so a 12-bit source gives a 16-bit result.
  m_nBits = table.GetNumberOfBits() <= 8 ? 8 : 16;
  m_bInputSigned = inputSigned;
  m_bOutputSigned = table.IsOutputSigned();
  m_nOutputDepth = m_nBits;
  m_nInputDepth = inputDepth;
  m_nTableBytes = static_cast<int32_t>(entries * (m_nBits <= 8 ? 1 : 2));
  if (!Allocate()) return false;
  const int firstStored = table.GetFirstEntry(), count = table.GetNumberOfEntry();
  for (int j = 0; j < m_nEntries; ++j) {
    // Rounds halves upwards: 2.5 becomes 3 and -2.5 becomes -2.
    const double stored = std::floor(slope * (static_cast<double>(first) + j) + intercept + 0.5);
    // Values outside the table take its first or last entry. With first entry 100, 256 entries and
    // slope 2, stored value 60 gives index 20, 10 gives 0 and 200 gives 255. Clamping comes before
    // the cast, so a huge value can't overflow the int.
    const int k = static_cast<int>(std::clamp(stored - firstStored, 0.0, count - 1.0));
    const int v = table.GetEntry(k);
    if (m_nBits <= 8) {
      m_pLut[j] = static_cast<unsigned char>(v);
    } else {
      const uint16_t w = static_cast<uint16_t>(v);
      std::memcpy(m_pLut + 2 * j, &w, 2);
    }
  }
  if (!InitParams()) {
    Free();
    return false;
  }
  return true;
}

// Writes the table as text: two header lines, then one line for each entry with its input value
// and output.
bool CGDicomLut::SaveLut(const char* path) const {
  if (!m_pLut || !path) return false;
  FILE* f = std::fopen(path, "w");
  if (!f) return false;
  std::fprintf(f, "%d\n", m_nEntries < 256 ? 256 : 65536);
  std::fprintf(f, "%d\n", 1);
  for (int i = 0; i < m_nEntries; ++i) {
    int v = GetEntry(i);
    // Signed 16-bit entries are printed as their unsigned pattern, so -1024 appears as 64512.
    if (m_nBits > 8) v &= 0xFFFF;
    std::fprintf(f, "%5d\t->\t%d\n", static_cast<int>(m_usFirstEntry) + i, v);
  }
  // Buffered text may reach the disk only on closing, so a late write error shows up in this
  // result.
  return std::fclose(f) == 0;
}
