// AVX2 form of the lane operations: one YMM register holding two 16-column steps, the step at
// the lower columns in the low 128 bits. Every operation works on each 128-bit half as the
// 128-bit forms work on their register (AVX2's unpacks, packs, byte shifts and shuffles already
// stay within halves), so a kernel written for one step runs two at a time unchanged.
//
// Loads and stores take the span of their stream: how many bytes lie between a step's first
// column and the next step's (16 for luma, 8 for chroma, 16 x the pixel size for packed rows).
// The high half is read from or written to that far on; where the two halves are adjacent in
// memory one full-width access serves both.
#ifndef PIMCONV_SIMD_VEC256_AVX2_H
#define PIMCONV_SIMD_VEC256_AVX2_H

#include <immintrin.h>

#include <cstddef>
#include <cstdint>

#include "simd/vec128_sse2.h"

namespace pimconv::simd {

struct Avx2Vec {
  using V = __m256i;

  static constexpr int kSteps = 2;
  // A lone last step: the same operations on one XMM register, VEX-encoded.
  using Half = Sse2Vec;
  static constexpr const char* kName = "avx2";

  // The byte shuffle and byte alignment, each within 128-bit halves; see vec128.h.
  static constexpr bool kByteShuffle = true;
  static V Splat128(uint64_t low, uint64_t high) {
    return _mm256_broadcastsi128_si256(Sse2Vec::Splat128(low, high));
  }
  static V ShuffleBytes(V a, V indices) { return _mm256_shuffle_epi8(a, indices); }
  template <int N>
  static V AlignBytes(V high, V low) {
    return _mm256_alignr_epi8(high, low, N);
  }
  static V MulAddBytes(V unsignedBytes, V signedBytes) { return _mm256_maddubs_epi16(unsignedBytes, signedBytes); }
  static V PairSums16(V a, V b) { return _mm256_hadd_epi16(a, b); }

  static constexpr bool kUnsignedHighProduct = true;
  // Its readers gather pixels with the byte shuffle; it offers no Load32.
  static constexpr bool kLaneLoads = false;
  static constexpr bool kFewLoads = false;
  // 16 YMM registers on x86-64, 8 on 32-bit x86.
  static constexpr int kRegisters = sizeof(void*) == 8 ? 16 : 8;

