/*
 * Moves frames between files and memory behind one reader and one writer interface, with a class
 * per container. OpenReader picks the reader, whose constructor fills `info_` before the first
 * frame is asked for; callers then Read or Skip until false. OpenWriter picks the writer, which
 * takes frames through Write and, for PNG, checks at Finish that one arrived. Sizes have to pass
 * CheckSize or an equal test first, because several constructors dereference the result of
 * FrameBytes directly.
 */
#include "streams.h"

#include <cstring>
#include <vector>

#include "failure.h"
#include "png_io.h"

namespace pimconv::tool {

namespace {

constexpr char kFrameLine[] = "FRAME";
// sizeof counts the terminating zero, which stands in for the newline: 5 letters + 1 = 6 bytes.
constexpr size_t kFrameLineBytes = sizeof(kFrameLine);  // with its newline

std::string Describe(const StreamInfo& info) {
  return ToString(info.size) + " " + NameOf(info.format);
}

class RawReader : public FrameReader {
 public:
  RawReader(InputFile& in, Format format, Size size) : in_(in) {
    info_.container = Container::kRaw;
    info_.format = format;
    info_.size = size;
    // The dereference relies on OpenReader having called CheckSize for this format and size.
    info_.frameBytes = *FrameBytes(format, size);
    // When the remaining length is known, a bad size is refused before any frame is read. With
    // 152064-byte frames (352x288 yuv420p), 400000 bytes give 2 whole frames and a rest of 95872,
    // reported as frame 3.
    if (const std::optional<uint64_t> bytes = in.Remaining()) {
      const uint64_t whole = *bytes / info_.frameBytes, rest = *bytes % info_.frameBytes;
      if (rest != 0) PartialFrame(whole, rest);
      info_.frames = static_cast<int64_t>(whole);
    }
  }

  bool Read(uint8_t* frame, std::string& params) override {
    params.clear();
    return Check(in_.Read(frame, info_.frameBytes));
  }
  bool Skip() override { return Check(in_.Skip(info_.frameBytes)); }

 private:
  // Zero bytes at a frame boundary is the normal end of the input; a short count is a partial
  // frame. This covers inputs whose length was not known at opening.
  bool Check(uint64_t got) {
    if (got == 0) return false;
    if (got < info_.frameBytes) PartialFrame(framesRead_, got);
    ++framesRead_;
    return true;
  }

  [[noreturn]] void PartialFrame(uint64_t whole, uint64_t rest) const {
    Fail(in_.Name() + ": the size does not divide the file into " + Describe(info_) +
         " frames of " + std::to_string(info_.frameBytes) + " bytes: the last frame (frame " +
         std::to_string(whole + 1) + ") has only " + std::to_string(rest) + " bytes");
  }

  InputFile& in_;
  uint64_t framesRead_ = 0;
};

class Y4mReader : public FrameReader {
 public:
  // The header is read here, leaving the input at the first FRAME line, where Read and Skip expect
  // it.
  explicit Y4mReader(InputFile& in) : in_(in) {
    std::string line, error;
    if (!in.ReadLine(line, kY4mMaxLine, "y4m header")) {
      Fail(in.Name() + ": malformed y4m header: the input is empty");
    }
    if (!ParseY4mHeader(line, info_.y4m, error)) Fail(in.Name() + ": " + error);
    info_.container = Container::kY4m;
    info_.format = Format::kYuv420p;
    info_.size = info_.y4m.size;
    const std::optional<size_t> bytes = FrameBytes(Format::kYuv420p, info_.size);
    if (!bytes) {
      Fail(in.Name() + ": the y4m header's frame size " + ToString(info_.size) +
           " is zero or past the library's limits");
    }
    info_.frameBytes = *bytes;
    // Frames with bare FRAME lines fill a regular file exactly; otherwise the count is unknown.
    // A file too short for the frame its header announces is refused before frame buffers are
    // made for it.
    if (const std::optional<uint64_t> left = in.Remaining()) {
      // A 352x288 frame takes 152064 + 6 = 152070 bytes, so 304140 bytes left means 2 frames.
      // FRAME lines with parameters are longer, and when the division then leaves a rest, `frames`
      // stays unset.
      const uint64_t each = info_.frameBytes + kFrameLineBytes;
      if (*left % each == 0) info_.frames = static_cast<int64_t>(*left / each);
      if (*left > 0 && *left < each) {
        Fail(in.Name() + ": frame 1 is cut short: the file holds " + std::to_string(*left) +
             " bytes after its header, a " + ToString(info_.size) + " frame needs " +
             std::to_string(each));
      }
    }
  }

  bool Read(uint8_t* frame, std::string& params) override {
    if (!NextFrameLine(params)) return false;
    return Check(in_.Read(frame, info_.frameBytes));
  }
  // The FRAME line has to be parsed even when skipping, since its length varies with its
  // parameters.
  bool Skip() override {
    std::string params;
    if (!NextFrameLine(params)) return false;
    return Check(in_.Skip(info_.frameBytes));
  }

