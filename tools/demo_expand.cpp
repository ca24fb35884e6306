// Demo steps of the expanders: the picture as RGB555, RGB565 and RGB24, widened to 32 bits.
#include <cstdint>

#include "demo.h"
#include "pimconv.h"

namespace pimconv::tool {
namespace {

// The expanders write through a bare pointer, so the buffer must have its full size beforehand:
// 640x480 pixels need 1,228,800 bytes.
Image Rgb32Like(const Image& im) {
  return Image{im.width, im.height, 4, std::vector<uint8_t>(static_cast<size_t>(im.width) * im.height * 4)};
}

// The initialiser runs for its side effect, registering the steps in table order; the bool only
// gives the lambda something to initialise.
const bool kRegistered = [] {
  AddDemoStep({"CovRGB555ToRGB32", [](const Image& src, Timer& time) {
                 // Packing stays outside the timed call, so only the expander is measured. The
                 // flag chooses 5-5-5 words here and 5-6-5 in the next step.
                 const std::vector<uint8_t> words = PackRgb16(src, false);
                 Image out = Rgb32Like(src);
                 time([&] { CovRGB555ToRGB32(words.data(), out.bytes.data(), src.width, src.height); });
                 return DemoResult{out, "RGB555 input"};
               }});
  AddDemoStep({"CovRGB565ToRGB32", [](const Image& src, Timer& time) {
                 const std::vector<uint8_t> words = PackRgb16(src, true);
                 Image out = Rgb32Like(src);
                 time([&] { CovRGB565ToRGB32(words.data(), out.bytes.data(), src.width, src.height); });
                 return DemoResult{out, "RGB565 input"};
               }});
  AddDemoStep({"CovRGB24ToRGB32", [](const Image& src, Timer& time) {
                 Image out = Rgb32Like(src);
                 // The source already holds three bytes per pixel, so it goes in without packing.
                 time([&] { CovRGB24ToRGB32(src.bytes.data(), out.bytes.data(), src.width, src.height, 0); });
                 return DemoResult{out, "lossless"};
               }});
  return true;
}();

}  // namespace
}  // namespace pimconv::tool
