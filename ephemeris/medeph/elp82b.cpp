#include "ephemeris/medeph/elp82b.h"

#include <span>

#include "ephemeris/common/meannode.h"
#include "ephemeris/medeph/elp82b_tables.h"
#include "ephemeris/common/multiples.h"
#include "foundation/mymath.h"
#include "foundation/precession.h"

namespace {

const long double kJ2000 = 2451545.0L;
const long double kAuPerKm = 1.0L / 149597870.0L;

// Polynomial in T, coefficients in arcseconds: c0, rate, c2, c3, c4.
struct ArgumentPolynomial {
  long double c0, rate, c2, c3, c4;
};

long double argument(const ArgumentPolynomial& a, long double T) {
  const long double T2 = T * T;
  const long double T3 = T2 * T;
  const long double T4 = T3 * T;
  return reduceRadians(arcsec2rad(a.rate * T)) + arcsec2rad(a.c2 * T2 + a.c3 * T3 + a.c4 * T4) +
         arcsec2rad(a.c0);
}

}  // namespace

ElpArguments elpFundamentalArguments(long double T) {
  static const ArgumentPolynomial kW1 = {785939.95571L, 1732559343.73604L, -5.8883L, 0.006604L, -0.00003169L};
  static const ArgumentPolynomial kTb = {361679.22059L, 129597742.2758L, -0.0202L, 0.000009L, 0.00000015L};
  static const ArgumentPolynomial kD = {1072260.73512L, 1602961601.4603L, -5.8681L, 0.006595L, -0.00003184L};
  static const ArgumentPolynomial kLPrime = {1287104.79306L, 129596581.0474L, -0.5529L, 0.000147L, 0};
  static const ArgumentPolynomial kL = {485868.28096L, 1717915923.4728L, 32.3893L, 0.051651L, -0.0002447L};
  static const ArgumentPolynomial kF = {335779.55755L, 1739527263.0983L, -12.2505L, -0.001021L, 0.00000417L};
  static const ArgumentPolynomial kMe = {908103.25986L, 538101628.68898L, 0, 0, 0};
  static const ArgumentPolynomial kV = {655127.28305L, 210664136.43355L, 0, 0, 0};
  static const ArgumentPolynomial kMa = {1279559.78866L, 68905077.59284L, 0, 0, 0};
  static const ArgumentPolynomial kJ = {123665.34212L, 10925660.42861L, 0, 0, 0};
  static const ArgumentPolynomial kS = {180278.89694L, 4399609.65932L, 0, 0, 0};
  static const ArgumentPolynomial kU = {1130598.01841L, 1542481.19393L, 0, 0, 0};
  static const ArgumentPolynomial kN = {1095655.19575L, 786550.32074L, 0, 0, 0};
  const long double T2 = T * T;
  const long double T3 = T2 * T;
  const long double T4 = T3 * T;
  // Precession in longitude.
  const long double p = reduceRadians(arcsec2rad(5029.0966L * T + 1.112L * T2 + 0.000077L * T3 - 0.00002353L * T4));
  ElpArguments a;
  a.W1 = argument(kW1, T);
  a.zeta = a.W1 + p;
  a.W1 = reduceRadians(a.W1);
  a.zeta = reduceRadians(a.zeta);
  a.Tb = reduceRadians(argument(kTb, T));
  a.D = reduceRadians(argument(kD, T));
  a.lPrime = reduceRadians(argument(kLPrime, T));
  a.l = reduceRadians(argument(kL, T));
  a.F = reduceRadians(argument(kF, T));
  a.Me = reduceRadians(argument(kMe, T));
  a.V = reduceRadians(argument(kV, T));
  a.Ma = reduceRadians(argument(kMa, T));
  a.J = reduceRadians(argument(kJ, T));
  a.S = reduceRadians(argument(kS, T));
  a.U = reduceRadians(argument(kU, T));
  a.N = reduceRadians(argument(kN, T));
  return a;
}

namespace {

// The compact form of a table, made at its first use and kept for the run.
template <typename Term>
const CompactSeries& compactOf(std::span<const Term> terms) {
  return madeOnce(terms.data(), [&] {
    CompactSeries series;
    series.build(
        terms.size(), sizeof(Term::m), [&](size_t i, size_t k) { return static_cast<int>(terms[i].m[k]); },
        [&](size_t i) -> long double {
          if constexpr (requires { terms[i].phase; })
            return deg2rad(terms[i].phase);
          else
            return 0;
        });
    return series;
  });
}

// The sum of A sin(phi + sum of m[k] * args[k]) over a series (A cos for the
// main problem of the distance), phi in degrees (none in the main problem).
template <typename Term, size_t N>
long double seriesSum(std::span<const Term> terms, const Multiples<N>& multiples, bool cosine = false) {
  static_assert(sizeof(Term::m) == N, "one argument per multiplier");
  long double sum = 0;
  compactOf(terms).forEach(multiples, [&](size_t i, double c, double s) {
    sum += static_cast<long double>(terms[i].A) * (cosine ? c : s);
  });
  return sum;
}

}  // namespace

