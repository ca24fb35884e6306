// Portable form of the 128-bit lane operations: two 64-bit halves, lanes little-endian within
// each half whatever the host's byte order.
#ifndef PIMCONV_SIMD_VEC128_PORTABLE_H
#define PIMCONV_SIMD_VEC128_PORTABLE_H

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

namespace pimconv::simd {

struct PortableVec {
  struct V {
    uint64_t half[2];
  };

  // One 16-column step per register: the form is its own half.
  static constexpr int kSteps = 1;
  using Half = PortableVec;
  static constexpr const char* kName = "portable";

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
  // Applies f lane by lane; f takes and returns values of the lane type's range as int64_t.
  template <class T, class F>
  static V Map(V a, V b, F f) {
    V r = Zero();
    for (int i = 0; i < 16 / static_cast<int>(sizeof(T)); ++i) {
      const int64_t x = f(static_cast<int64_t>(Lane<T>(a, i)), static_cast<int64_t>(Lane<T>(b, i)));
      SetLane<T>(r, i, static_cast<T>(static_cast<std::make_unsigned_t<T>>(static_cast<uint64_t>(x))));
    }
    return r;
  }
  static int64_t Saturate(int64_t x, int64_t lo, int64_t hi) { return std::min(std::max(x, lo), hi); }

  static V Zero() { return {{0, 0}}; }
  static V Splat64(uint64_t x) { return {{x, x}}; }
  static V Load64(const uint8_t* p, std::ptrdiff_t = 0) { return {{LoadLe64(p), 0}}; }
  static V Load128(const uint8_t* p, std::ptrdiff_t = 0) { return {{LoadLe64(p), LoadLe64(p + 8)}}; }
  static void Store64(uint8_t* p, V a, std::ptrdiff_t = 0) { StoreLe64(p, a.half[0]); }
  static void StoreHigh64(uint8_t* p, V a, std::ptrdiff_t = 0) { StoreLe64(p, a.half[1]); }
  static void Store128(uint8_t* p, V a, std::ptrdiff_t = 0) {
    StoreLe64(p, a.half[0]);
    StoreLe64(p + 8, a.half[1]);
  }

