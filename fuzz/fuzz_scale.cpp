// libFuzzer target for the scaler and the frame resizer: small random geometries, formats and
// strides through Init, Scale, the passes, Convert and assignment. Sources sit in heap blocks of
// exactly the bytes they may be read from (AddressSanitizer reports any read past them); the
// destination sits between canary margins that must come back unchanged.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "fuzz_input.h"
#include "pimconv.h"

namespace {

using pimconv::fuzz::Input;

constexpr size_t kMargin = 64;
constexpr uint8_t kCanary = 0xA5;

// A destination of `bytes` bytes between two canary margins.
class Guarded {
 public:
  explicit Guarded(size_t bytes) : block_(bytes + 2 * kMargin, kCanary), bytes_(bytes) {}
  uint8_t* data() { return block_.data() + kMargin; }
  void CheckMargins() const {
    for (size_t i = 0; i < kMargin; ++i) {
      if (block_[i] != kCanary || block_[kMargin + bytes_ + i] != kCanary) std::abort();
    }
  }

 private:
  std::vector<uint8_t> block_;
  size_t bytes_;
};

std::vector<uint8_t> Filled(size_t bytes, Input& in) {
  std::vector<uint8_t> v(bytes);
  for (auto& b : v) b = static_cast<uint8_t>(in.Byte() * 37u + 11u);
  return v;
}

// A work buffer that fits in 32 bits is obtained, however large; the target keeps away from the
// ones above 64 MiB (the fuzzer counts them as running out of memory), and still drives the
// sizes past 32 bits, which must fail.
bool Affordable(uint64_t sw, uint64_t sh, uint64_t dw, uint64_t dh, uint64_t bpp) {
  using Wide = unsigned __int128;
  const Wide total = Wide(sh + 3) * sw * bpp + Wide(sw + 3) * dh * bpp + Wide(12) * dh + Wide(12) * dw;
  return total <= (Wide(1) << 26) || total > Wide(UINT32_MAX);
}

void FuzzScaler(Input& in) {
  CNewScale s;
  const unsigned sw = static_cast<unsigned>(in.Size(64)), sh = static_cast<unsigned>(in.Size(64));
  const unsigned dw = static_cast<unsigned>(in.Size(64)), dh = static_cast<unsigned>(in.Size(64));
  const unsigned bpp = in.Byte() % 13;
  if (!Affordable(sw, sh, dw, dh, bpp & 7) || !Affordable(dh, dw, sh, sw, bpp & 7)) return;
  if (in.Byte() & 1) s.Init(dh, dw, sh, sw, bpp);  // an earlier geometry to be released
  if (!s.Init(sw, sh, dw, dh, bpp)) {
    if (s.m_pBuffer != nullptr) std::abort();
    return;
  }
  const size_t rowBytes = size_t{s.m_nSrcWidth} * s.m_nBpp;
  const size_t stride = rowBytes + in.Byte() % 5;
  const size_t rows = s.m_nSrcHeight;
  std::vector<uint8_t> src = Filled(rows && rowBytes ? (rows - 1) * stride + rowBytes : 0, in);
  const size_t dstBytes = size_t{s.m_nDstWidth} * s.m_nDstHeight * s.m_nBpp;
  Guarded dst(dstBytes);
  CNewScale copy;
  copy = s;
  uint8_t none = 0;
  const bool ok = s.Scale(src.empty() ? &none : src.data(), static_cast<unsigned>(stride), dst.data());
  dst.CheckMargins();
  if (ok) {
    std::vector<uint8_t> again(dstBytes);
    bool (CNewScale::*pass)(unsigned char*) =
        s.m_nBpp == 1 ? &CNewScale::ScaleI : s.m_nBpp == 4 ? &CNewScale::ScaleIV : &CNewScale::ScaleIII;
    Guarded second(dstBytes);
    if (!(s.*pass)(second.data())) std::abort();
    second.CheckMargins();
    if (std::memcmp(second.data(), dst.data(), dstBytes) != 0) std::abort();
  }
  Guarded fromCopy(dstBytes);
  if (copy.Scale(src.empty() ? &none : src.data(), static_cast<unsigned>(stride), fromCopy.data()) != ok) std::abort();
  fromCopy.CheckMargins();
  CNewScale constructed(s);
  Guarded fromConstructed(dstBytes);
  if (constructed.Scale(src.empty() ? &none : src.data(), static_cast<unsigned>(stride),
                        fromConstructed.data()) != ok) {
    std::abort();
  }
  fromConstructed.CheckMargins();
  if (ok && std::memcmp(fromConstructed.data(), dst.data(), dstBytes) != 0) std::abort();
}

// A scaler holding a work buffer for exactly these sizes.
bool ConfiguredFor(const CNewScale& s, int32_t sw, int32_t sh, int32_t dw, int32_t dh) {
  return s.m_pBuffer != nullptr && s.m_nSrcWidth == unsigned(sw) && s.m_nSrcHeight == unsigned(sh) &&
         s.m_nDstWidth == unsigned(dw) && s.m_nDstHeight == unsigned(dh);
}

size_t FrameBytes(int32_t format, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) return 0;
  const size_t pixels = size_t(w) * size_t(h);
  if (format == VIF_YV12) return pixels * 5 / 4 + size_t(w / 2) * size_t(h / 2);
  return pixels * (format == VIF_RGB24 ? 3 : 4);
}

