// The stepping dialog's private copy of the step rows and the rules it
// edits them by: tab labels, the texts kept per method, the flags rebuilt
// from the radios, default values and the write-back on OK. Headless; the
// window in the window layer shows it.
#pragma once

#include <cstdint>
#include <string>

#include "engine/analysis/stepping/stepping_record.h"

namespace orvx {

inline constexpr int kSteppingDialogRows = 50;
// The value list replaces From, To and Step for the list method.
inline constexpr int kStrSteppingListHint = 13290;
// The start button's text while a dynamic run goes on ("Next").
inline constexpr int kStrSteppingNext = 13291;

// The five texts of a row, in the order of the step record.
enum SteppingText { kStepName = 0, kStepParam, kStepFrom, kStepTo, kStepStep, kStepTexts };

struct SteppingDialogRow {
  std::string texts[kStepTexts];
  // The texts last used with the logarithmic, linear and list method.
  std::string banks[CStepping::kMethodTextGroups][kStepTexts];
  std::uint32_t flags = kStepComponent | kStepLinear;

  std::uint32_t Method() const;  // kStepLinear, kStepLog or kStepList
  bool Stepped() const { return (flags & kStepOn) != 0; }
};

// "%d:%s": the row number from 1, name and parameter joined by a point,
// with a trailing ".value" (any case) cut from labels longer than 6.
std::string SteppingTabLabel(int row, const std::string& name, const std::string& param);

// The flags word from the radios: one method, one kind, stepped or not.
std::uint32_t SteppingRowFlags(std::uint32_t method, std::uint32_t kind, bool stepped);

// The bank a method keeps its texts in.
int SteppingMethodBank(std::uint32_t method);

// Default value texts for the current value x; only empty texts are filled.
// Linear and logarithmic: From x*0.5, To x*2 (1 when both it and From are
// 0), Step (To-From)*0.2 for linear and 2 for logarithmic; list: "%g,%g,%g"
// of x*0.5, x, x*2. The undefined value empties all three.
void FillSteppingDefaults(std::uint32_t method, double x, std::string& from, std::string& to, std::string& step);
// The fixed defaults of some model parameters (by the parameter's index in
// its model type's table and the model type's index); false when none.
bool FixedSteppingDefaults(int paramIndex, int modelTypeIndex, std::string& from, std::string& to,
                           std::string& step);

class SteppingDialogState {
 public:
  // Copies the rows; a symbolic row becomes a component row when the circuit
  // has no symbolic parameters.
  void Load(const CStepping* rows, int count, bool steppingOn, int symbolicCount);
  SteppingDialogRow& Row(int index) { return rows_[index]; }
  const SteppingDialogRow& Row(int index) const { return rows_[index]; }
  bool SteppingOn() const { return steppingOn_; }
  int SymbolicCount() const { return symbolicCount_; }

  // Stores the shown controls into a row: trimmed texts, flags from radios.
  void StoreRow(int index, const std::string (&texts)[kStepTexts], std::uint32_t method, std::uint32_t kind,
                bool stepped);
  // A value edit lost the focus: its trimmed text goes into the current
  // texts and the bank of the checked method.
  void KeepValueText(int index, SteppingText field, const std::string& text);
  // A new method: the shown values become current, each value text last used
  // with the new method replaces its own when not empty, and the result is
  // kept in the new method's bank. shown is updated to what the controls show.
  void ChangeMethod(int index, std::uint32_t method, std::string (&shown)[3]);
  // Clears the value texts of a row in every bank.
  void ClearValues(int index);
  // Marks every row with a name stepped, or every row not stepped.
  void StepAllNamed();
  void StepNone();
  bool AnyStepped() const;

  // Writes the rows and the stepping-on choice back; true when any current
  // text, flags word or the stepping-on flag differed (the document's stored
  // results must then be cleared).
  bool WriteBack(CStepping* rows, int count, bool& steppingOn, bool newSteppingOn) const;

 private:
  SteppingDialogRow rows_[kSteppingDialogRows];
  bool steppingOn_ = false;
  int symbolicCount_ = 0;
};

}  // namespace orvx
