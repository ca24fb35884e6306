// The checked interface on guarded planes that end at a protected page: every pair the
// converters connect, at odd and even sizes in both orientations, against the exported converter
// run on padded copies whose extra columns and rows repeat the last ones; every error status with
// nothing touched; the resizer against CCovRGBYV12Resize and the scaler model.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <ostream>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "frame/converters.h"
#include "pimconv.h"
#include "pimconv.hpp"
#include "support/guarded.h"
#include "support/scale_model.h"

namespace pimconv::test {
namespace {

// ---- Geometry, written out independently of the library ----

bool IsPlanar(pimconv_format f) { return f == PIMCONV_FORMAT_YV12; }
bool Is422(pimconv_format f) { return f == PIMCONV_FORMAT_YUY2 || f == PIMCONV_FORMAT_UYVY; }

// The default covers the two 16-bit RGB formats and also YUY2 and UYVY, whose groups of two pixels
// take 4 bytes. The 1 for YV12 holds for one plane, not for the whole frame.
int BytesPerPixel(pimconv_format f) {
  switch (f) {
    case PIMCONV_FORMAT_BGR24: return 3;
    case PIMCONV_FORMAT_BGRX:
    case PIMCONV_FORMAT_XRGB:
    case PIMCONV_FORMAT_RGBX:
    case PIMCONV_FORMAT_XBGR: return 4;
    case PIMCONV_FORMAT_YV12: return 1;
    default: return 2;
  }
}

int PlaneCount(pimconv_format f) { return IsPlanar(f) ? 3 : 1; }

// Rows, bytes per row and the bytes one repeated unit takes (a pixel; a group of two pixels for
// YUY2 and UYVY) of plane p of a w x h frame.
struct Shape {
  int rows, rowBytes, unit;
};

// Odd sizes round up where two pixels share a sample. A 5 x 3 frame has a YV12 luma plane of 3
// rows of 5 bytes and chroma planes of 2 rows of 3; in YUY2 its rows take 3 groups, 12 bytes, and
// in BGR24 15 bytes.
Shape ShapeOf(pimconv_format f, int w, int h, int p) {
  if (IsPlanar(f)) return p == 0 ? Shape{h, w, 1} : Shape{(h + 1) / 2, (w + 1) / 2, 1};
  if (Is422(f)) return {h, (w + 1) / 2 * 4, 4};
  return {h, w * BytesPerPixel(f), BytesPerPixel(f)};
}

// ---- A frame in guarded planes ----

class GuardedFrame {
 public:
  // YV12 planes U and V take one stride when `sharedChroma` is set, else one each.
  GuardedFrame(pimconv_format format, int w, int h, bool bottomUp, Rng& rng,
               bool sharedChroma = false)
      : frame_{} {
    frame_.format = format;
    frame_.width = w;
    frame_.height = h;
    frame_.bottom_up = bottomUp ? 1 : 0;
    for (int p = 0; p < PlaneCount(format); ++p) {
      const Shape s = ShapeOf(format, w, h, p);
      // Plane 2 copies the stride that the pass before stored for plane 1, so the planes must be
      // built in ascending order. Packed formats have plane 0 alone, and sharedChroma changes
      // nothing for them.
      const int stride = p == 2 && sharedChroma ? frame_.planes[1].stride
                                                : RandomStride(rng, s.rowBytes);
      images_.push_back(std::make_unique<GuardedImage>(s.rows, s.rowBytes, stride, rng));
      // The described size leaves out the gap after the last row, so it ends exactly where the
      // protected page begins. Two chroma rows of 3 bytes at stride 8 give 1 * 8 + 3 = 11 bytes.
      // The error tests count on this: one byte less is already too short.
      frame_.planes[p] = {images_.back()->data(), stride,
                          static_cast<size_t>(s.rows - 1) * stride + s.rowBytes};
    }
  }

  pimconv_frame& get() { return frame_; }
  const pimconv_frame* ptr() const { return &frame_; }
  int planes() const { return static_cast<int>(images_.size()); }
  Shape shape(int p) const { return ShapeOf(frame_.format, frame_.width, frame_.height, p); }
  // Frame row r of plane p as it lies in memory.
  int MemoryRow(int p, int r) const {
    // bottom_up counts for packed formats only; a YV12 frame is expected top row first even when
    // the flag is set. In a packed bottom-up frame of 3 rows, frame row 0 is memory row 2. Row()
    // and Expect() both go through this mapping, so the rest of the tests can work in frame order.
    return frame_.bottom_up && !IsPlanar(frame_.format) ? images_[p]->rows() - 1 - r : r;
  }
  const uint8_t* Row(int p, int r) const { return images_[p]->Row(MemoryRow(p, r)); }
  uint8_t& Expect(int p, int r, int c) { return images_[p]->Expect(MemoryRow(p, r), c); }
  // Takes the present bytes as expected. For a source this states that the call may not change it;
  // for a destination it fixes the canaries in the gaps. It replaces the whole expected copy, so
  // it must run before expectations are written through Expect().
  void Settle() {
    for (auto& i : images_) i->Settle();
  }
  ::testing::AssertionResult Matches() const {
    for (size_t p = 0; p < images_.size(); ++p) {
      ::testing::AssertionResult r = images_[p]->Matches();
      // Stops at the first plane that differs and adds its number to the report, since the image
      // itself knows only rows and columns.
      if (!r) return r << " (plane " << p << ")";
    }
    return ::testing::AssertionSuccess();
  }

 private:
  pimconv_frame frame_;
  // Held by pointer because a GuardedImage contains a GuardedBuffer, which can be neither copied
  // nor moved, and a growing vector would have to move its elements. The data pointers stored in
  // frame_ also stay valid this way.
  std::vector<std::unique_ptr<GuardedImage>> images_;
};

// ---- Padded, edge-repeated copies for the exported converters ----

// A frame's planes, rows in frame order, over `columns` x `rows` pixels (chroma half of each):
// each row's units past the frame repeat its last one, each row past the frame the last row.
struct PaddedFrame {
  // Rows are packed: the stride equals the row's bytes for the padded width, and the planes are
  // separate vectors. The size given here is the padded one, so ShapeOf(format, columns, rows, p)
  // describes the copy and not the frame it came from.
  pimconv_format format;
  int columns, rows;
  std::vector<uint8_t> plane[3];
  int stride[3] = {0, 0, 0};

