// Fuzz target: an interpretation text file. It is indexed as the program
// does when the file changes, then every passage is read by number (with
// and without its comments) and by its identifier, and turned into the
// listing a script's text becomes.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "display/listings/listings.h"
#include "documents/interpretation.h"
#include "foundation/memftxt.h"
#include "foundation/textstyle.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  const std::string textPath = fuzzworld::writePrivateFile("fuzz-inter.txt", data, size);
  const std::string indexPath = fuzzworld::privateDirectory() + "/fuzz-index.kvt";
  std::FILE* text = std::fopen(textPath.c_str(), "rb");
  if (!text) fuzzworld::fail("cannot reopen the text");
  std::FILE* index = buildInterpretationIndex(indexPath.c_str(), text);
  if (index) {
    std::fseek(index, 0, SEEK_END);
    const long entries = std::ftell(index) / static_cast<long>(RecordCodec<InterpretationIndexEntry>::kStoredSize);
    for (long n = 1; n <= entries + 1 && n <= 64; ++n) {
      for (bool keepComments : {false, true}) {
        char* passage = nullptr;
        if (!readInterpretationText(static_cast<int32_t>(n), text, index, true, true, true, keepComments, &passage))
          continue;
        if (!keepComments) {
          auto buffer = std::make_unique<TMemFTxt>(1024, 1024);
          buffer->Append(passage);
          std::unique_ptr<TMemFTxt> holder = std::move(buffer);
          std::unique_ptr<Options> options = fuzzworld::testOptions();
          formatInterpretationText(&holder, FixedTextMeasure(96, 12), &options, TextFormat::rtfTabs);
        }
        std::free(passage);
      }
    }
    for (const char* identifier : {"Sun", "Moon", ""}) (void)findIndexEntry(index, identifier);
    std::fclose(index);
  }
  std::fclose(text);

  // The passages' comments are removed in place.
  std::string passage(reinterpret_cast<const char*>(data), size);
  passage.push_back('\0');
  stripHtmlComments(passage.data());
  return 0;
}
