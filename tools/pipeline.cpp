#include "pipeline.h"

#include <sched.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

#include "failure.h"

namespace pimconv::tool {

namespace {

// Frames in flight take at most about this much memory (at least two frames are in flight).
constexpr size_t kWindowBudget = size_t{1} << 30;

struct Slot {
  std::vector<uint8_t> in, out;  // made when the slot is first used
  std::string params;
  pimconv_status status = PIMCONV_OK;
  bool done = false;
};

[[noreturn]] void FrameFailed(const Pipeline& p, int64_t index, pimconv_status status) {
  Fail(p.name + ": frame " + std::to_string(index + 1) + ": " + pimconv_status_text(status));
}

int64_t RunInline(const Pipeline& p, Progress& progress) {
  const std::unique_ptr<FrameWork> work = p.makeWork();
  Slot slot;
  int64_t frames = 0;
  while (true) {
    if (slot.in.empty()) slot.in.resize(p.inBytes), slot.out.resize(p.outBytes);
    if (!p.read(slot.in.data(), slot.params)) return frames;
    const pimconv_status status = work->Process(slot.in.data(), slot.out.data());
    if (status != PIMCONV_OK) FrameFailed(p, frames, status);
    p.write(slot.out.data(), slot.params);
    ++frames;
    progress.FrameDone();
  }
}

// The shared state of a threaded run. Frame k lives in slot k % window from its reading until
// it is written; workers take frames in reading order.
class Workers {
 public:
  Workers(const Pipeline& p, size_t window) : slots_(window) {
    const size_t count = std::min(static_cast<size_t>(p.threads), window);
    for (size_t i = 0; i < count; ++i) works_.push_back(p.makeWork());
    try {
      for (const std::unique_ptr<FrameWork>& work : works_) {
        threads_.emplace_back([this, &w = *work] { Run(w); });
      }
    } catch (...) {
      Stop();
      throw;
    }
  }

  ~Workers() { Stop(); }

  Slot& SlotOf(int64_t frame) { return slots_[static_cast<size_t>(frame) % slots_.size()]; }
  size_t Window() const { return slots_.size(); }

  // Hands the frame just read (into SlotOf(read)) to the workers.
  void Submit() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      ++read_;
    }
    workReady_.notify_one();
  }

  // Whether frame `frame` is processed; with `wait`, waits until it is.
  bool Done(int64_t frame, bool wait) {
    std::unique_lock<std::mutex> lock(mutex_);
    Slot& slot = SlotOf(frame);
    if (wait) frameDone_.wait(lock, [&] { return slot.done; });
    if (!slot.done) return false;
    slot.done = false;
    return true;
  }

 private:
  void Stop() {
    {
      std::lock_guard<std::mutex> lock(mutex_);
      stop_ = true;
    }
    workReady_.notify_all();
    for (std::thread& t : threads_) t.join();
    threads_.clear();
  }

  void Run(FrameWork& work) {
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
      workReady_.wait(lock, [&] { return stop_ || next_ < read_; });
      if (stop_) return;
      Slot& slot = SlotOf(next_++);
      lock.unlock();
      const pimconv_status status = work.Process(slot.in.data(), slot.out.data());
      lock.lock();
      slot.status = status;
      slot.done = true;
      frameDone_.notify_all();
    }
  }

  std::vector<Slot> slots_;
  std::vector<std::unique_ptr<FrameWork>> works_;
  std::vector<std::thread> threads_;
  std::mutex mutex_;
  std::condition_variable workReady_, frameDone_;
  int64_t read_ = 0, next_ = 0;
  bool stop_ = false;
};

int64_t RunThreaded(const Pipeline& p, Progress& progress) {
  const size_t perFrame = std::max<size_t>(1, p.inBytes + p.outBytes);
  const size_t window =
      std::clamp<size_t>(kWindowBudget / perFrame, 2, static_cast<size_t>(p.threads) + 2);
  Workers workers(p, window);
  int64_t read = 0, written = 0;
  bool end = false;
  // Writes frame `written` when it is processed (waiting for it with `wait`).
  const auto writeNext = [&](bool wait) {
    if (written == read || !workers.Done(written, wait)) return false;
    Slot& slot = workers.SlotOf(written);
    if (slot.status != PIMCONV_OK) FrameFailed(p, written, slot.status);
    p.write(slot.out.data(), slot.params);
    ++written;
    progress.FrameDone();
    return true;
  };
  while (true) {
    while (writeNext(false)) {
    }
    if (!end && read - written < static_cast<int64_t>(workers.Window())) {
      Slot& slot = workers.SlotOf(read);  // free: its last frame is written
      if (slot.in.empty()) slot.in.resize(p.inBytes), slot.out.resize(p.outBytes);
      if (p.read(slot.in.data(), slot.params)) {
        ++read;
        workers.Submit();
      } else {
        end = true;
      }
    } else if (!writeNext(true)) {
      return written;  // nothing in flight and nothing more to read
    }
  }
}

}  // namespace

int64_t RunPipeline(const Pipeline& pipeline, Progress& progress) {
  return pipeline.threads <= 1 ? RunInline(pipeline, progress) : RunThreaded(pipeline, progress);
}

int ProcessorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0) return std::max(1, CPU_COUNT(&set));
  return static_cast<int>(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace pimconv::tool