  PaddedFrame(pimconv_format f, int c, int r) : format(f), columns(c), rows(r) {
    for (int p = 0; p < PlaneCount(f); ++p) {
      const Shape s = ShapeOf(f, c, r, p);
      stride[p] = s.rowBytes;
      // A fixed starting value keeps the expected bytes the same from run to run, even where a
      // converter leaves part of the padding unwritten.
      plane[p].assign(static_cast<size_t>(s.rows) * s.rowBytes, 0x5A);
    }
  }

  // Limits the row and the unit index to the frame's last ones. A 3 x 3 BGR24 frame padded to 16 x
  // 4 repeats pixel 2 in columns 3 to 15 and row 2 in row 3. Whole units are copied, so a 17-pixel
  // YUY2 row, 9 groups long, repeats its ninth group and keeps the byte order inside it.
  void FillFrom(const GuardedFrame& frame) {
    for (int p = 0; p < PlaneCount(format); ++p) {
      const Shape in = frame.shape(p), out = ShapeOf(format, columns, rows, p);
      for (int r = 0; r < out.rows; ++r) {
        // Row() answers in frame order, so the copy is top row first whatever the frame's
        // orientation. That is why the exported converters are later called with a flip argument
        // of 0.
        const uint8_t* from = frame.Row(p, std::min(r, in.rows - 1));
        for (int u = 0; u < out.rowBytes / out.unit; ++u) {
          const int src = std::min(u, in.rowBytes / in.unit - 1);
          std::memcpy(&plane[p][static_cast<size_t>(r) * stride[p] + u * out.unit],
                      from + src * in.unit, static_cast<size_t>(out.unit));
        }
      }
    }
  }

  // Every byte of the frame's planes is expected to hold this copy's byte.
  void ExpectIn(GuardedFrame& frame) const {
    // Walks the frame's own shape and not the padded one: the extra columns and rows are dropped,
    // and the stride gaps keep their canaries as expected content. For an odd-width YUY2 or UYVY
    // frame the row includes the whole last group, so its second pixel is compared too.
    for (int p = 0; p < frame.planes(); ++p) {
      const Shape s = frame.shape(p);
      for (int r = 0; r < s.rows; ++r) {
        for (int c = 0; c < s.rowBytes; ++c) {
          frame.Expect(p, r, c) = plane[p][static_cast<size_t>(r) * stride[p] + c];
        }
      }
    }
  }

