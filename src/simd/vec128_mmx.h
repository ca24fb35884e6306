// MMX form of the 128-bit lane operations: two 64-bit MMX registers, low half first. Host memory
// is only 4-byte aligned on 32-bit Windows, so loads and stores go through memcpy, which asks
// no alignment. Only MMX instructions proper are used (no pavgb or
// pshufw, which came later), so the form runs on any processor with MMX.
#ifndef PIMCONV_SIMD_VEC128_MMX_H
#define PIMCONV_SIMD_VEC128_MMX_H

#include <mmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/lane_parts.h"
#include "simd/vec128_pairs.h"

namespace pimconv::simd {

struct MmxVec : OneStepPairs<MmxVec> {
  struct V {
    __m64 lo, hi;
  };

  // One 16-column step per register: the form is its own half.
  static constexpr int kSteps = 1;
  using Half = MmxVec;
  static constexpr const char* kName = "mmx";
  static constexpr bool kByteShuffle = false;
  // MulHiU16 is built from the signed product and four more operations.
  static constexpr bool kUnsignedHighProduct = false;
  static constexpr bool kLaneLoads = true;
  static constexpr bool kFewLoads = false;
  // Eight MMX registers, two to a value.
  static constexpr int kRegisters = 4;

  static __m64 Load(const uint8_t* p) {
    __m64 x;
    std::memcpy(&x, p, 8);
    return x;
  }
  static void Store(uint8_t* p, __m64 x) { std::memcpy(p, &x, 8); }

  // A 64-bit operation applied to both halves.
#define PIMCONV_MMX_EACH(op) {op(a.lo, b.lo), op(a.hi, b.hi)}

  static V Zero() { return {_mm_setzero_si64(), _mm_setzero_si64()}; }
  static __m64 From64(uint64_t x) {
    return _mm_set_pi32(static_cast<int>(x >> 32), static_cast<int>(x & 0xFFFFFFFFu));
  }
  static V Splat64(uint64_t x) {
    const __m64 m = From64(x);
    return {m, m};
  }
  static V Set64x2(uint64_t lo, uint64_t hi) { return {From64(lo), From64(hi)}; }
  static V Load32(const uint8_t* p, std::ptrdiff_t = 0) {
    int32_t x;
    std::memcpy(&x, p, 4);
    return {_mm_cvtsi32_si64(x), _mm_setzero_si64()};
  }
  static V Load64(const uint8_t* p, std::ptrdiff_t = 0) { return {Load(p), _mm_setzero_si64()}; }
  static V Load128(const uint8_t* p, std::ptrdiff_t = 0) { return {Load(p), Load(p + 8)}; }
  // The 8 bytes at p, each in a 16-bit lane.
  static V LoadWords64(const uint8_t* p, std::ptrdiff_t = 0) {
    const __m64 bytes = Load(p), zero = _mm_setzero_si64();
    return {_mm_unpacklo_pi8(bytes, zero), _mm_unpackhi_pi8(bytes, zero)};
  }
  static void Store64(uint8_t* p, V a, std::ptrdiff_t = 0) { Store(p, a.lo); }
  static void StoreHigh64(uint8_t* p, V a, std::ptrdiff_t = 0) { Store(p, a.hi); }
  static void Store128(uint8_t* p, V a, std::ptrdiff_t = 0) {
    Store(p, a.lo);
    Store(p + 8, a.hi);
  }

  // Registers holding consecutive 16-byte pieces of each step's run of 16 x N bytes, stored in
  // order.
  template <int N>
  static void StoreRun(uint8_t* p, const V (&a)[N], std::ptrdiff_t span) {
    for (int k = 0; k < N; ++k) Store128(p + 16 * k, a[k], span);
  }

  static V And(V a, V b) { return PIMCONV_MMX_EACH(_mm_and_si64); }
  static V Or(V a, V b) { return PIMCONV_MMX_EACH(_mm_or_si64); }
  static V Xor(V a, V b) { return PIMCONV_MMX_EACH(_mm_xor_si64); }

