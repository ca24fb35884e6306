// CNewScale passes: the source resampled down the columns, then along the rows.
//
// Destination row i blends source rows k and k + 1 of its vertical tap, destination column i
// source columns k and k + 1 of its horizontal tap, where any row (column) at or past the last
// one stands for the last one. The passes go a band of destination rows at a time: the vertical
// blends of the band land in the intermediate area (or, for a tap that falls on one source row,
// are that row of the source itself) and the horizontal pass reads them from there while they
// are still in cache. Each destination byte is the same as a whole vertical pass followed by a
// whole horizontal pass would give.
//
// Both passes run on the lane forms of vec128.h. The tables are public and may be edited by
// hand, so they are read on every frame: a chunk of horizontal taps is turned into byte offsets
// and lane weights once per band, and any tap the lane kernels cannot take (weights Init never
// makes, a tap on the last column, a read or write that would leave its row) goes through the
// plain blend instead.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "pimconv.h"
#include "scale/scaler.h"
#include "simd/vec128.h"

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

// One destination pixel of a row from its two source pixels, channel by channel.
template <int Bpp>
void BlendPixel(const uint8_t* a, const uint8_t* b, int w0, int w1, uint8_t* out) {
  if (Plain(w0, w1)) {
    for (int ch = 0; ch < Bpp; ++ch) out[ch] = Mix(a[ch], b[ch], unsigned(w0), unsigned(w1));
  } else {
    for (int ch = 0; ch < Bpp; ++ch) out[ch] = Blend(a[ch], b[ch], w0, w1);
  }
}

// 16-bit lanes a × w0 + b × w1, shifted down by 6 (plain weights: no lane overflows).
template <class L>
typename L::V Blend16(typename L::V a, typename L::V b, typename L::V w0, typename L::V w1) {
  return L::template Shr16<6>(L::Add16(L::MulLo16(a, w0), L::MulLo16(b, w1)));
}

// Weight lanes are stored byte-wise, low byte first, as the lane forms load them.
inline void PutLane16(uint8_t* p, int v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(static_cast<unsigned>(v) >> 8);
}

// The form without lanes: every pixel by the plain blend, in plain loops over the rows. A library
// built without SIMD lanes runs its passes in this form, not on the portable form's emulated
// lanes.
struct PlainForm {
  using V = int;
  static void Finish() {}
};

template <class L>
constexpr bool kHasLanes = !std::is_same_v<L, PlainForm>;

// ---- vertical pass ----

// `count` bytes blended from rows a and b with one pair of weights.
template <class L>
void BlendRows(const uint8_t* a, const uint8_t* b, size_t count, int w0, int w1, uint8_t* out) {
  size_t x = 0;
  if (!Plain(w0, w1)) {
    for (; x < count; ++x) out[x] = Blend(a[x], b[x], w0, w1);
    return;
  }
  if constexpr (kHasLanes<L>) {
    using V = typename L::V;
    const V z = L::Zero(), m0 = L::Splat16(int16_t(w0)), m1 = L::Splat16(int16_t(w1));
    for (; x + 16 <= count; x += 16) {
      const V va = L::Load128(a + x), vb = L::Load128(b + x);
      const V lo = Blend16<L>(L::UnpackLo8(va, z), L::UnpackLo8(vb, z), m0, m1);
      const V hi = Blend16<L>(L::UnpackHi8(va, z), L::UnpackHi8(vb, z), m0, m1);
      L::Store128(out + x, L::PackUSat16(lo, hi));
    }
  }
  for (; x < count; ++x) out[x] = Mix(a[x], b[x], unsigned(w0), unsigned(w1));
}

// Destination row j after the vertical pass: the source row itself where the tap falls on one
// row, else the blend of two rows, written to `scratch`.
template <class L>
const uint8_t* VerticalRow(const CNewScale& s, uint32_t j, const uint8_t* source, size_t stride,
                           size_t rowBytes, uint8_t* scratch) {
  const Span r = SpanOf(LoadTap(s.m_pYWeight, s.m_pYIndex, j), s.m_nSrcHeight);
  const uint8_t* a = source + r.first * stride;
  if (r.copies) return a;
  BlendRows<L>(a, source + r.second * stride, rowBytes, r.w0, r.w1, scratch);
  return scratch;
}

