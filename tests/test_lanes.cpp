// Lane operations whose results are arithmetic (products, compares, means, narrowing) or a
// selection of lanes, on every form this test program compiles, against the same operation on
// plain integers, lane by lane, over random registers and the values at the ends of each range.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "simd/vec128.h"
#include "support/copy_run.h"
#include "support/forms.h"
#include "support/guarded.h"
#include "support/shuffle_lanes.h"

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

// Select32<I0, I1, J0, J1>(a, b): 32-bit lanes I0 and I1 of a, then J0 and J1 of b.
template <int I0, int I1, int J0, int J1>
Bytes16 Select32(const Bytes16& a, const Bytes16& b) {
  Bytes16 r(16);
  const int from[4] = {I0, I1, J0, J1};
  for (int i = 0; i < 4; ++i) std::memcpy(&r[4 * i], &(i < 2 ? a : b)[4 * from[i]], 4);
  return r;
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
    {"Select32<0, 3, 0, 3>", &Select32<0, 3, 0, 3>},
    {"Select32<2, 1, 3, 0>", &Select32<2, 1, 3, 0>},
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
  return {wrap(&L::MulHi16),  wrap(&L::MulHiU16),   wrap(&L::MulLo16),
          wrap(&L::CmpGt16),  wrap(&L::AvgU8),      wrap(&L::PackUSat16),
          wrap(&L::template Select32<0, 3, 0, 3>), wrap(&L::template Select32<2, 1, 3, 0>)};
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

// The byte shuffle and byte alignment of the forms that have them, and the AVX2 form's selection
// of 32-bit lanes, 128 bits at a time, against the same selection made byte by byte: random bytes
// and random indices, those with the top bit set (which give 0) included.
#if defined(PIMCONV_TEST_FORM_AVX2)
struct ShuffleCase {
  std::string name, form;  // form: the lane form whose processor support it needs
  const ForeignLaneOps* ops;
};
void PrintTo(const ShuffleCase& c, std::ostream* out) { *out << c.name; }

class ShuffleLaneOps : public FormTest<ShuffleCase, &ShuffleCase::form> {};

TEST_P(ShuffleLaneOps, MatchByteSelection) {
  const ForeignLaneOps& form = *GetParam().ops;
  const int bytes = 16 * form.steps;
  TestRng rng(702);
  for (int round = 0; round < 200; ++round) {
    std::vector<uint8_t> a(bytes), b(bytes), out(bytes);
    for (uint8_t& x : a) x = static_cast<uint8_t>(rng());
    for (uint8_t& x : b) x = static_cast<uint8_t>(rng());
    form.shuffle(a.data(), b.data(), out.data());
    for (int i = 0; i < bytes; ++i) {
      const int base = i / 16 * 16;
      ASSERT_EQ(out[i], (b[i] & 0x80) ? 0 : a[base + (b[i] & 15)]) << form.name << " byte " << i;
    }
    for (int n : {4, 8, 12}) {
      form.align(a.data(), b.data(), n, out.data());  // a high, b low
      for (int i = 0; i < bytes; ++i) {
        const int base = i / 16 * 16, at = i % 16 + n;
        ASSERT_EQ(out[i], at < 16 ? b[base + at] : a[base + at - 16]) << form.name << " shift " << n << " byte " << i;
      }
    }
    form.select32(a.data(), b.data(), out.data());
    for (int i = 0; i < bytes; ++i) {
      const int base = i / 16 * 16, lane = i % 16 / 4, from[4] = {2, 1, 3, 0};
      ASSERT_EQ(out[i], (lane < 2 ? a : b)[base + 4 * from[lane] + i % 4]) << form.name << " select byte " << i;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, ShuffleLaneOps,
                         ::testing::Values(ShuffleCase{"Avx2Vec", "Avx2Vec", &kAvx2LaneOps[0]},
                                           ShuffleCase{"Avx2VecHalf", "Avx2Vec", &kAvx2LaneOps[1]}),
                         ParamName());
#endif

// StoreRun writes each step's run of 16 x n bytes where Load128 read it, whether the steps' runs
// are adjacent (span 16 n, which the AVX2 form stores at full width) or apart, and nothing else.
struct RunStoreCase {
  std::string name, form;
  int steps;
  void (*copyRun)(const uint8_t*, uint8_t*, int, std::ptrdiff_t);
};
void PrintTo(const RunStoreCase& c, std::ostream* out) { *out << c.name; }

std::vector<RunStoreCase> RunStoreCases() {
  std::vector<RunStoreCase> cases = {{"PortableVec", "PortableVec", 1, &CopyRun<simd::PortableVec>}};
#if defined(__SSE2__)
  cases.push_back({"Sse2Vec", "Sse2Vec", 1, &CopyRun<simd::Sse2Vec>});
#endif
#if defined(__MMX__)
  cases.push_back({"MmxVec", "MmxVec", 1, &CopyRun<simd::MmxVec>});
#endif
#if defined(PIMCONV_TEST_FORM_AVX2)
  cases.push_back({"Avx2Vec", "Avx2Vec", 2, kAvx2LaneOps[0].copyRun});
  cases.push_back({"Avx2VecHalf", "Avx2Vec", 1, kAvx2LaneOps[1].copyRun});
#endif
  return cases;
}

class RunStores : public FormTest<RunStoreCase, &RunStoreCase::form> {};

TEST_P(RunStores, WriteEachStepsRunAndNothingElse) {
  const RunStoreCase& c = GetParam();
  TestRng rng(703);
  for (int n : {2, 4}) {
    for (std::ptrdiff_t span : {std::ptrdiff_t{16} * n, std::ptrdiff_t{16} * n + 8}) {
      const std::size_t size = static_cast<std::size_t>(span * c.steps + 64);
      std::vector<uint8_t> src(size), dst(size, 0xA5);
      for (uint8_t& x : src) x = static_cast<uint8_t>(rng());
      c.copyRun(src.data() + 16, dst.data() + 16, n, span);
      for (std::size_t i = 0; i < size; ++i) {
        const std::ptrdiff_t at = static_cast<std::ptrdiff_t>(i) - 16;
        bool inRun = false;
        for (int s = 0; s < c.steps; ++s) inRun |= at >= s * span && at < s * span + 16 * n;
        ASSERT_EQ(dst[i], inRun ? src[i] : 0xA5) << "n " << n << " span " << span << " byte " << at;
      }
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Forms, RunStores, ::testing::ValuesIn(RunStoreCases()), ParamName());

}  // namespace
}  // namespace pimconv::test
