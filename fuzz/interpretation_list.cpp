// Fuzz target: the interpretation file list "interlistk244.kvt" of the
// private directory, loaded and checked as at start-up (indexes rebuilt for
// the texts it names), then the passages fetched as the scripts fetch them.
#include <cstdlib>
#include <filesystem>
#include <string>

#include "documents/interpretation.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  fuzzworld::writePrivateFile(kInterpretationListFileName, data, size);
  InterpretationListHolder holder = loadInterpretationList();
  if (holder) {
    for (uint32_t i = 0; i < holder->getCount() && i < 16; ++i) {
      const int32_t id = holder->at(i)->id;
      (void)countInterpretationTexts(id);
      for (int32_t n = 1; n <= 3; ++n) {
        char* passage = nullptr;
        char message[300];
        if (getInterpretationText(id, n, &holder, true, true, true, false, &passage, message, sizeof message))
          std::free(passage);
      }
      int32_t found = -1;
      char message[300];
      (void)findInterpretationByIdString(id, "Sun", &holder, found, message, sizeof message);
    }
  }
  fuzzworld::removeKeptCopies();
  // The indexes of this input's identifiers: gone before the next one.
  for (const auto& entry : std::filesystem::directory_iterator(fuzzworld::privateDirectory()))
    if (entry.path().filename().string().rfind("index", 0) == 0) std::filesystem::remove(entry.path());
  return 0;
}
