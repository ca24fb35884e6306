// Little-endian 16- and 32-bit words in byte buffers of any alignment.
#ifndef PIMCONV_FRAME_WORDS_H
#define PIMCONV_FRAME_WORDS_H

#include <cstdint>
#include <cstring>

namespace pimconv::frame {

// Whole-word loads and stores where the machine is little-endian, so that a loop over pixels
// makes one access per word rather than one per byte; byte by byte elsewhere, with the same
// values.
inline uint16_t LoadLe16(const uint8_t* p) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  uint16_t x;
  std::memcpy(&x, p, 2);
  return x;
#else
  return static_cast<uint16_t>(p[0] | (p[1] << 8));
#endif
}

inline void StoreLe16(uint8_t* p, uint16_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(p, &x, 2);
#else
  p[0] = static_cast<uint8_t>(x);
  p[1] = static_cast<uint8_t>(x >> 8);
#endif
}

inline void StoreLe32(uint8_t* p, uint32_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(p, &x, 4);
#else
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(x >> (8 * i));
#endif
}

}  // namespace pimconv::frame

#endif
