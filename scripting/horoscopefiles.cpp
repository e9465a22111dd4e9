// The horoscope files a script reads.
#include "documents/horoscopefile.h"
#include "scripting/currenthoroscope.h"

bool readScriptHoroscope(const char* path, CarteduCiel& chart, WindowHandle owner) {
  return loadHoroscopeFile(path, &chart, owner, false);
}

bool pickScriptHoroscope(CarteduCiel& chart, WindowHandle owner, const std::unique_ptr<Options>& options,
                         const char* title, bool& cancelled) {
  // The displayed chart the dialog makes is dropped here: the scripts keep
  // their own copy of its chart, not the file's path.
  std::unique_ptr<EnrCarteDuCielAffiche> picked;
  cancelled = false;
  if (!openHoroscopeFile(&picked, owner, nullptr, options.get(), cancelled, title)) return false;
  if (cancelled) return true;
  if (!picked) return false;
  chart = picked->chart;
  return true;
}
