// The demo's contact sheet: every result scaled into a cell of its own, side by side in rows,
// each labelled with its name.
#ifndef PIMCONV_TOOLS_CONTACT_SHEET_H
#define PIMCONV_TOOLS_CONTACT_SHEET_H

#include <string>
#include <vector>

#include "picture.h"

namespace pimconv::tool {

class ContactSheet {
 public:
  // Scales the picture (B, G, R(, X)) to fit a cell right away; only the small copy is kept.
  // False with a message in `error` when the library refuses it.
  bool Add(const std::string& label, const Image& picture, std::string& error);
  Image Render() const;  // B, G, R

 private:
  struct Cell {
    std::string label;
    Image thumbnail;
  };
  std::vector<Cell> cells_;
};

}  // namespace pimconv::tool

#endif
