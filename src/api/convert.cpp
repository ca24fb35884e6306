// pimconv_convert: the exported converters over exactly the frame.
//
// The converters touch a rounded-up area: every row over the width rounded up to 2 (plain) or 16
// (SIMD), and an extra row for an odd height. So each frame is cut in three:
//   - the bulk, the whole row pairs over the width rounded down to that step, goes straight to the
//     converter on the frame's own memory;
//   - an odd height's last row goes to the converter as a row pair whose rows coincide (strides
//     0): the row is read twice and its outputs written twice with the same values, which is what
//     a repeated last row gives, without touching another row;
//   - the columns past the rounded-down width (fewer than one step) go through a scratch block of
//     one step, filled with the frame's pixels and their last column repeated, and only the
//     frame's own bytes are copied back.
// Every converter works column block by column block, except that the 16-bit outputs carry an
// error term along each row: at odd widths their bulk hands each row's carry on to the edge
// columns' scratch block, so the last column gets the carry of the whole row.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "api/frame_check.h"
#include "frame/converters.h"
#include "frame/row_carry.h"
#include "pimconv.h"

namespace pimconv::api {

namespace {

using ToYv12Fn = PimConvToYv12Fn;
using FromYv12Fn = PimConvFromYv12Fn;
using CarryingFn = void (*)(const frame::FromYv12Args&, frame::Rgb16Carry*);

// Columns the converters round the width up to.
constexpr int32_t kPlainStep = 2, kSimdStep = 16;

// The converters between YV12 and one packed format, named by the packed format's bytes in memory.
struct Yv12Route {
  pimconv_format packed;
  ToYv12Fn to;
  FromYv12Fn from;
  int32_t step;
  // From YV12 with each row's carry handed in and back (the outputs that carry along each row),
  // else null.
  CarryingFn carrying;
};

constexpr Yv12Route kYv12Routes[] = {
    {PIMCONV_FORMAT_RGB555, CovRGB555ToYV12, CovYV12ToRGB555, kPlainStep,
     frame::Yv12ToRgb555Carrying},
    {PIMCONV_FORMAT_RGB565, CovRGB565ToYV12, CovYV12ToRGB565, kPlainStep,
     frame::Yv12ToRgb565Carrying},
    {PIMCONV_FORMAT_BGR24, CovRGB24ToYV12, CovYV12ToRGB24, kSimdStep, nullptr},
    {PIMCONV_FORMAT_BGRX, CovRGB32ToYV12, CovYV12ToRGB32, kSimdStep, nullptr},
    {PIMCONV_FORMAT_XRGB, CovARGBToYV12, CovYV12ToARGB, kPlainStep, nullptr},
    {PIMCONV_FORMAT_RGBX, CovRGBAToYV12, CovYV12ToRGBA, kPlainStep, nullptr},
    {PIMCONV_FORMAT_XBGR, CovABGRToYV12, CovYV12ToABGR, kPlainStep, nullptr},
    {PIMCONV_FORMAT_YUY2, CovYUY2ToYV12, CovYV12ToYUY2, kSimdStep, nullptr},
    {PIMCONV_FORMAT_UYVY, CovUYVYToYV12, CovYV12ToUYVY, kSimdStep, nullptr},
};

const Yv12Route* Yv12RouteOf(pimconv_format packed) {
  for (const Yv12Route& r : kYv12Routes) {
    if (r.packed == packed) return &r;
  }
  return nullptr;
}

// One side of a YV12 conversion: the packed frame and the planes, rows in frame order.
struct Yv12Job {
  const Yv12Route* route;
  bool toYv12;
  int32_t width, height;
  Rows<uint8_t> packed;
  int packedBytes;       // bytes per pixel of the packed format
  int64_t packedRowBytes;
  Rows<uint8_t> plane[3];  // Y, U, V
  int32_t planeStride[3];

