/*
 * Carries out the tool's convert, resize and info commands. Each turns its option strings into
 * formats and sizes, opens the input and lets a FrameReader tell what it holds. Convert and Resize
 * finish their checks before they create the output, then describe both ends as a Side and hand
 * Run a factory for the per-frame work. Run moves frames from reader through work to writer and
 * commits the output last. Code after a check relies on FailUsage and Fail not returning.
 */
#include "commands.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <vector>

#include "failure.h"
#include "files.h"
#include "formats.h"
#include "pimconv.hpp"
#include "pipeline.h"
#include "progress.h"
#include "streams.h"

namespace pimconv::tool {

namespace {

// An empty name means the option was not given and yields no value; an unknown name is an error,
// so callers can read an empty result as "not given".
std::optional<Format> FormatOption(const std::string& name, const char* option) {
  if (name.empty()) return std::nullopt;
  const std::optional<Format> format = FormatByName(name);
  if (!format) {
    FailUsage(std::string(option) + " " + name + ": unknown format (known: " + FormatNames() +
              "; aliases yuy2, uyvy, i420, rgb555, rgb565)");
  }
  return format;
}

std::optional<Size> SizeOption(const std::string& text, const char* option) {
  if (text.empty()) return std::nullopt;
  return ParseSize(text, option);
}

void RefuseSameFile(const std::string& in, const std::string& out) {
  if (SameFile(in, out)) FailUsage(out + ": the output is the input file (" + in + ")");
}

// The two frames of one pipeline step, described over the buffers a worker is handed.
struct Side {
  Format format;
  Size size;
  bool bottomUp = false;
  pimconv_frame On(const uint8_t* data) const {
    return Describe(format, size, const_cast<uint8_t*>(data), bottomUp);  // sources are only read
  }
};

// Same layout in the library's terms (yuv420p and yv12 differ only in their plane order): a copy
// that reorders planes or reverses rows, no arithmetic.
void CopyFrame(const pimconv_frame& src, const pimconv_frame& dst) {
  // Both frames share one library format, so plane p means the same plane on either side, wherever
  // it lies in the buffer.
  const int planes = src.format == PIMCONV_FORMAT_YV12 ? 3 : 1;
  const bool reverse = src.bottom_up != dst.bottom_up;
  for (int p = 0; p < planes; ++p) {
    // Chroma rows round up: a height of 7 has 4 rows in planes 1 and 2.
    const int32_t rows = p == 0 ? src.height : (src.height + 1) / 2;
    const size_t stride = static_cast<size_t>(src.planes[p].stride);  // tight, equal on both sides
    for (int32_t r = 0; r < rows; ++r) {
      // With 4 rows reversed, source row 0 goes to row 3 and row 3 to row 0.
      const int32_t to = reverse ? rows - 1 - r : r;
      std::memcpy(dst.planes[p].data + static_cast<size_t>(to) * stride,
                  src.planes[p].data + static_cast<size_t>(r) * stride, stride);
    }
  }
}

// How a frame gets from one format to the other: moved without arithmetic, converted in one
// library call, or in two calls with a yuv420p frame between them.
enum class Route { kCopy, kDirect, kThroughYuv420p };

// Whether the library converts `from` to `to` in one call: asked of the library itself on a
// 2x2 frame, so the tool keeps no list of its own.
bool Connects(Format from, Format to) {
  std::vector<uint8_t> a(*FrameBytes(from, {2, 2})), b(*FrameBytes(to, {2, 2}));
  const pimconv_frame src = Describe(from, {2, 2}, a.data());
  const pimconv_frame dst = Describe(to, {2, 2}, b.data());
  // Any other status counts as connected, even an error; if the real frames meet that error,
  // Process returns it.
  return pimconv_convert(&src, &dst) != PIMCONV_ERR_UNSUPPORTED;
}

Route RouteOf(Format from, Format to) {
  // Compares library formats, not the tool's own, so yuv420p to yv12 is a copy. This comes first,
  // so the library is never asked to convert a layout to itself.
  if (LibraryFormat(from) == LibraryFormat(to)) return Route::kCopy;
  return Connects(from, to) ? Route::kDirect : Route::kThroughYuv420p;
}

// Converts one frame per Process call. The two-step route writes to middle_, so one object must
// not serve two threads at once.
class ConvertWork : public FrameWork {
 public:
  ConvertWork(Side from, Side to, Route route) : from_(from), to_(to), route_(route) {
    // Allocated once and reused for each frame; the other routes leave it empty. The source size
    // fits both steps because converting does not change the size.
    if (route == Route::kThroughYuv420p) middle_.resize(*FrameBytes(Format::kYuv420p, from.size));
  }

