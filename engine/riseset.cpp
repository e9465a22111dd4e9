#include "engine/riseset.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

#include "engine/ephemerisbinding.h"
#include "foundation/mymath.h"
#include "foundation/siderealtime.h"

namespace {

constexpr int kMaxRiseSetIterations = 999;
// The altitude of the Sun's centre at its rise and set, degrees: refraction
// and the half disc below the horizon.
constexpr long double kSunEventAltitude = -0.61L;
// Within half a day either side of a moment, a sunrise or a sunset makes a
// Vedic day; without one the moment lies in a polar day or night.
constexpr long double kNearDays = 0.5L;
// The scan of the Sun's height, a UT day at a time: twelve steps from 0h,
// well under the shortest swing of the height (a day); steps that keep its
// sign are halved down to a second where its curvature could take it across
// and back; each crossing is then refined until its bracket is under a
// ten-thousandth of a second wide, far below the hundredth of a second that
// an event is shown and kept to.
constexpr int kStepsPerDay = 12;
constexpr long double kFinestStep = 1.0L / 86400;
constexpr long double kEventTolerance = 1e-9L;
constexpr int kMaxRefinements = 100;
// An event's time and a moment are taken to the hundredth of a second that
// their date-hours show and the horoscope file keeps.
constexpr long double kHundredthsPerDay = 8640000;
constexpr long double kPi = 3.14159265358979323846L;
// The hour angle's turn in a day of UT, radians: the rate of the sidereal
// time of localSiderealTime, which is linear from each 0h UT.
constexpr long double kSiderealTurn = 2 * kPi * 1.002737909350795L;
constexpr double kTurn = static_cast<double>(kSiderealTurn);
// One-day moves of the solar-return bracket: about half a year on each side
// is enough; a library whose Sun does not move cannot bracket at all.
constexpr int kMaxBracketDays = 400;
constexpr int kMaxBisections = 101;
constexpr long double kSolarReturnTolerance = 0.00028L;  // degrees

// The bounds the scan relies on (riseset.h, sunscan), one sentence each; the
// short series holds each over every date the program takes (-3000 to 3000,
// whatever the library, and the year its searches reach beyond), as the
// engine's tests check day by day over those years:
//
// - kDeclinationSpeed (0.42 degree a day): the declination moves at most
//   0.4159 degree a day, at the equinox that falls nearest the perihelion
//   where the series' eccentricity and obliquity, growing into the past,
//   are largest (the September equinox of -3000), so a day the declination
//   lies that far outside the band of those that cross the horizon, the Sun
//   cannot cross it.
// - kDeclinationCurvature (0.01 degree a day a day): the declination's
//   speed changes by at most 0.0080 degree a day each day, at the December
//   solstices nearest the perihelion.
// - kLeastRightAscensionSpeed (0.85 degree a day): the right ascension
//   moves at least 0.869 degree a day, at the equinoxes nearest the
//   aphelion, so the hour angle turns at most 6.286 radians a day.
// - kRightAscensionCurvature (0.005 degree a day a day): the right
//   ascension's speed changes by at most 0.0037 degree a day each day, so
//   that these four bound the height's curvature (curvature_, the sum of
//   their terms in its second derivative), by which the scan passes over the
//   steps in which the height cannot reach zero.
// - kModelMargin (0.36"): the parabolas of a UT day through the series at
//   the day's three Chebyshev points, taken with the Delta T of its noon
//   (which moves by under 0.1 s a day), follow the series within 0.005" in
//   right ascension and declination, since Delta T and the sidereal time are
//   smooth inside a UT day (Delta T's table ends at 0h of 1620 and of 2020,
//   where it jumps by 71 s and 14 s, and the sidereal time starts anew at
//   each 0h).
// - kDayJoin (7.2"): two days' parabolas differ at the 0h between them by
//   at most 3.3" in right ascension and 0.3" in declination (at 1620-01-01,
//   by Delta T's jump), so that their heights there differ by under
//   kBoundaryJump and only a height as near zero can change its sign there.
// - kLongestSunriseGap (370 days): a sunrise and the next are never more
//   than 366 days apart, as at the poles, where the Sun rises once a
//   tropical year (365.2422 days in the series), so that a search reaching
//   that far finds the nearest sunrise.
constexpr long double kDeclinationSpeed = sunscan::kDeclinationSpeed * kPi / 180;
constexpr long double kDeclinationCurvature = sunscan::kDeclinationCurvature * kPi / 180;
constexpr long double kLeastRaSpeed = sunscan::kLeastRightAscensionSpeed * kPi / 180;
constexpr long double kRaCurvature = sunscan::kRightAscensionCurvature * kPi / 180;
constexpr long double kModelMargin = sunscan::kModelMargin * kPi / 180;
constexpr long double kGreatestHourAngleSpeed = kSiderealTurn - kLeastRaSpeed;
// The height changes by at most the change of the declination and of the
// hour angle.
constexpr double kBoundaryJump = static_cast<double>(2 * sunscan::kDayJoin * kPi / 180);

// The short series at a Julian day in ET.
void shortSeriesSun(long double jdET, long double& rightAscension, long double& declination) {
  const long double t = (jdET - 2415020) / 36525;
  const long double t2 = t * t, t3 = t2 * t;
  const long double l = deg2rad(reduceDegrees(279.69668L + 36000.76892L * t + 0.0003025L * t2));
  const long double m =
      deg2rad(reduceDegrees(358.47583L + 35999.04975L * t - 0.00015L * t2 - 0.0000033L * t3));
  const long double eps =
      deg2rad(23.452294L - 0.0130125L * t - 0.00000164L * t2 + 0.000000503L * t3);
  // The sines of 2M and 3M from those of M, and each angle's sine and
  // cosine together: the searches ask for the Sun many times.
  long double sinM, cosM;
  guardedSinCos(m, sinM, cosM);
  const long double sin2M = 2 * sinM * cosM, sin3M = sinM * (3 - 4 * sinM * sinM);
  const long double c = deg2rad((1.91946L - 0.004789L * t - 0.000014L * t2) * sinM +
                                (0.020094L - 0.0001L * t) * sin2M + 0.000293L * sin3M);
  const long double lambda = l + c;
  long double sinEps, cosEps, sinLambda, cosLambda;
  guardedSinCos(eps, sinEps, cosEps);
  guardedSinCos(lambda, sinLambda, cosLambda);
  declination = guardedAsin(sinEps * sinLambda);
  rightAscension = reduceRadians(guardedAtan2(cosEps * sinLambda, cosLambda));
}

// The nodes of a UT day's parabolas, fractions of the day: the Chebyshev
// points, whose parabola strays least from the Sun over the day; neither
// is an end, where Delta T and the sidereal time may jump.
constexpr long double kHalfNodeSpread = 0.43301270189221932338L;  // sqrt(3) / 4
constexpr long double kNodes[3] = {0.5L - kHalfNodeSpread, 0.5L, 0.5L + kHalfNodeSpread};

// A sunrise (rising) or a sunset of the short-series Sun: the Julian day UT
// at which the scan found it, and that day to the hundredth of a second, as
// the event is shown and kept.
struct SunEvent {
  long double found;
  long double jd;
  bool rising;
};

// The Julian day to the hundredth of a second nearest it.
long double toHundredth(long double jd) { return roundl(jd * kHundredthsPerDay) / kHundredthsPerDay; }

// The cosine of the hour angle at which a body of that declination stands at
// altitude h0 at that latitude (radians): above 1 it stays below h0 the whole
// day, below -1 above it. The cosine of the latitude is never negative on
// Earth: at 90 degrees its rounding must not turn the hemisphere round. False
// where the body stands at the pole of the sky or the place at a pole exactly
// (the hour angle means nothing): `t` is then the side of h0 it stays on, as
// +infinity (below) or -infinity (above).
bool eventHourAngleCosine(long double declination, long double latitude, long double h0, long double& t) {
  const long double l = guardedCos(declination) * fabsl(guardedCos(latitude));
  const long double above = guardedSin(h0) - guardedSin(declination) * guardedSin(latitude);
  if (l == 0) {
    t = above > 0 ? HUGE_VALL : -HUGE_VALL;
    return false;
  }
  t = above / l;
  return true;
}

// The short-series Sun over the UT day from `start` (0h): its right
// ascension and declination by their parabolas through the Chebyshev points
// of the day, the sidereal time by its rate from 0h, in double precision,
// which puts an event within a microsecond, for the many heights of a scan.
// Every search takes a day's Sun from here, whatever moment it started
// from, so that each finds an event at the same time.
class SunDay {
 public:
  SunDay() = default;
  // The day from `start` at a place of that east longitude (radians).
  SunDay(long double start, long double longitude)
      : start_(start), siderealTime_(static_cast<double>(localSiderealTime(start, longitude))) {
    // Delta T of the day's noon for the three: it moves by under a tenth
    // of a second in a day.
    mydatehour noon;
    noon.setJDUT(start + 0.5L);
    const long double deltaT = noon.jdET() - noon.jdUT();
    long double ra[3], dec[3];
    for (int i = 0; i < 3; ++i) shortSeriesSun(start + kNodes[i] + deltaT, ra[i], dec[i]);
    // The right ascension taken the short way round from the middle one.
    for (int i : {0, 2}) ra[i] += ra[i] < ra[1] - kPi ? 2 * kPi : ra[i] > ra[1] + kPi ? -2 * kPi : 0;
    parabola(ra, ra_);
    parabola(dec, dec_);
  }

