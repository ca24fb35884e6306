/*
 * Shrinks pictures to thumbnails and pastes them, with their labels, onto one grey grid. Add
 * scales through the library's resizer and keeps a cell only when that succeeds. Render then sizes
 * the sheet from the number of cells and draws them in the order they were added. Drawing does no
 * bounds checks: it relies on thumbnails and labels having been cut to the cell size first.
 */
#include "contact_sheet.h"

#include <algorithm>
#include <cstring>

#include "font.h"
#include "pimconv.hpp"

namespace pimconv::tool {

namespace {

constexpr int kColumns = 6;
constexpr int kThumbWidth = 192, kThumbHeight = 144;
constexpr int kGap = 8;  // around cells and between picture and label
constexpr int kLabelHeight = kGlyphHeight + 2;
// Each cell brings the gap to its right and below it; Render adds one more at the left and top.
// Six columns make a sheet 8 + 6 * 200 = 1208 pixels wide.
constexpr int kCellWidth = kThumbWidth + kGap,
              kCellHeight = kThumbHeight + kGap + kLabelHeight + kGap;
constexpr uint8_t kBackground = 40, kInk = 230;

void Fill(Image& im, int x, int y, int w, int h, uint8_t value) {
  for (int r = y; r < y + h; ++r) std::memset(im.Row(r) + x * 3, value, static_cast<size_t>(w) * 3);
}

void DrawText(Image& im, int x, int y, const std::string& text) {
  // Each glyph takes one blank column more than its width. A longer label keeps fits - 2
  // characters plus two dots, exactly filling the room.
  const int fits = kThumbWidth / (kGlyphWidth + 1);
  const std::string shown =
      static_cast<int>(text.size()) <= fits ? text : text.substr(0, fits - 2) + "..";
  for (char c : shown) {
    const uint8_t* rows = GlyphRows(c);
    for (int r = 0; r < kGlyphHeight; ++r) {
      for (int b = 0; b < kGlyphWidth; ++b) {
        if (rows[r] & (0x10 >> b)) std::memset(im.Row(y + r) + (x + b) * 3, kInk, 3);
      }
    }
    x += kGlyphWidth + 1;
  }
}

}  // namespace

bool ContactSheet::Add(const std::string& label, const Image& picture, std::string& error) {
  const Image bgr = picture.bytesPerPixel == 3 ? picture : Repack(picture, 3);
  // The smaller ratio keeps the aspect: 1366x768 gives min(0.1406, 0.1875), so the thumbnail is
  // 192x108.
  const double scale = std::min(static_cast<double>(kThumbWidth) / bgr.width,
                                static_cast<double>(kThumbHeight) / bgr.height);
  // Rounding could bring the short side of a very thin picture to 0, hence the lower bound of 1.
  const int w = std::clamp(static_cast<int>(bgr.width * scale + 0.5), 1, kThumbWidth);
  const int h = std::clamp(static_cast<int>(bgr.height * scale + 0.5), 1, kThumbHeight);
  Image thumb{w, h, 3, std::vector<uint8_t>(static_cast<size_t>(w) * h * 3)};
  Frame src, dst;
  Resizer resizer;
  Status status = src.Layout(PIMCONV_FORMAT_BGR24, bgr.width, bgr.height,
                             const_cast<uint8_t*>(bgr.bytes.data()), bgr.bytes.size());
  if (status)
    status = dst.Layout(PIMCONV_FORMAT_BGR24, w, h, thumb.bytes.data(), thumb.bytes.size());
  if (status) status = resizer.resize(src, dst);
  if (!status) {
    error = "contact sheet, " + label + ": " + status.text();
    return false;
  }
  cells_.push_back({label, std::move(thumb)});
  return true;
}

Image ContactSheet::Render() const {
  const int count = static_cast<int>(cells_.size());
  const int columns = std::max(1, std::min(kColumns, count));
  // Rounds up: 14 cells in 6 columns take (14 + 5) / 6 = 3 rows. With no cells this is 0, and the
  // sheet gets room for one blank cell.
  const int rows = (count + columns - 1) / columns;
  Image sheet{kGap + columns * kCellWidth, kGap + std::max(1, rows) * kCellHeight, 3, {}};
  sheet.bytes.assign(static_cast<size_t>(sheet.width) * sheet.height * 3, kBackground);
  for (int i = 0; i < count; ++i) {
    const Cell& cell = cells_[static_cast<size_t>(i)];
    const int x = kGap + (i % columns) * kCellWidth, y = kGap + (i / columns) * kCellHeight;
    Fill(sheet, x, y, kThumbWidth, kThumbHeight, 0);
    const Image& t = cell.thumbnail;
    const int tx = x + (kThumbWidth - t.width) / 2, ty = y + (kThumbHeight - t.height) / 2;
    for (int r = 0; r < t.height; ++r) {
      std::memcpy(sheet.Row(ty + r) + tx * 3, t.Row(r), static_cast<size_t>(t.width) * 3);
    }
    DrawText(sheet, x, y + kThumbHeight + kGap, cell.label);
  }
  return sheet;
}

}  // namespace pimconv::tool
