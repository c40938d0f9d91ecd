// What the engine asks a record of its own class: the values an expression
// reads by name and its terminals, the pin fields a current probe moves,
// the value a DC sweep writes, the noise table rows of its sources. The askers name no record class; the value
// blocks several classes share (outputs, small-signal fields, generated
// fields) the expression binding reads on its own.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <iterator>
#include <string_view>
#include <utility>

#include "engine/devices/core_records.h"
#include "engine/devices/device.h"
#include "engine/devices/device_cast.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/opamp_record.h"
#include "engine/devices/small_signal_fields.h"
#include "engine/devices/source_kinds.h"
#include "engine/devices/source_records.h"

namespace orvx {
namespace {

// The letter of a power part (D dissipated, S stored, G generated).
char PartLetter(std::string_view name) { return name.empty() ? '\0' : name[0]; }

bool Answer(void** address, void* value) {
  *address = value;
  return true;
}

// A transistor's terminal currents by name: an answer for every name, null
// for one it does not keep.
bool TerminalCurrent(std::string_view name, void** address,
                     std::initializer_list<std::pair<std::string_view, double*>> kept) {
  for (const auto& [terminal, value] : kept)
    if (name == terminal) return Answer(address, value);
  return Answer(address, nullptr);
}

// The real powers a semiconductor's load keeps while it is marked: what it
// dissipates and what its charges store. It generates none (its `power`
// is the part's rating).
bool SemiconductorPower(std::string_view name, void** address, double* dissipated, double* stored) {
  const char part = PartLetter(name);
  return Answer(address, part == 'D' ? dissipated : part == 'S' ? stored : nullptr);
}

void SetTerminals(RecordTerminals& t, std::initializer_list<std::pair<std::int32_t, std::int32_t>> pins) {
  t.count = 0;
  for (auto [outer, inner] : pins) {
    t.outer[t.count] = outer;
    t.inner[t.count] = inner;
    ++t.count;
  }
}

// The fields of pin `pin` among a record's pins; false past the last.
bool PinOf(int pin, RecordPinFields& f, std::initializer_list<RecordPinFields> pins) {
  if (pin < 0 || static_cast<std::size_t>(pin) >= pins.size()) return false;
  f = pins.begin()[pin];
  return true;
}

}  // namespace

bool CDevice::ExpressionValue(RecordRead, std::string_view, void**) { return false; }

bool CDevice::ProbePinFields(int, RecordPinFields&) { return false; }

double* CDevice::SweptCell(SweptSource) { return nullptr; }

void CDevice::ExpressionTerminals(RecordTerminals&) const {}

CRPNHeader* CDevice::HeldExpression(int) const { return nullptr; }

void PassiveInstance::SetKept(Field field, double value) { MakeRare().values.*field = value; }

int CDevice::NoiseSourceIndex(int) const { return -1; }

bool CDevice::DrawnSize(double*, double*) const { return false; }

bool CMosfetRecord::DrawnSize(double* length, double* width) const {
  *length = l;
  *width = w;
  return true;
}

bool CBSim4Device::DrawnSize(double* length, double* width) const {
  *length = values[kB4L];
  *width = values[kB4W];
  return true;
}

void CTwoTerminalDevice::ExpressionTerminals(RecordTerminals& t) const {
  SetTerminals(t, {{node1, node1}, {node2, node2}});
}

bool CTwoTerminalDevice::ProbePinFields(int pin, RecordPinFields& f) {
  if (pin < 0 || pin > 1) return false;
  f.terminal = pin == 0 ? &node1 : &node2;
  return true;
}

// A dependent source keeps the power it generates and its current.
bool CDependentSourceRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  switch (read) {
    case RecordRead::kAcPower: return Answer(address, PartLetter(name) == 'G' ? &generatedAc : nullptr);
    case RecordRead::kPower: return Answer(address, PartLetter(name) == 'G' ? &power : nullptr);
    case RecordRead::kAcCurrent: return Answer(address, &currentAc);
    case RecordRead::kCurrent: return Answer(address, &current);
    default: return false;
  }
}

