// Lane operations of forms this test program is not compiled for, as functions on plain bytes:
// the AVX2 form and its 128-bit half (SSE2 operations with SSSE3's byte shuffle), from an object
// compiled for AVX2 (support/shuffle_lanes_avx2.cpp). That object holds no standard-library
// code, whose copies built for AVX2 the linker could otherwise pick for the whole program.
#ifndef PIMCONV_TESTS_SUPPORT_SHUFFLE_LANES_H
#define PIMCONV_TESTS_SUPPORT_SHUFFLE_LANES_H

#include <cstddef>
#include <cstdint>

namespace pimconv::test {

// One form's operations; each register is 16 x steps bytes.
struct ForeignLaneOps {
  const char* name;
  int steps;
  // ShuffleBytes(a, indices); AlignBytes<N>(high, low) for N = 4, 8 or 12.
  void (*shuffle)(const uint8_t* a, const uint8_t* indices, uint8_t* out);
  void (*align)(const uint8_t* high, const uint8_t* low, int n, uint8_t* out);
  // Select32<2, 1, 3, 0>(a, b).
  void (*select32)(const uint8_t* a, const uint8_t* b, uint8_t* out);
  // n (2 or 4) registers loaded with Load128(src + 16 k, span), stored with StoreRun(dst, span).
  void (*copyRun)(const uint8_t* src, uint8_t* dst, int n, std::ptrdiff_t span);
};

// The AVX2 form, then its half.
extern const ForeignLaneOps kAvx2LaneOps[2];

}  // namespace pimconv::test

#endif
