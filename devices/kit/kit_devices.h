// The device records of the ten compact-model kit families: the
// two-terminal JUNCAP record, the bipolar records (Mextram, Modella) and the
// MOSFET records (MOS Model 11/20/31/40, PSP with and without NQS). Each
// owns the binding's KitInstance of its device; the results of the power
// methods (kit_power.h) land in the fields below. The netlist entries that
// make these records are in kit_families.h.
#pragma once

#include <complex>
#include <cstdint>
#include <vector>

#include "devices/kit/kit_instance.h"
#include "engine/devices/device.h"

namespace orvx::kit {

// The message numbers of the entries' checks.
inline constexpr int kMsgThermalNotSelfHeating = 14078;  // thermal MOS part, model not self-heating
inline constexpr int kMsgSelfHeatingNotThermal = 14079;  // self-heating MOS model, part not thermal
inline constexpr int kMsgBipolarNotSelfHeating = 14081;
inline constexpr int kMsgBipolarSelfHeating = 14082;
inline constexpr int kMsgModellaPart = 10858;

// A terminal's current: present value and its AC phasor.
struct KitCurrentBlock {
  double present = 0;
  std::complex<double> ac{};
};

// What every kit record holds besides its nodes.
class CKitDevice : public CDevice {
 public:
  ~CKitDevice() override;
  KitInstance* kit = nullptr;  // owned; null when the netlist entry failed before it was made
  // Each real power is followed by a zero, so that it reads as a complex
  // value with no imaginary part.
  double powerDissipated = 0;
  double powerDissipatedZero = 0;
  double powerStored = 0;
  double powerStoredZero = 0;
  double powerGenerated[2] = {0, 0};  // kit devices generate none
  std::complex<double> acPowerDissipated{};
  std::complex<double> acPowerStored{};
  std::complex<double> acPowerGenerated{};
  std::uint8_t currentsRequested = 0;
  std::uint8_t powerRequested = 0;
  // The model's values as the kit last had them (after the device was made,
  // or after the last read-back): a value that differs from it goes to the
  // kit at the next parameter refresh.
  std::vector<double> handedValues;
};

class CKitJuncapDevice : public CKitDevice {
 public:
  KitCurrentBlock current;
  std::int32_t anode = 0, cathode = 0;
};

// Terminal block order of the bipolar records.
enum KitBipolarTerminal { kKitBase = 0, kKitEmitter = 1, kKitCollector = 2, kKitSubstrate = 3 };

class CKitBipolarDevice : public CKitDevice {
 public:
  std::int32_t base = 0, emitter = 0, collector = 0, substrate = 0;
  std::int32_t base1 = 0, base2 = 0, collector1 = 0, collector2 = 0, emitter1 = 0;
  std::int32_t thermal = 0;
  KitCurrentBlock terminals[4];  // base, emitter, collector, substrate
};

class CKitMextramDevice : public CKitBipolarDevice {
 public:
  std::int32_t hasSubstrate = 0;
  std::int32_t collector3 = 0, collector4 = 0;
  // State offsets (in state entries from the device's first state) of the
  // charges the power method reads; entry 7 is the thermal one (-1 without
  // self-heating).
  std::int32_t stateOffsets[10] = {};
};

class CKitModellaDevice : public CKitBipolarDevice {
 public:
  std::int32_t emitter2 = 0, inl = 0, ixv = 0, dixl = 0, dixv = 0;
};

// Terminal block order of the MOSFET records.
enum KitMosTerminal { kKitGate = 0, kKitDrain = 1, kKitSource = 2, kKitBulk = 3 };

class CKitMosDevice : public CKitDevice {
 public:
  KitCurrentBlock terminals[4];  // gate, drain, source, bulk
  std::int32_t gate = 0, drain = 0, source = 0, bulk = 0;
  std::int32_t thermal = 0;
  std::int32_t level = 0;
};

class CKitPspDevice : public CKitMosDevice {
 public:
  std::int32_t gp = 0, bp = 0, bi = 0, bs = 0, bd = 0;
};

// The record of a kit family's device, or null for a record of another kind.
CKitDevice* AsKitDevice(CDevice* record);

}  // namespace orvx::kit
