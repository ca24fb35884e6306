// The built-in test picture and small image helpers for the tool.
#ifndef PIMCONV_TOOLS_PICTURE_H
#define PIMCONV_TOOLS_PICTURE_H

#include <cstddef>
#include <cstdint>
#include <vector>

namespace pimconv::tool {

// Pixels of `bytesPerPixel` bytes each, rows packed without gaps; channels B, G, R(, X).
struct Image {
  int width = 0, height = 0, bytesPerPixel = 0;
  std::vector<uint8_t> bytes;

  uint8_t* Row(int r) { return bytes.data() + static_cast<size_t>(r) * width * bytesPerPixel; }
  const uint8_t* Row(int r) const {
    return bytes.data() + static_cast<size_t>(r) * width * bytesPerPixel;
  }
};

// Colour bars on top, grey and colour gradients in the middle, fine detail (one-pixel lines,
// checkerboards, a zone plate) at the bottom; B, G, R pixels.
Image MakeTestPicture(int width = 640, int height = 480);

// Repacks B, G, R(, X) pixels to another byte count per pixel (3 or 4; X written as 255).
Image Repack(const Image& image, int bytesPerPixel);

// B, G, R pixels packed into little-endian 16-bit words: 5 bits per channel, or 5-6-5 with
// `green6`.
std::vector<uint8_t> PackRgb16(const Image& image, bool green6);

// Peak signal-to-noise ratio over the B, G, R channels of two images of one size, in dB.
double Psnr(const Image& a, const Image& b);

// FNV-1a over the bytes.
uint32_t Checksum(const std::vector<uint8_t>& bytes);

}  // namespace pimconv::tool

#endif
