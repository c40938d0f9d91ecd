/*
 * Computes each resistor's temperature factor, which the load multiplies into the base value.
 * Instance coefficients come before those of the model, and unusually large ones are reported if
 * the process-wide switch is on.
 */
#include <atomic>
#include <cmath>

#include "core/report/report_message.h"
#include "devices/common/device_constants.h"
#include "devices/common/temperature_functions.h"
#include "devices/resistor/resistor.h"
#include "engine/devices/expansion_records.h"
#include "engine/devices/load_context.h"
#include "engine/spice/model_binding.h"

namespace orvx {
namespace {

// One switch serves all runs in the process; being atomic, it can be changed while another thread
// reads it.
std::atomic<bool> g_coefficientWarning{true};

constexpr int kMsgLargeTc1 = 13398;
constexpr int kMsgLargeTc2 = 13399;

// A slot that was not given takes a value, written into the model so that
// later updates see it as present.
double Fill(ModelRecord& model, int slot, double value) {
  double& v = model.ModelValues[static_cast<std::size_t>(slot)];
  if (v == kNotGiven) v = value;
  return v;
}

}  // namespace

void SetTemperatureCoefficientWarning(bool on) { g_coefficientWarning = on; }

// Reads the coefficients stored in the record, so they must be set before the call. The limits are
// strict: a tc1 of exactly 0.1 gives no message.
void WarnTemperatureCoefficients(LoadContext& context, CDevice* record) {
  auto* valued = DeviceCast<ValuedDevice>(record);
  if (!valued || !g_coefficientWarning.load()) return;
  if (std::fabs(valued->tc1) > 0.1) ReportMessage(context.owner, 0, "NE", record->part, kMsgLargeTc1);
  if (std::fabs(valued->tc2) > 0.001) ReportMessage(context.owner, 0, "NE", record->part, kMsgLargeTc2);
}

void ResistorUpdateTemperature(CDeviceHeader& header, double T) {
  LoadContext& t = *header.load;
  for (CDevice* d = header.First(); d; d = CDeviceHeader::Next(d)) {
    auto* r = static_cast<CResistorRecord*>(d);
    const PassiveInstance& part = r->instance;
    ModelRecord* model = r->model;
    // The model slots are touched only when the array reaches past kResLs; otherwise the part is
    // handled as if it had no model.
    if (model && model->ModelValues.size() > kResLs) {
      const double measured = Fill(*model, kResTMeasured, t.options.TNOM);
      const double tc1 = Fill(*model, kResTc1, 0), tc2 = Fill(*model, kResTc2, 0),
                   tce = Fill(*model, kResTce, 0);
      const double Td = GuardedDeviceTemperature(t, *model, T, kResTAbs, kResTRelGlobal, kResTRelLocal);
      r->tc1 = part.tc1Given ? part.Get(PassiveInstance::kTc1) : tc1;
      r->tc2 = part.tc2Given ? part.Get(PassiveInstance::kTc2) : tc2;
      const double dT = Td - measured;
      // The exponential form applies only when the instance gives neither coefficient; a tc1 given
      // as 0 is enough to select the polynomial. With tce 1 and dT 10 the factor is 1.01^10, about
      // 1.105.
      if (!part.tc1Given && !part.tc2Given && tce != 0)
        r->tempFactor = std::pow(1.01, tce * dT);
      else
        r->tempFactor = 1 + r->tc1 * dT + r->tc2 * dT * dT;
    } else {
      // Without model values the part sits at T and is measured from TNOM. For dT 100, tc1 0.001
      // and tc2 1e-6 the factor is 1 + 0.1 + 0.01 = 1.11.
      const double dT = T - t.options.TNOM;
      r->tc1 = part.tc1Given ? part.Get(PassiveInstance::kTc1) : 0;
      r->tc2 = part.tc2Given ? part.Get(PassiveInstance::kTc2) : 0;
      r->tempFactor = 1 + r->tc1 * dT + r->tc2 * dT * dT;
    }
    WarnTemperatureCoefficients(t, r);
  }
}

}  // namespace orvx
