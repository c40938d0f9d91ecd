/*
 * Ends a run in one context: its last values go to the schematic, then the devices, matrices,
 * vectors and tables are freed. FreeRunData sets the order, because the display steps read records
 * and vectors that the later steps release. Animated parts are refreshed from the family lists,
 * and node values are copied into the section's display records by StoreNodeDisplayValues. Work
 * belonging to other layers goes through one replaceable host, whose default methods below build
 * and fill the live states themselves.
 */
#include "engine/analysis/documents/run_teardown.h"

#include "core/services/services.h"
#include "engine/context/documents.h"
#include "engine/context/run_host.h"
#include "engine/context/thread.h"
#include "engine/devices/family_descriptor.h"
#include "engine/devices/family_table.h"
#include "engine/run/live_state_fills.h"
#include "engine/run/value_statistics.h"
#include "engine/spice/library_search.h"

namespace orvx {

namespace {

IRunTeardownHost g_headlessTeardownHost;
// Starts at the headless host and falls back to it on null, so GetRunTeardownHost can dereference
// it without a test.
IRunTeardownHost* g_teardownHost = &g_headlessTeardownHost;

constexpr int kDynamicAc = 6;

template <class T>
void Release(std::vector<T>& v) {
  // Swapping with an empty temporary gives the memory back; clear() alone would keep the capacity.
  std::vector<T>().swap(v);
}

}  // namespace

IRunTeardownHost& GetRunTeardownHost() { return *g_teardownHost; }
void SetRunTeardownHost(IRunTeardownHost* host) { g_teardownHost = host ? host : &g_headlessTeardownHost; }

bool IRunTeardownHost::HasDisplayObject(ComponentItem* item) { return item && item->DisplayObject(); }

// A new state is filled at once from the device, so a caller that only makes the object already
// has current values in it.
bool IRunTeardownHost::MakeDisplayObject(CThread& run, ComponentItem* item, CDevice* device, int family) {
  LiveState* state = MakeLiveStateFor(item, family);
  if (!state) return false;
  FillLiveState(*state, device, family, run);
  return true;
}

void IRunTeardownHost::DeleteDisplayObject(ComponentItem* item) { SetLiveState(item, nullptr); }

// A display object that is not a LiveState is left as it is.
void IRunTeardownHost::UpdateDisplayObject(CThread& run, ComponentItem* item, CDevice* device, int family) {
  if (item && item->DisplayObject())
    if (auto* state = dynamic_cast<LiveState*>(item->DisplayObject())) FillLiveState(*state, device, family, run);
}

void IRunTeardownHost::ResetMotorPaintTime(ComponentItem* item) {
  // The first live paint then advances the rotor by the time since the
  // system started.
  if (auto* motor = LiveStateOf<MotorState>(item)) motor->lastPaintTime = 0;
}

// The leading :: picks the free function; the bare name would find this method again and recurse
// without end.
void IRunTeardownHost::FreeStatisticsTable() { ::orvx::FreeStatisticsTable(); }

// The order matters: display objects and the statistics table go before FreeDevices, since both
// depend on the device records, and the node values are stored before the vectors and
// runPlotDocument are dropped. A nonzero final also releases the run-wide reader data and permits
// the storing of node values.
void CThread::FreeRunData(int final) {
  IRunTeardownHost& host = GetRunTeardownHost();
  CG2DDoc* plot = runPlotDocument;
  dcSolve = 0;
  // The animated parts keep showing the state the run ended in.
  if (threadIndex == 0 && documentKind == kDocSchematic && plot) RefreshDisplayObjects();
  ForgetLiveValues(this);

  Services::Status().SetPrompt(Services::Strings().GetString(kPromptReady));
  host.FreeTimedRandomValues(*this);
  FreeIntervalRandoms();
  ReportPassError();
  activeFamilyCount = 0;
  host.FreeStatisticsTable();
  for (CNodeList& list : modelLists) list.FreeAll();
  runTimeModels = 0;  // goes with the bound models
  FreeDevices(final);

  FreeAnalysisMatrices();
  if (final) {
    host.ReleaseSpiceRunData(*this);
    // The library parameter lines replayed for the contexts of this run.
    LibraryList::ClearParamLineCache();
  }

  // Entry 0 of solution is no node, so a size of 1 means no analog result; digital nodes alone
  // still count as one.
  const bool produced = solution.size() > 1 || digitalNodeCount > 0;
  // The generated circuit is cleared once on either path, as StoreNodeDisplayValues does its own
  // clearing when final is set.
  if (final && produced)
    StoreNodeDisplayValues(final);
  else
    host.ClearGenerated(*this, kClearKeepForRerun);

  // The plot may already point to another context, whose registration must stay.
  if (plot && plot->runContext == this) plot->runContext = nullptr;
  runPlotDocument = nullptr;
  for (std::vector<double>* v : {&solution, &previousSolution, &rhs, &startingPoint, &smallSignal,
                                 &acceptedSolution[0], &acceptedSolution[1], &state, &stateDerivative})
    Release(*v);
  stateCount = 0;
  Release(indexBuffers);
  Release(digitalStates);
  Release(previousDigitalStates);
  Release(digitalNodeStates);
  Release(digitalNames);
  vectorBytes = 0;
  host.FreeModelTables(*this);
  host.FreeDigitalStimulusTables(*this);
}

// Reads solution, smallSignal, digitalNodeStates and runPlotDocument, so it must run while they
// are still filled. With final set it also clears the generated circuit, even when no values apply
// to this context; otherwise the records are only updated in place.
void CThread::StoreNodeDisplayValues(int final) {
  IRunTeardownHost& host = GetRunTeardownHost();
  const bool showsValues = host.ShowsRunValues();
  const bool noDisplay = host.NoDisplayState(*this);
  const int section = host.DisplayedSection(*this);
  const bool applies = showsValues && !GetRunHost().BatchRun() && documentKind == kDocSchematic &&
                       threadIndex == 0 && section >= 0 && section == host.FirstVisibleSection(*this) &&
                       !noDisplay;

  // The records outlive the clearing of the generated circuit in a holder.
  std::vector<NodeDisplayEntry> held;
  if (final && applies) {
    if (std::vector<NodeDisplayEntry>* records = host.SectionDisplayRecords(*this, section)) {
      held = std::move(*records);
      records->clear();
    }
    host.MarkStoredValues(*this);
  }
  if (final) {
    // Wider than applies: batch runs and the displayed section play no part in which clearing
    // flags are chosen.
    const bool keepForDisplay = showsValues && threadIndex == 0 && !noDisplay;
    host.ClearGenerated(*this, keepForDisplay ? kClearKeepForDisplay : kClearKeepForRerun);
  }
  if (!applies) return;

  // Asked for again instead of reusing the pointer from before ClearGenerated.
  std::vector<NodeDisplayEntry>* records = host.SectionDisplayRecords(*this, section);
  if (!records) return;
  if (final) *records = held;
  const bool dynamicAc = runPlotDocument && runPlotDocument->analysisKind == kDynamicAc;
  // The highest analog node number: a solution of size 5 serves nodes 1 to 4, and an empty one
  // gives -1, so every analog node is skipped.
  const std::int64_t length = static_cast<std::int64_t>(solution.size()) - 1;
  for (std::size_t i = 0; i < records->size(); ++i) {
    NodeDisplayEntry& entry = (*records)[i];
    const std::int32_t node = entry.node;
    if (entry.digital) {
      if (node >= 1 && static_cast<std::size_t>(node) < digitalNodeStates.size())
        entry.values[0] = digitalNodeStates[node];
      continue;
    }
    if (final && i < held.size())
      for (int k = 0; k < 3; ++k) entry.values[k] = held[i].values[k];
    if (node < 1 || node > length) continue;
    // Real and imaginary parts lie in pairs by node: node 3 uses entries 6 and 7 and needs a size
    // of at least 8. A shorter vector falls back to the solution value.
    if (dynamicAc && smallSignal.size() >= 2 * static_cast<std::size_t>(node) + 2) {
      entry.values[0] = smallSignal[2 * node];
      entry.values[1] = smallSignal[2 * node + 1];
    } else {
      entry.values[0] = solution[node];
    }
  }
}

// Walks the device lists, so it has to run before FreeDevices. Devices without a schematic part
// are passed over, and a family without a descriptor counts as None.
void CThread::RefreshDisplayObjects() {
  IRunTeardownHost& host = GetRunTeardownHost();
  if (!host.ShowsRunValues()) return;
  // The display families in the order their objects are refreshed; each
  // family's descriptor says how.
  for (int family : {kFamTrafficLight, kFamAnimatedMeter, kFamMotor, kFamAnalogBar, kFamAnalogLed, kFamLed,
                     kFamSevenSeg}) {
    const FamilyDescriptor* descriptor = GetFamilyDescriptor(family);
    const DisplayRefresh refresh = descriptor ? descriptor->displayRefresh : DisplayRefresh::None;
    if (refresh == DisplayRefresh::None) continue;
    for (CDevice* record = families[family].First(); record; record = CDeviceHeader::Next(record)) {
      ComponentItem* item = record->part;
      if (!item) continue;
      switch (refresh) {
        case DisplayRefresh::MakeAgain:
          host.DeleteDisplayObject(item);
          host.MakeDisplayObject(*this, item, record, family);
          break;
        case DisplayRefresh::ResetAngle:
          // Only an object that already exists is reset and updated; none is made here.
          if (host.HasDisplayObject(item)) {
            host.ResetMotorPaintTime(item);
            host.UpdateDisplayObject(*this, item, record, family);
          }
          break;
        case DisplayRefresh::Update:
          // A part whose object cannot be made goes without one.
          if (host.HasDisplayObject(item) || host.MakeDisplayObject(*this, item, record, family))
            host.UpdateDisplayObject(*this, item, record, family);
          break;
        case DisplayRefresh::None:
          break;
      }
    }
  }
  RefreshRelayDisplays();
}

// Relays do not go through the descriptor's refresh kind: each one's object is always deleted and
// made again from the device.
void CThread::RefreshRelayDisplays() {
  IRunTeardownHost& host = GetRunTeardownHost();
  if (!host.ShowsRunValues()) return;
  for (CDevice* record = families[kFamRelay].First(); record; record = CDeviceHeader::Next(record)) {
    if (!record->part) continue;
    host.DeleteDisplayObject(record->part);
    host.MakeDisplayObject(*this, record->part, record, kFamRelay);
  }
}

}  // namespace orvx
