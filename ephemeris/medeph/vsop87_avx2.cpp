// Sines and cosines of many angles four at a time, for processors with AVX2.
// Built with -mavx2 on its own; vsop87.cpp calls it only where the processor
// has AVX2.
#include <immintrin.h>
#include <sleef.h>

#include <cmath>
#include <cstddef>

#include "ephemeris/medeph/vsop87.h"

void sinCosAvx2(const double* x, double* sines, double* cosines, size_t n) {
  size_t i = 0;
  for (; i + 4 <= n; i += 4) {
    const Sleef___m256d_2 sc = Sleef_sincosd4_u10avx2(_mm256_loadu_pd(x + i));
    _mm256_storeu_pd(sines + i, sc.x);
    _mm256_storeu_pd(cosines + i, sc.y);
  }
  for (; i < n; ++i) sincos(x[i], sines + i, cosines + i);
}
