// Helpers for the converter benchmarks: frame sizes, buffers, registration with a peer.
//
// A benchmark named "Conv/640x480" times our converter; "Conv@peer/640x480" times a peer's
// closest equivalent on the same frame, and the report closes with the ratio of the two.
#ifndef PIMCONV_BENCH_UTIL_H
#define PIMCONV_BENCH_UTIL_H

#include <benchmark/benchmark.h>

#include <cstdint>
#include <functional>
#include <random>
#include <string>
#include <vector>

// The peers' interfaces where they are installed; PIMCONV_SWS(fmt) is swscale's AV_PIX_FMT_fmt,
// or 0 without swscale.
#if defined(PIMCONV_HAVE_LIBYUV)
#include <libyuv.h>
#endif
#if defined(PIMCONV_HAVE_SWSCALE)
#include <libavutil/pixfmt.h>
#define PIMCONV_SWS(fmt) AV_PIX_FMT_##fmt
#else
#define PIMCONV_SWS(fmt) 0
#endif

namespace pimconv::bench {

struct FrameSize {
  int width, height;
};

inline constexpr FrameSize kFrameSizes[] = {{640, 480}, {1920, 1080}};

// Random bytes, filled once per benchmark set-up, outside the timed loop.
inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed = 1) {
  std::vector<uint8_t> v(n);
  std::mt19937 rng(seed);
  for (auto& b : v) b = static_cast<uint8_t>(rng());
  return v;
}

// One packed frame and one YV12 frame of width x height, rows without gaps, random bytes.
struct PackedAndYv12 {
  int width, height, packedStride;
  std::vector<uint8_t> packed, y, u, v;

  PackedAndYv12(int w, int h, int bytesPerPixel)
      : width(w),
        height(h),
        packedStride(w * bytesPerPixel),
        packed(RandomBytes(size_t(packedStride) * h, 1)),
        y(RandomBytes(size_t(w) * h, 2)),
        u(RandomBytes(size_t(w / 2) * (h / 2), 3)),
        v(RandomBytes(size_t(w / 2) * (h / 2), 4)) {}

  int64_t Bytes() const { return int64_t(packed.size() + y.size() + u.size() + v.size()); }
};

// The body gets the frame size, prepares its buffers and returns the step to time, plus the
// bytes one step moves (read and written), for the bytes-per-second column.
struct Timed {
  std::function<void()> step;
  int64_t bytesPerFrame;
};
using Setup = std::function<Timed(int width, int height)>;

// Registers `name` at one frame size: "name/WxH".
void RegisterSizedBenchmark(const std::string& name, FrameSize size, Setup setup);

// Registers `name` (and, with a peer tag, `name@tag`) at every frame size.
void RegisterFrameBenchmark(const std::string& name, Setup setup);

// A peer's run on a frame of the given size, for the peer registrations below; the setup
// prepares the peer's buffers and returns the step.
using PeerSetup = Setup;

// libyuv twice beside `name`: as it chooses its code for this processor ("@libyuv:peerName")
// and held to its SSSE3 code ("@libyuvSSSE3:peerName"); the flags are set before each timed loop.
// Does nothing without libyuv.
void RegisterLibyuv(const std::string& name, const std::string& peerName, PeerSetup setup);

// A memcpy of the same traffic as one frame of `name` (half of the bytes read and written):
// "@memcpy:SameTraffic". bytesPerPixel: the traffic of one pixel, read and written.
void RegisterMemcpy(const std::string& name, double bytesPerPixel);

// swscale (one thread) converting between two of its pixel formats (AVPixelFormat values) at the
// same size: "@swscale:from>to". Does nothing without swscale.
void RegisterSwscale(const std::string& name, int fromFormat, int toFormat);

}  // namespace pimconv::bench

#endif
