// CNewScale passes: the source copied into the work buffer, resampled down the columns, then
// along the rows.
//
// Destination row i blends source rows k and k + 1 of its vertical tap, destination column i
// source columns k and k + 1 of its horizontal tap, where any row (column) at or past the last
// one stands for the last one. The passes go one destination row at a time: the vertical blend
// of that row lands in the intermediate area (or, for a tap that falls on one source row, is
// that row of the padded source area itself) and the horizontal blend reads it from there. Each
// destination byte is the same as a whole vertical pass followed by a whole horizontal pass
// would give, while every read and write runs along rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pimconv.h"
#include "scale/scaler.h"

namespace pimconv::scale {

namespace {

// (a × w0 + b × w1) >> 6 within 0..255. The weights Init makes sum to 64, so the result never
// needs the limits; they keep hand-edited tables from producing anything else.
inline uint8_t Blend(unsigned a, unsigned b, int w0, int w1) {
  const int v = (static_cast<int>(a) * w0 + static_cast<int>(b) * w1) >> 6;
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Rows (or columns) of a tap: the first and the second, each clamped to the last one.
struct Span {
  size_t first, second;
  int w0, w1;
};

inline Span SpanOf(const Tap& tap, uint32_t count) {
  const uint32_t last = count - 1;
  // A negative k cannot come from Init; read as unsigned it clamps to the last row as well.
  const uint32_t k = std::min(static_cast<uint32_t>(tap.k), last);
  return {k, std::min(k + 1, last), tap.w0, tap.w1};
}

// One row of the vertical pass: R bytes blended from two source rows.
void BlendRows(const uint8_t* a, const uint8_t* b, int w0, int w1, uint8_t* out, size_t bytes) {
  for (size_t x = 0; x < bytes; ++x) out[x] = Blend(a[x], b[x], w0, w1);
}

// One row of the horizontal pass over a vertically resampled row.
template <int Bpp>
void BlendColumns(const CNewScale& s, const uint8_t* row, uint8_t* out) {
  for (uint32_t i = 0; i < s.m_nDstWidth; ++i, out += Bpp) {
    const Span c = SpanOf(LoadTap(s.m_pXWeight, s.m_pXIndex, i), s.m_nSrcWidth);
    const uint8_t* a = row + c.first * Bpp;
    const uint8_t* b = row + c.second * Bpp;
    for (int ch = 0; ch < Bpp; ++ch) out[ch] = Blend(a[ch], b[ch], c.w0, c.w1);
  }
}

// Nothing to sample: no work buffer, or a source with no rows or columns where a destination
// pixel needs one.
bool CanSample(const CNewScale& s) {
  if (s.m_pBuffer == nullptr) return false;
  const bool dstEmpty = s.m_nDstWidth == 0 || s.m_nDstHeight == 0;
  return dstEmpty || (s.m_nSrcWidth != 0 && s.m_nSrcHeight != 0);
}

template <int Bpp>
bool RunPasses(CNewScale& s, uint8_t* dst) {
  // A pass of another pixel size than the buffer was laid out for would run past its areas.
  if (dst == nullptr || s.m_nBpp != Bpp || !CanSample(s)) return false;
  const size_t rowBytes = size_t{s.m_nSrcWidth} * Bpp;
  const size_t dstRowBytes = size_t{s.m_nDstWidth} * Bpp;
  const uint8_t* source = s.m_pBuffer + rowBytes;  // padded row 1 holds source row 0
  for (uint32_t j = 0; j < s.m_nDstHeight; ++j, dst += dstRowBytes) {
    const Span r = SpanOf(LoadTap(s.m_pYWeight, s.m_pYIndex, j), s.m_nSrcHeight);
    const uint8_t* a = source + r.first * rowBytes;
    const uint8_t* row = a;
    if (r.w0 != 64 || r.w1 != 0) {
      BlendRows(a, source + r.second * rowBytes, r.w0, r.w1, s.m_pMid, rowBytes);
      row = s.m_pMid;
    }
    BlendColumns<Bpp>(s, row, dst);
  }
  return true;
}

}  // namespace

}  // namespace pimconv::scale

bool CNewScale::Scale(unsigned char* src, unsigned srcStride, unsigned char* dst) {
  using pimconv::scale::CanSample;
  if (src == nullptr || dst == nullptr || !CanSample(*this)) return false;
  const unsigned bpp = m_nBpp == 1 || m_nBpp == 4 ? m_nBpp : 3;
  const size_t rowBytes = size_t{m_nSrcWidth} * bpp;
  unsigned char* padded = m_pBuffer + rowBytes;
  if (srcStride == rowBytes) {
    std::memcpy(padded, src, rowBytes * m_nSrcHeight);
  } else if (rowBytes != 0) {
    for (uint32_t r = 0; r < m_nSrcHeight; ++r) {
      std::memcpy(padded + r * rowBytes, src + size_t{r} * srcStride, rowBytes);
    }
  }
  if (bpp == 1) return ScaleI(dst);
  if (bpp == 4) return ScaleIV(dst);
  return ScaleIII(dst);
}

bool CNewScale::ScaleI(unsigned char* dst) { return pimconv::scale::RunPasses<1>(*this, dst); }
bool CNewScale::ScaleIII(unsigned char* dst) { return pimconv::scale::RunPasses<3>(*this, dst); }
bool CNewScale::ScaleIV(unsigned char* dst) { return pimconv::scale::RunPasses<4>(*this, dst); }
