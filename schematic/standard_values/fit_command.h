// The fit-to-standard-values command over a circuit: every resistor,
// capacitor and inductor of the current section gets a standard value (or a
// combination noted in its COMBINATION attribute), the tolerance of the
// standard parts goes into the parts' models, and the report goes into the
// circuit's text page "Standard Values". Also the one-part fit the attribute
// dialog offers, and the logic of the command's two dialogs.
#pragma once

#include <functional>
#include <string>

#include "core/commands/command_ids.h"
#include "schematic/standard_values/fit_run.h"

namespace orvx {

class CThread;
struct ComponentItem;
struct DrawingItem;
struct ValueChangeList;

inline constexpr const char* kCombinationAttribute = "COMBINATION";

// Splits a value attribute's text (definitions of the section expanded; the
// text as written when that changes nothing) into its first field and the
// trimmed rest. 0, or 15002 when out of memory.
int SplitValueAttribute(CThread& context, const char* text, std::string& valueText, std::string& rest, int section);
int SplitPartValue(CThread& context, ComponentItem* part, std::string& valueText, std::string& rest);
// Stores "value rest" (trimmed; no blank when the rest is empty) as the
// part's value attribute and marks the circuit changed.
void SetFittedValueAttribute(CThread& context, ComponentItem* part, std::string valueText, const std::string& rest);

// Fits every part of the fitter's kind in the run's circuit.
void FitKindParts(StandardValueFitter& fitter, FitRun& run);
// Replaces (or makes) the text page named "Standard Values" of a section.
int WriteStandardValuesPage(CThread& context, int section, const std::string& text);
// The whole command: one undo step, resistors, capacitors, inductors, the
// report. Returns the finished run's counts through run.
void RunFitCommand(CThread& context, FitRun& run);

// One value from the attribute dialog: the kind's fitter (or a copy with the
// part's own file) with its table; 1 on a match with the fitted value, the
// combination text, the standard parts' tolerance and the report.
int FitSingleValue(std::string& combinationText, double& fittedValue, const std::string& valueText, double value,
                   int kind, bool useCombinations, std::string& tolerance, std::string& report,
                   const char* ownFile);

// Writing the standard parts' tolerance back into a part's model: one
// change {"RES name(R)", "LOT=1%"} handed to the circuit's back-annotation
// (BackAnnotate), which rewrites the .MODEL text; another writer may take
// its place (null puts the circuit's back).
using BackAnnotator = std::function<int(CThread& context, ValueChangeList& changes)>;
void SetBackAnnotator(BackAnnotator annotator);
// The target text of a kind's model ("%s %s(%s)"): keyword, model name and
// the name of the model type's first parameter; empty for an unknown type.
std::string ModelToleranceTarget(int kind, const std::string& modelName);

// The fit dialog: the method and report switches as the settings hold them;
// OK keeps them and runs the command.
struct FitDialogState {
  int method = kFitMethodCombinations;
  bool createReport = true;
  void Init();
  void Ok(CThread& context);
};

}  // namespace orvx
