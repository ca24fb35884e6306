// Kernels of the expanders to 32-bit pixels, templates over the lane forms of vec128.h.
#ifndef PIMCONV_SIMD_EXPAND_H
#define PIMCONV_SIMD_EXPAND_H

#include <cstdint>

namespace pimconv::simd {

// Rows of width B, G, R pixels (3 x width bytes, no gaps; bottom row first when flip is set)
// become rows of width B, G, R, 255 pixels (4 x width bytes, no gaps, top row first).
template <class L>
void Rgb24ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, int32_t flip);

// A run of width x height 15- or 16-bit words (the product taken as a wrapping signed 32-bit
// count) becomes as many B, G, R, 0 pixels, each field at the top of its byte.
template <class L>
void Rgb555ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);
template <class L>
void Rgb565ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height);

}  // namespace pimconv::simd

#endif