// ---- horizontal pass ----

// Destination rows are made in bands of at most this many.
constexpr uint32_t kBandRows = 16;

// Horizontal taps turned into what the lane kernels read: per column the byte offset of its
// first pixel in a row and its weights as 16-bit lanes (w0 and w1 once each with 1 byte per
// pixel, four times each with 4, and w0 w0 w0 w1 w1 w1 0 0 together with 3). The first `lanes`
// columns go through the lane kernels: their taps fall on two neighbouring source pixels with
// plain weights, and the kernels' loads and stores stay within their rows. The columns after
// them take the plain blend, straight from the tables.
template <int Bpp>
struct Columns {
  static constexpr size_t kWeightBytes = Bpp == 3 ? 16 : 2 * Bpp;  // w0 (and w1) lanes of a column
  static constexpr size_t kBytesPerColumn = 4 + (Bpp == 3 ? 16 : 4 * Bpp);
  uint32_t start = 0, count = 0, lanes = 0;
  uint8_t* offsets = nullptr;  // 32-bit, at any alignment
  uint8_t* w0 = nullptr;
  uint8_t* w1 = nullptr;  // not used with 3 bytes per pixel

  // Lays the columns out in `memory` (count × kBytesPerColumn bytes).
  uint32_t Offset(uint32_t i) const {
    uint32_t at;
    std::memcpy(&at, offsets + 4 * size_t{i}, 4);
    return at;
  }
  void SetOffset(uint32_t i, uint32_t at) { std::memcpy(offsets + 4 * size_t{i}, &at, 4); }

  void Place(uint8_t* memory, uint32_t n) {
    offsets = memory;
    w0 = memory + 4 * size_t{n};
    w1 = w0 + kWeightBytes * n;
  }
};

template <int Bpp>
void PrepareColumns(const CNewScale& s, uint32_t start, uint32_t count, Columns<Bpp>& c) {
  const uint32_t lastColumn = s.m_nSrcWidth - 1;
  const size_t rowBytes = size_t{s.m_nSrcWidth} * Bpp;
  const size_t dstRowBytes = size_t{s.m_nDstWidth} * Bpp;
  c.start = start;
  c.count = count;
  c.lanes = count;
  for (uint32_t i = 0; i < count; ++i) {
    const Tap t = LoadTap(s.m_pXWeight, s.m_pXIndex, start + i);
    const uint32_t first = static_cast<uint32_t>(t.k);  // a negative k reads as past the last
    const size_t at = size_t{first} * Bpp;
    // The 3-byte kernel reads and writes 8 bytes per pixel.
    const bool fits =
        Bpp != 3 || (at + 8 <= rowBytes && (size_t{start} + i) * 3 + 8 <= dstRowBytes);
    if (!(first < lastColumn && Plain(t.w0, t.w1) && fits)) {
      c.lanes = i;
      return;
    }
    c.SetOffset(i, static_cast<uint32_t>(at));
    if constexpr (Bpp == 3) {
      uint8_t* w = c.w0 + 16 * i;
      for (int lane = 0; lane < 8; ++lane)
        PutLane16(w + 2 * lane, lane < 3 ? t.w0 : lane < 6 ? t.w1 : 0);
    } else {
      for (int ch = 0; ch < Bpp; ++ch) {
        PutLane16(c.w0 + i * 2 * Bpp + 2 * ch, t.w0);
        PutLane16(c.w1 + i * 2 * Bpp + 2 * ch, t.w1);
      }
    }
  }
}

// Runs step(i) for i = 0, kStep, 2 × kStep, ... over `count` columns and, for the columns a
// whole step no longer covers, once more over the last kStep of them (a step writes the same bytes
// again where it overlaps the one before). Returns the columns done: all, or none when fewer
// than kStep.
template <uint32_t kStep, class Step>
uint32_t Steps(uint32_t count, Step step) {
  if (count < kStep) return 0;
  uint32_t i = 0;
  for (; i + kStep <= count; i += kStep) step(i);
  if (i < count) step(count - kStep);
  return count;
}

