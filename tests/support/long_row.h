// A row too long to back with memory, for converters called with widths near INT32_MAX.
//
// Address space is reserved with MAP_NORESERVE. All of the row but its last few bytes is one
// small block of shared memory mapped again and again, so a converter may read and write the
// whole row for the cost of that block. The row's last `tailBytes` are memory of their own with
// random bytes, followed by canary bytes and a protected page, so a test can check the row's far
// end and that nothing past it was written. Linux only.
#ifndef PIMCONV_TESTS_LONG_ROW_H
#define PIMCONV_TESTS_LONG_ROW_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "support/guarded.h"

namespace pimconv::test {

class LongRow {
 public:
  static constexpr size_t kCanaryBytes = 64;

  // The block behind the row's start is filled with `fill`, and so is the own memory before the
  // tail. Fails the current test (ok() false) when the address space cannot be had.
  LongRow(size_t bytes, size_t tailBytes, uint8_t fill, Rng& rng);
  ~LongRow();
  LongRow(const LongRow&) = delete;
  LongRow& operator=(const LongRow&) = delete;

  bool ok() const { return base_ != nullptr; }
  uint8_t* data() { return rowEnd_ - bytes_; }
  // The row's last tailBytes bytes, then the canary bytes.
  uint8_t* tail() { return rowEnd_ - tailBytes_; }
  // Expected content of tail()[i], i below tailBytes + kCanaryBytes; starts as it is now.
  uint8_t& Expect(size_t i) { return expected_[i]; }
  ::testing::AssertionResult Matches() const;

 private:
  size_t bytes_, tailBytes_;
  uint8_t* base_ = nullptr;
  size_t reserved_ = 0;
  uint8_t* rowEnd_ = nullptr;
  std::vector<uint8_t> expected_;
};

}  // namespace pimconv::test

#endif
