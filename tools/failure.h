// How the tool reports a problem: one line on standard error and an exit status.
#ifndef PIMCONV_TOOLS_FAILURE_H
#define PIMCONV_TOOLS_FAILURE_H

#include <string>
#include <utility>

namespace pimconv::tool {

enum ExitStatus { kExitOk = 0, kExitWorkFailed = 1, kExitUsage = 2 };

// Thrown where the work cannot go on; main prints "pimconv: <text>" and exits with `status`.
// The text names the file first where there is one ("in.y4m: ...").
struct Failure {
  ExitStatus status;
  std::string text;
};

[[noreturn]] inline void Fail(std::string text) { throw Failure{kExitWorkFailed, std::move(text)}; }
[[noreturn]] inline void FailUsage(std::string text) { throw Failure{kExitUsage, std::move(text)}; }

}  // namespace pimconv::tool

#endif
