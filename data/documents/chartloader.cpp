/*
 * Supplies a ChartLoader that calls loadHoroscopeFile with the path's C string and true.
 */
#include "data/documents/chartloader.h"

#include "data/documents/horoscopefile.h"

ChartLoader horoscopeFileLoader() {
  return [](const std::string& path, CarteduCiel& chart, WindowHandle owner) {
    return loadHoroscopeFile(path.c_str(), &chart, owner, true);
  };
}
