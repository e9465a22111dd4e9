// libquickeph.so: the low-precision series behind the common export layer.
// Outside the years the series hold (quickspan.h) every body is refused: the
// planets and the Earth (so the Sun) as a failed computation, the Moon and the
// node as invalid values.
#include "ephemeris/common/theory.h"
#include "ephemeris/quickeph/quickspan.h"
#include "ephemeris/quickeph/quicktheory.h"
#include "foundation/mymath.h"

namespace {

class QuickephTheory final : public SeriesTheory {
 public:
  bool heliocentric(int bodyIndex, const char* /*name*/, long double jd, HelioValues& v) override {
    if (!quickeph::computesDay(jd)) {
      v = {MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR, MYLONGDOUBLERROR};
      return false;
    }
    return quickBodyPosition(static_cast<unsigned>(bodyIndex), jd, &v.L, &v.B, &v.R, &v.dL, &v.dB, &v.dR);
  }

  void moon(long double jd, long double& longitude, long double& latitude, long double& distance) override {
    if (!quickeph::computesDay(jd)) {
      longitude = latitude = distance = MYLONGDOUBLERROR;
      return;
    }
    quickMoonPosition(jd, &longitude, &latitude, &distance);
  }

  void meanNode(long double jd, long double& longitude, long double& latitude, uint8_t& retrograde) override {
    if (!quickeph::computesDay(jd)) {
      longitude = latitude = MYLONGDOUBLERROR;
      retrograde = 0;
      return;
    }
    quickMeanNode(jd, &longitude, &retrograde);
    latitude = 0;
  }

 protected:
  const char* helioFailureFormat() const override { return "Helio ecliptic longitude Error for %s "; }
  bool turnsSunBeforePrecession() const override { return true; }
  bool nodeDistanceIsNA() const override { return false; }
};

}  // namespace

EphemerisTheory& libraryTheory() {
  static QuickephTheory theory;
  return theory;
}
