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
// hand, so they are read on every frame: the horizontal taps are turned into byte offsets and
// lane weights (or, in forms with a byte shuffle, into shuffle controls) once per frame or
// chunk, and any tap the lane kernels cannot take (weights Init never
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

// Scaler operations beyond the common lane set: a byte shuffle within each 128-bit half and the
// multiply-add of unsigned bytes by signed bytes in pairs. With them a source byte pair is
// gathered and blended in two instructions; plain weights (6 bits, w0 + w1 <= 64) keep every
// sum within 0..16320, so the 16-bit results are exact. Forms without them leave kShuffles false.
template <class L>
struct TapShuffle {
  static constexpr bool kShuffles = false;
};

#if defined(__AVX2__)
template <>
struct TapShuffle<simd::Avx2Vec> {
  static constexpr bool kShuffles = true;
  using V = __m256i;
  static V Load(const uint8_t* p) { return _mm256_loadu_si256(reinterpret_cast<const V*>(p)); }
  static void Store(uint8_t* p, V a) { _mm256_storeu_si256(reinterpret_cast<V*>(p), a); }
  // 16 bytes at `lo` in the low half, 16 at `hi` in the high half.
  static V LoadHalves(const uint8_t* lo, const uint8_t* hi) {
    return simd::Avx2Vec::Join(simd::Avx2Vec::Load16(lo), simd::Avx2Vec::Load16(hi));
  }
  static V Shuffle8(V a, V control) { return _mm256_shuffle_epi8(a, control); }
  static V MulAddPairsU8S8(V u8, V s8) { return _mm256_maddubs_epi16(u8, s8); }
};
#endif

// ---- vertical pass ----

