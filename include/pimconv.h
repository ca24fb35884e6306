/*
 * PimConv: conversion and resizing of uncompressed video frames.
 *
 * The host owns every buffer. A converter reads one frame and writes another; it checks none of
 * its arguments and reports nothing, so the caller guarantees that each buffer covers the area the
 * converter touches:
 *   - the even-size converters between YV12 and RGB15/16/32: the width and the height rounded
 *     up to even (Cov*ToYV12 for ARGB, RGBA, ABGR, RGB555, RGB565, and CovYV12To those formats);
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

#include <stddef.h>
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

/* The classes: exported by the shared library under their C++ names; pimConv.dll exports their
 * members only under the names the platform's own compiler gives them (by GetProcAddress), so
 * there they are declared for static links and for the library itself. */
#if defined(_WIN32)
#define PIMCONV_CLASS_API
#else
#define PIMCONV_CLASS_API PIMCONV_API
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

/* Packed RGB to YV12 over the width and the height rounded up to even: luma per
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

/* YV12 to packed RGB over the width and the height rounded up to even, with the colour tables'
 * 13-bit coefficients. 32-bit destinations are named by their bytes in memory. The 16-bit ones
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

/* Converters between YV12 and packed formats. Every row is converted over the width rounded up
 * to a multiple of 16; the height is rounded up to even (see the top of this file).
 * To YV12: src, srcStride, dstY, dstU (Cb), dstV (Cr), dstYStride, dstUVStride, width, height,
 * flip. From YV12: dst, dstStride, srcY, srcU, srcV, srcYStride, srcUVStride, width, height, flip.
 * Values follow BT.601 studio range in integer fixed point; 32-bit pixels are B, G, R, X in
 * memory (X ignored when read, 0 when written), 24-bit pixels B, G, R. */

PIMCONV_API void PIMCONV_CALL CovRGB32ToYV12(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                            uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                            int32_t dstUVStride, int32_t width, int32_t height,
                                            int32_t flip);
PIMCONV_API void PIMCONV_CALL CovRGB24ToYV12(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                            uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                            int32_t dstUVStride, int32_t width, int32_t height,
                                            int32_t flip);
PIMCONV_API void PIMCONV_CALL CovYV12ToRGB32(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                            const uint8_t* srcU, const uint8_t* srcV,
                                            int32_t srcYStride, int32_t srcUVStride, int32_t width,
                                            int32_t height, int32_t flip);
PIMCONV_API void PIMCONV_CALL CovYV12ToRGB24(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                            const uint8_t* srcU, const uint8_t* srcV,
                                            int32_t srcYStride, int32_t srcUVStride, int32_t width,
                                            int32_t height, int32_t flip);
/* YUY2 bytes: Y0 U Y1 V; UYVY bytes: U Y0 V Y1. To YV12 the chroma of the two rows of a pair is
 * averaged with halves rounded up; from YV12 both rows of a pair get the same chroma. */
PIMCONV_API void PIMCONV_CALL CovUYVYToYV12(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                           uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                           int32_t dstUVStride, int32_t width, int32_t height,
                                           int32_t flip);
PIMCONV_API void PIMCONV_CALL CovYUY2ToYV12(const uint8_t* src, int32_t srcStride, uint8_t* dstY,
                                           uint8_t* dstU, uint8_t* dstV, int32_t dstYStride,
                                           int32_t dstUVStride, int32_t width, int32_t height,
                                           int32_t flip);
PIMCONV_API void PIMCONV_CALL CovYV12ToUYVY(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                           const uint8_t* srcU, const uint8_t* srcV,
                                           int32_t srcYStride, int32_t srcUVStride, int32_t width,
                                           int32_t height, int32_t flip);
PIMCONV_API void PIMCONV_CALL CovYV12ToYUY2(uint8_t* dst, int32_t dstStride, const uint8_t* srcY,
                                           const uint8_t* srcU, const uint8_t* srcV,
                                           int32_t srcYStride, int32_t srcUVStride, int32_t width,
                                           int32_t height, int32_t flip);

/* ---- The checked interface ----
 * Frames are described, not assumed: every call checks both descriptions completely before it
 * reads or writes any memory, and then touches exactly the bytes of the frame's pixels (never the
 * stride padding, never a rounded-up column or an extra row). The bulk of each frame goes through
 * the converters above and the scaler below; inside the frame the result is byte for byte what
 * those give for the same frame in buffers whose extra columns and rows repeat the last column
 * and row. Nothing is kept between calls, nothing is allocated by a conversion, and every function
 * may be called from any thread on different frames (one resizer per thread).
 *
 * The shared library and both static libraries carry these functions; pimConv.dll does not (its
 * export table is fixed), so on Windows they are for static links. */
#if defined(_WIN32)
#define PIMCONV_CHECKED_API
#else
#define PIMCONV_CHECKED_API PIMCONV_API
#endif

