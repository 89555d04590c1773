/*
 * Fills a flat byte structure from a folder, driven by one table that gives each field's kind,
 * offset and size. Text lines are matched to fields by position alone; the key at the start of a
 * line is not compared with the table. Data arrays take no line but consume the next numbered file
 * instead. Reordering the table therefore changes which line or file lands at which offset.
 */
#include <clipwriter/CodecConfig.h>

#include <corekit/CFileOperation.h>
#include <win32/files.h>
#include <win32/handles.h>

#include <charconv>
#include <cstdlib>
#include <cstring>
#include <limits>

namespace CodecConfig {

namespace {

using K = FieldKind;

// Every field of the structure, in the order of the text file (data arrays have no line:
// they come from the next data file).
constexpr Field kFields[] = {
    {"mode", K::Integer, 0, 4},
    {"bitrate", K::Integer, 4, 4},
    {"desired_size", K::Integer, 8, 4},
    {"stats", K::Text, 12, 260},
    {"use_2pass_bitrate", K::Integer, 272, 4},
    {"desired_quant", K::Integer, 276, 4},
    {"profile_name", K::Text, 280, 260},
    {"profile", K::Integer, 540, 4},
    {"quant_type", K::Integer, 544, 4},
    {"qmatrix_intra", K::Data, 548, 64},
    {"qmatrix_inter", K::Data, 612, 64},
    {"lum_masking", K::Integer, 676, 4},
    {"interlacing", K::Integer, 680, 4},
    {"qpel", K::Integer, 684, 4},
    {"gmc", K::Integer, 688, 4},
    {"reduced_resolution", K::Integer, 692, 4},
    {"use_bvop", K::Integer, 696, 4},
    {"max_bframes", K::Integer, 700, 4},
    {"bquant_ratio", K::Integer, 704, 4},
    {"bquant_offset", K::Integer, 708, 4},
    {"packed", K::Integer, 712, 4},
    {"closed_gov", K::Integer, 716, 4},
    {"display_aspect_ratio", K::Integer, 720, 4},
    {"ar_x", K::Integer, 724, 4},
    {"ar_y", K::Integer, 728, 4},
    {"par_x", K::Integer, 732, 4},
    {"par_y", K::Integer, 736, 4},
    {"ar_mode", K::Integer, 740, 4},
    {"num_zones", K::Integer, 744, 4},
    {"zones", K::Data, 748, 2048},
    {"cur_zone", K::Integer, 2796, 4},
    {"rc_reaction_delay_factor", K::Integer, 2800, 4},
    {"rc_averaging_period", K::Integer, 2804, 4},
    {"rc_buffer", K::Integer, 2808, 4},
    {"discard1pass", K::Integer, 2812, 4},
    {"keyframe_boost", K::Integer, 2816, 4},
    {"kfthreshold", K::Integer, 2820, 4},
    {"kfreduction", K::Integer, 2824, 4},
    {"curve_compression_high", K::Integer, 2828, 4},
    {"curve_compression_low", K::Integer, 2832, 4},
    {"overflow_control_strength", K::Integer, 2836, 4},
    {"twopass_max_overflow_improvement", K::Integer, 2840, 4},
    {"twopass_max_overflow_degradation", K::Integer, 2844, 4},
    {"target_size", K::Integer, 2848, 4},
    {"subtitle_size", K::Integer, 2852, 4},
    {"container_type", K::Integer, 2856, 4},
    {"hours", K::Integer, 2860, 4},
    {"minutes", K::Integer, 2864, 4},
    {"seconds", K::Integer, 2868, 4},
    {"fps", K::Integer, 2872, 4},
    {"audio_mode", K::Integer, 2876, 4},
    {"audio_type", K::Integer, 2880, 4},
    {"audio_rate", K::Integer, 2884, 4},
    {"audio_size", K::Integer, 2888, 4},
    {"motion_search", K::Integer, 2892, 4},
    {"vhq_mode", K::Integer, 2896, 4},
    {"chromame", K::Integer, 2900, 4},
    {"cartoon_mode", K::Integer, 2904, 4},
    {"turbo", K::Integer, 2908, 4},
    {"max_key_interval", K::Integer, 2912, 4},
    {"frame_drop_ratio", K::Integer, 2916, 4},
    {"min_iquant", K::Integer, 2920, 4},
    {"max_iquant", K::Integer, 2924, 4},
    {"min_pquant", K::Integer, 2928, 4},
    {"max_pquant", K::Integer, 2932, 4},
    {"min_bquant", K::Integer, 2936, 4},
    {"max_bquant", K::Integer, 2940, 4},
    {"trellis_quant", K::Integer, 2944, 4},
    {"num_threads", K::Integer, 2948, 4},
    {"fourcc_used", K::Integer, 2952, 4},
    {"vop_debug", K::Integer, 2956, 4},
    {"debug", K::Integer, 2960, 4},
    {"display_status", K::Integer, 2964, 4},
    {"full1pass", K::Integer, 2968, 4},
    {"cpu", K::Integer, 2972, 4},
    {"ci_valid", K::Integer, 2976, 4},
    {"ci", K::Data, 2980, 28},
    {"save", K::Integer, 3008, 4},
};
// Guards the number of entries only, not their offsets. Each offset must equal the previous offset
// plus its size, ending at 3008 + 4 = 3012, which is kStateSize. Of the 78 fields 4 are data
// arrays, so a full text file has 74 lines.
static_assert(sizeof(kFields) / sizeof(kFields[0]) == 78);

// The text file read line by line as the C library's fgets does: at most limit - 1
// characters a call (a longer line is read on in the next call), the line end removed.
class Lines {
 public:
  explicit Lines(std::string text) : m_text(std::move(text)) {}
  // The limit counts a terminating zero, as with fgets. With a limit of 5, "abcdefg" and its line
  // end come back as "abcd" and then "efg". An overlong line thus uses up several calls and shifts
  // every field after it. At the end of the text the answer is false and the caller's line is left
  // as it was.
  bool Next(size_t limit, std::string& line) {
    if (m_at >= m_text.size()) return false;
    size_t end = m_at;
    while (end < m_text.size() && end - m_at < limit - 1 && m_text[end] != '\n') ++end;
    if (end < m_text.size() && m_text[end] == '\n' && end - m_at < limit - 1) ++end;
    line = m_text.substr(m_at, end - m_at);
    // The position moves on before the line is shortened, so characters cut off below are not read
    // again.
    m_at = end;
    const size_t zero = line.find('\0');  // the C library's string stops there
    if (zero != std::string::npos) line.resize(zero);
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
    return true;
  }

