// The walks every converter shares: rounded widths, the packed side's start and stride under
// flip, and the loop over row pairs with its odd-height extra row.
#ifndef PIMCONV_FRAME_WALK_H
#define PIMCONV_FRAME_WALK_H

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace pimconv::frame {

// Widths are rounded in unsigned arithmetic and read back as signed 32-bit values, so a width
// near INT32_MAX wraps to a negative count (and the walk then touches nothing) instead of
// overflowing.
inline int32_t EvenWidth(int32_t width) {
  return static_cast<int32_t>((static_cast<uint32_t>(width) + 1u) & ~1u);
}

inline int32_t PaddedWidth(int32_t width) {
  return static_cast<int32_t>((static_cast<uint32_t>(width) + 15u) & ~15u);
}

// Columns a converter covers in every row; 0 or less means the call touches nothing.
inline int32_t PlainColumns(int32_t width) { return EvenWidth(width); }
inline int32_t SimdColumns(int32_t width) { return width < 1 ? 0 : PaddedWidth(width); }

// Byte offset of row `row` from a buffer's first row, without 32-bit overflow.
inline std::ptrdiff_t RowOffset(int64_t row, std::ptrdiff_t stride) {
  return static_cast<std::ptrdiff_t>(row * static_cast<int64_t>(stride));
}

// A packed buffer as the walk sees it: the first row in walking order and the step to the next.
template <class Byte>
struct OrientedRows {
  Byte* first;
  std::ptrdiff_t step;

  Byte* Row(int64_t r) const { return first + static_cast<std::ptrdiff_t>(r) * step; }
};

// With flip set the buffer holds its bottom row first: the walk starts at the row that lies
// height - 1 strides after the pointer (height as passed, not rounded) and moves backwards.
template <class Byte>
OrientedRows<Byte> OrientPacked(Byte* buffer, std::ptrdiff_t stride, int32_t height,
                                int32_t flip) {
  if (flip == 0) return {buffer, stride};
  return {buffer + RowOffset(static_cast<int64_t>(height) - 1, stride), -stride};
}

// Arguments of the converters between a packed format and YV12, in either direction.
// PackedByte and PlaneByte carry the constness of the side that is read.
template <class PackedByte, class PlaneByte>
struct FrameArgs {
  PackedByte* packed;
  int32_t packedStride;
  PlaneByte* y;
  PlaneByte* u;
  PlaneByte* v;
  int32_t yStride;
  int32_t uvStride;
  int32_t width;
  int32_t height;
  int32_t flip;
};

using ToYv12Args = FrameArgs<const uint8_t, uint8_t>;
using FromYv12Args = FrameArgs<uint8_t, const uint8_t>;

// The rows of one pass: packed rows 2j and 2j + 1 in walking order, luma rows 2j and 2j + 1,
// chroma row j.
template <class PackedByte, class PlaneByte>
struct RowPair {
  PackedByte* packed[2];
  PlaneByte* luma[2];
  PlaneByte* u;
  PlaneByte* v;
};

// Calls fn(rows) once per row pair, top of the planes first: half the height rounded up passes.
// An odd height's last pass takes the row after the frame's last one on every side (on the
// packed side the next row in walking order). Nothing happens when there is no column or row.
template <class PackedByte, class PlaneByte, class Fn>
void ForEachRowPair(const FrameArgs<PackedByte, PlaneByte>& a, int32_t columns, Fn&& fn) {
  if (a.height < 1 || columns < 1) return;
  const OrientedRows<PackedByte> packed = OrientPacked(a.packed, a.packedStride, a.height, a.flip);
  const int32_t passes = ((a.height - 1) >> 1) + 1;
  for (int32_t j = 0; j < passes; ++j) {
    const int64_t top = 2 * static_cast<int64_t>(j);
    RowPair<PackedByte, PlaneByte> rows;
    rows.packed[0] = packed.Row(top);
    rows.packed[1] = packed.Row(top + 1);
    rows.luma[0] = a.y + RowOffset(top, a.yStride);
    rows.luma[1] = a.y + RowOffset(top + 1, a.yStride);
    rows.u = a.u + RowOffset(j, a.uvStride);
    rows.v = a.v + RowOffset(j, a.uvStride);
    fn(static_cast<const RowPair<PackedByte, PlaneByte>&>(rows));
  }
}

// Calls fn(lanes, x) for x = 0, 16 x L::kSteps, ... below `columns`, a whole number of steps
// of `unit` columns (16 in the frame converters) per 128-bit register: lanes is an L while all
// of its steps fit, then an L::Half for each step left over, so a wide form touches exactly the
// columns a 128-bit one would. The loops compare what is left, never x plus a step, so no count
// passes `columns` (up to INT32_MAX) even where ptrdiff_t has 32 bits.
template <class L, class Fn>
void ForEachLaneStep(std::ptrdiff_t columns, std::ptrdiff_t unit, Fn&& fn) {
  const std::ptrdiff_t wide = unit * L::kSteps;
  std::ptrdiff_t x = 0;
  for (; columns - x >= wide; x += wide) fn(L{}, x);
  if constexpr (L::kSteps > 1) {
    for (; columns - x >= unit; x += unit) fn(typename L::Half{}, x);
  }
}

// Columns of one 128-bit step of the SIMD frame converters: the padded width is a whole number.
inline constexpr int32_t kSimdStep = 16;

// The SIMD converters' walk: every row pair over the padded width, fn(lanes, rows, column) for
// each of form L's steps along it.
template <class L, class PackedByte, class PlaneByte, class Fn>
void ForEachSimdStep(const FrameArgs<PackedByte, PlaneByte>& a, Fn&& fn) {
  const int32_t columns = SimdColumns(a.width);
  // columns by value: the kernels' byte stores could alias it, and it would be read again
  // after each one.
  ForEachRowPair(a, columns, [&fn, columns](const RowPair<PackedByte, PlaneByte>& rows) {
    ForEachLaneStep<L>(columns, kSimdStep, [&](auto lanes, std::ptrdiff_t x) { fn(lanes, rows, x); });
  });
}

// Which rows of a pair one call of a step covers: both, or the top or the bottom one alone.
template <bool kTopRow, bool kBottomRow>
struct PairRows {
  static constexpr bool kTop = kTopRow;
  static constexpr bool kBottom = kBottomRow;
};

// Whether each pair's bottom row follows its top row's touched bytes directly in memory on the
// packed side (kPackedBytes a pixel) and on the luma plane, with the walk moving forwards.
template <int kPackedBytes, class PackedByte, class PlaneByte>
bool RowsEndToEnd(const FrameArgs<PackedByte, PlaneByte>& a, int32_t columns) {
  return a.flip == 0 && int64_t{a.packedStride} == int64_t{kPackedBytes} * columns &&
         int64_t{a.yStride} == columns;
}

// The SIMD converters' walk for a kernel that can take a pair's rows together or one at a time,
// fn(lanes, rows, PairRows<top, bottom>{}, column). One row at a time (the top row's steps over
// the padded width, then the bottom row's) where the rows lie end to end, so that each buffer is
// read or written in one forward run from row to row, which the processor's prefetchers follow
// (bench/ measured it 10-20% faster for the byte movers, whose time is the memory's); and where
// form L holds fewer than the kStepRegisters values a step over both rows keeps live. Elsewhere
// one step covers both rows, whose streams then run side by side, which measured faster where
// each row starts a stream of its own. A bottom step reads what it needs of the top row again,
// from cache.
template <class L, int kStepRegisters, int kPackedBytes, class PackedByte, class PlaneByte,
          class Fn>
void ForEachSimdPairStep(const FrameArgs<PackedByte, PlaneByte>& a, Fn&& fn) {
  const int32_t columns = SimdColumns(a.width);
  if constexpr (L::kRegisters >= kStepRegisters) {
    if (!RowsEndToEnd<kPackedBytes>(a, columns)) {
      ForEachSimdStep<L>(a, [&fn](auto lanes, const auto& rows, std::ptrdiff_t x) {
        fn(lanes, rows, PairRows<true, true>{}, x);
      });
      return;
    }
  }
  ForEachRowPair(a, columns, [&fn, columns](const RowPair<PackedByte, PlaneByte>& rows) {
    ForEachLaneStep<L>(columns, kSimdStep, [&](auto lanes, std::ptrdiff_t x) {
      fn(lanes, rows, PairRows<true, false>{}, x);
    });
    ForEachLaneStep<L>(columns, kSimdStep, [&](auto lanes, std::ptrdiff_t x) {
      fn(lanes, rows, PairRows<false, true>{}, x);
    });
  });
}

// The planes' values of video black (luma 16, chroma 128): every channel's sum is zero there.
inline constexpr uint8_t kBlackLuma = 16, kBlackChroma = 128;

// One step on scratch copies of the n (< 16, even) columns from x of a row pair: the read side's
// bytes copied in, the step run at column 0, the written side's n columns copied out. Planes are
// padded with black, so a step that sums its pixels' values along the row adds nothing for the
// padding and leaves the row's sum after its n columns.
template <class H, int kPackedBytes, class PackedByte, class PlaneByte, class Fn>
void LastColumnsStep(const RowPair<PackedByte, PlaneByte>& rows, std::ptrdiff_t x, std::ptrdiff_t n,
                     Fn& fn) {
  constexpr bool kToPlanes = std::is_const_v<PackedByte>;
  uint8_t packed[2][kSimdStep * kPackedBytes] = {}, luma[2][kSimdStep];
  uint8_t u[kSimdStep / 2], v[kSimdStep / 2];
  std::memset(luma, kBlackLuma, sizeof luma);
  std::memset(u, kBlackChroma, sizeof u);
  std::memset(v, kBlackChroma, sizeof v);
  const RowPair<PackedByte, PlaneByte> scratch{{packed[0], packed[1]}, {luma[0], luma[1]}, u, v};
  const std::size_t packedBytes = static_cast<std::size_t>(n) * kPackedBytes;
  const std::size_t lumaBytes = static_cast<std::size_t>(n), chromaBytes = lumaBytes / 2;
  for (int r = 0; r < 2; ++r) {
    if constexpr (kToPlanes) std::memcpy(packed[r], rows.packed[r] + kPackedBytes * x, packedBytes);
    else std::memcpy(luma[r], rows.luma[r] + x, lumaBytes);
  }
  if constexpr (!kToPlanes) {
    std::memcpy(u, rows.u + x / 2, chromaBytes);
    std::memcpy(v, rows.v + x / 2, chromaBytes);
  }
  fn(H{}, scratch, std::ptrdiff_t{0});
  for (int r = 0; r < 2; ++r) {
    if constexpr (kToPlanes) std::memcpy(rows.luma[r] + x, luma[r], lumaBytes);
    else std::memcpy(rows.packed[r] + kPackedBytes * x, packed[r], packedBytes);
  }
  if constexpr (kToPlanes) {
    std::memcpy(rows.u + x / 2, u, chromaBytes);
    std::memcpy(rows.v + x / 2, v, chromaBytes);
  }
}

// What a step keeps along its two rows starts afresh on every row pair: the walk's default.
struct FreshRowPairs {
  template <class Step>
  void Begin(Step&, int64_t /*pass*/) const {}
  template <class Step>
  void End(const Step&, int64_t /*pass*/) const {}
};

// The walk of the lane kernels over the even width (the converters that round the width up to 2,
// not 16): whole 16-column steps in place, then the last 2..14 columns as one step of the 128-bit
// half on copies of the frame's bytes in a scratch row pair, of which only the frame's columns
// are copied back. The step reads and writes nothing outside the frame's area, and no other
// kernel is needed for the last columns. kPackedBytes is the packed side's pixel size.
// Each row pair gets a fresh copy of fn, so a step may keep state along its two rows; `pairs`
// may set that state up before pass j (Begin(step, j)) and take it back after it (End).
template <class L, int kPackedBytes, class PackedByte, class PlaneByte, class Fn,
          class RowPairs = FreshRowPairs>
void ForEachEvenWidthStep(const FrameArgs<PackedByte, PlaneByte>& a, Fn&& fn,
                          RowPairs pairs = {}) {
  const int32_t columns = PlainColumns(a.width);
  const int32_t whole = columns / kSimdStep * kSimdStep;
  ForEachRowPair(a, columns, [&fn, pairs, columns, whole, pass = int64_t{0}](
                                 const RowPair<PackedByte, PlaneByte>& rows) mutable {
    std::decay_t<Fn> step = fn;
    pairs.Begin(step, pass);
    ForEachLaneStep<L>(whole, kSimdStep, [&](auto lanes, std::ptrdiff_t x) { step(lanes, rows, x); });
    if (whole < columns) {
      LastColumnsStep<typename L::Half, kPackedBytes>(rows, whole, columns - whole, step);
    }
    pairs.End(step, pass++);
  });
}

}  // namespace pimconv::frame

#endif
