// The end of a run: what the context hands to the schematic (final node
// values, the last state of the animated parts) and what it frees. The
// work that belongs to later layers (display objects, section display
// records, the generated-circuit clearing, run-wide tables of the text
// reader, the digital engine and the run statistics) is reached through
// the teardown host, whose defaults are headless.
#pragma once

#include <cstdint>
#include <vector>

namespace orvx {

class CThread;
class CDevice;
struct ComponentItem;

inline constexpr int kPromptReady = 17909;            // status prompt after a run
inline constexpr unsigned kClearKeepForRerun = 2039;  // generated-circuit clearing flags
inline constexpr unsigned kClearKeepForDisplay = 2047;

// One node-value entry of a section's display records.
struct NodeDisplayEntry {
  std::int32_t node = 0;
  std::int32_t digital = 0;
  double values[3] = {0, 0, 0};  // real; real and imaginary in dynamic AC; or the digital state
};

class IRunTeardownHost {
 public:
  virtual ~IRunTeardownHost() = default;
  // The main frame shows run values on the schematic.
  virtual bool ShowsRunValues() { return false; }
  // The schematic's display state.
  virtual int DisplayedSection(CThread&) { return -1; }
  virtual int FirstVisibleSection(CThread&) { return -1; }
  virtual bool NoDisplayState(CThread&) { return false; }
  // The display records of a section (null when it has none); the list
  // stays the circuit's.
  virtual std::vector<NodeDisplayEntry>* SectionDisplayRecords(CThread&, int /*section*/) { return nullptr; }
  virtual void MarkStoredValues(CThread&) {}
  // Frees the generated circuit keeping what the flags select.
  virtual void ClearGenerated(CThread&, unsigned /*flags*/) {}
  // Run-wide tables of other layers.
  virtual void FreeTimedRandomValues(CThread&) {}
  // Default: the engine's run-statistics table (value_statistics.h), whose
  // entries point into the records about to be freed.
  virtual void FreeStatisticsTable();
  virtual void ReleaseSpiceRunData(CThread&) {}
  virtual void FreeModelTables(CThread&) {}
  virtual void FreeDigitalStimulusTables(CThread&) {}
  // Live states of the animated parts, owned by their components
  // (circuit/live_states.h): made for a display device's family, filled
  // from the run's device, the motor's paint time reset; a state deleted
  // for a fresh one is reset in place. Make returns false when the state
  // could not be made.
  virtual bool HasDisplayObject(ComponentItem* item);
  virtual bool MakeDisplayObject(CThread& run, ComponentItem* item, CDevice* device, int family);
  virtual void DeleteDisplayObject(ComponentItem* item);
  virtual void UpdateDisplayObject(CThread& run, ComponentItem* item, CDevice* device, int family);
  virtual void ResetMotorPaintTime(ComponentItem* item);
};

IRunTeardownHost& GetRunTeardownHost();
// Non-owning; null restores the headless host.
void SetRunTeardownHost(IRunTeardownHost* host);

}  // namespace orvx
