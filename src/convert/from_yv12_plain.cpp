// YV12 to packed RGB (three 32-bit byte orders, RGB555, RGB565) in plain code: one kernel over
// the 13-bit table sums, with a pixel writer per destination layout.
#include <algorithm>
#include <cstddef>
#include <cstdint>

#include "convert/color_tables.h"
#include "frame/frame_exports.h"
#include "frame/row_carry.h"
#include "frame/walk.h"
#include "frame/words.h"
#include "pimconv.h"

namespace pimconv {

namespace {

// Pixels per run: the kernel forms the channel values of a run of pixels in one row, then hands
// the run to the row's writer. Every loop over a run is free of table lookups and of dependencies
// from one pixel to the next; only the 16-bit carries are serial.
constexpr int32_t kRunPixels = 128;
static_assert(kRunPixels % 2 == 0, "runs hold whole blocks");

// One row's run: each pixel's channel sum divided by 8192 and rounded down (an arithmetic shift),
// before any carry or clamp. The sums stay below 2^23 in magnitude, so the quotients fit 16 bits.
struct Quotients {
  int16_t red[kRunPixels], green[kRunPixels], blue[kRunPixels];
};

// The sums are formed in 16-bit lanes, exactly. Eight times a sum, 8S = 65536 x high + low with
// low in 0..65535, has high = S >> 13; each term 8 x (index - zero) x factor is such a pair from a
// 16 x 16-bit product, and two pairs add as their highs plus the carry out of their lows.
struct Split {
  int16_t high;
  uint16_t low;
};

// (8 x (index - zero)) x factor, for an 8-bit index: the scaled index and every factor fit 16 bits.
inline Split Product(int32_t index, int32_t zero, int32_t factor) {
  const int16_t a = static_cast<int16_t>(8 * (index - zero));
  const int16_t f = static_cast<int16_t>(factor);
  // The high and the low half of the 32-bit product, as two expressions.
  return {static_cast<int16_t>((a * f) >> 16), static_cast<uint16_t>(a * f)};
}

inline Split Add(Split x, Split y) {
  const uint16_t low = static_cast<uint16_t>(x.low + y.low);
  return {static_cast<int16_t>(x.high + y.high + (low < x.low)), low};
}

// The chroma terms of a run, each block's value repeated for both of its pixels so that the
// per-pixel loop runs straight.
struct SplitTerms {
  int16_t high[kRunPixels];
  uint16_t low[kRunPixels];

  void Put(int32_t i, Split term) {
    high[i] = high[i + 1] = term.high;
    low[i] = low[i + 1] = term.low;
  }
  Split At(int32_t i) const { return {high[i], low[i]}; }
};

// Added to each channel's luma term: TableVR[V], -(TableVG[V] + TableUG[U]) and TableUB[U].
struct ChromaRun {
  SplitTerms red, green, blue;
};

void FillChroma(const uint8_t* __restrict u, const uint8_t* __restrict v,
                ChromaRun& __restrict chroma, int32_t blocks) {
  for (int32_t k = 0; k < blocks; ++k) {
    chroma.red.Put(2 * k, Product(v[k], kChromaZero, kVrFactor));
    chroma.green.Put(
        2 * k, Add(Product(v[k], kChromaZero, -kVgFactor), Product(u[k], kChromaZero, -kUgFactor)));
    chroma.blue.Put(2 * k, Product(u[k], kChromaZero, kUbFactor));
  }
}

void FillQuotients(const uint8_t* __restrict luma, const ChromaRun& __restrict chroma,
                   Quotients& __restrict q, int32_t n) {
  for (int32_t i = 0; i < n; ++i) {
    const Split y = Product(luma[i], kLumaZero, kYFactor);
    q.red[i] = Add(y, chroma.red.At(i)).high;
    q.green[i] = Add(y, chroma.green.At(i)).high;
    q.blue[i] = Add(y, chroma.blue.At(i)).high;
  }
}

// A writer takes one row's quotients run by run, from left to right, and stores the pixels from
// the row's start.

// 32-bit pixels: each quotient clamped to a byte (what ClampFix13 gives for the sum) at the byte
// positions of red, green and blue, 255 in the fourth byte. Each pixel is stored as two
// little-endian 16-bit halves, built from the 16-bit quotients without widening them to 32 bits.
template <int R, int G, int B, int X>
class Rgb32Writer {
 public:
  static constexpr bool kCarries = false;

