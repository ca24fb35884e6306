// SSE2 form of the 128-bit lane operations: one XMM register.
#ifndef PIMCONV_SIMD_VEC128_SSE2_H
#define PIMCONV_SIMD_VEC128_SSE2_H

#include <emmintrin.h>

#include <cstdint>

namespace pimconv::simd {

struct Sse2Vec {
  using V = __m128i;

  static constexpr const char* kName = "sse2";

  static V Zero() { return _mm_setzero_si128(); }
  static V Splat64(uint64_t x) { return _mm_set1_epi64x(static_cast<long long>(x)); }
  static V Load64(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
  static V Load128(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store64(uint8_t* p, V a) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), a); }
  static void Store128(uint8_t* p, V a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a); }

  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }

  template <int N>
  static V Shl64(V a) {
    return _mm_slli_epi64(a, N);
  }
  template <int N>
  static V Shr64(V a) {
    return _mm_srli_epi64(a, N);
  }

  static V UnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }

  static void Finish() {}
};

}  // namespace pimconv::simd

#endif
