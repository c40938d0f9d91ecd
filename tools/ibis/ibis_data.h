// Parsed IBIS data: what the checker reads from an .ibs file, in file order,
// with a given-flag or an "NA" mark on every value, plus the translator's
// own marks on each model.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace orvx {

// State of one typ/min/max slot.
enum : std::uint8_t { kIbisAbsent = 0, kIbisGiven = 1, kIbisNA = 2 };

// Corner codes and their slot index (typ 0, min 1, max 2).
enum : int { kIbisTyp = 1, kIbisMin = 2, kIbisMax = 4 };
int IbisCornerSlot(int corner);

struct IbisTriple {
  double v[3] = {0, 0, 0};
  std::uint8_t state[3] = {kIbisAbsent, kIbisAbsent, kIbisAbsent};
  bool Given(int slot) const { return state[slot] == kIbisGiven; }
};

// One table or waveform row: first column (voltage or time) and the typ,
// min, max value columns.
struct IbisRow {
  IbisTriple x;
  IbisTriple y;
};

struct IbisTable {
  bool present = false;
  bool untouched = false;  // the checker found it unusable: no repair
  std::vector<IbisRow> rows;
};

struct IbisWaveform {
  IbisTriple rFixture, vFixture, cFixture, lFixture;  // vFixture slots: V_fixture, _min, _max
  std::vector<IbisRow> rows;
};

enum class IbisModelType {
  Unknown, Input, Output, IO, ThreeState, OpenDrain, IOOpenDrain, OpenSink, IOOpenSink,
  OpenSource, IOOpenSource, InputECL, OutputECL, IOECL, ThreeStateECL, Terminator, Series,
  SeriesSwitch
};

struct IbisRamp {
  bool present = false;
  IbisTriple dvR, dtR, dvF, dtF;
  IbisTriple rLoad;
};

struct IbisModel {
  std::string name;
  IbisModelType type = IbisModelType::Unknown;
  int polarity = 0;  // 0 none, 1 Non-Inverting, 2 Inverting
  int enable = 0;    // 0 none, 1 Active-High, 2 Active-Low
  IbisTriple vinl, vinh;  // typ slot only
  IbisTriple cComp, voltageRange, pullupRef, pulldownRef, powerClampRef, gndClampRef;
  IbisTable pullup, pulldown, powerClamp, gndClamp;
  IbisRamp ramp;
  std::vector<IbisWaveform> rising, falling;
  int line = 0;
  // Translator marks.
  bool driver = false, open = false, openLow = false, openHigh = false;
  bool fromRamp = false, incomplete = false, missingRamp = false;
  // Per translation run: processed, the longest waveform time over the
  // corners, the corners whose golden check was written and the corners
  // whose switching coefficients could not be made (bits of the corner codes).
  bool processed = false;
  double longestTime = 0;
  int goldenMask = 0, coefficientsMissing = 0;
};

struct IbisPin {
  std::string pin, signal, model;
  IbisTriple rPin, lPin, cPin;  // typ slot only
};

struct IbisComponent {
  std::string name, manufacturer;
  bool hasPackage = false;
  IbisTriple rPkg, lPkg, cPkg;
  std::vector<IbisPin> pins;
};

struct IbisSelector {
  std::string name;
  std::vector<std::string> entries;
  std::vector<int> models;  // model index per entry, -1 when none
};

struct IbisData {
  std::string ibisVer, fileName, fileRev, date, source, notes, disclaimer, copyright;
  int versionClass = 0;
  std::vector<IbisComponent> components;
  std::vector<IbisSelector> selectors;
  std::vector<IbisModel> models;
};

// Model_type name of a type; corner name "TYP", "MIN", "MAX" or "UNK".
const char* IbisModelTypeName(IbisModelType type);
const char* IbisCornerName(int corner);

// Reference voltages of a model for a corner: power clamp, pull-up, GND
// clamp, pull-down, in that order.
void IbisReferenceVoltages(const IbisModel& model, int corner, double out[4]);

// Record makers used by the waveform synthesis.
IbisWaveform* IbisNewWaveform(std::vector<IbisWaveform>& list);
IbisRow* IbisAppendRow(IbisWaveform& wave);

}  // namespace orvx
