// The library's two sets of YUV-to-RGB coefficients. Both come from the BT.601 studio-range
// equations, with u = U - 128, v = V - 128 and the luma stretched from 16..235 to 0..255:
//   R = 1.164 (Y - 16) + 1.596 v
//   G = 1.164 (Y - 16) - 0.391 u - 0.813 v
//   B = 1.164 (Y - 16) + 2.018 u
// (1.164 = 255 / 219; 1.596 = 1.402 x 255 / 224, 0.391 = 0.344 x 255 / 224, 0.813 = 0.714 x
// 255 / 224, 2.018 = 1.772 x 255 / 224.) Each set is these factors times a power of two, rounded
// to whole numbers; results of the two sets differ by at most 2 levels per channel.
#ifndef PIMCONV_CONVERT_YUV_TO_RGB_H
#define PIMCONV_CONVERT_YUV_TO_RGB_H

#include <cstdint>

namespace pimconv {

constexpr int32_t kLumaZero = 16, kChromaZero = 128;

// The even-size (plain) converters' set: factors times 8192 (13 fractional bits), the multipliers of the
// colour tables; a channel sum is floored by the shift by 13 and clamped to 0..255.
struct Yuv13 {
  static constexpr int32_t kShift = 13;
  static constexpr int32_t kY = 9535;    // 1.164 x 8192 = 9535.5
  static constexpr int32_t kVr = 13074;  // 1.596 x 8192 = 13074.4
  static constexpr int32_t kVg = 6660;   // 0.813 x 8192 = 6660.1, subtracted from green
  static constexpr int32_t kUg = 3203;   // 0.391 x 8192 = 3203.1, subtracted from green
  static constexpr int32_t kUb = 16531;  // 2.018 x 8192 = 16531.5
};

// The SIMD converters' set: factors times 64 (6 fractional bits), small enough for products in
// signed 16-bit lanes; a channel sum is floored by the shift by 6 and saturated to 0..255.
struct Yuv6 {
  static constexpr int32_t kShift = 6;
  static constexpr int32_t kY = 74;    // 1.164 x 64 = 74.5
  static constexpr int32_t kVr = 102;  // 1.596 x 64 = 102.1
  static constexpr int32_t kVg = 52;   // 0.813 x 64 = 52.0, subtracted from green
  static constexpr int32_t kUg = 25;   // 0.391 x 64 = 25.0, subtracted from green
  static constexpr int32_t kUb = 129;  // 2.018 x 64 = 129.2
};

}  // namespace pimconv

#endif
