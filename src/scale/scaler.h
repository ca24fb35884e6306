// Internals shared by the scaler and the frame resizer.
#ifndef PIMCONV_SCALE_SCALER_H
#define PIMCONV_SCALE_SCALER_H

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "pimconv.h"

// Hosts lay the objects out from their own declarations: the sizes are fixed per platform.
#if defined(_WIN32) && !defined(_WIN64)
static_assert(sizeof(CNewScale) == 52, "CNewScale layout");
static_assert(sizeof(CCovRGBYV12Resize) == 144, "CCovRGBYV12Resize layout");
static_assert(offsetof(CCovRGBYV12Resize, m_dXScale) == 8, "doubles 8-byte aligned");
static_assert(offsetof(CCovRGBYV12Resize, m_pScale) == 116, "CCovRGBYV12Resize layout");
#elif defined(__x86_64__) || defined(_M_X64)
static_assert(sizeof(CNewScale) == 80, "CNewScale layout");
static_assert(sizeof(CCovRGBYV12Resize) == 152, "CCovRGBYV12Resize layout");
static_assert(offsetof(CCovRGBYV12Resize, m_pScale) == 120, "CCovRGBYV12Resize layout");
#endif

namespace pimconv::scale {

// CNewScale::Init rounds the four sizes down to multiples of 4 (its exported behaviour); the
// frame resizer keeps them exact so that every row and column of a frame is written.
enum class Sizes { kRoundedTo4, kExact };

// Releases any work buffer held, then configures `scaler` as CNewScale::Init describes, with
// the sizes stored as `sizes` says. The scaler is left Empty on failure.
bool Configure(CNewScale& scaler, unsigned srcWidth, unsigned srcHeight, unsigned dstWidth,
               unsigned dstHeight, unsigned bpp, Sizes sizes);

// One entry of a weight table (four 16-bit slots: w0, w1 and two that nothing uses) and its
// index entry. The tables follow areas of any byte length inside the work buffer, so they may be
// misaligned and are read and written byte-wise.
struct Tap {
  int32_t k;
  int16_t w0, w1;
};

inline void StoreTap(int16_t* weights, int32_t* index, size_t i, const Tap& tap) {
  unsigned char* w = reinterpret_cast<unsigned char*>(weights) + 8 * i;
  std::memcpy(w, &tap.w0, 2);
  std::memcpy(w + 2, &tap.w1, 2);
  std::memcpy(reinterpret_cast<unsigned char*>(index) + 4 * i, &tap.k, 4);
}

inline Tap LoadTap(const int16_t* weights, const int32_t* index, size_t i) {
  Tap tap;
  const unsigned char* w = reinterpret_cast<const unsigned char*>(weights) + 8 * i;
  std::memcpy(&tap.w0, w, 2);
  std::memcpy(&tap.w1, w + 2, 2);
  std::memcpy(&tap.k, reinterpret_cast<const unsigned char*>(index) + 4 * i, 4);
  return tap;
}

// Both passes of a configured scaler straight from a source image (rows `stride` bytes apart) to
// `dst`, in lane form L, without copying the source into the work buffer: the bytes Scale would
// write. False, touching nothing, where Scale would return false.
template <class L>
bool ScaleFrom(const CNewScale& scaler, const uint8_t* src, size_t stride, uint8_t* dst);
// The same in the form the library's own passes use (its lane form; the plain loops where it has
// no SIMD lanes), and in the plain loops.
bool ScaleFromNative(const CNewScale& scaler, const uint8_t* src, size_t stride, uint8_t* dst);
bool ScaleFromPlain(const CNewScale& scaler, const uint8_t* src, size_t stride, uint8_t* dst);

// Bytes of the work buffer held (0 when none), read back from the area pointers.
size_t WorkBufferBytes(const CNewScale& scaler);

}  // namespace pimconv::scale

#endif
