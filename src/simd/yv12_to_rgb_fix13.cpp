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
#include <type_traits>
#include <utility>

#include "convert/color_tables.h"
#include "frame/row_carry.h"
#include "pimconv.h"
#include "simd/lane_parts.h"
#include "simd/pixels32.h"
#include "simd/vec128.h"
#include "simd/yuv.h"

namespace pimconv::simd {

namespace {

// Each row's quotients for 16 columns in 16-bit lanes: the even columns 0, 2, .., 14, then the
// odd ones. Lane i of either meets chroma sample i, so the chroma terms need no widening.
template <class L>
struct Quotients {
  typename L::V red[2], green[2], blue[2];
};

// 32-bit pixels: each quotient clamped to a byte at the byte positions of red, green and blue,
// 255 at the fourth.
template <class Form, int R, int G, int B, int X>
struct Rgb32Writer {
  static constexpr int kBytes = 4;
  // Each part's pixels are stored as soon as its quotients are made (LaneParts), fewer values
  // live at once.
  static constexpr bool kByParts = true;

  // Where the form has several steps, their columns come dealt (see LoadDealt128), and the run
  // is stored as it stands.
  static constexpr bool kDealtSteps = true;

  // Where a form holds few values in registers (MMX: four, in eight registers), each parity's
  // quotients are packed as soon as they are made and the pixels built from the packed parities
  // (PutParities, Rgb32Parities): fewer values wait for the other parity, no dword interleave is
  // left, and the DLL measured 3-4% faster.
  static constexpr bool kPacksEachParity = Form::kRegisters <= 4;
  template <class L>
  using Parities = Rgb32Parities<L, R, G, B, X>;
  template <class L>
  void PutParities(uint8_t* p, const Parities<L>& parities) {
    typename L::V run[4];
    parities.Build(run);
    L::StoreRun(p, run, 4 * frame::kSimdStep);
  }

  // The interleave keeps the pipes that shift and shuffle busy (Zen 3 has two for both, two
  // others for products). Where the form multiplies unsigned and has 16 registers, the step
  // (Yv12ToRgbStep) then takes the luma's shifts as products (see EightTimesLuma; ~5% faster in
  // SSE2 step by step) and, without the byte shuffle, the chroma differences from their bytes
  // with the top bit flipped (1-3%). The 16-bit writers measured 2-3% slower with the first, the
  // SSE2 form with eight registers (32-bit x86) 1-3% slower with both. Since SSE2 on x86-64
  // takes its whole registers by the pipelined walk (MakeQuotients, plain luma and chroma: with
  // these two it measured slower there), they serve that form's rows' last columns only.
  static constexpr bool kBusyShuffles = true;

  template <class L>
  void Put(uint8_t* p, int /*row*/, const Quotients<L>& q) {
    typename L::V run[4];
    if constexpr (R == 0 && G == 1 && B == 2 && Form::kSteps == 1 && Form::kRegisters >= 16) {
      // With the 255s last, bytes 0 and 1 pair two channels, and the order below kept all three
      // packed channels until the interleave: one went through memory for lack of registers
      // (SSE2, ~5% slower). Faster only there: as fast on AVX2, slower on MMX.
      Rgb32x16Opaque3<L>(q.red, q.green, q.blue, run);
    } else {
      typename L::V at[4];
      at[R] = L::PackUSat16(q.red[0], q.red[1]);
      at[G] = L::PackUSat16(q.green[0], q.green[1]);
      at[B] = L::PackUSat16(q.blue[0], q.blue[1]);
      at[X] = L::Splat16(-1);
      Rgb32x16EvenOdd<L>(at, run);
    }
    if constexpr (L::kSteps > 1) {
      L::StoreDealtRun(p, run);
    } else {
      L::StoreRun(p, run, 4 * frame::kSimdStep);
    }
  }

