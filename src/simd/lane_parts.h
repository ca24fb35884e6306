// A step's register as parts that lane-wise arithmetic may take one after the other: the whole
// register for most forms (one part). A form whose register is several machine registers says so
// with a specialisation, so that a kernel can finish one part's sums before it starts the next
// and keep fewer values live where registers are few (MMX: eight).
#ifndef PIMCONV_SIMD_LANE_PARTS_H
#define PIMCONV_SIMD_LANE_PARTS_H

#include <type_traits>
#include <utility>

namespace pimconv::simd {

template <class L>
struct LaneParts {
  using Part = L;  // the lane-wise operations on one part
  static constexpr int kCount = 1;
  template <int I>
  static typename L::V Get(const typename L::V& a) {
    return a;
  }
  template <int I>
  static void Set(typename L::V& a, const typename L::V& part) {
    a = part;
  }
};

namespace detail {
template <class Fn, int... I>
void EachPart(Fn& fn, std::integer_sequence<int, I...>) {
  (fn(std::integral_constant<int, I>{}), ...);
}
}  // namespace detail

// fn(part) for each part of form L's register in turn, part a std::integral_constant.
template <class L, class Fn>
void ForEachPart(Fn&& fn) {
  detail::EachPart(fn, std::make_integer_sequence<int, LaneParts<L>::kCount>{});
}

}  // namespace pimconv::simd

#endif
