// The fuzzer's bytes read one field at a time; past the end every field is 0.
#ifndef PIMCONV_FUZZ_INPUT_H
#define PIMCONV_FUZZ_INPUT_H

#include <cstddef>
#include <cstdint>

namespace pimconv::fuzz {

class Input {
 public:
  Input(const uint8_t* data, size_t size) : data_(data), size_(size) {}
  unsigned Byte() { return at_ < size_ ? data_[at_++] : 0; }
  // A size, mostly 0..`most`, sometimes negative or far too large.
  int32_t Size(int32_t most) {
    const unsigned b = Byte();
    if (b >= 0xFC) return -static_cast<int32_t>(Byte() + 1);
    if (b >= 0xF8) return static_cast<int32_t>(0x7FFF0000 + Byte());
    return static_cast<int32_t>(b % static_cast<unsigned>(most + 1));
  }

 private:
  const uint8_t* data_;
  size_t size_;
  size_t at_ = 0;
};

}  // namespace pimconv::fuzz

#endif