  // Calls the converter in the job's direction; `packedStep` and the strides as the converter
  // takes them. With `carries` (one per row of the call) the rows start from and hand back
  // their carries.
  void Call(uint8_t* p, std::ptrdiff_t packedStep, uint8_t* y, uint8_t* u, uint8_t* v,
            int32_t yStride, int32_t uvStride, int32_t w, int32_t h,
            frame::Rgb16Carry* carries) const {
    const int32_t step = static_cast<int32_t>(packedStep);
    if (toYv12) {
      route->to(p, step, y, u, v, yStride, uvStride, w, h, 0);
    } else if (carries != nullptr) {
      route->carrying({p, step, y, u, v, yStride, uvStride, w, h, 0}, carries);
    } else {
      route->from(p, step, y, u, v, yStride, uvStride, w, h, 0);
    }
  }
};

// `count` units of `unit` bytes, then the last unit again until `total` units are filled.
void CopyRepeating(uint8_t* to, const uint8_t* from, int64_t count, int64_t total, int unit) {
  std::memcpy(to, from, static_cast<size_t>(count * unit));
  for (int64_t i = count; i < total; ++i) {
    std::memcpy(to + i * unit, to + (count - 1) * unit, static_cast<size_t>(unit));
  }
}

// The bytes of a packed row from pixel `x` on, in units a repeat may copy (YUY2 and UYVY: groups
// of two pixels).
struct PackedTail {
  int64_t offset, units, unit;
};

PackedTail TailOf(const Yv12Job& job, int64_t x) {
  const bool groups = job.route->packed == PIMCONV_FORMAT_YUY2 ||
                      job.route->packed == PIMCONV_FORMAT_UYVY;
  const int64_t unit = groups ? 4 : job.packedBytes;
  const int64_t offset = x * job.packedBytes;
  return {offset, (job.packedRowBytes - offset) / unit, unit};
}

// Row pairs the scratch block of the edge columns holds: fewer calls for the same work.
constexpr int kTailPairs = 8;

// Frame row `r` of a run of row pairs, the last row standing for the extra row of an odd height.
int64_t FrameRow(const Yv12Job& job, int64_t r) { return std::min<int64_t>(r, job.height - 1); }

// The columns from `x` on (fewer than `step`, a multiple of the converter's step up to kSimdStep)
// of up to kTailPairs row pairs from frame row `top`, in a scratch block `step` columns wide;
// `carries` as in Yv12Job::Call, a row's carry into x.
void ConvertTail(const Yv12Job& job, int64_t x, int64_t top, int32_t step,
                 frame::Rgb16Carry* carries) {
  struct Block {
    uint8_t packed[2 * kTailPairs][kSimdStep * 4];
    uint8_t luma[2 * kTailPairs][kSimdStep];
    uint8_t u[kTailPairs][kSimdStep / 2], v[kTailPairs][kSimdStep / 2];
  } s;
  const int64_t pairs = std::min<int64_t>(kTailPairs, (job.height - top + 1) / 2);
  const int64_t rows = std::min<int64_t>(2 * pairs, job.height - top);  // frame rows in the block
  const int64_t lumaCount = job.width - x;
  const int64_t chromaX = x / 2, chromaCount = (job.width + 1) / 2 - chromaX;
  const PackedTail tail = TailOf(job, x);
  const int64_t tailUnits = step * job.packedBytes / tail.unit;
  for (int64_t r = 0; r < 2 * pairs; ++r) {
    const int64_t row = FrameRow(job, top + r);
    if (job.toYv12) {
      CopyRepeating(s.packed[r], job.packed.Row(row) + tail.offset, tail.units, tailUnits,
                    static_cast<int>(tail.unit));
    } else {
      CopyRepeating(s.luma[r], job.plane[0].Row(row) + x, lumaCount, step, 1);
    }
  }
  if (!job.toYv12) {
    for (int64_t j = 0; j < pairs; ++j) {
      CopyRepeating(s.u[j], job.plane[1].Row(top / 2 + j) + chromaX, chromaCount, step / 2, 1);
      CopyRepeating(s.v[j], job.plane[2].Row(top / 2 + j) + chromaX, chromaCount, step / 2, 1);
    }
  }
  job.Call(s.packed[0], sizeof s.packed[0], s.luma[0], s.u[0], s.v[0], sizeof s.luma[0],
           sizeof s.u[0], step, static_cast<int32_t>(2 * pairs), carries);
  for (int64_t r = 0; r < rows; ++r) {
    if (job.toYv12) {
      std::memcpy(job.plane[0].Row(top + r) + x, s.luma[r], static_cast<size_t>(lumaCount));
    } else {
      std::memcpy(job.packed.Row(top + r) + tail.offset, s.packed[r],
                  static_cast<size_t>(tail.units * tail.unit));
    }
  }
  if (job.toYv12) {
    for (int64_t j = 0; j < pairs; ++j) {
      std::memcpy(job.plane[1].Row(top / 2 + j) + chromaX, s.u[j], static_cast<size_t>(chromaCount));
      std::memcpy(job.plane[2].Row(top / 2 + j) + chromaX, s.v[j], static_cast<size_t>(chromaCount));
    }
  }
}

// Frame rows [top, top + rows) over the first `width` columns, a multiple of the converter's step,
// straight on the frame's memory. An odd last row is a pair whose rows coincide (strides 0).
// `carries`, if given, holds one entry per row from `top` (an odd last row's pair takes two).
void ConvertBulk(const Yv12Job& job, int64_t top, int64_t rows, int32_t width,
                 frame::Rgb16Carry* carries) {
  const auto carriesAt = [carries, top](int64_t r) {
    return carries == nullptr ? nullptr : carries + (r - top);
  };
  const int64_t pairRows = rows / 2 * 2;
  if (pairRows > 0 && job.planeStride[1] == job.planeStride[2]) {
    job.Call(job.packed.Row(top), job.packed.step, job.plane[0].Row(top),
             job.plane[1].Row(top / 2), job.plane[2].Row(top / 2), job.planeStride[0],
             job.planeStride[1], width, static_cast<int32_t>(pairRows), carries);
  } else {
    // The converters take one chroma stride for both planes: else pair by pair.
    for (int64_t r = top; r < top + pairRows; r += 2) {
      job.Call(job.packed.Row(r), job.packed.step, job.plane[0].Row(r), job.plane[1].Row(r / 2),
               job.plane[2].Row(r / 2), job.planeStride[0], 0, width, 2, carriesAt(r));
    }
  }
  if (pairRows < rows) {
    const int64_t last = top + pairRows;
    job.Call(job.packed.Row(last), 0, job.plane[0].Row(last), job.plane[1].Row(last / 2),
             job.plane[2].Row(last / 2), 0, 0, width, 2, carriesAt(last));
  }
}

void ConvertYv12(const Yv12Job& job) {
  const int32_t w = job.width, h = job.height;
  if (w % job.route->step == 0) {
    ConvertBulk(job, 0, h, w, nullptr);
    return;
  }
  // Band by band, so that the edge columns are converted while the band's rows are in cache. An
  // output that carries along each row hands the bulk's carries on to the edge columns, which
  // then take a whole 16-column step: the bulk, whole steps, needs no scratch of its own.
  const bool carrying = !job.toYv12 && job.route->carrying != nullptr;
  const int32_t step = carrying ? kSimdStep : job.route->step;
  const int32_t bulkWidth = w / step * step;
  for (int64_t top = 0; top < h; top += 2 * kTailPairs) {
    frame::Rgb16Carry bandCarries[2 * kTailPairs] = {};
    frame::Rgb16Carry* carries = carrying ? bandCarries : nullptr;
    if (bulkWidth > 0) {
      ConvertBulk(job, top, std::min<int64_t>(2 * kTailPairs, h - top), bulkWidth, carries);
    }
    ConvertTail(job, bulkWidth, top, step, carries);
  }
}

// The expanders widen row by row: each covers exactly the pixels it is given.
void Expand(const pimconv_frame& src, const pimconv_frame& dst) {
  const Rows<uint8_t> from = RowsOf<uint8_t>(src, 0), to = RowsOf<uint8_t>(dst, 0);
  for (int64_t r = 0; r < src.height; ++r) {
    switch (src.format) {
      case PIMCONV_FORMAT_RGB555: CovRGB555ToRGB32(from.Row(r), to.Row(r), src.width, 1); break;
      case PIMCONV_FORMAT_RGB565: CovRGB565ToRGB32(from.Row(r), to.Row(r), src.width, 1); break;
      default: CovRGB24ToRGB32(from.Row(r), to.Row(r), src.width, 1, 0); break;
    }
  }
}

bool Expands(pimconv_format src, pimconv_format dst) {
  return dst == PIMCONV_FORMAT_BGRX && (src == PIMCONV_FORMAT_RGB555 ||
                                        src == PIMCONV_FORMAT_RGB565 ||
                                        src == PIMCONV_FORMAT_BGR24);
}

Yv12Job JobOf(const Yv12Route& route, const pimconv_frame& packed, const pimconv_frame& planar,
              bool toYv12) {
  Yv12Job job{};
  job.route = &route;
  job.toYv12 = toYv12;
  job.width = packed.width;
  job.height = packed.height;
  job.packed = RowsOf<uint8_t>(packed, 0);
  job.packedBytes = PackedBytesPerPixel(packed.format);
  job.packedRowBytes = ShapeOf(packed.format, packed.width, packed.height, 0).rowBytes;
  for (int p = 0; p < 3; ++p) {
    job.plane[p] = RowsOf<uint8_t>(planar, p);
    job.planeStride[p] = planar.planes[p].stride;
  }
  return job;
}

}  // namespace

}  // namespace pimconv::api

extern "C" pimconv_status PIMCONV_CALL pimconv_convert(const pimconv_frame* src,
                                                       const pimconv_frame* dst) {
  using namespace pimconv::api;
  pimconv_status status = CheckFrame(src);
  if (status == PIMCONV_OK) status = CheckFrame(dst);
  if (status != PIMCONV_OK) return status;
  if (src->width != dst->width || src->height != dst->height) return PIMCONV_ERR_SIZE;

  if (Expands(src->format, dst->format)) {
    Expand(*src, *dst);
    return PIMCONV_OK;
  }
  const bool toYv12 = IsYv12(dst->format) && !IsYv12(src->format);
  const bool fromYv12 = IsYv12(src->format) && !IsYv12(dst->format);
  const pimconv_frame& packed = toYv12 ? *src : *dst;
  const Yv12Route* route = toYv12 || fromYv12 ? Yv12RouteOf(packed.format) : nullptr;
  if (route == nullptr) return PIMCONV_ERR_UNSUPPORTED;
  ConvertYv12(JobOf(*route, packed, toYv12 ? *dst : *src, toYv12));
  return PIMCONV_OK;
}
