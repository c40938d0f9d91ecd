/*
 * Drives three dependent lists, where the chosen family decides the parts and the chosen part
 * decides the variables. The circuit is captured once at construction, and the lists are then
 * built from that snapshot. Filling a list reads the selection of the list above it, so the fills
 * must run from family to part to variable; the select methods refill what lies below them.
 * Selections are indexes into vectors kept in step, with -1 for none.
 */
#include "plots/limits/limit_functions.h"

#include <algorithm>
#include <mutex>

#include "catalog/component_type.h"
#include "core/str/str.h"
#include "engine/analysis/documents/run_lifecycle.h"
#include "expr/compiler/expr_circuit.h"
#include "expr/compiler/expr_devices.h"
#include "expr/variable_lister.h"
#include "plots/limits/limits_doc.h"

namespace orvx {

// Written only by the Select methods. A fill that falls back to the first item leaves the
// remembered text alone, so it can match again in a later list.
std::string LastLimitFamily, LastLimitPart, LastLimitVariable;

namespace {

std::mutex g_lock;
LimitCircuitSource g_source;

// The item with the remembered text, else the first; -1 for an empty list.
int SelectRemembered(const std::vector<std::string>& items, const std::string& remembered) {
  // The match is exact, and with duplicate texts the first one wins.
  for (std::size_t i = 0; i < items.size(); ++i)
    if (items[i] == remembered) return static_cast<int>(i);
  return items.empty() ? -1 : 0;
}

bool InRange(int item, std::size_t n) { return item >= 0 && static_cast<std::size_t>(item) < n; }

// Connection parts (Short, Ground, Jumper, Tie...) and blanks have no
// variables of their own.
bool ListedType(int type) {
  if (type <= 0 || type == kRowBlank) return false;
  // The index is tested before the row is read, so ComponentTypeRow is not called with a number
  // outside the table.
  return IsDefinitionIndex(type) && ComponentTypeRow(type).pinScheme != kPinsConnector;
}

}  // namespace

LimitCircuit LimitCircuitOf(CThread* context) {
  LimitCircuit circuit;
  circuit.context = context;
  if (!context) return circuit;
  IExprCircuit& parts = CircuitOfContext(context);
  auto records = std::make_shared<std::vector<ExprPartEntry>>();
  ExprPartEntry entry;
  for (int i = 0; parts.TopLevelPart(i, &entry); ++i) records->push_back(entry);
  // A second pass is needed because the parts keep addresses of the records: growing the vector
  // during the walk could move them.
  for (const ExprPartEntry& e : *records) {
    LimitPart p;
    p.name = e.name;
    p.componentType = e.device.componentType;
    p.skipped = !e.active;  // top-level parts: no macro instance around them
    // Without a device the family stays null, and FillFamilyList leaves the part out.
    if (e.device.handle) {
      p.family = VariableFamilyKey(e.device.family);
      p.familyName =
          e.device.familyName.empty() ? std::string(DeviceFamilyName(e.device.family)) : e.device.familyName;
    }
    p.record = &e;
    circuit.parts.push_back(std::move(p));
  }
  // Shared ownership keeps the record addresses valid in every copy of the circuit.
  circuit.records = std::move(records);
  return circuit;
}

void SetLimitCircuitSource(LimitCircuitSource source) {
  std::lock_guard hold(g_lock);
  g_source = std::move(source);
}

LimitFunctionsState::LimitFunctionsState(int category, const std::string& menuText)
    : category(category), menuText(menuText) {
  LimitCircuitSource source;
  {
    // Only the copy is made under the lock. The source runs after its release, so it may itself
    // call SetLimitCircuitSource without deadlock.
    std::lock_guard hold(g_lock);
    source = g_source;
  }
  if (source) {
    circuit_ = source();
  } else if (const auto* limits = dynamic_cast<const CAnalysisLimitsDoc*>(CurrentAnalysis().plotDocument)) {
    // When the current document is not a limits document the circuit stays empty, and the lists
    // come out empty with selection -1.
    circuit_ = LimitCircuitOf(limits->Context());
  }
}

std::string LimitFunctionsState::Title() const {
  const std::size_t dots = menuText.find("...");
  return dots == std::string::npos ? menuText : menuText.substr(0, dots);
}

std::string LimitFunctionsState::VariableCaption(const std::string& templateText) const {
  return category == kLimitCategoryInternal ? templateText : "Functions";
}

void LimitFunctionsState::FillFamilyList() {
  families.clear();
  familyData_.clear();
  for (const LimitPart& p : circuit_.parts) {
    if (p.skipped || !p.componentType || p.name.empty() || !p.family || p.macroChainFlagged) continue;
    // Families are told apart by key, not by name, and the first accepted part supplies the
    // displayed name.
    if (std::find(familyData_.begin(), familyData_.end(), p.family) != familyData_.end()) continue;
    if (!VariableLister().FamilyHasVariables(circuit_.context, category, p.family)) continue;
    families.push_back(p.familyName);
    familyData_.push_back(p.family);
  }
  familySelection = SelectRemembered(families, LastLimitFamily);
}

void LimitFunctionsState::FillPartList() {
  parts.clear();
  partData_.clear();
  if (!InRange(familySelection, familyData_.size())) {
    partSelection = -1;
    return;
  }
  const void* family = familyData_[static_cast<std::size_t>(familySelection)];
  for (const LimitPart& p : circuit_.parts)
    if (p.family == family && !p.skipped && !p.macroChainFlagged && ListedType(p.componentType))
      partData_.push_back(&p);
  // Sorted before the names are copied out, so parts[i] and partData_[i] remain the same part.
  // Names that compare equal keep their circuit order.
  std::stable_sort(partData_.begin(), partData_.end(), [](const LimitPart* a, const LimitPart* b) {
    return CompareNatural(a->name.c_str(), b->name.c_str()) < 0;
  });
  for (const LimitPart* p : partData_) parts.push_back(p->name);
  partSelection = SelectRemembered(parts, LastLimitPart);
}

void LimitFunctionsState::FillVariableList() {
  variables.clear();
  if (!InRange(partSelection, partData_.size())) {
    variableSelection = -1;
    return;
  }
  const LimitPart* part = partData_[static_cast<std::size_t>(partSelection)];
  // The list is sorted in place afterwards; unlike the other two it needs no parallel vector,
  // since the text itself is what gets inserted.
  variables = VariableLister().FillPartVariableList(circuit_.context, category, part->record);
  std::stable_sort(variables.begin(), variables.end(), [](const std::string& a, const std::string& b) {
    return CompareNatural(a.c_str(), b.c_str()) < 0;
  });
  variableSelection = SelectRemembered(variables, LastLimitVariable);
}

void LimitFunctionsState::SelectFamily(int item) {
  // An item out of range clears the selection but not the remembered text; the refills below then
  // empty both lower lists.
  familySelection = InRange(item, families.size()) ? item : -1;
  if (familySelection >= 0) LastLimitFamily = families[static_cast<std::size_t>(item)];
  // Must come before the variable fill, which reads the part selection set here.
  FillPartList();
  FillVariableList();
}

void LimitFunctionsState::SelectPart(int item) {
  partSelection = InRange(item, parts.size()) ? item : -1;
  if (partSelection >= 0) LastLimitPart = parts[static_cast<std::size_t>(item)];
  FillVariableList();
}

void LimitFunctionsState::SelectVariable(int item) {
  variableSelection = InRange(item, variables.size()) ? item : -1;
  if (variableSelection >= 0) LastLimitVariable = variables[static_cast<std::size_t>(item)];
}

std::string LimitFunctionsState::BuildInsertText() const {
  if (!InRange(partSelection, parts.size()) || !InRange(variableSelection, variables.size())) return {};
  const std::string& entry = variables[static_cast<std::size_t>(variableSelection)];
  // Without a tab, find gives npos and the whole entry is taken. For part "Q1" and an entry "Vbe",
  // a tab and more text, category 14 gives "Q1.Vbe" and others "Vbe".
  const std::string text = entry.substr(0, entry.find('\t'));
  if (category == kLimitCategoryInternal) return parts[static_cast<std::size_t>(partSelection)] + "." + text;
  return text;
}

int LimitFunctionsState::VariableTabStop(const std::function<int(const std::string&)>& width,
                                         int baseUnitX) const {
  int widest = 0;
  for (const std::string& v : variables) widest = std::max(widest, width(v.substr(0, v.find('\t'))));
  // A horizontal dialog unit is a quarter of the base unit: a widest text of 70 pixels with base 8
  // gives 80 * 4 / 8 = 40. A base of zero or less is replaced by 1 to avoid dividing by zero.
  return (widest + 10) * 4 / (baseUnitX > 0 ? baseUnitX : 1);
}

}  // namespace orvx
