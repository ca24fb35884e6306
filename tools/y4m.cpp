/*
 * Turns YUV4MPEG2 header and frame lines into values and back; it works on strings alone and does
 * no input or output. Header parsing splits the line at spaces and dispatches on each token's
 * first letter, with the number and ratio helpers refusing malformed values. Fields absent from
 * the input keep the defaults of Y4mHeader, which FormatY4mHeader then writes out.
 */
#include "y4m.h"

#include <cstdint>
#include <limits>

namespace pimconv::tool {

namespace {

// A non-negative decimal number that fits in int32_t.
bool ParseNumber(const std::string& text, int32_t& value) {
  // Ten digits always fit in int64_t, so only the final comparison is needed: 2147483648 passes
  // the loop and is refused there. `value` is left untouched on failure.
  if (text.empty() || text.size() > 10) return false;
  int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v > std::numeric_limits<int32_t>::max()) return false;
  value = static_cast<int32_t>(v);
  return true;
}

bool IsRatio(const std::string& text) {
  const size_t colon = text.find(':');
  int32_t n = 0, d = 0;
  return colon != std::string::npos && ParseNumber(text.substr(0, colon), n) &&
         ParseNumber(text.substr(colon + 1), d);
}

// The result has at least one token, even for an empty line, so callers may read tokens[0].
// Neighbouring spaces yield empty tokens.
std::vector<std::string> Tokens(const std::string& line) {
  std::vector<std::string> tokens;
  size_t start = 0;
  while (true) {
    const size_t space = line.find(' ', start);
    tokens.push_back(line.substr(start, space - start));
    if (space == std::string::npos) return tokens;
    start = space + 1;
  }
}

const char* const kChromas[] = {"420jpeg", "420mpeg2", "420paldv", "420"};

}  // namespace

bool ParseY4mHeader(const std::string& line, Y4mHeader& header, std::string& error) {
  const std::vector<std::string> tokens = Tokens(line);
  if (tokens[0] != "YUV4MPEG2") {
    error = "not a YUV4MPEG2 stream (no signature)";
    return false;
  }
  // Resetting here keeps values from an earlier parse out of this one.
  header = Y4mHeader{};
  bool width = false, height = false;
  for (size_t i = 1; i < tokens.size(); ++i) {
    const std::string& t = tokens[i];
    if (t.empty()) continue;  // a trailing space
    const std::string value = t.substr(1);
    bool ok = true;
    switch (t[0]) {
      case 'W':
        // `width` records that the field was seen, for the check after the loop. Zero is accepted
        // here; Y4mReader refuses it through FrameBytes.
        ok = width = ParseNumber(value, header.size.width);
        break;
      case 'H':
        ok = height = ParseNumber(value, header.size.height);
        break;
      case 'F':
        ok = IsRatio(value);
        header.frameRate = value;
        header.hasFrameRate = true;
        break;
      case 'A':
        ok = IsRatio(value);
        header.aspect = value;
        break;
      case 'I':
        ok = value.size() == 1 && std::string("ptbm?").find(value[0]) != std::string::npos;
        if (ok) header.interlacing = value[0];
        break;
      case 'C': {
        bool known = false;
        // The match is on the whole value, so a longer name such as 420p10 is refused rather than
        // taken as 420.
        for (const char* c : kChromas) known = known || value == c;
        if (!known) {
          error = "chroma layout C" + value +
                  " is not handled (only 4:2:0: C420jpeg, C420mpeg2, C420paldv, C420)";
          return false;
        }
        header.chroma = value;
        break;
      }
      case 'X':
        header.extras.push_back(value);
        break;
      default:
        break;  // reserved tags carry nothing we use
    }
    if (!ok) {
      error = "malformed header: bad field '" + t + "'";
      return false;
    }
  }
  if (!width || !height) {
    error = std::string("malformed header: no ") + (width ? "height (H)" : "width (W)");
    return false;
  }
  return true;
}

// Every field is written, defaults included, so an input without F comes out with F25:1. Reserved
// tags were not kept and do not reappear.
std::string FormatY4mHeader(const Y4mHeader& header) {
  std::string line = "YUV4MPEG2 W" + std::to_string(header.size.width) + " H" +
                     std::to_string(header.size.height) + " F" + header.frameRate + " I" +
                     header.interlacing + " A" + header.aspect + " C" + header.chroma;
  for (const std::string& x : header.extras) line += " X" + x;
  return line + "\n";
}

bool ParseY4mFrameLine(const std::string& line, std::string& params, std::string& error) {
  // The sixth character must be a space if present, so "FRAMES" is refused.
  if (line.compare(0, 5, "FRAME") != 0 || (line.size() > 5 && line[5] != ' ')) {
    error = "malformed stream: a frame does not start with FRAME";
    return false;
  }
  // For "FRAME Ip" this returns "Ip"; "FRAME " gives an empty string, as position 6 is then
  // exactly the end.
  params = line.size() > 5 ? line.substr(6) : std::string();
  return true;
}

// "30000:1001" gives about 29.97. Malformed text and a zero denominator, as in "0:0", both give 0.
double FramesPerSecond(const std::string& rate) {
  const size_t colon = rate.find(':');
  int32_t n = 0, d = 0;
  if (colon == std::string::npos || !ParseNumber(rate.substr(0, colon), n) ||
      !ParseNumber(rate.substr(colon + 1), d) || d == 0) {
    return 0;
  }
  return static_cast<double>(n) / d;
}

}  // namespace pimconv::tool
