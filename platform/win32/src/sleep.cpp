/*
 * Blocks the calling thread for at least the given milliseconds.
 */
#include <win32/sleep.h>

#include <chrono>
#include <thread>

void Sleep(DWORD milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }
