// Values shared by the toolbar documents, their readers and the button images: the two
// image sizes, the button states, a command's name and action type, the font handed
// down a toolbar, and the process-wide image-button switch.
#pragma once

#include <win32/types.h>

#include <cstdint>
#include <string>

// Which size of a button image: small (resource type of "RepRCSmall") or big ("RepRCBig").
enum ZRMFC_eTypeImage : int32_t {
  ZRMFC_IMAGE_SMALL = 0,
  ZRMFC_IMAGE_BIG = 1,
};

// The state a button is painted in; a new button stage holds ZRMFC_STATE_NONE, which
// paints the background colour only.
enum ZRMFC_eStateButton : int32_t {
  ZRMFC_STATE_NORMAL = 1,
  ZRMFC_STATE_DISABLED = 2,
  ZRMFC_STATE_PUSHED = 4,
  ZRMFC_STATE_FOCUSED = 8,
  ZRMFC_STATE_NONE = 16,
};

// The name and the action type ("global", "active", "mixed" or empty) of a command.
struct TAG_sINFOS_CMD {
  std::string name;
  std::string actionType;
};

// A font handed down the toolbar: cell height in pixels and face name.
struct ZRMFC_FontDesc {
  int32_t size = 10;
  std::string faceName = "Arial";
};

// The process-wide image-button mode: only while it is on are button images taken from
// the identifier document and painted from the image module. The image button class
// derives from this holder, so the switch reads ZRMFC_VARNButton::NEWBUTTON there.
struct ZRMFC_ImageButtonSwitch {
  static bool NEWBUTTON;
};
