// Defaults for sanitized builds of every program that links the host. The leak checker needs full
// stacks to tell Qt's own leaks from ours, and Qt's offscreen platform plugin never frees its
// screen objects.
#ifdef TARVEX_SANITIZE
extern "C" const char* __asan_default_options() { return "fast_unwind_on_malloc=0:detect_leaks=1"; }
extern "C" const char* __lsan_default_suppressions() { return "leak:libqoffscreen.so\n"; }
extern "C" const char* __ubsan_default_options() { return "print_stacktrace=1:halt_on_error=1"; }
#endif
