// 24-bit pixels in 32-bit lanes: reading four B, G, R pixels into four lanes, and writing sixteen
// lanes back as 48 bytes, neither touching a byte beyond the pixels.
#ifndef PIMCONV_SIMD_PIXELS24_H
#define PIMCONV_SIMD_PIXELS24_H

#include <cstdint>

namespace pimconv::simd {

// Pixels 0..3 from 12 bytes into 32-bit lanes B, G, R, 0. The 64-bit lane for pixels 0 and 1 is
// read from bytes 0..7, the one for pixels 2 and 3 from bytes 4..11 moved down two bytes, so no
// read passes the 12 bytes. In each lane the second pixel moves up one byte to bits 32..55.
template <class L>
inline typename L::V LoadRgb24x4(const uint8_t* s) {
  using V = typename L::V;
  const V firstPair = L::Load64(s);
  const V secondPair = L::template Shr64<16>(L::Load64(s + 4));
  const V pairs = L::UnpackLo64(firstPair, secondPair);
  const V low = L::And(pairs, L::Splat64(0x0000000000FFFFFFull));
  const V high = L::And(L::template Shl64<8>(pairs), L::Splat64(0x00FFFFFF00000000ull));
  return L::Or(low, high);
}

// Four lanes B, G, R, 0 to their 12 bytes at the bottom of the register, zeros above.
template <class L>
inline typename L::V SqueezeRgb24x4(typename L::V px) {
  using V = typename L::V;
  // Each 64-bit lane: the second pixel moves down one byte onto the first one's zero byte.
  const V pairs = L::Or(L::And(px, L::Splat64(0x00000000FFFFFFFFull)),
                        L::template Shr64<8>(L::And(px, L::Splat64(0xFFFFFFFF00000000ull))));
  // Then the upper 6 bytes move down to follow the lower 6.
  return L::Or(L::UnpackLo64(pairs, L::Zero()),
               L::template ShlBytes<6>(L::UnpackHi64(pairs, L::Zero())));
}

// Sixteen pixels given as four registers of B, G, R, 0 lanes, stored as exactly 48 bytes.
template <class L>
inline void StoreRgb24x16(uint8_t* d, const typename L::V (&px)[4]) {
  using V = typename L::V;
  const V c0 = SqueezeRgb24x4<L>(px[0]), c1 = SqueezeRgb24x4<L>(px[1]);
  const V c2 = SqueezeRgb24x4<L>(px[2]), c3 = SqueezeRgb24x4<L>(px[3]);
  L::Store128(d, L::Or(c0, L::template ShlBytes<12>(c1)));
  L::Store128(d + 16, L::Or(L::template ShrBytes<4>(c1), L::template ShlBytes<8>(c2)));
  L::Store128(d + 32, L::Or(L::template ShrBytes<8>(c2), L::template ShlBytes<4>(c3)));
}

}  // namespace pimconv::simd

#endif