// Source pixel pairs (2 bytes at each offset) of columns i..i + 3 as four 16-bit lanes.
inline uint64_t GatherPairs(const uint8_t* row, const Columns<1>& c, uint32_t i) {
  uint64_t x = 0;
  for (uint32_t n = i + 4; n-- > i;) {
    const uint8_t* p = row + c.Offset(n);
    x = (x << 16) | (uint64_t{p[1]} << 8) | p[0];
  }
  return x;
}

// The lane columns of kRows rows at once (each column's offsets and weights loaded once for
// all of them), rows dstRowBytes apart in `out`. 1 byte per pixel: eight columns a step.
template <class L, int kRows>
uint32_t LaneColumns(const uint8_t* const* rows, const Columns<1> c, uint8_t* out,
                     size_t dstRowBytes) {
  // c is a copy: stores to `out` cannot change where it points.
  using V = typename L::V;
  const V low = L::Splat16(0x00FF);
  return Steps<8>(c.lanes, [&](uint32_t i) {
    const V w0 = L::Load128(c.w0 + 2 * i), w1 = L::Load128(c.w1 + 2 * i);
    for (int r = 0; r < kRows; ++r) {
      const V pairs = L::Set64x2(GatherPairs(rows[r], c, i), GatherPairs(rows[r], c, i + 4));
      const V v = Blend16<L>(L::And(pairs, low), L::template Shr16<8>(pairs), w0, w1);
      L::Store64(out + r * dstRowBytes + i, L::PackUSat16(v, v));
    }
  });
}

// 4 bytes per pixel, four columns a step: each column's two pixels in one 8-byte load.
template <class L, int kRows>
uint32_t LaneColumns(const uint8_t* const* rows, const Columns<4> c, uint8_t* out,
                     size_t dstRowBytes) {
  using V = typename L::V;
  const V z = L::Zero();
  return Steps<4>(c.lanes, [&](uint32_t i) {
    const uint32_t o0 = c.Offset(i), o1 = c.Offset(i + 1), o2 = c.Offset(i + 2),
                   o3 = c.Offset(i + 3);
    const uint8_t* w0 = c.w0 + 8 * i;
    const uint8_t* w1 = c.w1 + 8 * i;
    const V w0lo = L::Load128(w0), w0hi = L::Load128(w0 + 16);
    const V w1lo = L::Load128(w1), w1hi = L::Load128(w1 + 16);
    for (int r = 0; r < kRows; ++r) {
      const uint8_t* row = rows[r];
      const V x = L::UnpackLo64(L::Load64(row + o0), L::Load64(row + o1));
      const V y = L::UnpackLo64(L::Load64(row + o2), L::Load64(row + o3));
      const V a = L::Evens32(x, y), b = L::Odds32(x, y);
      const V lo = Blend16<L>(L::UnpackLo8(a, z), L::UnpackLo8(b, z), w0lo, w1lo);
      const V hi = Blend16<L>(L::UnpackHi8(a, z), L::UnpackHi8(b, z), w0hi, w1hi);
      L::Store128(out + r * dstRowBytes + 4 * i, L::PackUSat16(lo, hi));
    }
  });
}

// 3 bytes per pixel, two columns a step: a column's six bytes as lanes a a a b b b, blended
// against w0 w0 w0 w1 w1 w1 and folded; each pixel is stored as 8 bytes, the 5 past it being
// overwritten by the pixels that follow (the columns were checked to keep them within the row).
template <class L>
typename L::V Pixel3(const uint8_t* row, uint32_t offset, typename L::V weights) {
  using V = typename L::V;
  const V m = L::MulLo16(L::UnpackLo8(L::Load64(row + offset), L::Zero()), weights);
  return L::template Shr16<6>(L::Add16(m, L::template ShrBytes<6>(m)));
}

