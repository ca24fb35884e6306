// The peers every converter is timed beside: libyuv (as it chooses, and held to SSSE3), swscale
// on one thread, and a memcpy of the same traffic.
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"

#if defined(PIMCONV_HAVE_SWSCALE)
extern "C" {
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}
#endif

namespace pimconv::bench {

// `name` must be exactly the name ours was registered under: the closing report cuts the text from
// '@' up to the '/' and looks up what is left to form the ratio.
void RegisterLibyuv(const std::string& name, const std::string& peerName, PeerSetup setup) {
#if defined(PIMCONV_HAVE_LIBYUV)
  struct Mode {
    const char* tag;
    int cpuFlags;
  };
  // A mask of -1 clears no bits, so libyuv keeps every feature it detected; the second mask leaves
  // nothing above SSSE3.
  const Mode modes[] = {{"@libyuv:", -1},
                        {"@libyuvSSSE3:", libyuv::kCpuInitialized | libyuv::kCpuHasX86 |
                                              libyuv::kCpuHasSSE2 | libyuv::kCpuHasSSSE3}};
  for (const Mode& mode : modes) {
    // Copied out because the lambda runs long after `modes` has gone out of scope.
    const int flags = mode.cpuFlags;
    RegisterFrameBenchmark(name + mode.tag + peerName, [setup, flags](int w, int h) {
      // libyuv's CPU mask is process-wide, so it is set when the benchmark runs. Set at
      // registration, the last mode would apply to both.
      libyuv::MaskCpuFlags(flags);
      return setup(w, h);
    });
  }
#else
  (void)name, (void)peerName, (void)setup;
#endif
}

void RegisterMemcpy(const std::string& name, double bytesPerPixel) {
  RegisterFrameBenchmark(name + "@memcpy:SameTraffic", [bytesPerPixel](int w, int h) {
    // bytesPerPixel counts both directions, so the copy is half of it. For 4-byte pixels against
    // YV12 it is 5.5: at 640x480 that copies 844800 bytes and reports 1689600 moved.
    const size_t bytes = static_cast<size_t>(bytesPerPixel * w * h / 2);
    auto from = std::make_shared<std::vector<uint8_t>>(RandomBytes(bytes));
    auto to = std::make_shared<std::vector<uint8_t>>(bytes);
    return Timed{[from, to] { std::memcpy(to->data(), from->data(), from->size()); },
                 static_cast<int64_t>(2 * bytes)};
  });
}

#if defined(PIMCONV_HAVE_SWSCALE)
namespace {

// One frame in a format's planes, random bytes, rows without gaps.
struct SwsFrame {
  uint8_t* data[4] = {};
  int linesize[4] = {};
  int64_t bytes = 0;

  SwsFrame(int w, int h, AVPixelFormat format) {
    // Alignment 1 leaves no padding between rows. All planes lie in one block starting at data[0],
    // which is why a single memcpy fills them and the destructor frees only data[0].
    bytes = av_image_alloc(data, linesize, w, h, format, 1);
    const std::vector<uint8_t> random = RandomBytes(static_cast<size_t>(bytes));
    std::memcpy(data[0], random.data(), random.size());
  }
  ~SwsFrame() { av_freep(&data[0]); }
  // A copy would free the same block a second time.
  SwsFrame(const SwsFrame&) = delete;
  SwsFrame& operator=(const SwsFrame&) = delete;
};

// Owned by the timed step through a shared_ptr, so the context and both frames last as long as the
// benchmark can still call it.
struct SwsRun {
  SwsContext* context = nullptr;
  std::unique_ptr<SwsFrame> from, to;
  int height = 0;
  ~SwsRun() { sws_freeContext(context); }
};

}  // namespace
#endif

void RegisterSwscale(const std::string& name, int fromFormat, int toFormat) {
#if defined(PIMCONV_HAVE_SWSCALE)
  const auto from = static_cast<AVPixelFormat>(fromFormat), to = static_cast<AVPixelFormat>(toFormat);
  // The names come from FFmpeg, for example "@swscale:bgr24>bgra".
  const std::string tag = std::string("@swscale:") + av_get_pix_fmt_name(from) + ">" +
                          av_get_pix_fmt_name(to);
  RegisterFrameBenchmark(name + tag, [from, to](int w, int h) {
    auto run = std::make_shared<SwsRun>();
    run->from = std::make_unique<SwsFrame>(w, h, from);
    run->to = std::make_unique<SwsFrame>(w, h, to);
    run->height = h;
    // The context is allocated empty and configured by options, which must all be set before
    // sws_init_context reads them.
    run->context = sws_alloc_context();
    av_opt_set_int(run->context, "srcw", w, 0);
    av_opt_set_int(run->context, "srch", h, 0);
    av_opt_set_int(run->context, "src_format", from, 0);
    av_opt_set_int(run->context, "dstw", w, 0);
    av_opt_set_int(run->context, "dsth", h, 0);
    av_opt_set_int(run->context, "dst_format", to, 0);
    av_opt_set_int(run->context, "sws_flags", SWS_BILINEAR, 0);
    av_opt_set_int(run->context, "threads", 1, 0);
    if (sws_init_context(run->context, nullptr, nullptr) < 0) {
      return Timed{[] {}, 0};
    }
    const int64_t bytes = run->from->bytes + run->to->bytes;
    return Timed{[run] {
                   // The slice starts at row 0 and spans the full height, so one call converts the
                   // whole frame.
                   sws_scale(run->context, run->from->data, run->from->linesize, 0, run->height,
                             run->to->data, run->to->linesize);
                 },
                 bytes};
  });
#else
  (void)name, (void)fromFormat, (void)toFormat;
#endif
}

}  // namespace pimconv::bench
