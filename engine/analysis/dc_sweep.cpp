// The DC sweep variables: names, ranges, default steps, value counts and
// the generation of the values.
#include "engine/analysis/dc_sweep.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "catalog/component_type.h"
#include "catalog/model_types.h"
#include "catalog/model_value_check.h"
#include "core/errors/result_codes.h"
#include "core/str/str.h"
#include "engine/analysis/stepping/model_reprocess.h"
#include "engine/analysis/stepping/range_steps.h"
#include "engine/analysis/transient.h"
#include "engine/context/documents.h"
#include "engine/context/thread.h"
#include "engine/run/run_utilities.h"

namespace orvx {
namespace {

// One set of callbacks serves all documents and contexts. The code below tests a callback before
// calling it; an empty one leaves the cell null, so the name is refused as unknown.
DCSweepServices g_services;

// With the step left out, a range of 0 to 5 gives 5/50 = 0.1 for variable 1 and 5/10 = 0.5 for
// variable 2. Logarithmic ranges do not use this table.
constexpr int kDefaultSteps[2] = {50, 10};  // default linear steps per range (variables 1, 2)
// Device kinds whose value a DC sweep can set.
constexpr int kSweptDeviceKinds[] = {2, 11, 13, 16, 17, 30, 154};

int NameField(int v) { return v == 0 ? kDCFieldName1 : kDCFieldName2; }
int RangeField(int v) { return v == 0 ? kDCFieldRange1 : kDCFieldRange2; }

std::string Trim(const std::string& s) {
  const std::size_t a = s.find_first_not_of(" \t");
  if (a == std::string::npos) return {};
  const std::size_t b = s.find_last_not_of(" \t");
  return s.substr(a, b - a + 1);
}

// The cast to unsigned char is needed because toupper is undefined for negative char values, which
// bytes above 127 can be.
std::string Upper(std::string s) {
  for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

// The message is shown whatever report is; report only selects the result. With it set, the caller
// gets kErrAlreadyReported and has nothing more to show.
int ShowNameError(CG2DDoc& doc, CThread& t, int v, bool report, int code) {
  const std::string text = doc.LimitFieldText(NameField(v));
  ShowRunErrorCode(&t, 1, -1, NameField(v), text.c_str(), code);
  return report ? kErrAlreadyReported : code;
}

}  // namespace

DCSweepServices& DCSweepHooks() { return g_services; }

// The list grows on demand, so the first use by a context creates its state; a negative index
// shares state 0. Growing may move the states, so a reference must not be held across a call for a
// higher context.
DCSweepState& SweepStateOf(CG2DDoc& doc, const CThread& t) {
  const std::size_t i = static_cast<std::size_t>(std::max(0, t.contextIndex));
  if (doc.contextSweeps.size() <= i) doc.contextSweeps.resize(i + 1);
  return doc.contextSweeps[i];
}

// Splits a name into upper-case pieces: "npn q1(bf)" gives first "NPN", second "Q1" and parameter
// "BF", while "r1" gives first "R1" only. Text after the closing parenthesis is dropped. An
// opening parenthesis without a closing one returns kMsgSweepParenthesis.
int SplitSweepName(const std::string& text, SweepName* out) {
  *out = SweepName{};
  std::string name = Upper(text);
  const std::size_t open = name.find('(');
  if (open != std::string::npos) {
    const std::size_t close = name.find(')', open);
    if (close == std::string::npos) return kMsgSweepParenthesis;
    out->parameter = Trim(name.substr(open + 1, close - open - 1));
    // Set even for empty parentheses, so that "R1()" is refused later instead of passing as the
    // plain part R1.
    out->hasParameter = true;
    name.erase(open);
  }
  name = Trim(name);
  // Only the first blank divides the name; further blanks stay inside the second word.
  const std::size_t blank = name.find_first_of(" \t");
  if (blank != std::string::npos) {
    out->second = Trim(name.substr(blank + 1));
    name.erase(blank);
  }
  out->first = Trim(name);
  return 0;
}

// Turns the name in the limit field into the address of the number the sweep writes. The result is
// 0 with a cell, or an error with *cell null. With commit false the document's record of the
// variable stays untouched, which lets ResolveSweepCells look up addresses again in the middle of
// a run.
int ResolveSweepVariable(CG2DDoc& doc, CThread& t, int v, bool report, double** cell, bool commit) {
  *cell = nullptr;
  SweepName n;
  if (const int code = SplitSweepName(doc.LimitFieldText(NameField(v)), &n))
    return ShowNameError(doc, t, v, report, code);
  const bool words = !n.second.empty();
  int kind = kSweepUnresolved;
  // PARAM is a keyword only with a second word and no parentheses. Alone it is looked up as a part
  // name, and with parentheses it goes to the model lookup.
  if (n.first == "PARAM" && words && !n.hasParameter) {
    if (g_services.parameterCell) *cell = g_services.parameterCell(t, n.second);
    if (!*cell) return ShowNameError(doc, t, v, report, kMsgSweepNameUnknown);
    kind = kSweepParameter;
  } else if (n.first == "TEMP") {
    // TEMP must stand alone, and its cell belongs to the context, so contexts can hold different
    // temperatures at the same time.
    if (words || n.hasParameter) return ShowNameError(doc, t, v, report, kMsgSweepNameUnknown);
    *cell = &t.caseTemperature;
    kind = kSweepTemperature;
  } else if (words && n.hasParameter) {
    // The callback may replace this code with a more exact one; a code of 0 without a cell still
    // ends as an unknown name, so failure cannot be returned as success.
    int error = kMsgSweepNameUnknown, modelRow = -1;
    if (g_services.modelParameterCell)
      *cell = g_services.modelParameterCell(t, n.first, n.second, n.parameter, &modelRow, &error);
    if (!*cell) return ShowNameError(doc, t, v, report, error ? error : kMsgSweepNameUnknown);
    kind = kSweepModelParameter;
    if (commit) {
      doc.sweepModelType[v] = n.first;
      doc.sweepModel[v] = n.second;
      doc.sweepParameter[v] = n.parameter;
      doc.sweepModelRow[v] = modelRow;
    }
  } else if (words || n.hasParameter || n.first.empty()) {
    if (commit) doc.sweepKind[v] = kSweepModelParameter;
    return ShowNameError(doc, t, v, report, kMsgSweepNameUnknown);
  } else {
    // Kind 0 is not in the list of swept kinds, so a callback that leaves it unset has its part
    // refused. A part of another kind is refused too, and its cell is cleared.
    int deviceKind = 0;
    if (g_services.componentCell) *cell = g_services.componentCell(t, n.first, &deviceKind);
    const bool sweepable = std::find(std::begin(kSweptDeviceKinds), std::end(kSweptDeviceKinds), deviceKind) !=
                           std::end(kSweptDeviceKinds);
    if (!*cell || !sweepable) {
      *cell = nullptr;
      return ShowNameError(doc, t, v, report, kMsgUnknownSweepPart);
    }
    kind = kSweepComponent;
  }
  if (commit) {
    doc.sweepKind[v] = kind;
    // A component value takes effect by being written to its cell. The other three kinds need the
    // further work in PrepareSweepPoint after each change.
    doc.sweepNeedsPreparation[v] = kind == kSweepParameter || kind == kSweepTemperature ||
                                   kind == kSweepModelParameter;
  }
  return 0;
}

// Returns 1 with a label built around the part, such as "R(r1)" for a resistor prefix, or 0 with
// the trimmed name alone. The lookup uses upper case, while the label keeps the typed case.
int DCInput1Label(CG2DDoc& doc, CThread& t, std::string* label) {
  const std::string name = Trim(doc.LimitFieldText(kDCFieldName1));
  *label = name;
  const std::string upper = Upper(name);
  if (upper.empty() || upper == "TEMP" || upper.rfind("PARAM ", 0) == 0 || !g_services.componentCell) return 0;
  // Only a plain part name can be a component (a model parameter has two
  // words and parentheses).
  if (upper.find_first_of(" \t(") != std::string::npos) return 0;
  int kind = 0;
  if (!g_services.componentCell(t, upper, &kind)) return 0;
  // This list also holds 35 and 37, which kSweptDeviceKinds lacks, so a label alone does not prove
  // that the part can be swept.
  constexpr int kLabelledKinds[] = {2, 11, 13, 16, 17, 30, 35, 37, 154};
  if (std::find(std::begin(kLabelledKinds), std::end(kLabelledKinds), kind) == std::end(kLabelledKinds)) return 0;
  char letter = 'V';
  // The kind is the component type's row (row 0 is the empty type).
  if (IsDefinitionIndex(kind)) {
    const char* prefix = ComponentTypeRow(kind).prefix;
    const char first = prefix ? static_cast<char>(std::toupper(static_cast<unsigned char>(prefix[0]))) : 'V';
    if (first == 'I' || first == 'R') letter = first;
  }
  *label = std::string(1, letter) + "(" + name + ")";
  return 1;
}

// Drops the leading keyword: "PARAM RLOAD" becomes "RLOAD", and the model parameter "NPN Q1(BF)"
// becomes "Q1(BF)". Other labels are returned unchanged.
std::string DCSweepColumnName(const std::string& label, int kind) {
  if (kind == kSweepParameter && label.size() > 6 && str_equal_nocase(label.substr(0, 6), "PARAM "))
    return label.substr(6);
  if (kind == kSweepModelParameter) {
    const std::size_t blank = label.find(' ');
    if (blank != std::string::npos) return label.substr(blank + 1);
  }
  return label;
}

namespace {

// %g keeps six significant digits, so 0.1234567 shows as 0.123457. The buffer holds the longest
// text this format gives.
std::string FormatSweepValue(double value) {
  char text[40];
  std::snprintf(text, sizeof text, "%g", value);
  return text;
}

}  // namespace

// Seeding with the first branch keeps 0 out of the range unless a branch has it: values 2 and 5
// give 2 to 5. Without branches both ends are 0.
void DCVariable2Range(const CG2DDoc& doc, double* minimum, double* maximum) {
  *minimum = *maximum = doc.branches.empty() ? 0 : doc.branches.front().dcValue2;
  for (const BranchRecord& b : doc.branches) {
    *minimum = std::min(*minimum, b.dcValue2);
    *maximum = std::max(*maximum, b.dcValue2);
  }
}

// Replaces the $DCSource2 names in text with variable 2's values. When the variable is not in use,
// the four longer names become "NA" and the plain one disappears. With a context given, its cell
// must also have been resolved for the variable to count as in use.
void SetDCSource2Macros(CG2DDoc& doc, CThread* t, std::string& text, bool rangeForm, bool lineEnds,
                        bool listCurrent) {
  const std::string end = lineEnds ? "\n" : "";
  std::string low = "NA", high = "NA", current = "NA", name = "NA", whole;
  const bool inUse = doc.sweepMethod[1] != kSweepNone && (!t || SweepStateOf(doc, *t).cell[1]);
  if (inUse) {
    name = Trim(doc.LimitFieldText(kDCFieldName2));
    double lo = 0, hi = 0;
    DCVariable2Range(doc, &lo, &hi);
    low = FormatSweepValue(lo);
    high = FormatSweepValue(hi);
    // Branches at 0 and 5 give "V2=0...5", and the current value stays "NA". If the range has a
    // single value, the other form is used even when a range was asked for.
    if (rangeForm && hi != lo) {
      whole = name + "=" + low + "..." + high;
    } else {
      const int branch = t ? t->currentBranch : -1;
      // A valid current branch supplies its own stored value. Otherwise the value comes from the
      // context's running sweep, or from the low end when there is no context.
      if (doc.branches.empty() || branch < 0 || static_cast<std::size_t>(branch) >= doc.branches.size()) {
        current = t ? FormatSweepValue(SweepStateOf(doc, *t).value[1]) : FormatSweepValue(lo);
        // With several contexts running, each distinct value is listed once in context order: 1,
        // 2, 2 gives "1,2".
        if (listCurrent && !doc.contextSweeps.empty()) {
          std::vector<double> seen;
          current.clear();
          for (const DCSweepState& c : doc.contextSweeps) {
            if (std::find(seen.begin(), seen.end(), c.value[1]) != seen.end()) continue;
            seen.push_back(c.value[1]);
            current += (current.empty() ? "" : ",") + FormatSweepValue(c.value[1]);
          }
        }
      } else {
        current = FormatSweepValue(doc.branches[static_cast<std::size_t>(branch)].dcValue2);
      }
      whole = name + "=" + current;
    }
    // Added only when in use, so an unused $DCSource2 leaves no blank line behind.
    whole += end;
  }
  // The longer names first: "$DCSource2" begins each of them.
  str_replace_all_nocase(text, "$DCSource2Low", low + end);
  str_replace_all_nocase(text, "$DCSource2High", high + end);
  str_replace_all_nocase(text, "$DCSource2Current", current + end);
  str_replace_all_nocase(text, "$DCSource2Name", name + end);
  str_replace_all_nocase(text, "$DCSource2", whole);
}

// Stores the values in their typed order, but start and end are the smallest and largest: "3,1,2"
// gives start 1 and end 3. An empty list is reported as an error, so a successful read has at
// least one value.
int ReadSweepList(CG2DDoc& doc, CThread& t, int v) {
  const std::string text = doc.LimitFieldText(RangeField(v));
  int count = 0;
  std::string error;
  const std::vector<double> values = SplitCommaList(&t, text.c_str(), &count, &error);
  if (error.empty() && values.empty()) error = "The list of sweep values is empty.";
  if (!error.empty()) {
    ShowRunErrorText(&t, 1, RangeField(v), -1, text.c_str(), error.c_str());
    return kErrAlreadyReported;
  }
  if (!doc.SetListValues(v, values.data(), static_cast<int>(values.size()))) return kErrOutOfMemory;
  doc.sweepStart[v] = *std::min_element(values.begin(), values.end());
  doc.sweepEnd[v] = *std::max_element(values.begin(), values.end());
  return 0;
}

// Completes the step in the document and copies it to the context, since the stepping functions
// read the context's copy. Start and end must be set already. A list has no step and returns at
// once.
int SetDefaultSweepStep(CG2DDoc& doc, CThread& t, int v) {
  const int method = doc.sweepMethod[v];
  if (method == kSweepList) return 0;
  const double start = doc.sweepStart[v], final = doc.sweepEnd[v];
  double& step = doc.sweepStep[v];
  if (step == 0) {
    // The default ratio divides the range into ten equal factors: 1 to 1000 gives exp(6.908 x
    // 0.1), about 1.995. A start of 0 would divide by zero, so the step stays 0 and the range
    // check below judges it.
    if (method == kSweepLog)
      step = start != 0 ? std::exp(std::log(final / start) * 0.1) : 0;
    else
      step = (final - start) / kDefaultSteps[v];
  }
  SweepStateOf(doc, t).step[v] = step;
  if (method == kSweepLog) {
    if (const int code = CheckLogRange(start, final, step)) {
      const std::string text = doc.LimitFieldText(RangeField(v));
      ShowRunErrorCode(&t, 1, -1, RangeField(v), text.c_str(), code);
      return kErrAlreadyReported;
    }
  }
  if (method == kSweepLinear || method == kSweepLog) {
    // AdjustStep may return a different step, so both copies are written again; otherwise the
    // count and the sweep would use different steps.
    step = AdjustStep(start, final, step, method == kSweepLog);
    SweepStateOf(doc, t).step[v] = step;
    // The points the range takes at this step; a step that cannot move the
    // value would never reach the end.
    if (final != start) {
      const bool log = method == kSweepLog;
      // Counts both ends: 0 to 5 by 0.1 gives 51 points, and 1 to 1000 by a factor of 10 gives 3 +
      // 1 = 4.
      double points = log ? std::log(final / start) / std::log(step) + 1 : (final - start) / step + 1;
      // The negated comparison also catches a NaN count. A start of 1e20 with a step of 1 does not
      // move in double precision, so its count is passed on as infinite.
      if (!(points >= 0) || (log ? start * step == start : start + step == start)) points = HUGE_VAL;
      const std::string text = doc.LimitFieldText(RangeField(v));
      if (const int code = CheckSweepPointCount(&t, RangeField(v), text.c_str(), points)) return code;
    }
  } else if (method == kSweepAuto && (final - start) * step < 0) {
    // The automatic method's maximum step runs towards the end too: the
    // sweep-end test goes by the range's direction, and a step pointing
    // away would never reach the end.
    step = -step;
    SweepStateOf(doc, t).step[v] = step;
  }
  return 0;
}

// Walks the range with the same step and end test as the sweep, so rounding affects both alike.
// The walk stops at kMaxRangeValues. The automatic method counts as 1, because its points depend
// on the solution.
int CountSweepValues(CG2DDoc& doc, CThread& t, int v) {
  const int method = doc.sweepMethod[v];
  const double start = doc.sweepStart[v];
  const double step = doc.sweepStep[v];
  int count = 1;
  if (method == kSweepList) {
    count = std::max(1, doc.listCount[v]);
  } else if ((method == kSweepLinear && step != 0) || (method == kSweepLog && step > 0 && step != 1)) {
    const bool log = method == kSweepLog;
    double value = start;
    while (doc.SweepHasMorePoints(&t, v, value) && count < kMaxRangeValues) {
      value = log ? value * step : value + step;
      ++count;
    }
  }
  doc.sweepCount[v] = count;
  // Makes room for variable 2's values, which FirstSweepValue and NextSweepValue fill in as the
  // outer loop advances.
  if (v == 1 && method != kSweepList) doc.outerValues.assign(static_cast<std::size_t>(count), 0.0);
  return count;
}

// Takes one variable from its limit fields to a cell, range, step and count. Context 0 must be set
// up before the others, because they reuse the range it stored in the document. A nonzero result
// means the variable cannot be swept.
int SetupSweepVariable(CG2DDoc& doc, CThread& t, int v, bool commit) {
  if (commit) SweepStateOf(doc, t).value[v] = 1;
  if (commit) {
    // What titles and labels show: variable 1's name and label, variable
    // 2's name (empty without a second variable).
    if (v == 0) {
      doc.sweepName = Trim(doc.LimitFieldText(kDCFieldName1));
      DCInput1Label(doc, t, &doc.sweepText[0]);
    } else {
      doc.sweepText[1] = doc.sweepMethod[1] == kSweepNone ? std::string() : Trim(doc.LimitFieldText(kDCFieldName2));
    }
  }
  // Without a second variable the outer loop still needs one pass, hence a count of 1 and one
  // outer value. The null cell makes ApplySweepValues skip it.
  if (v == 1 && doc.sweepMethod[1] == kSweepNone) {
    doc.sweepStart[1] = doc.sweepEnd[1] = 0;
    doc.sweepStep[1] = 0;
    doc.sweepKind[1] = kSweepUnresolved;
    doc.sweepNeedsPreparation[1] = 0;
    SweepStateOf(doc, t).cell[1] = nullptr;
    SweepStateOf(doc, t).step[1] = 0;
    doc.sweepCount[1] = 1;
    doc.outerValues.assign(1, 0.0);
    return 0;
  }
  if (const int code = ResolveSweepVariable(doc, t, v, true, &SweepStateOf(doc, t).cell[v], commit)) return code;
  // The cell is found for each context, but the range is shared, so only the first context
  // evaluates the field.
  if (t.contextIndex == 0) {
    if (doc.sweepMethod[v] == kSweepList) {
      if (const int code = ReadSweepList(doc, t, v)) return code;
    } else {
      double final = 0, start = 0, step = 0;
      int count = 0;
      // The field gives the end first, then the start and the step. A single value of 5 means 0 to
      // 5 with the default step, since a step of 0 counts as not given.
      if (doc.EvalLimitFieldValues(RangeField(v), &final, &start, &step, &count)) return kErrAlreadyReported;
      doc.sweepEnd[v] = final;
      doc.sweepStart[v] = count >= 2 ? start : 0;
      doc.sweepStep[v] = count >= 3 ? step : 0;
    }
  }
  // Must come before the count, which walks the range with the finished step.
  if (const int code = SetDefaultSweepStep(doc, t, v)) return code;
  CountSweepValues(doc, t, v);
  if (doc.sweepMethod[v] == kSweepLog) {
    const double start = doc.sweepStart[v], final = doc.sweepEnd[v];
    // A logarithmic sweep multiplies, so it cannot leave zero or cross to the other sign.
    if (start == 0 || final / start < 0) return 1;
    SweepStateOf(doc, t).step[v] = doc.sweepStep[v];
  }
  return 0;
}

// Puts the variable on its first value and its index on 0. SetupSweepVariable must have run,
// because linear and logarithmic sweeps keep the context step it set.
void FirstSweepValue(CG2DDoc& doc, CThread& t, int v) {
  DCSweepState& s = SweepStateOf(doc, t);
  const int method = doc.sweepMethod[v];
  s.index[v] = 0;
  if (method == kSweepList) {
    s.step[v] = doc.sweepStep[v];
    s.value[v] = doc.listCount[v] > 0 ? doc.listValues[v][0] : 0;
  } else {
    // The automatic method starts at a hundredth of the maximum step: 0.1 gives a first step of
    // 0.001.
    if (method == kSweepAuto && v == 0) s.step[v] = doc.sweepStep[v] * 0.01;
    s.value[v] = doc.sweepStart[v];
  }
  if (v == 1 && !doc.outerValues.empty()) doc.outerValues[0] = s.value[1];
}

// The caller must have advanced the index already: it selects the list value to load and the outer
// slot to fill. An index outside the list leaves the value as it was.
void NextSweepValue(CG2DDoc& doc, CThread& t, int v) {
  DCSweepState& s = SweepStateOf(doc, t);
  const int method = doc.sweepMethod[v];
  if (method == kSweepList) {
    if (s.index[v] >= 0 && s.index[v] < doc.listCount[v]) s.value[v] = doc.listValues[v][s.index[v]];
    return;
  }
  // Uses the context's step, not the document's, because the automatic method starts it smaller
  // than the document's maximum.
  if (method == kSweepLog)
    s.value[v] *= s.step[v];
  else
    s.value[v] += s.step[v];
  if (v == 1 && s.index[1] >= 0 && static_cast<std::size_t>(s.index[1]) < doc.outerValues.size())
    doc.outerValues[static_cast<std::size_t>(s.index[1])] = s.value[1];
}

// Keeps a stepped value inside the range in either direction: for 0 to 5, 5.05 becomes 5, and for
// 5 to 0, -0.05 becomes 0. List values are left alone, as they need not be in order.
void ClampSweepValue(CG2DDoc& doc, CThread& t, int v) {
  if (doc.sweepMethod[v] == kSweepList) return;
  const double start = doc.sweepStart[v], final = doc.sweepEnd[v];
  double& value = SweepStateOf(doc, t).value[v];
  value = start < final ? std::min(value, final) : std::max(value, final);
  // A value that ends the sweep is its stop value: steps added up fall
  // short of it by their rounding (5 - 55 x 0.1 is -0.499999999999999).
  if (!doc.SweepHasMorePoints(&t, v, value)) value = final;
  // NextSweepValue stored the value before clamping, so the outer slot is written again to match
  // the value being solved.
  const int index = SweepStateOf(doc, t).index[1];
  if (v == 1 && index >= 0 && static_cast<std::size_t>(index) < doc.outerValues.size())
    doc.outerValues[static_cast<std::size_t>(index)] = value;
}

// Tells whether another value follows the current one. Without a second variable it is false,
// which ends the outer loop after one pass.
bool SweepHasNext(CG2DDoc& doc, CThread& t, int v) {
  const DCSweepState& s = SweepStateOf(doc, t);
  if (v == 1 && doc.sweepMethod[1] == kSweepNone) return false;
  // The record's test reads a list's position from the context (variable
  // 1) or from the record (variable 2): the context's sweep keeps it.
  if (v == 0)
    t.dcListPosition = s.index[0];
  else
    doc.listPosition2 = s.index[1];
  return doc.SweepHasMorePoints(&t, v, s.value[v]) != 0;
}

// Drops the saved addresses without writing to them, as is needed once the circuit they point into
// has been replaced.
void ForgetSweptComponents(CG2DDoc& doc, CThread& t) {
  DCSweepState& s = SweepStateOf(doc, t);
  s.restoreCell[0] = s.restoreCell[1] = nullptr;
}

// Gives swept components the values saved by ApplySweepValues. The addresses are then forgotten,
// so a second call writes nothing.
void RestoreSweptComponents(CG2DDoc& doc, CThread& t) {
  DCSweepState& s = SweepStateOf(doc, t);
  // Variable 1 last: it is written first, so when both name the same part
  // it is the one that found the value from before the run.
  for (int v = 1; v >= 0; --v)
    if (s.restoreCell[v]) *s.restoreCell[v] = s.restoreValue[v];
  ForgetSweptComponents(doc, t);
}

namespace {

// A rejected model-parameter value, shown on the variable's name field.
class SweepCheckOwner final : public IModelCheckOwner {
 public:
  SweepCheckOwner(CG2DDoc& doc, CThread& t, int v) : doc_(doc), t_(t), v_(v) {}
  void ReportModelCheck(const ModelCheckReport& report) override {
    const std::string text = doc_.LimitFieldText(NameField(v_));
    ShowRunErrorText(&t_, 1, NameField(v_), -1, text.c_str(), report.text.c_str());
  }

