/*
 * Fills a table of plain function pointers with lane operations instantiated for the AVX2 vector
 * class and for its half. The shuffle, align and select wrappers load registers from byte arrays,
 * apply one operation, store the result and then call the form's Finish().
 */
#include "support/shuffle_lanes.h"

#include "simd/vec128.h"
#include "support/copy_run.h"

namespace pimconv::test {
namespace {

template <class L>
typename L::V Load(const uint8_t* p) {
  return L::Load128(p, 16);
}

template <class L>
void Shuffle(const uint8_t* a, const uint8_t* indices, uint8_t* out) {
  L::Store128(out, L::ShuffleBytes(Load<L>(a), Load<L>(indices)), 16);
  L::Finish();
}

template <class L>
void Align(const uint8_t* high, const uint8_t* low, int n, uint8_t* out) {
  const typename L::V h = Load<L>(high), l = Load<L>(low);
  // The byte count is a template argument, so the run-time n picks one of three instances; a value
  // other than 4 or 8 gets 12.
  L::Store128(out, n == 4 ? L::template AlignBytes<4>(h, l)
                   : n == 8 ? L::template AlignBytes<8>(h, l)
                            : L::template AlignBytes<12>(h, l), 16);
  L::Finish();
}

template <class L>
void Select32(const uint8_t* a, const uint8_t* b, uint8_t* out) {
  L::Store128(out, L::template Select32<2, 1, 3, 0>(Load<L>(a), Load<L>(b)), 16);
  L::Finish();
}

template <class L>
constexpr ForeignLaneOps OpsOf(const char* name) {
  return {name, L::kSteps, &Shuffle<L>, &Align<L>, &Select32<L>, &CopyRun<L>};
}

}  // namespace

const ForeignLaneOps kAvx2LaneOps[2] = {OpsOf<simd::Avx2Vec>("Avx2Vec"),
                                        OpsOf<simd::Avx2Vec::Half>("Avx2Vec::Half")};

}  // namespace pimconv::test