  static __m128i Lo(V a) { return _mm256_castsi256_si128(a); }
  static __m128i Hi(V a) { return _mm256_extracti128_si256(a, 1); }
  static V Join(__m128i lo, __m128i hi) {
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  }
  static __m128i Load8(const uint8_t* p) { return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)); }
  static __m128i Load16(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
  static void Store8(uint8_t* p, __m128i a) { _mm_storel_epi64(reinterpret_cast<__m128i*>(p), a); }
  static void Store16(uint8_t* p, __m128i a) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), a); }

  static V Zero() { return _mm256_setzero_si256(); }
  static V Splat64(uint64_t x) { return _mm256_set1_epi64x(static_cast<long long>(x)); }
  // Adjacent quarters: one 16-byte load, its 8-byte halves moved to the bottom of each half.
  static V Load64(const uint8_t* p, std::ptrdiff_t span) {
    if (span == 8) {
      return _mm256_permute4x64_epi64(_mm256_castsi128_si256(Load16(p)), _MM_SHUFFLE(1, 1, 0, 0));
    }
    return Join(Load8(p), Load8(p + span));
  }
  static V Load128(const uint8_t* p, std::ptrdiff_t span) {
    if (span == 16) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    return Join(Load16(p), Load16(p + span));
  }
  // The 8 bytes of each step at p, each in a 16-bit lane: for adjacent steps, one widening load.
  static V LoadWords64(const uint8_t* p, std::ptrdiff_t span) {
    if (span == 8) return _mm256_cvtepu8_epi16(Load16(p));
    return Join(Sse2Vec::LoadWords64(p), Sse2Vec::LoadWords64(p + span));
  }
  // Adjacent low (or high) quarters: gathered into the low half, one 16-byte store.
  static void Store64(uint8_t* p, V a, std::ptrdiff_t span) {
    if (span == 8) return Store16(p, Lo(_mm256_permute4x64_epi64(a, _MM_SHUFFLE(3, 1, 2, 0))));
    Store8(p, Lo(a));
    Store8(p + span, Hi(a));
  }
  static void StoreHigh64(uint8_t* p, V a, std::ptrdiff_t span) {
    if (span == 8) return Store16(p, Lo(_mm256_permute4x64_epi64(a, _MM_SHUFFLE(2, 0, 3, 1))));
    Sse2Vec::StoreHigh64(p, Lo(a));
    Sse2Vec::StoreHigh64(p + span, Hi(a));
  }
  static void Store128(uint8_t* p, V a, std::ptrdiff_t span) {
    if (span == 16) return _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), a);
    Store16(p, Lo(a));
    Store16(p + span, Hi(a));
  }
  // The bytes of a and b alternately, a first: 32 bytes of each step at p. Where the steps lie
  // 32 bytes apart, each input's quarters are put in the order in which the in-half unpacks
  // give the 64 bytes as they lie, so no regrouping of the results is needed.
  static void StoreInterleaved8(uint8_t* p, V a, V b, std::ptrdiff_t span) {
    if (span != 32) {
      Store128(p, UnpackLo8(a, b), span);
      return Store128(p + 16, UnpackHi8(a, b), span);
    }
    const V a2 = _mm256_permute4x64_epi64(a, _MM_SHUFFLE(3, 1, 2, 0));
    const V b2 = _mm256_permute4x64_epi64(b, _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), _mm256_unpacklo_epi8(a2, b2));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32), _mm256_unpackhi_epi8(a2, b2));
  }
  // The 32 bytes at p of each step, as two registers for PackUSat16Pair, with only lane-wise
  // operations between (span: the loads'). Where the steps lie 32 bytes apart they are loaded
  // as they lie, each register one step's 32 bytes; PackUSat16Pair then puts the packed
  // quarters back in step order, one cross-lane shuffle in place of the two that would regroup
  // the loads.
  static void LoadPair128(const uint8_t* p, V (&pair)[2], std::ptrdiff_t span) {
    if (span == 32) {
      pair[0] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
      pair[1] = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32));
      return;
    }
    pair[0] = Load128(p, span);
    pair[1] = Load128(p + 16, span);
  }
  static V PackUSat16Pair(V first, V second, std::ptrdiff_t span) {
    const V packed = _mm256_packus_epi16(first, second);
    return span == 32 ? _mm256_permute4x64_epi64(packed, _MM_SHUFFLE(3, 1, 2, 0)) : packed;
  }

  // The 32-bit (16-bit) lanes of the two steps interleaved: lane 0 of the low step, lane 0 of
  // the high one, lane 1 of the low step, and so on.
  static V ZipSteps32(V a) { return _mm256_permutevar8x32_epi32(a, _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7)); }
  static V ZipSteps16(V a) {
    return _mm256_shuffle_epi8(_mm256_permute4x64_epi64(a, _MM_SHUFFLE(3, 1, 2, 0)),
                               Splat128(0x0B0A030209080100ull, 0x0F0E07060D0C0504ull));
  }
  // The low (high) 16 bytes.
  static void StoreLowHalf(uint8_t* p, V a) { Store16(p, Lo(a)); }
  static void StoreHighHalf(uint8_t* p, V a) { Store16(p, Hi(a)); }

  // Where the two steps' runs are adjacent, each pair of registers is regrouped by step (one
  // lane permute each) for full-width stores: half as many stores, which the write-bound kernels
  // measure faster.
  template <int N>
  static void StoreRun(uint8_t* p, const V (&a)[N], std::ptrdiff_t span) {
    if (N % 2 == 0 && span == 16 * N) {
      for (int k = 0; k + 1 < N; k += 2) {
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 16 * k), _mm256_permute2x128_si256(a[k], a[k + 1], 0x20));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + span + 16 * k),
                            _mm256_permute2x128_si256(a[k], a[k + 1], 0x31));
      }
      return;
    }
    for (int k = 0; k < N; ++k) Store128(p + 16 * k, a[k], span);
  }

  // Dealt columns: the 32 columns of both steps taken in 4-column groups dealt to the steps in
  // turn, groups 0, 2, 4, 6 to the low step and 1, 3, 5, 7 to the high one. A run of 16-byte
  // pieces made lane-wise from such registers, 4 columns of 4 bytes each, then lies in memory as
  // the registers stand: no lane fixes before the stores.
  // The 32 bytes at p, one a column: 32-bit lanes 0, 2, 4, 6 to the low half, 1, 3, 5, 7 high.
  static V LoadDealt128(const uint8_t* p) {
    return _mm256_permutevar8x32_epi32(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                       _mm256_setr_epi32(0, 2, 4, 6, 1, 3, 5, 7));
  }
  // The 16 bytes at p, one a column pair, as 16-bit lanes: lane i of each step holds the byte of
  // its columns 2i and 2i + 1 (samples 0, 1, 4, 5, .. in the low step, 2, 3, 6, 7, .. in the
  // high one). One shuffle of the bytes loaded into both halves.
  static V LoadDealtWords64(const uint8_t* p) {
    const V both = _mm256_broadcastsi128_si256(Load16(p));
    return _mm256_shuffle_epi8(
        both, _mm256_setr_epi8(0, -1, 1, -1, 4, -1, 5, -1, 8, -1, 9, -1, 12, -1, 13, -1,  //
                               2, -1, 3, -1, 6, -1, 7, -1, 10, -1, 11, -1, 14, -1, 15, -1));
  }
  // The 32 bytes at p in 8-byte groups (4 columns of words, 8 of bytes) dealt to the steps in turn:
  // groups 0, 2 to the low half, 1, 3 to the high one.
  static V LoadDealtEights(const uint8_t* p) {
    return _mm256_permute4x64_epi64(_mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)),
                                    _MM_SHUFFLE(3, 1, 2, 0));
  }
  // The 16 bytes at p, one a column pair (32 columns), in 4-byte groups dealt to the steps in
  // turn: groups 0, 2 in the low 8 bytes of the low half, 1, 3 in those of the high one (the
  // upper 8 bytes of each half zero). One shuffle of the bytes loaded into both halves.
  static V LoadDealtFours64(const uint8_t* p) {
    const V both = _mm256_broadcastsi128_si256(Load16(p));
    return _mm256_shuffle_epi8(
        both, _mm256_setr_epi8(0, 1, 2, 3, 8, 9, 10, 11, -1, -1, -1, -1, -1, -1, -1, -1,  //
                               4, 5, 6, 7, 12, 13, 14, 15, -1, -1, -1, -1, -1, -1, -1, -1));
  }
  // Registers made from dealt columns, 32 bytes each, stored in order.
  template <int N>
  static void StoreDealtRun(uint8_t* p, const V (&a)[N]) {
    for (int k = 0; k < N; ++k) _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + 32 * k), a[k]);
  }

  static V And(V a, V b) { return _mm256_and_si256(a, b); }
  static V Or(V a, V b) { return _mm256_or_si256(a, b); }
  static V Xor(V a, V b) { return _mm256_xor_si256(a, b); }

  template <int N>
  static V Shl64(V a) {
    return _mm256_slli_epi64(a, N);
  }
  template <int N>
  static V Shr64(V a) {
    return _mm256_srli_epi64(a, N);
  }
  template <int N>
  static V Shl16(V a) {
    return _mm256_slli_epi16(a, N);
  }
  template <int N>
  static V Shr16(V a) {
    return _mm256_srli_epi16(a, N);
  }
  template <int N>
  static V Sra16(V a) {
    return _mm256_srai_epi16(a, N);
  }
  template <int N>
  static V Shr32(V a) {
    return _mm256_srli_epi32(a, N);
  }
  template <int N>
  static V Sra32(V a) {
    return _mm256_srai_epi32(a, N);
  }
  template <int N>
  static V ShrBytes(V a) {
    return _mm256_srli_si256(a, N);
  }
  template <int N>
  static V ShlBytes(V a) {
    return _mm256_slli_si256(a, N);
  }

  static V Splat16(int16_t x) { return _mm256_set1_epi16(x); }
  static V Add16(V a, V b) { return _mm256_add_epi16(a, b); }
  static V Sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
  static V Add32(V a, V b) { return _mm256_add_epi32(a, b); }
  static V AddSat16(V a, V b) { return _mm256_adds_epi16(a, b); }
  static V SubSat16(V a, V b) { return _mm256_subs_epi16(a, b); }
