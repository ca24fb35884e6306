// Independent model of the scaler for the tests: each destination pixel worked out on its own,
// straight from the positions i × ratio, with the taps on source rows (columns) k and k + 1 and
// the last row (column) standing for any beyond it.
#ifndef PIMCONV_TESTS_SCALE_MODEL_H
#define PIMCONV_TESTS_SCALE_MODEL_H

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace pimconv::test {

struct ModelTap {
  unsigned first, second;  // source rows (columns), already limited to the last one
  int w0, w1;
};

// Tap of destination position i when `from` source pixels become `to`, of which `used` source
// pixels are there to be read.
inline ModelTap ModelTapAt(unsigned i, unsigned from, unsigned to, unsigned used) {
  const float ratio = static_cast<float>(static_cast<double>(from) / to);
  const double position = i * static_cast<double>(ratio);
  const double whole = std::floor(position);
  const int w1 = static_cast<int>(64.0 * (position - whole));
  const unsigned k = static_cast<unsigned>(whole);
  return {std::min(k, used - 1), std::min(k + 1, used - 1), 64 - w1, w1};
}

// What a scaler makes of an image: `from` sizes as configured, `used` sizes as stored (rounded
// down to multiples of 4 by CNewScale::Init, exact in the frame resizer). Rows of the result
// are packed, usedDstWidth × bpp bytes each.
struct ScaleGeometry {
  unsigned srcWidth, srcHeight, dstWidth, dstHeight;
  unsigned usedSrcWidth, usedSrcHeight, usedDstWidth, usedDstHeight;
  int bpp;
};

inline ScaleGeometry RoundedGeometry(unsigned sw, unsigned sh, unsigned dw, unsigned dh, int bpp) {
  return {sw, sh, dw, dh, sw & ~3u, sh & ~3u, dw & ~3u, dh & ~3u, bpp};
}

inline ScaleGeometry ExactGeometry(unsigned sw, unsigned sh, unsigned dw, unsigned dh, int bpp) {
  return {sw, sh, dw, dh, sw, sh, dw, dh, bpp};
}

inline std::vector<uint8_t> ModelScale(const ScaleGeometry& g, const uint8_t* src, size_t stride) {
  std::vector<uint8_t> out(size_t{g.usedDstWidth} * g.usedDstHeight * g.bpp);
  auto at = [&](unsigned row, unsigned col, int ch) { return src[row * stride + col * g.bpp + ch]; };
  for (unsigned j = 0; j < g.usedDstHeight; ++j) {
    const ModelTap ty = ModelTapAt(j, g.srcHeight, g.dstHeight, g.usedSrcHeight);
    for (unsigned i = 0; i < g.usedDstWidth; ++i) {
      const ModelTap tx = ModelTapAt(i, g.srcWidth, g.dstWidth, g.usedSrcWidth);
      for (int ch = 0; ch < g.bpp; ++ch) {
        const int left = (at(ty.first, tx.first, ch) * ty.w0 + at(ty.second, tx.first, ch) * ty.w1) >> 6;
        const int right = (at(ty.first, tx.second, ch) * ty.w0 + at(ty.second, tx.second, ch) * ty.w1) >> 6;
        out[(size_t{j} * g.usedDstWidth + i) * g.bpp + ch] = static_cast<uint8_t>((left * tx.w0 + right * tx.w1) >> 6);
      }
    }
  }
  return out;
}

}  // namespace pimconv::test

#endif
