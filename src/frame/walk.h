// The walks every converter shares: rounded widths, the packed side's start and stride under
// flip, and the loop over row pairs with its odd-height extra row.
#ifndef PIMCONV_FRAME_WALK_H
#define PIMCONV_FRAME_WALK_H

#include <cstddef>
#include <cstdint>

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

// Columns the SIMD converters handle per step: the padded width is a whole number of steps.
inline constexpr int32_t kSimdStep = 16;

// The SIMD converters' walk: every row pair over the padded width, calls fn(rows, column) for
// column = 0, 16, ... below it.
template <class PackedByte, class PlaneByte, class Fn>
void ForEachSimdStep(const FrameArgs<PackedByte, PlaneByte>& a, Fn&& fn) {
  const int32_t columns = SimdColumns(a.width);
  // columns by value: the kernels' byte stores could alias it, and it would be read again
  // after each one.
  ForEachRowPair(a, columns, [&fn, columns](const RowPair<PackedByte, PlaneByte>& rows) {
    for (int32_t x = 0; x < columns; x += kSimdStep) fn(rows, static_cast<std::ptrdiff_t>(x));
  });
}

// The same area with the rows of each pair taken one after the other: fn(rows, r, column) for
// r = 0 over the padded width, then r = 1. A kernel that writes fewer streams at a time this way
// is measurably faster, even where it reads a row or the chroma once more, from cache.
template <class PackedByte, class PlaneByte, class Fn>
void ForEachSimdRowStep(const FrameArgs<PackedByte, PlaneByte>& a, Fn&& fn) {
  const int32_t columns = SimdColumns(a.width);
  ForEachRowPair(a, columns, [&fn, columns](const RowPair<PackedByte, PlaneByte>& rows) {
    for (int r = 0; r < 2; ++r) {
      for (int32_t x = 0; x < columns; x += kSimdStep) fn(rows, r, static_cast<std::ptrdiff_t>(x));
    }
  });
}

}  // namespace pimconv::frame

#endif