void elpMoonSeries(long double t, long double* longitude, long double* latitude, long double* distance) {
  *longitude = *latitude = *distance = MYLONGDOUBLERROR;
  const long double T = 10 * t;
  const long double T2 = T * T;
  const ElpArguments a = elpFundamentalArguments(T);
  // The largest multiple of each argument that the tables of a set use.
  static const auto reach = [] {
    struct Reach {
      int delaunay[4] = {}, figure[5] = {}, table1[11] = {}, table2[11] = {};
    } r;
    for (auto terms : {kElp1, kElp2, kElp3}) compactOf(terms).widen(r.delaunay);
    for (auto terms : {kElp22_28_31, kElp23_29_32, kElp24_30_33, kElp25, kElp26, kElp27, kElp34, kElp35, kElp36})
      compactOf(terms).widen(r.delaunay);
    for (auto terms : {kElp4, kElp5, kElp6, kElp7, kElp8, kElp9}) compactOf(terms).widen(r.figure);
    for (auto terms : {kElp10, kElp11, kElp12, kElp13, kElp14, kElp15}) compactOf(terms).widen(r.table1);
    for (auto terms : {kElp16, kElp17, kElp18, kElp19, kElp20, kElp21}) compactOf(terms).widen(r.table2);
    return r;
  }();
  const Multiples<4> delaunay({a.D, a.lPrime, a.l, a.F}, reach.delaunay);
  const Multiples<5> figure({a.zeta, a.D, a.lPrime, a.l, a.F}, reach.figure);
  const Multiples<11> table1({a.Me, a.V, a.Tb, a.Ma, a.J, a.S, a.U, a.N, a.D, a.l, a.F}, reach.table1);
  const Multiples<11> table2({a.Me, a.V, a.Tb, a.Ma, a.J, a.S, a.U, a.D, a.lPrime, a.l, a.F}, reach.table2);

  long double lon = a.W1;
  lon += arcsec2rad(seriesSum(kElp1, delaunay));
  lon += arcsec2rad(seriesSum(kElp4, figure));
  lon += arcsec2rad(seriesSum(kElp10, table1));
  lon += arcsec2rad(seriesSum(kElp16, table2));
  lon += arcsec2rad(seriesSum(kElp22_28_31, delaunay));
  lon += arcsec2rad(seriesSum(kElp7, figure)) * T;
  lon += arcsec2rad(seriesSum(kElp13, table1)) * T;
  lon += arcsec2rad(seriesSum(kElp19, table2)) * T;
  lon += arcsec2rad(seriesSum(kElp25, delaunay)) * T;
  lon += arcsec2rad(seriesSum(kElp34, delaunay)) * T2;
  lon = reduceRadians(lon);

  long double lat = 0;
  lat += arcsec2rad(seriesSum(kElp2, delaunay));
  lat += arcsec2rad(seriesSum(kElp5, figure));
  lat += arcsec2rad(seriesSum(kElp11, table1));
  lat += arcsec2rad(seriesSum(kElp17, table2));
  lat += arcsec2rad(seriesSum(kElp23_29_32, delaunay));
  lat += arcsec2rad(seriesSum(kElp8, figure)) * T;
  lat += arcsec2rad(seriesSum(kElp14, table1)) * T;
  lat += arcsec2rad(seriesSum(kElp20, table2)) * T;
  lat += arcsec2rad(seriesSum(kElp26, delaunay)) * T;
  lat += arcsec2rad(seriesSum(kElp35, delaunay)) * T2;

  long double dist = 0;
  dist += seriesSum(kElp3, delaunay, true);
  dist += seriesSum(kElp6, figure);
  dist += seriesSum(kElp12, table1);
  dist += seriesSum(kElp18, table2);
  dist += seriesSum(kElp24_30_33, delaunay);
  dist += seriesSum(kElp9, figure) * T;
  dist += seriesSum(kElp15, table1) * T;
  dist += seriesSum(kElp21, table2) * T;
  dist += seriesSum(kElp27, delaunay) * T;
  dist += seriesSum(kElp36, delaunay) * T2;

  *longitude = lon;
  *latitude = lat;
  *distance = dist;
}

void elpMoonPosition(long double t, long double* longitude, long double* latitude, long double* distance) {
  long double lon, lat, km;
  elpMoonSeries(t, &lon, &lat, &km);
  // The series give the Moon on the mean ecliptic of the date, with longitudes
  // counted from the theory's fixed departure point of J2000.0 on that moving
  // ecliptic. The latitude is therefore already of date, and the longitude of
  // date only adds the general precession in longitude. (Precessing both as if
  // they were referred to the ecliptic of J2000.0 tilts the latitude by the
  // motion of the ecliptic: some 0.47" a year away from J2000.0.)
  const long double jd = 365250.0L * t + kJ2000;
  const long double p = generalPrecession(&kJ2000, &jd);
  *longitude = reduceRadians(lon + p);
  *latitude = lat;
  *distance = km * kAuPerKm;
}

void meanLunarNode(long double t, long double* longitude, uint8_t* retrograde) {
  meanLunarNodeAtCenturies(10 * t, longitude, retrograde);
}
