#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "data/options.h"
#include "data/tests/privatefixture.h"
#include "foundation/names.h"
#include "foundation/recordbytes.h"
#include "foundation/tests/filesizelimit.h"
#include "foundation/tests/namingcalls.h"
#include "foundation/tests/otheruser.h"
#include "platform/timezone.h"

namespace fs = std::filesystem;
using namespace recordbytes;

namespace {

// 2024-01-15 and 2024-07-15, 12:00 UT.
constexpr std::time_t kWinter = 1705320000;
constexpr std::time_t kSummer = 1721044800;

std::vector<uint8_t> encoded(const Options& o) {
  std::vector<uint8_t> bytes(Options::kStoredSize);
  encodeOptions(o, bytes.data());
  return bytes;
}

// Equal byte images, else the first differing offsets.
::testing::AssertionResult sameBytes(const std::vector<uint8_t>& a, const std::vector<uint8_t>& b) {
  if (a == b) return ::testing::AssertionSuccess();
  auto failure = ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size() << "; differ at";
  int shown = 0;
  for (size_t i = 0; i < std::min(a.size(), b.size()) && shown < 12; ++i)
    if (a[i] != b[i]) failure << ' ' << i << " (" << int(a[i]) << '/' << int(b[i]) << ')', ++shown;
  return failure;
}

std::string textAt(const std::vector<uint8_t>& b, size_t at) {
  return reinterpret_cast<const char*>(b.data() + at);
}

// Sets TZ for the life of the object.
class ScopedTimeZone {
 public:
  explicit ScopedTimeZone(const char* tz) {
    if (const char* old = std::getenv("TZ")) old_ = old, had_ = true;
    setenv("TZ", tz, 1);
    tzset();
  }
  ~ScopedTimeZone() {
    if (had_) setenv("TZ", old_.c_str(), 1);
    else unsetenv("TZ");
    tzset();
  }

