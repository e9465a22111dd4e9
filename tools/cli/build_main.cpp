// The build's entry into the tools program's jobs, without windows: boxes go
// to stderr and every question takes its first answer.
//
//   korvantatools_build places <countries folder> <log file> [<zoneinfo folder>]
//     with a zoneinfo folder, first gives the zone texts the tz database's
//     mean times across the date line (tools/datelinemeantime.h); then
//     rebuilds the binary files and dircountries.kvt of a countries folder;
//     exits 1 when a step of the walk failed or dircountries.kvt was not written.
//   korvantatools_build stars <stars text> <stars file>
//     converts a stars text into a stars file; exits 1 when a line was refused
//     or nothing was written.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>

#include "tools/datafiles.h"
#include "tools/datelinemeantime.h"

int main(int argc, char** argv) {
  // A write past the file-size limit fails with its reason ("File too
  // large"), which the save reports, instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  if ((argc == 4 || argc == 5) && std::strcmp(argv[1], "places") == 0) {
    if (argc == 5) {
      std::string report;
      int failed = 0;
      const int changed = carryDateLineMeanTimes(argv[2], argv[4], report, &failed);
      std::fprintf(stderr, "%d zone texts take their mean times across the date line from %s\n%s", changed,
                   argv[4], report.c_str());
      if (failed > 0) {
        std::fprintf(stderr, "%d zone texts of %s could not be mended; nothing was rebuilt\n", failed, argv[2]);
        return 1;
      }
    }
    const RebuildResult r = rebuildCountriesDirectory(argv[2], argv[3], nullptr);
    if (!r.walkOk || !r.directoryWritten) {
      std::fprintf(stderr, "The rebuild of %s failed; see %s\n", argv[2], argv[3]);
      return 1;
    }
    return 0;
  }
  if (argc == 4 && std::strcmp(argv[1], "stars") == 0) {
    const int count = textToStars(argv[2], argv[3]);
    int expected = 0;
    if (FILE* f = std::fopen(argv[2], "rb")) {
      char line[1024];
      while (std::fgets(line, sizeof line, f)) {
        const char* p = line;
        while (*p == ' ' || *p == '\t') ++p;
        if (*p != '#') ++expected;
      }
      std::fclose(f);
    }
    if (count < 0) {
      std::fprintf(stderr, "Nothing of %s was written to %s\n", argv[2], argv[3]);
      return 1;
    }
    if (count == 0 || count != expected) {
      std::fprintf(stderr, "%d of the %d stars of %s were written to %s\n", count, expected, argv[2], argv[3]);
      return 1;
    }
    return 0;
  }
  std::fprintf(stderr, "usage: %s places <countries folder> <log> [<zoneinfo folder>] | stars <text> <stars file>\n", argv[0]);
  return 2;
}
