// Records the engine core itself reads: the branch numbers of any record
// that owns branch-current equations, the working values of the passives,
// and the records of the dependent sources, switches and voltage- and
// current-controlled S and W switches, whose fields generation, the
// expressions and the listings read.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>

#include "core/math/complex_value.h"
#include "engine/devices/device.h"
#include "engine/devices/device_cast.h"

namespace orvx {

// What equation numbering reads and writes on a record. Families whose
// records own branch currents derive from it beside their record base.
class CBranchRecord {
 protected:
  // Records are deleted as a CDevice: a field class keeps no table
  // pointer of its own (each is 8 bytes of every record deriving from it).
  ~CBranchRecord() = default;

 public:
  // The record's kind: 26-29 dependent sources, 30 the voltage kind of a
  // SPICE source, 52/53 polynomial sources with an output branch, 39-42
  // tables, 31-34 Laplace sources, 43-46 Table3 sources.
  std::int32_t recordKind = 0;
  char kindMark = 0;  // function sources: '%' owns a branch, '#' does not
  std::int32_t branch = 0;
  std::int32_t branch2 = 0;  // the second branch (H output, second port)
  // An inductor linked to a function source record has no branch of its
  // own: it takes the other linked record's branch, else the function
  // source's.
  CDevice* linkedFunctionSource = nullptr;
  CDevice* otherLinkedSource = nullptr;
  // Polynomial sources: controlling voltage sources and their branches.
  CDevice* controlSources[5] = {};
  std::int32_t controlBranches[5] = {};
};

// The branch record of a device, or null when it has none.
inline CBranchRecord* BranchOf(CDevice* device) { return DeviceCast<CBranchRecord>(device); }
inline const CBranchRecord* BranchOf(const CDevice* device) { return BranchOf(const_cast<CDevice*>(device)); }

// Resistors, capacitors, inductors and mutual inductors: the working value
// the loads use, the nominal value it is restored from, and whether a
// parameter variation of the run (a slider, stepping) targets it. A device
// record class deriving from it overrides CDevice::AsPassive.
class CPassiveValue {
 protected:
  // Records are deleted as a CDevice: a field class keeps no table
  // pointer of its own (each is 8 bytes of every record deriving from it).
  ~CPassiveValue() = default;

 public:
  double value = 0;
  double nominalValue = 0;
  std::uint8_t varied = 0;
};
inline CPassiveValue* PassiveOf(CDevice* device) { return device ? device->AsPassive() : nullptr; }

// G (26), F (27), E (28) and H (29) sources. Control nodes b, c (for F and
// H the zero-volt sense branch between them), output nodes d, e.
class CDependentSourceRecord : public CDevice, public CBranchRecord {
 public:
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  bool CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) override;
  std::int32_t controlPlus = 0, controlMinus = 0, outputPlus = 0, outputMinus = 0;
  double gain = 0;
  double outputValue = 0;
  double current = 0;
  double power = 0;
  ComplexValue currentAc, generatedAc;  // of the last AC point
};

// Switch states.
inline constexpr int kSwitchClosed = 2;
inline constexpr int kSwitchOpen = 3;
inline constexpr int kSwitchTransition = 8;

// A switch controlled by time (1), a voltage (2) or an inductor current (3).
class CSwitchRecord : public CDevice {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  std::int32_t node1 = 0, node2 = 0;
  std::int32_t controlKind = 2;
  std::int32_t controlPlus = 0, controlMinus = 0;
  CDevice* controlInductor = nullptr;  // its branch is read through BranchOf
  double thresholdA = 0, thresholdB = 0;
  double closedConductance = 1, openConductance = 1e-12;
  std::int32_t state = 0;
  double resistance = 0;
  double current = 0, power = 0;
  ComplexValue currentAc, dissipatedAc;  // of the last AC point
  std::int32_t noiseIndex = -1;          // its thermal source in the noise table, -1 for none
};

// Model of an S or W switch.
struct SwitchModel {
  double RON = 1, ROFF = 1e6, VON = 1, VOFF = 0, VT = 0, VH = 0;
  std::int32_t hysteresis = 0;
};

// S (voltage-controlled) and W (current-controlled) switches. The smooth
// transition uses the midpoint Vm of the thresholds, Lr = ln(RON/ROFF) and
// Lm = ln(sqrt(RON*ROFF)), so that R is RON at the on threshold and ROFF at
// the off one.
class CSwitchSWRecord : public CDevice {
 public:
  bool ExpressionValue(RecordRead read, std::string_view name, void** address) override;
  int NoiseSourceIndex(int source) const override;
  std::int32_t nodePlus = 0, nodeMinus = 0;
  std::int32_t controlPlus = 0, controlMinus = 0;  // S only
  CDevice* controlSource = nullptr;                // W only: its branch is the control
  SwitchModel switchModel;
  double Vm = 0, Lr = 0, Lm = 0;
  std::int32_t state = 0;
  double previousResistance = 0;
  // The state and resistance at the last accepted time point, which a
  // retried point starts from (NaN before the first one).
  std::int32_t acceptedState = 0;
  double acceptedResistance = std::numeric_limits<double>::quiet_NaN();
  double current = 0, power = 0;
  ComplexValue currentAc, dissipatedAc;  // of the last AC point
  std::int32_t noiseIndex = -1;          // its thermal source in the noise table, -1 for none
  // Vm, Lr and Lm from the model.
  void PrepareTransition() {
    const SwitchModel& m = switchModel;
    const double on = m.hysteresis ? m.VT + m.VH : m.VON;
    const double off = m.hysteresis ? m.VT - m.VH : m.VOFF;
    Vm = 0.5 * (on + off);
    Lr = std::log(m.RON / m.ROFF);
    Lm = std::log(std::sqrt(m.RON * m.ROFF));
  }
};

}  // namespace orvx
