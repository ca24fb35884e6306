// Definitions of the exported frame converters: the public header's ten-argument lists handed,
// as one FrameArgs, to the function that does the work.
#ifndef PIMCONV_FRAME_FRAME_EXPORTS_H
#define PIMCONV_FRAME_FRAME_EXPORTS_H

#include "frame/walk.h"
#include "pimconv.h"

// Each macro expands to a complete C-linkage function, so it belongs at namespace scope, with impl
// naming a callable that accepts a temporary argument struct. The braces fill FrameArgs by
// position, so their order must follow its fields: two swapped strides or sizes would still
// compile and only show up as wrong output.
#define PIMCONV_DEFINE_TO_YV12(name, impl)                                                        \
  extern "C" void PIMCONV_CALL name(const uint8_t* src, int32_t srcStride, uint8_t* dstY,        \
                                    uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,            \
                                    int32_t dstUVStride, int32_t width, int32_t height,          \
                                    int32_t flip) {                                              \
    impl(::pimconv::frame::ToYv12Args{src, srcStride, dstY, dstU, dstV, dstYStride, dstUVStride, \
                                      width, height, flip});                                     \
  }

// Here the packed buffer is the destination, yet it still comes first, because FrameArgs starts
// with the packed side in both directions. Only the constness moves to the planes.
#define PIMCONV_DEFINE_FROM_YV12(name, impl)                                                      \
  extern "C" void PIMCONV_CALL name(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,        \
                                    const uint8_t* srcU, const uint8_t* srcV, int32_t srcYStride, \
                                    int32_t srcUVStride, int32_t width, int32_t height,          \
                                    int32_t flip) {                                              \
    impl(::pimconv::frame::FromYv12Args{dst, dstStride, srcY, srcU, srcV, srcYStride,            \
                                        srcUVStride, width, height, flip});                      \
  }

#endif
