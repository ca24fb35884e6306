// Demo steps of the expanders: the picture as RGB555, RGB565 and RGB24, widened to 32 bits.
#include <cstdint>

#include "demo.h"
#include "pimconv.h"

namespace pimconv::tool {
namespace {

// B, G, R pixels packed into 16-bit words: 5 bits per channel, or 5-6-5.
std::vector<uint8_t> Pack16(const Image& im, bool green6) {
  std::vector<uint8_t> out(static_cast<size_t>(im.width) * im.height * 2);
  for (size_t i = 0; i < out.size() / 2; ++i) {
    const uint8_t* p = &im.bytes[i * im.bytesPerPixel];
    const unsigned w = green6 ? ((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3)
                              : ((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3);
    out[2 * i] = static_cast<uint8_t>(w);
    out[2 * i + 1] = static_cast<uint8_t>(w >> 8);
  }
  return out;
}

Image Rgb32Like(const Image& im) {
  return Image{im.width, im.height, 4, std::vector<uint8_t>(static_cast<size_t>(im.width) * im.height * 4)};
}

const bool kRegistered = [] {
  AddDemoStep({"CovRGB555ToRGB32", [](const Image& src, Timer& time) {
                 const std::vector<uint8_t> words = Pack16(src, false);
                 Image out = Rgb32Like(src);
                 time([&] { CovRGB555ToRGB32(words.data(), out.bytes.data(), src.width, src.height); });
                 return DemoResult{out, "RGB555 input"};
               }});
  AddDemoStep({"CovRGB565ToRGB32", [](const Image& src, Timer& time) {
                 const std::vector<uint8_t> words = Pack16(src, true);
                 Image out = Rgb32Like(src);
                 time([&] { CovRGB565ToRGB32(words.data(), out.bytes.data(), src.width, src.height); });
                 return DemoResult{out, "RGB565 input"};
               }});
  AddDemoStep({"CovRGB24ToRGB32", [](const Image& src, Timer& time) {
                 Image out = Rgb32Like(src);
                 time([&] { CovRGB24ToRGB32(src.bytes.data(), out.bytes.data(), src.width, src.height, 0); });
                 return DemoResult{out, "lossless"};
               }});
  return true;
}();

}  // namespace
}  // namespace pimconv::tool
