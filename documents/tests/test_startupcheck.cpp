#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "documents/startupcheck.h"
#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "engine/carteduciel.h"
#include "engine/ephemerisbinding.h"
#include "foundation/optschutes.h"
#include "foundation/tests/otheruser.h"
#include "foundation/tests/userlanguage.h"
#include "foundation/windows1252.h"
#include "platform/programdir.h"

#ifndef KORVANTA_HAVE_QUICKEPH
#define KORVANTA_HAVE_QUICKEPH 0
#endif

namespace {

namespace fs = std::filesystem;

class StartupCheck : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    options = std::make_unique<Options>();
    for (const char* d : {"horoscopes", "scripts", "countries"}) fs::create_directory(root / d);
    writeWhole((root / "stars.kvt").string(), "s");
    writeWhole((root / "db.ini").string(), "d");
    set(options->horoscopeDirectory, "horoscopes");
    set(options->scriptDirectory, "scripts");
    set(options->starsFile, "stars.kvt");
    set(options->countriesDirectory, "countries");
    set(options->databaseIniFile, "db.ini");
    options->ephemerisAccuracy = EPHEMERIS_LOW;
  }
  void TearDown() override {
    unloadEphemerisLibrary();
    PrivateWorld::TearDown();
  }
  void set(char* field, const char* name) { std::strcpy(field, (root / name).c_str()); }

  std::unique_ptr<Options> options;
};

TEST_F(StartupCheck, EveryMissingItemHasItsBoxInOrder) {
  set(options->horoscopeDirectory, "stars.kvt");  // a file where a folder is due
  set(options->starsFile, "scripts");             // a folder where a file is due
  options->databaseIniFile[0] = '\0';
  EXPECT_FALSE(checkConfiguration(nullptr, &options));  // no library in the program folder
  const auto& shown = messages.messages();
  ASSERT_EQ(shown.size(), 4u);
  const std::string dirCaption = "Check your configuration. Directory not find:";
  const std::string fileCaption = "Check your configuration. File not find:";
  // Something of the other kind in place is named with what it is.
  EXPECT_EQ(shown[0].text, (root / "stars.kvt").string() + "\nit is not a folder");
  EXPECT_EQ(shown[0].caption, dirCaption);
  EXPECT_EQ(shown[1].text, (root / "scripts").string() + "\nIs a directory");
  EXPECT_EQ(shown[1].caption, "Cannot read file:");
  EXPECT_EQ(shown[2].text, "Database access file: no path is set");
  EXPECT_EQ(shown[2].caption, fileCaption);
  EXPECT_EQ(shown[3].text, "Error loading ephemeris dll\n" + (root / "program/libquickeph.so").string() +
                               "\nNo such file or directory");
  EXPECT_EQ(shown[3].caption, fileCaption);
  for (const auto& m : shown) EXPECT_EQ(m.icon, msgbox::Icon::warning);

  messages.clear();
  std::unique_ptr<Options> none;
  EXPECT_FALSE(checkConfiguration(nullptr, &none));
  EXPECT_FALSE(checkConfiguration(nullptr, nullptr));
  EXPECT_TRUE(messages.messages().empty());
}

TEST_F(StartupCheck, AHighAccuracyWithoutItsFileNamesTheFileExpected) {
  // The library may load or not: either way the box names the JPL file (or
  // the setting when no path is set) and which files are read.
  setProgramDirectory(KORVANTA_BIN_DIR);
  options->ephemerisAccuracy = EPHEMERIS_HIGH;
  const std::string missing = (root / "lnxp1600p2200.405").string();
  const struct {
    std::string path;
    std::string firstLine;
  } cases[] = {{"", "Path to binary file: no path is set"}, {missing, missing}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.path);
    messages.clear();
    std::strcpy(options->binaryEphemerisPath, c.path.c_str());
    EXPECT_FALSE(checkConfiguration(nullptr, &options));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, c.firstLine + "\n" + kHighAccuracyFiles);
    EXPECT_EQ(messages.messages()[0].caption, "Check your configuration. File not find:");
  }
}

TEST_F(StartupCheck, EverythingInPlaceShowsNothing) {
  if (!KORVANTA_HAVE_QUICKEPH) GTEST_SKIP() << "no ephemeris library in this build";
  setProgramDirectory(KORVANTA_BIN_DIR);
  EXPECT_TRUE(checkConfiguration(nullptr, &options));
  EXPECT_TRUE(messages.messages().empty());
}