template <class L, int kRows>
uint32_t LaneColumns(const uint8_t* const* rows, const Columns<3> c, uint8_t* out,
                     size_t dstRowBytes) {
  using V = typename L::V;
  return Steps<2>(c.lanes, [&](uint32_t i) {
    const uint32_t o0 = c.Offset(i), o1 = c.Offset(i + 1);
    const V weights0 = L::Load128(c.w0 + 16 * i), weights1 = L::Load128(c.w0 + 16 * i + 16);
    for (int r = 0; r < kRows; ++r) {
      const V v = L::PackUSat16(Pixel3<L>(rows[r], o0, weights0), Pixel3<L>(rows[r], o1, weights1));
      uint8_t* o = out + r * dstRowBytes + 3 * i;
      L::Store64(o, v);
      L::StoreHigh64(o + 3, v);
    }
  });
}

// Columns from..to - 1 of one row by the plain blend, straight from the tables.
template <int Bpp>
void PlainColumns(const CNewScale& s, const uint8_t* row, uint32_t from, uint32_t to,
                  uint8_t* out) {
  for (uint32_t i = from; i < to; ++i) {
    const Span t = SpanOf(LoadTap(s.m_pXWeight, s.m_pXIndex, i), s.m_nSrcWidth);
    BlendPixel<Bpp>(row + t.first * Bpp, row + t.second * Bpp, t.w0, t.w1, out + i * Bpp);
  }
}

// Rows the horizontal lane kernels take at once. Two share each column's offsets and weights;
// 32-bit x86 has eight vector registers, too few for the values of two rows, and takes one.
constexpr uint32_t kLaneRows = sizeof(void*) >= 8 ? 2 : 1;

// Columns c.start.. of `count` rows (rows dstRowBytes apart in `out`), kLaneRows at a time.
template <class L, int Bpp>
void HorizontalRows(const CNewScale& s, const uint8_t* const* rows, uint32_t count,
                    const Columns<Bpp>& c, uint8_t* out, size_t dstRowBytes) {
  uint8_t* at = out + size_t{c.start} * Bpp;
  for (uint32_t r = 0; r < count; r += kLaneRows) {
    const uint32_t lanes =
        r + kLaneRows <= count
            ? LaneColumns<L, kLaneRows>(rows + r, c, at + r * dstRowBytes, dstRowBytes)
            : LaneColumns<L, 1>(rows + r, c, at + r * dstRowBytes, dstRowBytes);
    for (uint32_t n = r; n < std::min(r + kLaneRows, count); ++n) {
      PlainColumns<Bpp>(s, rows[n], c.start + lanes, c.start + c.count, out + n * dstRowBytes);
    }
  }
}

// Without lanes: a column at a time, its tap read once for all rows of the band. A whole band
// has a fixed row count (kRows), so that the row loops have a count known at compile time;
// kRows 0 takes `count` rows.
template <int Bpp, uint32_t kRows>
void PlainBandOf(const CNewScale& s, const uint8_t* const* rows, uint32_t count, uint8_t* out,
                 size_t dstRowBytes) {
  if constexpr (kRows != 0) count = kRows;
  const uint8_t* row[kRows != 0 ? kRows : kBandRows];
  for (uint32_t r = 0; r < count; ++r) row[r] = rows[r];
  for (uint32_t i = 0; i < s.m_nDstWidth; ++i, out += Bpp) {
    const Span t = SpanOf(LoadTap(s.m_pXWeight, s.m_pXIndex, i), s.m_nSrcWidth);
    const size_t a = t.first * Bpp, b = t.second * Bpp;
    uint8_t* o = out;
    if (t.copies) {
      for (uint32_t r = 0; r < count; ++r, o += dstRowBytes) std::memcpy(o, row[r] + a, Bpp);
    } else if (Plain(t.w0, t.w1)) {
      const unsigned w0 = unsigned(t.w0), w1 = unsigned(t.w1);
      for (uint32_t r = 0; r < count; ++r, o += dstRowBytes) {
        for (int ch = 0; ch < Bpp; ++ch) o[ch] = Mix(row[r][a + ch], row[r][b + ch], w0, w1);
      }
    } else {
      for (uint32_t r = 0; r < count; ++r, o += dstRowBytes)
        BlendPixel<Bpp>(row[r] + a, row[r] + b, t.w0, t.w1, o);
    }
  }
}

template <int Bpp>
void PlainBand(const CNewScale& s, const uint8_t* const* rows, uint32_t count, uint8_t* out,
               size_t dstRowBytes) {
  if (count == kBandRows)
    PlainBandOf<Bpp, kBandRows>(s, rows, count, out, dstRowBytes);
  else
    PlainBandOf<Bpp, 0>(s, rows, count, out, dstRowBytes);
}