  long double start() const { return start_; }
  // The local sidereal time at 0h, radians.
  double siderealTime() const { return siderealTime_; }

  // At u, the fraction of the day, and their rates per day.
  double rightAscension(double u) const { return at(ra_, u); }
  double declination(double u) const { return at(dec_, u); }
  double rightAscensionRate(double u) const { return rate(ra_, u); }
  double declinationRate(double u) const { return rate(dec_, u); }

  // The least and the greatest declination over the day.
  void declinationRange(double& low, double& high) const {
    low = std::min(declination(0), declination(1));
    high = std::max(declination(0), declination(1));
    if (dec_[2] != 0) {
      const double vertex = 0.5 - dec_[1] / (2 * dec_[2]);
      if (vertex > 0 && vertex < 1) {
        low = std::min(low, declination(vertex));
        high = std::max(high, declination(vertex));
      }
    }
  }

 private:
  // y(u) = c0 + c1 (u - 1/2) + c2 (u - 1/2)^2 through the three nodes.
  static void parabola(const long double* y, double* c) {
    c[0] = static_cast<double>(y[1]);
    c[1] = static_cast<double>((y[2] - y[0]) / (2 * kHalfNodeSpread));
    c[2] = static_cast<double>((y[0] + y[2] - 2 * y[1]) / (2 * kHalfNodeSpread * kHalfNodeSpread));
  }
  static double at(const double* c, double u) {
    const double s = u - 0.5;
    return c[0] + s * (c[1] + s * c[2]);
  }
  static double rate(const double* c, double u) { return c[1] + 2 * (u - 0.5) * c[2]; }

