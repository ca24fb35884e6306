// PimConv for C++17: a thin layer over the checked interface of pimconv.h. Nothing here throws;
// every operation reports a Status.
#ifndef PIMCONV_HPP
#define PIMCONV_HPP

#include <cstddef>
#include <cstdint>

#include "pimconv.h"

namespace pimconv {

// The outcome of a call, with its text.
class Status {
 public:
  constexpr Status(pimconv_status code = PIMCONV_OK) noexcept : code_(code) {}

  constexpr pimconv_status code() const noexcept { return code_; }
  constexpr bool ok() const noexcept { return code_ == PIMCONV_OK; }
  constexpr explicit operator bool() const noexcept { return ok(); }
  const char* text() const noexcept { return pimconv_status_text(code_); }

  friend constexpr bool operator==(Status a, Status b) noexcept { return a.code_ == b.code_; }
  friend constexpr bool operator!=(Status a, Status b) noexcept { return a.code_ != b.code_; }

 private:
  pimconv_status code_;
};

// The description of a frame: a pimconv_frame the host fills in or lays out.
class Frame {
 public:
  Frame() noexcept : frame_{} {}
  explicit Frame(const pimconv_frame& frame) noexcept : frame_(frame) {}

  // A packed frame in one plane.
  static Frame Packed(pimconv_format format, int32_t width, int32_t height, uint8_t* data,
                      int32_t stride, size_t size, bool bottomUp = false) noexcept {
    pimconv_frame f{};
    f.format = format;
    f.width = width;
    f.height = height;
    f.bottom_up = bottomUp ? 1 : 0;
    f.planes[0] = pimconv_plane{data, stride, size};
    return Frame(f);
  }

  // A YV12 frame in three planes: Y, U (Cb), V (Cr).
  static Frame Yv12(int32_t width, int32_t height, pimconv_plane y, pimconv_plane u,
                    pimconv_plane v) noexcept {
    pimconv_frame f{};
    f.format = PIMCONV_FORMAT_YV12;
    f.width = width;
    f.height = height;
    f.planes[0] = y;
    f.planes[1] = u;
    f.planes[2] = v;
    return Frame(f);
  }

  // Describes a tightly packed frame in one buffer (YV12: Y, then V, then U). On failure the
  // description is left as it was.
  Status Layout(pimconv_format format, int32_t width, int32_t height, uint8_t* data,
                size_t size) noexcept {
    return pimconv_frame_layout(&frame_, format, width, height, data, size);
  }

  pimconv_format format() const noexcept { return frame_.format; }
  int32_t width() const noexcept { return frame_.width; }
  int32_t height() const noexcept { return frame_.height; }
  bool bottomUp() const noexcept { return frame_.bottom_up != 0; }
  void setBottomUp(bool bottomUp) noexcept { frame_.bottom_up = bottomUp ? 1 : 0; }
  const pimconv_plane& plane(int i) const noexcept { return frame_.planes[i]; }
  pimconv_plane& plane(int i) noexcept { return frame_.planes[i]; }

  const pimconv_frame& get() const noexcept { return frame_; }
  pimconv_frame& get() noexcept { return frame_; }

 private:
  pimconv_frame frame_;
};

inline Status convert(const Frame& src, const Frame& dst) noexcept {
  return pimconv_convert(&src.get(), &dst.get());
}

// Owns one pimconv_resizer; movable, not copyable. If the resizer could not be made, status()
// says so and resize() returns PIMCONV_ERR_MEMORY.
class Resizer {
 public:
  Resizer() noexcept : status_(pimconv_resizer_create(&resizer_)) {}
  ~Resizer() { pimconv_resizer_destroy(resizer_); }

  Resizer(Resizer&& other) noexcept : resizer_(other.resizer_), status_(other.status_) {
    other.resizer_ = nullptr;
    other.status_ = PIMCONV_ERR_MEMORY;
  }
  Resizer& operator=(Resizer&& other) noexcept {
    if (this != &other) {
      pimconv_resizer_destroy(resizer_);
      resizer_ = other.resizer_;
      status_ = other.status_;
      other.resizer_ = nullptr;
      other.status_ = PIMCONV_ERR_MEMORY;
    }
    return *this;
  }
  Resizer(const Resizer&) = delete;
  Resizer& operator=(const Resizer&) = delete;

  Status status() const noexcept { return status_; }

  Status resize(const Frame& src, const Frame& dst) noexcept {
    if (resizer_ == nullptr) return PIMCONV_ERR_MEMORY;
    return pimconv_resize(resizer_, &src.get(), &dst.get());
  }

  pimconv_resizer* get() const noexcept { return resizer_; }

 private:
  pimconv_resizer* resizer_ = nullptr;
  Status status_;
};

}  // namespace pimconv

#endif
