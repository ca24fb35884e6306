// The colour tables, the channel sums and ClampFix13.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "convert/color_tables.h"

namespace pimconv::test {
namespace {

// Nothing in this test program calls BuildColorTables: the load-time step has filled the tables
// before main.
TEST(ColorTables, FilledAtLoadWithTheirProducts) {
  // The literals pin single entries by hand, such as y[128] = (128 - 16) x 9535 = 1067920; the
  // loop then holds every index to its product.
  const ColorTables& t = g_colorTables;
  EXPECT_EQ(t.y[0], -152560);
  EXPECT_EQ(t.y[16], 0);
  EXPECT_EQ(t.y[128], 1067920);
  EXPECT_EQ(t.y[255], 2278865);
  EXPECT_EQ(t.vr[0], -1673472);
  EXPECT_EQ(t.vr[255], 1660398);
  EXPECT_EQ(t.vg[0], -852480);
  EXPECT_EQ(t.vg[255], 845820);
  EXPECT_EQ(t.ug[0], -409984);
  EXPECT_EQ(t.ug[255], 406781);
  EXPECT_EQ(t.ub[0], -2115968);
  EXPECT_EQ(t.ub[255], 2099437);
  for (int i = 0; i < 256; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(t.y[i], (i - 16) * 9535);
    EXPECT_EQ(t.vr[i], (i - 128) * 13074);
    EXPECT_EQ(t.vg[i], (i - 128) * 6660);
    EXPECT_EQ(t.ug[i], (i - 128) * 3203);
    EXPECT_EQ(t.ub[i], (i - 128) * 16531);
  }
}

TEST(ColorTables, RebuildingChangesNothing) {
  // A copy by value, taken before the rebuild overwrites the global tables in place.
  const ColorTables before = g_colorTables;
  BuildColorTables();
  EXPECT_EQ(0, memcmp(&before, &g_colorTables, sizeof before));
}

TEST(ClampFix13, FloorsAndSaturates) {
  // One unit is 8192, so 255 x 8192 = 2088960 is the first sum that gives 255. From 2097152 = 256
  // x 8192 upwards the plain quotient would pass 255 and has to saturate.
  const struct {
    int32_t x;
    int expected;
  } cases[] = {{INT32_MIN, 0}, {-1, 0},        {0, 0},           {8191, 0},        {8192, 1},
               {2088960, 255}, {2088959, 254}, {2097151, 255},   {2097152, 255},   {INT32_MAX, 255}};
  for (const auto& c : cases) EXPECT_EQ(ClampFix13(c.x), c.expected) << c.x;
}

struct Rgb {
  int r, g, b;
};

// The three channel sums of one pixel, from the tables.
struct ChannelSums {
  int32_t red, green, blue;
};

// The vg and ug entries are subtracted, so chroma below 128, where they are negative, raises
// green.
ChannelSums SumsOf(uint8_t y, uint8_t u, uint8_t v) {
  const ColorTables& t = g_colorTables;
  return {t.y[y] + t.vr[v], t.y[y] - t.vg[v] - t.ug[u], t.y[y] + t.ub[u]};
}

Rgb Convert(uint8_t y, uint8_t u, uint8_t v) {
  const ChannelSums s = SumsOf(y, u, v);
  return {ClampFix13(s.red), ClampFix13(s.green), ClampFix13(s.blue)};
}

TEST(ChannelSums, NeutralChromaGivesGrey) {
  // At chroma 128 all four chroma entries are zero, so each sum is just t.y[y]. That entry is zero
  // or negative up to luma 16.
  for (int y = 0; y < 256; ++y) {
    const Rgb c = Convert(static_cast<uint8_t>(y), 128, 128);
    EXPECT_EQ(c.r, c.g);
    EXPECT_EQ(c.g, c.b);
    if (y <= 16) {
      EXPECT_EQ(c.r, 0) << y;
    }
  }
  EXPECT_EQ(Convert(235, 128, 128).r, 254);  // 219 x 9535 / 8192 = 254.9, rounded down
  // 220 x 9535 = 2097700, which is 256.07 units, so this one saturates.
  EXPECT_EQ(Convert(236, 128, 128).r, 255);
  EXPECT_EQ(Convert(128, 128, 128).r, 130);
}

TEST(ChannelSums, PrimaryColours) {
  const struct {
    uint8_t y, u, v;
    Rgb rgb;
  } cases[] = {{81, 90, 240, {254, 0, 0}}, {145, 54, 34, {0, 255, 0}}, {41, 240, 110, {0, 0, 255}}};
  // Red, traced: 65 x 9535 + 112 x 13074 = 2084063, or 254.4 units, gives 254. Its green sum is
  // -4431 and its blue sum -8403, both clamped to 0.
  for (const auto& c : cases) {
    const Rgb got = Convert(c.y, c.u, c.v);
    EXPECT_EQ(got.r, c.rgb.r);
    EXPECT_EQ(got.g, c.rgb.g);
    EXPECT_EQ(got.b, c.rgb.b);
  }
}

TEST(ChannelSums, StayWithinTheirRanges) {
  int32_t lo[3] = {INT32_MAX, INT32_MAX, INT32_MAX}, hi[3] = {INT32_MIN, INT32_MIN, INT32_MIN};
  for (int y = 0; y < 256; ++y)
    for (int u = 0; u < 256; ++u)
      for (int v = 0; v < 256; v += 255) {
        // v takes only 0 and 255: red and green are linear in v, so their extremes lie at the
        // ends, and blue does not use v.
        const ChannelSums s =
            SumsOf(static_cast<uint8_t>(y), static_cast<uint8_t>(u), static_cast<uint8_t>(v));
        const int32_t sums[3] = {s.red, s.green, s.blue};
        for (int k = 0; k < 3; ++k) {
          lo[k] = std::min(lo[k], sums[k]);
          hi[k] = std::max(hi[k], sums[k]);
        }
      }
  EXPECT_EQ(lo[0], -1826032);
  EXPECT_EQ(hi[0], 3939263);
  EXPECT_EQ(lo[1], -1405161);
  EXPECT_EQ(hi[1], 3541329);
  EXPECT_EQ(lo[2], -2268528);
  EXPECT_EQ(hi[2], 4378302);
}

}  // namespace
}  // namespace pimconv::test
