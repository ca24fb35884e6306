// Portable form of the 128-bit lane operations: two 64-bit halves, lanes little-endian within
// each half whatever the host's byte order.
#ifndef PIMCONV_SIMD_VEC128_PORTABLE_H
#define PIMCONV_SIMD_VEC128_PORTABLE_H

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "simd/vec128_pairs.h"

namespace pimconv::simd {

struct PortableVec : OneStepPairs<PortableVec> {
  struct V {
    uint64_t half[2];
  };

  // One 16-column step per register: the form is its own half.
  static constexpr int kSteps = 1;
  using Half = PortableVec;
  static constexpr const char* kName = "portable";
  // No byte shuffle: kernels take their shift-and-mask readers.
  static constexpr bool kByteShuffle = false;
  // Its high products are loops over the lanes, dearer than a shift and a mask of whole words.
  static constexpr bool kUnsignedHighProduct = false;
  // Its words shift and mask as cheaply as they load: readers keep to whole 64-bit loads.
  static constexpr bool kLaneLoads = false;
  static constexpr bool kFewLoads = false;
  // Two general-purpose registers to a value: 64-bit processors have 16 or more of them.
  static constexpr int kRegisters = sizeof(void*) == 8 ? 8 : 4;

  static uint64_t LoadLe64(const uint8_t* p) {
    uint64_t x = 0;
    for (int i = 7; i >= 0; --i) x = (x << 8) | p[i];
    return x;
  }
  static void StoreLe64(uint8_t* p, uint64_t x) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(x >> (8 * i));
  }