// A switch dissipates; its resistance is its value R.
bool CSwitchRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  switch (read) {
    case RecordRead::kAcPower: return Answer(address, PartLetter(name) == 'D' ? &dissipatedAc : nullptr);
    case RecordRead::kAcCurrent: return Answer(address, &currentAc);
    case RecordRead::kCurrent: return Answer(address, &current);
    case RecordRead::kField: return name == "R" && Answer(address, &resistance);
    default: return false;
  }
}

// An S or W switch dissipates; RSWITCH is the resistance of its last load.
bool CSwitchSWRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  switch (read) {
    case RecordRead::kAcPower: return Answer(address, PartLetter(name) == 'D' ? &dissipatedAc : nullptr);
    case RecordRead::kAcCurrent: return Answer(address, &currentAc);
    case RecordRead::kCurrent: return Answer(address, &current);
    case RecordRead::kField: return name == "RSWITCH" && Answer(address, &previousResistance);
    default: return false;
  }
}

bool CResistorRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  return read == RecordRead::kField && name == "R" && Answer(address, &resistance);
}

bool CCapacitorRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  return read == RecordRead::kField && name == "C" && Answer(address, &capacitance);
}

bool CInductorRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  return read == RecordRead::kField && name == "L" && Answer(address, &inductance);
}

void CFunctionSourceRecord::ExpressionTerminals(RecordTerminals& t) const {
  SetTerminals(t, {{plus, plus}, {minus, minus}});
}

void CInductorRecord::ExpressionTerminals(RecordTerminals& t) const {
  CTwoTerminalDevice::ExpressionTerminals(t);
  t.coupled = DeviceCast<CMutualInductorRecord>(related) != nullptr;
  // A winding's core is its own link; its coupling is `related`.
  auto* magnetic = DeviceCast<CCoreRecord>(core);
  t.hasCore = magnetic != nullptr;
  t.coreState = magnetic ? &magnetic->exprState : nullptr;
}

// SPICE sources keep the power they generate (their loads, while marked).
// A current source's current is its present value: it flows into its first
// terminal, through the source and out of its second.
bool CSpiceSourceRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read == RecordRead::kCurrent) return sourceKind == kSourceKindCurrent && Answer(address, &value);
  // In AC-type runs the value pass keeps its phasor.
  if (read == RecordRead::kAcCurrent)
    return sourceKind == kSourceKindCurrent && Answer(address, &stateValues->currentAc[0]);
  if (read != RecordRead::kPower) return false;
  return Answer(address, PartLetter(name) == 'G' ? &power : nullptr);
}

double* CSpiceSourceRecord::SweptCell(SweptSource source) { return source == SweptSource::kDc ? &value : nullptr; }

// A swept source is a DC source: a transient function's value at 0 no
// longer stands in for it.
double* CIndependentSourceRecord::SweptCell(SweptSource source) {
  if (source != SweptSource::kDc) return nullptr;
  description.dcGiven = 1;
  return &description.dc;
}

// Pulse and sine sources keep the power they generate in `power` (their
// loads, while marked).
bool CPulseSourceRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read != RecordRead::kPower) return false;
  return Answer(address, PartLetter(name) == 'G' ? &power : nullptr);
}

bool CSineSourceRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read != RecordRead::kPower) return false;
  return Answer(address, PartLetter(name) == 'G' ? &power : nullptr);
}

// User and WAV file sources keep the power they generate in `power` as
// well (their load, while marked).
bool CWaveUserSource::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read != RecordRead::kPower) return false;
  return Answer(address, PartLetter(name) == 'G' ? &power : nullptr);
}

double* CPulseSourceRecord::SweptCell(SweptSource source) { return source == SweptSource::kPulse ? &value : nullptr; }

double* CSineSourceRecord::SweptCell(SweptSource source) { return source == SweptSource::kSine ? &value : nullptr; }

// A swept file source holds the swept value instead of its waveform.
double* CWaveUserSource::SweptCell(SweptSource source) { return source == SweptSource::kFile ? &value : nullptr; }

// Function sources with a current output keep the output of their last
// load: the current from their + node through them to -.
bool CFunctionSourceRecord::ExpressionValue(RecordRead read, std::string_view, void** address) {
  return read == RecordRead::kCurrent && typeNumber == 35 && Answer(address, &lastValue);
}

