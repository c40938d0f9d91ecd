// The limit functions picker without its window: a device family, one of
// its parts and one of that part's variables of a category, chosen from the
// generated circuit of the current analysis; OK inserts the variable's text.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace orvx {

class CThread;

inline constexpr int kLimitFunctionsDialog = 16751;
inline constexpr int kLimitFamilyLabel = 16752;
inline constexpr int kLimitFamilyList = 16753;
inline constexpr int kLimitPartLabel = 16754;
inline constexpr int kLimitPartList = 16755;
inline constexpr int kLimitVariableList = 16756;
inline constexpr int kLimitPreview = 16757;
inline constexpr int kLimitVariableCaption = 16758;
// The category of a part's internal variables, inserted as "part.variable".
inline constexpr int kLimitCategoryInternal = 14;

// One part of the generated circuit as the picker sees it.
struct LimitPart {
  std::string name;
  int componentType = 0;           // row of the component-type table; 0 without a component
  bool skipped = false;            // marked skipped by generation
  bool macroChainFlagged = false;  // its macro instance (or one around it) is flagged
  const void* family = nullptr;    // the family of its device (a lister's key); null: none
  std::string familyName;
  const void* record = nullptr;  // the part's record, handed to the variable lister
};

struct ExprPartEntry;

// The generated circuit of the current analysis: its main context and its
// parts in list order.
struct LimitCircuit {
  CThread* context = nullptr;
  std::vector<LimitPart> parts;
  // The records the parts point to (the walk's own copies).
  std::shared_ptr<const std::vector<ExprPartEntry>> records;
};
// The top-level parts of the context's generated circuit, each with its
// device's family and its record for the variable lister.
LimitCircuit LimitCircuitOf(CThread* context);
using LimitCircuitSource = std::function<LimitCircuit()>;
// null: the circuit of the current analysis's limits (none without one).
void SetLimitCircuitSource(LimitCircuitSource source);

// The texts chosen last in each list; they outlive the dialog.
extern std::string LastLimitFamily, LastLimitPart, LastLimitVariable;

class LimitFunctionsState {
 public:
  // menuText: the text of the menu item that opened the dialog ("" without
  // a menu).
  LimitFunctionsState(int category, const std::string& menuText);

  // The dialog's title: the menu text up to its first "...".
  std::string Title() const;
  // The caption over the variables: "Functions", except for category 14,
  // which keeps the template's.
  std::string VariableCaption(const std::string& templateText) const;

  // Fill the lists from the circuit, selecting the remembered texts (else
  // the first item).
  void FillFamilyList();
  void FillPartList();
  void FillVariableList();
  // The user's selections: remembered, then the lists below refilled.
  void SelectFamily(int item);
  void SelectPart(int item);
  void SelectVariable(int item);

  // The variable's text up to its first tab; "part.variable" for category
  // 14; empty without a part or a variable.
  std::string BuildInsertText() const;
  // The variable list's tab stop in dialog units: the widest text before a
  // tab plus 10 pixels; width measures in pixels.
  int VariableTabStop(const std::function<int(const std::string&)>& width, int baseUnitX) const;

  int category;
  std::string menuText;
  std::vector<std::string> families;   // names, one per family
  std::vector<std::string> parts;      // sorted
  std::vector<std::string> variables;  // sorted
  int familySelection = -1, partSelection = -1, variableSelection = -1;
  std::string result;  // filled on OK

 private:
  LimitCircuit circuit_;
  std::vector<const void*> familyData_;
  std::vector<const LimitPart*> partData_;
};

}  // namespace orvx