  explicit Rgb32Writer(uint8_t* row) : next_(row) {}

  void Put(const Quotients& q, int32_t n) {
    PutRun(next_, q.red, q.green, q.blue, n);
    next_ += 4 * static_cast<std::ptrdiff_t>(n);
  }

 private:
  static void PutRun(uint8_t* __restrict out, const int16_t* __restrict red,
                     const int16_t* __restrict green, const int16_t* __restrict blue, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      const uint16_t r = Byte(red[i]), g = Byte(green[i]), b = Byte(blue[i]);
      frame::StoreLe16(out + 4 * i, Half<0>(r, g, b));
      frame::StoreLe16(out + 4 * i + 2, Half<1>(r, g, b));
    }
  }

  static uint16_t Byte(int16_t quotient) { return static_cast<uint16_t>(ClampByte(quotient)); }

  // Bytes 2h and 2h + 1 of the pixel.
  template <int H>
  static uint16_t Half(uint16_t r, uint16_t g, uint16_t b) {
    return static_cast<uint16_t>(Place<R, H>(r) | Place<G, H>(g) | Place<B, H>(b) |
                                 Place<X, H>(255));
  }

  template <int Position, int H>
  static uint16_t Place(uint16_t byte) {
    return Position / 2 == H ? static_cast<uint16_t>(byte << (8 * (Position % 2))) : 0;
  }

  uint8_t* next_;
};

// 16-bit words with a carry per channel along the row: what one pixel drops from a channel (the
// low three bits of its value before clamping, negative values included) is added to the same
// channel of the next pixel. A writer lives for one row, so every row starts with zero carries.
//
// The carry into a pixel is the sum of all quotients to its left, modulo 8: each carry is the
// previous one plus a quotient, kept modulo 8. The three carries travel as 5-bit fields of one
// 16-bit word (red at bit 0, green at 5, blue at 10): adding words of fields below 8 leaves each
// field below 32, so additions and one mask step all three carries, and that step is the only
// serial part. Splitting the quotients into fields, adding the carries, clamping and packing
// are loops over the whole run, with nothing carried from one pixel to the next.
template <class Packing>
class CarryingRgb16Writer {
 public:
  static constexpr bool kCarries = true;

  explicit CarryingRgb16Writer(uint8_t* row) : next_(row) {}

  void Take(frame::Rgb16Carry c) {
    carries_ = uint32_t{c.red} << kRed | uint32_t{c.green} << kGreen | uint32_t{c.blue} << kBlue;
  }
  frame::Rgb16Carry Give() const {
    return {static_cast<uint8_t>(carries_ >> kRed & 7), static_cast<uint8_t>(carries_ >> kGreen & 7),
            static_cast<uint8_t>(carries_ >> kBlue & 7)};
  }

  void Put(const Quotients& q, int32_t n) {
    uint16_t carries[kRunPixels];
    SplitLowBits(q, carries, n);
    // Two pixels per step (a run holds whole blocks): three words of fields below 8 still leave
    // every field below 32, so the step to the next pair needs no mask in between.
    for (int32_t i = 0; i < n; i += 2) {
      const uint32_t first = carries[i], second = carries[i + 1];
      carries[i] = static_cast<uint16_t>(carries_);
      carries[i + 1] = static_cast<uint16_t>((carries_ + first) & kFieldMask);
      carries_ = (carries_ + (first + second)) & kFieldMask;
    }
    PutRun(next_, q, carries, n);
    next_ += 2 * static_cast<std::ptrdiff_t>(n);
  }

 private:
  static constexpr int kRed = 0, kGreen = 5, kBlue = 10;
  static constexpr uint32_t kFieldMask = 7 << kRed | 7 << kGreen | 7 << kBlue;

  static void SplitLowBits(const Quotients& __restrict q, uint16_t* __restrict fields, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      fields[i] = static_cast<uint16_t>((q.red[i] & 7) << kRed | (q.green[i] & 7) << kGreen |
                                        (q.blue[i] & 7) << kBlue);
    }
  }

