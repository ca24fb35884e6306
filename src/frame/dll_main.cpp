// The load-time step of the Windows DLL: the loader's process-attach notification builds the
// colour tables once. Thread notifications are switched off, as nothing is kept per thread.
#include <windows.h>

#include "convert/color_tables.h"
#include "frame/load_step.h"

namespace pimconv::frame {

extern const char g_loadStepAnchor = 0;

}  // namespace pimconv::frame

extern "C" BOOL WINAPI DllMain(HINSTANCE module, DWORD reason, LPVOID /*reserved*/) {
  if (reason == DLL_PROCESS_ATTACH) {
    pimconv::BuildColorTables();
    DisableThreadLibraryCalls(module);
  }
  return TRUE;
}