  // Lane i of the width of T, counted from the low end of the register. Lanes are read as
  // unsigned bit patterns; signed lanes are read back by conversion (two's complement).
  template <class T>
  static T Lane(const V& a, int i) {
    constexpr int kPerHalf = 8 / sizeof(T);
    const uint64_t bits = a.half[i / kPerHalf] >> (8 * sizeof(T) * (i % kPerHalf));
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(bits));
  }
  template <class T>
  static void SetLane(V& a, int i, T x) {
    using U = std::make_unsigned_t<T>;
    constexpr int kPerHalf = 8 / sizeof(T);
    const int shift = 8 * sizeof(T) * (i % kPerHalf);
    uint64_t& h = a.half[i / kPerHalf];
    h = (h & ~(static_cast<uint64_t>(static_cast<U>(~U{0})) << shift)) |
        (static_cast<uint64_t>(static_cast<U>(x)) << shift);
  }
  // All lanes of the width of T as an array, lane 0 first, and back. On a little-endian host the
  // register's bytes already are that array, and each operation becomes a plain loop over it.
  template <class T>
  using Lanes = std::array<T, 16 / sizeof(T)>;
  template <class T>
  static Lanes<T> ToLanes(const V& a) {
    Lanes<T> r;
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(r.data(), a.half, 16);
#else
    for (int i = 0; i < static_cast<int>(r.size()); ++i) r[i] = Lane<T>(a, i);
#endif
    return r;
  }
  template <class T>
  static V FromLanes(const Lanes<T>& l) {
    V r = {{0, 0}};
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
    std::memcpy(r.half, l.data(), 16);
#else
    for (int i = 0; i < static_cast<int>(l.size()); ++i) SetLane<T>(r, i, l[i]);
#endif
    return r;
  }
  // Lanes read back from a wider result: the low bits, two's complement.
  template <class T, class W>
  static T Wrap(W x) {
    return static_cast<T>(static_cast<std::make_unsigned_t<T>>(x));
  }
  // Arithmetic on lanes of T happens in Wide<T>, which holds every sum and product the
  // operations below form from two lanes (8- and 16-bit lanes in 32 bits).
  template <class T>
  using Wide = std::conditional_t<(sizeof(T) < 4), int32_t, int64_t>;
  // Applies f lane by lane; f takes two lanes as Wide<T> and returns the result's bits.
  template <class T, class F>
  static V Map(V a, V b, F f) {
    const Lanes<T> x = ToLanes<T>(a), y = ToLanes<T>(b);
    Lanes<T> r;
    for (int i = 0; i < static_cast<int>(r.size()); ++i) {
      r[i] = Wrap<T>(f(static_cast<Wide<T>>(x[i]), static_cast<Wide<T>>(y[i])));
    }
    return FromLanes<T>(r);
  }
  template <class W>
  static W Saturate(W x, W lo, W hi) { return std::min(std::max(x, lo), hi); }

  static V Zero() { return {{0, 0}}; }
  static V Splat64(uint64_t x) { return {{x, x}}; }
  // The low and the high 64-bit lane.
  static V Set64x2(uint64_t lo, uint64_t hi) { return {{lo, hi}}; }
  static V Load64(const uint8_t* p, std::ptrdiff_t = 0) { return {{LoadLe64(p), 0}}; }
  // The 8 bytes at p, each in a 16-bit lane.
  static V LoadWords64(const uint8_t* p, std::ptrdiff_t = 0) { return UnpackLo8(Load64(p), Zero()); }
  static V Load128(const uint8_t* p, std::ptrdiff_t = 0) { return {{LoadLe64(p), LoadLe64(p + 8)}}; }
  static void Store64(uint8_t* p, V a, std::ptrdiff_t = 0) { StoreLe64(p, a.half[0]); }
  static void StoreHigh64(uint8_t* p, V a, std::ptrdiff_t = 0) { StoreLe64(p, a.half[1]); }
  static void Store128(uint8_t* p, V a, std::ptrdiff_t = 0) {
    StoreLe64(p, a.half[0]);
    StoreLe64(p + 8, a.half[1]);
  }

  // Registers holding consecutive 16-byte pieces of each step's run of 16 x N bytes, stored in
  // order.
  template <int N>
  static void StoreRun(uint8_t* p, const V (&a)[N], std::ptrdiff_t span) {
    for (int k = 0; k < N; ++k) Store128(p + 16 * k, a[k], span);
  }

  static V And(V a, V b) { return {{a.half[0] & b.half[0], a.half[1] & b.half[1]}}; }
  static V Or(V a, V b) { return {{a.half[0] | b.half[0], a.half[1] | b.half[1]}}; }
  static V Xor(V a, V b) { return {{a.half[0] ^ b.half[0], a.half[1] ^ b.half[1]}}; }

  // Shifts of each 64-bit lane.
  template <int N>
  static V Shl64(V a) {
    return {{a.half[0] << N, a.half[1] << N}};
  }
  template <int N>
  static V Shr64(V a) {
    return {{a.half[0] >> N, a.half[1] >> N}};
  }
  // Shifts of each 16- or 32-bit lane: logical (Shr) or arithmetic (Sra).
  template <int N>
  static V Shl16(V a) {
    return Map<uint16_t>(a, a, [](auto x, auto) { return x << N; });
  }
  template <int N>
  static V Shr16(V a) {
    return Map<uint16_t>(a, a, [](auto x, auto) { return x >> N; });
  }
  template <int N>
  static V Sra16(V a) {
    return Map<int16_t>(a, a, [](auto x, auto) { return x >> N; });
  }
  template <int N>
  static V Shr32(V a) {
    // Whole words, with each lane's top N bits cleared of what the lane above shifted in.
    constexpr uint64_t kKept = (0xFFFFFFFFull >> N) * 0x0000000100000001ull;
    return {{(a.half[0] >> N) & kKept, (a.half[1] >> N) & kKept}};
  }
  template <int N>
  static V Sra32(V a) {
    return Map<int32_t>(a, a, [](auto x, auto) { return x >> N; });
  }
  // Shifts of the whole register by N bytes, zeros shifted in.
  template <int N>
  static V ShrBytes(V a) {
    if constexpr (N == 0) return a;
    else if constexpr (N < 8) return {{(a.half[0] >> (8 * N)) | (a.half[1] << (64 - 8 * N)), a.half[1] >> (8 * N)}};
    else return {{a.half[1] >> (8 * (N - 8)), 0}};
  }
  template <int N>
  static V ShlBytes(V a) {
    if constexpr (N == 0) return a;
    else if constexpr (N < 8) return {{a.half[0] << (8 * N), (a.half[1] << (8 * N)) | (a.half[0] >> (64 - 8 * N))}};
    else return {{0, a.half[0] << (8 * (N - 8))}};
  }

  // 16- and 32-bit arithmetic: wrapping, or saturating at the signed 16-bit range.
  static V Splat16(int16_t x) { return Splat64(0x0001000100010001ull * static_cast<uint16_t>(x)); }
  static V Add16(V a, V b) { return Map<uint16_t>(a, b, [](auto x, auto y) { return x + y; }); }
  static V Sub16(V a, V b) { return Map<uint16_t>(a, b, [](auto x, auto y) { return x - y; }); }
  static V Add32(V a, V b) { return Map<uint32_t>(a, b, [](auto x, auto y) { return x + y; }); }
  static V AddSat16(V a, V b) {
    return Map<int16_t>(a, b, [](auto x, auto y) { return Saturate<int32_t>(x + y, -32768, 32767); });
  }
  static V SubSat16(V a, V b) {
    return Map<int16_t>(a, b, [](auto x, auto y) { return Saturate<int32_t>(x - y, -32768, 32767); });
  }
  // Low 16 bits of each signed product.
  static V MulLo16(V a, V b) { return Map<int16_t>(a, b, [](auto x, auto y) { return x * y; }); }
  // Signed 16-bit products, each adjacent pair summed into one 32-bit lane.
  static V MulAdd16(V a, V b) {
    const Lanes<int16_t> x = ToLanes<int16_t>(a), y = ToLanes<int16_t>(b);
    Lanes<uint32_t> r;
    for (int i = 0; i < 4; ++i) {
      // The sum wraps only for -32768 squared twice, as the instruction does.
      const int64_t sum = int64_t{x[2 * i]} * y[2 * i] + int64_t{x[2 * i + 1]} * y[2 * i + 1];
      r[i] = Wrap<uint32_t>(sum);
    }
    return FromLanes<uint32_t>(r);
  }
  // High 16 bits of each signed product.
  // The high products are formed in 64 bits: GCC 12's loop vectoriser, targeting 32-bit x86
  // without SSE, turns the 32-bit form of the pattern into wrong code.
  static V MulHi16(V a, V b) {
    return Map<int16_t>(a, b, [](auto x, auto y) { return (int64_t{x} * y) >> 16; });
  }
  // All ones where a's signed lane is greater than b's, zero elsewhere.
  static V CmpGt16(V a, V b) { return Map<int16_t>(a, b, [](auto x, auto y) { return x > y ? -1 : 0; }); }
  // High 16 bits of each unsigned product.
  static V MulHiU16(V a, V b) {
    return Map<uint16_t>(a, b, [](auto x, auto y) { return (uint64_t(x) * uint64_t(y)) >> 16; });
  }
  static V Add8(V a, V b) { return Map<uint8_t>(a, b, [](auto x, auto y) { return x + y; }); }
  // Mean of unsigned bytes, halves rounded up.
  static V AvgU8(V a, V b) { return Map<uint8_t>(a, b, [](auto x, auto y) { return (x + y + 1) >> 1; }); }

  // Narrowing with saturation: the lanes of a, then those of b, each clamped to the range of To.
  template <class From, class To>
  static V Narrow(V a, V b) {
    constexpr int kLanes = 8 / sizeof(From) * 2;
    constexpr From kLo = std::numeric_limits<To>::min(), kHi = std::numeric_limits<To>::max();
    const Lanes<From> x = ToLanes<From>(a), y = ToLanes<From>(b);
    Lanes<To> r;
    for (int i = 0; i < kLanes; ++i) {
      r[i] = static_cast<To>(Saturate(x[i], kLo, kHi));
      r[i + kLanes] = static_cast<To>(Saturate(y[i], kLo, kHi));
    }
    return FromLanes<To>(r);
  }
  static V PackSat32(V a, V b) { return Narrow<int32_t, int16_t>(a, b); }
  static V PackSat16(V a, V b) { return Narrow<int16_t, int8_t>(a, b); }
  static V PackUSat16(V a, V b) { return Narrow<int16_t, uint8_t>(a, b); }

  // Interleaving: lanes 0, 1, ... of the low (Lo) or high (Hi) halves of a and b, a first.
  template <class T>
  static V Interleave(V a, V b, int firstLane) {
    constexpr int kHalfLanes = 8 / sizeof(T);
    const Lanes<T> x = ToLanes<T>(a), y = ToLanes<T>(b);
    Lanes<T> r;
    for (int i = 0; i < kHalfLanes; ++i) {
      r[2 * i] = x[firstLane + i];
      r[2 * i + 1] = y[firstLane + i];
    }
    return FromLanes<T>(r);
  }
  // Each even 16-bit lane copied into the odd lane above it.
  static V DupEven16(V a) {
    Lanes<uint16_t> r = ToLanes<uint16_t>(a);
    for (int i = 0; i < 8; i += 2) r[i + 1] = r[i];
    return FromLanes<uint16_t>(r);
  }

  static V UnpackLo8(V a, V b) { return Interleave<uint8_t>(a, b, 0); }
  static V UnpackHi8(V a, V b) { return Interleave<uint8_t>(a, b, 8); }
  static V UnpackLo16(V a, V b) { return Interleave<uint16_t>(a, b, 0); }
  static V UnpackHi16(V a, V b) { return Interleave<uint16_t>(a, b, 4); }
  static V UnpackLo32(V a, V b) { return Zip32(a.half[0], b.half[0]); }
  static V UnpackHi32(V a, V b) { return Zip32(a.half[1], b.half[1]); }
  static V UnpackLo64(V a, V b) { return {{a.half[0], b.half[0]}}; }
  // The two 32-bit lanes of a and of b alternately, a first: whole-word operations, which the
  // lane-by-lane Interleave leaves the compiler to find.
  static V Zip32(uint64_t a, uint64_t b) {
    return {{(a & 0xFFFFFFFFu) | (b << 32), (a >> 32) | (b & ~0xFFFFFFFFull)}};
  }
  static V UnpackHi64(V a, V b) { return {{a.half[1], b.half[1]}}; }
  // The even-numbered (Evens) or odd-numbered (Odds) 32-bit lanes of a, then those of b.
  static V Evens32(V a, V b) {
    return {{(a.half[0] & 0xFFFFFFFFu) | (a.half[1] << 32), (b.half[0] & 0xFFFFFFFFu) | (b.half[1] << 32)}};
  }
  static V Odds32(V a, V b) {
    return {{(a.half[0] >> 32) | (a.half[1] & ~0xFFFFFFFFull), (b.half[0] >> 32) | (b.half[1] & ~0xFFFFFFFFull)}};
  }

  // 32-bit lanes I0 and I1 of a, then lanes J0 and J1 of b.
  template <int I0, int I1, int J0, int J1>
  static V Select32(V a, V b) {
    return {{Lane32(a, I0) | Lane32(a, I1) << 32, Lane32(b, J0) | Lane32(b, J1) << 32}};
  }
  static uint64_t Lane32(const V& a, int i) { return (a.half[i / 2] >> (32 * (i % 2))) & 0xFFFFFFFFu; }

  // Every 16-bit lane set to lane 7.
  static V LastLane16(V a) { return Splat16(static_cast<int16_t>(Lane<uint16_t>(a, 7))); }
  // For values that are the same in every lane of a step: the sum over the steps before each one
  // (none here).
  static V SumOfPriorSteps16(V) { return Zero(); }
  // A register of the Half form as every step of this one (WidenSteps), and this register's
  // first (LowStep) or last step (LastStep) as the Half form: here the form is its own half.
  static V WidenSteps(V a) { return a; }
  static V LowStep(V a) { return a; }
  static V LastStep(V a) { return a; }

  static void Finish() {}
};

}  // namespace pimconv::simd

#endif
