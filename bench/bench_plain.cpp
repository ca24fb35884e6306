// The converters between YV12 and the other packed RGB layouts (three 32-bit byte orders, RGB555,
// RGB565), with libyuv's closest I420 converters (as it chooses, and held to SSSE3), swscale on
// one thread and a memcpy of the same traffic beside them. libyuv names 32-bit layouts by the word
// read little-endian, so its BGRA is our ARGB (X, R, G, B in memory), its ABGR our RGBA and its
// RGBA our ABGR; swscale names them by memory order.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "frame/converters.h"
#include "pimconv.h"

namespace pimconv::bench {
namespace {

// Both of libyuv's directions: packed pointer and stride, then the three planes with theirs.
using PeerToI420Fn = int (*)(const uint8_t*, int, uint8_t*, int, uint8_t*, int, uint8_t*, int, int,
                             int);
using PeerFromI420Fn = int (*)(const uint8_t*, int, const uint8_t*, int, const uint8_t*, int,
                               uint8_t*, int, int, int);

template <class Ours, class Peer>
struct Converter {
  const char* name;
  int packedBytes;
  Ours ours;
  const char* peerName;
  Peer peer;
  int swsPacked;  // swscale's format of the packed side
};

#if defined(PIMCONV_HAVE_LIBYUV)
#define PEER(fn) #fn, libyuv::fn
#else
#define PEER(fn) #fn, nullptr
#endif

const Converter<PimConvToYv12Fn, PeerToI420Fn> kToYv12[] = {
    {"CovARGBToYV12", 4, CovARGBToYV12, PEER(BGRAToI420), PIMCONV_SWS(ARGB)},
    {"CovRGBAToYV12", 4, CovRGBAToYV12, PEER(ABGRToI420), PIMCONV_SWS(RGBA)},
    {"CovABGRToYV12", 4, CovABGRToYV12, PEER(RGBAToI420), PIMCONV_SWS(ABGR)},
    {"CovRGB555ToYV12", 2, CovRGB555ToYV12, PEER(ARGB1555ToI420), PIMCONV_SWS(RGB555LE)},
    {"CovRGB565ToYV12", 2, CovRGB565ToYV12, PEER(RGB565ToI420), PIMCONV_SWS(RGB565LE)},
};

const Converter<PimConvFromYv12Fn, PeerFromI420Fn> kFromYv12[] = {
    {"CovYV12ToARGB", 4, CovYV12ToARGB, PEER(I420ToBGRA), PIMCONV_SWS(ARGB)},
    {"CovYV12ToRGBA", 4, CovYV12ToRGBA, PEER(I420ToABGR), PIMCONV_SWS(RGBA)},
    {"CovYV12ToABGR", 4, CovYV12ToABGR, PEER(I420ToRGBA), PIMCONV_SWS(ABGR)},
    {"CovYV12ToRGB555", 2, CovYV12ToRGB555, PEER(I420ToARGB1555), PIMCONV_SWS(RGB555LE)},
    {"CovYV12ToRGB565", 2, CovYV12ToRGB565, PEER(I420ToRGB565), PIMCONV_SWS(RGB565LE)},
};

#undef PEER

// Registers ours and, with libyuv, the peer, whose argument list `callPeer` arranges. Ours take
// the packed side first, then the planes, in both directions.
template <class C, class CallPeer>
void Register(const C& c, CallPeer callPeer) {
  const auto setup = [c, callPeer](bool ours) {
    return [c, callPeer, ours](int w, int h) {
      auto f = std::make_shared<PackedAndYv12>(w, h, c.packedBytes);
      const auto step = [c, callPeer, ours, f] {
        if (ours) {
          c.ours(f->packed.data(), f->packedStride, f->y.data(), f->u.data(), f->v.data(), f->width,
                 f->width / 2, f->width, f->height, 0);
        } else {
          callPeer(c.peer, *f);
        }
      };
      return Timed{step, f->Bytes()};
    };
  };
  RegisterFrameBenchmark(c.name, setup(true));
  RegisterLibyuv(c.name, c.peerName, setup(false));
  RegisterMemcpy(c.name, c.packedBytes + 1.5);
}

const bool kRegistered = [] {
  for (const auto& c : kToYv12) {
    RegisterSwscale(c.name, c.swsPacked, PIMCONV_SWS(YUV420P));
    Register(c, [](PeerToI420Fn peer, PackedAndYv12& f) {
      peer(f.packed.data(), f.packedStride, f.y.data(), f.width, f.u.data(), f.width / 2,
           f.v.data(), f.width / 2, f.width, f.height);
    });
  }
  for (const auto& c : kFromYv12) {
    RegisterSwscale(c.name, PIMCONV_SWS(YUV420P), c.swsPacked);
    Register(c, [](PeerFromI420Fn peer, PackedAndYv12& f) {
      peer(f.y.data(), f.width, f.u.data(), f.width / 2, f.v.data(), f.width / 2, f.packed.data(),
           f.packedStride, f.width, f.height);
    });
  }
  return true;
}();

}  // namespace
}  // namespace pimconv::bench