 private:
  std::string old_;
  bool had_ = false;
};

using OptionsRecord = PrivateWorld;

TEST_F(OptionsRecord, DefaultRecordFieldByField) {
  const auto o = makeDefaultOptions(kWinter);
  ASSERT_NE(o, nullptr);
  const std::vector<uint8_t> b = encoded(*o);
  ASSERT_EQ(b.size(), 27504u);
  const std::string program = (root / "program").string();

  EXPECT_EQ(std::vector<uint8_t>(b.begin(), b.begin() + 8), (std::vector<uint8_t>{1, 1, 0, 1, 1, 0, 0, 0}));
  EXPECT_EQ(getI16(b.data(), 8), -134);           // Astro zero date: year, then Julian calendar
  EXPECT_EQ(b[8 + 19], 1);
  EXPECT_EQ(b[72], 5);                            // Hindu houses
  EXPECT_EQ(textAt(b, 80), "libtk8.6.so");
  EXPECT_EQ(textAt(b, 340), "libtcl8.6.so");
  const std::string user = (root / "userdata" / "korvanta").string();
  EXPECT_EQ(textAt(b, 600), user + "/horoscopes");
  EXPECT_EQ(textAt(b, 860), program + "/stars/stars2000_min.skvt");
  EXPECT_EQ(textAt(b, 1120), program + "/countries");
  EXPECT_EQ(textAt(b, 1380), program + "/TCLTKscript");
  EXPECT_EQ(textAt(b, 1640), "");
  EXPECT_EQ(textAt(b, 1900), program + "/db/access/kr_access_db.ini");
  EXPECT_EQ(textAt(b, 2160), user + "/horoscopes/save.txt");
  EXPECT_EQ(textAt(b, 2420), "USA");
  EXPECT_EQ(textAt(b, 2480), "alabama");
  EXPECT_EQ(getI32(b.data(), 2540), 12);          // no screen: height stays 12
  EXPECT_EQ(getI32(b.data(), 2600 + 16), 700);    // title font bold, underlined
  EXPECT_EQ(b[2600 + 21], 1);
  EXPECT_EQ(getI32(b.data(), 2720), 8);
  EXPECT_EQ(getU32(b.data(), 2780), 0x800000u);
  EXPECT_EQ(getU32(b.data(), 2780 + 36), 0x0000FFu);
  EXPECT_EQ(getU32(b.data(), 2820 + 8 * 13), 0x0000C2u);      // Pluto direct
  EXPECT_EQ(getU32(b.data(), 2820 + 8 * 13 + 4), 0x000082u);  // Pluto retrograde
  EXPECT_EQ(getU32(b.data(), 2968), 0xFF00FFu);
  EXPECT_EQ(getU32(b.data(), 2972), 0x000000u);   // window text
  EXPECT_EQ(getU32(b.data(), 2988), 0xFFFFFFu);   // window
  EXPECT_EQ(getU32(b.data(), 3000), 0xFF82FFu);
  EXPECT_EQ(getU32(b.data(), 3080), 0xFB0000u);   // Pisces
  EXPECT_EQ(b[3084], 1);
  EXPECT_EQ(b[3102], 1);
  EXPECT_EQ(getU32(b.data(), 3104), 0xFFFFFFFFu);
  EXPECT_EQ(getU32(b.data(), 3112), 3u);
  EXPECT_EQ(getU32(b.data(), 3116), 29u);
  EXPECT_EQ(getI8(b.data(), 3130), 1);
  EXPECT_EQ(getI16(b.data(), 3132), 180);
  EXPECT_EQ(getI16(b.data(), 3138), 10);
  EXPECT_EQ(getI32(b.data(), 3148), 4);
  EXPECT_EQ(textAt(b, 3152), "");
  EXPECT_EQ(textAt(b, 3152 + 31), "Montgomery");
  EXPECT_EQ(getFloat80(b.data(), 3152 + 72), -5.754444444444L);  // west: negative hours
  EXPECT_EQ(getFloat80(b.data(), 3152 + 88), 32.38333333333L);
  EXPECT_EQ(getI16(b.data(), 3152 + 98), -1);
  EXPECT_EQ(textAt(b, 3256), "USA");
  EXPECT_EQ(textAt(b, 3316), "Alabama");
  EXPECT_EQ(b[3384], 2);
  EXPECT_EQ(b[3945], 0);
  EXPECT_EQ(b[3946], 0);                          // prefixIdWithIp

  // opts_chutes at 3952: 18 angles of 32 bytes, the flag, the zero date.
  EXPECT_EQ(getFloat80(b.data(), 3952 + 8), 199.0L);   // Sun, in degrees
  EXPECT_EQ(getI32(b.data(), 3952 + 20), 2);
  EXPECT_EQ(getFloat80(b.data(), 3952 + 32 * 13 + 8), 288.0L);  // Pluto
  EXPECT_TRUE(isError(getFloat80(b.data(), 3952 + 32 * 7 + 8)));  // AS has none
  EXPECT_EQ(getI32(b.data(), 3952 + 32 * 7 + 20), 0);
  EXPECT_EQ(b[4528], 0);
  EXPECT_EQ(getI16(b.data(), 4536), 222);
  EXPECT_EQ(b[4536 + 2], 3);
  EXPECT_EQ(b[4536 + 5], 19);

  // Nakshatra rows at 4600, 408 bytes each.
  EXPECT_EQ(getI32(b.data(), 4600), 0);
  EXPECT_EQ(getI32(b.data(), 4604), 10);
  EXPECT_EQ(textAt(b, 4608), "Aswinni");
  EXPECT_EQ(textAt(b, 4708), "the horsemen");
  EXPECT_EQ(getI32(b.data(), 4600 + 408 * 26), 26);
  EXPECT_EQ(getI32(b.data(), 4600 + 408 * 26 + 4), 2);
  EXPECT_EQ(textAt(b, 4600 + 408 * 26 + 8), "Revati");
  EXPECT_EQ(textAt(b, 4600 + 408 * 26 + 108), "rich, wealthy");

  // CAstaka at 15616.
  EXPECT_EQ(getI16(b.data(), 15616), -134);
  EXPECT_EQ(getDouble(b.data(), 15680), 365.25);
  EXPECT_EQ(getDouble(b.data(), 15688), 120.0);
  EXPECT_EQ(getI32(b.data(), 15696), 10);
  EXPECT_NEAR(getDouble(b.data(), 15840), 8.700052083, 1e-8);
  EXPECT_NEAR(getDouble(b.data(), 27488), 43830.0, 1e-8);
  EXPECT_EQ(std::vector<uint8_t>(b.begin() + 27496, b.end()), (std::vector<uint8_t>{2, 6, 5, 0, 0, 0, 0, 0}));

  // Padding is zero.
  const std::pair<size_t, size_t> padding[] = {{6, 2},        {76, 4},        {3103, 1},
                                               {3131, 1},     {3137, 1},      {3152 + 66, 6},
                                               {3152 + 82, 6}, {3152 + 100, 4}, {3947, 5},
                                               {4529, 7},     {15696 + 4, 4}};
  for (const auto& [at, n] : padding)
    for (size_t i = 0; i < n; ++i) EXPECT_EQ(b[at + i], 0) << "padding at " << at + i;
}

TEST_F(OptionsRecord, DefaultsFollowTheDesktopLook) {
  DesktopLook look = desktopLook();
  look.logPixelsY = 96;
  std::strcpy(look.fixedFont.faceName, "DejaVu Sans Mono");
  look.windowTextColour = 0x101010;
  look.windowColour = 0xEEEEEE;
  setDesktopLook(look);
  const auto o = makeDefaultOptions(kWinter);
  EXPECT_EQ(o->globalFont.height, -16);
  EXPECT_EQ(o->informationFont.height, -11);
  EXPECT_EQ(o->eclipseFont.height, -16);
  EXPECT_STREQ(o->titleFont.faceName, "DejaVu Sans Mono");
  EXPECT_EQ(o->normalTextColour, 0x101010u);
  EXPECT_EQ(o->informationTextColour, 0x101010u);
  EXPECT_EQ(o->drawingPenColour, 0x101010u);
  EXPECT_EQ(o->textBackgroundColour, 0xEEEEEEu);
  EXPECT_EQ(o->drawingBackgroundColour, 0xEEEEEEu);
}

TEST_F(OptionsRecord, MissingProgramFolderGivesBareComponents) {
  setProgramDirectory((root / "nowhere").string());
  auto o = makeDefaultOptions(kWinter);
  EXPECT_STREQ(o->databaseIniFile, "db/access/kr_access_db.ini");
  EXPECT_EQ(std::string(o->horoscopeDirectory), (root / "userdata/korvanta/horoscopes").string());
  // Without a user data folder the user's files get bare names too.
  unsetenv("XDG_DATA_HOME");
  const std::string home = std::getenv("HOME") ? std::getenv("HOME") : "";
  unsetenv("HOME");
  o = makeDefaultOptions(kWinter);
  if (!home.empty()) setenv("HOME", home.c_str(), 1);
  EXPECT_STREQ(o->horoscopeDirectory, "horoscopes");
  EXPECT_STREQ(o->backupFile, "horoscopes/save.txt");
}

// The first start finds the horoscope folder and its backup file that the
// defaults name; what the user has is kept, and folders the user chose are
// not made.
TEST_F(OptionsRecord, DefaultHoroscopeFolderAndBackupFileAreMadeOnceAndKept) {
  const std::filesystem::path folder = root / "userdata/korvanta/horoscopes";
  auto o = makeDefaultOptions(kWinter);
  makeDefaultUserFiles(*o);
  EXPECT_TRUE(std::filesystem::is_directory(folder));
  ASSERT_TRUE(std::filesystem::is_regular_file(folder / "save.txt"));
  EXPECT_EQ(std::filesystem::file_size(folder / "save.txt"), 0u);

  std::ofstream(folder / "save.txt", std::ios::binary) << "Doe;Jane;\r\n";
  makeDefaultUserFiles(*o);
  EXPECT_EQ(readBytes(folder / "save.txt").size(), 11u);

  std::filesystem::remove_all(root / "userdata");
  std::snprintf(o->horoscopeDirectory, sizeof o->horoscopeDirectory, "%s", (root / "mine").c_str());
  std::snprintf(o->backupFile, sizeof o->backupFile, "%s", (root / "mine/backup.txt").c_str());
  makeDefaultUserFiles(*o);
  EXPECT_FALSE(std::filesystem::exists(root / "mine"));
  EXPECT_FALSE(std::filesystem::exists(root / "userdata"));
}

TEST_F(OptionsRecord, TimeZoneFieldsFromTheCLibrary) {
  ScopedTimeZone chicago("America/Chicago");
  const std::vector<uint8_t> winter = encoded(*makeDefaultOptions(kWinter));
  const std::vector<uint8_t> summer = encoded(*makeDefaultOptions(kSummer));
  EXPECT_EQ(getFloat(winter.data(), 3376), 6.0f);
  EXPECT_EQ(getI32(winter.data(), 3380), kTimeZoneStandardTime);
  EXPECT_EQ(getFloat(summer.data(), 3376), 5.0f);
  EXPECT_EQ(getI32(summer.data(), 3380), kTimeZoneDaylightTime);
  // Two default records of the same moment are byte-identical.
  EXPECT_TRUE(sameBytes(encoded(*makeDefaultOptions(kWinter)), winter));
}

TEST_F(OptionsRecord, PasswordIsNeverStored) {
  auto o = makeDefaultOptions(kWinter);
  std::strcpy(o->databasePassword, "hunter2");
  std::strcpy(o->databaseLogin, "me");
  const std::vector<uint8_t> b = encoded(*o);
  EXPECT_EQ(textAt(b, 3745), "me");
  for (size_t i = 3845; i < 3945; ++i) ASSERT_EQ(b[i], 0) << i;

  // A password found in an older file is read for the session.
  std::vector<uint8_t> older = b;
  std::memcpy(older.data() + 3845, "letmein", 8);
  Options back;
  decodeOptions(older.data(), back);
  EXPECT_STREQ(back.databasePassword, "letmein");
  const std::vector<uint8_t> again = encoded(back);
  for (size_t i = 3845; i < 3945; ++i) ASSERT_EQ(again[i], 0) << i;
}

// The text fields: (offset, width).
const std::pair<size_t, size_t> kTextFields[] = {
    {80, 260},   {340, 260},  {600, 260},  {860, 260},  {1120, 260}, {1380, 260}, {1640, 260},
    {1900, 260}, {2160, 260}, {2420, 60},  {2480, 60},  {2568, 32},  {2628, 32},  {2688, 32},
    {2748, 32},  {3152, 31},  {3183, 35},  {3256, 60},  {3316, 60},  {3385, 260}, {3645, 100},
    {3745, 100}};

// What a record of arbitrary bytes becomes once read and written back: the
// texts end at their first NUL (or one byte before the field's end) and the
// password is gone; every other byte stays.
std::vector<uint8_t> readAndWrittenBack(std::vector<uint8_t> b) {
  std::vector<std::pair<size_t, size_t>> texts(std::begin(kTextFields), std::end(kTextFields));
  for (size_t k = 0; k < 27; ++k) {
    texts.emplace_back(4600 + 408 * k + 8, 100);
    texts.emplace_back(4600 + 408 * k + 108, 300);
  }
  for (const auto& [at, width] : texts) {
    size_t end = 0;
    while (end < width - 1 && b[at + end] != 0) ++end;
    std::memset(b.data() + at + end, 0, width - end);
  }
  std::memset(b.data() + 3845, 0, 100);
  return b;
}

// The fields of stored forms of their own that have a range: (offset, width).
const std::pair<size_t, size_t> kRangedFields[] = {
    {8, 64},      // zero date of the zodiac
    {2540, 240},  // the four fonts
    {3152 + 72, 28},  // home city's coordinates and zone
    {3952, 648},      // fall points, their flag and their date
    {15616, 11888}};  // dasa settings

// Every stored number of the record with the values it takes, as the record's
// layout gives them, and the setting as the start's box names it.
struct StoredNumber {
  size_t at;
  size_t width;
  bool isFloat;
  long double low, high;  // both ends taken
  std::string named;
};

std::vector<StoredNumber> storedNumbers() {
  std::vector<StoredNumber> n;
  const auto flag = [&n](size_t at, const char* named) { n.push_back({at, 1, false, 0, 1, named}); };
  const auto body = [](int i) {
    char name[40] = {};
    planetName(i, name, sizeof name);
    return std::string(name);
  };
  const char* flags[] = {"Show speed bar (Interface)", "Horizontal speed bar (Interface)",
                         "Speed bar at the left (Interface)", "Speed bar at the top (Interface)",
                         "Show status bar (Interface)", "Status bar at the top (Interface)"};
  for (size_t i = 0; i < 6; ++i) flag(i, flags[i]);
  n.push_back({72, 1, false, 0, 5, "House Division (Astrology options)"});
  flag(73, "Movable zodiac (Astrology options)");
  flag(74, "Signs and houses same direction (Astrology options)");
  flag(75, "House center on cusp (Astrology options)");
  n.push_back({3084, 1, false, 0, 127, "Width of the drawing pen"});
  for (size_t i = 0; i < 18; ++i) n.push_back({3085 + i, 1, false, 0, 127, "Width of the pen of " + body(int(i))});
  n.push_back({3124, 4, false, 0, 0, "Picture type (Drawing)"});
  flag(3128, "Wingdings signs (Drawing)");
  flag(3129, "Horizontal horizon (Drawing)");
  n.push_back({3130, 1, false, 1, 1, "Counterclockwise (Drawing)"});  // or -1
  n.push_back({3132, 2, false, 0, 359, "Zodiac origin angle (Drawing)"});
  flag(3134, "Nice drawing for planets (Drawing)");
  flag(3135, "Tooltips (Drawing)");
  flag(3136, "Stars drawn (Drawing)");
  flag(3140, "Nakshatra of the Moon drawn (Drawing)");
  flag(3141, "Coloured nakshatras (Drawing)");
  flag(3142, "Coloured signs (Drawing)");
  flag(3143, "Informations at the right (Drawing)");
  flag(3144, "Signs drawn (Drawing)");
  flag(3145, "Exaltations drawn (Drawing)");
  flag(3146, "Graduations drawn (Drawing)");
  flag(3147, "Aspects on houses (Drawing)");
  n.push_back({3148, 4, false, 0, 4, "Smoothing Mode (Drawing)"});
  n.push_back({3376, 4, true, -16, 16, "U.T. - Legal of the home city"});
  n.push_back({3380, 4, false, -1, 2, "Time zone state of the system"});
  n.push_back({3384, 1, false, 0, 2, "Ephemeris Accuracy"});
  flag(3945, "Default save horoscope to database (Database)");
  flag(3946, "Prefix horoscope id with machine IP (Database)");
  flag(4528, "Absolute longitudes (Exaltations)");
  for (size_t k = 0; k < 27; ++k) {
    n.push_back({4600 + 408 * k, 4, false, 0, 26, "Number of nakshatra " + std::to_string(k + 1)});
    n.push_back({4600 + 408 * k + 4, 4, false, 0, 17, "Lord of nakshatra " + std::to_string(k + 1)});
  }
  return n;
}

// The numbers that take any value: the colours (any COLORREF), the sets of
// bodies, houses and aspects drawn and the reserved number that nothing reads.
std::vector<std::pair<size_t, size_t>> anyNumbers() {
  std::vector<std::pair<size_t, size_t>> any;
  for (size_t at = 2780; at < 3084; at += 4) any.emplace_back(at, 4);
  for (size_t at : {3104, 3108, 3112, 3116, 3120}) any.emplace_back(at, 4);
  any.emplace_back(3138, 2);
  return any;
}

// Arbitrary bytes wherever a field takes any value (texts, sets, padding),
// an arbitrary value of its range in every stored number, and the defaults'
// bytes in the fields of stored forms of their own.
std::vector<uint8_t> arbitraryRecord() {
  std::mt19937 random(20240115);
  std::vector<uint8_t> b(Options::kStoredSize);
  for (uint8_t& x : b) x = static_cast<uint8_t>(random());
  const std::vector<uint8_t> defaults = encoded(*makeDefaultOptions());
  for (const auto& [at, width] : kRangedFields) std::memcpy(b.data() + at, defaults.data() + at, width);
  for (const StoredNumber& n : storedNumbers()) {
    const uint32_t draw = static_cast<uint32_t>(random());
    int64_t value = static_cast<int64_t>(n.low) + draw % static_cast<uint32_t>(n.high - n.low + 1);
    if (n.at == 3130 && draw % 2) value = -1;  // the zodiac runs either way
    if (n.isFloat) putFloat(b.data(), n.at, static_cast<float>(value));
    else if (n.width == 1) b[n.at] = static_cast<uint8_t>(value);
    else if (n.width == 2) putI16(b.data(), n.at, static_cast<int16_t>(value));
    else putI32(b.data(), n.at, static_cast<int32_t>(value));
  }
  return b;
}

class OptionsFile : public PrivateWorld {
 protected:
  void SetUp() override {
    PrivateWorld::SetUp();
    dir = root / "private";
    usePrivateDirectory(dir);
    file = dir / "optionsk244.kvt";
  }
  fs::path dir, file;
};

TEST_F(OptionsFile, ArbitraryRecordIsKeptAndItsPaddingSurvivesASave) {
  fs::create_directory(dir);
  const std::vector<uint8_t> original = arbitraryRecord();
  writeBytes(file, original);
  const auto o = loadOptions(nullptr, true);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(o->showSpeedBar, original[0]);
  EXPECT_EQ(o->astro.houseSystem, original[72]);
  EXPECT_EQ(o->homeCity.timezone, getI16(original.data(), 3152 + 98));
  EXPECT_EQ(o->nakshatras[5].lord, getI32(original.data(), 4600 + 408 * 5 + 4));
  EXPECT_EQ(o->astaka.periods[400].lords[2], getI8(original.data(), 15840 + 16 * 400 + 10));
  EXPECT_LT(std::strlen(o->tkLibraryPath), 260u);
  EXPECT_LT(std::strlen(o->nakshatras[26].meaning), 300u);

  ASSERT_TRUE(saveOptions(o.get()));
  EXPECT_TRUE(messages.messages().empty());
  const std::vector<uint8_t> expected = readAndWrittenBack(original);
  EXPECT_TRUE(sameBytes(readBytes(file), expected));

  // A changed date-hour is written in its fresh stored form.
  ASSERT_TRUE(o->astro.zeroDate.setFields(285, 3, 21, 0, 0, 0.0L, true));
  ASSERT_TRUE(saveOptions(o.get()));
  const std::vector<uint8_t> changed = readBytes(file);
  EXPECT_EQ(getI16(changed.data(), 8), 285);
  EXPECT_EQ(changed[8 + 6], 0);  // its unused bytes are zero again
  EXPECT_TRUE(sameBytes(std::vector<uint8_t>(changed.begin() + 72, changed.end()),
                        std::vector<uint8_t>(expected.begin() + 72, expected.end())));
}

// A record with one number that its field cannot hold (outside its range,
// not a number, infinite) keeps every other setting: that setting alone is
// replaced, one box names the file, the setting and why, and the file stays
// as it is. The first save keeps the file as a copy beside it, says so, and
// writes the record with that setting alone changed; a later save makes no
// other copy.
TEST_F(OptionsFile, UnusableSettingIsReplacedAndEveryOtherKept) {
  fs::create_directory(dir);
  const double inf = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const size_t lastPeriodEnd = 15840 + 16 * 728, somePeriodEnd = 15840 + 16 * 300;
  using Bytes = std::pair<size_t, size_t>;  // (offset, width) the save may change
  const Bytes dasa{15680, Options::kStoredSize - 15680}, home{3152, 224};
  const struct Case {
    const char* what;
    std::function<void(uint8_t*)> damage;
    const char* named;  // a line of the box
    Bytes replaced;
  } cases[] = {
      {"smoothing mode 7", [](uint8_t* p) { putI32(p, 3148, 7); },
       "Smoothing Mode (Drawing): 7, not one of 0 to 4; SmoothingModeDefault (0) is used.", {3148, 4}},
      {"ephemeris accuracy 9", [](uint8_t* p) { p[3384] = 9; },
       "Ephemeris Accuracy: 9, not one of 0 to 2; Medium (2) is used.", {3384, 1}},
      {"infinite period end", [&](uint8_t* p) { putDouble(p, somePeriodEnd, inf); }, "Table of the dasa periods",
       dasa},
      {"huge period end", [&](uint8_t* p) { putDouble(p, lastPeriodEnd, 1e300); }, "Table of the dasa periods",
       dasa},
      {"NaN period end", [&](uint8_t* p) { putDouble(p, somePeriodEnd, nan); }, "Table of the dasa periods", dasa},
      {"period end going back", [&](uint8_t* p) { putDouble(p, somePeriodEnd, 1.0); }, "Table of the dasa periods",
       dasa},
      {"period lord 18", [&](uint8_t* p) { p[somePeriodEnd + 8] = 18; }, "Table of the dasa periods", dasa},
      {"NaN year length", [&](uint8_t* p) { putDouble(p, 15680, nan); },
       "Year duration in days (Asthakavargas options): not a number, not above 100 and below 100000; 365.25 is used.",
       dasa},
      {"infinite year length", [&](uint8_t* p) { putDouble(p, 15680, inf); }, "Year duration in days", dasa},
      {"year length of 100", [&](uint8_t* p) { putDouble(p, 15680, 100); }, "Year duration in days", dasa},
      {"-inf lord years", [&](uint8_t* p) { putDouble(p, 15696 + 8, -inf); }, "Dasa lords and their years", dasa},
      {"total years not the sum", [&](uint8_t* p) { putDouble(p, 15688, 121); }, "Dasa lords and their years",
       dasa},
      {"NaN U.T. - legal", [&](uint8_t* p) { putFloat(p, 3376, std::numeric_limits<float>::quiet_NaN()); },
       "U.T. - Legal of the home city: not a number", {3376, 4}},
      {"U.T. - legal of 25 hours", [&](uint8_t* p) { putFloat(p, 3376, 25); }, "U.T. - Legal of the home city: 25,",
       {3376, 4}},
      {"U.T. - legal of -17 hours", [&](uint8_t* p) { putFloat(p, 3376, -17); },
       "U.T. - Legal of the home city: -17, not within 16 hours", {3376, 4}},
      {"home latitude +inf", [&](uint8_t* p) { putFloat80(p, 3152 + 88, HUGE_VALL); }, "Home city: longitude", home},
      {"home longitude of 13 hours", [&](uint8_t* p) { putFloat80(p, 3152 + 72, 13); }, "Home city: longitude 13 ",
       home},
      {"home zone -2", [&](uint8_t* p) { putI16(p, 3152 + 98, -2); },
       "Time zone number of the home city: -2, below -1; -1 (none) is used.", {3152 + 98, 2}},
      {"zodiac direction 0", [&](uint8_t* p) { p[3130] = 0; }, "Counterclockwise (Drawing): 0, neither 1 nor -1",
       {3130, 1}},
      {"zodiac origin 360", [&](uint8_t* p) { putI16(p, 3132, 360); }, "Zodiac origin angle (Drawing): 360,",
       {3132, 2}},
      {"smoothing mode 5", [&](uint8_t* p) { putI32(p, 3148, 5); }, "Smoothing Mode (Drawing): 5,", {3148, 4}},
      {"negative pen width", [&](uint8_t* p) { p[3084] = 0xFF; }, "Width of the drawing pen: -1, below 0",
       {3084, 1}},
      {"huge font height", [&](uint8_t* p) { putI32(p, 2540, 1 << 30); }, "Font of the global text (Fonts)",
       {2540, 60}},
      {"NaN fall point", [&](uint8_t* p) { putFloat80(p, 3952 + 8, std::nanl("")); }, "Exaltation of Sun",
       {3952, 32}},
      {"zero date with infinite Julian day", [&](uint8_t* p) { putFloat80(p, 8 + 32, -HUGE_VALL); },
       "Zero date (Astrology options)", {8, 64}},
      {"nakshatra lord 18", [&](uint8_t* p) { putI32(p, 4600 + 408 * 3 + 4, 18); },
       "Lord of nakshatra 4: 18, not a body (0 to 17); Moon is used.", {4600 + 408 * 3 + 4, 4}},
      {"nakshatra number 27", [&](uint8_t* p) { putI32(p, 4600, 27); }, "Number of nakshatra 1: 27, not 0 to 26; 0 is used.", {4600, 4}},
  };
  const fs::path copy = file.string() + ".damaged";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    fs::remove(copy);
    std::vector<uint8_t> record = arbitraryRecord();
    c.damage(record.data());
    writeBytes(file, record);
    const auto o = loadOptions(nullptr, true);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    const msgbox::Message& box = messages.messages()[0];
    EXPECT_EQ(box.caption, "Settings that cannot be used:");
    EXPECT_EQ(box.icon, msgbox::Icon::warning);
    EXPECT_EQ(box.text.substr(0, box.text.find('\n')), file.string());
    EXPECT_NE(box.text.find(std::string("\n") + c.named), std::string::npos) << box.text;
    EXPECT_TRUE(sameBytes(readBytes(file), record));
    EXPECT_FALSE(fs::exists(copy));
    // Every other setting as the file holds it.
    std::vector<uint8_t> kept = readAndWrittenBack(record), now = encoded(*o);
    const auto [at, width] = c.replaced;
    std::fill_n(kept.begin() + static_cast<long>(at), width, 0);
    std::fill_n(now.begin() + static_cast<long>(at), width, 0);
    EXPECT_TRUE(sameBytes(now, kept));

    messages.clear();
    ASSERT_TRUE(saveOptions(o.get()));
    EXPECT_TRUE(sameBytes(readBytes(copy), record));
    EXPECT_TRUE(sameBytes(readBytes(file), encoded(*o)));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Options file kept as:");
    EXPECT_EQ(messages.messages()[0].text.substr(0, messages.messages()[0].text.find('\n')), copy.string());
    EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::information);
    // Whole now: read as it is, and saved without another copy.
    messages.clear();
    ASSERT_NE(loadOptions(nullptr, true), nullptr);
    ASSERT_TRUE(saveOptions(o.get()));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
  }
}