typedef enum pimconv_status {
  PIMCONV_OK = 0,
  PIMCONV_ERR_ARGUMENT = 1,    /* a null pointer, an unknown format */
  PIMCONV_ERR_SIZE = 2,        /* width or height below 1, or a frame too large for 32-bit sizes */
  PIMCONV_ERR_STRIDE = 3,      /* a stride shorter than the row it must hold */
  PIMCONV_ERR_BUFFER = 4,      /* a plane's size is smaller than its rows need */
  PIMCONV_ERR_UNSUPPORTED = 5, /* no converter for this pair; a format the resizer does not take */
  PIMCONV_ERR_MEMORY = 6
} pimconv_status;

/* Bytes in memory, lowest address first; 16-bit formats are little-endian words. */
typedef enum pimconv_format {
  PIMCONV_FORMAT_RGB555 = 1, /* x1 r5 g5 b5 */
  PIMCONV_FORMAT_RGB565,     /* r5 g6 b5 */
  PIMCONV_FORMAT_BGR24,      /* B, G, R */
  PIMCONV_FORMAT_BGRX,       /* B, G, R, X */
  PIMCONV_FORMAT_XRGB,       /* X, R, G, B */
  PIMCONV_FORMAT_RGBX,       /* R, G, B, X */
  PIMCONV_FORMAT_XBGR,       /* X, B, G, R */
  PIMCONV_FORMAT_YUY2,       /* Y0, U, Y1, V */
  PIMCONV_FORMAT_UYVY,       /* U, Y0, V, Y1 */
  PIMCONV_FORMAT_YV12        /* planar 4:2:0: Y, U (Cb), V (Cr) */
} pimconv_format;

/* One plane: its first row, the distance between rows (positive) and the bytes it may use. */
typedef struct pimconv_plane {
  uint8_t* data;
  int32_t stride;
  size_t size;
} pimconv_plane;

/* A packed row holds width pixels (YUY2 and UYVY: (width + 1) / 2 groups of 4 bytes). YV12 chroma
 * planes hold (width + 1) / 2 by (height + 1) / 2 samples. A plane of `rows` rows needs
 * size >= (rows - 1) * stride + row bytes, and its stride is at least the row bytes. */
typedef struct pimconv_frame {
  pimconv_format format;
  int32_t width, height;
  int32_t bottom_up;       /* packed formats: the buffer holds the bottom row first */
  pimconv_plane planes[3]; /* packed: planes[0]; YV12: Y, U (Cb), V (Cr) */
} pimconv_frame;

/* A short English text for the status; never null. */
PIMCONV_CHECKED_API const char* PIMCONV_CALL pimconv_status_text(pimconv_status status);

/* Describes a tightly packed frame in one buffer of `size` bytes (YV12: Y, then V, then U, the
 * order of YV12 files). PIMCONV_ERR_BUFFER when `size` is too small; on any error the frame is
 * left as it was. */
PIMCONV_CHECKED_API pimconv_status PIMCONV_CALL pimconv_frame_layout(pimconv_frame* frame,
                                                                     pimconv_format format,
                                                                     int32_t width, int32_t height,
                                                                     uint8_t* data, size_t size);

/* Converts between any pair a converter above connects: RGB555, RGB565 and BGR24 to BGRX, every
 * packed format to YV12 and YV12 to every packed format. Both frames have the same width and
 * height (else PIMCONV_ERR_SIZE); any other pair gives PIMCONV_ERR_UNSUPPORTED. Checks run in the
 * order: each frame's arguments, sizes, strides and buffers (source first), then the pair.
 * Every size in range is served; RGB555 and RGB565 outputs carry their error term along each
 * whole row, to the last column of an odd width too. */
PIMCONV_CHECKED_API pimconv_status PIMCONV_CALL pimconv_convert(const pimconv_frame* src,
                                                                const pimconv_frame* dst);

/* Resizes BGR24, BGRX and YV12 frames (source and destination of one format, any sizes; YV12
 * chroma from its rounded-up size to the destination's) through the two-tap scaler. The resizer
 * keeps its set-up while the geometry stays the same and allocates only when it changes
 * (PIMCONV_ERR_MEMORY when that fails). One resizer serves one thread at a time. */
typedef struct pimconv_resizer pimconv_resizer;
PIMCONV_CHECKED_API pimconv_status PIMCONV_CALL pimconv_resizer_create(pimconv_resizer** resizer);
/* Null is fine. */
PIMCONV_CHECKED_API void PIMCONV_CALL pimconv_resizer_destroy(pimconv_resizer* resizer);
PIMCONV_CHECKED_API pimconv_status PIMCONV_CALL pimconv_resize(pimconv_resizer* resizer,
                                                               const pimconv_frame* src,
                                                               const pimconv_frame* dst);

#ifdef __cplusplus
}
#endif

#ifdef __cplusplus

/* ---- Resizing ----
 * The layout of both classes is part of the binary interface: hosts allocate the objects from
 * their own copy of these declarations, so the fields stay exactly as they are, in this order,
 * with no virtual function and no base. */

/* The host's frame description; only the first three fields are read. */
struct _VIFHead {
  int32_t nFormat; /* VIF_RGB24, VIF_RGB32 or VIF_YV12 */
  int32_t nWidth;
  int32_t nHeight;
};

