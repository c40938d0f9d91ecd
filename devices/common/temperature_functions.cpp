/*
 * Works out device temperatures and moves model parameters to them, and supplies the junction
 * formulas the device families share. DeviceTemperature picks the temperature rule and hands the
 * parent-relative case to AkoRelativeTemperature; GuardedDeviceTemperature adds the absolute-zero
 * check, and ReactiveTemperatureFactor builds on that for valued parts. The numeric helpers work
 * on plain arguments and arrays, while the model helpers read and fill slots of ModelValues. Two
 * process-wide lists behind one mutex keep warnings from repeating until ClearWarnedModelNames
 * empties them.
 */
#include "devices/common/temperature_functions.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "circuit/attributes.h"
#include "core/math/guarded_math.h"
#include "core/report/report_message.h"
#include "devices/common/device_constants.h"
#include "engine/context/run_messages.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"

namespace orvx {
namespace {

// Atomic because ResolveReferenceTemperature reads it without taking g_warnedLock. It silences the
// message for models giving both temperatures, not the one for models giving neither.
std::atomic<bool> g_referenceWarning{true};

// Model names whose reference-temperature message was given in the present
// check: one list for the process, shared by every context.
std::mutex g_warnedLock;
std::vector<std::string> g_warnedNames;
std::vector<int> g_sqrtWarned;  // model entries warned by SafeSqrt

// Ignores case. The sizes are compared first because std::equal gets no end for b and would read
// past a shorter string.
bool SameName(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::toupper(x) == std::toupper(y);
         });
}

// True when the name was not yet warned about (and is now listed).
bool TakeWarning(const std::string& name) {
  // Search and insertion share one lock, so two threads asking about the same name cannot both be
  // told to warn.
  std::lock_guard<std::mutex> lock(g_warnedLock);
  for (const std::string& n : g_warnedNames)
    if (SameName(n, name)) return false;
  g_warnedNames.push_back(name);
  return true;
}

// Null when the model has no entry in the current list or the entry has no AKO parent; callers
// treat both as the end of the chain.
const ModelRecord* AkoParent(LoadContext& context, const ModelRecord& model) {
  ModelList& list = context.services.CurrentModels();
  if (model.entryIndex < 0 || model.entryIndex >= list.Count()) return nullptr;
  const ModelListEntry& entry = list.entries[static_cast<std::size_t>(model.entryIndex)];
  return entry.hasAkoParent ? entry.akoParentModel : nullptr;
}

// A slot number that is negative or past the end reads as kNotGiven, so a parameter without a slot
// behaves like one that was left out.
double Slot(const ModelRecord& model, int slot) {
  return slot >= 0 && static_cast<std::size_t>(slot) < model.ModelValues.size()
             ? model.ModelValues[static_cast<std::size_t>(slot)]
             : kNotGiven;
}

}  // namespace

std::string ModelName(LoadContext& context, const ModelRecord& model) {
  ModelList& list = context.services.CurrentModels();
  if (model.entryIndex >= 0 && model.entryIndex < list.Count())
    return list.entries[static_cast<std::size_t>(model.entryIndex)].name;
  return model.scopedName;
}

JunctionTemperatureResult JunctionTemperature(double tMeasured, double deviceTemperature, double* values,
                                              int capacitanceSlot, int potentialSlot, double grading) {
  JunctionTemperatureResult r;
  const double Tn = tMeasured + kCelsiusToKelvin;
  const double Td = deviceTemperature + kCelsiusToKelvin;
  r.dT = Td - Tn;
  r.dT2 = r.dT * r.dT;
  // References into the caller's array: the results replace the inputs. A second call on the same
  // array would shift values that have already been moved, so start from the unshifted parameters.
  double& cap = values[capacitanceSlot];
  double& pb = values[potentialSlot];

  // First step: go back from Tn to kReferenceKelvin. pbo is the potential there, and the
  // capacitance is divided by the factor it carries at Tn.
  const double fact1 = Tn / kReferenceKelvin;
  const double pbfact1 = -3 * (kBoltzmann * Tn / kCharge) * std::log(fact1) + BandGap(Tn) -
                         Tn * kBandGapAtReference / kReferenceKelvin;
  const double pbo = (pb - pbfact1) / fact1;
  cap /= 1 + grading * (4e-4 * (Tn - kReferenceKelvin) + 1 - pb / pbo);

  // Second step: the same formulas forward from the reference to Td. When Td equals Tn the two
  // steps cancel, and a non-negative potential and its capacitance return to their old values
  // apart from rounding.
  r.vt = kBoltzmann * Td / kCharge;
  const double fact2 = Td / kReferenceKelvin;
  double pbT =
      -3 * r.vt * std::log(fact2) + BandGap(Td) - Td * kBandGapAtReference / kReferenceKelvin + fact2 * pbo;
  // Held before the capacitance is scaled, so both slots are based on the same potential.
  if (pbT < 0) pbT = 0.001;
  pb = pbT;
  cap *= 1 + grading * (4e-4 * (Td - kReferenceKelvin) + 1 - pbT / pbo);

  r.ratio = Td / Tn;
  r.lnRatio = std::log(r.ratio);
  return r;
}

