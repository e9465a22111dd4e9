#include "documents/chartloader.h"

#include "documents/horoscopefile.h"

ChartLoader horoscopeFileLoader() {
  return [](const std::string& path, CarteduCiel& chart, WindowHandle owner) {
    return loadHoroscopeFile(path.c_str(), &chart, owner, true);
  };
}
