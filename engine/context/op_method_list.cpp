/*
 * Translates method codes to names and back, orders a method list by measured times, and picks the
 * list that applies to a context's run. The choice rests on the modes, which come from a
 * registered source or, without one, from the context's own analysis kind. The lists belong to the
 * circuit document, so callers get a pointer into it.
 */
#include "engine/context/op_method_list.h"

#include <strings.h>

#include <atomic>

#include "engine/context/documents.h"
#include "engine/context/thread.h"

namespace orvx {

namespace {
// Atomic, so the source can be replaced while other threads ask for the modes.
std::atomic<OPMethodModesSource> g_modesSource{nullptr};
}  // namespace

const char* OPMethodName(int code) {
  static constexpr const char* kNames[kOPMethodCount] = {"Standard Newton-Raphson", "Source Stepping",
                                                         "Diagonal Gmin Stepping", "Junction Gmin Stepping",
                                                         "Pseudo Transient"};
  return code >= 0 && code < kOPMethodCount ? kNames[code] : "";
}

int OPMethodFromName(const char* name) {
  // A null name fails the loop condition at once and gives -1.
  for (int m = 0; name && m < kOPMethodCount; ++m)
    if (strcasecmp(name, OPMethodName(m)) == 0) return m;
  return -1;
}

void InitOPMethodList(OPMethodList* list) {
  if (list) *list = OPMethodList{};
}

// A selection sort: times 5, -2, 3, 0, 5 give the order 3, 2, 0, 4, 1. Read as unsigned, -2 is
// 4294967294 and goes last, while a time of 0 goes first.
void ReorderMethodsByTime(OPMethodList& list, const std::int32_t (&times)[kOPMethodCount],
                          const std::int64_t (&counts)[kOPMethodCount]) {
  bool taken[kOPMethodCount] = {};
  for (int slot = 0; slot < kOPMethodCount; ++slot) {
    // There are as many slots as methods, so an untaken one is always left and best ends up at 0
    // or more.
    int best = -1;
    for (int m = 0; m < kOPMethodCount; ++m)
      if (!taken[m] &&
          (best < 0 || static_cast<std::uint32_t>(times[m]) < static_cast<std::uint32_t>(times[best])))
        best = m;
    taken[best] = true;
    list.Method[slot] = best;
    list.TimeMs[slot] = times[best];
    list.Iterations[slot] = counts[best];
  }
}

void SetOPMethodModesSource(OPMethodModesSource source) { g_modesSource = source; }

OPMethodModes CurrentOPMethodModes(const CThread& context) {
  // Loaded once into a local, so the pointer tested is the pointer called even if the source
  // changes meanwhile.
  if (OPMethodModesSource source = g_modesSource.load()) return source(context);
  // Headless, the context's own analysis says it: a dynamic kind is the
  // dynamic mode's.
  OPMethodModes modes;
  const int kind = context.analysisKind;
  modes.dynamicMode = kind == 6 || kind == 7;
  modes.dynamicKind = modes.dynamicMode ? kind : -1;
  modes.mainKind = kind;
  return modes;
}

OPMethodList* GetCurrentOPMethodList(CThread* context) {
  CCTDoc* document = context ? context->ownerDocument : nullptr;
  if (!document) return nullptr;
  const OPMethodModes modes = CurrentOPMethodModes(*context);
  int kind = -1;
  // The order matters: analysis mode wins over dynamic mode. Outside both, a main kind of 6 or 7
  // selects no list.
  if (modes.analysisMode)
    kind = modes.mainKind;
  else if (modes.dynamicMode)
    kind = modes.dynamicKind == 6 || modes.dynamicKind == 7 ? modes.dynamicKind : -1;
  else if (modes.mainKind >= 0 && modes.mainKind <= 5)
    kind = modes.mainKind;
  // The range check is needed for analysis mode, whose main kind is taken unchecked above.
  return kind >= 0 && kind < kOPMethodListCount ? &document->opMethods[kind] : nullptr;
}

bool TestingOPMethodsOf(const CThread& context) {
  return context.runPlotDocument && context.runPlotDocument->TestingOPMethods != 0;
}

}  // namespace orvx