  static V And(V a, V b) { return {{a.half[0] & b.half[0], a.half[1] & b.half[1]}}; }
  static V Or(V a, V b) { return {{a.half[0] | b.half[0], a.half[1] | b.half[1]}}; }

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
    return Map<uint16_t>(a, a, [](int64_t x, int64_t) { return x << N; });
  }
  template <int N>
  static V Shr16(V a) {
    return Map<uint16_t>(a, a, [](int64_t x, int64_t) { return x >> N; });
  }
  template <int N>
  static V Sra16(V a) {
    return Map<int16_t>(a, a, [](int64_t x, int64_t) { return x >> N; });
  }
  template <int N>
  static V Shr32(V a) {
    return Map<uint32_t>(a, a, [](int64_t x, int64_t) { return x >> N; });
  }
  template <int N>
  static V Sra32(V a) {
    return Map<int32_t>(a, a, [](int64_t x, int64_t) { return x >> N; });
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
  static V Add16(V a, V b) { return Map<uint16_t>(a, b, [](int64_t x, int64_t y) { return x + y; }); }
  static V Sub16(V a, V b) { return Map<uint16_t>(a, b, [](int64_t x, int64_t y) { return x - y; }); }
  static V Add32(V a, V b) { return Map<uint32_t>(a, b, [](int64_t x, int64_t y) { return x + y; }); }
  static V AddSat16(V a, V b) {
    return Map<int16_t>(a, b, [](int64_t x, int64_t y) { return Saturate(x + y, -32768, 32767); });
  }
  static V SubSat16(V a, V b) {
    return Map<int16_t>(a, b, [](int64_t x, int64_t y) { return Saturate(x - y, -32768, 32767); });
  }
  // Low 16 bits of each signed product.
  static V MulLo16(V a, V b) { return Map<int16_t>(a, b, [](int64_t x, int64_t y) { return x * y; }); }
  // Signed 16-bit products, each adjacent pair summed into one 32-bit lane.
  static V MulAdd16(V a, V b) {
    V r = Zero();
    for (int i = 0; i < 4; ++i) {
      const int64_t sum = int64_t{Lane<int16_t>(a, 2 * i)} * Lane<int16_t>(b, 2 * i) +
                          int64_t{Lane<int16_t>(a, 2 * i + 1)} * Lane<int16_t>(b, 2 * i + 1);
      SetLane<uint32_t>(r, i, static_cast<uint32_t>(static_cast<uint64_t>(sum)));
    }
    return r;
  }
  // High 16 bits of each signed product.
  static V MulHi16(V a, V b) { return Map<int16_t>(a, b, [](int64_t x, int64_t y) { return (x * y) >> 16; }); }
  // All ones where a's signed lane is greater than b's, zero elsewhere.
  static V CmpGt16(V a, V b) { return Map<int16_t>(a, b, [](int64_t x, int64_t y) { return x > y ? -1 : 0; }); }
  // High 16 bits of each unsigned product.
  static V MulHiU16(V a, V b) {
    return Map<uint16_t>(a, b, [](int64_t x, int64_t y) { return (x * y) >> 16; });
  }
  static V Add8(V a, V b) { return Map<uint8_t>(a, b, [](int64_t x, int64_t y) { return x + y; }); }
  // Mean of unsigned bytes, halves rounded up.
  static V AvgU8(V a, V b) { return Map<uint8_t>(a, b, [](int64_t x, int64_t y) { return (x + y + 1) >> 1; }); }

  // Narrowing with saturation: the lanes of a, then those of b, each clamped to the range of To.
  template <class From, class To>
  static V Narrow(V a, V b) {
    constexpr int kLanes = 8 / sizeof(From) * 2;
    constexpr int64_t kLo = std::numeric_limits<To>::min(), kHi = std::numeric_limits<To>::max();
    V r = Zero();
    for (int i = 0; i < kLanes; ++i) {
      SetLane<To>(r, i, static_cast<To>(Saturate(Lane<From>(a, i), kLo, kHi)));
      SetLane<To>(r, i + kLanes, static_cast<To>(Saturate(Lane<From>(b, i), kLo, kHi)));
    }
    return r;
  }
  static V PackSat32(V a, V b) { return Narrow<int32_t, int16_t>(a, b); }
  static V PackSat16(V a, V b) { return Narrow<int16_t, int8_t>(a, b); }
  static V PackUSat16(V a, V b) { return Narrow<int16_t, uint8_t>(a, b); }

  // Interleaving: lanes 0, 1, ... of the low (Lo) or high (Hi) halves of a and b, a first.
  template <class T>
  static V Interleave(V a, V b, int firstLane) {
    constexpr int kHalfLanes = 8 / sizeof(T);
    V r = Zero();
    for (int i = 0; i < kHalfLanes; ++i) {
      SetLane<T>(r, 2 * i, Lane<T>(a, firstLane + i));
      SetLane<T>(r, 2 * i + 1, Lane<T>(b, firstLane + i));
    }
    return r;
  }
  // Each even 16-bit lane copied into the odd lane above it.
  static V DupEven16(V a) {
    V r = a;
    for (int i = 0; i < 8; i += 2) SetLane<uint16_t>(r, i + 1, Lane<uint16_t>(a, i));
    return r;
  }

  static V UnpackLo8(V a, V b) { return Interleave<uint8_t>(a, b, 0); }
  static V UnpackHi8(V a, V b) { return Interleave<uint8_t>(a, b, 8); }
  static V UnpackLo16(V a, V b) { return Interleave<uint16_t>(a, b, 0); }
  static V UnpackHi16(V a, V b) { return Interleave<uint16_t>(a, b, 4); }
  static V UnpackLo32(V a, V b) { return Interleave<uint32_t>(a, b, 0); }
  static V UnpackHi32(V a, V b) { return Interleave<uint32_t>(a, b, 2); }
  static V UnpackLo64(V a, V b) { return {{a.half[0], b.half[0]}}; }
  static V UnpackHi64(V a, V b) { return {{a.half[1], b.half[1]}}; }
  // The even-numbered (Evens) or odd-numbered (Odds) 32-bit lanes of a, then those of b.
  static V Evens32(V a, V b) {
    return {{(a.half[0] & 0xFFFFFFFFu) | (a.half[1] << 32), (b.half[0] & 0xFFFFFFFFu) | (b.half[1] << 32)}};
  }
  static V Odds32(V a, V b) {
    return {{(a.half[0] >> 32) | (a.half[1] & ~0xFFFFFFFFull), (b.half[0] >> 32) | (b.half[1] & ~0xFFFFFFFFull)}};
  }

  // Every 16-bit lane set to lane 7.
  static V LastLane16(V a) { return Splat16(static_cast<int16_t>(Lane<uint16_t>(a, 7))); }
  // For values that are the same in every lane of a step: the sum over the steps before each one
  // (none here), and over all of the register's steps (this one).
  static V SumOfPriorSteps16(V) { return Zero(); }
  static V SumOfAllSteps16(V a) { return a; }
  // A register of the Half form as every step of this one (WidenSteps), and this register's
  // first step as the Half form (LowStep): here the form is its own half.
  static V WidenSteps(V a) { return a; }
  static V LowStep(V a) { return a; }

  static void Finish() {}
};

}  // namespace pimconv::simd

#endif