// Every stored number with its bytes flipped to 0xFA (a house system of
// 250, a colour of 0xFAFAFAFA, a flag of 250...) lies outside its range: the
// start's box names that setting alone, a value of its range is used, and
// every other byte is taken from the file. The numbers that take any value
// give no box.
TEST_F(OptionsFile, EveryStoredNumberFlippedIsNamed) {
  fs::create_directory(dir);
  const std::vector<uint8_t> whole = encoded(*makeDefaultOptions());
  const auto flipped = [&whole](size_t at, size_t width) {
    std::vector<uint8_t> record = whole;
    std::fill_n(record.begin() + static_cast<long>(at), width, 0xFA);
    return record;
  };
  for (const StoredNumber& n : storedNumbers()) {
    SCOPED_TRACE(n.named + " at " + std::to_string(n.at));
    messages.clear();
    const std::vector<uint8_t> record = flipped(n.at, n.width);
    writeBytes(file, record);
    const auto o = loadOptions(nullptr, false);
    ASSERT_NE(o, nullptr);
    ASSERT_EQ(messages.messages().size(), 1u);
    const msgbox::Message& box = messages.messages()[0];
    EXPECT_EQ(box.caption, "Settings that cannot be used:");
    // The path, the one setting, and the closing words.
    const std::string& text = box.text;
    const size_t first = text.find('\n'), second = text.find('\n', first + 1);
    ASSERT_NE(second, std::string::npos) << text;
    EXPECT_EQ(text.substr(first + 1, n.named.size() + 2), n.named + ": ") << text;
    EXPECT_EQ(text.compare(second + 1, 27, "Every other setting is take"), 0) << text;
    EXPECT_TRUE(optionsIntact(*o));
    std::vector<uint8_t> kept = record, now = encoded(*o);
    std::fill_n(kept.begin() + static_cast<long>(n.at), n.width, 0);
    std::fill_n(now.begin() + static_cast<long>(n.at), n.width, 0);
    EXPECT_TRUE(sameBytes(now, kept));
  }
  for (const auto& [at, width] : anyNumbers()) {
    SCOPED_TRACE(at);
    messages.clear();
    writeBytes(file, flipped(at, width));
    ASSERT_NE(loadOptions(nullptr, false), nullptr);
    EXPECT_TRUE(messages.messages().empty());
  }
  // The house system of the bytes flipped on disk, as the box says it.
  messages.clear();
  writeBytes(file, flipped(72, 1));
  const auto o = loadOptions(nullptr, false);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_NE(messages.messages()[0].text.find("\nHouse Division (Astrology options): 250, not one of 0 to 5; HINDU (5) "
                                             "is used.\n"),
            std::string::npos)
      << messages.messages()[0].text;
  EXPECT_EQ(o->astro.houseSystem, 5);
}

