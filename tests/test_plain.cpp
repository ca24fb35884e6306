// Every plain converter between packed RGB and YV12 over the sizes and flips that matter: each
// width from 1 to 40 with random heights, odd heights flipped, real frame sizes, sizes below 1.
#include <gtest/gtest.h>

#include <cstdint>
#include <utility>
#include <vector>

#include "plain_cases.h"
#include "support/forms.h"

namespace pimconv::test {
namespace {

std::vector<PlainCase> AllCases() {
  std::vector<PlainCase> cases = ToYv12Cases();
  for (PlainCase& c : FromYv12Cases()) cases.push_back(std::move(c));
  return cases;
}

class PlainConverter : public ::testing::TestWithParam<PlainCase> {
 protected:
  void SetUp() override { PIMCONV_SKIP_UNLESS_FORM_RUNS(GetParam().form); }
};

TEST_P(PlainConverter, EveryWidthAndOddHeights) {
  TestRng rng(401);
  for (int width = 1; width <= 40; ++width) GetParam().check(width, RandomInt(rng, 1, 9), 0, rng);
  GetParam().check(5, 3, 0, rng);
}

TEST_P(PlainConverter, FlipTakesThePackedSideBottomRowFirst) {
  TestRng rng(402);
  for (int32_t flip : {1, -1, 2, INT32_MIN}) {
    for (int height : {1, 2, 3, 4, 7}) GetParam().check(RandomInt(rng, 1, 40), height, flip, rng);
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

INSTANTIATE_TEST_SUITE_P(Plain, PlainConverter, ::testing::ValuesIn(AllCases()), ParamName());

}  // namespace
}  // namespace pimconv::test
