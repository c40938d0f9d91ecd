// The expression language's variables of one category for the parts of a
// generated circuit, as the pickers of circuit variables list them. The
// lister of the variable menus registers itself; the headless default
// knows no variables.
#pragma once

#include <string>
#include <vector>

namespace orvx {

class CThread;

class IVariableLister {
 public:
  virtual ~IVariableLister() = default;
  // The menu walk in test mode: whether some part of the family (a
  // CDeviceHeader of the context) has a variable of the category.
  virtual bool FamilyHasVariables(CThread* /*circuit*/, int /*category*/, const void* /*family*/) {
    return false;
  }
  // The entries one part's variables of the category make: each the text
  // to insert, optionally followed by a tab and a description.
  virtual std::vector<std::string> FillPartVariableList(CThread* /*circuit*/, int /*category*/,
                                                        const void* /*part*/) {
    return {};
  }
};
IVariableLister& VariableLister();
void SetVariableLister(IVariableLister* lister);  // null: the default

}  // namespace orvx
