/*
 * Turns typed specification texts into checked FilterSpec values, builds macro names, decides
 * which stage cells accept edits, and evaluates the design's ideal response. One static field
 * table drives the text exchange both ways: SpecFieldText reads through its accessors and
 * ReadSpecField writes through them. A stage gain edit asks StageCellEditable which row can absorb
 * the change. Both response functions first get one expression in S from IdealExpression, which
 * needs the definition texts held in the CFilter, and then evaluate it point by point. Stage
 * numbers and Gain count from 1, while table rows, F0, Q0 and FN count from 0.
 */
#include "tools/filters/designer_rules.h"

#include <algorithm>
#include <cctype>
#include <climits>
#include <cmath>
#include <complex>
#include <cstdio>
#include <map>
#include <numbers>

#include "core/errors/fp_guard.h"
#include "core/numbers/evaluate_text.h"
#include "expr/eval/calculate_text.h"
#include "tools/filters/realise_helpers.h"

namespace orvx {
namespace {

std::string Format(const char* format, double value) {
  char text[64];
  std::snprintf(text, sizeof text, format, value);
  return text;
}

constexpr double kEdgeLow = 1e-6, kEdgeHigh = 1e20;

}  // namespace

// Each row fills either the double accessor or the int accessor and leaves the other null; the
// integer flag tells which, so test it before calling one. Rows with checked false carry 0, 0 as a
// range that is not used. The table is built on the first call and never changes, so pointers into
// it stay valid.
const std::vector<SpecField>& SpecFields() {
  // clang-format off
  static const std::vector<SpecField> fields = {
      {16240, -100, 100, true, false, false, [](FilterSpec& s) { return &s.lowPass.gain; }, nullptr},
      {16241, 0.001, 10, true, false, true, [](FilterSpec& s) { return &s.lowPass.ripple; }, nullptr},
      {16242, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.lowPass.passEdge; }, nullptr},
      {16243, 0, 200, true, false, false, [](FilterSpec& s) { return &s.lowPass.stopAtten; }, nullptr},
      {16244, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.lowPass.stopEdge; }, nullptr},
      {16270, -100, 100, true, false, false, [](FilterSpec& s) { return &s.highPass.gain; }, nullptr},
      {16271, 0.001, 10, true, false, true, [](FilterSpec& s) { return &s.highPass.ripple; }, nullptr},
      {16272, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.highPass.passEdge; }, nullptr},
      {16273, 0, 200, true, false, false, [](FilterSpec& s) { return &s.highPass.stopAtten; }, nullptr},
      {16274, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.highPass.stopEdge; }, nullptr},
      {16250, 0, 0, false, false, false, [](FilterSpec& s) { return &s.bandPass.center; }, nullptr},
      {16251, -100, 100, true, false, false, [](FilterSpec& s) { return &s.bandPass.gain; }, nullptr},
      {16252, 0.001, 10, true, false, true, [](FilterSpec& s) { return &s.bandPass.ripple; }, nullptr},
      {16253, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.bandPass.passWidth; }, nullptr},
      {16254, 0, 200, true, false, false, [](FilterSpec& s) { return &s.bandPass.stopAtten; }, nullptr},
      {16255, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.bandPass.stopWidth; }, nullptr},
      {16260, 0, 0, false, false, false, [](FilterSpec& s) { return &s.notch.center; }, nullptr},
      {16261, -100, 100, true, false, false, [](FilterSpec& s) { return &s.notch.gain; }, nullptr},
      {16262, 0.001, 10, true, false, true, [](FilterSpec& s) { return &s.notch.ripple; }, nullptr},
      {16263, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.notch.passWidth; }, nullptr},
      {16264, 0, 200, true, false, false, [](FilterSpec& s) { return &s.notch.stopAtten; }, nullptr},
      {16265, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.notch.stopWidth; }, nullptr},
      {16220, -100, 100, true, false, false, [](FilterSpec& s) { return &s.lhGain; }, nullptr},
      {16221, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.lhCutoff; }, nullptr},
      {16222, 0.001, 10, true, false, true, [](FilterSpec& s) { return &s.lhRipple; }, nullptr},
      {16223, 2, 50, true, true, false, nullptr, [](FilterSpec& s) { return &s.lhOrder; }},
      {16224, 1.001, 100, true, false, false, [](FilterSpec& s) { return &s.lhSteepness; }, nullptr},
      {16230, -100, 100, true, false, false, [](FilterSpec& s) { return &s.bnGain; }, nullptr},
      {16231, kEdgeLow, kEdgeHigh, true, false, false, [](FilterSpec& s) { return &s.bnCenter; }, nullptr},
      {16232, 0.001, 10, true, false, true, [](FilterSpec& s) { return &s.bnRipple; }, nullptr},
      {16233, 2, 50, true, true, false, nullptr, [](FilterSpec& s) { return &s.bnOrder; }},
      {16234, 0.001, 1e6, true, false, false, [](FilterSpec& s) { return &s.bnQ; }, nullptr},
      {16235, 1.001, 100, true, false, false, [](FilterSpec& s) { return &s.bnSteepness; }, nullptr},
      {16280, -100, 100, true, false, false, [](FilterSpec& s) { return &s.delayGain; }, nullptr},
      {16281, 2, 50, true, true, false, nullptr, [](FilterSpec& s) { return &s.delayOrder; }},
      {16282, 1e-16, 1e6, true, false, false, [](FilterSpec& s) { return &s.delaySeconds; }, nullptr},
      {16283, 1.001, 100, true, false, false, [](FilterSpec& s) { return &s.delaySteepness; }, nullptr},
  };
  // clang-format on
  return fields;
}

