// Pixel formats by their ffmpeg names, and the layout of one frame as files hold it: rows packed
// without gaps, planar frames plane after plane.
#ifndef PIMCONV_TOOLS_FORMATS_H
#define PIMCONV_TOOLS_FORMATS_H

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "pimconv.h"

namespace pimconv::tool {

enum class Format {
  kBgr24,
  kBgr0,
  k0rgb,
  kRgb0,
  k0bgr,
  kRgb555,
  kRgb565,
  kYuyv422,
  kUyvy422,
  kYuv420p,  // planes Y, U, V
  kYv12,     // planes Y, V, U
};

struct Size {
  int32_t width = 0, height = 0;
  bool operator==(const Size& o) const { return width == o.width && height == o.height; }
  bool operator!=(const Size& o) const { return !(*this == o); }
};

std::string ToString(Size size);  // "352x288"

// The format a name or alias (yuy2, uyvy, i420, rgb555, rgb565) stands for.
std::optional<Format> FormatByName(const std::string& name);
const char* NameOf(Format format);
// Every name, for messages and help: "bgr24, bgr0, ...".
std::string FormatNames();

pimconv_format LibraryFormat(Format format);
bool IsPlanar(Format format);     // yuv420p, yv12
bool IsPackedRgb(Format format);  // the 32-, 24-, 16- and 15-bit RGB layouts

// Bytes of one frame as a file holds it, or nothing when the size is below 1 or past what the
// library takes (a pixel count, row or plane of more than 2^31 - 1 bytes). Checked before any
// buffer is made.
std::optional<size_t> FrameBytes(Format format, Size size);

// The library's description of a frame held as a file holds it, in `data` of FrameBytes bytes.
// `bottomUp` matters for packed formats only.
pimconv_frame Describe(Format format, Size size, uint8_t* data, bool bottomUp = false);

}  // namespace pimconv::tool

#endif