 private:
  CG2DDoc& doc_;
  CThread& t_;
  int v_;
};

}  // namespace

// Returns 1 when the new value requires the circuit to be generated again, else 0. A refused value
// also returns 0 and is told apart only by *error, which the caller must clear beforehand.
int SetSweptModelParameter(CG2DDoc& doc, CThread& t, int v, int* error) {
  DCSweepState& s = SweepStateOf(doc, t);
  // An unchanged value is neither checked nor written, so a repeated point does not by itself ask
  // for a new circuit.
  if (!s.cell[v] || *s.cell[v] == s.value[v]) return 0;
  // The old value must be read before the write, because the structure test below compares the
  // two.
  const double old = *s.cell[v], value = s.value[v];
  const int type = doc.sweepModelRow[v] >= 0 ? doc.sweepModelRow[v] : ModelTypeIndex(doc.sweepModelType[v]);
  const int index = type >= 0 ? ModelParamIndex(type, doc.sweepParameter[v]) : -1;
  // The value is checked before it is written: a value the parameter
  // cannot take never reaches the model.
  if (index >= 0) {
    SweepCheckOwner owner(doc, t, v);
    if (CheckModelParameterValue(&owner, doc.sweepModel[v], {}, {}, index, type, value, -1) != 0) {
      *error = kErrAlreadyReported;
      return 0;
    }
  }
  *s.cell[v] = value;
  // A parameter that decides the devices' nodes or equations: the circuit
  // was made with the value before and must be generated again before a
  // point is solved with this one (kept until it is).
  if (index >= 0 && NeedsModelReprocess(type, index, 0, old, value)) {
    s.structureChanged = 1;
    return 1;
  }
  return 0;
}

// Writes the current values of both variables into the circuit. An error on variable 1 stops
// before variable 2 is written. The result is nonzero if either value changed the structure.
int ApplySweepValues(CG2DDoc& doc, CThread& t, int* error) {
  *error = 0;
  DCSweepState& s = SweepStateOf(doc, t);
  int changed = 0;
  for (int v = 0; v < 2 && !*error; ++v) {
    if (!s.cell[v]) continue;
    if (doc.sweepKind[v] == kSweepModelParameter) {
      changed |= SetSweptModelParameter(doc, t, v, error);
      continue;
    }
    // The original is saved only when the cell is new. If a part of 1000 is swept over 1, 2 and 3,
    // the first point saves 1000 and later points find the same address, so no swept value
    // replaces it.
    if (doc.sweepKind[v] == kSweepComponent && s.restoreCell[v] != s.cell[v]) {
      s.restoreCell[v] = s.cell[v];
      s.restoreValue[v] = *s.cell[v];
    }
    *s.cell[v] = s.value[v];
  }
  // Expressions read the first variable's value as DCINPUT1 (the X of
  // every DC curve).
  t.expression.dcSweep = s.value[0];
  return changed;
}

// Finds the cells again after the circuit was generated anew and writes the current values into
// them. Both addresses are collected first, so a failed lookup leaves the state's cells unchanged.
int ResolveSweepCells(CG2DDoc& doc, CThread& t) {
  DCSweepState& s = SweepStateOf(doc, t);
  double* cells[2] = {nullptr, nullptr};
  if (doc.sweepMethod[1] != kSweepNone)
    if (const int code = ResolveSweepVariable(doc, t, 1, true, &cells[1], false)) return code;
  if (const int code = ResolveSweepVariable(doc, t, 0, true, &cells[0], false)) return code;
  s.cell[0] = cells[0];
  s.cell[1] = cells[1];
  int error = 0;
  ApplySweepValues(doc, t, &error);
  return error;
}

// Call after variable v has a new value and before the point is solved. *regenerated tells the
// caller that the context's circuit was replaced; it is set before generation starts, so it is 1
// even if that fails.
int PrepareSweepPoint(CG2DDoc& doc, CThread& t, int v, int* regenerated) {
  *regenerated = 0;
  int error = 0;
  ApplySweepValues(doc, t, &error);
  if (error) return error;
  // Only the variable that moved decides; for a component the write above was enough.
  if (!doc.sweepNeedsPreparation[v]) return 0;
  DCSweepState& s = SweepStateOf(doc, t);
  // A .PARAM is read while the circuit is generated: the context's circuit
  // is made again with the new value, and the cells then point into it. So
  // is a model parameter that decides the devices' structure (the models
  // bound anew take the swept value).
  if (doc.sweepKind[v] == kSweepParameter || s.structureChanged) {
    // Cleared before generation, because ResolveSweepCells below can set it again while writing
    // the values into the new circuit.
    s.structureChanged = 0;
    *regenerated = 1;
    // The new circuit's values are its own: nothing of the old one is given back.
    ForgetSweptComponents(doc, t);
    if (const int code = doc.ReRunGenerate(&t, v == 0 ? 1 : 0)) return code;
    // Until this succeeds the cells still hold addresses from the old circuit, so no value may be
    // written through them in between.
    if (const int code = ResolveSweepCells(doc, t)) return code;
  }
  doc.RestoreModelParameters(&t);
  // Runs for all three prepared kinds, after the model parameters are restored, and its result
  // becomes the result of the whole step.
  return PrepareCaseTemperature(t);
}

}  // namespace orvx
