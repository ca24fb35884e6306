/*
 * A host linked against pimConv.dll's import library: every converter it names must resolve to
 * the DLL's export of that converter's ordinal.
 */
#include <windows.h>

#include <stdio.h>

#include "frame/converters.h"
#include "pimconv.h"

typedef void (*AnyFn)(void);

int main(void) {
  HMODULE dll = GetModuleHandleA("pimConv.dll");
  int failures = 0, count = 0;
  if (!dll) {
    fprintf(stderr, "FAIL: pimConv.dll is not loaded\n");
    return 1;
  }
#define CHECK_IMPORT(ordinal, name, args, family)                                              \
  ++count;                                                                                 \
  if ((AnyFn)GetProcAddress(dll, MAKEINTRESOURCEA(ordinal)) != (AnyFn)name) {              \
    fprintf(stderr, "FAIL: %s does not import ordinal %d\n", #name, ordinal);              \
    ++failures;                                                                            \
  }
  PIMCONV_CONVERTERS(CHECK_IMPORT)
  if (failures == 0) printf("%d converters imported by name, each at its ordinal\n", count);
  return failures == 0 ? 0 : 1;
}
