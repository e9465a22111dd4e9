// The chart commands of the frame: opening horoscope files, the new chart and
// the chart for now, each ending with the chart's listing window.
#include "shell/app.h"
#include "shell/frame.h"
#include "shell/parts.h"

namespace shell {

bool MDIFPCadre::OpenHoroscope(const std::string& path, bool /*picture*/) {
  if (path.empty()) return false;
  runTimeError();
  return false;
}

}  // namespace shell
