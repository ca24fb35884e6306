// PNG files in and out through libpng. Pictures come in as B, G, R rows (palette, grey, 16-bit
// and alpha images reduced to 8-bit RGB on reading) and go out as 8-bit RGB.
#ifndef PIMCONV_TOOLS_PNG_IO_H
#define PIMCONV_TOOLS_PNG_IO_H

#include <cstdint>
#include <string>
#include <vector>

#include "files.h"
#include "formats.h"
#include "picture.h"

namespace pimconv::tool {

constexpr char kPngSignature[] = "\x89PNG\r\n\x1a\n";

// Reads a whole PNG as bgr24 rows. Throws Failure naming the file when it cannot be read or its
// size is past the library's limits (checked before the picture is allocated).
void ReadPng(InputFile& in, Size& size, std::vector<uint8_t>& bgr24);

// Where R, G and B sit in a pixel of `bytesPerPixel` bytes.
struct RgbBytes {
  int bytesPerPixel, r, g, b;
};

// Writes rows of `stride` bytes as an 8-bit RGB PNG. Throws Failure naming the file.
void WritePng(OutputFile& out, const uint8_t* data, size_t stride, Size size, RgbBytes layout);

// For the demo: B, G, R(, X) pixels to `path`; false with a message in `error` on failure.
bool WritePng(const std::string& path, const Image& image, std::string& error);

}  // namespace pimconv::tool

#endif
