// Fuzz target: the script menu file "menu_tcl_tkk244.ini". What it accepts
// is what the frame builds the Interpretation menu from: every text ends
// inside its field.
#include <cstring>
#include <string>

#include "documents/scriptmenu.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  const std::string path = fuzzworld::writePrivateFile(kScriptMenuFileName, data, size);
  ScriptMenuHolder holder;
  if (!readScriptMenu(&holder, path.c_str()) || !holder) return 0;
  for (uint32_t i = 0; i < holder->getCount(); ++i) {
    const script_tcl_tk& entry = *holder->at(i);
    if (strnlen(entry.fileName, sizeof entry.fileName) == sizeof entry.fileName ||
        strnlen(entry.menuText, sizeof entry.menuText) == sizeof entry.menuText)
      fuzzworld::fail("a script menu text runs past its field");
  }
  return 0;
}