  // The pipelined walk's hooks (see Yv12ToRgbPipelinedStep): nothing runs from register to
  // register; each row's pixels are stored once the next register's quotients of that row are
  // made.
  template <class L>
  struct Along {};
  template <class L>
  Along<L> Start() const {
    return {};
  }
  template <class L, int kStage>
  void PutStage(std::integral_constant<int, kStage>, uint8_t* const (&packed)[2], std::ptrdiff_t x,
                const Quotients<L> (&prior)[2], Along<L>&) {
    if constexpr (kStage > 0) Put<L>(packed[kStage - 1] + kBytes * x, kStage - 1, prior[kStage - 1]);
  }
  template <class L>
  void PutLast(uint8_t* const (&packed)[2], std::ptrdiff_t x, const Quotients<L> (&last)[2], Along<L>&) {
    for (int r = 0; r < 2; ++r) Put<L>(packed[r] + kBytes * x, r, last[r]);
  }
};

// Whether form L has its own running sum over the 16-bit lanes of a register (RunningSum16).
template <class L, class = void>
struct HasRunningSum16 : std::false_type {};
template <class L>
struct HasRunningSum16<L, std::void_t<decltype(L::RunningSum16(std::declval<typename L::V>(),
                                                               std::declval<typename L::V>()))>>
    : std::true_type {};

// 16-bit words. What one pixel drops from a channel (the low three bits of its value before
// clamping, negative values included) is added to the same channel of the next pixel, and every
// row starts with zero carries: the carry into a pixel is the sum of the quotients to its left,
// modulo 8. The three carries travel as fields of one 16-bit lane, so one prefix sum in lanes
// steps all three: blue at bit 0 and green at bit 6, each with three spare bits above it, so that
// a field may grow to 63 before it is masked back below 8; red at bit 13, where whatever passes
// bit 15 drops out and leaves the sum modulo 8 by itself. Each row's carry into the next step is
// kept as a register of the Half form, so that a lone last step takes it as it is.
template <class Form, class Packing>
class Rgb16Writer {
 public:
  static constexpr int kBytes = 2;
  // Whole registers: the carries would run from part to part along the row, measurably slower.
  static constexpr bool kByParts = false;
  static constexpr bool kPacksEachParity = false;

  // The carries of both rows (rows[0], rows[1]), from and back to their lane form (every lane
  // alike).
  void Take(const frame::Rgb16Carry* rows) {
    for (int r = 0; r < 2; ++r) {
      const frame::Rgb16Carry& c = rows[r];
      const int fields = c.blue << kBlue | c.green << kGreen | c.red << kRed;
      Half::Store128(carries_[r], Half::Splat16(static_cast<int16_t>(fields)));
    }
  }
  void Give(frame::Rgb16Carry* rows) const {
    for (int r = 0; r < 2; ++r) {
      const unsigned fields = carries_[r][0] | carries_[r][1] << 8;  // lane 0
      rows[r] = {static_cast<uint8_t>(fields >> kRed & 7), static_cast<uint8_t>(fields >> kGreen & 7),
                 static_cast<uint8_t>(fields >> kBlue & 7)};
    }
  }

  template <class L>
  void Put(uint8_t* p, int row, const Quotients<L>& q) {
    const typename L::V pairs = Pairs(q);
    if constexpr (HasRunningSum16<L>::value) {
      // The row's carry (its lanes alike) starts the running sum, which then holds the carry
      // into each column pair's odd column; its last lane, masked, goes on to the next step.
      using V = typename L::V;
      const V sums = L::RunningSum16(pairs, L::Load64(carries_[row]));
      L::Store64(carries_[row], L::And(L::LastLane16(sums), L::Splat16(kFieldMask)));
      Finish(p, q, L::Sub16(sums, pairs));
    } else {
      const typename L::V sums = RunningSums<L>(pairs);
      Finish(p, q, EvenCarry<L>(row, pairs, sums));
    }
  }
  // A row's carry in its lane form (every lane alike), and back.
  template <class L>
  typename L::V CarryOf(int row) const {
    return L::WidenSteps(Half::Load128(carries_[row]));
  }
  template <class L>
  void Keep(int row, typename L::V carry) {
    Half::Store128(carries_[row], L::LowStep(carry));
  }
  // As Put, with the row's carry kept in `carry`.
  template <class L>
  static void PutCarrying(uint8_t* p, const Quotients<L>& q, typename L::V& carry) {
    const typename L::V pairs = Pairs(q), sums = RunningSums<L>(pairs);
    Finish(p, q, EvenCarry<L>(carry, pairs, sums));
  }

