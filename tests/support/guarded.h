// Guarded buffers for converter tests.
//
// Every buffer handed to a converter lives in memory whose usable end touches a protected page,
// so a read or write one byte too far crashes the test. Everything around and between the rows
// of an image (a lead area before it, the gaps of a stride wider than the row) holds random
// canary bytes. A test records the bytes it expects a call to write in the image's expected copy;
// Matches() then requires every byte of the buffer to equal that copy, so a byte written outside
// the documented area, or a wrong value inside it, is reported with its row and column.
#ifndef PIMCONV_TESTS_GUARDED_H
#define PIMCONV_TESTS_GUARDED_H

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

namespace pimconv::test {

using Rng = std::mt19937;

// The random source of one test: seeded with `seed`, or with the value of the environment
// variable PIMCONV_TEST_SEED when that is set, so that a failure can be replayed (the sizes,
// strides and pixels of the random cases all follow from the seed and from PIMCONV_TEST_MAX_SIZE,
// see RandomSize). While it lives, every failure names the seed and the size override in use.
class TestRng : public Rng {
 public:
  explicit TestRng(uint32_t seed);

 private:
  ::testing::ScopedTrace trace_;
};

// Usable bytes whose end touches a protected page, with `lead` accessible canary bytes before
// them and a protected page before those.
class GuardedBuffer {
 public:
  GuardedBuffer(size_t size, Rng& rng, size_t lead = 64);
  ~GuardedBuffer();
  GuardedBuffer(const GuardedBuffer&) = delete;
  GuardedBuffer& operator=(const GuardedBuffer&) = delete;

  uint8_t* data() { return usable_; }
  const uint8_t* data() const { return usable_; }
  size_t size() const { return size_; }
  size_t lead() const { return lead_; }
  // Lead area and usable bytes together.
  std::vector<uint8_t> Snapshot() const;
  const uint8_t* begin() const { return usable_ - lead_; }

 private:
  void* mapping_ = nullptr;
  size_t mappingBytes_ = 0;
  uint8_t* usable_ = nullptr;
  size_t size_ = 0;
  size_t lead_ = 0;
};

// An image of `rows` rows of `rowBytes` bytes, `stride` bytes apart (stride >= rowBytes), in a
// guarded buffer that ends with the last row's last byte. `rowsBefore` extra rows of room lie
// before row 0 (Row(-1) is then valid): for the row a flipped odd-height walk touches before
// the pointer. All bytes start random.
class GuardedImage {
 public:
  GuardedImage(int rows, int rowBytes, int stride, Rng& rng, int rowsBefore = 0);

  uint8_t* Row(int r) { return buffer_.data() + Offset(r, 0); }
  const uint8_t* Row(int r) const { return buffer_.data() + Offset(r, 0); }
  uint8_t* data() { return Row(0); }
  int rows() const { return rows_; }
  int rowBytes() const { return rowBytes_; }
  int stride() const { return stride_; }

  // The expected content of byte `col` of row `r` after the call; starts as the canary.
  uint8_t& Expect(int r, int col) { return expected_[buffer_.lead() + Offset(r, col)]; }
  // Takes the current content as the expected content (after filling an input, say).
  void Settle() { expected_ = buffer_.Snapshot(); }
  // Every byte equals its expected value; the first few differences are reported.
  ::testing::AssertionResult Matches() const;

 private:
  size_t Offset(int r, int col) const {
    return static_cast<size_t>(static_cast<ptrdiff_t>(r + rowsBefore_) * stride_ + col);
  }

  int rows_, rowBytes_, stride_, rowsBefore_;
  GuardedBuffer buffer_;
  std::vector<uint8_t> expected_;
};

// A stride at least `rowBytes` wide, sometimes exact, sometimes with a random gap.
int RandomStride(Rng& rng, int rowBytes);

int RandomInt(Rng& rng, int lo, int hi);

// A random case's width or height: lo..hi, or lo..N when the environment variable
// PIMCONV_TEST_MAX_SIZE=N is set (N >= lo), to search larger or smaller frames than the tests'
// own ranges.
int RandomSize(Rng& rng, int lo, int hi);

// Names parameterised cases after the `name` member of their parameter.
struct ParamName {
  template <class Info>
  std::string operator()(const Info& info) const {
    return info.param.name;
  }
};

}  // namespace pimconv::test

#endif
