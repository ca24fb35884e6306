// Kernels of the SIMD converters between YV12 and packed RGB, YUY2 and UYVY: one template per
// converter over the lane forms of vec128.h, instantiated for every form the compiler builds.
// All of them walk the padded width (a multiple of 16 columns) on both rows of each row pair.
#ifndef PIMCONV_SIMD_YUV_H
#define PIMCONV_SIMD_YUV_H

#include "frame/walk.h"
#include "pimconv.h"
#include "simd/vec128.h"

namespace pimconv::simd {

// B, G, R, X (32-bit) and B, G, R (24-bit) pixels to YV12 by the library's RGB-to-YUV equations.
template <class L>
void Rgb32ToYv12(const frame::ToYv12Args& a);
template <class L>
void Rgb24ToYv12(const frame::ToYv12Args& a);

// YV12 to B, G, R, 0 (32-bit) and B, G, R (24-bit) pixels by the 6-bit coefficient set.
template <class L>
void Yv12ToRgb32(const frame::FromYv12Args& a);
template <class L>
void Yv12ToRgb24(const frame::FromYv12Args& a);

// Packed 4:2:2 to YV12 (luma copied, the two rows' chroma averaged) and back (chroma repeated).
template <class L>
void UyvyToYv12(const frame::ToYv12Args& a);
template <class L>
void Yuy2ToYv12(const frame::ToYv12Args& a);
template <class L>
void Yv12ToUyvy(const frame::FromYv12Args& a);
template <class L>
void Yv12ToYuy2(const frame::FromYv12Args& a);

}  // namespace pimconv::simd

// The exported converters: the argument lists of the public header handed to a kernel's native
// form.
#define PIMCONV_EXPORT_TO_YV12(name, kernel)                                                      \
  extern "C" void PIMCONV_CALL name(const uint8_t* src, int32_t srcStride, uint8_t* dstY,        \
                                    uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,            \
                                    int32_t dstUVStride, int32_t width, int32_t height,          \
                                    int32_t flip) {                                              \
    pimconv::simd::kernel<pimconv::simd::NativeVec>(                                              \
        {src, srcStride, dstY, dstU, dstV, dstYStride, dstUVStride, width, height, flip});        \
  }
#define PIMCONV_EXPORT_FROM_YV12(name, kernel)                                                    \
  extern "C" void PIMCONV_CALL name(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,        \
                                    const uint8_t* srcU, const uint8_t* srcV, int32_t srcYStride, \
                                    int32_t srcUVStride, int32_t width, int32_t height,          \
                                    int32_t flip) {                                              \
    pimconv::simd::kernel<pimconv::simd::NativeVec>(                                              \
        {dst, dstStride, srcY, srcU, srcV, srcYStride, srcUVStride, width, height, flip});        \
  }

#endif
