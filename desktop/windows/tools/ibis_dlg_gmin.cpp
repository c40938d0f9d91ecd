// The program's GMIN for the IBIS translator window, apart from the window
// code: the run context's headers do not mix with the window framework's.
#include "core/numbers/evaluate_text.h"
#include "engine/context/thread.h"
#include "shell/main_window/global_settings.h"

namespace orvx {

double ProgramGmin() {
  CThread* global = GetGlobalSettings();
  if (!global) return 0;
  ApplyGlobalSettings(global, 1);
  return global->options.GMIN;
}

}  // namespace orvx
