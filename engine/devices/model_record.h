// A bound model as device records hold it: a .MODEL statement turned into
// one value per parameter slot, with the flags that say which were given and
// the tolerances of its parameters. The reader's model binding
// (engine/spice/model_binding.h) makes, finds and fills these records; the
// families only read them.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/lists/node_list.h"
#include "engine/devices/tolerance_record.h"

namespace orvx {

// One bound model, kept in the context's list of its model type.
struct ModelRecord : CNode {
  int modelType = -1;
  int definitionsRow = -1;
  int entryIndex = -1;
  bool defaultsOnly = false;
  std::string scopedName;
  ModelRecord* sourceModel = nullptr;  // a private copy's shared model
  std::vector<double> ModelValues;     // one per slot; a text parameter's slot points at its text
  std::vector<std::uint8_t> ModelGiven;
  std::shared_ptr<std::vector<double>> ModelSnapshot;
  std::shared_ptr<std::vector<ToleranceRecord>> tolerances;  // analog models with an entry
  int hasTolerances = 0;
  std::vector<std::string> parameterTexts;  // text mode: the texts as written
  // Owners of the text parameters' slots, by slot: a few of a model's
  // hundreds of slots hold texts, and a slot points at its text, which a
  // map's entry keeps in place.
  std::map<int, std::string> textValues;
  // Parameters whose values refer to quantities of the run (time,
  // temperature, node voltages): index and value text, evaluated again
  // while the run goes; their slots hold the value before the run.
  std::vector<std::pair<int, std::string>> runTimeValues;

  void Init(int type);
  void Allocate(int row, int type);
  void Free();
  // The defaults of the model type in every slot (a type that presets -1
  // gets -1 in its number slots).
  void SetDefaults();
  // The defaults of `type`, its -1 presets only when defaults are not
  // wanted; value texts, when the record keeps them, show each value.
  void SetDefaults(int type, bool defaultsWanted);
  // Text of a text parameter, and setting it (the slot points at the copy).
  const char* Text(int index) const;
  void SetText(int index, std::string_view text);
  bool Given(int index) const {
    return index >= 0 && static_cast<std::size_t>(index) < ModelGiven.size() &&
           ModelGiven[static_cast<std::size_t>(index)] != 0;
  }
  bool AnyDevTolerance() const;
};

}  // namespace orvx
