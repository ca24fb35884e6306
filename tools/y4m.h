// YUV4MPEG2 streams: a header line, then frames each behind a "FRAME" line. We take 4:2:0 chroma
// only, the planes Y, U, V of a yuv420p frame.
#ifndef PIMCONV_TOOLS_Y4M_H
#define PIMCONV_TOOLS_Y4M_H

#include <cstddef>
#include <string>
#include <vector>

#include "formats.h"

namespace pimconv::tool {

constexpr char kY4mSignature[] = "YUV4MPEG2 ";
constexpr size_t kY4mSignatureLength = sizeof(kY4mSignature) - 1;
// Longer header lines are taken as malformed rather than read on without end.
constexpr size_t kY4mMaxLine = 4096;

struct Y4mHeader {
  Size size;
  std::string frameRate = "25:1";  // F: numerator:denominator
  std::string aspect = "0:0";      // A: sample aspect, 0:0 for unknown
  char interlacing = 'p';          // I: p, t, b, m or ? (unknown)
  std::string chroma = "420jpeg";  // C without the C: 420jpeg, 420mpeg2, 420paldv or 420
  bool hasFrameRate = false;
  std::vector<std::string> extras;  // X tokens, passed through unchanged
};

// Parses a header line (without its newline). On failure returns false with the reason in
// `error` ("malformed header: ...", "chroma layout C444 is not handled ...").
bool ParseY4mHeader(const std::string& line, Y4mHeader& header, std::string& error);
std::string FormatY4mHeader(const Y4mHeader& header);  // with its newline

// Checks a frame line (without its newline): "FRAME" and optional parameters, which are returned.
bool ParseY4mFrameLine(const std::string& line, std::string& params, std::string& error);

// Frames per second of "num:den", 0 when unknown.
double FramesPerSecond(const std::string& rate);

}  // namespace pimconv::tool

#endif
