// The codec configuration folder of one Xvid pass: "codecConf.txt" (one "key value" line
// per integer or text field, in the order of the fields) and the files "data0" to
// "data3" (the four byte arrays), giving the 3012-byte configuration structure the
// compressor receives as its private state.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace CodecConfig {

inline constexpr size_t kStateSize = 3012;    // the configuration structure
inline constexpr size_t kBufferSize = 3020;   // the buffer it is read into
inline constexpr size_t kTextLength = 260;    // each text field, zero included

// Offsets of the fields the writer replaces after loading.
inline constexpr size_t kOffsetBitrate = 4;
inline constexpr size_t kOffsetStats = 12;
inline constexpr size_t kOffsetDesiredQuant = 276;

enum class FieldKind { Integer, Text, Data };

struct Field {
  const char* key;
  FieldKind kind;
  size_t offset;
  size_t size;
};

// The 78 fields in file order.
const Field* Fields(size_t& count);

// Reads the folder into state (kBufferSize bytes, already cleared by the caller). False
// with error = "Codec config file not found: " and the missing file's path.
bool LoadFolder(const std::string& folder, unsigned char* state, std::string& error);

int32_t ReadInt(const unsigned char* state, size_t offset);
void WriteInt(unsigned char* state, size_t offset, int32_t value);

}  // namespace CodecConfig
