// The overlay-text configuration of images, read from the image-information XML
// ("root" > "ImageInfos" or "PrintInfos" > "Config" ...): for each configuration its
// matching tags and its groups of text lines by position, each line made of literal
// parts and DICOM value parts, or computed by the factory (NonDicomInfo).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace IIB {

// One part of a line: a DICOM value (kind 0) or a literal (kind 1).
struct CImageInfosPart {
  enum { kValue = 0, kLiteral = 1 };
  uint16_t group = 0xFFFF;
  uint16_t element = 0xFFFF;
  int32_t kind = kLiteral;
  float factor = 0;      // multiplier of decimal values; 0: none
  int32_t precision = -1;  // decimals of decimal values; -1: none
  bool suffix = false;
  bool prefix = false;
  bool translate = false;  // the literal is translated through the message catalogue
  std::string text;
};

class CImageInfosItem {
 public:
  static constexpr uint32_t kNoColour = 0xFFFEFF;
  CImageInfosItem() = default;
  CImageInfosItem(const CImageInfosItem&) = default;
  CImageInfosItem& operator=(const CImageInfosItem&) = default;
  virtual ~CImageInfosItem();

  std::vector<CImageInfosPart> parts;
  std::string font;
  std::string style;
  float fontScaling = 1.0f;
  uint32_t colour = kNoColour;  // red the lowest byte
  std::string nonDicomInfo;     // a line computed by the factory
};

class CImageInfosItemGroup {
 public:
  CImageInfosItemGroup() = default;
  CImageInfosItemGroup(const CImageInfosItemGroup&) = default;
  CImageInfosItemGroup& operator=(const CImageInfosItemGroup&) = default;
  virtual ~CImageInfosItemGroup();

  std::string position;
  std::vector<CImageInfosItem> items;
  std::vector<std::string> objects;  // kinds of graphic objects ("scale")
};

class CImageInfosConfig {
 public:
  struct MatchingTag {
    uint16_t group;
    uint16_t element;
    std::string pattern;
  };
  CImageInfosConfig() = default;
  CImageInfosConfig(const CImageInfosConfig&) = default;
  CImageInfosConfig& operator=(const CImageInfosConfig&) = default;
  virtual ~CImageInfosConfig();

  std::string name;
  float fontScaling = 1.0f;
  std::vector<MatchingTag> matchingTags;
  std::vector<CImageInfosItemGroup> groups;
};

class CImageInfos {
 public:
  CImageInfos() = default;
  CImageInfos(const CImageInfos&) = default;
  CImageInfos& operator=(const CImageInfos&) = default;
  virtual ~CImageInfos();

  // Reads the configurations of the section (element name) of a file or of an XML text
  // in memory, appended in document order. False when the document does not load, has
  // no "root" or no such section, or a configuration misses a required attribute (the
  // configurations read so far stay).
  bool Load(const char* path, const char* section);
  bool Load(const void* xml, unsigned length, const char* section);

  std::vector<CImageInfosConfig> configs;
};

}  // namespace IIB
