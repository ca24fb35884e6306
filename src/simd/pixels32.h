// 32-bit pixels: sixteen of them made from the bytes of each of their four positions.
#ifndef PIMCONV_SIMD_PIXELS32_H
#define PIMCONV_SIMD_PIXELS32_H

#include <cstddef>
#include <cstdint>

namespace pimconv::simd {

// at[k] holds byte k of pixels 0..15 (one register per position); 64 bytes are stored.
template <class L>
inline void StoreRgb32x16(uint8_t* p, const typename L::V (&at)[4], std::ptrdiff_t span) {
  using V = typename L::V;
  const V leftLow = L::UnpackLo8(at[0], at[1]), rightLow = L::UnpackHi8(at[0], at[1]);
  const V leftHigh = L::UnpackLo8(at[2], at[3]), rightHigh = L::UnpackHi8(at[2], at[3]);
  const V run[4] = {L::UnpackLo16(leftLow, leftHigh), L::UnpackHi16(leftLow, leftHigh),
                    L::UnpackLo16(rightLow, rightHigh), L::UnpackHi16(rightLow, rightHigh)};
  L::StoreRun(p, run, span);
}

// The run StoreRgb32x16 stores (pixels 0..15 in order, 16 bytes a register), made from each
// position's bytes of the even pixels 0, 2, .., 14 (low 8 bytes of at[k]) and of the odd ones
// (high 8 bytes): the even and the odd pixels built apart, then interleaved.
template <class L>
inline void Rgb32x16EvenOdd(const typename L::V (&at)[4], typename L::V (&run)[4]) {
  using V = typename L::V;
  const V evenLow = L::UnpackLo8(at[0], at[1]), oddLow = L::UnpackHi8(at[0], at[1]);
  const V evenHigh = L::UnpackLo8(at[2], at[3]), oddHigh = L::UnpackHi8(at[2], at[3]);
  const V even[2] = {L::UnpackLo16(evenLow, evenHigh), L::UnpackHi16(evenLow, evenHigh)};
  const V odd[2] = {L::UnpackLo16(oddLow, oddHigh), L::UnpackHi16(oddLow, oddHigh)};
  run[0] = L::UnpackLo32(even[0], odd[0]);
  run[1] = L::UnpackHi32(even[0], odd[0]);
  run[2] = L::UnpackLo32(even[1], odd[1]);
  run[3] = L::UnpackHi32(even[1], odd[1]);
}

}  // namespace pimconv::simd

#endif
