// One updating line on standard error, "frames done of total, frames per second", shown only when
// standard error is a terminal and the work has run for more than about a second.
#ifndef PIMCONV_TOOLS_PROGRESS_H
#define PIMCONV_TOOLS_PROGRESS_H

#include <chrono>
#include <cstdint>
#include <optional>

namespace pimconv::tool {

class Progress {
 public:
  Progress(bool wanted, std::optional<int64_t> total);
  ~Progress();  // ends the line, so that what follows starts on a fresh one
  Progress(const Progress&) = delete;
  Progress& operator=(const Progress&) = delete;

  void FrameDone();

 private:
  void Show();

  using Clock = std::chrono::steady_clock;
  bool enabled_;
  bool shown_ = false;
  std::optional<int64_t> total_;
  int64_t done_ = 0;
  Clock::time_point start_, lastShown_;
};

}  // namespace pimconv::tool

#endif
