// 32- and 24-bit RGB to YV12, bit for bit the equations of convert/rgb_to_yuv.h: luma per pixel
// truncated, chroma per 2 x 2 block from the block's channel sums, floored.
//
// The pixels' bytes B, G, R, X are taken as 16-bit words (G << 8 | B) and (X << 8 | R): masking
// the low bytes gives lanes (B, R), so one multiply-add forms 25 B + 66 R of a pixel in a 32-bit
// lane; shifting and masking gives G alone. X is never used.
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

// Luma weights for the (B, R) lanes; green's weight 129 goes on its own.
constexpr uint64_t kLumaBR = Pairs16(25, 66);
// The chroma weights add up to 0, so with the block's sums taken as differences from green,
// (SB - SG, SR - SG), one pair of weights gives each: U = 112 (SB - SG) - 38 (SR - SG) and
// V = -18 (SB - SG) + 112 (SR - SG), the same integers as the three-term sums.
constexpr uint64_t kU = Pairs16(112, -38), kV = Pairs16(-18, 112);

// Eight pixels of a row into two registers of 32-bit lanes, bytes B, G, R, X.
struct Rgb32Pixels {
  static constexpr int kBytes = 4;
  template <class L>
  static void Load8(const uint8_t* p, typename L::V (&px)[2]) {
    px[0] = L::Load128(p);
    px[1] = L::Load128(p + 16);
  }
};

struct Rgb24Pixels {
  static constexpr int kBytes = 3;
  template <class L>
  static void Load8(const uint8_t* p, typename L::V (&px)[2]) {
    px[0] = LoadRgb24x4<L>(p);
    px[1] = LoadRgb24x4<L>(p + 12);
  }
};

// One step: 16 columns of both rows, 16 luma samples per row, 8 U and 8 V samples, taken as
// two halves of 8 columns so that the working set stays in registers.
template <class L, class Pixels>
void RgbToYv12(const frame::ToYv12Args& a) {
  using V = typename L::V;
  frame::ForEachSimdStep(a, [](const auto& rows, std::ptrdiff_t x) {
    const V lowBytes = L::Splat16(0x00FF), lowWords = L::Splat64(0x0000FFFF0000FFFFull);
    V luma[2][2], u[2], v[2];  // luma[row][half] in 16-bit lanes; u, v per half in 32-bit lanes
    for (int h = 0; h < 2; ++h) {
      V brSum[2], greenSum;  // the two rows' (B, R) lanes and green lanes added
      for (int r = 0; r < 2; ++r) {
        V px[2], br[2], green[2];
        Pixels::template Load8<L>(rows.packed[r] + Pixels::kBytes * (x + 8 * h), px);
        for (int i = 0; i < 2; ++i) {
          br[i] = L::And(px[i], lowBytes);
          green[i] = L::And(L::template Shr16<8>(px[i]), lowWords);
          brSum[i] = r == 0 ? br[i] : L::Add16(brSum[i], br[i]);
        }
        // Eight pixels in 16-bit lanes: 25 B + 66 R is at most 23205 and the whole sum at most
        // 56100, so wrapping 16-bit lanes hold it exactly as an unsigned number.
        const V blueRed = L::PackSat32(L::MulAdd16(br[0], L::Splat64(kLumaBR)),
                                       L::MulAdd16(br[1], L::Splat64(kLumaBR)));
        const V green16 = L::PackSat32(green[0], green[1]);
        luma[r][h] = L::template Shr16<8>(L::Add16(blueRed, L::MulLo16(green16, L::Splat16(129))));
        greenSum = r == 0 ? green16 : L::Add16(greenSum, green16);
      }
      // Block sums: each even pixel with the odd one after it. Four blocks; every sum is at most
      // 1020, so 16 bits hold it.
      const V brBlock = L::Add16(L::Evens32(brSum[0], brSum[1]), L::Odds32(brSum[0], brSum[1]));
      const V greenBlock = L::MulAdd16(greenSum, L::Splat16(1));  // (SG, 0) per block
      const V fromGreen = L::Sub16(brBlock, L::DupEven16(greenBlock));  // within -1020..1020
      // The arithmetic shift floors; the results (-112..111) survive the narrowing unchanged.
      u[h] = L::template Sra32<10>(L::MulAdd16(fromGreen, L::Splat64(kU)));
      v[h] = L::template Sra32<10>(L::MulAdd16(fromGreen, L::Splat64(kV)));
    }
    const V lumaOffset = L::Splat16(16);
    for (int r = 0; r < 2; ++r) {
      L::Store128(rows.luma[r] + x, L::PackUSat16(L::Add16(luma[r][0], lumaOffset),
                                                  L::Add16(luma[r][1], lumaOffset)));
    }
    const V chromaOffset = L::Splat16(128);
    const V planar = L::PackUSat16(L::Add16(L::PackSat32(u[0], u[1]), chromaOffset),
                                   L::Add16(L::PackSat32(v[0], v[1]), chromaOffset));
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
