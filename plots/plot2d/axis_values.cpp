/*
 * Turns the numbers of a plot record into text and answers small questions about its axes, ticks
 * and scales. Value text normally goes through the record's numberFormats table, but digital Y
 * values and the stored zero of a logarithmic axis are caught before it. FormatComplexValue sends
 * both halves of a pair through FormatAxisValue, while CursorSlopeText has its own route that
 * stays on one row of the table. SetAxisLabel alone writes to the record; nothing is kept between
 * calls.
 */
#include "plots/plot2d/axis_values.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"
#include "engine/run/run_utilities.h"
#include "expr/compiler/rpn_header.h"

namespace orvx {

namespace {

// Opcode of the expression language's dB function.
constexpr int kOpDb = 96;

bool ValidAxis(int axis) { return axis >= 0 && axis < kPlotAxes; }

// The comparison is exact: 2e-50 on a logarithmic axis still prints as a number, and so does 1e-50
// on a linear one. The axis indexes the record directly, so it must be checked beforehand.
bool IsLogZero(const PlotWaveform& record, int axis, double value) {
  return record.axisLinear[axis] == 0 && (value == 1e-50 || value == 1e-300);
}

// Axis 2 is answered before scaleUnit is indexed, so it counts as scaled whatever the record
// holds.
bool ScalingOff(const PlotWaveform& record, int axis) {
  return axis != 2 && str_equal_nocase(record.scaleUnit[axis], "None");
}

void Copy(char* out, std::size_t size, const char* text) {
  if (out && size > 0) std::snprintf(out, size, "%s", text);
}

int DigitalText(const PlotWaveform& record, char* out, std::size_t size, double value) {
  // The cap of 1048576 keeps the narrowing to int from overflowing on a huge size.
  const int room = static_cast<int>(std::min<std::size_t>(size, 1 << 20));
  return FormatDigitalValue(record.radix, out, room, value, record.busBitCount);
}

// A slope or cursor value with the type-2 format of the axis.
std::string SlopeValueText(const PlotWaveform& record, int axis, double value) {
  char buffer[350] = {};
  if (record.digital == 1 && axis == 1) {
    // A digital slope loses its fraction towards zero, 2.7 becoming 2 and -2.7 becoming -2;
    // FormatAxisValue passes its value on unchanged.
    DigitalText(record, buffer, sizeof buffer, std::trunc(value));
  } else if (IsLogZero(record, axis, value)) {
    Copy(buffer, sizeof buffer, "-INF");
  } else {
    const int style = ScalingOff(record, axis) ? 0 : 3;
    record.numberFormats[1][axis].Format(buffer, sizeof buffer, value, style, 1);
  }
  return buffer;
}

// log10 |ratio|, -50 for a zero ratio.
double LogOfRatio(double ratio) {
  // Dropping the sign first lets cursors on opposite sides of zero still give a number: a ratio of
  // -100 yields 2, not NaN.
  const double magnitude = std::fabs(ratio);
  return magnitude == 0 ? kLogOfZero : std::log10(magnitude);
}

}  // namespace

// The digital and log-zero cases return before type is looked at, so they write text for any type.
char* FormatAxisValue(const PlotWaveform& record, char* out, std::size_t size, int type, int axis,
                      double value, unsigned styleFlags) {
  if (!out || size == 0 || !ValidAxis(axis)) return out;
  if (record.digital == 1 && axis == 1) {
    DigitalText(record, out, size, value);
    return out;
  }
  int style = (styleFlags & kAxisStyleWithSuffix) ? 1 : 3;
  // A unit of "None" overrides the suffix flag: type 1 gets style 1, the other types style 0.
  if (ScalingOff(record, axis)) style = type == 1 ? 1 : 0;
  if (IsLogZero(record, axis, value)) {
    Copy(out, size, "-INF");
    return out;
  }
  // This test also bounds the table index, since type - 1 stays within 0 to 2.
  if (type == 1 || type == 2 || (type == 3 && axis != 2))
    record.numberFormats[type - 1][axis].Format(out, size, value, style, styleFlags);
  return out;
}

// Works by trial: finds the smallest step between neighbours, then formats all values with more
// and more digits until each text reads back closely enough. With values 0, 0.25, 0.5 and factor 1
// the tolerance is 0.00025, so a text of 0.3 for 0.25 is refused.
int ScaleNumberDigits(const PlotWaveform& record, int axis, std::span<const double> values) {
  if (!ValidAxis(axis)) return 0;
  const ValueFormat& format = record.numberFormats[0][axis];
  const int given = std::clamp<int>(format.digits, 0, kFormatMaxDigits);
  if ((record.digital == 1 && axis == 1) || values.size() < 2) return given;
  // Scale numbers are written scaled (with the suffix letter when the axis
  // has no scale unit of its own), except in exponent form.
  const int style = ScalingOff(record, axis) ? 1 : 3;
  // The text shows scaled numbers, so gaps and values are multiplied by the same factor before
  // they are compared with it.
  const double factor = !format.autoExponent && format.scale != 0 ? format.scale : 1.0;
  double step = 0;
  for (std::size_t k = 1; k < values.size(); ++k) {
    const double gap = std::fabs(values[k] - values[k - 1]) * std::fabs(factor);
    // Repeated values and gaps that are not finite are passed over, as either would spoil the
    // tolerance.
    if (gap > 0 && std::isfinite(gap) && (step == 0 || gap < step)) step = gap;
  }
  if (step == 0) return given;
  const double tolerance = step * 1e-3;
  // The trial digits go into a copy; the record's own format stays as it was.
  ValueFormat trial = format;
  char text[350];
  for (int digits = given; digits < kFormatMaxDigits; ++digits) {
    trial.digits = static_cast<std::int16_t>(digits);
    bool fits = true;
    std::string previous;
    for (std::size_t k = 0; k < values.size() && fits; ++k) {
      // Clearing the text makes a format call that writes nothing fail the read-back instead of
      // passing on the previous number.
      text[0] = 0;
      trial.Format(text, sizeof text, values[k], style, 0);
      char* end = nullptr;
      // Reading stops at the first character that is not part of a number, so a suffix letter
      // after it does no harm.
      const double shown = std::strtod(text, &end);
      fits = end != text && std::fabs(shown - values[k] * factor) <= tolerance && text != previous;
      previous = text;
    }
    if (fits) return digits;
  }
  return kFormatMaxDigits;
}

char* FormatComplexValue(char* out, std::size_t size, int type, const PlotWaveform& record,
                         std::complex<double> value, bool chartForm, unsigned styleFlags) {
  if (!out || size == 0) return out;
  // FormatAxisValue may leave the buffer untouched, and the length taken after it needs a
  // terminated string.
  out[0] = '\0';
  const bool polar = chartForm && record.plotKind == kPlotPolar;
  double first = value.real(), second = value.imag();
  if (polar) {
    first = std::hypot(value.real(), value.imag());
    // The zero pair is handled apart because atan2 gives 180 degrees when the real part is a
    // negative zero.
    second = (value.real() == 0 && value.imag() == 0) ? 0.0
                                                      : std::atan2(value.imag(), value.real()) * 180.0 / M_PI;
  } else if (chartForm) {
    // The pair is a reflection coefficient G: Z = Z0 (1 + G) / (1 - G).
    const std::complex<double> numerator = 1.0 + value, denominator = 1.0 - value;
    double magnitude2 = std::norm(denominator);
    // G = 1 makes the denominator zero; the floor keeps the division from giving NaN.
    if (magnitude2 == 0) magnitude2 = 1e-20;
    const std::complex<double> z =
        record.referenceImpedance * numerator * std::conj(denominator) / magnitude2;
    first = z.real();
    second = z.imag();
  }
  FormatAxisValue(record, out, size, type, 1, first, styleFlags);
  std::size_t used = std::strlen(out);
  if (used + 1 < size) {
    // A negative second part brings its own minus sign, so only the others need a plus. Each
    // append first checks for room for the character and the terminator, so a short buffer gives
    // cut but terminated text.
    if (polar)
      out[used++] = ' ';
    else if (!(second < 0))
      out[used++] = '+';
    out[used] = '\0';
  }
  if (used + 1 < size) {
    out[used] = '\0';
    FormatAxisValue(record, out + used, size - used, type, 1, second, styleFlags);
    used = std::strlen(out);
  }
  if (used + 1 < size) {
    out[used++] = polar ? '\xB0' : 'i';  // the degree sign of the program's 8-bit text
    out[used] = '\0';
  }
  return out;
}

// With X cursors at 10 and 1000 and Y falling from 20 to -20, the change is -40 over 2 decades:
// -20 per decade, or about -6.02 per octave.
std::string CursorSlopeText(const PlotWaveform& record, int overAxis, int valueAxis, int mode) {
  if (overAxis < 0 || overAxis > 1 || valueAxis < 0 || valueAxis > 1) return {};
  if (overAxis == valueAxis) return SlopeValueText(record, valueAxis, 1.0);
  const double left = record.cursorLeft[overAxis], right = record.cursorRight[overAxis];
  const double change = record.cursorRight[valueAxis] - record.cursorLeft[valueAxis];
  // A zero distance, and anything that would not give a finite slope, is INF.
  auto slope = [&](double per) {
    // NaN sends a zero distance through the same finite test as an overflowing quotient.
    const double value = per == 0 ? NAN : change / per;
    return std::isfinite(value) ? SlopeValueText(record, valueAxis, value) : std::string("INF");
  };
  switch (mode) {
    case kSlopePerUnit:
      return slope(right - left);
    case kSlopePerOctave:
      return (left == 0 ? std::string("INF") : slope(LogOfRatio(right / left) / std::log10(2.0))) +
             " (dB/Oct)";
    case kSlopePerDecade:
      return (left == 0 ? std::string("INF") : slope(LogOfRatio(right / left))) + " (dB/Dec)";
    default:
      return {};
  }
}

bool TickStepBreak(double step, double previousStep, double position, double end) {
  const double larger = std::max(step, previousStep);
  // Both steps 0 is no change; a change from or to 0 with the other below it is.
  const bool changed = larger == 0 ? step != previousStep : std::fabs((step - previousStep) / larger) > 1e-6;
  // The small slack lets a tick that lands on the end despite rounding count as inside: with step
  // 10 and end 100, position 90 is no break but 95 is.
  return changed || position + step > end * 1.000001;
}

bool ExprUsesDb(const CRPNHeader& expression) {
  for (const RPNNode* node = expression.first; node; node = node->next)
    if (node->op == kOpDb) return true;
  return false;
}

int CountShownScalesBefore(std::span<const PlotWaveform> records, int index) {
  if (index < 0 || static_cast<std::size_t>(index) >= records.size()) return 0;
  const PlotWaveform& record = records[static_cast<std::size_t>(index)];
  int count = 0;
  // The record itself is included, so a shown scale gets at least 1, and a bad index is told apart
  // by 0.
  for (std::size_t i = 0; i <= static_cast<std::size_t>(index); ++i)
    if (records[i].plotGroup == record.plotGroup && records[i].plotNumber == record.plotNumber &&
        records[i].pageIndex == record.pageIndex && records[i].showScale && records[i].drawsOwnAxis &&
        !records[i].hidden)
      ++count;
  return count;
}

int DigitsWidth(int zeroWidth, bool liveRunDisplay, const PlotWaveform& record, int flags) {
  // With a zero width of 7 this gives 14 for the short form and 119 for the long one.
  const int n = (liveRunDisplay || (record.digital == 1 && flags == 1)) ? 1 : 16;
  return (n + 1) * zeroWidth;
}

std::string TitleText(const PlotWaveform& record) {
  return record.expressionText[1] + " vs. " + record.expressionText[0];
}

std::string AxisUnitText(const PlotWaveform& record, int axis) {
  return ValidAxis(axis) ? record.unitText[axis] : std::string();
}

void SetAxisLabel(PlotWaveform& record, int axis) {
  if (!ValidAxis(axis)) return;
  // The label is stored, not worked out on reading, so it has to be set again after the expression
  // or unit changes.
  const std::string unit = AxisUnitText(record, axis);
  record.label[axis] =
      unit.empty() ? record.expressionText[axis] : record.expressionText[axis] + " (" + unit + ")";
}

void GetAnalysisLimitNames(int analysisType, const char** lowName, const char** highName) {
  switch (analysisType) {
    case 1:
    case 5:
      *lowName = "FMIN";
      *highName = "FMAX";
      break;
    case 2:
      *lowName = "DCMIN";
      *highName = "DCMAX";
      break;
    case 0:
    case 3:
    case 4:
      *lowName = "TSTART";
      *highName = "TMAX";
      break;
    // Callers must preset both names, because an unknown type, negative ones included, writes
    // neither.
    default:
      break;
  }
}

}  // namespace orvx
