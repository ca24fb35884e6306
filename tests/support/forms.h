// The lane forms a test program holds: the native one in the library's objects, every other one
// the processor family has in objects of its own (see src/CMakeLists.txt).
#ifndef PIMCONV_TESTS_FORMS_H
#define PIMCONV_TESTS_FORMS_H

#include <gtest/gtest.h>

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

namespace pimconv::test {

// Tests over one form's converters, or the exports: the parameter's member kForm names the form,
// and a test is skipped where the processor cannot run it.
template <class Param, auto kForm = &Param::name>
class FormTest : public ::testing::TestWithParam<Param> {
 protected:
  void SetUp() override {
    const std::string form = this->GetParam().*kForm;
    if (!FormRunsHere(form)) GTEST_SKIP() << "this processor cannot run the " << form << " lane form";
  }
};

}  // namespace pimconv::test

#endif
