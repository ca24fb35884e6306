// YV12 to packed RGB by the 13-bit table sums of convert/color_tables.h, over the even width:
// three 32-bit byte orders, and RGB555 and RGB565 with a carry per channel along each row.
//
// A channel's sum S is the luma term plus chroma terms, each an index difference times a factor:
// (Y - 16) 9535 + (V - 128) 13074 for red, for instance. With the differences taken 8 times, each
// term 8 S_i is a 16 x 16-bit product, exact as its high and low halves (8 S_i = 65536 high +
// low, low unsigned); so 8 S = 65536 (sum of highs + carry out of the sum of lows), and the high
// part is S >> 13, the quotient ClampFix13 clamps. All of it stays in 16-bit lanes. The lows
// carry out where the chroma low exceeds 65535 - luma low (unsigned); each side is kept in the
// form that makes this one signed compare (the chroma low with its top bit flipped, the luma
// low as 32767 - low), so a channel costs an add, a compare and a subtract per pixel.
#include <cstddef>
#include <cstdint>

#include "convert/color_tables.h"
#include "frame/row_carry.h"
#include "pimconv.h"
#include "simd/pixels32.h"
#include "simd/vec128.h"
#include "simd/yuv.h"

namespace pimconv::simd {

namespace {

// Each row's quotients for 16 columns, columns 0..7 and 8..15, in 16-bit lanes.
template <class L>
struct Quotients {
  typename L::V red[2], green[2], blue[2];
};

// 32-bit pixels: each quotient clamped to a byte at the byte positions of red, green and blue,
// 255 at the fourth.
template <class Form, int R, int G, int B, int X>
struct Rgb32Writer {
  static constexpr int kBytes = 4;

  template <class L>
  void Put(uint8_t* p, int /*row*/, const Quotients<L>& q) {
    typename L::V at[4];
    at[R] = L::PackUSat16(q.red[0], q.red[1]);
    at[G] = L::PackUSat16(q.green[0], q.green[1]);
    at[B] = L::PackUSat16(q.blue[0], q.blue[1]);
    at[X] = L::Splat16(-1);
    StoreRgb32x16<L>(p, at, 4 * frame::kSimdStep);
  }
};

// 16-bit words. What one pixel drops from a channel (the low three bits of its value before
// clamping, negative values included) is added to the same channel of the next pixel, and every
// row starts with zero carries: the carry into a pixel is the sum of the quotients to its left,
// modulo 8. The three carries travel as fields of one 16-bit lane, so one prefix sum in lanes
// steps all three: blue at bit 0 and green at bit 6, each with three spare bits above it, so that
// a field may grow to 63 before it is masked back below 8; red at bit 13, where whatever passes
// bit 15 drops out and leaves the sum modulo 8 by itself. Each row's carry into the next step is
// kept as a lane value of the Half form, so that a lone last step takes it as it is.
template <class Form, class Packing>
class Rgb16Writer {
 public:
  static constexpr int kBytes = 2;

  // The carries of both rows (rows[0], rows[1]), from and back to their lane form (every lane
  // alike).
  void Take(const frame::Rgb16Carry* rows) {
    for (int r = 0; r < 2; ++r) {
      const frame::Rgb16Carry& c = rows[r];
      carries_[r] = Half::Splat16(static_cast<int16_t>(c.blue << kBlue | c.green << kGreen |
                                                       c.red << kRed));
    }
  }
  void Give(frame::Rgb16Carry* rows) const {
    for (int r = 0; r < 2; ++r) {
      uint8_t lanes[8];
      Half::Store64(lanes, carries_[r]);
      const unsigned fields = lanes[0] | lanes[1] << 8;
      rows[r] = {static_cast<uint8_t>(fields >> kRed & 7), static_cast<uint8_t>(fields >> kGreen & 7),
                 static_cast<uint8_t>(fields >> kBlue & 7)};
    }
  }