  // The pipelined walk's hooks (see Yv12ToRgbPipelinedStep): each row's carry runs in a register
  // from register to register; both rows' carries into the prior register are made once the
  // chroma terms are, each row's words once that row's quotients are (measured faster than
  // other places).
  template <class L>
  struct Along {
    typename L::V row[2], even[2];
  };
  template <class L>
  Along<L> Start() const {
    return {{CarryOf<L>(0), CarryOf<L>(1)}, {}};
  }
  template <class L, int kStage>
  static void PutStage(std::integral_constant<int, kStage>, uint8_t* const (&packed)[2], std::ptrdiff_t x,
                       const Quotients<L> (&prior)[2], Along<L>& along) {
    using V = typename L::V;
    if constexpr (kStage == 0) {
      V pairs[2], sums[2];
      for (int r = 0; r < 2; ++r) pairs[r] = Pairs(prior[r]);
      for (int r = 0; r < 2; ++r) sums[r] = RunningSums<L>(pairs[r]);
      for (int r = 0; r < 2; ++r) along.even[r] = EvenCarry<L>(along.row[r], pairs[r], sums[r]);
    } else {
      Finish(packed[kStage - 1] + kBytes * x, prior[kStage - 1], along.even[kStage - 1]);
    }
  }
  template <class L>
  void PutLast(uint8_t* const (&packed)[2], std::ptrdiff_t x, const Quotients<L> (&last)[2],
               Along<L>& along) {
    for (int r = 0; r < 2; ++r) {
      PutCarrying(packed[r] + kBytes * x, last[r], along.row[r]);
      Keep<L>(r, along.row[r]);
    }
  }

  // Each column pair's fields (lane i: columns 2i and 2i + 1), from the pair's quotient sums.
  template <class L>
  static typename L::V Pairs(const Quotients<L>& q) {
    const typename L::V seven = L::Splat16(7);
    return L::Or(L::Or(L::And(L::Add16(q.blue[0], q.blue[1]), seven),
                       L::template Shl16<kGreen>(L::And(L::Add16(q.green[0], q.green[1]), seven))),
                 L::template Shl16<kRed>(L::Add16(q.red[0], q.red[1])));
  }
  // Their running sum over the eight pairs: at most 56.
  template <class L>
  static typename L::V RunningSums(typename L::V pairs) {
    typename L::V sums = L::Add16(pairs, L::template ShlBytes<2>(pairs));
    sums = L::Add16(sums, L::template ShlBytes<4>(sums));
    return L::Add16(sums, L::template ShlBytes<8>(sums));
  }
  // Into an even column: the row's carry, the pairs before it in its step (at most 49) and, with
  // several steps to a register, the totals of the steps before it, each field masked (at most
  // 7): at most 63, masked only as each field is taken out. The total joins last, so that only
  // its shuffles wait on the running sum's last level. `carry` moves on past the register.
  template <class L>
  static typename L::V EvenCarry(typename L::V& carry, typename L::V pairs, typename L::V sums) {
    using V = typename L::V;
    const V mask = L::Splat16(kFieldMask);
    const V carryIn = carry;
    const V total = L::LastLane16(sums);
    if constexpr (L::kSteps > 1) {
      // Into each step, the row's carry and the totals of the steps before it (at most 14); out
      // of the row's last step, that plus its own total.
      const V stepTotal = L::And(total, mask);
      const V stepCarry = L::Add16(carryIn, L::SumOfPriorSteps16(stepTotal));
      carry = L::SpreadLastStep(L::And(L::Add16(stepCarry, stepTotal), mask));
      return L::Add16(stepCarry, L::Sub16(sums, pairs));
    } else {
      // 7 + 56 stays within a field.
      carry = L::And(L::Add16(carryIn, total), mask);
      return L::Add16(carryIn, L::Sub16(sums, pairs));
    }
  }
  // The same with the row's carry taken from and kept in memory, as the step-by-step walk does
  // (written out on its own: built on the form above, the MMX form's step compiles differently).
  template <class L>
  typename L::V EvenCarry(int row, typename L::V pairs, typename L::V sums) {
    using V = typename L::V;
    const V mask = L::Splat16(kFieldMask);
    const V carryIn = L::WidenSteps(Half::Load128(carries_[row]));
    const V total = L::LastLane16(sums);
    if constexpr (L::kSteps > 1) {
      const V stepTotal = L::And(total, mask);
      const V stepCarry = L::Add16(carryIn, L::SumOfPriorSteps16(stepTotal));
      Half::Store128(carries_[row], L::LastStep(L::And(L::Add16(stepCarry, stepTotal), mask)));
      return L::Add16(stepCarry, L::Sub16(sums, pairs));
    } else {
      Half::Store128(carries_[row], L::LowStep(L::And(L::Add16(carryIn, total), mask)));
      return L::Add16(carryIn, L::Sub16(sums, pairs));
    }
  }
  template <class L>
  static void Finish(uint8_t* p, const Quotients<L>& q, typename L::V evenCarry) {
    using V = typename L::V;
    const V seven = L::Splat16(7);
    if constexpr (Form::kRegisters <= 4) {
      // With few registers, channel by channel, each packed as soon as it is made and each byte
      // of the words built as soon as its channels are packed: fewer values live at once than
      // below, where the compiler takes the operations in the order written.
      const auto packed = [&](V even, V odd, V carry) {
        const V evenSum = L::Add16(even, carry);
        return L::PackUSat16(evenSum, L::Add16(odd, L::And(evenSum, seven)));
      };
      const V b = packed(q.blue[0], q.blue[1], L::And(evenCarry, seven));
      const V g = packed(q.green[0], q.green[1], L::And(L::template Shr16<kGreen>(evenCarry), seven));
      const V low = Packing::template Low<L>(g, b);
      const V r = packed(q.red[0], q.red[1], L::template Shr16<kRed>(evenCarry));
      const V high = Packing::template High<L>(r, g);
      const V even = L::UnpackLo8(low, high), odd = L::UnpackHi8(low, high);
      const V run[2] = {L::UnpackLo16(even, odd), L::UnpackHi16(even, odd)};
      L::StoreRun(p, run, 2 * frame::kSimdStep);
    } else {
      V red[2], green[2], blue[2];
      red[0] = L::Add16(q.red[0], L::template Shr16<kRed>(evenCarry));
      green[0] = L::Add16(q.green[0], L::And(L::template Shr16<kGreen>(evenCarry), seven));
      blue[0] = L::Add16(q.blue[0], L::And(evenCarry, seven));
      // Into an odd column, what its even neighbour's sum leaves modulo 8.
      red[1] = L::Add16(q.red[1], L::And(red[0], seven));
      green[1] = L::Add16(q.green[1], L::And(green[0], seven));
      blue[1] = L::Add16(q.blue[1], L::And(blue[0], seven));
      // Clamped to bytes; each word's two bytes made from those, then interleaved.
      const V r = L::PackUSat16(red[0], red[1]), g = L::PackUSat16(green[0], green[1]),
              b = L::PackUSat16(blue[0], blue[1]);
      const V low = Packing::template Low<L>(g, b), high = Packing::template High<L>(r, g);
      // The even columns' words from the low 8 bytes, the odd ones' from the high 8, interleaved.
      const V even = L::UnpackLo8(low, high), odd = L::UnpackHi8(low, high);
      const V run[2] = {L::UnpackLo16(even, odd), L::UnpackHi16(even, odd)};
      L::StoreRun(p, run, 2 * frame::kSimdStep);
    }
  }