// ---- doubling the width ----

// Column 2m takes source column m as it is, column 2m + 1 the mean of m and m + 1 (weights 32
// and 32), rounded down.
bool DoublesColumns(const CNewScale& s) {
  for (uint32_t i = 0; i < s.m_nDstWidth; ++i) {
    const Tap t = LoadTap(s.m_pXWeight, s.m_pXIndex, i);
    const int w1 = i % 2 ? 32 : 0;
    if (t.k != static_cast<int32_t>(i / 2) || t.w0 != 64 - w1 || t.w1 != w1) return false;
  }
  return true;
}

// The doubled columns of a row while both source pixels lie in it: 1 or 4 bytes per pixel, 16
// source bytes a step. Returns how many destination columns were written.
template <class L, int Bpp>
uint32_t DoubledColumns(const uint8_t* __restrict row, size_t rowBytes, uint32_t dstWidth,
                        uint8_t* __restrict out) {
  if constexpr (!kHasLanes<L>) {
    // A plain loop over the row.
    uint32_t m = 0;
    for (; size_t{m + 2} * Bpp <= rowBytes && 2 * (m + 1) <= dstWidth; ++m) {
      for (size_t ch = 0; ch < Bpp; ++ch) {
        const unsigned a = row[m * Bpp + ch], b = row[(m + 1) * Bpp + ch];
        out[2 * m * Bpp + ch] = static_cast<uint8_t>(a);
        out[(2 * m + 1) * Bpp + ch] = static_cast<uint8_t>((a + b) >> 1);
      }
    }
    return 2 * m;
  } else {
    using V = typename L::V;
    constexpr uint32_t kStep = 16 / Bpp;  // source pixels a step
    const V z = L::Zero();
    // Source pixels m whose neighbour m + 1 lies in the row and whose two columns are wanted.
    const uint32_t pairs =
        static_cast<uint32_t>(std::min<size_t>(rowBytes / Bpp - 1, dstWidth / 2));
    return 2 * Steps<kStep>(pairs, [&](uint32_t m) {
             const V a = L::Load128(row + m * Bpp), b = L::Load128(row + (m + 1) * Bpp);
             const V lo = L::template Shr16<1>(L::Add16(L::UnpackLo8(a, z), L::UnpackLo8(b, z)));
             const V hi = L::template Shr16<1>(L::Add16(L::UnpackHi8(a, z), L::UnpackHi8(b, z)));
             const V mean = L::PackUSat16(lo, hi);
             uint8_t* o = out + 2 * m * Bpp;
             if constexpr (Bpp == 1) {
               L::Store128(o, L::UnpackLo8(a, mean));
               L::Store128(o + 16, L::UnpackHi8(a, mean));
             } else {
               L::Store128(o, L::UnpackLo32(a, mean));
               L::Store128(o + 16, L::UnpackHi32(a, mean));
             }
           });
  }
}

// ---- halving the width ----

// Every horizontal tap takes column 2i as it is: each destination row is every second pixel of
// its vertical row.
bool HalvesColumns(const CNewScale& s) {
  if (s.m_nSrcWidth < 2 * s.m_nDstWidth) return false;
  for (uint32_t i = 0; i < s.m_nDstWidth; ++i) {
    const Tap t = LoadTap(s.m_pXWeight, s.m_pXIndex, i);
    if (t.k != static_cast<int32_t>(2 * i) || t.w0 != 64 || t.w1 != 0) return false;
  }
  return true;
}