bool CTableSourceRecord::ExpressionValue(RecordRead read, std::string_view, void** address) {
  return read == RecordRead::kCurrent && Answer(address, &lastOutput);
}

// A diode's current is its junction current, kept while it is marked.
bool CDiodeRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read == RecordRead::kPower) return SemiconductorPower(name, address, &powerDissipated, &powerStored);
  return read == RecordRead::kCurrent && Answer(address, &currents[0]);
}

void CDiodeRecord::ExpressionTerminals(RecordTerminals& t) const {
  SetTerminals(t, {{anode, anode}, {cathode, innerCathode}});
}

bool CDiodeRecord::ProbePinFields(int pin, RecordPinFields& f) {
  return PinOf(pin, f, {{&anode, {}}, {&cathode, {&innerCathode}}});
}

// The terminal currents of the transistors, kept while they are marked.
bool CBipolarRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read == RecordRead::kPower) return SemiconductorPower(name, address, &dissipated, &reactivePower);
  if (read != RecordRead::kTerminalCurrent) return false;
  return TerminalCurrent(name, address,
                         {{"IB", &baseCurrent}, {"IC", &collectorCurrent}, {"IE", &emitterCurrent},
                          {"IS", &substrateCurrent}});
}

void CBipolarRecord::ExpressionTerminals(RecordTerminals& t) const {
  SetTerminals(t, {{base, innerBase}, {collector, innerCollector}, {emitter, innerEmitter}, {substrate, substrate}});
}

bool CBipolarRecord::ProbePinFields(int pin, RecordPinFields& f) {
  return PinOf(pin, f,
               {{&base, {&innerBase}},
                {&collector, {&innerCollector, &secondCollector}},
                {&emitter, {&innerEmitter}},
                {&substrate, {}}});
}

bool CJfetRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read == RecordRead::kPower) return SemiconductorPower(name, address, &dissipated, &reactivePower);
  if (read != RecordRead::kTerminalCurrent) return false;
  return TerminalCurrent(name, address, {{"IG", &gateCurrent}, {"ID", &drainCurrent}, {"IS", &sourceCurrent}});
}

void CJfetRecord::ExpressionTerminals(RecordTerminals& t) const {
  SetTerminals(t, {{gate, gate}, {drain, innerDrain}, {source, innerSource}});
}

bool CJfetRecord::ProbePinFields(int pin, RecordPinFields& f) {
  return PinOf(pin, f, {{&gate, {}}, {&drain, {&innerDrain}}, {&source, {&innerSource}}});
}

bool CGaAsFetRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read == RecordRead::kPower) return SemiconductorPower(name, address, &dissipated, &reactivePower);
  if (read != RecordRead::kTerminalCurrent) return false;
  return TerminalCurrent(name, address, {{"IG", &gateCurrent}, {"ID", &drainCurrent}, {"IS", &sourceCurrent}});
}

void CGaAsFetRecord::ExpressionTerminals(RecordTerminals& t) const {
  SetTerminals(t, {{gate, innerGate}, {drain, innerDrain}, {source, innerSource}});
}

void CIgbtRecord::ExpressionTerminals(RecordTerminals& t) const {
  SetTerminals(t, {{pins[0], pins[0]}, {pins[1], pins[1]}, {pins[2], pins[2]}});
}

bool CIgbtRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read == RecordRead::kPower) return SemiconductorPower(name, address, &dissipated, &reactivePower);
  if (read != RecordRead::kTerminalCurrent) return false;
  if (name == "IC") return Answer(address, &collectorCurrent);
  if (name == "IG") return Answer(address, &gateCurrent);
  if (name == "IE") return Answer(address, &emitterCurrent);
  const std::pair<std::string_view, double*> kept[] = {
      {"IBSS", &ibss}, {"ICSS", &icss}, {"IMULT", &imult}, {"IMOS", &imos}, {"IT", &it}};
  for (const auto& [n, value] : kept)
    if (name == n) return Answer(address, value);
  // The charge currents, in the order of the device's charges.
  static constexpr std::string_view kCharges[] = {"IQGS", "IQDS", "IQDG", "IQEB", "IQCER", "IQMULT"};
  for (int k = 0; k < 6; ++k)
    if (name == kCharges[k]) return Answer(address, &charges[k].current);
  return Answer(address, nullptr);
}

