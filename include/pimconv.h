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

#ifdef __cplusplus
}
#endif

#endif /* PIMCONV_H */
