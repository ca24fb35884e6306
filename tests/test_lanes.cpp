// Lane operations whose results are arithmetic (products, compares, means, narrowing), on every
// form this test program compiles, against the same operation on plain integers, lane by lane,
// over random registers and the values at the ends of each range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "simd/vec128.h"
#include "support/guarded.h"

namespace pimconv::test {
namespace {

using Bytes16 = std::vector<uint8_t>;
using Op = std::function<Bytes16(const Bytes16&, const Bytes16&)>;

int16_t S16(const Bytes16& v, int i) { return static_cast<int16_t>(v[2 * i] | (v[2 * i + 1] << 8)); }
uint16_t U16(const Bytes16& v, int i) { return static_cast<uint16_t>(v[2 * i] | (v[2 * i + 1] << 8)); }
void Put16(Bytes16& v, int i, int32_t x) {
  v[2 * i] = static_cast<uint8_t>(x);
  v[2 * i + 1] = static_cast<uint8_t>(x >> 8);
}

// The reference: what each operation gives for each lane.
struct Reference {
  const char* name;
  Bytes16 (*expect)(const Bytes16&, const Bytes16&);
};

const Reference kReferences[] = {
    {"MulHi16", [](const Bytes16& a, const Bytes16& b) {
       Bytes16 r(16);
       for (int i = 0; i < 8; ++i) Put16(r, i, (int32_t{S16(a, i)} * S16(b, i)) >> 16);
       return r;
     }},
    {"MulHiU16", [](const Bytes16& a, const Bytes16& b) {
       Bytes16 r(16);
       for (int i = 0; i < 8; ++i) Put16(r, i, static_cast<int32_t>((uint32_t{U16(a, i)} * U16(b, i)) >> 16));
       return r;
     }},
    {"MulLo16", [](const Bytes16& a, const Bytes16& b) {
       Bytes16 r(16);
       for (int i = 0; i < 8; ++i) Put16(r, i, int32_t{S16(a, i)} * S16(b, i));
       return r;
     }},
    {"CmpGt16", [](const Bytes16& a, const Bytes16& b) {
       Bytes16 r(16);
       for (int i = 0; i < 8; ++i) Put16(r, i, S16(a, i) > S16(b, i) ? -1 : 0);
       return r;
     }},
    {"AvgU8", [](const Bytes16& a, const Bytes16& b) {
       Bytes16 r(16);
       for (int i = 0; i < 16; ++i) r[i] = static_cast<uint8_t>((a[i] + b[i] + 1) / 2);
       return r;
     }},
    {"PackUSat16", [](const Bytes16& a, const Bytes16& b) {
       Bytes16 r(16);
       for (int i = 0; i < 8; ++i) {
         r[i] = static_cast<uint8_t>(std::clamp<int>(S16(a, i), 0, 255));
         r[i + 8] = static_cast<uint8_t>(std::clamp<int>(S16(b, i), 0, 255));
       }
       return r;
     }},
};

// One form's operations in the order of kReferences.
template <class L>
std::vector<Op> OpsOf() {
  const auto wrap = [](typename L::V (*op)(typename L::V, typename L::V)) {
    return Op([op](const Bytes16& a, const Bytes16& b) {
      Bytes16 r(16);
      L::Store128(r.data(), op(L::Load128(a.data()), L::Load128(b.data())));
      L::Finish();
      return r;
    });
  };
  return {wrap(&L::MulHi16), wrap(&L::MulHiU16), wrap(&L::MulLo16),
          wrap(&L::CmpGt16), wrap(&L::AvgU8),    wrap(&L::PackUSat16)};
}

struct LaneForm {
  std::string name;
  std::vector<Op> ops;
};
void PrintTo(const LaneForm& f, std::ostream* out) { *out << f.name; }

std::vector<LaneForm> LaneForms() {
  std::vector<LaneForm> forms = {{"PortableVec", OpsOf<simd::PortableVec>()}};
#if defined(__SSE2__)
  forms.push_back({"Sse2Vec", OpsOf<simd::Sse2Vec>()});
#endif
#if defined(__MMX__)
  forms.push_back({"MmxVec", OpsOf<simd::MmxVec>()});
#endif
  return forms;
}

class LaneOps : public ::testing::TestWithParam<LaneForm> {};

TEST_P(LaneOps, MatchPlainIntegers) {
  TestRng rng(701);
  // Random registers, then the ends of the 16-bit ranges in every pairing.
  std::vector<Bytes16> values;
  for (int i = 0; i < 200; ++i) {
    Bytes16 v(16);
    for (uint8_t& byte : v) byte = static_cast<uint8_t>(rng());
    values.push_back(v);
  }
  for (int32_t edge : {0, 1, -1, 32767, -32768, 255, 256}) {
    Bytes16 v(16);
    for (int i = 0; i < 8; ++i) Put16(v, i, edge);
    values.push_back(v);
  }
  for (size_t k = 0; k < std::size(kReferences); ++k) {
    for (size_t i = 0; i < values.size(); ++i) {
      const Bytes16& a = values[i];
      const Bytes16& b = values[(i * 7 + 3) % values.size()];
      ASSERT_EQ(GetParam().ops[k](a, b), kReferences[k].expect(a, b)) << kReferences[k].name << " case " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, LaneOps, ::testing::ValuesIn(LaneForms()), ParamName());

}  // namespace
}  // namespace pimconv::test
