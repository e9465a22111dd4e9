// Fuzz target: the binary place files: a country directory, a cities file
// or a time-zone regime file (the first byte chooses, the rest is the file).
// Each is searched as the place lookup does, sorted and written out as text
// by the tools, and the text they write reads back.
#include <cstdio>
#include <cstring>
#include <string>

#include "data/placerecords.h"
#include "documents/citylookup.h"
#include "foundation/mylist.h"
#include "fuzz/fuzzworld.h"
#include "tools/datafiles.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // An empty input has no byte to choose a kind with, so it returns before even setting up the
  // world.
  if (size < 1) return 0;
  fuzzworld::setUp();
  static const DataKind kinds[] = {DataKind::directories, DataKind::cities, DataKind::timeZones};
  // The first byte's value modulo 3 chooses the kind: 0x05 gives 5 % 3 = 2, a time-zone regime
  // file. The bytes after it are written as the file.
  const DataKind kind = kinds[data[0] % 3];
  // Each input gets an emptied folder, so the text and again.kvt of an earlier input never stand
  // in for this one's.
  const std::string folder = fuzzworld::freshScratchFolder();
  const std::string binary = folder + "/records.kvt", text = folder + "/records.txt", again = folder + "/again.kvt";
  fuzzworld::writeFile(binary, std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  char feedback[300];
  bool found = false;

  if (kind == DataKind::directories) {
    mylist<RepertoirePaysEtat> list;
    if (list.loadFromFile(binary.c_str())) {
      // At most 64 entries are searched, which bounds the cost of a long directory.
      for (uint32_t i = 0; i < list.getCount() && i < 64; ++i) {
        RepertoirePaysEtat entry = *list.at(i);
        (void)findCountryEntry(entry, list);
        (void)countryHasStates(list.at(i)->name, list);
      }
      sortList(list);
    }
  } else if (kind == DataKind::cities) {
    Ville place;
    std::snprintf(place.city, sizeof place.city, "%s", "Paris");
    (void)findCity(place, binary.c_str(), found, feedback, sizeof feedback);
    mylist<Ville> list;
    if (list.loadFromFile(binary.c_str())) sortList(list);
  } else {
    Ville city;
    city.longitude = 0.15L;
    city.latitude = 48.8L;
    for (int year : {1850, 1987, 2030}) {
      mydatehour date;
      date.setFields(year, 6, 21, 7, 45, 0, false);
      (void)applyTimeZoneCorrection(date, binary.c_str(), found, city, feedback, sizeof feedback);
      // The same date object went to the correction above, so it is set again before the
      // conversion.
      date.setFields(year, 6, 21, 7, 45, 0, false);
      (void)convertWithZoneFile(date, DateReading::universal, binary.c_str(), found, city, feedback, sizeof feedback);
    }
    if (std::FILE* stream = std::fopen(binary.c_str(), "rb")) {
      long count = 0;
      (void)checkTimeZoneFile(stream, count, false);
      std::fclose(stream);
    }
    mylist<RegimeHoraire> list;
    if (list.loadFromFile(binary.c_str())) sortList(list);
  }

  const FileJobResult written = binaryToText(kind, binary.c_str(), text.c_str());
  // Only cities and time-zone files are read back, and only after a write that finished with at
  // least one record.
  if (written.status == FileJobResult::done && written.count > 0 && kind != DataKind::directories) {
    const int read = kind == DataKind::cities ? textToCities(text.c_str(), again.c_str())
                                              : textToTimeZone(text.c_str(), again.c_str());
    // The count read back must equal the count written: for example, 12 written and 11 read is a
    // finding.
    if (read != written.count) fuzzworld::fail("a text the tools wrote does not read back whole");
  }
  return 0;
}
