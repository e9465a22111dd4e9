#include "data/stars.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <new>
#include <string>

#include "data/options.h"
#include "foundation/myfile.h"
#include "foundation/mymath.h"
#include "foundation/outsidetext.h"
#include "foundation/precession.h"
#include "foundation/recordbytes.h"
#include "foundation/recordreport.h"
#include "foundation/windows1252.h"
#include "platform/msgbox.h"
#include "platform/strings.h"

namespace {

constexpr long double kDaysPerJulianYear = 365.25L;

// Offsets of the stored record.
constexpr size_t kValidAt = 0, kIdAt = 4, kNameAt = 8, kMagnitudeAt = 40, kSpectrumAt = 50;
constexpr size_t kRightAscensionAt = 56, kDeclinationAt = 88, kMotionRaAt = 120,
                 kMotionDecAt = 152, kCommentAt = 184, kReferenceAt = 288;
constexpr size_t kEquinoxAt = 352, kObservationAt = 416, kLongitudeAt = 480, kLatitudeAt = 512;
constexpr size_t kHorizontalDateAt = 544, kAzimuthAt = 608, kElevationAt = 640,
                 kSiderealTimeAt = 672, kPlaceLatitudeAt = 704;
static_assert(kPlaceLatitudeAt + kAngleStoredSize == star::kStoredSize, "stored star layout");
static_assert(kNameAt + star::kNameSize + 2 == kMagnitudeAt, "stored star layout");
static_assert(kCommentAt + star::kCommentSize + 4 == kReferenceAt, "stored star layout");

}  // namespace

star::star() = default;

bool star::Describe(mystring& out, const char* separator) const {
  if (!valid) {
    out.assign("ERROR");
    return false;
  }
  mystring magnitudeText;
  magnitudeText.setDecimal(magnitude, 2);
  out.assign(name);
  out.append(" ");
  out.append(comment);
  out.append(separator ? separator : "");
  out.append("Mag: ");
  out.append(magnitudeText);
  out.append(" Spect: ");
  out.append(spectrum);
  return true;
}

bool star::movedPosition(const mydatehour& date, long double& hours, long double& degrees) const {
  hours = degrees = MYLONGDOUBLERROR;
  long double ra, dec, motionRa, motionDec;
  if (!rightAscension.getHours(ra) || !declination.getDegrees(dec) ||
      !properMotionRightAscension.getHours(motionRa) ||
      !properMotionDeclination.getDegrees(motionDec) || !referenceDate.isValid() ||
      !date.isValid())
    return false;
  const long double years = (date - referenceDate) * (1 / kDaysPerJulianYear);
  hours = ra + years * motionRa;
  degrees = dec + years * motionDec;
  return true;
}

void star::dropEclipticCache() {
  eclipticLongitude.invalidate();
  eclipticLatitude.invalidate();
  eclipticEquinox.reset();
}

bool star::ComputeEclipticPosition(const mydatehour& equinox, const mydatehour& observation) {
  if (!referenceDate.isValid() || !equinox.isValid()) {
    dropEclipticCache();
    return false;
  }
  if (eclipticEquinox.isValid() && eclipticEquinox == equinox &&
      observation == eclipticObservation)
    return true;

  long double hours, degrees;
  if (!movedPosition(observation, hours, degrees)) {
    dropEclipticCache();
    return false;
  }
  const long double alpha = reduceRadians(deg2rad(hours * 15));
  const long double delta = deg2rad(degrees);
  long double sinA, cosA, sinD, cosD;
  guardedSinCos(alpha, sinA, cosA);
  guardedSinCos(delta, sinD, cosD);
  const long double x = cosD * cosA, y = cosD * sinA, z = sinD, still = 0;

  const long double referenceJd = referenceDate.jdET();
  const long double equinoxJd = equinox.jdET();
  // The vector is still referred to the equator and equinox of the catalogue:
  // turn it by the obliquity of that same epoch, then precess the ecliptic
  // coordinates to the equinox asked for.
  const long double eps = obliquityOfEcliptic(&referenceJd, &referenceJd);
  long double lon, lat, dist, lonRate, latRate, distRate;
  if (!Equator2Ecliptic(&eps, &x, &y, &z, &still, &still, &still, &lon, &lat, &dist, &lonRate,
                        &latRate, &distRate)) {
    dropEclipticCache();
    return false;
  }
  long double outLon, outLat, outDist;
  precessEcliptic(&referenceJd, &equinoxJd, &lon, &lat, &dist, &outLon, &outLat, &outDist);
  eclipticLongitude.setRadians(outLon);
  eclipticLatitude.setRadians(outLat);
  eclipticEquinox = equinox;
  eclipticObservation = observation;
  return true;
}

