// The sines and cosines of the integer multiples of a few angles, and the
// series whose arguments are integer combinations of them.
//
// The series of the libraries (VSOP87's terms of power 0, every term of
// ELP2000-82B and of the low-precision series) have arguments that are
// integer combinations of a few dozen fundamental arguments, plus a constant
// phase. Multiples<N> computes, once
// for a date, the cosine and sine of m * a for each argument a and |m| up to
// kMaxMultiple; a CompactSeries keeps, for each term, the slots of its
// non-zero multipliers and the cosine and sine of its phase, so that the
// cosine and sine of a term's argument follow by angle addition, without a
// sine or cosine of its own. The products are formed in double: their
// rounding (a few units of 1e-16 of the term's amplitude) stays far below the
// theories' own precision, and the sums are kept in long double by the caller.
// Angles in radians, any value (reduced first).
#pragma once

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <utility>
#include <vector>

#include "foundation/mymath.h"

inline constexpr int kMaxMultiple = 64;
inline constexpr long double kTwoPiLong = 6.283185307179586476925286766559005768L;

// x less a whole number of turns of the long double nearest 2 pi, within one
// turn of 0 (|x| below 2^62 turns): the rounding stays at a few units of
// 1e-19 of x, where subtracting turns of a coarser 2 pi would shift a large
// argument by its number of turns times that 2 pi's error.
inline long double reduceTurns(long double x) {
  return x - kTwoPiLong * static_cast<long double>(static_cast<int64_t>(x * (1 / kTwoPiLong)));
}
inline constexpr int kSlotsPerArgument = 2 * kMaxMultiple + 1;

template <size_t N>
struct Multiples {
  // Slot k * kSlotsPerArgument + m + kMaxMultiple: cos and sin of m * argument k.
  double c[N * kSlotsPerArgument];
  double s[N * kSlotsPerArgument];

  Multiples() = default;
  Multiples(const long double (&args)[N], const int (&reach)[N]) { set(args, reach); }

  // reach[k]: the largest multiple of argument k that the series ask for
  // (at most kMaxMultiple); the slots beyond it are left unset.
  void set(const long double (&args)[N], const int (&reach)[N]) {
    for (size_t k = 0; k < N; ++k) {
      if (reach[k] < 1) continue;  // an argument no term uses
      const int top = reach[k] > kMaxMultiple ? kMaxMultiple : reach[k];
      // The reduced argument's sine and cosine, and the multiples by doubling
      // from the half (the rounding of the m-th grows with log2 m, not m).
      double* ck = c + k * kSlotsPerArgument + kMaxMultiple;
      double* sk = s + k * kSlotsPerArgument + kMaxMultiple;
      ck[0] = 1;
      sk[0] = 0;
      sincos(static_cast<double>(reduceTurns(args[k])), &sk[1], &ck[1]);
      ck[-1] = ck[1];
      sk[-1] = -sk[1];
      for (int m = 2; m <= top; ++m) {
        const int h = m / 2, r = m - h;
        ck[m] = ck[-m] = ck[h] * ck[r] - sk[h] * sk[r];
        sk[m] = sk[h] * ck[r] + ck[h] * sk[r];
        sk[-m] = -sk[m];
      }
    }
  }
};

// What make() gives for a table, made at the first call for that table (found
// by its address) and kept for the run: the compact forms of the series.
// Each call site keeps its own forms; the references stay valid.
template <typename Term, typename Make>
const auto& madeOnce(const Term* table, Make make) {
  static std::deque<std::pair<const Term*, decltype(make())>> made;
  for (const auto& [key, form] : made)
    if (key == table) return form;
  made.emplace_back(table, make());
  return made.back().second;
}

// The terms of one series in the form the evaluation walks.
struct CompactSeries {
  std::vector<uint32_t> start;  // term i's slots are slot[start[i]] .. slot[start[i + 1] - 1]
  std::vector<uint16_t> slot;
  std::vector<double> c0, s0;   // cosine and sine of the term's constant phase

  // Raises reach[k] to the largest multiple of argument k the terms use.
  template <size_t N>
  void widen(int (&reach)[N]) const {
    for (uint16_t sl : slot) {
      const size_t k = sl / kSlotsPerArgument;
      const int m = static_cast<int>(sl % kSlotsPerArgument) - kMaxMultiple;
      const int a = m < 0 ? -m : m;
      if (k < N && a > reach[k]) reach[k] = a;
    }
  }

  // multiplier(i, k): the multiplier of argument k in term i; phase(i): the
  // term's constant phase in radians.
  template <typename Multiplier, typename Phase>
  void build(size_t count, size_t arguments, Multiplier multiplier, Phase phase) {
    start.assign(1, 0);
    for (size_t i = 0; i < count; ++i) {
      for (size_t k = 0; k < arguments; ++k) {
        int m = multiplier(i, k);
        // A multiple beyond the table is the sum of two within it.
        while (m != 0) {
          const int part = m > kMaxMultiple ? kMaxMultiple : m < -kMaxMultiple ? -kMaxMultiple : m;
          slot.push_back(static_cast<uint16_t>(k * kSlotsPerArgument + part + kMaxMultiple));
          m -= part;
        }
      }
      start.push_back(static_cast<uint32_t>(slot.size()));
      long double s = 0, c = 1;
      const long double phi = phase(i);
      if (phi != 0) guardedSinCos(reduceTurns(phi), s, c);
      c0.push_back(static_cast<double>(c));
      s0.push_back(static_cast<double>(s));
    }
  }

  // Calls f(i, cos, sin) for each term i with the cosine and sine of its argument.
  template <size_t N, typename F>
  void forEach(const Multiples<N>& multiples, F f) const {
    const size_t count = c0.size();
    for (size_t i = 0; i < count; ++i) {
      double c = c0[i], s = s0[i];
      for (uint32_t j = start[i]; j < start[i + 1]; ++j) {
        const double cm = multiples.c[slot[j]], sm = multiples.s[slot[j]];
        const double nc = c * cm - s * sm;
        s = s * cm + c * sm;
        c = nc;
      }
      f(i, c, s);
    }
  }
};
