// Packed RGB (three 32-bit byte orders, RGB555, RGB565) to YV12 in plain code: one kernel over
// runs of a row pair (luma per pixel, chroma per 2 x 2 block), fed by a pixel reader per source
// layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "convert/rgb_to_yuv.h"
#include "frame/frame_exports.h"
#include "frame/walk.h"
#include "frame/words.h"
#include "pimconv.h"

namespace pimconv {

namespace {

struct Rgb {
  int32_t r, g, b;
};

// 32-bit pixels: the byte positions of red, green and blue; the fourth byte is never used. The
// pixel is loaded as two little-endian 16-bit halves, and each byte taken from its half by a
// shift and a mask, so the loop works in 16 bits throughout.
template <int R, int G, int B>
struct Rgb32Reader {
  static constexpr int32_t kBytes = 4;
  static Rgb At(const uint8_t* row, int32_t x) {
    const uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
    const uint16_t halves[2] = {frame::LoadLe16(p), frame::LoadLe16(p + 2)};
    return {Byte<R>(halves), Byte<G>(halves), Byte<B>(halves)};
  }

  template <int Position>
  static int32_t Byte(const uint16_t (&halves)[2]) {
    return (halves[Position / 2] >> (8 * (Position % 2))) & 0xFF;
  }
};

// 16-bit words: each field moves to the top of its byte, the low bits stay zero.
struct Rgb555Reader {
  static constexpr int32_t kBytes = 2;
  static Rgb At(const uint8_t* row, int32_t x) {
    const int32_t p = frame::LoadLe16(row + 2 * static_cast<std::ptrdiff_t>(x));
    return {(p >> 7) & 0xF8, (p >> 2) & 0xF8, (p & 0x1F) << 3};
  }
};

struct Rgb565Reader {
  static constexpr int32_t kBytes = 2;
  static Rgb At(const uint8_t* row, int32_t x) {
    const int32_t p = frame::LoadLe16(row + 2 * static_cast<std::ptrdiff_t>(x));
    return {(p >> 8) & 0xF8, (p >> 3) & 0xFC, (p & 0x1F) << 3};
  }
};

// Pixels per run: a row pair is converted run by run, each pass over a run a plain loop over
// arrays, with nothing carried from one pixel to the next.
constexpr int32_t kRunPixels = 128;

// One row's run as separate red, green and blue arrays.
struct Channels {
  uint8_t r[kRunPixels], g[kRunPixels], b[kRunPixels];
};

template <class Reader>
void ReadRun(const uint8_t* __restrict row, Channels& __restrict c, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const Rgb p = Reader::At(row, i);
    c.r[i] = static_cast<uint8_t>(p.r);
    c.g[i] = static_cast<uint8_t>(p.g);
    c.b[i] = static_cast<uint8_t>(p.b);
  }
}

void PutLuma(const Channels& __restrict c, uint8_t* __restrict luma, int32_t n) {
  for (int32_t i = 0; i < n; ++i) luma[i] = LumaOf(c.r[i], c.g[i], c.b[i]);
}

// floor((a - b) / 512) for a, b in 0..65535, in 16-bit lanes: the quotients of the two by 512,
// less one where a's remainder is the smaller.
inline int32_t FloorDiv512(uint16_t a, uint16_t b) {
  // The remainders fit signed 16 bits, and are compared as such, in the width the loop works in.
  const int16_t ra = static_cast<int16_t>(a & 511), rb = static_cast<int16_t>(b & 511);
  return (a >> 9) - (b >> 9) - (ra < rb);
}

// A channel's sum over block k: each row's two bytes are read as one 16-bit word and its halves
// added, one load per row instead of one per byte.
inline uint16_t BlockSum(const uint8_t* top, const uint8_t* bottom, int32_t k) {
  const uint16_t t = frame::LoadLe16(top + 2 * k), b = frame::LoadLe16(bottom + 2 * k);
  return static_cast<uint16_t>((t & 0xFF) + (t >> 8) + (b & 0xFF) + (b >> 8));
}

// The chroma of each 2 x 2 block. With channel sums of at most 1020, 112 bs - 74 gs - 38 rs is
// twice 56 bs - (37 gs + 19 rs), and both of those parts fit 16 bits; V likewise. So the flooring
// shift by 10 of the equations becomes FloorDiv512 of the halves: the same values.
void PutChroma(const Channels& __restrict top, const Channels& __restrict bottom,
               uint8_t* __restrict u, uint8_t* __restrict v, int32_t blocks) {
  for (int32_t k = 0; k < blocks; ++k) {
    const uint16_t rs = BlockSum(top.r, bottom.r, k);
    const uint16_t gs = BlockSum(top.g, bottom.g, k);
    const uint16_t bs = BlockSum(top.b, bottom.b, k);
    u[k] = static_cast<uint8_t>(
        FloorDiv512(static_cast<uint16_t>(56 * bs), static_cast<uint16_t>(37 * gs + 19 * rs)) +
        128);
    v[k] = static_cast<uint8_t>(
        FloorDiv512(static_cast<uint16_t>(56 * rs), static_cast<uint16_t>(47 * gs + 9 * bs)) + 128);
  }
}

template <class Reader>
void RgbToYv12(const frame::ToYv12Args& a) {
  const int32_t columns = frame::PlainColumns(a.width);
  frame::ForEachRowPair(a, columns, [columns](const auto& rows) {
    Channels top, bottom;
    // The step is the run's own length, so x never passes columns, even at widths near INT32_MAX.
    // (A 64-bit counter does the same but cost the RGB555 reader's vectorised loop ~25%.)
    for (int32_t x = 0, n; x < columns; x += n) {
      n = std::min(kRunPixels, columns - x);
      ReadRun<Reader>(rows.packed[0] + Reader::kBytes * static_cast<std::ptrdiff_t>(x), top, n);
      ReadRun<Reader>(rows.packed[1] + Reader::kBytes * static_cast<std::ptrdiff_t>(x), bottom, n);
      PutLuma(top, rows.luma[0] + x, n);
      PutLuma(bottom, rows.luma[1] + x, n);
      PutChroma(top, bottom, rows.u + x / 2, rows.v + x / 2, n / 2);
    }
  });
}

using ArgbReader = Rgb32Reader<1, 2, 3>;
using RgbaReader = Rgb32Reader<0, 1, 2>;
using AbgrReader = Rgb32Reader<3, 2, 1>;

}  // namespace

}  // namespace pimconv

// The exports differ only in the reader.
PIMCONV_DEFINE_TO_YV12(CovARGBToYV12, pimconv::RgbToYv12<pimconv::ArgbReader>)
PIMCONV_DEFINE_TO_YV12(CovRGBAToYV12, pimconv::RgbToYv12<pimconv::RgbaReader>)
PIMCONV_DEFINE_TO_YV12(CovABGRToYV12, pimconv::RgbToYv12<pimconv::AbgrReader>)
PIMCONV_DEFINE_TO_YV12(CovRGB555ToYV12, pimconv::RgbToYv12<pimconv::Rgb555Reader>)
PIMCONV_DEFINE_TO_YV12(CovRGB565ToYV12, pimconv::RgbToYv12<pimconv::Rgb565Reader>)
