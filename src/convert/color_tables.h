// The 13-bit colour tables of the even-size YV12-to-RGB converters (one unit is 1/8192 of a
// channel step) and the clamp that turns a channel sum into a byte. A pixel's red sum is
// Y[y] + VR[v], green Y[y] - VG[v] - UG[u], blue Y[y] + UB[u]; the converters form exactly these
// sums by multiplying with the tables' factors: in 16-bit lanes (simd/yv12_to_rgb_fix13.cpp), or
// in the portable build's plain code (convert/from_yv12_plain.cpp).
#ifndef PIMCONV_CONVERT_COLOR_TABLES_H
#define PIMCONV_CONVERT_COLOR_TABLES_H

#include <algorithm>
#include <cstdint>

#include "convert/yuv_to_rgb.h"

namespace pimconv {

// 0 for a negative value, 255 for one above 255, the value itself otherwise.
inline int32_t ClampByte(int32_t x) { return std::min(std::max(x, 0), 255); }

// The multipliers behind the tables: the 13-bit coefficient set of yuv_to_rgb.h. Every entry is
// an exact product, so a kernel may form the same sums by multiplying instead of looking up.
constexpr int32_t kYFactor = Yuv13::kY, kVrFactor = Yuv13::kVr, kVgFactor = Yuv13::kVg,
                  kUgFactor = Yuv13::kUg, kUbFactor = Yuv13::kUb;

struct ColorTables {
  int32_t y[256];   // (i - 16) x 9535
  int32_t vr[256];  // (i - 128) x 13074
  int32_t vg[256];  // (i - 128) x 6660, subtracted from green
  int32_t ug[256];  // (i - 128) x 3203, subtracted from green
  int32_t ub[256];  // (i - 128) x 16531
};

// Zero until the load-time step has run BuildColorTables, read-only afterwards.
extern ColorTables g_colorTables;

// Fills all five tables; the load-time step calls it once.
void BuildColorTables();

// A channel sum in 1/8192 units to a byte: below 0 gives 0, above 0x1FFFFF gives 255, otherwise
// the sum divided by 8192 and rounded down. Shifting first and clamping the quotient gives the
// same byte for every sum, and compiles to conditional moves instead of branches that random
// pictures mispredict.
inline uint8_t ClampFix13(int32_t x) { return static_cast<uint8_t>(ClampByte(x >> Yuv13::kShift)); }

}  // namespace pimconv

#endif
