/*
 * Holds an editable copy of the step rows from Load, which copies the records in, until WriteBack,
 * which copies them out and reports whether something differed. The edits in between touch only
 * this copy, so dropping the object leaves the records as they were. A row has current texts plus
 * one bank of texts per method, and the method bits in its flags choose the bank. The free
 * functions hold the rules for labels, flags and default values and need no dialog object.
 */
#include "engine/analysis/stepping/stepping_dialog_state.h"

#include <cstdio>

#include "catalog/model_parameter.h"
#include "core/numbers/engineering_numbers.h"
#include "core/str/str.h"

namespace orvx {

namespace {

std::string Trimmed(const std::string& text) { return std::string(str_trim_blanks(text)); }

// Record deduces to a const type in Load and a plain one in WriteBack, so one switch serves both
// reading and writing. An index past the first four lands on the step text.
template <class Record>
auto& Text(Record& record, int field) {
  switch (field) {
    case kStepName: return record.name;
    case kStepParam: return record.param;
    case kStepFrom: return record.fromText;
    case kStepTo: return record.toText;
    default: return record.stepText;
  }
}

std::string Number(double value) { return FormatNumber(value, 10, 0, kNumTrim | kNumNoBlankSuffix); }

}  // namespace

// Linear wins when both method bits are set, and a word with neither counts as a list, so the
// result is a single bit that SteppingMethodBank maps without ambiguity.
std::uint32_t SteppingDialogRow::Method() const {
  if (flags & kStepLinear) return kStepLinear;
  if (flags & kStepLog) return kStepLog;
  return kStepList;
}

std::string SteppingTabLabel(int row, const std::string& name, const std::string& param) {
  std::string label = std::to_string(row + 1) + ":" + name + "." + param;
  constexpr std::string_view kValue = ".value";
  // "1:R1.value" becomes "1:R1", while "1:Q1.BF" stays whole.
  if (label.size() > kValue.size() && str_equal_nocase(std::string_view(label).substr(label.size() - kValue.size()), kValue))
    label.resize(label.size() - kValue.size());
  return label;
}

std::uint32_t SteppingRowFlags(std::uint32_t method, std::uint32_t kind, bool stepped) {
  return (method & kSteppingMethodMask) |
         (kind & (kStepComponent | kStepModel | kStepVariable | kStepSymbolic)) |
         (stepped ? kStepOn : 0u);
}

int SteppingMethodBank(std::uint32_t method) {
  if (method & kStepLog) return 0;
  if (method & kStepLinear) return 1;
  return 2;
}

void FillSteppingDefaults(std::uint32_t method, double x, std::string& from, std::string& to, std::string& step) {
  if (x == kNotGiven) {
    from.clear();
    to.clear();
    step.clear();
    return;
  }
  // The list lives in From alone, so To and Step stay untouched; x = 1000 gives "500,1000,2000".
  if (method & kStepList) {
    if (from.empty()) {
      char buffer[96];
      std::snprintf(buffer, sizeof buffer, "%g,%g,%g", x * 0.5, x, x * 2);
      from = buffer;
    }
    return;
  }
  if (from.empty()) from = Number(x * 0.5);
  // Doubling zero would give a range of no width, so To becomes 1 and the linear step below comes
  // out as 0.2.
  if (to.empty()) to = (x * 2 == 0 && x * 0.5 == 0) ? std::string("1") : Number(x * 2);
  if (step.empty()) {
    if (method & kStepLog) {
      step = "2";
    } else {
      // The step is taken from the texts, not from x, so a From or To that was already filled in
      // counts. With all three empty and x = 2 the row becomes 1 to 4 with step 0.6; this needs
      // From and To settled first.
      const double low = ParseNumber(from.c_str());
      const double high = ParseNumber(to.c_str());
      step = Number((high - low) * 0.2);
    }
  }
}

bool FixedSteppingDefaults(int paramIndex, int modelTypeIndex, std::string& from, std::string& to,
                           std::string& step) {
  const char* high = nullptr;
  if (paramIndex == 1 && modelTypeIndex == 0) high = "3";
  else if (paramIndex == 0 && modelTypeIndex == 1) high = "2";
  else if (paramIndex == 0 && (modelTypeIndex == 0 || modelTypeIndex == 3 || modelTypeIndex == 16)) high = "3";
  else if (paramIndex == 0 && modelTypeIndex == 9) high = "4";
  if (!high) return false;
  from = "1";
  to = high;
  step = "1";
  return true;
}

void SteppingDialogState::Load(const CStepping* rows, int count, bool steppingOn, int symbolicCount) {
  steppingOn_ = steppingOn;
  symbolicCount_ = symbolicCount;
  for (int i = 0; i < kSteppingDialogRows; ++i) {
    SteppingDialogRow& row = rows_[i];
    row = SteppingDialogRow();
    // The row was just reset, so slots past the given records hold defaults and nothing from an
    // earlier Load.
    if (i >= count) continue;
    const CStepping& record = rows[i];
    for (int t = 0; t < kStepTexts; ++t) row.texts[t] = Text(record, t);
    for (int b = 0; b < CStepping::kMethodTextGroups; ++b)
      for (int t = 0; t < kStepTexts; ++t) row.banks[b][t] = record.methodTexts[b][t];
    row.flags = record.flags;
    // The record itself keeps the symbolic flag until WriteBack, which then sees different flags
    // and reports a change even without an edit.
    if ((row.flags & kStepSymbolic) && symbolicCount == 0)
      row.flags = (row.flags & ~kStepSymbolic) | kStepComponent;
  }
}

void SteppingDialogState::StoreRow(int index, const std::string (&texts)[kStepTexts], std::uint32_t method,
                                   std::uint32_t kind, bool stepped) {
  SteppingDialogRow& row = rows_[index];
  for (int t = 0; t < kStepTexts; ++t) row.texts[t] = Trimmed(texts[t]);
  row.flags = SteppingRowFlags(method, kind, stepped);
}

void SteppingDialogState::KeepValueText(int index, SteppingText field, const std::string& text) {
  SteppingDialogRow& row = rows_[index];
  row.texts[field] = Trimmed(text);
  // The bank follows the row's flags, so a method switch must have gone through ChangeMethod or
  // StoreRow before this call.
  row.banks[SteppingMethodBank(row.Method())][field] = row.texts[field];
}

void SteppingDialogState::ChangeMethod(int index, std::uint32_t method, std::string (&shown)[3]) {
  SteppingDialogRow& row = rows_[index];
  for (int v = 0; v < 3; ++v) row.texts[kStepFrom + v] = Trimmed(shown[v]);
  row.flags = (row.flags & ~kSteppingMethodMask) | (method & kSteppingMethodMask);
  const int bank = SteppingMethodBank(method);
  for (int v = 0; v < 3; ++v) {
    const std::string& last = row.banks[bank][kStepFrom + v];
    // Replacement is per field: with 1, 10, 1 shown and only "1,5,9" banked for the list method,
    // From becomes "1,5,9" while To and Step stay 10 and 1.
    if (!last.empty()) row.texts[kStepFrom + v] = last;
    shown[v] = row.texts[kStepFrom + v];
    row.banks[bank][kStepFrom + v] = row.texts[kStepFrom + v];
  }
}

void SteppingDialogState::ClearValues(int index) {
  SteppingDialogRow& row = rows_[index];
  for (int v = kStepFrom; v < kStepTexts; ++v) {
    row.texts[v].clear();
    // The banks must go too, or the next ChangeMethod would bring the old values back.
    for (auto& bank : row.banks) bank[v].clear();
  }
}

void SteppingDialogState::StepAllNamed() {
  for (SteppingDialogRow& row : rows_)
    if (!row.texts[kStepName].empty()) row.flags |= kStepOn;
}

void SteppingDialogState::StepNone() {
  for (SteppingDialogRow& row : rows_) row.flags &= ~kStepOn;
}

bool SteppingDialogState::AnyStepped() const {
  for (const SteppingDialogRow& row : rows_)
    if (row.Stepped()) return true;
  return false;
}

bool SteppingDialogState::WriteBack(CStepping* rows, int count, bool& steppingOn, bool newSteppingOn) const {
  bool changed = steppingOn != newSteppingOn;
  for (int i = 0; i < count && i < kSteppingDialogRows; ++i) {
    const SteppingDialogRow& row = rows_[i];
    CStepping& record = rows[i];
    for (int t = 0; t < kStepTexts; ++t) {
      // Compare before assigning, or no difference could be seen. The bank texts copied below do
      // not count as a change.
      if (Text(record, t) != row.texts[t]) changed = true;
      Text(record, t) = row.texts[t];
      for (int b = 0; b < CStepping::kMethodTextGroups; ++b) record.methodTexts[b][t] = row.banks[b][t];
    }
    if (record.flags != row.flags) changed = true;
    record.flags = row.flags;
  }
  steppingOn = newSteppingOn;
  return changed;
}

}  // namespace orvx
