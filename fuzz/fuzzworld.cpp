// The fuzz targets' shared world (see fuzzworld.h).
#include "fuzz/fuzzworld.h"

#include <unistd.h>

#include <QGuiApplication>
#include <QRect>
#include <QSizeF>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <unordered_set>
#include <vector>

#include "display/ashtakapicture.h"
#include "display/chartwheel.h"
#include "display/listings/chartsections.h"
#include "display/listings/listings.h"
#include "display/listings/listingwriter.h"
#include "engine/ashtakavarga.h"
#include "engine/primarydirections.h"
#include "foundation/memftxt.h"
#include "foundation/textstyle.h"
#include "platform/msgbox.h"
#include "platform/programdir.h"
#include "platform/registry.h"

namespace fuzzworld {
namespace {

// Answers every box with its default button and keeps nothing: a run of
// millions of inputs must not grow a list of messages.
class SilentPresenter final : public msgbox::Presenter {
 public:
  // Returns the default answer and stores nothing.
  msgbox::Answer present(const msgbox::Message& message) override {
    return msgbox::defaultAnswer(message);
  }
};

// Everything the targets share, made once per process. The temporary folder under `root` holds the
// private, config and runtime folders.
struct World {
  std::filesystem::path root;
  std::string privateDir;
  SilentPresenter presenter;
  std::unique_ptr<QGuiApplication> gui;
  CarteduCiel chart;
  // The listings' texts, kept from one input to the next as a text window
  // keeps its buffer: a listing of a few hundred kilobytes grown afresh
  // step by step at each input would cost more than writing it.
  std::unique_ptr<TMemFTxt> listingTexts[4];
};

// Null until makeWorld assigns it, which happens after the toolkit application exists.
World* world = nullptr;

// Registered with atexit, it removes the whole temporary tree, including anything the inputs left
// behind.
void removeRoot() {
  if (world) std::filesystem::remove_all(world->root);
}

World& makeWorld() {
  auto* w = new World;
  // Every input writes and removes a few files: in memory (/dev/shm) when
  // the machine has it, else under TMPDIR or /tmp.
  std::string base = "/tmp";
  if (const char* tmp = std::getenv("TMPDIR"); tmp && *tmp) base = tmp;
  // /dev/shm wins over TMPDIR whenever it is writable and searchable. TMPDIR is used only when it
  // is set and not empty.
  if (access("/dev/shm", W_OK | X_OK) == 0) base = "/dev/shm";
  std::string pattern = base + "/korvanta-fuzz-XXXXXX";
  // mkdtemp replaces the X's in place, so `pattern` then holds the name of the folder it made.
  if (!mkdtemp(pattern.data())) fail("cannot make the temporary folder");
  w->root = pattern;
  std::filesystem::create_directories(w->root / "private");
  std::filesystem::create_directories(w->root / "config");
  std::filesystem::create_directories(w->root / "runtime");
  // The base directory specification asks that the runtime folder be reachable only by its owner.
  std::filesystem::permissions(w->root / "runtime", std::filesystem::perms::owner_all);
  w->privateDir = (w->root / "private").string();
  // These variables are set before the QGuiApplication below is made, so the toolkit reads the
  // offscreen platform and these folders instead of the user's own.
  setenv("XDG_CONFIG_HOME", (w->root / "config").c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (w->root / "runtime").c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
  setenv("LC_ALL", "C.UTF-8", 1);
  setProgramDirectory(KORVANTA_BIN_DIR);
  if (!registry::writeValue("2.4.4", "PATH", w->privateDir)) fail("cannot store the private directory");
  msgbox::setPresenter(&w->presenter);
  // The wheel measures its texts with the toolkit's fonts.
  static int argc = 1;
  static char name[] = "korvanta-fuzz";
  static char* argv[] = {name, nullptr};
  w->gui = std::make_unique<QGuiApplication>(argc, argv);
  world = w;
  // Registered after `world` is set, so removeRoot finds the root.
  std::atexit(removeRoot);

  std::unique_ptr<Options> o = testOptions();
  CarteduCiel& c = w->chart;
  std::snprintf(c.person.lastname, sizeof c.person.lastname, "%s", "Dupont");
  std::snprintf(c.person.firstname, sizeof c.person.firstname, "%s", "Jean");
  std::snprintf(c.birthplace.city, sizeof c.birthplace.city, "%s", "Paris");
  c.birthdatehourut.setFields(1987, 6, 21, 7, 45, 0, false);
  // Local time equals UT here, because the time zone below is 0.
  c.birthdatehourlocale = c.birthdatehourut;
  // The longitude is given divided by 15; the latitude is given in degrees and minutes.
  c.birthplace.longitude = (2.0L + 20.0L / 60) / 15;
  c.birthplace.latitude = 48.0L + 52.0L / 60;
  c.birthplace.timezone = 0;
  const signed char houses = static_cast<signed char>(o->astro.houseSystem);
  // Failure aborts the whole run, since the targets draw and list from this chart.
  if (!CarteduCiel::Compute(&c, 0, &o->astro.zeroDate, &houses, static_cast<signed char>(o->ephemerisAccuracy),
                            o->binaryEphemerisPath, o->chutes))
    fail("the Paris chart cannot be computed: is libquickeph.so in " KORVANTA_BIN_DIR "?");
  return *w;
}

}  // namespace

// Safe to call repeatedly; every accessor calls it, so any of them may come first.
void setUp() {
  if (!world) makeWorld();
}

const std::string& privateDirectory() {
  setUp();
  return world->privateDir;
}

std::string freshScratchFolder() {
  setUp();
  const std::filesystem::path scratch = world->root / "scratch";
  // The same path on each call, emptied and made again, so each input starts with an empty folder.
  std::filesystem::remove_all(scratch);
  std::filesystem::create_directories(scratch);
  return scratch.string();
}

bool writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // False when either the open or the write failed.
  return static_cast<bool>(out);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // A file that cannot be opened reads as an empty string.
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string writePrivateFile(const char* name, const uint8_t* data, size_t size) {
  const std::string path = privateDirectory() + "/" + name;
  if (!writeFile(path, std::string_view(reinterpret_cast<const char*>(data), size)))
    fail("cannot write a file of the private directory");
  return path;
}

void removeKeptCopies() {
  for (const auto& entry : std::filesystem::directory_iterator(privateDirectory()))
    if (entry.path().filename().string().find(".damaged") != std::string::npos)
      std::filesystem::remove(entry.path());
}

bool firstShowing(std::string_view key) {
  static std::unordered_set<size_t> shown;
  // The set is cleared at 65536 entries, so a key may count as new again after that. Only hashes
  // are kept, so two keys with equal hashes count as one.
  if (shown.size() >= 65536) shown.clear();
  return shown.insert(std::hash<std::string_view>{}(key)).second;
}

std::unique_ptr<Options> testOptions() {
  // Made once; each input gets its own copy.
  static const std::unique_ptr<Options> made = [] {
    std::unique_ptr<Options> o = makeDefaultOptions(946728000);
    if (!o) fail("no default options");
    o->ephemerisAccuracy = 1;
    o->binaryEphemerisPath[0] = '\0';
    return o;
  }();
  return std::make_unique<Options>(*made);
}

const CarteduCiel& parisChart() {
  setUp();
  return world->chart;
}

unsigned variantOf(const uint8_t* data, size_t size) {
  unsigned sum = 0;
  // The sum ignores byte order and wraps modulo 2^32.
  for (size_t i = 0; i < size; ++i) sum += data[i];
  return sum;
}

unsigned viewOf(const uint8_t* data, size_t size, unsigned count) {
  // The two lowest bits are dropped, so the view does not follow the format bit. For example, a
  // sum of 13 with a count of 2 gives 3 % 2 = 1. A count of 0 gives 0 rather than dividing by
  // zero.
  return count == 0 ? 0 : (variantOf(data, size) >> 2) % count;
}

TextFormat listingFormatFor(const uint8_t* data, size_t size) {
  // An even byte sum picks the RTF table format, and an odd one picks HTML.
  return (variantOf(data, size) & 1) == 0 ? TextFormat::rtfTable : TextFormat::html;
}

void listChart(const CarteduCiel& chart, const std::unique_ptr<Options>& options,
               const std::unique_ptr<HinduAspectList>& hinduAspects,
               const std::unique_ptr<mylist_star>& stars, TextFormat format) {
  setUp();
  // Each listing kind has its own slot in listingTexts: 0 for the chart, 1 for directions, 2 for
  // ashtakavarga, and 3 for the lists. Each kind thus reuses a buffer of its own size.
  writeChartListing(&chart, &options, &hinduAspects, &stars, &world->listingTexts[0], FixedTextMeasure(96, 12),
                    format);
}

void listChartLists(const CarteduCiel& chart, const std::unique_ptr<Options>& options,
                    const HinduAspectList* hinduAspects, mylist_star* stars) {
  setUp();
  std::unique_ptr<TMemFTxt>& text = world->listingTexts[3];
  if (!text) text = std::make_unique<TMemFTxt>(18000, 1000);
  // Emptied for each input while its allocation is kept.
  text->Clear();
  const FixedTextMeasure measure(96, 12);  // the writer keeps a reference to it
  listing::Writer w(*text, TextFormat::rtfTable, measure, listing::styleOf(*options));
  // The tables are written only between documentStart and documentEnd.
  w.documentStart();
  if (hinduAspects) listing::writeVedicTables(w, chart, hinduAspects);
  if (stars) listing::writeSkyTables(w, chart, stars);
  w.documentEnd();
}

void drawWheel(const CarteduCiel* outside, const CarteduCiel* inside, const Options* options,
               mylist_star* stars, const MemTabAspects* aspects, const HinduAspectList* hinduAspects,
               WheelParts parts) {
  setUp();
  display::WheelRequest request;
  request.right = 800;
  request.bottom = 600;
  request.outsideChart = outside;
  request.insideChart = inside;
  request.options = options;
  request.stars = stars;
  request.aspects = aspects;
  request.hinduAspects = hinduAspects;
  request.settings = display::displaySettingsFromOptions(options);
  request.settings.hinduAspectMode = 0xFFFFFFFFu;
  // Only the parts that draw lists and aspect lines are kept; signs, graduations and right-hand
  // texts are turned off.
  if (parts == WheelParts::lists) {
    display::ChartDisplaySettings& shown = request.settings;
    shown.showStars = stars != nullptr;
    shown.showSigns = shown.showNakshatras = shown.showGraduations = shown.showExaltations = 0;
    shown.infosRight = 0;
    shown.aspectsOnHouses = 1;
    // The lights and the bodies of the special Hindu aspects: every line
    // kind is drawn for them, at a fraction of the cost of all the bodies.
    shown.insidePlanetSet = shown.outsidePlanetSet =
        (1u << SUN) | (1u << MOON) | (1u << MARS) | (1u << JUPITER) | (1u << SATURN);
  }
  std::unique_ptr<display::MemTabObjetEcran> hovers;
  // The hover texts name the bodies, houses and stars, no aspect.
  if (parts == WheelParts::whole || stars) request.hoverList = &hovers;
  (void)display::buildChartWheel(request);
}

void listDirections(const CarteduCiel& chart, const MemTabAspects& aspects) {
  setUp();
  // A damaged file can hold many records; the search's cost grows with
  // their square, so the first ones are enough.
  const int aspectCount = static_cast<int>(std::min<uint32_t>(aspects.getCount(), 12));
  if (aspectCount == 0) return;
  std::vector<int> aspectIndexes(static_cast<size_t>(aspectCount));
  for (int i = 0; i < aspectCount; ++i) aspectIndexes[static_cast<size_t>(i)] = i;
  const signed char bodies[] = {SUN, MOON, MARS};
  const signed char bodyCount = static_cast<signed char>(std::size(bodies));
  // The same search is run both without and with latitude.
  for (bool withLatitude : {false, true}) {
    std::unique_ptr<MemTabEnrDirection> directions(findPrimaryDirections(
        &chart, &aspects, bodies, bodyCount, aspectIndexes.data(), aspectCount, bodies, bodyCount,
        aspectIndexes.data(), aspectCount, 0.0f, 100.0f, withLatitude, true, true));
    // A pass with no result writes no listing.
    if (!directions) continue;
    writeDirectionsListing("Directions", &aspects, directions.get(), nullptr, &world->listingTexts[1],
                           FixedTextMeasure(96, 12), TextFormat::rtfTabs);
  }
}

void drawAshtakavarga(const CarteduCiel& chart, const std::unique_ptr<Options>& options) {
  setUp();
  // A fixed width of 0.6 × the pixel size per character, instead of a font's. For example, 10
  // characters at 12 px measure 72 × 12.
  const display::AshtakaTextMeasure measure = [](const QString& text, const QString&, double pixels, double) {
    return QSizeF(0.6 * pixels * text.size(), pixels);
  };
  std::unique_ptr<MemTabEnrAshtaka> periods;
  // Returns on a failed computation or an empty result, before anything is written or laid out.
  if (!computeAshtakaTransits(periods, chart.birthjdut, &chart, options->astaka) || !periods) return;
  writeAshtakaListing(periods.get(), &options, "Ashtakavarga", &world->listingTexts[2], FixedTextMeasure(96, 12),
                      TextFormat::rtfTabs);
  (void)display::layoutAshtakaPicture(QRect(0, 0, 900, 300), periods.get(), chart.birthdatehourut, options.get(),
                                      true, measure);
}

void fail(const char* what) {
  // The message is flushed before abort, so the fuzzer's log keeps it alongside the crash it
  // records.
  std::fprintf(stderr, "korvanta fuzz finding: %s\n", what);
  std::fflush(stderr);
  std::abort();
}

}  // namespace fuzzworld
