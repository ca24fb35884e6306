// pimconv: the command-line face of the library. Exit status 0 on success, 1 when the work
// fails, 2 for a usage error; each problem is one line on standard error.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "commands.h"
#include "demo.h"
#include "failure.h"
#include "formats.h"
#include "pipeline.h"

namespace pimconv::tool {
namespace {

// Must agree with the subcommands registered in Main: one missing here is refused as unknown
// before the parser sees it. The message in Main spells the list out again.
const char* const kCommands[] = {"convert", "resize", "info", "demo"};

// The parser keeps references to the fields of `run` and writes them during parse, so `run` must
// outlive the parsing. A thread count outside 1 to 1024 is a usage error.
void AddRunOptions(CLI::App& command, RunOptions& run) {
  command
      .add_option("--threads", run.threads,
                  "worker threads, each converting whole frames (default: the processors "
                  "available)")
      ->check(CLI::Range(1, 1024));
  command.add_flag("--quiet", run.quiet, "no progress line (notices and errors still show)");
}

// The IN and OUT arguments of a command that reads one file and writes another, then the run
// options.
void AddFilesAndRunOptions(CLI::App& command, std::string& in, std::string& out, RunOptions& run) {
  // Positional arguments are filled in the order they are added, so IN has to be registered before
  // OUT.
  command.add_option("IN", in, "input file, or - for standard input")->required();
  command.add_option("OUT", out, "output file, or - for standard output")->required();
  AddRunOptions(command, run);
}

// Registers the commands with the variables they fill, parses, then runs the chosen command and
// returns its exit status. The variables are locals of this function because the parser writes to
// them by reference. Failures thrown by a command pass through to main.
int Main(int argc, char** argv) {
  CLI::App app{
      "pimconv: converts and resizes uncompressed video frames, files and streams.\n"
      "Formats (bytes in memory, ffmpeg's names): " +
      FormatNames() +
      ";\naliases yuy2, uyvy, i420, rgb555, rgb565. Files: .y4m streams (4:2:0), .png "
      "pictures, raw frames otherwise; - is standard input or output."};
  app.name("pimconv");
  app.set_version_flag("--version", "pimconv " PIMCONV_VERSION);
  // Exactly one command must be given, which is why the dispatch at the end can treat whatever
  // remains as demo.
  app.require_subcommand(1);

  RunOptions run;
  // Set before parsing, so it stands as the default and --threads overwrites it. Convert and
  // resize share this one object, as only one of them runs.
  run.threads = ProcessorsAvailable();

  ConvertOptions convert;
  CLI::App* convertCommand = app.add_subcommand(
      "convert",
      "convert frames to another format; a pair the library does not connect goes "
      "through yuv420p in two steps");
  convertCommand->add_option("--to", convert.to,
                             "the output format (a .png output may leave it "
                             "out: bgr24)");
  convertCommand->add_option("--from", convert.from, "the format of raw input frames");
  convertCommand->add_option("--size", convert.size, "the size WxH of raw input frames");
  convertCommand->add_flag("--flip", convert.flip,
                           "raw packed frames (input or output) hold their bottom row first");
  AddFilesAndRunOptions(*convertCommand, convert.in, convert.out, run);

  ResizeOptions resize;
  CLI::App* resizeCommand = app.add_subcommand(
      "resize",
      "resize bgr24, bgr0, yuv420p and yv12 frames and y4m streams; the output keeps "
      "the input's format and container");
  // Here --size is the output size, while convert and info use it for raw input; the input size
  // therefore has its own option, --in-size.
  resizeCommand->add_option("--size", resize.size, "the size WxH wanted")->required();
  resizeCommand->add_option("--from", resize.from, "the format of raw input frames");
  resizeCommand->add_option("--in-size", resize.inSize, "the size WxH of raw input frames");
  AddFilesAndRunOptions(*resizeCommand, resize.in, resize.out, run);

  InfoOptions info;
  CLI::App* infoCommand = app.add_subcommand(
      "info",
      "format, size, frame count and frame rate of a file (raw files need --from and "
      "--size)");
  infoCommand->add_option("--from", info.from, "the format of raw frames");
  infoCommand->add_option("--size", info.size, "the size WxH of raw frames");
  infoCommand->add_option("IN", info.in, "input file, or - for standard input")->required();

  std::string demoOut = "pimconv-demo";
  CLI::App* demoCommand = app.add_subcommand(
      "demo",
      "run the built-in test picture through every converter, write a PNG of each "
      "result and a contact sheet of them all, and print a table");
  demoCommand->add_option("--out", demoOut, "folder for the pictures (default: pimconv-demo)");

  // With no arguments the help goes to standard error and the status is a usage error, unlike
  // --help, which succeeds.
  if (argc < 2) {
    std::fprintf(stderr, "%s", app.help().c_str());
    return kExitUsage;
  }
  // A first word without a leading dash has to be a command. Checking it before the parser lets
  // the message name the word and list the choices. An empty argument also ends up here, as its
  // first character is the terminator.
  if (argv[1][0] != '-') {
    bool known = false;
    for (const char* c : kCommands) known = known || std::strcmp(argv[1], c) == 0;
    if (!known) {
      std::fprintf(stderr,
                   "pimconv: unknown command '%s' (commands: convert, resize, info, demo; see "
                   "pimconv --help)\n",
                   argv[1]);
      return kExitUsage;
    }
  }
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& e) {
    // CLI11 reports --help and --version as exceptions with exit code 0, and app.exit prints their
    // text. Real errors have their own codes there, which are replaced by the single usage status.
    if (e.get_exit_code() == 0) return app.exit(e);  // --help and --version
    std::fprintf(stderr, "pimconv: %s (see pimconv --help)\n", e.what());
    return kExitUsage;
  }

  // A subcommand converts to true when it was given on the command line.
  if (*convertCommand) return Convert(convert, run);
  if (*resizeCommand) return Resize(resize, run);
  if (*infoCommand) return Info(info);
  return RunDemo(demoOut);
}

}  // namespace
}  // namespace pimconv::tool

// Turns exceptions into one line on standard error and an exit status; a Failure brings its own.
// Catching them here also guarantees that the stack unwinds, so an uncommitted OutputFile gets to
// remove its temporary file.
int main(int argc, char** argv) {
  try {
    return pimconv::tool::Main(argc, argv);
  } catch (const pimconv::tool::Failure& failure) {
    std::fprintf(stderr, "pimconv: %s\n", failure.text.c_str());
    return failure.status;
  } catch (const std::bad_alloc&) {
    std::fprintf(stderr, "pimconv: out of memory\n");
    return pimconv::tool::kExitWorkFailed;
  }
}
