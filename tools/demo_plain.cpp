// Demo steps of the plain converters between packed RGB and YV12: the picture in each packed
// layout through YV12 and back, with the round trip's PSNR. Each converter has its own row (and
// its own time); the two rows of a layout show the same round trip.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "demo.h"
#include "frame/converters.h"
#include "pimconv.h"

namespace pimconv::tool {
namespace {


struct Layout {
  const char* toName;
  PimConvToYv12Fn toYv12;
  const char* fromName;
  PimConvFromYv12Fn fromYv12;
  int bytesPerPixel;
  int at[3];    // 32-bit: the byte positions of R, G and B
  bool green6;  // 16-bit: 5-6-5 rather than 5-5-5
};

const Layout kLayouts[] = {
    {"CovARGBToYV12", CovARGBToYV12, "CovYV12ToARGB", CovYV12ToARGB, 4, {1, 2, 3}, false},
    {"CovRGBAToYV12", CovRGBAToYV12, "CovYV12ToRGBA", CovYV12ToRGBA, 4, {0, 1, 2}, false},
    {"CovABGRToYV12", CovABGRToYV12, "CovYV12ToABGR", CovYV12ToABGR, 4, {3, 2, 1}, false},
    {"CovRGB555ToYV12", CovRGB555ToYV12, "CovYV12ToRGB555", CovYV12ToRGB555, 2, {}, false},
    {"CovRGB565ToYV12", CovRGB565ToYV12, "CovYV12ToRGB565", CovYV12ToRGB565, 2, {}, true},
};

// The B, G, R picture in the layout; the fourth byte of 32-bit pixels is 0.
std::vector<uint8_t> Pack(const Layout& l, const Image& im) {
  if (l.bytesPerPixel == 2) return PackRgb16(im, l.green6);
  std::vector<uint8_t> out(static_cast<size_t>(im.width) * im.height * 4, 0);
  for (size_t i = 0; i < out.size() / 4; ++i) {
    const uint8_t* p = &im.bytes[i * im.bytesPerPixel];
    for (int c = 0; c < 3; ++c) out[4 * i + l.at[c]] = p[2 - c];
  }
  return out;
}

// Back to B, G, R(, X) pixels; 16-bit words are widened by the library's expanders.
Image Unpack(const Layout& l, const std::vector<uint8_t>& packed, int width, int height) {
  const size_t pixels = static_cast<size_t>(width) * height;
  if (l.bytesPerPixel == 2) {
    Image out{width, height, 4, std::vector<uint8_t>(pixels * 4)};
    (l.green6 ? CovRGB565ToRGB32 : CovRGB555ToRGB32)(packed.data(), out.bytes.data(), width,
                                                     height);
    return out;
  }
  Image out{width, height, 3, std::vector<uint8_t>(pixels * 3)};
  for (size_t i = 0; i < pixels; ++i) {
    for (int c = 0; c < 3; ++c) out.bytes[3 * i + 2 - c] = packed[4 * i + l.at[c]];
  }
  return out;
}

// Packed -> YV12 -> packed, timing one of the two directions.
DemoResult RoundTrip(const Layout& l, const Image& src, Timer& time, bool timeToYv12) {
  const int w = src.width, h = src.height, stride = w * l.bytesPerPixel;
  const std::vector<uint8_t> packed = Pack(l, src);
  std::vector<uint8_t> y(static_cast<size_t>(w) * h), u(y.size() / 4), v(y.size() / 4);
  std::vector<uint8_t> back(packed.size());
  const auto toYv12 = [&] {
    l.toYv12(packed.data(), stride, y.data(), u.data(), v.data(), w, w / 2, w, h, 0);
  };
  const auto fromYv12 = [&] {
    l.fromYv12(back.data(), stride, y.data(), u.data(), v.data(), w, w / 2, w, h, 0);
  };
  if (timeToYv12) {
    time(toYv12);
    fromYv12();
  } else {
    toYv12();
    time(fromYv12);
  }
  const Image out = Unpack(l, back, w, h);
  char note[64];
  std::snprintf(note, sizeof note, "round trip PSNR %.2f dB", Psnr(src, out));
  return DemoResult{out, note};
}

const bool kRegistered = [] {
  for (const Layout& l : kLayouts) {
    AddDemoStep(
        {l.toName, [&l](const Image& src, Timer& time) { return RoundTrip(l, src, time, true); }});
    AddDemoStep({l.fromName,
                 [&l](const Image& src, Timer& time) { return RoundTrip(l, src, time, false); }});
  }
  return true;
}();

}  // namespace
}  // namespace pimconv::tool
