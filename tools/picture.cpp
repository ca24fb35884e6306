/*
 * Draws a synthetic picture and provides helpers that repack, compare and fingerprint pixel data.
 * Pixels are addressed by index times bytesPerPixel with blue first, which lets Repack, PackRgb16
 * and Psnr take 3-byte and 4-byte images alike. No state is kept between calls; the helpers leave
 * their inputs unchanged and return a new result.
 */
#include "picture.h"

#include <algorithm>
#include <cmath>

namespace pimconv::tool {

namespace {

// Clamping comes before the rounding 0.5, so the largest value is 255.5, which truncates to 255
// and cannot wrap to 0.
uint8_t Byte(double v) { return static_cast<uint8_t>(std::clamp(v, 0.0, 255.0) + 0.5); }

void Put(Image& im, int x, int y, uint8_t r, uint8_t g, uint8_t b) {
  uint8_t* p = im.Row(y) + x * 3;
  p[0] = b;
  p[1] = g;
  p[2] = r;
}

}  // namespace

Image MakeTestPicture(int width, int height) {
  Image im{width, height, 3, std::vector<uint8_t>(static_cast<size_t>(width) * height * 3)};
  static const uint8_t kBars[8][3] = {{235, 235, 235}, {235, 235, 16}, {16, 235, 235},
                                      {16, 235, 16},   {235, 16, 235}, {235, 16, 16},
                                      {16, 16, 235},   {16, 16, 16}};
  const int barsEnd = height / 3, gradientsEnd = 2 * height / 3;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      if (y < barsEnd) {
        // Eight equal bars: at width 640 each is 80 pixels wide, so x = 80 starts bar 1 and x =
        // 639 is in bar 7.
        const uint8_t* c = kBars[std::min(7, x * 8 / width)];
        Put(im, x, y, c[0], c[1], c[2]);
      } else if (y < gradientsEnd) {
        const double t = static_cast<double>(x) / (width - 1);
        // Splits the middle third into four bands. At height 480 it spans rows 160 to 319, so row
        // 200 gives 40 * 4 / 160 = band 1.
        const int band = (y - barsEnd) * 4 / (gradientsEnd - barsEnd);
        const uint8_t v = Byte(255 * t);
        if (band == 0) Put(im, x, y, v, v, v);
        if (band == 1) Put(im, x, y, v, 0, 255 - v);
        if (band == 2) Put(im, x, y, 0, v, 255 - v);
        // The offsets 2.09 and 4.19 put the three channels about a third of a cycle apart, so the
        // hue runs through a full circle across the width.
        if (band == 3) Put(im, x, y, Byte(128 + 127 * std::sin(6.28 * t)), Byte(128 + 127 * std::sin(6.28 * t + 2.09)), Byte(128 + 127 * std::sin(6.28 * t + 4.19)));
      } else if (x < width / 3) {
        const uint8_t v = ((x / 1 + y / 1) & 1) ? 235 : 16;  // one-pixel checkerboard
        Put(im, x, y, v, v, v);
      } else if (x < 2 * width / 3) {
        const uint8_t v = (x & 1) ? 255 : ((y & 2) ? 0 : 128);  // lines of one and two pixels
        Put(im, x, y, v, 0, 255 - v);
      } else {
        // The centre of the bottom right region: column 533.3 and row 400 at 640x480. The cosine's
        // phase grows with the squared distance from it, so the rings get finer outwards.
        const double cx = x - 5.0 * width / 6, cy = y - (gradientsEnd + height) / 2.0;
        const uint8_t v = Byte(128 + 127 * std::cos((cx * cx + cy * cy) / 40.0));  // zone plate
        Put(im, x, y, v, v, v);
      }
    }
  }
  return im;
}

// The source's fourth byte, if there is one, is dropped rather than copied.
Image Repack(const Image& image, int bytesPerPixel) {
  Image out{image.width, image.height, bytesPerPixel,
            std::vector<uint8_t>(static_cast<size_t>(image.width) * image.height * bytesPerPixel)};
  const size_t pixels = static_cast<size_t>(image.width) * image.height;
  for (size_t i = 0; i < pixels; ++i) {
    const uint8_t* s = &image.bytes[i * image.bytesPerPixel];
    uint8_t* d = &out.bytes[i * bytesPerPixel];
    for (int k = 0; k < 3; ++k) d[k] = s[k];
    if (bytesPerPixel == 4) d[3] = 255;
  }
  return out;
}

std::vector<uint8_t> PackRgb16(const Image& image, bool green6) {
  std::vector<uint8_t> out(static_cast<size_t>(image.width) * image.height * 2);
  for (size_t i = 0; i < out.size() / 2; ++i) {
    const uint8_t* p = &image.bytes[i * image.bytesPerPixel];
    // Low bits are cut off, not rounded. Pure red becomes 0xF800 with `green6` and 0x7C00 without,
    // where the top bit stays 0.
    const unsigned w = green6 ? ((p[2] >> 3) << 11) | ((p[1] >> 2) << 5) | (p[0] >> 3)
                              : ((p[2] >> 3) << 10) | ((p[1] >> 3) << 5) | (p[0] >> 3);
    out[2 * i] = static_cast<uint8_t>(w);
    out[2 * i + 1] = static_cast<uint8_t>(w >> 8);
  }
  return out;
}

// Only the size of `a` is used, so `b` must have at least as many pixels. A fourth byte is
// ignored. Identical pictures give infinity; a difference of 1 in every channel gives a mean
// square error of 1, about 48.1 dB.
double Psnr(const Image& a, const Image& b) {
  double sum = 0;
  const size_t pixels = static_cast<size_t>(a.width) * a.height;
  for (size_t i = 0; i < pixels; ++i) {
    for (int k = 0; k < 3; ++k) {
      const double d = double(a.bytes[i * a.bytesPerPixel + k]) - b.bytes[i * b.bytesPerPixel + k];
      sum += d * d;
    }
  }
  const double mse = sum / (3.0 * static_cast<double>(pixels));
  return mse == 0 ? INFINITY : 10 * std::log10(255.0 * 255.0 / mse);
}

// The multiplication wraps modulo 2^32 by design of the hash, and empty input returns the starting
// value.
uint32_t Checksum(const std::vector<uint8_t>& bytes) {
  uint32_t h = 2166136261u;
  for (uint8_t b : bytes) h = (h ^ b) * 16777619u;
  return h;
}

}  // namespace pimconv::tool
