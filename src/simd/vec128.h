// One set of lane operations for the SIMD kernels, in forms that give identical bytes: SSE2 (one
// XMM register), MMX (two 64-bit registers, each operation applied to both halves), portable
// C++ (two 64-bit integers, little-endian lane order on every host), each one 16-column step of
// a kernel, and AVX2 (simd/vec256_avx2.h: two steps side by side in one YMM register).
//
// A kernel is a template over one of these types and is written once; it takes its column step
// from the form (kSteps x 16 columns) and gives every load and store the span of its stream.
// The form the exports use is chosen at compile time (NativeVec) and is the only one the library
// instantiates; the tests build the others into objects of their own.
//
// Forms whose processor has a byte shuffle (kByteShuffle: the AVX2 form and its half, and SSE2
// code built for SSSE3) also give Splat128(low, high) (a 16-byte pattern in every 128 bits),
// ShuffleBytes(a, indices) (byte i of each 128 bits is byte indices[i] of a's same 128 bits, or
// 0 where that index has its top bit set) and AlignBytes<N>(high, low) (bytes N..N + 15 of the
// 32 bytes low, high, per 128 bits), with SSSE3's byte multiply-add MulAddBytes(u, s) (16-bit
// lane i: u's bytes 2i and 2i + 1, unsigned, times s's, signed, added with signed saturation)
// and PairSums16(a, b) (the wrapping sums of adjacent 16-bit lanes: a's pairs, then b's, per 128
// bits). Kernels choose their readers and writers on kByteShuffle at compile time; the other
// forms keep their shift-and-mask ones.
//
// kUnsignedHighProduct is false where MulHiU16 is not one instruction (MMX, and the portable form,
// where it is a loop over the lanes), so that a kernel can take another way to the same bytes.
// kLaneLoads is true where the form offers Load32 and a load into a lane costs no more than one
// shift (the 128-bit register forms), so that a reader may load at each pixel rather than shift
// and mask its bytes into place. kFewLoads is true where
// the processor runs fewer loads than simple operations at once (SSE2: two loads a cycle against
// four logic operations or unpacks on current x86-64), so that a reader takes fewer, wider loads
// and puts the bytes in place with unpacks, shifts and masks rather than load each lane.
//
// kRegisters is how many values of V the processor holds in registers at once, so that a kernel
// whose quickest step keeps more of them live can take a way that keeps fewer instead of
// spilling.
//
// Conventions: lane i of a width counts from the lowest address when the register is stored;
// loads and stores never assume alignment; Finish() must run before a routine that used the
// registers returns (it empties the MMX state).
#ifndef PIMCONV_SIMD_VEC128_H
#define PIMCONV_SIMD_VEC128_H

#include "simd/lane_parts.h"
#include "simd/vec128_portable.h"

#if defined(__SSE2__)
#include "simd/vec128_sse2.h"
#endif
#if defined(__MMX__)
#include "simd/vec128_mmx.h"
#endif
#if defined(__AVX2__)
#include "simd/vec256_avx2.h"
#endif

// A function compiled with everything it calls inlined: for a kernel whose step the compiler's
// size limits leave out of line, where one function measures faster. Only where measured: it
// can as well make a loop slower.
#if defined(__GNUC__)
#define PIMCONV_FLATTEN __attribute__((flatten))
#else
#define PIMCONV_FLATTEN
#endif

namespace pimconv::simd {

// Forms this code is not compiled for are still declared, so that it can name their kernels
// (the tests, which take those kernels from objects of their own).
#if !defined(__SSE2__)
struct Sse2Vec;
#endif
#if !defined(__MMX__)
struct MmxVec;
#endif
#if !defined(__AVX2__)
struct Avx2Vec;
#endif

// The form behind the exports, fixed when the library is compiled.
#if defined(PIMCONV_SIMD_USE_AVX2)
using NativeVec = Avx2Vec;
#elif defined(PIMCONV_SIMD_USE_SSE2)
using NativeVec = Sse2Vec;
#elif defined(PIMCONV_SIMD_USE_MMX)
using NativeVec = MmxVec;
#else
using NativeVec = PortableVec;
#endif

// Applies X to the forms this object instantiates its kernels for: the native one alone.
#define PIMCONV_SIMD_FORMS(X) X(NativeVec)

}  // namespace pimconv::simd

#endif
