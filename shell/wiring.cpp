#include "shell/wiring.h"

#include "shell/datadialogs.h"
#include "shell/parts.h"

namespace shell {

void wireParts() {
  Parts& p = parts();
  addDataCommands(p);
}

}  // namespace shell
