// CNewScale passes: the source copied into the work buffer, resampled down the columns, then
// along the rows.
//
// Destination row i blends source rows k and k + 1 of its vertical tap, destination column i
// source columns k and k + 1 of its horizontal tap, where any row (column) at or past the last
// one stands for the last one. The passes go a band of destination rows at a time: the vertical
// blends of the band land in the intermediate area (or, for a tap that falls on one source row,
// are that row of the padded source area itself) and the horizontal pass reads them from there.
// Each destination byte is the same as a whole vertical pass followed by a whole horizontal pass
// would give, while the reads and writes stay within a few rows.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pimconv.h"
#include "scale/scaler.h"

namespace pimconv::scale {

namespace {

// Weights as Init makes them: both at least 0, summing to at most 64. The blend of two bytes then
// stays within 0..255 and its products and sum within 16 bits, so it needs no limits.
inline bool Plain(int w0, int w1) { return w0 >= 0 && w1 >= 0 && w0 + w1 <= 64; }

// (a × w0 + b × w1) >> 6, for weights that are plain.
inline uint8_t Mix(unsigned a, unsigned b, unsigned w0, unsigned w1) {
  return static_cast<uint8_t>((a * w0 + b * w1) >> 6);
}

// The same within 0..255 for any weights (hand-edited tables).
inline uint8_t Blend(unsigned a, unsigned b, int w0, int w1) {
  const int v = (static_cast<int>(a) * w0 + static_cast<int>(b) * w1) >> 6;
  return static_cast<uint8_t>(std::clamp(v, 0, 255));
}

// Rows (or columns) of a tap: the first and the second, each clamped to the last one.
struct Span {
  size_t first, second;
  int w0, w1;
  bool copies;  // weights (64, 0): the first row (column) as it is
};

inline Span SpanOf(const Tap& tap, uint32_t count) {
  const uint32_t last = count - 1;
  // A negative k cannot come from Init; read as unsigned it clamps to the last row as well.
  const uint32_t k = std::min(static_cast<uint32_t>(tap.k), last);
  return {k, std::min(k + 1, last), tap.w0, tap.w1, tap.w0 == 64 && tap.w1 == 0};
}

// Destination rows are made in bands: the vertical blends of a band first, then the horizontal
// pass over the band, each column's tap read once for all rows of the band.
constexpr uint32_t kBandRows = 16;

// Destination row j after the vertical pass: the source row itself where the tap falls on one
// row, else the blend of two rows, written to `scratch`.
const uint8_t* VerticalRow(const CNewScale& s, uint32_t j, const uint8_t* source, size_t rowBytes,
                           uint8_t* scratch) {
  const Span r = SpanOf(LoadTap(s.m_pYWeight, s.m_pYIndex, j), s.m_nSrcHeight);
  const uint8_t* a = source + r.first * rowBytes;
  if (r.copies) return a;
  const uint8_t* b = source + r.second * rowBytes;
  if (Plain(r.w0, r.w1)) {
    const unsigned w0 = static_cast<unsigned>(r.w0), w1 = static_cast<unsigned>(r.w1);
    for (size_t x = 0; x < rowBytes; ++x) scratch[x] = Mix(a[x], b[x], w0, w1);
  } else {
    for (size_t x = 0; x < rowBytes; ++x) scratch[x] = Blend(a[x], b[x], r.w0, r.w1);
  }
  return scratch;
}

// The horizontal pass over `count` rows of a band, into destination rows `dstRowBytes` apart.
template <int Bpp>
void HorizontalBand(const CNewScale& s, const uint8_t* const* rows, uint32_t count, uint8_t* out,
                    size_t dstRowBytes) {
  for (uint32_t i = 0; i < s.m_nDstWidth; ++i, out += Bpp) {
    const Span c = SpanOf(LoadTap(s.m_pXWeight, s.m_pXIndex, i), s.m_nSrcWidth);
    const size_t a = c.first * Bpp, b = c.second * Bpp;
    uint8_t* o = out;
    if (c.copies) {
      for (uint32_t r = 0; r < count; ++r, o += dstRowBytes) std::memcpy(o, rows[r] + a, Bpp);
    } else if (Plain(c.w0, c.w1)) {
      const unsigned w0 = static_cast<unsigned>(c.w0), w1 = static_cast<unsigned>(c.w1);
      for (uint32_t r = 0; r < count; ++r, o += dstRowBytes) {
        for (int ch = 0; ch < Bpp; ++ch) o[ch] = Mix(rows[r][a + ch], rows[r][b + ch], w0, w1);
      }
    } else {
      for (uint32_t r = 0; r < count; ++r, o += dstRowBytes) {
        for (int ch = 0; ch < Bpp; ++ch) o[ch] = Blend(rows[r][a + ch], rows[r][b + ch], c.w0, c.w1);
      }
    }
  }
}

// Halving the width: every horizontal tap takes column 2i as it is. Then each destination row is
// every second pixel of its vertical row, in one plain loop.
bool HalvesColumns(const CNewScale& s) {
  if (s.m_nSrcWidth < 2 * s.m_nDstWidth) return false;
  for (uint32_t i = 0; i < s.m_nDstWidth; ++i) {
    const Tap t = LoadTap(s.m_pXWeight, s.m_pXIndex, i);
    if (t.k != static_cast<int32_t>(2 * i) || t.w0 != 64 || t.w1 != 0) return false;
  }
  return true;
}

template <int Bpp>
void PickEvenColumns(const uint8_t* __restrict row, uint8_t* __restrict out, uint32_t count) {
  for (size_t i = 0; i < count; ++i) {
    for (size_t ch = 0; ch < Bpp; ++ch) out[i * Bpp + ch] = row[2 * i * Bpp + ch];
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
  // The intermediate area holds a blended row for every destination row, so one per band row.
  const uint8_t* rows[kBandRows];
  if (HalvesColumns(s)) {
    for (uint32_t j = 0; j < s.m_nDstHeight; ++j, dst += dstRowBytes) {
      PickEvenColumns<Bpp>(VerticalRow(s, j, source, rowBytes, s.m_pMid), dst, s.m_nDstWidth);
    }
    return true;
  }
  for (uint32_t top = 0; top < s.m_nDstHeight; top += kBandRows) {
    const uint32_t count = std::min(kBandRows, s.m_nDstHeight - top);
    for (uint32_t r = 0; r < count; ++r) {
      rows[r] = VerticalRow(s, top + r, source, rowBytes, s.m_pMid + r * rowBytes);
    }
    HorizontalBand<Bpp>(s, rows, count, dst + top * dstRowBytes, dstRowBytes);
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
