// The checked interface beside the exported converter it calls: pimconv_convert on a frame of
// exactly its size ("Api:<pair>"), the converter on the same planes ("@export:<converter>"). The
// ratio shows what the checks and the edge handling cost; at odd sizes (1919x1079) the edges go
// through scratch, where the export is timed on the same planes over its rounded-up area.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "frame/converters.h"
#include "pimconv.h"

namespace pimconv::bench {
namespace {

using ToFn = PimConvToYv12Fn;
using FromFn = PimConvFromYv12Fn;

struct Route {
  const char* packedName;
  pimconv_format packed;
  int bytesPerPixel;
  const char* toName;
  ToFn to;
  const char* fromName;
  FromFn from;
};

const Route kRoutes[] = {
    {"RGB555", PIMCONV_FORMAT_RGB555, 2, "CovRGB555ToYV12", CovRGB555ToYV12, "CovYV12ToRGB555", CovYV12ToRGB555},
    {"BGR24", PIMCONV_FORMAT_BGR24, 3, "CovRGB24ToYV12", CovRGB24ToYV12, "CovYV12ToRGB24", CovYV12ToRGB24},
    {"BGRX", PIMCONV_FORMAT_BGRX, 4, "CovRGB32ToYV12", CovRGB32ToYV12, "CovYV12ToRGB32", CovYV12ToRGB32},
    {"XRGB", PIMCONV_FORMAT_XRGB, 4, "CovARGBToYV12", CovARGBToYV12, "CovYV12ToARGB", CovYV12ToARGB},
    {"YUY2", PIMCONV_FORMAT_YUY2, 2, "CovYUY2ToYV12", CovYUY2ToYV12, "CovYV12ToYUY2", CovYV12ToYUY2},
};

// Planes with room for the export's rounded-up area; the checked frames describe exactly w x h.
struct Frames {
  PackedAndYv12 b;
  pimconv_frame packed{}, yv12{};

  Frames(const Route& r, int w, int h) : b((w + 15) / 16 * 16, (h + 1) / 2 * 2, r.bytesPerPixel) {
    const int32_t packedRow = r.packed == PIMCONV_FORMAT_YUY2 ? (w + 1) / 2 * 4 : w * r.bytesPerPixel;
    packed.format = r.packed;
    packed.width = yv12.width = w;
    packed.height = yv12.height = h;
    packed.planes[0] = {b.packed.data(), b.packedStride, size_t(h - 1) * b.packedStride + packedRow};
    yv12.format = PIMCONV_FORMAT_YV12;
    const int32_t chromaStride = b.width / 2;
    yv12.planes[0] = {b.y.data(), b.width, size_t(h - 1) * b.width + w};
    yv12.planes[1] = {b.u.data(), chromaStride, size_t((h + 1) / 2 - 1) * chromaStride + (w + 1) / 2};
    yv12.planes[2] = {b.v.data(), chromaStride, yv12.planes[1].size};
  }
};

void RegisterRoute(const Route& r, bool toYv12, FrameSize size) {
  const std::string pair = toYv12 ? std::string(r.packedName) + "ToYV12"
                                  : std::string("YV12To") + r.packedName;
  RegisterSizedBenchmark("Api:" + pair, size, [r, toYv12](int w, int h) {
    auto f = std::make_shared<Frames>(r, w, h);
    return Timed{[f, toYv12] {
                   if (toYv12) {
                     pimconv_convert(&f->packed, &f->yv12);
                   } else {
                     pimconv_convert(&f->yv12, &f->packed);
                   }
                 },
                 f->b.Bytes()};
  });
  RegisterSizedBenchmark("Api:" + pair + "@export:" + (toYv12 ? r.toName : r.fromName), size,
                         [r, toYv12](int w, int h) {
                           auto f = std::make_shared<Frames>(r, w, h);
                           return Timed{[f, r, toYv12, w, h] {
                                          PackedAndYv12& b = f->b;
                                          if (toYv12) {
                                            r.to(b.packed.data(), b.packedStride, b.y.data(),
                                                 b.u.data(), b.v.data(), b.width, b.width / 2, w,
                                                 h, 0);
                                          } else {
                                            r.from(b.packed.data(), b.packedStride, b.y.data(),
                                                   b.u.data(), b.v.data(), b.width, b.width / 2,
                                                   w, h, 0);
                                          }
                                        },
                                        f->b.Bytes()};
                         });
}

const bool kRegistered = [] {
  const FrameSize sizes[] = {kFrameSizes[0], kFrameSizes[1], {1919, 1079}, {1918, 1078}};
  for (const Route& r : kRoutes) {
    for (const bool toYv12 : {true, false}) {
      for (const FrameSize& s : sizes) RegisterRoute(r, toYv12, s);
    }
  }
  return true;
}();

}  // namespace
}  // namespace pimconv::bench