 private:
  using Half = typename Form::Half;
  static constexpr int kBlue = 0, kGreen = 6, kRed = 13;
  static constexpr int16_t kFieldMask = static_cast<int16_t>(7 << kBlue | 7 << kGreen | 7 << kRed);

  // The bytes of a Half register, loaded and stored by the form. Kept as the MMX form's pair of
  // registers, they were copied with 32-bit moves that the processor cannot forward to the next
  // step's 64-bit loads: a stall on every step's carry.
  uint8_t carries_[2][16] = {};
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

// A term 8 x difference x factor as its two 16-bit halves.
template <class L>
struct Split {
  using V = typename L::V;
  V high, low;

  static Split Of(V eightTimes, int16_t factor) {
    const V f = L::Splat16(factor);
    return {L::MulHi16(eightTimes, f), L::MulLo16(eightTimes, f)};
  }
};

template <class L>
typename L::V Flip(typename L::V low) {
  return L::Add16(low, L::Splat16(-32768));
}

// A channel's chroma term, or the sum of two, ready for the compare: its high half and its low
// half with the top bit flipped.
template <class L>
struct ChromaTerm {
  using V = typename L::V;
  V high, flippedLow;

  static ChromaTerm Of(const Split<L>& a) { return {a.high, Flip<L>(a.low)}; }
  // a + b: the sum's flipped low is a's flipped low plus b's low, and the lows carry out where
  // that falls below a's flipped low (signed, as the unsigned sum falls below a's low).
  static ChromaTerm Sum(const Split<L>& a, const Split<L>& b) {
    const V flippedA = Flip<L>(a.low), flippedSum = L::Add16(flippedA, b.low);
    return {L::Sub16(L::Add16(a.high, b.high), L::CmpGt16(flippedA, flippedSum)), flippedSum};
  }
};

// A pixel's luma term: its high half, and 32767 - its low half, to meet the chroma lows.
template <class L>
struct LumaTerm {
  typename L::V high, key;
};

// The high half of luma + chroma: the highs added, plus one where the flipped chroma low is
// above the luma key.
template <class L>
typename L::V HighWithLuma(const LumaTerm<L>& luma, const ChromaTerm<L>& chroma) {
  return L::Sub16(L::Add16(luma.high, chroma.high), L::CmpGt16(chroma.flippedLow, luma.key));
}

// 8 x (Y - 16) of a row's even columns ([0]) and odd ones ([1]) from its luma bytes. Where the
// form multiplies bytes (kByteShuffle, of the whole form), each is one multiply-add weighing the
// pair's even (odd) byte 8 and the other 0 (at most 2040, never saturating) in place of a mask
// or shift and a shift. kByProducts (for a form with MulHiU16) takes the shifts as products: the
// odd bytes as the high half of the word times 256, the eight times as a low product.
template <class L, bool kByteShuffle, bool kByProducts>
void EightTimesLuma(typename L::V luma, typename L::V (&eightTimes)[2]) {
  if constexpr (kByteShuffle) {
    const typename L::V black = L::Splat16(static_cast<int16_t>(8 * kLumaZero));
    eightTimes[0] = L::Sub16(L::MulAddBytes(luma, L::Splat16(8)), black);
    eightTimes[1] = L::Sub16(L::MulAddBytes(luma, L::Splat16(8 << 8)), black);
  } else if constexpr (kByProducts) {
    const typename L::V black = L::Splat16(kLumaZero), eight = L::Splat16(8);
    const typename L::V columns[2] = {L::And(luma, L::Splat16(0x00FF)),
                                      L::MulHiU16(luma, L::Splat16(256))};
    for (int e = 0; e < 2; ++e) eightTimes[e] = L::MulLo16(L::Sub16(columns[e], black), eight);
  } else {
    const typename L::V black = L::Splat16(kLumaZero);
    const typename L::V columns[2] = {L::And(luma, L::Splat16(0x00FF)), L::template Shr16<8>(luma)};
    for (int e = 0; e < 2; ++e) eightTimes[e] = L::template Shl16<3>(L::Sub16(columns[e], black));
  }
}

// Whether a writer takes the columns of a form with several steps dealt (kDealtSteps).
template <class Writer, class = void>
struct TakesDealtSteps : std::false_type {};
template <class Writer>
struct TakesDealtSteps<Writer, std::void_t<decltype(Writer::kDealtSteps)>>
    : std::bool_constant<Writer::kDealtSteps> {};

// The packed parities of a writer that takes its quotients whole (kPacksEachParity false).
struct NoParities {
  template <class L>
  struct Parities {};
};

// Whether a writer keeps the shuffle pipes busy (kBusyShuffles).
template <class Writer, class = void>
struct KeepsShufflesBusy : std::false_type {};
template <class Writer>
struct KeepsShufflesBusy<Writer, std::void_t<decltype(Writer::kBusyShuffles)>>
    : std::bool_constant<Writer::kBusyShuffles> {};

// One step: 16 columns of both rows, 8 U and 8 V samples. The walk gives each row pair a fresh
// copy, so a writer's carries start at zero on every row.
template <class Writer>
struct Yv12ToRgbStep {
  Writer writer;

