// Linked into every test program that makes Qt windows: they render offscreen
// unless the test's environment names another platform.
#include <cstdlib>

namespace {
const int g_offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);
}

// The test programs keep their QApplication to the end; the font library's
// own caches, which it frees only at its shutdown, are then no leak of ours.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