  pimconv_status Process(const uint8_t* in, uint8_t* out) override {
    const pimconv_frame src = from_.On(in), dst = to_.On(out);
    switch (route_) {
      case Route::kCopy:
        CopyFrame(src, dst);
        return PIMCONV_OK;
      case Route::kDirect:
        return pimconv_convert(&src, &dst);
      case Route::kThroughYuv420p: {
        const pimconv_frame middle = Describe(Format::kYuv420p, from_.size, middle_.data());
        const pimconv_status first = pimconv_convert(&src, &middle);
        // A failed first step returns its own status and skips the second, which would read an
        // incomplete middle frame.
        return first != PIMCONV_OK ? first : pimconv_convert(&middle, &dst);
      }
    }
    // Reached only if route_ holds none of the enumerators.
    return PIMCONV_ERR_ARGUMENT;
  }

 private:
  Side from_, to_;
  Route route_;
  std::vector<uint8_t> middle_;
};

// Each object has its own Resizer, kept from frame to frame, and passes the resizer's result on as
// a status code.
class ResizeWork : public FrameWork {
 public:
  ResizeWork(Side from, Side to) : from_(from), to_(to) {}

  pimconv_status Process(const uint8_t* in, uint8_t* out) override {
    return resizer_.resize(Frame(from_.On(in)), Frame(to_.On(out))).code();
  }

