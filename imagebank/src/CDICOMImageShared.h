// Helpers shared by the source files of the DICOM image object.
#pragma once

#include <string>

namespace ibimage {

// Pixel spacing categories of the image classes.
inline int SpacingCategory(const std::string& uid) {
  static const char* const cat1[] = {"1.2.840.10008.5.1.4.1.1.12.1", "1.2.840.10008.5.1.4.1.1.12.2"};
  static const char* const cat2[] = {"1.2.840.10008.5.1.4.1.1.2", "1.2.840.10008.5.1.4.1.1.4",
                                     "1.2.840.10008.5.1.4.1.1.129", "1.2.840.10008.5.1.4.1.1.128"};
  static const char* const cat3[] = {
      "1.2.840.10008.5.1.4.1.1.4.1",    "1.2.840.10008.5.1.1.30",         "1.2.840.10008.5.1.1.29",
      "1.2.840.10008.5.1.4.1.1.7.4",    "1.2.840.10008.5.1.4.1.1.7.3",    "1.2.840.10008.5.1.4.1.1.7.1",
      "1.2.840.10008.5.1.4.1.1.7.2",    "1.2.840.10008.5.1.4.1.1.481.1",  "1.2.840.10008.5.1.4.1.1.6.1",
      "1.2.840.10008.5.1.4.1.1.3.1",    "1.2.840.10008.5.1.4.1.1.77.1.1", "1.2.840.10008.5.1.4.1.1.77.1.2",
      "1.2.840.10008.5.1.4.1.1.77.1.4", "1.2.840.10008.5.1.4.1.1.77.1.3"};
  // The whole UID is compared, not a prefix: 1.2.840.10008.5.1.4.1.1.4 is category 2 while
  // 1.2.840.10008.5.1.4.1.1.4.1 is category 3.
  for (const char* u : cat1)
    if (uid == u) return 1;
  for (const char* u : cat2)
    if (uid == u) return 2;
  for (const char* u : cat3)
    if (uid == u) return 3;
  // An unlisted, empty or still padded UID falls into category 0.
  return 0;
}

// An empty text is not colour, but every other text that is not exactly one of the two grey names
// is, so padding must be removed first: "MONOCHROME2 " with its trailing space would count as
// colour.
inline bool IsColourInterpretation(const std::string& pi) {
  return !pi.empty() && pi != "MONOCHROME1" && pi != "MONOCHROME2";
}

// Zero bytes are removed at the end only, spaces at both ends; inner spaces stay.
inline std::string Trim(std::string s) {
  while (!s.empty() && (s.back() == ' ' || s.back() == '\0')) s.pop_back();
  while (!s.empty() && s.front() == ' ') s.erase(0, 1);
  return s;
}

}  // namespace ibimage
