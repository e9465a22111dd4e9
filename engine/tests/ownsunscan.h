// An independent scan of the program's own Sun (lowPrecisionSun, at its
// centre at -0.61 degree) for the tests of the Vedic day: a UT day at a time,
// two minutes at a time, with nothing of the program's own search. Used by
// the rise-and-set and the Vedic chart tests.
#pragma once

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "engine/riseset.h"
#include "foundation/mymath.h"
#include "foundation/siderealtime.h"

namespace ownsun {

// Two minutes, the step of the scan, in days.
constexpr long double kScanStep = 2.0L / 1440;

// Altitude of the short-series Sun, degrees.
inline long double sunAltitude(long double jd, long double longitudeHours, long double latitude) {
  long double ra, dec;
  lowPrecisionSun(jd, ra, dec);
  const long double h = localSiderealTime(jd, deg2rad(longitudeHours * 15)) - ra;
  const long double phi = deg2rad(latitude);
  return rad2deg(asinl(sinl(phi) * sinl(dec) + cosl(phi) * cosl(dec) * cosl(h)));
}

// A sunrise (rising) or sunset, Julian day UT.
struct Crossing {
  long double jd;
  bool rising;
};

// The sunrises and sunsets of one model of the Sun at one place, found a
// UT day (from its 0h) at a time and kept.
class ModelEvents {
 public:
  using Finder = std::function<std::vector<Crossing>(long double day)>;
  explicit ModelEvents(Finder find) : find_(std::move(find)) {}

  // The events between from and to, in time order.
  std::vector<Crossing> between(long double from, long double to) {
    std::vector<Crossing> events;
    for (long double day = jdAt0hUT(from); day <= to; day += 1)
      for (const Crossing& c : on(day))
        if (c.jd >= from && c.jd <= to) events.push_back(c);
    return events;
  }

  // The last sunrise at or before jd, the first after it and the sunset
  // between them; ERROR where there is none within 400 days.
  struct Day {
    long double rise = MYLONGDOUBLERROR, set = MYLONGDOUBLERROR, next = MYLONGDOUBLERROR;
  };
  Day around(long double jd) {
    Day d;
    for (long double day = jdAt0hUT(jd); !isValid(d.rise) && day > jd - 400; day -= 1) {
      const std::vector<Crossing>& events = on(day);
      for (auto e = events.rbegin(); e != events.rend() && !isValid(d.rise); ++e)
        if (e->rising && e->jd <= jd) d.rise = e->jd;
    }
    for (long double day = jdAt0hUT(jd); !isValid(d.next) && day < jd + 400; day += 1)
      for (const Crossing& c : on(day))
        if (c.rising && c.jd > jd && !isValid(d.next)) d.next = c.jd;
    if (isValid(d.rise) && isValid(d.next))
      for (const Crossing& c : between(d.rise, d.next))
        if (!c.rising && !isValid(d.set)) d.set = c.jd;
    return d;
  }

 private:
  const std::vector<Crossing>& on(long double day) {
    const long long key = llroundl(day);
    auto it = days_.find(key);
    if (it == days_.end()) it = days_.emplace(key, find_(day)).first;
    return it->second;
  }

  Finder find_;
  std::map<long long, std::vector<Crossing>> days_;
};

constexpr long double kEventAltitude = -0.61L;

// The declinations (degrees) at which the Sun stands at the height of its
// events at that latitude some time in the day: its highest is 90 degrees
// less the distance from the latitude to its declination, its lowest that
// distance from the opposite latitude less 90.
struct CrossingBand {
  long double low, high;
};
inline CrossingBand crossingBand(long double latitude) {
  return {std::max(latitude - 90 + kEventAltitude, -latitude - 90 - kEventAltitude),
          std::min(latitude + 90 - kEventAltitude, -latitude + 90 + kEventAltitude)};
}

// Whether the Sun, its declination (degrees) running from dec0 to dec1 in a
// day, can stand at the height of its events at that latitude some time in
// the day. A degree clear of the band it cannot: it moves under half a
// degree a day.
inline bool mayCrossOn(long double dec0, long double dec1, long double latitude) {
  const auto [low, high] = crossingBand(latitude);
  return std::min(dec0, dec1) < high + 1 && std::max(dec0, dec1) > low - 1;
}

// The moment between a and b (heights ha and hb of opposite signs) at which
// the height f crosses zero, by bisection.
template <typename Height>
long double bisect(const Height& f, long double a, long double ha, long double b) {
  for (int i = 0; i < 40; ++i) {
    const long double m = (a + b) / 2, hm = f(m);
    if ((hm > 0) == (ha > 0)) {
      a = m;
      ha = hm;
    } else {
      b = m;
    }
  }
  return (a + b) / 2;
}

// The program's own Sun (the short series, at its centre at -0.61 degree),
// scanned two minutes at a time; where three steps keep the height's sign
// about a highest or lowest point, that point is sought and the two
// crossings on either side of it where it passes zero. Nothing else of the
// program's search is used.
inline std::vector<Crossing> ownSunDay(long double day, long double longitudeHours, long double latitude) {
  long double ra, dec0, dec1;
  lowPrecisionSun(day, ra, dec0);
  lowPrecisionSun(day + 1, ra, dec1);
  if (!mayCrossOn(rad2deg(dec0), rad2deg(dec1), latitude)) return {};
  auto f = [&](long double t) { return sunAltitude(t, longitudeHours, latitude) - kEventAltitude; };
  constexpr int kSteps = 720;
  std::vector<long double> t(kSteps + 3), h(kSteps + 3);
  for (int i = 0; i < kSteps + 3; ++i) {
    t[i] = day + (i - 1) * kScanStep;
    h[i] = f(t[i]);
  }
  std::vector<Crossing> events;
  auto keep = [&](long double jd, bool rising) {
    if (jd >= day && jd < day + 1) events.push_back({jd, rising});
  };
  for (int i = 0; i + 1 < kSteps + 3; ++i)
    if ((h[i] > 0) != (h[i + 1] > 0)) keep(bisect(f, t[i], h[i], t[i + 1]), h[i + 1] > 0);
  for (int i = 1; i + 1 < kSteps + 3; ++i) {
    const bool highest = h[i] >= h[i - 1] && h[i] >= h[i + 1], lowest = h[i] <= h[i - 1] && h[i] <= h[i + 1];
    if (!(highest || lowest) || (h[i - 1] > 0) != (h[i + 1] > 0) || (h[i] > 0) != (h[i + 1] > 0)) continue;
    // Golden section for the extreme point between the neighbours.
    long double a = t[i - 1], b = t[i + 1];
    const long double g = (sqrtl(5.0L) - 1) / 2;
    for (int k = 0; k < 60; ++k) {
      const long double c = b - g * (b - a), d = a + g * (b - a);
      if ((f(c) > f(d)) == highest) {
        b = d;
      } else {
        a = c;
      }
    }
    const long double x = (a + b) / 2, hx = f(x);
    if ((hx > 0) == (h[i] > 0)) continue;
    keep(bisect(f, t[i - 1], h[i - 1], x), hx > 0);
    keep(bisect(f, x, hx, t[i + 1]), h[i + 1] > 0);
  }
  std::sort(events.begin(), events.end(), [](const Crossing& a, const Crossing& b) { return a.jd < b.jd; });
  return events;
}


// The events of the program's own Sun at one place, by the scan above.
inline ModelEvents eventsAt(long double longitudeHours, long double latitude) {
  return ModelEvents([=](long double day) { return ownSunDay(day, longitudeHours, latitude); });
}

}  // namespace ownsun
