/*
 * Converts an in-memory B, G, R picture to an RGB PNG one row at a time, using a single row
 * buffer, so no second full picture is needed. After the file opens, every outcome runs through
 * the same cleanup at the end, with `ok` carrying the result there.
 */
#include "png_write.h"

#include <png.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

namespace pimconv::tool {

bool WritePng(const std::string& path, const Image& image, std::string& error) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (file == nullptr) {
    error = path + ": " + std::strerror(errno);
    return false;
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  std::vector<uint8_t> row(static_cast<size_t>(image.width) * 3);
  bool ok = png != nullptr && info != nullptr;
  // libpng reports errors by jumping back here, which clears `ok` and skips the writing block.
  // `row` is built earlier so that the jump never passes over its construction.
  if (ok && setjmp(png_jmpbuf(png)) != 0) ok = false;
  if (ok) {
    png_init_io(png, file);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < image.height; ++y) {
      const uint8_t* s = image.Row(y);
      for (int x = 0; x < image.width; ++x) {
        row[3 * x + 0] = s[x * image.bytesPerPixel + 2];
        row[3 * x + 1] = s[x * image.bytesPerPixel + 1];
        row[3 * x + 2] = s[x * image.bytesPerPixel + 0];
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
  }
  if (!ok) error = path + ": the PNG could not be written";
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  // Buffered bytes may fail to reach the disk only at close; an earlier error keeps its own
  // message.
  if (std::fclose(file) != 0 && ok) {
    error = path + ": " + std::strerror(errno);
    ok = false;
  }
  return ok;
}

}  // namespace pimconv::tool
