// 24-bit pixels: reading four B, G, R pixels into 32-bit lanes, and writing sixteen pixels from
// their channel bytes, neither touching a byte beyond the pixels.
#ifndef PIMCONV_SIMD_PIXELS24_H
#define PIMCONV_SIMD_PIXELS24_H

#include <cstddef>
#include <cstdint>

namespace pimconv::simd {

// Two pixels at bytes 0..5 of each 64-bit lane spread to 32-bit lanes: the second moves up one
// byte to bits 32..55; the fourth byte of each is 0.
template <class L>
inline typename L::V SpreadPixelPairs(typename L::V pairs) {
  const typename L::V low = L::And(pairs, L::Splat64(0x0000000000FFFFFFull));
  const typename L::V high = L::And(L::template Shl64<8>(pairs), L::Splat64(0x00FFFFFF00000000ull));
  return L::Or(low, high);
}

// Pixels 0..3 from 12 bytes as 64-bit lanes of two pixels each, spread, where kReadable bytes
// from s may be read (12 or more: more where other pixels follow). The lane for pixels 0 and 1
// comes from bytes 0..7, the one for pixels 2 and 3 from bytes 6..13, or, within 12 bytes, from
// bytes 4..11 moved down two bytes. Where 22 bytes may be read and the form runs few loads, both
// loads take 16 bytes (the high halves unused), which the compilers keep as plain loads rather
// than merge into one register; the portable form's 16-byte loads cost it more than that.
// Two loads, for kernels that do little besides moving bytes where loads cost more than shifts.
template <class L, int kReadable = 12>
inline typename L::V LoadRgb24x4Pairs(const uint8_t* s, std::ptrdiff_t span) {
  static_assert(kReadable >= 12, "the pixels' own bytes");
  using V = typename L::V;
  if constexpr (kReadable >= 22 && L::kFewLoads) {
    return SpreadPixelPairs<L>(L::UnpackLo64(L::Load128(s, span), L::Load128(s + 6, span)));
  } else if constexpr (kReadable >= 14) {
    return SpreadPixelPairs<L>(L::UnpackLo64(L::Load64(s, span), L::Load64(s + 6, span)));
  } else {
    const V secondPair = L::template Shr64<16>(L::Load64(s + 4, span));
    return SpreadPixelPairs<L>(L::UnpackLo64(L::Load64(s, span), secondPair));
  }
}

// Pixels 0..3 from 12 bytes into 32-bit lanes B, G, R and a fourth byte the caller ignores or
// sets, where kReadable bytes from s may be read (12 or more). span is the distance to the next
// step's four pixels (see the forms' loads). With kLaneLoads each lane is one 4-byte load at its
// pixel (the last one, within 12 bytes, starts a byte early and moves down): more loads, fewest
// shifts. Otherwise the pairs above.
template <class L, int kReadable = 12>
inline typename L::V LoadRgb24x4(const uint8_t* s, std::ptrdiff_t span) {
  static_assert(kReadable >= 12, "the pixels' own bytes");
  using V = typename L::V;
  if constexpr (L::kLaneLoads) {
    V last;
    if constexpr (kReadable >= 13) last = L::Load32(s + 9, span);
    else last = L::template Shr32<8>(L::Load32(s + 8, span));
    const V first = L::UnpackLo32(L::Load32(s, span), L::Load32(s + 3, span));
    return L::UnpackLo64(first, L::UnpackLo32(L::Load32(s + 6, span), last));
  } else {
    return LoadRgb24x4Pairs<L, kReadable>(s, span);
  }
}

// Pixels 0..7 from their 24 bytes into 32-bit lanes as LoadRgb24x4 gives them, pixels 0..3 in
// lanes[0] and 4..7 in lanes[1], where kReadable bytes from s may be read (24 or more). A
// 16-byte load at each of pixels 0..3 holds that pixel in its first 32-bit lane and the pixel
// four on in its last, so that four loads and four selections of lanes serve eight pixels
// (first pixels 0, 4, 1, 5 and 2, 6, 3, 7, then the even and odd lanes of those). Within 24
// bytes the load for pixels 3 and 7 starts a byte early and its lanes move down (their fourth
// byte 0); with a byte more it starts at pixel 3 (their fourth byte the next pixel's).
template <class L, int kReadable = 24>
inline void LoadRgb24x8Lanes(const uint8_t* s, std::ptrdiff_t span, typename L::V (&lanes)[2]) {
  static_assert(kReadable >= 24, "the pixels' own bytes");
  using V = typename L::V;
  const V zero = L::Load128(s, span), first = L::Load128(s + 3, span), second = L::Load128(s + 6, span);
  V third;
  if constexpr (kReadable >= 25) third = L::Load128(s + 9, span);
  else third = L::template Shr32<8>(L::Load128(s + 8, span));
  const V low = L::template Select32<0, 3, 0, 3>(zero, first);
  const V high = L::template Select32<0, 3, 0, 3>(second, third);
  lanes[0] = L::Evens32(low, high);
  lanes[1] = L::Odds32(low, high);
}

// With a byte shuffle (forms with kByteShuffle): the bytes of pixels 4k..4k + 3 at bytes 0..11 of
// quads[k], k = 0..3, from exactly the 48 bytes of sixteen pixels (bytes 12..15 are others').
template <class L>
inline void LoadRgb24x16Quads(const uint8_t* s, std::ptrdiff_t span, typename L::V (&quads)[4]) {
  const typename L::V a = L::Load128(s, span), b = L::Load128(s + 16, span), c = L::Load128(s + 32, span);
  quads[0] = a;
  quads[1] = L::template AlignBytes<12>(b, a);
  quads[2] = L::template AlignBytes<8>(c, b);
  quads[3] = L::template ShrBytes<4>(c);
}

// The same for eight pixels from exactly their 24 bytes: quads[0] and quads[1].
template <class L>
inline void LoadRgb24x8Quads(const uint8_t* s, std::ptrdiff_t span, typename L::V (&quads)[2]) {
  const typename L::V a = L::Load128(s, span);
  quads[0] = a;
  quads[1] = L::template AlignBytes<12>(L::Load64(s + 16, span), a);
}

// Sixteen pixels given as their B, G and R bytes, each register holding the even columns'
// bytes in bytes 0..7 and the odd columns' in bytes 8..15, stored as exactly 48 bytes. Each
// pixel pair's six bytes B G R B G R are three 16-bit words: (B, G) of the even pixel, (R of the
// even, B of the odd) and (G, R) of the odd pixel, each one byte unpack of two halves. Each pair
// then sits in a 64-bit lane with two zero bytes above; eight 8-byte stores 6 bytes apart lay the
// pairs down, each store's two spare bytes overwritten by the next, and the last store covers
// the last 8 bytes so that nothing past the 48 bytes is written.
template <class L>
inline void StoreRgb24x16(uint8_t* d, typename L::V b, typename L::V g, typename L::V r,
                          std::ptrdiff_t span) {
  using V = typename L::V;
  const V evenBG = L::UnpackLo8(b, g);
  const V evenROddB = L::UnpackLo8(r, L::template ShrBytes<8>(b));
  const V oddGR = L::UnpackHi8(g, r);
  const V zero = L::Zero();
  const V first = L::UnpackLo16(evenBG, evenROddB), second = L::UnpackHi16(evenBG, evenROddB);
  const V firstGR = L::UnpackLo16(oddGR, zero), secondGR = L::UnpackHi16(oddGR, zero);
  const V pairs[4] = {L::UnpackLo32(first, firstGR), L::UnpackHi32(first, firstGR),
                      L::UnpackLo32(second, secondGR), L::UnpackHi32(second, secondGR)};
  for (int i = 0; i < 4; ++i) {
    L::Store64(d + 12 * i, pairs[i], span);
    if (i < 3) L::StoreHigh64(d + 12 * i + 6, pairs[i], span);
  }
  // Bytes 40..47: the last 2 bytes of pair 6, then pair 7.
  L::Store64(d + 40, L::Or(L::template Shr64<32>(pairs[3]), L::template ShrBytes<6>(pairs[3])), span);
}

}  // namespace pimconv::simd

#endif
