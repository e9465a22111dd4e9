// Fuzz target: the database access map ("ini") of the export: its table
// names, each table's keys and their values, as the export run asks them
// (for the first sections and keys: a table has a few dozen columns).
#include <string>
#include <vector>

#include "documents/accessmap.h"
#include "fuzz/fuzzworld.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzzworld::setUp();
  AccessProfile profile;
  profile.loadText(std::string(reinterpret_cast<const char*>(data), size));
  std::vector<std::string> tables;
  readIniTableNames(tables, profile);
  const std::vector<std::string> sections = profile.sectionNames();
  for (size_t s = 0; s < sections.size() && s < 16; ++s) {
    std::vector<std::string> keys;
    if (!profile.keyNames(sections[s], keys)) fuzzworld::fail("a section listed has no key list");
    for (size_t k = 0; k < keys.size() && k < 64; ++k) (void)profile.value(sections[s], keys[k]);
  }
  return 0;
}
