// Portable form of the 128-bit lane operations: two 64-bit halves, lanes little-endian within
// each half whatever the host's byte order.
#ifndef PIMCONV_SIMD_VEC128_PORTABLE_H
#define PIMCONV_SIMD_VEC128_PORTABLE_H

#include <cstdint>

namespace pimconv::simd {

struct PortableVec {
  struct V {
    uint64_t half[2];
  };

  static constexpr const char* kName = "portable";

  static uint64_t LoadLe64(const uint8_t* p) {
    uint64_t x = 0;
    for (int i = 7; i >= 0; --i) x = (x << 8) | p[i];
    return x;
  }
  static void StoreLe64(uint8_t* p, uint64_t x) {
    for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(x >> (8 * i));
  }

  static V Zero() { return {{0, 0}}; }
  static V Splat64(uint64_t x) { return {{x, x}}; }
  static V Load64(const uint8_t* p) { return {{LoadLe64(p), 0}}; }
  static V Load128(const uint8_t* p) { return {{LoadLe64(p), LoadLe64(p + 8)}}; }
  static void Store64(uint8_t* p, V a) { StoreLe64(p, a.half[0]); }
  static void Store128(uint8_t* p, V a) {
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

  // The low 64-bit lanes of a and b, in that order.
  static V UnpackLo64(V a, V b) { return {{a.half[0], b.half[0]}}; }

  static void Finish() {}
};

}  // namespace pimconv::simd

#endif
