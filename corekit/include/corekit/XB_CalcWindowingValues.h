// The rule by which a mouse drag changes the window centre and width of an image.
#pragma once

// Updates *centre from the vertical move dy and *width from the horizontal move dx since
// the last call: each changes by a share of itself (0.02 % a pixel, 0.1 % coarse,
// 0.005 % fine) plus half the move (the whole move for one pixel or coarse, a third for
// fine moves of more than 2 pixels). The width stays at least 1; both are capped at 65536.
void XB_CalcWindowingValues(int dx, int dy, int* centre, int* width, bool fine, bool coarse);
