/*
 * Keeps the list of registered demo steps and runs them on one test picture. Steps register during
 * static initialisation, and RunDemo later walks the list in registration order. Each step gets a
 * fresh Timer, and its result goes to a PNG, the contact sheet and a table row; the sheet is
 * written last. The first error ends the run with status 1 and leaves the PNGs already written in
 * place.
 */
#include "demo.h"

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "contact_sheet.h"
#include "png_io.h"

namespace pimconv::tool {

namespace {

std::vector<DemoStep>& Steps() {
  // Built on first use, so a step can register from another file's initialiser whatever order the
  // files are initialised in.
  static std::vector<DemoStep> steps;
  return steps;
}

constexpr int kTimedRuns = 20;

}  // namespace

void Timer::operator()(const std::function<void()>& convert) {
  convert();  // warm caches and pages before timing
  const auto start = std::chrono::steady_clock::now();
  // With the untimed call, convert runs 21 times, so it must bear being repeated on the same
  // buffers.
  for (int i = 0; i < kTimedRuns; ++i) convert();
  const auto elapsed = std::chrono::steady_clock::now() - start;
  // Totals add up over calls: a step that times two conversions gets the mean over 40 runs.
  totalUs_ += std::chrono::duration<double, std::micro>(elapsed).count();
  calls_ += kTimedRuns;
}

bool AddDemoStep(DemoStep step) {
  Steps().push_back(std::move(step));
  return true;
}

int RunDemo(const std::string& outDir) {
  std::error_code ec;
  std::filesystem::create_directories(outDir, ec);
  // A directory that already exists sets no error, though create_directories then returns false.
  if (ec) {
    std::fprintf(stderr, "pimconv: cannot create %s: %s\n", outDir.c_str(), ec.message().c_str());
    return 1;
  }
  const Image source = MakeTestPicture();
  std::string error;
  if (!WritePng(outDir + "/source.png", source, error)) {
    std::fprintf(stderr, "pimconv: %s\n", error.c_str());
    return 1;
  }
  ContactSheet sheet;
  if (!sheet.Add("source", source, error)) {
    std::fprintf(stderr, "pimconv: %s\n", error.c_str());
    return 1;
  }
  std::printf("test picture %dx%d -> %s\n\n", source.width, source.height, outDir.c_str());
  std::printf("%-34s %12s %10s  %s\n", "converter", "us/frame", "checksum", "note");
  for (const DemoStep& step : Steps()) {
    Timer timer;
    const DemoResult result = step.run(source, timer);
    const double us = timer.MicrosecondsPerCall();
    if (!WritePng(outDir + "/" + step.name + ".png", result.picture, error) ||
        !sheet.Add(step.name, result.picture, error)) {
      std::fprintf(stderr, "pimconv: %s\n", error.c_str());
      return 1;
    }
    std::printf("%-34s %12.1f %08x  %s\n", step.name.c_str(), us, Checksum(result.picture.bytes),
                result.note.c_str());
  }
  const std::string sheetPath = outDir + "/contact-sheet.png";
  if (!WritePng(sheetPath, sheet.Render(), error)) {
    std::fprintf(stderr, "pimconv: %s\n", error.c_str());
    return 1;
  }
  std::printf("\nevery result side by side: %s\n", sheetPath.c_str());
  return 0;
}

}  // namespace pimconv::tool
