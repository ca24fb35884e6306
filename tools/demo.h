// The demo: the built-in picture through every converter the library has, each result written
// as a PNG and summed up in one table row. Each family adds its steps in a demo_*.cpp file.
#ifndef PIMCONV_TOOLS_DEMO_H
#define PIMCONV_TOOLS_DEMO_H

#include <functional>
#include <string>
#include <vector>

#include "picture.h"

namespace pimconv::tool {

// What one step shows: an output picture for the PNG, and optionally a note (a PSNR, say).
struct DemoResult {
  Image picture;
  std::string note;
};

// Times a conversion: runs it a number of times and keeps the mean time per call. A step hands
// it only the converter call, after preparing its input, so that set-up is not counted.
class Timer {
 public:
  void operator()(const std::function<void()>& convert);
  double MicrosecondsPerCall() const { return calls_ ? totalUs_ / calls_ : 0; }

 private:
  double totalUs_ = 0;
  int calls_ = 0;
};

struct DemoStep {
  std::string name;  // table row and PNG file name
  // Converts the test picture (B, G, R), timing the converter call(s) with `time`.
  std::function<DemoResult(const Image& source, Timer& time)> run;
};

// Registers a step; use from a static initialiser in a demo_*.cpp file.
bool AddDemoStep(DemoStep step);

// Runs every step, writes <outDir>/<name>.png, prints the table. Returns the exit status.
int RunDemo(const std::string& outDir);

}  // namespace pimconv::tool

#endif
