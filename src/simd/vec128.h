// One set of 128-bit lane operations for the SIMD kernels, in three forms that give identical
// bytes: SSE2 (one register), MMX (two 64-bit registers, each operation applied to both halves)
// and portable C++ (two 64-bit integers, little-endian lane order on every host).
//
// A kernel is a template over one of these types and is written once. The form the exports use
// is chosen at compile time (NativeVec); every form the compiler can build is instantiated too,
// so the tests can hold them against the portable one.
//
// Conventions: lane i of a width counts from the lowest address when the register is stored;
// loads and stores never assume alignment; Finish() must run before a routine that used the
// registers returns (it empties the MMX state).
#ifndef PIMCONV_SIMD_VEC128_H
#define PIMCONV_SIMD_VEC128_H

#include "simd/vec128_portable.h"

#if defined(__SSE2__)
#include "simd/vec128_sse2.h"
#define PIMCONV_SIMD_SSE2_FORM(X) X(Sse2Vec)
#else
#define PIMCONV_SIMD_SSE2_FORM(X)
#endif

#if defined(__MMX__)
#include "simd/vec128_mmx.h"
#define PIMCONV_SIMD_MMX_FORM(X) X(MmxVec)
#else
#define PIMCONV_SIMD_MMX_FORM(X)
#endif

// Applies X to every form this compiler builds.
#define PIMCONV_SIMD_FORMS(X) X(PortableVec) PIMCONV_SIMD_SSE2_FORM(X) PIMCONV_SIMD_MMX_FORM(X)

namespace pimconv::simd {

// The form behind the exports, fixed when the library is compiled: the build selects MMX or
// portable code explicitly; otherwise SSE2 wherever the compiler targets it.
#if defined(PIMCONV_SIMD_USE_MMX)
using NativeVec = MmxVec;
#elif defined(PIMCONV_SIMD_USE_PORTABLE) || !defined(__SSE2__)
using NativeVec = PortableVec;
#else
using NativeVec = Sse2Vec;
#endif

}  // namespace pimconv::simd

#endif
