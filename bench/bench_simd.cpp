// The SIMD converters between YV12 and RGB32, RGB24, YUY2 and UYVY, each beside libyuv's closest
// equivalent (as it chooses, and held to SSSE3), swscale on one thread and a memcpy of the same
// traffic, the floor a converter that only moves bytes can reach.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "pimconv.h"

namespace pimconv::bench {
namespace {

// A converter or a peer's equivalent run on one frame.
using Run = void (*)(PackedAndYv12& b);

struct Converter {
  const char* name;
  int bytesPerPixel;
  Run ours;
  const char* peerName;
  Run peer;
  int swsPacked;  // swscale's format of the packed side
  bool toYv12;
};

// Our two argument lists mirror each other position by position, so one call serves both.
// libyuv gives each plane a stride and puts the packed side first or last.
#define OURS(fn)                                                                                  \
  [](PackedAndYv12& b) {                                                                          \
    fn(b.packed.data(), b.packedStride, b.y.data(), b.u.data(), b.v.data(), b.width, b.width / 2, \
       b.width, b.height, 0);                                                                     \
  }
#if defined(PIMCONV_HAVE_LIBYUV)
#define PEER_TO_YV12(fn)                                                                      \
  [](PackedAndYv12& b) {                                                                      \
    libyuv::fn(b.packed.data(), b.packedStride, b.y.data(), b.width, b.u.data(), b.width / 2, \
               b.v.data(), b.width / 2, b.width, b.height);                                   \
  }
#define PEER_FROM_YV12(fn)                                                            \
  [](PackedAndYv12& b) {                                                              \
    libyuv::fn(b.y.data(), b.width, b.u.data(), b.width / 2, b.v.data(), b.width / 2, \
               b.packed.data(), b.packedStride, b.width, b.height);                   \
  }
#else
#define PEER_TO_YV12(fn) nullptr
#define PEER_FROM_YV12(fn) nullptr
#endif

const Converter kConverters[] = {
    {"CovRGB32ToYV12", 4, OURS(CovRGB32ToYV12), "ARGBToI420", PEER_TO_YV12(ARGBToI420), PIMCONV_SWS(BGRA), true},
    {"CovRGB24ToYV12", 3, OURS(CovRGB24ToYV12), "RGB24ToI420", PEER_TO_YV12(RGB24ToI420), PIMCONV_SWS(BGR24), true},
    {"CovYUY2ToYV12", 2, OURS(CovYUY2ToYV12), "YUY2ToI420", PEER_TO_YV12(YUY2ToI420), PIMCONV_SWS(YUYV422), true},
    {"CovUYVYToYV12", 2, OURS(CovUYVYToYV12), "UYVYToI420", PEER_TO_YV12(UYVYToI420), PIMCONV_SWS(UYVY422), true},
    {"CovYV12ToRGB32", 4, OURS(CovYV12ToRGB32), "I420ToARGB", PEER_FROM_YV12(I420ToARGB), PIMCONV_SWS(BGRA), false},
    {"CovYV12ToRGB24", 3, OURS(CovYV12ToRGB24), "I420ToRGB24", PEER_FROM_YV12(I420ToRGB24), PIMCONV_SWS(BGR24), false},
    {"CovYV12ToYUY2", 2, OURS(CovYV12ToYUY2), "I420ToYUY2", PEER_FROM_YV12(I420ToYUY2), PIMCONV_SWS(YUYV422), false},
    {"CovYV12ToUYVY", 2, OURS(CovYV12ToUYVY), "I420ToUYVY", PEER_FROM_YV12(I420ToUYVY), PIMCONV_SWS(UYVY422), false},
};

Setup FrameRun(const Converter& c, Run run) {
  return [c, run](int w, int h) {
    auto b = std::make_shared<PackedAndYv12>(w, h, c.bytesPerPixel);
    return Timed{[b, run] { run(*b); }, b->Bytes()};
  };
}

const bool kRegistered = [] {
  for (const Converter& c : kConverters) {
    RegisterFrameBenchmark(c.name, FrameRun(c, c.ours));
    if (c.peer != nullptr) RegisterLibyuv(c.name, c.peerName, FrameRun(c, c.peer));
    RegisterSwscale(c.name, c.toYv12 ? c.swsPacked : PIMCONV_SWS(YUV420P), c.toYv12 ? PIMCONV_SWS(YUV420P) : c.swsPacked);
    RegisterMemcpy(c.name, c.bytesPerPixel + 1.5);
  }
  return true;
}();

}  // namespace
}  // namespace pimconv::bench