 private:
  std::string m_text;
  size_t m_at = 0;
};

// The text after the first space (empty when there is none).
std::string Value(const std::string& line) {
  // Only the first space separates, so a text value may contain spaces itself: "profile_name my
  // profile" gives "my profile".
  const size_t space = line.find(' ');
  return space == std::string::npos ? std::string() : line.substr(space + 1);
}

// Decimal conversion as the C library's: leading white space skipped, one sign, digits
// up to the first other character; 0 when there are none; clamped to 32 bits.
int32_t Decimal(const std::string& text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t' || text[i] == '\r' || text[i] == '\n' ||
                             text[i] == '\v' || text[i] == '\f'))
    ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  int64_t value = 0;
  while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
    value = value * 10 + (text[i++] - '0');
    // Stops before a long run of digits can overflow 64 bits; the value is already beyond the
    // 32-bit range and gets clamped. "9999999999" gives 2147483647, while "-12x" simply ends at
    // the letter and gives -12.
    if (value > int64_t{1} << 32) break;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return std::numeric_limits<int32_t>::max();
  if (value < std::numeric_limits<int32_t>::min()) return std::numeric_limits<int32_t>::min();
  return static_cast<int32_t>(value);
}

// The first bytes of a file (at most size); false when it cannot be opened.
bool ReadStart(const std::string& path, unsigned char* into, size_t size) {
  HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                            nullptr);
  if (file == INVALID_HANDLE_VALUE) return false;
  size_t done = 0;
  // One call may deliver fewer bytes than asked for, so reading goes on until the array is full.
  // The end of the file or a read error ends the loop with the bytes obtained so far, and the
  // result is still true.
  while (done < size) {
    DWORD read = 0;
    if (!ReadFile(file, into + done, static_cast<DWORD>(size - done), &read, nullptr) || read == 0) break;
    done += read;
  }
  CloseHandle(file);
  return true;
}

}  // namespace

