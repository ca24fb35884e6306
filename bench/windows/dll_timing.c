/*
 * Times every converter of pimConv.dll as a Windows host calls it: bound by ordinal alone with
 * GetProcAddress, on one thread, at 640x480 and 1920x1080. Each line gives the fastest of several
 * rounds (a round visits every converter in turn) in milliseconds per frame and, for a converter
 * with an even-size contract or a 16-bit expander, its time against the lane converter of the
 * same direction (the DLL's own yardstick).
 * Usage: dll_timing PATH_TO_DLL [ROUNDS]
 */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "frame/converters.h"

typedef struct {
  int ordinal;
  const char* name;
  enum PimConvArgs kind;
} Converter;

#define CONVERTER(ordinal, name, args, family) {ordinal, #name, PimConvArgs_##args},
static const Converter kConverters[] = {PIMCONV_CONVERTERS(CONVERTER)};
enum { kCount = sizeof kConverters / sizeof kConverters[0] };

/* The converter each is set against: the lane converter reading or writing the same kind of
 * frame (0: none). */
static int Yardstick(int ordinal) {
  if (ordinal == 101 || ordinal == 102) return 103;               /* 16-bit expanders */
  if (ordinal >= 106 && ordinal <= 110) return 111;               /* to YV12 */
  if (ordinal >= 115 && ordinal <= 119) return 120;               /* from YV12 */
  return 0;
}

typedef struct {
  int width, height;
  uint8_t *source, *packed, *y, *u, *v; /* source: the expanders' 16- or 24-bit rows */
} Frame;

static int MakeFrame(Frame* f, int width, int height) {
  /* Room for every converter's touched area: widths padded to 16, rows rounded up to even. */
  const size_t paddedWidth = ((size_t)width + 15) / 16 * 16, rows = ((size_t)height + 1) / 2 * 2;
  size_t i;
  f->width = width;
  f->height = height;
  f->source = (uint8_t*)malloc(paddedWidth * 3 * rows);
  f->packed = (uint8_t*)malloc(paddedWidth * 4 * rows);
  f->y = (uint8_t*)malloc(paddedWidth * rows);
  f->u = (uint8_t*)malloc(paddedWidth / 2 * rows / 2);
  f->v = (uint8_t*)malloc(paddedWidth / 2 * rows / 2);
  if (!f->source || !f->packed || !f->y || !f->u || !f->v) return 0;
  for (i = 0; i < paddedWidth * 3 * rows; ++i) f->source[i] = (uint8_t)(i * 2246822519u >> 24);
  for (i = 0; i < paddedWidth * 4 * rows; ++i) f->packed[i] = (uint8_t)(i * 2654435761u >> 24);
  for (i = 0; i < paddedWidth * rows; ++i) f->y[i] = (uint8_t)(i * 40503u >> 8);
  for (i = 0; i < paddedWidth / 2 * rows / 2; ++i) f->u[i] = f->v[i] = (uint8_t)(i * 97u);
  return 1;
}

static void FreeFrame(Frame* f) {
  free(f->source);
  free(f->packed);
  free(f->y);
  free(f->u);
  free(f->v);
}

static void Run(const Converter* c, PimConvAnyFn fn, const Frame* f) {
  const int w = f->width, h = f->height;
  const int packedStride = (w + 15) / 16 * 16 * 4, lumaStride = (w + 15) / 16 * 16;
  const int chromaStride = lumaStride / 2;
  switch (c->kind) {
    case PimConvArgs_Run:
      ((PimConvRunFn)fn)(f->source, f->packed, w, h);
      break;
    case PimConvArgs_RunFlip:
      ((PimConvRunFlipFn)fn)(f->source, f->packed, w, h, 0);
      break;
    case PimConvArgs_ToYv12:
      ((PimConvToYv12Fn)fn)(f->packed, packedStride, f->y, f->u, f->v, lumaStride, chromaStride, w,
                            h, 0);
      break;
    case PimConvArgs_FromYv12:
      ((PimConvFromYv12Fn)fn)(f->packed, packedStride, f->y, f->u, f->v, lumaStride, chromaStride,
                              w, h, 0);
      break;
  }
}

