#ifndef PIMCONV_TOOLS_PNG_WRITE_H
#define PIMCONV_TOOLS_PNG_WRITE_H

#include <string>

#include "picture.h"

namespace pimconv::tool {

// Writes B, G, R(, X) pixels as an 8-bit RGB PNG; false (with a message in `error`) on failure.
bool WritePng(const std::string& path, const Image& image, std::string& error);

}  // namespace pimconv::tool

#endif