#if defined(__GNUC__) && !defined(__clang__)
  // As in the SSE2 form: GCC's builtin keeps the one vpmullw for a constant factor.
  static V MulLo16(V a, V b) {
    return reinterpret_cast<V>(
        __builtin_ia32_pmullw256(reinterpret_cast<__v16hi>(a), reinterpret_cast<__v16hi>(b)));
  }
#else
  static V MulLo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
#endif
  static V MulAdd16(V a, V b) { return _mm256_madd_epi16(a, b); }
  static V MulHiU16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
  static V MulHi16(V a, V b) { return _mm256_mulhi_epi16(a, b); }
  static V CmpGt16(V a, V b) { return _mm256_cmpgt_epi16(a, b); }
  static V Add8(V a, V b) { return _mm256_add_epi8(a, b); }
  static V AvgU8(V a, V b) { return _mm256_avg_epu8(a, b); }

  static V PackSat32(V a, V b) { return _mm256_packs_epi32(a, b); }
  static V PackSat16(V a, V b) { return _mm256_packs_epi16(a, b); }
  static V PackUSat16(V a, V b) { return _mm256_packus_epi16(a, b); }

  static V DupEven16(V a) {
    return _mm256_shufflehi_epi16(_mm256_shufflelo_epi16(a, _MM_SHUFFLE(2, 2, 0, 0)),
                                  _MM_SHUFFLE(2, 2, 0, 0));
  }

  static V UnpackLo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
  static V UnpackHi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
  static V UnpackLo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
  static V UnpackHi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
  static V UnpackLo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
  static V UnpackHi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
  static V UnpackLo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
  static V UnpackHi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
  static V Evens32(V a, V b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b),
                                                 _MM_SHUFFLE(2, 0, 2, 0)));
  }
  static V Odds32(V a, V b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b),
                                                 _MM_SHUFFLE(3, 1, 3, 1)));
  }
  template <int I0, int I1, int J0, int J1>
  static V Select32(V a, V b) {
    return _mm256_castps_si256(_mm256_shuffle_ps(_mm256_castsi256_ps(a), _mm256_castsi256_ps(b),
                                                 _MM_SHUFFLE(J1, J0, I1, I0)));
  }

  // One byte shuffle in place of the 128-bit form's two.
  static V LastLane16(V a) {
    return _mm256_shuffle_epi8(a, Splat128(0x0F0E0F0E0F0E0F0Eull, 0x0F0E0F0E0F0E0F0Eull));
  }
  // The high step gets the low step's value (the low step gets 0), by an insert, which is done
  // sooner than a lane permute.
  static V SumOfPriorSteps16(V a) { return _mm256_inserti128_si256(Zero(), Lo(a), 1); }
  static V WidenSteps(__m128i a) { return _mm256_broadcastsi128_si256(a); }
  static __m128i LowStep(V a) { return Lo(a); }
  static __m128i LastStep(V a) { return Hi(a); }
  // The high step's value in both.
  static V SpreadLastStep(V a) { return _mm256_permute2x128_si256(a, a, 0x11); }

  // Clears the upper halves of the YMM registers: SSE code after this (the caller's) would
  // otherwise pay a transition on older processors.
  static void Finish() { _mm256_zeroupper(); }
};

}  // namespace pimconv::simd

#endif