  uint8_t* data(int p) { return plane[p].data(); }
};

// ---- The pairs and the exported converter each maps to ----

using ToFn = PimConvToYv12Fn;
using FromFn = PimConvFromYv12Fn;
using Expand16Fn = PimConvRunFn;
using Expand24Fn = PimConvRunFlipFn;

// Of the four function pointers one is set and the others stay null; ExpectLegacy() tests them to
// learn which signature to call. The name becomes part of the test's name, where GoogleTest wants
// unique names of letters, digits and underscores.
struct Pair {
  std::string name;
  pimconv_format src, dst;
  ToFn to = nullptr;
  FromFn from = nullptr;
  Expand16Fn expand16 = nullptr;
  Expand24Fn expand24 = nullptr;
};

// Gives 21 pairs: the nine packed formats in the table to and from YV12, and the three expanders
// to BGRX. Format and function names do not match by spelling: BGRX goes with the RGB32 functions
// and XRGB with the ARGB ones, so a table row has to be read as a unit.
std::vector<Pair> AllPairs() {
  struct Yv12Pair {
    const char* name;
    pimconv_format packed;
    ToFn to;
    FromFn from;
  };
  const Yv12Pair yv12[] = {
      {"RGB555", PIMCONV_FORMAT_RGB555, CovRGB555ToYV12, CovYV12ToRGB555},
      {"RGB565", PIMCONV_FORMAT_RGB565, CovRGB565ToYV12, CovYV12ToRGB565},
      {"BGR24", PIMCONV_FORMAT_BGR24, CovRGB24ToYV12, CovYV12ToRGB24},
      {"BGRX", PIMCONV_FORMAT_BGRX, CovRGB32ToYV12, CovYV12ToRGB32},
      {"XRGB", PIMCONV_FORMAT_XRGB, CovARGBToYV12, CovYV12ToARGB},
      {"RGBX", PIMCONV_FORMAT_RGBX, CovRGBAToYV12, CovYV12ToRGBA},
      {"XBGR", PIMCONV_FORMAT_XBGR, CovABGRToYV12, CovYV12ToABGR},
      {"YUY2", PIMCONV_FORMAT_YUY2, CovYUY2ToYV12, CovYV12ToYUY2},
      {"UYVY", PIMCONV_FORMAT_UYVY, CovUYVYToYV12, CovYV12ToUYVY},
  };
  std::vector<Pair> pairs;
  for (const Yv12Pair& p : yv12) {
    Pair to{std::string(p.name) + "ToYV12", p.packed, PIMCONV_FORMAT_YV12};
    to.to = p.to;
    pairs.push_back(to);
    Pair from{std::string("YV12To") + p.name, PIMCONV_FORMAT_YV12, p.packed};
    from.from = p.from;
    pairs.push_back(from);
  }
  Pair e555{"RGB555ToBGRX", PIMCONV_FORMAT_RGB555, PIMCONV_FORMAT_BGRX};
  e555.expand16 = CovRGB555ToRGB32;
  Pair e565{"RGB565ToBGRX", PIMCONV_FORMAT_RGB565, PIMCONV_FORMAT_BGRX};
  e565.expand16 = CovRGB565ToRGB32;
  Pair e24{"BGR24ToBGRX", PIMCONV_FORMAT_BGR24, PIMCONV_FORMAT_BGRX};
  e24.expand24 = CovRGB24ToRGB32;
  pairs.push_back(e555);
  pairs.push_back(e565);
  pairs.push_back(e24);
  return pairs;
}

// What the exported converter gives for the frame in padded, edge-repeated buffers (the
// expanders round nothing: for them the copies are the frame itself).
void ExpectLegacy(const Pair& pair, const GuardedFrame& src, GuardedFrame& dst) {
  const int w = src.ptr()->width, h = src.ptr()->height;
  const bool expands = pair.expand16 != nullptr || pair.expand24 != nullptr;
  // Pads to a multiple of 16 columns and 2 rows, so 17 x 3 becomes 32 x 4 and 641 x 7 becomes 656
  // x 8. The converters below still receive the real w and h; the padding is room and defined
  // content for what they touch beyond the frame.
  const int columns = expands ? w : (w + 15) / 16 * 16, rows = expands ? h : (h + 1) / 2 * 2;
  PaddedFrame in(pair.src, columns, rows), out(pair.dst, columns, rows);
  in.FillFrom(src);
  // The expanders take no strides, so their buffers must be tight. With columns equal to w the
  // padded copies are exactly that.
  if (pair.expand16) pair.expand16(in.data(0), out.data(0), w, h);
  if (pair.expand24) pair.expand24(in.data(0), out.data(0), w, h, 0);
  if (pair.to) {
    pair.to(in.data(0), in.stride[0], out.data(0), out.data(1), out.data(2), out.stride[0],
            out.stride[1], w, h, 0);
  }
  if (pair.from) {
    pair.from(out.data(0), out.stride[0], in.data(0), in.data(1), in.data(2), in.stride[0],
              in.stride[1], w, h, 0);
  }
  // Writes the result through the destination's frame-order mapping, so a bottom-up destination
  // needs no flipped run of the converter.
  out.ExpectIn(dst);
}

// GoogleTest finds this by argument-dependent lookup and prints the pair's name in a failure;
// otherwise it would dump the object's raw bytes.
void PrintTo(const Pair& pair, std::ostream* os) { *os << pair.name; }

struct Size {
  int w, h;
};

// The fixed sizes sit on and beside the steps of 16 columns and 2 rows that ExpectLegacy() pads
// to, from a single pixel up to a whole 352 x 288 frame. In the random ones the braces make the
// width be drawn before the height, so a seed replays the draws in the same order.
std::vector<Size> ConvertSizes(Rng& rng) {
  std::vector<Size> sizes = {{1, 1}, {2, 1}, {1, 2}, {3, 3}, {15, 1}, {16, 2}, {17, 3},
                             {31, 9}, {32, 4}, {33, 5}, {70, 9}, {352, 288}, {641, 7}};
  for (int i = 0; i < 30; ++i) sizes.push_back({RandomSize(rng, 1, 70), RandomSize(rng, 1, 9)});
  return sizes;
}

class ConvertPair : public ::testing::TestWithParam<Pair> {};

// Runs 43 sizes with the source in both orientations, 86 conversions for a pair, and checks source
// and destination after each. The destination's orientation is drawn at random, which spreads the
// combinations over the sizes without doubling the work.
TEST_P(ConvertPair, MatchesTheConverterOnEdgeRepeatedCopiesAndTouchesOnlyTheFrame) {
  const Pair& pair = GetParam();
  // The name's hash gives the pairs different random cases. std::hash may differ between standard
  // libraries, so to replay a failure use the seed that the trace reports.
  TestRng rng(static_cast<unsigned>(std::hash<std::string>()(pair.name)));
  for (const Size& size : ConvertSizes(rng)) {
    for (const bool srcUp : {false, true}) {
      const bool dstUp = RandomInt(rng, 0, 1) == 1;
      // Both chroma strides alike, or each its own (the converters take one for both).
      GuardedFrame src(pair.src, size.w, size.h, srcUp, rng, !srcUp);
      GuardedFrame dst(pair.dst, size.w, size.h, dstUp, rng, !srcUp);
      // The order matters from here: settle both frames, then write the expected result over the
      // destination's settled copy, then convert. Settling the destination later would erase the
      // expectation, and computing it after the call would read a source that the call might have
      // changed.
      src.Settle();
      dst.Settle();
      ExpectLegacy(pair, src, dst);
      ASSERT_EQ(pimconv_convert(src.ptr(), dst.ptr()), PIMCONV_OK);
      ASSERT_TRUE(src.Matches()) << size.w << "x" << size.h;
      ASSERT_TRUE(dst.Matches()) << size.w << "x" << size.h << (srcUp ? " src bottom up" : "")
                                 << (dstUp ? " dst bottom up" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Api, ConvertPair, ::testing::ValuesIn(AllPairs()), ParamName());

// A 16-bit output row of an odd width takes its last column through scratch with the carries of
// the rest of the row: rows of any width, with one chroma stride or two.
TEST(ConvertCarry, WideOddRowsOfTheSixteenBitOutputs) {
  TestRng rng(11);
  // The widths lie just beside 8192 and 16384, and four of the five are paired with odd heights.
  // 8193 columns are padded to 8208 in the reference run, 8191 to 8192.
  const Size kSizes[] = {{8191, 3}, {8193, 1}, {8193, 5}, {16385, 3}, {16383, 2}};
  for (const pimconv_format f : {PIMCONV_FORMAT_RGB555, PIMCONV_FORMAT_RGB565}) {
    Pair pair{"wide", PIMCONV_FORMAT_YV12, f};
    pair.from = f == PIMCONV_FORMAT_RGB555 ? CovYV12ToRGB555 : CovYV12ToRGB565;
    for (const Size& size : kSizes) {
      // Heights 1 and 5 get one chroma stride for both planes, heights 2 and 3 a separate one for
      // each. The destination is bottom-up for the odd heights, so just the 16383 x 2 case writes
      // top row first.
      const bool sharedChroma = size.h % 4 == 1;
      GuardedFrame src(PIMCONV_FORMAT_YV12, size.w, size.h, false, rng, sharedChroma);
      GuardedFrame dst(f, size.w, size.h, size.h % 2 == 1, rng);
      src.Settle();
      dst.Settle();
      ExpectLegacy(pair, src, dst);
      ASSERT_EQ(pimconv_convert(src.ptr(), dst.ptr()), PIMCONV_OK);
      EXPECT_TRUE(src.Matches());
      EXPECT_TRUE(dst.Matches()) << size.w << "x" << size.h;
    }
  }
}

// ---- Errors: the status, and nothing touched ----

struct ErrorCase {
  // A null spoil means that both frames stay valid and the refusal comes from the combination of
  // formats alone.
  std::string name;
  pimconv_status expected;
  pimconv_format src, dst;
  // Spoils the description of a valid pair (planes of 5 x 3 pixels).
  void (*spoil)(pimconv_frame& src, pimconv_frame& dst);
};

std::vector<ErrorCase> ErrorCases() {
  using F = pimconv_frame;
  const pimconv_format Y = PIMCONV_FORMAT_YV12, X = PIMCONV_FORMAT_BGRX,
                       R = PIMCONV_FORMAT_RGB555, B = PIMCONV_FORMAT_BGR24;
  // The large cases pass 2^31 - 1 by little: 65536 * 32768 is 2^31 pixels, 2^29 BGRX pixels make a
  // row of 2^31 bytes, and three rows at stride 2^30 span 2^31 + 20. Widening a frame also leaves
  // its strides too short, so these cases require the size error to win over the stride error. The
  // huge plane size keeps the buffer check from being the reason. Stride -20 has the right
  // magnitude for 5 BGRX pixels and fails by its sign.
  return {
      {"NullPlane", PIMCONV_ERR_ARGUMENT, X, Y, [](F& s, F&) { s.planes[0].data = nullptr; }},
      {"NullChromaPlane", PIMCONV_ERR_ARGUMENT, X, Y, [](F&, F& d) { d.planes[2].data = nullptr; }},
      {"FormatZero", PIMCONV_ERR_ARGUMENT, X, Y, [](F& s, F&) { s.format = pimconv_format(0); }},
      {"FormatPastLast", PIMCONV_ERR_ARGUMENT, X, Y,
       [](F&, F& d) { d.format = pimconv_format(PIMCONV_FORMAT_YV12 + 1); }},
      {"WidthZero", PIMCONV_ERR_SIZE, X, Y, [](F& s, F& d) { s.width = d.width = 0; }},
      {"HeightNegative", PIMCONV_ERR_SIZE, Y, X, [](F& s, F& d) { s.height = d.height = -1; }},
      {"SizesDiffer", PIMCONV_ERR_SIZE, X, Y, [](F&, F& d) { d.height = 2; }},
      {"PixelsPast31Bits", PIMCONV_ERR_SIZE, Y, X,
       [](F& s, F& d) { s.width = d.width = 65536, s.height = d.height = 32768; }},
      {"RowPast31Bits", PIMCONV_ERR_SIZE, X, Y,
       [](F& s, F& d) { s.width = d.width = 1 << 29, s.height = d.height = 1; }},
      {"PlanePast31Bits", PIMCONV_ERR_SIZE, X, Y,
       [](F& s, F&) { s.planes[0].stride = 1 << 30, s.planes[0].size = ~size_t{0}; }},
      {"StrideZero", PIMCONV_ERR_STRIDE, X, Y, [](F& s, F&) { s.planes[0].stride = 0; }},
      {"StrideNegative", PIMCONV_ERR_STRIDE, Y, X, [](F&, F& d) { d.planes[0].stride = -20; }},
      {"StrideShort", PIMCONV_ERR_STRIDE, X, Y, [](F&, F& d) { d.planes[1].stride = 2; }},
      {"StrideShort422", PIMCONV_ERR_STRIDE, PIMCONV_FORMAT_YUY2, Y,
       [](F& s, F&) { s.planes[0].stride = 10; }},  // 5 pixels take 3 groups, 12 bytes
      {"BufferShort", PIMCONV_ERR_BUFFER, X, Y, [](F& s, F&) { s.planes[0].size -= 1; }},
      {"ChromaBufferShort", PIMCONV_ERR_BUFFER, Y, X, [](F& s, F&) { s.planes[1].size -= 1; }},
      {"PairNotConnected", PIMCONV_ERR_UNSUPPORTED, X, R, nullptr},
      {"SameFormat", PIMCONV_ERR_UNSUPPORTED, B, B, nullptr},
      {"YV12ToYV12", PIMCONV_ERR_UNSUPPORTED, Y, Y, nullptr},
      {"ExpanderBackwards", PIMCONV_ERR_UNSUPPORTED, X, B, nullptr},
  };
}

void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class ConvertError : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(ConvertError, ReportsItAndTouchesNothing) {
  const ErrorCase& c = GetParam();
  TestRng rng(3);
  GuardedFrame src(c.src, 5, 3, false, rng), dst(c.dst, 5, 3, true, rng);
  src.Settle();
  dst.Settle();
  // The descriptions are copied before they are spoiled. The copies point at the same guarded
  // planes, while src and dst keep the true geometry that Matches() needs to find a stray write.
  pimconv_frame s = src.get(), d = dst.get();
  if (c.spoil) c.spoil(s, d);
  EXPECT_EQ(pimconv_convert(&s, &d), c.expected);
  EXPECT_TRUE(src.Matches());
  EXPECT_TRUE(dst.Matches());
}

INSTANTIATE_TEST_SUITE_P(Api, ConvertError, ::testing::ValuesIn(ErrorCases()), ParamName());

// The valid frame is passed once on each side, so both null checks are reached and the frame that
// is present is shown to stay unchanged.
TEST(ConvertErrors, NullFrames) {
  TestRng rng(5);
  GuardedFrame f(PIMCONV_FORMAT_BGRX, 4, 2, false, rng);
  f.Settle();
  EXPECT_EQ(pimconv_convert(nullptr, f.ptr()), PIMCONV_ERR_ARGUMENT);
  EXPECT_EQ(pimconv_convert(f.ptr(), nullptr), PIMCONV_ERR_ARGUMENT);
  EXPECT_TRUE(f.Matches());
}

TEST(StatusText, EveryStatusHasOneAndUnknownOnesToo) {
  std::vector<std::string> seen;
  // Counts through the enumeration, which therefore needs consecutive values from PIMCONV_OK to
  // PIMCONV_ERR_MEMORY. A status added behind the last one has to become the new end of this loop.
  for (int s = PIMCONV_OK; s <= PIMCONV_ERR_MEMORY; ++s) {
    const char* text = pimconv_status_text(static_cast<pimconv_status>(s));
    ASSERT_NE(text, nullptr);
    EXPECT_GT(std::strlen(text), 3u);
    // The list holds std::string, so this compares the wording and not the pointers: two statuses
    // with equal texts fail.
    EXPECT_EQ(std::count(seen.begin(), seen.end(), text), 0) << text;
    seen.push_back(text);
  }
  // 7 lies within the enumeration's values but names no status (the C host tries 99).
  EXPECT_STREQ(pimconv_status_text(static_cast<pimconv_status>(7)), "unknown status");
  EXPECT_STREQ(Status(PIMCONV_ERR_STRIDE).text(), pimconv_status_text(PIMCONV_ERR_STRIDE));
}

// ---- Layout of a frame in one buffer ----

TEST(FrameLayout, TightPlanesYThenVThenU) {
  std::vector<uint8_t> buffer(64);
  // Luma takes 15 bytes and the two chroma planes 3 * 2 = 6 each, 27 together. V therefore starts
  // at byte 15 and U at byte 21, although U is planes[1] and V is planes[2].
  const size_t yv12Bytes = 5 * 3 + 2 * (3 * 2);
  pimconv_frame f{};
  ASSERT_EQ(pimconv_frame_layout(&f, PIMCONV_FORMAT_YV12, 5, 3, buffer.data(), yv12Bytes),
            PIMCONV_OK);
  EXPECT_EQ(f.planes[0].data, buffer.data());
  EXPECT_EQ(f.planes[0].stride, 5);
  EXPECT_EQ(f.planes[2].data, buffer.data() + 15);  // V
  EXPECT_EQ(f.planes[1].data, buffer.data() + 21);  // U
  EXPECT_EQ(f.planes[1].stride, 3);
  EXPECT_EQ(f.planes[1].size, 6u);
  EXPECT_EQ(f.bottom_up, 0);

  // A refused layout must leave the frame as the last good call set it. The copy is compared with
  // it after a call that is one byte short.
  const pimconv_frame before = f;
  EXPECT_EQ(pimconv_frame_layout(&f, PIMCONV_FORMAT_YV12, 5, 3, buffer.data(), yv12Bytes - 1),
            PIMCONV_ERR_BUFFER);
  EXPECT_EQ(std::memcmp(&before, &f, sizeof f), 0);
  EXPECT_EQ(pimconv_frame_layout(&f, PIMCONV_FORMAT_YUY2, 5, 3, buffer.data(), 35),
            PIMCONV_ERR_BUFFER);  // 3 rows of 3 groups
  EXPECT_EQ(pimconv_frame_layout(&f, PIMCONV_FORMAT_YUY2, 5, 3, buffer.data(), 36), PIMCONV_OK);
  EXPECT_EQ(f.planes[0].stride, 12);
  EXPECT_EQ(pimconv_frame_layout(&f, PIMCONV_FORMAT_BGR24, 0, 3, buffer.data(), 36),
            PIMCONV_ERR_SIZE);
  EXPECT_EQ(pimconv_frame_layout(&f, pimconv_format(0), 1, 1, buffer.data(), 36),
            PIMCONV_ERR_ARGUMENT);
  EXPECT_EQ(pimconv_frame_layout(nullptr, PIMCONV_FORMAT_BGR24, 1, 1, buffer.data(), 36),
            PIMCONV_ERR_ARGUMENT);
  EXPECT_EQ(pimconv_frame_layout(&f, PIMCONV_FORMAT_BGR24, 1, 1, nullptr, 36),
            PIMCONV_ERR_ARGUMENT);
  // 2^29 pixels of 4 bytes make a row of 2^31 bytes. The 36-byte buffer would be too short as
  // well, so this also fixes that the size error is reported first.
  EXPECT_EQ(pimconv_frame_layout(&f, PIMCONV_FORMAT_BGRX, 1 << 29, 1, buffer.data(), 36),
            PIMCONV_ERR_SIZE);
  // Here the buffer claims the largest possible size, so a byte count that wrapped around could
  // not hide behind a buffer error.
  EXPECT_EQ(pimconv_frame_layout(&f, PIMCONV_FORMAT_BGRX, INT32_MAX, INT32_MAX, buffer.data(),
                                 ~size_t{0}),
            PIMCONV_ERR_SIZE);
}

// A YV12 file's layout converts like the same planes given one by one.
TEST(FrameLayout, ConvertsAsAFileHoldsIt) {
  TestRng rng(9);
  const int w = 7, h = 5;
  // 35 luma bytes and two chroma planes of 4 x 3, 59 in total: V begins at byte 35 and U at byte
  // 47.
  std::vector<uint8_t> file(w * h + 2 * 4 * 3);
  for (auto& b : file) b = static_cast<uint8_t>(RandomInt(rng, 0, 255));
  pimconv_frame yv12{}, bgrx{};
  std::vector<uint8_t> out(w * h * 4), expected(16 * 6 * 4);
  ASSERT_EQ(pimconv_frame_layout(&yv12, PIMCONV_FORMAT_YV12, w, h, file.data(), file.size()),
            PIMCONV_OK);
  ASSERT_EQ(pimconv_frame_layout(&bgrx, PIMCONV_FORMAT_BGRX, w, h, out.data(), out.size()),
            PIMCONV_OK);
  ASSERT_EQ(pimconv_convert(&yv12, &bgrx), PIMCONV_OK);
  // Planes padded by hand: Y, then U after V in the file.
  std::vector<uint8_t> y(16 * 6), u(8 * 3), v(8 * 3);
  // Repeats column 6 into columns 7 to 15 and row 4 into row 5, as PaddedFrame does, but written
  // out against the file's offsets so that the layout call is checked independently.
  for (int r = 0; r < 6; ++r) {
    for (int c = 0; c < 16; ++c) y[r * 16 + c] = file[std::min(r, h - 1) * w + std::min(c, w - 1)];
  }
  // Chroma needs its columns limited to 3 but not its rows: 6 padded luma rows use 3 chroma rows,
  // just what the file holds.
  for (int r = 0; r < 3; ++r) {
    for (int c = 0; c < 8; ++c) {
      v[r * 8 + c] = file[w * h + r * 4 + std::min(c, 3)];
      u[r * 8 + c] = file[w * h + 12 + r * 4 + std::min(c, 3)];
    }
  }
  CovYV12ToRGB32(expected.data(), 64, y.data(), u.data(), v.data(), 16, 8, w, h, 0);
  // Compares 28 bytes of each row, the frame's 7 pixels. The reference rows are 64 bytes apart and
  // their remaining 9 pixels are padding.
  for (int r = 0; r < h; ++r) {
    EXPECT_EQ(std::memcmp(&out[r * w * 4], &expected[r * 64], w * 4), 0) << "row " << r;
  }
}

// ---- The resizer ----

struct ResizeCase {
  pimconv_format format;
  int sw, sh, dw, dh;
};

// What CCovRGBYV12Resize makes of the frame's planes in one tight block.
std::vector<uint8_t> LegacyResize(const GuardedFrame& src, int dw, int dh) {
  const pimconv_frame& f = *src.ptr();
  // A format other than BGR24 and BGRX is treated as YV12, so callers may pass these three formats
  // only.
  const int code = f.format == PIMCONV_FORMAT_BGR24 ? VIF_RGB24
                   : f.format == PIMCONV_FORMAT_BGRX ? VIF_RGB32
                                                     : VIF_YV12;
  std::vector<uint8_t> block;
  for (int p = 0; p < src.planes(); ++p) {
    const Shape s = src.shape(p);
    // Rows are appended in frame order and without their gaps, planes in the order 0, 1, 2.
    // ExpectBlock() takes the result apart in that same order.
    for (int r = 0; r < s.rows; ++r) block.insert(block.end(), src.Row(p, r), src.Row(p, r) + s.rowBytes);
  }
  _VIFHead from{code, f.width, f.height}, to{code, dw, dh};
  // Four bytes a pixel cover the widest of the three formats, with 64 bytes to spare. The returned
  // block is thus longer than the frame, and what lies behind the frame's bytes has no meaning.
  std::vector<uint8_t> out(static_cast<size_t>(dw) * dh * 4 + 64);
  CCovRGBYV12Resize resize;
  EXPECT_EQ(resize.Init(&from, &to, 0), 1);
  EXPECT_EQ(resize.Convert(block.data(), out.data()), 1);
  return out;
}

// Reads the block as tight rows, plane after plane, and writes them as the destination's expected
// content. The block must hold at least the sum of rows * rowBytes over the planes; bytes beyond
// that are ignored.
void ExpectBlock(GuardedFrame& dst, const std::vector<uint8_t>& block) {
  size_t at = 0;
  for (int p = 0; p < dst.planes(); ++p) {
    const Shape s = dst.shape(p);
    for (int r = 0; r < s.rows; ++r) {
      for (int c = 0; c < s.rowBytes; ++c) dst.Expect(p, r, c) = block[at++];
    }
  }
}

// The scaler model at the planes' exact sizes (YV12 chroma rounded up).
std::vector<uint8_t> ModelResize(const GuardedFrame& src, int dw, int dh) {
  const pimconv_frame& f = *src.ptr();
  std::vector<uint8_t> block;
  for (int p = 0; p < src.planes(); ++p) {
    const Shape s = src.shape(p);
    const Shape d = ShapeOf(f.format, dw, dh, p);
    // The unit equals a pixel's bytes for BGR24 and BGRX and one sample for a YV12 plane. For YUY2
    // or UYVY it would be a group of two pixels, so this function does not suit those formats.
    const int bpp = s.unit;
    std::vector<uint8_t> tight;
    for (int r = 0; r < s.rows; ++r) tight.insert(tight.end(), src.Row(p, r), src.Row(p, r) + s.rowBytes);
    // Each plane is scaled by the ratio of its own sizes. From 33 x 17 to 17 x 9 the chroma goes
    // from 17 x 9 to 9 x 5, so its horizontal ratio is 17 / 9 and not 33 / 17.
    const std::vector<uint8_t> out = ModelScale(
        ExactGeometry(s.rowBytes / bpp, s.rows, d.rowBytes / bpp, d.rows, bpp), tight.data(),
        s.rowBytes);
    block.insert(block.end(), out.begin(), out.end());
  }
  return block;
}

TEST(Resize, MatchesTheFrameResizerAndTouchesOnlyTheFrame) {
  TestRng rng(21);
  // One resizer serves the whole list, so formats and geometries change between calls and set-up
  // left over from the case before would show as wrong pixels.
  Resizer resizer;
  ASSERT_TRUE(resizer.status());
  std::vector<ResizeCase> cases = {{PIMCONV_FORMAT_BGR24, 64, 48, 35, 27},
                                   {PIMCONV_FORMAT_BGRX, 352, 288, 640, 480},
                                   {PIMCONV_FORMAT_YV12, 640, 480, 352, 288},
                                   {PIMCONV_FORMAT_YV12, 2, 2, 30, 2}};
  for (int i = 0; i < 40; ++i) {
    const pimconv_format f = i % 3 == 0   ? PIMCONV_FORMAT_BGR24
                             : i % 3 == 1 ? PIMCONV_FORMAT_BGRX
                                          : PIMCONV_FORMAT_YV12;
    const int step = f == PIMCONV_FORMAT_YV12 ? 2 : 1;  // where the frame resizer's chroma agrees
    // With the step of 2 the random YV12 sizes are even numbers from 2 to 48, unless the size
    // override is set; the packed formats also get odd sizes.
    cases.push_back({f, step * RandomSize(rng, 1, 24), step * RandomSize(rng, 1, 24),
                     step * RandomSize(rng, 1, 24), step * RandomSize(rng, 1, 24)});
  }
  for (const ResizeCase& c : cases) {
    GuardedFrame src(c.format, c.sw, c.sh, false, rng), dst(c.format, c.dw, c.dh, false, rng);
    src.Settle();
    dst.Settle();
    // The reference is computed from the settled source before the resizer runs, and overwrites
    // just the frame's bytes in the expected copy, so the canaries in the gaps remain under check.
    ExpectBlock(dst, LegacyResize(src, c.dw, c.dh));
    ASSERT_EQ(resizer.resize(Frame(src.get()), Frame(dst.get())), Status(PIMCONV_OK));
    ASSERT_TRUE(src.Matches());
    ASSERT_TRUE(dst.Matches()) << c.format << " " << c.sw << "x" << c.sh << " to " << c.dw << "x"
                               << c.dh;
  }
}

// Odd YV12 sizes: chroma planes of (w + 1) / 2 by (h + 1) / 2 samples, resized as such.
TEST(Resize, OddYv12SizesResizeTheRoundedUpChroma) {
  TestRng rng(23);
  pimconv_resizer* resizer = nullptr;
  ASSERT_EQ(pimconv_resizer_create(&resizer), PIMCONV_OK);
  // The extremes come first. From 1 x 1 to 7 x 5 the chroma grows from one sample to 4 x 3, so
  // both taps are limited to the same sample; 5 x 3 to 1 x 1 reduces each plane to a single
  // sample.
  const std::vector<ResizeCase> fixed = {{PIMCONV_FORMAT_YV12, 1, 1, 7, 5},
                                         {PIMCONV_FORMAT_YV12, 5, 3, 1, 1},
                                         {PIMCONV_FORMAT_YV12, 33, 17, 17, 9}};
  std::vector<ResizeCase> cases = fixed;
  for (int i = 0; i < 30; ++i) {
    cases.push_back({PIMCONV_FORMAT_YV12, RandomSize(rng, 1, 40), RandomSize(rng, 1, 40),
                     RandomSize(rng, 1, 40), RandomSize(rng, 1, 40)});
  }
  for (const ResizeCase& c : cases) {
    GuardedFrame src(c.format, c.sw, c.sh, false, rng), dst(c.format, c.dw, c.dh, false, rng);
    src.Settle();
    dst.Settle();
    // Expected values come from the model and not from LegacyResize(), since the frame resizer's
    // chroma agrees only for even sizes.
    ExpectBlock(dst, ModelResize(src, c.dw, c.dh));
    ASSERT_EQ(pimconv_resize(resizer, src.ptr(), dst.ptr()), PIMCONV_OK);
    ASSERT_TRUE(dst.Matches()) << c.sw << "x" << c.sh << " to " << c.dw << "x" << c.dh;
  }
  pimconv_resizer_destroy(resizer);
}

// Bottom-up frames are resized in frame order: the top row of the picture is row 0 on both sides.
TEST(Resize, BottomUpFramesInFrameOrder) {
  TestRng rng(25);
  Resizer resizer;
  // Only packed formats take part, because the orientation flag has no effect on how these tests
  // read YV12 planes.
  for (const pimconv_format f : {PIMCONV_FORMAT_BGR24, PIMCONV_FORMAT_BGRX}) {
    for (const bool srcUp : {false, true}) {
      for (const bool dstUp : {false, true}) {
        GuardedFrame src(f, 13, 11, srcUp, rng), dst(f, 9, 17, dstUp, rng);
        src.Settle();
        dst.Settle();
        // Source rows are read and expected rows written in frame order, so the same reference
        // call serves the four orientations. The sizes shrink the width and enlarge the height,
        // which makes a mix-up of the two axes visible.
        ExpectBlock(dst, LegacyResize(src, 9, 17));
        ASSERT_TRUE(resizer.resize(Frame(src.get()), Frame(dst.get())));
        EXPECT_TRUE(src.Matches());
        EXPECT_TRUE(dst.Matches()) << srcUp << dstUp;
      }
    }
  }
}

// The set-up follows the geometry: back and forth between two, each result as from a new resizer.
TEST(Resize, GeometryChangesBackAndForth) {
  TestRng rng(27);
  Resizer shared;
  // The second case swaps the first one's source and destination sizes, the third keeps the
  // second's sizes and changes just the format, and the fourth returns to the first. A set-up
  // remembered by size alone would fail at the third.
  const ResizeCase cases[] = {{PIMCONV_FORMAT_YV12, 20, 10, 10, 20},
                              {PIMCONV_FORMAT_YV12, 10, 20, 20, 10},
                              {PIMCONV_FORMAT_BGR24, 10, 20, 20, 10},
                              {PIMCONV_FORMAT_YV12, 20, 10, 10, 20}};
  for (const ResizeCase& c : cases) {
    GuardedFrame src(c.format, c.sw, c.sh, false, rng), dst(c.format, c.dw, c.dh, false, rng);
    src.Settle();
    dst.Settle();
    ExpectBlock(dst, ModelResize(src, c.dw, c.dh));
    ASSERT_TRUE(shared.resize(Frame(src.get()), Frame(dst.get())));
    EXPECT_TRUE(dst.Matches());
  }
}

TEST(Resize, ErrorsTouchNothing) {
  TestRng rng(29);
  Resizer resizer;
  GuardedFrame bgr(PIMCONV_FORMAT_BGR24, 6, 4, false, rng), bgrx(PIMCONV_FORMAT_BGRX, 3, 2, false, rng);
  GuardedFrame rgb555(PIMCONV_FORMAT_RGB555, 6, 4, false, rng);
  GuardedFrame yuy2(PIMCONV_FORMAT_YUY2, 6, 4, false, rng);
  for (GuardedFrame* f : {&bgr, &bgrx, &rgb555, &yuy2}) f->Settle();
  // The same frame may stand on both sides in these calls because they must be refused before a
  // byte is written.
  EXPECT_EQ(pimconv_resize(nullptr, bgr.ptr(), bgr.ptr()), PIMCONV_ERR_ARGUMENT);
  EXPECT_EQ(pimconv_resize(resizer.get(), nullptr, bgr.ptr()), PIMCONV_ERR_ARGUMENT);
  EXPECT_EQ(pimconv_resize(resizer.get(), bgr.ptr(), bgrx.ptr()), PIMCONV_ERR_UNSUPPORTED);
  // Source and destination formats agree here, so the refusal concerns the format itself, unlike
  // the BGR24 to BGRX call above.
  EXPECT_EQ(pimconv_resize(resizer.get(), rgb555.ptr(), rgb555.ptr()), PIMCONV_ERR_UNSUPPORTED);
  EXPECT_EQ(pimconv_resize(resizer.get(), yuy2.ptr(), yuy2.ptr()), PIMCONV_ERR_UNSUPPORTED);
  // The description is a copy over the same planes, one byte smaller than the guarded frame's
  // exact size.
  pimconv_frame shortBuffer = bgr.get();
  shortBuffer.planes[0].size -= 1;
  EXPECT_EQ(pimconv_resize(resizer.get(), bgr.ptr(), &shortBuffer), PIMCONV_ERR_BUFFER);
  pimconv_frame shortStride = bgr.get();
  // A row of 6 BGR24 pixels takes 18 bytes, so 17 is one too few.
  shortStride.planes[0].stride = 17;
  EXPECT_EQ(pimconv_resize(resizer.get(), &shortStride, bgr.ptr()), PIMCONV_ERR_STRIDE);
  for (GuardedFrame* f : {&bgr, &bgrx, &rgb555, &yuy2}) EXPECT_TRUE(f->Matches());
  EXPECT_EQ(pimconv_resizer_create(nullptr), PIMCONV_ERR_ARGUMENT);
  pimconv_resizer_destroy(nullptr);
}

// A geometry whose scaler cannot have a work buffer (its intermediate area alone would pass
// 2^32 bytes) is a memory error, found before either frame is touched.
TEST(Resize, GeometryBeyondTheWorkBufferIsAMemoryError) {
  TestRng rng(31);
  Resizer resizer;
  GuardedFrame src(PIMCONV_FORMAT_BGRX, 100000, 1, false, rng);
  src.Settle();
  // The destination is only described: 10 x 50,000,000 pixels; nothing may touch it.
  uint8_t never[1] = {0};
  // The description is consistent, so that no other error comes first: 10 pixels of 4 bytes give
  // stride 40, and 40 * 50,000,000 = 2,000,000,000 bytes still lie below 2^31.
  pimconv_frame dst = Frame::Packed(PIMCONV_FORMAT_BGRX, 10, 50000000, never, 40,
                                    size_t{40} * 50000000).get();
  EXPECT_EQ(pimconv_resize(resizer.get(), src.ptr(), &dst), PIMCONV_ERR_MEMORY);
  EXPECT_TRUE(src.Matches());
  // The resizer still serves the next geometry.
  GuardedFrame small(PIMCONV_FORMAT_BGRX, 3, 3, false, rng), out(PIMCONV_FORMAT_BGRX, 5, 4, false, rng);
  small.Settle();
  out.Settle();
  // A failed set-up must not linger: the same resizer has to give the reference result for an
  // ordinary geometry straight afterwards.
  ExpectBlock(out, LegacyResize(small, 5, 4));
  ASSERT_EQ(pimconv_resize(resizer.get(), small.ptr(), out.ptr()), PIMCONV_OK);
  EXPECT_TRUE(out.Matches());
}

// ---- The C++ layer ----

TEST(CppLayer, ResizerMovesAndConvertReportsStatus) {
  Resizer a;
  // Keeps the raw handle to follow it through the moves: construction and assignment must pass on
  // this very pointer, not create another resizer.
  pimconv_resizer* held = a.get();
  ASSERT_NE(held, nullptr);
  Resizer b(std::move(a));
  EXPECT_EQ(b.get(), held);
  EXPECT_EQ(a.get(), nullptr);  // NOLINT(bugprone-use-after-move): moved-from state is specified
  Frame empty;
  // The moved-from object holds a null handle and reports a memory error, even though the empty
  // frames would be refused too.
  EXPECT_EQ(a.resize(empty, empty).code(), PIMCONV_ERR_MEMORY);
  Resizer c;
  c = std::move(b);
  EXPECT_EQ(c.get(), held);
  static_assert(!std::is_copy_constructible_v<Resizer> && !std::is_copy_assignable_v<Resizer>);

  std::vector<uint8_t> in(3 * 4 * 2), out(4 * 4 * 2);
  // 24 bytes times 7 reach at most 161, so no value wraps and each source byte differs from the
  // others, which lets single bytes identify their row.
  for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7);
  Frame src = Frame::Packed(PIMCONV_FORMAT_BGR24, 4, 2, in.data(), 12, in.size(), true);
  Frame dst;
  ASSERT_TRUE(dst.Layout(PIMCONV_FORMAT_BGRX, 4, 2, out.data(), out.size()));
  ASSERT_TRUE(convert(src, dst));
  // The source holds its bottom row first; the destination is top row first.
  EXPECT_EQ(out[0], in[12]);
  // The expander sets the fourth byte of a BGRX pixel to 255; the source has no such byte.
  EXPECT_EQ(out[3], 255);
  EXPECT_EQ(out[16], in[0]);
  EXPECT_EQ(convert(src, Frame()), Status(PIMCONV_ERR_ARGUMENT));
  // BGRX to BGR24 is no connected pair, so the Status converts to false.
  EXPECT_FALSE(convert(dst, src));
}

}  // namespace
}  // namespace pimconv::test
