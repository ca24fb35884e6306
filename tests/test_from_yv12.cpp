// YV12 to packed RGB over even sizes (32-bit byte orders, RGB555 and RGB565 with their row
// carries), through the exports and every lane form's kernels, against a model written from the
// table definitions, on guarded buffers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "frame/converters.h"
#include "frame/row_carry.h"
#include "pimconv.h"
#include "plain_cases.h"
#include "simd/yuv.h"
#include "support/forms.h"
#include "support/guarded.h"

namespace pimconv::test {
namespace {

// ---- Model: channel sums in 1/8192 units straight from the table definitions ----

struct Sums {
  int64_t r, g, b;
};

Sums ModelSums(int y, int u, int v) {
  const int64_t luma = (y - 16) * int64_t{9535};
  return {luma + (v - 128) * int64_t{13074},
          luma - (v - 128) * int64_t{6660} - (u - 128) * int64_t{3203},
          luma + (u - 128) * int64_t{16531}};
}

int Floor8192(int64_t sum) { return static_cast<int>(std::floor(sum / 8192.0)); }
int Clamp255(int x) { return x < 0 ? 0 : x > 255 ? 255 : x; }

// What a 16-bit row carries from one pixel to the next, per channel: the value before clamping,
// modulo 8.
struct Carry {
  int r = 0, g = 0, b = 0;
};

int CarriedChannel(int64_t sum, int& carry) {
  const int value = Floor8192(sum) + carry;
  carry = ((value % 8) + 8) % 8;
  return Clamp255(value);
}

// A destination layout as the model writes it: for 32-bit pixels the byte positions of R, G, B
// and the constant byte.
using FromKernel = void (*)(const frame::FromYv12Args&);

struct Destination {
  const char* name;
  PimConvFromYv12Fn convert;
  int bytesPerPixel;
  int at[4];    // 32-bit only: R, G, B, 255
  bool green6;  // 16-bit only
};

void ModelPixel(const Destination& d, const Sums& s, Carry& carry, uint8_t* out) {
  if (d.bytesPerPixel == 4) {
    out[d.at[0]] = static_cast<uint8_t>(Clamp255(Floor8192(s.r)));
    out[d.at[1]] = static_cast<uint8_t>(Clamp255(Floor8192(s.g)));
    out[d.at[2]] = static_cast<uint8_t>(Clamp255(Floor8192(s.b)));
    out[d.at[3]] = 255;
    return;
  }
  const int r = CarriedChannel(s.r, carry.r), g = CarriedChannel(s.g, carry.g),
            b = CarriedChannel(s.b, carry.b);
  const int word = d.green6 ? r / 8 * 2048 + g / 4 * 32 + b / 8 : r / 8 * 1024 + g / 8 * 32 + b / 8;
  out[0] = static_cast<uint8_t>(word % 256);
  out[1] = static_cast<uint8_t>(word / 256);
}

constexpr Destination kArgb{"YV12ToARGB", CovYV12ToARGB, 4, {1, 2, 3, 0}, false};
constexpr Destination kRgba{"YV12ToRGBA", CovYV12ToRGBA, 4, {0, 1, 2, 3}, false};
constexpr Destination kAbgr{"YV12ToABGR", CovYV12ToABGR, 4, {3, 2, 1, 0}, false};
constexpr Destination kRgb555{"YV12ToRGB555", CovYV12ToRGB555, 2, {}, false};
constexpr Destination kRgb565{"YV12ToRGB565", CovYV12ToRGB565, 2, {}, true};
constexpr Destination kDestinations[] = {kArgb, kRgba, kAbgr, kRgb555, kRgb565};

// One call on the guarded buffers: every touched destination byte must hold the model's value
// (the carries following the frame rows), and nothing else may change.
void CheckFrame(const Destination& d, FromKernel kernel, int32_t width, int32_t height,
                int32_t flip, Rng& rng) {
  SCOPED_TRACE(::testing::Message() << d.name << " " << width << "x" << height << " flip " << flip);
  FrameBuffers b(EvenArea(width, height), width, height, flip, d.bytesPerPixel, rng);
  for (int row = 0; row < b.area.rows; ++row) {
    Carry carry;  // every frame row starts afresh
    const int memoryRow = b.PackedRow(row);
    for (int col = 0; col < b.area.columns; ++col) {
      const int u = b.u.Row(row / 2)[col / 2], v = b.v.Row(row / 2)[col / 2];
      uint8_t pixel[4];
      ModelPixel(d, ModelSums(b.y.Row(row)[col], u, v), carry, pixel);
      for (int k = 0; k < d.bytesPerPixel; ++k)
        b.packed.Expect(memoryRow, d.bytesPerPixel * col + k) = pixel[k];
    }
  }
  b.Call(kernel, d.convert);
  EXPECT_TRUE(b.Matches());
}

// Every lane form's kernels, in the order of kDestinations.
std::vector<PlainForm<frame::FromYv12Args, 5>> Forms() {
  std::vector<PlainForm<frame::FromYv12Args, 5>> forms;
#define PIMCONV_FORM(F)                                                                          \
  forms.push_back({#F,                                                                           \
                   {&simd::Yv12ToArgb<simd::F>, &simd::Yv12ToRgba<simd::F>, &simd::Yv12ToAbgr<simd::F>, \
                    &simd::Yv12ToRgb555<simd::F>, &simd::Yv12ToRgb565<simd::F>}});
  PIMCONV_TEST_FORMS(PIMCONV_FORM)
#undef PIMCONV_FORM
  return forms;
}

}  // namespace

std::vector<PlainCase> FromYv12Cases() {
  static const std::vector<PlainForm<frame::FromYv12Args, 5>> forms = Forms();
  return CasesOf(kDestinations, forms, CheckFrame);
}

namespace {

// ---- The tables' own numbers, the model and the converters both pinned ----

// A frame of `width` x 2 whose luma is the same in both rows, with one chroma pair throughout.
std::vector<uint8_t> ConvertRows(const Destination& d, const std::vector<uint8_t>& lumaRow,
                                 uint8_t u, uint8_t v, int32_t height = 2) {
  const int width = static_cast<int>(lumaRow.size());
  std::vector<uint8_t> luma, us(width / 2, u), vs(width / 2, v);
  for (int r = 0; r < height; ++r) luma.insert(luma.end(), lumaRow.begin(), lumaRow.end());
  std::vector<uint8_t> dst(d.bytesPerPixel * width * height, 0xAA);
  d.convert(dst.data(), d.bytesPerPixel * width, luma.data(), us.data(), vs.data(), width, 0, width,
            height, 0);
  return dst;
}

// The same through the model.
std::vector<uint8_t> ModelRows(const Destination& d, const std::vector<uint8_t>& lumaRow, uint8_t u,
                               uint8_t v, int32_t height = 2) {
  std::vector<uint8_t> out;
  for (int r = 0; r < height; ++r) {
    Carry carry;
    for (uint8_t y : lumaRow) {
      uint8_t pixel[4];
      ModelPixel(d, ModelSums(y, u, v), carry, pixel);
      out.insert(out.end(), pixel, pixel + d.bytesPerPixel);
    }
  }
  return out;
}

std::vector<uint8_t> Words(std::initializer_list<uint16_t> words) {
  std::vector<uint8_t> bytes;
  for (uint16_t w : words) {
    bytes.push_back(static_cast<uint8_t>(w));
    bytes.push_back(static_cast<uint8_t>(w >> 8));
  }
  return bytes;
}

struct PinnedRow {
  const Destination* dest;
  std::vector<uint8_t> luma;
  uint8_t u, v;
  std::vector<uint8_t> row;  // the expected bytes of each of the two rows
};

std::vector<PinnedRow> PinnedRows() {
  const std::vector<uint8_t> grey(2, 128), greyRun(8, 128), red(2, 81), dark = {15, 16, 16, 16};
  return {
      {&kArgb, grey, 128, 128, {255, 130, 130, 130, 255, 130, 130, 130}},
      {&kRgba, grey, 128, 128, {130, 130, 130, 255, 130, 130, 130, 255}},
      {&kAbgr, grey, 128, 128, {255, 130, 130, 130, 255, 130, 130, 130}},
      {&kArgb, red, 90, 240, {255, 254, 0, 0, 255, 254, 0, 0}},
      {&kRgba, red, 90, 240, {254, 0, 0, 255, 254, 0, 0, 255}},
      {&kAbgr, red, 90, 240, {255, 0, 0, 254, 255, 0, 0, 254}},
      // Grey: the values run 130, 132, 134, 136 before clamping, carrying 2, 4, 6, 0.
      {&kRgb555, greyRun, 128, 128,
       Words({0x4210, 0x4210, 0x4210, 0x4631, 0x4210, 0x4210, 0x4210, 0x4631})},
      {&kRgb565, greyRun, 128, 128,
       Words({0x8410, 0x8430, 0x8430, 0x8C51, 0x8410, 0x8430, 0x8430, 0x8C51})},
      // Red: 254, -1, -2 carry 6, 7, 6 into 260, 6, 4.
      {&kRgb555, red, 90, 240, Words({0x7C00, 0x7C00})},
      {&kRgb565, red, 90, 240, Words({0xF800, 0xF820})},
      // Luma 15 comes to -2 and passes 6 on: the rest come to 6, green 1 in RGB565.
      {&kRgb555, dark, 128, 128, Words({0, 0, 0, 0})},
      {&kRgb565, dark, 128, 128, Words({0, 0x0020, 0x0020, 0x0020})},
  };
}

TEST(FromYv12Pinned, RowsGiveTheTablesNumbers) {
  for (const PinnedRow& p : PinnedRows()) {
    SCOPED_TRACE(::testing::Message() << p.dest->name << " luma " << int(p.luma[0]) << " u "
                                      << int(p.u) << " v " << int(p.v));
    std::vector<uint8_t> twoRows = p.row;
    twoRows.insert(twoRows.end(), p.row.begin(), p.row.end());
    EXPECT_EQ(ConvertRows(*p.dest, p.luma, p.u, p.v), twoRows);
    EXPECT_EQ(ModelRows(*p.dest, p.luma, p.u, p.v), twoRows) << "model";
  }
}


// ---- Every luma and chroma triple, through every form ----

// One frame holds every (Y, U, V): each chroma pair covers 64 blocks, whose 256 pixels take the
// luma values 0..255 in turn. The 16-bit outputs carry along rows of 1024 pixels, so a wrong
// quotient anywhere (its low bits included, where clamping would hide the rest) shows.
TEST(FromYv12EveryTriple, EveryFormGivesTheModelsBytes) {
  constexpr int32_t kWidth = 1024, kBlocksPerPair = 64, kBlocksPerRow = kWidth / 2;
  constexpr int32_t kHeight = 2 * 65536 * kBlocksPerPair / kBlocksPerRow;
  std::vector<uint8_t> luma(size_t{kWidth} * kHeight), u(luma.size() / 4), v(luma.size() / 4);
  for (int32_t row = 0; row < kHeight; ++row) {
    for (int32_t col = 0; col < kWidth; ++col) {
      const int32_t block = row / 2 * kBlocksPerRow + col / 2;
      luma[size_t{kWidth} * row + col] =
          static_cast<uint8_t>(block % kBlocksPerPair * 4 + row % 2 * 2 + col % 2);
      u[block] = static_cast<uint8_t>(block / kBlocksPerPair % 256);
      v[block] = static_cast<uint8_t>(block / kBlocksPerPair / 256);
    }
  }
  std::vector<std::pair<std::string, std::vector<FromKernel>>> forms;
  for (const auto& form : Forms()) {
    if (FormRunsHere(form.name)) forms.push_back({form.name, {std::begin(form.kernels), std::end(form.kernels)}});
  }
  for (size_t i = 0; i < std::size(kDestinations); ++i) {
    const Destination& d = kDestinations[i];
    const size_t stride = size_t{kWidth} * d.bytesPerPixel;
    std::vector<uint8_t> expected(stride * kHeight);
    for (int32_t row = 0; row < kHeight; ++row) {
      Carry carry;
      for (int32_t col = 0; col < kWidth; ++col) {
        const size_t block = size_t{kBlocksPerRow} * (row / 2) + col / 2;
        ModelPixel(d, ModelSums(luma[size_t{kWidth} * row + col], u[block], v[block]), carry,
                   &expected[stride * row + d.bytesPerPixel * col]);
      }
    }
    std::vector<uint8_t> out(expected.size());
    d.convert(out.data(), static_cast<int32_t>(stride), luma.data(), u.data(), v.data(), kWidth, kWidth / 2, kWidth,
              kHeight, 0);
    EXPECT_TRUE(out == expected) << d.name << " exported";
    for (const auto& [name, kernels] : forms) {
      std::fill(out.begin(), out.end(), 0);
      kernels[i]({out.data(), static_cast<int32_t>(stride), luma.data(), u.data(), v.data(), kWidth, kWidth / 2, kWidth,
                  kHeight, 0});
      EXPECT_TRUE(out == expected) << d.name << " " << name;
    }
  }
}


// ---- Rows in pieces: each row's carry handed from one call to the next ----

using CarryingKernel = void (*)(const frame::FromYv12Args&, frame::Rgb16Carry*);

struct CarryingForm {
  std::string name;
  CarryingKernel rgb555, rgb565;
};

// The entry the checked interface calls, then every lane form's.
std::vector<CarryingForm> CarryingForms() {
  std::vector<CarryingForm> forms = {
      {"exported", frame::Yv12ToRgb555Carrying, frame::Yv12ToRgb565Carrying}};
#define PIMCONV_FORM(F) \
  forms.push_back({#F, &simd::Yv12ToRgb555<simd::F>, &simd::Yv12ToRgb565<simd::F>});
  PIMCONV_TEST_FORMS(PIMCONV_FORM)
#undef PIMCONV_FORM
  return forms;
}

// A row pair of width w converted whole, and cut at every even column s into [0, s) and [s, w):
// the pieces give the export's bytes (the second piece starting from the carries the first hands
// back, the first touching nothing past s) and both leave each row's carry after column w as the
// model has it.
TEST(FromYv12CarriedPieces, EverySplitGivesTheWholeRow) {
  TestRng rng(5);
  const int32_t kWidths[] = {2, 4, 14, 16, 18, 30, 32, 34, 46, 48, 50, 64, 66, 98};
  for (const CarryingForm& form : CarryingForms()) {
    if (!FormRunsHere(form.name)) continue;
    for (const Destination* d : {&kRgb555, &kRgb565}) {
      const CarryingKernel kernel = d == &kRgb555 ? form.rgb555 : form.rgb565;
      for (const int32_t w : kWidths) {
        SCOPED_TRACE(::testing::Message() << form.name << " " << d->name << " width " << w);
        std::vector<uint8_t> luma(2 * w), u(w / 2), v(w / 2);
        for (auto* plane : {&luma, &u, &v}) {
          for (uint8_t& b : *plane) b = static_cast<uint8_t>(RandomInt(rng, 0, 255));
        }
        const size_t rowBytes = 2 * static_cast<size_t>(w);
        const auto convert = [&](uint8_t* out, int32_t x, int32_t n, frame::Rgb16Carry* carries) {
          kernel({out + 2 * x, w * 2, luma.data() + x, u.data() + x / 2, v.data() + x / 2, w, 0, n,
                  2, 0},
                 carries);
        };
        std::vector<uint8_t> expected(2 * rowBytes);
        d->convert(expected.data(), w * 2, luma.data(), u.data(), v.data(), w, 0, w, 2, 0);
        frame::Rgb16Carry modelCarries[2];
        for (int r = 0; r < 2; ++r) {
          Carry carry;
          for (int32_t col = 0; col < w; ++col) {
            uint8_t pixel[2];
            ModelPixel(*d, ModelSums(luma[r * w + col], u[col / 2], v[col / 2]), carry, pixel);
          }
          modelCarries[r] = {static_cast<uint8_t>(carry.r), static_cast<uint8_t>(carry.g),
                             static_cast<uint8_t>(carry.b)};
        }
        for (int32_t split = 0; split <= w; split += 2) {
          std::vector<uint8_t> out(2 * rowBytes, 0xA5);
          frame::Rgb16Carry carries[2] = {};
          convert(out.data(), 0, split, carries);
          for (int r = 0; r < 2; ++r) {
            ASSERT_TRUE(std::all_of(out.begin() + r * rowBytes + 2 * split,
                                    out.begin() + (r + 1) * rowBytes,
                                    [](uint8_t b) { return b == 0xA5; }))
                << "first piece past column " << split;
          }
          convert(out.data(), split, w - split, carries);
          ASSERT_TRUE(out == expected) << "split at " << split;
          for (int r = 0; r < 2; ++r) {
            EXPECT_EQ(carries[r].red, modelCarries[r].red) << "split at " << split << " row " << r;
            EXPECT_EQ(carries[r].green, modelCarries[r].green) << "split at " << split << " row " << r;
            EXPECT_EQ(carries[r].blue, modelCarries[r].blue) << "split at " << split << " row " << r;
          }
        }
      }
    }
  }
}

}  // namespace
}  // namespace pimconv::test
