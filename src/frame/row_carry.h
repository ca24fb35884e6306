// The carries of the 16-bit outputs handed from one call to the next, so that a row can be
// converted in pieces: the checked interface converts the bulk of an odd-width row on the frame's
// memory and its last column in scratch, and the last column still gets its whole row's carry.
#ifndef PIMCONV_FRAME_ROW_CARRY_H
#define PIMCONV_FRAME_ROW_CARRY_H

#include <cstdint>

#include "frame/walk.h"

namespace pimconv::frame {

// What a row's pixels so far leave to the next pixel, per channel: the sum of their quotients
// modulo 8 (0..7). A row starts with all three at zero.
struct Rgb16Carry {
  uint8_t red, green, blue;
};

// YV12 to RGB555 and RGB565 by the form the exports are built with, bytes as the exports give
// them, except that row r of the call (in walking order; an odd height's extra row counts, so
// 2 x passes entries) starts from carries[r] and leaves there its carry after the columns the call
// covers.
void Yv12ToRgb555Carrying(const FromYv12Args& a, Rgb16Carry* carries);
void Yv12ToRgb565Carrying(const FromYv12Args& a, Rgb16Carry* carries);

}  // namespace pimconv::frame

#endif
