// The load-time step of the Windows DLL: the loader's process-attach notification builds the
// colour tables once. Thread notifications are switched off, as nothing is kept per thread.
#include <windows.h>

#include "convert/color_tables.h"
#include "platform/load_step.h"

namespace pimconv::platform {

extern const char g_loadStepAnchor = 0;

}  // namespace pimconv::platform

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    pimconv::BuildColorTables();
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}
