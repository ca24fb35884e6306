// Frame descriptions of the checked interface: the shape of each plane and the checks every call
// runs on both frames before it touches any memory.
#ifndef PIMCONV_API_FRAME_CHECK_H
#define PIMCONV_API_FRAME_CHECK_H

#include <cstddef>
#include <cstdint>

#include "pimconv.h"

namespace pimconv::api {

// Bytes per pixel of a packed format (YUY2 and UYVY: 2, in groups of two pixels); 0 for YV12 and
// unknown formats.
int PackedBytesPerPixel(pimconv_format format);

bool IsKnown(pimconv_format format);
inline bool IsYv12(pimconv_format format) { return format == PIMCONV_FORMAT_YV12; }
inline int PlaneCount(pimconv_format format) { return IsYv12(format) ? 3 : 1; }

// One plane's rows and the bytes each row holds, in 64 bits so that nothing wraps before the
// checks.
struct PlaneShape {
  int64_t rows;
  int64_t rowBytes;
};

PlaneShape ShapeOf(pimconv_format format, int32_t width, int32_t height, int plane);

// Bytes a plane of `shape` needs at `stride`.
inline int64_t NeededBytes(const PlaneShape& shape, int32_t stride) {
  return (shape.rows - 1) * static_cast<int64_t>(stride) + shape.rowBytes;
}

// Every check of one frame's description, in the order the header gives.
pimconv_status CheckFrame(const pimconv_frame* frame);

// A plane's row in frame order: with bottom_up set, row 0 is the last one in memory.
template <class Byte>
struct Rows {
  Byte* first;
  std::ptrdiff_t step;

  Byte* Row(int64_t r) const { return first + static_cast<std::ptrdiff_t>(r) * step; }
};

template <class Byte>
Rows<Byte> RowsOf(const pimconv_frame& frame, int plane) {
  const pimconv_plane& p = frame.planes[plane];
  const std::ptrdiff_t stride = p.stride;
  if (frame.bottom_up == 0 || IsYv12(frame.format)) return {p.data, stride};
  return {p.data + static_cast<std::ptrdiff_t>(frame.height - 1) * stride, -stride};
}

}  // namespace pimconv::api

#endif
