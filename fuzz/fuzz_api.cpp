// libFuzzer target for the checked interface: random formats, sizes, strides, plane sizes and
// orientations through pimconv_convert and pimconv_resize. Each plane is a heap block of exactly
// its `size` bytes, and the gaps between its rows are poisoned, so AddressSanitizer reports any
// read or write of stride padding or past a plane. A call that reports an error must leave every
// destination byte as it was.
#include <sanitizer/asan_interface.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "fuzz_input.h"
#include "pimconv.h"

namespace {

using pimconv::fuzz::Input;

// Bytes of one row and the rows of plane p, as the interface documents them.
struct Shape {
  int64_t rows, rowBytes;
};

Shape ShapeOf(pimconv_format f, int64_t w, int64_t h, int p) {
  switch (f) {
    case PIMCONV_FORMAT_YV12:
      return p == 0 ? Shape{h, w} : Shape{(h + 1) / 2, (w + 1) / 2};
    case PIMCONV_FORMAT_YUY2:
    case PIMCONV_FORMAT_UYVY:
      return {h, (w + 1) / 2 * 4};
    case PIMCONV_FORMAT_BGR24:
      return {h, 3 * w};
    case PIMCONV_FORMAT_RGB555:
    case PIMCONV_FORMAT_RGB565:
      return {h, 2 * w};
    default:
      return {h, 4 * w};
  }
}

// A frame whose planes are heap blocks of exactly their described size, padding poisoned.
class Planes {
 public:
  Planes(Input& in, int32_t w, int32_t h) {
    frame_.format = static_cast<pimconv_format>(in.Byte() % 12);  // 0 and 11 are unknown
    frame_.width = w;
    frame_.height = h;
    frame_.bottom_up = static_cast<int32_t>(in.Byte() % 2);
    const bool valid = w > 0 && h > 0 && w <= 64 && h <= 64;
    for (int p = 0; p < 3; ++p) {
      const Shape s = valid ? ShapeOf(frame_.format, w, h, p) : Shape{1, 1};
      const unsigned spoil = in.Byte();
      int64_t stride = s.rowBytes + spoil % 5;
      if (spoil >= 0xF0) stride = s.rowBytes - 1 - spoil % 3;  // short, zero or negative
      int64_t size = (s.rows - 1) * (stride > 0 ? stride : 0) + s.rowBytes;
      if (spoil >= 0xE0 && spoil < 0xF0) size -= 1 + spoil % 4;
      if (size < 1) size = 1;
      blocks_.push_back(std::make_unique<uint8_t[]>(static_cast<size_t>(size)));
      uint8_t* data = blocks_.back().get();
      // Contents from one seed byte, so that the input is spent on the descriptions.
      uint32_t fill = in.Byte() * 2654435761u + 1u;
      for (int64_t i = 0; i < size; ++i) {
        fill = fill * 1103515245u + 12345u;
        data[i] = static_cast<uint8_t>(fill >> 24);
      }
      frame_.planes[p] = {data, static_cast<int32_t>(stride), static_cast<size_t>(size)};
      if (in.Byte() == 0xFF) frame_.planes[p].data = nullptr;
      // Poison the gaps between the rows of a well-formed plane.
      if (stride > s.rowBytes) {
        for (int64_t r = 0; r + 1 < s.rows && (r + 1) * stride <= size; ++r) {
          __asan_poison_memory_region(data + r * stride + s.rowBytes,
                                      static_cast<size_t>(stride - s.rowBytes));
        }
      }
      sizes_.push_back(size);
    }
  }
  ~Planes() {
    for (size_t p = 0; p < blocks_.size(); ++p) {
      __asan_unpoison_memory_region(blocks_[p].get(), static_cast<size_t>(sizes_[p]));
    }
  }

  const pimconv_frame* get() const { return &frame_; }

  // Every byte that is not poisoned, to compare before and after a refused call.
  std::vector<uint8_t> Readable() const {
    std::vector<uint8_t> bytes;
    for (size_t p = 0; p < blocks_.size(); ++p) {
      for (int64_t i = 0; i < sizes_[p]; ++i) {
        if (!__asan_address_is_poisoned(blocks_[p].get() + i)) bytes.push_back(blocks_[p][i]);
      }
    }
    return bytes;
  }

 private:
  pimconv_frame frame_{};
  std::vector<std::unique_ptr<uint8_t[]>> blocks_;
  std::vector<int64_t> sizes_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  pimconv_resizer* resizer = nullptr;
  if (pimconv_resizer_create(&resizer) != PIMCONV_OK) std::abort();
  for (int round = 0; round < 3; ++round) {
    const int32_t w = in.Size(40), h = in.Size(40);
    const bool resize = in.Byte() % 2 == 1;
    const int32_t dw = resize ? in.Size(40) : w, dh = resize ? in.Size(40) : h;
    Planes src(in, w, h), dst(in, dw, dh);
    const std::vector<uint8_t> before = dst.Readable();
    const pimconv_status status = resize ? pimconv_resize(resizer, src.get(), dst.get())
                                         : pimconv_convert(src.get(), dst.get());
    if (status > PIMCONV_ERR_MEMORY) std::abort();
    if (status != PIMCONV_OK && dst.Readable() != before) std::abort();
  }
  pimconv_resizer_destroy(resizer);
  return 0;
}
