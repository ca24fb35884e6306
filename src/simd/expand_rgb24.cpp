#include <algorithm>
#include <cstddef>
#include <type_traits>

#include "frame/walk.h"
#include "pimconv.h"
#include "simd/expand.h"
#include "simd/pixels24.h"
#include "simd/vec128.h"

namespace pimconv::simd {

namespace {

// Whether the fours below read pixel pairs (two loads) rather than the form's lanes: where loads
// bound this kernel, which does little besides moving bytes.
template <class L>
inline constexpr bool kPairReads = L::kFewLoads || !L::kLaneLoads;

// Four pixels per 128-bit step: 12 source bytes into 16, the fourth byte of each set to 255;
// kReadable bytes from s may be read (more than 12 where other pixels follow).
template <class L, int kReadable>
inline void ExpandFour(const uint8_t* s, uint8_t* d) {
  using V = typename L::V;
  V px;
  if constexpr (kPairReads<L>) px = LoadRgb24x4Pairs<L, kReadable>(s, 12);
  else px = LoadRgb24x4<L, kReadable>(s, 12);
  L::Store128(d, L::Or(px, L::Splat64(0xFF000000FF000000ull)), 16);
}

// Sixteen pixels as four fours, another pixel after them.
template <class L>
inline void ExpandFourFours(const uint8_t* s, uint8_t* d) {
  ExpandFour<L, 50>(s, d);
  ExpandFour<L, 38>(s + 12, d + 16);
  ExpandFour<L, 26>(s + 24, d + 32);
  ExpandFour<L, 14>(s + 36, d + 48);
}

// The same as two eights, each from four loads and four lane selections: fewer instructions than
// the pairs, for forms that run few loads (the loads are 16 bytes wide).
template <class L>
inline void ExpandTwoEights(const uint8_t* s, uint8_t* d) {
  for (int i = 0; i < 2; ++i) {
    typename L::V lanes[2];
    LoadRgb24x8Lanes<L, 25>(s + 24 * i, 48, lanes);
    for (int k = 0; k < 2; ++k) {
      L::Store128(d + 32 * i + 16 * k, L::Or(lanes[k], L::Splat64(0xFF000000FF000000ull)), 64);
    }
  }
}

// With a byte shuffle, sixteen pixels per 128-bit step: 48 source bytes into 64.
template <class L>
inline void ExpandSixteen(const uint8_t* s, uint8_t* d) {
  using V = typename L::V;
  V quads[4];
  LoadRgb24x16Quads<L>(s, 48, quads);
  // Bytes 0, 1, 2 of each pixel in place, 0 in the fourth (index top bit set), then 255 there.
  const V spread = L::Splat128(0x8005040380020100ull, 0x800B0A0980080706ull);
  const V opaque = L::Splat64(0xFF000000FF000000ull);
  V run[4];
  for (int k = 0; k < 4; ++k) run[k] = L::Or(L::ShuffleBytes(quads[k], spread), opaque);
  L::StoreRun(d, run, 64);
}

// One row's whole groups of pixels; returns how many it converted.
template <class Form>
int32_t ExpandRow(const uint8_t* s, uint8_t* d, int32_t width) {
  int32_t done = 0;
  if constexpr (Form::kByteShuffle) {
    done = width / 16 * 16;
    frame::ForEachLaneStep<Form>(done, 16, [s, d](auto lanes, std::ptrdiff_t x) {
      ExpandSixteen<decltype(lanes)>(s + 3 * x, d + 4 * x);
    });
  } else if constexpr (kPairReads<Form>) {
    // Sixteens with a pixel after them.
    done = (width - 1) / 16 * 16;
    frame::ForEachLaneStep<Form>(done, 16, [s, d](auto lanes, std::ptrdiff_t x) {
      using L = decltype(lanes);
      if constexpr (L::kFewLoads) ExpandTwoEights<L>(s + 3 * x, d + 4 * x);
      else ExpandFourFours<L>(s + 3 * x, d + 4 * x);
    });
  }
  // Fours: what sixteens leave (in one register), or the whole row; all but the row's last
  // group read ahead.
  const int32_t grouped = width / 4 * 4;
  const int32_t ahead = std::max(done, (width - 1) / 4 * 4);
  using Fours = std::conditional_t<Form::kByteShuffle, typename Form::Half, Form>;
  frame::ForEachLaneStep<Fours>(ahead - done, 4, [s, d, done](auto lanes, std::ptrdiff_t x) {
    ExpandFour<decltype(lanes), 14>(s + 3 * (done + x), d + 4 * (done + x));
  });
  frame::ForEachLaneStep<Fours>(grouped - ahead, 4, [s, d, ahead](auto lanes, std::ptrdiff_t x) {
    ExpandFour<decltype(lanes), 12>(s + 3 * (ahead + x), d + 4 * (ahead + x));
  });
  return grouped;
}

}  // namespace

template <class Form>
void Rgb24ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, int32_t flip) {
  if (width < 1 || height < 1) return;
  const std::ptrdiff_t srcRowBytes = 3 * static_cast<std::ptrdiff_t>(width);
  const std::ptrdiff_t dstRowBytes = 4 * static_cast<std::ptrdiff_t>(width);
  const frame::OrientedRows<const uint8_t> rows = frame::OrientPacked(src, srcRowBytes, height, flip);
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* s = rows.Row(r);
    uint8_t* d = dst + frame::RowOffset(r, dstRowBytes);
    const int32_t grouped = ExpandRow<Form>(s, d, width);
    s += 3 * static_cast<std::ptrdiff_t>(grouped);
    d += 4 * static_cast<std::ptrdiff_t>(grouped);
    for (int32_t x = grouped; x < width; ++x, s += 3, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 255;
    }
  }
  Form::Finish();
}

#define PIMCONV_INSTANTIATE(Form)                                                       \
  template void Rgb24ToRgb32<Form>(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t);
PIMCONV_SIMD_FORMS(PIMCONV_INSTANTIATE)
#undef PIMCONV_INSTANTIATE

}  // namespace pimconv::simd

#if !defined(PIMCONV_SIMD_KERNELS_ONLY)
extern "C" void PIMCONV_CALL CovRGB24ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width,
                                             int32_t height, int32_t flip) {
  pimconv::simd::Rgb24ToRgb32<pimconv::simd::NativeVec>(src, dst, width, height, flip);
}
#endif