  template <class L, class Rows>
  void operator()(L, const Rows& rows, std::ptrdiff_t x) {
    using V = typename L::V;
    constexpr bool kDealt = TakesDealtSteps<Writer>::value && L::kSteps > 1;
    // The chroma samples as 16-bit lanes, and a row's luma bytes. kOffsetChroma: 256 x (index -
    // zero) instead, the index with its top bit flipped (a signed byte) in the high byte.
    constexpr bool kOffsetChroma = KeepsShufflesBusy<Writer>::value && L::kUnsignedHighProduct &&
                                   L::kRegisters >= 16 && !L::kByteShuffle && !kDealt;
    const auto chromaAt = [x](const uint8_t* plane) {
      if constexpr (kDealt) {
        return L::LoadDealtWords64(plane + x / 2);
      } else if constexpr (kOffsetChroma) {
        static_assert(kChromaZero == 128, "the zero as the top bit");
        const V offsetBytes = L::Xor(L::Load64(plane + x / 2, kChromaSpan), L::Splat16(-0x7F80));
        return L::UnpackLo8(L::Zero(), offsetBytes);
      } else {
        return L::LoadWords64(plane + x / 2, kChromaSpan);
      }
    };
    const auto lumaAt = [x](const uint8_t* row) {
      if constexpr (kDealt) {
        return L::LoadDealt128(row + x);
      } else {
        return L::Load128(row + x, kLumaSpan);
      }
    };
    const V u = chromaAt(rows.u), v = chromaAt(rows.v);
    // Lane-wise from here to the quotients: part by part where the form has several. Each part
    // loads its own luma: loaded once for both, the second part's half waits in 32-bit registers
    // (MMX) and comes back through a store that the processor cannot forward to its 64-bit load.
    using Parts = LaneParts<L>;
    using P = typename Parts::Part;
    using PV = typename P::V;
    // 8 x (index - zero) of each sample (kOffsetChroma: from 256 times it).
    const auto eightTimes = [](PV index, int16_t zeroIndex) {
      if constexpr (kOffsetChroma) {
        return P::template Sra16<5>(index);
      } else {
        return P::template Shl16<3>(P::Sub16(index, P::Splat16(zeroIndex)));
      }
    };
    Quotients<L> q[2];  // for a writer of whole registers
    using PackedParities = typename std::conditional_t<Writer::kPacksEachParity, Writer,
                                                       NoParities>::template Parities<P>;
    ForEachPart<L>([&](auto part) {
      constexpr int kPart = decltype(part)::value;
      // Both rows' 8 x (Y - 16) first: their loads and multiplies then overlap the chroma terms'
      // (measured ~10% faster in AVX2). A writer of whole registers on a form of one part keeps
      // the first row's quotients until the second row's are made; each row's luma taken only as
      // the row is reached leaves fewer values live then (4-9% faster in AVX2, the SSE2 form level;
      // the MMX form, in parts, was not measured faster).
      constexpr bool kLumaFirst = Writer::kByParts || Parts::kCount > 1;
      // Declared in this lambda: declared beside kOffsetChroma, where the closure takes it from
      // the enclosing function, the same constant changed the code GCC makes for the AVX2 form.
      constexpr bool kLumaByProducts =
          KeepsShufflesBusy<Writer>::value && L::kUnsignedHighProduct && L::kRegisters >= 16;
      PV lumaColumns[2][2];
      const auto takeLuma = [&](int r) {
        EightTimesLuma<P, L::kByteShuffle, kLumaByProducts>(
            Parts::template Get<kPart>(lumaAt(rows.luma[r])), lumaColumns[r]);
      };
      if constexpr (kLumaFirst) {
        for (int r = 0; r < 2; ++r) takeLuma(r);
      }
      const PV u8 = eightTimes(Parts::template Get<kPart>(u), kChromaZero);
      const PV v8 = eightTimes(Parts::template Get<kPart>(v), kChromaZero);
      const ChromaTerm<P> chroma[3] = {
          ChromaTerm<P>::Of(Split<P>::Of(v8, kVrFactor)),
          ChromaTerm<P>::Sum(Split<P>::Of(v8, -kVgFactor), Split<P>::Of(u8, -kUgFactor)),
          ChromaTerm<P>::Of(Split<P>::Of(u8, kUbFactor))};  // red, green, blue
      // Row by row, the even columns and then the odd ones: lane k of each is a pixel of chroma
      // sample k, so the chroma halves serve all four as they are.
      for (int r = 0; r < 2; ++r) {
        if constexpr (!kLumaFirst) takeLuma(r);
        const PV(&columns)[2] = lumaColumns[r];  // the even columns, the odd ones
        Quotients<P> own;
        PackedParities parities;
        for (int e = 0; e < 2; ++e) {
          const Split<P> product = Split<P>::Of(columns[e], kYFactor);
          // 32767 - low as low ^ 32767 (the same for every 16-bit low): no copy of the
          // constant where the form's operations overwrite an operand.
          const LumaTerm<P> luma{product.high, P::Xor(product.low, P::Splat16(32767))};
          if constexpr (Writer::kPacksEachParity) {
            parities.Pack(e, [&](int c) { return HighWithLuma(luma, chroma[c]); });
          } else {
            PV* out[3] = {&own.red[e], &own.green[e], &own.blue[e]};
            for (int c = 0; c < 3; ++c) *out[c] = HighWithLuma(luma, chroma[c]);
          }
        }
        constexpr std::ptrdiff_t kColumn = kPart * frame::kSimdStep / Parts::kCount;
        if constexpr (Writer::kPacksEachParity) {
          writer.template PutParities<P>(rows.packed[r] + Writer::kBytes * (x + kColumn), parities);
        } else if constexpr (Writer::kByParts) {
          writer.template Put<P>(rows.packed[r] + Writer::kBytes * (x + kColumn), r, own);
        } else {
          for (int e = 0; e < 2; ++e) {
            Parts::template Set<kPart>(q[r].red[e], own.red[e]);
            Parts::template Set<kPart>(q[r].green[e], own.green[e]);
            Parts::template Set<kPart>(q[r].blue[e], own.blue[e]);
          }
        }
      }
    });
    if constexpr (!Writer::kByParts) {
      for (int r = 0; r < 2; ++r) {
        writer.template Put<L>(rows.packed[r] + Writer::kBytes * x, r, q[r]);
      }
    }
  }
};

// Both rows' quotients of the step at x on a form of one part, from the same terms as the step
// above, with then(k) called after the chroma terms (k = 0) and after each row (k = 1, 2): where
// a caller puts other work between them.
template <class L, class Rows, class Then>
void MakeQuotients(const Rows& rows, std::ptrdiff_t x, Quotients<L> (&q)[2], Then&& then) {
  using V = typename L::V;
  // Both rows' 8 x (Y - 16) first, their loads and multiplies then under way with the chroma
  // terms' (pipelined, 2-4% faster in AVX2 and SSE2 than each row's as the row is reached).
  V lumaColumns[2][2];
  for (int r = 0; r < 2; ++r) {
    EightTimesLuma<L, L::kByteShuffle, false>(L::Load128(rows.luma[r] + x, kLumaSpan),
                                              lumaColumns[r]);
  }
  const V u = L::LoadWords64(rows.u + x / 2, kChromaSpan);
  const V v = L::LoadWords64(rows.v + x / 2, kChromaSpan);
  const auto eightTimes = [](V index, int16_t zeroIndex) {
    return L::template Shl16<3>(L::Sub16(index, L::Splat16(zeroIndex)));
  };
  const V u8 = eightTimes(u, kChromaZero), v8 = eightTimes(v, kChromaZero);
  const ChromaTerm<L> chroma[3] = {
      ChromaTerm<L>::Of(Split<L>::Of(v8, kVrFactor)),
      ChromaTerm<L>::Sum(Split<L>::Of(v8, -kVgFactor), Split<L>::Of(u8, -kUgFactor)),
      ChromaTerm<L>::Of(Split<L>::Of(u8, kUbFactor))};
  then(std::integral_constant<int, 0>{});
  const auto row = [&](int r) {
    const V(&columns)[2] = lumaColumns[r];
    for (int e = 0; e < 2; ++e) {
      const Split<L> product = Split<L>::Of(columns[e], kYFactor);
      const LumaTerm<L> luma{product.high, L::Xor(product.low, L::Splat16(32767))};
      q[r].red[e] = HighWithLuma(luma, chroma[0]);
      q[r].green[e] = HighWithLuma(luma, chroma[1]);
      q[r].blue[e] = HighWithLuma(luma, chroma[2]);
    }
  };
  row(0);
  then(std::integral_constant<int, 1>{});
  row(1);
  then(std::integral_constant<int, 2>{});
}

// Whole registers, software-pipelined: each register's pixels are written while the next one's
// quotients are made, the writer's stages (Writer::PutStage) placed between MakeQuotients' own.
// A writer is a chain (for the 16-bit outputs a long one: pair sums, running sum, carries,
// packing) that the processor's scheduler, filled with its waiting operations, could otherwise
// not look past to the next register's independent sums: than quotients and pixels register by
// register, ~11% faster in AVX2 and SSE2 for the 16-bit outputs, ~9% in SSE2 for the 32-bit
// ones. For forms of one part with 16 registers; the MMX form, with a register of two parts and
// eight registers, stays step by step.
template <class Form>
inline constexpr bool kPipelined = LaneParts<Form>::kCount == 1 && Form::kRegisters >= 16;

template <class Writer>
struct Yv12ToRgbPipelinedStep : Yv12ToRgbStep<Writer> {
  // The whole registers of a row pair from column 0 while `whole` columns remain; returns the
  // column after them.
  template <class L, class Rows>
  std::ptrdiff_t PipelinedSteps(const Rows& rows, std::ptrdiff_t whole) {
    constexpr std::ptrdiff_t kWide = frame::kSimdStep * L::kSteps;
    if (whole < kWide) return 0;
    Quotients<L> buffers[2][2];
    Quotients<L>(*made)[2] = &buffers[0], (*prior)[2] = &buffers[1];
    MakeQuotients<L>(rows, 0, *made, [](auto) {});
    std::ptrdiff_t x = kWide;
    Writer& w = this->writer;
    typename Writer::template Along<L> along = w.template Start<L>();
    for (; whole - x >= kWide; x += kWide) {
      std::swap(made, prior);
      MakeQuotients<L>(rows, x, *made, [&, x](auto stage) {
        w.template PutStage<L>(stage, rows.packed, x - kWide, *prior, along);
      });
    }
    w.template PutLast<L>(rows.packed, x - kWide, *made, along);
    return x;
  }
};

// The pipelined walk where the form has it (kPipelined), in the steps of ForEachEvenWidthStep:
// the whole registers by Yv12ToRgbPipelinedStep::PipelinedSteps, the rest as that walk takes
// them.
template <class Form, class Writer, class Pairs = frame::FreshRowPairs>
void Yv12ToRgbPipelinedWalk(const frame::FromYv12Args& a, Pairs pairs = {}) {
  using Half = typename Form::Half;
  const int32_t columns = frame::PlainColumns(a.width);
  const int32_t whole = columns / frame::kSimdStep * frame::kSimdStep;
  frame::ForEachRowPair(a, columns, [&, pass = int64_t{0}](const auto& rows) mutable {
    Yv12ToRgbPipelinedStep<Writer> step{};
    pairs.Begin(step, pass);
    std::ptrdiff_t x = step.template PipelinedSteps<Form>(rows, whole);
    for (; whole - x >= frame::kSimdStep; x += frame::kSimdStep) step(Half{}, rows, x);
    if (whole < columns) {
      frame::LastColumnsStep<Half, Writer::kBytes>(rows, whole, columns - whole, step);
    }
    pairs.End(step, pass++);
  });
}

// The 32-bit outputs. Pipelined on forms of one step to a register only: the AVX2 form so (its
// columns loaded dealt, as its writer takes them) measured 3-12% slower than step by step.
template <class Form, class Writer>
void Yv12ToRgbFix13(const frame::FromYv12Args& a) {
  if constexpr (kPipelined<Form> && Form::kSteps == 1) {
    Yv12ToRgbPipelinedWalk<Form, Writer>(a);
  } else {
    frame::ForEachEvenWidthStep<Form, Writer::kBytes>(a, Yv12ToRgbStep<Writer>{});
  }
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

// The 16-bit outputs, each row pair with fresh carries or with those of `pairs` (CarriesAlong).
// Where pipelined, the walk of ForEachEvenWidthStep with the whole registers taken by
// Yv12ToRgbPipelinedStep::PipelinedSteps.
template <class Form, class Packing, class Pairs = frame::FreshRowPairs>
void Yv12ToRgb16Walk(const frame::FromYv12Args& a, Pairs pairs = {}) {
  if constexpr (kPipelined<Form>) {
    Yv12ToRgbPipelinedWalk<Form, Rgb16Writer<Form, Packing>>(a, pairs);
  } else {
    frame::ForEachEvenWidthStep<Form, 2>(a, Yv12ToRgbStep<Rgb16Writer<Form, Packing>>{}, pairs);
  }
  Form::Finish();
}
// GCC on x86-64 schedules the pipelined walk for register pressure before allocation, which it
// leaves off on x86 by default and which src/CMakeLists.txt keeps off for this file's other
// kernels: 2-5% faster in AVX2 and SSE2 on a Zen 3 host, both 16-bit outputs.
#if defined(__GNUC__) && !defined(__clang__) && defined(__x86_64__)
#define PIMCONV_PRESSURE_SCHEDULED __attribute__((optimize("schedule-insns", "sched-pressure")))
#else
#define PIMCONV_PRESSURE_SCHEDULED
#endif
template <class Form, class Packing, class... Along>
PIMCONV_FLATTEN PIMCONV_PRESSURE_SCHEDULED void Yv12ToRgb16Flat(const frame::FromYv12Args& a,
                                                                const Along&... along) {
  Yv12ToRgb16Walk<Form, Packing>(a, along...);
}
// The compiler leaves the steps out of line. The pipelined walk and its steps as one function
// measured faster (the SSE2 form 12% slower apart; before the pipelining, 7-10% faster in AVX2);
// the MMX form measured 20% slower so (its step's values outnumber its registers).
template <class Form, class Packing, class... Along>
void Yv12ToRgb16(const frame::FromYv12Args& a, const Along&... along) {
  if constexpr (kPipelined<Form>) {
    Yv12ToRgb16Flat<Form, Packing>(a, along...);
  } else {
    Yv12ToRgb16Walk<Form, Packing>(a, along...);
  }
}

#undef PIMCONV_PRESSURE_SCHEDULED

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
  Yv12ToRgb16<L, Rgb555Packing>(a);
}
template <class L>
void Yv12ToRgb565(const frame::FromYv12Args& a) {
  Yv12ToRgb16<L, Rgb565Packing>(a);
}
template <class L>
void Yv12ToRgb555(const frame::FromYv12Args& a, frame::Rgb16Carry* carries) {
  Yv12ToRgb16<L, Rgb555Packing>(a, CarriesAlong(carries));
}
template <class L>
void Yv12ToRgb565(const frame::FromYv12Args& a, frame::Rgb16Carry* carries) {
  Yv12ToRgb16<L, Rgb565Packing>(a, CarriesAlong(carries));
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
