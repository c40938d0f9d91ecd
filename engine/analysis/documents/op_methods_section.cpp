/*
 * Reads and writes the circuit file's OPMethods sections, which hold, for each analysis kind, an
 * ordered list of operating-point methods with a time and an iteration count. One handler serves
 * both directions: it finds the lists for the file, then writes one section per kind the target
 * version keeps, or reads the lines of one section into the list its ANALYSIS line names.
 * RegisterOPMethodsSection must run before a circuit file is handled for the section to reach this
 * code.
 */
#include "engine/analysis/documents/op_methods_section.h"

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "catalog/analysis_kinds.h"
#include "circuit/file/circuit_file.h"
#include "core/profile/profile_names.h"
#include "core/profile/value_encodings.h"
#include "engine/context/documents.h"
#include "engine/op/op_methods.h"

namespace orvx {

namespace {

std::mutex g_lock;
OPMethodListsResolver g_resolver;

OPMethodList* ListsOf(CircuitFileContext& file) {
  OPMethodListsResolver resolver;
  {
    std::lock_guard hold(g_lock);
    // Copied under the lock and called outside it, so a resolver may itself register another
    // without a deadlock. Once one is set, its answer is final, even null.
    resolver = g_resolver;
  }
  if (resolver) return resolver(file);
  auto* document = dynamic_cast<CCTDoc*>(file.document);
  return document ? document->opMethods : nullptr;
}

// The analysis kinds whose lists a target version keeps: 11.0 adds only
// Stability; the distortion and dynamic lists come with 11.1.
std::vector<int> WrittenKinds(std::uint32_t version) {
  if (version < FileVersion(9, 0)) return {};
  if (version < FileVersion(11, 0)) return {kAnalysisTransient, kAnalysisAC, kAnalysisDC};
  if (version < FileVersion(11, 1)) return {kAnalysisTransient, kAnalysisAC, kAnalysisDC, kAnalysisStability};
  return {0, 1, 2, 3, 4, 5, 6, 7};
}

int WriteLists(CircuitFileContext& file, const OPMethodList* lists) {
  for (int kind : WrittenKinds(file.version)) {
    const OPMethodList& list = lists[kind];
    file.WriteSectionHeader("OPMethods");
    file.WriteAnalysis(kind);
    for (int slot = 0; slot < kOPMethodCount; ++slot) {
      const int method = list.Method[slot];
      // Empty slots are skipped, and reading numbers the lines afresh: methods {2, -1, 0} come
      // back in slots 0 and 1.
      if (method < 0 || method >= kOPMethodCount) continue;
      char value[48];
      std::snprintf(value, sizeof value, "%d,%" PRId64, list.TimeMs[slot], list.Iterations[slot]);
      file.WriteValue(OPMethodName(method), value);
    }
  }
  return file.status;
}

bool Holds(const OPMethodList& list, int method) {
  for (int m : list.Method)
    if (m == method) return true;
  return false;
}

int ReadSection(CircuitFileContext& file, OPMethodList* lists) {
  OPMethodList* selected = nullptr;
  int slot = 0;
  char line[520], key[150], value[310];
  while (file.ReadEntryLine(line, sizeof line)) {
    SplitKeyValue(line, key, sizeof key, value, sizeof value);
    if (std::strcmp(key, "ANALYSIS") == 0) {
      const int kind = AnalysisFromKeyword(value);
      // An unknown keyword selects no list, so the lines up to the next ANALYSIS line are ignored.
      selected = kind >= 0 && kind < kOPMethodListCount ? &lists[kind] : nullptr;
      slot = 0;
      // The section gives the whole order; times and counts stay until the
      // method lines give theirs.
      if (selected)
        for (std::int32_t& m : selected->Method) m = -1;
      continue;
    }
    if (!selected || slot >= kOPMethodCount) continue;
    const int method = OPMethodFromName(key);
    // An unknown or repeated method uses no slot, so the methods after it close up.
    if (method < 0 || Holds(*selected, method)) continue;
    selected->Method[slot] = method;
    // The value "15,200" gives 15 ms and 200 iterations; an empty one leaves the slot's present
    // numbers.
    if (value[0]) {
      char* cursor = value;
      const char* time = NextCommaField(&cursor, false);
      const char* iterations = NextCommaField(&cursor, false);
      selected->TimeMs[slot] = static_cast<std::int32_t>(std::strtol(time, nullptr, 10));
      // Counts are read whole: a test of a long run may pass 2^31.
      selected->Iterations[slot] = std::strtoll(iterations, nullptr, 10);
    }
    ++slot;
  }
  return file.status;
}

}  // namespace

void SetOPMethodListsResolver(OPMethodListsResolver resolver) {
  std::lock_guard hold(g_lock);
  g_resolver = std::move(resolver);
}

int OPMethodsSection(CircuitFileContext& file) {
  OPMethodList* lists = ListsOf(file);
  // When reading, the section must still be consumed, or its lines would be left for whatever is
  // read next.
  if (!lists || file.Has(kOpenNoAnalysisWindows)) return file.Writing() ? 0 : file.SkipSection();
  return file.Writing() ? WriteLists(file, lists) : ReadSection(file, lists);
}

void RegisterOPMethodsSection() { RegisterCircuitSectionHandler(kSecOPMethods, OPMethodsSection); }

}  // namespace orvx
