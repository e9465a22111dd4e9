#include "shell/wiring.h"

#include "shell/astrodialogs.h"
#include "shell/parts.h"
#include "shell/settingsdialogs.h"

namespace shell {

void wireParts() {
  Parts& p = parts();
  for (int command : {10602, 10603, 10607, 10608, 10611, 10613, 10614})
    p.commands[command] = [command](MDIFPCadre& frame) { runSettingsCommand(frame, command); };
  for (int command : {10604, 10605, 10606, 10609, 10610, 10612})
    p.commands[command] = [command](MDIFPCadre& frame) { runAstrologyCommand(frame, command); };
}

}  // namespace shell