bool star::ComputeHorizontalPosition(const mydatehour& date, const myangle& siderealTime,
                                     const myangle& latitude) {
  if (!date.isValid()) {
    horizontalDate.reset();
    azimuth.invalidate();
    elevation.invalidate();
    horizontalSiderealTime.invalidate();
    horizontalLatitude.invalidate();
    return false;
  }
  if (horizontalDate.isValid() && date == horizontalDate &&
      siderealTime == horizontalSiderealTime && latitude == horizontalLatitude)
    return true;

  long double hours, degrees;
  if (!movedPosition(date, hours, degrees)) return false;
  long double sinA, cosA, sinD, cosD;
  guardedSinCos(reduceRadians(deg2rad(hours * 15)), sinA, cosA);
  guardedSinCos(deg2rad(degrees), sinD, cosD);
  const long double x = cosD * cosA, y = cosD * sinA, z = sinD, still = 0;
  const long double referenceJd = referenceDate.jdET(), dateJd = date.jdET();
  long double px, py, pz, vx, vy, vz;
  if (!precessRectangular(&referenceJd, &dateJd, &x, &y, &z, &still, &still, &still, &px, &py,
                          &pz, &vx, &vy, &vz))
    return false;
  myangle ra, dec, az, el;
  ra.setRadians(reduceRadians(guardedAtan2(py, px)));
  dec.setRadians(guardedAsin(pz));
  if (!Equator2Horizon(latitude, siderealTime, ra, dec, az, el)) return false;
  horizontalDate = date;
  horizontalSiderealTime = siderealTime;
  horizontalLatitude = latitude;
  azimuth = az;
  elevation = el;
  return true;
}

void encodeStar(uint8_t* record, size_t offset, const star& s) {
  using namespace recordbytes;
  uint8_t* p = record + offset;
  putU8(p, kValidAt, s.valid ? 1 : 0);
  putI32(p, kIdAt, s.id);
  putText(p, kNameAt, star::kNameSize, s.name);
  putFloat80(p, kMagnitudeAt, s.magnitude);
  putText(p, kSpectrumAt, star::kSpectrumSize, s.spectrum);
  encodeAngle(p, kRightAscensionAt, s.rightAscension);
  encodeAngle(p, kDeclinationAt, s.declination);
  encodeAngle(p, kMotionRaAt, s.properMotionRightAscension);
  encodeAngle(p, kMotionDecAt, s.properMotionDeclination);
  putText(p, kCommentAt, star::kCommentSize, s.comment);
  encodeDateHour(p, kReferenceAt, s.referenceDate);
  encodeDateHour(p, kEquinoxAt, s.eclipticEquinox);
  encodeDateHour(p, kObservationAt, s.eclipticObservation);
  encodeAngle(p, kLongitudeAt, s.eclipticLongitude);
  encodeAngle(p, kLatitudeAt, s.eclipticLatitude);
  encodeDateHour(p, kHorizontalDateAt, s.horizontalDate);
  encodeAngle(p, kAzimuthAt, s.azimuth);
  encodeAngle(p, kElevationAt, s.elevation);
  encodeAngle(p, kSiderealTimeAt, s.horizontalSiderealTime);
  encodeAngle(p, kPlaceLatitudeAt, s.horizontalLatitude);
}

star decodeStar(const uint8_t* record, size_t offset) {
  using namespace recordbytes;
  const uint8_t* p = record + offset;
  star s;
  s.valid = getU8(p, kValidAt) != 0;
  s.id = getI32(p, kIdAt);
  getText(p, kNameAt, star::kNameSize, s.name);
  s.magnitude = getFloat80(p, kMagnitudeAt);
  getText(p, kSpectrumAt, star::kSpectrumSize, s.spectrum);
  s.rightAscension = decodeAngle(p, kRightAscensionAt);
  s.declination = decodeAngle(p, kDeclinationAt);
  s.properMotionRightAscension = decodeAngle(p, kMotionRaAt);
  s.properMotionDeclination = decodeAngle(p, kMotionDecAt);
  getText(p, kCommentAt, star::kCommentSize, s.comment);
  s.referenceDate = decodeDateHour(p, kReferenceAt);
  s.eclipticEquinox = decodeDateHour(p, kEquinoxAt);
  s.eclipticObservation = decodeDateHour(p, kObservationAt);
  s.eclipticLongitude = decodeAngle(p, kLongitudeAt);
  s.eclipticLatitude = decodeAngle(p, kLatitudeAt);
  s.horizontalDate = decodeDateHour(p, kHorizontalDateAt);
  s.azimuth = decodeAngle(p, kAzimuthAt);
  s.elevation = decodeAngle(p, kElevationAt);
  s.horizontalSiderealTime = decodeAngle(p, kSiderealTimeAt);
  s.horizontalLatitude = decodeAngle(p, kPlaceLatitudeAt);
  return s;
}

