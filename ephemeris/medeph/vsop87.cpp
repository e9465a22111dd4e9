#include "ephemeris/medeph/vsop87.h"

#include <emmintrin.h>
#include <sleef.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "ephemeris/common/multiples.h"
#include "ephemeris/medeph/pluto.h"
#include "foundation/mymath.h"

namespace {

// Cleared when the library is loaded: constant initialisation, before any call.
long double gCachedT = MYLONGDOUBLERROR;
long double gLambda[12];
// The multiples of the twelve mean longitudes at gCachedT.
Multiples<12> gMultiples;

// The compact form of a series of power 0, with the rate of each term's
// argument, made at its first use and kept for the run.
struct CompactMultiplierSeries {
  CompactSeries series;
  std::vector<double> rate;
};

const CompactMultiplierSeries& compactOf(std::span<const VsopMultiplierTerm> terms) {
  return madeOnce(terms.data(), [&] {
    CompactMultiplierSeries made;
    made.series.build(
        terms.size(), 12, [&](size_t i, size_t k) { return static_cast<int>(terms[i].a[k]); },
        [](size_t) -> long double { return 0; });
    for (const VsopMultiplierTerm& term : terms) {
      long double phiRate = 0;
      for (int k = 0; k < 12; ++k)
        if (term.a[k] != 0) phiRate += term.a[k] * kVsopArguments[k][1];
      made.rate.push_back(static_cast<double>(phiRate));
    }
    return made;
  });
}

// Adds the sum of a series of power 0 and its derivative (per millennium).
void addMultiplierSeries(std::span<const VsopMultiplierTerm> terms, long double& value, long double& rate) {
  long double s = 0;
  long double d = 0;
  const CompactMultiplierSeries& compact = compactOf(terms);
  compact.series.forEach(gMultiples, [&](size_t i, double cosPhi, double sinPhi) {
    // Each term in double (its rounding some 1e-16 of its amplitude), the
    // sums in long double.
    const double S = terms[i].S;
    const double K = terms[i].K;
    s += S * sinPhi + K * cosPhi;
    d += compact.rate[i] * (S * cosPhi - K * sinPhi);
  });
  value += s;
  rate += d;
}

void sinCosAll(const double* x, double* sines, double* cosines, size_t n) {
  static const bool avx2 = __builtin_cpu_supports("avx2");
  if (avx2)
    sinCosAvx2(x, sines, cosines, n);
  else
    sinCosSse2(x, sines, cosines, n);
}

// Adds t^n times the sum of a series of power n >= 1 and its derivative.
void addAmplitudeSeries(std::span<const VsopAmplitudeTerm> terms, int n, long double t, long double& value,
                        long double& rate) {
  long double p = 1;
  if (n > 1) intPower(t, n - 1, p);
  const long double q = p * t;
  // The arguments in long double, reduced; their sines and cosines in double
  // (vectorised), whose rounding (1e-16 of the amplitude) the sums in long
  // double keep.
  const size_t count = terms.size();
  static std::vector<double> psi, sines, cosines;
  if (psi.size() < count) {
    psi.resize(count);
    sines.resize(count);
    cosines.resize(count);
  }
  for (size_t i = 0; i < count; ++i) {
    const long double turns = static_cast<long double>(terms[i].C) * t + static_cast<long double>(terms[i].B);
    psi[i] = static_cast<double>(reduceTurns(turns));
  }
  sinCosAll(psi.data(), sines.data(), cosines.data(), count);
  long double s = 0;
  long double d = 0;
  for (size_t i = 0; i < count; ++i) {
    const double A = terms[i].A, C = terms[i].C;
    s += A * cosines[i];
    d += A * C * sines[i];
  }
  value += q * s;
  rate += n * p * s - q * d;
}

void evaluateCoordinate(VsopCoordinate coordinate, long double t, bool isLongitude, long double* value,
                        long double* rate) {
  *value = 0;
  *rate = 0;
  vsopUpdateArguments(t);
  for (size_t power = 0; power < coordinate.size(); ++power) {
    if (power == 0)
      addMultiplierSeries(coordinate[0].multiplierTerms, *value, *rate);
    else
      addAmplitudeSeries(coordinate[power].amplitudeTerms, static_cast<int>(power), t, *value, *rate);
  }
  if (isLongitude) *value = reduceRadians(*value);
  *rate *= kMillenniaPerDay;
}

}  // namespace

// Two at a time (SSE2, every x86-64); sinCosAvx2 (vsop87_avx2.cpp) takes four
// at a time where the processor has AVX2.
void sinCosSse2(const double* x, double* sines, double* cosines, size_t n) {
  size_t i = 0;
  for (; i + 2 <= n; i += 2) {
    const Sleef___m128d_2 sc = Sleef_sincosd2_u10(_mm_loadu_pd(x + i));
    _mm_storeu_pd(sines + i, sc.x);
    _mm_storeu_pd(cosines + i, sc.y);
  }
  for (; i < n; ++i) sincos(x[i], sines + i, cosines + i);
}

void vsopUpdateArguments(long double t) {
  if (t == gCachedT && !isError(gCachedT)) return;
  for (int k = 0; k < 12; ++k) gLambda[k] = kVsopArguments[k][0] + kVsopArguments[k][1] * t;
  // The largest multiple of each mean longitude in the series of power 0.
  static const auto reach = [] {
    struct Reach {
      int of[12] = {};
    } r;
    for (const VsopBody& body : kVsopPlanets)
      for (const VsopCoordinate& coordinate : {body.L, body.B, body.R})
        if (!coordinate.empty()) compactOf(coordinate[0].multiplierTerms).series.widen(r.of);
    return r;
  }();
  gMultiples.set(gLambda, reach.of);
  gCachedT = t;
}

void vsopResetArguments() { gCachedT = MYLONGDOUBLERROR; }

long double vsopCachedTime() { return gCachedT; }

void vsopPlanetLBR(const VsopBody& body, long double t, long double* L, long double* dL, long double* B,
                   long double* dB, long double* R, long double* dR) {
  evaluateCoordinate(body.L, t, true, L, dL);
  evaluateCoordinate(body.B, t, false, B, dB);
  evaluateCoordinate(body.R, t, false, R, dR);
}

bool helioPlanetPosition(int bodyIndex, long double t, long double* L, long double* dL, long double* B,
                         long double* dB, long double* R, long double* dR) {
  *L = *dL = *B = *dB = *R = *dR = MYLONGDOUBLERROR;
  // Body indexes of the library's list: 2 MERCURY ... 8 NEPTUNE, 9 PLUTO, 12 EARTH.
  static constexpr VsopPlanet kPlanetOfIndex[] = {kVsopMercury, kVsopVenus, kVsopMars, kVsopJupiter,
                                                  kVsopSaturn, kVsopUranus, kVsopNeptune};
  if (bodyIndex >= 2 && bodyIndex <= 8) {
    vsopPlanetLBR(kVsopPlanets[kPlanetOfIndex[bodyIndex - 2]], t, L, dL, B, dB, R, dR);
    return true;
  }
  if (bodyIndex == 9) {
    plutoPositionSpeed(t, L, dL, B, dB, R, dR);
    return true;
  }
  if (bodyIndex == 12) {
    vsopPlanetLBR(kVsopPlanets[kVsopEarth], t, L, dL, B, dB, R, dR);
    return true;
  }
  return false;
}
