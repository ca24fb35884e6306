// YUY2 and UYVY to and from YV12. Each 16-bit word of a packed row holds one luma and one chroma
// byte; the two layouts differ only in which half of the word holds the luma. No colour maths:
// to YV12 the chroma of a row pair is averaged with halves rounded up, from YV12 it is repeated.
#include <type_traits>

#include "pimconv.h"
#include "simd/vec128.h"
#include "simd/yuv.h"

namespace pimconv::simd {

namespace {

// Bytes from one step's columns to the next step's in a packed 4:2:2 row.
constexpr std::ptrdiff_t kPackedSpan = 2 * frame::kSimdStep;

// The bytes of a and b alternately, a first, from registers of dealt columns (a wide form's).
template <class L>
void StoreDealtInterleaved8(uint8_t* p, typename L::V a, typename L::V b) {
  const typename L::V run[2] = {L::UnpackLo8(a, b), L::UnpackHi8(a, b)};
  L::StoreDealtRun(p, run);
}

// Which byte of each word is luma: the low one (YUY2) or the high one (UYVY).
template <class L>
struct LumaLow {
  using V = typename L::V;
  // Where in each 4-byte group (two pixels) the U byte lies; V lies two bytes on.
  static constexpr int kFirstChroma = 1;
  static V Luma(V words) { return L::And(words, L::Splat16(0x00FF)); }
  static V Chroma(V words) { return L::template Shr16<8>(words); }
  static void Store(uint8_t* p, V luma, V chroma, std::ptrdiff_t span) {
    L::StoreInterleaved8(p, luma, chroma, span);
  }
  static void StoreDealt(uint8_t* p, V luma, V chroma) {
    StoreDealtInterleaved8<L>(p, luma, chroma);
  }
};

template <class L>
struct LumaHigh {
  using V = typename L::V;
  static constexpr int kFirstChroma = 0;
  static V Luma(V words) { return L::template Shr16<8>(words); }
  static V Chroma(V words) { return L::And(words, L::Splat16(0x00FF)); }
  static void Store(uint8_t* p, V luma, V chroma, std::ptrdiff_t span) {
    L::StoreInterleaved8(p, chroma, luma, span);
  }
  static void StoreDealt(uint8_t* p, V luma, V chroma) {
    StoreDealtInterleaved8<L>(p, chroma, luma);
  }
};

// A step's U and V means from the two rows' averaged packed bytes (8 pixels per 128 bits each),
// with the byte shuffle: the first register's U and V go to 4-byte groups 0 and 2 of each 128
// bits, the second's to groups 1 and 3, and one OR joins them. In a 128-bit step that gives
// U0..U7 and V0..V7; a wide form's steps hold their 4-byte groups as ZipSteps32 gathers them.
template <class L, class Words>
typename L::V ChromaByShuffle(typename L::V first, typename L::V second) {
  // Shuffle indices: four bytes 4 apart from `start` (one chroma sample of each of four pixel
  // pairs), or none (zero).
  constexpr auto fourBytes = [](uint64_t start) {
    return start | (start + 4) << 8 | (start + 8) << 16 | (start + 12) << 24;
  };
  constexpr uint64_t kNoBytes = 0x80808080u;
  constexpr uint64_t u = fourBytes(Words::kFirstChroma), v = fourBytes(Words::kFirstChroma + 2);
  const typename L::V low = L::Splat128(u | kNoBytes << 32, v | kNoBytes << 32);
  const typename L::V high = L::Splat128(kNoBytes | u << 32, kNoBytes | v << 32);
  return L::Or(L::ShuffleBytes(first, low), L::ShuffleBytes(second, high));
}

// One step: 16 pixels (32 packed bytes) of both rows of a pair, or of one of them (as the walk
// chooses). Each row gives its luma; averaging the packed bytes of the two rows before
// separating them gives the chroma means (the averaged luma bytes are not used), stored with the
// bottom row, whose step alone reads the top row again (from cache).
template <class Form, template <class> class Layout>
void PackedToYv12(const frame::ToYv12Args& a) {
  // Both rows' packed words of a step, the byte mask and the pack being formed.
  constexpr int kBothRowsRegisters = 7;
  frame::ForEachSimdPairStep<Form, kBothRowsRegisters, 2>(a, [](auto lanes, const auto& rows,
                                                                auto pass, std::ptrdiff_t x) {
    using L = decltype(lanes);
    using V = typename L::V;
    using Words = Layout<L>;
    constexpr bool kTop = decltype(pass)::kTop, kBottom = decltype(pass)::kBottom;
    V words[2][2];
    auto load = [&](int r) { L::LoadPair128(rows.packed[r] + 2 * x, words[r], kPackedSpan); };
    auto storeLuma = [&](int r) {
      L::Store128(rows.luma[r] + x,
                  L::PackUSat16Pair(Words::Luma(words[r][0]), Words::Luma(words[r][1]), kPackedSpan),
                  kLumaSpan);
    };
    // Both rows loaded before either is stored: the compiler may not move a load past a store
    // through another byte pointer.
    if constexpr (kTop) load(0);
    if constexpr (kBottom) load(1);
    if constexpr (kTop) storeLuma(0);
    if constexpr (kBottom) {
      storeLuma(1);
      if constexpr (!kTop) load(0);
      V planar;
      if constexpr (L::kByteShuffle) {
        planar = ChromaByShuffle<L, Words>(L::AvgU8(words[0][0], words[1][0]),
                                           L::AvgU8(words[0][1], words[1][1]));
      } else {
        // U0 V0 U1 V1 ... U7 V7 of each step, then split into U0..U7 and V0..V7.
        const V uv = L::PackUSat16(Words::Chroma(L::AvgU8(words[0][0], words[1][0])),
                                   Words::Chroma(L::AvgU8(words[0][1], words[1][1])));
        planar = L::PackUSat16(L::And(uv, L::Splat16(0x00FF)), L::template Shr16<8>(uv));
      }
      if constexpr (L::kSteps > 1) {
        // A wide form loads each step's 32 packed bytes whole, one register a step, so U and V
        // come in 4-byte groups of the two steps in turn; one permute puts them in
        // column order, U0..U15 and then V0..V15.
        StoreChroma<L, true>(rows, x, L::ZipSteps32(planar));
      } else {
        StoreChroma<L, false>(rows, x, planar);
      }
    }
  });
  Form::Finish();
}

// Two steps of a one-step form taken in one call of the walk, for Yv12ToPacked: U and V of 32
// columns then come in one whole register each rather than two 8-byte halves (fewer loads, and
// half the passes through the loop), which measured 4-6% faster on SSE2. The walk takes
// the form itself (Half) for a last 16 columns.
template <class L>
struct TwoSteps {
  using Half = L;
  static constexpr int kSteps = 2;
  static constexpr int kRegisters = L::kRegisters;
};

template <class L>
inline constexpr bool kIsTwoSteps = false;
template <class L>
inline constexpr bool kIsTwoSteps<TwoSteps<L>> = true;

// One step: 16 pixels of both rows of a pair, or of one of them (as the walk chooses), from their
// 16 luma bytes each and the 8 U and 8 V samples the two rows share, interleaved once for both;
// or two such steps side by side (a wide form's, or TwoSteps).
template <class Form, template <class> class Layout>
void Yv12ToPacked(const frame::FromYv12Args& a) {
  // The step keeps few values live: every form can take both rows at once.
  constexpr int kBothRowsRegisters = 0;
  using Walked = std::conditional_t<Form::kSteps == 1 && Form::kFewLoads, TwoSteps<Form>, Form>;
  frame::ForEachSimdPairStep<Walked, kBothRowsRegisters, 2>(a, [](auto lanes, const auto& rows,
                                                                  auto pass, std::ptrdiff_t x) {
    using L = decltype(lanes);
    const int firstRow = decltype(pass)::kTop ? 0 : 1, endRow = decltype(pass)::kBottom ? 2 : 1;
    if constexpr (kIsTwoSteps<L>) {
      using H = typename L::Half;
      using V = typename H::V;
      using Words = Layout<H>;
      const V u = H::Load128(rows.u + x / 2, kChromaSpan);
      const V v = H::Load128(rows.v + x / 2, kChromaSpan);
      const V uv[2] = {H::UnpackLo8(u, v), H::UnpackHi8(u, v)};
      for (int r = firstRow; r < endRow; ++r) {
        // Both luma loads ahead of the row's stores, which the compiler would not move them past
        // (measured 2-4% faster for YUY2).
        const V luma[2] = {H::Load128(rows.luma[r] + x, kLumaSpan),
                           H::Load128(rows.luma[r] + x + frame::kSimdStep, kLumaSpan)};
        for (int k = 0; k < 2; ++k) {
          Words::Store(rows.packed[r] + 2 * (x + frame::kSimdStep * k), luma[k], uv[k],
                       kPackedSpan);
        }
      }
    } else if constexpr (L::kSteps > 1) {
      using V = typename L::V;
      using Words = Layout<L>;
      // Both steps' columns dealt in 8-column groups, luma and chroma alike: the in-half unpacks
      // then give the packed bytes in memory order.
      const V uv = L::UnpackLo8(L::LoadDealtFours64(rows.u + x / 2),
                                L::LoadDealtFours64(rows.v + x / 2));
      for (int r = firstRow; r < endRow; ++r) {
        Words::StoreDealt(rows.packed[r] + 2 * x, L::LoadDealtEights(rows.luma[r] + x), uv);
      }
    } else {
      using V = typename L::V;
      using Words = Layout<L>;
      const V uv = L::UnpackLo8(L::Load64(rows.u + x / 2, kChromaSpan),
                                L::Load64(rows.v + x / 2, kChromaSpan));
      for (int r = firstRow; r < endRow; ++r) {
        const V luma = L::Load128(rows.luma[r] + x, kLumaSpan);
        Words::Store(rows.packed[r] + 2 * x, luma, uv, kPackedSpan);
      }
    }
  });
  Form::Finish();
}

}  // namespace

template <class L>
void UyvyToYv12(const frame::ToYv12Args& a) {
  PackedToYv12<L, LumaHigh>(a);
}
template <class L>
void Yuy2ToYv12(const frame::ToYv12Args& a) {
  PackedToYv12<L, LumaLow>(a);
}
template <class L>
void Yv12ToUyvy(const frame::FromYv12Args& a) {
  Yv12ToPacked<L, LumaHigh>(a);
}
template <class L>
void Yv12ToYuy2(const frame::FromYv12Args& a) {
  Yv12ToPacked<L, LumaLow>(a);
}

#define PIMCONV_INSTANTIATE(Form)                                 \
  template void UyvyToYv12<Form>(const frame::ToYv12Args&);       \
  template void Yuy2ToYv12<Form>(const frame::ToYv12Args&);       \
  template void Yv12ToUyvy<Form>(const frame::FromYv12Args&);     \
  template void Yv12ToYuy2<Form>(const frame::FromYv12Args&);
PIMCONV_SIMD_FORMS(PIMCONV_INSTANTIATE)
#undef PIMCONV_INSTANTIATE

}  // namespace pimconv::simd

#if !defined(PIMCONV_SIMD_KERNELS_ONLY)
PIMCONV_EXPORT_TO_YV12(CovUYVYToYV12, UyvyToYv12)
PIMCONV_EXPORT_TO_YV12(CovYUY2ToYV12, Yuy2ToYv12)
PIMCONV_EXPORT_FROM_YV12(CovYV12ToUYVY, Yv12ToUyvy)
PIMCONV_EXPORT_FROM_YV12(CovYV12ToYUY2, Yv12ToYuy2)
#endif