double SaturationTempFactor(double ratio, double eg, double n, double vt, double xti) {
  // Returns exactly 1 at the reference temperature, without rounding from the exponential and the
  // power.
  if (ratio == 1) return 1;
  n = std::max(n, 0.01);
  // Raising n to 0.01 keeps both divisions finite. With xti = 3, n = 1 gives an exponent of 3,
  // while n = 0.001 is taken as 0.01 and gives 300.
  const double exponent = std::clamp(xti / n, -500.0, 500.0);
  const double f = limited_exp((ratio - 1) * eg / (n * vt)) * std::pow(ratio, exponent);
  return std::clamp(f, 1e-50, 1e50);
}

double PnCriticalVoltage(double nvt, double isat) {
  // A zero or negative current would make the quotient below infinite or negative, so 1e-6 stands
  // in for it.
  if (isat <= 0) isat = 1e-6;
  const double x = nvt / (isat * std::sqrt(2.0));
  // The logarithm is taken only above 1, so the result stays positive. For nvt = 0.02585 and isat
  // = 1e-14, x is about 1.83e12 and the result about 0.73; otherwise it is 0.1.
  return x > 1 ? nvt * std::log(x) : 0.1;
}

// Coefficients of the straight line a + b v that continues the power-law capacitance above v = f.
// With FC = 0.5, PB = 1 and M = 0.5: f = 0.5, a = 0.707 and b = 1.414, so the line gives 1.414 at
// f, equal to (1 - 0.5)^-0.5. M must not be 1 and FC must be below 1; ClampGrading and ClampFC see
// to both.
void DepletionCoefficients(double* values, int slotF, int slotA, int slotB, int slotC, double FC, double PB,
                           double M) {
  const double pb = std::max(PB, 1e-50);
  const double f = FC * pb;
  const double a = (1 - (1 + M) * FC) * std::pow(1 - FC, -1 - M);
  const double b = M / pb * std::pow(1 - FC, -1 - M);
  // Charge constant: a v + b v^2 / 2 + c equals the power-law charge at v = f, so the charge has
  // no step where the formulas meet.
  const double c = pb / (1 - M) * (1 - std::pow(1 - FC, 1 - M)) - 0.5 * b * f * f - f * a;
  values[slotF] = f;
  values[slotA] = a;
  values[slotB] = b;
  values[slotC] = c;
}

namespace {

// The warning of a negative square-root argument, listed once per model
// entry through record(text).
template <class Record>
double NonPositiveSqrt(double x, double Td, int entryIndex, const Record& record) {
  // An argument of exactly zero gets the same 0.001 but lists no warning.
  if (x < 0) {
    // One warning per model entry and check, however many devices use it.
    bool listed = false;
    {
      std::lock_guard<std::mutex> lock(g_warnedLock);
      listed = std::find(g_sqrtWarned.begin(), g_sqrtWarned.end(), entryIndex) != g_sqrtWarned.end();
      if (!listed) g_sqrtWarned.push_back(entryIndex);
    }
    // The lock has been released by now, so record runs without holding the mutex.
    if (!listed) {
      char text[160];
      std::snprintf(text, sizeof text,
                    "A square root of a negative value was replaced by 0.001 (device temperature %g).",
                    Td - kCelsiusToKelvin);
      record(text);
    }
  }
  return 0.001;
}

}  // namespace

double SafeSqrtOfNonPositive(LoadContext& context, double x, double Td, int entryIndex) {
  return NonPositiveSqrt(x, Td, entryIndex,
                         [&](const char* text) { context.services.RecordModelWarning(entryIndex, text, 3); });
}

void AkoRelativeTemperature(LoadContext& context, const ModelRecord& model, int tAbsSlot, double* result,
                            int tRelLocalSlot) {
  ModelList& list = context.services.CurrentModels();
  // The early returns, and a chain that ends without T_ABS, leave *result untouched, so the caller
  // must set it beforehand.
  if (model.entryIndex < 0 || model.entryIndex >= list.Count()) return;
  if (!model.Given(tRelLocalSlot)) return;
  const ModelRecord* parent = AkoParent(context, model);
  if (!parent) return;
  // Each model between the one giving T_ABS and this one adds its own
  // T_REL_LOCAL: every level is relative to its parent. The walk is bounded
  // by the number of statements, so a loop in the chain cannot hang it.
  double offset = Slot(model, tRelLocalSlot);
  // With T_ABS = 50 in the grandparent, T_REL_LOCAL = 5 in the parent and 10 here, the result is
  // 65. A parent giving neither adds nothing and the walk goes on.
  for (int steps = 0; parent && steps <= list.Count(); ++steps) {
    if (parent->Given(tAbsSlot)) {
      *result = Slot(*parent, tAbsSlot) + offset;
      return;
    }
    if (parent->Given(tRelLocalSlot)) offset += Slot(*parent, tRelLocalSlot);
    parent = AkoParent(context, *parent);
  }
}

