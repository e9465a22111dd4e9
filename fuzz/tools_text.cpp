// Fuzz target: the tools' text-to-binary transfers of the cities, time-zone
// and stars files (the first byte chooses the file kind, the rest is the
// text). What a transfer stores, the reverse transfer writes back whole, and
// that text reads again to the same records; no line makes two records.
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/placerecords.h"
#include "data/stars.h"
#include "fuzz/fuzzworld.h"
#include "tools/datafiles.h"

namespace {

// The lines of the text that hold something, as the transfers split it
// (readTextLine: a line ends at LF, CR LF or a lone CR).
size_t nonEmptyLines(const std::string& path) {
  FILE* in = std::fopen(path.c_str(), "rb");
  if (!in) fuzzworld::fail("the text just written cannot be read");
  size_t count = 0;
  std::string line, end, why;
  for (LineRead read; (read = readTextLine(in, line, end, SIZE_MAX, why)) != LineRead::end;) {
    if (read == LineRead::error) fuzzworld::fail("the text just written cannot be read");
    if (!line.empty()) ++count;
  }
  std::fclose(in);
  return count;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 1) return 0;
  fuzzworld::setUp();
  static const DataKind kinds[] = {DataKind::cities, DataKind::timeZones, DataKind::stars};
  const DataKind kind = kinds[data[0] % 3];
  const size_t recordSize = kind == DataKind::cities      ? RecordCodec<Ville>::kStoredSize
                            : kind == DataKind::timeZones ? RecordCodec<RegimeHoraire>::kStoredSize
                                                          : RecordCodec<star>::kStoredSize;
  auto toBinary = [kind](const std::string& source, const std::string& destination) {
    return kind == DataKind::cities      ? textToCities(source.c_str(), destination.c_str())
           : kind == DataKind::timeZones ? textToTimeZone(source.c_str(), destination.c_str())
                                         : textToStars(source.c_str(), destination.c_str());
  };
  const std::string folder = fuzzworld::freshScratchFolder();
  const std::string text1 = folder + "/in.txt", binary1 = folder + "/one.kvt", text2 = folder + "/two.txt",
                    binary2 = folder + "/two.kvt", text3 = folder + "/three.txt";
  const std::string_view input(reinterpret_cast<const char*>(data) + 1, size - 1);
  fuzzworld::writeFile(text1, input);
  toBinary(text1, binary1);
  if (!std::filesystem::exists(binary1)) return 0;
  const size_t records = std::filesystem::file_size(binary1) / recordSize;
  if (std::filesystem::file_size(binary1) % recordSize != 0) fuzzworld::fail("a transfer wrote part of a record");
  if (records > nonEmptyLines(text1)) fuzzworld::fail("a text line became more than one record");

  const FileJobResult back = binaryToText(kind, binary1.c_str(), text2.c_str());
  if (back.status != FileJobResult::done) fuzzworld::fail("the reverse transfer refused a file the transfer wrote");
  if (static_cast<size_t>(back.count) != records)
    fuzzworld::fail("the reverse transfer cannot write back a record the transfer stored");
  toBinary(text2, binary2);
  if (fuzzworld::readFile(binary2).size() / recordSize != records)
    fuzzworld::fail("a written-back text does not read again to the same number of records");
  binaryToText(kind, binary2.c_str(), text3.c_str());
  if (fuzzworld::readFile(text3) != fuzzworld::readFile(text2))
    fuzzworld::fail("text -> binary -> text is not stable");
  return 0;
}
