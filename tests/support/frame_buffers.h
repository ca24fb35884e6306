// The guarded buffers of one call of a converter between a packed format and YV12, in either
// direction, for every family. The test's model decides the touched area (the plain converters
// round the size up to even, the SIMD ones the width up to 16); the buffers cover exactly that
// area and end at protected pages, so a byte written or read past it shows.
#ifndef PIMCONV_TESTS_FRAME_BUFFERS_H
#define PIMCONV_TESTS_FRAME_BUFFERS_H

#include <gtest/gtest.h>

#include <cstdint>
#include <utility>

#include "frame/converters.h"
#include "frame/walk.h"
#include "support/guarded.h"

namespace pimconv::test {

// Columns and rows a call touches, as the test's model works them out; no columns or no rows:
// the call touches nothing.
struct TouchedArea {
  int columns, rows;

  bool empty() const { return columns <= 0 || rows <= 0; }
};

// The ten arguments of an export from one argument block (the same positions in both
// directions).
template <class Export, class Args>
void CallExport(Export convert, const Args& a) {
  convert(a.packed, a.packedStride, a.y, a.u, a.v, a.yStride, a.uvStride, a.width, a.height,
          a.flip);
}

// An export as a kernel, for tables that list kernels and exports side by side.
template <PimConvToYv12Fn Export>
void ExportToYv12(const frame::ToYv12Args& a) {
  CallExport(Export, a);
}
template <PimConvFromYv12Fn Export>
void ExportFromYv12(const frame::FromYv12Args& a) {
  CallExport(Export, a);
}

// Whether the rows of each buffer may have gaps after them (a random stride, sometimes exact) or
// follow one another directly (every stride its row's bytes).
enum class RowGaps { kRandom, kNone };

// Random bytes everywhere: the packed side with a stride over the touched columns, and the
// three planes over the touched area (U and V sharing one stride), as `gaps` says. With flip set
// the packed side holds the frame's rows as passed and, for an odd height, the extra row in
// walking order before row 0; without, the touched rows. A call that touches nothing still gets buffers of
// one 16 x 2 step to not touch.
class FrameBuffers {
 public:
  FrameBuffers(TouchedArea touched, int32_t width, int32_t height, int32_t flip,
               int bytesPerPixel, Rng& rng, RowGaps gaps = RowGaps::kRandom)
      : area(touched.empty() ? TouchedArea{0, 0} : touched),
        packed(PackedRows(height, flip), bytesPerPixel * Columns(),
               Stride(rng, bytesPerPixel * Columns(), gaps), rng, RowsBefore(height, flip)),
        y(Rows(), Columns(), Stride(rng, Columns(), gaps), rng),
        u(Rows() / 2, Columns() / 2, Stride(rng, Columns() / 2, gaps), rng),
        v(Rows() / 2, Columns() / 2, u.stride(), rng),
        width_(width),
        height_(height),
        flip_(flip) {}

  // Frame row r of the packed side (in walking order) as its row in memory.
  int PackedRow(int r) const { return flip_ != 0 ? height_ - 1 - r : r; }

  frame::ToYv12Args ToArgs() {
    return {packed.data(), packed.stride(), y.data(), u.data(), v.data(),
            y.stride(),    u.stride(),      width_,   height_,  flip_};
  }
  frame::FromYv12Args FromArgs() {
    return {packed.data(), packed.stride(), y.data(), u.data(), v.data(),
            y.stride(),    u.stride(),      width_,   height_,  flip_};
  }

  // Calls a kernel (one argument block) or an export (ten arguments) of either direction.
  void Call(void (*kernel)(const frame::ToYv12Args&)) { kernel(ToArgs()); }
  void Call(void (*kernel)(const frame::FromYv12Args&)) { kernel(FromArgs()); }
  void Call(PimConvToYv12Fn convert) { CallExport(convert, ToArgs()); }
  void Call(PimConvFromYv12Fn convert) { CallExport(convert, FromArgs()); }
  // The kernel where there is one, else the export.
  template <class Kernel, class Export>
  void Call(Kernel kernel, Export convert) {
    if (kernel != nullptr) {
      Call(kernel);
    } else {
      Call(convert);
    }
  }

  // Every byte of every buffer as expected: inputs unchanged, outputs the model's, nothing
  // touched outside.
  ::testing::AssertionResult Matches() const {
    const std::pair<const char*, const GuardedImage*> images[] = {
        {"packed side", &packed}, {"Y plane", &y}, {"U plane", &u}, {"V plane", &v}};
    for (const auto& [name, image] : images) {
      ::testing::AssertionResult result = image->Matches();
      if (!result) return result << "\n  in the " << name;
    }
    return ::testing::AssertionSuccess();
  }

  const TouchedArea area;
  GuardedImage packed, y, u, v;

 private:
  static constexpr int kRoomColumns = frame::kSimdStep, kRoomRows = 2;

  static int Stride(Rng& rng, int rowBytes, RowGaps gaps) {
    return gaps == RowGaps::kNone ? rowBytes : RandomStride(rng, rowBytes);
  }
  int Columns() const { return area.empty() ? kRoomColumns : area.columns; }
  int Rows() const { return area.empty() ? kRoomRows : area.rows; }
  int PackedRows(int32_t height, int32_t flip) const {
    return flip != 0 && !area.empty() ? height : Rows();
  }
  int RowsBefore(int32_t height, int32_t flip) const {
    return flip != 0 && !area.empty() ? area.rows - height : 0;
  }

  int32_t width_, height_, flip_;
};

}  // namespace pimconv::test

#endif
