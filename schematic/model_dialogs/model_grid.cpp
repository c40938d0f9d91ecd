/*
 * Holds a model's parameters as editable texts and turns them back into a model statement in the
 * circuit. LoadModelGrid looks the name up and LoadModelGridEntry fills the grid with defaults,
 * then with the model's own values. The given flags tell a value set for the model from a default
 * merely shown, and ModelGridStatement passes the latter on as undefined. WriteModelGrid replaces
 * the statement in place when circuitOwn holds and the old one is found, else appends it to a
 * models page.
 */
#include "schematic/model_dialogs/model_grid.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>

#include "catalog/model_types.h"
#include "circuit/cir_thread.h"
#include "circuit/sections.h"
#include "core/errors/result_codes.h"
#include "core/source_names/source_names.h"
#include "core/str/str.h"
#include "engine/context/run_messages.h"
#include "engine/context/thread.h"
#include "engine/spice/model_binding.h"
#include "engine/spice/model_statement.h"
#include "engine/spice/model_text.h"
#include "engine/spice_edits/model_insertion.h"

namespace orvx {

namespace {

bool IsUndefined(std::string_view text) { return text.empty() || str_equal_nocase(text, "undefined"); }

void FillDefaults(ModelGrid& grid) {
  const int count = ListedParamCount(grid.modelType);
  // A negative count is taken as none, leaving an empty grid.
  grid.texts.assign(static_cast<std::size_t>(std::max(count, 0)), std::string());
  grid.given.assign(grid.texts.size(), 0);
  for (int i = 0; i < count; ++i) {
    const ModelParameter* p = ModelParamRecord(grid.modelType, i);
    if (p && p->ValueType == kValueText)
      grid.texts[static_cast<std::size_t>(i)] = p->DefaultText ? p->DefaultText : "";
    else
      grid.texts[static_cast<std::size_t>(i)] =
          FormatModelParamValue(NewModelValue(grid.modelType, i, true), i, grid.modelType);
  }
}

}  // namespace

bool ModelGrid::SetText(int index, std::string_view text) {
  if (index < 0 || index >= Count()) return false;
  std::string& field = texts[static_cast<std::size_t>(index)];
  const bool leaveOut = IsUndefined(text);
  const bool wasGiven = given[static_cast<std::size_t>(index)] != 0;
  // Typing the very text of a shown default is still a change: with 100 shown and given at 0,
  // entering 100 sets given to 1. Empty or undefined text withdraws the value instead.
  if (field == text && wasGiven == !leaveOut) return false;
  field = std::string(text);
  given[static_cast<std::size_t>(index)] = leaveOut ? 0 : 1;
  modified = true;
  return true;
}

void ModelGrid::ChangeType(int type) {
  // The first field is saved before FillDefaults overwrites it and, unless undefined, put back as
  // given, so the level survives the change of type; the other fields fall back to defaults.
  const std::string level = texts.empty() ? std::string() : texts.front();
  modelType = type;
  FillDefaults(*this);
  if (!texts.empty() && !IsUndefined(level)) {
    texts.front() = level;
    given.front() = 1;
  }
  modified = true;
}

bool ModelGrid::HasParameterSets() const { return modelType == 7 || modelType == 10 || modelType == 11; }

void ModelGrid::ReadParameterSet() {
  secondSet = false;
  if (!HasParameterSets()) return;
  // Type 7 has its second set from field 4 to the end, types 10 and 11 in fields 4 and 5. One
  // defined text there is enough, given or not.
  const int from = 4, to = modelType == 7 ? Count() : std::min(6, Count());
  for (int i = from; i < to; ++i)
    if (!IsUndefined(texts[static_cast<std::size_t>(i)])) secondSet = true;
}

bool ModelGrid::InParameterSetInUse(int index) const {
  if (!HasParameterSets()) return true;
  // For type 7 each field belongs to one of the two sets. For types 10 and 11, fields 0, 1 and
  // those from 6 on serve both; with secondSet true, field 3 is out of use and field 5 in use.
  if (modelType == 7) return (index >= 4) == secondSet;
  if (index < 2) return true;
  if (index < 4) return !secondSet;
  if (index < 6) return secondSet;
  return true;
}

void ModelGrid::ClearUnusedParameterSet() {
  if (!HasParameterSets()) return;
  const int last = modelType == 7 ? Count() : std::min(6, Count());
  for (int i = modelType == 7 ? 0 : 2; i < last; ++i)
    if (!InParameterSetInUse(i)) {
      texts[static_cast<std::size_t>(i)] = "undefined";
      given[static_cast<std::size_t>(i)] = 0;
    }
}

void ModelGrid::ConvertTo(int type) {
  // The copy is needed because FillDefaults overwrites the fields that are then carried over.
  // Parameters are matched by name, since the same name may sit at another index in the new type;
  // values not given are left at the new defaults.
  const ModelGrid old = *this;
  modelType = type;
  FillDefaults(*this);
  for (int i = 0; i < old.Count(); ++i) {
    char name[64] = "";
    GetModelParamName(name, sizeof name, old.modelType, i);
    const int to = ModelParamIndexExact(type, name);
    if (to < 0 || to >= Count() || !old.given[static_cast<std::size_t>(i)]) continue;
    texts[static_cast<std::size_t>(to)] = old.texts[static_cast<std::size_t>(i)];
    given[static_cast<std::size_t>(to)] = 1;
  }
  converted = true;
  // Without circuitOwn, WriteModelGrid appends the converted model and leaves the source statement
  // alone.
  circuitOwn = false;
  if (type == kModelLpnp) readAsLpnp = true;
}

int ThermalModelType(int modelType) {
  switch (modelType) {
    case 2:
      return 46;
    case 15:
      return 47;
    case 3:
      return 72;
    case 16:
      return 73;
    default:
      return modelType;
  }
}

bool HasRarelySetParameters(int modelType) {
  return modelType == 36 || modelType == 37 || modelType == 39 || modelType == 40;
}

int& ShowEveryModelParameter() { return ShowBinningSetting(); }

std::vector<int> GridParameterLines(int modelType, bool every) {
  std::vector<int> lines;
  const int count = ListedParamCount(modelType);
  for (int i = 0; i < count; ++i) {
    const ModelParameter* p = ModelParamRecord(modelType, i);
    // Flag 0x40 hides a parameter only for the types HasRarelySetParameters names, and only when
    // every is false; a parameter without a record is listed.
    if (every || !HasRarelySetParameters(modelType) || !p || (p->Flags & 0x40) == 0) lines.push_back(i);
  }
  return lines;
}

int GridLevel(std::string_view text) {
  if (str_equal_nocase(text, "undefined")) return 1;
  const std::string copy(text);
  char* end = nullptr;
  const double value = std::strtod(copy.c_str(), &end);
  // The range test comes before the cast, as converting a double outside int's range is undefined.
  // 8.7 gives 8, abc gives 1.
  if (end == copy.c_str() || !std::isfinite(value) || std::fabs(value) > 1e9) return 1;
  return static_cast<int>(value);
}

ModelGrid LoadModelGrid(CThread& context, int modelType, std::string_view modelName) {
  int index = -1;
  if (!modelName.empty()) {
    std::string note;
    index = FindModelEntry(context, modelType, 1, modelName, &note);
  }
  return LoadModelGridEntry(context, modelType, index, modelName);
}

ModelGrid LoadModelGridEntry(CThread& context, int modelType, int index, std::string_view modelName) {
  ModelGrid grid;
  grid.modelType = modelType;
  grid.modelName = std::string(modelName.substr(0, 49));
  ModelList& list = CurrentModelList(context);
  // An unknown or empty name ends here: the index is then negative, and the grid shows the
  // requested type's defaults under the requested name.
  if (index < 0 || index >= list.Count()) {
    FillDefaults(grid);
    return grid;
  }
  const ModelListEntry& entry = list.entries[static_cast<std::size_t>(index)];
  grid.found = true;
  grid.modelName = entry.name.substr(0, 49);
  // The entry's type may differ from the one asked for, so it is settled before FillDefaults sizes
  // the fields.
  grid.modelType = entry.levelType >= 0 ? entry.levelType : entry.modelType;
  grid.readAsLpnp = entry.modelType == kModelLpnp;
  grid.isProtected = GetRecordSourceFlag(entry) != 0;
  grid.circuitOwn =
      entry.place.placeKind == kModelPlaceText && entry.place.fileIndex == context.fileNameIndex;
  grid.plusBreak = entry.place.placeKind == kModelPlaceText;
  grid.section = entry.place.section;
  grid.page = entry.place.page;
  grid.line = static_cast<int>(PlaceItemNumber(entry.place));
  if (entry.place.fileIndex >= 0)
    if (const char* file = GetSourceName(entry.place.fileIndex)) grid.sourceFile = file;
  FillDefaults(grid);
  int result = 0;
  ModelRecord* model = BindTemporaryModel(context, index, &result, true);
  // Without a bound model the grid still names its source and shows the defaults filled in above.
  if (!model) return grid;
  for (int i = 0; i < grid.Count(); ++i) {
    const auto k = static_cast<std::size_t>(i);
    // A given parameter shows its stored text; the others show the bound value formatted, with
    // given left at 0.
    if (model->Given(i) && k < model->parameterTexts.size()) {
      grid.texts[k] = model->parameterTexts[k];
      grid.given[k] = 1;
    } else if (k < model->ModelValues.size()) {
      grid.texts[k] = FormatModelParamValue(model->ModelValues[k], i, grid.modelType, model->Text(i));
    }
  }
  FreeTemporaryModel(model);
  return grid;
}

std::string ModelGridStatement(const ModelGrid& grid) {
  if (!grid.Held() || grid.modelName.empty()) return {};
  try {
    std::vector<std::string> texts(grid.texts.size());
    std::vector<double> values(grid.texts.size());
    for (std::size_t i = 0; i < texts.size(); ++i) {
      texts[i] = grid.given[i] ? grid.texts[i] : std::string("undefined");
      values[i] = NewModelValue(grid.modelType, static_cast<int>(i), true);
    }
    return FormatModelStatement(grid.modelType, ModelTextWidth(), grid.plusBreak ? kModelTextPlusBreak : 0,
                                values, grid.modelName, false, {}, texts);
  } catch (const std::bad_alloc&) {
    return {};
  }
}

int WriteModelGrid(CCirThread& circuit, int section, const ModelGrid& grid) {
  try {
    const std::string statement = ModelGridStatement(grid);
    if (statement.empty()) return kErrOutOfMemory;
    if (grid.circuitOwn) {
      CircuitPage* page = circuit.GetPage(grid.section, grid.page);
      if (page && IsTextPageType(page->Type)) {
        std::string text = CCirThread::GetPageText(*page);
        const std::size_t start = LineStart(text, grid.line);
        // When the page or the line is not found, control falls through and the statement is
        // appended below.
        if (start != std::string::npos) {
          int lines = 0;
          const std::size_t end = StatementEnd(text, start, &lines);
          text.replace(start, end - start, statement);
          return CCirThread::SetPageText(*page, text) ? kErrOutOfMemory : 0;
        }
      }
    }
    int pageIndex = circuit.FindModelsPage(section);
    if (pageIndex < 0) pageIndex = circuit.FindOrAddPage(section, kPageText, "Models");
    CircuitPage* page = pageIndex >= 0 ? circuit.GetPage(section, pageIndex) : nullptr;
    if (!page || !IsTextPageType(page->Type)) return kErrAlreadyReported;
    std::string text = CCirThread::GetPageText(*page);
    // Keeps the added lines from running on from an unfinished last line.
    if (!text.empty() && text.back() != '\n') text += "\r\n";
    if (!grid.found)
      text += std::string(kDefaultModelComment) + "\r\n";
    else if (!grid.sourceFile.empty())
      text += "*** From file " + grid.sourceFile + "\r\n";
    text += statement + "\r\n";
    return CCirThread::SetPageText(*page, text) ? kErrOutOfMemory : 0;
  } catch (const std::bad_alloc&) {
    return kErrOutOfMemory;
  }
}

std::string SourceLineText(std::string_view file, std::string_view pageName, std::string_view circuitPath,
                           bool isProtected) {
  // An empty file or the circuit's own path counts as local, and the page name is used.
  std::string line = !file.empty() && !str_equal_nocase(file, circuitPath)
                         ? "Source: Global library located at " + std::string(file)
                         : "Source: Local page '" + std::string(pageName) + "'";
  if (isProtected) line += " is Protected";
  // The limit of 360 characters includes the suffix.
  if (line.size() > 360) line.resize(360);
  return line;
}

}  // namespace orvx
