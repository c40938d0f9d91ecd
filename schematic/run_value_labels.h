// The run-time value labels of a circuit window's components: the currents
// through their pins, the power they dissipate, generate and store, and the
// operating condition of semiconductors. A rebuild after a run decides which
// labels each component has and gives each a slot of the component's
// value-text records, so a label the user dragged keeps its offset across
// runs (the records are what the circuit file stores). The values come from
// a source the run fills.
#pragma once

#include <complex>
#include <string>
#include <vector>

#include "circuit/component_def.h"
#include "core/commands/command_ids.h"

namespace orvx {

class CCirDoc;
struct ComponentItem;

// Label flags (the first field of a value-text record).
inline constexpr int kLabelStoredPower = 0x1, kLabelGeneratedPower = 0x2, kLabelDissipatedPower = 0x4,
                     kLabelCurrent = 0x8, kLabelCondition = 0x10, kLabelKeptHidden = 0x20,
                     kLabelPowerHidden = 0x40, kLabelCurrentHidden = 0x80, kLabelConditionHidden = 0x100;
// Display modes (DM_LAST, DM_RMS, DM_AVG, DM_PEAK).
inline constexpr int kShowLast = 0, kShowRms = 1, kShowAverage = 2, kShowPeak = 3;
// The circuit's display switch of CURRENT, POWER or CONDITIN.
inline int RunValueSwitch(int command) {
  return command == kCmdShowCurrent ? 2 : command == kCmdShowPower ? 3 : 4;
}

// One value of a run: RMS, average and peak over a transient run, the last
// value, and the last value of the dynamic AC display.
struct RunValueBlock {
  double rms = 0, average = 0, peak = 0;
  std::complex<double> last{}, lastDynamicAC{};
  // The value a display mode shows: RMS, average and peak only for the
  // values of a transient run (analysis kind 0); otherwise the last value,
  // in the dynamic AC display the last dynamic-AC value.
  std::complex<double> Select(int displayMode, int analysisKind, bool dynamicAC) const;
};

// "SAT", "ON", "OFF", "HOT", "ZENER", "LIN", "WEAK", "TRANS", "SUB", "ACC"
// for 1 to 10; "" for any other index.
const char* ConditionName(int index);

// The pins of a component type whose currents are labelled, by the name
// the run gives each current ("I" at the first pin of a two-pin part; IB,
// IC ... of the pins that carry them): the current-reference pins a current
// arrow follows. None for types without pin currents.
struct CurrentReferencePin {
  const char* name;
  int pin;
};
std::vector<CurrentReferencePin> CurrentReferencePins(int type, int analysisKind);

// What the run left for a part: its powers and condition, and the current
// of a named pin (IB, IC ... or I for a two-pin part); false when the part
// has no run values.
class IRunValueSource {
 public:
  virtual ~IRunValueSource() = default;
  virtual bool PartValues(const ComponentItem* part, RunValueBlock* dissipated, RunValueBlock* stored,
                          RunValueBlock* generated, int* condition) = 0;
  virtual bool PinCurrent(const ComponentItem* part, const char* name, RunValueBlock* value) = 0;
  // A transformer's winding (0 the one at pins 2 and 3, 1 the one at pins
  // 0 and 1): its current and the power it stores; false when the run
  // keeps none.
  virtual bool WindingValues(const ComponentItem* /*part*/, int /*winding*/, RunValueBlock* /*current*/,
                             RunValueBlock* /*stored*/) {
    return false;
  }
};

// A label of the last rebuild: its part and record slot, its values.
struct RunValueLabel {
  ComponentItem* part = nullptr;
  int slot = 0;
  int flags = 0;
  GridPoint anchor{0, 0};
  std::string name;       // the current's name ("I", "IB" ...)
  RunValueBlock valueA;   // the current, or the dissipated power
  RunValueBlock valueB;   // the generated power
  RunValueBlock valueC;   // the stored power
  int condition = 0;
};

// Rebuilds the labels of the shown components of a section (top level):
// the type decides the labels, the part's ShowCurrent, ShowPower and
// ShowCondition switches add the hidden bits, and of two parts joined
// alone at a node only the first labels their common current. A
// transformer labels each winding: the power it stores at its first pin,
// its current beside the winding. analysisKind
// is the run's (135 sample-and-hold has no current in AC and stability
// runs).
std::vector<RunValueLabel> BuildRunValueLabels(CCirDoc& document, int section, int analysisKind,
                                               IRunValueSource& source);

// The texts a label shows (lines joined by CR LF; "" draws nothing):
// currents as "name=value" when CURRENT is on, the non-zero powers "pg=",
// "pd=", "ps=" when POWER is on, the condition when CONDITIN is on.
struct RunValueDisplay {
  bool current = false, power = false, condition = false;
  int mode = kShowLast;
  int analysisKind = 0;
  bool dynamicAC = false;
  // Formats a value (magnitude when complex); none: "%g".
  std::string (*format)(std::complex<double> value) = nullptr;
};
std::string RunValueLabelText(const RunValueLabel& label, const RunValueDisplay& display);

// RESETNODEPOS's share: every moved label goes back to its anchor and shows
// again, and every part's three show switches go on.
void ResetRunValueLabels(CCirDoc& document);

}  // namespace orvx