 private:
  Side from_, to_;
  Resizer resizer_;
};

// Reads every frame of `reader` through `makeWork` into `writer`, then puts the output in place.
void Run(FrameReader& reader, size_t outBytes, std::function<std::unique_ptr<FrameWork>()> makeWork,
         FrameWriter& writer, OutputFile& out, const std::string& inputName,
         const RunOptions& run) {
  Pipeline pipeline;
  pipeline.inBytes = reader.Info().frameBytes;
  pipeline.outBytes = outBytes;
  pipeline.threads = run.threads;
  // The callbacks hold references to the reader and writer, so both must outlive RunPipeline. The
  // params string that Read fills for a frame is what Write receives with it.
  pipeline.read = [&](uint8_t* frame, std::string& params) { return reader.Read(frame, params); };
  pipeline.makeWork = std::move(makeWork);
  pipeline.write = [&](const uint8_t* frame, const std::string& params) {
    writer.Write(frame, params);
  };
  pipeline.name = inputName;
  {
    // The inner block ends the progress display before the output is finished.
    Progress progress(!run.quiet, reader.Info().frames);
    RunPipeline(pipeline, progress);
  }
  // Finish comes before Commit, so the writer has completed its output when the file is put in
  // place. A run that fails earlier reaches neither.
  writer.Finish();
  out.Commit();
}

void RefuseManyFramesInPng(Container container, const StreamInfo& info, const std::string& out) {
  // Tests the count only when the reader knows it; a stream of unknown length passes this check.
  if (container == Container::kPng && info.frames && *info.frames > 1) {
    Fail(out + ": a PNG holds one picture, and the input has " + std::to_string(*info.frames) +
         " frames");
  }
}

}  // namespace

int Convert(const ConvertOptions& o, const RunOptions& run) {
  std::optional<Format> to = FormatOption(o.to, "--to");
  // The last field names the size option, which differs between commands: Resize uses --in-size
  // because its --size is the wanted size.
  const RawInput raw{FormatOption(o.from, "--from"), SizeOption(o.size, "--size"), "--size"};
  RefuseSameFile(o.in, o.out);
  InputFile in(o.in);
  const std::unique_ptr<FrameReader> reader = OpenReader(in, raw);
  const StreamInfo& info = reader->Info();

  Container container = ContainerOfPath(o.out);
  if (o.out == "-") {
    // "-" has no extension to go by. It gets y4m when the input is y4m and the target is planar,
    // and raw frames otherwise.
    container = info.container == Container::kY4m && to && IsPlanar(*to) ? Container::kY4m
                                                                         : Container::kRaw;
  }
  if (!to) {
    if (container != Container::kPng) {
      FailUsage("convert needs --to FMT (only a .png output may leave it out)");
    }
    // A .png output without --to gets bgr24, so from here on the target format is set.
    to = Format::kBgr24;
  }
  if (container == Container::kPng && !IsPackedRgb(*to)) {
    FailUsage(o.out + ": a PNG holds RGB pictures; --to " + NameOf(*to) + " is not RGB");
  }
  if (container == Container::kY4m && !IsPlanar(*to)) {
    FailUsage(o.out + ": a y4m stream holds yuv420p or yv12 frames, not " + NameOf(*to));
  }
  // A y4m output is written as yuv420p even for --to yv12; the difference is plane order alone,
  // which the conversion settles.
  const Format outFormat = container == Container::kY4m ? Format::kYuv420p : *to;
  // --flip marks raw packed frames as stored bottom-up, on whichever side has them. If both sides
  // do, a plain copy sees no difference and keeps the row order.
  const Side from{info.format, info.size,
                  o.flip && info.container == Container::kRaw && !IsPlanar(info.format)};
  const Side into{outFormat, info.size,
                  o.flip && container == Container::kRaw && !IsPlanar(outFormat)};
  // A --flip that would change neither side is refused instead of being silently ignored.
  if (o.flip && !from.bottomUp && !into.bottomUp) {
    FailUsage("--flip is for raw packed frames, and neither " + in.Name() + " nor " + o.out +
              " holds them");
  }
  RefuseManyFramesInPng(container, info, o.out);

  const Route route = RouteOf(from.format, into.format);
  if (route == Route::kThroughYuv420p) {
    // Goes to stderr, which keeps the note out of frames sent to standard output.
    std::fprintf(stderr,
                 "pimconv: no direct conversion from %s to %s; converting through yuv420p in two "
                 "steps\n",
                 NameOf(from.format), NameOf(into.format));
  }
  OutputFile out(o.out);
  const std::unique_ptr<FrameWriter> writer =
      OpenWriter(out, container, into.format, info.size, info.y4m);
  // The factory captures from, into and route by reference; they stay alive because Run returns
  // only after the pipeline is done.
  Run(
      *reader, *FrameBytes(into.format, info.size),
      [&] { return std::make_unique<ConvertWork>(from, into, route); }, *writer, out, in.Name(),
      run);
  return kExitOk;
}

int Resize(const ResizeOptions& o, const RunOptions& run) {
  const Size wanted = ParseSize(o.size, "--size");
  const RawInput raw{FormatOption(o.from, "--from"), SizeOption(o.inSize, "--in-size"),
                     "--in-size"};
  if (raw.format) {  // y4m streams and PNG pictures always hold frames the resizer takes
    // The library has one format for yuv420p and yv12, so three comparisons cover the four names
    // in the message.
    const pimconv_format library = LibraryFormat(*raw.format);
    if (library != PIMCONV_FORMAT_BGR24 && library != PIMCONV_FORMAT_BGRX &&
        library != PIMCONV_FORMAT_YV12) {
      FailUsage(std::string("--from ") + NameOf(*raw.format) +
                ": resize takes bgr24, bgr0, yuv420p and yv12 frames");
    }
  }
  RefuseSameFile(o.in, o.out);
  InputFile in(o.in);
  const std::unique_ptr<FrameReader> reader = OpenReader(in, raw);
  const StreamInfo& info = reader->Info();
  // Has to wait for the reader, since the input's format decides which sizes are valid.
  CheckSize(info.format, wanted, "--size");
  // The output keeps the input's container; a name that asks for another one is a mistake.
  const Container named = ContainerOfPath(o.out);
  // A name that maps to raw is accepted for any input; the output is still written in the input's
  // container.
  if (o.out != "-" && named != Container::kRaw && named != info.container) {
    FailUsage(o.out + ": resize keeps the input's container (" + NameOf(info.container) +
              "), and this name asks for " + NameOf(named));
  }
  // Neither side is bottom-up, as resize has no flip option.
  const Side from{info.format, info.size}, into{info.format, wanted};
  OutputFile out(o.out);
  const std::unique_ptr<FrameWriter> writer =
      OpenWriter(out, info.container, info.format, wanted, info.y4m);
  Run(
      *reader, *FrameBytes(info.format, wanted),
      [&] { return std::make_unique<ResizeWork>(from, into); }, *writer, out, in.Name(), run);
  return kExitOk;
}

int Info(const InfoOptions& o) {
  const RawInput raw{FormatOption(o.from, "--from"), SizeOption(o.size, "--size"), "--size"};
  InputFile in(o.in);
  const std::unique_ptr<FrameReader> reader = OpenReader(in, raw);
  const StreamInfo& info = reader->Info();
  int64_t frames = 0;
  // Uses the count the reader already has, except for y4m. A y4m stream, or one of unknown length,
  // is walked to its end with Skip.
  if (info.frames && info.container != Container::kY4m) {
    frames = *info.frames;
  } else {
    while (reader->Skip()) ++frames;  // every y4m frame header is read and checked
  }
  std::printf("file: %s\n", in.Name().c_str());
  if (info.container == Container::kY4m) {
    std::printf("container: y4m (C%s)\n", info.y4m.chroma.c_str());
  } else {
    std::printf("container: %s\n", NameOf(info.container));
  }
  std::printf("format: %s\n", NameOf(info.format));
  std::printf("size: %s\n", ToString(info.size).c_str());
  std::printf("frames: %lld\n", static_cast<long long>(frames));
  if (info.container == Container::kY4m) {
    const Y4mHeader& h = info.y4m;
    if (h.hasFrameRate) {
      std::printf("frame rate: %s (%.6g frames/s)\n", h.frameRate.c_str(),
                  FramesPerSecond(h.frameRate));
    }
    std::printf("sample aspect: %s\n", h.aspect == "0:0" ? "unknown" : h.aspect.c_str());
    // Letters not listed here, and not just a "p", are shown as progressive.
    const char* interlacing = h.interlacing == 't'   ? "top field first"
                              : h.interlacing == 'b' ? "bottom field first"
                              : h.interlacing == 'm' ? "mixed"
                              : h.interlacing == '?' ? "unknown"
                                                     : "progressive";
    std::printf("interlacing: %s\n", interlacing);
  }
  return kExitOk;
}

}  // namespace pimconv::tool
