// The SIMD converters between YV12 and RGB32, RGB24, YUY2 and UYVY, each beside libyuv's closest
// equivalent twice: as libyuv chooses its code for this processor ("@libyuv") and held to its
// SSSE3 code ("@libyuvSSSE3"). The four formats that only move bytes are also set against a
// memcpy of their packed frame ("@memcpy"), the floor any of them can reach.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "pimconv.h"

#if defined(PIMCONV_HAVE_LIBYUV)
#include <libyuv.h>
#endif

namespace pimconv::bench {
namespace {

// A converter or a peer's equivalent run on one frame.
using Run = void (*)(PackedAndYv12& b);

struct Converter {
  const char* name;
  int bytesPerPixel;
  bool movesBytesOnly;
  Run ours;
  const char* peerName;
  Run peer;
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
    {"CovRGB32ToYV12", 4, false, OURS(CovRGB32ToYV12), "ARGBToI420", PEER_TO_YV12(ARGBToI420)},
    {"CovRGB24ToYV12", 3, false, OURS(CovRGB24ToYV12), "RGB24ToI420", PEER_TO_YV12(RGB24ToI420)},
    {"CovYUY2ToYV12", 2, true, OURS(CovYUY2ToYV12), "YUY2ToI420", PEER_TO_YV12(YUY2ToI420)},
    {"CovUYVYToYV12", 2, true, OURS(CovUYVYToYV12), "UYVYToI420", PEER_TO_YV12(UYVYToI420)},
    {"CovYV12ToRGB32", 4, false, OURS(CovYV12ToRGB32), "I420ToARGB", PEER_FROM_YV12(I420ToARGB)},
    {"CovYV12ToRGB24", 3, false, OURS(CovYV12ToRGB24), "I420ToRGB24", PEER_FROM_YV12(I420ToRGB24)},
    {"CovYV12ToYUY2", 2, true, OURS(CovYV12ToYUY2), "I420ToYUY2", PEER_FROM_YV12(I420ToYUY2)},
    {"CovYV12ToUYVY", 2, true, OURS(CovYV12ToUYVY), "I420ToUYVY", PEER_FROM_YV12(I420ToUYVY)},
};

// libyuv picks its code from these flags at every call; each peer benchmark sets them before
// its timed loop: all that this processor has, or held to SSSE3.
struct PeerMode {
  const char* tag;
  int cpuFlags;
};
#if defined(PIMCONV_HAVE_LIBYUV)
const PeerMode kPeerModes[] = {{"@libyuv:", -1},
                               {"@libyuvSSSE3:", libyuv::kCpuInitialized | libyuv::kCpuHasX86 |
                                                     libyuv::kCpuHasSSE2 | libyuv::kCpuHasSSSE3}};
#else
const PeerMode kPeerModes[] = {{nullptr, 0}};
#endif

void RegisterRun(const std::string& name, const Converter& c, Run run, const PeerMode* mode) {
  RegisterFrameBenchmark(name, [c, run, mode](int w, int h) {
    auto b = std::make_shared<PackedAndYv12>(w, h, c.bytesPerPixel);
#if defined(PIMCONV_HAVE_LIBYUV)
    if (mode != nullptr) libyuv::MaskCpuFlags(mode->cpuFlags);
#else
    (void)mode;
#endif
    return Timed{[b, run] { run(*b); }, b->Bytes()};
  });
}

// A memcpy of the packed frame: what a converter that only moves bytes is measured against.
void RegisterMemcpy(const std::string& name, int bytesPerPixel) {
  RegisterFrameBenchmark(name + "@memcpy:PackedFrame", [bytesPerPixel](int w, int h) {
    auto from = std::make_shared<std::vector<uint8_t>>(RandomBytes(size_t(w) * h * bytesPerPixel));
    auto to = std::make_shared<std::vector<uint8_t>>(from->size());
    return Timed{[from, to] { std::memcpy(to->data(), from->data(), from->size()); },
                 int64_t(2 * from->size())};
  });
}

const bool kRegistered = [] {
  for (const Converter& c : kConverters) {
    RegisterRun(c.name, c, c.ours, nullptr);
    for (const PeerMode& mode : kPeerModes) {
      if (c.peer != nullptr && mode.tag != nullptr) {
        RegisterRun(std::string(c.name) + mode.tag + c.peerName, c, c.peer, &mode);
      }
    }
    if (c.movesBytesOnly) RegisterMemcpy(c.name, c.bytesPerPixel);
  }
  return true;
}();

}  // namespace
}  // namespace pimconv::bench
