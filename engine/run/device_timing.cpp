/*
 * Turns delays in seconds into whole ticks of the context's digital time step. A triple is first
 * completed, with the scale options or by plain rules, and then each value is rounded separately;
 * exported code goes through the same steps and gets its ticks written beside the seconds.
 */
#include "engine/run/device_timing.h"

#include <climits>
#include <cmath>

#include "engine/context/thread.h"

namespace orvx {
namespace {

// seconds / step + 0.5, truncated, within the int range; 0 without a
// usable step.
int Ticks(double seconds, double step) {
  // Written as a negation so that a NaN step is refused as well.
  if (!(step > 0) || std::isnan(seconds)) return 0;
  const double t = std::trunc(seconds / step + 0.5);
  // Clamped before the cast, because converting a double outside the int range is undefined.
  if (t >= static_cast<double>(INT_MAX)) return INT_MAX;
  if (t <= static_cast<double>(INT_MIN)) return INT_MIN;
  return static_cast<int>(t);
}

// A delay as ticks, a negative (or missing) one as 0.
int DelayTicks(double seconds, double step) { return seconds > 0 ? Ticks(seconds, step) : 0; }

// The typical value is the pivot: with scales 0.4 and 1.6, a lone maximum of 16 gives typical 10
// and minimum 4. With all three missing the results stay negative and become 0 ticks.
void CompleteScaled(const CThread& t, double& min, double& typ, double& max) {
  const double mnty = t.options.DIGMNTYSCALE;
  const double tymx = t.options.DIGTYMXSCALE;
  if (typ >= 0) {
    if (min < 0) min = typ * mnty;
    if (max < 0) max = typ * tymx;
  } else if (min < 0) {
    typ = max / tymx;
    min = typ * mnty;
  } else if (max >= 0) {
    typ = (min + max) * 0.5;
  } else {
    typ = min / mnty;
    max = typ * tymx;
  }
}

}  // namespace

void DelayTicks3(const CThread& context, int& minTicks, int& typTicks, int& maxTicks, double min, double typ,
                 double max) {
  CompleteScaled(context, min, typ, max);
  const double step = context.digitalTimeStep;
  minTicks = DelayTicks(min, step);
  typTicks = DelayTicks(typ, step);
  maxTicks = DelayTicks(max, step);
}

void DelayTicks3Plain(const CThread& context, int& minTicks, int& typTicks, int& maxTicks, double min,
                      double typ, double max) {
  if (min < 0) min = 0;
  if (max < 0) max = typ > 0 ? typ : min;
  // Comes last because the mean needs both ends filled in: a lone minimum of 2 gives maximum 2,
  // then typical 2.
  if (typ < 0) typ = (min + max) * 0.5;
  const double step = context.digitalTimeStep;
  minTicks = DelayTicks(min, step);
  typTicks = DelayTicks(typ, step);
  maxTicks = DelayTicks(max, step);
}

void ConvertExportedDelays(const CThread& context, std::vector<CompactNode>& code) {
  const double step = context.digitalTimeStep;
  for (std::size_t i = 0; i < code.size(); ++i) {
    CompactNode& e = code[i];
    if (e.opcode == kExportDelayTriple && i + 2 < code.size()) {
      DelayTicks3(context, e.integer, code[i + 1].integer, code[i + 2].integer, e.real, code[i + 1].real,
                  code[i + 2].real);
      // Steps over the two entries already converted, so their opcodes are not examined.
      i += 2;
    } else if (e.opcode == kExportTimeConstant) {
      e.integer = Ticks(e.real, step);
    }
  }
}

}  // namespace orvx
