// Packed RGB to YV12, bit for bit the equations of convert/rgb_to_yuv.h: luma per pixel
// truncated, chroma per 2 x 2 block from the block's channel sums, floored. One kernel for every
// source layout (32-bit B, G, R, X and its three other byte orders, 24-bit, RGB555, RGB565); a
// reader per layout gives four pixels at a time as the kernel's two kinds of lanes.
//
// The kernel takes a pixel's blue and red as the two 16-bit halves of a 32-bit lane, so one
// multiply-add forms 25 B + 66 R, and its green alone in a 32-bit lane. On forms with the byte
// shuffle the 32-bit layouts compute their samples another way (ByteWeightSamples), which weights
// the pixels' bytes directly. The fourth byte of a 32-bit pixel is never used.
#include <cstddef>
#include <cstdint>

#include "pimconv.h"
#include "simd/pixels16.h"
#include "simd/pixels24.h"
#include "simd/vec128.h"
#include "simd/yuv.h"

namespace pimconv::simd {

namespace {

// Weights of the (B, R) lanes, or of (R, B) lanes where a reader gives red first: luma, and
// chroma of a block's (SB, SR) sums; green's weights go on their own.
template <bool kRedFirst>
constexpr uint64_t BlueRed(int16_t blue, int16_t red) {
  return kRedFirst ? Pairs16(red, blue) : Pairs16(blue, red);
}
constexpr int16_t kGreenU = -74, kGreenV = -94;

// Whether the readers' wide loads read on past their eight pixels where others follow, saving
// shifts: SSE2 on x86-64 (with 32-bit x86's eight registers it measured slower).
template <class L>
inline constexpr bool kReadOn = L::kFewLoads && L::kRegisters >= 16;

// The readers give eight pixels of a row: (B, R) lanes of pixels 0..3 at blueRed[0] and 4..7 at
// blueRed[1], and the eight greens in 16-bit lanes. Load8's kReadable is how many bytes from p
// may be read: the eight pixels' own, or more where the step's other pixels follow them.
// kGreenByShifts: the reader takes the greens with shifts, so that the kernel divides luma by
// 256 with a high product where that is one instruction, leaving the shifts fewer (measured
// 3-4% faster on SSE2 for those layouts, slower for the others and with 32-bit x86's eight
// registers).
//
// 32-bit pixels with blue, green and red at bytes B, G, R (the other byte unused), read as two
// registers of four. Load8 takes each step's eight columns as two groups of four; LoadWhole8
// takes the eight columns' pixels as two full registers, the second one register's width on, for
// a kernel that puts the columns back in order at its stores (see RgbToYv12Step).
//
// Per 16-bit word: the low byte alone is a mask, the high byte a shift. The eight greens: a green
// in the high byte of the low half is the high product by 256 of that half (G << 8 | x) where
// that product is one instruction; otherwise the half that holds it, sign-extended (a shift, or
// a multiply-add by 1 and 0 for the low half) so that it packs unchanged, then one shift or mask
// of the eight packed words. Where the reader may read on (kReadOn) and the byte after a group
// of four may be read, a green in byte 1 is instead the low byte of each lane of a second load
// one byte on: a mask where the others take a multiply (measured 2-3% faster on SSE2).
template <int B, int G, int R>
struct Rgb32Pixels {
  static_assert(B % 2 == R % 2 && B / 2 != R / 2, "blue and red take the same byte of each half");
  static constexpr bool kWholeLoads = true;
  static constexpr int kBytes = 4;
  static constexpr bool kRedFirst = R < B;
  static constexpr bool kGreenByShifts = G == 2;
  static constexpr bool kOverlapSteps = G == 1;
  // Shuffle indices for forms with the byte shuffle: the bytes of pixels 2k and 2k + 1 as B, G,
  // R, G, the order in which ByteWeightSamples' multiply-adds take them.
  static constexpr uint64_t ToBgrg(int k) { return Bgrg(2 * k) | Bgrg(2 * k + 1) << 32; }
  static constexpr uint64_t Bgrg(int k) {
    return static_cast<uint64_t>(4 * k + B) | static_cast<uint64_t>(4 * k + G) << 8 |
           static_cast<uint64_t>(4 * k + R) << 16 | static_cast<uint64_t>(4 * k + G) << 24;
  }
  template <class L, int kReadable = 8 * kBytes>
  static void Load8(const uint8_t* p, std::ptrdiff_t span, typename L::V (&blueRed)[2],
                    typename L::V& green) {
    if constexpr (G == 1 && kReadOn<L>) {
      using V = typename L::V;
      const V px[2] = {L::Load128(p, span), L::Load128(p + 4 * kBytes, span)};
      for (int i = 0; i < 2; ++i) blueRed[i] = BlueRedLanes<L>(px[i]);
      const V low = L::Splat64(0x000000FF000000FFull);
      V second;
      if constexpr (kReadable > 8 * kBytes) {
        second = L::And(L::Load128(p + 4 * kBytes + 1, span), low);
      } else {
        second = GreenLanes<L>(px[1]);
      }
      green = L::PackSat32(L::And(L::Load128(p + 1, span), low), second);
    } else {
      LoadTwice<L>(p, 4 * kBytes, span, blueRed, green);
    }
  }
  template <class L>
  static void LoadWhole8(const uint8_t* p, typename L::V (&blueRed)[2], typename L::V& green) {
    LoadTwice<L>(p, 4 * kBytes * L::kSteps, 4 * kBytes, blueRed, green);
  }
  template <class L>
  static void LoadTwice(const uint8_t* p, std::ptrdiff_t gap, std::ptrdiff_t span,
                        typename L::V (&blueRed)[2], typename L::V& green) {
    const typename L::V px[2] = {L::Load128(p, span), L::Load128(p + gap, span)};
    for (int i = 0; i < 2; ++i) blueRed[i] = BlueRedLanes<L>(px[i]);
    if constexpr (G == 2) {
      green = L::And(L::PackSat32(L::template Sra32<16>(px[0]), L::template Sra32<16>(px[1])),
                     L::Splat16(0x00FF));
    } else if constexpr (G == 1 && !L::kUnsignedHighProduct) {
      const typename L::V lowHalf = L::Splat64(Pairs16(1, 0));
      green = L::template Shr16<8>(L::PackSat32(L::MulAdd16(px[0], lowHalf), L::MulAdd16(px[1], lowHalf)));
    } else {
      green = L::PackSat32(GreenLanes<L>(px[0]), GreenLanes<L>(px[1]));
    }
  }
  template <class L>
  static typename L::V BlueRedLanes(typename L::V px) {
    return B % 2 == 0 ? L::And(px, L::Splat16(0x00FF)) : L::template Shr16<8>(px);
  }
  template <class L>
  static typename L::V GreenLanes(typename L::V px) {
    if constexpr (G == 1 && L::kUnsignedHighProduct) return L::MulHiU16(px, L::Splat64(Pairs16(256, 0)));
    else if constexpr (G == 0) return L::And(px, L::Splat64(0x000000FF000000FFull));
    else if constexpr (G < 3) return L::And(L::template Shr32<8 * G>(px), L::Splat64(0x000000FF000000FFull));
    else return L::template Shr32<24>(px);
  }
};

// 24-bit pixels: with a byte shuffle each group of four is shuffled straight into its lanes,
// otherwise read as 32-bit lanes first (their fourth byte unused).
struct Rgb24Pixels {
  static constexpr bool kWholeLoads = false;
  static constexpr int kBytes = 3;
  static constexpr bool kRedFirst = false;
  static constexpr bool kGreenByShifts = false;
  static constexpr bool kOverlapSteps = true;
  template <class L, int kReadable = 8 * kBytes>
  static void Load8(const uint8_t* p, std::ptrdiff_t span, typename L::V (&blueRed)[2],
                    typename L::V& green) {
    typename L::V greenLanes[2];
    if constexpr (L::kByteShuffle) {
      typename L::V quads[2];
      LoadRgb24x8Quads<L>(p, span, quads);
      // Bytes 3k and 3k + 2 of pixel k to the low bytes of its two 16-bit halves; byte 3k + 1 to
      // the low byte of its 32-bit lane. Indices with the top bit set give 0.
      const typename L::V toBlueRed = L::Splat128(0x8005800380028000ull, 0x800B800980088006ull);
      const typename L::V toGreen = L::Splat128(0x8080800480808001ull, 0x8080800A80808007ull);
      for (int i = 0; i < 2; ++i) {
        blueRed[i] = L::ShuffleBytes(quads[i], toBlueRed);
        greenLanes[i] = L::ShuffleBytes(quads[i], toGreen);
      }
    } else {
      typename L::V fours[2];
      if constexpr (L::kFewLoads) {
        LoadRgb24x8Lanes<L, kReadable>(p, span, fours);
      } else {
        fours[0] = LoadRgb24x4<L, 24>(p, span);
        fours[1] = LoadRgb24x4<L>(p + 12, span);
      }
      // Each kind of lane by a call of its own: taken as one struct of both, GCC keeps the
      // portable form's step a loop over its halves, measured 10-20% slower.
      for (int i = 0; i < 2; ++i) {
        blueRed[i] = Rgb32Pixels<0, 1, 2>::BlueRedLanes<L>(fours[i]);
        greenLanes[i] = Rgb32Pixels<0, 1, 2>::GreenLanes<L>(fours[i]);
      }
    }
    green = L::PackSat32(greenLanes[0], greenLanes[1]);
  }
};

// 15- and 16-bit words: the fields of all eight widened at once, green already in 16-bit lanes.
template <class Fields>
struct Rgb16Pixels {
  static constexpr bool kWholeLoads = false;
  static constexpr int kBytes = 2;
  static constexpr bool kRedFirst = false;
  static constexpr bool kGreenByShifts = false;
  static constexpr bool kOverlapSteps = false;
  template <class L, int kReadable = 8 * kBytes>
  static void Load8(const uint8_t* p, std::ptrdiff_t span, typename L::V (&blueRed)[2],
                    typename L::V& green) {
    const typename L::V words = L::Load128(p, span);
    const typename L::V blueGreen = Fields::template BlueGreen<L>(words);
    const typename L::V blue = L::And(blueGreen, L::Splat16(0x00FF)), red = Fields::template Red<L>(words);
    blueRed[0] = L::UnpackLo16(blue, red);
    blueRed[1] = L::UnpackHi16(blue, red);
    green = L::template Shr16<8>(blueGreen);
  }
};

// The samples of one step (16 columns of both rows) as the kernels compute them, in two halves
// of 8 columns so that fewer values are live at once: luma[row][half] (0..219 in 16-bit lanes),
// u[half] and v[half] (4 blocks each, -112..111 in 32-bit lanes). kWholeLoads: a wide form loads
// its registers whole (see RgbToYv12Step).
//
// The computing part is a type of its own, called once per step, so that the compilers inline it
// and the stores below alike into every walk.

// From the readers' (B, R) and green lanes. kStepFollows: the next step's pixels follow this
// step's in both rows, so that a reader may read on into them.
//
// On SSE2 each step of the 24- and 32-bit layouts also asks for the same columns of the next
// row pair (the rows after this pair's, in walking order, a row stride apart): every pair's rows
// are two streams that start afresh, which the prefetchers pick up late (measured 2-5% faster
// at 640 x 480 and 1-2% at 1920 x 1080). Past the frame's last pair the addresses point nowhere.
template <class Pixels, bool kStepFollows = false>
struct LaneSamples {
  static constexpr bool kWholeLoads = Pixels::kWholeLoads;
  template <class L>
  static constexpr bool kPrefetchNextPair = kReadOn<L> && !L::kByteShuffle && Pixels::kBytes >= 3;
  // kFirstHalf, kHalves: the halves computed (an overlapping walk takes them one at a time); the
  // prefetch goes with the first.
  template <class L, int kFirstHalf = 0, int kHalves = 2, class Rows, class V = typename L::V>
  static void Compute(const Rows& rows, std::ptrdiff_t x, V (&luma)[2][2], V (&u)[2], V (&v)[2]) {
    constexpr std::ptrdiff_t kPackedSpan = Pixels::kBytes * frame::kSimdStep;
    constexpr uint64_t kLumaBR = BlueRed<Pixels::kRedFirst>(25, 66);
    constexpr uint64_t kU = BlueRed<Pixels::kRedFirst>(112, -38), kV = BlueRed<Pixels::kRedFirst>(-18, 112);
    if constexpr (kPrefetchNextPair<L> && kFirstHalf == 0) {
      const auto bottom = reinterpret_cast<std::uintptr_t>(rows.packed[1]);
      const std::uintptr_t stride = bottom - reinterpret_cast<std::uintptr_t>(rows.packed[0]);
      const std::uintptr_t column = Pixels::kBytes * static_cast<std::uintptr_t>(x);
      for (std::uintptr_t r = 1; r <= 2; ++r) L::PrefetchLine(bottom + r * stride + column);
    }
    for (int h = kFirstHalf; h < kFirstHalf + kHalves; ++h) {
      V brSum[2], greenSum;  // per column, both rows added: (B, R) lanes and green in 16 bits
      for (int r = 0; r < 2; ++r) {
        V br[2], green;
        if constexpr (L::kSteps > 1 && kWholeLoads) {
          Pixels::template LoadWhole8<L>(rows.packed[r] + Pixels::kBytes * (x + 8 * L::kSteps * h), br, green);
        } else {
          const uint8_t* p = rows.packed[r] + Pixels::kBytes * (x + 8 * h);
          if constexpr (kReadOn<L>) {
            // The first half's pixels have the second's after them.
            if (h == 0 || kStepFollows) {
              Pixels::template Load8<L, 16 * Pixels::kBytes>(p, kPackedSpan, br, green);
            } else {
              Pixels::template Load8<L>(p, kPackedSpan, br, green);
            }
          } else {
            Pixels::template Load8<L>(p, kPackedSpan, br, green);
          }
        }
        // Eight pixels in 16-bit lanes: 25 B + 66 R is at most 23205 and the whole sum at most
        // 56100, so wrapping 16-bit lanes hold it exactly as an unsigned number.
        const V blueRed = L::PackSat32(L::MulAdd16(br[0], L::Splat64(kLumaBR)),
                                       L::MulAdd16(br[1], L::Splat64(kLumaBR)));
        const V sum = L::Add16(blueRed, L::MulLo16(green, L::Splat16(129)));
        // The high product of the sum and 256 is the sum shifted down by 8.
        if constexpr (Pixels::kGreenByShifts && L::kUnsignedHighProduct && L::kRegisters >= 16) {
          luma[r][h] = L::MulHiU16(sum, L::Splat16(256));
        } else {
          luma[r][h] = L::template Shr16<8>(sum);
        }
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
  }
};

// 32-bit pixels on forms with the byte shuffle: each pixel's bytes shuffled to B, G, R, G and
// weighted by byte multiply-adds, one for luma and one for chroma.
//
// Luma: 25 B + 67 G and 66 R + 62 G (at most 23460 and 32640, so the signed saturation never
// acts) add up to 25 B + 129 G + 66 R. Chroma takes the differences B - G and R - G: with them
// 112 (Bs - Gs) - 38 (Rs - Gs) is 112 Bs - 74 Gs - 38 Rs and -18 (Bs - Gs) + 112 (Rs - Gs) is
// 112 Rs - 94 Gs - 18 Bs, the same integers, each from one multiply-add of a block's two
// difference sums (within -1020..1020).
template <class Pixels>
struct ByteWeightSamples {
  static constexpr bool kWholeLoads = true;
  template <class L, class Rows, class V = typename L::V>
  static void Compute(const Rows& rows, std::ptrdiff_t x, V (&luma)[2][2], V (&u)[2], V (&v)[2]) {
    constexpr uint64_t kLumaWeights = 0x3E42'4319'3E42'4319ull;  // 25, 67, 66, 62 per pixel
    constexpr uint64_t kDifferenceWeights = 0xFF01'FF01'FF01'FF01ull;  // 1, -1, 1, -1
    constexpr bool kWide = L::kSteps > 1;
    constexpr std::ptrdiff_t kGap = kWide ? 16 * L::kSteps : 16;
    constexpr std::ptrdiff_t kSpan = kWide ? 16 : 4 * frame::kSimdStep;
    const V toBgrg = L::Splat128(Pixels::ToBgrg(0), Pixels::ToBgrg(1));
    V block[2];
    for (int h = 0; h < 2; ++h) {
      V differenceSum[2];  // per column, both rows added: (B - G, R - G) lanes
      for (int r = 0; r < 2; ++r) {
        const uint8_t* p = rows.packed[r] + 4 * (x + 8 * L::kSteps * h);
        V lumaPairs[2];
        for (int i = 0; i < 2; ++i) {
          const V bgrg = L::ShuffleBytes(L::Load128(p + kGap * i, kSpan), toBgrg);
          lumaPairs[i] = L::MulAddBytes(bgrg, L::Splat64(kLumaWeights));
          const V difference = L::MulAddBytes(bgrg, L::Splat64(kDifferenceWeights));
          differenceSum[i] = r == 0 ? difference : L::Add16(differenceSum[i], difference);
        }
        // At most 56100: the wrapping 16-bit sums hold it exactly as an unsigned number.
        luma[r][h] = L::template Shr16<8>(L::PairSums16(lumaPairs[0], lumaPairs[1]));
      }
      block[h] = L::Add16(L::Evens32(differenceSum[0], differenceSum[1]),
                          L::Odds32(differenceSum[0], differenceSum[1]));
    }
    // The chroma products after both halves: one block sum a half stays live through the second
    // half's luma instead of its U and V.
    for (int h = 0; h < 2; ++h) {
      u[h] = L::template Sra32<10>(L::MulAdd16(block[h], L::Splat64(Pairs16(112, -38))));
      v[h] = L::template Sra32<10>(L::MulAdd16(block[h], L::Splat64(Pairs16(-18, 112))));
    }
  }
};

// The 32-bit layouts: byte weights where the form has the byte shuffle, the lanes otherwise.
template <class Pixels>
struct Rgb32Samples {
  static constexpr bool kWholeLoads = true;
  template <class L, class Rows, class V = typename L::V>
  static void Compute(const Rows& rows, std::ptrdiff_t x, V (&luma)[2][2], V (&u)[2], V (&v)[2]) {
    if constexpr (L::kByteShuffle) ByteWeightSamples<Pixels>::template Compute<L>(rows, x, luma, u, v);
    else LaneSamples<Pixels>::template Compute<L>(rows, x, luma, u, v);
  }
};

// One step: 16 columns of both rows, 16 luma samples per row, 8 U and 8 V samples.
template <class Samples>
struct RgbToYv12Step {
  template <class L, class Rows>
  void operator()(L, const Rows& rows, std::ptrdiff_t x) const {
    using V = typename L::V;
    // Where a wide form's registers are loaded whole, each holds a run of columns across its
    // steps instead of one step's columns per 128 bits: no load fills a register from two
    // places, and one permute per stored register puts the columns back in order.
    constexpr bool kZip = L::kSteps > 1 && Samples::kWholeLoads;
    V luma[2][2], u[2], v[2];
    Samples::template Compute<L>(rows, x, luma, u, v);
    // At most 219 before the offset, so the bytes add without carry.
    for (int r = 0; r < 2; ++r) {
      V y = L::Add8(L::PackUSat16(luma[r][0], luma[r][1]), L::Splat16(0x1010));
      if constexpr (kZip) y = L::ZipSteps32(y);
      L::Store128(rows.luma[r] + x, y, kLumaSpan);
    }
    // U0..U7, V0..V7 as signed bytes; adding 128 to each byte gives the samples.
    const V planar = L::Add8(L::PackSat16(L::PackSat32(u[0], u[1]), L::PackSat32(v[0], v[1])),
                             L::Splat16(static_cast<int16_t>(0x8080)));
    if constexpr (kZip) {
      StoreChroma<L, true>(rows, x, L::ZipSteps16(planar));
    } else {
      StoreChroma<L, false>(rows, x, planar);
    }
  }
};

// Where a form computes its steps in lanes with the readers' wide loads (SSE2 on x86-64), a row
// pair's steps may overlap: each step makes its second half, then the next step's first half,
// then its stores, so that the chains of one step's chroma run beside the next step's
// independent loads and products. Every step but the last reads on into the next one's pixels.
// Pixels::kOverlapSteps: the layouts for which it measured faster (24-bit and green in byte 1,
// 2-5%); with green in byte 2 and for 16-bit words it measured 3-5% slower.
template <class L, class Pixels>
inline constexpr bool kOverlapsSteps = kReadOn<L> && !L::kByteShuffle && L::kSteps == 1 &&
                                       Pixels::kOverlapSteps;

// The first half of a step (its 8 left columns), made by the step before it.
// (Over the form, not its register type, whose attributes a template argument would drop.)
template <class L>
struct FirstHalf {
  typename L::V luma[2], u, v;
};
template <class L>
struct OverlappedRows : frame::RowPair<const uint8_t, uint8_t> {
  FirstHalf<L>* firstHalf;
};
template <class L, class Pixels, class Rows>
void MakeFirstHalf(const Rows& rows, std::ptrdiff_t x, FirstHalf<L>& half) {
  typename L::V luma[2][2], u[2], v[2];
  LaneSamples<Pixels>::template Compute<L, 0, 1>(rows, x, luma, u, v);
  half = {{luma[0][0], luma[1][0]}, u[0], v[0]};
}
// The samples of a step whose first half the rows hand over; kNextStep: another step follows,
// whose first half this one makes.
template <class Pixels, bool kNextStep>
struct OverlappedSamples {
  static constexpr bool kWholeLoads = Pixels::kWholeLoads;
  template <class L, class V = typename L::V>
  static void Compute(const OverlappedRows<L>& rows, std::ptrdiff_t x, V (&luma)[2][2], V (&u)[2],
                      V (&v)[2]) {
    FirstHalf<L>& half = *rows.firstHalf;
    for (int r = 0; r < 2; ++r) luma[r][0] = half.luma[r];
    u[0] = half.u;
    v[0] = half.v;
    LaneSamples<Pixels, kNextStep>::template Compute<L, 1, 1>(rows, x, luma, u, v);
    if constexpr (kNextStep) MakeFirstHalf<L, Pixels>(rows, x + frame::kSimdStep, half);
  }
};
// `columns`: a whole number of steps, at least one.
template <class L, class Pixels>
void OverlappedSteps(const frame::RowPair<const uint8_t, uint8_t>& pair, std::ptrdiff_t columns) {
  FirstHalf<L> half;
  const OverlappedRows<L> rows{pair, &half};
  MakeFirstHalf<L, Pixels>(rows, 0, half);
  std::ptrdiff_t x = 0;
  for (; columns - x > frame::kSimdStep; x += frame::kSimdStep) {
    RgbToYv12Step<OverlappedSamples<Pixels, true>>{}(L{}, rows, x);
  }
  RgbToYv12Step<OverlappedSamples<Pixels, false>>{}(L{}, rows, x);
}

// Over the width rounded up to 16 (the SIMD converters) or the even width (the others).
template <class Form, class Pixels, class Samples = LaneSamples<Pixels>>
void PaddedRgbToYv12(const frame::ToYv12Args& a) {
  if constexpr (kOverlapsSteps<Form, Pixels>) {
    const int32_t columns = frame::SimdColumns(a.width);
    frame::ForEachRowPair(a, columns, [columns](const frame::RowPair<const uint8_t, uint8_t>& rows) {
      OverlappedSteps<Form, Pixels>(rows, columns);
    });
  } else {
    frame::ForEachSimdStep<Form>(a, RgbToYv12Step<Samples>{});
  }
  Form::Finish();
}
template <class Form, class Pixels, class Samples = LaneSamples<Pixels>>
void EvenRgbToYv12(const frame::ToYv12Args& a) {
  if constexpr (kOverlapsSteps<Form, Pixels>) {
    // The whole steps overlapped, the last 2..14 columns as ForEachEvenWidthStep takes them.
    const int32_t columns = frame::PlainColumns(a.width);
    const int32_t whole = columns / frame::kSimdStep * frame::kSimdStep;
    frame::ForEachRowPair(a, columns, [columns, whole](const frame::RowPair<const uint8_t, uint8_t>& rows) {
      if (whole > 0) OverlappedSteps<Form, Pixels>(rows, whole);
      if (whole < columns) {
        RgbToYv12Step<Samples> step;
        frame::LastColumnsStep<typename Form::Half, Pixels::kBytes>(rows, whole, columns - whole, step);
      }
    });
  } else {
    frame::ForEachEvenWidthStep<Form, Pixels::kBytes>(a, RgbToYv12Step<Samples>{});
  }
  Form::Finish();
}
template <class Form, int B, int G, int R>
void Rgb32LayoutToYv12(const frame::ToYv12Args& a) {
  using Pixels = Rgb32Pixels<B, G, R>;
  if constexpr (B == 0 && G == 1 && R == 2) PaddedRgbToYv12<Form, Pixels, Rgb32Samples<Pixels>>(a);
  else EvenRgbToYv12<Form, Pixels, Rgb32Samples<Pixels>>(a);
}

}  // namespace

template <class L>
void Rgb32ToYv12(const frame::ToYv12Args& a) {
  Rgb32LayoutToYv12<L, 0, 1, 2>(a);
}
template <class L>
void Rgb24ToYv12(const frame::ToYv12Args& a) {
  // Each row's steps but the last read on into the next one's pixels (overlapped where the form
  // overlaps them: PaddedRgbToYv12).
  if constexpr (kReadOn<L> && !kOverlapsSteps<L, Rgb24Pixels>) {
    constexpr int32_t kStep = frame::kSimdStep;
    const int32_t columns = frame::SimdColumns(a.width);
    using Rows = frame::RowPair<const uint8_t, uint8_t>;
    frame::ForEachRowPair(a, columns, [columns](const Rows& rows) {
      frame::ForEachLaneStep<L>(columns - kStep, kStep, [&](auto lanes, std::ptrdiff_t x) {
        RgbToYv12Step<LaneSamples<Rgb24Pixels, true>>{}(lanes, rows, x);
      });
      RgbToYv12Step<LaneSamples<Rgb24Pixels>>{}(L{}, rows, columns - kStep);
    });
    L::Finish();
  } else {
    PaddedRgbToYv12<L, Rgb24Pixels>(a);
  }
}
template <class L>
void ArgbToYv12(const frame::ToYv12Args& a) {
  Rgb32LayoutToYv12<L, 3, 2, 1>(a);
}
template <class L>
void RgbaToYv12(const frame::ToYv12Args& a) {
  Rgb32LayoutToYv12<L, 2, 1, 0>(a);
}
template <class L>
void AbgrToYv12(const frame::ToYv12Args& a) {
  Rgb32LayoutToYv12<L, 1, 2, 3>(a);
}
template <class L>
void Rgb555ToYv12(const frame::ToYv12Args& a) {
  EvenRgbToYv12<L, Rgb16Pixels<Rgb555Fields>>(a);
}
template <class L>
void Rgb565ToYv12(const frame::ToYv12Args& a) {
  EvenRgbToYv12<L, Rgb16Pixels<Rgb565Fields>>(a);
}

#define PIMCONV_INSTANTIATE(Form)                               \
  template void Rgb32ToYv12<Form>(const frame::ToYv12Args&);    \
  template void Rgb24ToYv12<Form>(const frame::ToYv12Args&);    \
  template void ArgbToYv12<Form>(const frame::ToYv12Args&);     \
  template void RgbaToYv12<Form>(const frame::ToYv12Args&);     \
  template void AbgrToYv12<Form>(const frame::ToYv12Args&);     \
  template void Rgb555ToYv12<Form>(const frame::ToYv12Args&);   \
  template void Rgb565ToYv12<Form>(const frame::ToYv12Args&);
PIMCONV_SIMD_FORMS(PIMCONV_INSTANTIATE)
#undef PIMCONV_INSTANTIATE

}  // namespace pimconv::simd

#if !defined(PIMCONV_SIMD_KERNELS_ONLY)
PIMCONV_EXPORT_TO_YV12(CovRGB32ToYV12, Rgb32ToYv12)
PIMCONV_EXPORT_TO_YV12(CovRGB24ToYV12, Rgb24ToYv12)
// The portable build exports these from plain code (src/convert).
#if !defined(PIMCONV_PLAIN_CODE_EXPORTS)
PIMCONV_EXPORT_TO_YV12(CovARGBToYV12, ArgbToYv12)
PIMCONV_EXPORT_TO_YV12(CovRGBAToYV12, RgbaToYv12)
PIMCONV_EXPORT_TO_YV12(CovABGRToYV12, AbgrToYv12)
PIMCONV_EXPORT_TO_YV12(CovRGB555ToYV12, Rgb555ToYv12)
PIMCONV_EXPORT_TO_YV12(CovRGB565ToYV12, Rgb565ToYv12)
#endif
#endif
