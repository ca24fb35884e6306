// Demo steps of the SIMD converters: the picture through YV12 and back as RGB24 and RGB32, and
// through YUY2 and UYVY on the way, each shown as RGB with its PSNR against the picture.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "pimconv.h"

namespace pimconv::tool {
namespace {

// Buffers cover every row over the width rounded up to 16 and the height rounded up to even, the
// area these converters touch.
int Padded(int width) { return (width + 15) & ~15; }
int EvenRows(int height) { return (height + 1) & ~1; }

struct Yv12 {
  int width, height, stride, uvStride;
  std::vector<uint8_t> y, u, v;

  Yv12(int w, int h)
      : width(w),
        height(h),
        stride(Padded(w)),
        uvStride(Padded(w) / 2),
        y(static_cast<size_t>(stride) * EvenRows(h)),
        u(static_cast<size_t>(uvStride) * EvenRows(h) / 2),
        v(u.size()) {}

  bool operator==(const Yv12& o) const { return y == o.y && u == o.u && v == o.v; }
};

struct Packed {
  int stride;
  std::vector<uint8_t> bytes;

  Packed(int w, int h, int bytesPerPixel)
      : stride(Padded(w) * bytesPerPixel), bytes(static_cast<size_t>(stride) * EvenRows(h)) {}
};

// An image with rows padded to the converters' area, and back.
Packed PadRows(const Image& im) {
  Packed p(im.width, im.height, im.bytesPerPixel);
  const size_t rowBytes = static_cast<size_t>(im.width) * im.bytesPerPixel;
  for (int r = 0; r < im.height; ++r) {
    std::copy(im.Row(r), im.Row(r) + rowBytes, p.bytes.begin() + static_cast<ptrdiff_t>(r) * p.stride);
  }
  return p;
}

Image Unpad(const Packed& p, int width, int height, int bytesPerPixel) {
  Image im{width, height, bytesPerPixel, std::vector<uint8_t>(static_cast<size_t>(width) * height * bytesPerPixel)};
  for (int r = 0; r < height; ++r) {
    const uint8_t* row = p.bytes.data() + static_cast<ptrdiff_t>(r) * p.stride;
    std::copy(row, row + static_cast<size_t>(width) * bytesPerPixel, im.Row(r));
  }
  return im;
}

using ToYv12 = void(PIMCONV_CALL*)(const uint8_t*, int32_t, uint8_t*, uint8_t*, uint8_t*, int32_t,
                                   int32_t, int32_t, int32_t, int32_t);
using FromYv12 = void(PIMCONV_CALL*)(uint8_t*, int32_t, const uint8_t*, const uint8_t*,
                                     const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t);

void Convert(ToYv12 fn, const Packed& from, Yv12& to) {
  fn(from.bytes.data(), from.stride, to.y.data(), to.u.data(), to.v.data(), to.stride,
     to.uvStride, to.width, to.height, 0);
}
void Convert(FromYv12 fn, const Yv12& from, Packed& to) {
  fn(to.bytes.data(), to.stride, from.y.data(), from.u.data(), from.v.data(), from.stride,
     from.uvStride, from.width, from.height, 0);
}

std::string PsnrNote(const Image& source, const Image& result, const char* what) {
  char note[96];
  std::snprintf(note, sizeof note, "PSNR %.2f dB, %s", Psnr(source, result), what);
  return note;
}

// RGB (3 or 4 bytes per pixel) to YV12 and back, timed as one round trip.
DemoResult RgbRoundTrip(const Image& source, Timer& time, int bytesPerPixel, ToYv12 to,
                        FromYv12 from) {
  const Packed rgb = PadRows(Repack(source, bytesPerPixel));
  Yv12 planes(source.width, source.height);
  Packed back(source.width, source.height, bytesPerPixel);
  time([&] {
    Convert(to, rgb, planes);
    Convert(from, planes, back);
  });
  const Image result = Unpad(back, source.width, source.height, bytesPerPixel);
  return {result, PsnrNote(source, result, "RGB -> YV12 -> RGB")};
}

// YV12 from the picture, then through a 4:2:2 format and back to YV12 (timed), shown as RGB24.
DemoResult PackedRoundTrip(const Image& source, Timer& time, FromYv12 toPacked, ToYv12 fromPacked,
                           const char* format) {
  Yv12 planes(source.width, source.height), back(source.width, source.height);
  Convert(CovRGB24ToYV12, PadRows(source), planes);
  Packed packed(source.width, source.height, 2);
  time([&] {
    Convert(toPacked, planes, packed);
    Convert(fromPacked, packed, back);
  });
  Packed rgb(source.width, source.height, 3);
  Convert(CovYV12ToRGB24, back, rgb);
  const Image result = Unpad(rgb, source.width, source.height, 3);
  const std::string what = std::string("YV12 -> ") + format + " -> YV12 " +
                           (back == planes ? "unchanged" : "CHANGED");
  return {result, PsnrNote(source, result, what.c_str())};
}

const bool kRegistered = [] {
  AddDemoStep({"CovRGB24ToYV12+CovYV12ToRGB24", [](const Image& src, Timer& time) {
                 return RgbRoundTrip(src, time, 3, CovRGB24ToYV12, CovYV12ToRGB24);
               }});
  AddDemoStep({"CovRGB32ToYV12+CovYV12ToRGB32", [](const Image& src, Timer& time) {
                 return RgbRoundTrip(src, time, 4, CovRGB32ToYV12, CovYV12ToRGB32);
               }});
  AddDemoStep({"CovYV12ToYUY2+CovYUY2ToYV12", [](const Image& src, Timer& time) {
                 return PackedRoundTrip(src, time, CovYV12ToYUY2, CovYUY2ToYV12, "YUY2");
               }});
  AddDemoStep({"CovYV12ToUYVY+CovUYVYToYV12", [](const Image& src, Timer& time) {
                 return PackedRoundTrip(src, time, CovYV12ToUYVY, CovUYVYToYV12, "UYVY");
               }});
  return true;
}();

}  // namespace
}  // namespace pimconv::tool
