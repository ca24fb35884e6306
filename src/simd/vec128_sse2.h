// SSE2 form of the 128-bit lane operations: one XMM register.
#ifndef PIMCONV_SIMD_VEC128_SSE2_H
#define PIMCONV_SIMD_VEC128_SSE2_H

#include <emmintrin.h>
#if defined(__SSSE3__)
#include <tmmintrin.h>
#endif

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "simd/vec128_pairs.h"

namespace pimconv::simd {

// Code compiled for AVX2 uses this form as the 256-bit form's half, VEX-encoded; its own
// namespace keeps those copies apart from the plain SSE2 ones at link time.
#if defined(__AVX2__)
inline namespace vex {
#endif

struct Sse2Vec : OneStepPairs<Sse2Vec> {
  using V = __m128i;

  // One 16-column step per register: the form is its own half.
  static constexpr int kSteps = 1;
  using Half = Sse2Vec;
  static constexpr const char* kName = "sse2";

#if defined(__SSSE3__)
  // Code built for SSSE3 or later (the AVX2 form's half) has the byte shuffle; see ShuffleBytes.
  static constexpr bool kByteShuffle = true;
  static V Splat128(uint64_t low, uint64_t high) {
    return _mm_set_epi64x(static_cast<long long>(high), static_cast<long long>(low));
  }
  static V ShuffleBytes(V a, V indices) { return _mm_shuffle_epi8(a, indices); }
  template <int N>
  static V AlignBytes(V high, V low) {
    return _mm_alignr_epi8(high, low, N);
  }
  static V MulAddBytes(V unsignedBytes, V signedBytes) { return _mm_maddubs_epi16(unsignedBytes, signedBytes); }
  static V PairSums16(V a, V b) { return _mm_hadd_epi16(a, b); }
#else
  static constexpr bool kByteShuffle = false;
#endif

  static constexpr bool kUnsignedHighProduct = true;
  static constexpr bool kLaneLoads = true;
  static constexpr bool kFewLoads = true;
  // 16 XMM registers on x86-64, 8 on 32-bit x86.
  static constexpr int kRegisters = sizeof(void*) == 8 ? 16 : 8;

  static V Zero() { return _mm_setzero_si128(); }
  static V Splat64(uint64_t x) { return _mm_set1_epi64x(static_cast<long long>(x)); }
  static V Set64x2(uint64_t lo, uint64_t hi) {
    return _mm_set_epi64x(static_cast<long long>(hi), static_cast<long long>(lo));
  }
  static V Load32(const uint8_t* p, std::ptrdiff_t = 0) {
    int32_t x;
    std::memcpy(&x, p, 4);
    return _mm_cvtsi32_si128(x);
  }
  static V Load64(const uint8_t* p, std::ptrdiff_t = 0) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
  static V Load128(const uint8_t* p, std::ptrdiff_t = 0) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  // The 8 bytes at p, each in a 16-bit lane.
  static V LoadWords64(const uint8_t* p, std::ptrdiff_t = 0) { return _mm_unpacklo_epi8(Load64(p), Zero()); }
  static void Store64(uint8_t* p, V a, std::ptrdiff_t = 0) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), a); }
  // movhps: one instruction, and (unlike _mm_storeh_pd) no aligned double behind it.
  static void StoreHigh64(uint8_t* p, V a, std::ptrdiff_t = 0) {
    _mm_storeh_pi(reinterpret_cast<__m64*>(p), _mm_castsi128_ps(a));
  }
  static void Store128(uint8_t* p, V a, std::ptrdiff_t = 0) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a); }
  // Asks for the cache line at an address given as a number: it may lie outside every buffer,
  // as a prefetch never faults and reads nothing the program sees.
  static void PrefetchLine(std::uintptr_t address) {
    _mm_prefetch(reinterpret_cast<const char*>(address), _MM_HINT_T0);
  }

  // Registers holding consecutive 16-byte pieces of each step's run of 16 x N bytes, stored in
  // order.
  template <int N>
  static void StoreRun(uint8_t* p, const V (&a)[N], std::ptrdiff_t span) {
    for (int k = 0; k < N; ++k) Store128(p + 16 * k, a[k], span);
  }

  static V And(V a, V b) { return _mm_and_si128(a, b); }
  static V Or(V a, V b) { return _mm_or_si128(a, b); }
  static V Xor(V a, V b) { return _mm_xor_si128(a, b); }

  template <int N>
  static V Shl64(V a) {
    return _mm_slli_epi64(a, N);
  }
  template <int N>
  static V Shr64(V a) {
    return _mm_srli_epi64(a, N);
  }
  template <int N>
  static V Shl16(V a) {
    return _mm_slli_epi16(a, N);
  }
  template <int N>
  static V Shr16(V a) {
    return _mm_srli_epi16(a, N);
  }
  template <int N>
  static V Sra16(V a) {
    return _mm_srai_epi16(a, N);
  }
  template <int N>
  static V Shr32(V a) {
    return _mm_srli_epi32(a, N);
  }
  template <int N>
  static V Sra32(V a) {
    return _mm_srai_epi32(a, N);
  }
  template <int N>
  static V ShrBytes(V a) {
    return _mm_srli_si128(a, N);
  }
  template <int N>
  static V ShlBytes(V a) {
    return _mm_slli_si128(a, N);
  }

  static V Splat16(int16_t x) { return _mm_set1_epi16(x); }
  static V Add16(V a, V b) { return _mm_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm_sub_epi16(a, b); }
  static V Add32(V a, V b) { return _mm_add_epi32(a, b); }
  static V AddSat16(V a, V b) { return _mm_adds_epi16(a, b); }
  static V SubSat16(V a, V b) { return _mm_subs_epi16(a, b); }