  template <int N>
  static V Shl64(V a) {
    return {_mm_slli_si64(a.lo, N), _mm_slli_si64(a.hi, N)};
  }
  template <int N>
  static V Shr64(V a) {
    return {_mm_srli_si64(a.lo, N), _mm_srli_si64(a.hi, N)};
  }
  template <int N>
  static V Shl16(V a) {
    return {_mm_slli_pi16(a.lo, N), _mm_slli_pi16(a.hi, N)};
  }
  template <int N>
  static V Shr16(V a) {
    return {_mm_srli_pi16(a.lo, N), _mm_srli_pi16(a.hi, N)};
  }
  template <int N>
  static V Sra16(V a) {
    return {_mm_srai_pi16(a.lo, N), _mm_srai_pi16(a.hi, N)};
  }
  template <int N>
  static V Shr32(V a) {
    return {_mm_srli_pi32(a.lo, N), _mm_srli_pi32(a.hi, N)};
  }
  template <int N>
  static V Sra32(V a) {
    return {_mm_srai_pi32(a.lo, N), _mm_srai_pi32(a.hi, N)};
  }
  template <int N>
  static V ShrBytes(V a) {
    if constexpr (N == 0) return a;
    else if constexpr (N < 8)
      return {_mm_or_si64(_mm_srli_si64(a.lo, 8 * N), _mm_slli_si64(a.hi, 64 - 8 * N)),
              _mm_srli_si64(a.hi, 8 * N)};
    else return {_mm_srli_si64(a.hi, 8 * (N - 8)), _mm_setzero_si64()};
  }
  template <int N>
  static V ShlBytes(V a) {
    if constexpr (N == 0) return a;
    else if constexpr (N < 8)
      return {_mm_slli_si64(a.lo, 8 * N),
              _mm_or_si64(_mm_slli_si64(a.hi, 8 * N), _mm_srli_si64(a.lo, 64 - 8 * N))};
    else return {_mm_setzero_si64(), _mm_slli_si64(a.lo, 8 * (N - 8))};
  }

  static V Splat16(int16_t x) {
    const __m64 m = _mm_set1_pi16(x);
    return {m, m};
  }
  static V Add16(V a, V b) { return PIMCONV_MMX_EACH(_mm_add_pi16); }
  static V Sub16(V a, V b) { return PIMCONV_MMX_EACH(_mm_sub_pi16); }
  static V Add32(V a, V b) { return PIMCONV_MMX_EACH(_mm_add_pi32); }
  static V AddSat16(V a, V b) { return PIMCONV_MMX_EACH(_mm_adds_pi16); }
  static V SubSat16(V a, V b) { return PIMCONV_MMX_EACH(_mm_subs_pi16); }
  static V MulLo16(V a, V b) { return PIMCONV_MMX_EACH(_mm_mullo_pi16); }
  static V MulAdd16(V a, V b) { return PIMCONV_MMX_EACH(_mm_madd_pi16); }
  static V MulHi16(V a, V b) { return PIMCONV_MMX_EACH(_mm_mulhi_pi16); }
  static V CmpGt16(V a, V b) { return PIMCONV_MMX_EACH(_mm_cmpgt_pi16); }
  // Without pmulhuw: the signed high product, corrected by the other factor wherever a factor's
  // top bit (read as -65536 by the signed product) is set.
  static __m64 MulHiU(__m64 a, __m64 b) {
    const __m64 high = _mm_mulhi_pi16(a, b);
    const __m64 fixA = _mm_and_si64(_mm_srai_pi16(a, 15), b), fixB = _mm_and_si64(_mm_srai_pi16(b, 15), a);
    return _mm_add_pi16(_mm_add_pi16(high, fixA), fixB);
  }
  static V MulHiU16(V a, V b) { return PIMCONV_MMX_EACH(MulHiU); }
  static V Add8(V a, V b) { return PIMCONV_MMX_EACH(_mm_add_pi8); }
  // Without pavgb: widen to 16 bits, add with the rounding 1, halve, narrow.
  static __m64 Avg(__m64 a, __m64 b) {
    const __m64 z = _mm_setzero_si64(), one = _mm_set1_pi16(1);
    const __m64 lo = _mm_add_pi16(_mm_add_pi16(_mm_unpacklo_pi8(a, z), _mm_unpacklo_pi8(b, z)), one);
    const __m64 hi = _mm_add_pi16(_mm_add_pi16(_mm_unpackhi_pi8(a, z), _mm_unpackhi_pi8(b, z)), one);
    return _mm_packs_pu16(_mm_srli_pi16(lo, 1), _mm_srli_pi16(hi, 1));
  }
  static V AvgU8(V a, V b) { return PIMCONV_MMX_EACH(Avg); }

