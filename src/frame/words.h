// Little-endian 16- and 32-bit words in byte buffers of any alignment.
#ifndef PIMCONV_FRAME_WORDS_H
#define PIMCONV_FRAME_WORDS_H

#include <cstdint>
#include <cstring>

namespace pimconv::frame {

inline uint16_t LoadLe16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | (p[1] << 8)); }

inline void StoreLe16(uint8_t* p, uint16_t x) {
  p[0] = static_cast<uint8_t>(x);
  p[1] = static_cast<uint8_t>(x >> 8);
}

// Whole-word stores: byte-wise ones make the compiler's vectorised loops scatter through the
// stack.
inline void StoreLe32(uint8_t* p, uint32_t x) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(p, &x, 4);
#else
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(x >> (8 * i));
#endif
}

}  // namespace pimconv::frame

#endif
