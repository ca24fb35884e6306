// Frames of a stream through worker threads: the main thread reads and writes, in order; each
// worker has its own FrameWork (and with it its own library objects). A small window of frames
// is in flight, so memory stays bounded however long the stream.
#ifndef PIMCONV_TOOLS_PIPELINE_H
#define PIMCONV_TOOLS_PIPELINE_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "pimconv.h"
#include "progress.h"

namespace pimconv::tool {

// What one worker does to a frame; its buffers are made once, not per frame.
class FrameWork {
 public:
  virtual ~FrameWork() = default;
  virtual pimconv_status Process(const uint8_t* in, uint8_t* out) = 0;
};

struct Pipeline {
  size_t inBytes = 0, outBytes = 0;
  int threads = 1;
  std::function<bool(uint8_t* in, std::string& params)> read;  // false at the end
  std::function<std::unique_ptr<FrameWork>()> makeWork;
  std::function<void(const uint8_t* out, const std::string& params)> write;
  std::string name;  // the input, for messages
};

// Runs every frame; returns how many. A frame the library refuses ends the run with a Failure
// naming it; so do the Failures of read and write.
int64_t RunPipeline(const Pipeline& pipeline, Progress& progress);

// The processors this process may run on.
int ProcessorsAvailable();

}  // namespace pimconv::tool

#endif
