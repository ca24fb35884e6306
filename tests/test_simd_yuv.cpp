// The SIMD converters between YV12 and RGB32, RGB24, YUY2 and UYVY, on every lane form this
// compiler builds and through the exports, against independent per-pixel models on guarded
// buffers: every byte of the rounded-up area holds the model's value, nothing else changes.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdint>
#include <string>
#include <type_traits>
#include <vector>

#include "frame/walk.h"
#include "pimconv.h"
#include "simd/vec128.h"
#include "simd/yuv.h"
#include "support/forms.h"
#include "support/frame_buffers.h"
#include "support/guarded.h"
#include "support/rgb_yuv_model.h"

namespace pimconv::test {
namespace {

using ToFn = void (*)(const frame::ToYv12Args&);
using FromFn = void (*)(const frame::FromYv12Args&);

// The packed layout of a converter. It decides the pixel size, the byte order the models read and
// write, and which model applies: RGB kinds go through colour arithmetic, 4:2:2 kinds only move
// luma and average or repeat chroma.
enum class Packed { kRgb32, kRgb24, kYuy2, kUyvy };

int BytesPerPixel(Packed p) {
  switch (p) {
    case Packed::kRgb32: return 4;
    case Packed::kRgb24: return 3;
    default: return 2;
  }
}

bool IsRgb(Packed p) { return p == Packed::kRgb32 || p == Packed::kRgb24; }

// ---- Models ----

// The 6-bit YUV-to-RGB set in plain integers: real floors, explicit clamps, no 16-bit lanes.
struct Bgr {
  // Same order as the bytes of a packed RGB pixel in memory: blue first, red last.
  int b, g, r;
};

// Callers floor first, so the cast drops no fraction and negative values never reach its rounding
// towards zero.
int Clamp255(double x) { return x < 0 ? 0 : x > 255 ? 255 : static_cast<int>(x); }

// Coefficients are scaled by 64, and each sum is floored only once, after all its terms are added.
// For Y 81, U 90, V 239 the luma term is 74 * 65 = 4810; red is (4810 + 102 * 111) / 64 = 252.06,
// giving 252, while green is -12 / 64, which floors to -1 and clamps to 0.
Bgr ModelBgr(int y, int u, int v) {
  const double c = 74.0 * (y - 16), du = u - 128, dv = v - 128;
  return {Clamp255(std::floor((c + 129 * du) / 64)),
          Clamp255(std::floor((c - (25 * du + 52 * dv)) / 64)),
          Clamp255(std::floor((c + 102 * dv) / 64))};
}

// A half rounds up: 100 and 101 average 100.5 and give 101.
int ModelMean(int a, int b) { return static_cast<int>(std::ceil((a + b) / 2.0)); }

// Where a 4:2:2 pixel keeps its luma byte, and where a pixel pair keeps U and V.
struct Packed422Bytes {
  // luma is an offset within one 2-byte pixel; u and v are offsets within the 4 bytes of a pixel
  // pair.
  int luma, u, v;
};
Packed422Bytes BytesOf422(Packed p) {
  return p == Packed::kYuy2 ? Packed422Bytes{0, 1, 3} : Packed422Bytes{1, 0, 2};
}

// ---- The touched area, and the model's bytes in it ----

// The area a SIMD converter covers, worked out here rather than taken from the library: the
// width rounded up to a multiple of 16, the height to even; nothing for sizes below 1.
TouchedArea PaddedArea(int width, int height) {
  // The sum is taken in 64 bits so that adding 15 to a large width can't overflow int. Width 37
  // gives 48 columns and height 5 gives 6 rows; a zero or negative size in either direction makes
  // both counts 0, so the models' loops do not run.
  const int columns = width > 0 && height > 0 ? static_cast<int>((int64_t{width} + 15) / 16 * 16) : 0;
  return {columns, columns > 0 ? (height + 1) & ~1 : 0};
}

// Sizes the guarded planes and packed image for one call of the given layout. The true width and
// height go in beside the padded area, since the converter is called with the former and judged on
// the latter.
FrameBuffers Buffers(Packed kind, int width, int height, int flip, Rng& rng,
                     RowGaps gaps = RowGaps::kRandom) {
  return FrameBuffers(PaddedArea(width, height), width, height, flip, BytesPerPixel(kind), rng,
                      gaps);
}

// The model's planes from the packed input over the touched area.
void ExpectPlanes(FrameBuffers& f, Packed kind) {
  // One pass per 2 x 2 block: four luma bytes and a single U and V. The padded area has even
  // sides, so no block is cut in half.
  for (int j = 0; j < f.area.rows / 2; ++j) {
    // PackedRow turns a picture row into the row of the packed image that holds it, so the flip is
    // dealt with here and the rest of the loop can ignore it.
    const uint8_t* p[2] = {f.packed.Row(f.PackedRow(2 * j)), f.packed.Row(f.PackedRow(2 * j + 1))};
    for (int k = 0; k < f.area.columns / 2; ++k) {
      if (IsRgb(kind)) {
        const int n = BytesPerPixel(kind);
        auto pixel = [&](int row, int col) {
          const uint8_t* q = p[row] + n * col;
          // Memory holds B, G, R, so the bytes are taken in reverse to build an Rgb.
          return Rgb{q[2], q[1], q[0]};
        };
        // Order is top left, top right, bottom left, bottom right, so i / 2 is the row and i % 2
        // the column in the loop below.
        const Rgb block[4] = {pixel(0, 2 * k), pixel(0, 2 * k + 1), pixel(1, 2 * k),
                              pixel(1, 2 * k + 1)};
        for (int i = 0; i < 4; ++i) {
          f.y.Expect(2 * j + i / 2, 2 * k + i % 2) = static_cast<uint8_t>(ModelLuma(block[i]));
        }
        f.u.Expect(j, k) = static_cast<uint8_t>(ModelU(block));
        f.v.Expect(j, k) = static_cast<uint8_t>(ModelV(block));
      } else {
        const Packed422Bytes at = BytesOf422(kind);
        // For UYVY with k = 1 and i = 3 this reads byte 4 + 2 + 1 = 7 of the lower row, the luma
        // of column 3.
        for (int i = 0; i < 4; ++i) f.y.Expect(2 * j + i / 2, 2 * k + i % 2) = p[i / 2][4 * k + 2 * (i % 2) + at.luma];
        // 4:2:2 already shares chroma between two neighbouring columns, so only the two rows are
        // averaged.
        f.u.Expect(j, k) = static_cast<uint8_t>(ModelMean(p[0][4 * k + at.u], p[1][4 * k + at.u]));
        f.v.Expect(j, k) = static_cast<uint8_t>(ModelMean(p[0][4 * k + at.v], p[1][4 * k + at.v]));
      }
    }
  }
}

// The model's packed rows from the planes over the touched area.
void ExpectPacked(FrameBuffers& f, Packed kind) {
  const int n = BytesPerPixel(kind);
  for (int r = 0; r < f.area.rows; ++r) {
    for (int c = 0; c < f.area.columns; ++c) {
      // Chroma is repeated over its 2 x 2 block with no interpolation: row 3, column 5 takes U and
      // V from row 1, column 2.
      const int luma = f.y.Row(r)[c], u = f.u.Row(r / 2)[c / 2], v = f.v.Row(r / 2)[c / 2];
      auto out = [&](int i) -> uint8_t& { return f.packed.Expect(f.PackedRow(r), n * c + i); };
      if (IsRgb(kind)) {
        const Bgr px = ModelBgr(luma, u, v);
        out(0) = static_cast<uint8_t>(px.b);
        out(1) = static_cast<uint8_t>(px.g);
        out(2) = static_cast<uint8_t>(px.r);
        // The fourth byte must be written as 0; leaving the old content there fails the match.
        if (kind == Packed::kRgb32) out(3) = 0;
      } else {
        const Packed422Bytes at = BytesOf422(kind);
        out(at.luma) = static_cast<uint8_t>(luma);
        // Within a 2-byte pixel the chroma byte is the one luma does not use. Even columns carry U
        // and odd ones V, so in YUY2 column 0 puts U at byte 1 and column 1 puts V at byte 3, as
        // BytesOf422 says.
        out(1 - at.luma) = static_cast<uint8_t>(c % 2 == 0 ? u : v);
      }
    }
  }
}

// ---- Converters and forms ----

template <class Kernel>
struct Converter {
  const char* name;
  Packed kind;
  // A plain function pointer, either ToFn or FromFn; its type is how Check tells the direction.
  Kernel convert;
};
using ToConverter = Converter<ToFn>;
using FromConverter = Converter<FromFn>;

// One build of the whole converter set, used as the test parameter. Each list needs an entry for
// every Packed kind, because the tests look converters up by kind.
struct Form {
  std::string name;
  std::vector<ToConverter> to;
  std::vector<FromConverter> from;
};
// Forms print as their names, so test names stay short and the same from build to build.
void PrintTo(const Form& f, std::ostream* out) { *out << f.name; }

std::vector<Form> Forms() {
  std::vector<Form> forms;
  // The exported functions go through adapters with the same signatures as the kernels, so the
  // tests treat them as just another form.
  forms.push_back({"exported",
                   {{"RGB32ToYV12", Packed::kRgb32, &ExportToYv12<CovRGB32ToYV12>},
                    {"RGB24ToYV12", Packed::kRgb24, &ExportToYv12<CovRGB24ToYV12>},
                    {"YUY2ToYV12", Packed::kYuy2, &ExportToYv12<CovYUY2ToYV12>},
                    {"UYVYToYV12", Packed::kUyvy, &ExportToYv12<CovUYVYToYV12>}},
                   {{"YV12ToRGB32", Packed::kRgb32, &ExportFromYv12<CovYV12ToRGB32>},
                    {"YV12ToRGB24", Packed::kRgb24, &ExportFromYv12<CovYV12ToRGB24>},
                    {"YV12ToYUY2", Packed::kYuy2, &ExportFromYv12<CovYV12ToYUY2>},
                    {"YV12ToUYVY", Packed::kUyvy, &ExportFromYv12<CovYV12ToUYVY>}}});
// Adds one form per lane type that PIMCONV_TEST_FORMS passes in, with the type's own spelling as
// its name. A converter added here must be added to the exported form as well, or the two sets
// stop covering the same ground.
#define PIMCONV_FORM(F)                                                                  \
  forms.push_back({#F,                                                                   \
                   {{"RGB32ToYV12", Packed::kRgb32, &simd::Rgb32ToYv12<simd::F>},        \
                    {"RGB24ToYV12", Packed::kRgb24, &simd::Rgb24ToYv12<simd::F>},        \
                    {"YUY2ToYV12", Packed::kYuy2, &simd::Yuy2ToYv12<simd::F>},           \
                    {"UYVYToYV12", Packed::kUyvy, &simd::UyvyToYv12<simd::F>}},          \
                   {{"YV12ToRGB32", Packed::kRgb32, &simd::Yv12ToRgb32<simd::F>},        \
                    {"YV12ToRGB24", Packed::kRgb24, &simd::Yv12ToRgb24<simd::F>},        \
                    {"YV12ToYUY2", Packed::kYuy2, &simd::Yv12ToYuy2<simd::F>},           \
                    {"YV12ToUYVY", Packed::kUyvy, &simd::Yv12ToUyvy<simd::F>}}});
  PIMCONV_TEST_FORMS(PIMCONV_FORM)
#undef PIMCONV_FORM
  return forms;
}

class SimdYuv : public FormTest<Form> {
 protected:
  const ToConverter& To(Packed kind) const { return Find(GetParam().to, kind); }
  const FromConverter& From(Packed kind) const { return Find(GetParam().from, kind); }

