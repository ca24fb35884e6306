/* One converter and the checked interface through the installed C interface: a white RGB555
 * pixel, both ways. */
#include <pimconv.h>

int main(void) {
  uint8_t src[2] = {0xFF, 0x7F};
  uint8_t dst[4] = {0}, checked[4] = {0};
  pimconv_frame from, to;
  CovRGB555ToRGB32(src, dst, 1, 1);
  if (pimconv_frame_layout(&from, PIMCONV_FORMAT_RGB555, 1, 1, src, sizeof src) != PIMCONV_OK ||
      pimconv_frame_layout(&to, PIMCONV_FORMAT_BGRX, 1, 1, checked, sizeof checked) != PIMCONV_OK ||
      pimconv_convert(&from, &to) != PIMCONV_OK) {
    return 1;
  }
  return dst[0] == 0xF8 && dst[1] == 0xF8 && dst[2] == 0xF8 && dst[3] == 0 && checked[0] == 0xF8 &&
                 checked[3] == 0
             ? 0
             : 1;
}
