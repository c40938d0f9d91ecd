// The .MODEL statements a context keeps, one list per definitions row: the
// entries as read and their lookup through the macro scopes. Reading them
// and the model libraries are engine/spice/model_statement.h.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/context/run_messages.h"

namespace orvx {

class CThread;
struct ModelRecord;

// Kinds of the place a statement stands at.
inline constexpr int kModelPlacePart = 1;     // a part's attribute
inline constexpr int kModelPlaceText = 2;     // a line of SPICE text
inline constexpr int kModelPlaceLibrary = 3;  // a model library
inline constexpr int kModelPlaceGrid = 4;     // a grid text

// One .MODEL statement.
struct ModelListEntry {
  std::string name;  // as written; bins are the base name, ".", the bin number
  int modelType = -1;
  int levelType = -1;         // the type its LEVEL selects
  std::string parameterText;  // after the keyword: outer parentheses and top-level commas blanked
  SourcePos place;
  std::string akoParentName;  // empty when no AKO form
  bool hasAkoParent = false;
  std::int16_t visitMark = 0;
  int akoParentIndex = -1;
  ModelRecord* akoParentModel = nullptr;
  int sourceFlag = 0;  // 1 when read from an included file
  int bound = 0;
  int binsChecked = 0;
  int hasBinLimits = 0;
  double wmin = 0, wmax = 0, lmin = 0, lmax = 0;
  int sw = 0;  // the keyword was written "SW"
  std::string comment;
  std::string statementText;  // the statement as last regenerated from its values
  // Set by the SPICE export for its target dialect: the name=value pairs
  // the dialect does not know (dropped from the text), and the geometry a
  // SPICE2G MOSFET model gives to every device line instead.
  std::string unsupportedParams;
  std::string deviceLineExtras;

  // ".model NAME TYPE(...)": every message about the statement carries it.
  std::string Label() const;
};

// The model statements of one definitions row.
struct ModelList {
  CThread* owner = nullptr;
  std::vector<ModelListEntry> entries;

  int Count() const { return static_cast<int>(entries.size()); }
  // Entries whose model type (level type) and scope are the given ones and
  // whose name equals the given one ignoring case; -1 when none.
  int FindInScope(int modelType, int scope, std::string_view name) const;
  int FindLevelTypeInScope(int levelType, int scope, std::string_view name) const;
  // The same, walking the scope and its parents up to the global scope 0.
  int FindLevelType(int levelType, int scope, std::string_view name) const;
  // The level type through the scopes, then the base type in the scope, then
  // the base type in the parent scopes.
  int Find(int modelType, int scope, std::string_view name) const;
  void FreeEntries();
};

void FreeModelEntry(ModelListEntry& entry);

// The parent of a scope: 0 for the top level 1, the instance of the part that
// made an instance of 2 or above; -1 above the global scope.
int ParentScope(const CThread* context, int scope);

}  // namespace orvx
