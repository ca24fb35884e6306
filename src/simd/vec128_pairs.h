// Operations on the 32 bytes of a step that the forms with one step per register (SSE2, MMX,
// portable) all build the same way from their 16-byte loads, stores and packs; the 256-bit form
// has its own, which use the steps' adjacency.
#ifndef PIMCONV_SIMD_VEC128_PAIRS_H
#define PIMCONV_SIMD_VEC128_PAIRS_H

#include <cstddef>
#include <cstdint>

namespace pimconv::simd {

template <class Form>
struct OneStepPairs {
  // The bytes of a and b alternately, a first: the 32 bytes of a step at p.
  template <class V>
  static void StoreInterleaved8(uint8_t* p, V a, V b, std::ptrdiff_t = 0) {
    Form::Store128(p, Form::UnpackLo8(a, b));
    Form::Store128(p + 16, Form::UnpackHi8(a, b));
  }
  // The 32 bytes at p as two registers for PackUSat16Pair, with only lane-wise operations
  // between (span: the loads'): here simply the bytes at p and those 16 on.
  template <class V>
  static void LoadPair128(const uint8_t* p, V (&pair)[2], std::ptrdiff_t = 0) {
    pair[0] = Form::Load128(p);
    pair[1] = Form::Load128(p + 16);
  }
  template <class V>
  static V PackUSat16Pair(V first, V second, std::ptrdiff_t = 0) {
    return Form::PackUSat16(first, second);
  }
};

}  // namespace pimconv::simd

#endif
