#include "shell/wiring.h"

#include "shell/horoscopedialogs.h"
#include "shell/parts.h"

namespace shell {

void wireParts() {
  Parts& p = parts();
  addNewChartDialogs(p);
}

}  // namespace shell
