// TCP ports of the loopback interface for the servers that tests start (print server,
// store peers, HTTP servers).
#pragma once

namespace kxtest {

// A free TCP port of the loopback interface (0 when none could be had).
int FreeLoopbackPort();
// True when something accepts a connection on the loopback port now.
bool AcceptsOnLoopback(int port);
// True once something accepts connections on the loopback port (waits at most seconds).
bool WaitForLoopbackPort(int port, int seconds = 20);

}  // namespace kxtest
