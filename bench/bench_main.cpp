// Benchmark driver: single thread, each converter at 640x480 and 1920x1080. After the usual
// report, every peer timing is set against ours: ratio = peer time / our time (above 1: ours is
// faster).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <string>

#include "bench_util.h"

namespace pimconv::bench {

void RegisterSizedBenchmark(const std::string& name, FrameSize size, Setup setup) {
  const std::string full = name + "/" + std::to_string(size.width) + "x" + std::to_string(size.height);
  benchmark::RegisterBenchmark(full.c_str(), [setup, size](benchmark::State& state) {
    const Timed timed = setup(size.width, size.height);
    if (!timed.step) {
      state.SkipWithError("set-up failed");
      return;
    }
    for (auto _ : state) {
      timed.step();
      benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * timed.bytesPerFrame);
    state.counters["frames/s"] = benchmark::Counter(static_cast<double>(state.iterations()),
                                                    benchmark::Counter::kIsRate);
  })->Unit(benchmark::kMicrosecond)->UseRealTime();
}

void RegisterFrameBenchmark(const std::string& name, Setup setup) {
  for (const FrameSize& size : kFrameSizes) RegisterSizedBenchmark(name, size, setup);
}

namespace {

// Console output as usual, plus a closing table of ratios against the peers.
class RatioReporter : public benchmark::ConsoleReporter {
 public:
  void ReportRuns(const std::vector<Run>& runs) override {
    ConsoleReporter::ReportRuns(runs);
    for (const Run& run : runs) {
      if (run.run_type != Run::RT_Iteration || run.error_occurred) continue;
      // With --benchmark_repetitions the fastest repetition counts: on a shared machine the
      // slower ones measure the neighbours.
      const auto [it, fresh] = times_.emplace(run.benchmark_name(), run.GetAdjustedRealTime());
      if (!fresh) it->second = std::min(it->second, run.GetAdjustedRealTime());
    }
  }

  void Finalize() override {
    ConsoleReporter::Finalize();
    bool header = false;
    for (const auto& [name, peerTime] : times_) {
      const size_t at = name.find('@');
      if (at == std::string::npos) continue;
      const size_t slash = name.find('/', at);
      const std::string ours = name.substr(0, at) + name.substr(slash);
      const auto found = times_.find(ours);
      if (found == times_.end()) continue;
      if (!header) {
        std::printf("\n%-64s %12s %12s %8s\n", "ours vs peer", "ours (us)", "peer (us)", "ratio");
        header = true;
      }
      std::printf("%-64s %12.1f %12.1f %8.2f\n", name.c_str(), found->second, peerTime,
                  peerTime / found->second);
    }
  }

 private:
  std::map<std::string, double> times_;
};

}  // namespace

}  // namespace pimconv::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  pimconv::bench::RatioReporter reporter;
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