enum {
  VIF_RGB24 = 0, /* packed B, G, R; rows of 3 x width bytes without gaps */
  VIF_RGB32 = 1, /* packed B, G, R, X; rows of 4 x width bytes without gaps */
  VIF_YV12 = 9   /* one block: luma w x h, chroma (w/2) x (h/2) at w*h and at w*h*5/4 */
};

/* Separable two-tap scaler with 6-bit weights for images of 1, 3 or 4 bytes per pixel. Init
 * works out every position and weight and obtains one work buffer; Scale then runs in integer
 * arithmetic only. Sizes are used rounded down to multiples of 4; the destination is written as
 * m_nDstHeight packed rows of m_nDstWidth pixels. */
class PIMCONV_CLASS_API CNewScale {
 public:
  CNewScale();
  ~CNewScale();
  /* Both copies are deep: the copy owns a work buffer of its own. The constructor is inline, so
   * that it needs no export of its own. */
  CNewScale(const CNewScale& other) : CNewScale() { *this = other; }
  CNewScale& operator=(const CNewScale& other);

  /* Source width, height, destination width, height, bytes per pixel (lowest 3 bits: 1, 3, 4).
   * False, holding no work buffer, for other bytes per pixel, sizes whose work buffer does not
   * fit in 32 bits, or no memory. The tables come out the same whatever floating-point rounding
   * mode (or x87 precision) the caller has set, and the caller's settings are left as they were. */
  bool Init(unsigned srcWidth, unsigned srcHeight, unsigned dstWidth, unsigned dstHeight,
            unsigned bpp);
  int UnInit(); /* returns the work buffer; always non-zero */

  /* Copies the source (rows `srcStride` bytes apart) into the work buffer and resizes it into
   * `dst`. False when a pointer is null, no work buffer is held, or the source is empty while
   * the destination is not. */
  bool Scale(unsigned char* src, unsigned srcStride, unsigned char* dst);
  /* The passes alone, for 1, 3 or 4 bytes per pixel, on what the last Scale copied. */
  bool ScaleI(unsigned char* dst);
  bool ScaleIII(unsigned char* dst);
  bool ScaleIV(unsigned char* dst);

  unsigned char* m_pBuffer; /* work buffer (malloc); padded source area at its start */
  unsigned char* m_pMid;    /* intermediate area */
  int16_t* m_pYWeight;      /* per destination row: w0, w1 and two unused slots */
  int32_t* m_pYIndex;       /* per destination row: first source row k */
  int16_t* m_pXWeight;      /* per destination column, as above */
  int32_t* m_pXIndex;
  uint32_t m_nSrcWidth;
  uint32_t m_nSrcHeight;
  uint32_t m_nDstWidth;
  uint32_t m_nDstHeight;
  uint32_t m_nBpp;
  float m_fYRatio; /* source height / destination height, from the sizes as passed */
  float m_fXRatio;

 private:
  short Sinxx(float x); /* cubic convolution kernel weight (a = -1), 64 stands for 1.0 */
};

/* Resizes whole RGB24, RGB32 or YV12 frames; the destination gets the source's format. Init may
 * be called before every frame: the scalers are rebuilt only when the format or the geometry
 * changes. Every row and column of the destination frame is written. */
class PIMCONV_CLASS_API CCovRGBYV12Resize {
 public:
  struct Size {
    int32_t width, height;
  };
  struct Rect {
    int32_t left, top, right, bottom;
  };

  CCovRGBYV12Resize();
  ~CCovRGBYV12Resize();
  /* Both copies are deep: the copy owns scalers of its own, configured alike (inline, as for
   * CNewScale). */
  CCovRGBYV12Resize(const CCovRGBYV12Resize& other) : CCovRGBYV12Resize() { *this = other; }
  CCovRGBYV12Resize& operator=(const CCovRGBYV12Resize& other);

  /* 1 when the source format is known and the scalers are configured for exactly these frames;
   * 0 otherwise: also for a width or height below 1 on either side, and for a YV12 source one
   * pixel wide or high (empty chroma planes) with a destination whose chroma planes are not
   * empty. After 0, Convert touches nothing until a good Init. The destination's format code is
   * not read; `param` is only stored. */
  int Init(_VIFHead* src, _VIFHead* dst, int param);
  /* 1 when the frame was resized; 0 without a valid configuration or with a null pointer. */
  int Convert(unsigned char* src, unsigned char* dst);

  int32_t m_bReady;
  int32_t m_nInitParam;
  double m_dXScale;
  double m_dYScale;
  int32_t m_nSrcStride[2]; /* [0]: packed frame or luma plane, [1]: each chroma plane */
  int32_t m_nDstStride[2];
  int32_t m_nBpp; /* 3, 4, 1 (YV12), or 0 without a valid configuration */
  Size m_SrcSize[2];
  Size m_DstSize[2];
  Rect m_SrcRect[2];
  int32_t m_nSrcPixels; /* offset of the first source chroma plane */
  int32_t m_nDstPixels;
  CNewScale* m_pScale[2];
  int32_t m_nLastFormat;
  int32_t m_nLastSrcPixels;
  int32_t m_nLastDstPixels;
  int32_t m_bRebuild;
};

#endif /* __cplusplus */

#endif /* PIMCONV_H */