double DeviceTemperature(LoadContext& context, const ModelRecord& model, double T, int tAbsSlot,
                         int tRelGlobalSlot, int tRelLocalSlot) {
  // The order sets the precedence: an absolute temperature wins over a global offset, and both win
  // over the parent-relative rule.
  if (Slot(model, tAbsSlot) != kNotGiven) return Slot(model, tAbsSlot);
  if (Slot(model, tRelGlobalSlot) != kNotGiven) return T + Slot(model, tRelGlobalSlot);
  // Starting from T means that T_REL_LOCAL takes effect only when some ancestor gives T_ABS.
  double result = T;
  if (model.Given(tRelLocalSlot) && AkoParent(context, model))
    AkoRelativeTemperature(context, model, tAbsSlot, &result, tRelLocalSlot);
  return result;
}

double GuardedDeviceTemperature(LoadContext& context, const ModelRecord& model, double T, int tAbsSlot,
                                int tRelGlobalSlot, int tRelLocalSlot) {
  const double Td = DeviceTemperature(context, model, T, tAbsSlot, tRelGlobalSlot, tRelLocalSlot);
  return CheckModelTemperature(context, Td, ModelName(context, model)) ? Td : T;
}

void ResolveReferenceTemperature(LoadContext& context, ModelRecord& model, int tnomSlot, int tMeasuredSlot,
                                 DrawingItem* part) {
  const std::string name = ModelName(context, model);
  auto& values = model.ModelValues;
  auto& given = model.ModelGiven;
  const auto tnom = static_cast<std::size_t>(tnomSlot), measured = static_cast<std::size_t>(tMeasuredSlot);
  if (model.Given(tnomSlot)) {
    // A flag of 1 marks a value that was given, as opposed to the 2 stored below. TakeWarning
    // comes last because it lists the name, which must not happen while the message is switched
    // off.
    if (given[measured] == 1 && g_referenceWarning.load() && TakeWarning(name)) {
      const char* partName = part ? GetAttributeText(part, kAttrIdPart) : nullptr;
      char text[600];
      std::snprintf(text, sizeof text, "Warning for %s model %s\n\n%s", partName ? partName : "",
                    name.c_str(), "Tnom and T_MEASURED have both been specified. Tnom takes precedence.\n");
      ReportMessage(context.owner, 0, "Ns%SZ", part, static_cast<int>('W'), text);
    }
    values[measured] = values[tnom];
    // Marks the slot as filled from TNOM, so another pass over this model does not take it for a
    // conflict.
    given[measured] = 2;
  } else if (!model.Given(tMeasuredSlot)) {
    if (TakeWarning(name))
      context.RunMessage(kRunMsgNumericOutput,
                         "For model %s: Since neither TNOM nor T_MEASURED were specified, TNOM from Global "
                         "Settings has been used for the reference temperature.",
                         name.c_str());
    values[measured] = context.options.TNOM;
  }
}

void SetReferenceTemperatureWarning(bool on) { g_referenceWarning = on; }

void ClearWarnedModelNames() {
  std::lock_guard<std::mutex> lock(g_warnedLock);
  g_warnedNames.clear();
  g_sqrtWarned.clear();
}

bool CheckModelTemperature(LoadContext& context, double celsius, const std::string& modelName) {
  // Strict comparison: exactly -273.15 is rejected, and so is a NaN.
  if (celsius > kLowestTemperature) return true;
  ReportMessage(context.owner, 0, "EM", 13588, "Model", modelName.c_str());
  return false;
}

double DefaultIfNotGiven(ModelRecord& model, int slot, double value) {
  // The default is written back into the model, so later reads of the slot see it. The slot must
  // lie inside ModelValues; there is no range check as in Slot.
  double& v = model.ModelValues[static_cast<std::size_t>(slot)];
  if (v == kNotGiven) v = value;
  return v;
}

void ReactiveTemperatureFactor(LoadContext& context, ModelRecord& model, double T,
                               const PassiveInstance& instance, ValuedDevice& valued) {
  const double measured = DefaultIfNotGiven(model, 5, context.options.TNOM);
  const double tc1 = DefaultIfNotGiven(model, 3, 0), tc2 = DefaultIfNotGiven(model, 4, 0);
  const double Td = GuardedDeviceTemperature(context, model, T, 6, 7, 8);
  valued.tc1 = instance.tc1Given ? instance.Get(PassiveInstance::kTc1) : tc1;
  valued.tc2 = instance.tc2Given ? instance.Get(PassiveInstance::kTc2) : tc2;
  const double dT = Td - measured;
  // With TC1 = 0.001, TC2 = 0.00001 and a device 100 degrees above the measured temperature, the
  // factor is 1 + 0.1 + 0.1 = 1.2.
  valued.tempFactor = 1 + valued.tc1 * dT + valued.tc2 * dT * dT;
}

}  // namespace orvx