  long double start_ = MYLONGDOUBLERROR;
  double siderealTime_ = 0;
  double ra_[3] = {}, dec_[3] = {};
};

// The short-series Sun's height at a place, as the sine of its altitude less
// that of its rise and set: positive above, zero at its rise and set. Its
// events are found by a scan, not from the day's declination: near the edge
// of a polar day or night the Sun crosses the horizon at a declination that
// it reaches only hours after the moment asked about, and a short day or
// night lasts minutes. The scan runs over each UT day's own parabolas from
// 0h, in steps fixed from 0h, so that an event comes out at the same time
// whatever window of time is scanned for it; where two days' parabolas meet
// at 0h and the height's sign changes there, the event is at 0h.
class SunHeight {
 public:
  SunHeight(long double longitudeHours, long double latitudeDegrees)
      : longitude_(deg2rad(longitudeHours * 15)),
        latitude_(deg2rad(latitudeDegrees)),
        sinLatitude_(static_cast<double>(guardedSin(latitude_))),
        cosLatitude_(static_cast<double>(fabsl(guardedCos(latitude_)))),
        sinEvent_(static_cast<double>(guardedSin(deg2rad(kSunEventAltitude)))),
        // The height's curvature: with d the declination and H the hour
        // angle, its second derivative is sin(lat) (cos d d'' - sin d d'^2)
        // - cos(lat) (cos d cos H (d'^2 + H'^2) + sin d cos H d''
        // - 2 sin d sin H d' H' + cos d sin H H''), and H'' is the right
        // ascension's curvature.
        curvature_(static_cast<double>(
            fabsl(guardedSin(latitude_)) * (kDeclinationSpeed * kDeclinationSpeed + kDeclinationCurvature) +
            fabsl(guardedCos(latitude_)) *
                (kDeclinationSpeed * kDeclinationSpeed + kGreatestHourAngleSpeed * kGreatestHourAngleSpeed +
                 kDeclinationCurvature + 2 * kDeclinationSpeed * kGreatestHourAngleSpeed + kRaCurvature))) {
    // The declinations at which the Sun crosses the horizon some time in
    // the day: its highest, 90 degrees less the distance from the latitude,
    // at or above the height of its events; its lowest, that distance from
    // the opposite latitude less 90, at or below.
    const long double event = deg2rad(kSunEventAltitude), quarter = getPi() / 2;
    crossingLow_ = std::max(latitude_ - (quarter - event), -latitude_ - (quarter + event));
    crossingHigh_ = std::min(latitude_ + (quarter - event), -latitude_ + (quarter + event));
  }

