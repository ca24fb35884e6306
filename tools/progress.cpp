/*
 * Counts finished frames and redraws one terminal line in place. FrameDone counts and decides
 * whether a redraw is due, Show prints the line and records the time, and the destructor closes
 * it.
 */
#include "progress.h"

#include <unistd.h>

#include <cstdio>

namespace pimconv::tool {

namespace {

constexpr auto kQuietStart = std::chrono::seconds(1);
constexpr auto kUpdateEvery = std::chrono::milliseconds(250);

}  // namespace

Progress::Progress(bool wanted, std::optional<int64_t> total)
    : enabled_(wanted && isatty(STDERR_FILENO)), total_(total), start_(Clock::now()) {}

Progress::~Progress() {
  if (!shown_) return;
  // The last redraw may have been held back, so the final count is printed here.
  Show();
  std::fputc('\n', stderr);
}

void Progress::FrameDone() {
  ++done_;
  if (!enabled_) return;
  const Clock::time_point now = Clock::now();
  // The line first waits out the quiet start, then redraws at most four times a second.
  if (now - start_ < kQuietStart || (shown_ && now - lastShown_ < kUpdateEvery)) return;
  Show();
}

void Progress::Show() {
  lastShown_ = Clock::now();
  shown_ = true;
  const double seconds = std::chrono::duration<double>(lastShown_ - start_).count();
  const double fps = seconds > 0 ? static_cast<double>(done_) / seconds : 0;
  if (total_) {
    std::fprintf(stderr, "\rpimconv: %lld of %lld frames, %.1f frames/s ",
                 static_cast<long long>(done_), static_cast<long long>(*total_), fps);
  } else {
    std::fprintf(stderr, "\rpimconv: %lld frames, %.1f frames/s ", static_cast<long long>(done_),
                 fps);
  }
  std::fflush(stderr);
}

}  // namespace pimconv::tool
