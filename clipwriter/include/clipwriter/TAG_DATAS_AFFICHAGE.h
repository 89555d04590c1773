// The display settings under which one image added to a movie is rendered: window,
// rescale, inversion and up to two turns or flips of the picture.
#pragma once

#include <cstdint>

namespace namespaceVARNGestionMpeg {

// Codes of the two transforms; any other value (the dialog writes -1) means none.
enum E_TRANSFORMATION : int32_t {
  E_TRANSF_ROTATE_LEFT = 0,
  E_TRANSF_ROTATE_RIGHT = 1,
  E_TRANSF_FLIP_VERTICAL = 2,
  E_TRANSF_FLIP_HORIZONTAL = 3,
  E_TRANSF_NONE = -1
};

struct TAG_DATAS_AFFICHAGE {
  int32_t iWindowWidth = 1;        // stored values after rescale; <= 0 acts as 1
  int32_t iWindowCenter = 0;
  double dRescaleSlope = 1.0;      // applied to stored values before windowing
  double dRescaleIntercept = 0.0;  // added after the slope
  int32_t iInversion = 0;          // 1: shown inverted
  int32_t iTransformation1 = E_TRANSF_NONE;  // applied first
  int32_t iTransformation2 = E_TRANSF_NONE;  // applied second
};

}  // namespace namespaceVARNGestionMpeg