  // One call on random content, checked byte for byte against the model.
  template <class Kernel>
  void Check(const Converter<Kernel>& c, int width, int height, int flip, Rng& rng,
             RowGaps gaps = RowGaps::kRandom) {
    SCOPED_TRACE(::testing::Message() << c.name << " " << width << "x" << height << " flip " << flip);
    FrameBuffers f = Buffers(c.kind, width, height, flip, rng, gaps);
    // The expected bytes are computed before the converter runs, so nothing it does to the buffers
    // can leak into the model.
    if constexpr (std::is_same_v<Kernel, ToFn>) {
      ExpectPlanes(f, c.kind);
    } else {
      ExpectPacked(f, c.kind);
    }
    f.Call(c.convert);
    EXPECT_TRUE(f.Matches());
  }
  // Every converter of the form at one size.
  void CheckAll(int width, int height, int flip, Rng& rng, RowGaps gaps = RowGaps::kRandom) {
    for (const ToConverter& c : GetParam().to) Check(c, width, height, flip, rng, gaps);
    for (const FromConverter& c : GetParam().from) Check(c, width, height, flip, rng, gaps);
  }

 private:
  template <class C>
  static const C& Find(const std::vector<C>& list, Packed kind) {
    for (const C& c : list) {
      if (c.kind == kind) return c;
    }
    // Reached only if a form lacks the kind. The list must not be empty; Forms() fills each one
    // with all four kinds.
    return list.front();
  }
};

// ---- Value tables ----

struct YuvToBgrCase {
  // Inputs and results are literals, independent of ModelBgr, so the table can check the model as
  // well as the converters.
  int y, u, v;
  Bgr bgr;
};

// The first blue saturation row works out as 74 * 239 + 129 * 117 = 32779, just above the 16-bit
// limit.
const YuvToBgrCase kYuvToBgr[] = {
    {16, 128, 128, {0, 0, 0}},       {235, 128, 128, {253, 253, 253}},
    {255, 128, 128, {255, 255, 255}}, {0, 128, 128, {0, 0, 0}},
    {128, 128, 128, {129, 129, 129}}, {126, 128, 128, {127, 127, 127}},
    {255, 255, 128, {255, 226, 255}}, {81, 90, 239, {0, 0, 252}},
    {40, 239, 110, {251, 0, 0}},      {144, 54, 34, {0, 253, 0}},
    {16, 127, 127, {0, 1, 0}},
    // Blue sums past 32767 saturate and clamp to 255 (wrapping would give 0).
    {255, 245, 128, {255, 230, 255}}, {238, 255, 128, {255, 207, 255}},
};

// Checks the models against fixed numbers first. Without this, a mistake shared by model and
// converter would go unnoticed.
TEST(SimdYuvModels, YuvToBgrTablePinsTheModel) {
  for (const YuvToBgrCase& c : kYuvToBgr) {
    const Bgr m = ModelBgr(c.y, c.u, c.v);
    EXPECT_EQ(m.b, c.bgr.b) << c.y << "," << c.u << "," << c.v;
    EXPECT_EQ(m.g, c.bgr.g) << c.y << "," << c.u << "," << c.v;
    EXPECT_EQ(m.r, c.bgr.r) << c.y << "," << c.u << "," << c.v;
  }
  EXPECT_EQ(ModelMean(100, 101), 101);
  EXPECT_EQ(ModelMean(0, 255), 128);
  EXPECT_EQ(ModelMean(254, 255), 255);
}

TEST_P(SimdYuv, YuvToBgrTable) {
  TestRng rng(601);
  for (Packed kind : {Packed::kRgb32, Packed::kRgb24}) {
    for (const YuvToBgrCase& c : kYuvToBgr) {
      SCOPED_TRACE(::testing::Message() << From(kind).name << " " << c.y << "," << c.u << "," << c.v);
      // 16 x 2 is the smallest area with no padding, so each converted pixel is a real one.
      FrameBuffers f = Buffers(kind, 16, 2, 0, rng);
      for (int r = 0; r < 2; ++r) std::fill(f.y.Row(r), f.y.Row(r) + 16, static_cast<uint8_t>(c.y));
      std::fill(f.u.Row(0), f.u.Row(0) + 8, static_cast<uint8_t>(c.u));
      std::fill(f.v.Row(0), f.v.Row(0) + 8, static_cast<uint8_t>(c.v));
      // Rows filled by hand are settled before the model and the converter run; the other tests
      // that write their own input do the same.
      for (GuardedImage* plane : {&f.y, &f.u, &f.v}) plane->Settle();
      ExpectPacked(f, kind);
      f.Call(From(kind).convert);
      EXPECT_TRUE(f.Matches());
      const int n = BytesPerPixel(kind);
      for (int x = 0; x < 16; ++x) {
        const uint8_t* p = f.packed.Row(1) + n * x;
        ASSERT_EQ(p[0], c.bgr.b);
        ASSERT_EQ(p[1], c.bgr.g);
        ASSERT_EQ(p[2], c.bgr.r);
        if (kind == Packed::kRgb32) {
          ASSERT_EQ(p[3], 0);
        }
      }
    }
  }
}

struct BgrToYuvCase {
  const char* name;
  uint8_t b, g, r;
  // Results for a frame filled with one colour, where averaging a block changes nothing.
  int y, u, v;
};

// In chroma_floors, green 1 moves chroma by less than one step: full green lowers U by 74, so one
// unit is about 0.29, and 127.71 must floor to 127 rather than round to 128.
const BgrToYuvCase kBgrToYuv[] = {
    {"black", 0, 0, 0, 16, 128, 128},     {"white", 255, 255, 255, 235, 128, 128},
    {"grey", 128, 128, 128, 126, 128, 128}, {"red", 0, 0, 255, 81, 90, 239},
    {"green", 0, 255, 0, 144, 54, 34},    {"blue", 255, 0, 0, 40, 239, 110},
    {"chroma_floors", 0, 1, 0, 16, 127, 127},
};

TEST_P(SimdYuv, UniformColoursToYuv) {
  TestRng rng(602);
  for (Packed kind : {Packed::kRgb32, Packed::kRgb24}) {
    for (const BgrToYuvCase& c : kBgrToYuv) {
      SCOPED_TRACE(::testing::Message() << To(kind).name << " " << c.name);
      FrameBuffers f = Buffers(kind, 16, 2, 1, rng);
      const int n = BytesPerPixel(kind);
      for (int r = 0; r < 2; ++r) {
        for (int x = 0; x < 16; ++x) {  // the X byte of 32-bit pixels keeps its random value
          uint8_t* p = f.packed.Row(r) + n * x;
          p[0] = c.b;
          p[1] = c.g;
          p[2] = c.r;
        }
      }
      f.packed.Settle();
      ExpectPlanes(f, kind);
      f.Call(To(kind).convert);
      EXPECT_TRUE(f.Matches());
      // Alternates between the two rows, so the literal is checked on both.
      for (int x = 0; x < 16; ++x) ASSERT_EQ(f.y.Row(x % 2)[x], c.y);
      for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(f.u.Row(0)[k], c.u);
        ASSERT_EQ(f.v.Row(0)[k], c.v);
      }
    }
  }
}

// Every 24-bit colour once, as a 4096 x 4096 frame of 32-bit pixels (X bytes random): each
// luma byte is checked for every colour, and chroma for the 2 x 2 blocks these colours make.
TEST_P(SimdYuv, EveryColourToYv12) {
  TestRng rng(607);
  const int side = 4096;
  FrameBuffers f = Buffers(Packed::kRgb32, side, side, 0, rng);
  for (int r = 0; r < side; ++r) {
    for (int x = 0; x < side; ++x) {
      uint8_t* p = f.packed.Row(r) + 4 * x;
      p[0] = static_cast<uint8_t>(x);
      // Column and row give 12 bits each, 24 together. Blue is the low 8 bits of x, green joins
      // the top 4 bits of x to the low 4 of r, and red is the top 8 bits of r. For x = 0x123 and r
      // = 0x456 that is blue 0x23, green 0x61, red 0x45; the cast drops the higher bits of r.
      p[1] = static_cast<uint8_t>(x >> 8 | r << 4);
      p[2] = static_cast<uint8_t>(r >> 4);
    }
  }
  f.packed.Settle();
  ExpectPlanes(f, Packed::kRgb32);
  f.Call(To(Packed::kRgb32).convert);
  EXPECT_TRUE(f.Matches());
}

TEST_P(SimdYuv, OneRedPixelInABlackBlock) {
  TestRng rng(603);
  for (Packed kind : {Packed::kRgb32, Packed::kRgb24}) {
    FrameBuffers f = Buffers(kind, 16, 2, 0, rng);
    const int n = BytesPerPixel(kind);
    for (int r = 0; r < 2; ++r) std::fill(f.packed.Row(r), f.packed.Row(r) + 16 * n, 0);
    // Byte 2 is the red of the first pixel at either pixel size.
    f.packed.Row(0)[2] = 255;
    f.packed.Settle();
    ExpectPlanes(f, kind);
    f.Call(To(kind).convert);
    EXPECT_TRUE(f.Matches());
    EXPECT_EQ(f.y.Row(0)[0], 81);
    EXPECT_EQ(f.y.Row(0)[1], 16);
    EXPECT_EQ(f.y.Row(1)[0], 16);
    // Chroma comes from all four pixels: pure red has U 90 and V 239, so (90 + 3 * 128) / 4 =
    // 118.5 gives 118 and (239 + 3 * 128) / 4 = 155.75 gives 155. Taking one pixel, or rounding
    // up, would show here.
    EXPECT_EQ(f.u.Row(0)[0], 118);
    EXPECT_EQ(f.v.Row(0)[0], 155);
  }
}

TEST_P(SimdYuv, ChromaMeansRoundHalvesUp) {
  TestRng rng(604);
  // Upper-row chroma, lower-row chroma, expected mean. The 100/101 pair appears both ways round
  // because the result must not depend on row order.
  const int cases[][3] = {{100, 101, 101}, {101, 100, 101}, {0, 255, 128}, {254, 255, 255},
                          {255, 255, 255}, {0, 0, 0}, {77, 77, 77}};
  for (Packed kind : {Packed::kYuy2, Packed::kUyvy}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(::testing::Message() << To(kind).name << " " << c[0] << "/" << c[1]);
      FrameBuffers f = Buffers(kind, 16, 2, 0, rng);
      const Packed422Bytes at = BytesOf422(kind);
      for (int r = 0; r < 2; ++r) {
        for (int k = 0; k < 8; ++k) {
          // Only chroma is set; luma stays random and is still compared by Matches().
          f.packed.Row(r)[4 * k + at.u] = static_cast<uint8_t>(c[r]);
          f.packed.Row(r)[4 * k + at.v] = static_cast<uint8_t>(c[r]);
        }
      }
      f.packed.Settle();
      ExpectPlanes(f, kind);
      f.Call(To(kind).convert);
      EXPECT_TRUE(f.Matches());
      for (int k = 0; k < 8; ++k) {
        ASSERT_EQ(f.u.Row(0)[k], c[2]);
        ASSERT_EQ(f.v.Row(0)[k], c[2]);
      }
    }
  }
}

