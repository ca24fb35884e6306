/*
 * PimConv: conversion and resizing of uncompressed video frames.
 *
 * The host owns every buffer. A converter reads one frame and writes another; it checks none of
 * its arguments and reports nothing, so the caller guarantees that each buffer covers the area the
 * converter touches:
 *   - converters between YV12 and RGB15/16/32 in plain code: the width and the height rounded up
 *     to even (Cov*ToYV12 for ARGB, RGBA, ABGR, RGB555, RGB565, and CovYV12To those formats);
 *   - converters between YV12 and RGB24/RGB32 (B, G, R, X), YUY2 and UYVY: every row over the
 *     width rounded up to a multiple of 16, the height rounded up to even;
 *   - with an odd height one extra row is touched: on the packed side the next row in walking
 *     order (with flip set, the row one stride before the pointer), on the planes the row after
 *     the last one.
 * flip concerns the packed side only: non-zero means that buffer holds its bottom row first.
 * Chroma planes are half the touched width by half the touched height and share one stride.
 * Sizes below 1 touch nothing.
 */
#ifndef PIMCONV_H
#define PIMCONV_H

#include <stdint.h>

#if defined(_WIN32)
#define PIMCONV_CALL __cdecl
#else
#define PIMCONV_CALL
#endif

#if defined(_WIN32)
/* Hosts of pimConv.dll import; the library itself and static links define PIMCONV_STATIC. */
#if defined(PIMCONV_STATIC)
#define PIMCONV_API
#else
#define PIMCONV_API __declspec(dllimport)
#endif
#else
#define PIMCONV_API __attribute__((visibility("default")))
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* RGB expanders: 32-bit output pixels have the bytes B, G, R, X in memory. */

/* width x height RGB555 words taken as one run, X = 0. */
PIMCONV_API void PIMCONV_CALL CovRGB555ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width,
                                              int32_t height);
/* width x height RGB565 words taken as one run, X = 0. */
PIMCONV_API void PIMCONV_CALL CovRGB565ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width,
                                              int32_t height);
/* Rows of 3 x width source bytes and 4 x width destination bytes, no gaps; X = 255. flip: the
 * source holds its bottom row first; the destination is always written top row first. */
PIMCONV_API void PIMCONV_CALL CovRGB24ToRGB32(const uint8_t* src, uint8_t* dst, int32_t width,
                                             int32_t height, int32_t flip);

/* Packed RGB to YV12 in plain code, over the width and the height rounded up to even: luma per
 * pixel, chroma per block of 2 x 2 pixels. 32-bit sources are named by their bytes in memory
 * (X is never read); 16-bit sources are little-endian words (RGB555 ignores bit 15).
 * flip: the source holds its bottom row first. */
/* X, R, G, B */
PIMCONV_API void PIMCONV_CALL CovARGBToYV12(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                            uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                            int32_t dstUVStride, int32_t width, int32_t height,
                                            int32_t flip);
/* R, G, B, X */
PIMCONV_API void PIMCONV_CALL CovRGBAToYV12(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                            uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                            int32_t dstUVStride, int32_t width, int32_t height,
                                            int32_t flip);
/* X, B, G, R */
PIMCONV_API void PIMCONV_CALL CovABGRToYV12(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                            uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                            int32_t dstUVStride, int32_t width, int32_t height,
                                            int32_t flip);
/* RGB555 words */
PIMCONV_API void PIMCONV_CALL CovRGB555ToYV12(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                              uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                              int32_t dstUVStride, int32_t width, int32_t height,
                                              int32_t flip);
/* RGB565 words */
PIMCONV_API void PIMCONV_CALL CovRGB565ToYV12(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                              uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                              int32_t dstUVStride, int32_t width, int32_t height,
                                              int32_t flip);

/* YV12 to packed RGB in plain code, over the width and the height rounded up to even, with the
 * 13-bit colour tables. 32-bit destinations are named by their bytes in memory. The 16-bit ones
 * carry the bits each channel drops into the next pixel of the same row; every row starts
 * afresh. flip: the destination is written bottom row first. */
/* 255, R, G, B */
PIMCONV_API void PIMCONV_CALL CovYV12ToARGB(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                            const uint8_t* srcU, const uint8_t* srcV,
                                            int32_t srcYStride, int32_t srcUVStride, int32_t width,
                                            int32_t height, int32_t flip);
/* R, G, B, 255 */
PIMCONV_API void PIMCONV_CALL CovYV12ToRGBA(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                            const uint8_t* srcU, const uint8_t* srcV,
                                            int32_t srcYStride, int32_t srcUVStride, int32_t width,
                                            int32_t height, int32_t flip);
/* 255, B, G, R */
PIMCONV_API void PIMCONV_CALL CovYV12ToABGR(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                            const uint8_t* srcU, const uint8_t* srcV,
                                            int32_t srcYStride, int32_t srcUVStride, int32_t width,
                                            int32_t height, int32_t flip);
/* RGB555 words, bit 15 zero */
PIMCONV_API void PIMCONV_CALL CovYV12ToRGB555(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                              const uint8_t* srcU, const uint8_t* srcV,
                                              int32_t srcYStride, int32_t srcUVStride,
                                              int32_t width, int32_t height, int32_t flip);
/* RGB565 words */
PIMCONV_API void PIMCONV_CALL CovYV12ToRGB565(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                              const uint8_t* srcU, const uint8_t* srcV,
                                              int32_t srcYStride, int32_t srcUVStride,
                                              int32_t width, int32_t height, int32_t flip);

#ifdef __cplusplus
}
#endif

#endif /* PIMCONV_H */
