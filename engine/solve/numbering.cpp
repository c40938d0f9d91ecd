// Numbering of the branch-current unknowns that follow the node voltages.
#include "engine/devices/core_records.h"
#include "engine/devices/family_table.h"
#include "engine/devices/load_context.h"
#include "engine/solve/solve_types.h"
#include "engine/solve/solver_state.h"

namespace orvx {
namespace {

bool LinkedToFunctionSource(CDevice* d) {
  CBranchRecord* b = BranchOf(d);
  return b && b->linkedFunctionSource;
}

// Branch counts of the kinds that own 0, 1, 1 and 2 branches in turn.
int CountByKindOffset(int kind, int first) {
  // With first = 26, kind 29 has offset 3 and owns 2 branches; kinds 25 and 30 fall outside and
  // own none.
  static constexpr int kCounts[4] = {0, 1, 1, 2};
  const int offset = kind - first;
  return offset >= 0 && offset < 4 ? kCounts[offset] : 0;
}

}  // namespace

// Hands out numbers from nodeCount + 1 in the fixed family order below and returns the last one
// used: with 10 nodes the first inductor gets 11. Repeating it on an unchanged circuit gives the
// same numbers, which matters because SetUp runs it several times.
int NumberBranchUnknowns(LoadContext& load) {
  int next = load.nodeCount;
  // From next = 12, a count of 2 gives branches 13 and 14. The numbers are used up even when the
  // device has no branch record, and a count of 0 leaves the record's old branch in place.
  auto give = [&next](CDevice* d, int count) {
    CBranchRecord* b = BranchOf(d);
    if (count >= 1 && b) b->branch = next + 1;
    if (count >= 2 && b) b->branch2 = next + 2;
    next += count;
  };
  auto each = [&load](int family, auto visit) {
    for (CDevice* d = load.families[family].First(); d; d = CDeviceHeader::Next(d)) visit(d);
  };
  // 0 for a device without a record matches none of the kinds tested below, so it gets no branch.
  auto kindOf = [](CDevice* d) {
    CBranchRecord* b = BranchOf(d);
    return b ? b->recordKind : 0;
  };

  each(kFamInductor, [&](CDevice* d) {
    if (!LinkedToFunctionSource(d)) give(d, 1);
  });
  for (int family : {static_cast<int>(kFamSineSource), static_cast<int>(kFamPulseSource),
                     static_cast<int>(kFamUserSource), static_cast<int>(kFamWavSource)})
    each(family, [&](CDevice* d) { give(d, 1); });
  each(kFamSpiceSource, [&](CDevice* d) { give(d, kindOf(d) == 30 ? 1 : 0); });
  each(kFamDependentSource, [&](CDevice* d) { give(d, CountByKindOffset(kindOf(d), 26)); });
  each(kFamSpicePoly, [&](CDevice* d) {
    const int kind = kindOf(d);
    give(d, kind == 52 || kind == 53 ? 1 : 0);
  });
  // A separate pass, because a controlling source may stand later in this same family and must
  // have its number before it is copied.
  each(kFamSpicePoly, [&](CDevice* d) {
    CBranchRecord* b = BranchOf(d);
    if (!b) return;
    for (int i = 0; i < 5; ++i) {
      CBranchRecord* control = b->controlSources[i] ? BranchOf(b->controlSources[i]) : nullptr;
      if (control) b->controlBranches[i] = control->branch;
    }
  });
  each(kFamFunctionSource, [&](CDevice* d) {
    CBranchRecord* b = BranchOf(d);
    give(d, b && b->kindMark == '%' ? 1 : 0);
  });
  each(kFamSampleAndHold, [&](CDevice* d) { give(d, 1); });
  each(kFamTableSource, [&](CDevice* d) { give(d, CountByKindOffset(kindOf(d), 39)); });
  each(kFamLaplaceSource, [&](CDevice* d) { give(d, CountByKindOffset(kindOf(d), 31)); });
  each(kFamTable3Source, [&](CDevice* d) { give(d, CountByKindOffset(kindOf(d), 43)); });
  each(kFamTransmissionLine, [&](CDevice* d) { give(d, 2); });
  each(kFamLossyLine, [&](CDevice* d) { give(d, 2); });
  each(kFamDac, [&](CDevice* d) { give(d, 1); });
  // Inductors skipped at the start share the branch of their source, so this waits until the
  // function sources are numbered. otherLinkedSource takes precedence; an owner without a record
  // gives 0, the ground row.
  each(kFamInductor, [&](CDevice* d) {
    CBranchRecord* b = BranchOf(d);
    if (!b || !b->linkedFunctionSource) return;
    CBranchRecord* owner = BranchOf(b->otherLinkedSource ? b->otherLinkedSource : b->linkedFunctionSource);
    b->branch = owner ? owner->branch : 0;
  });
  return next;
}

// AC and stability analyses take two equations per unknown, so 12 unknowns give 24. SetUp keeps
// the undoubled count in equationCount and sizes the matrix and vectors with this one.
int CountEquations(LoadContext& load) {
  const int count = NumberBranchUnknowns(load);
  return load.analysisKind == kAnalysisAC || load.analysisKind == kAnalysisStability ? 2 * count : count;
}

int CSolverState::NumberBranchEquations() { return NumberBranchUnknowns(*load_); }
int CSolverState::EquationCount() { return CountEquations(*load_); }

}  // namespace orvx
