// pimConv.dll exports the members of the two classes under the names and conventions that the
// platform's own compiler gives them (thiscall: the object in ECX, the callee pops the stack).
// GCC's members follow them already, except that its constructors return nothing, where the
// platform's return the object's address in EAX; these constructors do. The .def file maps every
// other decorated name to GCC's member itself.
#include <new>

#include "pimconv.h"

#define PIMCONV_THISCALL __attribute__((thiscall))

extern "C" {

PIMCONV_THISCALL CCovRGBYV12Resize* PimConvConstructResize(CCovRGBYV12Resize* self) {
  return ::new (static_cast<void*>(self)) CCovRGBYV12Resize;
}

PIMCONV_THISCALL CNewScale* PimConvConstructScale(CNewScale* self) {
  return ::new (static_cast<void*>(self)) CNewScale;
}

}  // extern "C"