bool RecordCodec<star>::magnitudeIntact(long double magnitude) {
  return std::fabs(magnitude) <= kMaxMagnitude;  // also false for a value that is not a number
}

bool RecordCodec<star>::angleIntact(const myangle& a, long double maxDegrees) {
  if (!a.isStoredFormIntact()) return false;
  long double degrees;
  return !a.getDegrees(degrees) || std::fabs(degrees) <= maxDegrees;
}

std::string RecordCodec<star>::damage(const star& s) {
  const std::string of = std::string(" of \"") + s.name + "\"";
  if (!magnitudeIntact(s.magnitude))  // also not a number
    return "the magnitude" + of + " is not a number within -30 to 30";
  const struct {
    const myangle& angle;
    long double bound;
    const char* what;
  } angles[] = {
      {s.rightAscension, kMaxRightAscension, "the right ascension"},
      {s.declination, kMaxDeclination, "the declination"},
      {s.properMotionRightAscension, kMaxProperMotion, "the proper motion in right ascension"},
      {s.properMotionDeclination, kMaxProperMotion, "the proper motion in declination"},
      {s.eclipticLongitude, 360, "the stored ecliptic longitude"},
      {s.eclipticLatitude, 360, "the stored ecliptic latitude"},
      {s.azimuth, 360, "the stored azimuth"},
      {s.elevation, 360, "the stored elevation"},
      {s.horizontalSiderealTime, 360, "the stored sidereal time"},
      {s.horizontalLatitude, 360, "the stored place latitude"},
  };
  for (const auto& a : angles) {
    if (!a.angle.isStoredFormIntact()) return a.what + of + " is damaged";
    if (!angleIntact(a.angle, a.bound))
      return a.what + of + " is beyond " + (a.bound == 360 ? std::string("a full turn")
                                            : a.bound == 1 ? std::string("one degree a year")
                                                           : "90 degrees");
  }
  const struct {
    const mydatehour& date;
    const char* what;
  } dates[] = {{s.referenceDate, "the reference date"},
               {s.eclipticEquinox, "the stored equinox"},
               {s.eclipticObservation, "the stored observation date"},
               {s.horizontalDate, "the stored horizon date"}};
  for (const auto& d : dates)
    if (!d.date.isStoredFormIntact()) return d.what + of + " is damaged";
  return {};
}

mylist_star* loadStarsFile(const char* path, uint32_t maxCount) {
  auto* list = new (std::nothrow) mylist_star;
  if (!list) return nullptr;
  maxCount = std::min(maxCount, RecordCodec<star>::kMaxCount);
  const std::string caption = loadResourceStringRotating(3106);  // "Cannot read file:"
  // A file of more records than the bound, a cut one after them or not, is
  // refused before any of it is read, and said so: an empty star list alone
  // would not tell why.
  const int64_t size = path ? myfile(path).size() : -1;
  if (size > 0 && static_cast<uint64_t>(size) / star::kStoredSize > maxCount) {
    const uint64_t cut = static_cast<uint64_t>(size) % star::kStoredSize;
    const std::string text = std::string(path) + "\nThe file holds " +
                             std::to_string(static_cast<uint64_t>(size) / star::kStoredSize) + " stars" +
                             (cut > 0 ? " and " + std::to_string(cut) + " bytes more" : std::string()) +
                             "; a stars file may hold at most " + std::to_string(maxCount) + ".";
    msgbox::show(nullptr, text, caption, msgbox::Icon::error);
    return list;
  }
  RecordFileReport report;
  if (!list->readRecords(path, report, maxCount)) {
    // A missing file is the configuration check's to report.
    if (path && isRegularFile(path))
      msgbox::show(nullptr, windows1252::fromPath(path) + "\nThe file cannot be read: " +
                                outsidetext::systemReason(report.error) + ".\nNo star is used.",
                   caption, msgbox::Icon::warning);
  } else if (report.leftSomethingOut()) {
    const uint32_t kept = list->getCount();
    msgbox::show(nullptr,
                 windows1252::fromPath(path) + "\n" + leftOutText(report, "record", star::kStoredSize) +
                     (kept == 1 ? std::string("The other star is used.")
                                : "The other " + std::to_string(kept) + " stars are used."),
                 caption, msgbox::Icon::warning);
  }
  return list;
}

mylist_star* loadStars(const std::unique_ptr<Options>* holder) {
  if (!holder || !*holder) return nullptr;
  return loadStarsFile((*holder)->starsFile);
}