  template <class L>
  void Put(uint8_t* p, int row, const Quotients<L>& q) {
    using V = typename L::V;
    const V mask = L::Splat16(kFieldMask), seven = L::Splat16(7);
    V before[2], total[2];  // per half: the fields of the columns before each, and of all eight
    for (int h = 0; h < 2; ++h) {
      const V fields = L::Or(L::Or(L::And(q.blue[h], seven),
                                   L::template Shl16<kGreen>(L::And(q.green[h], seven))),
                             L::template Shl16<kRed>(q.red[h]));
      V sums = L::Add16(fields, L::template ShlBytes<2>(fields));
      sums = L::Add16(sums, L::template ShlBytes<4>(sums));
      sums = L::Add16(sums, L::template ShlBytes<8>(sums));  // eight fields below 8: at most 56
      before[h] = L::template ShlBytes<2>(sums);
      total[h] = L::And(L::LastLane16(sums), mask);
    }
    // Into each step: the row's carry and the steps before it in the register.
    const V stepTotal = L::And(L::Add16(total[0], total[1]), mask);
    const V carryIn = L::WidenSteps(carries_[row]);
    const V stepCarry = L::And(L::Add16(carryIn, L::SumOfPriorSteps16(stepTotal)), mask);
    carries_[row] = L::LowStep(L::And(L::Add16(carryIn, L::SumOfAllSteps16(stepTotal)), mask));
    // At most 7 + 49 and 7 + 7 + 49: below 64, masked only as each field is taken out.
    const V carry[2] = {L::Add16(stepCarry, before[0]),
                        L::Add16(L::Add16(stepCarry, total[0]), before[1])};
    V red[2], green[2], blue[2];
    for (int h = 0; h < 2; ++h) {
      red[h] = L::Add16(q.red[h], L::template Shr16<kRed>(carry[h]));
      green[h] = L::Add16(q.green[h], L::And(L::template Shr16<kGreen>(carry[h]), seven));
      blue[h] = L::Add16(q.blue[h], L::And(carry[h], seven));
    }
    // Clamped to bytes; each word's two bytes made from those, then interleaved.
    const V r = L::PackUSat16(red[0], red[1]), g = L::PackUSat16(green[0], green[1]),
            b = L::PackUSat16(blue[0], blue[1]);
    const V low = Packing::template Low<L>(g, b), high = Packing::template High<L>(r, g);
    const V run[2] = {L::UnpackLo8(low, high), L::UnpackHi8(low, high)};
    L::StoreRun(p, run, 2 * frame::kSimdStep);
  }

 private:
  using Half = typename Form::Half;
  static constexpr int kBlue = 0, kGreen = 6, kRed = 13;
  static constexpr int16_t kFieldMask = static_cast<int16_t>(7 << kBlue | 7 << kGreen | 7 << kRed);

  typename Half::V carries_[2] = {Half::Zero(), Half::Zero()};
};

// The low and high byte of each word from the channel bytes, 16 columns at a time. The 16-bit
// shifts move bits across the two bytes of a lane too; the masks keep only each byte's own.
template <class L>
typename L::V Bytes(int byteMask) {
  return L::Splat16(static_cast<int16_t>(byteMask * 0x0101));
}

struct Rgb555Packing {  // 0RRRRRGG GGGBBBBB
  template <class L>
  static typename L::V Low(typename L::V g, typename L::V b) {
    return L::Or(L::And(L::template Shl16<2>(g), Bytes<L>(0xE0)), L::And(L::template Shr16<3>(b), Bytes<L>(0x1F)));
  }
  template <class L>
  static typename L::V High(typename L::V r, typename L::V g) {
    return L::Or(L::And(L::template Shr16<1>(r), Bytes<L>(0x7C)), L::And(L::template Shr16<6>(g), Bytes<L>(0x03)));
  }
};

struct Rgb565Packing {  // RRRRRGGG GGGBBBBB
  template <class L>
  static typename L::V Low(typename L::V g, typename L::V b) {
    return L::Or(L::And(L::template Shl16<3>(g), Bytes<L>(0xE0)), L::And(L::template Shr16<3>(b), Bytes<L>(0x1F)));
  }
  template <class L>
  static typename L::V High(typename L::V r, typename L::V g) {
    return L::Or(L::And(r, Bytes<L>(0xF8)), L::And(L::template Shr16<5>(g), Bytes<L>(0x07)));
  }
};

// A term 8 x difference x factor, or a sum of such terms, as its two 16-bit halves.
template <class L>
struct Split {
  using V = typename L::V;
  V high, low;