// ---- Random frames ----

TEST_P(SimdYuv, EveryWidthUpTo64) {
  TestRng rng(605);
  // Up to 64 gives each remainder modulo 16 with zero to three full groups of 16 before it.
  for (int w = 1; w <= 64; ++w) CheckAll(w, RandomSize(rng, 1, 9), RandomInt(rng, 0, 1), rng);
}

TEST_P(SimdYuv, EveryHeightUpTo9AndEveryFlip) {
  TestRng rng(606);
  for (int h = 1; h <= 9; ++h) {
    // The flip argument is a plain int, so values other than 0 and 1 are tried too.
    for (int flip : {0, 1, -1, INT_MAX}) CheckAll(RandomSize(rng, 1, 40), h, flip, rng);
  }
}

TEST_P(SimdYuv, RealSizes) {
  TestRng rng(607);
  CheckAll(352, 288, 0, rng);
  CheckAll(640, 480, 1, rng);
  CheckAll(1920, 1080, 0, rng);
  // Neither side is already rounded: the converter must fill 1920 x 1080.
  CheckAll(1918, 1079, 1, rng);
}

// Rows that follow one another directly in memory on every side, which the 4:2:2 converters
// walk one row at a time, beside the same sizes flipped (walked backwards, so never end to end).
TEST_P(SimdYuv, RowsEndToEnd) {
  TestRng rng(611);
  for (auto [w, h] : {std::pair{16, 2}, {40, 5}, {100, 6}}) {
    for (int flip : {0, 1}) CheckAll(w, h, flip, rng, RowGaps::kNone);
  }
}

