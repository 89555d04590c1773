// Enumerations shared by every graphic element: element types (also the manager's
// tools), colour roles, coordinate spaces of vertices, anchors of static elements and
// the shutter modes of closed shapes.
#pragma once

#include <cstdint>

// Element type, and in a manager the current tool. Values 0-55 belong to this library,
// 101 and above to the elements that the workspaces and the viewer derive.
enum GE_Mode : int32_t {
  GE_MODE_NONE = 0,
  GE_MODE_LINE = 1,
  GE_MODE_ANGLE = 2,
  GE_MODE_SIMPLEARROW = 3,
  GE_MODE_SIMPLEARROW_TOOL = 4,
  GE_MODE_ARROW = 5,
  GE_MODE_ARROWTEXT = 6,
  GE_MODE_RECTANGLE = 7,
  GE_MODE_ELLIPSE = 8,
  GE_MODE_CIRCLE = 9,
  GE_MODE_CALIPER = 10,
  GE_MODE_LINEFIRST = 11,
  GE_MODE_ORTHOGONALDISTANCE = 12,
  GE_MODE_3POINTCIRCLE = 13,
  GE_MODE_LINECENTER = 14,
  GE_MODE_DISTANCERATIO = 15,
  GE_MODE_RECIST_MANUAL = 16,
  GE_MODE_RECIST_CONTOUR = 17,
  GE_MODE_LINEPREVIOUS = 18,
  GE_MODE_PIXELVALUE = 19,
  GE_MODE_ZOOM = 20,
  GE_MODE_LIST = 21,
  GE_MODE_TEXT = 22,
  GE_MODE_BOUNDINGBOXTEXT = 23,
  GE_MODE_CROSS = 24,
  GE_MODE_SPLINE = 25,
  GE_MODE_POLYGON = 26,
  GE_MODE_COMPOSITE = 27,
  GE_MODE_STEP = 28,
  GE_MODE_STATICTEXT = 29,
  GE_MODE_RULER = 37,
  GE_MODE_MULTICHOICE = 38,
  GE_MODE_TEXTBUTTON = 39,
  GE_MODE_MULTICHOICEMENU = 40,
  GE_MODE_FREEHAND = 41,
  GE_MODE_CHECKBOX = 42,
  GE_MODE_3DREFPOINT = 43,
  GE_MODE_ICON = 44,
  GE_MODE_GRAPH = 45,
  GE_MODE_TEXTRESULT = 46,
  GE_MODE_SLIDER = 47,
  GE_MODE_DISPLAYEDSPLINE = 48,
  GE_MODE_BITMAP = 49,
  GE_MODE_TOOLTIP = 50,
  GE_MODE_NODATAMESSAGE = 51,
  GE_MODE_RASTERICON = 52,
  GE_MODE_BAR = 53,
  GE_MODE_BARCHART = 54,
  GE_MODE_TARGET = 55,
};

// Colour roles of the element properties.
enum GE_ColorMode : int32_t {
  GE_COLOR_INTERACTIVE = 0,
  GE_COLOR_HIGHLIGHT = 1,
  GE_COLOR_CONTRAST = 2,
  GE_COLOR_STATIC = 3,
};

// The space a vertex is expressed in.
enum GE_CoordsMode : int32_t {
  GE_COORDS_IMAGE = 0,
  GE_COORDS_SCREEN = 1,
  GE_COORDS_VIEW_FRACTION = 2,     // x of the view width, y of its height
  GE_COORDS_CENTER_OFFSET = 3,     // from the view centre, in units of its smaller side
  GE_COORDS_DISPLAYAREA = 4,       // fractions of the container's display area
  GE_COORDS_UNDEFINED = 5,
};

// Anchor of static elements, counter-clockwise from the right.
enum GE_Dir : int32_t {
  GE_DIR_RIGHT = 0,
  GE_DIR_TOPRIGHT = 1,
  GE_DIR_TOP = 2,
  GE_DIR_TOPLEFT = 3,
  GE_DIR_LEFT = 4,
  GE_DIR_BOTTOMLEFT = 5,
  GE_DIR_BOTTOM = 6,
  GE_DIR_BOTTOMRIGHT = 7,
  GE_DIR_CENTER = 8,
};

// How a closed shape covers the image: outline only, inside painted over, outside
// painted over.
enum GE_ShutterMode : int32_t {
  GE_SHUTTER_NONE = 0,
  GE_SHUTTER_INSIDE = 1,
  GE_SHUTTER_OUTSIDE = 2,
};