// Returns nullptr for an id that is not in the table, so the caller has to test the result.
const SpecField* FindSpecField(int id) {
  for (const SpecField& f : SpecFields())
    if (f.id == id) return &f;
  return nullptr;
}

std::string SpecFieldText(const SpecField& field, const FilterSpec& spec) {
  // The accessors take a mutable reference; the cast lets them serve a const spec, and this
  // function only reads through them.
  auto& s = const_cast<FilterSpec&>(spec);
  if (field.integer) return std::to_string(*field.count(s));
  // Only the displayed text is replaced: the stored ripple stays as it was and shows again once
  // another response is chosen.
  if (field.ripple && spec.response == kButterworth) return Format("%.5g", kHalfPowerDb);
  return Format("%.16g", *field.number(s));
}

bool ReadSpecField(const SpecField& field, const std::string& text, FilterSpec& spec, CThread* context,
                   std::string* shown) {
  std::string error;
  const double value = EvaluateTextWithResult(text.c_str(), &error, context, 0);
  bool stored = false;
  // Infinity and NaN are refused here, ahead of the range test, because an unchecked field would
  // otherwise store them.
  if (error.empty() && std::isfinite(value)) {
    if (field.integer) {
      const double t = std::trunc(value);
      // Limits the value before the cast, since converting a double outside the int range is
      // undefined. A huge entry becomes INT_MAX and then fails the range test. With the range 2 to
      // 50, "3.9" is stored as 3, while "1.9" becomes 1 and is refused.
      const int n = t >= INT_MAX ? INT_MAX : t <= INT_MIN ? INT_MIN : static_cast<int>(t);
      if (n >= field.low && n <= field.high) {
        *field.count(spec) = n;
        stored = true;
      }
    } else if (!field.checked || (value >= field.low && value <= field.high)) {
      *field.number(spec) = value;
      stored = true;
    }
  }
  // Reads the field back whether or not the text was stored, so a refused entry makes the box
  // return to its previous value.
  if (shown)
    *shown = field.integer ? std::to_string(*field.count(spec)) : Format("%.17g", *field.number(spec));
  return stored;
}

std::string AutoMacroBaseName(int type, int response, const std::string& circuit, const std::string& first,
                              const std::string& second) {
  static const char* const kType[5] = {"L", "H", "B", "N", "D"};
  static const char* const kResponse[5] = {"B", "C", "BE", "E", "I"};
  // An index outside the tables takes the nearest entry instead of reading past the end. Type 0,
  // response 1, circuit "S" and the texts "1000" and "3" give "L_C_S_1000_3".
  const std::string t = kType[std::clamp(type, 0, 4)], r = kResponse[std::clamp(response, 0, 4)];
  return t + "_" + r + "_" + circuit + "_" + first + "_" + second;
}

std::string ActiveCircuitLetter(const CFilter& filter, int stages) {
  static const char* const kLetters[8] = {"S", "M", "T", "F", "K", "A", "D", "2"};
  const int first = filter.GetStageTopology(1);
  for (int s = 2; s <= stages; ++s)
    if (filter.GetStageTopology(s) != first) return "X";
  // A topology code outside 0 to 7 also yields "X", which keeps the table index in range.
  return first >= 0 && first < 8 ? kLetters[first] : "X";
}

