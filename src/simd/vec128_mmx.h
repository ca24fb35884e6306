// MMX form of the 128-bit lane operations: two 64-bit MMX registers, low half first. Host memory
// is only 4-byte aligned on 32-bit Windows, so loads and stores go through memcpy, which the
// compiler turns into plain unaligned movq.
#ifndef PIMCONV_SIMD_VEC128_MMX_H
#define PIMCONV_SIMD_VEC128_MMX_H

#include <mmintrin.h>

#include <cstdint>
#include <cstring>

namespace pimconv::simd {

struct MmxVec {
  struct V {
    __m64 lo, hi;
  };

  static constexpr const char* kName = "mmx";

  static __m64 Load(const uint8_t* p) {
    __m64 x;
    std::memcpy(&x, p, 8);
    return x;
  }
  static void Store(uint8_t* p, __m64 x) { std::memcpy(p, &x, 8); }

  static V Zero() { return {_mm_setzero_si64(), _mm_setzero_si64()}; }
  static V Splat64(uint64_t x) {
    const __m64 m = _mm_set_pi32(static_cast<int>(x >> 32), static_cast<int>(x));
    return {m, m};
  }
  static V Load64(const uint8_t* p) { return {Load(p), _mm_setzero_si64()}; }
  static V Load128(const uint8_t* p) { return {Load(p), Load(p + 8)}; }
  static void Store64(uint8_t* p, V a) { Store(p, a.lo); }
  static void Store128(uint8_t* p, V a) {
    Store(p, a.lo);
    Store(p + 8, a.hi);
  }

  static V And(V a, V b) { return {_mm_and_si64(a.lo, b.lo), _mm_and_si64(a.hi, b.hi)}; }
  static V Or(V a, V b) { return {_mm_or_si64(a.lo, b.lo), _mm_or_si64(a.hi, b.hi)}; }

  template <int N>
  static V Shl64(V a) {
    return {_mm_slli_si64(a.lo, N), _mm_slli_si64(a.hi, N)};
  }
  template <int N>
  static V Shr64(V a) {
    return {_mm_srli_si64(a.lo, N), _mm_srli_si64(a.hi, N)};
  }

  static V UnpackLo64(V a, V b) { return {a.lo, b.lo}; }

  static void Finish() { _mm_empty(); }
};

}  // namespace pimconv::simd

#endif