// What an unusable setting becomes: the value its dialog shows for it where
// the dialog reads it, else its default.
TEST_F(OptionsFile, UnusableSettingTakesItsFallback) {
  fs::create_directory(dir);
  const std::unique_ptr<Options> defaults = makeDefaultOptions();
  const struct Case {
    const char* what;
    std::function<void(Options&)> damage;
    std::function<bool(const Options&)> fallback;
  } cases[] = {
      {"smoothing 7", [](Options& o) { o.smoothingMode = 7; }, [](const Options& o) { return o.smoothingMode == 0; }},
      {"accuracy 9", [](Options& o) { o.ephemerisAccuracy = 9; },
       [](const Options& o) { return o.ephemerisAccuracy == 2; }},
      {"direction 5", [](Options& o) { o.zodiacDirection = 5; }, [](const Options& o) { return o.zodiacDirection == 1; }},
      {"direction -3", [](Options& o) { o.zodiacDirection = -3; },
       [](const Options& o) { return o.zodiacDirection == -1; }},
      {"origin -1", [](Options& o) { o.zodiacOriginAngle = -1; },
       [](const Options& o) { return o.zodiacOriginAngle == 180; }},
      {"home zone -7", [](Options& o) {
         std::snprintf(o.homeCity.city, sizeof o.homeCity.city, "Paris");
         o.homeCity.longitude = 0.15L;
         o.homeCity.timezone = -7;
       },
       [](const Options& o) {
         return std::string(o.homeCity.city) == "Paris" && o.homeCity.longitude == 0.15L && o.homeCity.timezone == -1;
       }},
      {"year length 50", [](Options& o) { o.astaka.yearLength = 50; },
       [](const Options& o) { return o.astaka.yearLength == 365.25 && RecordCodec<CAstaka>::intact(o.astaka); }},
      {"table spoilt", [](Options& o) {
         o.astaka.yearLength = 360;
         o.astaka.periods[5].endDays = -1;
       },
       [](const Options& o) {
         CAstaka built;
         built.yearLength = 360;
         built.buildDasaPeriodTable();
         return o.astaka.yearLength == 360 && o.astaka.periods[5].endDays == built.periods[5].endDays;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Options damaged = *defaults;
    c.damage(damaged);
    EXPECT_FALSE(optionsIntact(damaged));
    writeBytes(file, encoded(damaged));
    const auto o = loadOptions(nullptr, false);
    ASSERT_NE(o, nullptr);
    EXPECT_TRUE(c.fallback(*o));
    EXPECT_TRUE(optionsIntact(*o));
  }
}

// A save over a file that was not taken whole never replaces an earlier
// copy; when no copy can be made, nothing is written and the box says why.
TEST_F(OptionsFile, CopyBeforeTheFirstSave) {
  fs::create_directory(dir);
  std::vector<uint8_t> record = arbitraryRecord();
  putI32(record.data(), 3148, 7);
  writeBytes(file, record);
  const fs::path copy = file.string() + ".damaged";
  writeBytes(copy, {'e', 'a', 'r', 'l', 'i', 'e', 'r'});
  const auto o = loadOptions(nullptr, false);

  messages.clear();
  bool saved;
  {
    ScopedFileSizeLimit limit(4096);
    saved = saveOptions(o.get());
  }
  EXPECT_FALSE(saved);
  EXPECT_TRUE(sameBytes(readBytes(file), record));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot write in file:");
  const std::string& why = messages.messages()[0].text;
  EXPECT_EQ(why.substr(0, why.find('\n')), file.string());
  EXPECT_NE(why.find("no copy could be made: File too large"), std::string::npos) << why;

  messages.clear();
  ASSERT_TRUE(saveOptions(o.get()));
  EXPECT_EQ(readBytes(copy), (std::vector<uint8_t>{'e', 'a', 'r', 'l', 'i', 'e', 'r'}));
  EXPECT_TRUE(sameBytes(readBytes(file.string() + ".damaged.2"), record));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text.substr(0, messages.messages()[0].text.find('\n')),
            file.string() + ".damaged.2");
}

// The file found is kept as a copy before the defaults replace it, and the
// box says so, also without the announcement.
TEST_F(OptionsFile, FileOfAnyOtherSizeIsKeptAsACopyAndReplacedByTheDefaults) {
  fs::create_directory(dir);
  const fs::path copy = file.string() + ".damaged";
  for (bool announce : {true, false}) {
    for (size_t size : {size_t{27503}, size_t{27505}, size_t{0}}) {
      SCOPED_TRACE(testing::Message() << size << (announce ? " announced" : ""));
      messages.clear();
      fs::remove(copy);
      const std::vector<uint8_t> found(size, 0xAB);
      writeBytes(file, found);
      int owner = 0;
      const auto o = loadOptions(&owner, announce);
      ASSERT_NE(o, nullptr);
      EXPECT_TRUE(sameBytes(readBytes(file), encoded(*o)));
      EXPECT_TRUE(sameBytes(readBytes(copy), found));
      EXPECT_EQ(o->showSpeedBar, 1);
      ASSERT_EQ(messages.messages().size(), 1u);
      const msgbox::Message& m = messages.messages()[0];
      // A file larger than the record is set aside whole, not copied.
      EXPECT_EQ(m.text, file.string() + "\nThe file cannot be read: it holds " + std::to_string(size) +
                            " bytes, not 27504.\nThe default options replace it.\n" +
                            (size > 27504 ? "The file is kept as " : "A copy of the old file is kept as ") +
                            copy.string() + ".");
      EXPECT_EQ(m.caption, "Cannot read file:");
      EXPECT_EQ(m.icon, msgbox::Icon::warning);
      EXPECT_EQ(m.owner, &owner);
    }
  }
  messages.clear();
  fs::remove(file);
  fs::remove(copy);
  ASSERT_NE(loadOptions(nullptr, true), nullptr);  // nothing to keep: the box alone
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, "Option file created with default values.");
  messages.clear();
  fs::remove(file);
  ASSERT_NE(loadOptions(nullptr, false), nullptr);  // no box without announce
  EXPECT_TRUE(messages.messages().empty());
  EXPECT_EQ(fs::file_size(file), 27504u);
  EXPECT_FALSE(fs::exists(copy));
}

