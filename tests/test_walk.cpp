// The shared walks: rounded widths, the packed side under flip, the row-pair loop.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "frame/walk.h"

namespace pimconv::test {
namespace {

using frame::EvenWidth;
using frame::PaddedWidth;
using frame::PlainColumns;
using frame::SimdColumns;

TEST(Walk, RoundedWidths) {
  EXPECT_EQ(EvenWidth(1), 2);
  EXPECT_EQ(EvenWidth(5), 6);
  EXPECT_EQ(EvenWidth(6), 6);
  EXPECT_EQ(EvenWidth(0), 0);
  EXPECT_EQ(EvenWidth(-1), 0);
  EXPECT_EQ(EvenWidth(2147483646), 2147483646);
  // The rounding wraps instead of overflowing, and the walk then touches nothing.
  EXPECT_LT(EvenWidth(2147483647), 1);
  EXPECT_EQ(PaddedWidth(1), 16);
  EXPECT_EQ(PaddedWidth(16), 16);
  EXPECT_EQ(PaddedWidth(17), 32);
  EXPECT_EQ(PaddedWidth(20), 32);
  EXPECT_LT(PaddedWidth(2147483647), 1);
  EXPECT_LT(PaddedWidth(2147483633), 1);
  EXPECT_EQ(SimdColumns(0), 0);
  EXPECT_EQ(SimdColumns(-5), 0);
  EXPECT_EQ(PlainColumns(3), 4);
}

// What one walk visits, as offsets from the pointers it was given.
struct Visit {
  std::ptrdiff_t packed0, packed1, luma0, luma1, u, v;
  bool operator==(const Visit& o) const {
    return packed0 == o.packed0 && packed1 == o.packed1 && luma0 == o.luma0 && luma1 == o.luma1 &&
           u == o.u && v == o.v;
  }
};

std::vector<Visit> Walk(int32_t packedStride, std::ptrdiff_t packedStart, int32_t height,
                        int32_t flip, int32_t columns = 2) {
  // Only addresses are formed, never dereferenced; the arena holds every one of them.
  static uint8_t arena[16000];
  uint8_t* origin = arena + 8000;
  const frame::ToYv12Args a{origin + packedStart, packedStride, origin, origin, origin,
                            100, 10, 2, height, flip};
  std::vector<Visit> visits;
  frame::ForEachRowPair(a, columns, [&](const auto& rows) {
    auto off = [&](const uint8_t* p) { return p - origin; };
    visits.push_back({off(rows.packed[0]), off(rows.packed[1]), off(rows.luma[0]),
                      off(rows.luma[1]), off(rows.u), off(rows.v)});
  });
  return visits;
}

TEST(Walk, RowPairsTopDownWithTheOddHeightExtraRow) {
  const std::vector<Visit> expected = {{0, 1000, 0, 100, 0, 0}, {2000, 3000, 200, 300, 10, 10},
                                       {4000, 5000, 400, 500, 20, 20}};
  EXPECT_EQ(Walk(1000, 0, 5, 0), expected);
  EXPECT_EQ(Walk(1000, 0, 6, 0), expected);
}

TEST(Walk, FlipStartsAtTheLastRowAndWalksUp) {
  // Height 4: frame row 0 is the packed row 3 strides after the pointer, row 3 the pointer itself.
  const std::vector<Visit> even = {{3000, 2000, 0, 100, 0, 0}, {1000, 0, 200, 300, 10, 10}};
  for (int32_t flip : {1, -1, 7, INT32_MIN}) EXPECT_EQ(Walk(1000, 0, 4, flip), even);
  // Height 3: the extra row lies one stride before the pointer.
  const std::vector<Visit> odd = {{2000, 1000, 0, 100, 0, 0}, {0, -1000, 200, 300, 10, 10}};
  EXPECT_EQ(Walk(1000, 0, 3, 1), odd);
}

TEST(Walk, NegativeStrideEqualsFlip) {
  for (int32_t height : {1, 2, 3, 4, 7}) {
    SCOPED_TRACE(height);
    const std::ptrdiff_t lastRow = static_cast<std::ptrdiff_t>(height - 1) * 1000;
    EXPECT_EQ(Walk(-1000, lastRow, height, 0), Walk(1000, 0, height, 1));
  }
}

TEST(Walk, NothingForSizesBelowOne) {
  for (int32_t height : {0, -1, INT32_MIN}) EXPECT_TRUE(Walk(1000, 0, height, 0).empty());
  EXPECT_TRUE(Walk(1000, 0, 4, 0, 0).empty());
  EXPECT_TRUE(Walk(1000, 0, 4, 1, -2).empty());
}

}  // namespace
}  // namespace pimconv::test
