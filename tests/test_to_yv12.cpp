// Packed RGB to YV12 over even sizes (32-bit byte orders, RGB555, RGB565), through the exports and
// every lane form's kernels, against the test model of the RGB-to-YUV equations, on guarded
// buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/converters.h"
#include "pimconv.h"
#include "plain_cases.h"
#include "simd/yuv.h"
#include "support/forms.h"
#include "support/guarded.h"
#include "support/rgb_yuv_model.h"

namespace pimconv::test {
namespace {

// A source layout as the model reads it: for 32-bit pixels the byte positions of R, G and B.
using ToKernel = void (*)(const frame::ToYv12Args&);

struct Source {
  const char* name;
  PimConvToYv12Fn convert;
  int bytesPerPixel;
  int at[3];    // 32-bit only
  bool green6;  // 16-bit only
};

int Word(const uint8_t* p) { return p[0] + 256 * p[1]; }

// 16-bit fields are taken as the field times the weight of its lowest bit.
Rgb Decode(const Source& s, const uint8_t* p) {
  if (s.bytesPerPixel == 4) return {p[s.at[0]], p[s.at[1]], p[s.at[2]]};
  const int w = Word(p);
  if (s.green6) return {(w >> 11) * 8, (w >> 5) % 64 * 4, w % 32 * 8};
  return {(w >> 10) % 32 * 8, (w >> 5) % 32 * 8, w % 32 * 8};
}

constexpr Source kArgb{"ARGBToYV12", CovARGBToYV12, 4, {1, 2, 3}, false};
constexpr Source kRgba{"RGBAToYV12", CovRGBAToYV12, 4, {0, 1, 2}, false};
constexpr Source kAbgr{"ABGRToYV12", CovABGRToYV12, 4, {3, 2, 1}, false};
constexpr Source kRgb555{"RGB555ToYV12", CovRGB555ToYV12, 2, {}, false};
constexpr Source kRgb565{"RGB565ToYV12", CovRGB565ToYV12, 2, {}, true};
constexpr Source kSources[] = {kArgb, kRgba, kAbgr, kRgb555, kRgb565};

// One call on the guarded buffers: every touched plane byte must hold the model's value, and
// nothing else may change.
void CheckFrame(const Source& s, ToKernel kernel, int32_t width, int32_t height, int32_t flip,
                Rng& rng) {
  SCOPED_TRACE(::testing::Message() << s.name << " " << width << "x" << height << " flip " << flip);
  FrameBuffers b(EvenArea(width, height), width, height, flip, s.bytesPerPixel, rng);
  for (int j = 0; j < b.area.rows / 2; ++j) {
    for (int k = 0; k < b.area.columns / 2; ++k) {
      Rgb block[4];
      for (int i = 0; i < 4; ++i) {
        const int row = 2 * j + i / 2, col = 2 * k + i % 2;
        const uint8_t* pixel = b.packed.Row(b.PackedRow(row));
        block[i] = Decode(s, pixel + s.bytesPerPixel * col);
        b.y.Expect(row, col) = static_cast<uint8_t>(ModelLuma(block[i]));
      }
      b.u.Expect(j, k) = static_cast<uint8_t>(ModelU(block));
      b.v.Expect(j, k) = static_cast<uint8_t>(ModelV(block));
    }
  }
  b.Call(kernel, s.convert);
  EXPECT_TRUE(b.Matches());
}

// Every lane form's kernels, in the order of kSources.
std::vector<PlainForm<frame::ToYv12Args, 5>> Forms() {
  std::vector<PlainForm<frame::ToYv12Args, 5>> forms;
#define PIMCONV_FORM(F)                                                                          \
  forms.push_back({#F,                                                                           \
                   {&simd::ArgbToYv12<simd::F>, &simd::RgbaToYv12<simd::F>, &simd::AbgrToYv12<simd::F>, \
                    &simd::Rgb555ToYv12<simd::F>, &simd::Rgb565ToYv12<simd::F>}});
  PIMCONV_TEST_FORMS(PIMCONV_FORM)
#undef PIMCONV_FORM
  return forms;
}

}  // namespace

std::vector<PlainCase> ToYv12Cases() {
  static const std::vector<PlainForm<frame::ToYv12Args, 5>> forms = Forms();
  return CasesOf(kSources, forms, CheckFrame);
}

namespace {

// ---- The equations' own numbers: a 2 x 2 frame, the model and the converter both pinned ----

// Four pixels of one layout: 32-bit R, G, B values (X bytes random) or 16-bit words.
struct Block {
  const Source* source;
  uint32_t pixels[4];  // 0xRRGGBB, or the word
  int luma[4], u, v;
};

constexpr uint32_t kRed = 0xFF0000, kGreen = 0x00FF00, kBlue = 0x0000FF, kWhite = 0xFFFFFF;

std::vector<Block> PinnedBlocks() {
  std::vector<Block> blocks;
  const auto uniform = [&](const Source& s, uint32_t p, int luma, int u, int v) {
    blocks.push_back({&s, {p, p, p, p}, {luma, luma, luma, luma}, u, v});
  };
  for (const Source* s : {&kArgb, &kRgba, &kAbgr}) {
    uniform(*s, kWhite, 235, 128, 128);
    uniform(*s, 0, 16, 128, 128);
    uniform(*s, 0x808080, 126, 128, 128);
    uniform(*s, kRed, 81, 90, 239);  // -38760 / 1024 rounds down: 90, not 91
    uniform(*s, kGreen, 144, 54, 34);
    uniform(*s, kBlue, 40, 239, 110);
    blocks.push_back({s, {kRed, 0, 0, 0}, {81, 16, 16, 16}, 118, 155});
  }
  uniform(kRgb555, 0x7FFF, 229, 128, 128);
  uniform(kRgb555, 0xFFFF, 229, 128, 128);  // bit 15 ignored
  uniform(kRgb555, 0x8000, 16, 128, 128);
  uniform(kRgb555, 0x7C00, 79, 91, 236);
  uniform(kRgb555, 0x03E0, 140, 56, 36);
  uniform(kRgb555, 0x001F, 40, 236, 110);
  uniform(kRgb565, 0xFFFF, 231, 126, 126);  // the stronger green pulls both chroma values down
  uniform(kRgb565, 0xF800, 79, 91, 236);
  uniform(kRgb565, 0x07E0, 142, 55, 35);
  uniform(kRgb565, 0x001F, 40, 236, 110);
  return blocks;
}

// One pixel given as 0xRRGGBB (32-bit layouts, the X byte random) or as its word.
void PutPixel(const Source& s, uint32_t pixel, uint8_t* p, Rng& rng) {
  if (s.bytesPerPixel == 2) {
    p[0] = static_cast<uint8_t>(pixel);
    p[1] = static_cast<uint8_t>(pixel >> 8);
    return;
  }
  for (int k = 0; k < 4; ++k) p[k] = static_cast<uint8_t>(rng());
  p[s.at[0]] = static_cast<uint8_t>(pixel >> 16);
  p[s.at[1]] = static_cast<uint8_t>(pixel >> 8);
  p[s.at[2]] = static_cast<uint8_t>(pixel);
}

// The block as bytes: row 0 holds pixels 0 and 1, row 1 pixels 2 and 3.
std::vector<uint8_t> BlockBytes(const Block& b, Rng& rng) {
  std::vector<uint8_t> bytes(4 * b.source->bytesPerPixel);
  for (int i = 0; i < 4; ++i)
    PutPixel(*b.source, b.pixels[i], &bytes[i * b.source->bytesPerPixel], rng);
  return bytes;
}

TEST(ToYv12Pinned, BlocksGiveTheEquationsNumbers) {
  TestRng rng(405);
  for (const Block& b : PinnedBlocks()) {
    SCOPED_TRACE(::testing::Message()
                 << b.source->name << " " << std::hex << b.pixels[0] << " " << b.pixels[1]);
    const std::vector<uint8_t> src = BlockBytes(b, rng);
    const int rowBytes = 2 * b.source->bytesPerPixel;
    uint8_t y[4], u = 0, v = 0;
    b.source->convert(src.data(), rowBytes, y, &u, &v, 2, 1, 2, 2, 0);
    Rgb px[4];
    for (int i = 0; i < 4; ++i) {
      px[i] = Decode(*b.source, &src[i * b.source->bytesPerPixel]);
      EXPECT_EQ(y[i], b.luma[i]) << "pixel " << i;
      EXPECT_EQ(ModelLuma(px[i]), b.luma[i]) << "model, pixel " << i;
    }
    EXPECT_EQ(u, b.u);
    EXPECT_EQ(v, b.v);
    EXPECT_EQ(ModelU(px), b.u) << "model";
    EXPECT_EQ(ModelV(px), b.v) << "model";
  }
}

TEST(ToYv12Pinned, ByteOrdersGiveIdenticalPlanesWhateverXHolds) {
  TestRng rng(406);
  const int width = 10, height = 6;
  std::vector<uint8_t> planes[3];
  const Source* orders[] = {&kArgb, &kRgba, &kAbgr};
  std::vector<uint32_t> colours(width * height);
  for (uint32_t& c : colours) c = rng() & 0xFFFFFF;
  for (int o = 0; o < 3; ++o) {
    std::vector<uint8_t> src(4 * width * height);
    for (int i = 0; i < width * height; ++i) PutPixel(*orders[o], colours[i], &src[4 * i], rng);
    planes[o].assign(width * height * 3 / 2, 0);
    uint8_t* y = planes[o].data();
    uint8_t* u = y + width * height;
    uint8_t* v = u + width * height / 4;
    orders[o]->convert(src.data(), 4 * width, y, u, v, width, width / 2, width, height, 0);
  }
  EXPECT_EQ(planes[0], planes[1]);
  EXPECT_EQ(planes[0], planes[2]);
}

}  // namespace
}  // namespace pimconv::test
