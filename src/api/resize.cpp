// pimconv_resize: BGR24, BGRX and YV12 frames through the frame resizer's scalers, configured at
// the planes' exact sizes, kept while the geometry stays the same.
//
// A scaler reads its source at any stride but writes its destination as tight rows, top row
// first. A destination with gaps between its rows, or held bottom row first, is written to a
// staging area and its rows copied into place; a source held bottom row first is first copied to
// a staging area top row first. Staging areas are obtained when first needed for a geometry.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "api/frame_check.h"
#include "pimconv.h"
#include "scale/scaler.h"

namespace {

// Bytes obtained with malloc, kept for the resizer's geometry.
struct Staging {
  unsigned char* data = nullptr;
  size_t bytes = 0;

  Staging() = default;
  Staging(const Staging&) = delete;
  Staging& operator=(const Staging&) = delete;
  ~Staging() { Release(); }

  void Release() {
    std::free(data);
    data = nullptr;
    bytes = 0;
  }
  bool Hold(size_t need) {
    if (data != nullptr && bytes >= need) return true;
    Release();
    data = static_cast<unsigned char*>(std::malloc(need ? need : 1));
    if (data == nullptr) return false;
    bytes = need;
    return true;
  }
};

}  // namespace

struct pimconv_resizer {
  CNewScale scaler[2];  // the packed frame or the luma plane; both chroma planes
  bool ready = false;
  pimconv_format format = PIMCONV_FORMAT_BGR24;
  int32_t srcWidth = 0, srcHeight = 0, dstWidth = 0, dstHeight = 0;
  Staging source, destination;
};

namespace pimconv::api {

namespace {

int ResizeBytesPerPixel(pimconv_format format) {
  switch (format) {
    case PIMCONV_FORMAT_BGR24: return 3;
    case PIMCONV_FORMAT_BGRX: return 4;
    case PIMCONV_FORMAT_YV12: return 1;
    default: return 0;
  }
}

size_t PlaneBytes(const PlaneShape& shape) { return static_cast<size_t>(shape.rows * shape.rowBytes); }

// Configures the scalers for the frames' geometry unless they already are.
bool Prepare(pimconv_resizer& r, const pimconv_frame& src, const pimconv_frame& dst) {
  if (r.ready && r.format == src.format && r.srcWidth == src.width &&
      r.srcHeight == src.height && r.dstWidth == dst.width && r.dstHeight == dst.height) {
    return true;
  }
  using scale::Sizes;
  r.ready = false;
  r.source.Release();
  r.destination.Release();
  const unsigned bpp = static_cast<unsigned>(ResizeBytesPerPixel(src.format));
  const int planes = IsYv12(src.format) ? 2 : 1;
  for (int p = 0; p < planes; ++p) {
    const PlaneShape from = ShapeOf(src.format, src.width, src.height, p);
    const PlaneShape to = ShapeOf(dst.format, dst.width, dst.height, p);
    if (!scale::Configure(r.scaler[p], static_cast<unsigned>(from.rowBytes / bpp),
                          static_cast<unsigned>(from.rows), static_cast<unsigned>(to.rowBytes / bpp),
                          static_cast<unsigned>(to.rows), bpp, Sizes::kExact)) {
      return false;
    }
  }
  r.format = src.format;
  r.srcWidth = src.width;
  r.srcHeight = src.height;
  r.dstWidth = dst.width;
  r.dstHeight = dst.height;
  r.ready = true;
  return true;
}

bool IsTight(const pimconv_frame& frame, int plane) {
  const PlaneShape shape = ShapeOf(frame.format, frame.width, frame.height, plane);
  return (frame.bottom_up == 0 || IsYv12(frame.format)) &&
         frame.planes[plane].stride == shape.rowBytes;
}

bool FlipsRows(const pimconv_frame& frame) {
  return frame.bottom_up != 0 && !IsYv12(frame.format) && frame.height > 1;
}

// Obtains the staging areas this pair of frames needs, before any frame is touched.
bool HoldStaging(pimconv_resizer& r, const pimconv_frame& src, const pimconv_frame& dst) {
  if (FlipsRows(src) && !r.source.Hold(PlaneBytes(ShapeOf(src.format, src.width, src.height, 0)))) {
    return false;
  }
  for (int p = 0; p < PlaneCount(dst.format); ++p) {
    if (!IsTight(dst, p) &&
        !r.destination.Hold(PlaneBytes(ShapeOf(dst.format, dst.width, dst.height, 0)))) {
      return false;
    }
  }
  return true;
}

// Copies `rows` rows of `rowBytes` bytes between two row walks.
void CopyRows(Rows<uint8_t> to, Rows<const uint8_t> from, int64_t rows, int64_t rowBytes) {
  for (int64_t y = 0; y < rows; ++y) {
    std::memcpy(to.Row(y), from.Row(y), static_cast<size_t>(rowBytes));
  }
}

bool ResizePlane(pimconv_resizer& r, int scaler, const pimconv_frame& src,
                 const pimconv_frame& dst, int plane) {
  const PlaneShape from = ShapeOf(src.format, src.width, src.height, plane);
  const PlaneShape to = ShapeOf(dst.format, dst.width, dst.height, plane);
  unsigned char* source = src.planes[plane].data;
  unsigned sourceStride = static_cast<unsigned>(src.planes[plane].stride);
  if (FlipsRows(src)) {
    const Rows<uint8_t> rows = RowsOf<uint8_t>(src, plane);
    CopyRows({r.source.data, static_cast<std::ptrdiff_t>(from.rowBytes)},
             {rows.first, rows.step}, from.rows, from.rowBytes);
    source = r.source.data;
    sourceStride = static_cast<unsigned>(from.rowBytes);
  }
  // The passes read the plane where it lies: nothing needs the scaler's copy of it.
  const CNewScale& s = r.scaler[scaler];
  if (IsTight(dst, plane)) return scale::ScaleFromNative(s, source, sourceStride, dst.planes[plane].data);
  if (!scale::ScaleFromNative(s, source, sourceStride, r.destination.data)) return false;
  CopyRows(RowsOf<uint8_t>(dst, plane),
           {r.destination.data, static_cast<std::ptrdiff_t>(to.rowBytes)}, to.rows, to.rowBytes);
  return true;
}

}  // namespace

}  // namespace pimconv::api

