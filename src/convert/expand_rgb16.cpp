// 15- and 16-bit RGB widened to B, G, R, 0 pixels. The frame is one run of width x height
// pixels; the product wraps as a signed 32-bit value, and a run of 0 or less converts nothing.
#include <cstdint>

#include "pimconv.h"

namespace pimconv {

namespace {

struct Rgb555 {
  static void Widen(uint32_t p, uint8_t* d) {
    d[0] = static_cast<uint8_t>((p & 0x1F) << 3);
    d[1] = static_cast<uint8_t>((p >> 2) & 0xF8);
    d[2] = static_cast<uint8_t>((p >> 7) & 0xF8);
    d[3] = 0;
  }
};

struct Rgb565 {
  static void Widen(uint32_t p, uint8_t* d) {
    d[0] = static_cast<uint8_t>((p & 0x1F) << 3);
    d[1] = static_cast<uint8_t>((p >> 3) & 0xFC);
    d[2] = static_cast<uint8_t>((p >> 8) & 0xF8);
    d[3] = 0;
  }
};

template <class Format>
void WidenRun(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  const int32_t pixels =
      static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(height));
  for (int32_t i = 0; i < pixels; ++i, src += 2, dst += 4) {
    Format::Widen(static_cast<uint32_t>(src[0]) | (static_cast<uint32_t>(src[1]) << 8), dst);
  }
}

}  // namespace

}  // namespace pimconv

extern "C" void PIMCONV_CALL CovRGB555ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width,
                                              int32_t height) {
  pimconv::WidenRun<pimconv::Rgb555>(src, dst, width, height);
}

extern "C" void PIMCONV_CALL CovRGB565ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width,
                                              int32_t height) {
  pimconv::WidenRun<pimconv::Rgb565>(src, dst, width, height);
}
