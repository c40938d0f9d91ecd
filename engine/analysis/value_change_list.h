// The changes a feature writes back into the circuit (optimizer results,
// fitted standard values, slider and Monte Carlo values, parts the model
// program creates): the caller's change records, the options of the write
// back and the work records the back-annotation resolves for each change.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvx {

struct FormatSpec;
struct DrawingItem;

// One change: what to change (a part value, a model parameter or a
// definition, see the back-annotation) and the new value as text.
struct ValueChange {
  int Enabled = 1;
  std::string Target;
  std::string NewValue;  // empty: the value stays
  // Replace the LOT and DEV parts of a model parameter ("LOT=%s").
  std::optional<std::string> LotText, DevText;
  // What the optimizer keeps per parameter row beside the change itself:
  // the bound texts as typed, the value being tried and the best value
  // (Target is the parameter, NewValue the best value as text), whether the
  // row takes part in the present run and the parsed bounds.
  std::string LowText, InitialText, HighText, TrialText;
  double Value = 0;
  int Active = 0;
  double Low = 0, Initial = 0, High = 0;
};

// Where a change was found in the circuit (made afresh by each call).
struct ValueTarget {
  int Status = 0;  // 0 pending; 1 done, or nothing to do
  std::string ModelName;
  int ModelType = -1;   // -1: a part value
  int ParamIndex = -1;  // in the model type's table
  DrawingItem* Part = nullptr;  // not owned
  std::string NewModelName;
  int Scope = 1;  // the macro instance the target was found in
  int ByModelKeyword = 0;
  int Definition = 0;  // a PARAM target
};

struct ValueChangeList {
  std::optional<std::vector<ValueTarget>> Targets;  // none until allocated
  ValueChange* Entries = nullptr;                     // the caller's records, not owned
  int Count = 0;
  const FormatSpec* Format = nullptr;  // format of model values written as numbers, not owned
  int Scope = 1;                       // macro instance the list speaks of; 1 the top level
  int SearchSchematic = 0;             // find parts by their PART attribute in the schematic
  int RemoveLot = 0;                   // a written part value loses its LOT item

  // Replaces the work records with Count fresh ones (Scope taken from the
  // list); 15002 (no records) when they cannot be allocated.
  int AllocTargets();
  // Drops the work records and forgets the caller's records and format;
  // safe to call again.
  void Free();
  // A value in the list's format (engineering notation), trimmed.
  std::string FormatValue(double value) const;
};

}  // namespace orvx
