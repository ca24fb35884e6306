// YV12 to 32- and 24-bit RGB with the 6-bit coefficient set, in signed 16-bit lanes:
//   B = clamp((74 (Y - 16) + 129 u) >> 6), G = clamp((74 (Y - 16) - (25 u + 52 v)) >> 6),
//   R = clamp((74 (Y - 16) + 102 v) >> 6), u = U - 128, v = V - 128.
// Additions saturate: only the blue sum can pass 32767 (luma 238 and above with U 245 and
// above), and saturating it still gives 255, where wrapping would give 0.
#include "pimconv.h"
#include "simd/pixels24.h"
#include "simd/pixels32.h"
#include "simd/vec128.h"
#include "simd/yuv.h"

namespace pimconv::simd {

namespace {

// Sixteen pixels of a row, given as their B, G and R bytes: as B, G, R, 0 ...
struct Rgb32Pixels {
  static constexpr int kBytes = 4;
  template <class L>
  static void Store16(uint8_t* p, typename L::V b, typename L::V g, typename L::V r,
                      std::ptrdiff_t span) {
    StoreRgb32x16<L>(p, {b, g, r, L::Zero()}, span);
  }
};

// ... or as B, G, R.
struct Rgb24Pixels {
  static constexpr int kBytes = 3;
  template <class L>
  static void Store16(uint8_t* p, typename L::V b, typename L::V g, typename L::V r,
                      std::ptrdiff_t span) {
    StoreRgb24x16<L>(p, b, g, r, span);
  }
};

// The chroma part of one channel for 16 columns: each chroma sample's term serves its two
// columns. The luma offset -74 x 16 is folded in here, so the luma part is just 74 Y; the sums
// are the same numbers, so saturation and results are unchanged.
template <class L>
struct ChannelTerms {
  typename L::V left, right;  // columns 0..7 and 8..15

  static ChannelTerms Of(typename L::V perSample) {
    return {L::UnpackLo16(perSample, perSample), L::UnpackHi16(perSample, perSample)};
  }
};

// A channel's 16 bytes: the two halves' sums shifted (arithmetic) and packed with clamping.
template <class L, class Add>
inline typename L::V Channel(const typename L::V (&luma)[2], const ChannelTerms<L>& t, Add add) {
  return L::PackUSat16(L::template Sra16<6>(add(luma[0], t.left)),
                       L::template Sra16<6>(add(luma[1], t.right)));
}

// One step: 16 columns of both rows, 8 U and 8 V samples.
template <class Form, class Pixels>
void Yv12ToRgb(const frame::FromYv12Args& a) {
  frame::ForEachSimdStep<Form>(a, [](auto lanes, const auto& rows, std::ptrdiff_t x) {
    using L = decltype(lanes);
    using V = typename L::V;
    const V zero = L::Zero(), bias = L::Splat16(128), lumaOffset = L::Splat16(74 * 16);
    const V u = L::Sub16(L::UnpackLo8(L::Load64(rows.u + x / 2, kChromaSpan), zero), bias);
    const V v = L::Sub16(L::UnpackLo8(L::Load64(rows.v + x / 2, kChromaSpan), zero), bias);
    const auto blue = ChannelTerms<L>::Of(L::Sub16(L::MulLo16(u, L::Splat16(129)), lumaOffset));
    const auto red = ChannelTerms<L>::Of(L::Sub16(L::MulLo16(v, L::Splat16(102)), lumaOffset));
    const V greenSum =
        L::AddSat16(L::MulLo16(u, L::Splat16(25)), L::MulLo16(v, L::Splat16(52)));
    const auto green = ChannelTerms<L>::Of(L::Add16(greenSum, lumaOffset));  // subtracted
    for (int r = 0; r < 2; ++r) {
      const V y = L::Load128(rows.luma[r] + x, kLumaSpan);
      const V luma[2] = {L::MulLo16(L::UnpackLo8(y, zero), L::Splat16(74)),
                         L::MulLo16(L::UnpackHi8(y, zero), L::Splat16(74))};
      Pixels::template Store16<L>(rows.packed[r] + Pixels::kBytes * x,
                                  Channel<L>(luma, blue, L::AddSat16),
                                  Channel<L>(luma, green, L::SubSat16),
                                  Channel<L>(luma, red, L::AddSat16),
                                  Pixels::kBytes * frame::kSimdStep);
    }
  });
  Form::Finish();
}

}  // namespace

template <class L>
void Yv12ToRgb32(const frame::FromYv12Args& a) {
  Yv12ToRgb<L, Rgb32Pixels>(a);
}
template <class L>
void Yv12ToRgb24(const frame::FromYv12Args& a) {
  Yv12ToRgb<L, Rgb24Pixels>(a);
}

#define PIMCONV_INSTANTIATE(Form)                               \
  template void Yv12ToRgb32<Form>(const frame::FromYv12Args&);  \
  template void Yv12ToRgb24<Form>(const frame::FromYv12Args&);
PIMCONV_SIMD_FORMS(PIMCONV_INSTANTIATE)
#undef PIMCONV_INSTANTIATE

}  // namespace pimconv::simd

#if !defined(PIMCONV_SIMD_KERNELS_ONLY)
PIMCONV_EXPORT_FROM_YV12(CovYV12ToRGB32, Yv12ToRgb32)
PIMCONV_EXPORT_FROM_YV12(CovYV12ToRGB24, Yv12ToRgb24)
#endif
