/*
 * Gives tests random-filled buffers that end right at an inaccessible page, so an overrun faults
 * at once, and compares images byte by byte with their expected contents. A GuardedImage lays its
 * rows out over one GuardedBuffer, filled from the caller's Rng. The environment can override the
 * seed and the upper size limit, so that a failing run can be replayed.
 */
#include "support/guarded.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <sstream>

#if defined(_WIN32)
#include <windows.h>
#else
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace pimconv::test {

namespace {

size_t PageSize() {
#if defined(_WIN32)
  SYSTEM_INFO info;
  GetSystemInfo(&info);
  return info.dwPageSize;
#else
  return static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
}

void* MapPages(size_t bytes) {
#if defined(_WIN32)
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
#else
  void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap reports failure as MAP_FAILED, not null; converting it lets the constructor test both
  // platforms alike.
  return p == MAP_FAILED ? nullptr : p;
#endif
}

void ProtectPage(void* page, size_t bytes) {
#if defined(_WIN32)
  DWORD old;
  if (!VirtualProtect(page, bytes, PAGE_NOACCESS, &old)) std::abort();
#else
  if (mprotect(page, bytes, PROT_NONE) != 0) std::abort();
#endif
}

void UnmapPages(void* p, size_t bytes) {
#if defined(_WIN32)
  (void)bytes;
  // MEM_RELEASE requires a size of 0 and frees the whole reservation.
  VirtualFree(p, 0, MEM_RELEASE);
#else
  munmap(p, bytes);
#endif
}

}  // namespace

GuardedBuffer::GuardedBuffer(size_t size, Rng& rng, size_t lead) : size_(size), lead_(lead) {
  const size_t page = PageSize();
  // Rounds up to whole pages: with 4096-byte pages, 40 bytes take one page and the mapping three.
  // With size and lead both 0 no page is accessible.
  const size_t accessible = (lead + size + page - 1) / page * page;
  mappingBytes_ = accessible + 2 * page;
  mapping_ = MapPages(mappingBytes_);
  if (mapping_ == nullptr) std::abort();
  uint8_t* base = static_cast<uint8_t*>(mapping_);
  ProtectPage(base, page);
  ProtectPage(base + page + accessible, page);
  // Placed against the far protected page, so the first byte past the end faults; the lead sits
  // directly before it.
  usable_ = base + page + accessible - size;
  uint8_t* first = usable_ - lead;
  for (size_t i = 0; i < lead + size; ++i) first[i] = static_cast<uint8_t>(rng());
}

GuardedBuffer::~GuardedBuffer() { UnmapPages(mapping_, mappingBytes_); }

std::vector<uint8_t> GuardedBuffer::Snapshot() const {
  return std::vector<uint8_t>(begin(), begin() + lead_ + size_);
}

// The last row gets no gap: 3 rows of 12 bytes at stride 14 take 2 * 14 + 12 = 40 bytes, so
// touching a gap there hits the protected page.
GuardedImage::GuardedImage(int rows, int rowBytes, int stride, Rng& rng, int rowsBefore)
    : rows_(rows),
      rowBytes_(rowBytes),
      stride_(stride),
      rowsBefore_(rowsBefore),
      buffer_(rows + rowsBefore > 0 ? static_cast<size_t>(rows + rowsBefore - 1) * stride + rowBytes
                                    : 0,
              rng) {
  Settle();
}

::testing::AssertionResult GuardedImage::Matches() const {
  const std::vector<uint8_t> actual = buffer_.Snapshot();
  std::ostringstream out;
  int differences = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected_[i]) continue;
    if (++differences <= 8) {
      const ptrdiff_t offset = static_cast<ptrdiff_t>(i) - static_cast<ptrdiff_t>(buffer_.lead());
      if (offset < 0) {
        out << "\n  lead byte " << offset;
      } else {
        // Rows before row 0 get negative numbers: with stride 14 and one row before, offset 13 is
        // row -1, byte 13.
        const ptrdiff_t row = offset / stride_ - rowsBefore_;
        const ptrdiff_t col = offset % stride_;
        out << "\n  row " << row << " byte " << col << (col >= rowBytes_ ? " (in the gap)" : "");
      }
      out << ": is " << int(actual[i]) << ", expected " << int(expected_[i]);
    }
  }
  if (differences == 0) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences << " byte(s) differ:" << out.str();
}

namespace {

uint32_t EffectiveSeed(uint32_t seed) {
  const char* given = std::getenv("PIMCONV_TEST_SEED");
  // Base 0 accepts decimal, 0x hex and leading-0 octal; an empty variable counts as unset.
  return given && *given ? static_cast<uint32_t>(std::strtoul(given, nullptr, 0)) : seed;
}

// The value of PIMCONV_TEST_MAX_SIZE, or 0 when it is not set.
int MaxSizeOverride() {
  const char* given = std::getenv("PIMCONV_TEST_MAX_SIZE");
  if (!given || !*given) return 0;
  const long value = std::strtol(given, nullptr, 0);
  return value > 0 && value <= (1 << 16) ? static_cast<int>(value) : 0;
}

std::string SeedNote(uint32_t seed) {
  std::ostringstream note;
  note << "random cases seeded with " << seed << " (PIMCONV_TEST_SEED=" << seed;
  if (const int maxSize = MaxSizeOverride()) note << " PIMCONV_TEST_MAX_SIZE=" << maxSize;
  note << " replays them)";
  return note.str();
}

}  // namespace

TestRng::TestRng(uint32_t seed)
    : Rng(EffectiveSeed(seed)), trace_(__FILE__, __LINE__, SeedNote(EffectiveSeed(seed))) {}

int RandomInt(Rng& rng, int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); }

int RandomSize(Rng& rng, int lo, int hi) {
  const int maxSize = MaxSizeOverride();
  // The override can raise or lower hi, but is ignored when below lo, which would leave an empty
  // range.
  return RandomInt(rng, lo, maxSize >= lo ? maxSize : hi);
}

int RandomStride(Rng& rng, int rowBytes) {
  // One draw in three gives rows without gaps; the others add 1 to 40 bytes.
  return RandomInt(rng, 0, 2) == 0 ? rowBytes : rowBytes + RandomInt(rng, 1, 40);
}

}  // namespace pimconv::test
