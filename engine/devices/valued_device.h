// Working fields of the resistor, capacitor and inductor records that the
// device families keep between loads (value after temperature and limits,
// temperature coefficients, expressions, parasitic links), and the output
// values every loaded record reports when a probe or report asks for them.
// Generation creates the records; the families in devices/ fill these.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/devices/device.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/record_bases.h"
#include "engine/devices/standard_value_snap.h"

namespace orvx {

// The two AC components an AC-type run keeps of a record's current and
// powers.
struct DeviceAcValues {
  double currentAc[2] = {0, 0};
  double dissipatedAc[2] = {0, 0};
  double reactiveAc[2] = {0, 0};
  double generatedAc[2] = {0, 0};
};

// A record's AC components, made (zeroed) when an AC-type analysis or an
// expression first reaches them: a large circuit solved for its operating
// point or a transient never does (64 bytes a record otherwise).
using DeviceAcSlot = FirstUseBlock<DeviceAcValues>;

// Current and powers of a record, computed only while a plot, probe or
// report asks for them: the record's valueMark asks for its current,
// variableMark for current and power.
class CDeviceOutputs {
 protected:
  // Records are deleted as a CDevice: a field class keeps no table
  // pointer of its own (each is 8 bytes of every record deriving from it).
  ~CDeviceOutputs() = default;

 public:
  double current = 0;
  double powerDissipated = 0;
  double reactivePower = 0;  // stored
  double powerGenerated = 0;
  // The two AC components an AC-type run keeps of each value (state records).
  DeviceAcSlot ac;
  // Last, so that the narrow fields of a class deriving from it share its
  // word.
  std::int32_t region = 0;
};
inline CDeviceOutputs* OutputsOf(CDevice* device) { return dynamic_cast<CDeviceOutputs*>(device); }

// The value held by a resistor, capacitor or inductor. The value from the
// part (or its last evaluation) is CPassiveValue::value of the record.
class ValuedDevice : public CValueExpressionRecord, public CDeviceOutputs {
 public:
  std::uint8_t useFrequencyExpression = 0;
  std::uint8_t hold = 0;  // expressions are not evaluated at load
  // A resistor's or capacitor's: 0 when the owner accounts for its current
  // and power (a parasitic of another part). Kept here, in the room beside
  // the two bytes above, rather than in a word of its own.
  std::uint8_t accounted = 1;
  double baseValue = 0;       // before model multiplier and temperature factor
  double effectiveValue = 0;  // what the matrix gets
  double lastValue = 0;       // effectiveValue at the previous load
  double tempFactor = 1;
  double tc1 = 0, tc2 = 0;  // working coefficients (the part's or the model's)

  // FREQ: the value in AC-type analyses (useFrequencyExpression), made
  // (empty) when absent; an absent one reads as empty.
  RecordExpression& MakeFrequencyExpression() { return MakeRare().frequencyExpression; }
  const RecordExpression& FrequencyExpression() const {
    return rare_ ? rare_->frequencyExpression : OptionalExpression::None();
  }
  CRPNHeader* FrequencyCompiled() const { return rare_ ? rare_->frequencyExpression.compiled : nullptr; }
  // The part's own standard values (its FSV file): every evaluation of an
  // expression value becomes the nearest of them, as a constant value does
  // when it is read. Owned by the record's instance; null for none.
  const StandardValueSnap* StandardValues() const { return rare_ ? rare_->standardValues : nullptr; }
  void SetStandardValues(const StandardValueSnap* values) {
    if (values || rare_) MakeRare().standardValues = values;
  }

 private:
  // Few parts give a FREQ or an FSV: both are kept in one block made when
  // either is first written, so that the others carry one pointer.
  struct Rare {
    RecordExpression frequencyExpression;
    const StandardValueSnap* standardValues = nullptr;
  };
  Rare& MakeRare() {
    if (!rare_) rare_ = std::make_unique<Rare>();
    return *rare_;
  }
  std::unique_ptr<Rare> rare_;
};
inline ValuedDevice* ValuedOf(CDevice* device) { return DeviceCast<ValuedDevice>(device); }

class ResistorFields : public ValuedDevice {
 public:
  // The LS (through an internal node) and CP a part gives, and the CP's
  // current at the last load: made for a part with either, so that the
  // others carry a pointer.
  struct Parasitics {
    CDevice* seriesInductor = nullptr;
    CDevice* parallelCap = nullptr;
    double lastCpCurrent = 0;
  };
  CDevice* SeriesInductor() const { return parasitics_ ? parasitics_->seriesInductor : nullptr; }
  CDevice* ParallelCap() const { return parasitics_ ? parasitics_->parallelCap : nullptr; }
  Parasitics& MakeParasitics() {
    if (!parasitics_) parasitics_ = std::make_unique<Parasitics>();
    return *parasitics_;
  }

 private:
  std::unique_ptr<Parasitics> parasitics_;
};

class CapacitorFields : public ValuedDevice {
 public:
  OptionalExpression chargeExpression;  // CHARGE
  CDevice* seriesInductor = nullptr;
  CDevice* parallelRes = nullptr;
  CDevice* seriesRes = nullptr;
  CDevice* companion = nullptr;  // the NFI source that carries a non-plain capacitor
  // Its narrow fields (linear, plainExpression, timeOnly) are the record's
  // own, after the lot tolerance's flag, whose word they share.
};

// Working fields of an inductor: flux and its memory, the core it winds
// (turns instead of henries then), the mutual that made it, its RS and CP
// devices, the function source carrying it, and bookkeeping the loads keep.
class InductorFields : public ValuedDevice {
 public:
  RecordExpression fluxExpression;  // FLUX, when not constant
  double flux = 0, fluxMemory = 0;
  double turns = 0;
  double capacitorCurrentMemory = 0;
  CDevice* core = nullptr;    // CCoreRecord when a winding on a magnetic core
  CDevice* mutual = nullptr;  // the mutual record that made this winding
  CDevice* seriesRes = nullptr;
  CDevice* parallelCap = nullptr;
  CDevice* companion = nullptr;  // function source standing in for the inductor
  std::uint8_t powerWanted = 1;
  std::uint8_t powerInternal = 0;
  std::uint8_t linear = 1;
  std::uint8_t fieldContributed = 0, windingUpdated = 0;
  std::uint8_t reserved = 0;  // set-up reserved its five handles
};

}  // namespace orvx
