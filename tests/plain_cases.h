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
#include <vector>

#include "support/frame_buffers.h"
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
inline TouchedArea EvenArea(int32_t width, int32_t height) {
  const int columns = width >= 1 && width < INT32_MAX ? (width + 1) / 2 * 2 : 0;
  return {columns, columns > 0 && height >= 1 ? (height + 1) / 2 * 2 : 0};
}

}  // namespace pimconv::test

#endif
