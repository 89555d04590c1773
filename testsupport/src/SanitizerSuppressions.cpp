// Sanitizer suppressions of every test program; our own code is never suppressed.
// Leak checker (AddressSanitizer builds):
// - fontconfig, which the platform's text measurement reaches through Qt, keeps caches it
//   never frees.
// - Debian's Xerces-C 3.2 carries a patch against a use after free in external DTD reading
//   "at the expense of a memory leak": every document with an external DTD leaves the
//   scanner's entity declaration of that DTD (about 128 bytes) unreleased. The input source
//   our entity resolver hands over is adopted and released by the parser; the leak is not in
//   our code. Without frame pointers in the library, the allocation's stack ends in the
//   prolog scanner, so that is the frame matched.
// - libdbus, which Qt's xcb platform opens for the desktop's services, keeps its connection
//   buffers for the process's life.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:xercesc_3_2::XMLScanner::scanProlog\n"
         "leak:libdbus-1.so\n";
}

// ThreadSanitizer with clang's OpenMP run-time (make test-tsan-omp): the run-time's own
// start-up, before its Archer tool reports its synchronisation, and the lock that Archer
// itself takes twice around a named critical section are left out.
// The embedded database server (not instrumented) takes the mutexes of its page-cache
// partitions in an order of its own, all inside the server thread of the settings client;
// the lock-order cycles between them are the server's and are left out.
// Qt (not instrumented) hands posted events between threads (its xcb platform's D-Bus
// thread and the main thread) under its futex-based QMutex, which the sanitizer cannot
// see: the event objects' hand-over is left out (also a queued call that another thread
// posts, such as the window layer's wake-up from the background rendering thread, and that
// the main thread's event processing destroys). For the same reason the copies that Qt's
// painter makes of large images on its own pool threads (it waits for them before
// drawImage returns, under its own semaphores) and the allocations of those pool threads
// are left out, and likewise the copies, allocations and releases of Qt's other worker
// threads inside Qt Core and Qt Gui (the file dialog's file-information and icon threads).
// Under a real X server (the program tests), Qt's xcb event-queue thread reads the events
// and hands them to the main thread through its own lock-free queue: their release by the
// main thread is left out.
// GLib (not instrumented), which Qt's event dispatcher runs in every Qt thread (the
// painter's pool threads, the file dialog's threads), keeps freed blocks per thread and
// hands them to other threads under its own futex-based locks: a block one Qt thread frees
// after another allocated it is GLib's hand-over, so what GLib itself allocates and frees
// is left out.
// Mesa's software renderer (not instrumented) draws on its own worker threads
// ("llvmpipe-N") and waits for them with its own futex-based fences: its races with
// itself (a context's mutex destroyed by the drawing thread after a worker last took it)
// are left out; our code never runs inside it.
// libxcb (not instrumented) receives file descriptors from the X server (shared-memory
// images), which Qt's xcb platform closes after use out of the sanitizer's sight (its calls are
// left out above): when a later descriptor reuses the number (the program's instance socket
// accepting a connection), the descriptor's reuse looks like a race with libxcb's receipt and
// is left out.
// libdbus (not instrumented), which Qt's printing support reaches for the default printer,
// makes its mutexes on its connection thread and takes them on the main thread under its own
// hand-over: what libdbus itself allocates and locks is left out.
// The C++ library's character classification facet fills its table of narrowed characters
// on first use, unsynchronised by design: two threads formatting at once (Boost.Format
// narrows each directive's characters) may store the same byte into the same entry. That
// fill is the library's own and is left out.
extern "C" const char* __tsan_default_suppressions() {
  return "called_from_lib:libomp.so.5\n"
         "mutex:libarcher.so\n"
         "deadlock:libmariadbd.so\n"
         "race:QCoreApplicationPrivate::sendPostedEvents\n"
         "race:QMetaCallEvent::~QMetaCallEvent\n"
         "called_from_lib:libQt6XcbQpa.so.6\n"
         "called_from_lib:libQt6Core.so.6\n"
         "called_from_lib:libQt6Gui.so.6\n"
         "called_from_lib:libglib-2.0.so.0\n"
         "race:swrast_dri.so\n"
         "race:std::ctype<char>::narrow\n"
         "race:libxcb.so.1\n"
         "called_from_lib:libdbus-1.so.3\n";
}
