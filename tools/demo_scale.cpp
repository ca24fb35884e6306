// Demo steps of the frame resizer: the picture as RGB24, RGB32 and YV12, resized to half, to
// double and to 1366x768. YV12 frames are made from the picture and shown again in RGB by the
// library's own converters.
#include <cstdint>
#include <string>
#include <vector>

#include "demo.h"
#include "pimconv.h"

namespace pimconv::tool {
namespace {

size_t FrameBytes(int32_t format, int w, int h) {
  const size_t pixels = static_cast<size_t>(w) * h;
  if (format == VIF_YV12) return pixels * 5 / 4 + static_cast<size_t>(w / 2) * (h / 2);
  return pixels * (format == VIF_RGB24 ? 3 : 4);
}

// The planes of one contiguous YV12 frame (even sizes): luma, then U at w*h, V at w*h*5/4.
struct Planes {
  uint8_t *y, *u, *v;
};

Planes PlanesOf(std::vector<uint8_t>& frame, int w, int h) {
  const size_t pixels = static_cast<size_t>(w) * h;
  return {frame.data(), frame.data() + pixels, frame.data() + pixels * 5 / 4};
}

// B, G, R pixels to and from the library's R, G, B, X layout, which its converters take.
void SwapRedBlue(const uint8_t* from, int fromBpp, uint8_t* to, int toBpp, size_t pixels) {
  for (size_t i = 0; i < pixels; ++i, from += fromBpp, to += toBpp) {
    to[0] = from[2], to[1] = from[1], to[2] = from[0];
  }
}

std::vector<uint8_t> ToYv12(const Image& im) {
  const size_t pixels = static_cast<size_t>(im.width) * im.height;
  std::vector<uint8_t> rgba(pixels * 4, 255), frame(FrameBytes(VIF_YV12, im.width, im.height));
  SwapRedBlue(im.bytes.data(), im.bytesPerPixel, rgba.data(), 4, pixels);
  const Planes p = PlanesOf(frame, im.width, im.height);
  CovRGBAToYV12(rgba.data(), im.width * 4, p.y, p.u, p.v, im.width, im.width / 2, im.width,
                im.height, 0);
  return frame;
}

Image FromYv12(std::vector<uint8_t>& frame, int w, int h) {
  const size_t pixels = static_cast<size_t>(w) * h;
  std::vector<uint8_t> rgba(pixels * 4);
  const Planes p = PlanesOf(frame, w, h);
  CovYV12ToRGBA(rgba.data(), w * 4, p.y, p.u, p.v, w, w / 2, w, h, 0);
  Image out{w, h, 3, std::vector<uint8_t>(pixels * 3)};
  SwapRedBlue(rgba.data(), 4, out.bytes.data(), 3, pixels);
  return out;
}

struct Target {
  const char* name;
  int width, height;
};

const Target kTargets[] = {{"half", 320, 240}, {"double", 1280, 960}, {"1366x768", 1366, 768}};

struct Format {
  const char* name;
  int32_t code;
};

const Format kFormats[] = {{"RGB24", VIF_RGB24}, {"RGB32", VIF_RGB32}, {"YV12", VIF_YV12}};

DemoResult Resize(const Image& picture, const Format& format, const Target& target, Timer& time) {
  std::vector<uint8_t> src =
      format.code == VIF_YV12 ? ToYv12(picture) : Repack(picture, format.code == VIF_RGB24 ? 3 : 4).bytes;
  std::vector<uint8_t> dst(FrameBytes(format.code, target.width, target.height));
  CCovRGBYV12Resize resizer;
  _VIFHead from{format.code, picture.width, picture.height};
  _VIFHead to{format.code, target.width, target.height};
  if (resizer.Init(&from, &to, 0) != 1) return DemoResult{picture, "Init failed"};
  int ok = 0;
  time([&] { ok = resizer.Convert(src.data(), dst.data()); });
  const std::string note = std::to_string(picture.width) + "x" + std::to_string(picture.height) +
                           " -> " + std::to_string(target.width) + "x" + std::to_string(target.height) +
                           (ok == 1 ? "" : ", Convert failed");
  if (format.code == VIF_YV12) return DemoResult{FromYv12(dst, target.width, target.height), note};
  return DemoResult{Image{target.width, target.height, format.code == VIF_RGB24 ? 3 : 4, dst}, note};
}

const bool kRegistered = [] {
  for (const Format& format : kFormats) {
    for (const Target& target : kTargets) {
      AddDemoStep({std::string("Resize") + format.name + "_" + target.name,
                   [format, target](const Image& src, Timer& time) {
                     return Resize(src, format, target, time);
                   }});
    }
  }
  return true;
}();

}  // namespace
}  // namespace pimconv::tool