void FuzzResizer(Input& in) {
  const int32_t codes[] = {VIF_RGB24, VIF_RGB32, VIF_YV12, 2, -1};
  CCovRGBYV12Resize r;
  for (int round = 0; round < 3; ++round) {
    _VIFHead src{codes[in.Byte() % 5], in.Size(64), in.Size(64)};
    _VIFHead dst{codes[in.Byte() % 5], in.Size(64), in.Size(64)};
    const unsigned sw = unsigned(src.nWidth), sh = unsigned(src.nHeight);
    const unsigned dw = unsigned(dst.nWidth), dh = unsigned(dst.nHeight);
    const unsigned bpp = src.nFormat == VIF_RGB24 ? 3 : src.nFormat == VIF_RGB32 ? 4 : 1;
    if (!Affordable(sw, sh, dw, dh, bpp) ||
        !Affordable(unsigned(src.nWidth / 2), unsigned(src.nHeight / 2), unsigned(dst.nWidth / 2),
                    unsigned(dst.nHeight / 2), 1)) {
      continue;
    }
    const int ok = r.Init(&src, &dst, static_cast<int>(in.Byte()));
    uint8_t none = 0;
    if (!ok) {
      // No configuration: Convert reports failure and touches nothing.
      Guarded out(0);
      if (r.Convert(&none, out.data()) != 0) std::abort();
      out.CheckMargins();
      continue;
    }
    // Init succeeds only with scalers configured for exactly these frames.
    if (!ConfiguredFor(*r.m_pScale[0], src.nWidth, src.nHeight, dst.nWidth, dst.nHeight)) std::abort();
    if (src.nFormat == VIF_YV12 && !ConfiguredFor(*r.m_pScale[1], src.nWidth / 2, src.nHeight / 2,
                                                  dst.nWidth / 2, dst.nHeight / 2)) {
      std::abort();
    }
    const size_t srcBytes = FrameBytes(src.nFormat, src.nWidth, src.nHeight);
    const size_t dstBytes = FrameBytes(src.nFormat, dst.nWidth, dst.nHeight);
    if (srcBytes > (1u << 20) || dstBytes > (1u << 20)) continue;
    std::vector<uint8_t> frame = Filled(srcBytes, in);
    Guarded out(dstBytes);
    CCovRGBYV12Resize copy;
    copy = r;
    const int converted = r.Convert(frame.empty() ? &none : frame.data(), out.data());
    out.CheckMargins();
    // An accepted configuration is served whole.
    if (converted != 1) std::abort();
    Guarded fromCopy(dstBytes);
    if (copy.Convert(frame.empty() ? &none : frame.data(), fromCopy.data()) != converted) std::abort();
    if (std::memcmp(out.data(), fromCopy.data(), dstBytes) != 0) std::abort();
    fromCopy.CheckMargins();
    const CCovRGBYV12Resize constructed(r);
    Guarded fromConstructed(dstBytes);
    if (CCovRGBYV12Resize(constructed).Convert(frame.empty() ? &none : frame.data(),
                                               fromConstructed.data()) != 1) {
      std::abort();
    }
    if (std::memcmp(out.data(), fromConstructed.data(), dstBytes) != 0) std::abort();
    fromConstructed.CheckMargins();
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  Input in(data, size);
  if (in.Byte() & 1) {
    FuzzResizer(in);
  } else {
    FuzzScaler(in);
  }
  return 0;
}
