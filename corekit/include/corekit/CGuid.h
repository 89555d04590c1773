// GUIDs: creation and the standard 36-character text form. The object keeps the last
// error of GetGuid.
#pragma once

#include <corekit/CFExeption.h>
#include <win32/guid.h>

#include <string>

namespace VARN_Utils {

class CGuid : public CFExeption {
 public:
  CGuid() = default;
  CGuid(const CGuid&) = default;
  CGuid& operator=(const CGuid&) = default;
  virtual ~CGuid() = default;

  // A new random GUID (the nil GUID when the system gives none).
  static GUID GenerateId();
  // "xxxxxxxx-xxxx-xxxx-xxxx-xxxxxxxxxxxx", lower case, no braces.
  static std::string Id2string(const GUID& id);
  // The GUID of that text; all zeros when it does not parse.
  static GUID String2id(const std::string& text);
  // Whether a comes before b in the system's order of GUIDs.
  static bool Lt(const GUID& a, const GUID& b);

  // text := the text of a new GUID; false with the last error set when none can be made.
  bool GetGuid(std::string& text);
};

}  // namespace VARN_Utils
