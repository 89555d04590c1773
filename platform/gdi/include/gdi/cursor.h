// The mouse cursor's display count: the cursor shows while the count is 0 or more.
#pragma once

#include <win32/types.h>

// Adds one to the display count (show) or takes one away, and returns the new count.
// When the count crosses from 0 to -1 the application's cursor is hidden over its
// windows; crossing back shows it again. Without a GUI application only the count moves.
int ShowCursor(BOOL show);
