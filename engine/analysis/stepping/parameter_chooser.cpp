// The names and parameters a quantity chooser offers.
#include "engine/analysis/stepping/parameter_chooser.h"

#include <cctype>

#include "catalog/model_parameter.h"
#include "catalog/model_types.h"
#include "core/str/str.h"

namespace orvx {
namespace {

constexpr int kFlagsComponent = 8;
constexpr int kFlagsModel = 4;
constexpr int kTypeVoltageSource = 30;
constexpr int kTypeCurrentSource = 11;
// The model type whose parameters depend on whether its first one is given.
constexpr int kSplitModelType = 7;
// The temperature block of a model type: four records from its index.
constexpr int kTemperatureBlockSize = 4;

// The match is case-sensitive, and an empty prefix matches every text; ChooseEntry's second pass
// then stops at the first entry.
bool StartsWith(const std::string& text, const std::string& prefix) {
  return text.compare(0, prefix.size(), prefix) == 0;
}

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// Runs each listed parameter of the type through a chain of filters and adds the survivors under
// the request's name. A type without a parameter table adds nothing. Entries carry the component
// or the model flag after the kind of request, even though both kinds read the same table.
void AddModelParameters(const ParameterRequest& r, int modelType, SteppableNameList& list) {
  const ModelTypeEntry& type = ModelTypeRow(modelType);
  const int count = ListedParamCount(modelType);
  if (!type.Params || count <= 0) return;
  // A block index of 0 turns the temperature filter off, which is how a model request keeps those
  // four records. For a component with index 20, records 20 to 23 are left out.
  const int block = r.componentKind ? type.TempParamIndex : 0;
  if (r.sortedParameterLists) PrepareParameterOrder(modelType);
  for (int n = 0; n < count; ++n) {
    int i = n;
    if (r.sortedParameterLists) {
      // Record n's SortIndex names the parameter shown at place n, not the place of record n. An
      // index outside the list drops that place instead of reading past the table.
      i = type.Params[n].SortIndex;
      if (i < 0 || i >= count) continue;
    }
    const ModelParameter& p = type.Params[i];
    if (!p.Name) continue;
    const std::string name = p.Name;
    if ((r.options & kChooserLeaveOutBinning) && (p.Flags & kParamBinning)) continue;
    if (r.owner) {
      // The accepts callback is asked just for worst-case requests, while binds is asked whenever
      // the owner supplies it. In mode 1 a restriction on the whole type or on the single
      // parameter removes it, unless the owner has switched restrictions off.
      if ((r.options & kChooserWorstCase) && r.owner->accepts && !r.owner->accepts(r.name, name)) continue;
      if (r.owner->binds && !r.owner->binds(r.name, name)) continue;
      if (r.mode == 1 && !r.owner->restrictionOff &&
          (r.modelTypeRestricted || (p.Flags & kParamStepRestricted)))
        continue;
    }
    if (p.Flags & kParamNeverStepped) continue;
    if (p.ValueType != kValueNumber) continue;
    if (block != 0 && i >= block && i < block + kTemperatureBlockSize) continue;
    if (!r.full && !(p.Flags & kParamStepDefault)) continue;
    if (modelType == kSplitModelType) {
      // Two disjoint ranges: records 0 to 3 when the first parameter is given, 4 to 8 when it is
      // not. Records from 9 up are left out either way.
      if (r.firstParameterUndefined ? (i < 4 || i > 8) : i > 3) continue;
    }
    list.Add(name, r.name, r.componentKind ? kFlagsComponent : kFlagsModel, {});
  }
}

}  // namespace

int ChooserModelTypeOfPart(int componentType) {
  switch (componentType) {
    case 2:
      return 14;
    case 3:
      return 13;
    case 4:
      return 12;
    case 123:
      return 8;
    default:
      return -1;
  }
}

bool OffersComponentName(const ChooserPart& part, bool topLevelOnly) {
  if (part.hiddenOrDeleted || part.macroChainFlagged) return false;
  if (topLevelOnly && !part.topLevel) return false;
  if (part.topLevelMacroNotShown) return false;
  if (part.exclusionMark != 0 || part.name.empty()) return false;
  if (!part.hasModel && !part.hasValue) return false;
  if (part.distortionInput) return false;
  return part.componentType != kChooserExcludedType;
}

std::vector<std::string> ModelNameEntries(const std::vector<ChooserModel>& models, bool topLevelOnly) {
  std::vector<std::string> names;
  // The outer loop over types sets the order, so models are grouped by type and keep their given
  // order within one.
  for (int type = 0; type < kModelTypeRows; ++type)
    for (const ChooserModel& m : models) {
      if (m.modelType != type || m.macroChainFlagged || (topLevelOnly && !m.topLevel)) continue;
      const char* keyword = ModelTypeRow(type).Keyword;
      const std::string entry = std::string(keyword ? keyword : "") + " " + m.name;
      bool known = false;
      // The comparison covers keyword and name together and respects case, so one name under two
      // different keywords gives two entries.
      for (const std::string& n : names) known = known || n == entry;
      if (!known) names.push_back(entry);
    }
  return names;
}

std::vector<std::string> SymbolicNameEntries(const std::vector<ChooserDefinition>& definitions,
                                             bool topLevelOnly) {
  std::vector<std::string> names;
  for (const ChooserDefinition& d : definitions) {
    if ((topLevelOnly && d.scope != 0) || d.scopeFlagged || d.flagged || d.type == '#' || d.text.empty())
      continue;
    names.push_back(d.name);
  }
  return names;
}

int ChooseName(const std::vector<std::string>& names, const std::string& current) {
  // The whole list is searched for an equal name before any prefix counts; otherwise "R1" would
  // select an "R10" standing ahead of it.
  for (std::size_t i = 0; i < names.size(); ++i)
    if (str_equal_nocase(names[i], current)) return static_cast<int>(i);
  for (std::size_t i = 0; i < names.size(); ++i)
    if (str_starts_nocase(names[i], current)) return static_cast<int>(i);
  return -1;
}

int ChooseEntry(const std::vector<SteppableNameList::Entry>& entries, const std::string& remembered,
                const std::string& current) {
  if (entries.empty()) return -1;
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (entries[i].quantity == remembered) return static_cast<int>(i);
  // With "TC" remembered and entries "TC1" and "TC2", the exact pass fails and this one picks
  // "TC1". The current parameter is tried just when no entry begins with the remembered text.
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (StartsWith(entries[i].quantity, remembered)) return static_cast<int>(i);
  for (std::size_t i = 0; i < entries.size(); ++i)
    if (StartsWith(entries[i].quantity, current)) return static_cast<int>(i);
  return 0;
}

// Collects entries in a fixed order: source names or the plain value, then kit values or device
// tables, then model parameters. The selection is made last because it is an index into the
// finished list.
ParameterChoice FillParameters(const ParameterRequest& r) {
  ParameterChoice choice;
  SteppableNameList list(&choice.entries, r.mode);
  const std::string remembered =
      !r.selected.empty() && (r.options & kChooserKeepSelection) ? r.selected : r.current;
  const bool worstCase = (r.options & kChooserWorstCase) != 0;
  int modelType = r.modelType;
  // A part without a model borrows a model type where one is known, so a resistor goes on with
  // type 14 and also gets that type's parameters below. A voltage source stays at -1; in a
  // worst-case request it then gets no entries and the selection is -1.
  if (r.componentKind && r.partFound && modelType < 0) {
    modelType = ChooserModelTypeOfPart(r.componentType);
    if (modelType < 0 && !worstCase) {
      if (r.componentType == kTypeVoltageSource || r.componentType == kTypeCurrentSource) {
        list.AddSourceNames(r.name, r.sourceFunctionKind, r.componentType == kTypeCurrentSource, r.acAnalysis,
                            r.dcOnlySource);
      } else if (r.hasValue) {
        list.Add("Value", r.name, kFlagsComponent, {});
      }
    }
  }
  if (r.componentKind && r.partFound && !worstCase && r.full) {
    // The test for a negative type comes first because the type indexes the catalog row. A kit
    // part offers its instance parameters in lower case behind "value.", so "W" becomes "value.w",
    // and these replace the device tables.
    const bool kit = modelType >= 0 && (ModelTypeRow(modelType).TypeFlags & kTypeKit);
    if (kit) {
      const ModelTypeEntry& type = ModelTypeRow(modelType);
      for (int i = 0; type.Params && i < ListedParamCount(modelType); ++i) {
        const ModelParameter& p = type.Params[i];
        if (p.Name && (p.Flags & kParamKitInstance))
          list.Add("value." + Lower(p.Name), r.name, kFlagsComponent, {});
      }
    } else {
      // The sources' own rows came above, by their function.
      for (QuantityTable table : TablesForComponent(r.componentType, modelType, r.idealLine))
        if (table != kQtSources) list.AddTable(r.name, table);
    }
  }
  if (modelType >= 0) AddModelParameters(r, modelType, list);
  choice.selected = ChooseEntry(choice.entries, remembered, r.current);
  return choice;
}

}  // namespace orvx
