// The load-time step: the colour tables are built once, before any export can be called.
// Where it runs from depends on the platform: an ELF constructor (load_constructor.cpp) or the
// Windows DLL entry routine. Each of those defines g_loadStepAnchor.
#ifndef PIMCONV_PLATFORM_LOAD_STEP_H
#define PIMCONV_PLATFORM_LOAD_STEP_H

namespace pimconv::platform {

extern const char g_loadStepAnchor;

}  // namespace pimconv::platform

// Placed in the file that owns the tables: a reference to the anchor makes a static link pull in
// the object that runs the step, whenever it pulls in the tables.
#define PIMCONV_LINK_LOAD_STEP                                                         \
  [[maybe_unused]] __attribute__((used)) static const char* const kLinkLoadStep = \
      &::pimconv::platform::g_loadStepAnchor;

#endif
