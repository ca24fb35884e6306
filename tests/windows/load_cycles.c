/* Loads and frees pimConv.dll 10,000 times, converting a frame through it each time: every
 * unload must give back what the load took. The TLS index Windows hands out next is the tell:
 * a runtime that takes one per load and keeps it runs the process out of them (after about a
 * thousand cycles LoadLibrary fails).
 * Usage: load_cycles PATH_TO_DLL */
#include <windows.h>

#include <stdint.h>
#include <stdio.h>

typedef void(__cdecl* Expand)(const uint8_t*, uint8_t*, int32_t, int32_t);

/* The TLS index a fresh TlsAlloc gives, handed back at once. */
static DWORD NextTlsIndex(void) {
  const DWORD index = TlsAlloc();
  if (index != TLS_OUT_OF_INDEXES) TlsFree(index);
  return index;
}

int main(int argc, char** argv) {
  const int cycles = 10000;
  if (argc != 2) {
    fprintf(stderr, "usage: load_cycles PATH_TO_DLL\n");
    return 2;
  }
  const DWORD before = NextTlsIndex();
  for (int i = 0; i < cycles; ++i) {
    HMODULE dll = LoadLibraryA(argv[1]);
    if (!dll) {
      fprintf(stderr, "FAIL: LoadLibrary failed in cycle %d (error %lu)\n", i, GetLastError());
      return 1;
    }
    /* Ordinal 101: RGB555 words to B, G, R, 0 pixels. */
    Expand expand = (Expand)(void*)GetProcAddress(dll, MAKEINTRESOURCEA(101));
    const uint8_t src[2] = {0xFF, 0x7F};
    uint8_t dst[4] = {0};
    if (!expand) {
      fprintf(stderr, "FAIL: no ordinal 101 in cycle %d\n", i);
      return 1;
    }
    expand(src, dst, 1, 1);
    if (dst[0] != 0xF8 || dst[1] != 0xF8 || dst[2] != 0xF8 || dst[3] != 0) {
      fprintf(stderr, "FAIL: wrong pixel in cycle %d\n", i);
      return 1;
    }
    if (!FreeLibrary(dll)) {
      fprintf(stderr, "FAIL: FreeLibrary failed in cycle %d\n", i);
      return 1;
    }
    if (i < 10 && NextTlsIndex() != before) {
      fprintf(stderr, "FAIL: cycle %d left TLS index %lu taken\n", i, before);
      return 1;
    }
  }
  if (NextTlsIndex() != before) {
    fprintf(stderr, "FAIL: TLS indexes left taken after %d cycles\n", cycles);
    return 1;
  }
  printf("%d load and unload cycles, nothing left behind\n", cycles);
  return 0;
}
