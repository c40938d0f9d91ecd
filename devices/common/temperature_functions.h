// Functions the model checks and temperature updates of all families share:
// junction temperature rule, saturation-current factor, critical voltage,
// depletion-capacitance coefficients, the guarded square root, the device
// temperature rule with AKO-relative temperatures and the reference
// temperature of models that carry both TNOM and T_MEASURED.
#pragma once

#include <cmath>
#include <cstdint>
#include <string>

namespace orvx {

struct LoadContext;
struct ModelRecord;
struct DrawingItem;
struct PassiveInstance;
class ValuedDevice;

struct JunctionTemperatureResult {
  double vt = 0, ratio = 0, lnRatio = 0, dT = 0, dT2 = 0;
};
// SPICE3 junction rule from T_MEASURED to the device temperature (both in
// degrees Celsius): scales the capacitance slot and rewrites the potential
// slot of values (a negative potential is held at 0.001).
JunctionTemperatureResult JunctionTemperature(double tMeasured, double deviceTemperature, double* values,
                                              int capacitanceSlot, int potentialSlot, double grading);

double SaturationTempFactor(double ratio, double eg, double n, double vt, double xti);
double PnCriticalVoltage(double nvt, double isat);
// Writes F (FC*PB), A, B, C into the four slots of values.
void DepletionCoefficients(double* values, int slotF, int slotA, int slotB, int slotC, double FC, double PB,
                           double M);
// sqrt for x > 0, else 0.001; a negative x lists one warning of kind 3 for
// the model's entry (at the device temperature Td in kelvin).
// The positive case is inline: the device loads take it at every iteration.
double SafeSqrtOfNonPositive(LoadContext& context, double x, double Td, int entryIndex);
inline double SafeSqrt(LoadContext& context, double x, double Td, int entryIndex) {
  return x > 0 ? std::sqrt(x) : SafeSqrtOfNonPositive(context, x, Td, entryIndex);
}

// The model's name in the context's model list (its scoped name when it
// has no entry there).
std::string ModelName(LoadContext& context, const ModelRecord& model);

// The AKO-relative device temperature into *result when the rule applies.
void AkoRelativeTemperature(LoadContext& context, const ModelRecord& model, int tAbsSlot, double* result,
                            int tRelLocalSlot);
// The device temperature rule (T_ABS, T + T_REL_GLOBAL, AKO-relative, T);
// slots are the model type's four temperature parameters, tested by value.
double DeviceTemperature(LoadContext& context, const ModelRecord& model, double T, int tAbsSlot,
                         int tRelGlobalSlot, int tRelLocalSlot);
// The same, held above absolute zero: a device temperature at or below 0 K
// (T_ABS, T_REL_GLOBAL or T_REL_LOCAL far below zero) is reported with the
// model's name and the run temperature T is used instead.
double GuardedDeviceTemperature(LoadContext& context, const ModelRecord& model, double T, int tAbsSlot,
                                int tRelGlobalSlot, int tRelLocalSlot);

// A model slot that was not given takes value; the slot's value.
double DefaultIfNotGiven(ModelRecord& model, int slot, double value);

// Capacitors and inductors: slots 3 to 8 of their models hold TC1, TC2,
// T_MEASURED, T_ABS, T_REL_GLOBAL and T_REL_LOCAL. Fills the unset ones
// (T_MEASURED from TNOM), takes the part's TC1/TC2 when given, and writes
// the working coefficients and 1 + TC1 dT + TC2 dT^2 into the record.
void ReactiveTemperatureFactor(LoadContext& context, ModelRecord& model, double T,
                               const PassiveInstance& instance, ValuedDevice& valued);

// Models with both TNOM and T_MEASURED.
void ResolveReferenceTemperature(LoadContext& context, ModelRecord& model, int tnomSlot, int tMeasuredSlot,
                                 DrawingItem* part);
// The reference-temperature warning switch (on by default).
void SetReferenceTemperatureWarning(bool on);
// Emptied at the start of every model check.
void ClearWarnedModelNames();

// The temperature a run uses when the given one is at or below absolute
// zero, and the check of device and reference temperatures: false (after
// message 13588 naming the model) when a temperature is at or below 0 K.
inline constexpr double kLowestTemperature = -273.15;
inline constexpr double kReplacementTemperature = 27.0;
bool CheckModelTemperature(LoadContext& context, double celsius, const std::string& modelName);

// Common clamps of the family checks.
inline double ClampGrading(double m) { return m > 0.999 && m < 1.001 ? 0.999 : m; }
inline double ClampFC(double fc) { return fc > 0.95 ? 0.95 : fc; }
inline double ClampAF(double af) { return af < 0.1 ? 0.1 : af; }

}  // namespace orvx
