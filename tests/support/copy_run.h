// Copies n 16-byte pieces through one lane form's Load128 and StoreRun: the function the run-store
// tests call on every form. Internal to each test object, since the AVX2-compiled object must not
// share instantiations with the others.
#ifndef PIMCONV_TESTS_SUPPORT_COPY_RUN_H
#define PIMCONV_TESTS_SUPPORT_COPY_RUN_H

#include <cstddef>
#include <cstdint>

namespace pimconv::test {
namespace {

template <class L, int N>
void CopyRunOf(const uint8_t* src, uint8_t* dst, std::ptrdiff_t span) {
  typename L::V run[N];
  for (int k = 0; k < N; ++k) run[k] = L::Load128(src + 16 * k, span);
  L::StoreRun(dst, run, span);
  L::Finish();
}

// n is 2 or 4.
template <class L>
void CopyRun(const uint8_t* src, uint8_t* dst, int n, std::ptrdiff_t span) {
  if (n == 2) CopyRunOf<L, 2>(src, dst, span);
  else CopyRunOf<L, 4>(src, dst, span);
}

}  // namespace
}  // namespace pimconv::test

#endif