// `count` bytes blended from rows a and b with one pair of weights.
template <class L>
void BlendRows(const uint8_t* a, const uint8_t* b, size_t count, int w0, int w1, uint8_t* out) {
  size_t x = 0;
  if (!Plain(w0, w1)) {
    for (; x < count; ++x) out[x] = Blend(a[x], b[x], w0, w1);
    return;
  }
  if constexpr (TapShuffle<L>::kShuffles) {
    // Byte pairs (a, b) against (w0, w1), a whole register a step.
    using P = TapShuffle<L>;
    using V = typename L::V;
    constexpr size_t kStep = 16 * L::kSteps;
    const V w = L::Splat16(static_cast<int16_t>(w0 | w1 << 8));
    for (; x + kStep <= count; x += kStep) {
      const V va = P::Load(a + x), vb = P::Load(b + x);
      const V lo = L::template Shr16<6>(P::MulAddPairsU8S8(L::UnpackLo8(va, vb), w));
      const V hi = L::template Shr16<6>(P::MulAddPairsU8S8(L::UnpackHi8(va, vb), w));
      P::Store(out + x, L::PackUSat16(lo, hi));
    }
  }
  if constexpr (kHasLanes<L>) {
    using H = typename L::Half;
    using V = typename H::V;
    const V z = H::Zero(), m0 = H::Splat16(int16_t(w0)), m1 = H::Splat16(int16_t(w1));
    for (; x + 16 <= count; x += 16) {
      const V va = H::Load128(a + x), vb = H::Load128(b + x);
      const V lo = Blend16<H>(H::UnpackLo8(va, z), H::UnpackLo8(vb, z), m0, m1);
      const V hi = Blend16<H>(H::UnpackHi8(va, z), H::UnpackHi8(vb, z), m0, m1);
      H::Store128(out + x, H::PackUSat16(lo, hi));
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

// Rows the horizontal lane kernels take at once, sharing each column's offsets and weights:
// four with 3 or 4 bytes per pixel (fewer loads of those per row; measured faster), two with 1.
// 32-bit x86 has eight vector registers, too few for the values of two rows, and takes one.
template <int Bpp>
constexpr uint32_t kLaneRows = sizeof(void*) < 8 ? 1 : Bpp == 1 ? 2 : 4;

// Columns c.start.. of `count` rows (rows dstRowBytes apart in `out`), kLaneRows at a time.
template <class L, int Bpp>
void HorizontalRows(const CNewScale& s, const uint8_t* const* rows, uint32_t count,
                    const Columns<Bpp>& c, uint8_t* out, size_t dstRowBytes) {
  constexpr uint32_t kRows = kLaneRows<Bpp>;
  uint8_t* at = out + size_t{c.start} * Bpp;
  uint32_t r = 0;
  for (; r + kRows <= count; r += kRows) {
    const uint32_t lanes = LaneColumns<L, kRows>(rows + r, c, at + r * dstRowBytes, dstRowBytes);
    for (uint32_t n = r; n < r + kRows; ++n)
      PlainColumns<Bpp>(s, rows[n], c.start + lanes, c.start + c.count, out + n * dstRowBytes);
  }
  for (; r < count; ++r) {
    const uint32_t lanes = LaneColumns<L, 1>(rows + r, c, at + r * dstRowBytes, dstRowBytes);
    PlainColumns<Bpp>(s, rows[r], c.start + lanes, c.start + c.count, out + r * dstRowBytes);
  }
}

// ---- gathered byte pairs (forms with TapShuffle) ----

// Destination byte n of a row is channel n % Bpp of column n / Bpp: it blends source bytes
// a = Bpp × k + channel and a + Bpp. The row is made 32 bytes a step, each step as four runs of 8
// bytes whose pairs lie within 16 source bytes: a run's 16 bytes are loaded at its lowest a and
// shuffled into (a, b) pairs for the multiply-add. Runs 0 and 2 share one register (low and
// high half), runs 1 and 3 the other, so that the pack puts the 32 bytes in order. A step holds
// two shuffle controls, two weight registers, the four runs' source offsets and its first byte.
// A last step that a whole one no longer fits ends at the last byte and writes again over the
// one before it, with the same bytes.
struct TapSteps {
  static constexpr size_t kStepBytes = 160;  // 32-byte aligned steps: 4 × 32 + 5 × 4 + padding
  uint8_t* memory = nullptr;
  uint32_t count = 0;    // steps
  uint32_t columns = 0;  // the columns from here on take the plain blend

  // Steps of a destination row of `width` columns.
  static size_t CountFor(uint32_t width, int bpp) { return (size_t{width} * unsigned(bpp) + 31) / 32; }
};

// Fills step `at`, whose first destination byte is `first`. False where a run's pairs do not
// fit in 16 source bytes (a downscale too steep for the shuffles).
template <int Bpp>
bool FillTapStep(const CNewScale& s, uint32_t first, uint8_t* at) {
  uint8_t* controls = at;
  uint8_t* weights = at + 64;
  for (uint32_t run = 0; run < 4; ++run) {
    uint32_t a[8];
    Tap taps[8];
    uint32_t low = UINT32_MAX, high = 0;
    for (uint32_t j = 0; j < 8; ++j) {
      const uint32_t n = first + 8 * run + j;
      taps[j] = LoadTap(s.m_pXWeight, s.m_pXIndex, n / Bpp);
      a[j] = uint32_t(taps[j].k) * Bpp + n % Bpp;
      low = std::min(low, a[j]);
      high = std::max(high, a[j] + Bpp);
    }
    if (high - low >= 16) return false;
    // Run r: register r % 2, half r / 2.
    const size_t place = 32 * (run % 2) + 16 * (run / 2);
    for (uint32_t j = 0; j < 8; ++j) {
      controls[place + 2 * j] = static_cast<uint8_t>(a[j] - low);
      controls[place + 2 * j + 1] = static_cast<uint8_t>(a[j] + Bpp - low);
      weights[place + 2 * j] = static_cast<uint8_t>(taps[j].w0);
      weights[place + 2 * j + 1] = static_cast<uint8_t>(taps[j].w1);
    }
    std::memcpy(at + 128 + 4 * run, &low, 4);
  }
  std::memcpy(at + 144, &first, 4);
  return true;
}

// The steps of every column whose tap the shuffles can take, laid out in `memory`: columns up to
// the first whose tap falls on the last source column, has weights Init never makes, or whose
// 16-byte loads would leave the row. False where the steps cannot take the geometry.
template <int Bpp>
bool PrepareTapSteps(const CNewScale& s, uint8_t* memory, TapSteps& t) {
  const uint32_t lastColumn = s.m_nSrcWidth - 1;
  const size_t rowBytes = size_t{s.m_nSrcWidth} * Bpp;
  uint32_t columns = 0;
  for (; columns < s.m_nDstWidth; ++columns) {
    const Tap tap = LoadTap(s.m_pXWeight, s.m_pXIndex, columns);
    const uint32_t k = static_cast<uint32_t>(tap.k);  // a negative k reads as past the last
    if (!(k < lastColumn && Plain(tap.w0, tap.w1) && (size_t{k} + 1) * Bpp + 16 <= rowBytes))
      break;
  }
  const uint32_t bytes = columns * Bpp;
  if (bytes < 32) return false;
  t.memory = memory;
  t.count = static_cast<uint32_t>(TapSteps::CountFor(columns, Bpp));
  t.columns = columns;
  for (uint32_t n = 0; n < t.count; ++n) {
    if (!FillTapStep<Bpp>(s, std::min(32 * n, bytes - 32), memory + TapSteps::kStepBytes * n))
      return false;
  }
  return true;
}

// The gathered steps of kRows rows at once, rows dstRowBytes apart in `out`.
template <class L, int kRows>
void GatherRows(const uint8_t* const* rows, const TapSteps t, uint8_t* out, size_t dstRowBytes) {
  using P = TapShuffle<L>;
  using V = typename L::V;
  for (uint32_t n = 0; n < t.count; ++n) {
    const uint8_t* at = t.memory + TapSteps::kStepBytes * n;
    uint32_t low[4], first;
    std::memcpy(low, at + 128, 16);
    std::memcpy(&first, at + 144, 4);
    const V control0 = P::Load(at), control1 = P::Load(at + 32);
    const V weights0 = P::Load(at + 64), weights1 = P::Load(at + 96);
    for (int r = 0; r < kRows; ++r) {
      const uint8_t* row = rows[r];
      const V pairs0 = P::Shuffle8(P::LoadHalves(row + low[0], row + low[2]), control0);
      const V pairs1 = P::Shuffle8(P::LoadHalves(row + low[1], row + low[3]), control1);
      const V v0 = L::template Shr16<6>(P::MulAddPairsU8S8(pairs0, weights0));
      const V v1 = L::template Shr16<6>(P::MulAddPairsU8S8(pairs1, weights1));
      P::Store(out + r * dstRowBytes + first, L::PackUSat16(v0, v1));
    }
  }
}

template <class L, int Bpp>
void GatherBand(const CNewScale& s, const uint8_t* const* rows, uint32_t count, const TapSteps& t,
                uint8_t* out, size_t dstRowBytes) {
  // Two rows share each step's controls and weights.
  constexpr uint32_t kRows = sizeof(void*) >= 8 ? 2 : 1;
  uint32_t r = 0;
  for (; r + kRows <= count; r += kRows)
    GatherRows<L, kRows>(rows + r, t, out + r * dstRowBytes, dstRowBytes);
  for (; r < count; ++r) GatherRows<L, 1>(rows + r, t, out + r * dstRowBytes, dstRowBytes);
  for (uint32_t n = 0; n < count; ++n)
    PlainColumns<Bpp>(s, rows[n], t.columns, s.m_nDstWidth, out + n * dstRowBytes);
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

// The form the one-step kernels run in: a form made of two 128-bit halves (each working as a
// 128-bit form does) runs them on its half, whose lane order they assume. Its full width serves
// the kernels written for it (the vertical blend, the gathered steps).
template <class L, class = void>
struct PassFormOf {
  using Type = L;
};
template <class L>
struct PassFormOf<L, std::void_t<typename L::Half>> {
  using Type = typename L::Half;
};

// Without room for every column in the work buffer, columns are prepared this many at a time,
// once per band.
constexpr uint32_t kChunkColumns = 128;

template <class L, int Bpp>
void Passes(const CNewScale& s, const uint8_t* source, size_t stride, uint8_t* dst) {
  // The kernels below written for one 16-column step run on the form's 128-bit half.
  using H = typename PassFormOf<L>::Type;
  if (s.m_nDstWidth == 0 || s.m_nDstHeight == 0) return;
  const size_t rowBytes = size_t{s.m_nSrcWidth} * Bpp;
  const size_t dstRowBytes = size_t{s.m_nDstWidth} * Bpp;
  if (HalvesColumns(s)) {
    for (uint32_t j = 0; j < s.m_nDstHeight; ++j, dst += dstRowBytes) {
      PickEvenColumns<H, Bpp>(VerticalRow<L>(s, j, source, stride, rowBytes, s.m_pMid), dst,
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
  const bool doubles = (!kHasLanes<H> || Bpp != 3) && DoublesColumns(s);
  TapSteps gathered;
  bool gathers = false;
  if constexpr (TapShuffle<L>::kShuffles) {
    // The steps at the end of the area, 32-byte aligned, the band's rows before them. Offsets
    // within the steps are 32-bit.
    const size_t stepBytes = TapSteps::kStepBytes * TapSteps::CountFor(s.m_nDstWidth, Bpp);
    const bool fits = rowBytes <= UINT32_MAX / 2 && dstRowBytes <= UINT32_MAX / 2;
    if (!doubles && fits && midBytes >= stepBytes + 32 + rowBytes) {
      uint8_t* at = s.m_pMid + (midBytes - stepBytes);
      at -= reinterpret_cast<uintptr_t>(at) % 32;
      const size_t room = static_cast<size_t>(at - s.m_pMid);
      if (PrepareTapSteps<Bpp>(s, at, gathered)) {
        gathers = true;
        bandRows = static_cast<uint32_t>(std::min<size_t>(bandRows, room / rowBytes));
      }
    }
  }
  const bool prepared = kHasLanes<H> && !doubles && !gathers && midBytes >= allColumns + rowBytes;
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
    if constexpr (!kHasLanes<H> || Bpp != 3) {
      if (doubles) {
        for (uint32_t r = 0; r < count; ++r, out += dstRowBytes) {
          const uint32_t done = DoubledColumns<H, Bpp>(rows[r], rowBytes, s.m_nDstWidth, out);
          PlainColumns<Bpp>(s, rows[r], done, s.m_nDstWidth, out);
        }
        continue;
      }
    }
    if constexpr (!kHasLanes<H>) {
      PlainBand<Bpp>(s, rows, count, out, dstRowBytes);
    } else if (gathers) {
      if constexpr (TapShuffle<L>::kShuffles) GatherBand<L, Bpp>(s, rows, count, gathered, out, dstRowBytes);
    } else if (prepared) {
      HorizontalRows<H, Bpp>(s, rows, count, whole, out, dstRowBytes);
    } else {
      for (uint32_t start = 0; start < s.m_nDstWidth; start += kChunkColumns) {
        PrepareColumns<Bpp>(s, start, std::min(kChunkColumns, s.m_nDstWidth - start), chunk);
        HorizontalRows<H, Bpp>(s, rows, count, chunk, out, dstRowBytes);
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

// The emulated portable lanes give way to the plain loops.
using NativeForm =
    std::conditional_t<std::is_same_v<simd::NativeVec, simd::PortableVec>, PlainForm, simd::NativeVec>;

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
  return RunPassesOn<L>(s, bpp, src, stride, dst);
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
