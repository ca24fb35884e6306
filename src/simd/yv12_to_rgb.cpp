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

// Sixteen pixels of a row, given as their B, G and R bytes (columns 0..15 in order, or with
// kEvenOdd the even columns' bytes first and the odd columns' after): as B, G, R, 0 ...
struct Rgb32Pixels {
  static constexpr int kBytes = 4;
  static constexpr bool kEvenOdd = false;
  template <class L>
  static void Store16(uint8_t* p, typename L::V b, typename L::V g, typename L::V r,
                      std::ptrdiff_t span) {
    StoreRgb32x16<L>(p, {b, g, r, L::Zero()}, span);
  }
};

// ... or as B, G, R. The 24-bit writer takes the even columns' bytes and the odd ones' from the
// two halves of a register with byte unpacks, far fewer operations than shifts and masks.
struct Rgb24Pixels {
  static constexpr int kBytes = 3;
  static constexpr bool kEvenOdd = true;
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
  typename L::V left, right;  // columns 0..7 and 8..15, or the even and the odd ones

  template <bool kEvenOdd>
  static ChannelTerms Of(typename L::V perSample) {
    if constexpr (kEvenOdd) return {perSample, perSample};  // sample i: columns 2i and 2i + 1
    else return {L::UnpackLo16(perSample, perSample), L::UnpackHi16(perSample, perSample)};
  }
};

// A row's 16 luma bytes as 74 Y in the 16-bit lanes of the same two halves.
template <class L, bool kEvenOdd>
inline void LumaTerms(typename L::V y, typename L::V (&luma)[2]) {
  const typename L::V factor = L::Splat16(74);
  if constexpr (kEvenOdd) {
    luma[0] = L::MulLo16(L::And(y, L::Splat16(0x00FF)), factor);
    luma[1] = L::MulLo16(L::template Shr16<8>(y), factor);
  } else {
    luma[0] = L::MulLo16(L::UnpackLo8(y, L::Zero()), factor);
    luma[1] = L::MulLo16(L::UnpackHi8(y, L::Zero()), factor);
  }
}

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
    using Terms = ChannelTerms<L>;
    constexpr bool kEvenOdd = Pixels::kEvenOdd;
    const auto blue =
        Terms::template Of<kEvenOdd>(L::Sub16(L::MulLo16(u, L::Splat16(129)), lumaOffset));
    const auto red =
        Terms::template Of<kEvenOdd>(L::Sub16(L::MulLo16(v, L::Splat16(102)), lumaOffset));
    const V greenSum =
        L::AddSat16(L::MulLo16(u, L::Splat16(25)), L::MulLo16(v, L::Splat16(52)));
    const auto green = Terms::template Of<kEvenOdd>(L::Add16(greenSum, lumaOffset));  // subtracted
    for (int r = 0; r < 2; ++r) {
      V luma[2];
      LumaTerms<L, kEvenOdd>(L::Load128(rows.luma[r] + x, kLumaSpan), luma);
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
