/*
 * Checks the byte codecs of the city, directory and time-regime records against images built by
 * hand, then the list loader that reads whole files of them. A codec must write each field at its
 * offset, leave the 0xEE padding alone and keep texts inside their fields when decoding. Loading
 * refuses a file whose size is not a whole number of records, and it leaves out records that fail
 * the intact check while keeping the others. Directory lists are also saved, read back and cut
 * short.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <string>
#include <vector>

#include "data/placerecords.h"
#include "foundation/mylist.h"
#include "foundation/tests/tempfolder.h"
#include "foundation/recordbytes.h"

namespace {

// Hand-made images: texts, then 80-bit values as their ten bytes; the bytes
// between fields are 0xEE, which the codecs must neither read nor write.
std::vector<uint8_t> padded(size_t size) { return std::vector<uint8_t>(size, 0xEE); }

// Writes the bytes at the given offset without a bounds check, so the offset plus the byte count
// must fit inside the image.
void place(std::vector<uint8_t>& image, size_t at, std::initializer_list<uint8_t> bytes) {
  std::copy(bytes.begin(), bytes.end(), image.begin() + static_cast<std::ptrdiff_t>(at));
}

// Zeroes the whole field before copying. A shorter text then ends in a terminator, and the field's
// tail matches the zeros that encode writes. A text as long as the field would get no terminator.
void placeText(std::vector<uint8_t>& image, size_t at, size_t width, const char* text) {
  std::memset(image.data() + at, 0, width);
  std::memcpy(image.data() + at, text, std::strlen(text));
}

// -5.75 hours, 41.875 degrees and 7777 as x87 extended values.
constexpr std::initializer_list<uint8_t> kMinus5_75 = {0, 0, 0, 0, 0, 0, 0, 0xB8, 0x01, 0xC0};
constexpr std::initializer_list<uint8_t> k41_875 = {0, 0, 0, 0, 0, 0, 0x80, 0xA7, 0x04, 0x40};
constexpr std::initializer_list<uint8_t> k7777 = {0, 0, 0, 0, 0, 0, 0x08, 0xF3, 0x0B, 0x40};

// Lays out one city record: county in 31 bytes at 0, city in 35 bytes at 31, longitude at 72,
// latitude at 88 and a 16-bit zone at 98. Bytes 66 to 71 and the others outside these fields keep
// 0xEE.
std::vector<uint8_t> villeImage() {
  std::vector<uint8_t> image = padded(RecordCodec<Ville>::kStoredSize);
  placeText(image, 0, 31, "Cook");
  placeText(image, 31, 35, "Chicago");
  place(image, 72, kMinus5_75);
  place(image, 88, k41_875);
  place(image, 98, {0x0C, 0x00});
  return image;
}

// Decodes the image, then encodes it into a fresh 0xEE buffer. Equal buffers show that encode
// wrote the same field bytes and left every padding byte untouched.
TEST(Ville, MatchesHandBuiltImage) {
  const std::vector<uint8_t> image = villeImage();
  const Ville v = decodeRecord<Ville>(image.data());
  EXPECT_STREQ(v.county, "Cook");
  EXPECT_STREQ(v.city, "Chicago");
  EXPECT_EQ(v.longitude, -5.75L);
  EXPECT_EQ(v.latitude, 41.875L);
  EXPECT_EQ(v.timezone, 12);

  std::vector<uint8_t> out = padded(RecordCodec<Ville>::kStoredSize);
  RecordCodec<Ville>::encode(v, out.data());
  EXPECT_EQ(out, image);
}

// A default city holds the error marks and zone -1. Encoding it 10 bytes into a larger buffer
// shows that the codec writes relative to the pointer it is given, so its fields land at 10+98 and
// 10+72.
TEST(Ville, NewCityIsInvalidAndEncodesAtAnOffset) {
  const Ville fresh;
  EXPECT_STREQ(fresh.city, "");
  EXPECT_TRUE(isError(fresh.longitude));
  EXPECT_TRUE(isError(fresh.latitude));
  EXPECT_EQ(fresh.timezone, -1);

  std::vector<uint8_t> out(10 + RecordCodec<Ville>::kStoredSize, 0);
  RecordCodec<Ville>::encode(fresh, out.data() + 10);
  EXPECT_EQ(recordbytes::getI16(out.data(), 10 + 98), -1);
  EXPECT_TRUE(isError(recordbytes::getFloat80(out.data(), 10 + 72)));
}

// A field filled with no terminator decodes to one character fewer than its width: 31 'A's give 30
// and 35 'B's give 34. The decoder therefore never reads the next field or the padding.
TEST(Ville, TextsWithoutTerminatorStayInsideTheirFields) {
  std::vector<uint8_t> image = villeImage();
  std::memset(image.data(), 'A', 31);       // county fills its field
  std::memset(image.data() + 31, 'B', 35);  // city runs into the padding
  const Ville v = decodeRecord<Ville>(image.data());
  EXPECT_EQ(std::string(v.county), std::string(30, 'A'));
  EXPECT_EQ(std::string(v.city), std::string(34, 'B'));
}

// Directory record: name in 60 bytes at 0, directory in 261 at 60 and owner in 60 at 321, 381
// bytes in all. The fields leave no gap, so encoding into 0xEE must overwrite every byte to match
// the zeroed image.
TEST(RepertoirePaysEtat, MatchesHandBuiltImage) {
  std::vector<uint8_t> image(RecordCodec<RepertoirePaysEtat>::kStoredSize, 0);
  placeText(image, 0, 60, "Illinois");
  placeText(image, 60, 261, "IL");
  placeText(image, 321, 60, "USA");
  const RepertoirePaysEtat r = decodeRecord<RepertoirePaysEtat>(image.data());
  EXPECT_STREQ(r.name, "Illinois");
  EXPECT_STREQ(r.directory, "IL");
  EXPECT_STREQ(r.owner, "USA");

  std::vector<uint8_t> out(RecordCodec<RepertoirePaysEtat>::kStoredSize, 0xEE);
  RecordCodec<RepertoirePaysEtat>::encode(r, out.data());
  EXPECT_EQ(out, image);

  // The owner is the record's last field. Its 60 'x's give 59, so the decoder does not read past
  // the record's end.
  std::memset(image.data() + 321, 'x', 60);  // owner without a terminator at the record's end
  EXPECT_EQ(std::string(decodeRecord<RepertoirePaysEtat>(image.data()).owner), std::string(59, 'x'));
}

TEST(RegimeHoraire, MatchesHandBuiltImage) {
  mydatehour start, end;
  ASSERT_TRUE(start.setFields(1970, 4, 26, 2, 0, 0.0L, false));
  ASSERT_TRUE(end.setFields(1970, 10, 25, 1, 59, 59.0L, false));
  // Regime record: start date-hour at 0, end date-hour at 64, correction at 128 and a 60-byte
  // comment at 138.
  std::vector<uint8_t> image = padded(RecordCodec<RegimeHoraire>::kStoredSize);
  encodeDateHour(image.data(), 0, start);
  encodeDateHour(image.data(), 64, end);
  place(image, 128, k7777);
  placeText(image, 138, 60, "local mean time");
  // The stored date-hour: year, month and day first, the JD UT at 32.
  EXPECT_EQ(recordbytes::getI16(image.data(), 0), 1970);
  // Byte 2 of a date-hour holds the month, so the end's October shows up as 10 at 66.
  EXPECT_EQ(image[64 + 2], 10);
  EXPECT_EQ(recordbytes::getFloat80(image.data(), 32), start.jdUT());

  const RegimeHoraire r = decodeRecord<RegimeHoraire>(image.data());
  EXPECT_EQ(r.start.jdUT(), start.jdUT());
  EXPECT_EQ(r.end.jdUT(), end.jdUT());
  EXPECT_EQ(r.end.minute(), 59);
  // The stored 7777 decodes to the kLocalMeanTime mark.
  EXPECT_EQ(r.correction, RegimeHoraire::kLocalMeanTime);
  EXPECT_STREQ(r.comment, "local mean time");

  std::vector<uint8_t> out = padded(RecordCodec<RegimeHoraire>::kStoredSize);
  RecordCodec<RegimeHoraire>::encode(r, out.data());
  EXPECT_EQ(out, image);
}

// Cities and directory files: whole records only.
class PlaceFiles : public TempFolderTest {
 protected:
  // Each case writes to the same name, so every write replaces the file before it.
  std::string write(const std::string& name, const std::vector<uint8_t>& bytes) {
    writeWhole(path(name), std::string(bytes.begin(), bytes.end()));
    return path(name);
  }
};

// One record is 104 bytes. Sizes 103 and 105 are not whole records and fail, 208 gives two
// records, and an empty file fails too. The second copy's city is renamed Peoria so the order of
// the records can be checked.
TEST_F(PlaceFiles, CitiesFileMustHoldWholeRecords) {
  const std::vector<uint8_t> one = villeImage();
  std::vector<uint8_t> two = one;
  two.insert(two.end(), one.begin(), one.end());
  placeText(two, 104 + 31, 35, "Peoria");
  struct Case {
    size_t size;
    bool loads;
    uint32_t count;
  } cases[] = {{103, false, 0}, {104, true, 1}, {105, false, 0}, {208, true, 2}, {0, false, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.size);
    std::vector<uint8_t> bytes = two;
    // Shrinking cuts the two-record image, and growing to 105 adds one zero byte.
    bytes.resize(c.size, 0);
    const std::string file = write("cities.kvt", bytes);
    mylist<Ville> cities;
    EXPECT_EQ(cities.loadFromFile(file.c_str()), c.loads);
    EXPECT_EQ(cities.getCount(), c.count);
    // The list takes the file's name even when loading fails.
    EXPECT_STREQ(cities.getName().getText(), file.c_str());
    if (c.count == 2) {
      EXPECT_STREQ(cities.at(0)->city, "Chicago");
      EXPECT_STREQ(cities.at(1)->city, "Peoria");
      EXPECT_EQ(cities.at(1)->longitude, -5.75L);
    }
  }
  mylist<Ville> none;
  EXPECT_FALSE(none.loadFromFile(path("missing.kvt").c_str()));
}

// x87 extended images of the values a damaged file may hold.
constexpr std::initializer_list<uint8_t> kNaN80 = {0, 0, 0, 0, 0, 0, 0, 0xC0, 0xFF, 0x7F};
constexpr std::initializer_list<uint8_t> kPlusInf80 = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0x7F};
constexpr std::initializer_list<uint8_t> kMinusInf80 = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF};
constexpr std::initializer_list<uint8_t> k100 = {0, 0, 0, 0, 0, 0, 0, 0xC8, 0x05, 0x40};

// A damaged record is left out of the list; the good ones around it are read.
TEST_F(PlaceFiles, DamagedRecordsAreLeftOut) {
  const struct {
    const char* what;
    size_t at;
    std::initializer_list<uint8_t> bytes;
  } cities[] = {
      {"NaN longitude", 72, kNaN80},        {"+inf longitude", 72, kPlusInf80},
      {"-inf latitude", 88, kMinusInf80},   {"longitude of 100 hours", 72, k100},
      {"latitude of 100 degrees", 88, k100}, {"zone number -2", 98, {0xFE, 0xFF}},
  };
  for (const auto& c : cities) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bad = villeImage();
    placeText(bad, 31, 35, "Damaged");
    place(bad, c.at, c.bytes);
    std::vector<uint8_t> bytes = villeImage();
    bytes.insert(bytes.end(), bad.begin(), bad.end());
    const std::vector<uint8_t> good = villeImage();
    bytes.insert(bytes.end(), good.begin(), good.end());
    mylist<Ville> list;
    EXPECT_TRUE(list.loadFromFile(write("cities.kvt", bytes).c_str()));
    ASSERT_EQ(list.getCount(), 2u);
    EXPECT_STREQ(list.at(1)->city, "Chicago");
    // Alone, it leaves an empty list: the file gives no city.
    mylist<Ville> alone;
    // Loading reports failure when no record survives, even if the file's size is a whole record.
    EXPECT_FALSE(alone.loadFromFile(write("alone.kvt", bad).c_str()));
    EXPECT_EQ(alone.getCount(), 0u);
  }
  const struct {
    const char* what;
    size_t at;
    std::initializer_list<uint8_t> bytes;
  } regimes[] = {
      {"NaN correction", 128, kNaN80},
      {"-inf correction", 128, kMinusInf80},
      {"correction of 100 hours", 128, k100},
      {"start whose Julian day is -inf", 32, kMinusInf80},
      {"end whose Julian day is -inf", 64 + 48, kMinusInf80},
      {"start on 31 October moved to 31 November", 2, {11}},
      {"end on 26 March moved to 30 February", 64 + 2, {2, 30}},
  };
  for (const auto& c : regimes) {
    SCOPED_TRACE(c.what);
    // A regime built from texts with correction -1 passes the intact check before one field is
    // damaged. A good copy is then appended, and only that copy must load.
    RegimeHoraire r;
    ASSERT_TRUE(r.start.setFromText(mystring("1999-10-31 03:00:00.00 GD")));
    ASSERT_TRUE(r.end.setFromText(mystring("2000-03-26 02:00:00.00 GD")));
    r.correction = -1;
    std::vector<uint8_t> good(RecordCodec<RegimeHoraire>::kStoredSize, 0);
    encodeRecord(r, good.data());
    EXPECT_TRUE(RecordCodec<RegimeHoraire>::intact(r));
    std::vector<uint8_t> bytes = good;
    place(bytes, c.at, c.bytes);
    bytes.insert(bytes.end(), good.begin(), good.end());
    mylist<RegimeHoraire> list;
    // The load still succeeds as long as at least one record is kept.
    EXPECT_TRUE(list.loadFromFile(write("z1.kvt", bytes).c_str()));
    EXPECT_EQ(list.getCount(), 1u);
  }
  // The local-mean-time mark is no damage.
  RegimeHoraire lmt;
  // The mark passes the intact check, although a correction of 100 hours counts as damage.
  lmt.correction = RegimeHoraire::kLocalMeanTime;
  EXPECT_TRUE(RecordCodec<RegimeHoraire>::intact(lmt));
}

TEST_F(PlaceFiles, DirectoryFileRoundTrip) {
  mylist<RepertoirePaysEtat> directory;
  RepertoirePaysEtat usa, alabama;
  std::strcpy(usa.name, "USA");
  std::strcpy(usa.directory, "USA");
  std::strcpy(alabama.name, "alabama");
  std::strcpy(alabama.directory, "AL");
  std::strcpy(alabama.owner, "USA");
  directory.append(usa);
  directory.append(alabama);
  const std::string file = path("pays.kvt");
  ASSERT_TRUE(directory.saveToFile(file.c_str(), true, false));
  // Two records make 762 bytes, which confirms the 381-byte stored size.
  EXPECT_EQ(std::filesystem::file_size(file), 2u * 381u);

  mylist<RepertoirePaysEtat> back;
  ASSERT_TRUE(back.loadFromFile(file.c_str()));
  ASSERT_EQ(back.getCount(), 2u);
  EXPECT_STREQ(back.at(1)->owner, "USA");
  EXPECT_STREQ(back.at(1)->directory, "AL");

  // Cutting the file one byte short of two records makes the whole load fail, so no partial list
  // is accepted.
  std::filesystem::resize_file(file, 380);
  mylist<RepertoirePaysEtat> cut;
  EXPECT_FALSE(cut.loadFromFile(file.c_str()));
}

}  // namespace