  // The height of the scan at jd where it has the day at hand, else that
  // of the series.
  long double at(long double jd) const {
    if (const SunDay* d = recent(jdAt0hUT(jd))) return height(*d, jd);
    long double ra, dec;
    lowPrecisionSun(jd, ra, dec);
    const long double hourAngle = localSiderealTime(jd, longitude_) - ra;
    return sinLatitude_ * guardedSin(dec) + cosLatitude_ * guardedCos(dec) * guardedCos(hourAngle) - sinEvent_;
  }

  // The days on either side of jd in which the Sun cannot reach the height
  // of its events: its declination's distance from that band, less what
  // the scan's declination may differ by, at its greatest speed.
  // At a moment of a day the scan has at hand (a 0h ends the day before
  // too) its declination is taken from the day's parabola, which the series
  // may differ from by as much again.
  long double daysWithoutCrossing(long double jd) const {
    long double dec, margin = kModelMargin;
    const long double start = jdAt0hUT(jd);
    if (const SunDay* d = recent(start)) {
      dec = d->declination(static_cast<double>(jd - start));
      margin *= 2;
    } else if (const SunDay* before = start == jd ? recent(start - 1) : nullptr) {
      dec = before->declination(1);
      margin *= 2;
    } else {
      long double ra;
      lowPrecisionSun(jd, ra, dec);
    }
    const long double distance = dec < crossingLow_ ? crossingLow_ - dec : dec > crossingHigh_ ? dec - crossingHigh_ : 0;
    return std::max(0.0L, distance - margin) / kDeclinationSpeed;
  }

  // Appends the events in (from, to] in time order.
  void collect(long double from, long double to, std::vector<SunEvent>& events) const {
    // The height at the 0h that begins the day, where the day before has
    // given it.
    double atStart = 0;
    bool startKnown = false;
    for (long double start = jdAt0hUT(from); start < to; start += 1) {
      const SunDay d = day(start);
      const bool crosses = mayCross(d);
      double atEnd = 0;
      bool endKnown = false;
      if (crosses) {
        const int first = std::max(0, static_cast<int>(floorl((from - start) * kStepsPerDay)));
        const int last = std::min(kStepsPerDay, static_cast<int>(ceill((to - start) * kStepsPerDay)));
        long double t0 = start + static_cast<long double>(first) / kStepsPerDay;
        double h0 = first == 0 && startKnown ? atStart : height(d, t0);
        for (int k = first + 1; k <= last; ++k) {
          const long double t1 = start + static_cast<long double>(k) / kStepsPerDay;
          const double h1 = height(d, t1);
          split(d, t0, h0, t1, h1, from, to, events);
          t0 = t1;
          h0 = h1;
        }
        atEnd = h0;
        endKnown = last == kStepsPerDay;
      }
      startKnown = false;
      // Where this day's parabolas and the next day's meet at 0h, their
      // heights differ by under kBoundaryJump: only a height as near zero
      // can change its sign there.
      const long double end = start + 1;
      if (end > to) break;
      const double before = endKnown ? atEnd : height(d, end);
      if (std::fabs(before) > kBoundaryJump) continue;
      atStart = height(day(end), end);
      startKnown = true;
      if ((before > 0) != (atStart > 0)) events.push_back({end, end, atStart > 0});
    }
  }

