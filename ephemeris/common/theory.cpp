#include "ephemeris/common/theory.h"

#include "ephemeris/common/bodylists.h"
#include "ephemeris/common/pipeline.h"
#include "foundation/mymath.h"
#include "foundation/precession.h"

bool EphemerisTheory::checkTestPoints(const char* /*testFile*/, const char* /*reportFile*/, int32_t* errorCount,
                                      double* largestDifference, int32_t* linesChecked) {
  if (errorCount) *errorCount = 0;
  if (largestDifference) *largestDifference = 0.0;
  if (linesChecked) *linesChecked = 0;
  return true;
}

bool EphemerisTheory::verifyBinaryFile(const char* /*fileName*/) { return true; }

namespace {

const char* const kSeriesBodies[] = {"SUN",    "MOON",   "MERCURY", "VENUS", "MARS", "JUPITER", "SATURN",
                                     "URANUS", "NEPTUNE", "PLUTO",  "RAHU",  "KETHU", "EARTH"};

// From the ecliptic and equinox of jd to those of jd2, the angles computed inside.
void precess(double jd, double jd2, long double L, long double B, long double R, long double& outL,
             long double& outB, long double& outR) {
  const long double from = jd;
  const long double to = jd2;
  precessEcliptic(&from, &to, &L, &B, &R, &outL, &outB, &outR);
}

bool deliver(long double L, long double B, long double R, double* longitude, double* latitude, double* distance) {
  *longitude = static_cast<double>(L);
  *latitude = static_cast<double>(B);
  *distance = static_cast<double>(R);
  return true;
}

}  // namespace

std::span<const char* const> SeriesTheory::bodyNames() const { return kSeriesBodies; }

BodyRole SeriesTheory::roleOf(int bodyIndex) const {
  switch (bodyIndex) {
    case kSun: return BodyRole::Sun;
    case kMoon: return BodyRole::Moon;
    case kRahu: return BodyRole::Node;
    case kKethu: return BodyRole::AntiNode;
    case kEarth: return BodyRole::Earth;
    default: return bodyIndex > kMoon && bodyIndex <= kPluto ? BodyRole::Planet : BodyRole::Other;
  }
}

bool SeriesTheory::helioGetter(double jd, double jd2, const char* name, double* longitude, double* latitude,
                               double* distance, char* error, uint32_t errorSize) {
  const int32_t index = bodyIndexOfName(name);
  const BodyRole role = index == MYINTERROR ? BodyRole::Other : roleOf(index);
  switch (role) {
    case BodyRole::Sun:
    case BodyRole::Moon:
    case BodyRole::Node:
    case BodyRole::AntiNode:
      writeMessage(error, errorSize, "Helio ecliptic longitude of %s meaningless", name);
      return false;
    case BodyRole::Other:
      writeMessage(error, errorSize, "Unknown planet");
      return false;
    case BodyRole::Planet:
    case BodyRole::Earth:
      break;
  }
  HelioValues v;
  if (!heliocentric(index, name, jd, v)) {
    writeMessage(error, errorSize, helioFailureFormat(), name);
    return false;
  }
  if (jd == jd2) return deliver(v.L, v.B, v.R, longitude, latitude, distance);
  long double L, B, R;
  precess(jd, jd2, v.L, v.B, v.R, L, B, R);
  return deliver(L, B, R, longitude, latitude, distance);
}

bool SeriesTheory::geoGetter(double jd, double jd2, const char* name, double* longitude, double* latitude,
                             double* distance, uint8_t* retrograde, char* error, uint32_t errorSize) {
  const int32_t index = bodyIndexOfName(name);
  if (index == MYINTERROR) return false;
  const long double pi = getPi();
  long double L, B, R;
  switch (roleOf(index)) {
    case BodyRole::Earth:
      writeMessage(error, errorSize, "Geo ecliptic longitude of %s meaningless", name);
      return false;
    case BodyRole::Sun: {
      HelioValues earth;
      if (!observerEarth(jd, earth)) return false;
      *retrograde = 0;
      if (turnsSunBeforePrecession()) {
        precess(jd, jd2, reduceRadians(earth.L + pi), earth.B, earth.R, L, B, R);
        return deliver(L, B, R, longitude, latitude, distance);
      }
      precess(jd, jd2, earth.L, earth.B, earth.R, L, B, R);
      return deliver(reduceRadians(L + pi), -B, R, longitude, latitude, distance);
    }
    case BodyRole::Moon: {
      long double mL, mB, mR;
      moon(jd, mL, mB, mR);
      if (!isValid(mL)) return false;  // a date the theory does not compute
      precess(jd, jd2, mL, mB, mR, L, B, R);
      *retrograde = 0;
      return deliver(L, B, R, longitude, latitude, distance);
    }
    case BodyRole::Node:
    case BodyRole::AntiNode: {
      long double nL, nB;
      uint8_t nodeRetrograde;
      meanNode(jd, nL, nB, nodeRetrograde);
      if (!isValid(nL)) return false;
      if (roleOf(index) == BodyRole::AntiNode) nL = reduceRadians(nL + pi);
      precess(jd, jd2, nL, nB, 1.0L, L, B, R);  // the series' node lies on the ecliptic
      *retrograde = nodeRetrograde;
      return deliver(L, B, nodeDistanceIsNA() ? -MYLONGDOUBLERROR : R, longitude, latitude, distance);
    }
    case BodyRole::Planet: {
      HelioValues earth, body;
      if (!observerEarth(jd, earth) || !heliocentric(index, name, jd, body)) return false;
      *retrograde = isRetrogradeMotion(body, earth) ? 1 : 0;
      long double gL, gB, gR;
      if (!helio2planeto(body.L, body.B, body.R, earth.L, earth.B, earth.R, &gL, &gB, &gR)) {
        writeMessage(error, errorSize, "Error helio2planeto");
        return false;
      }
      precess(jd, jd2, gL, gB, gR, L, B, R);
      return deliver(L, B, R, longitude, latitude, distance);
    }
    case BodyRole::Other:
      break;
  }
  return false;
}