  static void PutRun(uint8_t* __restrict out, const Quotients& __restrict q,
                     const uint16_t* __restrict carries, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
      frame::StoreLe16(out + 2 * i, Packing::Pack(Channel(q.red[i], carries[i] >> kRed),
                                                  Channel(q.green[i], carries[i] >> kGreen),
                                                  Channel(q.blue[i], carries[i] >> kBlue)));
    }
  }

  // The quotient (the shifted sum), then the carry added, then the clamp.
  // The value fits 16 bits and is taken as such, in the width of the quotients.
  static int32_t Channel(int16_t quotient, int32_t carryField) {
    return ClampByte(static_cast<int16_t>(quotient + (carryField & 7)));
  }

  uint8_t* next_;
  uint32_t carries_ = 0;
};

struct Rgb555Packing {
  static uint16_t Pack(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
  }
};

struct Rgb565Packing {
  static uint16_t Pack(int32_t r, int32_t g, int32_t b) {
    return static_cast<uint16_t>((r >> 3) << 11 | (g >> 2) << 5 | (b >> 3));
  }
};

// The chroma parts are formed once per run and shared by both rows of the pair. Writers that
// carry along the row start each row from its entry of `carries`, when given, and leave the
// row's carry there.
template <class Writer>
void Yv12ToRgb(const frame::FromYv12Args& a, frame::Rgb16Carry* carries = nullptr) {
  const int32_t columns = frame::PlainColumns(a.width);
  frame::ForEachRowPair(a, columns, [columns, carries](const auto& rows) mutable {
    Writer top(rows.packed[0]), bottom(rows.packed[1]);
    if constexpr (Writer::kCarries) {
      if (carries != nullptr) {
        top.Take(carries[0]);
        bottom.Take(carries[1]);
      }
    }
    ChromaRun chroma;
    Quotients q;
    // The step is the run's own length, so x never passes columns, even at widths near INT32_MAX.
    for (int32_t x = 0, n; x < columns; x += n) {
      n = std::min(kRunPixels, columns - x);
      FillChroma(rows.u + x / 2, rows.v + x / 2, chroma, n / 2);
      FillQuotients(rows.luma[0] + x, chroma, q, n);
      top.Put(q, n);
      FillQuotients(rows.luma[1] + x, chroma, q, n);
      bottom.Put(q, n);
    }
    if constexpr (Writer::kCarries) {
      if (carries != nullptr) {
        carries[0] = top.Give();
        carries[1] = bottom.Give();
        carries += 2;
      }
    }
  });
}

using ArgbWriter = Rgb32Writer<1, 2, 3, 0>;
using RgbaWriter = Rgb32Writer<0, 1, 2, 3>;
using AbgrWriter = Rgb32Writer<3, 2, 1, 0>;
using Rgb555Writer = CarryingRgb16Writer<Rgb555Packing>;
using Rgb565Writer = CarryingRgb16Writer<Rgb565Packing>;

}  // namespace

}  // namespace pimconv

// The exports differ only in the writer.
PIMCONV_DEFINE_FROM_YV12(CovYV12ToARGB, pimconv::Yv12ToRgb<pimconv::ArgbWriter>)
PIMCONV_DEFINE_FROM_YV12(CovYV12ToRGBA, pimconv::Yv12ToRgb<pimconv::RgbaWriter>)
PIMCONV_DEFINE_FROM_YV12(CovYV12ToABGR, pimconv::Yv12ToRgb<pimconv::AbgrWriter>)
PIMCONV_DEFINE_FROM_YV12(CovYV12ToRGB555, pimconv::Yv12ToRgb<pimconv::Rgb555Writer>)
PIMCONV_DEFINE_FROM_YV12(CovYV12ToRGB565, pimconv::Yv12ToRgb<pimconv::Rgb565Writer>)

namespace pimconv::frame {
void Yv12ToRgb555Carrying(const FromYv12Args& a, Rgb16Carry* carries) {
  Yv12ToRgb<Rgb555Writer>(a, carries);
}
void Yv12ToRgb565Carrying(const FromYv12Args& a, Rgb16Carry* carries) {
  Yv12ToRgb<Rgb565Writer>(a, carries);
}
}  // namespace pimconv::frame
