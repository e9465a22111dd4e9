// Writes the first inputs of the fuzz targets, each made by the program
// itself: a computed chart saved as a horoscope file, its listings as RTF
// (cut into documents of whole blocks), its text line, the default options,
// aspects, Hindu aspects and script menu, an interpretation text with its
// index and list, and the first
// records of the build's place and stars files with their tools' text form.
// The ephemeris file head is a small synthetic DE406 file.
//
//   fuzz_seedwriter OUTPUT-FOLDER
// makes OUTPUT-FOLDER/<target>/ for every target.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "display/listings/listings.h"
#include "documents/chartline.h"
#include "documents/horoscopexml.h"
#include "documents/interpretation.h"
#include "documents/scriptmenu.h"
#include "ephemeris/exacteph/tests/jplfixture.h"
#include "foundation/memftxt.h"
#include "foundation/mylist.h"
#include "foundation/textstyle.h"
#include "fuzz/fuzzworld.h"
#include "fuzz/interpretationsample.h"
#include "tools/datafiles.h"

namespace fs = std::filesystem;

namespace {

fs::path out;

// A target's seed folder, emptied the first time it is asked for in a run:
// a seed that a newer build no longer writes is not left behind.
fs::path folder(const char* target) {
  static std::set<std::string> emptied;
  if (emptied.insert(target).second) fs::remove_all(out / target);
  fs::create_directories(out / target);
  return out / target;
}

void put(const char* target, const char* name, const std::string& bytes) {
  if (!fuzzworld::writeFile((folder(target) / name).string(), bytes)) fuzzworld::fail("cannot write a seed");
}

std::string slurp(const fs::path& p) { return fuzzworld::readFile(p.string()); }

// The first `count` records of a record file of the build, saved again.
template <class T>
std::string firstRecords(const fs::path& source, uint32_t count) {
  mylist<T> all, some;
  if (!all.loadFromFile(source.c_str())) return {};
  for (uint32_t i = 0; i < all.getCount() && i < count; ++i) some.append(*all.at(i));
  const fs::path tmp = fs::path(fuzzworld::freshScratchFolder()) / "records.kvt";
  some.saveToFile(tmp.c_str(), true, false);
  return slurp(tmp);
}

// The text the tools write for a record file.
std::string toolsText(DataKind kind, const std::string& records) {
  const std::string scratch = fuzzworld::freshScratchFolder();
  fuzzworld::writeFile(scratch + "/r.kvt", records);
  binaryToText(kind, (scratch + "/r.kvt").c_str(), (scratch + "/r.txt").c_str());
  return fuzzworld::readFile(scratch + "/r.txt");
}

std::string listingOf(TextFormat format, const CarteduCiel& chart) {
  std::unique_ptr<Options> options = fuzzworld::testOptions();
  std::unique_ptr<HinduAspectList> hindu = defaultHinduAspects();
  std::unique_ptr<mylist_star> stars;
  std::unique_ptr<TMemFTxt> text;
  writeChartListing(&chart, &options, &hindu, &stars, &text, FixedTextMeasure(96, 12), format);
  return text && text->GetText() ? std::string(text->GetText(), text->GetLength()) : std::string();
}

// A listing cut into small RTF documents of at most `limit` bytes, each its
// font and colour tables followed by whole top-level blocks of the listing
// and the closing brace: together they hold every construct of the listing
// in inputs of the size the fuzzer mutates. A block too long alone is left
// out.
std::vector<std::string> rtfPieces(const std::string& rtf, size_t limit) {
  std::vector<std::pair<size_t, size_t>> blocks;  // top-level groups
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < rtf.size(); ++i) {
    const char c = rtf[i];
    if (c == '\\') {
      ++i;  // an escaped character, braces included
    } else if (c == '{') {
      if (++depth == 2) start = i;
    } else if (c == '}') {
      if (depth-- == 2) blocks.emplace_back(start, i + 1);
    }
  }
  size_t headerEnd = 0, first = 0;
  while (first < blocks.size() && (rtf.compare(blocks[first].first, 9, "{\\fonttbl") == 0 ||
                                   rtf.compare(blocks[first].first, 10, "{\\colortbl") == 0))
    headerEnd = blocks[first++].second;
  const std::string header = rtf.substr(0, headerEnd) + "\n";
  std::vector<std::string> pieces;
  std::string piece = header;
  for (size_t b = first; b < blocks.size(); ++b) {
    const std::string block = rtf.substr(blocks[b].first, blocks[b].second - blocks[b].first) + "\n";
    if (header.size() + block.size() + 1 > limit) continue;
    if (piece.size() + block.size() + 1 > limit) {
      pieces.push_back(piece + "}");
      piece = header;
    }
    piece += block;
  }
  if (piece.size() > header.size()) pieces.push_back(piece + "}");
  return pieces;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s OUTPUT-FOLDER\n", argv[0]);
    return 2;
  }
  out = fs::absolute(argv[1]);
  fuzzworld::setUp();
  const CarteduCiel& paris = fuzzworld::parisChart();
  const std::string priv = fuzzworld::privateDirectory();

  // Horoscope files, their listings and text lines.
  put("horoscope_xml", "paris.xml", horoscopeToXml(paris).getTextOrEmpty());
  CarteduCiel fixed = paris;
  {
    std::unique_ptr<Options> o = fuzzworld::testOptions();
    const signed char placidus = 0;
    o->astro.movableZodiac = 0;
    CarteduCiel::Compute(&fixed, 0, &o->astro.zeroDate, &placidus, 1, "", o->chutes);
  }
  put("horoscope_xml", "paris-placidus.xml", horoscopeToXml(fixed).getTextOrEmpty());
  // The listings in pieces: the fuzzer mutates only inputs of a few
  // kilobytes, and the pieces together hold every block of a listing.
  for (const auto& [format, name] : {std::pair{TextFormat::rtfTabs, "tabs"}, std::pair{TextFormat::rtfTable, "table"}}) {
    int n = 0;
    for (const std::string& piece : rtfPieces(listingOf(format, paris), 8192))
      put("rtf_reader", (std::string("listing-") + name + "-part" + std::to_string(++n) + ".rtf").c_str(), piece);
  }
  put("text_import", "paris.txt", horoscopeLine(paris, ";") + horoscopeLine(fixed, ";"));

  // The private directory's files, as the program writes them.
  std::unique_ptr<Options> options = fuzzworld::testOptions();
  std::vector<uint8_t> record(Options::kStoredSize);
  encodeOptions(*options, record.data());
  put("options", "defaults.kvt", std::string(record.begin(), record.end()));
  {
    std::unique_ptr<MemTabAspects> aspects(makeDefaultAspects());
    aspects->saveToFile((priv + "/seed-aspects.kvt").c_str(), true, false);
    put("aspects", "defaults.kvt", fuzzworld::readFile(priv + "/seed-aspects.kvt"));
    std::unique_ptr<HinduAspectList> hindu = defaultHinduAspects();
    saveHinduAspects(hindu.get(), (priv + "/seed-hindu.ini").c_str());
    put("hindu_aspects", "defaults.ini", fuzzworld::readFile(priv + "/seed-hindu.ini"));
    fs::remove(priv + "/seed-menu.ini");
    writeDefaultScriptMenu((priv + "/seed-menu.ini").c_str());
    put("script_menu", "defaults.ini", fuzzworld::readFile(priv + "/seed-menu.ini"));
  }

  // Interpretation text, its index and a list naming it.
  const fs::path texts = out / "texts";
  fs::create_directories(texts);
  const std::string textPath = (texts / "planets.txt").string();
  fuzzworld::writeFile(textPath, kInterpretationSample);
  put("interpretation_text", "planets.txt", kInterpretationSample);
  {
    std::FILE* text = std::fopen(textPath.c_str(), "rb");
    std::FILE* index = text ? buildInterpretationIndex((priv + "/seed-index.kvt").c_str(), text) : nullptr;
    if (!index) fuzzworld::fail("the sample interpretation text cannot be indexed");
    std::fclose(index);
    std::fclose(text);
    put("interpretation_index", "planets.kvt", fuzzworld::readFile(priv + "/seed-index.kvt"));
    MemTabInterpretation_File list;
    Interpretation_File entry;
    entry.id = 1;
    std::snprintf(entry.path, sizeof entry.path, "%s", textPath.c_str());
    list.append(entry);
    entry.id = 7;
    list.append(entry);
    list.saveToFile((priv + "/seed-list.kvt").c_str(), true, false);
    put("interpretation_list", "list.kvt", fuzzworld::readFile(priv + "/seed-list.kvt"));
  }

  // The build's place and stars files: their first records and their text.
  const fs::path countries = fs::path(KORVANTA_BIN_DIR) / "countries";
  const std::string directory = firstRecords<RepertoirePaysEtat>(countries / "dircountries.kvt", 4);
  std::string cities, zones;
  for (const auto& entry : fs::recursive_directory_iterator(countries)) {
    const std::string name = entry.path().filename().string();
    if (cities.empty() && name == "lonlat.kvt") cities = firstRecords<Ville>(entry.path(), 4);
    if (zones.empty() && name.size() > 5 && (name[0] == 'z' || name[0] == 'Z') && name.ends_with(".kvt"))
      zones = firstRecords<RegimeHoraire>(entry.path(), 6);
  }
  const std::string stars = firstRecords<star>(fs::path(KORVANTA_BIN_DIR) / "stars" / "stars2000_min.skvt", 3);
  if (directory.empty() || cities.empty() || zones.empty() || stars.empty())
    fuzzworld::fail("the build's place or stars files are missing");
  put("place_records", "directory.kvt", std::string(1, '\0') + directory);
  put("place_records", "cities.kvt", std::string(1, '\1') + cities);
  put("place_records", "zones.kvt", std::string(1, '\2') + zones);
  put("stars", "three.skvt", stars);
  put("tools_text", "cities.txt", std::string(1, '\0') + toolsText(DataKind::cities, cities));
  put("tools_text", "zones.txt", std::string(1, '\1') + toolsText(DataKind::timeZones, zones));
  put("tools_text", "stars.txt", std::string(1, '\2') + toolsText(DataKind::stars, stars));

  // A DE406 file of three records.
  const std::string de = fuzzworld::freshScratchFolder() + "/de406";
  jpltest::de406Layout(3, [](int k, int i) { return 1e5 * std::sin(0.37 * i + 1.1 * k) / (1 + i % 14); })
      .write(de);
  put("jpl_header", "de406-three-records", fuzzworld::readFile(de));
  std::printf("fuzz seeds written to %s\n", out.c_str());
  return 0;
}
