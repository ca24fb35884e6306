// A tiny bitmap font of our own for the demo's labels: 5 x 7 pixels a character.
#ifndef PIMCONV_TOOLS_FONT_H
#define PIMCONV_TOOLS_FONT_H

#include <cstdint>

namespace pimconv::tool {

constexpr int kGlyphWidth = 5, kGlyphHeight = 7;

// Seven rows of five bits, the leftmost pixel in bit 4. Letters, digits and a little punctuation;
// any other character is an empty box.
const uint8_t* GlyphRows(char c);

}  // namespace pimconv::tool

#endif