// A file of a gigabyte (sparse) in place of the record is told at once and
// set aside whole by renaming: no byte of it is read or copied.
TEST_F(OptionsFile, AHugeFileIsSetAsideNotCopied) {
  fs::create_directory(dir);
  writeBytes(file, {});
  fs::resize_file(file, std::uintmax_t{1} << 30);
  struct stat before {};
  ASSERT_EQ(stat(file.c_str(), &before), 0);
  const auto o = loadOptions(nullptr, false);
  ASSERT_NE(o, nullptr);
  const fs::path copy = file.string() + ".damaged";
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, file.string() +
                                             "\nThe file cannot be read: it holds 1073741824 bytes, not 27504.\n"
                                             "The default options replace it.\nThe file is kept as " +
                                             copy.string() + ".");
  struct stat kept {};
  ASSERT_EQ(stat(copy.c_str(), &kept), 0);
  EXPECT_EQ(kept.st_ino, before.st_ino);
  EXPECT_EQ(fs::file_size(file), 27504u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// On a private folder without hard links (vfat, exFAT) the file found is
// still kept as a copy, and the options are saved over it.
TEST_F(OptionsFile, ACopyIsKeptWithoutHardLinks) {
  fs::create_directory(dir);
  const std::vector<uint8_t> found(5, 0xAB);
  writeBytes(file, found);
  const ScopedNamingCalls noLinks(EINVAL, EPERM);
  const auto o = loadOptions(nullptr, false);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(sameBytes(readBytes(file.string() + ".damaged"), found));
  EXPECT_TRUE(sameBytes(readBytes(file), encoded(*o)));

  std::vector<uint8_t> record = encoded(*o);
  putI32(record.data(), 3148, 7);  // a setting that cannot be used
  writeBytes(file, record);
  const auto again = loadOptions(nullptr, false);
  messages.clear();
  ASSERT_TRUE(saveOptions(again.get()));
  EXPECT_TRUE(sameBytes(readBytes(file.string() + ".damaged.2"), record));
  EXPECT_TRUE(sameBytes(readBytes(file), encoded(*again)));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Options file kept as:");
}

TEST_F(OptionsFile, MissingPrivateFolderIsCreatedPrivate) {
  ASSERT_NE(loadOptions(nullptr, false), nullptr);
  struct stat st {};
  ASSERT_EQ(stat(dir.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_EQ(fs::file_size(file), 27504u);
}

TEST_F(OptionsFile, FolderThatCannotBeCreatedGivesDefaults) {
  usePrivateDirectory(root / "missing" / "private");
  int owner = 0;
  const auto o = loadOptions(&owner, true);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->zodiacOriginAngle, 180);
  // One box with the path and why, then the picker (here cancelled).
  ASSERT_EQ(messages.messages().size(), 1u);
  const msgbox::Message& m = messages.messages()[0];
  EXPECT_NE(m.text.find((root / "missing" / "private").string() +
                        "\nit cannot be made again: No such file or directory."),
            std::string::npos)
      << m.text;
  EXPECT_EQ(m.icon, msgbox::Icon::warning);
  ASSERT_EQ(picker.requests().size(), 1u);
  EXPECT_EQ(picker.requests()[0].owner, &owner);
  EXPECT_FALSE(fs::exists(root / "missing"));
}

TEST_F(OptionsFile, TrailingSlashDoesNotDoubleTheSeparator) {
  usePrivateDirectory(dir.string() + "/");
  fs::create_directories(file);  // a folder where the file should be: the write fails
  ASSERT_NE(loadOptions(nullptr, true), nullptr);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, dir.string() + "/optionsk244.kvt\nIs a directory");
  // The start was reading the file.
  EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
}

TEST_F(OptionsFile, WithoutPrivateDirectoryNothingIsReadOrWritten) {
  fs::remove_all(root / "config");  // no stored value, no user data folder can be made; the picker is cancelled
  writeBytes(root / "userdata", {'x'});
  const auto o = loadOptions(nullptr, true);
  ASSERT_NE(o, nullptr);
  EXPECT_EQ(o->ephemerisAccuracy, 2);
  EXPECT_FALSE(saveOptions(o.get()));
  // Why there is no private directory is said once; once cancelled, the
  // picker is not shown again in the run.
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_NE(messages.messages()[0].text.find((root / "userdata").string() + " is not a folder"), std::string::npos);
  EXPECT_EQ(picker.requests().size(), 1u);
  EXPECT_FALSE(fs::exists(dir));
}

TEST_F(OptionsFile, SaveBeforeTheFileExistsFails) {
  fs::create_directory(dir);
  const auto o = makeDefaultOptions();
  EXPECT_FALSE(saveOptions(o.get()));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot find options file!");
  EXPECT_EQ(messages.messages()[0].text, file.string());
  EXPECT_FALSE(fs::exists(file));
  EXPECT_FALSE(saveOptions(nullptr));
}

// When the start could not write the options file (a full disk, here the
// file-size limit), so that none stands there (the damaged file set aside,
// or never made), a later save makes it once the write can succeed, and says
// why while it cannot; a save of a file that is gone for another reason
// still finds none.
TEST_F(OptionsFile, ASaveMakesTheFileTheStartCouldNotWrite) {
  fs::create_directory(dir);
  const struct Case {
    const char* what;
    size_t found;  // bytes of the file the start finds; 0: none
  } cases[] = {
      {"a larger file, set aside", 27505},
      {"no file", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(file);
    fs::remove(file.string() + ".damaged");
    if (c.found) writeBytes(file, std::vector<uint8_t>(c.found, 0xAB));
    std::unique_ptr<Options> o;
    {
      ScopedFileSizeLimit limit(4096);
      o = loadOptions(nullptr, false);
    }
    ASSERT_NE(o, nullptr);
    ASSERT_FALSE(fs::exists(file));
    if (c.found) {
      EXPECT_EQ(fs::file_size(file.string() + ".damaged"), c.found);
    }
    o->showStars = 0;
    messages.clear();
    bool saved;
    {
      ScopedFileSizeLimit limit(4096);
      saved = saveOptions(o.get());
    }
    EXPECT_FALSE(saved);
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot write in file:");
    EXPECT_EQ(messages.messages()[0].text, file.string() + "\nFile too large");
    EXPECT_FALSE(fs::exists(file));

    messages.clear();
    ASSERT_TRUE(saveOptions(o.get()));
    EXPECT_TRUE(messages.messages().empty());
    EXPECT_TRUE(sameBytes(readBytes(file), encoded(*o)));
    if (c.found) {
      EXPECT_EQ(fs::file_size(file.string() + ".damaged"), c.found);
    }

    // Made once: a file removed afterwards is missing again.
    fs::remove(file);
    EXPECT_FALSE(saveOptions(o.get()));
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot find options file!");
    EXPECT_FALSE(fs::exists(file));
  }
}

TEST_F(OptionsFile, FailedSaveKeepsTheOldFile) {
  fs::create_directory(dir);
  auto o = loadOptions(nullptr, false);
  const std::vector<uint8_t> before = readBytes(file);
  o->showStars = 0;

  // Root may write anywhere: make the write itself fail with the file-size limit.
  bool saved;
  {
    ScopedFileSizeLimit limit(4096);
    saved = saveOptions(o.get());
  }

  EXPECT_FALSE(saved);
  EXPECT_TRUE(sameBytes(readBytes(file), before));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot write in file:");
  EXPECT_EQ(messages.messages()[0].text, file.string() + "\nFile too large");
  EXPECT_EQ(messages.messages()[0].owner, nullptr);

  ASSERT_TRUE(saveOptions(o.get()));
  EXPECT_EQ(readBytes(file)[3136], 0);
}

// The options file kept as a link to a shared file: the first start writes
// the defaults at the path a link to nothing names, a save writes the file
// the link names, and a damaged one is copied beside that file before the
// defaults are written through the link; the link stays each time.
TEST_F(OptionsFile, WrittenThroughALinkThatStays) {
  fs::create_directory(dir);
  fs::create_directory(root / "shared");
  const fs::path shared = root / "shared" / "options.kvt";
  fs::create_symlink(shared, file);
  auto o = loadOptions(nullptr, false);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(fs::file_size(shared), 27504u);

  o->showStars = 0;
  ASSERT_TRUE(saveOptions(o.get()));
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_EQ(readBytes(shared)[3136], 0);

  const std::vector<uint8_t> damaged(5, 0xAB);
  writeBytes(shared, damaged);
  messages.clear();
  o = loadOptions(nullptr, false);
  ASSERT_NE(o, nullptr);
  EXPECT_TRUE(fs::is_symlink(file));
  EXPECT_TRUE(sameBytes(readBytes(shared), encoded(*o)));
  EXPECT_TRUE(sameBytes(readBytes(shared.string() + ".damaged"), damaged));
  EXPECT_FALSE(fs::exists(file.string() + ".damaged"));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, file.string() +
                                             "\nThe file cannot be read: it holds 5 bytes, not 27504.\n"
                                             "The default options replace it.\nA copy of the old file is kept as " +
                                             shared.string() + ".damaged.");
}

// A FIFO, or a device node of its own (root only), in place of the options
// file is never replaced by a regular file: the start and a save each name
// it with the reason, and it stays as it was.
TEST_F(OptionsFile, WhatIsNotARegularFileIsLeftAsItIs) {
  fs::create_directory(dir);
  std::vector<std::pair<const char*, mode_t>> kinds = {{"FIFO", S_IFIFO | 0600}};
  if (::geteuid() == 0) kinds.push_back({"character device", S_IFCHR | 0666});
  for (const auto& [what, mode] : kinds) {
    SCOPED_TRACE(what);
    fs::remove(file);
    ASSERT_EQ(::mknod(file.c_str(), mode, makedev(1, 3)), 0);
    messages.clear();
    auto o = loadOptions(nullptr, false);
    ASSERT_NE(o, nullptr);
    ASSERT_TRUE(saveOptions(o.get()) == false);
    ASSERT_EQ(messages.messages().size(), 2u);
    // The start read it; the save wrote.
    EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
    EXPECT_EQ(messages.messages()[1].caption, "Cannot write in file:");
    for (const msgbox::Message& m : messages.messages()) EXPECT_EQ(m.text, file.string() + "\nnot a regular file");
    struct stat st {};
    ASSERT_EQ(::lstat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & S_IFMT, mode & S_IFMT);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
  }
}

// An ordinary user's own options file of a group the user is not in (what
// an administrator's chown leaves) is saved, and stays the user's.
TEST_F(OptionsFile, AUsersOwnFileOfTheRootGroupIsSaved) {
  SKIP_UNLESS_ROOT();
  fs::create_directory(dir);
  auto o = loadOptions(nullptr, false);
  ASSERT_NE(o, nullptr);
  for (const auto& e : fs::recursive_directory_iterator(root)) ASSERT_EQ(::lchown(e.path().c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chown(root.c_str(), kNobody, kNobody), 0);
  ASSERT_EQ(::chown(file.c_str(), kNobody, 0), 0);
  ASSERT_EQ(::chmod(file.c_str(), 0640), 0);
  const std::string failed = asNobody([&] {
    auto mine = loadOptions(nullptr, false);
    if (!mine) return std::string("no options");
    mine->showStars = 0;
    std::string out;
    if (!saveOptions(mine.get())) out += "not saved\n";
    for (const msgbox::Message& m : messages.messages()) out += m.text + "\n";
    return out;
  });
  EXPECT_EQ(failed, "");
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, kNobody);
  EXPECT_EQ(st.st_gid, kNobody);
  EXPECT_EQ(st.st_mode & 07777, 0640u);
  EXPECT_EQ(readBytes(file)[3136], 0);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// An options file made read-only for everyone is not saved over, by root
// either: the box names it with the reason, and the file stays as it was.
TEST_F(OptionsFile, AReadOnlyFileIsNotSavedOver) {
  fs::create_directory(dir);
  auto o = loadOptions(nullptr, false);
  const std::vector<uint8_t> before = readBytes(file);
  ASSERT_EQ(::chmod(file.c_str(), 0444), 0);
  struct stat was {};
  ASSERT_EQ(::stat(file.c_str(), &was), 0);
  o->showStars = 0;
  EXPECT_FALSE(saveOptions(o.get()));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot write in file:");
  EXPECT_EQ(messages.messages()[0].text, file.string() + "\nPermission denied");
  struct stat now {};
  ASSERT_EQ(::stat(file.c_str(), &now), 0);
  EXPECT_EQ(now.st_ino, was.st_ino);
  EXPECT_EQ(now.st_mode & 07777, 0444u);
  EXPECT_TRUE(sameBytes(readBytes(file), before));
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// Options saved into a folder where no file can be made: "Cannot open file:"
// with the path and, under it, the system's reason; the old file stays.
TEST_F(OptionsFile, SaveIntoAReadOnlyFolderSaysWhy) {
  fs::create_directory(dir);
  auto o = loadOptions(nullptr, false);
  const std::vector<uint8_t> before = readBytes(file);
  // Root may write into any folder but an immutable one.
  const bool root = ::geteuid() == 0;
  int flags = 0;
  const int folder = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  ASSERT_GE(folder, 0);
  if (root) {
    ASSERT_EQ(::ioctl(folder, FS_IOC_GETFLAGS, &flags), 0);
    const int immutable = flags | FS_IMMUTABLE_FL;
    if (::ioctl(folder, FS_IOC_SETFLAGS, &immutable) != 0) {
      ::close(folder);
      GTEST_SKIP() << "the file system keeps no folder from root";
    }
  } else {
    ASSERT_EQ(::chmod(dir.c_str(), 0500), 0);
  }
  const bool saved = saveOptions(o.get());
  if (root)
    ::ioctl(folder, FS_IOC_SETFLAGS, &flags);
  else
    ::chmod(dir.c_str(), 0700);
  ::close(folder);
  EXPECT_FALSE(saved);
  EXPECT_TRUE(sameBytes(readBytes(file), before));
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot open file:");
  EXPECT_EQ(messages.messages()[0].text, file.string() + "\n" + std::strerror(root ? EPERM : EACCES));
}

}  // namespace