 private:
  // The day from `start` where the scan has it at hand, else null.
  const SunDay* recent(long double start) const {
    for (const SunDay& d : recent_)
      if (d.start() == start) return &d;
    return nullptr;
  }

  // The day from `start`, kept for the searches that come back to it.
  SunDay day(long double start) const {
    if (const SunDay* d = recent(start)) return *d;
    SunDay& d = recent_[next_];
    next_ = (next_ + 1) % kRecent;
    d = SunDay(start, longitude_);
    return d;
  }

  // The height at jd and, when asked, its rate per day.
  double height(const SunDay& d, long double jd, double* rate = nullptr) const {
    const double u = static_cast<double>(jd - d.start());
    const double dec = d.declination(u);
    const double hourAngle = d.siderealTime() + kTurn * u - d.rightAscension(u);
    const double sinDec = std::sin(dec), cosDec = std::cos(dec), cosHour = std::cos(hourAngle);
    if (rate) {
      const double decRate = d.declinationRate(u), hourRate = kTurn - d.rightAscensionRate(u);
      *rate = sinLatitude_ * cosDec * decRate -
              cosLatitude_ * (sinDec * cosHour * decRate + cosDec * std::sin(hourAngle) * hourRate);
    }
    return sinLatitude_ * sinDec + cosLatitude_ * cosDec * cosHour - sinEvent_;
  }

  // Whether the Sun of the day can reach the height of its events: whether
  // its declination enters the band of those that cross the horizon, or
  // comes within what the day's and the next day's may differ by at 0h.
  bool mayCross(const SunDay& d) const {
    double low, high;
    d.declinationRange(low, high);
    return low - kModelMargin <= crossingHigh_ && high + kModelMargin >= crossingLow_;
  }

  // The events in (from, to] between t0 and t1: one where the height
  // changes sign; none where it keeps its sign and its curvature cannot take
  // it below the straight line between the ends as far as zero; else the
  // halves, down to a second.
  void split(const SunDay& d, long double t0, double h0, long double t1, double h1, long double from,
             long double to, std::vector<SunEvent>& events) const {
    if (t1 <= from || t0 >= to) return;
    if ((h0 > 0) != (h1 > 0)) {
      const long double t = refine(d, t0, h0, t1, h1);
      if (t > from && t <= to) events.push_back({t, toHundredth(t), h1 > 0});
      return;
    }
    const double width = static_cast<double>(t1 - t0);
    if (std::min(std::fabs(h0), std::fabs(h1)) > curvature_ * width * width / 8 || width < kFinestStep) return;
    const long double middle = (t0 + t1) / 2;
    const double h = height(d, middle);
    split(d, t0, h0, middle, h, from, to, events);
    split(d, middle, h, t1, h1, from, to, events);
  }

  // The zero of the height between t0 and t1, whose heights have opposite
  // signs: Newton's steps from the chord's zero, kept inside the bracket
  // that each height narrows (else its middle), until a step or the
  // bracket is under a ten-thousandth of a second.
  long double refine(const SunDay& d, long double t0, double h0, long double t1, double h1) const {
    long double t = t0 - h0 * (t1 - t0) / (h1 - h0);
    for (int i = 0; i < kMaxRefinements; ++i) {
      double rate;
      const double h = height(d, t, &rate);
      if (h == 0) return t;
      if ((h > 0) == (h1 > 0)) {
        t1 = t;
      } else {
        t0 = t;
      }
      long double next = t - h / rate;
      if (!(next > t0 && next < t1)) next = (t0 + t1) / 2;
      if (fabsl(next - t) < kEventTolerance || t1 - t0 < kEventTolerance) return next;
      t = next;
    }
    return t;
  }

