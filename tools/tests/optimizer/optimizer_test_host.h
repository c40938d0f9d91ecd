// A scripted analysis for the optimizer session tests: the circuit is a set
// of named parameter values, a goal is a function of them (by its text), and
// every run, reference write and report is recorded.
#pragma once

#include <cmath>
#include <complex>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/numbers/evaluate_text.h"
#include "tools/optimizer/optimizer_session.h"

namespace orvx::testing_optimizer {

// A trial passes through in steps: SetReference names a row, SetReferenceValue stores its text,
// RunAnalysis turns the texts into applied numbers, and EvaluateGoal calls a function that reads
// them through Get. The test fills the public fields beforehand and inspects the records
// afterwards.
class ScriptedHost : public OptimizerHost {
 public:
  int kind = 1;
  int dynamicKind = 0;
  std::string dynamicFrequency;
  std::map<std::string, double> circuit;  // parameter values of the circuit
  std::map<std::string, double> applied;  // the trial values the last run used
  // What the analysis sees of a parameter: its trial value, else the circuit's.
  double Get(const std::string& name) {
    // A name found in neither map reads as 0, and the lookup also enters it in circuit.
    const auto it = applied.find(name);
    return it != applied.end() ? it->second : circuit[name];
  }
  std::map<std::string, std::function<double(ScriptedHost&)>> functions;
  std::map<std::string, double> levelPoints;  // goal text -> Y_Level x
  // Goals of no entry in functions (text in, value out; NaN: cannot be
  // evaluated), with the Y_Level x they read (NaN: not a Y_Level call).
  std::function<double(ScriptedHost&, const std::string&)> anyFunction;
  std::function<double(const std::string&)> anyLevelPoint;
  std::vector<std::string> names;             // row -> name
  std::vector<std::string> trial;             // row -> the value text written
  int runs = 0;
  // Counted from 1, since runs is raised before the comparison; -1 matches no run.
  int failRunAt = -1;
  bool stop = false;
  std::vector<std::pair<int, std::string>> reports;
  std::vector<std::string> contexts;
  std::string frequency = "1k,10k,10", annotated;
  int frequencyMode = 2;
  std::uint32_t switches = 7;
  bool accumulate = true;

