// The plain driver of the fuzz targets: runs a target's entry point once on
// every file named on the command line (folders: every file inside, in name
// order), as `make test` does with the inputs kept in fuzz/regressions/.
// No fuzzing engine is needed. A per-input time limit and a limit of the
// process's peak memory make a hang or a blow-up fail the run, as they are
// findings for the fuzzer.
//
//   fuzz_replay_<target> [--timeout=S] [--rss-limit-mb=N] FILE|FOLDER...
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

const char* currentInput = "";

void onAlarm(int) {
  // Only async-signal-safe calls here.
  const char prefix[] = "fuzz replay: time limit passed on ";
  (void)!write(2, prefix, sizeof prefix - 1);
  (void)!write(2, currentInput, std::strlen(currentInput));
  (void)!write(2, "\n", 1);
  _exit(3);
}

long peakMegabytes() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss / 1024;
}

}  // namespace

int main(int argc, char** argv) {
  unsigned timeout = 30;
  long rssLimit = 2048;
  std::vector<std::filesystem::path> inputs;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg.rfind("--timeout=", 0) == 0) {
      timeout = static_cast<unsigned>(std::strtoul(arg.c_str() + 10, nullptr, 10));
    } else if (arg.rfind("--rss-limit-mb=", 0) == 0) {
      rssLimit = std::strtol(arg.c_str() + 15, nullptr, 10);
    } else if (std::filesystem::is_directory(arg)) {
      std::vector<std::filesystem::path> files;
      for (const auto& entry : std::filesystem::directory_iterator(arg))
        if (entry.is_regular_file()) files.push_back(entry.path());
      std::sort(files.begin(), files.end());
      inputs.insert(inputs.end(), files.begin(), files.end());
    } else if (std::filesystem::is_regular_file(arg)) {
      inputs.emplace_back(arg);
    } else {
      std::fprintf(stderr, "fuzz replay: %s is neither a file nor a folder (skipped)\n", arg.c_str());
    }
  }
  std::signal(SIGALRM, onAlarm);
  for (const std::filesystem::path& input : inputs) {
    const std::string name = input.string();
    currentInput = name.c_str();
    std::ifstream in(input, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::fprintf(stderr, "fuzz replay: %s (%zu bytes)\n", name.c_str(), bytes.size());
    alarm(timeout);
    LLVMFuzzerTestOneInput(bytes.data(), bytes.size());
    alarm(0);
    if (peakMegabytes() > rssLimit) {
      std::fprintf(stderr, "fuzz replay: %s took the peak memory to %ld MB (limit %ld MB)\n", name.c_str(),
                   peakMegabytes(), rssLimit);
      return 4;
    }
  }
  std::printf("fuzz replay: %zu inputs passed\n", inputs.size());
  return 0;
}
