// YV12 to packed RGB (three 32-bit byte orders, RGB555, RGB565) in plain code: one kernel over
// blocks of 2 x 2 pixels and the 13-bit table sums, with a pixel writer per destination layout.
#include <cstddef>
#include <cstdint>

#include "convert/color_tables.h"
#include "frame/walk.h"
#include "frame/words.h"
#include "pimconv.h"

namespace pimconv {

namespace {

// A writer takes the channel sums of one row's pixels from left to right and stores them from the
// row's start; Flush() ends the row.

// 32-bit pixels: each sum through ClampFix13 to the byte positions of red, green and blue, 255
// in the fourth byte, built as one little-endian word and stored whole. The sums of a run of
// pixels are held back and written together: the lookups that form them stay scalar, while the
// clamping and packing of a run vectorise.
template <int R, int G, int B, int X>
class Rgb32Writer {
 public:
  explicit Rgb32Writer(uint8_t* row) : next_(row) {}

  void Put(const ChannelSums& s) {
    red_[count_] = s.red;
    green_[count_] = s.green;
    blue_[count_] = s.blue;
    if (++count_ == kRunPixels) Flush();
  }

  void Flush() {
    PutRun(next_, red_, green_, blue_, count_);
    next_ += 4 * static_cast<std::ptrdiff_t>(count_);
    count_ = 0;
  }

 private:
  static constexpr int32_t kRunPixels = 64;

  static void PutRun(uint8_t* __restrict out, const int32_t* __restrict red,
                     const int32_t* __restrict green, const int32_t* __restrict blue, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const uint32_t word = uint32_t{ClampFix13(red[i])} << (8 * R) |
                            uint32_t{ClampFix13(green[i])} << (8 * G) |
                            uint32_t{ClampFix13(blue[i])} << (8 * B) | uint32_t{255} << (8 * X);
      frame::StoreLe32(out + 4 * i, word);
    }
  }

  uint8_t* next_;
  int32_t count_ = 0;
  int32_t red_[kRunPixels], green_[kRunPixels], blue_[kRunPixels];
};

// 16-bit words with a carry per channel along the row: what one pixel drops from a channel (the
// low three bits of its value before clamping, negative values included) is added to the same
// channel of the next pixel. A writer lives for one row, so every row starts with zero carries.
template <class Packing>
class CarryingRgb16Writer {
 public:
  explicit CarryingRgb16Writer(uint8_t* row) : next_(row) {}

  void Put(const ChannelSums& s) {
    const int32_t red = Channel(s.red, red_);
    const int32_t green = Channel(s.green, green_);
    const int32_t blue = Channel(s.blue, blue_);
    frame::StoreLe16(next_, Packing::Pack(red, green, blue));
    next_ += 2;
  }

  void Flush() {}

 private:
  // Shift first, then add the carry, then clamp.
  static int32_t Channel(int32_t sum, int32_t& carry) {
    const int32_t value = (sum >> 13) + carry;
    carry = value & 7;
    return ClampByte(value);
  }

  uint8_t* next_;
  int32_t red_ = 0, green_ = 0, blue_ = 0;
};

struct Rgb555Packing {
  static uint16_t Pack(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
  }
};

struct Rgb565Packing {
  static uint16_t Pack(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  }
};

// The chroma terms are looked up once per block and shared by its four pixels; each pixel then
// costs one luma lookup and three additions before its writer.
template <class Writer>
void Yv12ToRgb(const frame::FromYv12Args& a) {
  const int32_t columns = frame::PlainColumns(a.width);
  frame::ForEachRowPair(a, columns, [columns](const auto& rows) {
    Writer top(rows.packed[0]), bottom(rows.packed[1]);
    const uint8_t* lumaTop = rows.luma[0];
    const uint8_t* lumaBottom = rows.luma[1];
    for (int32_t k = 0; k < columns / 2; ++k) {
      const int32_t x = 2 * k;
      const ChromaTerms chroma = ChromaTerms::Of(rows.u[k], rows.v[k]);
      top.Put(ChannelSums::Of(lumaTop[x], chroma));
      top.Put(ChannelSums::Of(lumaTop[x + 1], chroma));
      bottom.Put(ChannelSums::Of(lumaBottom[x], chroma));
      bottom.Put(ChannelSums::Of(lumaBottom[x + 1], chroma));
    }
    top.Flush();
    bottom.Flush();
  });
}

using ArgbWriter = Rgb32Writer<1, 2, 3, 0>;
using RgbaWriter = Rgb32Writer<0, 1, 2, 3>;
using AbgrWriter = Rgb32Writer<3, 2, 1, 0>;
using Rgb555Writer = CarryingRgb16Writer<Rgb555Packing>;
using Rgb565Writer = CarryingRgb16Writer<Rgb565Packing>;

}  // namespace

}  // namespace pimconv

// The exports differ only in the writer.
#define PIMCONV_FROM_YV12(Name, Writer)                                                           \
  extern "C" void PIMCONV_CALL Name(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,         \
                                    const uint8_t* srcU, const uint8_t* srcV, int32_t srcYStride, \
                                    int32_t srcUVStride, int32_t width, int32_t height,           \
                                    int32_t flip) {                                               \
    pimconv::Yv12ToRgb<pimconv::Writer>(                                                          \
        {dst, dstStride, srcY, srcU, srcV, srcYStride, srcUVStride, width, height, flip});        \
  }

PIMCONV_FROM_YV12(CovYV12ToARGB, ArgbWriter)
PIMCONV_FROM_YV12(CovYV12ToRGBA, RgbaWriter)
PIMCONV_FROM_YV12(CovYV12ToABGR, AbgrWriter)
PIMCONV_FROM_YV12(CovYV12ToRGB555, Rgb555Writer)
PIMCONV_FROM_YV12(CovYV12ToRGB565, Rgb565Writer)

#undef PIMCONV_FROM_YV12
