/*
 * Keeps the program's single Parts record, made on first call and shared by every caller.
 */
#include "shell/parts.h"

namespace shell {

Parts& parts() {
  static Parts p;
  return p;
}

}  // namespace shell