// The table is static and constant: the pointer stays valid for the whole run and must not be
// freed.
const Field* Fields(size_t& count) {
  count = sizeof(kFields) / sizeof(kFields[0]);
  return kFields;
}

int32_t ReadInt(const unsigned char* state, size_t offset) {
  // Lowest byte first, whatever the alignment of the offset: E8 03 00 00 gives 1000. The bytes are
  // widened to unsigned before shifting so that the top one does not shift into a sign bit. The
  // caller must make sure that four bytes exist at the offset.
  return static_cast<int32_t>(static_cast<uint32_t>(state[offset]) | (static_cast<uint32_t>(state[offset + 1]) << 8) |
                              (static_cast<uint32_t>(state[offset + 2]) << 16) |
                              (static_cast<uint32_t>(state[offset + 3]) << 24));
}

void WriteInt(unsigned char* state, size_t offset, int32_t value) {
  const uint32_t v = static_cast<uint32_t>(value);
  // The reverse of ReadInt; going through unsigned makes -1 four bytes of FF.
  for (int i = 0; i < 4; ++i) state[offset + i] = static_cast<unsigned char>(v >> (8 * i));
}

bool LoadFolder(const std::string& folder, unsigned char* state, std::string& error) {
  const std::string textPath = folder + "\\codecConf.txt";
  if (!VARN_Utils::CFileOperation::IsFileExist(CString(textPath.c_str()))) {
    error = "Codec config file not found: " + textPath;
    return false;
  }
  char* bytes = nullptr;
  int length = 0;
  if (!VARN_Utils::CFileOperation::LoadFileInMemory(textPath.c_str(), bytes, length)) {
    error = "Codec config file not found: " + textPath;
    return false;
  }
  // The text is copied into a string, so the loaded buffer can be freed right away. A null buffer
  // counts as an empty text.
  Lines text(bytes ? std::string(bytes, static_cast<size_t>(length)) : std::string());
  std::free(bytes);
  int dataFile = 0;
  bool ok = true;
  std::string line;
  for (const Field& field : kFields) {
    if (field.kind == FieldKind::Integer) {
      // When the text runs out early, the remaining fields keep what the caller put there, which
      // is zero for a cleared buffer. A line without a value writes 0.
      if (text.Next(2000, line)) WriteInt(state, field.offset, Decimal(Value(line)));
    } else if (field.kind == FieldKind::Text) {
      if (text.Next(10000, line)) {
        // Cut to 259 characters so that the wiped field keeps at least one terminating zero.
        const std::string value = Value(line).substr(0, kTextLength - 1);
        std::memset(state + field.offset, 0, kTextLength);
        std::memcpy(state + field.offset, value.data(), value.size());
      }
    } else {
      // The number counts data fields only: data0 and data1 fill the two 64-byte matrices, data2
      // the 2048 bytes of zones and data3 the 28 bytes of ci.
      const std::string dataPath = folder + "\\data" + std::to_string(dataFile);
      // A shorter file fills only the beginning of the array.
      if (!ReadStart(dataPath, state + field.offset, field.size)) {
        error = "Codec config file not found: " + dataPath;
        // Fields read before the missing file stay in the state, so after a false result its
        // contents are only partly filled.
        ok = false;
        break;
      }
      ++dataFile;
    }
  }
  return ok;
}

}  // namespace CodecConfig
