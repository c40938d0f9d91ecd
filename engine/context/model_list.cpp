#include "engine/context/model_list.h"

#include <cstddef>

#include "catalog/model_types.h"
#include "circuit/drawing_item.h"
#include "core/str/str.h"
#include "engine/context/thread.h"

namespace orvx {

std::string ModelListEntry::Label() const {
  return ".model " + name + " " +
         std::string(ModelTypeRow(modelType).Keyword ? ModelTypeRow(modelType).Keyword : "") + "(...)";
}

void FreeModelEntry(ModelListEntry& entry) {
  entry.name.clear();
  entry.akoParentName.clear();
  entry.parameterText.clear();
  entry.comment.clear();
  entry.place.fileIndex = -1;
  entry.akoParentModel = nullptr;
}

namespace {

// The entry whose type field (model type or level type) and scope match and
// whose name equals the given one ignoring case.
int FindByField(const std::vector<ModelListEntry>& entries, int ModelListEntry::*field, int type, int scope,
                std::string_view name) {
  for (std::size_t i = 0; i < entries.size(); ++i) {
    const ModelListEntry& e = entries[i];
    if (e.*field == type && e.place.macroInstance == scope && str_equal_nocase(e.name, name))
      return static_cast<int>(i);
  }
  return -1;
}

}  // namespace

int ModelList::FindInScope(int modelType, int scope, std::string_view name) const {
  return FindByField(entries, &ModelListEntry::modelType, modelType, scope, name);
}

int ModelList::FindLevelTypeInScope(int levelType, int scope, std::string_view name) const {
  return FindByField(entries, &ModelListEntry::levelType, levelType, scope, name);
}

int ParentScope(const CThread* context, int scope) {
  if (scope <= 0) return -1;
  if (scope == 1) return 0;
  if (context && scope < context->instanceCount) {
    const DrawingItem* owner = context->instances[scope].owner;
    const int parent = owner ? owner->place.macroInstance : 1;
    // A parent at or below the instance itself cannot be its maker; the
    // top level keeps a broken chain finite.
    return parent >= 0 && parent < scope ? parent : 1;
  }
  return 1;
}

int ModelList::FindLevelType(int levelType, int scope, std::string_view name) const {
  for (int s = scope; s >= 0; s = ParentScope(owner, s)) {
    const int found = FindLevelTypeInScope(levelType, s, name);
    if (found >= 0) return found;
  }
  return -1;
}

int ModelList::Find(int modelType, int scope, std::string_view name) const {
  if (entries.empty()) return -1;  // no scope has one (most decks' resistors and capacitors ask)
  const int found = FindLevelType(modelType, scope, name);
  if (found >= 0) return found;
  const int base = BaseModelType(modelType);
  const int inScope = FindInScope(base, scope, name);
  if (inScope >= 0) return inScope;
  const int parent = ParentScope(owner, scope);
  // ParentScope always moves towards scope 0, so the walk ends.
  return parent < 0 ? -1 : Find(base, parent, name);
}

void ModelList::FreeEntries() {
  for (ModelListEntry& e : entries) FreeModelEntry(e);
  entries.clear();
}

}  // namespace orvx
