// 32- and 24-bit RGB to YV12, bit for bit the equations of convert/rgb_to_yuv.h: luma per pixel
// truncated, chroma per 2 x 2 block from the block's channel sums, floored.
//
// The pixels' bytes B, G, R, X are taken as 16-bit words (G << 8 | B) and (X << 8 | R): masking
// the low bytes gives lanes B, R and shifting gives G, X, so one multiply-add of each against a
// coefficient pair forms a pixel's weighted sum in one 32-bit lane (X always meets weight 0).
#include "pimconv.h"
#include "simd/pixels24.h"
#include "simd/vec128.h"
#include "simd/yuv.h"

namespace pimconv::simd {

namespace {

constexpr uint64_t Pairs16(int16_t first, int16_t second) {
  const uint64_t pair = static_cast<uint16_t>(first) | (uint64_t{static_cast<uint16_t>(second)} << 16);
  return pair | (pair << 32);
}

// Coefficient pairs for the (B, R) and the (G, X) lanes.
constexpr uint64_t kLumaBR = Pairs16(25, 66), kLumaGX = Pairs16(129, 0);
constexpr uint64_t kUBR = Pairs16(112, -38), kUGX = Pairs16(-74, 0);
constexpr uint64_t kVBR = Pairs16(-18, 112), kVGX = Pairs16(-94, 0);

// Sixteen pixels of a row into four registers of 32-bit lanes, bytes B, G, R, X.
struct Rgb32Pixels {
  static constexpr int kBytes = 4;
  template <class L>
  static void Load16(const uint8_t* p, typename L::V (&px)[4]) {
    for (int i = 0; i < 4; ++i) px[i] = L::Load128(p + 16 * i);
  }
};

struct Rgb24Pixels {
  static constexpr int kBytes = 3;
  template <class L>
  static void Load16(const uint8_t* p, typename L::V (&px)[4]) {
    for (int i = 0; i < 4; ++i) px[i] = LoadRgb24x4<L>(p + 12 * i);
  }
};

// A weighted sum per 32-bit lane: (B, R) lanes times one pair plus (G, X) lanes times another.
template <class L>
inline typename L::V Weigh(typename L::V br, typename L::V gx, uint64_t brWeights,
                           uint64_t gxWeights) {
  return L::Add32(L::MulAdd16(br, L::Splat64(brWeights)), L::MulAdd16(gx, L::Splat64(gxWeights)));
}

// One step: 16 columns of both rows, 16 luma samples per row, 8 U and 8 V samples.
template <class L, class Pixels>
void RgbToYv12(const frame::ToYv12Args& a) {
  using V = typename L::V;
  frame::ForEachSimdStep(a, [](const auto& rows, std::ptrdiff_t x) {
    const V lowBytes = L::Splat16(0x00FF);
    V br[2][4], gx[2][4];
    for (int r = 0; r < 2; ++r) {
      V px[4], luma[4];
      Pixels::template Load16<L>(rows.packed[r] + Pixels::kBytes * x, px);
      for (int i = 0; i < 4; ++i) {
        br[r][i] = L::And(px[i], lowBytes);
        gx[r][i] = L::template Shr16<8>(px[i]);
        luma[i] = L::template Shr32<8>(Weigh<L>(br[r][i], gx[r][i], kLumaBR, kLumaGX));
      }
      const V offset = L::Splat16(16);
      L::Store128(rows.luma[r] + x,
                  L::PackUSat16(L::Add16(L::PackSat32(luma[0], luma[1]), offset),
                                L::Add16(L::PackSat32(luma[2], luma[3]), offset)));
    }
    // Block sums: the two rows added, then each even pixel with the odd one after it. Two
    // registers of four blocks each; every sum is at most 1020, so 16 bits hold it.
    V u[2], v[2];
    for (int h = 0; h < 2; ++h) {
      const V br0 = L::Add16(br[0][2 * h], br[1][2 * h]), br1 = L::Add16(br[0][2 * h + 1], br[1][2 * h + 1]);
      const V gx0 = L::Add16(gx[0][2 * h], gx[1][2 * h]), gx1 = L::Add16(gx[0][2 * h + 1], gx[1][2 * h + 1]);
      const V brBlock = L::Add16(L::Evens32(br0, br1), L::Odds32(br0, br1));
      const V gxBlock = L::Add16(L::Evens32(gx0, gx1), L::Odds32(gx0, gx1));
      // The arithmetic shift floors; the results (-112..111) survive the narrowing unchanged.
      u[h] = L::template Sra32<10>(Weigh<L>(brBlock, gxBlock, kUBR, kUGX));
      v[h] = L::template Sra32<10>(Weigh<L>(brBlock, gxBlock, kVBR, kVGX));
    }
    const V offset = L::Splat16(128);
    const V planar = L::PackUSat16(L::Add16(L::PackSat32(u[0], u[1]), offset),
                                   L::Add16(L::PackSat32(v[0], v[1]), offset));
    L::Store64(rows.u + x / 2, planar);
    L::StoreHigh64(rows.v + x / 2, planar);
  });
  L::Finish();
}

}  // namespace

template <class L>
void Rgb32ToYv12(const frame::ToYv12Args& a) {
  RgbToYv12<L, Rgb32Pixels>(a);
}
template <class L>
void Rgb24ToYv12(const frame::ToYv12Args& a) {
  RgbToYv12<L, Rgb24Pixels>(a);
}

#define PIMCONV_INSTANTIATE(Form)                               \
  template void Rgb32ToYv12<Form>(const frame::ToYv12Args&);    \
  template void Rgb24ToYv12<Form>(const frame::ToYv12Args&);
PIMCONV_SIMD_FORMS(PIMCONV_INSTANTIATE)
#undef PIMCONV_INSTANTIATE

}  // namespace pimconv::simd

PIMCONV_EXPORT_TO_YV12(CovRGB32ToYV12, Rgb32ToYv12)
PIMCONV_EXPORT_TO_YV12(CovRGB24ToYV12, Rgb24ToYv12)
