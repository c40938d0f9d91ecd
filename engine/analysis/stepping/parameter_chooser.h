// The stepping parameter chooser: which parts may be named where a user
// picks a quantity to vary (stepping, optimizer and worst-case dialogs), and
// for a chosen name the parameters offered, with the entry selected
// afterwards. The dialogs put the lists into their combo or list boxes.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "engine/analysis/stepping/device_quantities.h"

namespace orvx {

// Option bits of a parameter request.
inline constexpr int kChooserKeepSelection = 2;    // select the list's selected text again
inline constexpr int kChooserLeaveOutBinning = 4;  // leave out records with flag 0x40
inline constexpr int kChooserWorstCase = 8;        // no device tables; each parameter tried first

// Component types that never appear among the names.
inline constexpr int kChooserExcludedType = 155;

// The model type a part without a model takes its parameters from:
// resistor 14, inductor 13, capacitor 12, type 123 model type 8; -1 else.
int ChooserModelTypeOfPart(int componentType);

// What the component-name filter knows of one part of the circuit.
struct ChooserPart {
  std::string name;
  int componentType = 0;
  bool hasModel = false;
  bool hasValue = false;
  bool hiddenOrDeleted = false;
  bool macroChainFlagged = false;
  bool topLevel = true;
  bool topLevelMacroNotShown = false;
  int exclusionMark = 0;
  bool distortionInput = false;  // the input source of a running distortion analysis
};
// Whether a part is one of the component names (topLevelOnly: only parts
// of the top level are asked for).
bool OffersComponentName(const ChooserPart& part, bool topLevelOnly);

// A model of the circuit as the model-name list sees it.
struct ChooserModel {
  int modelType = 0;
  std::string name;
  bool macroChainFlagged = false;
  bool topLevel = true;
};
// The model names: for every model type in catalog order, its models as
// "<type keyword> <name>", each entry once.
std::vector<std::string> ModelNameEntries(const std::vector<ChooserModel>& models, bool topLevelOnly);

// A definition as the symbolic-name list sees it, with its scope.
struct ChooserDefinition {
  std::string name;
  std::string text;
  char type = 0;  // '#': never offered
  bool flagged = false;
  int scope = 0;  // 0 the top level
  bool scopeFlagged = false;
};
std::vector<std::string> SymbolicNameEntries(const std::vector<ChooserDefinition>& definitions,
                                             bool topLevelOnly);

// The name to select after a fill: equal to current ignoring case, else
// the first that begins with it; -1 when none.
int ChooseName(const std::vector<std::string>& names, const std::string& current);

// The worst-case owner's part in a request: whether it accepts a parameter
// (asked with option 8), whether a trial step record binds to the circuit,
// and its restriction setting.
struct ChooserOwner {
  std::function<bool(const std::string& name, const std::string& parameter)> accepts;
  std::function<bool(const std::string& name, const std::string& parameter)> binds;
  bool restrictionOff = false;
};

// The trial step record of a binding check: From "1", To "2", Value "1.001",
// flags logarithmic | component | on.
inline constexpr int kChooserTrialFlags = 0x19;
inline constexpr const char* kChooserTrialFrom = "1";
inline constexpr const char* kChooserTrialTo = "2";
inline constexpr const char* kChooserTrialValue = "1.001";

struct ParameterRequest {
  std::string name;           // the selected name entry
  bool componentKind = true;  // component (parameters flag 8) or model kind (4)
  bool partFound = true;      // the component was found in the circuit
  int componentType = 0;
  int modelType = -1;  // the given model's type; -1 without a model
  bool idealLine = false;
  int sourceFunctionKind = 0;  // of a voltage or current source part
  bool acAnalysis = false;
  bool dcOnlySource = false;
  bool hasValue = true;  // a part without a model: it has a value attribute
  bool full = true;      // the list's full flag
  int mode = 0;          // the list's mode
  int options = 0;
  bool sortedParameterLists = false;     // the program setting
  bool modelTypeRestricted = false;      // the model type's restriction flag
  bool firstParameterUndefined = false;  // a model of type 7 whose first parameter is not given
  const ChooserOwner* owner = nullptr;
  std::string current;   // the given current parameter
  std::string selected;  // the list's selected text before the refill; empty when none
};

struct ParameterChoice {
  std::vector<SteppableNameList::Entry> entries;
  int selected = -1;
};

// Fills the parameters of a chosen name and selects one.
ParameterChoice FillParameters(const ParameterRequest& request);

// The entry to select: the remembered text exactly, else the first entry
// beginning with it, else the current parameter by prefix, else the first.
int ChooseEntry(const std::vector<SteppableNameList::Entry>& entries, const std::string& remembered,
                const std::string& current);

}  // namespace orvx
