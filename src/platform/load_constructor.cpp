// The load-time step for shared objects and static links: a constructor that the loader (or the
// program's start-up code) runs before main and before any export of the library can be called.
#include "convert/color_tables.h"
#include "platform/load_step.h"

namespace pimconv::platform {

extern const char g_loadStepAnchor = 0;

namespace {

__attribute__((constructor)) void RunLoadStep() { BuildColorTables(); }

}  // namespace

}  // namespace pimconv::platform
