// Fuzz target: an RTF text as the text windows read it. What reads is
// written back and must read again to the same plain text; the Qt document
// of the window is built from it and saved as RTF again.
#include <QTextDocument>

#include <string>
#include <string_view>

#include "display/listings/rtfdocument.h"
#include "display/rtftextdocument.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  rtf::Document doc;
  std::string error;
  if (!rtf::read(bytes, doc, &error)) return 0;
  const std::string written = rtf::write(doc);
  rtf::Document again;
  if (!rtf::read(written, again, &error)) fuzzworld::fail(("written RTF is refused: " + error).c_str());
  if (again.plainText() != doc.plainText()) fuzzworld::fail("written RTF reads back another text");
  QTextDocument window;
  if (display::loadRtf(bytes, window, 96)) (void)display::saveRtf(window, 96);
  return 0;
}
