// The changes a feature writes back into the circuit (optimizer results,
// fitted standard values, slider and Monte Carlo values, parts the model
// program creates): the caller's change records, the options of the write
// back and the entries the back-annotation resolves for each record.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace orvx {

struct FormatSpec;
struct DrawingItem;

// One change: what to change (a part, model parameter or parameter name)
// and the new value as text.
struct ValueChange {
  std::string target;
  std::string value;
};

// Where a change record was found in the circuit.
struct ValueChangeEntry {
  int skip = 0;  // cannot be or need not be applied
  std::string modelName;
  int modelType = -1;
  int parameter = -1;
  DrawingItem* part = nullptr;  // not owned
  std::string secondName;
  int entryLevel = 1;
  int isModelParameter = 0;
};

struct ValueChangeList {
  std::optional<std::vector<ValueChangeEntry>> entries;  // none until allocated
  ValueChange* changes = nullptr;                         // the caller's records, not owned
  int count = 0;
  const FormatSpec* valueFormat = nullptr;  // format of written model values, not owned
  int level = 1;                            // circuit level changed; 1 the top level
  int byPartName = 0;                       // find parts by their shown name
  int option = 0;                           // carried for the back-annotation

  // Replaces the entries with count fresh ones; 15002 (no entries) when
  // they cannot be allocated.
  int AllocEntries();
  // Drops the entries and forgets the caller's records and format; safe to
  // call again.
  void Free();
};

}  // namespace orvx
