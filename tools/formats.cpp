/*
 * Ties each pixel format to its command-line name, its library constant and its bytes per pixel,
 * and derives the size and plane layout of a frame from them. The queries by format look up a row
 * of kFormats through InfoOf, so a new enumerator needs a row there. FrameBytes decides which
 * sizes are acceptable; Describe asks it first, then has the library fill in the planes, and ends
 * in a Failure if either refuses.
 */
#include "formats.h"

#include <limits>
#include <utility>

#include "failure.h"

namespace pimconv::tool {

namespace {

// A bytesPerPixel of 0 is the mark IsPlanar tests for, so a packed format must never have it.
struct FormatInfo {
  Format format;
  const char* name;
  pimconv_format library;
  int bytesPerPixel;  // packed formats; 0 for planar ones
};

// Both planar formats carry the same library constant; Describe tells them apart by swapping the
// chroma planes. FormatNames lists the names in this order.
const FormatInfo kFormats[] = {
    {Format::kBgr24, "bgr24", PIMCONV_FORMAT_BGR24, 3},
    {Format::kBgr0, "bgr0", PIMCONV_FORMAT_BGRX, 4},
    {Format::k0rgb, "0rgb", PIMCONV_FORMAT_XRGB, 4},
    {Format::kRgb0, "rgb0", PIMCONV_FORMAT_RGBX, 4},
    {Format::k0bgr, "0bgr", PIMCONV_FORMAT_XBGR, 4},
    {Format::kRgb555, "rgb555le", PIMCONV_FORMAT_RGB555, 2},
    {Format::kRgb565, "rgb565le", PIMCONV_FORMAT_RGB565, 2},
    {Format::kYuyv422, "yuyv422", PIMCONV_FORMAT_YUY2, 2},
    {Format::kUyvy422, "uyvy422", PIMCONV_FORMAT_UYVY, 2},
    {Format::kYuv420p, "yuv420p", PIMCONV_FORMAT_YV12, 0},
    {Format::kYv12, "yv12", PIMCONV_FORMAT_YV12, 0},
};

const std::pair<const char*, Format> kAliases[] = {
    {"yuy2", Format::kYuyv422},  {"uyvy", Format::kUyvy422},  {"i420", Format::kYuv420p},
    {"rgb555", Format::kRgb555}, {"rgb565", Format::kRgb565},
};

const FormatInfo& InfoOf(Format format) {
  for (const FormatInfo& info : kFormats) {
    if (info.format == format) return info;
  }
  return kFormats[0];  // unreachable: every enumerator has a row
}

constexpr uint64_t kLimit = std::numeric_limits<int32_t>::max();

}  // namespace

std::string ToString(Size size) {
  return std::to_string(size.width) + "x" + std::to_string(size.height);
}

// Matches exactly, case included: "yuy2" is found among the aliases, "YUY2" gives nothing.
std::optional<Format> FormatByName(const std::string& name) {
  for (const FormatInfo& info : kFormats) {
    if (name == info.name) return info.format;
  }
  for (const auto& [alias, format] : kAliases) {
    if (name == alias) return format;
  }
  return std::nullopt;
}

const char* NameOf(Format format) { return InfoOf(format).name; }

std::string FormatNames() {
  std::string names;
  for (const FormatInfo& info : kFormats)
    names += std::string(names.empty() ? "" : ", ") + info.name;
  return names;
}

pimconv_format LibraryFormat(Format format) { return InfoOf(format).library; }

bool IsPlanar(Format format) { return InfoOf(format).bytesPerPixel == 0; }

// Works by exclusion: another packed format that is not RGB has to be named here too, or it counts
// as RGB.
bool IsPackedRgb(Format format) {
  return !IsPlanar(format) && format != Format::kYuyv422 && format != Format::kUyvy422;
}

std::optional<size_t> FrameBytes(Format format, Size size) {
  if (size.width < 1 || size.height < 1) return std::nullopt;
  const uint64_t w = static_cast<uint64_t>(size.width), h = static_cast<uint64_t>(size.height);
  // Both factors are below 2^31, so the 64-bit product cannot overflow before it is compared.
  if (w * h > kLimit) return std::nullopt;
  uint64_t row = 0, total = 0;
  if (IsPlanar(format)) {
    row = w;  // the luma plane is the largest
    // Chroma halves round up, so odd sizes keep their last column and row: 5x3 gives 15 + 2 * 3 *
    // 2 = 27 bytes.
    total = w * h + 2 * ((w + 1) / 2) * ((h + 1) / 2);
  } else {
    const bool pairs = format == Format::kYuyv422 || format == Format::kUyvy422;
    // Two pixels share four bytes in the 4:2:2 formats, so an odd width is padded to a whole pair:
    // 5 pixels take 12 bytes, not 10.
    row = pairs ? (w + 1) / 2 * 4 : w * static_cast<uint64_t>(InfoOf(format).bytesPerPixel);
    total = row * h;
  }
  if (row > kLimit || row * h > kLimit) return std::nullopt;
  return static_cast<size_t>(total);
}

pimconv_frame Describe(Format format, Size size, uint8_t* data, bool bottomUp) {
  pimconv_frame frame{};
  const std::optional<size_t> bytes = FrameBytes(format, size);
  const pimconv_status status = bytes ? pimconv_frame_layout(&frame, LibraryFormat(format),
                                                             size.width, size.height, data, *bytes)
                                      : PIMCONV_ERR_SIZE;
  // Sizes are checked when they are read, so the library refusing one here is a fault of ours.
  if (status != PIMCONV_OK) {
    Fail(std::string("internal error: no layout for ") + NameOf(format) + " " + ToString(size) +
         ": " + pimconv_status_text(status));
  }
  // The library lays a YV12 buffer out as Y, V, U; yuv420p holds U before V.
  if (format == Format::kYuv420p) std::swap(frame.planes[1].data, frame.planes[2].data);
  frame.bottom_up = bottomUp && !IsPlanar(format);
  return frame;
}

}  // namespace pimconv::tool
