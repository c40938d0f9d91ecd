// The op-amp record generation makes and the op-amp family loads, and the
// polynomial controlled source ("Spice Poly") that POLY values and the
// op-amp expansion make.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/devices/core_records.h"
#include "engine/devices/device.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/valued_device.h"

namespace orvx {

// Slots of the OPA model.
enum OpampSlot : int {
  kOpaLevel = 0,
  kOpaType,
  kOpaC,
  kOpaA,
  kOpaRoutAC,
  kOpaRoutDC,
  kOpaVoff,
  kOpaIoff,
  kOpaSrp,
  kOpaSrn,
  kOpaIbias,
  kOpaVee,
  kOpaVcc,
  kOpaVps,
  kOpaVns,
  kOpaCmrr,
  kOpaGbw,
  kOpaPm,
  kOpaPd,
  kOpaIosc,
  kOpaTMeasured,
  kOpaTAbs,
  kOpaTRelGlobal,
  kOpaTRelLocal
};

class CSpicePolyRecord;

// The devices of a level-3 (Boyle) expansion whose values the model check
// writes.
struct OpampExpansion {
  CDevice* iee = nullptr;
  CDevice* vs1 = nullptr;
  CDevice* vc = nullptr;
  CDevice* ve = nullptr;
  CDevice* vlp = nullptr;
  CDevice* vln = nullptr;
  CDevice* vs2 = nullptr;
  CSpicePolyRecord* i3 = nullptr;
  CSpicePolyRecord* v2 = nullptr;
  CSpicePolyRecord* v1 = nullptr;
  CSpicePolyRecord* i1 = nullptr;
  CSpicePolyRecord* i2 = nullptr;
  CDevice* c1 = nullptr;
  CDevice* ce = nullptr;
  CDevice* c3 = nullptr;
  CDevice* rc1 = nullptr;
  CDevice* rc2 = nullptr;
  CDevice* re1 = nullptr;
  CDevice* re2 = nullptr;
  CDevice* re = nullptr;
  CDevice* rp = nullptr;
  CDevice* r2 = nullptr;
  CDevice* ro2 = nullptr;
  CDevice* routac = nullptr;
  CDevice* diodes[5] = {};  // D1 .. D5
  CDevice* inputs[2] = {};  // Q1, Q2 or J1, J2
  // Models the expansion made (owned by the record).
  ModelRecord* diodeModel = nullptr;
  ModelRecord* inputModels[2] = {};
  double inputIs = 0;  // saturation current the input devices were made with
};

class COpampRecord : public CDevice, public CGeneratedFields, public CDeviceOutputs {
 public:
  ~COpampRecord() override;
  std::int32_t level = 1;
  std::int32_t inPlus = 0, inMinus = 0;   // pins 1 and 2
  std::int32_t supplyA = 0, supplyB = 0;  // pins 3 and 5
  std::int32_t out = 0;                   // pin 4
  std::int32_t stage1 = 0, stage2 = 0;    // level 2
  double gm = 0;
  double outputResistance = 0;  // ROUTAC + ROUTDC
  CDevice* c1 = nullptr;
  CDevice* c2 = nullptr;
  CDevice* r1 = nullptr;  // level 1: the output resistor "R"
  CDevice* r2 = nullptr;
  CDevice* rout = nullptr;
  CDevice* clampDiodeHigh = nullptr;  // D3 of the level-3 expansion
  CDevice* clampDiodeLow = nullptr;   // D4
  OpampExpansion expansion;
};

// Kind codes of polynomial sources.
inline constexpr int kPolyG = 50;  // current controlled by voltages
inline constexpr int kPolyF = 51;  // current controlled by currents
inline constexpr int kPolyE = 52;  // voltage controlled by voltages
inline constexpr int kPolyH = 53;  // voltage controlled by currents

// One controlling input: a node pair (G, E) or a controlling source (F, H)
// by name, by branch, or directly.
struct PolyInput {
  std::int32_t nodePlus = 0, nodeMinus = 0;
  std::string sourceName;
  CDevice* source = nullptr;
  std::int32_t branch = 0;
  // The load's values: controlling value and partial derivative of the last
  // load, and the IC value the junction initialisation starts from.
  double value = 0, initial = 0, derivative = 0;
};

class CSpicePolyRecord : public CDevice, public CGeneratedFields, public CBranchRecord {
 public:
  bool VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const override;
  std::int32_t scope = 1;
  std::int32_t outPlus = 0, outMinus = 0;
  std::int32_t dimension = 1;
  std::vector<PolyInput> inputs;         // index 0 is input 1
  std::vector<double> coefficients;      // constant term first
  CDevice* controllingDevice = nullptr;  // made inside an op-amp
  double outputValue = 0;  // the polynomial's value at the last load
  double current = 0, powerGenerated = 0;  // when kept
  std::uint8_t keepCurrents = 0, keepPower = 0;
  void KeepReportedValues() override { keepPower = keepCurrents = 1; }
};

}  // namespace orvx