template <class L, int Bpp>
void PickEvenColumns(const uint8_t* __restrict row, uint8_t* __restrict out, uint32_t count) {
  uint32_t i = 0;
  if constexpr (!kHasLanes<L>) {
    // A plain loop over the row.
    for (; i < count; ++i) {
      for (size_t ch = 0; ch < Bpp; ++ch) out[size_t{i} * Bpp + ch] = row[2 * size_t{i} * Bpp + ch];
    }
  } else if constexpr (Bpp == 1) {
    using V = typename L::V;
    const V low = L::Splat16(0x00FF);
    for (; i + 16 <= count; i += 16) {
      L::Store128(out + i, L::PackUSat16(L::And(L::Load128(row + 2 * i), low),
                                         L::And(L::Load128(row + 2 * i + 16), low)));
    }
  } else if constexpr (Bpp == 4) {
    for (; i + 4 <= count; i += 4) {
      L::Store128(out + 4 * i, L::Evens32(L::Load128(row + 8 * i), L::Load128(row + 8 * i + 16)));
    }
  }
  for (; i < count; ++i) std::memcpy(out + i * Bpp, row + 2 * i * Bpp, Bpp);
}

// ---- both passes ----

// Nothing to sample: no work buffer, or a source with no rows or columns where a destination
// pixel needs one.
bool CanSample(const CNewScale& s) {
  if (s.m_pBuffer == nullptr) return false;
  const bool dstEmpty = s.m_nDstWidth == 0 || s.m_nDstHeight == 0;
  return dstEmpty || (s.m_nSrcWidth != 0 && s.m_nSrcHeight != 0);
}

// Without room for every column in the work buffer, columns are prepared this many at a time,
// once per band.
constexpr uint32_t kChunkColumns = 128;

template <class L, int Bpp>
void Passes(const CNewScale& s, const uint8_t* source, size_t stride, uint8_t* dst) {
  if (s.m_nDstWidth == 0 || s.m_nDstHeight == 0) return;
  const size_t rowBytes = size_t{s.m_nSrcWidth} * Bpp;
  const size_t dstRowBytes = size_t{s.m_nDstWidth} * Bpp;
  if (HalvesColumns(s)) {
    for (uint32_t j = 0; j < s.m_nDstHeight; ++j, dst += dstRowBytes) {
      PickEvenColumns<L, Bpp>(VerticalRow<L>(s, j, source, stride, rowBytes, s.m_pMid), dst,
                              s.m_nDstWidth);
    }
    L::Finish();
    return;
  }
  // The intermediate area holds a blended row for every destination row: room for the band's
  // rows and, mostly, for every column prepared once for the whole frame after them.
  const size_t midBytes =
      static_cast<size_t>(reinterpret_cast<const uint8_t*>(s.m_pYWeight) - s.m_pMid);
  const size_t allColumns = Columns<Bpp>::kBytesPerColumn * s.m_nDstWidth;
  uint32_t bandRows = std::min(kBandRows, s.m_nDstHeight);
  Columns<Bpp> whole;
  const bool doubles = (!kHasLanes<L> || Bpp != 3) && DoublesColumns(s);
  const bool prepared = kHasLanes<L> && !doubles && midBytes >= allColumns + rowBytes;
  if (prepared) {
    bandRows = static_cast<uint32_t>(
        std::min<size_t>(bandRows, (midBytes - allColumns) / std::max<size_t>(rowBytes, 1)));
    whole.Place(s.m_pMid + midBytes - allColumns, s.m_nDstWidth);
    PrepareColumns<Bpp>(s, 0, s.m_nDstWidth, whole);
  }
  alignas(16) uint8_t chunkMemory[Columns<Bpp>::kBytesPerColumn * kChunkColumns];
  Columns<Bpp> chunk;
  chunk.Place(chunkMemory, kChunkColumns);
  const uint8_t* rows[kBandRows];
  for (uint32_t top = 0; top < s.m_nDstHeight; top += bandRows) {
    const uint32_t count = std::min(bandRows, s.m_nDstHeight - top);
    for (uint32_t r = 0; r < count; ++r) {
      rows[r] = VerticalRow<L>(s, top + r, source, stride, rowBytes, s.m_pMid + r * rowBytes);
    }
    uint8_t* out = dst + top * dstRowBytes;
    if constexpr (!kHasLanes<L> || Bpp != 3) {
      if (doubles) {
        for (uint32_t r = 0; r < count; ++r, out += dstRowBytes) {
          const uint32_t done = DoubledColumns<L, Bpp>(rows[r], rowBytes, s.m_nDstWidth, out);
          PlainColumns<Bpp>(s, rows[r], done, s.m_nDstWidth, out);
        }
        continue;
      }
    }
    if constexpr (!kHasLanes<L>) {
      PlainBand<Bpp>(s, rows, count, out, dstRowBytes);
    } else if (prepared) {
      HorizontalRows<L, Bpp>(s, rows, count, whole, out, dstRowBytes);
    } else {
      for (uint32_t start = 0; start < s.m_nDstWidth; start += kChunkColumns) {
        PrepareColumns<Bpp>(s, start, std::min(kChunkColumns, s.m_nDstWidth - start), chunk);
        HorizontalRows<L, Bpp>(s, rows, count, chunk, out, dstRowBytes);
      }
    }
  }
  L::Finish();
}

