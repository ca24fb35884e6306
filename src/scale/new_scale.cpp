// CNewScale set-up: the position and weight tables, the work buffer, copies and tear-down.
#include <cfenv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "pimconv.h"
#include "scale/scaler.h"

namespace pimconv::scale {

namespace {

// Products of the area sizes saturate here, far above anything 32 bits can hold, so that no
// 64-bit product of huge unsigned sizes can wrap back into range.
constexpr uint64_t kTooLarge = uint64_t{1} << 40;

uint64_t Product(std::initializer_list<uint64_t> factors) {
  uint64_t p = 1;
  for (const uint64_t f : factors) {
    if (f == 0) return 0;
    p = p > kTooLarge / f ? kTooLarge : p * f;
  }
  return p;
}

// Stores the single-precision value of `v`. The volatile store forces the rounding even where
// intermediates are kept in extended precision (x87: FLT_EVAL_METHOD 2).
float ToFloat(double v) {
  volatile float f = static_cast<float>(v);
  return f;
}

// While it lives, floating-point arithmetic rounds to nearest in double precision, as Init's
// ratios and positions are defined, whatever the caller had set: a host may run with another
// rounding mode or, on x87, at 24-bit precision (as Direct3D 9 sets it). The caller's settings
// come back when the object goes. The file is built with -frounding-math, so that the compiler
// assumes no rounding mode of its own; values read through Fenced() are not computed with
// before the settings are in place.
class RoundToNearestInDouble {
 public:
#if defined(__i386__) && defined(__GNUC__)
  // 32-bit x86 does its floating-point arithmetic on the x87 unit alone: its environment is
  // saved whole (control, status and the rest), then the control word is set to 53-bit
  // precision (bits 8-9), rounding to nearest (bits 10-11) and every exception masked, as
  // a ratio of a zero size divides by zero.
  RoundToNearestInDouble() {
    __asm__ volatile("fnstenv %0" : "=m"(saved_) : : "memory");
    const uint16_t control = static_cast<uint16_t>((saved_[0] & ~0x0F00u) | 0x0200u | 0x003Fu);
    __asm__ volatile("fldcw %0" : : "m"(control) : "memory");
  }
  ~RoundToNearestInDouble() { __asm__ volatile("fldenv %0" : : "m"(saved_) : "memory"); }
#else
  RoundToNearestInDouble() {
    std::feholdexcept(&saved_);
    std::fesetround(FE_TONEAREST);
  }
  ~RoundToNearestInDouble() { std::fesetenv(&saved_); }
#endif
  RoundToNearestInDouble(const RoundToNearestInDouble&) = delete;
  RoundToNearestInDouble& operator=(const RoundToNearestInDouble&) = delete;

 private:
#if defined(__i386__) && defined(__GNUC__)
  uint32_t saved_[7];  // the 28-byte x87 environment; the control word comes first
#else
  std::fenv_t saved_;
#endif
};

// `v` as read after every earlier side effect (the settings above).
unsigned Fenced(unsigned v) {
  volatile unsigned copy = v;
  return copy;
}

// Position i × ratio in double precision (exact for a float ratio), first tap k = the position
// truncated, w1 = 64 × its fraction truncated and w0 = 64 − w1, so that every pair sums to 64.
void FillTaps(int16_t* weights, int32_t* index, unsigned count, float ratio) {
  for (unsigned i = 0; i < count; ++i) {
    const double g = static_cast<double>(i) * static_cast<double>(ratio);
    const double k = std::trunc(g);
    Tap tap;
    tap.k = k < 2147483647.0 ? static_cast<int32_t>(k) : INT32_MAX;
    tap.w1 = static_cast<int16_t>((g - k) * 64.0);
    tap.w0 = static_cast<int16_t>(64 - tap.w1);
    StoreTap(weights, index, i, tap);
  }
}

void ReleaseBuffer(CNewScale& s) {
  std::free(s.m_pBuffer);
  s.m_pBuffer = s.m_pMid = nullptr;
  s.m_pYWeight = s.m_pXWeight = nullptr;
  s.m_pYIndex = s.m_pXIndex = nullptr;
}

template <class T>
T* At(unsigned char* base, uint64_t offset) {
  return reinterpret_cast<T*>(base + offset);
}

template <class T>
size_t OffsetIn(const CNewScale& s, const T* p) {
  return static_cast<size_t>(reinterpret_cast<const unsigned char*>(p) - s.m_pBuffer);
}

}  // namespace

bool Configure(CNewScale& s, unsigned srcWidth, unsigned srcHeight, unsigned dstWidth,
               unsigned dstHeight, unsigned bpp, Sizes sizes) {
  ReleaseBuffer(s);
  const unsigned keep = sizes == Sizes::kExact ? ~0u : ~3u;
  s.m_nSrcWidth = srcWidth & keep;
  s.m_nSrcHeight = srcHeight & keep;
  s.m_nDstWidth = dstWidth & keep;
  s.m_nDstHeight = dstHeight & keep;
  s.m_nBpp = bpp & 7u;
  if (s.m_nBpp != 1 && s.m_nBpp != 3 && s.m_nBpp != 4) return false;

  const RoundToNearestInDouble arithmetic;
  s.m_fYRatio = ToFloat(static_cast<double>(Fenced(srcHeight)) / Fenced(dstHeight));
  s.m_fXRatio = ToFloat(static_cast<double>(Fenced(srcWidth)) / Fenced(dstWidth));

  // The areas are sized from the sizes as passed, so each covers its use at the stored sizes.
  const uint64_t padded = Product({uint64_t{srcHeight} + 3, srcWidth, s.m_nBpp});
  const uint64_t mid = Product({uint64_t{srcWidth} + 3, dstHeight, s.m_nBpp});
  const uint64_t yWeights = Product({8, dstHeight});
  const uint64_t yIndex = Product({4, dstHeight});
  const uint64_t xWeights = Product({8, dstWidth});
  const uint64_t xIndex = Product({4, dstWidth});
  const uint64_t total = padded + mid + yWeights + yIndex + xWeights + xIndex;
  if (total > UINT32_MAX || total > SIZE_MAX) return false;
  // One byte at least, so that an all-empty geometry still holds a buffer of its own.
  unsigned char* block = static_cast<unsigned char*>(std::malloc(total ? total : 1));
  if (block == nullptr) return false;

  s.m_pBuffer = block;
  s.m_pMid = block + padded;
  s.m_pYWeight = At<int16_t>(block, padded + mid);
  s.m_pYIndex = At<int32_t>(block, padded + mid + yWeights);
  s.m_pXWeight = At<int16_t>(block, padded + mid + yWeights + yIndex);
  s.m_pXIndex = At<int32_t>(block, padded + mid + yWeights + yIndex + xWeights);
  FillTaps(s.m_pYWeight, s.m_pYIndex, dstHeight, s.m_fYRatio);
  FillTaps(s.m_pXWeight, s.m_pXIndex, dstWidth, s.m_fXRatio);
  return true;
}

size_t WorkBufferBytes(const CNewScale& s) {
  if (s.m_pBuffer == nullptr) return 0;
  // The horizontal index area (4 bytes an entry) ends the block and is half the size of the
  // horizontal weight area before it (8 bytes an entry).
  const size_t xIndexStart = OffsetIn(s, s.m_pXIndex);
  return xIndexStart + (xIndexStart - OffsetIn(s, s.m_pXWeight)) / 2;
}

}  // namespace pimconv::scale

