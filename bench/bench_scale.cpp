// The frame resizer, with libyuv's bilinear I420Scale, ARGBScale and RGBScale beside it. Names
// carry the destination size; the size after the slash is the source frame's.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "bench_util.h"
#include "pimconv.h"

#if defined(PIMCONV_HAVE_LIBYUV)
#include <libyuv.h>
#include <libyuv/scale_rgb.h>
#endif

namespace pimconv::bench {
namespace {

// `format` is only the label in the benchmark's name; `code` selects the frame layout, the byte
// counts and the peer.
struct Resize {
  const char* format;
  int32_t code;
  FrameSize from, to;
};

// Down and up, exact halves and doubles and odd ratios, in every format the peers resize.
const Resize kResizes[] = {
    {"RGB24", VIF_RGB24, {1920, 1080}, {1280, 720}}, {"RGB32", VIF_RGB32, {1920, 1080}, {1280, 720}},
    {"YV12", VIF_YV12, {1920, 1080}, {1280, 720}},   {"YV12", VIF_YV12, {1920, 1080}, {960, 540}},
    {"RGB24", VIF_RGB24, {640, 480}, {320, 240}},    {"RGB32", VIF_RGB32, {640, 480}, {320, 240}},
    {"YV12", VIF_YV12, {640, 480}, {320, 240}},      {"RGB24", VIF_RGB24, {1280, 720}, {1920, 1080}},
    {"RGB32", VIF_RGB32, {1280, 720}, {1920, 1080}}, {"YV12", VIF_YV12, {1280, 720}, {1920, 1080}},
    {"YV12", VIF_YV12, {352, 288}, {704, 576}},      {"RGB24", VIF_RGB24, {640, 480}, {1366, 768}},
    {"RGB32", VIF_RGB32, {640, 480}, {1366, 768}},   {"YV12", VIF_YV12, {640, 480}, {1366, 768}},
};

// YV12 takes 3/2 bytes per pixel, RGB24 three and anything else four: 460800, 921600 and 1228800
// bytes at 640x480. The YV12 figure is exact only for even sizes, which every row of the table
// has.
size_t FrameBytes(int32_t code, FrameSize s) {
  const size_t pixels = size_t(s.width) * s.height;
  return code == VIF_YV12 ? pixels * 3 / 2 : pixels * (code == VIF_RGB24 ? 3 : 4);
}

// The resizer lives beside its buffers because Convert works on what Init set up, so it must
// outlive the set-up.
struct Frames {
  std::vector<uint8_t> src, dst;
  CCovRGBYV12Resize resizer;
};

std::shared_ptr<Frames> MakeFrames(const Resize& r) {
  auto f = std::make_shared<Frames>();
  f->src = RandomBytes(FrameBytes(r.code, r.from));
  f->dst.resize(FrameBytes(r.code, r.to));
  return f;
}

// Source and destination together: YV12 from 1920x1080 to 1280x720 moves 3110400 + 1382400 =
// 4492800 bytes.
int64_t BytesMoved(const Resize& r) { return int64_t(FrameBytes(r.code, r.from) + FrameBytes(r.code, r.to)); }

#if defined(PIMCONV_HAVE_LIBYUV)
// Strides are in bytes and rows have no gaps, matching the sizes FrameBytes allocates.
void Peer(const Resize& r, Frames& f) {
  const int sw = r.from.width, sh = r.from.height, dw = r.to.width, dh = r.to.height;
  const uint8_t* s = f.src.data();
  uint8_t* d = f.dst.data();
  if (r.code == VIF_YV12) {
    // The chroma planes follow the luma, each a quarter of its size. At 640x480 they start at
    // 307200 and at 307200 * 5 / 4 = 384000. Source and destination pass them in the same order,
    // so which one is U does not affect the scaling.
    const int sp = sw * sh, dp = dw * dh;
    libyuv::I420Scale(s, sw, s + sp, sw / 2, s + sp * 5 / 4, sw / 2, sw, sh, d, dw, d + dp, dw / 2,
                      d + dp * 5 / 4, dw / 2, dw, dh, libyuv::kFilterBilinear);
  } else if (r.code == VIF_RGB32) {
    libyuv::ARGBScale(s, sw * 4, sw, sh, d, dw * 4, dw, dh, libyuv::kFilterBilinear);
  } else {
    libyuv::RGBScale(s, sw * 3, sw, sh, d, dw * 3, dw, dh, libyuv::kFilterBilinear);
  }
}

// Has to choose by the same tests as Peer, or the report would credit the time to the wrong
// function.
const char* PeerName(int32_t code) {
  return code == VIF_YV12 ? "I420Scale" : code == VIF_RGB32 ? "ARGBScale" : "RGBScale";
}
#endif

const bool kRegistered = [] {
  for (const Resize& r : kResizes) {
    // The destination size is part of the name because several rows share a format and source
    // size, such as YV12 from 1920x1080 to 1280x720 and to 960x540.
    const std::string name = std::string("CCovRGBYV12Resize::Convert ") + r.format + " to " +
                             std::to_string(r.to.width) + "x" + std::to_string(r.to.height);
    // The size arguments are ignored: they equal r.from, and r carries both sizes.
    RegisterSizedBenchmark(name, r.from, [r](int, int) {
      std::shared_ptr<Frames> f = MakeFrames(r);
      _VIFHead src{r.code, r.from.width, r.from.height}, dst{r.code, r.to.width, r.to.height};
      // Init runs in the set-up, so the timed step is Convert alone.
      f->resizer.Init(&src, &dst, 0);
      return Timed{[f] { f->resizer.Convert(f->src.data(), f->dst.data()); }, BytesMoved(r)};
    });
#if defined(PIMCONV_HAVE_LIBYUV)
    RegisterSizedBenchmark(name + "@libyuv:" + PeerName(r.code), r.from, [r](int, int) {
      std::shared_ptr<Frames> f = MakeFrames(r);
      return Timed{[f, r] { Peer(r, *f); }, BytesMoved(r)};
    });
#endif
  }
  return true;
}();

}  // namespace
}  // namespace pimconv::bench
