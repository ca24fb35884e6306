// The installed C++ interface: a converter, a resizer, and the checked interface's C++ layer.
#include <pimconv.h>

#include <pimconv.hpp>

int main() {
  const uint8_t src[3] = {1, 2, 3};
  uint8_t dst[4] = {0};
  CovRGB24ToRGB32(src, dst, 1, 1, 0);
  _VIFHead from{VIF_RGB24, 8, 8}, to{VIF_RGB24, 4, 4};
  CCovRGBYV12Resize resize;
  // The 24-bit source has no fourth byte, so the converter has to fill it with 255.
  const bool converted = dst[0] == 1 && dst[1] == 2 && dst[2] == 3 && dst[3] == 255;

  uint8_t bgr[3] = {4, 5, 6}, bgrx[4] = {0};
  pimconv::Frame in, out;
  const bool checked = in.Layout(PIMCONV_FORMAT_BGR24, 1, 1, bgr, sizeof bgr).ok() &&
                       out.Layout(PIMCONV_FORMAT_BGRX, 1, 1, bgrx, sizeof bgrx).ok() &&
                       pimconv::convert(in, out).ok() && bgrx[0] == 4 && bgrx[3] == 255;
  pimconv::Resizer resizer;
  // One frame serves as source and destination; the status is checked, not the pixels.
  const bool resized = resizer.resize(in, in).ok();
  // Init must return 1 for the 8 x 8 to 4 x 4 setup, or the program exits with 1.
  return converted && checked && resized && resize.Init(&from, &to, 0) == 1 ? 0 : 1;
}
