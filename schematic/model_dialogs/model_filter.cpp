/*
 * Tests a list of model names against a condition on parameter values, and stores a search text in
 * a type's table row. FilterModelNames runs FilterWithType once per type sharing the keyword; the
 * passes share done and typeOf, so a name already settled, or known to belong to another type, is
 * skipped without another lookup.
 */
#include "schematic/model_dialogs/model_filter.h"

#include <algorithm>
#include <new>

#include "catalog/model_types.h"
#include "core/errors/fp_guard.h"
#include "core/str/str.h"
#include "engine/context/context_expr_circuit.h"
#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "expr/compiler/cexpr.h"

namespace orvx {

namespace {

bool ValidRow(int modelType) { return modelType >= 0 && modelType < kModelTypeCount; }

std::string_view KeywordOf(int modelType) {
  const char* keyword = ModelTypeRow(modelType).Keyword;
  return keyword ? std::string_view(keyword) : std::string_view();
}

// The names that pass for one model type of the family; entries are taken
// (done) once their model's type is known to be this one.
int FilterWithType(CThread& context, int rowType, int type, std::string_view condition,
                   const std::vector<std::string>& names, std::vector<char>& done, std::vector<int>& typeOf,
                   std::vector<std::string>& passed) {
  const int count = ListedParamCount(type);
  if (count <= 0) return 0;
  // The parameters are the condition's variables, each bound to its slot.
  std::vector<double> values(static_cast<std::size_t>(count), 0.0);
  ExprNameTable table;
  // The compiled condition reads its variables through these addresses, so values gets its full
  // size beforehand and is only overwritten later, never resized.
  for (int i = 0; i < count; ++i) {
    char name[64] = "";
    GetModelParamName(name, sizeof name, type, i);
    table.names.emplace_back(name);
    table.classMasks.push_back(0xffffffffu);
    table.addresses.push_back(&values[static_cast<std::size_t>(i)]);
  }
  CThreadExprCircuit circuit(context);
  CRPNHeader compiled;
  CExpr e(&context);
  e.SetCircuit(&circuit);
  e.SetNameTable(&table);
  e.Init(0, nullptr, condition, &compiled, 0x101, 0x800);
  e.quiet = true;
  const int code = e.setuprpn();
  e.Reset();
  // When the condition does not compile for this type, done and typeOf are still untouched, so the
  // names stay open for the other types.
  if (code || !compiled.errorText.empty()) return 0;
  ModelList& list = CurrentModelList(context);
  for (std::size_t k = 0; k < names.size(); ++k) {
    if (done[k] || (typeOf[k] >= 0 && typeOf[k] != type)) continue;
    std::string note;
    const int index = FindModelEntry(context, rowType, 1, names[k], &note);
    if (index < 0 || index >= list.Count()) continue;
    const ModelListEntry& entry = list.entries[static_cast<std::size_t>(index)];
    if (GetRecordSourceFlag(entry) != 0) {
      done[k] = 1;
      continue;
    }
    // The level's type wins when it is set. It is remembered even on a mismatch, so that only the
    // pass for that type goes on to test the name.
    typeOf[k] = entry.levelType >= 0 ? entry.levelType : entry.modelType;
    if (typeOf[k] != type) continue;
    int result = 0;
    ModelRecord* model = BindTemporaryModel(context, index, &result, false);
    if (!model) continue;
    for (int i = 0; i < count; ++i) {
      const auto slot = static_cast<std::size_t>(i);
      // Slots past the model's stored values get 0, so nothing of the previous model is left in
      // the condition's variables.
      values[slot] = slot < model->ModelValues.size() ? model->ModelValues[slot] : 0.0;
    }
    FreeTemporaryModel(model);
    ComplexValue value;
    if (compiled.gettotal(GetThreadRecord(), &value) == 0 && value.re != 0) {
      passed.push_back(names[k]);
      done[k] = 1;
    }
  }
  return 0;
}

}  // namespace

std::string ModelSearchFilter(int modelType) {
  return ValidRow(modelType) ? ModelTypeRow(modelType).SanityCheck : std::string();
}

void SetModelSearchFilter(int modelType, std::string_view text) {
  if (ValidRow(modelType)) ModelTypeRow(modelType).SanityCheck = std::string(text);
}

std::vector<std::string> FilterModelNames(CThread& context, int modelType,
                                          const std::vector<std::string>& names, std::string_view condition) {
  std::vector<std::string> passed;
  if (!ValidRow(modelType) || KeywordOf(modelType).empty()) return passed;
  try {
    std::vector<char> done(names.size(), 0);
    std::vector<int> typeOf(names.size(), -1);
    const std::string_view keyword = KeywordOf(modelType);
    // Names pass in order of type, not of the input: with types 2 and 5 in the family, A of type 5
    // and B of type 2, the result is B, A.
    for (int type = 0; type < kModelTypeCount; ++type)
      if (str_equal_nocase(KeywordOf(type), keyword))
        FilterWithType(context, modelType, type, condition, names, done, typeOf, passed);
  } catch (const std::bad_alloc&) {
    // What was tested so far is listed.
  }
  return passed;
}

}  // namespace orvx
