/*
 * Tests star records: their empty state, their text description and their byte codec, checked
 * against a record laid out by hand. They then check the ecliptic and horizontal positions that a
 * star computes and caches, comparing ecliptic results with an independent rectangular precession
 * and horizontal results with cases whose answers are known. They finish with loading whole stars
 * files, where records are left out for damage or a cut tail and a count bound refuses oversized
 * files. Every refusal or omission is reported through a recorded message box whose exact text is
 * checked.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "data/stars.h"
#include "foundation/mymath.h"
#include "foundation/precession.h"
#include "foundation/recordbytes.h"
#include "foundation/tests/byteimage.h"
#include "foundation/tests/tempfolder.h"

namespace {

// Builds a date from a Julian day in UT; the position tests use it for observation dates, so the
// UT to ET difference takes part in their results.
mydatehour jdUT(long double jd) {
  mydatehour d;
  d.setJDUT(jd);
  return d;
}

// The J2000 epoch set directly in ET; makeStar uses it as every test star's reference date.
mydatehour j2000() {
  mydatehour d;
  d.setJDET(2451545.0L);
  return d;
}

// A star at a right ascension (hours) and declination (degrees) referred to
// J2000, with a yearly proper motion (hours and degrees).
star makeStar(long double raHours, long double decDegrees, long double motionRa = 0,
              long double motionDec = 0) {
  // Marked valid and referred to J2000, so only the position and motion vary between test stars.
  star s;
  s.valid = true;
  s.rightAscension.setHours(raHours);
  s.declination.setDegrees(decDegrees);
  s.properMotionRightAscension.setHours(motionRa);
  s.properMotionDeclination.setDegrees(motionDec);
  s.referenceDate = j2000();
  return s;
}

// Pollux (beta Geminorum), J2000: 7h45m18.946s, +28d01'34.26".
star pollux() {
  return makeStar(7 + 45 / 60.0L + 18.946L / 3600, 28 + 1 / 60.0L + 34.26L / 3600);
}

// A default record must act as the error case throughout: the id is -1, the texts are empty, the
// angles have no unit, the dates are invalid, and Describe fails while still writing "ERROR".
TEST(StarRecord, FreshRecordIsEmptyAndDescribesItselfAsError) {
  const star s;
  EXPECT_FALSE(s.valid);
  EXPECT_EQ(s.GetId(), -1);
  EXPECT_STREQ(s.GetName(), "");
  EXPECT_STREQ(s.GetSpectrum(), "");
  EXPECT_STREQ(s.GetComment(), "");
  EXPECT_TRUE(s.GetLongitude().isError());
  EXPECT_TRUE(s.GetLongitude().hasNoUnit());
  EXPECT_TRUE(s.rightAscension.hasNoUnit());
  EXPECT_FALSE(s.referenceDate.isValid());
  EXPECT_FALSE(s.eclipticEquinox.isValid());
  EXPECT_FALSE(s.horizontalDate.isValid());
  mystring text;
  EXPECT_FALSE(s.Describe(text, ", "));
  EXPECT_STREQ(text.getText(), "ERROR");
}

TEST(StarRecord, DescribesAValidStar) {
  star s;
  s.valid = true;
  std::strcpy(s.name, "Regulus");
  std::strcpy(s.comment, "alpha Leo");
  std::strcpy(s.spectrum, "B7V");
  s.magnitude = 1.354L;
  mystring text;
  EXPECT_TRUE(s.Describe(text, " | "));
  // The magnitude of 1.354 shows as "1.35", so Describe prints two decimals, and the separator
  // passed in goes between the identity part and the magnitude part.
  EXPECT_STREQ(text.getText(), "Regulus alpha Leo | Mag: 1.35 Spect: B7V");
}

// A record laid out by hand from the file format; the bytes between fields
// are 0xEE, which the codec neither reads nor writes.
std::vector<uint8_t> handMadeRecord() {
  // Each field is written at its stored offset (name 8, spectrum 50, angles from 56 in 32-byte
  // steps, dates in 64-byte steps); the bytes between them stay 0xEE, which is how the round trip
  // proves the encoder leaves them alone.
  std::vector<uint8_t> image(star::kStoredSize, 0xEE);
  uint8_t* p = image.data();
  // The first byte is the valid flag; the decoder reads it back as valid == true.
  p[0] = 1;
  byteimage::int32(p + 4, 4711);
  recordbytes::putText(p, 8, 30, "Aldebaran");
  byteimage::float80(p + 40, false, 0x3FFF, 0xC000000000000000ull);  // 1.5
  recordbytes::putText(p, 50, 5, "K5");
  myangle ra, dec, motionRa, motionDec;
  ra.setHours(4.598677L);
  dec.setDegrees(16.509301L);
  motionRa.setHours(4.4e-6L);
  motionDec.setDegrees(-5.3e-5L);
  encodeAngle(p, 56, ra);
  encodeAngle(p, 88, dec);
  encodeAngle(p, 120, motionRa);
  encodeAngle(p, 152, motionDec);
  recordbytes::putText(p, 184, 100, "alpha Tauri, the eye of the Bull");
  encodeDateHour(p, 288, j2000());
  mydatehour observed;
  observed.setFields(1990, 6, 15, 8, 30, 0, false);
  // Offset 352 holds a J2000 date while 416 holds the 1990 observation, so the decoded equinox and
  // observation can be told apart.
  encodeDateHour(p, 352, j2000());
  encodeDateHour(p, 416, observed);
  myangle lon, lat;
  lon.setRadians(1.2L);
  lat.setRadians(-0.09L);
  encodeAngle(p, 480, lon);
  encodeAngle(p, 512, lat);
  encodeDateHour(p, 544, observed);
  myangle az, el, st, place;
  az.setHours(13.5L);
  el.setDegrees(-12.25L);
  st.setRadians(2.5L);
  place.setDegrees(48.5L);
  // The latitude is given the north/south letter convention so that the test can check this flag
  // survives the codec.
  place.useNorthSouth();
  encodeAngle(p, 608, az);
  encodeAngle(p, 640, el);
  encodeAngle(p, 672, st);
  encodeAngle(p, 704, place);
  return image;
}

TEST(StarRecord, HandMadeRecordRoundTripsByteForByte) {
  const std::vector<uint8_t> image = handMadeRecord();
  const star s = decodeStar(image.data(), 0);
  EXPECT_TRUE(s.valid);
  EXPECT_EQ(s.GetId(), 4711);
  EXPECT_STREQ(s.GetName(), "Aldebaran");
  EXPECT_EQ(s.magnitude, 1.5L);
  EXPECT_STREQ(s.GetSpectrum(), "K5");
  EXPECT_STREQ(s.GetComment(), "alpha Tauri, the eye of the Bull");
  EXPECT_EQ(s.rightAscension.hours(), 4.598677L);
  EXPECT_EQ(s.properMotionDeclination.degrees(), -5.3e-5L);
  EXPECT_EQ(s.referenceDate.jdET(), 2451545.0L);
  EXPECT_EQ(s.eclipticObservation.year(), 1990);
  EXPECT_EQ(s.GetLongitude().radians(), 1.2L);
  EXPECT_EQ(s.GetElevation().degrees(), -12.25L);
  EXPECT_EQ(s.horizontalLatitude.letterConvention(), myangle::NorthSouth);

  // The output buffer is filled with 0xEE, like the hand-made image, so a byte-for-byte match also
  // shows the gaps were not written.
  std::vector<uint8_t> out(star::kStoredSize, 0xEE);
  encodeStar(out.data(), 0, s);
  EXPECT_EQ(out, image);

  // At an offset inside a larger buffer, nothing outside the record is touched.
  std::vector<uint8_t> wide(star::kStoredSize + 16, 0xEE);
  encodeStar(wide.data(), 8, s);
  EXPECT_TRUE(std::equal(image.begin(), image.end(), wide.begin() + 8));
  // Each neighbour checked here is the first byte outside the record on its side.
  EXPECT_EQ(wide[7], 0xEE);
  EXPECT_EQ(wide[8 + star::kStoredSize], 0xEE);
}

// Each field is flooded past its end with no terminator. The decoder still cuts it to its width
// minus one: 30-byte name → 29, 5-byte spectrum → 4, 100-byte comment → 99.
TEST(StarRecord, TextsWithoutTerminatorAreCutAtTheirField) {
  std::vector<uint8_t> image = handMadeRecord();
  std::memset(image.data() + 8, 'N', 32);      // name and the two bytes after it
  std::memset(image.data() + 50, 'S', 6);      // spectrum and the byte after it
  std::memset(image.data() + 184, 'C', 104);   // comment and the four bytes after it
  const star s = decodeStar(image.data(), 0);
  EXPECT_EQ(std::strlen(s.GetName()), 29u);
  EXPECT_EQ(std::strlen(s.GetSpectrum()), 4u);
  EXPECT_EQ(std::strlen(s.GetComment()), 99u);
}

TEST(StarPosition, PolluxAtJ2000MatchesItsPublishedEclipticPosition) {
  // Meeus, Astronomical Algorithms, example 13.a: 113.215630, +6.684170 degrees.
  star s = pollux();
  // Equinox and observation are both J2000, so neither proper motion nor precession moves the
  // star.
  ASSERT_TRUE(s.ComputeEclipticPosition(j2000(), j2000()));
  EXPECT_NEAR(s.GetLongitude().degrees(), 113.215630L, 0.01L);
  EXPECT_NEAR(s.GetLatitude().degrees(), 6.684170L, 0.01L);
  // Computed positions are stored in radians, whatever units the star's inputs used.
  EXPECT_EQ(s.GetLongitude().unit(), myangle::Radians);
}

// The ecliptic position of date found another way: the star moved to the
// observation date in its catalogue frame, its rectangular vector precessed to
// the equator of date, then turned by the obliquity of date.
void eclipticOfDateByRectangularPrecession(const star& s, const mydatehour& date,
                                           long double& lonDeg, long double& latDeg) {
  // Elapsed days divided by 365.25 give the Julian years over which the yearly proper motion is
  // applied.
  const long double years = (date - s.referenceDate) / 365.25L;
  // Hours times 15 give degrees, which are then turned into radians.
  const long double ra = deg2rad((s.rightAscension.hours() + years * s.properMotionRightAscension.hours()) * 15);
  const long double dec = deg2rad(s.declination.degrees() + years * s.properMotionDeclination.degrees());
  // A unit vector toward the moved star; "still" is the zero velocity passed for every velocity
  // component.
  const long double x = cosl(dec) * cosl(ra), y = cosl(dec) * sinl(ra), z = sinl(dec), still = 0;
  const long double ref = s.referenceDate.jdET(), jd = date.jdET();
  long double px, py, pz, vx, vy, vz;
  // Precesses the vector from the reference epoch to the date; the returned velocities are not
  // used.
  ASSERT_TRUE(precessRectangular(&ref, &jd, &x, &y, &z, &still, &still, &still, &px, &py, &pz, &vx, &vy, &vz));
  // The obliquity of the date turns the precessed equatorial vector into ecliptic coordinates of
  // date.
  const long double eps = obliquityOfEcliptic(&jd, &jd);
  long double lon, lat, dist, r1, r2, r3;
  ASSERT_TRUE(Equator2Ecliptic(&eps, &px, &py, &pz, &still, &still, &still, &lon, &lat, &dist, &r1, &r2, &r3));
  lonDeg = rad2deg(lon);
  latDeg = rad2deg(lat);
}

TEST(StarPosition, EclipticPositionOfDateAgreesWithRectangularPrecession) {
  // J2000 positions; proper motions in hours and degrees a year (Hipparcos).
  struct Case {
    const char* name;
    long double raHours, decDegrees, motionRaMasPerYear, motionDecMasPerYear;
  };
  // Five stars spread over both hemispheres, one of them near the pole, so that errors growing
  // with declination would show.
  const Case stars[] = {
      {"Regulus", 10 + 8 / 60.0L + 22.311L / 3600, 11 + 58 / 60.0L + 1.95L / 3600, -249.40L, 4.91L},
      {"Spica", 13 + 25 / 60.0L + 11.579L / 3600, -(11 + 9 / 60.0L + 40.75L / 3600), -42.50L, -31.73L},
      {"Vega", 18 + 36 / 60.0L + 56.336L / 3600, 38 + 47 / 60.0L + 1.28L / 3600, 200.94L, 286.23L},
      {"Polaris", 2 + 31 / 60.0L + 49.09L / 3600, 89 + 15 / 60.0L + 50.79L / 3600, 44.48L, -11.85L},
      {"Canopus", 6 + 23 / 60.0L + 57.110L / 3600, -(52 + 41 / 60.0L + 44.38L / 3600), 19.93L, 23.24L},
  };
  // The years lie on both sides of J2000, and the farthest is a century away, so precession is
  // large enough to expose a wrong direction or scale.
  const long double years[] = {1900, 2025, 2100};
  for (const Case& c : stars) {
    const long double cosDec = cosl(deg2rad(c.decDegrees));
    // The catalogue proper motion in right ascension includes the cosine of declination, so it is
    // divided out before the mas are turned into hours. For Regulus: −249.40 / 0.978 ≈ −255 mas,
    // /1000 → arcseconds, /3600 → degrees, /15 → hours.
    star s = makeStar(c.raHours, c.decDegrees, c.motionRaMasPerYear / cosDec / 1000 / 3600 / 15,
                      c.motionDecMasPerYear / 1000 / 3600);
    for (long double year : years) {
      // Each year is placed a whole number of 365.25-day years from the J2000 Julian day.
      const mydatehour date = jdUT(2451545.0L + (year - 2000) * 365.25L);
      ASSERT_TRUE(s.ComputeEclipticPosition(date, date));
      long double lon = 0, lat = 0;
      eclipticOfDateByRectangularPrecession(s, date, lon, lat);
      long double dLon = s.GetLongitude().degrees() - lon;
      // Wraps the difference into ±180 degrees, so 359.999 and 0.001 compare as 0.002 apart rather
      // than 359.998.
      dLon -= 360 * std::round(static_cast<double>(dLon / 360));
      // Arc on the sky: the longitude difference shrinks with the latitude.
      EXPECT_LT(fabsl(dLon) * cosl(deg2rad(lat)) * 3600, 0.2L) << c.name << " in " << static_cast<int>(year);
      EXPECT_LT(fabsl(s.GetLatitude().degrees() - lat) * 3600, 0.2L) << c.name << " in " << static_cast<int>(year);
    }
  }
}

// A second call with the same equinox and observation keeps the cached result, even though the
// star itself has changed. A different equinox forces a recomputation.
TEST(StarPosition, EclipticCacheIsUsedForTheSameDatesOnly) {
  star s = pollux();
  const mydatehour birth = jdUT(2447000.5L);
  ASSERT_TRUE(s.ComputeEclipticPosition(birth, birth));
  const long double first = s.GetLongitude().radians();
  // Moving the star shows whether a call recomputes.
  s.rightAscension.setHours(s.rightAscension.hours() + 1);
  EXPECT_TRUE(s.ComputeEclipticPosition(birth, birth));
  EXPECT_EQ(s.GetLongitude().radians(), first);
  EXPECT_TRUE(s.ComputeEclipticPosition(j2000(), birth));
  EXPECT_NE(s.GetLongitude().radians(), first);
}

TEST(StarPosition, ProperMotionRunsToTheObservationDateWhateverTheEquinox) {
  // Twenty Julian years after J2000, given in UT; the star is expected to move by exactly twenty
  // years' motion.
  const mydatehour observed = jdUT(2451545.0L + 20 * 365.25L);
  // 0.001 h and 0.01° a year over 20 years lands on 6.02 h and 10.2°, which is exactly where the
  // "moved" star is placed.
  star moving = makeStar(6, 10, 0.001L, 0.01L);
  star moved = makeStar(6.02L, 10.2L);
  ASSERT_TRUE(moving.ComputeEclipticPosition(j2000(), observed));
  ASSERT_TRUE(moved.ComputeEclipticPosition(j2000(), observed));
  // The same star seen 20 years on: the time between UT and ET is no motion.
  EXPECT_NEAR(moving.GetLongitude().radians(), moved.GetLongitude().radians(), 1e-9L);
  EXPECT_NEAR(moving.GetLatitude().radians(), moved.GetLatitude().radians(), 1e-9L);
  // Referring it to the equinox of the observation adds about 20 years of precession.
  star ofDate = makeStar(6, 10, 0.001L, 0.01L);
  ASSERT_TRUE(ofDate.ComputeEclipticPosition(observed, observed));
  // 20 years of general precession at about 50.29 arcseconds a year is about 0.279 degrees of
  // longitude.
  EXPECT_NEAR(ofDate.GetLongitude().degrees() - moving.GetLongitude().degrees(),
              20 * 50.29L / 3600, 0.002L);
}

TEST(StarPosition, InvalidDatesGiveErrorAndDropTheCache) {
  star s = pollux();
  ASSERT_TRUE(s.ComputeEclipticPosition(j2000(), j2000()));
  // Invalidating the reference date must make the next call fail and clear the cached longitude,
  // latitude and equinox, not leave the earlier result.
  s.referenceDate.reset();
  EXPECT_FALSE(s.ComputeEclipticPosition(j2000(), j2000()));
  EXPECT_TRUE(s.GetLongitude().isError());
  EXPECT_TRUE(s.GetLongitude().hasNoUnit());
  EXPECT_TRUE(s.GetLatitude().isError());
  EXPECT_FALSE(s.eclipticEquinox.isValid());

  star t = pollux();
  // An invalid equinox fails, and so does an invalid observation date.
  EXPECT_FALSE(t.ComputeEclipticPosition(mydatehour(), j2000()));
  EXPECT_FALSE(t.ComputeEclipticPosition(j2000(), mydatehour()));
  EXPECT_TRUE(t.GetLongitude().isError());
}

TEST(StarPosition, RecordNotMarkedValidStillComputes) {
  star s = pollux();
  s.valid = false;
  // The valid flag is not looked at by the position computation.
  EXPECT_TRUE(s.ComputeEclipticPosition(j2000(), j2000()));
  EXPECT_NEAR(s.GetLongitude().degrees(), 113.215630L, 0.01L);
}

myangle radiansAngle(long double r) {
  myangle a;
  a.setRadians(r);
  return a;
}

myangle degreesAngle(long double d) {
  myangle a;
  a.setDegrees(d);
  return a;
}

TEST(StarPosition, HorizontalPositionOnTheMeridianAndOnTheHorizon) {
  const mydatehour now = j2000();
  // On the upper meridian with the place's latitude as declination: the zenith.
  star overhead = makeStar(3, 48.5L);
  // A sidereal time of 45° is 3 h, equal to the star's right ascension, so the hour angle is zero.
  // The declination equals the place's latitude, so the star is at the zenith.
  ASSERT_TRUE(overhead.ComputeHorizontalPosition(now, radiansAngle(deg2rad(45)),
                                                 degreesAngle(48.5L)));
  EXPECT_NEAR(overhead.GetElevation().degrees(), 90, 1e-6L);

  // On the equator six hours west of the meridian: setting, due west.
  star setting = makeStar(0, 0);
  // Sidereal time 90° (6 h) minus right ascension 0 gives an hour angle of 6 h west, and
  // declination 0 puts the star on the horizon. The azimuth of 18 h is 270 degrees.
  ASSERT_TRUE(setting.ComputeHorizontalPosition(now, radiansAngle(deg2rad(90)),
                                                degreesAngle(30)));
  EXPECT_NEAR(setting.GetElevation().degrees(), 0, 1e-9L);
  EXPECT_NEAR(setting.GetAzimuth().hours(), 18, 1e-9L);
}

TEST(StarPosition, HorizontalCacheAndItsFailures) {
  const mydatehour now = j2000();
  const myangle st = radiansAngle(1), place = degreesAngle(40);
  star s = makeStar(2, 20);
  ASSERT_TRUE(s.ComputeHorizontalPosition(now, st, place));
  const long double elevation = s.GetElevation().degrees();

  // Only the star moves, while the date, sidereal time and place stay the same, so the cached
  // elevation must come back unchanged.
  s.declination.setDegrees(-20);
  EXPECT_TRUE(s.ComputeHorizontalPosition(now, st, place));
  EXPECT_EQ(s.GetElevation().degrees(), elevation);

  // A conversion that fails keeps the previous cache.
  EXPECT_FALSE(s.ComputeHorizontalPosition(now, st, myangle()));
  EXPECT_EQ(s.GetElevation().degrees(), elevation);
  EXPECT_TRUE(s.horizontalDate == now);

  // A different sidereal time is enough to make the call recompute.
  EXPECT_TRUE(s.ComputeHorizontalPosition(now, radiansAngle(1.5L), place));
  EXPECT_NE(s.GetElevation().degrees(), elevation);

  // An invalid date empties the cache.
  EXPECT_FALSE(s.ComputeHorizontalPosition(mydatehour(), st, place));
  EXPECT_FALSE(s.horizontalDate.isValid());
  EXPECT_TRUE(s.GetAzimuth().isError());
  EXPECT_TRUE(s.GetElevation().isError());
  EXPECT_TRUE(s.horizontalSiderealTime.isError());
  EXPECT_TRUE(s.horizontalLatitude.isError());
}

}  // namespace

namespace {

class StarsFile : public TempFolderTest {};

TEST_F(StarsFile, WholeRecordsAreLoadedAsStored) {
  std::string image;
  // Only the record with id 22 has a computed position before encoding, so the cached ecliptic
  // position is stored with it and only it.
  for (int32_t id : {11, 22, 33}) {
    star s = pollux();
    s.id = id;
    if (id == 22) {
      ASSERT_TRUE(s.ComputeEclipticPosition(j2000(), j2000()));
    }
    std::vector<uint8_t> bytes(star::kStoredSize, 0);
    encodeStar(bytes.data(), 0, s);
    image.append(reinterpret_cast<char*>(bytes.data()), bytes.size());
  }
  writeWhole(path("stars.skvt"), image);
  // The default bound applies here.
  std::unique_ptr<mylist_star> list(loadStarsFile(path("stars.skvt").c_str()));
  ASSERT_NE(list, nullptr);
  ASSERT_EQ(list->getCount(), 3u);
  EXPECT_EQ(list->at(2)->GetId(), 33);
  // The cached position travels with the record.
  EXPECT_NEAR(list->at(1)->GetLongitude().degrees(), 113.215630L, 0.01L);
  EXPECT_TRUE(list->at(0)->GetLongitude().isError());
  // The loaded list is named after the path it was read from.
  EXPECT_STREQ(list->getName().getText(), path("stars.skvt").c_str());

  // A missing file gives an empty list rather than a null pointer.
  std::unique_ptr<mylist_star> missing(loadStarsFile(path("missing.skvt").c_str()));
  ASSERT_NE(missing, nullptr);
  EXPECT_EQ(missing->getCount(), 0u);
}

}  // namespace

#include <filesystem>

#include "data/options.h"
#include "platform/msgbox.h"

namespace {

TEST_F(StarsFile, LoadedFromTheOptionsStarsFile) {
  // A null options pointer and an empty options holder both give no list at all.
  EXPECT_EQ(loadStars(nullptr), nullptr);
  std::unique_ptr<Options> holder;
  EXPECT_EQ(loadStars(&holder), nullptr);

  star s = pollux();
  std::vector<uint8_t> bytes(star::kStoredSize, 0);
  encodeStar(bytes.data(), 0, s);
  writeWhole(path("one.skvt"), std::string(bytes.begin(), bytes.end()));
  holder = std::make_unique<Options>();
  std::strcpy(holder->starsFile, path("one.skvt").c_str());
  std::unique_ptr<mylist_star> list(loadStars(&holder));
  ASSERT_NE(list, nullptr);
  EXPECT_EQ(list->getCount(), 1u);

  // An empty stars file name gives an empty list, unlike the missing options, which give none.
  holder->starsFile[0] = '\0';
  std::unique_ptr<mylist_star> none(loadStars(&holder));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getCount(), 0u);
}

// A file of more stars than the bound is refused with a box naming the file,
// its count and the bound, and none of it is loaded; a file at the bound
// loads whole. The stars are those of a small bound; the default bound is
// tried on a sparse file, through the options' stars file as at start-up.
TEST_F(StarsFile, FileBeyondTheBoundIsRefusedAndSaidSo) {
  msgbox::MessageRecorder messages;
  const msgbox::ScopedPresenter presenter(messages);
  std::vector<uint8_t> bytes(4 * star::kStoredSize, 0);
  for (int i = 0; i < 4; ++i) {
    star s = pollux();
    s.id = i + 1;
    encodeStar(bytes.data(), i * star::kStoredSize, s);
  }
  const std::string atBound = path("three.skvt"), beyond = path("four.skvt");
  writeWhole(atBound, std::string(bytes.begin(), bytes.end() - star::kStoredSize));
  writeWhole(beyond, std::string(bytes.begin(), bytes.end()));

  // Three records against a bound of three load whole and raise no message.
  std::unique_ptr<mylist_star> whole(loadStarsFile(atBound.c_str(), 3));
  ASSERT_NE(whole, nullptr);
  EXPECT_EQ(whole->getCount(), 3u);
  EXPECT_TRUE(messages.messages().empty());

  std::unique_ptr<mylist_star> refused(loadStarsFile(beyond.c_str(), 3));
  ASSERT_NE(refused, nullptr);
  EXPECT_EQ(refused->getCount(), 0u);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
  // The count comes from the file size divided by the record size, and it is checked before any
  // record is decoded.
  EXPECT_EQ(messages.messages()[0].text, beyond + "\nThe file holds 4 stars; a stars file may hold at most 3.");
  EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::error);
  messages.clear();

  // A cut record after them changes nothing: the file is not read.
  const std::string beyondAndCut = path("four-and-cut.skvt");
  // The 10 extra bytes are reported as "bytes more" next to the count of whole records.
  writeWhole(beyondAndCut, std::string(bytes.begin(), bytes.end()) + std::string(10, 'x'));
  std::unique_ptr<mylist_star> refusedToo(loadStarsFile(beyondAndCut.c_str(), 3));
  ASSERT_NE(refusedToo, nullptr);
  EXPECT_EQ(refusedToo->getCount(), 0u);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text,
            beyondAndCut + "\nThe file holds 4 stars and 10 bytes more; a stars file may hold at most 3.");
  messages.clear();

  const uint32_t bound = RecordCodec<star>::kMaxCount;
  const std::string huge = path("huge.skvt");
  writeWhole(huge, std::string(bytes.begin(), bytes.begin() + star::kStoredSize));
  // Computed in 64 bits so the product cannot overflow. The file is grown sparsely to one record
  // beyond the default bound, so the refusal can be tested without writing that many real records.
  std::filesystem::resize_file(huge, (uint64_t{bound} + 1) * star::kStoredSize);
  auto holder = std::make_unique<Options>();
  std::strcpy(holder->starsFile, huge.c_str());
  std::unique_ptr<mylist_star> none(loadStars(&holder));
  ASSERT_NE(none, nullptr);
  EXPECT_EQ(none->getCount(), 0u);
  ASSERT_EQ(messages.messages().size(), 1u);
  EXPECT_EQ(messages.messages()[0].text, huge + "\nThe file holds " + std::to_string(bound + 1) +
                                             " stars; a stars file may hold at most " + std::to_string(bound) + ".");
  messages.clear();

}

// A damaged star is left out of the list and the others are read; every
// number of the record that has a range is tried with NaN, an infinity or a
// value beyond its range.
TEST_F(StarsFile, DamagedStarsAreLeftOut) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const std::string magnitude = "the magnitude of \"Bad\" is not a number within -30 to 30";
  const struct {
    const char* what;
    std::function<void(star&)> damage;
    std::string said;
  } cases[] = {
      {"NaN magnitude", [&](star& s) { s.magnitude = nan; }, magnitude},
      {"+inf magnitude", [&](star& s) { s.magnitude = inf; }, magnitude},
      {"-inf magnitude", [&](star& s) { s.magnitude = -inf; }, magnitude},
      {"magnitude of 99", [](star& s) { s.magnitude = 99; }, magnitude},
      {"NaN right ascension", [&](star& s) { s.rightAscension.setHours(nan); },
       "the right ascension of \"Bad\" is damaged"},
      {"right ascension of 30 hours", [](star& s) { s.rightAscension.setHours(30); },
       "the right ascension of \"Bad\" is beyond a full turn"},
      {"declination of 91 degrees", [](star& s) { s.declination.setDegrees(91); },
       "the declination of \"Bad\" is beyond 90 degrees"},
      {"NaN declination", [&](star& s) { s.declination.setDegrees(nan); }, "the declination of \"Bad\" is damaged"},
      {"proper motion of 2 degrees a year", [](star& s) { s.properMotionDeclination.setDegrees(2); },
       "the proper motion in declination of \"Bad\" is beyond one degree a year"},
      {"huge proper motion", [](star& s) { s.properMotionRightAscension.setRadians(1e30L); },
       "the proper motion in right ascension of \"Bad\" is damaged"},
      {"reference date with Julian day -inf", [&](star& s) { s.referenceDate.setJDUT(2451545); },
       "the reference date of \"Bad\" is damaged"},
      {"NaN cached longitude", [&](star& s) { s.eclipticLongitude.setRadians(nan); },
       "the stored ecliptic longitude of \"Bad\" is damaged"},
  };
  msgbox::MessageRecorder messages;
  const msgbox::ScopedPresenter presenter(messages);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    star good = pollux(), bad = pollux();
    std::strcpy(bad.name, "Bad");
    c.damage(bad);
    std::vector<uint8_t> bytes(3 * star::kStoredSize, 0);
    encodeStar(bytes.data(), 0, good);
    encodeStar(bytes.data(), star::kStoredSize, bad);
    encodeStar(bytes.data(), 2 * star::kStoredSize, good);
    // A valid date with an infinite Julian day cannot be produced through the setters, so this one
    // case overwrites the encoded reference date. The reference date starts at offset 288 of the
    // record, and the value sits 32 bytes into its image.
    if (std::string(c.what) == "reference date with Julian day -inf") {
      // Only a damaged file holds it: a valid date whose Julian day is -inf.
      const uint8_t minusInf[10] = {0, 0, 0, 0, 0, 0, 0, 0x80, 0xFF, 0xFF};
      std::memcpy(bytes.data() + star::kStoredSize + 288 + 32, minusInf, 10);
    }
    writeWhole(path("stars.skvt"), std::string(bytes.begin(), bytes.end()));
    messages.clear();
    std::unique_ptr<mylist_star> list(loadStarsFile(path("stars.skvt").c_str()));
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->getCount(), 2u);
    // Only the middle record is damaged, so both kept stars must be good ones. The message numbers
    // records from 1, which is why the middle one is "Record 2".
    for (uint32_t i = 0; i < list->getCount(); ++i) EXPECT_STRNE(list->at(i)->name, "Bad");
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].text,
              path("stars.skvt") + "\nRecord 2 was left out: " + c.said + ".\nThe other 2 stars are used.");
  }
  // ERROR and NA angles, and a star never computed, are no damage.
  star unset = pollux();
  unset.properMotionRightAscension.setError();
  unset.properMotionDeclination.setNA();
  // intact accepts error and NA angles and a record that was never filled in.
  EXPECT_TRUE(RecordCodec<star>::intact(unset));
  EXPECT_TRUE(RecordCodec<star>::intact(star()));
}

}  // namespace

namespace {

// A stars file cut short, or with every other record damaged: the whole and
// intact stars are used, and one box says how many were left out and why.
TEST_F(StarsFile, StarsLeftOutAreCountedInOneBox) {
  msgbox::MessageRecorder messages;
  const msgbox::ScopedPresenter presenter(messages);
  // Builds `count` records with ids 1 to count. When asked, every even-numbered record (index 1,
  // 3, …) gets a declination of 95 degrees.
  const auto image = [](int count, bool damageEveryOther) {
    std::vector<uint8_t> bytes(count * star::kStoredSize, 0);
    for (int i = 0; i < count; ++i) {
      star s = pollux();
      s.id = i + 1;
      std::strcpy(s.name, "Pollux");
      if (damageEveryOther && i % 2 == 1) s.declination.setDegrees(95);
      encodeStar(bytes.data(), i * star::kStoredSize, s);
    }
    return std::string(bytes.begin(), bytes.end());
  };
  // The box's line for each damaged record up to `last`.
  const auto declinations = [](int last) {
    std::string lines;
    for (int n = 2; n <= last; n += 2)
      lines += "record " + std::to_string(n) + ": the declination of \"Pollux\" is beyond 90 degrees\n";
    return lines;
  };
  const struct {
    const char* what;
    std::string bytes;
    uint32_t kept;
    std::string said;
  } cases[] = {
      {"one byte short", image(3, false).substr(0, 2207), 2,
       "The last 735 bytes were left out: they are not a whole record of 736 bytes.\nThe other 2 stars are used."},
      {"every other record damaged", image(12, true), 6,
       "6 of 12 records were left out:\n" + declinations(12) + "The other 6 stars are used."},
      {"both, and more than the box names", image(21, true) + "tail", 11,
       "10 of 21 records were left out:\n" + declinations(16) +
           "and 2 more records like these.\n"
           "The last 4 bytes were left out: they are not a whole record of 736 bytes.\nThe other 11 stars are used."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    messages.clear();
    writeWhole(path("stars.skvt"), c.bytes);
    std::unique_ptr<mylist_star> list(loadStarsFile(path("stars.skvt").c_str()));
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->getCount(), c.kept);
    EXPECT_EQ(list->at(0)->GetId(), 1);
    if (c.kept > 1) {
      // With alternate records dropped, the second star kept is id 3. When only the tail is cut,
      // it is id 2.
      EXPECT_EQ(list->at(1)->GetId(), c.kept == 2 ? 2 : 3);
    }
    ASSERT_EQ(messages.messages().size(), 1u);
    EXPECT_EQ(messages.messages()[0].caption, "Cannot read file:");
    EXPECT_EQ(messages.messages()[0].icon, msgbox::Icon::warning);
    EXPECT_EQ(messages.messages()[0].text, path("stars.skvt") + "\n" + c.said);
    // Loading must leave the file unchanged on disk.
    EXPECT_EQ(readWhole(path("stars.skvt")), c.bytes);
  }
}

}  // namespace
