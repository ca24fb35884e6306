// The plain (even-size) converters between packed RGB and YV12, through their exports and every
// lane form's kernels, each as a check of one call on guarded buffers against its family's
// model; test_plain.cpp runs them all over the same sizes.
#ifndef PIMCONV_TESTS_PLAIN_CASES_H
#define PIMCONV_TESTS_PLAIN_CASES_H

#include <cstddef>
#include <cstdint>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "support/guarded.h"

namespace pimconv::test {

// Converts a random frame of the given size and flip (sizes below 1 included) and checks every
// byte of every buffer.
using PlainCheck = std::function<void(int32_t width, int32_t height, int32_t flip, Rng& rng)>;

struct PlainCase {
  std::string name;
  std::string form;  // "exported", or the lane form whose kernel the case calls
  PlainCheck check;
};

inline void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.name; }

std::vector<PlainCase> ToYv12Cases();
std::vector<PlainCase> FromYv12Cases();

// One lane form's kernels of a family, in the order of the family's formats.
template <class Args, size_t N>
struct PlainForm {
  std::string name;
  void (*kernels[N])(const Args&);
};

// One case per format of a family through its export, then one per format and lane form. check
// gets the kernel to call, or nullptr for the format's export.
template <class Format, size_t N, class Args>
std::vector<PlainCase> CasesOf(
    const Format (&formats)[N], const std::vector<PlainForm<Args, N>>& forms,
    void (*check)(const Format&, void (*)(const Args&), int32_t, int32_t, int32_t, Rng&)) {
  std::vector<PlainCase> cases;
  for (const Format& f : formats) {
    cases.push_back({f.name, "exported", [&f, check](int32_t width, int32_t height, int32_t flip, Rng& rng) {
                       check(f, nullptr, width, height, flip, rng);
                     }});
  }
  for (const PlainForm<Args, N>& form : forms) {
    for (size_t i = 0; i < N; ++i) {
      const Format& f = formats[i];
      void (*kernel)(const Args&) = form.kernels[i];
      cases.push_back({std::string(f.name) + "_" + form.name, form.name,
                       [&f, kernel, check](int32_t width, int32_t height, int32_t flip, Rng& rng) {
                         check(f, kernel, width, height, flip, rng);
                       }});
    }
  }
  return cases;
}

// The area a plain converter touches: the size rounded up to even, nothing for sizes below 1
// (or a width so large that rounding it up overflows).
struct PlainArea {
  int columns, rows;

  PlainArea(int32_t width, int32_t height)
      : columns(width >= 1 && width < INT32_MAX ? (width + 1) / 2 * 2 : 0),
        rows(columns > 0 && height >= 1 ? (height + 1) / 2 * 2 : 0) {}
};

// The buffers of one call with random bytes: the packed side with a random stride, and the three
// planes over the touched area (at least one block, so that a call that must touch nothing has
// buffers to not touch), each ending at a protected page. With flip set the packed side has one
// row of room before row 0, for the extra row of an odd height; without, the rounded rows.
struct PlainBuffers {
  PlainArea area;
  GuardedImage packed, y, u, v;

  PlainBuffers(int32_t width, int32_t height, int32_t flip, int bytesPerPixel, Rng& rng)
      : area(width, height),
        packed(PackedRows(height, flip), bytesPerPixel * Columns(),
               RandomStride(rng, bytesPerPixel * Columns()), rng, flip != 0 ? 1 : 0),
        y(Rows(), Columns(), RandomStride(rng, Columns()), rng),
        u(Rows() / 2, Columns() / 2, RandomStride(rng, Columns() / 2), rng),
        v(Rows() / 2, Columns() / 2, u.stride(), rng) {}

  // Frame row r of the packed side as its row in memory.
  static int PackedRow(int r, int32_t height, int32_t flip) {
    return flip != 0 ? height - 1 - r : r;
  }

  // Calls a converter of either direction: both take the packed side, then the three planes;
  // a kernel (not null) takes them as one argument block, an export as its ten arguments.
  template <class Args, class Export>
  void Convert(void (*kernel)(const Args&), Export convert, int32_t width, int32_t height,
               int32_t flip) {
    if (kernel != nullptr) {
      kernel(Args{packed.Row(0), packed.stride(), y.data(), u.data(), v.data(), y.stride(),
                  u.stride(), width, height, flip});
      return;
    }
    convert(packed.Row(0), packed.stride(), y.data(), u.data(), v.data(), y.stride(), u.stride(),
            width, height, flip);
  }

  ::testing::AssertionResult Matches() const {
    const std::pair<const char*, const GuardedImage*> images[] = {
        {"packed side", &packed}, {"Y plane", &y}, {"U plane", &u}, {"V plane", &v}};
    for (const auto& [name, image] : images) {
      ::testing::AssertionResult result = image->Matches();
      if (!result) return result << "\n  in the " << name;
    }
    return ::testing::AssertionSuccess();
  }

 private:
  int Columns() const { return area.columns > 0 ? area.columns : 2; }
  int Rows() const { return area.rows > 0 ? area.rows : 2; }
  static int PackedRows(int32_t height, int32_t flip) {
    const int rows = flip != 0 ? height : (height + 1) / 2 * 2;
    return rows < 2 ? 2 : rows;
  }
};

}  // namespace pimconv::test

#endif
