/*
 * Decodes PNG pictures to packed B, G, R rows and encodes packed RGB pixels as 8-bit RGB PNGs,
 * with libpng moving its bytes through InputFile and OutputFile. The outer functions own the
 * PngState and the libpng structs; the Rows functions set the jump target and make the libpng
 * calls. Callbacks find the state through the error pointer and record the problem there. The
 * outer function then destroys the structs before it raises a Failure with that text.
 */
#include "png_io.h"

#include <png.h>

#include "failure.h"

namespace pimconv::tool {

namespace {

// What libpng's callbacks share with the code around them. libpng reports errors by longjmp, so
// everything that must survive one lives here, outside the frame that calls setjmp, and no C++
// exception crosses libpng: a Failure is caught, kept and turned into png_error.
struct PngState {
  // Only one of the two is set, depending on the direction; neither file is owned here.
  InputFile* in = nullptr;
  OutputFile* out = nullptr;
  std::string problem;  // the first problem; empty while all is well
  std::vector<uint8_t>* pixels = nullptr;
  std::vector<png_bytep> rows;
};

// The error pointer doubles as the I/O callbacks' user data, so the read and write functions are
// registered with a null pointer of their own.
PngState& StateOf(png_structp png) { return *static_cast<PngState*>(png_get_error_ptr(png)); }

// A problem already recorded is kept, because OnRead and OnWrite store theirs before calling
// png_error with that same text. libpng requires that this function does not return, hence the
// jump.
extern "C" void OnError(png_structp png, png_const_charp message) {
  PngState& state = StateOf(png);
  if (state.problem.empty()) state.problem = message;
  png_longjmp(png, 1);
}

extern "C" void OnWarning(png_structp, png_const_charp) {}

extern "C" void OnRead(png_structp png, png_bytep data, size_t n) {
  PngState& state = StateOf(png);
  size_t got = 0;
  try {
    got = state.in->Read(data, n);
  } catch (const Failure& failure) {
    // Drops the leading name and ": ", since ReadPng puts the name in front again: for "in.png"
    // the first 6 + 2 characters go.
    state.problem = failure.text.substr(state.in->Name().size() + 2);
  }
  if (state.problem.empty() && got < n) state.problem = "the file ends early";
  // Called after the catch block has ended, so the jump does not leave a handler with its
  // exception still alive.
  if (!state.problem.empty()) png_error(png, state.problem.c_str());
}

extern "C" void OnWrite(png_structp png, png_bytep data, size_t n) {
  PngState& state = StateOf(png);
  try {
    state.out->Write(data, n);
  } catch (const Failure& failure) {
    state.problem = failure.text.substr(state.out->Name().size() + 2);
  }
  if (!state.problem.empty()) png_error(png, state.problem.c_str());
}

extern "C" void OnFlush(png_structp) {}

// The read itself; false after a libpng error (the reason in state.problem).
bool ReadPngRows(png_structp png, png_infop info, PngState& state, Size& size) {
  // A libpng error in any call below comes back here as a nonzero return. The jump skips
  // destructors, so no local that owns memory may be alive across those calls.
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_read_fn(png, nullptr, OnRead);
  png_read_info(png, info);
  const png_uint_32 width = png_get_image_width(png, info);
  const png_uint_32 height = png_get_image_height(png, info);
  // The dimensions are unsigned 32-bit, so they are checked before the casts to int32_t, and the
  // frame size before any pixel memory is requested.
  const std::optional<size_t> bytes =
      width <= 0x7fffffff && height <= 0x7fffffff
          ? FrameBytes(Format::kBgr24, {static_cast<int32_t>(width), static_cast<int32_t>(height)})
          : std::nullopt;
  if (!bytes) {
    state.problem = "a picture of " + std::to_string(width) + "x" + std::to_string(height) +
                    " pixels is past the limits";
    return false;
  }
  size = {static_cast<int32_t>(width), static_cast<int32_t>(height)};
  png_set_expand(png);  // palette to RGB, grey below 8 bits to 8, transparency to alpha
  png_set_scale_16(png);
  png_set_strip_alpha(png);
  png_set_gray_to_rgb(png);
  png_set_bgr(png);
  png_set_interlace_handling(png);
  // Applies the conversions requested above to `info`, so the row size asked for next is the
  // converted one: 100 pixels of 16-bit RGBA go from 800 bytes to 300.
  png_read_update_info(png, info);
  // The row pointers are set width * 3 bytes apart, so longer rows would run into each other and
  // past the end of the buffer.
  if (png_get_rowbytes(png, info) != static_cast<size_t>(width) * 3) {
    state.problem = "unexpected row layout after conversion to 8-bit RGB";
    return false;
  }
  state.pixels->resize(*bytes);
  // The pointers are taken after `pixels` has its final size; a later resize could leave them
  // dangling.
  state.rows.resize(height);
  for (png_uint_32 y = 0; y < height; ++y)
    state.rows[y] = state.pixels->data() + size_t{y} * width * 3;
  png_read_image(png, state.rows.data());
  // Reads on to the end of the PNG, so a file cut off after its pixel data still fails.
  png_read_end(png, nullptr);
  return true;
}

// Expects state.rows to point at size.height rows of R, G, B bytes already.
bool WritePngRows(png_structp png, png_infop info, PngState& state, Size size) {
  if (setjmp(png_jmpbuf(png)) != 0) return false;
  png_set_write_fn(png, nullptr, OnWrite, OnFlush);
  png_set_IHDR(png, info, static_cast<png_uint_32>(size.width),
               static_cast<png_uint_32>(size.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, state.rows.data());
  png_write_end(png, nullptr);
  return true;
}

}  // namespace

// On failure `size` and `bgr24` may already have been changed, so callers must not use them then.
void ReadPng(InputFile& in, Size& size, std::vector<uint8_t>& bgr24) {
  PngState state;
  state.in = &in;
  state.pixels = &bgr24;
  png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && ReadPngRows(png, info, state, size);
  // Must come before Fail, whose exception would otherwise leave the structs allocated. Null is
  // passed for whatever was not created.
  png_destroy_read_struct(png ? &png : nullptr, info ? &info : nullptr, nullptr);
  if (!ok) {
    Fail(in.Name() + ": cannot read the PNG: " +
         (state.problem.empty() ? std::string("out of memory") : state.problem));
  }
}

// `stride` is the distance in bytes between row starts and may exceed the pixels' own width;
// `layout` gives the offset of each channel within a pixel. The file is not committed here: that
// is left to the caller.
void WritePng(OutputFile& out, const uint8_t* data, size_t stride, Size size, RgbBytes layout) {
  PngState state;
  state.out = &out;
  // The picture as 8-bit R, G, B rows, made before libpng starts.
  std::vector<uint8_t> rgb(static_cast<size_t>(size.width) * size.height * 3);
  state.rows.resize(static_cast<size_t>(size.height));
  for (int32_t y = 0; y < size.height; ++y) {
    const uint8_t* s = data + static_cast<size_t>(y) * stride;
    uint8_t* d = rgb.data() + static_cast<size_t>(y) * size.width * 3;
    state.rows[static_cast<size_t>(y)] = d;
    for (int32_t x = 0; x < size.width; ++x, s += layout.bytesPerPixel, d += 3) {
      d[0] = s[layout.r];
      d[1] = s[layout.g];
      d[2] = s[layout.b];
    }
  }
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, OnError, OnWarning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  const bool ok = info != nullptr && WritePngRows(png, info, state, size);
  png_destroy_write_struct(png ? &png : nullptr, info ? &info : nullptr);
  if (!ok) {
    Fail(out.Name() + ": cannot write the PNG: " +
         (state.problem.empty() ? std::string("out of memory") : state.problem));
  }
}

// Reports a Failure through `error` instead of throwing. If writing fails, `out` is destroyed
// before the handler runs, which removes the temporary file.
bool WritePng(const std::string& path, const Image& image, std::string& error) {
  try {
    OutputFile out(path);
    WritePng(out, image.bytes.data(), static_cast<size_t>(image.width) * image.bytesPerPixel,
             {image.width, image.height}, {image.bytesPerPixel, 2, 1, 0});
    // Reached only once the whole PNG is written; until then a file already at `path` stays as it
    // was.
    out.Commit();
    return true;
  } catch (const Failure& failure) {
    error = failure.text;
    return false;
  }
}

}  // namespace pimconv::tool
