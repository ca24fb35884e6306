// The three RGB expanders, against a per-pixel model, on guarded buffers.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "frame/converters.h"
#include "pimconv.h"
#include "simd/expand.h"
#include "simd/vec128.h"
#include "support/forms.h"
#include "support/guarded.h"

namespace pimconv::test {
namespace {

// ---- 15- and 16-bit runs ----

struct Rgb16Case {
  const char* name;
  void (*convert)(const uint8_t*, uint8_t*, int32_t, int32_t);
  uint16_t word;
  uint8_t b, g, r;
};
// Parameters print as their names, so test names stay short and the same from build to build.
void PrintTo(const Rgb16Case& c, std::ostream* out) { *out << c.name; }

class Rgb16Words : public ::testing::TestWithParam<Rgb16Case> {};

// Puts one 16-bit word through a 1 x 1 run. The expected bytes are the channel bits shifted to the
// top with zeros below, so a full 5-bit channel gives 31 << 3 = 0xF8; filling the low bits from
// the high ones would give 0xFF and fail.
TEST_P(Rgb16Words, WidenWithoutRepeatingHighBits) {
  const Rgb16Case& c = GetParam();
  // The word is laid out low byte first whatever the host's byte order: 0x7C00 becomes 0x00, 0x7C.
  const uint8_t src[2] = {static_cast<uint8_t>(c.word), static_cast<uint8_t>(c.word >> 8)};
  uint8_t dst[4] = {0xAA, 0xAA, 0xAA, 0xAA};
  c.convert(src, dst, 1, 1);
  EXPECT_EQ(dst[0], c.b);
  EXPECT_EQ(dst[1], c.g);
  EXPECT_EQ(dst[2], c.r);
  // The buffer starts as 0xAA, so a zero here shows that the fourth byte was written, not skipped.
  EXPECT_EQ(dst[3], 0);
}

INSTANTIATE_TEST_SUITE_P(
    Expanders, Rgb16Words,
    ::testing::Values(Rgb16Case{"555_blue", CovRGB555ToRGB32, 0x001F, 0xF8, 0, 0},
                      Rgb16Case{"555_green", CovRGB555ToRGB32, 0x03E0, 0, 0xF8, 0},
                      Rgb16Case{"555_red", CovRGB555ToRGB32, 0x7C00, 0, 0, 0xF8},
                      Rgb16Case{"555_white", CovRGB555ToRGB32, 0x7FFF, 0xF8, 0xF8, 0xF8},
                      Rgb16Case{"555_bit15_ignored", CovRGB555ToRGB32, 0x8000, 0, 0, 0},
                      Rgb16Case{"565_blue", CovRGB565ToRGB32, 0x001F, 0xF8, 0, 0},
                      Rgb16Case{"565_green", CovRGB565ToRGB32, 0x07E0, 0, 0xFC, 0},
                      Rgb16Case{"565_red", CovRGB565ToRGB32, 0xF800, 0, 0, 0xF8},
                      Rgb16Case{"565_white", CovRGB565ToRGB32, 0xFFFF, 0xF8, 0xFC, 0xF8}),
    ParamName());

using Rgb16Fn = void (*)(const uint8_t*, uint8_t*, int32_t, int32_t);

struct Rgb16Format {
  const char* name;
  // The right shifts bring a channel's top bit to bit 7, and the mask then drops its neighbours'
  // bits. Green in RGB555 is 0x03E0 >> 2 = 0xF8; in RGB565 it is 0x07E0 >> 3 = 0xFC, six bits and
  // so a wider mask.
  int redShift, greenShift, greenMask;
};

// CheckRun uses one index for this table and for Rgb16Form::convert, so the two orders must stay
// the same.
const Rgb16Format kRgb16Formats[] = {{"RGB555", 7, 2, 0xF8}, {"RGB565", 8, 3, 0xFC}};

// One lane form's two expanders (or the exported ones), in the order of kRgb16Formats.
struct Rgb16Form {
  std::string name;
  Rgb16Fn convert[2];
};
void PrintTo(const Rgb16Form& f, std::ostream* out) { *out << f.name; }

std::vector<Rgb16Form> Rgb16Forms() {
  std::vector<Rgb16Form> forms = {{"exported", {CovRGB555ToRGB32, CovRGB565ToRGB32}}};
// The pair is listed 555 first to match kRgb16Formats; #Form turns the lane form's name into the
// test's name.
#define PIMCONV_FORM(Form) \
  forms.push_back({#Form, {&simd::Rgb555ToRgb32<simd::Form>, &simd::Rgb565ToRgb32<simd::Form>}});
  PIMCONV_TEST_FORMS(PIMCONV_FORM)
#undef PIMCONV_FORM
  return forms;
}

class Rgb16Expanders : public FormTest<Rgb16Form> {
 protected:
  // Converts a run of `pixels` words (the product the converter should form) and checks every
  // destination byte, with nothing touched past the run.
  void CheckRun(int format, int32_t width, int32_t height, int pixels, Rng& rng) {
    const Rgb16Format& f = kRgb16Formats[format];
    SCOPED_TRACE(::testing::Message() << f.name << " " << width << "x" << height);
    // An empty run still gets room for four pixels. No expectations are set on them, so a
    // converter that writes when it should do nothing is caught.
    const int room = pixels > 0 ? pixels : 4;
    // The converters take no stride, so the whole run is a single row here, whatever its width and
    // height.
    GuardedImage src(1, 2 * room, 2 * room, rng);
    GuardedImage dst(1, 4 * room, 4 * room, rng);
    for (int i = 0; i < pixels; ++i) {
      const unsigned p = src.Row(0)[2 * i] | (src.Row(0)[2 * i + 1] << 8);
      dst.Expect(0, 4 * i + 0) = static_cast<uint8_t>((p & 0x1F) << 3);
      dst.Expect(0, 4 * i + 1) = static_cast<uint8_t>((p >> f.greenShift) & f.greenMask);
      // The mask also discards bit 15 of RGB555: 0x8000 >> 7 = 0x100, and 0x100 & 0xF8 = 0.
      dst.Expect(0, 4 * i + 2) = static_cast<uint8_t>((p >> f.redShift) & 0xF8);
      dst.Expect(0, 4 * i + 3) = 0;
    }
    GetParam().convert[format](src.data(), dst.data(), width, height);
    EXPECT_TRUE(src.Matches());
    EXPECT_TRUE(dst.Matches());
  }
};

TEST_P(Rgb16Expanders, RandomRunsOnGuardedBuffers) {
  TestRng rng(101);
  for (int f = 0; f < 2; ++f) {
    for (int i = 0; i < 40; ++i) {
      // Separate declarators are evaluated left to right, so the fixed seed gives the same sizes
      // on each run.
      const int w = RandomSize(rng, 1, 70), h = RandomSize(rng, 1, 9);
      CheckRun(f, w, h, w * h, rng);
    }
    for (int n = 1; n <= 72; ++n) CheckRun(f, n, 1, n, rng);  // every remainder of a pass
    CheckRun(f, 640, 480, 640 * 480, rng);
  }
}

TEST_P(Rgb16Expanders, RunIsTheProductOfTheSizes) {
  TestRng rng(102);
  for (int f = 0; f < 2; ++f) {
    CheckRun(f, 3, 2, 6, rng);    // rows play no part: the same six pixels as 6 x 1
    CheckRun(f, -3, -2, 6, rng);  // the signed product of two negative sizes is positive
    // Naming std::pair in the first element fixes the list's type, which lets the others be bare
    // braces.
    for (auto [w, h] : {std::pair{0, 5}, {5, 0}, {-1, 4}, {4, -1}}) CheckRun(f, w, h, 0, rng);
    // Products that wrap to 0 or to a negative value convert nothing.
    CheckRun(f, 65536, 65536, 0, rng);
    // 65536 * 65536 is 2^32, which wraps to 0 in 32 bits; 65536 * 32768 is 2^31, which wraps to
    // -2147483648.
    CheckRun(f, 65536, 32768, 0, rng);
    // The product 4294967294 wraps to -2.
    CheckRun(f, 2147483647, 2, 0, rng);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, Rgb16Expanders, ::testing::ValuesIn(Rgb16Forms()), ParamName());

// ---- 24-bit rows ----

struct Rgb24Form {
  const char* name;
  PimConvRunFlipFn convert;
};
void PrintTo(const Rgb24Form& f, std::ostream* out) { *out << f.name; }

std::vector<Rgb24Form> Rgb24Forms() {
  std::vector<Rgb24Form> forms = {{"exported", CovRGB24ToRGB32}};
#define PIMCONV_FORM(Form) forms.push_back({#Form, &simd::Rgb24ToRgb32<simd::Form>});
  PIMCONV_TEST_FORMS(PIMCONV_FORM)
#undef PIMCONV_FORM
  return forms;
}

class Rgb24Expander : public FormTest<Rgb24Form> {
 protected:
  // Converts a random width x height frame; every destination byte is checked, nothing else
  // may change, and the source ends at a protected page.
  void Check(int32_t width, int32_t height, int32_t flip, Rng& rng) {
    SCOPED_TRACE(::testing::Message() << width << "x" << height << " flip " << flip);
    // Sizes below one are raised to one for the buffers only; the converter still receives the
    // caller's values.
    const int w = width > 0 ? width : 1, h = height > 0 ? height : 1;
    // Rows are packed without padding, so at width 5 a source row is 15 bytes and a destination
    // row 20.
    GuardedImage src(h, 3 * w, 3 * w, rng);
    GuardedImage dst(h, 4 * w, 4 * w, rng);
    if (width > 0 && height > 0) {
      for (int r = 0; r < h; ++r) {
        // Any nonzero flip reverses the source rows: with h = 2, destination row 0 comes from
        // source row 1.
        const uint8_t* s = src.Row(flip ? h - 1 - r : r);
        for (int x = 0; x < w; ++x) {
          for (int k = 0; k < 3; ++k) dst.Expect(r, 4 * x + k) = s[3 * x + k];
          // The fourth byte is 255 here, whereas the 16-bit expanders write 0.
          dst.Expect(r, 4 * x + 3) = 255;
        }
      }
    }
    GetParam().convert(src.data(), dst.data(), width, height, flip);
    EXPECT_TRUE(src.Matches());
    EXPECT_TRUE(dst.Matches());
  }
};

TEST_P(Rgb24Expander, CopiesBytesAndSetsTheFourth) {
  const uint8_t src[6] = {1, 2, 3, 4, 5, 6};
  uint8_t dst[8] = {};
  GetParam().convert(src, dst, 2, 1, 0);
  const uint8_t expected[8] = {1, 2, 3, 0xFF, 4, 5, 6, 0xFF};
  EXPECT_EQ(0, memcmp(dst, expected, 8));
}

TEST_P(Rgb24Expander, GroupsAndRemaindersOfEveryWidth) {
  TestRng rng(103);
  // Consecutive widths reach each remainder left by a vector group of up to 64 pixels, and several
  // rows make a mistake at one row's end show in the next.
  for (int w = 1; w <= 64; ++w) Check(w, RandomSize(rng, 1, 5), 0, rng);
}

TEST_P(Rgb24Expander, FlipReadsTheSourceBottomRowFirst) {
  TestRng rng(104);
  // Flip is a zero or nonzero test. -1 would fail a check for flip > 0, and 2 would fail a check
  // for flip == 1 or for the low bit alone.
  for (int32_t flip : {1, -1, 2, 0x7FFFFFFF}) {
    Check(4, 2, flip, rng);
    Check(RandomSize(rng, 1, 40), RandomSize(rng, 1, 9), flip, rng);
  }
}

TEST_P(Rgb24Expander, RandomAndRealSizes) {
  TestRng rng(105);
  for (int i = 0; i < 30; ++i) Check(RandomSize(rng, 1, 64), RandomSize(rng, 1, 9), RandomInt(rng, 0, 1), rng);
  Check(352, 288, 0, rng);
  Check(640, 480, 1, rng);
  Check(1920, 1080, 0, rng);
}

TEST_P(Rgb24Expander, SizesBelowOneTouchNothing) {
  TestRng rng(106);
  // Each size is judged separately: -4 x -4 converts nothing although its product is 16, unlike
  // the 16-bit runs, where -3 x -2 converts six pixels.
  for (auto [w, h] : {std::pair{0, 4}, {4, 0}, {-4, 4}, {4, -4}, {-4, -4}}) {
    Check(w, h, 0, rng);
    Check(w, h, 1, rng);
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, Rgb24Expander, ::testing::ValuesIn(Rgb24Forms()),
                         ParamName());

}  // namespace
}  // namespace pimconv::test