// A damaged library file is named in the box with why, and the start goes
// on: a copy cut short is never handed to the loader.
TEST_F(StartupCheck, ADamagedEphemerisLibraryIsNamedWithItsReason) {
  const fs::path whole = fs::path(KORVANTA_BIN_DIR) / "libmedeph.so";
  if (!fs::is_regular_file(whole)) GTEST_SKIP() << "no ephemeris library in this build";
  const std::string bytes = readWhole(whole.string());
  const fs::path library = root / "program/libmedeph.so";
  options->ephemerisAccuracy = EPHEMERIS_MEDIUM;
  const struct {
    const char* what;
    std::function<void()> make;
    std::string reason;
  } cases[] = {
      {"cut to a quarter", [&] { writeWhole(library.string(), bytes.substr(0, bytes.size() / 4)); },
       "the file is cut short: its headers describe "},
      {"a folder", [&] { fs::create_directory(library); }, "Is a directory"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(library);
    c.make();
    messages.clear();
    EXPECT_FALSE(checkConfiguration(nullptr, &options));
    ASSERT_EQ(messages.messages().size(), 1u);
    const std::string head = "Error loading ephemeris dll\n" + library.string() + "\n" + c.reason;
    EXPECT_EQ(messages.messages()[0].text.substr(0, head.size()), head);
    // A file that is there is not called missing.
    EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
  }
}

// The box of an ephemeris library the loader refuses gives the loader's own
// reason in the user's language where Windows-1252 holds it, else in
// English, under the library's path as every path is shown.
TEST_F(StartupCheck, TheLoadersReasonIsInTheUsersLanguageElseEnglish) {
  const fs::path program = root / "Programme \xC3\xA9t\xC3\xA9";
  fs::create_directory(program);
  setProgramDirectory(program);
  writeWhole((program / "libmedeph.so").string(), std::string(4096, 'x'));  // no ELF file
  options->ephemerisAccuracy = EPHEMERIS_MEDIUM;
  inEachLanguage([&](const SystemSays& says) {
    unloadEphemerisLibrary();
    messages.clear();
    EXPECT_FALSE(checkConfiguration(nullptr, &options));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text, "Error loading ephemeris dll\n" +
                                               windows1252::fromPath((program / "libmedeph.so").string()) + "\n" +
                                               says.notElf);
  });
}

// A JPL file the high accuracy cannot read is named at start with its path
// and the reader's reason, the box the accuracy dialog shows; never the bare
// "Error loading ephemeris dll" that blames the library.
TEST_F(StartupCheck, ADamagedJplFileIsNamedWithItsReason) {
  if (!fs::is_regular_file(fs::path(KORVANTA_BIN_DIR) / "libexacteph.so")) GTEST_SKIP() << "no library";
  setProgramDirectory(KORVANTA_BIN_DIR);
  options->ephemerisAccuracy = EPHEMERIS_HIGH;
  const std::string de405 = readWhole(KORVANTA_DATA_DIR "/jpl/lnxp1959p2060.405");
  const std::string file = (root / "lnxp1959p2060.405").string();
  const struct {
    const char* what;
    std::string bytes;
    std::string reason;
  } cases[] = {
      {"zeros", std::string(de405.size(), '\0'), "unknown ephemeris number 0 (200, 405 or 406 expected)"},
      {"cut to 2,000 bytes", de405.substr(0, 2000), "cannot read the header record"},
      {"empty", "", "cannot read the header record"},
      {"cut to half", de405.substr(0, de405.size() / 2),
       "the file is cut short: it holds 570 of the 1143 records its header's span needs; it covers Julian "
       "days 2436912.5 to 2455152.5 (1959-12-10 to 2009-11-17) of 2436912.5 to 2473488.5 (1959-12-10 to "
       "2060-01-30)"},
      {"200,000 zero bytes inside", std::string(de405).replace(5000000, 200000, 200000, '\0'),
       "the file is damaged: data record 613 of 1143 should cover Julian days 2456496.5 to 2456528.5 "
       "(2013-07-23 to 2013-08-24) but gives 0 to 0"},
      {"a record's coefficients zero", std::string(de405).replace(614 * 8144 + 16, 8144 - 16, 8144 - 16, '\0'),
       "the file is damaged: data record 613 of 1143, for Julian days 2456496.5 to 2456528.5 (2013-07-23 to "
       "2013-08-24), holds its days but no coefficients: all are zero"},
  };
  std::strcpy(options->binaryEphemerisPath, file.c_str());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    writeWhole(file, c.bytes);
    messages.clear();
    unloadEphemerisLibrary();
    EXPECT_FALSE(checkConfiguration(nullptr, &options));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              "An error occurs while initializing the ephemeris: please check your configuration.\n" + file +
                  "\n" + c.reason);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
  }
}