  // The 128-bit operations that cross halves: a's lanes come from a.lo and a.hi, b's likewise.
  static V PackSat32(V a, V b) { return {_mm_packs_pi32(a.lo, a.hi), _mm_packs_pi32(b.lo, b.hi)}; }
  static V PackSat16(V a, V b) { return {_mm_packs_pi16(a.lo, a.hi), _mm_packs_pi16(b.lo, b.hi)}; }
  static V PackUSat16(V a, V b) { return {_mm_packs_pu16(a.lo, a.hi), _mm_packs_pu16(b.lo, b.hi)}; }

  static V DupEven16(V a) {
    const __m64 mask = _mm_set1_pi32(0xFFFF);
    const __m64 lo = _mm_and_si64(a.lo, mask), hi = _mm_and_si64(a.hi, mask);
    return {_mm_or_si64(lo, _mm_slli_pi32(lo, 16)), _mm_or_si64(hi, _mm_slli_pi32(hi, 16))};
  }

  static V UnpackLo8(V a, V b) { return {_mm_unpacklo_pi8(a.lo, b.lo), _mm_unpackhi_pi8(a.lo, b.lo)}; }
  static V UnpackHi8(V a, V b) { return {_mm_unpacklo_pi8(a.hi, b.hi), _mm_unpackhi_pi8(a.hi, b.hi)}; }
  static V UnpackLo16(V a, V b) { return {_mm_unpacklo_pi16(a.lo, b.lo), _mm_unpackhi_pi16(a.lo, b.lo)}; }
  static V UnpackHi16(V a, V b) { return {_mm_unpacklo_pi16(a.hi, b.hi), _mm_unpackhi_pi16(a.hi, b.hi)}; }
  static V UnpackLo32(V a, V b) { return {_mm_unpacklo_pi32(a.lo, b.lo), _mm_unpackhi_pi32(a.lo, b.lo)}; }
  static V UnpackHi32(V a, V b) { return {_mm_unpacklo_pi32(a.hi, b.hi), _mm_unpackhi_pi32(a.hi, b.hi)}; }
  static V UnpackLo64(V a, V b) { return {a.lo, b.lo}; }
  static V UnpackHi64(V a, V b) { return {a.hi, b.hi}; }
  static V Evens32(V a, V b) { return {_mm_unpacklo_pi32(a.lo, a.hi), _mm_unpacklo_pi32(b.lo, b.hi)}; }
  static V Odds32(V a, V b) { return {_mm_unpackhi_pi32(a.lo, a.hi), _mm_unpackhi_pi32(b.lo, b.hi)}; }
  template <int I0, int I1, int J0, int J1>
  static V Select32(V a, V b) {
    return {_mm_unpacklo_pi32(LowLane32<I0>(a), LowLane32<I1>(a)),
            _mm_unpacklo_pi32(LowLane32<J0>(b), LowLane32<J1>(b))};
  }
  // Lane I of a in the low 32 bits.
  template <int I>
  static __m64 LowLane32(V a) {
    const __m64 half = I < 2 ? a.lo : a.hi;
    return I % 2 == 1 ? _mm_srli_si64(half, 32) : half;
  }