extern "C" pimconv_status PIMCONV_CALL pimconv_resizer_create(pimconv_resizer** resizer) {
  if (resizer == nullptr) return PIMCONV_ERR_ARGUMENT;
  *resizer = new (std::nothrow) pimconv_resizer;
  return *resizer == nullptr ? PIMCONV_ERR_MEMORY : PIMCONV_OK;
}

extern "C" void PIMCONV_CALL pimconv_resizer_destroy(pimconv_resizer* resizer) { delete resizer; }

extern "C" pimconv_status PIMCONV_CALL pimconv_resize(pimconv_resizer* resizer,
                                                      const pimconv_frame* src,
                                                      const pimconv_frame* dst) {
  using namespace pimconv::api;
  if (resizer == nullptr) return PIMCONV_ERR_ARGUMENT;
  pimconv_status status = CheckFrame(src);
  if (status == PIMCONV_OK) status = CheckFrame(dst);
  if (status != PIMCONV_OK) return status;
  if (ResizeBytesPerPixel(src->format) == 0 || dst->format != src->format) {
    return PIMCONV_ERR_UNSUPPORTED;
  }
  if (!Prepare(*resizer, *src, *dst) || !HoldStaging(*resizer, *src, *dst)) {
    return PIMCONV_ERR_MEMORY;
  }
  bool done = ResizePlane(*resizer, 0, *src, *dst, 0);
  if (IsYv12(src->format)) {
    done = ResizePlane(*resizer, 1, *src, *dst, 1) && done;
    done = ResizePlane(*resizer, 1, *src, *dst, 2) && done;
  }
  return done ? PIMCONV_OK : PIMCONV_ERR_MEMORY;
}
