// Sleep: suspends the calling thread for at least that many milliseconds.
#pragma once

#include <win32/types.h>

void Sleep(DWORD milliseconds);