/* Calls per round: enough to last about 50 ms. */
static int CallsPerRound(const Converter* c, PimConvAnyFn fn, const Frame* f) {
  LARGE_INTEGER frequency, start, end;
  int calls = 1, i;
  QueryPerformanceFrequency(&frequency);
  for (;;) {
    QueryPerformanceCounter(&start);
    for (i = 0; i < calls; ++i) Run(c, fn, f);
    QueryPerformanceCounter(&end);
    if ((double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart > 0.05) return calls;
    calls *= 2;
  }
}

/* Milliseconds per frame of one round. */
static double TimeRound(const Converter* c, PimConvAnyFn fn, const Frame* f, int calls) {
  LARGE_INTEGER frequency, start, end;
  int i;
  QueryPerformanceFrequency(&frequency);
  QueryPerformanceCounter(&start);
  for (i = 0; i < calls; ++i) Run(c, fn, f);
  QueryPerformanceCounter(&end);
  return 1000.0 * (double)(end.QuadPart - start.QuadPart) / (double)frequency.QuadPart / calls;
}

int main(int argc, char** argv) {
  static const int kSizes[][2] = {{640, 480}, {1920, 1080}};
  HMODULE dll;
  int rounds = argc > 2 ? atoi(argv[2]) : 5;
  size_t s, i;
  if (argc < 2 || rounds < 1) {
    fprintf(stderr, "usage: dll_timing PATH_TO_DLL [ROUNDS]\n");
    return 2;
  }
  dll = LoadLibraryA(argv[1]);
  if (!dll) {
    fprintf(stderr, "cannot load %s (error %lu)\n", argv[1], GetLastError());
    return 1;
  }
  printf("%-18s %8s %10s %10s %s\n", "converter", "ordinal", "size", "ms/frame", "vs yardstick");
  for (s = 0; s < sizeof kSizes / sizeof kSizes[0]; ++s) {
    Frame frame;
    double ms[kCount];
    PimConvAnyFn fns[kCount];
    int calls[kCount], round;
    char size[24];
    if (!MakeFrame(&frame, kSizes[s][0], kSizes[s][1])) {
      fprintf(stderr, "out of memory\n");
      return 1;
    }
    snprintf(size, sizeof size, "%dx%d", kSizes[s][0], kSizes[s][1]);
    for (i = 0; i < kCount; ++i) {
      fns[i] = (PimConvAnyFn)GetProcAddress(dll, MAKEINTRESOURCEA(kConverters[i].ordinal));
      if (!fns[i]) {
        fprintf(stderr, "ordinal %d (%s) is not exported\n", kConverters[i].ordinal,
                kConverters[i].name);
        return 1;
      }
      calls[i] = CallsPerRound(&kConverters[i], fns[i], &frame);
      ms[i] = 1e30;
    }
    /* Each round times every converter once, so that a spell of load from elsewhere on the
     * machine (a shared cache or memory bus, which a 1920x1080 frame depends on) slows one
     * round of each instead of every round of a few and their ratios with it. */
    for (round = 0; round < rounds; ++round) {
      for (i = 0; i < kCount; ++i) {
        const double t = TimeRound(&kConverters[i], fns[i], &frame, calls[i]);
        if (t < ms[i]) ms[i] = t;
      }
    }
    for (i = 0; i < kCount; ++i) {
      const int yardstick = Yardstick(kConverters[i].ordinal);
      size_t k;
      printf("%-18s %8d %10s %10.3f", kConverters[i].name, kConverters[i].ordinal, size, ms[i]);
      for (k = 0; yardstick && k < kCount; ++k) {
        if (kConverters[k].ordinal == yardstick) printf(" %6.2fx %d", ms[i] / ms[k], yardstick);
      }
      printf("\n");
    }
    FreeFrame(&frame);
  }
  FreeLibrary(dll);
  return 0;
}
