// Frames read from and written to the three containers: raw frames back to back, YUV4MPEG2
// streams and PNG pictures. Frames are held as files hold them (formats.h).
#ifndef PIMCONV_TOOLS_STREAMS_H
#define PIMCONV_TOOLS_STREAMS_H

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "files.h"
#include "formats.h"
#include "y4m.h"

namespace pimconv::tool {

enum class Container { kRaw, kY4m, kPng };
const char* NameOf(Container container);

// What the command line says about raw input frames.
struct RawInput {
  std::optional<Format> format;
  std::optional<Size> size;
  const char* sizeOption;  // "--size" or "--in-size", for messages
};

struct StreamInfo {
  Container container = Container::kRaw;
  Format format = Format::kBgr24;
  Size size;
  size_t frameBytes = 0;
  std::optional<int64_t> frames;  // when known before reading (regular files)
  Y4mHeader y4m;                  // y4m streams: the header read; else the one we would write
};

class FrameReader {
 public:
  virtual ~FrameReader() = default;
  const StreamInfo& Info() const { return info_; }
  // Reads the next frame (Info().frameBytes bytes) and, for y4m, its frame parameters. False
  // at the end of the stream; throws Failure on a partial or malformed frame.
  virtual bool Read(uint8_t* frame, std::string& params) = 0;
  // As Read, without keeping the pixels.
  virtual bool Skip() = 0;

 protected:
  StreamInfo info_;
};

// Opens the input as y4m (a .y4m name or the y4m signature), PNG (a .png name) or raw frames
// (which need `raw.format` and `raw.size`). Formats and sizes given on the command line must
// agree with a y4m or PNG input. Throws Failure.
std::unique_ptr<FrameReader> OpenReader(InputFile& in, const RawInput& raw);

// The container an output path asks for: .y4m, .png, or raw.
Container ContainerOfPath(const std::string& path);

class FrameWriter {
 public:
  virtual ~FrameWriter() = default;
  virtual void Write(const uint8_t* frame, const std::string& params) = 0;
  virtual void Finish() {}  // after the last frame: checks that the container got what it needs
};

// y4m takes yuv420p frames, PNG packed RGB ones.
std::unique_ptr<FrameWriter> OpenWriter(OutputFile& out, Container container, Format format,
                                        Size size, const Y4mHeader& y4m);

// Parses "WxH" for `option`; a usage Failure when it is not two positive numbers.
Size ParseSize(const std::string& text, const char* option);
// A usage Failure when frames of `format` at `size` are past the library's limits.
void CheckSize(Format format, Size size, const char* option);

}  // namespace pimconv::tool

#endif