  int AnalysisKind() override { return kind; }
  int DynamicKind() override { return dynamicKind; }
  std::string DynamicAcFrequency() override { return dynamicFrequency; }
  int RunAnalysis() override {
    ++runs;
    // Rows without a name or a text are passed over. Nothing here clears applied, so a value stays
    // in force in later runs until its name is written again, and a run scripted to fail has still
    // applied its values. atof reads plain numbers without suffixes: "1k" would give 1.
    for (std::size_t r = 0; r < names.size(); ++r)
      if (r < trial.size() && !trial[r].empty() && !names[r].empty()) applied[names[r]] = std::atof(trial[r].c_str());
    return runs == failRunAt ? 15055 : 0;
  }
  void SetReference(int row, const std::string& name, bool) override {
    // Both vectors grow together to hold the row. Clearing the text keeps a value meant for the
    // row's former name from being applied to the new one.
    if (names.size() <= static_cast<std::size_t>(row)) names.resize(static_cast<std::size_t>(row) + 1);
    if (trial.size() <= static_cast<std::size_t>(row)) trial.resize(static_cast<std::size_t>(row) + 1);
    names[static_cast<std::size_t>(row)] = name;
    trial[static_cast<std::size_t>(row)].clear();
  }
  // Indexes names without a check, so SetReference must have named the row first; the same holds
  // for the two methods below.
  int BindReference(int row) override { return circuit.count(names[static_cast<std::size_t>(row)]) ? 0 : 15055; }
  bool ReferenceBound(int row) override { return circuit.count(names[static_cast<std::size_t>(row)]) != 0; }
  // Gives the circuit's own value, not the trial value that Get prefers.
  double PresentValue(int row) override {
    const auto it = circuit.find(names[static_cast<std::size_t>(row)]);
    return it == circuit.end() ? 0 : it->second;
  }
  void SetReferenceValue(int row, const std::string& text) override {
    // The text "1" is not stored, so the row keeps what it had: after "990" and then "1", the next
    // run still applies 990.
    if (text != "1") trial[static_cast<std::size_t>(row)] = text;
  }
  int EvaluateText(const std::string& text, double& value, std::string& errorText) override {
    // The error text decides success; value is assigned in either case.
    value = EvaluateTextWithResult(text.c_str(), &errorText, nullptr, 0);
    return errorText.empty() ? 0 : 1;
  }
  std::vector<std::string> compiled;
  int CompileGoal(int goal, const std::string& text) override {
    // Refusing unknown texts here matters to EvaluateGoal, which calls anyFunction without testing
    // it when functions has no entry; an empty std::function would throw.
    if (!functions.count(text) && !anyFunction && text != "3+4j") return 17000;
    if (compiled.size() <= static_cast<std::size_t>(goal)) compiled.resize(static_cast<std::size_t>(goal) + 1);
    compiled[static_cast<std::size_t>(goal)] = text;
    return 0;
  }
  int EvaluateGoal(int goal, int, std::complex<double>& value) override {
    // at() throws for a goal number beyond those compiled, so a goal must be compiled before it is
    // evaluated or asked for its level point.
    const std::string& text = compiled.at(static_cast<std::size_t>(goal));
    if (text == "3+4j") {  // a complex result
      value = {3, 4};
      return 0;
    }
    const auto it = functions.find(text);
    const double v = it != functions.end() ? it->second(*this) : anyFunction(*this, text);
    // NaN is the script's way to say that a goal cannot be evaluated; value is then left
    // untouched.
    if (std::isnan(v)) return 1;
    value = v;
    return 0;
  }
  bool GoalLevelPoint(int goal, double& x) override {
    const std::string& text = compiled.at(static_cast<std::size_t>(goal));
    const auto it = levelPoints.find(text);
    // An entry in levelPoints wins over anyLevelPoint, as functions wins over anyFunction.
    if (it == levelPoints.end()) {
      if (!anyLevelPoint) return false;
      x = anyLevelPoint(text);
      return !std::isnan(x);
    }
    x = it->second;
    return true;
  }
  std::vector<std::string> constraints;
  std::function<double(ScriptedHost&)> constraintValue;
  // Just the text "bad" is refused, and the text is not kept: one constraintValue answers for
  // every constraint number, or 1 when none is set.
  int CompileConstraint(int, const std::string& text) override { return text == "bad" ? 17001 : 0; }
  int EvaluateConstraint(int, std::complex<double>& value) override {
    value = constraintValue ? constraintValue(*this) : 1;
    return 0;
  }
  std::string FrequencyRange() override { return frequency; }
  int FrequencyMode() override { return frequencyMode; }
  void SetFrequencyRange(const std::string& text, int mode) override {
    frequency = text;
    frequencyMode = mode;
  }
  std::uint32_t RunSwitches() override { return switches; }
  void SetRunSwitches(std::uint32_t s) override { switches = s; }
  bool AccumulateRuns() override { return accumulate; }
  void SetAccumulateRuns(bool on) override { accumulate = on; }
  bool StopFlag() override { return stop; }
  void SetStopFlag(bool on) override { stop = on; }
  void Report(int message, const std::string& argument) override { reports.emplace_back(message, argument); }
  void ReportContext(const std::string& label, const std::string& text, const std::string&) override {
    contexts.push_back(label + ":" + text);
  }
  std::string FormatValue(double value, const std::string& = {}) override {
    char text[40];
    // Six significant digits, so 1234567 becomes 1.23457e+06; tests that compare reported text
    // depend on this rounding.
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
  }
  void BackAnnotate(std::vector<ValueChange>& rows) override {
    // Appends across calls, so two rows read "R1=990;R2=1010;" and a second call adds to them.
    for (const ValueChange& r : rows) annotated += r.Target + "=" + r.NewValue + ";";
  }
};

}  // namespace orvx::testing_optimizer
