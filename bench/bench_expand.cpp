// The RGB expanders, with libyuv's RGB24ToARGB, RGB565ToARGB and ARGB1555ToARGB (as it chooses,
// and held to SSSE3), swscale on one thread and a memcpy of the same traffic beside them.
#include <cstdint>
#include <memory>
#include <vector>

#include "bench_util.h"
#include "pimconv.h"

namespace pimconv::bench {
namespace {

// One table row drives up to four registrations: ours is timed directly, peerName goes into the
// libyuv benchmark's name, and swsSource and srcBytes describe the source to swscale and memcpy.
struct Expander {
  const char* name;
  int srcBytes;
  void (*ours)(const uint8_t*, uint8_t*, int, int, int);
  int swsSource;  // swscale's format of the source
  const char* peerName;
#if defined(PIMCONV_HAVE_LIBYUV)
  int (*peer)(const uint8_t*, int, uint8_t*, int, int, int);
#endif
};

// The exports take different argument lists, so these wrappers give them one pointer type. The
// fifth argument is ignored; Rgb24 passes its own 0.
void Rgb555(const uint8_t* s, uint8_t* d, int w, int h, int) { CovRGB555ToRGB32(s, d, w, h); }
void Rgb565(const uint8_t* s, uint8_t* d, int w, int h, int) { CovRGB565ToRGB32(s, d, w, h); }
void Rgb24(const uint8_t* s, uint8_t* d, int w, int h, int) { CovRGB24ToRGB32(s, d, w, h, 0); }

#if defined(PIMCONV_HAVE_LIBYUV)
// The comma sits inside the macro because the peer member exists only with libyuv; without it a
// row must end at peerName.
#define PEER(fn) , libyuv::fn
#else
#define PEER(fn)
#endif

const Expander kExpanders[] = {
    {"CovRGB555ToRGB32", 2, Rgb555, PIMCONV_SWS(RGB555LE), "ARGB1555ToARGB" PEER(ARGB1555ToARGB)},
    {"CovRGB565ToRGB32", 2, Rgb565, PIMCONV_SWS(RGB565LE), "RGB565ToARGB" PEER(RGB565ToARGB)},
    {"CovRGB24ToRGB32", 3, Rgb24, PIMCONV_SWS(BGR24), "RGB24ToARGB" PEER(RGB24ToARGB)},
};

struct Buffers {
  std::vector<uint8_t> src, dst;
};

const bool kRegistered = [] {
  for (const Expander& e : kExpanders) {
    RegisterFrameBenchmark(e.name, [e](int w, int h) {
      // Casting w first makes the whole product size_t. At 640x480 a 2-byte source takes 614400
      // bytes.
      auto b = std::make_shared<Buffers>(Buffers{RandomBytes(size_t(w) * h * e.srcBytes),
                                                 std::vector<uint8_t>(size_t(w) * h * 4)});
      // The step holds the shared_ptr by value, which keeps both buffers alive after the set-up
      // returns.
      return Timed{[b, e, w, h] { e.ours(b->src.data(), b->dst.data(), w, h, 0); },
                   int64_t(w) * h * (e.srcBytes + 4)};
    });
#if defined(PIMCONV_HAVE_LIBYUV)
    RegisterLibyuv(e.name, e.peerName, [e](int w, int h) {
      auto b = std::make_shared<Buffers>(Buffers{RandomBytes(size_t(w) * h * e.srcBytes),
                                                 std::vector<uint8_t>(size_t(w) * h * 4)});
      return Timed{[b, e, w, h] { e.peer(b->src.data(), w * e.srcBytes, b->dst.data(), w * 4, w, h); },
                   int64_t(w) * h * (e.srcBytes + 4)};
    });
#endif
    RegisterSwscale(e.name, e.swsSource, PIMCONV_SWS(BGRA));
    // Bytes read plus bytes written per pixel: 2 + 4 = 6 for RGB555, of which RegisterMemcpy
    // copies half.
    RegisterMemcpy(e.name, e.srcBytes + 4);
  }
  return true;
}();

}  // namespace
}  // namespace pimconv::bench