  static constexpr int kRecent = 6;
  long double longitude_, latitude_;
  double sinLatitude_, cosLatitude_, sinEvent_, curvature_;
  long double crossingLow_ = 0, crossingHigh_ = 0;
  mutable SunDay recent_[kRecent];
  mutable int next_ = 0;
};

}  // namespace

bool lowPrecisionSun(long double jdUT, long double& rightAscension, long double& declination) {
  mydatehour d;
  d.setJDUT(jdUT);
  shortSeriesSun(d.jdET(), rightAscension, declination);
  return true;
}

long double meanSunRaSpeed(long double jdUT) {
  long double a0, a1, dec;
  lowPrecisionSun(jdUT, a0, dec);
  lowPrecisionSun(jdUT + 1, a1, dec);
  long double d = reduceRadians(a1 - a0);
  if (d > getPi()) d -= getTwoPi();
  return d > 0 ? d : MYLONGDOUBLERROR;
}

int riseSetStep(long double rightAscension, long double declination, long double longitude,
                long double latitude, int sign, long double& jdUT, long double& step,
                long double h0) {
  long double t;
  if (!eventHourAngleCosine(declination, latitude, h0, t)) return 0;
  if (t > 1 || t < -1) return -1;
  const long double target = rightAscension + sign * guardedAcos(t);
  long double diff = reduceRadians(target - localSiderealTime(jdUT, longitude));
  if (diff > getPi()) diff -= getTwoPi();
  step = rad2deg(diff) * (1.0L / 15) * 0.9972696L / 24;
  jdUT += step;
  return 1;
}

bool findRiseSet(mydatehour& when, bool rising, long double longitudeHours,
                 long double latitudeDegrees, SunPositionFunction position,
                 long double tolerance, long double altitudeDegrees) {
  const int sign = rising ? -1 : 1;
  const long double longitude = deg2rad(longitudeHours * 15);
  const long double latitude = deg2rad(latitudeDegrees);
  const long double h0 = deg2rad(altitudeDegrees);
  long double jd = when.jdUT();
  long double step = 0;
  for (int n = 1; n <= kMaxRiseSetIterations; ++n) {
    long double ra, dec;
    position(jd, ra, dec);
    const int r = riseSetStep(ra, dec, longitude, latitude, sign, jd, step, h0);
    if (r == 0) return false;
    if (r == -1) {
      // No rise or set that day: try the days -1, +1, -2, +2, ... around the start.
      step = (n % 2 == 1) ? -n : n;
      jd += step;
    }
    if (fabsl(step) <= tolerance) break;
  }
  when.setJDUT(jd);
  return fabsl(step) <= tolerance;
}

bool findSunrise(mydatehour& when, long double longitudeHours, long double latitudeDegrees) {
  return findRiseSet(when, true, longitudeHours, latitudeDegrees, lowPrecisionSun, 0.00069L,
                     kSunEventAltitude);
}

bool findSunset(mydatehour& when, long double longitudeHours, long double latitudeDegrees) {
  return findRiseSet(when, false, longitudeHours, latitudeDegrees, lowPrecisionSun, 0.00069L,
                     kSunEventAltitude);
}