using pimconv::scale::Configure;
using pimconv::scale::Sizes;

CNewScale::CNewScale()
    : m_pBuffer(nullptr),
      m_pMid(nullptr),
      m_pYWeight(nullptr),
      m_pYIndex(nullptr),
      m_pXWeight(nullptr),
      m_pXIndex(nullptr),
      m_nSrcWidth(0),
      m_nSrcHeight(0),
      m_nDstWidth(0),
      m_nDstHeight(0),
      m_nBpp(0),
      m_fYRatio(1.0f),
      m_fXRatio(1.0f) {}

CNewScale::~CNewScale() { UnInit(); }

bool CNewScale::Init(unsigned srcWidth, unsigned srcHeight, unsigned dstWidth,
                     unsigned dstHeight, unsigned bpp) {
  return Configure(*this, srcWidth, srcHeight, dstWidth, dstHeight, bpp, Sizes::kRoundedTo4);
}

int CNewScale::UnInit() {
  pimconv::scale::ReleaseBuffer(*this);
  m_nSrcWidth = m_nSrcHeight = m_nDstWidth = m_nDstHeight = 0;
  m_nBpp = 0;
  m_fYRatio = m_fXRatio = 1.0f;
  return 1;
}

// The copy gets a work buffer of its own with the same contents and layout. Without memory for
// it the object is left Empty, so that its Scale reports failure rather than a wrong geometry.
CNewScale& CNewScale::operator=(const CNewScale& other) {
  using pimconv::scale::OffsetIn;
  if (this == &other) return *this;
  UnInit();
  unsigned char* block = nullptr;
  if (other.m_pBuffer != nullptr) {
    const size_t bytes = pimconv::scale::WorkBufferBytes(other);
    block = static_cast<unsigned char*>(std::malloc(bytes ? bytes : 1));
    if (block == nullptr) return *this;
    std::memcpy(block, other.m_pBuffer, bytes);
    m_pBuffer = block;
    m_pMid = block + OffsetIn(other, other.m_pMid);
    m_pYWeight = pimconv::scale::At<int16_t>(block, OffsetIn(other, other.m_pYWeight));
    m_pYIndex = pimconv::scale::At<int32_t>(block, OffsetIn(other, other.m_pYIndex));
    m_pXWeight = pimconv::scale::At<int16_t>(block, OffsetIn(other, other.m_pXWeight));
    m_pXIndex = pimconv::scale::At<int32_t>(block, OffsetIn(other, other.m_pXIndex));
  }
  m_nSrcWidth = other.m_nSrcWidth;
  m_nSrcHeight = other.m_nSrcHeight;
  m_nDstWidth = other.m_nDstWidth;
  m_nDstHeight = other.m_nDstHeight;
  m_nBpp = other.m_nBpp;
  m_fYRatio = other.m_fYRatio;
  m_fXRatio = other.m_fXRatio;
  return *this;
}

// Cubic convolution with a = -1 at distance x: 1 - 2|x|² + |x|³ below 1, 4 - 8|x| + 5|x|² - |x|³
// below 2, 0 beyond; the powers in single precision, the sums in double, times 64, truncated.
short CNewScale::Sinxx(float x) {
  const float a = std::isnan(x) ? 0.0f : std::fabs(x);
  const double a2 = pimconv::scale::ToFloat(static_cast<double>(a) * a);
  const double a3 = pimconv::scale::ToFloat(a2 * a);
  double v = 0.0;
  if (a < 1.0f) {
    v = 1.0 - 2.0 * a2 + a3;
  } else if (a < 2.0f) {
    v = 4.0 - 8.0 * static_cast<double>(a) + 5.0 * a2 - a3;
  }
  return static_cast<short>(64.0 * v);
}