void AutoMacroBoxes(int type, int mode, int* first, int* second) {
  if (mode == 1) {
    static const int kBoxes[4][2] = {{16242, 16244}, {16272, 16274}, {16250, 16255}, {16260, 16265}};
    // The rows follow the type code: type 0 gives the low-pass pass edge and stop edge, type 2 the
    // band-pass centre and stop width. Other modes fall through to a frequency or delay box paired
    // with an order box.
    const int t = std::clamp(type, 0, 3);
    *first = kBoxes[t][0];
    *second = kBoxes[t][1];
    return;
  }
  if (type == kDelay) {
    *first = 16282;
    *second = 16281;
  } else if (type == kBandPass || type == kNotch) {
    *first = 16231;
    *second = 16233;
  } else {
    *first = 16221;
    *second = 16223;
  }
}

const char* const kTopologyMenuNames[8] = {"Sallen-Key", "MFB", "Tow-Thomas", "Fleischer-Tow",
                                           "KHN", "Acker-Mossberg", "DABP", "Tow-Thomas 2"};

int AvailableTopologies(const CFilter& filter, bool hasZeros, bool available[8]) {
  int first = -1;
  for (int k = 0; k < 8; ++k) {
    const std::string name = filter.GetStageCellName(hasZeros, k, filter.spec.filterType);
    // An empty cell name or one starting with '*' marks the topology as unavailable for this
    // combination of zeros and filter type.
    available[k] = !name.empty() && name[0] != '*';
    if (available[k] && first < 0) first = k;
  }
  return first < 0 ? kFleischerTow : first;
}

bool StageCellEditable(const CFilter& filter, StageColumn column, int row, int rows) {
  const int type = filter.spec.filterType;
  const bool lh = type == kLowPass || type == kHighPass;
  const bool odd = filter.order % 2 == 1;
  const bool last = row == rows - 1;
  switch (column) {
    case StageColumn::kNone:
    case StageColumn::kTopology:
      return column == StageColumn::kTopology;
    case StageColumn::kGain: {
      // These flags cover the whole table, not just the asked row, so a single stage's topology
      // can lock the gain column for every row.
      bool sk = false, ft = false, tt2 = false, dabp = false;
      for (int s = 1; s <= rows; ++s) {
        const int t = filter.GetStageTopology(s);
        sk |= t == kSallenKey;
        ft |= t == kFleischerTow;
        tt2 |= t == kTowThomas2;
        dabp |= t == kDABP;
      }
      const bool zeros = ResponseHasZeros(filter.spec.response);
      const bool oddZeros = zeros && odd;
      // With transfer zeros in the response, any Sallen-Key, Fleischer-Tow or second Tow-Thomas
      // stage locks the gains of all the filter types tested below.
      const bool h = zeros && (sk || ft || tt2);
      if (lh && h) return false;
      if ((oddZeros || type == kBandPass) && (h || dabp)) return false;
      // Sallen-Key counts here even without zeros in the response, so an all-pole notch with one
      // such stage has no editable gains.
      if ((type == kNotch || oddZeros) && (h || sk)) return false;
      if (lh && rows % 2 == 1 && last) return false;
      return true;
    }
    case StageColumn::kQ0:
      // An odd-order low-pass or high-pass ends in a first-order stage, which has no Q to edit.
      return !(lh && odd && last);
    case StageColumn::kFN:
      // The row bounds come first because they protect the read of FN. An entry of 0 means there
      // is no frequency to edit.
      return row >= 0 && row < kFilterSlots && filter.FN[row] != 0 && !(last && odd);
    case StageColumn::kF0:
      return true;
  }
  return true;
}

// The sign is dropped, so -10 and 10 both give 20 dB.
double GainDb(double linear) { return linear == 0 ? -1000 : 20 * std::log10(std::abs(linear)); }

// Worked example with three editable rows and a total gain of 10: setting row 0 to 20 dB makes its
// gain 10. If row 1 has gain 2, the product is 20 and row 2 becomes 10 / 20 = 0.5, so the three
// multiply to 10 again.
int EditStageGain(CFilter& filter, int row, double gainDb, int rows, double* shownDb) {
  if (row < 0 || row >= rows || row + 1 >= kFilterSlots) return -1;
  const double total = filter.spec.linearGain;
  // A lone stage has no partner to compensate it, so the typed value is replaced by the total gain
  // before anything is stored or shown.
  if (rows == 1) gainDb = GainDb(total);
  if (shownDb) *shownDb = gainDb;
  filter.Gain[row + 1] = std::pow(10.0, gainDb / 20);
  if (rows < 2) return -1;
  int h = rows - 1;
  if (!StageCellEditable(filter, StageColumn::kGain, h, rows)) h = rows - 2;
  int compensating = h, from = 0, to = h - 1;
  // The usual compensating row is the one being edited, so row 0 takes over; otherwise the result
  // would overwrite the new gain.
  if (row == h) {
    compensating = 0;
    from = 1;
    to = h;
  }
  double m = 1;
  // Zero gains are left out of the product, which keeps the division below from dividing by zero.
  for (int r = from; r <= to; ++r)
    if (filter.Gain[r + 1] != 0) m *= filter.Gain[r + 1];
  filter.Gain[compensating + 1] = total / m;
  return compensating;
}