 private:
  bool NextFrameLine(std::string& params) {
    std::string line, error;
    // The end of the input is accepted only here, between frames.
    if (!in_.ReadLine(line, kY4mMaxLine, "y4m frame header")) return false;
    if (!ParseY4mFrameLine(line, params, error)) {
      Fail(in_.Name() + ": frame " + std::to_string(framesRead_ + 1) + ": " + error);
    }
    return true;
  }

  // Unlike raw input, zero bytes is an error here, because a FRAME line has already promised a
  // picture. The count goes up first so that the message numbers frames from 1.
  bool Check(uint64_t got) {
    ++framesRead_;
    if (got < info_.frameBytes) {
      Fail(in_.Name() + ": frame " + std::to_string(framesRead_) + " is cut short: " +
           std::to_string(got) + " of " + std::to_string(info_.frameBytes) + " bytes");
    }
    return true;
  }

  InputFile& in_;
  uint64_t framesRead_ = 0;
};

// Decodes the whole picture on construction, because the size is known only from the file. Read
// then copies it out once, and `done_` makes the stream end after that one frame, whether read or
// skipped.
class PngReader : public FrameReader {
 public:
  explicit PngReader(InputFile& in) {
    ReadPng(in, info_.size, pixels_);
    info_.container = Container::kPng;
    info_.format = Format::kBgr24;
    info_.frameBytes = pixels_.size();
    info_.frames = 1;
  }

  bool Read(uint8_t* frame, std::string& params) override {
    params.clear();
    if (done_) return false;
    std::memcpy(frame, pixels_.data(), pixels_.size());
    return done_ = true;
  }
  bool Skip() override { return done_ ? false : (done_ = true); }

 private:
  std::vector<uint8_t> pixels_;
  bool done_ = false;
};

class RawWriter : public FrameWriter {
 public:
  RawWriter(OutputFile& out, size_t frameBytes) : out_(out), frameBytes_(frameBytes) {}
  void Write(const uint8_t* frame, const std::string&) override { out_.Write(frame, frameBytes_); }

 private:
  OutputFile& out_;
  size_t frameBytes_;
};

// Writes the stream header on construction, so the output has begun before the first frame.
// `header` is a copy whose size is replaced by the output size, while its other fields pass
// through from the caller.
class Y4mWriter : public FrameWriter {
 public:
  Y4mWriter(OutputFile& out, Size size, Y4mHeader header)
      : out_(out), frameBytes_(*FrameBytes(Format::kYuv420p, size)) {
    header.size = size;
    out_.Write(FormatY4mHeader(header));
  }
  void Write(const uint8_t* frame, const std::string& params) override {
    // Parameters read from an input frame are put back after one space; without any, the line is
    // bare.
    out_.Write(params.empty() ? std::string("FRAME\n") : "FRAME " + params + "\n");
    out_.Write(frame, frameBytes_);
  }

 private:
  OutputFile& out_;
  size_t frameBytes_;
};

// Gives byte offsets in memory order: for kBgr24, {3, 2, 1, 0} means 3 bytes a pixel with R at
// byte 2 and B at byte 0. In k0rgb the padding is byte 0, so R starts at 1.
RgbBytes RgbBytesOf(Format format) {
  switch (format) {
    case Format::kBgr24:
      return {3, 2, 1, 0};
    case Format::k0rgb:
      return {4, 1, 2, 3};
    case Format::kRgb0:
      return {4, 0, 1, 2};
    case Format::k0bgr:
      return {4, 3, 2, 1};
    default:
      return {4, 2, 1, 0};  // bgr0, and the 16-bit formats once widened to it
  }
}

class PngWriter : public FrameWriter {
 public:
  PngWriter(OutputFile& out, Format format, Size size) : out_(out), format_(format), size_(size) {
    // A non-empty `wide_` is also the sign by which Write knows that the frame must be widened
    // first.
    if (format == Format::kRgb555 || format == Format::kRgb565) {
      wide_.resize(*FrameBytes(Format::kBgr0, size));
    }
  }

  void Write(const uint8_t* frame, const std::string&) override {
    if (written_) Fail(out_.Name() + ": a PNG holds one picture, and the input has more frames");
    written_ = true;
    Format format = format_;
    if (!wide_.empty()) {  // 16-bit words widened to 8 bits per channel by the library
      // The qualifier selects the overload that describes a frame to the library, not the text
      // helper above. The cast is needed because a frame description takes a non-const pointer.
      const pimconv_frame src = tool::Describe(format, size_, const_cast<uint8_t*>(frame));
      const pimconv_frame dst = tool::Describe(Format::kBgr0, size_, wide_.data());
      const pimconv_status status = pimconv_convert(&src, &dst);
      if (status != PIMCONV_OK) Fail(out_.Name() + ": " + pimconv_status_text(status));
      // From here on the widened copy replaces the caller's frame, and the format must change with
      // it so that layout and stride match 4 bytes a pixel.
      frame = wide_.data();
      format = Format::kBgr0;
    }
    const RgbBytes layout = RgbBytesOf(format);
    WritePng(out_, frame, static_cast<size_t>(size_.width) * layout.bytesPerPixel, size_, layout);
  }

