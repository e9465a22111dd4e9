// Linked into every test program that makes Qt windows: they render offscreen
// unless the test's environment names another platform.
#include <cstdlib>

namespace {
const int g_offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

// Fontconfig keeps the caches Qt's font lookups fill until the process ends;
// LeakSanitizer would report them as leaks of every program that draws text.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
