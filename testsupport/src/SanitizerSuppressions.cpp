// Leak-checker suppressions of every test program: fontconfig, which the platform's text
// measurement reaches through Qt, keeps caches it never frees. Only read by
// AddressSanitizer builds; our own allocations are never suppressed.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
