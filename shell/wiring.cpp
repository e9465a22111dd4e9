#include "shell/wiring.h"

#include "shell/parts.h"

namespace shell {

void wireParts() {
  Parts& p = parts();
  (void)p;
}

}  // namespace shell