namespace {

// Whether the Sun rises or sets within half a day of the moment jd.
bool sunEventNear(const SunHeight& sun, long double jd) {
  if (sun.daysWithoutCrossing(jd) > kNearDays) return false;
  // The UT day of the moment first: it mostly has one.
  const long double from = jd - kNearDays, to = jd + kNearDays, start = jdAt0hUT(jd), end = start + 1;
  std::vector<SunEvent> events;
  sun.collect(std::max(from, start), std::min(to, end), events);
  if (events.empty() && from < start) sun.collect(from, start, events);
  if (events.empty() && to > end) sun.collect(end, to, events);
  return !events.empty();
}

// The three events of a Vedic day, Julian days UT to the hundredth of a
// second.
struct DayEvents {
  long double rise = MYLONGDOUBLERROR, set = MYLONGDOUBLERROR, next = MYLONGDOUBLERROR;
};

// The Vedic day around the moment jd (to the hundredth of a second): the
// last sunrise at or before it, the first after it and the sunset between
// them, each the nearest of its kind, however far a polar day or night puts
// them. False where the Sun neither rises nor sets within half a day of the
// moment (as sunEventNear), and where no sunrise lies within the longest
// time between two.
bool vedicDayEvents(const SunHeight& sun, long double jd, DayEvents& day) {
  if (sun.daysWithoutCrossing(jd) > kNearDays) return false;
  // The UT day of the moment, then the days before and after it, passing at
  // once over those in which the Sun cannot cross the horizon.
  std::vector<SunEvent> events;
  long double from = jdAt0hUT(jd), to = from + 1;
  sun.collect(from, to, events);
  auto lastRise = [&] {
    return std::find_if(events.rbegin(), events.rend(), [&](const SunEvent& e) { return e.rising && e.jd <= jd; });
  };
  auto firstRise = [&] {
    return std::find_if(events.begin(), events.end(), [&](const SunEvent& e) { return e.rising && e.jd > jd; });
  };
  while (lastRise() == events.rend()) {
    if (from < jd - sunscan::kLongestSunriseGap) return false;
    const long double skip = sun.daysWithoutCrossing(from);
    if (skip > 1) {
      // To the 0h after the days passed over.
      from = std::min(from, jdAt0hUT(from - skip) + 1);
      continue;
    }
    std::vector<SunEvent> earlier;
    sun.collect(from - 1, from, earlier);
    events.insert(events.begin(), earlier.begin(), earlier.end());
    from -= 1;
  }
  while (firstRise() == events.end()) {
    if (to > jd + sunscan::kLongestSunriseGap) return false;
    const long double skip = sun.daysWithoutCrossing(to);
    if (skip > 1) {
      to = std::max(to, jdAt0hUT(to + skip));
      continue;
    }
    sun.collect(to, to + 1, events);
    to += 1;
  }
  // Rises and sets take turns: the sunset between two sunrises is the one
  // that follows the first.
  const auto rise = lastRise().base() - 1, next = firstRise();
  const auto sunset = std::find_if(rise, next, [](const SunEvent& e) { return !e.rising; });
  if (sunset == next) return false;
  day = {rise->jd, sunset->jd, next->jd};
  // Those are the events nearest the moment: one of them lies within half a
  // day of it, or none does.
  for (const SunEvent* e : {&*rise, &*sunset, &*next})
    if (e->found > jd - kNearDays && e->found <= jd + kNearDays) return true;
  return false;
}

// Writes the Vedic day of the moment jd into the record, with the number
// 1..24 of the planetary hour of the moment; false, writing nothing, where
// that number cannot be had.
bool setVedicDay(Journee& record, signed char& hour, long double jd, const DayEvents& day) {
  long double number;
  if (jd > day.set) {
    const long double night = day.next - day.set;
    if (night <= 0) return false;
    number = floorl((jd - day.set) / night * 12) + 13;
  } else {
    const long double length = day.set - day.rise;
    if (length <= 0) return false;
    number = floorl((jd - day.rise) / length * 12) + 1;
  }
  if (!(number >= 1 && number <= 24)) return false;
  record.previoussunrise.setJDUT(day.rise);
  record.sunset.setJDUT(day.set);
  record.nextsunrise.setJDUT(day.next);
  hour = static_cast<signed char>(number);
  return true;
}

}  // namespace

void Journee::clear() {
  previoussunrise.reset();
  sunset.reset();
  nextsunrise.reset();
}

bool Journee::Compute(signed char& hour, const mydatehour& moment, long double longitudeHours,
                      long double latitudeDegrees) {
  hour = -1;
  // A failure leaves no day behind, least of all the day of an earlier
  // moment that the record held.
  clear();
  if (!moment.isValid()) return false;
  const long double jd = toHundredth(moment.jdUT());
  DayEvents day;
  return vedicDayEvents(SunHeight(longitudeHours, latitudeDegrees), jd, day) && setVedicDay(*this, hour, jd, day);
}

