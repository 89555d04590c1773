// Leak-checker suppressions of every test program. Only read by AddressSanitizer builds;
// our own allocations are never suppressed.
// - fontconfig, which the platform's text measurement reaches through Qt, keeps caches it
//   never frees.
// - Debian's Xerces-C 3.2 carries a patch against a use after free in external DTD reading
//   "at the expense of a memory leak": every document with an external DTD leaves the
//   scanner's entity declaration of that DTD (about 128 bytes) unreleased. The input source
//   our entity resolver hands over is adopted and released by the parser; the leak is not in
//   our code. Without frame pointers in the library, the allocation's stack ends in the
//   prolog scanner, so that is the frame matched.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:libfontconfig.so\n"
         "leak:xercesc_3_2::XMLScanner::scanProlog\n";
}
