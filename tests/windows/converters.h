/* Every converter of pimConv.dll: ordinal, name and argument list. */
#ifndef PIMCONV_TESTS_WINDOWS_CONVERTERS_H
#define PIMCONV_TESTS_WINDOWS_CONVERTERS_H

#define PIMCONV_DLL_CONVERTERS(X)    \
  X(101, CovRGB555ToRGB32, kRun)     \
  X(102, CovRGB565ToRGB32, kRun)     \
  X(103, CovRGB24ToRGB32, kRunFlip)

#endif
