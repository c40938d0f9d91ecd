// Kit reports, the Inf/NaN check, limiting callbacks and small services.
#include "devices/kit/kit_reports.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/math/guarded_math.h"
#include "core/report/report_message.h"
#include "devices/kit/kit_registry.h"

namespace orvx::kit {

namespace {

// Raised and lowered inside sk_report_to_simulator, so a sink called from there sees at least 1;
// SK_report_to_simulator leaves it alone.
std::atomic<int> g_reportsInProgress{0};
// Counts the calls of KitCheckFinite that found something, not the single bad values.
std::atomic<int> g_finiteFindings{0};
std::atomic<std::uint8_t> g_clippingSwitch{1};
std::atomic<KitReportSink> g_sink{nullptr};

// The pair belongs together: e to the 87.4237 is about 9.281763e37, so a result capped at the
// limit joins the curve without a jump.
constexpr double kExpLimit = 87.4237;
constexpr double kExpLimitValue = 9.281763e37;
constexpr int kFiniteReportLimit = 10;

// The text travels as an argument of "%s", so percent signs inside it are printed and not read as
// conversions.
void DefaultSink(char category, const char* text) { ReportMessage(nullptr, 0, "sF", category, "%s", text); }

void Show(char category, const std::string& text) {
  // One load serves both the test and the call, so a concurrent SetKitReportSink cannot slip a
  // null in between.
  KitReportSink sink = g_sink.load();
  (sink ? sink : DefaultSink)(category, text.c_str());
}

// Argument i of a block closed by a null entry; "" past its end.
const char* Arg(const char* const* args, int i) {
  if (!args) return "";
  // Walks from the start so that nothing behind the closing null is read: with {"a", null}, asking
  // for entry 4 stops at entry 1 and gives "".
  for (int k = 0; k < i; ++k)
    if (!args[k]) return "";
  return args[i] ? args[i] : "";
}

// printf of a fixed format over argument texts, bounded.
template <class... A>
std::string Format(const char* format, A... values) {
  // Longer results are cut at 1023 characters; snprintf still closes the text with a zero.
  char buffer[1024];
  std::snprintf(buffer, sizeof buffer, format, values...);
  return buffer;
}

// Falls back to the program's own record, so the limiting routines find their constants before
// start-up and after release too.
const SimulatorInterface& Iface() {
  const SimulatorInterface* kept = KeptSimulatorInterface();
  return kept ? *kept : ProgramSimulatorInterface();
}

// A null text is sent as a null argument list, not as an empty list. The list and the text behind
// it only have to last for this call, so a receiver that keeps them must copy them.
void IfaceReport(int code, const char* source, const char* text) {
  const char* args[] = {text, nullptr};
  const SimulatorInterface& i = Iface();
  if (i.report) i.report(code, source, text ? args : nullptr);
}

void IfaceMessage(const std::string& text) {
  const SimulatorInterface& i = Iface();
  if (i.message) i.message(text.c_str());
}

void ReportOverflow(const char* source) { IfaceReport(1, source, "Overflow in exponent"); }

double ReferenceCurrent() { return *Iface().referenceCurrent; }

// The junction-limiting steps shared by KitJunctionLimit and
// KitJunctionLimitCharge.
void LimitJunction(double is, double* v, double vprev, double c, double gIn, double offsetIn, double vc,
                   double gm, int disable, int limitFlag, int iteration, int* limited, double* current,
                   double* gOut, double* offsetOut) {
  const SimulatorInterface& iface = Iface();
  // On iterations 0 and 1, or when disabled, the voltage is left as requested unless the exponent
  // overflows.
  const bool active = iteration >= 2 && !disable;
  double u = 1.0;
  double volt = *v;
  // Raises the flag only on a real change and does not clear it; the caller resets *limited before
  // the first junction.
  auto change = [&](double value) {
    if (value != volt) *limited = 1;
    volt = value;
  };
  if (active) {
    // Scales the steps down for a large c: at c = 0.026 or less u is 1, at c = 0.052 it is 0.5,
    // which holds 2*u*c at 0.052 V from there on.
    u = std::min(0.026 / c, 1.0);
    if (vprev > vc) {
      // Above vc the voltage may fall only by 2*u*c per iteration: from 0.7 V with c = 0.026 it
      // stops at 0.648 V.
      if (vprev - volt > 2 * u * c) change(vprev - 2 * u * c);
    } else if (limitFlag == 1) {
      // Lower bound for a junction coming from at or below vc. With the header's values and c =
      // 0.026, a previous -1 V is below -0.026 V, so the bound is 1.19 * -1 - 0.26 = -1.45 V.
      const double bound = vprev > *iface.forwardThreshold * c
                               ? vprev - *iface.reverseStep * c
                               : (1 + *iface.reverseProportion) * vprev - *iface.proportionalStep * c;
      if (volt < bound) change(bound);
    }
    // A move across vc stops on the way. With vc = 0.6, a request for 0.9 ends at 0.3 when coming
    // from 0.2, and at 0.6 when coming from 0.4; a fall from above 0.6 halts at 0.6.
    if (volt < vc && vprev > vc) change(vc);
    if (volt > vc) {
      if (vprev < vc / 2)
        change(vc / 2);
      else if (vprev < vc)
        change(vc);
    }
  }
  double x = volt / c;
  const double xprev = vprev / c;
  // Upper window in units of c. With vc = 0.6 and c = 0.026, w is 31.138 and the step 1.557: a
  // request for x = 40 ends at 31.138 when xprev is 25, but at 31.557 when xprev is 30, which
  // already lies within a step of w.
  const double w = std::min(vc / c + 12.0237, 31.138285748533);
  if (active && x > w) {
    const double step = 1.5569142874267 * u;
    double limitedX = x;
    if (xprev < w - step)
      limitedX = w;
    else if (x - xprev > step)
      limitedX = xprev + step;
    if (limitedX != x) {
      // x and volt must move together, because the current below is computed from x and the offset
      // from volt.
      x = limitedX;
      change(x * c);
    }
  }
  bool overflow = false;
  double i = 0;
  if (is == 0) {
    i = 0;
  } else if (x < -40) {
    // At x = -40 the exponential is about 4e-18, which vanishes beside 1 in double precision, so
    // the exact limit is used.
    i = -is;
  } else if (x > 83.4237) {
    // 1.7e36 is about e to the 83.4237, so the capped current continues the exponential at the
    // threshold.
    i = is * 1.7e36;
    overflow = true;
  } else {
    i = is * (limited_exp(x) - 1);
  }
  bool noLogarithm = false;
  bool done = false;
  // For a big upward step, f is the current that the previous tangent (gIn, offsetIn) predicts at
  // volt, and h the voltage at which the exponential carries that current. With f = 1e-3, is =
  // 1e-14 and c = 0.026, h is about 0.659 V.
  if (active && x - xprev > 3.1138285748533 && volt > vc && is > 0) {
    const double f = gIn * volt + offsetIn;
    const double r = f / is + 1;
    if (r > 1e-30) {
      const double h = c * std::log(std::max(r, 1e-50));
      // After an overflow the capped current is no use, so h and f are taken without the slope
      // test.
      if (overflow) {
        change(h);
        i = f;
        *limited = 1;
        done = true;
      } else if (volt != h &&
                 (i - f) / (volt - h) > *iface.limitingSlope * std::max(gIn, *iface.limitingConductance)) {
        change(h);
        i = f;
        *limited = 1;
      }
    } else {
      // A tangent current at or below about -is has no logarithm; the overflow branch below needs
      // to know this.
      noLogarithm = true;
    }
  }
  // Last resort for an overflow that the logarithm did not resolve: restart at vc with the
  // reference current, which is the current at vc when vc comes from KitCriticalVoltage. An active
  // overflow with a small step does not come here and keeps the capped current.
  if (!done && overflow && (noLogarithm || !active)) {
    change(vc);
    i = ReferenceCurrent();
    *limited = 1;
  }
  // The slope of is*(exp(x)-1) is is*exp(x)/c, which equals (i+is)/c; gm is its floor. The offset
  // then makes g*volt + offset equal i, the line the next call reads back as gIn and offsetIn.
  const double g = std::max((i + is) / c, gm);
  *v = volt;
  *current = i;
  *gOut = g;
  *offsetOut = i - volt * g;
}

// Allocations still allowed before refusals begin; a negative value means no limit.
std::atomic<int> g_allocationsLeft{-1};

bool AllocationRefused() {
  int left = g_allocationsLeft.load();
  while (left >= 0) {
    if (left == 0) return true;
    // A failed exchange reloads left, so threads racing for the last allowance cannot both take
    // it.
    if (g_allocationsLeft.compare_exchange_weak(left, left - 1)) return false;
  }
  return false;
}

}  // namespace

void SetKitReportSink(KitReportSink sink) { g_sink.store(sink); }
int KitReportsInProgress() { return g_reportsInProgress.load(); }
void SetKitClippingSwitch(std::uint8_t value) { g_clippingSwitch.store(value); }
void ResetKitFiniteCounter() { g_finiteFindings.store(0); }
// A count of 2 lets two allocations through and refuses from the third on, until a new count is
// set.
void FailKitAllocationsAfter(int count) { g_allocationsLeft.store(count); }

void sk_report_to_simulator(int code, const char* const* a) {
  ++g_reportsInProgress;
  // Code 8 has no text here and ends in the default; SK_report_to_simulator does handle it.
  switch (code) {
    case 0:
      break;
    case 1:
      Show('W', Format("Model %s is protected by the rights of its maker (%s).\n", Arg(a, 0), Arg(a, 1)));
      break;
    case 2:
      // Entry 3, which the other routine joins to the device name, is left out here.
      Show('W', Format("Parameter %s in %s clipped to %s.\n", Arg(a, 0), Arg(a, 1), Arg(a, 4)));
      break;
    case 3:
      Show('W',
           Format("Junction %s (model %s) has negative effective width after scaling. Value set to 1.0e-9.\n",
                  Arg(a, 1), Arg(a, 0)));
      break;
    case 4:
      Show(
          'W',
          Format("Junction %s (model %s) has negative effective length after scaling. Value set to 1.0e-9.\n",
                 Arg(a, 1), Arg(a, 0)));
      break;
    case 5:
      Show('W', Arg(a, 0));
      break;
    case 6:
      Show('W', Format("Attempting to set read-only parameter %s (model %s).\n", Arg(a, 1), Arg(a, 0)));
      break;
    case 7:
      Show('W', Format("Attempting to set unknown parameter %s (model %s).\n", Arg(a, 1), Arg(a, 0)));
      break;
    case 9:
      Show('W', Format("\nCompact-model kit (ver. %s (%s))\n\n", Arg(a, 0), Arg(a, 1)));
      break;
    case 10:
      Show('W', Format("Device %s instance %s is too hot (%s K)\n", Arg(a, 0), Arg(a, 1), Arg(a, 2)));
      break;
    case 11:
      Show('E', "Out of memory");
      break;
    default:
      Show('E', "sk_report_to_simulator: Unknown error!\n");
      break;
  }
  --g_reportsInProgress;
}

// Sends its texts through the interface record instead of the sink. Codes 6, 7 and 9 have texts
// only in sk_report_to_simulator and reach the default here.
void SK_report_to_simulator(int code, const char* const* a) {
  const char* self = "SK_report_to_simulator";
  switch (code) {
    case 0:
    case 1:
      break;
    case 2:
      // Any switch value other than 1 silences this report; the clipping text of
      // sk_report_to_simulator does not depend on it.
      if (g_clippingSwitch.load() == 1)
        IfaceReport(4, self,
                    Format("Parameter %s in device %s%s has been clipped to %s", Arg(a, 0), Arg(a, 1),
                           Arg(a, 3), Arg(a, 4))
                        .c_str());
      break;
    case 3:
      IfaceReport(
          4, Arg(a, 0),
          Format("Effective width in mos device %s becomes negative or zero, value set to small positive "
                 "(1.0e-9) value",
                 Arg(a, 1))
              .c_str());
      break;
    case 4:
      IfaceReport(
          4, Arg(a, 0),
          Format("Effective length in mos device %s becomes negative or zero, value set to small positive "
                 "(1.0e-9) value",
                 Arg(a, 1))
              .c_str());
      break;
    case 5:
      IfaceMessage(Format("%s", Arg(a, 0)));
      break;
    case 8:
      IfaceReport(3, self,
                  Format("Parameter '%s' of instance '%s' cannot be set to %s, because this will change the "
                         "topology of the device",
                         Arg(a, 0), Arg(a, 1), Arg(a, 2))
                      .c_str());
      break;
    case 10:
      IfaceReport(2, self,
                  Format("Device %s instance %s is too hot (%s K)", Arg(a, 0), Arg(a, 1), Arg(a, 2)).c_str());
      break;
    case 11:
      IfaceReport(2, "ModelKit", "Out of memory");
      break;
    default:
      IfaceMessage("A model reported an unknown error. This is a software error in the model kit");
      IfaceReport(0, self, nullptr);
      break;
  }
}

void KitCheckFinite(KitInstanceObject* instance, const char* occurrence, const char* instanceName) {
  // Once ten calls have reported, the scan itself is skipped as well.
  if (!instance || g_finiteFindings.load() >= kFiniteReportLimit) return;
  auto say = [](const std::string& text) {
    const char* args[] = {text.c_str(), nullptr};
    sk_report_to_simulator(5, args);
  };
  bool found = false;
  const std::vector<kitlib::KitOutputEntry>* lists[] = {&instance->currents, &instance->derivativeTerms,
                                                        &instance->charges, &instance->singleCharges};
  for (const auto* list : lists) {
    for (const kitlib::KitOutputEntry& entry : *list) {
      // Entries that point outside the outputs are passed over, as are branch numbers outside the
      // derivatives below.
      if (entry.output < 0 || entry.output >= static_cast<int>(instance->outputs.size())) continue;
      const kitlib::KitOutput& out = instance->outputs[static_cast<std::size_t>(entry.output)];
      int bad = 0;
      for (int b : entry.branches)
        if (b >= 0 && b < static_cast<int>(out.derivatives.size()) &&
            !std::isfinite(out.derivatives[static_cast<std::size_t>(b)]))
          ++bad;
      const bool badValue = !std::isfinite(out.value);
      if (!badValue && bad == 0) continue;
      // The heading appears once per call, ahead of the first finding, and found later decides
      // whether the voltages are listed.
      if (!found) {
        say(Format(
            "<WARNING> Infinite or NaN values found for instance:\n          '%s' occurrence '%s' (model "
            "'%s')\n",
            instanceName ? instanceName : "<unknown>", occurrence ? occurrence : "<unknown>",
            instance->name().c_str()));
        found = true;
      }
      if (badValue) say(Format("          Branch '%s'", out.name.c_str()));
      // No line end has been written yet, so this text either continues the branch line or starts
      // one of its own with deeper indentation.
      if (bad > 0)
        say(Format(
            badValue ? " and %d derivatives of branch '%s'" : "          %d derivatives of branch '%s'", bad,
            out.name.c_str()));
      say("\n");
    }
  }
  if (!found) return;
  // External nodes are searched before internal ones; a node in neither list is shown as "0".
  auto nodeName = [instance](int node) -> std::string {
    for (std::size_t i = 0; i < instance->externalNodes.size(); ++i)
      if (instance->externalNodes[i] == node) return instance->externalNodeNames[i];
    for (std::size_t i = 0; i < instance->internalNodes.size(); ++i)
      if (instance->internalNodes[i] == node) return instance->internalNodeNames[i];
    return "0";
  };
  say("          Input parameters. Voltages between positive and negative node:\n          Pos.Node          "
      "   "
      "Neg.Node                    Voltage\n");
  for (const kitlib::KitBranch& b : instance->branches)
    say(Format("          %-20s %-20s %14.5e\n", nodeName(b.posNode).c_str(), nodeName(b.negNode).c_str(),
               b.value));
  say("\n");
  // The increment returns each count to one caller only, so the closing notice comes once, from
  // the call that reaches ten.
  if (++g_finiteFindings == kFiniteReportLimit)
    say("<WARNING> This warning was given 10 times. Following occurrences will not be given anymore.\n\n");
}

void* KitCalloc(std::size_t bytes) {
  // A request for nothing gives null without a report and without using up an allowance.
  if (bytes == 0) return nullptr;
  void* block = AllocationRefused() ? nullptr : std::calloc(1, bytes);
  if (!block) SK_report_to_simulator(11, nullptr);
  return block;
}

// On failure the old block stays valid and still belongs to the caller. Blocks from here and from
// KitCalloc come from the C library, not from the interface's routines, so std::free must release
// them.
void* KitRealloc(void* block, std::size_t bytes) {
  void* grown = AllocationRefused() ? nullptr : std::realloc(block, bytes);
  if (!grown && bytes > 0) SK_report_to_simulator(11, nullptr);
  return grown;
}

// Keeps *v within one step of x: with a step of 5, x = 1 and a request for 9 give 6. The flag is
// only ever raised.
void KitVoltageStepLimit(double* v, double x, int disable, int iteration, int* limited) {
  if (iteration < 2 || disable) return;
  const double step = *Iface().maximumVoltageStep;
  if (*v > x + step) {
    *v = x + step;
    *limited = 1;
  } else if (*v < x - step) {
    *v = x - step;
    *limited = 1;
  }
}

void KitCriticalVoltage(double is, double /*ignored*/, double nvt, double* out) {
  if (is == 0) {
    *out = 0.5;
    return;
  }
  // The voltage at which the junction carries the reference current: is = 1e-14 and nvt = 0.026
  // give about 0.437 V. The floor keeps the logarithm defined when a negative is makes its
  // argument zero or less; an infinite result, as from a tiny is, becomes 0.5.
  const double value = nvt * std::log(std::max(ReferenceCurrent() / is + 1, 1e-50));
  *out = std::isfinite(value) ? value : 0.5;
}

void KitJunctionSetup(double /*ignored*/, double is, double k1, double b, double k2,
                      KitJunctionRecord* junction) {
  if (!junction) return;
  // This value marks a critical voltage not computed yet, so the record must hold it before the
  // first call. Later calls refresh the other fields but keep the first critical voltage, even
  // when is changes.
  if (junction->criticalVoltage == -1.7e38) {
    double vc = 0.5;
    if (is != 0) {
      // b is the inverse of the emission voltage, hence the division where KitCriticalVoltage
      // multiplies.
      const double value = std::log(std::max(ReferenceCurrent() / is + 1, 1e-50)) / b;
      if (std::isfinite(value)) vc = value;
    }
    junction->criticalVoltage = vc;
    junction->referenceCurrent = ReferenceCurrent();
  }
  junction->saturationCurrent = is;
  junction->k1 = k1;
  junction->inverseEmissionVoltage = b;
  junction->k2 = k2;
}

void KitJunctionLimit(double is, double* v, double vprev, double c, double* offset, double* g, double vc,
                      double gm, int disable, int limitFlag, int iteration, int* limited, double* current) {
  // *g and *offset go in by value as the previous tangent and are overwritten with the new one, so
  // the caller must carry them from one iteration to the next.
  LimitJunction(is, v, vprev, c, *g, *offset, vc, gm, disable, limitFlag, iteration, limited, current, g,
                offset);
}

void KitJunctionLimitCharge(double* v, double vprev, double gm, int disable, int limitFlag, int iteration,
                            int* limited, KitJunctionRecord* junction, double* result) {
  const double is = junction->saturationCurrent;
  const double b = junction->inverseEmissionVoltage;
  double i = 0, g = 0, offset = 0;
  // result[2] and result[1] must still hold the conductance and offset of the previous iteration;
  // they are read here before being replaced below. b must not be zero.
  LimitJunction(is, v, vprev, 1 / b, result[2], result[1], junction->criticalVoltage, gm, disable, limitFlag,
                iteration, limited, &i, &g, &offset);
  double charge = 0;
  // Uses the voltage after limiting, so the charge matches the returned current and conductance.
  if (junction->k2 != 0) charge += *v * g * junction->k2 / b;
  if (is != 0 && junction->k1 != 0) charge += junction->k1 * i / is;
  result[0] = i;
  result[1] = offset;
  result[2] = g;
  result[3] = charge;
  result[4] = 0;
  result[5] = 0;
}

void MUT_pstar_exp(double x, double /*ignored*/, double* value, double* derivative) {
  // Above the limit the value stays constant, so its derivative is 0; below it both are the same
  // exponential.
  if (x > kExpLimit) {
    ReportOverflow("MUT_pstar_exp");
    *value = limited_exp(kExpLimit);
    *derivative = 0;
    return;
  }
  *value = *derivative = limited_exp(x);
}

// Fills e = exp(k*x), its first and second derivatives in x, then e*x*m and the derivative of that
// in x. For x = 0, k = 2 and m = 3 the results are 1, 2, 4, 0 and 3. Returns 5 when k*x passes the
// limit.
int MUT_pstar_explim(double x, const KitExpCoefficients* coefficients, double* result) {
  const double k = coefficients->factor, m = coefficients->coefficient;
  const double y = x * k;
  if (y > kExpLimit) {
    ReportOverflow("MUT_pstar_explim");
    result[0] = kExpLimitValue;
    result[1] = result[2] = result[3] = result[4] = 0;
    return 5;
  }
  const double e = limited_exp(y);
  result[0] = e;
  result[1] = e * k;
  result[2] = e * k * k;
  result[3] = m != 0 ? e * x * m : 0;
  result[4] = m != 0 ? e * m + x * e * k * m : 0;
  return 0;
}

namespace {

template <class List, class Item>
int Append(List* list, Item item) {
  if (list->count >= list->capacity) {
    const std::size_t grown = static_cast<std::size_t>(list->capacity) + 10;
    // An empty list has null items, which realloc treats as a fresh allocation. The result goes to
    // a local first, so a failure returns 1 with the list unchanged.
    auto* items = static_cast<decltype(list->items)>(KitRealloc(list->items, grown * sizeof(Item)));
    if (!items) return 1;
    // Clears the ten new slots; this needs the old capacity, so it comes before the update.
    std::memset(items + list->capacity, 0, 10 * sizeof(Item));
    list->items = items;
    list->capacity = static_cast<std::int32_t>(grown);
  }
  list->items[list->count++] = item;
  return 0;
}

// Removes the first match only and keeps the order: taking 5 from 5, 7, 5, 9 leaves 7, 5, 9 and a
// zeroed slot. The capacity stays, and an absent item changes nothing.
template <class List, class Item>
void Remove(List* list, Item item) {
  for (std::int32_t i = 0; i < list->count; ++i) {
    if (list->items[i] != item) continue;
    for (std::int32_t k = i; k + 1 < list->count; ++k) list->items[k] = list->items[k + 1];
    list->items[--list->count] = Item{};
    return;
  }
}

}  // namespace

int KitListAppend(KitPointerList* list, void* item) { return Append(list, item); }
int KitListAppend(KitIntList* list, std::int32_t item) { return Append(list, item); }
void KitListRemove(KitPointerList* list, void* item) { Remove(list, item); }
void KitListRemove(KitIntList* list, std::int32_t item) { Remove(list, item); }

void KitDeviceTemperaturesFlagged(double t1, double t2, double t3, double t4, double tmin, double tmax,
                                  double* out1, double* out2, int* inside) {
  const double sum = t1 + t2 + t4;
  // Limits apply in Celsius before the shift to kelvin: 25 + 10 + 0 with tmax = 30 gives 303.15
  // and inside = 0. tmin must not exceed tmax, or std::clamp is undefined. The flag covers this
  // sum, not t3.
  const double clamped = std::clamp(sum, tmin, tmax);
  *out1 = clamped + 273.15;
  *out2 = std::clamp(t3, tmin, tmax) + 273.15;
  if (inside) *inside = clamped == sum ? 1 : 0;
}

void KitDeviceTemperatures(double t1, double t2, double t3, double t4, double tmin, double tmax, double* out1,
                           double* out2) {
  KitDeviceTemperaturesFlagged(t1, t2, t3, t4, tmin, tmax, out1, out2, nullptr);
}

void KitClearOutputs(KitOutputRecord* outputs, int count, const std::int32_t* list, double* block,
                     int rowLength) {
  for (int i = 0; i < count; ++i) {
    KitOutputRecord& out = outputs[list[i]];
    out.value = 0;
    // The row follows the output's own index, not its place in the list: with rows of 3, list 2, 0
    // uses offsets 6 and 0. The block must reach past the highest listed index and outlive the
    // outputs that point into it.
    out.derivatives = block + static_cast<std::ptrdiff_t>(list[i]) * rowLength;
    std::fill(out.derivatives, out.derivatives + rowLength, 0.0);
  }
}

int KitDefaultsByPolarity(std::uint32_t type, std::uint32_t nMask, std::uint32_t pMask, int count,
                          const KitDefaultPair* descriptors, int* polarity, double* values) {
  // The n mask wins when both match; when neither does, 4 is returned and the outputs stay
  // untouched.
  bool n = (type & nMask) != 0;
  if (!n && (type & pMask) == 0) return 4;
  *polarity = n ? kitlib::kKitPolarityN : kitlib::kKitPolarityP;
  for (int i = 0; i < count; ++i) values[i] = n ? descriptors[i].n : descriptors[i].p;
  return 0;
}

}  // namespace orvx::kit
