// Readers of the user's files take time in proportion to their input: the
// database access map and the removal of comments from an interpretation
// passage, each at growing sizes up to 2 MB. With the complexity fit
// (oN) the report shows one cost per byte; a reader that slowed down with the
// square of its input would report a fit far from it. And the index of an
// interpretation text full of tags, at 50 MB: what the first start does with
// such a text (each later start reads it once the same way to check its
// index), in well under a second where a seek per tag took over a minute.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "documents/accessmap.h"
#include "documents/interpretation.h"

namespace {

// An access map of `bytes` bytes: sections of `keys` short keys each, about
// 90,000 keys per megabyte in all.
std::string accessMapText(size_t bytes, int keys) {
  std::string text;
  text.reserve(bytes + 64);
  for (int section = 0; text.size() < bytes; ++section) {
    text += "[Table" + std::to_string(section) + "]\r\n";
    for (int key = 0; key < keys && text.size() < bytes; ++key)
      text += "k" + std::to_string(key) + "=c" + std::to_string(key) + "\r\n";
  }
  return text;
}

// Tables of 2,000 columns each; the time per byte stays the same.
void BM_AccessMapLoad(benchmark::State& state) {
  const std::string text = accessMapText(static_cast<size_t>(state.range(0)), static_cast<int>(state.range(1)));
  for (auto _ : state) {
    AccessProfile profile;
    profile.loadText(text);
    benchmark::DoNotOptimize(profile.value("Table0", "k1"));
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
// Tables of 2,000 columns, and one table of every key up to the bound of a
// section (60,000): the second stays within a small factor of the first (its
// index outgrows the processor's cache), where reading key by key against
// every key before it took 43 s for 2 MB.
BENCHMARK(BM_AccessMapLoad)
    ->ArgsProduct({benchmark::CreateRange(1 << 17, 2 << 20, 2), {2000}})
    ->Complexity(benchmark::oN);
BENCHMARK(BM_AccessMapLoad)->Args({1 << 20, 60000})->Args({2 << 20, 60000});

// A passage of `bytes` bytes made of comments and text between them, nested
// comments among them: every block is removed.
std::string commentedPassage(size_t bytes) {
  std::string text;
  text.reserve(bytes + 64);
  while (text.size() < bytes) text += "word <!-- a comment <!-- nested --> still --> more ";
  return text;
}

void BM_StripComments(benchmark::State& state) {
  const std::string passage = commentedPassage(static_cast<size_t>(state.range(0)));
  std::vector<char> work(passage.size() + 1);
  for (auto _ : state) {
    state.PauseTiming();
    std::memcpy(work.data(), passage.c_str(), passage.size() + 1);
    state.ResumeTiming();
    benchmark::DoNotOptimize(stripHtmlComments(work.data()));
  }
  state.SetComplexityN(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0));
}
BENCHMARK(BM_StripComments)->RangeMultiplier(2)->Range(1 << 17, 2 << 20)->Complexity(benchmark::oN);

// A text of `megabytes` lines of 1 MB of "<b>word</b> ", an anchor at the
// start of each line, written to a temporary file.
std::string tagHeavyText(int megabytes, const std::string& path) {
  std::string line;
  while (line.size() < (size_t{1} << 20)) line += "<b>word</b> ";
  std::FILE* f = std::fopen(path.c_str(), "wb");
  if (!f) return {};
  for (int i = 0; i < megabytes; ++i) {
    const std::string anchor = "<a name=p" + std::to_string(i) + ">Passage " + std::to_string(i) + "</a>";
    std::fwrite(anchor.data(), 1, anchor.size(), f);
    std::fwrite(line.data(), 1, line.size(), f);
    std::fputc('\n', f);
  }
  std::fclose(f);
  return path;
}

void BM_TagHeavyTextIndex(benchmark::State& state) {
  char folder[] = "/tmp/korvanta-bench-XXXXXX";
  if (!mkdtemp(folder)) {
    state.SkipWithError("no temporary folder");
    return;
  }
  const std::string textPath = tagHeavyText(static_cast<int>(state.range(0)), std::string(folder) + "/text.txt");
  const std::string indexPath = std::string(folder) + "/index1.kvt";
  std::FILE* text = std::fopen(textPath.c_str(), "rb");
  for (auto _ : state) {
    std::FILE* index = buildInterpretationIndex(indexPath.c_str(), text);
    if (!index) {
      state.SkipWithError("no index");
      break;
    }
    std::fclose(index);
  }
  if (text) std::fclose(text);
  state.counters["passages"] = static_cast<double>(state.range(0));
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * state.range(0) * (int64_t{1} << 20));
  ::unlink(indexPath.c_str());
  ::unlink(textPath.c_str());
  ::rmdir(folder);
}
BENCHMARK(BM_TagHeavyTextIndex)->Arg(50)->Unit(benchmark::kMillisecond);

}  // namespace
