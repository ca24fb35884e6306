/* The one list of the exported converters: ordinal in pimConv.dll, name, argument list, family.
 * pimConv.def's converter lines and the export checks (shared library and DLL) are made from it,
 * and the Windows hosts bind by it, so a new converter is added here and in its family.
 *
 * Argument lists (the signature types below): Run (src, dst, width, height), RunFlip (the same
 * and flip), ToYv12 and FromYv12 (the ten-argument lists of pimconv.h). Families: expand (the
 * three expanders), plain (over even sizes), simd (over widths rounded up to 16). Usable from C. */
#ifndef PIMCONV_FRAME_CONVERTERS_H
#define PIMCONV_FRAME_CONVERTERS_H

#include <stdint.h>

#include "pimconv.h"

#define PIMCONV_CONVERTERS(X)              \
  X(101, CovRGB555ToRGB32, Run, expand)    \
  X(102, CovRGB565ToRGB32, Run, expand)    \
  X(103, CovRGB24ToRGB32, RunFlip, expand) \
  X(104, CovUYVYToYV12, ToYv12, simd)      \
  X(105, CovYUY2ToYV12, ToYv12, simd)      \
  X(106, CovARGBToYV12, ToYv12, plain)     \
  X(107, CovRGBAToYV12, ToYv12, plain)     \
  X(108, CovABGRToYV12, ToYv12, plain)     \
  X(109, CovRGB555ToYV12, ToYv12, plain)   \
  X(110, CovRGB565ToYV12, ToYv12, plain)   \
  X(111, CovRGB32ToYV12, ToYv12, simd)     \
  X(112, CovRGB24ToYV12, ToYv12, simd)     \
  X(113, CovYV12ToUYVY, FromYv12, simd)    \
  X(114, CovYV12ToYUY2, FromYv12, simd)    \
  X(115, CovYV12ToARGB, FromYv12, plain)   \
  X(116, CovYV12ToRGBA, FromYv12, plain)   \
  X(117, CovYV12ToABGR, FromYv12, plain)   \
  X(118, CovYV12ToRGB555, FromYv12, plain) \
  X(119, CovYV12ToRGB565, FromYv12, plain) \
  X(120, CovYV12ToRGB32, FromYv12, simd)   \
  X(121, CovYV12ToRGB24, FromYv12, simd)

typedef void(PIMCONV_CALL* PimConvRunFn)(const uint8_t* src, uint8_t* dst, int32_t width,
                                         int32_t height);
typedef void(PIMCONV_CALL* PimConvRunFlipFn)(const uint8_t* src, uint8_t* dst, int32_t width,
                                             int32_t height, int32_t flip);
typedef void(PIMCONV_CALL* PimConvToYv12Fn)(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                            uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                            int32_t dstUVStride, int32_t width, int32_t height,
                                            int32_t flip);
typedef void(PIMCONV_CALL* PimConvFromYv12Fn)(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                              const uint8_t* srcU, const uint8_t* srcV,
                                              int32_t srcYStride, int32_t srcUVStride,
                                              int32_t width, int32_t height, int32_t flip);

/* For hosts that bind the converters by ordinal: any function as GetProcAddress hands it out
 * (cast to its signature type at the call), and the argument lists as values
 * (PimConvArgs_##args in a PIMCONV_CONVERTERS expansion). */
typedef void (*PimConvAnyFn)(void);
enum PimConvArgs { PimConvArgs_Run, PimConvArgs_RunFlip, PimConvArgs_ToYv12, PimConvArgs_FromYv12 };

#endif
