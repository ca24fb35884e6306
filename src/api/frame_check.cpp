// Checks of frame descriptions, the status texts and the layout of a frame in one buffer.
#include "api/frame_check.h"

#include <cstdint>
#include <cstring>

#include "pimconv.h"

namespace pimconv::api {

namespace {

constexpr int64_t kLimit = INT32_MAX;

}  // namespace

int PackedBytesPerPixel(pimconv_format format) {
  switch (format) {
    case PIMCONV_FORMAT_RGB555:
    case PIMCONV_FORMAT_RGB565:
    case PIMCONV_FORMAT_YUY2:
    case PIMCONV_FORMAT_UYVY: return 2;
    case PIMCONV_FORMAT_BGR24: return 3;
    case PIMCONV_FORMAT_BGRX:
    case PIMCONV_FORMAT_XRGB:
    case PIMCONV_FORMAT_RGBX:
    case PIMCONV_FORMAT_XBGR: return 4;
    default: return 0;
  }
}

bool IsKnown(pimconv_format format) { return IsYv12(format) || PackedBytesPerPixel(format) != 0; }

PlaneShape ShapeOf(pimconv_format format, int32_t width, int32_t height, int plane) {
  const int64_t w = width, h = height;
  if (IsYv12(format)) return plane == 0 ? PlaneShape{h, w} : PlaneShape{(h + 1) / 2, (w + 1) / 2};
  // YUY2 and UYVY rows hold whole groups of two pixels.
  const bool groups = format == PIMCONV_FORMAT_YUY2 || format == PIMCONV_FORMAT_UYVY;
  return {h, (groups ? (w + 1) / 2 * 2 : w) * PackedBytesPerPixel(format)};
}

pimconv_status CheckFrame(const pimconv_frame* frame) {
  if (frame == nullptr || !IsKnown(frame->format)) return PIMCONV_ERR_ARGUMENT;
  const int planes = PlaneCount(frame->format);
  for (int p = 0; p < planes; ++p) {
    if (frame->planes[p].data == nullptr) return PIMCONV_ERR_ARGUMENT;
  }
  if (frame->width < 1 || frame->height < 1) return PIMCONV_ERR_SIZE;
  if (int64_t{frame->width} * frame->height > kLimit) return PIMCONV_ERR_SIZE;
  for (int p = 0; p < planes; ++p) {
    if (ShapeOf(frame->format, frame->width, frame->height, p).rowBytes > kLimit) {
      return PIMCONV_ERR_SIZE;
    }
  }
  for (int p = 0; p < planes; ++p) {
    const PlaneShape shape = ShapeOf(frame->format, frame->width, frame->height, p);
    if (frame->planes[p].stride < shape.rowBytes) return PIMCONV_ERR_STRIDE;
  }
  for (int p = 0; p < planes; ++p) {
    const PlaneShape shape = ShapeOf(frame->format, frame->width, frame->height, p);
    const int64_t needed = NeededBytes(shape, frame->planes[p].stride);
    if (needed > kLimit) return PIMCONV_ERR_SIZE;
    if (frame->planes[p].size < static_cast<size_t>(needed)) return PIMCONV_ERR_BUFFER;
  }
  return PIMCONV_OK;
}

}  // namespace pimconv::api

extern "C" const char* PIMCONV_CALL pimconv_status_text(pimconv_status status) {
  // A C caller may pass any int; read as an enum value, one outside the enumerators' range
  // would be undefined in C++, so the bytes are read as the int they are.
  int code;
  static_assert(sizeof code == sizeof status, "pimconv_status is an int");
  std::memcpy(&code, &status, sizeof code);
  switch (code) {
    case PIMCONV_OK: return "success";
    case PIMCONV_ERR_ARGUMENT: return "null pointer or unknown format";
    case PIMCONV_ERR_SIZE: return "width or height below 1, sizes that differ, or a frame too large";
    case PIMCONV_ERR_STRIDE: return "stride shorter than its row";
    case PIMCONV_ERR_BUFFER: return "plane smaller than its rows need";
    case PIMCONV_ERR_UNSUPPORTED: return "formats not supported for this operation";
    case PIMCONV_ERR_MEMORY: return "out of memory";
  }
  return "unknown status";
}

extern "C" pimconv_status PIMCONV_CALL pimconv_frame_layout(pimconv_frame* frame,
                                                            pimconv_format format, int32_t width,
                                                            int32_t height, uint8_t* data,
                                                            size_t size) {
  using namespace pimconv::api;
  if (frame == nullptr || data == nullptr || !IsKnown(format)) return PIMCONV_ERR_ARGUMENT;
  // Sizes out of range first, so that the plane sizes below are worked out without overflow.
  if (width < 1 || height < 1 || int64_t{width} * height > kLimit) return PIMCONV_ERR_SIZE;
  pimconv_frame f{};
  f.format = format;
  f.width = width;
  f.height = height;
  // Tight planes one after the other; YV12 files hold Y, then V (planes[2]), then U (planes[1]).
  static constexpr int kYv12Order[3] = {0, 2, 1};
  const int planes = PlaneCount(format);
  int64_t offset = 0;
  for (int i = 0; i < planes; ++i) {
    const int p = IsYv12(format) ? kYv12Order[i] : 0;
    const PlaneShape shape = ShapeOf(format, width, height, p);
    const int32_t stride = shape.rowBytes > 0 && shape.rowBytes <= INT32_MAX
                               ? static_cast<int32_t>(shape.rowBytes)
                               : 0;
    const int64_t bytes = shape.rows * shape.rowBytes;
    // The checks below catch sizes and strides out of range; only in-range values address data.
    f.planes[p] = {data, stride, static_cast<size_t>(bytes > 0 ? bytes : 0)};
    if (bytes > 0 && static_cast<uint64_t>(offset + bytes) <= uint64_t{size}) {
      f.planes[p].data = data + offset;
    }
    offset += bytes > 0 ? bytes : 0;
  }
  const pimconv_status checked = CheckFrame(&f);
  if (checked != PIMCONV_OK) return checked;
  if (static_cast<uint64_t>(offset) > uint64_t{size}) return PIMCONV_ERR_BUFFER;
  *frame = f;
  return PIMCONV_OK;
}
