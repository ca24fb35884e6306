// The library's one set of RGB-to-YUV equations (studio range, 8-bit weights). Every converter to
// YV12 gives exactly these values, whatever instructions it is written with.
#ifndef PIMCONV_CONVERT_RGB_TO_YUV_H
#define PIMCONV_CONVERT_RGB_TO_YUV_H

#include <cstdint>

namespace pimconv {

// Luma of one pixel: the weighted sum is at most 56100, so the truncating shift gives 16..235.
constexpr uint8_t LumaOf(int32_t r, int32_t g, int32_t b) {
  return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b) >> 8) + 16);
}

// Chroma of a 2 x 2 block from the block's channel sums (0..1020 each). Averaging and weighting
// share one shift by 10, which floors the signed sum (an arithmetic shift, as C++17 compilers
// all do it and C++20 requires); the results stay within 16..239, so no clamp is needed.
constexpr uint8_t ChromaUOf(int32_t rs, int32_t gs, int32_t bs) {
  return static_cast<uint8_t>(((112 * bs - 74 * gs - 38 * rs) >> 10) + 128);
}
constexpr uint8_t ChromaVOf(int32_t rs, int32_t gs, int32_t bs) {
  return static_cast<uint8_t>(((112 * rs - 94 * gs - 18 * bs) >> 10) + 128);
}

static_assert(LumaOf(255, 255, 255) == 235 && LumaOf(0, 0, 0) == 16);
static_assert(ChromaUOf(1020, 0, 0) == 90 && ChromaVOf(1020, 0, 0) == 239);

}  // namespace pimconv

#endif