TEST_P(SimdYuv, SizesBelowOneTouchNothing) {
  TestRng rng(608);
  // The touched area is empty for these, so any changed byte is a failure. INT_MIN is there
  // because negating it or subtracting from it overflows.
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-16, 4}, {16, -2}, {-1, -1}, {INT_MIN, 2}}) {
    CheckAll(w, h, 0, rng);
    CheckAll(w, h, 1, rng);
  }
}

TEST_P(SimdYuv, RoundTripsThroughPackedKeepThePlanes) {
  TestRng rng(609);
  // Only the 4:2:2 layouts can return the planes exactly. Luma is copied, and both rows of a block
  // receive the same chroma, whose mean is that value again; RGB loses precision on the way.
  for (Packed kind : {Packed::kYuy2, Packed::kUyvy}) {
    for (auto [w, h] : {std::pair{16, 2}, {37, 5}, {640, 480}}) {
      SCOPED_TRACE(::testing::Message() << From(kind).name << " " << w << "x" << h);
      // Both frames share size and flip, so the row reversal on the way out is undone on the way
      // back.
      FrameBuffers there = Buffers(kind, w, h, 1, rng), back = Buffers(kind, w, h, 1, rng);
      there.Call(From(kind).convert);
      frame::ToYv12Args args = back.ToArgs();
      // The second converter reads the first one's output in place of its own packed image, so the
      // stride has to change together with the pointer.
      args.packed = there.packed.data();
      args.packedStride = there.packed.stride();
      To(kind).convert(args);
      // Compares over the padded area, not just w x h, since both converters cover the padding
      // too.
      for (int r = 0; r < there.area.rows; ++r) {
        for (int c = 0; c < there.area.columns; ++c) back.y.Expect(r, c) = there.y.Row(r)[c];
      }
      for (int j = 0; j < there.area.rows / 2; ++j) {
        for (int k = 0; k < there.area.columns / 2; ++k) {
          back.u.Expect(j, k) = there.u.Row(j)[k];
          back.v.Expect(j, k) = there.v.Row(j)[k];
        }
      }
      EXPECT_TRUE(back.y.Matches());
      EXPECT_TRUE(back.u.Matches());
      EXPECT_TRUE(back.v.Matches());
    }
  }
}

// Floating-point code in the caller keeps working after each converter (MMX code must leave
// the shared x87 registers empty). long double keeps the arithmetic on the x87 unit.
TEST_P(SimdYuv, FloatingPointWorksAfterEveryConverter) {
  TestRng rng(610);
  const auto check = [&rng](const auto& c) {
    FrameBuffers f = Buffers(c.kind, 16, 2, 0, rng);
    f.Call(c.convert);
    // volatile keeps the compiler from working the sum out in advance. The values are exact in
    // binary, so equality is fair; occupied x87 registers would make the load yield a NaN and the
    // comparison fail.
    volatile long double x = 1.25L;
    EXPECT_EQ(x * 4.0L + 0.5L, 5.5L) << c.name;
  };
  for (const ToConverter& c : GetParam().to) check(c);
  for (const FromConverter& c : GetParam().from) check(c);
}

// Runs each SimdYuv test once per form; a form added to Forms() gets the whole suite without
// further changes.
INSTANTIATE_TEST_SUITE_P(Forms, SimdYuv, ::testing::ValuesIn(Forms()), ParamName());

}  // namespace
}  // namespace pimconv::test
