// The horoscope files a script reads.
#include "scripting/currenthoroscope.h"

bool readScriptHoroscope(const char*, CarteduCiel&, WindowHandle) { return false; }

bool pickScriptHoroscope(CarteduCiel&, WindowHandle, const std::unique_ptr<Options>&, const char*, bool& cancelled) {
  cancelled = false;
  return false;
}