  static V Flip(V low) { return L::Add16(low, L::Splat16(-32768)); }
  static Split Of(V eightTimes, int16_t factor) {
    const V f = L::Splat16(factor);
    return {L::MulHi16(eightTimes, f), L::MulLo16(eightTimes, f)};
  }
  // The high half of a + b from a's halves (its low given flipped) and b's: the highs, plus one
  // where the lows carry out, that is where their sum (unsigned) is below a's low.
  static V HighOfSum(V highA, V flippedLowA, V highB, V lowB) {
    return L::Sub16(L::Add16(highA, highB), L::CmpGt16(flippedLowA, L::Add16(flippedLowA, lowB)));
  }
  static Split Sum(const Split& a, const Split& b) {
    return {HighOfSum(a.high, Flip(a.low), b.high, b.low), L::Add16(a.low, b.low)};
  }
};

// A pixel's luma term: its high half, and 32767 - its low half, to meet the chroma lows.
template <class L>
struct LumaTerm {
  typename L::V high, key;
};

// A chroma term with its low half flipped, ready for the compare: the high half of luma + chroma
// is the highs added, plus one where the flipped chroma low is above the luma key.
template <class L>
typename L::V HighWithLuma(const LumaTerm<L>& luma, typename L::V chromaHigh,
                           typename L::V flippedChromaLow) {
  return L::Sub16(L::Add16(luma.high, chromaHigh), L::CmpGt16(flippedChromaLow, luma.key));
}

// One step: 16 columns of both rows, 8 U and 8 V samples. The walk gives each row pair a fresh
// copy, so a writer's carries start at zero on every row.
template <class Writer>
struct Yv12ToRgbStep {
  Writer writer;

  template <class L, class Rows>
  void operator()(L, const Rows& rows, std::ptrdiff_t x) {
    using V = typename L::V;
    const V zero = L::Zero();
    // 8 x (index - zero) of each chroma sample: 8 blocks.
    const auto eightTimes = [zero](V bytes, int16_t zeroIndex) {
      return L::template Shl16<3>(L::Sub16(L::UnpackLo8(bytes, zero), L::Splat16(zeroIndex)));
    };
    const V u = eightTimes(L::Load64(rows.u + x / 2, kChromaSpan), kChromaZero);
    const V v = eightTimes(L::Load64(rows.v + x / 2, kChromaSpan), kChromaZero);
    const Split<L> chroma[3] = {Split<L>::Of(v, kVrFactor),
                                Split<L>::Sum(Split<L>::Of(v, -kVgFactor), Split<L>::Of(u, -kUgFactor)),
                                Split<L>::Of(u, kUbFactor)};  // red, green, blue
    // Half by half (columns 0..7, then 8..15), both rows: each block's halves for both of its
    // columns, then every pixel's sums. Fewer values live at once than with whole rows.
    const V y[2] = {L::Load128(rows.luma[0] + x, kLumaSpan), L::Load128(rows.luma[1] + x, kLumaSpan)};
    V flippedLow[3];
    for (int c = 0; c < 3; ++c) flippedLow[c] = Split<L>::Flip(chroma[c].low);
    Quotients<L> q[2];
    for (int h = 0; h < 2; ++h) {
      V high[3], low[3];
      for (int c = 0; c < 3; ++c) {
        const V hi = chroma[c].high, lo = flippedLow[c];
        high[c] = h == 0 ? L::UnpackLo16(hi, hi) : L::UnpackHi16(hi, hi);
        low[c] = h == 0 ? L::UnpackLo16(lo, lo) : L::UnpackHi16(lo, lo);
      }
      for (int r = 0; r < 2; ++r) {
        const V yBytes = h == 0 ? L::UnpackLo8(y[r], zero) : L::UnpackHi8(y[r], zero);
        const Split<L> product = Split<L>::Of(
            L::template Shl16<3>(L::Sub16(yBytes, L::Splat16(kLumaZero))), kYFactor);
        const LumaTerm<L> luma{product.high, L::Sub16(L::Splat16(32767), product.low)};
        V* out[3] = {&q[r].red[h], &q[r].green[h], &q[r].blue[h]};
        for (int c = 0; c < 3; ++c) *out[c] = HighWithLuma(luma, high[c], low[c]);
      }
    }
    for (int r = 0; r < 2; ++r) {
      writer.template Put<L>(rows.packed[r] + Writer::kBytes * x, r, q[r]);
    }
  }
};

template <class Form, class Writer>
void Yv12ToRgbFix13(const frame::FromYv12Args& a) {
  frame::ForEachEvenWidthStep<Form, Writer::kBytes>(a, Yv12ToRgbStep<Writer>{});
  Form::Finish();
}

// Each row pair's writer starts from two entries of the carries and leaves its own there.
class CarriesAlong {
 public:
  explicit CarriesAlong(frame::Rgb16Carry* rows) : rows_(rows) {}

