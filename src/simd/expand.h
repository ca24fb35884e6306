// Kernel of the 24-bit to 32-bit expander, one template over the lane forms of vec128.h.
#ifndef PIMCONV_SIMD_EXPAND_H
#define PIMCONV_SIMD_EXPAND_H

#include <cstdint>

namespace pimconv::simd {

// Rows of width B, G, R pixels (3 x width bytes, no gaps; bottom row first when flip is set)
// become rows of width B, G, R, 255 pixels (4 x width bytes, no gaps, top row first).
template <class L>
void Rgb24ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, int32_t flip);

}  // namespace pimconv::simd

#endif
