// 15- and 16-bit RGB words in 16-bit lanes: the two halves of the widened B, G, R, 0 pixel, every
// field at the top of its byte (the low bits zero).
#ifndef PIMCONV_SIMD_PIXELS16_H
#define PIMCONV_SIMD_PIXELS16_H

#include <cstdint>

namespace pimconv::simd {

// BlueGreen: B | G << 8, the pixel's low half; Red: R, its high half.
struct Rgb555Fields {
  template <class L>
  static typename L::V BlueGreen(typename L::V p) {
    return L::Or(L::template Shl16<3>(L::And(p, L::Splat16(0x001F))),
                 L::template Shl16<6>(L::And(p, L::Splat16(0x03E0))));
  }
  template <class L>
  static typename L::V Red(typename L::V p) {
    return L::And(L::template Shr16<7>(p), L::Splat16(0x00F8));
  }
  static uint32_t Widen(uint32_t p) {
    return ((p & 0x1F) << 3) | (((p >> 2) & 0xF8) << 8) | (((p >> 7) & 0xF8) << 16);
  }
};

struct Rgb565Fields {
  template <class L>
  static typename L::V BlueGreen(typename L::V p) {
    return L::Or(L::template Shl16<3>(L::And(p, L::Splat16(0x001F))),
                 L::template Shl16<5>(L::And(p, L::Splat16(0x07E0))));
  }
  template <class L>
  static typename L::V Red(typename L::V p) {
    return L::And(L::template Shr16<8>(p), L::Splat16(0x00F8));
  }
  static uint32_t Widen(uint32_t p) {
    return ((p & 0x1F) << 3) | (((p >> 3) & 0xFC) << 8) | (((p >> 8) & 0xF8) << 16);
  }
};

}  // namespace pimconv::simd

#endif
