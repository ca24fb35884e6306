// The scaler and the frame resizer: layout, set-up tables, passes against an independent model
// on guarded buffers, and the resizer's configuration rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <cfenv>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

#include "pimconv.h"
#include "scale/scaler.h"
#include "simd/vec128.h"
#include "support/forms.h"
#include "support/guarded.h"
#include "support/scale_model.h"

// Sinxx is private; an explicit instantiation may name it, and hands its address out.
using SinxxMember = short (CNewScale::*)(float);
SinxxMember SinxxOf();
template <SinxxMember M>
struct ExposeSinxx {
  friend SinxxMember SinxxOf() { return M; }
};
template struct ExposeSinxx<&CNewScale::Sinxx>;

namespace pimconv::test {
namespace {

// ---- layout ----

struct FieldOffset {
  const char* name;
  size_t actual, x64, win32;
};

#define FIELD(cls, f, x64, win32) FieldOffset{#f, offsetof(cls, f), x64, win32}

TEST(ScaleLayout, FieldsAndSizesOfBothClasses) {
  const FieldOffset fields[] = {
      FIELD(CNewScale, m_pBuffer, 0, 0),
      FIELD(CNewScale, m_pMid, 8, 4),
      FIELD(CNewScale, m_pYWeight, 16, 8),
      FIELD(CNewScale, m_pYIndex, 24, 12),
      FIELD(CNewScale, m_pXWeight, 32, 16),
      FIELD(CNewScale, m_pXIndex, 40, 20),
      FIELD(CNewScale, m_nSrcWidth, 48, 24),
      FIELD(CNewScale, m_nSrcHeight, 52, 28),
      FIELD(CNewScale, m_nDstWidth, 56, 32),
      FIELD(CNewScale, m_nDstHeight, 60, 36),
      FIELD(CNewScale, m_nBpp, 64, 40),
      FIELD(CNewScale, m_fYRatio, 68, 44),
      FIELD(CNewScale, m_fXRatio, 72, 48),
      FIELD(CCovRGBYV12Resize, m_bReady, 0, 0),
      FIELD(CCovRGBYV12Resize, m_nInitParam, 4, 4),
      FIELD(CCovRGBYV12Resize, m_dXScale, 8, 8),
      FIELD(CCovRGBYV12Resize, m_dYScale, 16, 16),
      FIELD(CCovRGBYV12Resize, m_nSrcStride, 24, 24),
      FIELD(CCovRGBYV12Resize, m_nDstStride, 32, 32),
      FIELD(CCovRGBYV12Resize, m_nBpp, 40, 40),
      FIELD(CCovRGBYV12Resize, m_SrcSize, 44, 44),
      FIELD(CCovRGBYV12Resize, m_DstSize, 60, 60),
      FIELD(CCovRGBYV12Resize, m_SrcRect, 76, 76),
      FIELD(CCovRGBYV12Resize, m_nSrcPixels, 108, 108),
      FIELD(CCovRGBYV12Resize, m_nDstPixels, 112, 112),
      FIELD(CCovRGBYV12Resize, m_pScale, 120, 116),
      FIELD(CCovRGBYV12Resize, m_nLastFormat, 136, 124),
      FIELD(CCovRGBYV12Resize, m_nLastSrcPixels, 140, 128),
      FIELD(CCovRGBYV12Resize, m_nLastDstPixels, 144, 132),
      FIELD(CCovRGBYV12Resize, m_bRebuild, 148, 136),
  };
#if defined(_WIN32) && !defined(_WIN64)
  const bool win32 = true;
  EXPECT_EQ(sizeof(CNewScale), 52u);
  EXPECT_EQ(sizeof(CCovRGBYV12Resize), 144u);
#else
  const bool win32 = false;
  EXPECT_EQ(sizeof(CNewScale), 80u);
  EXPECT_EQ(sizeof(CCovRGBYV12Resize), 152u);
#endif
  for (const FieldOffset& f : fields) EXPECT_EQ(f.actual, win32 ? f.win32 : f.x64) << f.name;
  EXPECT_EQ(sizeof(_VIFHead), 12u);
}

// ---- set-up ----

struct TapEntry {
  int32_t k;
  int w0, w1;
};

TapEntry TapIn(const int16_t* weights, const int32_t* index, size_t i) {
  int16_t w[2];
  int32_t k;
  std::memcpy(w, reinterpret_cast<const uint8_t*>(weights) + 8 * i, 4);
  std::memcpy(&k, reinterpret_cast<const uint8_t*>(index) + 4 * i, 4);
  return {k, w[0], w[1]};
}

TapEntry VerticalTap(const CNewScale& s, size_t i) { return TapIn(s.m_pYWeight, s.m_pYIndex, i); }
TapEntry HorizontalTap(const CNewScale& s, size_t i) { return TapIn(s.m_pXWeight, s.m_pXIndex, i); }

ptrdiff_t ByteOffset(const CNewScale& s, const void* p) {
  return static_cast<const uint8_t*>(p) - s.m_pBuffer;
}

void ExpectEmpty(const CNewScale& s) {
  EXPECT_EQ(s.m_pBuffer, nullptr);
  EXPECT_EQ(s.m_pMid, nullptr);
  EXPECT_EQ(s.m_pYWeight, nullptr);
  EXPECT_EQ(s.m_pYIndex, nullptr);
  EXPECT_EQ(s.m_pXWeight, nullptr);
  EXPECT_EQ(s.m_pXIndex, nullptr);
}

void ExpectDefault(const CNewScale& s) {
  ExpectEmpty(s);
  EXPECT_EQ(s.m_nSrcWidth | s.m_nSrcHeight | s.m_nDstWidth | s.m_nDstHeight | s.m_nBpp, 0u);
  EXPECT_EQ(s.m_fYRatio, 1.0f);
  EXPECT_EQ(s.m_fXRatio, 1.0f);
}

// Halving: every second position with full weight; doubling: each position twice, the second
// time half way to the next.
TEST(ScalerSetup, HalvingAndDoublingTables) {
  const struct {
    unsigned from, to, bpp;
    float ratio;
  } cases[] = {{640, 320, 3, 2.0f}, {320, 640, 1, 0.5f}};
  for (const auto& c : cases) {
    CNewScale s;
    ASSERT_TRUE(s.Init(c.from, c.from * 3 / 4, c.to, c.to * 3 / 4, c.bpp));
    EXPECT_EQ(s.m_fXRatio, c.ratio);
    EXPECT_EQ(s.m_fYRatio, c.ratio);
    const bool halving = c.from > c.to;
    for (size_t i = 0; i < c.to; ++i) {
      const TapEntry x = HorizontalTap(s, i);
      const bool half = !halving && i % 2 == 1;
      EXPECT_EQ(x.k, int32_t(halving ? 2 * i : i / 2)) << i;
      EXPECT_EQ(x.w0, half ? 32 : 64) << i;
      EXPECT_EQ(x.w1, half ? 32 : 0) << i;
      if (i < c.to * 3 / 4) {
        const TapEntry y = VerticalTap(s, i);
        EXPECT_EQ(y.k, x.k) << i;
        EXPECT_EQ(y.w1, x.w1) << i;
      }
    }
  }
}

// The single-precision ratio puts position 3 just above 4; the weights of each pair sum to 64.
TEST(ScalerSetup, FourThirdsRatioPositions) {
  CNewScale s;
  ASSERT_TRUE(s.Init(640, 480, 480, 360, 1));
  EXPECT_EQ(s.m_fYRatio, 1.3333334f);
  const TapEntry expected[] = {{0, 64, 0}, {1, 43, 21}, {2, 22, 42}, {4, 64, 0}};
  for (size_t i = 0; i < 4; ++i) {
    const TapEntry t = VerticalTap(s, i);
    EXPECT_EQ(t.k, expected[i].k) << i;
    EXPECT_EQ(t.w0, expected[i].w0) << i;
    EXPECT_EQ(t.w1, expected[i].w1) << i;
  }
  for (size_t i = 0; i < 360; ++i) {
    const TapEntry t = VerticalTap(s, i);
    EXPECT_EQ(t.w0 + t.w1, 64) << i;
    EXPECT_LT(t.w1, 64);
  }
}

TEST(ScalerSetup, SizesRoundedTablesAndAreasFromTheSizesAsPassed) {
  CNewScale s;
  ASSERT_TRUE(s.Init(642, 481, 322, 241, 4));
  EXPECT_EQ(s.m_nSrcWidth, 640u);
  EXPECT_EQ(s.m_nSrcHeight, 480u);
  EXPECT_EQ(s.m_nDstWidth, 320u);
  EXPECT_EQ(s.m_nDstHeight, 240u);
  EXPECT_EQ(s.m_nBpp, 4u);
  EXPECT_EQ(s.m_fYRatio, static_cast<float>(481.0 / 241.0));
  EXPECT_EQ(s.m_fXRatio, static_cast<float>(642.0 / 322.0));
  EXPECT_EQ(ByteOffset(s, s.m_pMid), (481 + 3) * 642 * 4);
  EXPECT_EQ(ByteOffset(s, s.m_pYWeight) - ByteOffset(s, s.m_pMid), (642 + 3) * 241 * 4);
  EXPECT_EQ(ByteOffset(s, s.m_pYIndex) - ByteOffset(s, s.m_pYWeight), 8 * 241);
  EXPECT_EQ(ByteOffset(s, s.m_pXWeight) - ByteOffset(s, s.m_pYIndex), 4 * 241);
  EXPECT_EQ(ByteOffset(s, s.m_pXIndex) - ByteOffset(s, s.m_pXWeight), 8 * 322);
  // The entries past the rounded sizes are filled too.
  EXPECT_EQ(VerticalTap(s, 240).k, 479);
  const ModelTap last = ModelTapAt(321, 642, 322, 1000);
  EXPECT_EQ(HorizontalTap(s, 321).k, int32_t(last.first));
  EXPECT_EQ(HorizontalTap(s, 321).w1, last.w1);
}

TEST(ScalerSetup, BytesPerPixelReducedToThreeBits) {
  const struct {
    unsigned arg, stored;
    bool ok;
  } cases[] = {{1, 1, true},  {3, 3, true},   {4, 4, true},   {9, 1, true},  {11, 3, true},
               {12, 4, true}, {0, 0, false},  {2, 2, false},  {5, 5, false}, {6, 6, false},
               {7, 7, false}, {8, 0, false},  {10, 2, false}, {0xFFFFFFFCu, 4, true}};
  for (const auto& c : cases) {
    CNewScale s;
    EXPECT_EQ(s.Init(18, 14, 10, 7, c.arg), c.ok) << c.arg;
    EXPECT_EQ(s.m_nBpp, c.stored) << c.arg;
    // Sizes are stored before the check; a refused call obtains nothing and keeps the ratios.
    EXPECT_EQ(s.m_nSrcWidth, 16u);
    EXPECT_EQ(s.m_nDstHeight, 4u);
    EXPECT_EQ(s.m_pBuffer != nullptr, c.ok) << c.arg;
    if (!c.ok) {
      EXPECT_EQ(s.m_fXRatio, 1.0f);
    }
  }
}

TEST(ScalerSetup, UnInitRestoresTheDefaultStateFromEitherState) {
  CNewScale s;
  ExpectDefault(s);
  EXPECT_NE(s.UnInit(), 0);
  ExpectDefault(s);
  ASSERT_TRUE(s.Init(64, 48, 32, 24, 3));
  EXPECT_NE(s.UnInit(), 0);
  ExpectDefault(s);
}

// A second Init releases the first buffer (LeakSanitizer would report it otherwise) and a
// refused one leaves no buffer behind that no longer fits the stored sizes.
TEST(ScalerSetup, InitAgainReleasesTheEarlierBuffer) {
  CNewScale s;
  ASSERT_TRUE(s.Init(64, 48, 32, 24, 3));
  ASSERT_TRUE(s.Init(640, 480, 320, 240, 4));
  EXPECT_EQ(s.m_nSrcWidth, 640u);
  EXPECT_FALSE(s.Init(64, 48, 32, 24, 2));
  ExpectEmpty(s);
}

TEST(ScalerSetup, SizesWhoseBufferDoesNotFitIn32BitsFail) {
  const unsigned big = std::numeric_limits<unsigned>::max();
  const struct {
    unsigned sw, sh, dw, dh, bpp;
  } cases[] = {
      {big, big, 8, 8, 1},              // products that wrap even in 64 bits
      {65536, 65536, 4, 4, 1},          // 2^32 + 3 × 65536 bytes of padded source
      {16, 16, 8, 0x40000000u, 1},      // tables alone
      {big - 4, 480, 320, 240, 3},      // a negative width from a frame description
      {0x55555555u, 3, 1, 1, 1},        // (3 + 3) × w wraps to a small 32-bit value
  };
  for (const auto& c : cases) {
    CNewScale s;
    EXPECT_FALSE(s.Init(c.sw, c.sh, c.dw, c.dh, c.bpp)) << c.sw << "x" << c.sh;
    ExpectEmpty(s);
    uint8_t src[16] = {}, dst[16] = {};
    EXPECT_FALSE(s.Scale(src, 16, dst));
  }
}

// Ratios and both tables of a configured scaler, as bytes.
std::vector<uint8_t> TablesOf(const CNewScale& s, unsigned dw, unsigned dh) {
  std::vector<uint8_t> out;
  auto add = [&](const void* p, size_t n) {
    const uint8_t* b = static_cast<const uint8_t*>(p);
    out.insert(out.end(), b, b + n);
  };
  // Slots 2 and 3 of a weight entry are never written.
  for (size_t i = 0; i < dh; ++i) add(reinterpret_cast<const uint8_t*>(s.m_pYWeight) + 8 * i, 4);
  add(s.m_pYIndex, 4 * dh);
  for (size_t i = 0; i < dw; ++i) add(reinterpret_cast<const uint8_t*>(s.m_pXWeight) + 8 * i, 4);
  add(s.m_pXIndex, 4 * dw);
  add(&s.m_fYRatio, 4);
  add(&s.m_fXRatio, 4);
  return out;
}

// Init's ratios and positions are those of round-to-nearest arithmetic whatever rounding mode
// the caller has set, and the caller's mode is still set afterwards.
TEST(ScalerSetup, TablesDoNotDependOnTheCallersRoundingMode) {
  TestRng rng(16);
  struct Geometry {
    unsigned sw, sh, dw, dh;
  };
  std::vector<Geometry> geometries = {{720, 576, 1366, 768}, {1366, 768, 720, 576},
                                      {640, 480, 480, 360}, {1920, 1080, 1366, 768}};
  for (int n = 0; n < 100; ++n) {
    geometries.push_back({unsigned(RandomSize(rng, 1, 1500)), unsigned(RandomSize(rng, 1, 1500)),
                          unsigned(RandomSize(rng, 1, 1500)), unsigned(RandomSize(rng, 1, 1500))});
  }
  auto tables = [](const Geometry& g) {
    CNewScale s;
    EXPECT_TRUE(s.Init(g.sw, g.sh, g.dw, g.dh, 1));
    return TablesOf(s, g.dw, g.dh);
  };
  std::vector<std::vector<uint8_t>> reference;
  for (const Geometry& g : geometries) reference.push_back(tables(g));
  const int modes[] = {FE_DOWNWARD, FE_UPWARD, FE_TOWARDZERO, FE_TONEAREST};
  for (int mode : modes) {
    ASSERT_EQ(std::fesetround(mode), 0);
    int differing = 0;
    for (size_t i = 0; i < geometries.size(); ++i) differing += tables(geometries[i]) != reference[i];
    const int after = std::fegetround();
    std::fesetround(FE_TONEAREST);
    EXPECT_EQ(differing, 0) << "rounding mode " << mode;
    EXPECT_EQ(after, mode);
  }
  // The caller's exception flags are left as they were too, though a ratio of a zero size
  // divides by zero.
  std::feclearexcept(FE_ALL_EXCEPT);
  CNewScale s;
  ASSERT_TRUE(s.Init(640, 480, 0, 0, 1));
  EXPECT_EQ(std::fetestexcept(FE_ALL_EXCEPT), 0);
}

TEST(ScalerSetup, SinxxIsTheCubicKernel) {
  CNewScale s;
  const SinxxMember sinxx = SinxxOf();
  const struct {
    float x;
    short weight;
  } cases[] = {{0.0f, 64},  {0.25f, 57}, {0.5f, 40},  {-0.5f, 40}, {0.75f, 19}, {1.0f, 0},
               {1.25f, -9}, {1.5f, -8},  {-1.5f, -8}, {1.75f, -3}, {2.0f, 0},   {7.5f, 0},
               {std::numeric_limits<float>::quiet_NaN(), 64},
               {std::numeric_limits<float>::infinity(), 0}};
  for (const auto& c : cases) EXPECT_EQ((s.*sinxx)(c.x), c.weight) << c.x;
}

// ---- copies ----

TEST(ScalerCopy, AssignmentGivesAnIndependentBufferWithTheSameLayout) {
  TestRng rng(7);
  CNewScale a;
  ASSERT_TRUE(a.Init(37, 29, 61, 18, 3));
  std::vector<uint8_t> src(36 * 28 * 3);
  for (auto& b : src) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> fromA(60 * 16 * 3), fromB(fromA.size());
  ASSERT_TRUE(a.Scale(src.data(), 36 * 3, fromA.data()));

  CNewScale b;
  ASSERT_TRUE(b.Init(8, 8, 8, 8, 1));
  b = a;
  ASSERT_NE(b.m_pBuffer, nullptr);
  EXPECT_NE(b.m_pBuffer, a.m_pBuffer);
  EXPECT_EQ(ByteOffset(b, b.m_pMid), ByteOffset(a, a.m_pMid));
  EXPECT_EQ(ByteOffset(b, b.m_pXIndex), ByteOffset(a, a.m_pXIndex));
  EXPECT_EQ(b.m_nDstWidth, a.m_nDstWidth);
  EXPECT_EQ(b.m_fXRatio, a.m_fXRatio);
  // The copy holds the same contents: its passes alone repeat a's last frame.
  a.UnInit();
  ASSERT_TRUE(b.ScaleIII(fromB.data()));
  EXPECT_EQ(fromA, fromB);

  const CNewScale& self = b;
  b = self;  // self-assignment must keep the buffer
  ASSERT_NE(b.m_pBuffer, nullptr);
  ASSERT_TRUE(b.Scale(src.data(), 36 * 3, fromB.data()));
  EXPECT_EQ(fromA, fromB);

  b = a;  // a is Empty now
  ExpectDefault(b);
}

// Copy construction (a growing vector copies its elements to new storage and destroys the old
// ones): every copy owns a buffer of its own and scales as the original does.
TEST(ScalerCopy, CopyConstructionInAGrowingVector) {
  TestRng rng(14);
  std::vector<uint8_t> src(24 * 20 * 3);
  for (auto& b : src) b = static_cast<uint8_t>(rng());
  std::vector<CNewScale> scalers;
  for (unsigned i = 0; i < 9; ++i) {
    scalers.emplace_back();
    if (i % 3 != 2) {
      ASSERT_TRUE(scalers.back().Init(24, 20, 12 + 4 * i, 8 + 4 * i, 3));
    }
  }
  for (unsigned i = 0; i < scalers.size(); ++i) {
    SCOPED_TRACE(i);
    CNewScale& s = scalers[i];
    if (i % 3 == 2) {
      ExpectDefault(s);
      continue;
    }
    for (unsigned j = 0; j < i; ++j) EXPECT_NE(s.m_pBuffer, scalers[j].m_pBuffer);
    CNewScale fresh;
    ASSERT_TRUE(fresh.Init(24, 20, 12 + 4 * i, 8 + 4 * i, 3));
    std::vector<uint8_t> expected(fresh.m_nDstWidth * fresh.m_nDstHeight * 3), got(expected.size());
    ASSERT_TRUE(fresh.Scale(src.data(), 24 * 3, expected.data()));
    ASSERT_TRUE(s.Scale(src.data(), 24 * 3, got.data()));
    EXPECT_EQ(got, expected);
  }
  const CNewScale copy(scalers[0]);
  EXPECT_NE(copy.m_pBuffer, scalers[0].m_pBuffer);
  EXPECT_EQ(ByteOffset(copy, copy.m_pXIndex), ByteOffset(scalers[0], scalers[0].m_pXIndex));
}

// ---- passes ----

// Scales a random image through `s` (configured as `g`) on guarded buffers and compares every
// destination byte with the model; the source must stay unchanged and is read only within its
// stored rows and columns.
void CheckScale(CNewScale& s, const ScaleGeometry& g, Rng& rng) {
  SCOPED_TRACE(::testing::Message() << g.srcWidth << "x" << g.srcHeight << " -> " << g.dstWidth
                                    << "x" << g.dstHeight << " bpp " << g.bpp);
  const int rowBytes = static_cast<int>(g.usedSrcWidth) * g.bpp;
  const int stride = RandomStride(rng, rowBytes);
  GuardedImage src(std::max(1, int(g.usedSrcHeight)), rowBytes, stride, rng);
  const int dstRowBytes = static_cast<int>(g.usedDstWidth) * g.bpp;
  const bool dstEmpty = g.usedDstWidth == 0 || g.usedDstHeight == 0;
  GuardedImage dst(dstEmpty ? 1 : int(g.usedDstHeight), dstEmpty ? 1 : dstRowBytes,
                   dstEmpty ? 1 : dstRowBytes, rng);
  const bool sampled = dstEmpty || (g.usedSrcWidth > 0 && g.usedSrcHeight > 0);
  if (sampled && !dstEmpty) {
    const std::vector<uint8_t> expected = ModelScale(g, src.data(), size_t(stride));
    for (unsigned r = 0; r < g.usedDstHeight; ++r)
      for (int c = 0; c < dstRowBytes; ++c) dst.Expect(int(r), c) = expected[r * dstRowBytes + c];
  }
  EXPECT_EQ(s.Scale(src.data(), unsigned(stride), dst.data()), sampled);
  EXPECT_TRUE(src.Matches());
  EXPECT_TRUE(dst.Matches());
}

TEST(ScalerPasses, RandomGeometriesMatchTheModel) {
  TestRng rng(2024);
  for (int n = 0; n < 600; ++n) {
    const int bpps[] = {1, 3, 4};
    const int bpp = bpps[n % 3];
    const ScaleGeometry g = RoundedGeometry(RandomSize(rng, 1, 64), RandomSize(rng, 1, 64),
                                            RandomSize(rng, 1, 64), RandomSize(rng, 1, 64), bpp);
    CNewScale s;
    ASSERT_TRUE(s.Init(g.srcWidth, g.srcHeight, g.dstWidth, g.dstHeight, unsigned(bpp)));
    CheckScale(s, g, rng);
  }
}

struct Flat {
  unsigned sw, sh, dw, dh;
};

TEST(ScalerPasses, FlatAreasKeepTheirValue) {
  const Flat cases[] = {{640, 480, 480, 360}, {100, 60, 333, 197}, {64, 64, 12, 40}};
  for (const Flat& c : cases) {
    for (int bpp : {1, 3, 4}) {
      CNewScale s;
      ASSERT_TRUE(s.Init(c.sw, c.sh, c.dw, c.dh, unsigned(bpp)));
      const std::vector<uint8_t> src(size_t(c.sw) * c.sh * bpp, 255);
      std::vector<uint8_t> dst(size_t(s.m_nDstWidth) * s.m_nDstHeight * bpp, 0);
      ASSERT_TRUE(s.Scale(const_cast<uint8_t*>(src.data()), c.sw * bpp, dst.data()));
      EXPECT_EQ(std::count(dst.begin(), dst.end(), 255), std::ptrdiff_t(dst.size()))
          << c.dw << "x" << c.dh << " bpp " << bpp;
    }
  }
}

// Pixel (row, column) of a 1-byte image whose value tells where it came from.
uint8_t Marked(unsigned row, unsigned col) { return static_cast<uint8_t>(row * 16 + col); }

std::vector<uint8_t> MarkedImage(unsigned size) {
  std::vector<uint8_t> im(size * size);
  for (unsigned r = 0; r < size; ++r)
    for (unsigned c = 0; c < size; ++c) im[r * size + c] = Marked(r, c);
  return im;
}

std::vector<uint8_t> ScaleSquare(unsigned from, unsigned to, std::vector<uint8_t> src) {
  CNewScale s;
  EXPECT_TRUE(s.Init(from, from, to, to, 1));
  std::vector<uint8_t> dst(to * to);
  EXPECT_TRUE(s.Scale(src.data(), from, dst.data()));
  return dst;
}

TEST(ScalerPasses, EqualSizesGiveTheSourceBack) {
  const std::vector<uint8_t> src = MarkedImage(8);
  EXPECT_EQ(ScaleSquare(8, 8, src), src);
}

TEST(ScalerPasses, HalvingTakesEverySecondPixel) {
  const std::vector<uint8_t> dst = ScaleSquare(16, 8, MarkedImage(16));
  for (unsigned j = 0; j < 8; ++j)
    for (unsigned i = 0; i < 8; ++i) EXPECT_EQ(dst[j * 8 + i], Marked(2 * j, 2 * i)) << j << "," << i;
}

TEST(ScalerPasses, DoublingRepeatsAndAveragesRoundingDown) {
  // Odd steps between neighbours, so that the means have a half to drop.
  std::vector<uint8_t> src(64);
  for (unsigned r = 0; r < 8; ++r)
    for (unsigned c = 0; c < 8; ++c) src[r * 8 + c] = static_cast<uint8_t>(r * 31 + c * 3);
  const std::vector<uint8_t> dst = ScaleSquare(8, 16, src);
  auto s = [&](unsigned r, unsigned c) { return int(src[std::min(r, 7u) * 8 + std::min(c, 7u)]); };
  for (unsigned j = 0; j < 16; ++j) {
    for (unsigned i = 0; i < 16; ++i) {
      const unsigned m = j / 2, n = i / 2;
      const int left = j % 2 ? (s(m, n) + s(m + 1, n)) / 2 : s(m, n);
      const int right = j % 2 ? (s(m, n + 1) + s(m + 1, n + 1)) / 2 : s(m, n + 1);
      EXPECT_EQ(dst[j * 16 + i], i % 2 ? (left + right) / 2 : left) << j << "," << i;
    }
  }
}

TEST(ScalerPasses, ChannelsAreResampledAlike) {
  TestRng rng(4);
  for (int bpp : {3, 4}) {
    const ScaleGeometry g = RoundedGeometry(20, 12, 44, 28, bpp);
    CNewScale s;
    ASSERT_TRUE(s.Init(20, 12, 44, 28, unsigned(bpp)));
    CheckScale(s, g, rng);
  }
}

TEST(ScalerPasses, PassesAloneRepeatTheLastFrame) {
  TestRng rng(9);
  const struct {
    unsigned bpp;
    bool (CNewScale::*pass)(unsigned char*);
  } passes[] = {{1, &CNewScale::ScaleI}, {3, &CNewScale::ScaleIII}, {4, &CNewScale::ScaleIV}};
  for (const auto& p : passes) {
    CNewScale s;
    ASSERT_TRUE(s.Init(24, 20, 13, 30, p.bpp));
    std::vector<uint8_t> src(24 * 20 * p.bpp);
    for (auto& b : src) b = static_cast<uint8_t>(rng());
    std::vector<uint8_t> first(12 * 28 * p.bpp), again(first.size());
    ASSERT_TRUE(s.Scale(src.data(), 24 * p.bpp, first.data()));
    ASSERT_TRUE((s.*p.pass)(again.data()));
    EXPECT_EQ(first, again);
  }
}

// Weights that Init never makes (edited by hand in the public tables, down the columns or along
// the rows) still give bytes within 0..255.
TEST(ScalerPasses, HandEditedWeightsAreLimited) {
  const int16_t weights[][2] = {{128, 0}, {-64, 0}};
  for (const bool vertical : {true, false}) {
    for (const int bpp : {1, 3, 4}) {
      for (const auto& w : weights) {
        SCOPED_TRACE(::testing::Message() << (vertical ? "vertical " : "horizontal ") << w[0] << " bpp " << bpp);
        CNewScale s;
        ASSERT_TRUE(s.Init(24, 8, 24, 8, unsigned(bpp)));
        int16_t* table = vertical ? s.m_pYWeight : s.m_pXWeight;
        for (size_t i = 0; i < (vertical ? 8u : 24u); ++i)
          std::memcpy(reinterpret_cast<uint8_t*>(table) + 8 * i, w, 4);
        std::vector<uint8_t> src(24 * 8 * size_t(bpp)), dst(src.size());
        for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint8_t>(i * 7);
        ASSERT_TRUE(s.Scale(src.data(), 24 * unsigned(bpp), dst.data()));
        // Equal sizes: the other direction takes every row (column) as it is.
        for (size_t i = 0; i < dst.size(); ++i) ASSERT_EQ(dst[i], w[0] > 0 ? std::min(2 * src[i], 255) : 0) << i;
      }
    }
  }
}

// Every lane form's passes, read straight from the source, against the model: random geometries
// (both with the columns prepared once per frame and, where the work buffer has no room for that,
// a chunk at a time), halving, doubling and real frame sizes, rounded and exact sizes.
TEST(ScalerPasses, EveryLaneFormMatchesTheModel) {
  using Pass = bool (*)(const CNewScale&, const uint8_t*, size_t, uint8_t*);
  struct Form {
    const char* name;
    Pass pass;
  };
  std::vector<Form> forms = {{"plain", &scale::ScaleFromPlain}};
#define PIMCONV_FORM(F) \
  if (FormRunsHere(#F)) forms.push_back({#F, &scale::ScaleFrom<simd::F>});
  PIMCONV_TEST_FORMS(PIMCONV_FORM)
#undef PIMCONV_FORM
  struct Geometry {
    unsigned sw, sh, dw, dh;
  };
  const Geometry real[] = {{352, 288, 704, 576}, {640, 480, 320, 240}, {640, 480, 1366, 768},
                           {1280, 720, 1918, 1078}, {1920, 6, 1280, 3}, {64, 3, 1500, 5},
                           {31, 17, 31, 17}, {2, 2, 300, 2},   {21, 9, 42, 18}, {33, 5, 66, 7}};
  for (const Form& form : forms) {
    SCOPED_TRACE(form.name);
    TestRng rng(77);
    std::vector<std::pair<Geometry, bool>> cases;
    for (const Geometry& g : real) cases.push_back({g, true});
    for (int n = 0; n < 300; ++n) {
      const Geometry g{unsigned(RandomSize(rng, 1, 64)), unsigned(RandomSize(rng, 1, 64)),
                       unsigned(RandomSize(rng, 1, 64)), unsigned(RandomSize(rng, 1, 64))};
      cases.push_back({g, n % 2 == 0});
    }
    const int bpps[] = {1, 3, 4};
    int n = 0;
    for (const auto& [q, exact] : cases) {
      const int bpp = bpps[n++ % 3];
      const ScaleGeometry g = exact ? ExactGeometry(q.sw, q.sh, q.dw, q.dh, bpp)
                                    : RoundedGeometry(q.sw, q.sh, q.dw, q.dh, bpp);
      SCOPED_TRACE(::testing::Message() << q.sw << "x" << q.sh << " -> " << q.dw << "x" << q.dh
                                        << " bpp " << bpp << (exact ? " exact" : " rounded"));
      CNewScale s;
      ASSERT_TRUE(scale::Configure(s, q.sw, q.sh, q.dw, q.dh, unsigned(bpp),
                                   exact ? scale::Sizes::kExact : scale::Sizes::kRoundedTo4));
      const int rowBytes = int(g.usedSrcWidth) * bpp, dstRowBytes = int(g.usedDstWidth) * bpp;
      if (g.usedSrcWidth == 0 || g.usedSrcHeight == 0 || dstRowBytes == 0 || g.usedDstHeight == 0) continue;
      const int stride = RandomStride(rng, rowBytes);
      GuardedImage src(int(g.usedSrcHeight), rowBytes, stride, rng);
      GuardedImage dst(int(g.usedDstHeight), dstRowBytes, dstRowBytes, rng);
      const std::vector<uint8_t> expected = ModelScale(g, src.data(), size_t(stride));
      for (unsigned r = 0; r < g.usedDstHeight; ++r)
        for (int c = 0; c < dstRowBytes; ++c) dst.Expect(int(r), c) = expected[r * dstRowBytes + c];
      EXPECT_TRUE(form.pass(s, src.data(), size_t(stride), dst.data()));
      EXPECT_TRUE(src.Matches());
      ASSERT_TRUE(dst.Matches());
    }
  }
}

TEST(ScalerPasses, RefusedWithoutBufferPointerOrMatchingPixelSize) {
  uint8_t src[64 * 4], dst[64 * 4];
  std::memset(dst, 0x5A, sizeof dst);
  CNewScale s;
  EXPECT_FALSE(s.Scale(src, 32, dst));
  EXPECT_FALSE(s.ScaleI(dst));
  EXPECT_FALSE(s.ScaleIII(dst));
  EXPECT_FALSE(s.ScaleIV(dst));
  ASSERT_TRUE(s.Init(8, 8, 8, 8, 1));
  EXPECT_FALSE(s.Scale(nullptr, 8, dst));
  EXPECT_FALSE(s.Scale(src, 8, nullptr));
  EXPECT_FALSE(s.ScaleI(nullptr));
  // The buffer is laid out for one byte per pixel; wider passes would run past it.
  EXPECT_FALSE(s.ScaleIII(dst));
  EXPECT_FALSE(s.ScaleIV(dst));
  s.UnInit();
  EXPECT_FALSE(s.Scale(src, 8, dst));
  for (uint8_t b : dst) ASSERT_EQ(b, 0x5A);
}

TEST(ScalerPasses, NothingToSampleFromAnEmptySource) {
  TestRng rng(5);
  // 3 rounds down to 0: no rows or no columns to read for a destination that has pixels.
  const unsigned geometries[][4] = {{3, 16, 8, 8}, {16, 3, 8, 8}, {0, 0, 8, 8}, {3, 3, 3, 3}};
  for (const auto& q : geometries) {
    CNewScale s;
    ASSERT_TRUE(s.Init(q[0], q[1], q[2], q[3], 1));
    CheckScale(s, RoundedGeometry(q[0], q[1], q[2], q[3], 1), rng);
  }
}

// ---- frame resizer ----

_VIFHead Head(int32_t format, int32_t width, int32_t height) { return {format, width, height}; }

// Offsets of a YV12 frame's three planes and its total size.
struct Yv12Layout {
  size_t u, v, size;
};

Yv12Layout LayoutOf(int w, int h) {
  const size_t pixels = size_t(w) * h;
  return {pixels, pixels * 5 / 4, pixels * 5 / 4 + size_t(w / 2) * (h / 2)};
}

size_t FrameBytes(int format, int w, int h) {
  return format == VIF_YV12 ? LayoutOf(w, h).size : size_t(w) * h * (format == VIF_RGB24 ? 3 : 4);
}

// Resizes a random frame on guarded buffers: every destination byte is the model's value at
// the exact plane sizes, nothing outside the frame is written and the source stays unchanged.
void CheckFrame(int format, int sw, int sh, int dw, int dh, Rng& rng) {
  SCOPED_TRACE(::testing::Message() << "format " << format << " " << sw << "x" << sh << " -> "
                                    << dw << "x" << dh);
  const int srcBytes = int(FrameBytes(format, sw, sh));
  const int dstBytes = int(FrameBytes(format, dw, dh));
  GuardedImage src(1, srcBytes, srcBytes, rng);
  GuardedImage dst(1, dstBytes, dstBytes, rng);
  auto expectPlane = [&](size_t srcAt, size_t dstAt, int w, int h, int ow, int oh, int bpp) {
    const ScaleGeometry g = ExactGeometry(unsigned(w), unsigned(h), unsigned(ow), unsigned(oh), bpp);
    const std::vector<uint8_t> plane = ModelScale(g, src.data() + srcAt, size_t(w) * bpp);
    for (size_t i = 0; i < plane.size(); ++i) dst.Expect(0, int(dstAt + i)) = plane[i];
  };
  if (format == VIF_YV12) {
    const Yv12Layout s = LayoutOf(sw, sh), d = LayoutOf(dw, dh);
    expectPlane(0, 0, sw, sh, dw, dh, 1);
    expectPlane(s.u, d.u, sw / 2, sh / 2, dw / 2, dh / 2, 1);
    expectPlane(s.v, d.v, sw / 2, sh / 2, dw / 2, dh / 2, 1);
  } else {
    expectPlane(0, 0, sw, sh, dw, dh, format == VIF_RGB24 ? 3 : 4);
  }
  CCovRGBYV12Resize r;
  _VIFHead from = Head(format, sw, sh), to = Head(format, dw, dh);
  ASSERT_EQ(r.Init(&from, &to, 0), 1);
  EXPECT_EQ(r.Convert(src.data(), dst.data()), 1);
  EXPECT_TRUE(src.Matches());
  EXPECT_TRUE(dst.Matches());
}

TEST(FrameResizer, EveryRowAndColumnIsWrittenAtAnySize) {
  TestRng rng(1366);
  for (int format : {VIF_RGB24, VIF_RGB32, VIF_YV12}) {
    CheckFrame(format, 640, 480, 1366, 768, rng);
    CheckFrame(format, 1366, 768, 640, 360, rng);
    CheckFrame(format, 352, 288, 176, 144, rng);
  }
  for (int n = 0; n < 150; ++n) {
    const int formats[] = {VIF_RGB24, VIF_RGB32, VIF_YV12};
    const int format = formats[n % 3];
    const int lo = format == VIF_YV12 ? 2 : 1;
    CheckFrame(format, RandomSize(rng, lo, 64), RandomSize(rng, lo, 64), RandomSize(rng, lo, 64),
               RandomSize(rng, lo, 64), rng);
  }
}

TEST(FrameResizer, PackedFrameConfiguration) {
  CCovRGBYV12Resize r;
  _VIFHead src = Head(VIF_RGB24, 640, 480), dst = Head(VIF_RGB24, 320, 240);
  ASSERT_EQ(r.Init(&src, &dst, 0), 1);
  EXPECT_EQ(r.m_bReady, 1);
  EXPECT_EQ(r.m_nBpp, 3);
  EXPECT_EQ(r.m_nSrcStride[0], 1920);
  EXPECT_EQ(r.m_nDstStride[0], 960);
  EXPECT_EQ(r.m_dXScale, 0.5);
  EXPECT_EQ(r.m_nSrcPixels, 640 * 480);
  const CNewScale& s = *r.m_pScale[0];
  EXPECT_EQ(s.m_nSrcWidth, 640u);
  EXPECT_EQ(s.m_nSrcHeight, 480u);
  EXPECT_EQ(s.m_nDstWidth, 320u);
  EXPECT_EQ(s.m_nDstHeight, 240u);
  EXPECT_EQ(s.m_nBpp, 3u);
  EXPECT_EQ(r.m_pScale[1]->m_pBuffer, nullptr);  // chroma scaler untouched for packed frames
}

TEST(FrameResizer, Yv12FrameConfiguration) {
  CCovRGBYV12Resize r;
  _VIFHead src = Head(VIF_YV12, 352, 288), dst = Head(VIF_YV12, 176, 144);
  ASSERT_EQ(r.Init(&src, &dst, 0), 1);
  EXPECT_EQ(r.m_nBpp, 1);
  EXPECT_EQ(r.m_nSrcPixels, 101376);
  EXPECT_EQ(r.m_nDstPixels, 25344);
  EXPECT_EQ(r.m_nSrcStride[1], 176);
  EXPECT_EQ(r.m_SrcSize[1].width, 176);
  EXPECT_EQ(r.m_SrcSize[1].height, 144);
  EXPECT_EQ(r.m_DstSize[1].width, 88);
  EXPECT_EQ(r.m_SrcRect[1].right, 176);
  EXPECT_EQ(r.m_SrcRect[1].bottom, 144);
  const CNewScale& chroma = *r.m_pScale[1];
  EXPECT_EQ(chroma.m_nSrcWidth, 176u);
  EXPECT_EQ(chroma.m_nDstHeight, 72u);
  EXPECT_EQ(r.m_pScale[0]->m_nDstWidth, 176u);
}

// A rebuild rewrites the scaler's ratio; a field changed by hand shows whether one happened.
void Mark(CCovRGBYV12Resize& r) { r.m_pScale[0]->m_fXRatio = 123.0f; }
bool Rebuilt(const CCovRGBYV12Resize& r) { return r.m_pScale[0]->m_fXRatio != 123.0f; }

TEST(FrameResizer, RebuildsOnlyWhenFormatOrGeometryChange) {
  CCovRGBYV12Resize r;
  _VIFHead src = Head(VIF_RGB24, 640, 480), dst = Head(VIF_RGB24, 320, 240);
  ASSERT_EQ(r.Init(&src, &dst, 0), 1);
  const unsigned char* buffer = r.m_pScale[0]->m_pBuffer;
  Mark(r);
  EXPECT_EQ(r.Init(&src, &dst, 77), 1);  // only the stored third value differs
  EXPECT_FALSE(Rebuilt(r));
  EXPECT_EQ(r.m_pScale[0]->m_pBuffer, buffer);
  EXPECT_EQ(r.m_nInitParam, 77);
  EXPECT_EQ(r.m_bRebuild, 0);

  _VIFHead turned = Head(VIF_RGB24, 480, 640);  // the same pixel count
  EXPECT_EQ(r.Init(&turned, &dst, 0), 1);
  EXPECT_TRUE(Rebuilt(r));
  EXPECT_EQ(r.m_pScale[0]->m_nSrcWidth, 480u);

  Mark(r);
  _VIFHead rgb32 = Head(VIF_RGB32, 480, 640);
  EXPECT_EQ(r.Init(&rgb32, &dst, 0), 1);
  EXPECT_TRUE(Rebuilt(r));
}

// Every scaler holds a work buffer laid out for exactly the planes of these frames.
void ExpectConfiguredFor(const CCovRGBYV12Resize& r, const _VIFHead& src, const _VIFHead& dst) {
  const bool yv12 = src.nFormat == VIF_YV12;
  const int bpp = yv12 ? 1 : src.nFormat == VIF_RGB24 ? 3 : 4;
  for (int plane = 0; plane < (yv12 ? 2 : 1); ++plane) {
    SCOPED_TRACE(::testing::Message() << "plane " << plane);
    const int div = plane == 0 ? 1 : 2;
    const CNewScale& s = *r.m_pScale[plane];
    EXPECT_NE(s.m_pBuffer, nullptr);
    EXPECT_EQ(s.m_nBpp, unsigned(bpp));
    EXPECT_EQ(s.m_nSrcWidth, unsigned(src.nWidth / div));
    EXPECT_EQ(s.m_nSrcHeight, unsigned(src.nHeight / div));
    EXPECT_EQ(s.m_nDstWidth, unsigned(dst.nWidth / div));
    EXPECT_EQ(s.m_nDstHeight, unsigned(dst.nHeight / div));
  }
}

// A second Init after a good one: it succeeds only with scalers configured for exactly its
// frames, whatever the 32-bit pixel counts of the two calls make of each other. The frames are
// never converted, so none of the large ones is allocated; the work buffers stay small, as
// they grow with the source and one destination side only.
TEST(FrameResizer, SecondInitIsServedByScalersOfExactlyItsSizes) {
  const struct {
    _VIFHead src1, dst1, src2, dst2;
    int result;
  } cases[] = {
      // The destination alone turned: the same pixel count, another width.
      {Head(VIF_RGB24, 320, 240), Head(VIF_RGB24, 320, 240), Head(VIF_RGB24, 320, 240),
       Head(VIF_RGB24, 240, 320), 1},
      {Head(VIF_YV12, 64, 48), Head(VIF_YV12, 320, 240), Head(VIF_YV12, 64, 48),
       Head(VIF_YV12, 240, 320), 1},
      // 65536 x 65538 wraps to 65536 x 2 in 32 bits, with the same widths.
      {Head(VIF_RGB24, 8, 8), Head(VIF_RGB24, 65536, 65538), Head(VIF_RGB24, 8, 8),
       Head(VIF_RGB24, 65536, 2), 1},
      {Head(VIF_RGB32, 8, 8), Head(VIF_RGB32, 65536, 65538), Head(VIF_RGB32, 8, 8),
       Head(VIF_RGB32, 65536, 2), 1},
      {Head(VIF_YV12, 8, 8), Head(VIF_YV12, 65536, 65538), Head(VIF_YV12, 8, 8),
       Head(VIF_YV12, 65536, 2), 1},
      {Head(VIF_YV12, 8, 8), Head(VIF_YV12, 65536, 2), Head(VIF_YV12, 8, 8),
       Head(VIF_YV12, 65536, 65538), 1},
      // The same wrap on the source side, where the larger frame needs a work buffer beyond
      // 32 bits: no scaler can be configured for it.
      {Head(VIF_YV12, 65536, 2), Head(VIF_YV12, 8, 8), Head(VIF_YV12, 65536, 65538),
       Head(VIF_YV12, 8, 8), 0},
      // Negative heights whose pixel count equals the earlier one's: refused, as by a fresh
      // object.
      {Head(VIF_YV12, 65536, 2), Head(VIF_YV12, 64, 64), Head(VIF_YV12, 65536, -65534),
       Head(VIF_YV12, 64, 64), 0},
      {Head(VIF_RGB24, 64, 64), Head(VIF_RGB24, 65536, 2), Head(VIF_RGB24, 64, 64),
       Head(VIF_RGB24, 65536, -65534), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.src2.nWidth << "x" << c.src2.nHeight << " -> "
                                      << c.dst2.nWidth << "x" << c.dst2.nHeight);
    CCovRGBYV12Resize r;
    _VIFHead src1 = c.src1, dst1 = c.dst1, src2 = c.src2, dst2 = c.dst2;
    ASSERT_EQ(r.Init(&src1, &dst1, 0), 1);
    ExpectConfiguredFor(r, src1, dst1);
    EXPECT_EQ(r.Init(&src2, &dst2, 0), c.result);
    if (c.result == 1) {
      ExpectConfiguredFor(r, src2, dst2);
    } else {
      EXPECT_EQ(r.m_bReady, 0);
      uint8_t frame[64] = {};
      EXPECT_EQ(r.Convert(frame, frame), 0);
    }
    CCovRGBYV12Resize fresh;
    EXPECT_EQ(fresh.Init(&src2, &dst2, 0), c.result);
  }
}

// A width or a height below 1 on either side: Init fails and leaves the scalers as they were;
// Convert then touches neither frame.
TEST(FrameResizer, SizesBelowOneAreRefused) {
  TestRng rng(12);
  const _VIFHead cases[][2] = {
      {Head(VIF_YV12, 1, -2147483644), Head(VIF_YV12, 32, 32)},
      {Head(VIF_YV12, 32, 32), Head(VIF_YV12, 1, -2147483644)},
      {Head(VIF_YV12, 0, 32), Head(VIF_YV12, 32, 32)},
      {Head(VIF_RGB24, 32, 0), Head(VIF_RGB24, 32, 32)},
      {Head(VIF_RGB24, 32, 32), Head(VIF_RGB24, 0, 32)},
      {Head(VIF_RGB32, 32, 32), Head(VIF_RGB32, 32, 0)},
      {Head(VIF_RGB32, -1, -1), Head(VIF_RGB32, 32, 32)},
      {Head(VIF_RGB24, INT32_MIN, 1), Head(VIF_RGB24, 32, 32)},
      {Head(VIF_YV12, 32, 32), Head(VIF_YV12, 32, INT32_MIN)},
  };
  const int bytes = 32 * 32 * 4;
  GuardedImage in(1, bytes, bytes, rng), out(1, bytes, bytes, rng);
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c[0].nWidth << "x" << c[0].nHeight << " -> "
                                      << c[1].nWidth << "x" << c[1].nHeight);
    _VIFHead src = c[0], dst = c[1];
    CCovRGBYV12Resize fresh;
    EXPECT_EQ(fresh.Init(&src, &dst, 0), 0);
    EXPECT_EQ(fresh.m_pScale[0]->m_pBuffer, nullptr);
    EXPECT_EQ(fresh.Convert(in.data(), out.data()), 0);

    CCovRGBYV12Resize r;
    _VIFHead good = Head(src.nFormat, 16, 16);
    ASSERT_EQ(r.Init(&good, &good, 0), 1);
    Mark(r);
    EXPECT_EQ(r.Init(&src, &dst, 0), 0);
    EXPECT_EQ(r.m_bReady, 0);
    EXPECT_FALSE(Rebuilt(r));
    EXPECT_EQ(r.Convert(in.data(), out.data()), 0);
  }
  EXPECT_TRUE(in.Matches());
  EXPECT_TRUE(out.Matches());
}

// Every size from 1 to 4 each way on both sides: a configuration Init accepts is served whole
// (every byte of the destination frame, Convert returns 1), and the only ones refused are YV12
// sources whose chroma planes are empty (one pixel wide or high) for a destination whose
// chroma planes are not.
TEST(FrameResizer, AcceptedSmallFramesAreServedWhole) {
  TestRng rng(13);
  for (int format : {VIF_RGB24, VIF_RGB32, VIF_YV12}) {
    for (int n = 0; n < 256; ++n) {
      const int sw = 1 + n % 4, sh = 1 + n / 4 % 4, dw = 1 + n / 16 % 4, dh = 1 + n / 64;
      const bool refused = format == VIF_YV12 && (sw < 2 || sh < 2) && dw >= 2 && dh >= 2;
      if (!refused) {
        CheckFrame(format, sw, sh, dw, dh, rng);
        continue;
      }
      SCOPED_TRACE(::testing::Message() << sw << "x" << sh << " -> " << dw << "x" << dh);
      const int srcBytes = int(FrameBytes(format, sw, sh)), dstBytes = int(FrameBytes(format, dw, dh));
      GuardedImage in(1, srcBytes, srcBytes, rng), out(1, dstBytes, dstBytes, rng);
      CCovRGBYV12Resize r;
      _VIFHead from = Head(format, sw, sh), to = Head(format, dw, dh);
      EXPECT_EQ(r.Init(&from, &to, 0), 0);
      EXPECT_EQ(r.Convert(in.data(), out.data()), 0);
      EXPECT_TRUE(out.Matches());
    }
  }
}

TEST(FrameResizer, RejectedFormatThenAValidOneRebuilds) {
  TestRng rng(2);
  CCovRGBYV12Resize r;
  _VIFHead src = Head(VIF_RGB24, 64, 48), dst = Head(VIF_RGB24, 32, 24);
  ASSERT_EQ(r.Init(&src, &dst, 0), 1);
  Mark(r);
  _VIFHead rejected = Head(2, 64, 48);
  EXPECT_EQ(r.Init(&rejected, &dst, 0), 0);
  EXPECT_EQ(r.m_bReady, 0);
  EXPECT_EQ(r.m_nBpp, 0);
  EXPECT_EQ(r.m_nLastFormat, 2);
  EXPECT_FALSE(Rebuilt(r));  // the scalers are left as they were
  GuardedImage in(1, 64 * 48 * 3, 64 * 48 * 3, rng), out(1, 32 * 24 * 3, 32 * 24 * 3, rng);
  EXPECT_EQ(r.Convert(in.data(), out.data()), 0);
  EXPECT_TRUE(out.Matches());
  EXPECT_EQ(r.Init(&src, &dst, 0), 1);
  EXPECT_TRUE(Rebuilt(r));
  EXPECT_EQ(r.Convert(in.data(), out.data()), 1);
}

TEST(FrameResizer, DestinationFormatCodeIsNotRead) {
  TestRng rng(3);
  const int srcBytes = 40 * 30 * 3, dstBytes = 20 * 16 * 3;
  GuardedImage in(1, srcBytes, srcBytes, rng);
  std::vector<uint8_t> asPacked(dstBytes), asYv12(dstBytes);
  for (int code : {VIF_RGB24, VIF_YV12}) {
    CCovRGBYV12Resize r;
    _VIFHead src = Head(VIF_RGB24, 40, 30), dst = Head(code, 20, 16);
    ASSERT_EQ(r.Init(&src, &dst, 0), 1);
    EXPECT_EQ(r.m_nBpp, 3);
    ASSERT_EQ(r.Convert(in.data(), (code == VIF_YV12 ? asYv12 : asPacked).data()), 1);
  }
  EXPECT_EQ(asPacked, asYv12);
}

TEST(FrameResizer, NullPointersAndNoConfigurationTouchNothing) {
  TestRng rng(6);
  const int bytes = 16 * 16 * 4;
  GuardedImage in(1, bytes, bytes, rng), out(1, bytes, bytes, rng);
  CCovRGBYV12Resize fresh;
  EXPECT_EQ(fresh.Convert(in.data(), out.data()), 0);
  for (int format : {VIF_RGB24, VIF_RGB32, VIF_YV12}) {
    CCovRGBYV12Resize r;
    _VIFHead src = Head(format, 16, 16), dst = Head(format, 8, 8);
    ASSERT_EQ(r.Init(&src, &dst, 0), 1);
    EXPECT_EQ(r.Convert(in.data(), nullptr), 0) << format;
    EXPECT_EQ(r.Convert(nullptr, out.data()), 0) << format;
  }
  CCovRGBYV12Resize r;
  _VIFHead head = Head(VIF_RGB24, 16, 16);
  EXPECT_EQ(r.Init(nullptr, &head, 0), 0);
  EXPECT_EQ(r.Init(&head, nullptr, 0), 0);
  EXPECT_TRUE(in.Matches());
  EXPECT_TRUE(out.Matches());
}

// Sizes a scaler cannot be configured for fail at Init, and Convert then touches nothing; the
// next good Init rebuilds.
TEST(FrameResizer, UnconfigurableSizesFailInit) {
  TestRng rng(8);
  const _VIFHead cases[][2] = {
      {Head(VIF_RGB32, 100000, 100000), Head(VIF_RGB32, 16, 16)},
      {Head(VIF_RGB24, -640, 480), Head(VIF_RGB24, 320, 240)},
      {Head(VIF_YV12, 640, -480), Head(VIF_YV12, 320, 240)},
      {Head(VIF_YV12, 64, 48), Head(VIF_YV12, -64, 0x40000000)},
  };
  GuardedImage in(1, 1024, 1024, rng), out(1, 1024, 1024, rng);
  for (const auto& c : cases) {
    CCovRGBYV12Resize r;
    _VIFHead src = c[0], dst = c[1];
    EXPECT_EQ(r.Init(&src, &dst, 0), 0) << src.nWidth << "x" << src.nHeight;
    EXPECT_EQ(r.m_bReady, 0);
    EXPECT_EQ(r.Convert(in.data(), out.data()), 0);
    EXPECT_EQ(r.Init(&src, &dst, 0), 0);  // the same sizes again: still no configuration
    _VIFHead good = Head(VIF_RGB24, 16, 16);
    EXPECT_EQ(r.Init(&good, &good, 0), 1);
  }
  EXPECT_TRUE(in.Matches());
  EXPECT_TRUE(out.Matches());
}

// A scaler that could not be created: Init reports it where the format needs that scaler.
TEST(FrameResizer, MissingScalers) {
  TestRng rng(11);
  GuardedImage in(1, 16 * 16 * 3, 16 * 16 * 3, rng), out(1, 8 * 8 * 3, 8 * 8 * 3, rng);
  _VIFHead packed = Head(VIF_RGB24, 16, 16), small = Head(VIF_RGB24, 8, 8);
  _VIFHead yv12 = Head(VIF_YV12, 16, 16), yv12Small = Head(VIF_YV12, 8, 8);
  CCovRGBYV12Resize r;
  delete r.m_pScale[1];
  r.m_pScale[1] = nullptr;
  EXPECT_EQ(r.Init(&yv12, &yv12Small, 0), 0);
  EXPECT_EQ(r.Convert(in.data(), out.data()), 0);
  EXPECT_TRUE(out.Matches());
  EXPECT_EQ(r.Init(&packed, &small, 0), 1);  // the chroma scaler is not needed
  EXPECT_EQ(r.Convert(in.data(), out.data()), 1);
  delete r.m_pScale[0];
  r.m_pScale[0] = nullptr;
  EXPECT_EQ(r.Convert(in.data(), out.data()), 0);
  EXPECT_EQ(r.Init(&packed, &small, 0), 0);
}

TEST(FrameResizer, AssignmentGivesScalersOfItsOwn) {
  TestRng rng(10);
  const Yv12Layout s = LayoutOf(48, 36), d = LayoutOf(30, 22);
  std::vector<uint8_t> src(s.size);
  for (auto& b : src) b = static_cast<uint8_t>(rng());
  std::vector<uint8_t> fromA(d.size), fromB(d.size);
  CCovRGBYV12Resize b;
  {
    CCovRGBYV12Resize a;
    _VIFHead from = Head(VIF_YV12, 48, 36), to = Head(VIF_YV12, 30, 22);
    ASSERT_EQ(a.Init(&from, &to, 5), 1);
    ASSERT_EQ(a.Convert(src.data(), fromA.data()), 1);
    b = a;
    EXPECT_NE(b.m_pScale[0], a.m_pScale[0]);
    EXPECT_NE(b.m_pScale[1]->m_pBuffer, a.m_pScale[1]->m_pBuffer);
    EXPECT_EQ(b.m_nInitParam, 5);
    const CCovRGBYV12Resize& self = b;
    b = self;  // self-assignment is harmless
  }  // a and its scalers are gone; b's stay
  ASSERT_EQ(b.Convert(src.data(), fromB.data()), 1);
  EXPECT_EQ(fromA, fromB);
}

TEST(FrameResizer, CopyConstructionInAGrowingVector) {
  TestRng rng(15);
  const Yv12Layout s = LayoutOf(48, 36);
  std::vector<uint8_t> src(s.size);
  for (auto& b : src) b = static_cast<uint8_t>(rng());
  std::vector<CCovRGBYV12Resize> resizers;
  for (int i = 0; i < 9; ++i) {
    resizers.emplace_back();
    _VIFHead from = Head(VIF_YV12, 48, 36), to = Head(VIF_YV12, 16 + 8 * i, 8 + 8 * i);
    if (i % 3 != 2) {
      ASSERT_EQ(resizers.back().Init(&from, &to, i), 1);
    }
  }
  const CCovRGBYV12Resize copy(resizers[0]);
  resizers.push_back(copy);
  for (size_t i = 0; i < resizers.size(); ++i) {
    SCOPED_TRACE(i);
    CCovRGBYV12Resize& r = resizers[i];
    for (size_t j = 0; j < i; ++j) {
      EXPECT_NE(r.m_pScale[0], resizers[j].m_pScale[0]);
      EXPECT_NE(r.m_pScale[1], resizers[j].m_pScale[1]);
    }
    if (i % 3 == 2 && i < 9) {
      EXPECT_EQ(r.m_bReady, 0);
      EXPECT_EQ(r.m_pScale[0]->m_pBuffer, nullptr);
      continue;
    }
    const int k = i < 9 ? int(i) : 0;
    const Yv12Layout d = LayoutOf(16 + 8 * k, 8 + 8 * k);
    CCovRGBYV12Resize fresh;
    _VIFHead from = Head(VIF_YV12, 48, 36), to = Head(VIF_YV12, 16 + 8 * k, 8 + 8 * k);
    ASSERT_EQ(fresh.Init(&from, &to, 0), 1);
    std::vector<uint8_t> expected(d.size), got(d.size);
    ASSERT_EQ(fresh.Convert(src.data(), expected.data()), 1);
    ASSERT_EQ(r.Convert(src.data(), got.data()), 1);
    EXPECT_EQ(got, expected);
    EXPECT_EQ(r.m_nInitParam, k);
  }
}

}  // namespace
}  // namespace pimconv::test
