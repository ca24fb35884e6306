// Packed RGB (three 32-bit byte orders, RGB555, RGB565) to YV12 in plain code: one kernel over
// blocks of 2 x 2 pixels, fed by a pixel reader per source layout.
#include <cstddef>
#include <cstdint>

#include "convert/rgb_to_yuv.h"
#include "frame/walk.h"
#include "frame/words.h"
#include "pimconv.h"

namespace pimconv {

namespace {

struct Rgb {
  int32_t r, g, b;
};

// 32-bit pixels: the byte positions of red, green and blue; the fourth byte is never read.
template <int R, int G, int B>
struct Rgb32Reader {
  static Rgb At(const uint8_t* row, int32_t x) {
    const uint8_t* p = row + 4 * static_cast<std::ptrdiff_t>(x);
    return {p[R], p[G], p[B]};
  }
};

// 16-bit words: each field moves to the top of its byte, the low bits stay zero.
struct Rgb555Reader {
  static Rgb At(const uint8_t* row, int32_t x) {
    const int32_t p = frame::LoadLe16(row + 2 * static_cast<std::ptrdiff_t>(x));
    return {(p >> 7) & 0xF8, (p >> 2) & 0xF8, (p & 0x1F) << 3};
  }
};

struct Rgb565Reader {
  static Rgb At(const uint8_t* row, int32_t x) {
    const int32_t p = frame::LoadLe16(row + 2 * static_cast<std::ptrdiff_t>(x));
    return {(p >> 8) & 0xF8, (p >> 3) & 0xFC, (p & 0x1F) << 3};
  }
};

// One row pair: each block writes four luma samples and one U and one V sample from the block's
// channel sums. The buffers never overlap by contract; saying so (on parameters, where the
// compiler takes it) lets the loop be vectorised.
template <class Reader>
void ConvertRowPair(const uint8_t* __restrict top, const uint8_t* __restrict bottom,
                    uint8_t* __restrict lumaTop, uint8_t* __restrict lumaBottom,
                    uint8_t* __restrict u, uint8_t* __restrict v, int32_t blocks) {
  for (int32_t k = 0; k < blocks; ++k) {
    const int32_t x = 2 * k;
    const Rgb p0 = Reader::At(top, x), p1 = Reader::At(top, x + 1);
    const Rgb p2 = Reader::At(bottom, x), p3 = Reader::At(bottom, x + 1);
    lumaTop[x] = LumaOf(p0.r, p0.g, p0.b);
    lumaTop[x + 1] = LumaOf(p1.r, p1.g, p1.b);
    lumaBottom[x] = LumaOf(p2.r, p2.g, p2.b);
    lumaBottom[x + 1] = LumaOf(p3.r, p3.g, p3.b);
    const int32_t rs = p0.r + p1.r + p2.r + p3.r;
    const int32_t gs = p0.g + p1.g + p2.g + p3.g;
    const int32_t bs = p0.b + p1.b + p2.b + p3.b;
    u[k] = ChromaUOf(rs, gs, bs);
    v[k] = ChromaVOf(rs, gs, bs);
  }
}

template <class Reader>
void RgbToYv12(const frame::ToYv12Args& a) {
  const int32_t columns = frame::PlainColumns(a.width);
  frame::ForEachRowPair(a, columns, [columns](const auto& rows) {
    ConvertRowPair<Reader>(rows.packed[0], rows.packed[1], rows.luma[0], rows.luma[1], rows.u,
                           rows.v, columns / 2);
  });
}

using ArgbReader = Rgb32Reader<1, 2, 3>;
using RgbaReader = Rgb32Reader<0, 1, 2>;
using AbgrReader = Rgb32Reader<3, 2, 1>;

}  // namespace

}  // namespace pimconv

// The exports differ only in the reader.
#define PIMCONV_TO_YV12(Name, Reader)                                                         \
  extern "C" void PIMCONV_CALL Name(                                                          \
      const uint8_t* src, int32_t srcStride, uint8_t* dstY, uint8_t* dstU, uint8_t* dstV,     \
      int32_t dstYStride, int32_t dstUVStride, int32_t width, int32_t height, int32_t flip) { \
    pimconv::RgbToYv12<pimconv::Reader>(                                                      \
        {src, srcStride, dstY, dstU, dstV, dstYStride, dstUVStride, width, height, flip});    \
  }

PIMCONV_TO_YV12(CovARGBToYV12, ArgbReader)
PIMCONV_TO_YV12(CovRGBAToYV12, RgbaReader)
PIMCONV_TO_YV12(CovABGRToYV12, AbgrReader)
PIMCONV_TO_YV12(CovRGB555ToYV12, Rgb555Reader)
PIMCONV_TO_YV12(CovRGB565ToYV12, Rgb565Reader)

#undef PIMCONV_TO_YV12
