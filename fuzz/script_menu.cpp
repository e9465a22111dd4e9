// Fuzz target: the script menu file "menu_tcl_tkk244.ini". What it accepts
// is what the frame builds the Interpretation menu from: every text ends
// inside its field, and the line its writer makes of each entry reads back
// as that entry.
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
  std::string written;
  for (uint32_t i = 0; i < holder->getCount(); ++i) written += scriptMenuLine(*holder->at(i));
  const std::string again = fuzzworld::writePrivateFile(kScriptMenuFileName,
                                                        reinterpret_cast<const uint8_t*>(written.data()), written.size());
  ScriptMenuHolder reread;
  if (!readScriptMenu(&reread, again.c_str()) || !reread || reread->getCount() != holder->getCount())
    fuzzworld::fail("the script menu's writer wrote lines its reader does not read");
  for (uint32_t i = 0; i < holder->getCount(); ++i) {
    const script_tcl_tk& was = *holder->at(i);
    const script_tcl_tk& is = *reread->at(i);
    if (was.menuPosition != is.menuPosition || was.tcl != is.tcl || std::strcmp(was.fileName, is.fileName) != 0 ||
        std::strcmp(was.menuText, is.menuText) != 0)
      fuzzworld::fail("a script menu entry reads back otherwise than its writer wrote it");
  }
  return 0;
}
