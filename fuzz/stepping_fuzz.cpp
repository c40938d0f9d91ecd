// Stepped quantities as the user types them: the first byte picks the two
// records' methods and nested or simultaneous stepping; the lines that
// follow are each record's designation, From, To and step (or value list).
// The table is checked and counted, then its cases walked (at most 1,000:
// the harness bounds only its own loop).
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "engine/analysis/stepping/stepping_run.h"
#include "engine/context/thread.h"
#include "fuzz/fuzz_root.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace orvx;
  fuzz::UseScratchRoot();
  if (size == 0) return 0;
  const unsigned selector = data[0];
  static double cells[2];
  SteppingHooks().findTarget = [](CThread&, const CStepping& r) {
    SteppingTarget t;
    if (r.lookupName == "R1") t.value = &cells[0];
    if (r.lookupName == "R2") t.value = &cells[1];
    return t;
  };
  std::istringstream lines(std::string(reinterpret_cast<const char*>(data) + 1, size - 1));
  CStepping records[2];
  const std::uint32_t methods[] = {kStepLinear, kStepLog, kStepList, kStepLinear};
  for (int i = 0; i < 2; ++i) {
    std::string designation;
    std::getline(lines, designation);
    records[i].ParseDesignation(designation);
    (void)records[i].GetDescription();
    (void)records[i].GetParamName(false);
    records[i].flags = (records[i].flags & ~kSteppingMethodMask) | methods[(selector >> (2 * i)) & 3];
    std::getline(lines, records[i].fromText);
    std::getline(lines, records[i].toText);
    std::getline(lines, records[i].stepText);
  }
  CThread context;
  SteppingTable table{records, (selector & 0x10) != 0};
  if (SetupSteps(table, context, 0) == 0 && SaveSteppedOriginals(table, context, 0) == 0 &&
      SetFirstStepValues(table, context, 0) == 0) {
    for (int c = 0; c < table.stepCases && c < 1000; ++c) {
      int regenerate = 0, symbolic = 0;
      if (ApplySteps(table, context, 0, true, &regenerate, &symbolic) != 0) break;
    }
    RestoreSteppedValues(table, context, 0);
  }
  for (CStepping& r : records) {
    r.SortList();
    r.UnbindAll();
  }
  SteppingHooks() = {};
  return 0;
}