  template <class Step>
  void Begin(Step& step, int64_t pass) const {
    step.writer.Take(rows_ + 2 * pass);
  }
  template <class Step>
  void End(const Step& step, int64_t pass) const {
    step.writer.Give(rows_ + 2 * pass);
  }

 private:
  frame::Rgb16Carry* rows_;
};

template <class Form, class Packing>
void Yv12ToRgb16Carrying(const frame::FromYv12Args& a, frame::Rgb16Carry* carries) {
  frame::ForEachEvenWidthStep<Form, 2>(a, Yv12ToRgbStep<Rgb16Writer<Form, Packing>>{},
                                       CarriesAlong(carries));
  Form::Finish();
}

}  // namespace

template <class L>
void Yv12ToArgb(const frame::FromYv12Args& a) {
  Yv12ToRgbFix13<L, Rgb32Writer<L, 1, 2, 3, 0>>(a);
}
template <class L>
void Yv12ToRgba(const frame::FromYv12Args& a) {
  Yv12ToRgbFix13<L, Rgb32Writer<L, 0, 1, 2, 3>>(a);
}
template <class L>
void Yv12ToAbgr(const frame::FromYv12Args& a) {
  Yv12ToRgbFix13<L, Rgb32Writer<L, 3, 2, 1, 0>>(a);
}
template <class L>
void Yv12ToRgb555(const frame::FromYv12Args& a) {
  Yv12ToRgbFix13<L, Rgb16Writer<L, Rgb555Packing>>(a);
}
template <class L>
void Yv12ToRgb565(const frame::FromYv12Args& a) {
  Yv12ToRgbFix13<L, Rgb16Writer<L, Rgb565Packing>>(a);
}
template <class L>
void Yv12ToRgb555(const frame::FromYv12Args& a, frame::Rgb16Carry* carries) {
  Yv12ToRgb16Carrying<L, Rgb555Packing>(a, carries);
}
template <class L>
void Yv12ToRgb565(const frame::FromYv12Args& a, frame::Rgb16Carry* carries) {
  Yv12ToRgb16Carrying<L, Rgb565Packing>(a, carries);
}

#define PIMCONV_INSTANTIATE(Form)                                 \
  template void Yv12ToArgb<Form>(const frame::FromYv12Args&);     \
  template void Yv12ToRgba<Form>(const frame::FromYv12Args&);     \
  template void Yv12ToAbgr<Form>(const frame::FromYv12Args&);     \
  template void Yv12ToRgb555<Form>(const frame::FromYv12Args&);   \
  template void Yv12ToRgb565<Form>(const frame::FromYv12Args&);   \
  template void Yv12ToRgb555<Form>(const frame::FromYv12Args&, frame::Rgb16Carry*); \
  template void Yv12ToRgb565<Form>(const frame::FromYv12Args&, frame::Rgb16Carry*);
PIMCONV_SIMD_FORMS(PIMCONV_INSTANTIATE)
#undef PIMCONV_INSTANTIATE

}  // namespace pimconv::simd

// The portable build exports these from plain code (src/convert).
#if !defined(PIMCONV_SIMD_KERNELS_ONLY) && !defined(PIMCONV_PLAIN_CODE_EXPORTS)
PIMCONV_EXPORT_FROM_YV12(CovYV12ToARGB, Yv12ToArgb)
PIMCONV_EXPORT_FROM_YV12(CovYV12ToRGBA, Yv12ToRgba)
PIMCONV_EXPORT_FROM_YV12(CovYV12ToABGR, Yv12ToAbgr)
PIMCONV_EXPORT_FROM_YV12(CovYV12ToRGB555, Yv12ToRgb555)
PIMCONV_EXPORT_FROM_YV12(CovYV12ToRGB565, Yv12ToRgb565)

namespace pimconv::frame {
void Yv12ToRgb555Carrying(const FromYv12Args& a, Rgb16Carry* carries) {
  simd::Yv12ToRgb555<simd::NativeVec>(a, carries);
}
void Yv12ToRgb565Carrying(const FromYv12Args& a, Rgb16Carry* carries) {
  simd::Yv12ToRgb565<simd::NativeVec>(a, carries);
}
}  // namespace pimconv::frame
#endif
