// Fuzz target: the index file of an interpretation text (a damaged or stale
// "index<id>.kvt"), read against the text it should describe: every passage
// by number and the lookup by identifier.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "documents/interpretation.h"
#include "fuzz/fuzzworld.h"
#include "fuzz/interpretationsample.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  static const std::string textPath = fuzzworld::writePrivateFile(
      "fuzz-sample.txt", reinterpret_cast<const uint8_t*>(kInterpretationSample), sizeof kInterpretationSample - 1);
  const std::string indexPath = fuzzworld::writePrivateFile("fuzz-sample-index.kvt", data, size);
  std::FILE* text = std::fopen(textPath.c_str(), "rb");
  std::FILE* index = std::fopen(indexPath.c_str(), "rb");
  if (!text || !index) fuzzworld::fail("cannot reopen the text or its index");
  const long entries = static_cast<long>(size / RecordCodec<InterpretationIndexEntry>::kStoredSize);
  for (long n = 0; n <= entries + 1 && n <= 64; ++n) {
    for (bool keepComments : {false, true}) {
      char* passage = nullptr;
      if (readInterpretationText(static_cast<int32_t>(n), text, index, true, true, true, keepComments, &passage))
        std::free(passage);
    }
  }
  for (const char* identifier : {"Sun", "Moon", "Mercury", ""}) (void)findIndexEntry(index, identifier);
  std::fclose(index);
  std::fclose(text);
  return 0;
}
