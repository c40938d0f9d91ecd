// Registering one family: each of its descriptor's slots goes to the
// engine's table or hook it fills.

#include <algorithm>
#include <vector>

#include "catalog/component_type.h"
#include "devices/common/family_load.h"
#include "devices/common/preparation.h"
#include "engine/analysis/ac/noise.h"
#include "engine/analysis/file_source_hooks.h"
#include "engine/analysis/line_histories.h"
#include "engine/analysis/time_breakpoints.h"
#include "engine/analysis/transient.h"
#include "engine/context/ac_system.h"
#include "engine/devices/family_table.h"
#include "engine/gen/info_listing.h"
#include "engine/gen/mosfets.h"
#include "engine/solve/solve_types.h"

namespace orvx {
namespace {
// Copies a service into its hook when the family supplies one. A null slot leaves the hook alone,
// so registering a family without, say, a line routine does not erase the one an earlier family
// installed. When two families fill the same slot, the later registration wins.
template <class Hook>
void Fill(Hook& hook, Hook service) {
  if (service) hook = service;
}

void RegisterRunServices(const FamilyRunServices& services) {
  TransientHooks& run = TranHooks();
  Fill(run.updateSourceValues, services.updateSourceValues);
  Fill(run.prepareSources, services.prepareSources);
  Fill(run.maxSourceStep, services.maxSourceStep);
  Fill(run.lineAccept, services.lineAccept);
  Fill(run.lineTruncate, services.lineTruncate);
  Fill(run.lineFree, services.lineFree);
  Fill(run.switchStepLimit, services.switchStepLimit);
  Fill(run.switchesChanged, services.switchesChanged);
  Fill(run.acceptTimers, services.acceptTimers);
  Fill(run.resetTimers, services.resetTimers);
  Fill(run.setConvolutionSamples, services.setConvolutionSamples);
  Fill(run.restartSampleHolds, services.restartSampleHolds);
  Fill(SolveHooks().clearSampleHoldFlags, services.clearSampleHoldFlags);
  // Unlike the other hooks, the first family to supply this one keeps it, so for this slot the
  // order of registration works the other way round.
  if (!SolveHooks().reevaluateSources) Fill(SolveHooks().reevaluateSources, services.reevaluateSources);
  Fill(FileSources().load, services.loadFileSources);
  Fill(FileSources().reset, services.resetFileSources);
  Fill(FileSources().accept, services.acceptFileSources);
  // The three line routines go over as one set as soon as one of them is present, so a family that
  // supplies just some of them passes null for the rest.
  if (services.lineStartTransient || services.lineAcceptTimePoint || services.lineShiftHistory)
    RegisterTransmissionLineRoutines(
        {services.lineStartTransient, services.lineAcceptTimePoint, services.lineShiftHistory});
}
// Each family's entries join the listing's data files once, after those
// already there.
void AddDataFileEntries(void (*entries)(CThread&, InfoDataFiles&)) {
  // Remembers which routines are already chained, compared by function address. Without it,
  // registering a family again would wrap the listing once more and its entries would appear
  // twice.
  static std::vector<void (*)(CThread&, InfoDataFiles&)> added;
  if (std::find(added.begin(), added.end(), entries) != added.end()) return;
  added.push_back(entries);
  // Swapping in an empty set is how the current hooks are obtained. The whole set must go back at
  // the end, or the listing would lose its other hooks too.
  InfoListingHooks listing = SetInfoListingHooks({});
  // The capture copies the old routine before the assignment replaces it. Each wrapper runs its
  // predecessor first and then appends, so entries come out in registration order.
  listing.dataFiles = [previous = listing.dataFiles, entries](CThread& t, bool instances) {
    InfoDataFiles files = previous ? previous(t, instances) : InfoDataFiles{};
    entries(t, files);
    return files;
  };
  SetInfoListingHooks(std::move(listing));
}
}  // namespace

// Slots left null in the descriptor are skipped, so a family fills in just what it supports. The
// operations are registered unconditionally, and the per-family tables are indexed by the same
// family number.
void RegisterFamily(const FamilyDescriptor& family) {
  RegisterFamilyOperations(family.family, family.header);
  for (const FamilyCheckStep& step : family.modelChecks) RegisterCheckStep(step.step, step.run);
  for (const FamilyTemperatureStep& step : family.temperatureUpdates)
    RegisterTemperatureStep(step.step, step.run);
  if (family.acStamp) RegisterACRoutine(family.family, family.acStamp);
  if (family.noise) RegisterNoiseRoutine(family.family, family.noise);
  if (family.truncation) SolveHooks().familyTruncation[family.family] = family.truncation;
  if (family.historyShift) SolveHooks().familyHistoryShift[family.family] = family.historyShift;
  if (family.failureValues.values)
    AddFailureValues(family.failureValues.firstKind, family.failureValues.lastKind,
                     family.failureValues.values);
  for (BreakpointSource source : family.breakpointSources) RegisterBreakpointSource(source);
  if (family.generation.generate) RegisterGenerateHandler(family.generation.op, family.generation.generate);
  RegisterRunServices(family.run);
  if (family.prepareNewDevice) SetNewDeviceSetup(family.family, family.prepareNewDevice);
  if (family.coupling) RegisterCouplingRoutine(family.coupling);
  if (family.listDataFiles) AddDataFileEntries(family.listDataFiles);
  RecordFamilyDescriptor(family);
}

}  // namespace orvx
