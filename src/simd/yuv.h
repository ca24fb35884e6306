// Kernels of the SIMD converters between YV12 and packed RGB, YUY2 and UYVY: one template per
// converter over the lane forms of vec128.h, instantiated for the native form (the tests build
// the other forms into objects of their own).
// All of them walk the padded width (a multiple of 16 columns) on both rows of each row pair.
#ifndef PIMCONV_SIMD_YUV_H
#define PIMCONV_SIMD_YUV_H

#include "frame/frame_exports.h"
#include "frame/row_carry.h"
#include "frame/walk.h"
#include "pimconv.h"
#include "simd/vec128.h"

namespace pimconv::simd {

// Bytes from one 16-column step's first column to the next step's: the span of each stream.
inline constexpr std::ptrdiff_t kLumaSpan = frame::kSimdStep, kChromaSpan = frame::kSimdStep / 2;

// A step's U and V samples from one register to chroma row `rows.u`, `rows.v` at column x: with
// kHalves (a wide form's kernel gathers them so) U in the register's low half and V in its high
// half; otherwise U0..U7 and V0..V7 in the low and high 8 bytes of each step's 128 bits.
template <class L, bool kHalves, class Rows>
void StoreChroma(const Rows& rows, std::ptrdiff_t x, typename L::V planar) {
  if constexpr (kHalves) {
    L::StoreLowHalf(rows.u + x / 2, planar);
    L::StoreHighHalf(rows.v + x / 2, planar);
  } else {
    L::Store64(rows.u + x / 2, planar, kChromaSpan);
    L::StoreHigh64(rows.v + x / 2, planar, kChromaSpan);
  }
}

// A 64-bit pattern of two 16-bit values repeated, for Splat64: the weights of a multiply-add.
constexpr uint64_t Pairs16(int16_t first, int16_t second) {
  const uint64_t pair = static_cast<uint16_t>(first) | (uint64_t{static_cast<uint16_t>(second)} << 16);
  return pair | (pair << 32);
}

// B, G, R, X (32-bit) and B, G, R (24-bit) pixels to YV12 by the library's RGB-to-YUV equations.
template <class L>
void Rgb32ToYv12(const frame::ToYv12Args& a);
template <class L>
void Rgb24ToYv12(const frame::ToYv12Args& a);
// The same equations over the even width: 32-bit X, R, G, B (ARGB), R, G, B, X (RGBA),
// X, B, G, R (ABGR) in memory order, and RGB555 and RGB565 words.
template <class L>
void ArgbToYv12(const frame::ToYv12Args& a);
template <class L>
void RgbaToYv12(const frame::ToYv12Args& a);
template <class L>
void AbgrToYv12(const frame::ToYv12Args& a);
template <class L>
void Rgb555ToYv12(const frame::ToYv12Args& a);
template <class L>
void Rgb565ToYv12(const frame::ToYv12Args& a);

// YV12 to B, G, R, 0 (32-bit) and B, G, R (24-bit) pixels by the 6-bit coefficient set.
template <class L>
void Yv12ToRgb32(const frame::FromYv12Args& a);
template <class L>
void Yv12ToRgb24(const frame::FromYv12Args& a);

// YV12 to packed RGB by the 13-bit table sums over the even width: 32-bit X, R, G, B (ARGB),
// R, G, B, X (RGBA), X, B, G, R (ABGR) in memory order with X = 255, and RGB555 and RGB565 words
// with their carries along each row.
template <class L>
void Yv12ToArgb(const frame::FromYv12Args& a);
template <class L>
void Yv12ToRgba(const frame::FromYv12Args& a);
template <class L>
void Yv12ToAbgr(const frame::FromYv12Args& a);
template <class L>
void Yv12ToRgb555(const frame::FromYv12Args& a);
template <class L>
void Yv12ToRgb565(const frame::FromYv12Args& a);
// The same two, each row starting from and handing back its carry (frame/row_carry.h).
template <class L>
void Yv12ToRgb555(const frame::FromYv12Args& a, frame::Rgb16Carry* carries);
template <class L>
void Yv12ToRgb565(const frame::FromYv12Args& a, frame::Rgb16Carry* carries);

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

// The exported converters take a kernel's native form. An object of kernels alone (one form
// built for the tests) defines PIMCONV_SIMD_KERNELS_ONLY and exports nothing.
#define PIMCONV_EXPORT_TO_YV12(name, kernel) \
  PIMCONV_DEFINE_TO_YV12(name, pimconv::simd::kernel<pimconv::simd::NativeVec>)
#define PIMCONV_EXPORT_FROM_YV12(name, kernel) \
  PIMCONV_DEFINE_FROM_YV12(name, pimconv::simd::kernel<pimconv::simd::NativeVec>)

#endif