// A chart is refused with the reason only when Compute left it without the
// ephemeris's planets: not one that has them, not one Compute never reached.
TEST_F(StartupCheck, AChartWithoutPlanetsIsRefusedWithTheReason) {
  if (!KORVANTA_HAVE_QUICKEPH) GTEST_SKIP() << "no ephemeris library in this build";
  opts_chutes falls;
  falls.setDefaults();
  CarteduCiel chart;
  chart.birthdatehourut.setFields(2000, 1, 1, 12, 0, 0, false);
  chart.birthplace.longitude = 2 + 20 / 60.0L;
  chart.birthplace.latitude = 48.5L;
  chart.zerodate.setFields(2000, 1, 1, 12, 0, 0, false);
  EXPECT_EQ(chartRefusalText(chart), "");  // never computed
  setProgramDirectory(KORVANTA_BIN_DIR);
  ASSERT_TRUE(CarteduCiel::Compute(&chart, 0, nullptr, nullptr, EPHEMERIS_LOW, nullptr, falls));
  EXPECT_EQ(chartRefusalText(chart), "");
  EXPECT_FALSE(showChartRefusal(nullptr, chart));
  EXPECT_TRUE(messages.messages().empty());

  unloadEphemerisLibrary();
  setProgramDirectory((root / "nowhere").string());
  EXPECT_FALSE(CarteduCiel::Compute(&chart, 0, nullptr, nullptr, EPHEMERIS_LOW, nullptr, falls));
  const std::string text = "The horoscope is not computed: the ephemeris gives no positions.\n"
                           "Error loading ephemeris dll\n" + (root / "nowhere/libquickeph.so").string() +
                           "\nNo such file or directory\n"
                           "Choose another accuracy or file in Options > Ephemeris accuracy.";
  EXPECT_EQ(chartRefusalText(chart), text);
  EXPECT_TRUE(showChartRefusal(nullptr, chart));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, text);
  EXPECT_EQ(messages.messages()[0].caption, "Error");
}

// Another library copied over an ephemeris library loads but has none of
// its entries: named with the path and why.
TEST_F(StartupCheck, AnotherLibraryInPlaceOfTheEphemerisLibraryIsNamed) {
  const fs::path library = root / "program/libmedeph.so";
  fs::copy_file("/lib/x86_64-linux-gnu/libz.so.1", library);
  options->ephemerisAccuracy = EPHEMERIS_MEDIUM;
  EXPECT_FALSE(checkConfiguration(nullptr, &options));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Error loading ephemeris dll\n" + library.string() +
                                             "\nnot an ephemeris library: it has no entry _LoadEphemeris");
}

// Without a usable HOME the box about the user's data folder has said why;
// the default horoscope folder, relative or impossible, gets no box of its
// own. Another folder that is missing still does.
TEST_F(StartupCheck, TheDefaultHoroscopeFolderOfAnUnusableHomeIsNotToldAgain) {
  if (!KORVANTA_HAVE_QUICKEPH) GTEST_SKIP() << "no ephemeris library in this build";
  setProgramDirectory(KORVANTA_BIN_DIR);
  const char* oldHome = std::getenv("HOME");
  const std::string savedHome = oldHome ? oldHome : "";
  writeWhole((root / "homefile").string(), "x");
  const struct {
    const char* what;
    std::string home;  // empty: unset
    std::string horoscopes;
    size_t boxes;
  } cases[] = {
      {"no HOME", "", "horoscopes", 0},
      {"HOME is a file", (root / "homefile").string(), (root / "homefile/.local/share/korvanta/horoscopes").string(),
       0},
      {"another folder", (root / "homefile").string(), (root / "gone").string(), 1},
  };
  unsetenv("XDG_DATA_HOME");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (c.home.empty()) unsetenv("HOME");
    else setenv("HOME", c.home.c_str(), 1);
    std::strcpy(options->horoscopeDirectory, c.horoscopes.c_str());
    messages.clear();
    EXPECT_EQ(checkConfiguration(nullptr, &options), c.boxes == 0);
    ASSERT_EQ(messages.messages().size(), c.boxes);
    if (c.boxes) {
      EXPECT_EQ(messages.messages()[0].text, c.horoscopes);
    }
  }
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
  else unsetenv("HOME");
}

