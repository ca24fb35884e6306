// Independent model of the RGB-to-YUV equations for the tests: real-number weights and an
// explicit floor, so that a wrong shift, a truncating division or a swapped weight in the library
// shows up as a difference.
#ifndef PIMCONV_TESTS_RGB_YUV_MODEL_H
#define PIMCONV_TESTS_RGB_YUV_MODEL_H

#include <cmath>
#include <cstdint>

namespace pimconv::test {

struct Rgb {
  int r, g, b;
};

inline int ModelLuma(Rgb p) {
  return static_cast<int>(std::floor((66.0 * p.r + 129.0 * p.g + 25.0 * p.b) / 256.0)) + 16;
}

// Chroma of a 2 x 2 block given as its four pixels.
inline int ModelU(const Rgb (&px)[4]) {
  double sum = 0;
  for (const Rgb& p : px) sum += 112.0 * p.b - 74.0 * p.g - 38.0 * p.r;
  return static_cast<int>(std::floor(sum / 1024.0)) + 128;
}
inline int ModelV(const Rgb (&px)[4]) {
  double sum = 0;
  for (const Rgb& p : px) sum += 112.0 * p.r - 94.0 * p.g - 18.0 * p.b;
  return static_cast<int>(std::floor(sum / 1024.0)) + 128;
}

}  // namespace pimconv::test

#endif
