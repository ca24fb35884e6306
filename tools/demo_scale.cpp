// Demo steps of the frame resizer: the picture as RGB24, RGB32 and YV12, resized to half, to
// double and to 1366x768. YV12 frames are made from the picture and shown again in RGB with the
// BT.601 studio-range equations in floating point, which is plenty for looking at them.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "demo.h"
#include "pimconv.h"

namespace pimconv::tool {
namespace {

uint8_t Clamp8(double v) { return static_cast<uint8_t>(std::clamp(std::lround(v), 0L, 255L)); }

size_t FrameBytes(int32_t format, int w, int h) {
  const size_t pixels = static_cast<size_t>(w) * h;
  if (format == VIF_YV12) return pixels * 5 / 4 + static_cast<size_t>(w / 2) * (h / 2);
  return pixels * (format == VIF_RGB24 ? 3 : 4);
}

// One contiguous YV12 frame: luma, then the two chroma planes (U, V) of 2x2 block means.
std::vector<uint8_t> ToYv12(const Image& im) {
  const int w = im.width, h = im.height, cw = w / 2;
  std::vector<uint8_t> f(FrameBytes(VIF_YV12, w, h));
  uint8_t* u = f.data() + static_cast<size_t>(w) * h;
  uint8_t* v = f.data() + static_cast<size_t>(w) * h * 5 / 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      const uint8_t* p = im.Row(y) + x * im.bytesPerPixel;
      f[static_cast<size_t>(y) * w + x] = Clamp8(16 + 0.257 * p[2] + 0.504 * p[1] + 0.098 * p[0]);
    }
  }
  for (int y = 0; y < h / 2; ++y) {
    for (int x = 0; x < cw; ++x) {
      double r = 0, g = 0, b = 0;
      for (int k = 0; k < 4; ++k) {
        const uint8_t* p = im.Row(2 * y + k / 2) + (2 * x + k % 2) * im.bytesPerPixel;
        b += p[0] / 4.0, g += p[1] / 4.0, r += p[2] / 4.0;
      }
      u[y * cw + x] = Clamp8(128 - 0.148 * r - 0.291 * g + 0.439 * b);
      v[y * cw + x] = Clamp8(128 + 0.439 * r - 0.368 * g - 0.071 * b);
    }
  }
  return f;
}

Image FromYv12(const std::vector<uint8_t>& f, int w, int h) {
  Image out{w, h, 3, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  const int cw = w / 2;
  const uint8_t* u = f.data() + static_cast<size_t>(w) * h;
  const uint8_t* v = f.data() + static_cast<size_t>(w) * h * 5 / 4;
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      // Odd sizes: the last row and column share the chroma of the one before.
      const size_t c = static_cast<size_t>(std::min(y / 2, h / 2 - 1)) * cw + std::min(x / 2, cw - 1);
      const double luma = 1.164 * (f[static_cast<size_t>(y) * w + x] - 16);
      const double cb = u[c] - 128.0, cr = v[c] - 128.0;
      uint8_t* p = out.Row(y) + 3 * x;
      p[0] = Clamp8(luma + 2.018 * cb);
      p[1] = Clamp8(luma - 0.391 * cb - 0.813 * cr);
      p[2] = Clamp8(luma + 1.596 * cr);
    }
  }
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
