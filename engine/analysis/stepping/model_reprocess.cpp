/*
 * Decides from a fixed table whether a changed model parameter calls for a new netlist. General
 * tests on the parameter's kind and the instance level come first, then the row of the model type;
 * a type without a row answers 0.
 */
#include "engine/analysis/stepping/model_reprocess.h"

#include <algorithm>
#include <initializer_list>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"

namespace orvx {
namespace {

struct ReprocessRow {
  std::initializer_list<int> types;
  bool levelWithInstance;  // index 0 counts when the instance level is set
  std::initializer_list<int> always;
  std::initializer_list<int> onZeroCrossing;
};

// Indices are those of the model-type table and its parameter arrays.
const ReprocessRow kRows[] = {
    {{0}, false, {0, 1}, {}},
    {{1}, true, {}, {11}},
    {{2, 15, 38}, true, {}, {17, 18, 21, 56}},
    {{3, 16}, false, {0}, {8, 9, 17, 45, 46}},
    {{4, 17}, false, {}, {4, 5}},
    {{7}, false, {2, 3}, {}},
    {{9}, true, {}, {11, 12}},
    {{12}, false, {9, 10, 11}, {}},
    {{13, 14}, false, {9, 10}, {}},
    {{32, 33, 34, 35}, false, {}, {3, 4, 5, 6, 8}},
    {{36, 37}, false, {47, 420}, {3, 4, 5, 6, 8}},
    {{39, 40}, false, {13, 16, 18, 19, 20, 22, 181, 218, 219, 220, 221, 224}, {632}},
    {{41, 42}, false, {}, {42, 43, 44, 45, 46, 72, 73, 74, 75}},
    {{112}, true, {}, {4, 5}},
};

bool Contains(std::initializer_list<int> list, int value) {
  return std::find(list.begin(), list.end(), value) != list.end();
}

}  // namespace

int NeedsModelReprocess(int modelType, int index, int instanceLevel, double oldValue, double newValue) {
  // The values are not compared here: a non-numeric parameter answers 1 even when old and new are
  // equal.
  if (const ModelParameter* record = ModelParamRecord(modelType, index); record && record->ValueType != 1) return 1;
  if (instanceLevel && (ModelTypeRow(modelType).TypeFlags & kTypeKit) && index == 0) return 1;
  // 0 to 5 and 5 to 0 count; 3 to 5 and 0 to 0 do not.
  const bool zeroCrossing = (oldValue == 0 || newValue == 0) && oldValue != newValue;
  for (const ReprocessRow& row : kRows) {
    if (!Contains(row.types, modelType)) continue;
    if (row.levelWithInstance && instanceLevel && index == 0) return 1;
    if (Contains(row.always, index)) return 1;
    // Each type stands in one row, so the first match is final. For type 1, index 11, going from 0
    // to 0.001 gives 1, and from 0.001 to 0.002 gives 0.
    return zeroCrossing && Contains(row.onZeroCrossing, index) ? 1 : 0;
  }
  return 0;
}

}  // namespace orvx
