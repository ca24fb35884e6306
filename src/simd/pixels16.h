// 15- and 16-bit RGB words in 16-bit lanes: the two halves of the widened B, G, R, 0 pixel, every
// field at the top of its byte (the low bits zero).
#ifndef PIMCONV_SIMD_PIXELS16_H
#define PIMCONV_SIMD_PIXELS16_H

#include <cstddef>
#include <cstdint>

namespace pimconv::simd {

// BlueGreen: B | G << 8, the pixel's low half, from the words p. Shifted so that green fills the
// top of the lane (red leaves it), the word has blue as many places too high as green's shift
// exceeds blue's; a product of blue takes that back off: four operations where a mask and a
// shift per field and their sum take five.
// Red: R, the high half, from the words. Where red fills the top of the word's high byte
// (kRedFillsHighByte), RedFromHighBytes gives the same from the 16 bytes read one byte on (at
// s + 1, span as the loads'): each lane then starts with its word's high byte, and one mask
// takes red with no register copy or shift. That read takes the first byte of the pixel after
// the eight, and splits a cache line every few reads.
struct Rgb555Fields {
  static constexpr bool kRedFillsHighByte = false;
  template <class L>
  static typename L::V BlueGreen(typename L::V p) {
    return L::Sub16(L::template Shl16<6>(p),
                    L::MulLo16(L::And(p, L::Splat16(0x001F)), L::Splat16(56)));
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
  static constexpr bool kRedFillsHighByte = true;
  template <class L>
  static typename L::V BlueGreen(typename L::V p) {
    return L::Sub16(L::template Shl16<5>(p),
                    L::MulLo16(L::And(p, L::Splat16(0x001F)), L::Splat16(24)));
  }
  template <class L>
  static typename L::V Red(typename L::V p) {
    return L::And(L::template Shr16<8>(p), L::Splat16(0x00F8));
  }
  template <class L>
  static typename L::V RedFromHighBytes(const uint8_t* s, std::ptrdiff_t span) {
    return L::And(L::Load128(s + 1, span), L::Splat16(0x00F8));
  }
  static uint32_t Widen(uint32_t p) {
    return ((p & 0x1F) << 3) | (((p >> 3) & 0xFC) << 8) | (((p >> 8) & 0xF8) << 16);
  }
};

}  // namespace pimconv::simd

#endif
