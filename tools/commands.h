// The tool's commands on files and streams. Each returns the exit status or throws Failure.
#ifndef PIMCONV_TOOLS_COMMANDS_H
#define PIMCONV_TOOLS_COMMANDS_H

#include <string>

namespace pimconv::tool {

struct RunOptions {
  int threads = 1;
  bool quiet = false;  // no progress line
};

struct ConvertOptions {
  std::string to, from, size;  // empty when not given
  bool flip = false;
  std::string in, out;
};

struct ResizeOptions {
  std::string size, from, inSize;
  std::string in, out;
};

struct InfoOptions {
  std::string from, size;
  std::string in;
};

int Convert(const ConvertOptions& options, const RunOptions& run);
int Resize(const ResizeOptions& options, const RunOptions& run);
int Info(const InfoOptions& options);

}  // namespace pimconv::tool

#endif
