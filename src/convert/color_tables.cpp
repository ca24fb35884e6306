#include "convert/color_tables.h"

#include "platform/load_step.h"

namespace pimconv {

ColorTables g_colorTables;

namespace {

// Running values instead of products: each entry is the previous one plus the multiplier.
void FillTable(int32_t (&table)[256], int32_t zeroIndex, int32_t multiplier) {
  int32_t value = -zeroIndex * multiplier;
  for (int32_t& entry : table) {
    entry = value;
    value += multiplier;
  }
}

}  // namespace

void BuildColorTables() {
  FillTable(g_colorTables.y, kLumaZero, kYFactor);
  FillTable(g_colorTables.vr, kChromaZero, kVrFactor);
  FillTable(g_colorTables.vg, kChromaZero, kVgFactor);
  FillTable(g_colorTables.ug, kChromaZero, kUgFactor);
  FillTable(g_colorTables.ub, kChromaZero, kUbFactor);
}

// Whoever links the tables links the step that fills them (matters for the static library).
PIMCONV_LINK_LOAD_STEP

}  // namespace pimconv