bool CMosfetRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read == RecordRead::kPower) return SemiconductorPower(name, address, &dissipated, &reactivePower);
  if (read != RecordRead::kTerminalCurrent) return false;
  return TerminalCurrent(name, address,
                         {{"IG", &gateCurrent}, {"ID", &drainCurrent}, {"IS", &sourceCurrent}, {"IB", &bulkCurrent}});
}

void CMosfetRecord::ExpressionTerminals(RecordTerminals& t) const {
  SetTerminals(t, {{gate, innerGate}, {drain, innerDrain}, {source, innerSource}, {bulk, innerBody}});
}

bool CEkvRecord::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read == RecordRead::kPower) return SemiconductorPower(name, address, &dissipated, &storedPower);
  if (read != RecordRead::kTerminalCurrent) return false;
  return TerminalCurrent(name, address,
                         {{"IG", &gateCurrent}, {"ID", &drainCurrent}, {"IS", &sourceCurrent}, {"IB", &bulkCurrent}});
}

// The pins in expression order: gate, drain, source, bulk.
void CEkvRecord::ExpressionTerminals(RecordTerminals& t) const {
  SetTerminals(t, {{pins[1], pins[1]}, {pins[0], pins[0]}, {pins[2], pins[2]}, {pins[3], pins[3]}});
}

// An internal node not made yet is 0: the pin stands for it.
void CBSim4Device::ExpressionTerminals(RecordTerminals& t) const {
  auto inner = [](std::int32_t node, std::int32_t pin) { return node ? node : pin; };
  SetTerminals(t, {{pins[1], inner(gNodePrime, pins[1])},
                   {pins[0], inner(dNodePrime, pins[0])},
                   {pins[2], inner(sNodePrime, pins[2])},
                   {pins[3], inner(bNodePrime, pins[3])}});
}

// A BSIM4 device keeps its terminal currents in its statistics blocks'
// present values: gate, drain, source, bulk.
bool CBSim4Device::ExpressionValue(RecordRead read, std::string_view name, void** address) {
  if (read != RecordRead::kTerminalCurrent) return false;
  // Reaching a block allocates them all: only the one named is reached.
  static constexpr std::string_view kTerminals[] = {"IG", "ID", "IS", "IB"};
  for (int k = 0; k < 4; ++k)
    if (name == kTerminals[k]) return Answer(address, &statistics[k].present);
  return Answer(address, nullptr);
}

// ---- noise sources, in the order the noise report lists them

namespace {

// A semiconductor's six small-signal noise slots, listed through the
// family's order (null: the slots' own order).
int SmallSignalNoise(const SmallSignalFields& s, int source, const int* order, int count) {
  const int slot = order ? (source >= 0 && source < count ? order[source] : -1) : source;
  return slot >= 0 && slot < 6 ? s.noiseIndex[slot] : -1;
}

constexpr int kDiodeNoiseOrder[] = {2, 0, 1};             // RS, ID, FN
constexpr int kBipolarNoiseOrder[] = {0, 1, 2, 4, 3, 5};  // RB, RC, RE, IBSN, IC, IBFN
constexpr int kGaAsFetNoiseOrder[] = {1, 2, 0, 3, 4};     // RD, RS, RG, ID, FN

}  // namespace

int CDiodeRecord::NoiseSourceIndex(int source) const {
  return SmallSignalNoise(*this, source, kDiodeNoiseOrder, 3);
}
int CBipolarRecord::NoiseSourceIndex(int source) const {
  return SmallSignalNoise(*this, source, kBipolarNoiseOrder, 6);
}
int CGaAsFetRecord::NoiseSourceIndex(int source) const {
  return SmallSignalNoise(*this, source, kGaAsFetNoiseOrder, 5);
}
int CJfetRecord::NoiseSourceIndex(int source) const { return SmallSignalNoise(*this, source, nullptr, 0); }
int CIgbtRecord::NoiseSourceIndex(int source) const { return SmallSignalNoise(*this, source, nullptr, 0); }
int CMosfetRecord::NoiseSourceIndex(int source) const { return SmallSignalNoise(*this, source, nullptr, 0); }
int CEkvRecord::NoiseSourceIndex(int source) const { return SmallSignalNoise(*this, source, nullptr, 0); }

