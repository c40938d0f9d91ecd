// The expression language's variables of one category for the parts of a
// generated circuit, as the pickers of circuit variables list them. The
// lister answers through the variable menus (variable_menus.h) over the
// context's circuit; a test may register its own.
#pragma once

#include <string>
#include <vector>

#include "expr/expr_symbol.h"

namespace orvx {

class CThread;
struct ExprPartEntry;

// What the lister takes as a family: one stable key per device family.
const void* VariableFamilyKey(DeviceFamily family);

class IVariableLister {
 public:
  virtual ~IVariableLister() = default;
  // The menu walk in test mode: whether some part of the family (a key of
  // VariableFamilyKey) has a variable of the category.
  virtual bool FamilyHasVariables(CThread* circuit, int category, const void* family);
  // The entries one part's variables of the category make (part: an
  // ExprPartEntry of the context's circuit): each the text to insert,
  // optionally followed by a tab and a description.
  virtual std::vector<std::string> FillPartVariableList(CThread* circuit, int category, const void* part);
};
IVariableLister& VariableLister();
void SetVariableLister(IVariableLister* lister);  // null: the default

}  // namespace orvx
