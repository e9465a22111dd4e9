// Linked into every test program that makes Qt windows: they render offscreen
// unless the test's environment names another platform.
#include <cstdlib>

namespace {
const int g_offscreen = setenv("QT_QPA_PLATFORM", "offscreen", 0);
}
