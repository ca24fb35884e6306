// The lane forms a test program holds: the native one in the library's objects, every other one
// the processor family has in objects of its own (see src/CMakeLists.txt).
#ifndef PIMCONV_TESTS_FORMS_H
#define PIMCONV_TESTS_FORMS_H

#include <string>

#if defined(PIMCONV_TEST_FORM_MMX)
#define PIMCONV_TEST_FORM_MMX_X(X) X(MmxVec)
#else
#define PIMCONV_TEST_FORM_MMX_X(X)
#endif
#if defined(PIMCONV_TEST_FORM_SSE2)
#define PIMCONV_TEST_FORM_SSE2_X(X) X(Sse2Vec)
#else
#define PIMCONV_TEST_FORM_SSE2_X(X)
#endif
#if defined(PIMCONV_TEST_FORM_AVX2)
#define PIMCONV_TEST_FORM_AVX2_X(X) X(Avx2Vec)
#else
#define PIMCONV_TEST_FORM_AVX2_X(X)
#endif

// Applies X to the name of every form (a type in pimconv::simd).
#define PIMCONV_TEST_FORMS(X) \
  X(PortableVec) PIMCONV_TEST_FORM_MMX_X(X) PIMCONV_TEST_FORM_SSE2_X(X) PIMCONV_TEST_FORM_AVX2_X(X)

namespace pimconv::test {

// Whether this processor runs the form of that name ("exported" and the portable form run
// everywhere). A test of a form it cannot run is skipped, never passed.
bool FormRunsHere(const std::string& name);

}  // namespace pimconv::test

#define PIMCONV_SKIP_UNLESS_FORM_RUNS(name)                                          \
  do {                                                                                \
    if (!::pimconv::test::FormRunsHere(name)) {                                       \
      GTEST_SKIP() << "this processor cannot run the " << (name) << " lane form";     \
    }                                                                                 \
  } while (0)

#endif