// A FIFO as the stars file is named as such (reading it would wait for a
// writer), once, never as a file that is not there.
TEST_F(StartupCheck, AStarsFileThatIsAFifoIsNamedAsSuch) {
  if (!KORVANTA_HAVE_QUICKEPH) GTEST_SKIP() << "no ephemeris library in this build";
  setProgramDirectory(KORVANTA_BIN_DIR);
  fs::remove(root / "stars.kvt");
  ASSERT_EQ(::mkfifo((root / "stars.kvt").c_str(), 0600), 0);
  EXPECT_FALSE(checkConfiguration(nullptr, &options));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, (root / "stars.kvt").string() + "\nnot a regular file");
  EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
}

TEST_F(StartupCheck, InterpretationFilesMustExist) {
  writeWhole((root / "one.txt").string(), "x");
  InterpretationListHolder list = std::make_unique<MemTabInterpretation_File>();
  for (const char* name : {"one.txt", "two.txt", "three.txt"}) {
    Interpretation_File e;
    e.id = static_cast<int32_t>(list->getCount() + 1);
    std::strcpy(e.path, (root / name).c_str());
    list->append(e);
  }
  EXPECT_FALSE(checkInterpretationFiles(nullptr, &list));
  ASSERT_EQ(messages.messages().size(), 2u);
  EXPECT_EQ(messages.messages()[0].text, (root / "two.txt").string() + "\nNo such file or directory");
  EXPECT_EQ(messages.messages()[1].text, (root / "three.txt").string() + "\nNo such file or directory");
  EXPECT_EQ(messages.messages()[1].caption, "Check your configuration. File not find:");
  messages.clear();
  InterpretationListHolder empty = std::make_unique<MemTabInterpretation_File>();
  EXPECT_FALSE(checkInterpretationFiles(nullptr, &empty));
  EXPECT_TRUE(messages.messages().empty());
}

// A default entry whose file was missing has an emptied path; its box still
// names the file the program looked for, never an empty text.
TEST_F(StartupCheck, AMissingDefaultTextIsNamedByTheFileItExpected) {
  InterpretationListHolder list;
  makeDefaultInterpretationList(&list);  // the program folder holds no texts
  ASSERT_EQ(list->getCount(), 3u);
  EXPECT_STREQ(list->at(0)->path, "");
  EXPECT_FALSE(checkInterpretationFiles(nullptr, &list));
  ASSERT_EQ(messages.messages().size(), 3u);
  for (int i = 0; i < 3; ++i)
    EXPECT_EQ(messages.messages()[i].text,
              (root / "program/txtinterpretation/us" / ("inter_us" + std::to_string(i + 1) + ".txt")).string() +
                  "\nNo such file or directory");
}

