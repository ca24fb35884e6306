/* Every converter of pimConv.dll: ordinal, name and argument list. */
#ifndef PIMCONV_TESTS_WINDOWS_CONVERTERS_H
#define PIMCONV_TESTS_WINDOWS_CONVERTERS_H

/* Expands X once per converter, with nothing between the expansions, so X has to bring its own
   comma or semicolon. Hosts bind by ordinal, so an existing number must stay with its converter;
   101 to 121 run without a gap. The third argument tags the parameter list. */
#define PIMCONV_DLL_CONVERTERS(X)    \
  X(101, CovRGB555ToRGB32, kRun)     \
  X(102, CovRGB565ToRGB32, kRun)     \
  X(103, CovRGB24ToRGB32, kRunFlip)  \
  X(104, CovUYVYToYV12, kToYv12)     \
  X(105, CovYUY2ToYV12, kToYv12)     \
  X(106, CovARGBToYV12, kToYv12)     \
  X(107, CovRGBAToYV12, kToYv12)     \
  X(108, CovABGRToYV12, kToYv12)     \
  X(109, CovRGB555ToYV12, kToYv12)   \
  X(110, CovRGB565ToYV12, kToYv12)   \
  X(111, CovRGB32ToYV12, kToYv12)    \
  X(112, CovRGB24ToYV12, kToYv12)    \
  X(113, CovYV12ToUYVY, kFromYv12)   \
  X(114, CovYV12ToYUY2, kFromYv12)   \
  X(115, CovYV12ToARGB, kFromYv12)   \
  X(116, CovYV12ToRGBA, kFromYv12)   \
  X(117, CovYV12ToABGR, kFromYv12)   \
  X(118, CovYV12ToRGB555, kFromYv12) \
  X(119, CovYV12ToRGB565, kFromYv12) \
  X(120, CovYV12ToRGB32, kFromYv12)  \
  X(121, CovYV12ToRGB24, kFromYv12)

#endif