// Rows outside the arrays and columns other than F0, Q0 and FN leave the filter unchanged. F0 and
// Q0 move as a pair because together they describe one stage's poles.
void SwapStages(CFilter& filter, StageColumn column, int a, int b) {
  if (a < 0 || b < 0 || a >= kFilterSlots || b >= kFilterSlots) return;
  if (column == StageColumn::kF0 || column == StageColumn::kQ0) {
    std::swap(filter.F0[a], filter.F0[b]);
    std::swap(filter.Q0[a], filter.Q0[b]);
  } else if (column == StageColumn::kFN) {
    std::swap(filter.FN[a], filter.FN[b]);
  }
}

namespace {

// The body of a ".define NAME body" text: its name and the expression with
// the line ends taken out.
bool SplitDefinition(const std::string& text, std::string* name, std::string* body) {
  // Names and bodies both come out in upper case, so definitions match each other, and the key
  // "S", whatever case they were written in.
  std::string upper = text;
  for (char& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  std::size_t at = upper.find(".DEFINE ");
  if (at == std::string::npos) return false;
  at += 8;
  while (at < upper.size() && std::isspace(static_cast<unsigned char>(upper[at]))) ++at;
  std::size_t end = at;
  while (end < upper.size() && (std::isalnum(static_cast<unsigned char>(upper[end])) || upper[end] == '_')) ++end;
  *name = upper.substr(at, end - at);
  body->clear();
  for (std::size_t i = end; i < upper.size(); ++i)
    if (upper[i] != '\r' && upper[i] != '\n') *body += upper[i];
  // A missing name or a body of spaces alone counts as failure. ".define LP 1/(s+1)" gives the
  // name "LP" and the body " 1/(S+1)", leading space included.
  return !name->empty() && body->find_first_not_of(' ') != std::string::npos;
}

}  // namespace

namespace {

// The design's ideal transfer function as one text in S alone, or false
// without the definitions the design run writes.
bool IdealExpression(const CFilter& filter, std::string* expression) {
  std::map<std::string, std::string> table;
  std::string name, body, plotted;
  if (!SplitDefinition(filter.normalisation, &name, &body)) return false;
  // The brackets keep the body together once it is substituted: 1+S put into 2*X must become
  // 2*(1+S), not 2*1+S.
  table[name] = "(" + body + ")";
  if (!SplitDefinition(filter.lowPassDefinition, &name, &body)) return false;
  table[name] = "(" + body + ")";
  plotted = name;
  if (filter.spec.filterType != kLowPass) {
    if (!SplitDefinition(filter.transformedDefinition, &name, &body)) return false;
    table[name] = "(" + body + ")";
    plotted = name;
  }
  // The definitions in terms of S alone, expanded once.
  *expression = plotted;
  // A body that has just been inserted may itself contain defined names, so the replacement is
  // repeated.
  for (int pass = 0; pass < 4; ++pass) *expression = ExpandNames(*expression, table);
  return true;
}

}  // namespace

int ComputeIdealResponse(const CFilter& filter, int points, IdealResponse* out) {
  *out = {};
  std::string expression;
  if (!IdealExpression(filter, &expression)) return kFilterFailed;
  // At least two points are needed, because the step ratio divides by points - 1.
  points = std::clamp(points, 2, 10000);
  double fmin = 0, fmax = 0;
  filter.GetPlotRange(&fmax, &fmin);
  // The frequencies are spaced by a constant ratio, which needs a positive start. Written as
  // negations, the tests also refuse NaN.
  if (!(fmin > 0) || !(fmax > fmin)) return kFilterFailed;
  // From 10 to 1000 with 3 points the ratio is 10, giving 10, 100 and 1000.
  const double ratio = std::pow(fmax / fmin, 1.0 / (points - 1));
  MathGuardScope guard;
  double f = fmin, previous = 0;
  for (int j = 0; j < points; ++j, f *= ratio) {
    char s[64];
    std::snprintf(s, sizeof s, "(2*PI*J*%.17g)", f);
    const CalculatedValue h = CalculateText(ExpandNames(expression, {{"S", s}}));
    // A syntax error would recur at every frequency, so it ends the run before any point is
    // stored. Other errors affect only their own point.
    if (j == 0 && h.code != 0 && h.error.find("syntax") != std::string::npos) return h.code;
    const double re = h.code ? 1 : h.value.re, im = h.code ? 1 : h.value.im;
    const double magnitude = h.code ? 0 : std::hypot(re, im);
    double phase = std::atan2(im, re) * 180 / std::numbers::pi;
    // atan2 jumps by 360 degrees at its limits. After -170, a raw 175 differs by 345 and becomes
    // -185, so the curve and the delay taken from it stay continuous.
    if (j > 0) {
      while (phase - previous > 180) phase -= 360;
      while (phase - previous < -180) phase += 360;
    }
    out->frequency.push_back(f);
    out->gain.push_back(magnitude == 0 ? -1000 : 20 * std::log10(magnitude));
    out->phase.push_back(phase);
    // Group delay is the negative phase slope in cycles per hertz: a fall of 36 degrees over 100
    // Hz gives 36 / 360 / 100 = 0.001 s.
    out->delay.push_back(j == 0 ? 0
                                : -(phase - previous) / 360 / (f - out->frequency[static_cast<std::size_t>(j - 1)]));
    previous = phase;
  }
  return 0;
}

int ComputeTransientResponse(const CFilter& filter, int kind, int points, TransientResponse* out) {
  *out = {};
  std::string expression;
  if ((kind != 1 && kind != 2) || !IdealExpression(filter, &expression)) return kFilterFailed;
  if (!(filter.designFrequency > 0)) return kFilterFailed;
  points = std::clamp(points, 2, 10000);
  MathGuardScope guard;
  // H at one complex frequency; an evaluation error counts as 0.
  int firstError = 0;
  const auto h = [&](std::complex<double> s) {
    char text[96];
    std::snprintf(text, sizeof text, "(%.17g+J*%.17g)", s.real(), s.imag());
    const CalculatedValue v = CalculateText(ExpandNames(expression, {{"S", text}}));
    if (v.code) {
      if (!firstError) firstError = v.code;
      return std::complex<double>(0, 0);
    }
    return std::complex<double>(v.value.re, v.value.im);
  };
  // What the response starts from: H far above every pole (the part of a
  // high-pass or notch that passes the edge of the step at once).
  const std::complex<double> atInfinity = h({1e9 * 2 * std::numbers::pi * filter.designFrequency, 0});
  // This single evaluation shows whether the expression works at all, before the thousands of
  // samples below are computed.
  if (firstError) return firstError;
  // From the real part R of H(jw) alone, as for any causal response, with
  // the part that passes at once (H far above the poles) taken out:
  //   impulse h(t) = 2/pi * integral of (R - H(inf)) cos(wt) dw,
  //   step s(t) = H(inf) + 2/pi * integral of (R - H(inf)) sin(wt)/w dw,
  // summed over 64 design frequencies in steps that repeat the response only
  // after eight times the plotted span, where it has long died away. (The
  // Dirac part H(inf) of the impulse at t = 0 is not a value to draw.)
  const double end = 10 / filter.designFrequency;
  const double step = 2 * std::numbers::pi / (8 * end);
  // The design frequency cancels out: the step is 1/80 of it and the sum reaches 64 times it, so
  // there are about 5120 samples for any design.
  const int samples = static_cast<int>(std::ceil(64 * 2 * std::numbers::pi * filter.designFrequency / step));
  std::vector<double> real(static_cast<std::size_t>(samples) + 1);
  // H does not depend on time, so it is sampled once here and reused for every output point;
  // evaluating the text inside the time loop would repeat that work for each point.
  for (int k = 0; k <= samples; ++k) real[static_cast<std::size_t>(k)] = h({0, k * step}).real() - atInfinity.real();
  for (int j = 0; j < points; ++j) {
    const double t = end * j / (points - 1);
    // Trapezoid weights: half at w = 0 (where sin(wt)/w is t) and at the end.
    double sum = 0.5 * real[0] * (kind == 2 ? t : 1);
    for (int k = 1; k <= samples; ++k) {
      const double w = k * step, weight = k == samples ? 0.5 : 1;
      sum += weight * real[static_cast<std::size_t>(k)] * (kind == 2 ? std::sin(w * t) / w : std::cos(w * t));
    }
    out->time.push_back(t);
    out->value.push_back((kind == 2 ? atInfinity.real() : 0) + 2 / std::numbers::pi * step * sum);
  }
  return 0;
}

}  // namespace orvx
