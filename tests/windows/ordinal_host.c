/*
 * A Windows host as a caller of pimConv.dll sees it: it loads the DLL with LoadLibrary, binds
 * every converter by ordinal alone, runs it on a frame and compares the result with the same
 * converter linked in statically. After every call it checks that x87 floating point still
 * works, which fails when a routine leaves the MMX state set.
 * Usage: ordinal_host PATH_TO_DLL
 */
#include <windows.h>

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include "frame/converters.h"
#include "pimconv.h"

typedef struct {
  int ordinal;
  const char* name;
  enum PimConvArgs kind;
  PimConvAnyFn reference; /* the statically linked converter */
} Converter;

#define CONVERTER(ordinal, name, args, family) \
  {ordinal, #name, PimConvArgs_##args, (PimConvAnyFn)name},
static const Converter kConverters[] = {PIMCONV_CONVERTERS(CONVERTER)};

/* A frame with room for the rounded-up area and the row before the pointer that a flipped odd
 * height reaches: width 37 pads to 48 columns, height 7 rounds up to 8 rows. */
enum {
  kWidth = 37,
  kHeight = 7,
  kPackedStride = 48 * 4 + 12,
  kLumaStride = 48 + 8,
  kChromaStride = 24 + 4,
  kRows = 10,
  kBytes = kRows * kPackedStride
};

typedef struct {
  uint8_t packed[kBytes];
  uint8_t y[kRows * kLumaStride];
  uint8_t u[kRows * kChromaStride];
  uint8_t v[kRows * kChromaStride];
} Frame;

static Frame g_dll, g_reference;

static void Fill(Frame* f, uint32_t seed) {
  uint8_t* bytes = (uint8_t*)f;
  size_t i;
  for (i = 0; i < sizeof *f; ++i) {
    seed = seed * 1664525u + 1013904223u;
    bytes[i] = (uint8_t)(seed >> 24);
  }
}

/* The first row in memory: one row of room before it. */
#define ROW0(frame, plane, stride) ((frame)->plane + (stride))

static void Run(const Converter* c, PimConvAnyFn fn, Frame* f, int32_t flip) {
  switch (c->kind) {
    case PimConvArgs_Run:
      ((PimConvRunFn)fn)(f->packed, f->y, kWidth, kHeight);
      break;
    case PimConvArgs_RunFlip:
      ((PimConvRunFlipFn)fn)(f->packed, f->y, kWidth, kHeight, flip);
      break;
    case PimConvArgs_ToYv12:
      ((PimConvToYv12Fn)fn)(ROW0(f, packed, kPackedStride), kPackedStride, ROW0(f, y, kLumaStride),
                     ROW0(f, u, kChromaStride), ROW0(f, v, kChromaStride), kLumaStride,
                     kChromaStride, kWidth, kHeight, flip);
      break;
    case PimConvArgs_FromYv12:
      ((PimConvFromYv12Fn)fn)(ROW0(f, packed, kPackedStride), kPackedStride, ROW0(f, y, kLumaStride),
                       ROW0(f, u, kChromaStride), ROW0(f, v, kChromaStride), kLumaStride,
                       kChromaStride, kWidth, kHeight, flip);
      break;
  }
}

/* x87 arithmetic in long double; with the MMX state left set the register stack overflows and
 * the results are NaN. */
static int FloatingPointWorks(void) {
  volatile long double two = 2.0L, three = 3.0L;
  long double root = sqrtl(two);
  long double sum = two * three + root;
  return fabsl(root * root - 2.0L) < 1e-15L && fabsl(sum - 7.41421356237309504880L) < 1e-15L;
}

int main(int argc, char** argv) {
  HMODULE dll;
  int failures = 0;
  size_t i;
  if (argc != 2) {
    fprintf(stderr, "usage: ordinal_host PATH_TO_DLL\n");
    return 2;
  }
  dll = LoadLibraryA(argv[1]);
  if (!dll) {
    fprintf(stderr, "FAIL: cannot load %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  for (i = 0; i < sizeof kConverters / sizeof kConverters[0]; ++i) {
    const Converter* c = &kConverters[i];
    PimConvAnyFn fn = (PimConvAnyFn)GetProcAddress(dll, MAKEINTRESOURCEA(c->ordinal));
    int32_t flip;
    if (!fn) {
      fprintf(stderr, "FAIL: ordinal %d (%s) is not exported\n", c->ordinal, c->name);
      ++failures;
      continue;
    }
    for (flip = 0; flip <= 1; ++flip) {
      Fill(&g_dll, 1000u + (uint32_t)c->ordinal);
      Fill(&g_reference, 1000u + (uint32_t)c->ordinal);
      Run(c, fn, &g_dll, flip * 7);
      if (!FloatingPointWorks()) {
        fprintf(stderr, "FAIL: ordinal %d (%s) leaves floating point broken\n", c->ordinal,
                c->name);
        ++failures;
      }
      Run(c, c->reference, &g_reference, flip * 7);
      if (memcmp(&g_dll, &g_reference, sizeof g_dll) != 0) {
        fprintf(stderr, "FAIL: ordinal %d (%s), flip %d: output differs from %s\n", c->ordinal,
                c->name, flip, c->name);
        ++failures;
      }
    }
  }
  FreeLibrary(dll);
  if (failures == 0) {
    printf("%u converters bound by ordinal and checked\n",
           (unsigned)(sizeof kConverters / sizeof kConverters[0]));
  }
  return failures == 0 ? 0 : 1;
}
