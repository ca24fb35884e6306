/*
 * Makes a row of huge length out of little memory: block mappings first, then the tail's own
 * pages, then one protected page. The constructor reserves the whole range and afterwards maps
 * over it in place, so the parts stay adjacent. rowEnd_ lies kCanaryBytes before the protected
 * page, and data() and tail() count back from it. Matches() compares tail and canary with the copy
 * taken last in construction, as edited through Expect().
 */
#include "support/long_row.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>

namespace pimconv::test {

namespace {

// The block mapped over and over; its pages are shared, so every mapping holds the same bytes.
constexpr size_t kBlockBytes = size_t{2} << 20;

size_t RoundUp(size_t n, size_t to) { return (n + to - 1) / to * to; }

}  // namespace

LongRow::LongRow(size_t bytes, size_t tailBytes, uint8_t fill, Rng& rng)
    : bytes_(bytes), tailBytes_(tailBytes) {
  const size_t page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
  const size_t own = RoundUp(tailBytes + kCanaryBytes, page);
  // The row must be at least own - kCanaryBytes long, or this subtraction wraps. With 4096-byte
  // pages, a 100-byte tail and a 10000-byte row, own is 4096 and holds 4032 row bytes; the other
  // 5968 round up to shared = 8192.
  const size_t shared = RoundUp(bytes - (own - kCanaryBytes), page);
  reserved_ = shared + own + page;
  void* base = mmap(nullptr, reserved_, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                    -1, 0);
  const int block = memfd_create("pimconv-long-row", MFD_CLOEXEC);
  if (base == MAP_FAILED || block < 0 || ftruncate(block, kBlockBytes) != 0) {
    ADD_FAILURE() << "cannot reserve " << reserved_ << " bytes of address space";
    if (base != MAP_FAILED) munmap(base, reserved_);
    if (block >= 0) close(block);
    return;
  }
  base_ = static_cast<uint8_t*>(base);
  for (size_t at = 0; at < shared; at += kBlockBytes) {
    const size_t n = std::min(kBlockBytes, shared - at);
    if (mmap(base_ + at, n, PROT_READ | PROT_WRITE, MAP_SHARED | MAP_FIXED | MAP_POPULATE, block,
             0) == MAP_FAILED) {
      ADD_FAILURE() << "cannot map the row's block";
    }
  }
  close(block);
  if (mmap(base_ + shared, own, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED,
           -1, 0) == MAP_FAILED) {
    ADD_FAILURE() << "cannot map the row's tail";
  }
  // One block's length is enough: the mappings share its pages, so the fill shows through the
  // whole shared part.
  std::memset(base_, fill, std::min(kBlockBytes, shared));
  rowEnd_ = base_ + shared + own - kCanaryBytes;
  std::memset(base_ + shared, fill, static_cast<size_t>(tail() - (base_ + shared)));
  for (uint8_t* p = tail(); p < rowEnd_ + kCanaryBytes; ++p) *p = static_cast<uint8_t>(rng());
  expected_.assign(tail(), rowEnd_ + kCanaryBytes);
}

LongRow::~LongRow() {
  if (base_ != nullptr) munmap(base_, reserved_);
}

::testing::AssertionResult LongRow::Matches() const {
  const uint8_t* tailStart = rowEnd_ - tailBytes_;
  for (size_t i = 0; i < expected_.size(); ++i) {
    if (tailStart[i] != expected_[i]) {
      return ::testing::AssertionFailure()
             << "byte " << (i < tailBytes_ ? "" : "past the row, ") << i << " of the tail is "
             << int(tailStart[i]) << ", expected " << int(expected_[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

}  // namespace pimconv::test
