// 15- and 16-bit RGB widened to B, G, R, 0 pixels. The frame is one run of width x height
// pixels; the product wraps as a signed 32-bit value, and a run of 0 or less converts nothing.
#include <cstdint>

#include "frame/words.h"
#include "pimconv.h"

namespace pimconv {

namespace {

// Pixels are built as one little-endian word (B in the low byte) and stored whole.
using frame::LoadLe16;
using frame::StoreLe32;

struct Rgb555 {
  static uint32_t Widen(uint32_t p) {
    return ((p & 0x1F) << 3) | (((p >> 2) & 0xF8) << 8) | (((p >> 7) & 0xF8) << 16);
  }
};

struct Rgb565 {
  static uint32_t Widen(uint32_t p) {
    return ((p & 0x1F) << 3) | (((p >> 3) & 0xFC) << 8) | (((p >> 8) & 0xF8) << 16);
  }
};

// Source and destination never overlap by contract; __restrict says so.
template <class Format>
void WidenRun(const uint8_t* __restrict src, uint8_t* __restrict dst, int32_t width,
              int32_t height) {
  const int32_t pixels =
      static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(height));
  for (int32_t i = 0; i < pixels; ++i) {
    StoreLe32(dst + 4 * static_cast<std::ptrdiff_t>(i),
              Format::Widen(LoadLe16(src + 2 * static_cast<std::ptrdiff_t>(i))));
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