bool findVedicDayBack(Journee& day, const mydatehour& moment, long double longitudeHours,
                      long double latitudeDegrees, long double reachDays,
                      const std::function<bool(const mydatehour& sunrise)>& wanted) {
  day.clear();
  if (!moment.isValid()) return false;
  const SunHeight sun(longitudeHours, latitudeDegrees);
  const long double jd = toHundredth(moment.jdUT());
  DayEvents events;
  if (!vedicDayEvents(sun, jd, events)) return false;
  long double within = jd;
  for (;;) {
    if (events.rise < jd - reachDays) return false;
    mydatehour sunrise;
    sunrise.setJDUT(events.rise);
    if (wanted(sunrise)) break;
    // The Vedic day that this sunrise ends: the one around the hundredth of
    // a second before it.
    within = toHundredth(events.rise - 1 / kHundredthsPerDay);
    if (!vedicDayEvents(sun, within, events)) return false;
  }
  signed char hour;
  return setVedicDay(day, hour, within, events);
}

bool scannedSun(long double day0h, long double fraction, long double& rightAscension, long double& declination) {
  if (!isValid(day0h) || !isValid(fraction)) return false;
  const SunDay day(day0h, 0);
  const double u = static_cast<double>(fraction);
  rightAscension = reduceRadians(day.rightAscension(u));
  declination = day.declination(u);
  return true;
}

std::string noSunriseOrSunset(const mydatehour& moment, long double longitudeHours, long double latitudeDegrees) {
  if (!moment.isValid()) return {};
  const SunHeight sun(longitudeHours, latitudeDegrees);
  const long double jd = toHundredth(moment.jdUT());
  if (sunEventNear(sun, jd)) return {};
  // Which side of the horizon it stays on: its height at the moment.
  if (sun.at(jd) < 0)
    return "no sunrise: the Sun stays below the horizon (polar night)";
  return "no sunset: the Sun stays above the horizon (midnight sun)";
}

long double sunGeocentricLongitude(long double jdET, long double zeroJdET, bool movable) {
  double longitude = 0, latitude = 0, distance = 0;
  uint8_t retrograde = 0;
  char error[255];
  const double jd = static_cast<double>(jdET);
  const double equinox = movable ? jd : static_cast<double>(zeroJdET);
  if (!bindGetPlanetGeoEclipticPosition(jd, equinox, "SUN", &longitude, &latitude, &distance,
                                        &retrograde, error, sizeof error)) {
    return MYLONGDOUBLERROR;
  }
  if (isError(longitude)) return MYLONGDOUBLERROR;
  return reduceDegrees(rad2deg(longitude));
}

bool solarReturn(const mydatehour& birth, mydatehour& result, long double zeroJdET,
                 int32_t years, bool movable, signed char accuracy, const char* binaryPath) {
  if (!birth.isValid()) return false;
  selectEphemeris(accuracy, binaryPath);
  // A moment the library gives no Sun for is left in the result: the caller
  // says why (the low accuracy's years, the JPL file's end).
  auto f = [&](long double jd) {
    const long double longitude = sunGeocentricLongitude(jd, zeroJdET, movable);
    if (isError(longitude)) result.setJDET(jd);
    return longitude;
  };
  long double e = birth.jdET();
  const long double s = f(e);
  if (isError(s)) return false;
  e = e + years * 365.25L;
  const long double g = f(e);
  if (isError(g)) return false;
  long double found = e;
  if (g != s) {
    // Bracket: the Sun behind the birth longitude at lo, ahead of it at hi.
    long double lo = e, hi = e, gLo = g, gHi = g;
    for (int days = 0; reduceDegrees(gLo - s) < 180; ++days) {
      if (days == kMaxBracketDays) return false;
      lo -= 1;
      gLo = f(lo);
      if (isError(gLo)) return false;
    }
    for (int days = 0; reduceDegrees(s - gHi) < 180; ++days) {
      if (days == kMaxBracketDays) return false;
      hi += 1;
      gHi = f(hi);
      if (isError(gHi)) return false;
    }
    for (int i = 0; i < kMaxBisections; ++i) {
      found = (lo + hi) * 0.5L;
      const long double fm = f(found);
      if (isError(fm)) return false;
      const long double d = reduceDegrees(fm - s);
      if (d < kSolarReturnTolerance || d > 360 - kSolarReturnTolerance) break;
      if (d >= 180) {
        lo = found;
      } else {
        hi = found;
      }
    }
  }
  result.setJDET(found);
  return true;
}