  // An input without frames is noticed only here, as Write was then never called.
  void Finish() override {
    if (!written_) Fail(out_.Name() + ": the input has no frame to write");
  }

 private:
  OutputFile& out_;
  Format format_;
  Size size_;
  std::vector<uint8_t> wide_;
  bool written_ = false;
};

// A format or size given for an input that carries its own must agree with it.
void CheckAgrees(const InputFile& in, const RawInput& raw, const StreamInfo& info) {
  const std::string what = std::string("the input is ") +
                           (info.container == Container::kY4m ? "a y4m stream of " : "a PNG of ") +
                           Describe(info);
  // Comparing through LibraryFormat lets two tool formats that map to the same library format
  // count as agreeing.
  if (raw.format && LibraryFormat(*raw.format) != LibraryFormat(info.format)) {
    FailUsage(in.Name() + ": " + what + "; --from " + NameOf(*raw.format) + " does not apply");
  }
  if (raw.size && *raw.size != info.size) {
    FailUsage(in.Name() + ": " + what + "; " + raw.sizeOption + " " + ToString(*raw.size) +
              " does not apply");
  }
}

// A decimal number of at most 10 digits.
bool ParseCount(const std::string& text, uint64_t& value) {
  // Ten digits reach at most 9999999999, so the sum below cannot overflow 64 bits.
  if (text.empty() || text.size() > 10) return false;
  value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    value = value * 10 + static_cast<uint64_t>(c - '0');
  }
  return true;
}

}  // namespace

const char* NameOf(Container container) {
  switch (container) {
    case Container::kY4m:
      return "y4m";
    case Container::kPng:
      return "png";
    default:
      return "raw";
  }
}

Container ContainerOfPath(const std::string& path) {
  if (HasExtension(path, ".y4m")) return Container::kY4m;
  if (HasExtension(path, ".png")) return Container::kPng;
  return Container::kRaw;
}

// The name decides first, then the signature, and whatever remains is raw. PNG is recognised by
// name only. A .y4m name selects the y4m reader even without the signature, and header parsing
// then refuses the input.
std::unique_ptr<FrameReader> OpenReader(InputFile& in, const RawInput& raw) {
  std::unique_ptr<FrameReader> reader;
  // The path "-" carries no extension to go by, so such an input can only be y4m by signature, or
  // raw.
  const bool named = in.Path() != "-";
  if (named && HasExtension(in.Path(), ".png")) {
    reader = std::make_unique<PngReader>(in);
  } else if ((named && HasExtension(in.Path(), ".y4m")) ||
             in.StartsWith(kY4mSignature, kY4mSignatureLength)) {
    reader = std::make_unique<Y4mReader>(in);
  } else {
    if (!raw.format || !raw.size) {
      FailUsage(in.Name() + ": a raw input needs --from FMT and " + raw.sizeOption + " WxH");
    }
    CheckSize(*raw.format, *raw.size, raw.sizeOption);
    // Raw input skips CheckAgrees because its info is built from these same options.
    return std::make_unique<RawReader>(in, *raw.format, *raw.size);
  }
  CheckAgrees(in, raw, reader->Info());
  return reader;
}

// `y4m` matters only for y4m output. The raw branch dereferences FrameBytes, so `size` must
// already be within limits for `format`.
std::unique_ptr<FrameWriter> OpenWriter(OutputFile& out, Container container, Format format,
                                        Size size, const Y4mHeader& y4m) {
  switch (container) {
    case Container::kY4m:
      return std::make_unique<Y4mWriter>(out, size, y4m);
    case Container::kPng:
      return std::make_unique<PngWriter>(out, format, size);
    default:
      return std::make_unique<RawWriter>(out, *FrameBytes(format, size));
  }
}

// Splits at the first 'x': "352x288" gives 352 and 288. "352x" fails on the empty height, and
// "1x2x3" fails because "2x3" is not all digits.
Size ParseSize(const std::string& text, const char* option) {
  const size_t x = text.find('x');
  uint64_t w = 0, h = 0;
  if (x == std::string::npos || !ParseCount(text.substr(0, x), w) ||
      !ParseCount(text.substr(x + 1), h)) {
    FailUsage(std::string(option) + " " + text + ": not a size (WIDTHxHEIGHT, e.g. 352x288)");
  }
  if (w == 0 || h == 0) FailUsage(std::string(option) + " " + text + ": a size of zero");
  // ParseCount accepts values up to 9999999999, so this bound has to come before the narrowing to
  // int32_t. Limits that depend on the format are left to CheckSize.
  if (w > 0x7fffffff || h > 0x7fffffff) {
    FailUsage(std::string(option) + " " + text + ": past the library's limits");
  }
  return {static_cast<int32_t>(w), static_cast<int32_t>(h)};
}

void CheckSize(Format format, Size size, const char* option) {
  if (!FrameBytes(format, size)) {
    FailUsage(std::string(option) + " " + ToString(size) + ": " + NameOf(format) +
              " frames of this size are past the library's limits (2^31 - 1 bytes a plane)");
  }
}

}  // namespace pimconv::tool
