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

// Pixels 0..15 in order from the even pixels 0, 2, .., 14 (even[0], then even[1]) and the odd ones.
template <class L>
inline void InterleaveEvenOdd32(const typename L::V (&even)[2], const typename L::V (&odd)[2],
                                typename L::V (&run)[4]) {
  run[0] = L::UnpackLo32(even[0], odd[0]);
  run[1] = L::UnpackHi32(even[0], odd[0]);
  run[2] = L::UnpackLo32(even[1], odd[1]);
  run[3] = L::UnpackHi32(even[1], odd[1]);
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
  InterleaveEvenOdd32<L>(even, odd, run);
}

// The same run where byte 3 of every pixel is 255, from the 16-bit values of bytes 0, 1 and 2 of
// the even pixels ([0]) and of the odd ones ([1]), clamped to bytes here. Bytes 0 and 1 are packed
// a parity at a time (the odd ones swapped, to meet their byte 2 in the high half), byte 2 of both
// parities together: still three packs, but each parity's pixels are finished apart, so
// fewer values wait for the other parity's.
template <class L>
inline void Rgb32x16Opaque3(const typename L::V (&byte0)[2], const typename L::V (&byte1)[2],
                            const typename L::V (&byte2)[2], typename L::V (&run)[4]) {
  using V = typename L::V;
  const V opaque = L::Splat16(-1), third = L::PackUSat16(byte2[0], byte2[1]);
  const V even = L::PackUSat16(byte0[0], byte1[0]), odd = L::PackUSat16(byte1[1], byte0[1]);
  // Bytes 0 and 2 of each pixel paired, and bytes 1 and 3.
  const V evenFirst = L::UnpackLo8(even, third), evenSecond = L::UnpackHi8(even, opaque);
  const V oddFirst = L::UnpackHi8(odd, third), oddSecond = L::UnpackLo8(odd, opaque);
  const V evenPixels[2] = {L::UnpackLo8(evenFirst, evenSecond),
                           L::UnpackHi8(evenFirst, evenSecond)};
  const V oddPixels[2] = {L::UnpackLo8(oddFirst, oddSecond), L::UnpackHi8(oddFirst, oddSecond)};
  InterleaveEvenOdd32<L>(evenPixels, oddPixels, run);
}

// Pixels in order (as StoreRgb32x16 has them) from the 16-bit values of each channel's even
// pixels and odd ones, clamped to bytes here, the channels at byte positions R, G and B and 255
// at X. Each parity is packed as soon as its values are made (Pack), fewer values then wait for
// the other parity's: the two channels of the pixels' 16-bit half without X together, so that
// one byte unpack each puts them in column order once both parities are in; the channel beside
// X with 255s, so that one unpack puts it in column order too. No dword interleave is left.
template <class L, int R, int G, int B, int X>
class Rgb32Parities {
 public:
  using V = typename L::V;

  // The even pixels (parity 0), then the odd ones (parity 1): make(c) makes the parity's values
  // of channel c (0 red, 1 green, 2 blue), each as it is packed. The channel beside X first: it
  // is packed alone, leaving one register live while the other two are made (measured 1-2%
  // faster than the reverse order in the DLL).
  template <class Make>
  void Pack(int parity, Make make) {
    beside_[parity] = L::PackUSat16(make(ChannelAt(X ^ 1)), L::Splat16(255));
    const V first = make(ChannelAt(2 * kPlainHalf));
    plain_[parity] = L::PackUSat16(first, make(ChannelAt(2 * kPlainHalf + 1)));
  }

  void Build(V (&run)[4]) const {
    const V first = L::UnpackLo8(plain_[0], plain_[1]);
    const V second = L::UnpackHi8(plain_[0], plain_[1]);
    const V plain[2] = {L::UnpackLo8(first, second), L::UnpackHi8(first, second)};
    const V beside = L::UnpackLo8(beside_[0], beside_[1]), ones = L::Splat16(-1);
    V withX[2];
    if constexpr (X % 2 == 1) {
      withX[0] = L::UnpackLo8(beside, ones);
      withX[1] = L::UnpackHi8(beside, ones);
    } else {
      withX[0] = L::UnpackLo8(ones, beside);
      withX[1] = L::UnpackHi8(ones, beside);
    }
    const V* low = kPlainHalf == 0 ? plain : withX;
    const V* high = kPlainHalf == 0 ? withX : plain;
    run[0] = L::UnpackLo16(low[0], high[0]);
    run[1] = L::UnpackHi16(low[0], high[0]);
    run[2] = L::UnpackLo16(low[1], high[1]);
    run[3] = L::UnpackHi16(low[1], high[1]);
  }

 private:
  static constexpr int kPlainHalf = X < 2 ? 1 : 0;  // the 16-bit half without X

  // The channel at byte position `at` (not X's).
  static constexpr int ChannelAt(int at) { return at == R ? 0 : at == G ? 1 : 2; }

  V plain_[2], beside_[2];
};

}  // namespace pimconv::simd

#endif