template <class L>
bool RunPassesOn(const CNewScale& s, unsigned bpp, const uint8_t* source, size_t stride,
                 uint8_t* dst) {
  // A pass of another pixel size than the buffer was laid out for would run past its areas.
  if (source == nullptr || dst == nullptr || s.m_nBpp != bpp || !CanSample(s)) return false;
  if (bpp == 1)
    Passes<L, 1>(s, source, stride, dst);
  else if (bpp == 4)
    Passes<L, 4>(s, source, stride, dst);
  else
    Passes<L, 3>(s, source, stride, dst);
  return true;
}

// The form a lane type's passes run in: a form made of two 128-bit halves (each working as a
// 128-bit form does) runs the kernels on its half, whose lane order the kernels assume; the
// emulated portable lanes give way to the plain loops.
template <class L, class = void>
struct PassFormOf {
  using Type = L;
};
template <class L>
struct PassFormOf<L, std::void_t<typename L::Half>> {
  using Type = typename L::Half;
};

using NativeForm = std::conditional_t<std::is_same_v<simd::NativeVec, simd::PortableVec>, PlainForm,
                                      typename PassFormOf<simd::NativeVec>::Type>;

#if !defined(PIMCONV_SIMD_KERNELS_ONLY)
// The passes over the padded source area, which holds the last frame Scale copied.
template <unsigned Bpp>
bool PassesOnLastFrame(CNewScale& s, uint8_t* dst) {
  if (s.m_pBuffer == nullptr) return false;
  const size_t rowBytes = size_t{s.m_nSrcWidth} * Bpp;
  return RunPassesOn<NativeForm>(s, Bpp, s.m_pBuffer + rowBytes, rowBytes, dst);
}
#endif

}  // namespace

template <class L>
bool ScaleFrom(const CNewScale& s, const uint8_t* src, size_t stride, uint8_t* dst) {
  const unsigned bpp = s.m_nBpp == 1 || s.m_nBpp == 4 ? s.m_nBpp : 3;
  return RunPassesOn<typename PassFormOf<L>::Type>(s, bpp, src, stride, dst);
}

#define PIMCONV_INSTANTIATE(Form) \
  template bool ScaleFrom<simd::Form>(const CNewScale&, const uint8_t*, size_t, uint8_t*);
PIMCONV_SIMD_FORMS(PIMCONV_INSTANTIATE)
#undef PIMCONV_INSTANTIATE

// The objects that carry only another form's kernels (for the tests) end here.
#if !defined(PIMCONV_SIMD_KERNELS_ONLY)

bool ScaleFromNative(const CNewScale& s, const uint8_t* src, size_t stride, uint8_t* dst) {
  return ScaleFrom<NativeForm>(s, src, stride, dst);
}

bool ScaleFromPlain(const CNewScale& s, const uint8_t* src, size_t stride, uint8_t* dst) {
  return ScaleFrom<PlainForm>(s, src, stride, dst);
}

#endif

}  // namespace pimconv::scale

#if !defined(PIMCONV_SIMD_KERNELS_ONLY)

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

bool CNewScale::ScaleI(unsigned char* dst) {
  return pimconv::scale::PassesOnLastFrame<1>(*this, dst);
}
bool CNewScale::ScaleIII(unsigned char* dst) {
  return pimconv::scale::PassesOnLastFrame<3>(*this, dst);
}
bool CNewScale::ScaleIV(unsigned char* dst) {
  return pimconv::scale::PassesOnLastFrame<4>(*this, dst);
}

#endif
