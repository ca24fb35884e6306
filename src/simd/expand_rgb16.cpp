// 15- and 16-bit RGB widened to B, G, R, 0 pixels. The frame is one run of width x height
// pixels; the product wraps as a signed 32-bit value, and a run of 0 or less converts nothing.
#include <cstddef>
#include <cstdint>

#include "frame/walk.h"
#include "frame/words.h"
#include "pimconv.h"
#include "simd/expand.h"
#include "simd/pixels16.h"
#include "simd/vec128.h"

namespace pimconv::simd {

namespace {

// Eight pixels per 128-bit step: 16 source bytes into 32. Where the form has several steps,
// their columns come dealt (see Avx2Vec::LoadDealtEights), so the unpacks give the pixels in
// memory order, and red costs a shift: a wide register read one byte on would split a cache line
// every other step (measured slower). Otherwise red comes from the words by a shift and a mask,
// except on MMX for a format whose red fills the high byte: there its one mask on the bytes one
// on measured faster in spite of the split reads (elsewhere slower), and the source byte after
// the eight is read.
// Part by part where the form's register is several (MMX), each part's pixels stored before the
// next part's are made: the order the MMX form measures faster.
template <class L, class Format>
inline void WidenEight(const uint8_t* s, uint8_t* d) {
  if constexpr (L::kSteps > 1) {
    const typename L::V p = L::LoadDealtEights(s);
    const typename L::V low = Format::template BlueGreen<L>(p), red = Format::template Red<L>(p);
    const typename L::V run[2] = {L::UnpackLo16(low, red), L::UnpackHi16(low, red)};
    L::StoreDealtRun(d, run);
  } else {
    using Parts = LaneParts<L>;
    using P = typename Parts::Part;
    constexpr bool kRedFromHighBytes = Format::kRedFillsHighByte && Parts::kCount > 1;
    const typename L::V p = L::Load128(s, 16);
    typename L::V high = p;
    if constexpr (kRedFromHighBytes) high = Format::template RedFromHighBytes<L>(s, 16);
    ForEachPart<L>([&](auto part) {
      constexpr int kPart = decltype(part)::value;
      const typename P::V low = Format::template BlueGreen<P>(Parts::template Get<kPart>(p));
      const typename P::V red = kRedFromHighBytes
                                    ? Parts::template Get<kPart>(high)
                                    : Format::template Red<P>(Parts::template Get<kPart>(p));
      const typename P::V run[2] = {P::UnpackLo16(low, red), P::UnpackHi16(low, red)};
      P::StoreRun(d + 32 / Parts::kCount * kPart, run, 32);
    });
  }
}

template <class Form, class Format>
void WidenRun(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  const int32_t pixels =
      static_cast<int32_t>(static_cast<uint32_t>(width) * static_cast<uint32_t>(height));
  if (pixels < 1) return;
  // A step may read the first byte of the pixel after its eight, so the steps end before the
  // last pixel. Several steps run to a pass: a loop of one step is so short that its speed rests
  // on where its few instructions happen to lie (measured: up to half as long again). Two suffice
  // where the register is whole; MMX's two-step loop still moved by some 4% with a 16-byte shift
  // of its start, and four steps measured faster.
  constexpr int kStepsPerPass = LaneParts<Form>::kCount > 1 ? 4 : 2;
  const int32_t grouped = (pixels - 1) / 8 * 8;
  const int32_t passed = grouped / (8 * kStepsPerPass) * (8 * kStepsPerPass);
  const auto widen = [src, dst](auto lanes, std::ptrdiff_t x) {
    WidenEight<decltype(lanes), Format>(src + 2 * x, dst + 4 * x);
  };
  frame::ForEachLaneStep<Form>(passed, 8 * kStepsPerPass, [&widen](auto lanes, std::ptrdiff_t x) {
    for (int k = 0; k < kStepsPerPass; ++k) widen(lanes, x + 8 * decltype(lanes)::kSteps * k);
  });
  frame::ForEachLaneStep<Form>(grouped - passed, 8, [&widen, passed](auto lanes, std::ptrdiff_t x) {
    widen(lanes, passed + x);
  });
  Form::Finish();
  for (std::ptrdiff_t i = grouped; i < pixels; ++i) {
    frame::StoreLe32(dst + 4 * i, Format::Widen(frame::LoadLe16(src + 2 * i)));
  }
}

}  // namespace

template <class L>
void Rgb555ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  WidenRun<L, Rgb555Fields>(src, dst, width, height);
}
template <class L>
void Rgb565ToRgb32(const uint8_t* src, uint8_t* dst, int32_t width, int32_t height) {
  WidenRun<L, Rgb565Fields>(src, dst, width, height);
}

#define PIMCONV_INSTANTIATE(Form)                                                          \
  template void Rgb555ToRgb32<Form>(const uint8_t*, uint8_t*, int32_t, int32_t);           \
  template void Rgb565ToRgb32<Form>(const uint8_t*, uint8_t*, int32_t, int32_t);
PIMCONV_SIMD_FORMS(PIMCONV_INSTANTIATE)
#undef PIMCONV_INSTANTIATE

}  // namespace pimconv::simd

// The portable build exports these from plain code (src/convert).
#if !defined(PIMCONV_SIMD_KERNELS_ONLY) && !defined(PIMCONV_PLAIN_CODE_EXPORTS)
extern "C" void PIMCONV_CALL CovRGB555ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width,
                                              int32_t height) {
  pimconv::simd::Rgb555ToRgb32<pimconv::simd::NativeVec>(src, dst, width, height);
}

extern "C" void PIMCONV_CALL CovRGB565ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width,
                                              int32_t height) {
  pimconv::simd::Rgb565ToRgb32<pimconv::simd::NativeVec>(src, dst, width, height);
}
#endif