// Its fourteen sources are kept in the order of its table's rows.
int CBSim4Device::NoiseSourceIndex(int source) const {
  return source >= 0 && source < static_cast<int>(std::size(noiseIndex)) ? noiseIndex[source] : -1;
}

// One thermal source each.
int CResistorRecord::NoiseSourceIndex(int source) const { return source == 0 ? noiseIndex : -1; }
int CSwitchRecord::NoiseSourceIndex(int source) const { return source == 0 ? noiseIndex : -1; }
int CSwitchSWRecord::NoiseSourceIndex(int source) const { return source == 0 ? noiseIndex : -1; }
int CFunctionSourceRecord::NoiseSourceIndex(int source) const { return source == 0 ? noiseIndex : -1; }

// ---- the current outputs a source resistor goes across

bool CDevice::CurrentOutputPair(std::int32_t*, std::int32_t*) { return false; }

namespace {

bool Pair(std::int32_t* plus, std::int32_t* minus, std::int32_t a, std::int32_t b) {
  *plus = a;
  *minus = b;
  return true;
}

}  // namespace

bool CSpiceSourceRecord::CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) {
  return sourceKind == kSourceKindCurrent && Pair(plus, minus, node1, node2);
}
bool CDependentSourceRecord::CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) {
  return (recordKind == 26 || recordKind == 27) && Pair(plus, minus, outputPlus, outputMinus);
}
bool CLaplaceSourceRecord::CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) {
  return (recordKind == 31 || recordKind == 32) && Pair(plus, minus, outputPlus, outputMinus);
}
bool CTableSourceRecord::CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) {
  return (recordKind == 39 || recordKind == 40) && Pair(plus, minus, outputPlus, outputMinus);
}
bool CTable3SourceRecord::CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) {
  return (recordKind == 43 || recordKind == 44) && Pair(plus, minus, outputPlus, outputMinus);
}
bool CFunctionSourceRecord::CurrentOutputPair(std::int32_t* plus, std::int32_t* minus) {
  return typeNumber == 35 && Pair(plus, minus, this->plus, this->minus);
}

// ---- the pairs the sources hold a voltage across

bool CDevice::VoltagePair(int, std::int32_t*, std::int32_t*) const { return false; }

bool CPulseSourceRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  return which == 0 && Pair(plus, minus, node1, node2);
}
bool CSineSourceRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  return which == 0 && Pair(plus, minus, node1, node2);
}
bool CUserSourceRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  return which == 0 && Pair(plus, minus, node1, node2);
}
bool CSpiceSourceRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  return which == 0 && sourceKind == kSourceKindVoltage && Pair(plus, minus, node1, node2);
}
// E and H drive their outputs; F and H sense their control current through
// a zero-volt branch.
bool CDependentSourceRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  if (which == 0) return (recordKind == 28 || recordKind == 29) && Pair(plus, minus, outputPlus, outputMinus);
  return which == 1 && (recordKind == 27 || recordKind == 29) && Pair(plus, minus, controlPlus, controlMinus);
}
bool CSpicePolyRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  return which == 0 && (recordKind == 52 || recordKind == 53) && Pair(plus, minus, outPlus, outMinus);
}
bool CLaplaceSourceRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  return which == 0 && (recordKind == 33 || recordKind == 34) && Pair(plus, minus, outputPlus, outputMinus);
}
bool CTable3SourceRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  return which == 0 && (recordKind == 45 || recordKind == 46) && Pair(plus, minus, outputPlus, outputMinus);
}
// Type 37: the voltage form of a function source.
bool CFunctionSourceRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  return which == 0 && typeNumber == 37 && Pair(plus, minus, this->plus, this->minus);
}
bool CTableSourceRecord::VoltagePair(int which, std::int32_t* plus, std::int32_t* minus) const {
  return which == 0 && (recordKind == 41 || recordKind == 42) && Pair(plus, minus, outputPlus, outputMinus);
}

// ---- the values the operating-point report asks the loads to keep

void CDevice::KeepReportedValues() {
  if (ControlledSourceReport* report = SourceReportOf(this)) report->keepPower = report->keepCurrents = 1;
}

}  // namespace orvx
