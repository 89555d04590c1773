// The titles of the key object selection documents the program makes (CVARNKO's root
// concept): the document titles of DICOM's "DCM" coding scheme it offers, in the order the
// title list shows them, codes 113000 to 113009 and then 113037. The meanings are message
// ids: whoever shows or writes one translates it. One table for the viewer's key-object
// flow and the title dialog.
#pragma once

#include <iterator>

struct KeyObjectTitleCode {
  const char* codeValue;
  const char* codeMeaning;
};

inline constexpr const char* kKeyObjectTitleScheme = "DCM";

inline constexpr KeyObjectTitleCode kKeyObjectTitles[] = {
    {"113000", "Of Interest"},
    {"113001", "Rejected for Quality Reasons"},
    {"113002", "For Referring Physician"},
    {"113003", "For Surgery"},
    {"113004", "For Teaching"},
    {"113005", "For Conference"},
    {"113006", "For Therapy"},
    {"113007", "For Patient"},
    {"113008", "For Peer Review"},
    {"113009", "For Research"},
    {"113037", "Rejected for Patient Safety Reasons"},
};

inline constexpr int kKeyObjectTitleCount = static_cast<int>(std::size(kKeyObjectTitles));