// At start each text that cannot be read has one box, with its true
// reason: the index check that loading the list runs names the texts the
// rule refuses (one every user may write; as root, another user's link in a
// folder every user may write, 1777, and in a group's folder that keeps
// each entry to its owner, 3775), and the check of the texts names the
// others with the system's reason (a text not there; one behind a folder
// its user may not search, "Permission denied", not as missing), never a
// refused text again.
TEST_F(StartupCheck, EachTextThatCannotBeReadHasOneBoxWithItsReason) {
  const fs::path privateDir = root / "private", texts = root / "texts";
  fs::create_directories(privateDir);
  fs::create_directories(texts);
  usePrivateDirectory(privateDir);
  writeWhole((texts / "good.txt").string(), "<a name=one>One</a>text");
  writeWhole((texts / "open.txt").string(), "<a name=one>One</a>text");
  ASSERT_EQ(::chmod((texts / "open.txt").c_str(), 0666), 0);
  std::vector<std::string> paths = {(texts / "good.txt").string(), (texts / "open.txt").string(),
                                    (texts / "gone.txt").string()};
  std::vector<std::string> refused = {paths[1] + ": every user may write it"};
  if (::geteuid() == 0) {
    constexpr uid_t kAnother = 12345;
    ASSERT_EQ(::chmod(root.c_str(), 0755), 0);
    for (const auto& [name, mode] : {std::pair<const char*, mode_t>{"open", 01777}, {"team", 03775}}) {
      ASSERT_NO_FATAL_FAILURE(makeOwnedFolder(root / name, 0, mode));
      ASSERT_NO_FATAL_FAILURE(makeOwnedLink(texts / "good.txt", root / name / "text", kAnother));
      paths.push_back((root / name / "text").string());
    }
    refused.push_back(paths[3] + ": " + paths[3] + " is a link that another user made in a folder every user may write");
    refused.push_back(paths[4] + ": " + paths[4] +
                      " is a link that another user made (user number 12345), who may change where it leads");
  }
  MemTabInterpretation_File stored;
  for (const std::string& path : paths) {
    Interpretation_File e;
    e.id = static_cast<int32_t>(stored.getCount() + 1);
    std::snprintf(e.path, sizeof e.path, "%s", path.c_str());
    e.state = kInterpretationBuildIndex;
    stored.append(e);
  }
  ASSERT_TRUE(stored.saveToFile((privateDir / kInterpretationListFileName).c_str(), true, false));
  // As the start runs them.
  InterpretationListHolder list = loadInterpretationList();
  ASSERT_TRUE(list);
  EXPECT_FALSE(checkInterpretationFiles(nullptr, &list));
  const auto& shown = messages.messages();
  ASSERT_EQ(shown.size(), 2u);
  std::string listed;
  for (const std::string& r : refused) listed += "\n" + r;
  EXPECT_EQ(shown[0].text.substr(shown[0].text.find('\n')), listed);
  EXPECT_EQ(shown[1].text, paths[2] + "\nNo such file or directory");
  EXPECT_EQ(shown[1].caption, "Check your configuration. File not find:");

  // Behind a folder its user may not search: named with the system's reason
  // (root may search any folder: an ordinary account is asked).
  messages.clear();
  InterpretationListHolder hidden = std::make_unique<MemTabInterpretation_File>();
  Interpretation_File e;
  e.id = 1;
  std::snprintf(e.path, sizeof e.path, "%s", (texts / "good.txt").c_str());
  hidden->append(e);
  const auto check = [&] {
    messages.clear();
    std::string out;
    if (checkInterpretationFiles(nullptr, &hidden)) out += "taken\n";
    for (const msgbox::Message& m : messages.messages()) out += m.caption + " " + m.text + "\n";
    return out;
  };
  const std::string expected = "Cannot read file: " + (texts / "good.txt").string() + "\nPermission denied\n";
  if (::geteuid() == 0) {
    ASSERT_EQ(::chmod(texts.c_str(), 0700), 0);
    EXPECT_EQ(asNobody(check), expected);
  } else {
    ASSERT_EQ(::chmod(texts.c_str(), 0), 0);
    EXPECT_EQ(check(), expected);
    ASSERT_EQ(::chmod(texts.c_str(), 0755), 0);
  }
}

TEST(FileSelection, SplitsIntoFullPaths) {
  const struct {
    std::string selection;  // with its NULs
    std::vector<std::string> paths;
  } cases[] = {
      {std::string("/h\0a.xml\0b.xml\0\0", 17), {"/h/a.xml", "/h/b.xml"}},
      {std::string("/h/a.xml\0\0", 10), {"/h/a.xml"}},
      {std::string("/\0a.xml\0\0", 9), {"/a.xml"}},
  };
  for (const auto& c : cases) {
    char** paths = nullptr;
    ASSERT_TRUE(splitFileSelection(c.selection.data(), &paths));
    size_t n = 0;
    for (; paths[n]; ++n) {
      ASSERT_LT(n, c.paths.size());
      EXPECT_EQ(paths[n], c.paths[n]);
    }
    EXPECT_EQ(n, c.paths.size());
    EXPECT_TRUE(freeFileSelection(&paths));
    EXPECT_EQ(paths, nullptr);
    EXPECT_FALSE(freeFileSelection(&paths));
  }
  char** paths = nullptr;
  EXPECT_FALSE(splitFileSelection(nullptr, &paths));
  EXPECT_FALSE(splitFileSelection("x", nullptr));
}

}  // namespace
