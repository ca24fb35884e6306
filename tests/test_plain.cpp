// Every plain converter between packed RGB and YV12 over the sizes and flips that matter: each
// width from 1 to 40 with random heights, odd heights flipped, real frame sizes, sizes below 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "pimconv.h"
#include "plain_cases.h"
#include "support/forms.h"
#if PIMCONV_TEST_LONG_ROWS
#include "support/long_row.h"
#endif

namespace pimconv::test {
namespace {

std::vector<PlainCase> AllCases() {
  std::vector<PlainCase> cases = ToYv12Cases();
  for (PlainCase& c : FromYv12Cases()) cases.push_back(std::move(c));
  return cases;
}

using PlainConverter = FormTest<PlainCase, &PlainCase::form>;

TEST_P(PlainConverter, EveryWidthAndOddHeights) {
  TestRng rng(401);
  for (int width = 1; width <= 40; ++width) GetParam().check(width, RandomSize(rng, 1, 9), 0, rng);
  GetParam().check(5, 3, 0, rng);
}

TEST_P(PlainConverter, FlipTakesThePackedSideBottomRowFirst) {
  TestRng rng(402);
  for (int32_t flip : {1, -1, 2, INT32_MIN}) {
    for (int height : {1, 2, 3, 4, 7}) GetParam().check(RandomSize(rng, 1, 40), height, flip, rng);
  }
}

TEST_P(PlainConverter, RealSizes) {
  TestRng rng(403);
  GetParam().check(352, 288, 0, rng);
  GetParam().check(640, 480, 1, rng);
}

TEST_P(PlainConverter, SizesBelowOneTouchNothing) {
  TestRng rng(404);
  for (auto [width, height] : {std::pair{0, 4},
                               {4, 0},
                               {-3, 4},
                               {4, -3},
                               {INT32_MIN, 2},
                               {2, INT32_MIN},
                               {INT32_MAX, 2}}) {
    for (int32_t flip : {0, 1}) GetParam().check(width, height, flip, rng);
  }
}

// ---- The widest frames: every even width up to 2147483646 is converted whole ----

using ToYv12Fn = void (*)(const uint8_t*, int32_t, uint8_t*, uint8_t*, uint8_t*, int32_t, int32_t,
                          int32_t, int32_t, int32_t);
using FromYv12Fn = void (*)(uint8_t*, int32_t, const uint8_t*, const uint8_t*, const uint8_t*,
                            int32_t, int32_t, int32_t, int32_t, int32_t);

struct WideCase {
  const char* name;
  ToYv12Fn to;      // or
  FromYv12Fn from;
  int bytesPerPixel;
};

void PrintTo(const WideCase& c, std::ostream* out) { *out << c.name; }

const WideCase kWideCases[] = {
    {"ARGBToYV12", CovARGBToYV12, nullptr, 4},     {"RGBAToYV12", CovRGBAToYV12, nullptr, 4},
    {"ABGRToYV12", CovABGRToYV12, nullptr, 4},     {"RGB555ToYV12", CovRGB555ToYV12, nullptr, 2},
    {"RGB565ToYV12", CovRGB565ToYV12, nullptr, 2}, {"YV12ToARGB", nullptr, CovYV12ToARGB, 4},
    {"YV12ToRGBA", nullptr, CovYV12ToRGBA, 4},     {"YV12ToABGR", nullptr, CovYV12ToABGR, 4},
    {"YV12ToRGB555", nullptr, CovYV12ToRGB555, 2}, {"YV12ToRGB565", nullptr, CovYV12ToRGB565, 2},
};

class WidestFrames : public ::testing::TestWithParam<WideCase> {};

// Width 2147483646, height 2, every stride 0 (both rows of a pair on one row of memory; they
// hold the same values, so it does not matter which is written last). The last 64 pixels of the
// row must be what a 64-pixel frame of the same pixels gives, and nothing past the row may
// change. The rows' starts are filled so that the 16-bit writers carry nothing into the last
// pixels (luma 16, chroma 128 give the value 0).
TEST_P(WidestFrames, LastPixelsOfTheWidestRowAreConverted) {
#if !PIMCONV_TEST_LONG_ROWS
  GTEST_SKIP() << "needs a 64-bit Linux host, natively, without sanitizers";
#elif !defined(__OPTIMIZE__)
  GTEST_SKIP() << "2^32 pixels take minutes unoptimised; optimised builds run this";
#else
  const WideCase& c = GetParam();
  const int32_t width = 2147483646;
  const size_t tail = 64, bpp = size_t(c.bytesPerPixel);
  TestRng rng(407);
  LongRow packed(bpp * width, bpp * tail, 0, rng);
  LongRow y(width, tail, 16, rng), u(width / 2, tail / 2, 128, rng), v(width / 2, tail / 2, 128, rng);
  ASSERT_TRUE(packed.ok() && y.ok() && u.ok() && v.ok());
  // The same pixels as a frame of their own.
  std::vector<uint8_t> smallPacked(packed.tail(), packed.tail() + bpp * tail);
  std::vector<uint8_t> smallY(y.tail(), y.tail() + tail);
  std::vector<uint8_t> smallU(u.tail(), u.tail() + tail / 2), smallV(v.tail(), v.tail() + tail / 2);
  if (c.to != nullptr) {
    c.to(smallPacked.data(), 0, smallY.data(), smallU.data(), smallV.data(), 0, 0, tail, 2, 0);
    for (size_t i = 0; i < tail; ++i) y.Expect(i) = smallY[i];
    for (size_t i = 0; i < tail / 2; ++i) u.Expect(i) = smallU[i], v.Expect(i) = smallV[i];
    c.to(packed.data(), 0, y.data(), u.data(), v.data(), 0, 0, width, 2, 0);
  } else {
    c.from(smallPacked.data(), 0, smallY.data(), smallU.data(), smallV.data(), 0, 0, tail, 2, 0);
    for (size_t i = 0; i < bpp * tail; ++i) packed.Expect(i) = smallPacked[i];
    c.from(packed.data(), 0, y.data(), u.data(), v.data(), 0, 0, width, 2, 0);
  }
  EXPECT_TRUE(packed.Matches()) << "packed row";
  EXPECT_TRUE(y.Matches()) << "Y row";
  EXPECT_TRUE(u.Matches()) << "U row";
  EXPECT_TRUE(v.Matches()) << "V row";
#endif
}

INSTANTIATE_TEST_SUITE_P(Plain, WidestFrames, ::testing::ValuesIn(kWideCases), ParamName());

INSTANTIATE_TEST_SUITE_P(Plain, PlainConverter, ::testing::ValuesIn(AllCases()), ParamName());

}  // namespace
}  // namespace pimconv::test