#if defined(__GNUC__) && !defined(__clang__)
  // GCC spells _mm_mullo_epi16 as a generic product and, with a constant factor, turns it into
  // longer runs of shifts and adds; its builtin keeps the one pmullw.
  static V MulLo16(V a, V b) {
    return reinterpret_cast<V>(
        __builtin_ia32_pmullw128(reinterpret_cast<__v8hi>(a), reinterpret_cast<__v8hi>(b)));
  }
#else
  static V MulLo16(V a, V b) { return _mm_mullo_epi16(a, b); }
#endif
  static V MulAdd16(V a, V b) { return _mm_madd_epi16(a, b); }
  static V MulHiU16(V a, V b) { return _mm_mulhi_epu16(a, b); }
  static V MulHi16(V a, V b) { return _mm_mulhi_epi16(a, b); }
  static V CmpGt16(V a, V b) { return _mm_cmpgt_epi16(a, b); }
  static V Add8(V a, V b) { return _mm_add_epi8(a, b); }
  static V AvgU8(V a, V b) { return _mm_avg_epu8(a, b); }

  static V PackSat32(V a, V b) { return _mm_packs_epi32(a, b); }
  static V PackSat16(V a, V b) { return _mm_packs_epi16(a, b); }
  static V PackUSat16(V a, V b) { return _mm_packus_epi16(a, b); }

  // Each even 16-bit lane copied into the odd lane above it.
  static V DupEven16(V a) {
    return _mm_shufflehi_epi16(_mm_shufflelo_epi16(a, _MM_SHUFFLE(2, 2, 0, 0)), _MM_SHUFFLE(2, 2, 0, 0));
  }

  static V UnpackLo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
  static V UnpackHi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
  static V UnpackLo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
  static V UnpackHi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
  static V UnpackLo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
  static V UnpackHi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
  static V UnpackLo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
  static V UnpackHi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
  // One shuffle each (shufps works on any 32-bit lanes, not only floats).
  static V Evens32(V a, V b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(2, 0, 2, 0)));
  }
  static V Odds32(V a, V b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(3, 1, 3, 1)));
  }

  // 32-bit lanes I0 and I1 of a, then lanes J0 and J1 of b: one shufps.
  template <int I0, int I1, int J0, int J1>
  static V Select32(V a, V b) {
    return _mm_castps_si128(
        _mm_shuffle_ps(_mm_castsi128_ps(a), _mm_castsi128_ps(b), _MM_SHUFFLE(J1, J0, I1, I0)));
  }

  // Every 16-bit lane set to lane 7.
  static V LastLane16(V a) {
    const V high = _mm_shufflehi_epi16(a, _MM_SHUFFLE(3, 3, 3, 3));
    return _mm_unpackhi_epi64(high, high);
  }
  // One step per register: no step before it, and the register its own half, first and last
  // step alike.
  static V SumOfPriorSteps16(V) { return Zero(); }
  static V WidenSteps(V a) { return a; }
  static V LowStep(V a) { return a; }
  static V LastStep(V a) { return a; }

  static void Finish() {}
};

#if defined(__AVX2__)
}  // namespace vex
#endif

}  // namespace pimconv::simd

#endif
