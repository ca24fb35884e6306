#include <cstddef>

#include "frame/walk.h"
#include "pimconv.h"
#include "simd/expand.h"
#include "simd/vec128.h"

namespace pimconv::simd {

namespace {

// Four pixels: 12 source bytes into 16. The 64-bit lane for pixels 0 and 1 is read from bytes
// 0..7, the one for pixels 2 and 3 from bytes 4..11 moved down two bytes, so no read passes the
// 12 bytes. In each lane the second pixel moves up one byte to sit in bits 32..55.
template <class L>
inline void ExpandFour(const uint8_t* s, uint8_t* d) {
  using V = typename L::V;
  const V firstPair = L::Load64(s);
  const V secondPair = L::template Shr64<16>(L::Load64(s + 4));
  const V pairs = L::UnpackLo64(firstPair, secondPair);
  const V low = L::And(pairs, L::Splat64(0x0000000000FFFFFFull));
  const V high = L::And(L::template Shl64<8>(pairs), L::Splat64(0x00FFFFFF00000000ull));
  L::Store128(d, L::Or(L::Or(low, high), L::Splat64(0xFF000000FF000000ull)));
}

}  // namespace

template <class L>
void Rgb24ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height, int32_t flip) {
  if (width < 1 || height < 1) return;
  const std::ptrdiff_t srcRowBytes = 3 * static_cast<std::ptrdiff_t>(width);
  const std::ptrdiff_t dstRowBytes = 4 * static_cast<std::ptrdiff_t>(width);
  const frame::OrientedRows<const uint8_t> rows = frame::OrientPacked(src, srcRowBytes, height, flip);
  const int32_t groups = width / 4;
  for (int32_t r = 0; r < height; ++r) {
    const uint8_t* s = rows.Row(r);
    uint8_t* d = dst + frame::RowOffset(r, dstRowBytes);
    for (int32_t g = 0; g < groups; ++g, s += 12, d += 16) ExpandFour<L>(s, d);
    for (int32_t x = groups * 4; x < width; ++x, s += 3, d += 4) {
      d[0] = s[0];
      d[1] = s[1];
      d[2] = s[2];
      d[3] = 255;
    }
  }
  L::Finish();
}

#define PIMCONV_INSTANTIATE(Form)                                                       \
  template void Rgb24ToRgb32<Form>(const uint8_t*, uint8_t*, int32_t, int32_t, int32_t);
PIMCONV_SIMD_FORMS(PIMCONV_INSTANTIATE)
#undef PIMCONV_INSTANTIATE

}  // namespace pimconv::simd

extern "C" void PIMCONV_CALL CovRGB24ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width,
                                             int32_t height, int32_t flip) {
  pimconv::simd::Rgb24ToRgb32<pimconv::simd::NativeVec>(src, dst, width, height, flip);
}
