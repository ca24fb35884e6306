/* One converter through the installed C interface: a white RGB555 pixel. */
#include <pimconv.h>

int main(void) {
  const uint8_t src[2] = {0xFF, 0x7F};
  uint8_t dst[4] = {0};
  CovRGB555ToRGB32(src, dst, 1, 1);
  return dst[0] == 0xF8 && dst[1] == 0xF8 && dst[2] == 0xF8 && dst[3] == 0 ? 0 : 1;
}