  static V LastLane16(V a) {
    const __m64 w = _mm_unpackhi_pi16(a.hi, a.hi);
    const __m64 last = _mm_unpackhi_pi32(w, w);
    return {last, last};
  }
  // The running sum over the eight 16-bit lanes, each lane raised by the low half of `start`
  // (its lanes alike): each half's own, the high half's then raised by the low half's last lane.
  // Fewer operations than the whole register's byte shifts, which cross the halves, and one
  // register for `start`.
  static __m64 RunningSum4x16(__m64 a) {
    const __m64 pairs = _mm_add_pi16(a, _mm_slli_si64(a, 16));
    return _mm_add_pi16(pairs, _mm_slli_si64(pairs, 32));
  }
  static V RunningSum16(V a, V start) {
    const __m64 lo = _mm_add_pi16(RunningSum4x16(a.lo), start.lo);
    const __m64 last = _mm_unpackhi_pi16(lo, lo);
    return {lo, _mm_add_pi16(RunningSum4x16(a.hi), _mm_unpackhi_pi32(last, last))};
  }
  static V SumOfPriorSteps16(V) { return Zero(); }
  static V WidenSteps(V a) { return a; }
  static V LowStep(V a) { return a; }
  static V LastStep(V a) { return a; }

  static void Finish() { _mm_empty(); }
#undef PIMCONV_MMX_EACH
};

// One of the form's two registers, with the lane-wise operations the kernels take part by part.
struct MmxPart {
  using V = __m64;
  static V Zero() { return _mm_setzero_si64(); }
  static V Splat16(int16_t x) { return _mm_set1_pi16(x); }
  static V And(V a, V b) { return _mm_and_si64(a, b); }
  static V Xor(V a, V b) { return _mm_xor_si64(a, b); }
  static V Add16(V a, V b) { return _mm_add_pi16(a, b); }
  static V Sub16(V a, V b) { return _mm_sub_pi16(a, b); }
  static V MulLo16(V a, V b) { return _mm_mullo_pi16(a, b); }
  static V MulHi16(V a, V b) { return _mm_mulhi_pi16(a, b); }
  static V CmpGt16(V a, V b) { return _mm_cmpgt_pi16(a, b); }
  template <int N>
  static V Shl16(V a) {
    return _mm_slli_pi16(a, N);
  }
  template <int N>
  static V Shr16(V a) {
    return _mm_srli_pi16(a, N);
  }

  // For a writer that takes the parts: the packs and unpacks of 64-bit registers (a's four
  // lanes packed to bytes 0..3, b's to 4..7), and a run of registers stored one after the other.
  static constexpr int kSteps = 1;
  template <int N>
  static void StoreRun(uint8_t* p, const V (&a)[N], std::ptrdiff_t /*span*/) {
    for (int k = 0; k < N; ++k) MmxVec::Store(p + 8 * k, a[k]);
  }
  static V Or(V a, V b) { return _mm_or_si64(a, b); }
  static V PackUSat16(V a, V b) { return _mm_packs_pu16(a, b); }
  static V UnpackLo8(V a, V b) { return _mm_unpacklo_pi8(a, b); }
  static V UnpackHi8(V a, V b) { return _mm_unpackhi_pi8(a, b); }
  static V UnpackLo16(V a, V b) { return _mm_unpacklo_pi16(a, b); }
  static V UnpackHi16(V a, V b) { return _mm_unpackhi_pi16(a, b); }
  static V UnpackLo32(V a, V b) { return _mm_unpacklo_pi32(a, b); }
  static V UnpackHi32(V a, V b) { return _mm_unpackhi_pi32(a, b); }
};

template <>
struct LaneParts<MmxVec> {
  using Part = MmxPart;
  static constexpr int kCount = 2;
  template <int I>
  static __m64 Get(const MmxVec::V& a) {
    return I == 0 ? a.lo : a.hi;
  }
  template <int I>
  static void Set(MmxVec::V& a, __m64 x) {
    (I == 0 ? a.lo : a.hi) = x;
  }
};

}  // namespace pimconv::simd

#endif
