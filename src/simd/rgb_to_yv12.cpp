// 32- and 24-bit RGB to YV12, bit for bit the equations of convert/rgb_to_yuv.h: luma per pixel
// truncated, chroma per 2 x 2 block from the block's channel sums, floored.
//
// Four pixels sit in a register as 32-bit lanes, bytes B, G, R, X. Masking the low byte of each
// 16-bit word gives lanes (B, R), so one multiply-add forms 25 B + 66 R of a pixel; the high
// product by (256, 0) gives G alone in the lane. X is never used.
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
// High product by 256 of the word (G << 8 | B), by 0 of (X << 8 | R): G in a 32-bit lane.
constexpr uint64_t kGreenOnly = Pairs16(256, 0);
// Chroma weights of a block's (SB, SR) lanes and of its two columns' green sums.
constexpr uint64_t kU = Pairs16(112, -38), kV = Pairs16(-18, 112);
constexpr int16_t kGreenU = -74, kGreenV = -94;

// Four pixels of a row into one register of 32-bit lanes, bytes B, G, R, X.
struct Rgb32Pixels {
  static constexpr int kBytes = 4;
  template <class L>
  static typename L::V Load4(const uint8_t* p, std::ptrdiff_t span) {
    return L::Load128(p, span);
  }
};

struct Rgb24Pixels {
  static constexpr int kBytes = 3;
  template <class L>
  static typename L::V Load4(const uint8_t* p, std::ptrdiff_t span) {
    return LoadRgb24x4<L>(p, span);
  }
};

// One step: 16 columns of both rows, 16 luma samples per row, 8 U and 8 V samples, taken as two
// halves of 8 columns so that the working set stays in registers.
template <class Form, class Pixels>
void RgbToYv12(const frame::ToYv12Args& a) {
  frame::ForEachSimdStep<Form>(a, [](auto lanes, const auto& rows, std::ptrdiff_t x) {
    using L = decltype(lanes);
    using V = typename L::V;
    constexpr std::ptrdiff_t kPackedSpan = Pixels::kBytes * frame::kSimdStep;
    V luma[2][2], u[2], v[2];  // luma[row][half] in 16-bit lanes; u, v per half in 32-bit lanes
    for (int h = 0; h < 2; ++h) {
      V brSum[2], greenSum;  // per column, both rows added: (B, R) lanes and green in 16 bits
      for (int r = 0; r < 2; ++r) {
        const uint8_t* p = rows.packed[r] + Pixels::kBytes * (x + 8 * h);
        V br[2], greenLanes[2];
        for (int i = 0; i < 2; ++i) {
          const V px = Pixels::template Load4<L>(p + Pixels::kBytes * 4 * i, kPackedSpan);
          br[i] = L::And(px, L::Splat16(0x00FF));
          greenLanes[i] = L::MulHiU16(px, L::Splat64(kGreenOnly));
        }
        // Eight pixels in 16-bit lanes: 25 B + 66 R is at most 23205 and the whole sum at most
        // 56100, so wrapping 16-bit lanes hold it exactly as an unsigned number.
        const V blueRed = L::PackSat32(L::MulAdd16(br[0], L::Splat64(kLumaBR)),
                                       L::MulAdd16(br[1], L::Splat64(kLumaBR)));
        const V green = L::PackSat32(greenLanes[0], greenLanes[1]);
        luma[r][h] = L::template Shr16<8>(L::Add16(blueRed, L::MulLo16(green, L::Splat16(129))));
        for (int i = 0; i < 2; ++i) brSum[i] = r == 0 ? br[i] : L::Add16(brSum[i], br[i]);
        greenSum = r == 0 ? green : L::Add16(greenSum, green);
      }
      // Block sums of B and R: each even column with the odd one after it. Four blocks; every
      // sum is at most 1020. The green sums are paired inside the multiply-adds.
      const V brBlock = L::Add16(L::Evens32(brSum[0], brSum[1]), L::Odds32(brSum[0], brSum[1]));
      // The arithmetic shift floors; the results (-112..111) survive the narrowing unchanged.
      u[h] = L::template Sra32<10>(L::Add32(L::MulAdd16(brBlock, L::Splat64(kU)),
                                            L::MulAdd16(greenSum, L::Splat16(kGreenU))));
      v[h] = L::template Sra32<10>(L::Add32(L::MulAdd16(brBlock, L::Splat64(kV)),
                                            L::MulAdd16(greenSum, L::Splat16(kGreenV))));
    }
    // At most 219 before the offset, so the bytes add without carry.
    for (int r = 0; r < 2; ++r) {
      L::Store128(rows.luma[r] + x, L::Add8(L::PackUSat16(luma[r][0], luma[r][1]), L::Splat16(0x1010)),
                  kLumaSpan);
    }
    // U0..U7, V0..V7 as signed bytes; adding 128 to each byte gives the samples.
    const V planar = L::Add8(L::PackSat16(L::PackSat32(u[0], u[1]), L::PackSat32(v[0], v[1])),
                             L::Splat16(static_cast<int16_t>(0x8080)));
    L::Store64(rows.u + x / 2, planar, kChromaSpan);
    L::StoreHigh64(rows.v + x / 2, planar, kChromaSpan);
  });
  Form::Finish();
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

#if !defined(PIMCONV_SIMD_KERNELS_ONLY)
PIMCONV_EXPORT_TO_YV12(CovRGB32ToYV12, Rgb32ToYv12)
PIMCONV_EXPORT_TO_YV12(CovRGB24ToYV12, Rgb24ToYv12)
#endif
