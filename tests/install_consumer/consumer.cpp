// The installed C++ interface: a converter and a resizer.
#include <pimconv.h>

int main() {
  const uint8_t src[3] = {1, 2, 3};
  uint8_t dst[4] = {0};
  CovRGB24ToRGB32(src, dst, 1, 1, 0);
  _VIFHead from{VIF_RGB24, 8, 8}, to{VIF_RGB24, 4, 4};
  CCovRGBYV12Resize resize;
  const bool converted = dst[0] == 1 && dst[1] == 2 && dst[2] == 3 && dst[3] == 255;
  return converted && resize.Init(&from, &to, 0) == 1 ? 0 : 1;
}
